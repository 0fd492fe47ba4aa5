#include "thinclient/syswin/login_history.h"

#include <cstring>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_log.h"
#include "adt/adt_path.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/text_utils.h"
#include "thinclient/syswin/process_login.h"

namespace gui {

namespace {

enum HistoryTag : adt::Tag {
    TAG_USER = 1,
    TAG_SERVER = 2,
    TAG_AGENT = 3,
    TAG_KEY = 4,
};

constexpr size_t USER_NAME_MAX_CHARS = 256;

} // namespace

void LoginHistory::filePath(adt::FilePath& path)
{
    adt::FilePath log;
    adt::GetSystemLogFileName(log);
    log.Normalize();
    const char* slash = std::strrchr(log.c_str(), '/');
    if (slash)
        path.Assign(adt::StringView(log.c_str(), size_t(slash - log.c_str())));
    else
        path.Assign(".");
    path.AppendName(".login");
}

void LoginHistory::load()
{
    adt::FilePath path;
    filePath(path);
    adt::File file;
    if (!file.TryOpen(path, adt::AccessRead))
        return;
    adt::StreamTaggedReader reader(&file);
    load(reader);
}

void LoginHistory::load(adt::TaggedReader& reader)
{
    try {
        while (adt::Tag tag = reader.NextTag()) {
            adt::LongString text;
            switch (tag) {
            case TAG_USER:
                reader.GetUtf8(text);
                users.pushBack(core::removeLineEnds(core::utf8Max(text, USER_NAME_MAX_CHARS)));
                break;
            case TAG_SERVER:
                reader.GetUtf8(text);
                servers.pushBack(LoginServerHistory{text, adt::LongString()});
                break;
            case TAG_AGENT:
                reader.GetUtf8(text);
                if (servers.count() > 0)
                    servers[servers.count() - 1].agent = text;
                break;
            case TAG_KEY:
                reader.GetUtf8(text);
                keyName = text;
                break;
            default: break;
            }
        }
    } catch (const adt::Exception&) {
        adt::WriteLog(adt::LogError, "Failed load login history");
    }
}

void LoginHistory::setUser(const adt::LongString& name)
{
    if (name.Length() == 0)
        return;
    for (size_t i = 0; i < users.count(); ++i) {
        if (users[i].Equals(name)) {
            adt::LongString known = users[i];
            users.deleteAt(i);
            users.insert(0, known);
            return;
        }
    }
    users.insert(0, name);
    if (users.count() > USER_LIMIT)
        users.setCount(USER_LIMIT);
}

void LoginHistory::setServer(const adt::LongString& server, const adt::LongString& agent)
{
    if (server.Length() == 0)
        return;
    for (size_t i = 0; i < servers.count(); ++i) {
        if (servers[i].server.Equals(server)) {
            servers.deleteAt(i);
            break;
        }
    }
    servers.insert(0, LoginServerHistory{server, agent});
    if (servers.count() > SERVER_LIMIT)
        servers.setCount(SERVER_LIMIT);
}

void LoginHistory::store()
{
    setUser(userName);
    setServer(serverName, agentName);
    adt::FilePath path;
    filePath(path);
    adt::File file;
    // User names and servers are the user's own.
    if (!file.TryOpen(path, adt::AccessWrite | adt::CreateOrTruncate | adt::OwnerOnly))
        return;
    try {
        adt::MemoryTaggedWriter writer;
        writer.PutUtf8If(TAG_KEY, keyName);
        for (const adt::LongString& user : users)
            writer.PutUtf8(TAG_USER, user);
        for (const LoginServerHistory& pair : servers) {
            writer.PutUtf8(TAG_SERVER, pair.server);
            writer.PutUtf8(TAG_AGENT, pair.agent);
        }
        writer.Flush();
        adt::MemoryBuffer bytes;
        writer.AssignTo(bytes);
        file.Write(bytes.Data(), bytes.SizeS());
    } catch (const adt::Exception&) {
        adt::WriteLog(adt::LogError, "Failed store login history");
    }
}

} // namespace gui
