// The quick-access panel's entry in the navigator's stored toolbar layout:
// whether the panel shows and how wide it is. The other toolbars' entries
// pass through untouched.
#pragma once

#include <cstdint>
#include <memory>

namespace adt {
class TaggedReader;
class TaggedWriter;
} // namespace adt

namespace tools {

class ToolbarMetrics {
public:
    static constexpr const char* topicName = "TMetaTreeForm_toolbars_metrics";
    static constexpr const char* quickAccessPanelName = "QuickAccessPanel";
    // A toolbar's record: bit 0 of the int at 0 means hidden; the int at 8
    // is the width.
    static constexpr unsigned RecordSize = 36;

    struct SettingsParams {
        bool visible = false;
        int32_t width = 0;
    };

    ToolbarMetrics() = default;

    // Reads the panel's entry, once: later calls answer false.
    bool loadConfigurationQAParams(adt::TaggedReader& reader, bool& visible, int& width);
    // Copies the stream with the panel's entry set to the values; nothing
    // before a load.
    void storeConfigurationQAParams(adt::TaggedReader& reader, adt::TaggedWriter& writer, bool visible, int width);
    // The values last read or stored; false when there are none.
    bool configQAParams(bool& visible, int& width) const;

    bool loaded = false;
    std::unique_ptr<SettingsParams> settings;
};

} // namespace tools
