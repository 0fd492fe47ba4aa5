// Descriptions of tagged streams: what each tag of a stream means, written
// down as data, so that a stream can be shown as text. A descriptor maps a
// tag to its name and a renderer of its payload, and may describe an item's
// payload, or the items that follow it, as streams of their own.
//
//   auto d = adt::makeShared<TaggedStreamDescriptor>();
//   d->add(1, "id").value(tagDouble).add(2, "name").value(tagString);
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_hash_tab.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"

namespace adt {
class StringBuffer;
class TaggedReader;
} // namespace adt

class TaggedStreamDescriptor;

// Reads the current item's payload and appends its text.
using TagValueRenderer = void (*)(adt::TaggedReader&, adt::StringBuffer&);

class TagDescriptor : public adt::RcObject {
public:
    explicit TagDescriptor(uint8_t t) : tag(t) {}

    uint8_t tag;
    adt::LongString name;
    TagValueRenderer value = nullptr;
    // The item's payload read as a nested stream.
    adt::SharedPtr<TaggedStreamDescriptor> stream;
    // The items after this one, up to the item of endTag.
    adt::SharedPtr<TaggedStreamDescriptor> nextStream;
    adt::SharedPtr<TagDescriptor> endTag;
};

class TaggedStreamDescriptor : public adt::RcObject {
public:
    struct TagTraits {
        using Key = uint8_t;
        using Value = adt::OwnedPtr<TagDescriptor>;
        static size_t hash(Key key) { return key; }
        static Key key(const Value& value) { return value->tag; }
        static bool equal(Key a, Key b) { return a == b; }
    };

    // Builder operations: each changes `current` and returns this descriptor.
    // A described tag is renamed and becomes current; a new one is created.
    TaggedStreamDescriptor& add(uint8_t tag, const char* name);
    // An undescribed tag leaves no current descriptor.
    TaggedStreamDescriptor& modify(uint8_t tag);
    TaggedStreamDescriptor& value(TagValueRenderer renderer);
    TaggedStreamDescriptor& stream(adt::SharedPtr<TaggedStreamDescriptor> descriptor);
    TaggedStreamDescriptor& nextStream(adt::SharedPtr<TaggedStreamDescriptor> descriptor);
    TaggedStreamDescriptor& endTag(adt::SharedPtr<TagDescriptor> descriptor);
    // An empty descriptor that this one keeps alive.
    adt::SharedPtr<TaggedStreamDescriptor> newStream();

    TagDescriptor* find(uint8_t tag) const;

    // Lays the stream out as text, one item a line:
    //   name: value            (an undescribed tag shows as "#tag" and its size)
    //   name {                 (a payload described as a nested stream,
    //     ...                   indented by two spaces a level)
    //   }
    // An item with nextStream hands the items after it to that descriptor
    // until its endTag item, which is shown by that tag descriptor.
    void describe(adt::TaggedReader& reader, adt::StringBuffer& out) const;

    adt::HashTab<TagTraits> tags;
    adt::Array<adt::SharedPtr<TaggedStreamDescriptor>> streams;
    adt::SharedPtr<TagDescriptor> current;

private:
    void describeLevel(adt::TaggedReader& reader, adt::StringBuffer& out, int depth) const;
};

// Ready renderers for the payload encodings of tagged streams.
void tagEmpty(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagInt32(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagUint32(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagHex32(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagInt64(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagUint64(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagDouble(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagDate(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagAnsi(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagString(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagUnicode(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagByte(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagBool(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagRaw(adt::TaggedReader& reader, adt::StringBuffer& out);
void tagRawHex(adt::TaggedReader& reader, adt::StringBuffer& out);

// The escaped, quoted form of UTF-8 text that the text renderers append.
void appendEscapedText(const char* text, int length, adt::StringBuffer& out);
