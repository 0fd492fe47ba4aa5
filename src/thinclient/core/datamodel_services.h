// What the core uses of the data model, which is built on top of this
// library: the field data types that the value formats tell apart and the
// small value record into which a format reads typed text.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

namespace dm {

// Data type of a field; codes are stored and compared as numbers. Scripts
// see the key as -1: the code is one signed byte there.
enum DataType : uint8_t {
    NONE = 0,
    INTEGER = 1,
    FLOAT = 2,
    STRING = 3,
    DATETIME = 4,
    TIMESPAN = 5,
    INTERVAL = 5,
    DIRECTORY = 6,
    REFERENCE = 6,
    BOOLEAN = 7,
    BLOB = 8,
    FILE = 9,
    METATREENODE = 10,
    VARIANT = 11,
    // Numbers too long for a double, held as text.
    BIGNUMBER = 12,
    UNICODE = 13,
    GEOMETRY = 14,
    PRIMARYKEY = 255,
};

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
