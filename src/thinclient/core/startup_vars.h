// What the shell uses of the desktop integration at start and at the end:
// the per-user configuration folders, the key folder, the saved window
// geometry, and the operating-system user.
#pragma once

#include "adt/adt_string.h"

namespace core {

// The client's folder in the user's configuration folder
// ($HOME/.config/vuro-client); empty until initStartupVars.
extern adt::LongString commonConfigFolderPath;
// The suffix of the saved-geometry file ("--profile="); empty by default.
extern adt::LongString clientProfile;

// Makes the configuration folder and the folder of authorization keys (the
// owner's alone) and reads the saved geometry of the application window
// (".startup", with the client profile as suffix) into mainWindowStartup.
void initStartupVars();
// Writes mainWindowStartup back to the ".startup" file.
void storeStartupVars();

// The operating-system user's login name (cut at an at sign); false when
// none can be had.
bool getSystemCurrentUser(adt::LongString& name, bool flag);

// For tests: the folder path and the profile as at start-up.
void resetStartupVars();

} // namespace core
