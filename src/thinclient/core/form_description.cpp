#include "thinclient/core/form_description.h"

#include "adt/adt_buffer.h"
#include "adt/adt_tagged_reader.h"

namespace core {

adt::LongString formDescriptionCaption(adt::TaggedReader& reader)
{
    adt::LongString caption;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == 150) {
            if (reader.NextTag() == 0)
                break;
            continue;
        }
        if (tag != 4)
            continue;
        if (reader.NextTag() == 0)
            break;
        adt::MemoryBuffer block;
        reader.Get(block);
        adt::TaggedBufferReader props(block);
        for (adt::Tag p = props.NextTag(); p != 0; p = props.NextTag()) {
            if (p != 15)
                continue;
            adt::LongString text;
            props.GetUtf8(text);
            if (text.Length() != 0)
                caption = text;
        }
    }
    return caption;
}

} // namespace core
