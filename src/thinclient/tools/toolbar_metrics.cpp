#include "thinclient/tools/toolbar_metrics.h"

#include <cstring>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/component_configurations.h"

namespace tools {

namespace {

enum : adt::Tag { TagName = 1, TagRecord = 4, TagMobile = 6 };
enum : adt::Tag { TagMobileVisible = 1 };

int32_t intAt(const uint8_t* record, size_t offset)
{
    int32_t v;
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}

void setIntAt(uint8_t* record, size_t offset, int32_t v)
{
    std::memcpy(record + offset, &v, sizeof v);
}

} // namespace

bool ToolbarMetrics::loadConfigurationQAParams(adt::TaggedReader& reader, bool& visible, int& width)
{
    if (loaded)
        return false;
    adt::LongString name;
    uint8_t record[RecordSize];
    bool found = false;
    bool mobileGiven = false;
    bool mobileVisible = false;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == TagName) {
            reader.GetUtf8(name);
        } else if (tag == TagRecord) {
            if (std::strcmp(name.c_str(), quickAccessPanelName) == 0) {
                reader.GetRaw(record, RecordSize);
                found = true;
            }
            name = adt::LongString();
        } else if (tag == TagMobile) {
            adt::MemoryTaggedReader nested;
            reader.Get(nested);
            for (adt::Tag t = nested.NextTag(); t != 0; t = nested.NextTag())
                if (t == TagMobileVisible) {
                    mobileVisible = nested.GetUint8() != 0;
                    mobileGiven = true;
                }
        }
    }
    loaded = true;
    if (found) {
        visible = (intAt(record, 0) & 1) == 0;
        width = intAt(record, 8);
        settings = std::make_unique<SettingsParams>(SettingsParams{visible, width});
    }
    if (fl_mobile && mobileGiven) {
        visible = mobileVisible;
        return true;
    }
    return found;
}

void ToolbarMetrics::storeConfigurationQAParams(adt::TaggedReader& reader, adt::TaggedWriter& writer, bool visible,
                                                int width)
{
    if (!loaded)
        return;
    adt::LongString name;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == TagName) {
            reader.GetUtf8(name);
            writer.PutUtf8(TagName, name);
        } else if (tag == TagRecord && std::strcmp(name.c_str(), quickAccessPanelName) == 0) {
            uint8_t record[RecordSize];
            reader.GetRaw(record, RecordSize);
            if (!fl_mobile)
                setIntAt(record, 0, visible ? intAt(record, 0) & ~1 : intAt(record, 0) | 1);
            setIntAt(record, 8, width);
            writer.PutRaw(TagRecord, record, RecordSize);
            settings = std::make_unique<SettingsParams>(SettingsParams{visible, width});
        } else {
            reader.TransferTag(writer);
        }
    }
    if (fl_mobile) {
        adt::MemoryTaggedWriter nested;
        nested.PutUint8(TagMobileVisible, visible ? 1 : 0);
        nested.Flush();
        writer.Put(TagMobile, nested);
    }
    writer.Flush();
}

bool ToolbarMetrics::configQAParams(bool& visible, int& width) const
{
    if (!settings)
        return false;
    visible = settings->visible;
    width = settings->width;
    return true;
}

} // namespace tools
