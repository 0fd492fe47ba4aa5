// Request error texts collected into one block, which the error window takes
// all at once.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"

class AsyncErrorList {
public:
    // Appends a text that is neither null nor empty.
    void put(const char* text);
    // As put, followed by a line break ("\r\n").
    void add(const char* text);
    // Takes the whole block; the count stays.
    void pop(adt::LongString& out);
    // The block, cut to dstLen - 1 bytes, and a terminating zero; nothing
    // when dstLen is not positive.
    void getErrors(char* dst, int dstLen) const;
    void clear() { buffer.Clear(); }

    bool acceptAllErrors() const { return acceptAll; }
    void setAcceptAllErrors(bool accept) { acceptAll = accept; }

    void resetForTests();

    // Texts added since construction.
    int32_t count = 0;
    adt::StringBuffer buffer;
    // Whether the errors of every failing request are collected.
    bool acceptAll = false;
};

extern AsyncErrorList async_error_list;
