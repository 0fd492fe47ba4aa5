#include "thinclient/core/remove_incorrect_chars.h"

#include <cstring>

namespace core {

namespace {

int sequenceLength(unsigned char lead)
{
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xF8 && lead <= 0xFB)
        return 5;
    if (lead >= 0xFC && lead <= 0xFD)
        return 6;
    return 1;
}

} // namespace

void removeIncorrectChars(adt::LongString& text)
{
    int length = text.Length();
    if (length == 0)
        return;
    text.Unique();
    char* chars = text.Data();
    int read = 0;
    int write = 0;
    while (read < length && chars[read] != 0) {
        if (chars[read] == '\r') {
            chars[write++] = '\n';
            ++read;
            if (read < length && chars[read] == '\n')
                ++read;
            continue;
        }
        int step = sequenceLength(static_cast<unsigned char>(chars[read]));
        if (step > length - read)
            step = length - read;
        memmove(chars + write, chars + read, size_t(step));
        write += step;
        read += step;
    }
    if (read < length) {
        memmove(chars + write, chars + read, size_t(length - read));
        write += length - read;
    }
    if (write != length)
        text.SetLength(write);
}

} // namespace core
