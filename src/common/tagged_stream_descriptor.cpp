#include "common/tagged_stream_descriptor.h"

#include <cinttypes>
#include <cstdio>

#include "adt/adt_buffer.h"
#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_nesting.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"

namespace {

void indent(adt::StringBuffer& out, int depth)
{
    for (int i = 0; i < depth; ++i)
        out.Append("  ", 2);
}

void appendDigits(adt::StringBuffer& out, int value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    out.Append(text);
}

} // namespace

TaggedStreamDescriptor& TaggedStreamDescriptor::add(uint8_t tag, const char* name)
{
    TagDescriptor* descriptor = find(tag);
    if (!descriptor) {
        descriptor = new TagDescriptor(tag);
        tags.insert(adt::OwnedPtr<TagDescriptor>(descriptor));
    }
    current = descriptor;
    current->name = name;
    return *this;
}

TaggedStreamDescriptor& TaggedStreamDescriptor::modify(uint8_t tag)
{
    current = find(tag);
    return *this;
}

TaggedStreamDescriptor& TaggedStreamDescriptor::value(TagValueRenderer renderer)
{
    current->value = renderer;
    return *this;
}

TaggedStreamDescriptor& TaggedStreamDescriptor::stream(adt::SharedPtr<TaggedStreamDescriptor> descriptor)
{
    current->stream = std::move(descriptor);
    return *this;
}

TaggedStreamDescriptor& TaggedStreamDescriptor::nextStream(adt::SharedPtr<TaggedStreamDescriptor> descriptor)
{
    current->nextStream = std::move(descriptor);
    return *this;
}

TaggedStreamDescriptor& TaggedStreamDescriptor::endTag(adt::SharedPtr<TagDescriptor> descriptor)
{
    current->endTag = std::move(descriptor);
    return *this;
}

adt::SharedPtr<TaggedStreamDescriptor> TaggedStreamDescriptor::newStream()
{
    adt::SharedPtr<TaggedStreamDescriptor> created(new TaggedStreamDescriptor);
    streams.pushBack(created);
    return created;
}

TagDescriptor* TaggedStreamDescriptor::find(uint8_t tag) const
{
    adt::OwnedPtr<TagDescriptor>* found = tags.find(tag);
    return found ? found->get() : nullptr;
}

void TaggedStreamDescriptor::describe(adt::TaggedReader& reader, adt::StringBuffer& out) const
{
    describeLevel(reader, out, 0);
}

void TaggedStreamDescriptor::describeLevel(adt::TaggedReader& reader, adt::StringBuffer& out, int depth) const
{
    // A descriptor that contains itself follows the data as deep as it nests.
    if (depth >= adt::MaxNestingDepth)
        throw adt::NestingTooDeep("Tagged stream");
    const TaggedStreamDescriptor* active = this;
    const TagDescriptor* end = nullptr;
    while (const adt::Tag tag = reader.NextTag()) {
        const TagDescriptor* item = nullptr;
        const bool ending = end && tag == end->tag;
        item = ending ? end : active->find(tag);
        indent(out, depth);
        if (!item) {
            out << '#' << unsigned(tag);
            out.Append(": raw:") << reader.CurrentTagSize() << '\n';
        } else if (item->stream) {
            out.Append(item->name.c_str()).Append(" {\n");
            adt::MemoryTaggedReader nested;
            reader.Get(nested);
            item->stream->describeLevel(nested, out, depth + 1);
            indent(out, depth);
            out.Append("}\n");
        } else {
            out.Append(item->name.c_str());
            if (item->value) {
                out.Append(": ");
                item->value(reader, out);
            }
            out << '\n';
        }
        if (ending) {
            active = this;
            end = nullptr;
        }
        if (item && item->nextStream) {
            active = item->nextStream.get();
            end = item->endTag.get();
        }
    }
}

void tagEmpty(adt::TaggedReader&, adt::StringBuffer&) {}

void tagInt32(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    out << int(reader.GetInt32());
}

void tagUint32(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    out << unsigned(reader.GetUint32());
}

void tagHex32(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    char text[16];
    std::snprintf(text, sizeof text, "%" PRIx32, reader.GetUint32());
    out.Append(text);
}

void tagInt64(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    out << static_cast<long long>(reader.GetInt64());
}

void tagUint64(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    out << static_cast<unsigned long long>(reader.GetUint64());
}

void tagDouble(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    out << reader.GetDouble();
}

void tagDate(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    adt::TimeInfo ti;
    adt::DateTime(reader.GetDouble()).Decode(&ti);
    appendDigits(out, ti.day, 2);
    out << '.';
    appendDigits(out, ti.month, 2);
    out << '.';
    appendDigits(out, ti.year, 4);
    if (ti.hour == 0 && ti.minute == 0 && ti.second == 0 && ti.millisecond == 0)
        return;
    out << ' ';
    appendDigits(out, ti.hour, 2);
    out << ':';
    appendDigits(out, ti.minute, 2);
    out << ':';
    appendDigits(out, ti.second, 2);
    if (ti.millisecond != 0) {
        out << '.';
        appendDigits(out, ti.millisecond, 3);
    }
}

void appendEscapedText(const char* text, int length, adt::StringBuffer& out)
{
    out << '"';
    for (int i = 0; i < length;) {
        const uint8_t lead = uint8_t(text[i]);
        int size = 1;
        if ((lead & 0xE0) == 0xC0)
            size = 2;
        else if ((lead & 0xF0) == 0xE0)
            size = 3;
        else if ((lead & 0xF8) == 0xF0)
            size = 4;
        if (size > length - i)
            break;
        if (size > 1) {
            out.Append(text + i, size_t(size));
        } else {
            switch (lead) {
            case '\r':
                out.Append("\\r");
                break;
            case '\t':
                out.Append("\\t");
                break;
            case '\n':
                out.Append("\\n");
                break;
            case '"':
                out.Append("\\\"");
                break;
            default:
                if (lead >= 0x20 && lead <= 0x7F) {
                    out << char(lead);
                } else {
                    // The byte as a signed char widened to 32 bits: 0x80 shows as ffffff80.
                    char hex[16];
                    std::snprintf(hex, sizeof hex, "\\0x%x", unsigned(int32_t(int8_t(lead))));
                    out.Append(hex);
                }
                break;
            }
        }
        i += size;
    }
    out << '"';
}

namespace {

void appendWireText(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    adt::LongString text;
    reader.GetUtf8(text);
    appendEscapedText(text.c_str(), text.Length(), out);
}

} // namespace

void tagAnsi(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    appendWireText(reader, out);
}

void tagString(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    appendWireText(reader, out);
}

void tagUnicode(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    adt::LongString text;
    reader.GetUnicodeAsUtf8(text);
    appendEscapedText(text.c_str(), text.Length(), out);
}

void tagByte(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    out << unsigned(reader.GetUint8());
}

void tagBool(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    out.Append(reader.GetUint8() != 0 ? "true" : "false");
}

void tagRaw(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    out.Append("raw:");
    out << reader.CurrentTagSize();
}

void tagRawHex(adt::TaggedReader& reader, adt::StringBuffer& out)
{
    adt::MemoryBuffer bytes;
    reader.Get(bytes);
    if (bytes.Size() == 0)
        return;
    static const char digits[] = "0123456789ABCDEF";
    out.Append("0x");
    for (size_t i = 0; i < bytes.Size(); ++i) {
        out << digits[bytes.Data()[i] >> 4];
        out << digits[bytes.Data()[i] & 15];
    }
}
