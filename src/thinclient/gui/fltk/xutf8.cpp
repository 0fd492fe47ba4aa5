#include "thinclient/gui/fltk/xutf8.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Code points first..last, every step-th of them, get the lower-case form
// code point + delta.
struct CaseRun {
    uint16_t first;
    uint16_t last;
    uint16_t step;
    int32_t delta;
};

constexpr CaseRun to(uint16_t from, uint16_t lower) { return {from, from, 1, int32_t(lower) - int32_t(from)}; }

constexpr CaseRun kCaseRuns[] = {
    {0x0041, 0x005A, 1, 32},    {0x00C0, 0x00D6, 1, 32},    {0x00D8, 0x00DE, 1, 32},
    {0x0100, 0x012E, 2, 1},     {0x0132, 0x0136, 2, 1},     {0x0139, 0x0147, 2, 1},
    {0x014A, 0x0176, 2, 1},     to(0x0178, 0x00FF),         {0x0179, 0x017D, 2, 1},
    to(0x0181, 0x0253),         {0x0182, 0x0184, 2, 1},     to(0x0186, 0x0254),
    to(0x0187, 0x0188),         to(0x018A, 0x0257),         to(0x018B, 0x018C),
    {0x018E, 0x018F, 1, 202},   to(0x0190, 0x025B),         to(0x0191, 0x0192),
    to(0x0193, 0x0260),         to(0x0194, 0x0263),         to(0x0196, 0x0269),
    to(0x0197, 0x0268),         to(0x0198, 0x0199),         to(0x019C, 0x026F),
    to(0x019D, 0x0272),         {0x01A0, 0x01A4, 2, 1},     to(0x01A7, 0x01A8),
    to(0x01A9, 0x0283),         to(0x01AC, 0x01AD),         to(0x01AE, 0x0288),
    to(0x01AF, 0x01B0),         {0x01B1, 0x01B2, 1, 217},   {0x01B3, 0x01B5, 2, 1},
    to(0x01B7, 0x0292),         to(0x01B8, 0x01B9),         to(0x01BC, 0x01BD),
    to(0x01C4, 0x01C6),         to(0x01C7, 0x01C9),         to(0x01CA, 0x01CC),
    {0x01CD, 0x01DB, 2, 1},     {0x01DE, 0x01EE, 2, 1},     to(0x01F1, 0x01F3),
    to(0x01F4, 0x01F5),         {0x01FA, 0x0216, 2, 1},     to(0x0386, 0x03AC),
    {0x0388, 0x038A, 1, 37},    to(0x038C, 0x03CC),         {0x038E, 0x038F, 1, 63},
    {0x0391, 0x03A1, 1, 32},    {0x03A3, 0x03AB, 1, 32},    {0x03E2, 0x03EE, 2, 1},
    {0x0401, 0x040C, 1, 80},    {0x040E, 0x040F, 1, 80},    {0x0410, 0x042F, 1, 32},
    {0x0460, 0x0480, 2, 1},     {0x0490, 0x04BE, 2, 1},     {0x04C1, 0x04C3, 2, 1},
    to(0x04C7, 0x04C8),         to(0x04CB, 0x04CC),         {0x04D0, 0x04EA, 2, 1},
    {0x04EE, 0x04F4, 2, 1},     to(0x04F8, 0x04F9),         {0x0531, 0x0556, 1, 48},
    {0x10A0, 0x10C5, 1, 48},    {0x1E00, 0x1E94, 2, 1},     {0x1EA0, 0x1EF8, 2, 1},
    {0x1F08, 0x1F0F, 1, -8},    {0x1F18, 0x1F1D, 1, -8},    {0x1F28, 0x1F2F, 1, -8},
    {0x1F38, 0x1F3F, 1, -8},    {0x1F48, 0x1F4D, 1, -8},    {0x1F59, 0x1F5F, 2, -8},
    {0x1F68, 0x1F6F, 1, -8},    {0x1FB8, 0x1FB9, 1, -8},    {0x1FBA, 0x1FBB, 1, -74},
    {0x1FC8, 0x1FCB, 1, -86},   {0x1FD8, 0x1FD9, 1, -8},    {0x1FDA, 0x1FDB, 1, -100},
    {0x1FE8, 0x1FE9, 1, -8},    {0x1FEA, 0x1FEB, 1, -112},  to(0x1FEC, 0x1FE5),
    {0x1FF8, 0x1FF9, 1, -128},  {0x1FFA, 0x1FFB, 1, -126},  to(0x2112, 0x2113),
    to(0x2130, 0x212F),         {0x24B6, 0x24CF, 1, 26},    {0xFF21, 0xFF3A, 1, 32},
};

