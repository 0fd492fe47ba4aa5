// Settings records of the value formats for the tests: flags, 32-bit
// integers and texts under their tags.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "adt/adt_buffer.h"
#include "adt/adt_tagged_writer.h"

namespace core_test {

struct SettingItem {
    enum Kind { Flag, Int, Text };
    int tag;
    Kind kind;
    int32_t number = 0;
    const char* text = nullptr;
};

inline SettingItem flagItem(int tag) { return {tag, SettingItem::Flag}; }
inline SettingItem intItem(int tag, int32_t value) { return {tag, SettingItem::Int, value}; }
inline SettingItem textItem(int tag, const char* text) { return {tag, SettingItem::Text, 0, text}; }

inline adt::MemoryBuffer settingsOf(std::initializer_list<SettingItem> items)
{
    adt::MemoryTaggedWriter writer;
    for (const SettingItem& item : items) {
        if (item.kind == SettingItem::Flag)
            writer.PutFlag(adt::Tag(item.tag));
        else if (item.kind == SettingItem::Int)
            writer.PutInt32(adt::Tag(item.tag), item.number);
        else
            writer.PutRaw(adt::Tag(item.tag), item.text, strlen(item.text));
    }
    adt::MemoryBuffer out;
    writer.AssignTo(out);
    return out;
}

} // namespace core_test
