#include "common/product_descriptor.h"

#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"

const ProductDescriptorRec productDescriptor = {"vuro-client", "linux", "x64", "lin", "r", 1};

void ProductDescriptorRec::store(adt::TaggedWriter& writer) const
{
    writer.PutAnsiChars(1, name);
    writer.PutAnsiChars(2, platform);
    writer.PutAnsiChars(3, architecture);
    if (!channel)
        return;
    if (channel[0]) {
        writer.PutAnsiChars(4, channel);
        writer.PutUint32(5, channelNumber);
    } else if (channelNumber != 0) {
        writer.PutUint32(5, channelNumber);
    }
}

void ProductDescriptorRec::storeTo(adt::Tag tag, adt::TaggedWriter& writer) const
{
    adt::MemoryTaggedWriter nested;
    store(nested);
    writer.Put(tag, nested);
}

void ProductDescriptorRec::appendTo(adt::StringBuffer& buffer) const
{
    buffer.Append(shortName);
}

void ProductDescriptor::load(adt::TaggedReader& reader)
{
    while (adt::Tag tag = reader.NextTag()) {
        switch (tag) {
        case 1:
            reader.GetAnsi(name);
            break;
        case 2:
            reader.GetAnsi(platform);
            break;
        case 3:
            reader.GetAnsi(architecture);
            break;
        case 4:
            reader.GetAnsi(channel);
            break;
        case 5:
            channelNumber = reader.GetUint32();
            break;
        default:
            break;
        }
    }
}

void ProductDescriptor::loadFrom(adt::Tag tag, adt::TaggedReader& reader)
{
    adt::MemoryTaggedReader nested;
    reader.Get(tag, nested);
    load(nested);
}
