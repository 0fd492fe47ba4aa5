// The saved connections of one client profile: the tiles of the start screen,
// the mark of the connection of the last successful login and the lines
// scrolled per wheel step, kept in the file "launch/<profile>" of the common
// configuration folder.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "adt/adt_tagged.h"

namespace adt {
class FilePath;
}

namespace gui {

class LaunchItem : public adt::RcObject {
public:
    enum Flags : uint8_t {
        ASK_FOR_LOGIN = 1u << 0,
        DOMAIN_AUTHENTICATION = 1u << 1,
        // Changed since loaded or created; never stored.
        MODIFIED = 1u << 2,
    };

    LaunchItem() = default;
    LaunchItem(const LaunchItem&) = delete;
    ~LaunchItem() override = default;

    // Copies the switches, user, server, agent, caption, key and icon; each
    // value that changes marks the item modified. The working-copy paths
    // belong to the assemblies and are not copied.
    LaunchItem& operator=(const LaunchItem& other);
    // The working-copy paths and the modified bit are not compared.
    bool equals(const LaunchItem& other) const;

    // Clears the flags, then takes what the record holds; absent fields keep
    // their values.
    void load(adt::TaggedReader& reader);
    void store(adt::TaggedWriter& writer) const;
    // The record as one nested item under tag; nothing for an empty record.
    // Answers whether the item was written.
    bool storeAs(unsigned char tag, adt::TaggedWriter& writer) const;

    uint8_t flags = 0;
    adt::LongString user;
    adt::LongString server;
    adt::LongString agent;
    adt::LongString caption;
    adt::LongString authorizationKey;
    adt::MemoryBuffer icon;
    adt::Array<adt::LongString> workingCopyPaths;
};

class LaunchConfiguration {
public:
    enum Flags : uint8_t {
        STORE_ON_DESTROY = 1u << 0,
        CHANGED = 1u << 1,
    };

    // Reads the profile's file; a missing file gives an empty configuration.
    LaunchConfiguration();
    // Writes the file when store-on-destroy is set and something changed;
    // a failure goes to the asynchronous error queue.
    ~LaunchConfiguration();
    LaunchConfiguration(const LaunchConfiguration&) = delete;
    LaunchConfiguration& operator=(const LaunchConfiguration&) = delete;

    void load();
    // Appends the items read; a damaged stream keeps the complete items
    // before the damage and shows the error.
    void load(adt::TaggedReader& reader);
    void store(adt::TaggedWriter& writer, adt::SharedPtr<LaunchItem> lastUsed);
    // rule 1: a file that cannot be opened throws; otherwise it is skipped.
    void store(int rule, adt::SharedPtr<LaunchItem> lastUsed);

    bool modified() const;
    int lineCountScrolledByMouseWheel() const;
    void lineCountScrolledByMouseWheel(int lines);

    // The launch folder, without the profile name.
    static void configPathOSEncoded(adt::FilePath& path);

    adt::Array<adt::SharedPtr<LaunchItem>> items;
    adt::LongString path;
    adt::SharedPtr<LaunchItem> lastUsedItem;
    uint8_t flags = 0;
};

// The file name of the client profile: "default" unless the profile names a
// plain file name.
adt::LongString launchProfileName();

} // namespace gui
