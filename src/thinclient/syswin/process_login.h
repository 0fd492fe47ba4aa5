// The login screen's start of a login without any window: the shell calls it
// (gui::processLogin) when the command line already holds everything the
// login needs.
#pragma once

namespace gui {

// Puts the login start behind the shell's gui::processLogin; the program
// calls it once at start-up.
void installLoginScreen();

} // namespace gui
