// Handing a file to the desktop's mail program as the attachment of a new
// message.
#pragma once

#include "adt/adt_string.h"

namespace core {

// The mail program, started by its absolute path; tests point it elsewhere.
extern adt::LongString mailProgramPath;

// Starts the mail program (xdg-email) with a new message that has the file
// attached and returns at once. The program's standard output and error go
// to temporary files in the user's own folder under the temporary folder;
// the global task queue looks at the program every 3 seconds of adt::Clock()
// and, once it has ended, logs how (an ERR line with both outputs for a
// failure, an INFO line for success) and deletes the files.
void openFileInMailApp(const char* path);

// The mail program's path as at start-up (tests).
void resetMailForTests();

} // namespace core
