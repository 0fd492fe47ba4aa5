#include "thinclient/core/async_error_list.h"

#include <cstring>

AsyncErrorList async_error_list;

void AsyncErrorList::put(const char* text)
{
    if (!text || !*text)
        return;
    buffer.Append(text);
    ++count;
}

void AsyncErrorList::add(const char* text)
{
    if (!text || !*text)
        return;
    buffer.Append(text).Append("\r\n");
    ++count;
}

void AsyncErrorList::pop(adt::LongString& out)
{
    out = buffer;
    buffer.Clear();
}

void AsyncErrorList::getErrors(char* dst, int dstLen) const
{
    if (dstLen <= 0 || !dst)
        return;
    size_t length = size_t(buffer.Length());
    if (length > size_t(dstLen) - 1)
        length = size_t(dstLen) - 1;
    memcpy(dst, buffer.c_str(), length);
    dst[length] = 0;
}

void AsyncErrorList::resetForTests()
{
    count = 0;
    buffer.Clear();
    acceptAll = false;
}
