// The user names and server/agent pairs of past logins, most recent first,
// and the key of the last login, kept across runs in the file ".login" beside
// the system log.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_string.h"

namespace adt {
class FilePath;
class TaggedReader;
}

namespace gui {

// The server text as typed (host, port, agent) and the agent last used with it.
struct LoginServerHistory {
    adt::LongString server;
    adt::LongString agent;
};

class LoginHistory {
public:
    static constexpr size_t USER_LIMIT = 64;
    static constexpr size_t SERVER_LIMIT = 16;

    // Appends what the file holds, in file order; a damaged item stops the
    // reading and keeps what came before it.
    void load();
    // The same from a reader over the file's bytes.
    void load(adt::TaggedReader& reader);
    // Takes the current login's user, server and agent, then rewrites the file.
    void store();

    // Moves a known name to the front, else inserts it there.
    void setUser(const adt::LongString& name);
    // Moves a known server to the front with the given agent, else inserts
    // the pair there.
    void setServer(const adt::LongString& server, const adt::LongString& agent);

    // The file: ".login" in the folder of the system log.
    static void filePath(adt::FilePath& path);

    adt::Array<adt::LongString> users;
    adt::Array<LoginServerHistory> servers;
    adt::LongString keyName;
};

} // namespace gui
