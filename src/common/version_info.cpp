#include "common/version_info.h"

#ifndef VURO_COMMIT_STRING
#define VURO_COMMIT_STRING "0000000000000000000000000000000000000000"
#endif
#ifndef VURO_COMMIT_DATE
#define VURO_COMMIT_DATE "1970-01-01 00:00:00 +0000"
#endif

namespace core {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Unsigned so that an absurdly long run of digits wraps instead of overflowing.
uint32_t readNumber(const char*& p)
{
    uint32_t value = 0;
    while (isDigit(*p))
        value = value * 10u + uint32_t(*p++ - '0');
    return value;
}

void skipDot(const char*& p)
{
    if (*p == '.')
        ++p;
}

void skipToDigit(const char*& p)
{
    while (*p && !isDigit(*p))
        ++p;
}

} // namespace

void VersionInfo::parse(const char* text)
{
    major = minor = build = channelNumber = 0;
    channel.Assign(DEFAULT_CHANNEL);
    if (!text)
        return;
    const char* p = text;
    skipToDigit(p);
    if (!*p)
        return;
    major = readNumber(p);
    skipDot(p);
    if (isDigit(*p)) {
        const uint32_t second = readNumber(p);
        skipDot(p);
        if (isDigit(*p)) {
            minor = second;
            build = readNumber(p);
            skipDot(p);
        } else {
            minor = 0;
            build = second;
        }
    }
    const char* letters = p;
    while (isLetter(*p))
        ++p;
    if (p != letters) {
        channel.Assign(letters, int(p - letters));
        if (isDigit(*p))
            channelNumber = readNumber(p);
    }
}

bool VersionInfo::split(const char* text, adt::LongString& prefix, adt::LongString& number, adt::LongString& suffix)
{
    if (!text || !*text)
        return false;
    const char* p = text;
    skipToDigit(p);
    if (!*p)
        return false;
    const char* numberStart = p;
    readNumber(p);
    const char* numberEnd = p;
    for (int more = 0; more < 2 && *p == '.'; ++more) {
        skipToDigit(p);
        if (!*p)
            break;
        readNumber(p);
        numberEnd = p;
    }
    prefix.Assign(text, int(numberStart - text));
    number.Assign(numberStart, int(numberEnd - numberStart));
    suffix.Assign(numberEnd);
    return number.Length() > 0 && suffix.Length() > 0;
}

const char* VersionInfo::commit_string() { return VURO_COMMIT_STRING; }

const char* VersionInfo::commit_date() { return VURO_COMMIT_DATE; }

// The numbers the login sends (clientVersionNumbers) say the same; a test
// keeps the two together.
const VersionInfo app_version = [] {
    VersionInfo v;
    v.major = 5;
    v.minor = 2;
    v.build = 100;
    v.channelNumber = 1;
    v.channel.Assign(DEFAULT_CHANNEL);
    return v;
}();

} // namespace core
