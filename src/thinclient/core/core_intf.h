// Small records of the client's interface with the server: the client update
// the server offers, the logged-in user's interface settings, and the node id
// a user types.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "common/product_descriptor.h"
#include "common/version_info.h"

namespace adt {
class TaggedReader;
class TaggedWriter;
} // namespace adt

namespace core {

// The client update the server offers, read from the login reply; its first
// five fields are laid out and printed like a VersionInfo.
struct ProductUpdateInfo {
    struct File {
        int32_t value1 = 0;
        int32_t value2 = 0;
        int32_t value3 = 0;
        int32_t value11 = 0;
        adt::LongString fileName;
    };

    int32_t major = 0;
    int32_t minor = 0;
    int32_t build = 0;
    int32_t channelNumber = 0;
    adt::LongString channel;
    ProductDescriptor product;
    adt::Array<File> files;
    adt::LongString name;
    int32_t value4 = 0;
    adt::LongString text9;
    bool hasUpdate = false;
    bool loaded = false;

    // Everything but text9, which a later reply without it keeps.
    void clear();
    // Reads items up to the end of the stream or up to item 6.
    void load(adt::TaggedReader& reader);
    // The body of the client download request: the name (when there is one)
    // and the three version numbers.
    void storeForUpadate(adt::TaggedWriter& writer) const;

    bool isLoaded() const { return loaded; }
};

// The logged-in user's interface settings, filled from the server's reply to
// the interface settings request.
struct UserUiSettings {
    bool flag95 = false;
    bool oldFormFlag = false;
    bool flag90 = false;
    bool hasRestrictedNodeTypes = false;
    adt::Array<int32_t> restrictedNodeTypes;
    // 1 is the full interface: user nodes show their children and windows
    // offer their extended functions.
    int32_t userInterface = 0;
    double userId = 0;
    double value42 = 1.0;
    bool editNamedConfigurations = false;
    bool flag106 = false;
    bool editNavigator = false;
    bool showRecordHistory = false;
    bool flag104 = false;
    double rootNodeId = 0;

    UserUiSettings() = default;
    UserUiSettings(UserUiSettings&&) noexcept = default;
    UserUiSettings& operator=(UserUiSettings&&) noexcept = default;
    ~UserUiSettings() = default;
};

extern UserUiSettings userUiSettings;

// The first run of decimal digits in a text the user typed ("[1234]" gives
// 1234); false, with id 0, when the text holds no digit.
bool parseID(const adt::LongString& text, double& id);

} // namespace core
