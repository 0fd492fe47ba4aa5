// What the connection uses of the login screen, which is built on top of this
// library: the screen keeps these values and reads them on its next frame.
#pragma once

#include "adt/adt_string.h"

// Set by a failed login: the login dialog is to be shown again.
extern bool showLoginDialog;
// The password of the login dialog; a changed password replaces it.
extern adt::LongString userPassword;

// For tests: both values as at start-up.
void resetLoginServices();