// One lower-case table per range; an entry of 0 means "no lower-case form".
template <uint16_t First, uint16_t Last>
constexpr std::array<uint16_t, Last - First + 1> buildLowerTable()
{
    std::array<uint16_t, Last - First + 1> table{};
    for (const CaseRun& run : kCaseRuns) {
        for (unsigned cp = run.first; cp <= run.last; cp += run.step) {
            if (cp >= First && cp <= Last)
                table[cp - First] = uint16_t(int32_t(cp) + run.delta);
        }
    }
    return table;
}

constexpr auto ucs_table_0041 = buildLowerTable<0x0041, 0x02B6>();
constexpr auto ucs_table_0386 = buildLowerTable<0x0386, 0x0556>();
constexpr auto ucs_table_10A0 = buildLowerTable<0x10A0, 0x10C5>();
constexpr auto ucs_table_1E00 = buildLowerTable<0x1E00, 0x1FFC>();
constexpr auto ucs_table_2102 = buildLowerTable<0x2102, 0x2133>();
constexpr auto ucs_table_24B6 = buildLowerTable<0x24B6, 0x24CF>();
constexpr auto ucs_table_FF21 = buildLowerTable<0xFF21, 0xFF3A>();

constexpr bool runsCoveredByTables()
{
    constexpr uint16_t bounds[][2] = {{0x0041, 0x02B6}, {0x0386, 0x0556}, {0x10A0, 0x10C5}, {0x1E00, 0x1FFC},
                                      {0x2102, 0x2133}, {0x24B6, 0x24CF}, {0xFF21, 0xFF3A}};
    for (const CaseRun& run : kCaseRuns) {
        bool inside = false;
        for (const auto& b : bounds)
            inside = inside || (run.first >= b[0] && run.last <= b[1]);
        if (!inside)
            return false;
    }
    return true;
}
static_assert(runsCoveredByTables(), "a case run lies outside the lower-case tables");

template <std::size_t N>
int lookUp(const std::array<uint16_t, N>& table, int first, int ucs)
{
    const uint16_t lower = table[std::size_t(ucs - first)];
    return lower != 0 ? lower : ucs;
}

// Built on first use; 128 KiB kept for the run.
const uint16_t* upperTable()
{
    static const std::unique_ptr<uint16_t[]> table = [] {
        auto t = std::make_unique<uint16_t[]>(0x10000);
        for (int i = 0; i < 0x10000; ++i)
            t[std::size_t(i)] = uint16_t(i);
        // Ascending, so where several capitals share a small letter the
        // highest one wins.
        for (int i = 0; i < 0x10000; ++i) {
            const int lower = xutf8_tolower(i);
            if (lower != i)
                t[std::size_t(lower)] = uint16_t(i);
        }
        return t;
    }();
    return table.get();
}

struct NonSpacingRange {
    uint16_t first;
    uint16_t last;
};

constexpr NonSpacingRange kNonSpacing[] = {
    {0x0300, 0x0345}, {0x0360, 0x0361}, {0x0483, 0x0486}, {0x0591, 0x05A1}, {0x05A3, 0x05B9}, {0x05BB, 0x05BD},
    {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C4}, {0x064B, 0x0652}, {0x0670, 0x0670}, {0x06D6, 0x06DC},
    {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0901, 0x0902}, {0x093C, 0x093C}, {0x0941, 0x0948},
    {0x094D, 0x094D}, {0x0951, 0x0954}, {0x0962, 0x0963}, {0x0981, 0x0981}, {0x09BC, 0x09BC}, {0x09C1, 0x09C4},
    {0x09CD, 0x09CD}, {0x09E2, 0x09E3}, {0x0A02, 0x0A02}, {0x0A3C, 0x0A3C}, {0x0A41, 0x0A42}, {0x0A47, 0x0A48},
    {0x0A4B, 0x0A4D}, {0x0A70, 0x0A71}, {0x0A81, 0x0A82}, {0x0ABC, 0x0ABC}, {0x0AC1, 0x0AC5}, {0x0AC7, 0x0AC8},
    {0x0ACD, 0x0ACD}, {0x0B01, 0x0B01}, {0x0B3C, 0x0B3C}, {0x0B3F, 0x0B3F}, {0x0B41, 0x0B43}, {0x0B4D, 0x0B4D},
    {0x0B56, 0x0B56}, {0x0B82, 0x0B82}, {0x0BC0, 0x0BC0}, {0x0BCD, 0x0BCD}, {0x0C3E, 0x0C40}, {0x0C46, 0x0C48},
    {0x0C4A, 0x0C4D}, {0x0C55, 0x0C56}, {0x0CBF, 0x0CBF}, {0x0CC6, 0x0CC6}, {0x0CCC, 0x0CCD}, {0x0D41, 0x0D43},
    {0x0D4D, 0x0D4D}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EB9},
    {0x0EBB, 0x0EBC}, {0x0EC8, 0x0ECD}, {0x0F18, 0x0F19}, {0x0F35, 0x0F35}, {0x0F37, 0x0F37}, {0x0F39, 0x0F39},
    {0x0F71, 0x0F7E}, {0x0F80, 0x0F84}, {0x0F86, 0x0F87}, {0x0F90, 0x0F95}, {0x0F97, 0x0F97}, {0x0F99, 0x0FAD},
    {0x0FB1, 0x0FB7}, {0x0FB9, 0x0FB9}, {0x20D0, 0x20DC}, {0x20E1, 0x20E1}, {0x302A, 0x302F}, {0x3099, 0x309A},
    {0xFB1E, 0xFB1E}, {0xFE20, 0xFE23},
};

