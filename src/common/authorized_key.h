// The key files of the key-file login: "name@host.ppk" or "name.ppk" in the
// user's folder of authorization keys. The folder is the owner's alone
// (0700) and so is every key file in it (0600): a key file that group or
// others may read is refused, as is a name that would lead out of the folder.
#pragma once

namespace adt {
class LongString;
}

// Chooses the key file of a login (the host-specific one when the host is
// known and the file exists, else the plain one) and reads it into text.
// On failure logs the reason at error level and answers false.
bool readAuthorizedKeyFile(const adt::LongString& folder, const adt::LongString& name, const adt::LongString& host,
                           adt::LongString& text);

// Creates the folder for its owner only, or takes group and other access
// away from an existing one. Throws adt::LastError when that fails.
void createAuthorizedKeyFolder(const adt::LongString& folder);
