#include "thinclient/document/doc_presenter.h"

#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"

namespace doc {

namespace {

constexpr adt::Tag DocumentMark = 150;
constexpr adt::Tag ItemList = 1;
constexpr adt::Tag Block = 202;

} // namespace

bool isDocument(const adt::MemoryBuffer& data)
{
    if (data.Size() <= 5)
        return false;
    try {
        adt::TaggedBufferReader reader(data.Data(), data.Size());
        if (reader.NextTag() != DocumentMark)
            return false;
        for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
            if (tag == ItemList)
                return reader.NextTag() == Block;
        }
    } catch (const adt::Exception&) {
        // Bytes that are no tag stream are no document either.
    }
    return false;
}

} // namespace doc