// Marks that have a spacing form of their own: the character that is a
// space followed by the mark, and the plain grave accent for U+0300.
struct SpacingForm {
    uint16_t mark;
    uint16_t spacing;
};

constexpr SpacingForm kSpacingForms[] = {
    {0x0300, 0x0060}, {0x0301, 0x00B4}, {0x0303, 0x02DC}, {0x0304, 0x00AF}, {0x0305, 0x203E}, {0x0306, 0x02D8},
    {0x0307, 0x02D9}, {0x0308, 0x00A8}, {0x030A, 0x02DA}, {0x030B, 0x02DD}, {0x0313, 0x1FBD}, {0x0314, 0x1FFE},
    {0x0327, 0x00B8}, {0x0328, 0x02DB}, {0x0333, 0x2017}, {0x0342, 0x1FC0}, {0x0345, 0x037A}, {0x064B, 0xFE70},
    {0x064C, 0xFE72}, {0x064D, 0xFE74}, {0x064E, 0xFE76}, {0x064F, 0xFE78}, {0x0650, 0xFE7A}, {0x0651, 0xFE7C},
    {0x0652, 0xFE7E}, {0x3099, 0x309B}, {0x309A, 0x309C},
};

bool isNonSpacing(unsigned ucs)
{
    std::size_t low = 0;
    std::size_t high = std::size(kNonSpacing);
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (ucs < kNonSpacing[mid].first)
            high = mid;
        else if (ucs > kNonSpacing[mid].last)
            low = mid + 1;
        else
            return true;
    }
    return false;
}

} // namespace

int xutf8_tolower(int ucs)
{
    if (ucs < 0x0041)
        return ucs;
    if (ucs <= 0x02B6)
        return lookUp(ucs_table_0041, 0x0041, ucs);
    if (ucs < 0x0386)
        return ucs;
    if (ucs <= 0x0556)
        return lookUp(ucs_table_0386, 0x0386, ucs);
    if (ucs < 0x10A0)
        return ucs;
    if (ucs <= 0x10C5)
        return lookUp(ucs_table_10A0, 0x10A0, ucs);
    if (ucs < 0x1E00)
        return ucs;
    if (ucs <= 0x1FFC)
        return lookUp(ucs_table_1E00, 0x1E00, ucs);
    if (ucs < 0x2102)
        return ucs;
    if (ucs <= 0x2133)
        return lookUp(ucs_table_2102, 0x2102, ucs);
    if (ucs < 0x24B6)
        return ucs;
    if (ucs <= 0x24CF)
        return lookUp(ucs_table_24B6, 0x24B6, ucs);
    if (ucs < 0xFF21)
        return ucs;
    if (ucs <= 0xFF3A)
        return lookUp(ucs_table_FF21, 0xFF21, ucs);
    return ucs;
}

int XUtf8Toupper(int ucs)
{
    if (ucs < 0 || ucs > 0xFFFF)
        return ucs;
    return upperTable()[ucs];
}

unsigned short XUtf8IsNonSpacing(unsigned ucs)
{
    if (!isNonSpacing(ucs))
        return 0;
    for (const SpacingForm& form : kSpacingForms) {
        if (form.mark == ucs)
            return form.spacing;
    }
    return static_cast<unsigned short>(ucs);
}
