// What the core uses of the data model, which is built on top of this
// library: the field data types that the value formats tell apart and the
// small value record into which a format reads typed text.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

namespace dm {

// Data type of a field. Codes are stored and compared as numbers: 1 integer,
// 2 number, 3 text, 4 date-time, 5 interval, 6 record reference, 7 boolean,
// 8 and 9 blobs, 10 metadata node, 11 variant, 12 text, 13 Unicode text,
// 255 key.
enum DataType : uint8_t {};

// What a format made of typed text; which of the fields holds the value
// depends on the kind.
struct DefaultValue {
    enum Kind : uint8_t {
        Invalid = 0,
        Integer = 1,
        Number = 2,
        Text = 3,
        DateTime = 4,
        Null = 8,
    };

    uint8_t kind = Invalid;
    int32_t integer = 0;
    double number = 0;
    adt::LongString text;
};

} // namespace dm
