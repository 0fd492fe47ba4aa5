#include "thinclient/syswin/launch_configuration.h"

#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_folder.h"
#include "adt/adt_log.h"
#include "adt/adt_path.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/widgets/theme.h"

namespace gui {

namespace {

enum ItemTag : adt::Tag {
    TAG_SERVER = 1,
    TAG_AGENT = 2,
    TAG_USER = 3,
    TAG_KEY = 4,
    TAG_ICON = 5,
    TAG_ASK_FOR_LOGIN = 6,
    TAG_CAPTION = 8,
    TAG_DOMAIN_AUTHENTICATION = 9,
    TAG_WORKING_COPY_PATH = 10,
};

enum ConfigTag : adt::Tag {
    TAG_ITEM = 1,
    TAG_LAST_USED = 2,
    TAG_WHEEL_STEP = 3,
};

void assignText(adt::LongString& field, adt::TaggedReader& reader)
{
    adt::LongString text;
    reader.GetUtf8(text);
    if (!field.Equals(text))
        field = text;
}

void copyText(adt::LongString& field, const adt::LongString& value, uint8_t& flags)
{
    if (field.Equals(value))
        return;
    field = value;
    flags |= LaunchItem::MODIFIED;
}

} // namespace

LaunchItem& LaunchItem::operator=(const LaunchItem& other)
{
    if (this == &other)
        return *this;
    const uint8_t switches = ASK_FOR_LOGIN | DOMAIN_AUTHENTICATION;
    if ((flags & switches) != (other.flags & switches))
        flags = uint8_t((flags & ~switches) | (other.flags & switches) | MODIFIED);
    copyText(user, other.user, flags);
    copyText(server, other.server, flags);
    copyText(agent, other.agent, flags);
    copyText(caption, other.caption, flags);
    copyText(authorizationKey, other.authorizationKey, flags);
    if (!adt::MemoryBuffer::IsEquals(icon, other.icon)) {
        icon.Assign(other.icon.Data(), other.icon.Size());
        flags |= MODIFIED;
    }
    return *this;
}

bool LaunchItem::equals(const LaunchItem& other) const
{
    const uint8_t switches = ASK_FOR_LOGIN | DOMAIN_AUTHENTICATION;
    return (flags & switches) == (other.flags & switches) && user.Equals(other.user) &&
           server.Equals(other.server) && agent.Equals(other.agent) &&
           authorizationKey.Equals(other.authorizationKey) && caption.Equals(other.caption) &&
           adt::MemoryBuffer::IsEquals(icon, other.icon);
}

void LaunchItem::load(adt::TaggedReader& reader)
{
    flags = 0;
    while (adt::Tag tag = reader.NextTag()) {
        switch (tag) {
        case TAG_SERVER: assignText(server, reader); break;
        case TAG_AGENT: assignText(agent, reader); break;
        case TAG_USER: assignText(user, reader); break;
        case TAG_KEY: assignText(authorizationKey, reader); break;
        case TAG_CAPTION: assignText(caption, reader); break;
        case TAG_ICON: {
            adt::MemoryBuffer bytes;
            reader.Get(bytes);
            if (!adt::MemoryBuffer::IsEquals(icon, bytes))
                icon.MoveFrom(bytes);
            break;
        }
        case TAG_ASK_FOR_LOGIN: flags |= ASK_FOR_LOGIN; break;
        case TAG_DOMAIN_AUTHENTICATION: flags |= DOMAIN_AUTHENTICATION; break;
        case TAG_WORKING_COPY_PATH: {
            adt::LongString path;
            reader.GetUtf8(path);
            workingCopyPaths.pushBack(path);
            break;
        }
        default: break;
        }
    }
}

void LaunchItem::store(adt::TaggedWriter& writer) const
{
    writer.PutUtf8If(TAG_SERVER, server);
    writer.PutUtf8If(TAG_AGENT, agent);
    if (!(flags & DOMAIN_AUTHENTICATION))
        writer.PutUtf8If(TAG_USER, user);
    writer.PutUtf8If(TAG_KEY, authorizationKey);
    if (flags & ASK_FOR_LOGIN)
        writer.PutFlag(TAG_ASK_FOR_LOGIN);
    writer.PutUtf8If(TAG_CAPTION, caption);
    if (flags & DOMAIN_AUTHENTICATION)
        writer.PutFlag(TAG_DOMAIN_AUTHENTICATION);
    if (!icon.IsEmpty())
        writer.Put(TAG_ICON, icon);
    for (const adt::LongString& path : workingCopyPaths)
        writer.PutUtf8(TAG_WORKING_COPY_PATH, path);
}

bool LaunchItem::storeAs(unsigned char tag, adt::TaggedWriter& writer) const
{
    adt::MemoryTaggedWriter record;
    store(record);
    record.Flush();
    if (record.IsEmpty())
        return false;
    writer.Put(tag, record);
    return true;
}

adt::LongString launchProfileName()
{
    const adt::LongString& profile = core::clientProfile;
    if (profile.Length() == 0)
        return "default";
    // The profile becomes a file name inside the launch folder: anything
    // that could lead out of it is refused.
    if (std::strchr(profile.c_str(), '/') || profile.Equals(".") || profile.Equals("..")) {
        adt::StringBuffer text;
        text.Append("Client profile is not a plain file name, \"default\" is used: ");
        text.Append(profile.c_str());
        adt::WriteLog(adt::LogWarning, text.c_str());
        return "default";
    }
    return profile;
}

void LaunchConfiguration::configPathOSEncoded(adt::FilePath& folder)
{
    folder.Assign(core::commonConfigFolderPath.c_str());
    folder.AppendName("launch");
}

LaunchConfiguration::LaunchConfiguration()
{
    adt::FilePath file;
    configPathOSEncoded(file);
    adt::TryMakeDirectory(file);
    file.AppendName(launchProfileName());
    path = file.c_str();
    load();
}

LaunchConfiguration::~LaunchConfiguration()
{
    if ((flags & STORE_ON_DESTROY) && modified()) {
        try {
            store(1, lastUsedItem);
        } catch (const adt::DetailedException& e) {
            core::globalAsyncErrors.add(e);
        } catch (const std::exception& e) {
            core::globalAsyncErrors.add(e);
        }
    }
}

void LaunchConfiguration::load()
{
    adt::File file;
    if (!file.TryOpen(path.c_str(), adt::AccessRead))
        return;
    adt::StreamTaggedReader reader(&file);
    load(reader);
}

void LaunchConfiguration::load(adt::TaggedReader& reader)
{
    try {
        while (adt::Tag tag = reader.NextTag()) {
            switch (tag) {
            case TAG_ITEM: {
                adt::MemoryTaggedReader record;
                reader.Get(record);
                adt::SharedPtr<LaunchItem> item(new LaunchItem);
                item->load(record);
                items.pushBack(item);
                break;
            }
            case TAG_LAST_USED:
                if (items.count() > 0)
                    lastUsedItem = items[items.count() - 1];
                break;
            case TAG_WHEEL_STEP: {
                // Scrolling widgets divide and multiply by the step: a step
                // below one from a damaged file would stop or reverse them.
                const int32_t step = reader.GetInt32();
                theme::scrollLineCountScrolledByMouseWheel = step < 1 ? 1 : step;
                break;
            }
            default: break;
            }
        }
    } catch (const adt::Exception& e) {
        // Damaged bytes, and a file that opens but cannot be read (a folder
        // in its place, an I/O error), end the reading the same way.
        adt::StringBuffer text;
        text.Append("Error in launch config load: ");
        text.Append(e.what());
        adt::WriteLog(adt::LogError, text.c_str());
        adt::StringBuffer stack;
        adt::Exception::dumpStackTrace(e, stack, "Callstack:");
        adt::WriteLog(adt::LogError, stack.c_str());
        gui::error_dialog(e.what(), stack.c_str(), false);
    }
}

void LaunchConfiguration::store(adt::TaggedWriter& writer, adt::SharedPtr<LaunchItem> lastUsed)
{
    for (const adt::SharedPtr<LaunchItem>& item : items) {
        // An item with an empty record is not in the file: its mark would
        // fall on the item before it.
        if (item->storeAs(TAG_ITEM, writer) && item.get() == lastUsed.get())
            writer.PutFlag(TAG_LAST_USED);
    }
    if (theme::scrollLineCountScrolledByMouseWheel > 1)
        writer.PutInt32(TAG_WHEEL_STEP, theme::scrollLineCountScrolledByMouseWheel);
}

void LaunchConfiguration::store(int rule, adt::SharedPtr<LaunchItem> lastUsed)
{
    adt::MemoryTaggedWriter writer;
    store(writer, lastUsed);
    writer.Flush();
    adt::MemoryBuffer bytes;
    writer.AssignTo(bytes);
    adt::File file;
    const int mode = adt::AccessWrite | adt::OpenOrCreate;
    if (rule == 1)
        file.Open(path.c_str(), mode);
    else if (!file.TryOpen(path.c_str(), mode))
        return;
    file.Write(bytes.Data(), bytes.SizeS());
    file.TruncateToPosition();
}

bool LaunchConfiguration::modified() const
{
    if (flags & CHANGED)
        return true;
    for (const adt::SharedPtr<LaunchItem>& item : items)
        if (item->flags & LaunchItem::MODIFIED)
            return true;
    return false;
}

int LaunchConfiguration::lineCountScrolledByMouseWheel() const
{
    return theme::scrollLineCountScrolledByMouseWheel;
}

void LaunchConfiguration::lineCountScrolledByMouseWheel(int lines)
{
    ADT_ASSERT(lines >= 1);
    theme::scrollLineCountScrolledByMouseWheel = lines;
    theme::clearGlobalStyles();
    flags |= CHANGED;
}

} // namespace gui
