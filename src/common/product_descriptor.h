// The client's product identification: sent to the server in the login
// prelude and put in front of error reports in the log.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"
#include "adt/adt_tagged.h"

namespace adt {
class StringBuffer;
}

struct ProductDescriptorRec {
    const char* name;
    const char* platform;
    const char* architecture;
    const char* shortName;
    const char* channel;
    uint32_t channelNumber;

    // Items 1 to 3 always; item 4 (channel) and item 5 (channel number) only
    // when there is a channel, or item 5 alone for a non-zero number when the
    // channel text is empty.
    void store(adt::TaggedWriter& writer) const;
    // The same items as one nested stream under the tag.
    void storeTo(adt::Tag tag, adt::TaggedWriter& writer) const;
    void appendTo(adt::StringBuffer& buffer) const;
};

extern const ProductDescriptorRec productDescriptor;

// A product descriptor as read back from a stream.
struct ProductDescriptor {
    adt::LongString name;
    adt::LongString platform;
    adt::LongString architecture;
    adt::LongString channel;
    uint32_t channelNumber = 0;

    // Reads the record's items up to the end of the stream; unknown items are skipped.
    void load(adt::TaggedReader& reader);
    // Reads the next item, which must carry the tag, as the nested record.
    void loadFrom(adt::Tag tag, adt::TaggedReader& reader);
};
