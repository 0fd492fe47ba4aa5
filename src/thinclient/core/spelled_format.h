// Money amounts and numbers in words, Russian and English, as financial
// documents print them; scripts call the free functions too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_string_view.h"
#include "thinclient/core/base_format.h"

namespace adt {
class MemoryBuffer;
}

namespace core {

// 0 words only; 1 words in brackets with full unit names; 2 words in
// brackets with abbreviated units; 3 no words, full units; 4 no words,
// abbreviated units.
enum CurrencySpellFormat : int32_t {
    CSF_WORDS = 0,
    CSF_BRACKETS_FULL = 1,
    CSF_BRACKETS_SHORT = 2,
    CSF_UNITS_FULL = 3,
    CSF_UNITS_SHORT = 4,
};

// 2 writes the integer part alone without units; other values have no
// unit words.
enum Currency : int32_t {
    CUR_ROUBLE = 0,
    CUR_DOLLAR = 1,
    CUR_NONE = 2,
};

enum Gender : int32_t {
    G_MASCULINE = 0,
    G_NEUTER = 1,
    G_FEMININE = 2,
};

// Where a group stands inside the brackets.
enum Bracket : int32_t {
    BR_NONE = 0,
    BR_FIRST = 1,
    BR_LAST = 2,
    BR_ONLY = 3,
};

enum SpellNumberKind : int32_t {
    SNK_INTEGER_AND_FRACTION = 0,
    SNK_INTEGER = 1,
    SNK_FRACTION = 2,
};

// The forms of a unit noun after numbers ending in 1, in 2 to 4, and the rest.
struct MoneyUnits {
    adt::LongString one;
    adt::LongString few;
    adt::LongString many;
};

// The fraction words of numbers in words, by plural form and by the count of
// fraction digits (index 0 unused).
extern const char* const intWord[3];
extern const char* const fracWord[9];
extern const char* const fracEnding[3];

adt::LongString numToDigits(double x, int decimals, int& pointPos, int& sign);
// 0 after numbers ending in 1, 1 after 2 to 4, 2 for the rest and for 11 to 19.
int wordNo(adt::LongString digits);
adt::LongString processDigit(adt::LongString group, CurrencySpellFormat kind, bool english, size_t groupIndex,
                             MoneyUnits units);
adt::LongString processThree(adt::LongString group, CurrencySpellFormat kind, Gender gender, bool english,
                             size_t groupIndex, MoneyUnits units, Bracket bracket);
adt::LongString getCurrency(adt::StringView digits, CurrencySpellFormat kind, Gender gender, bool english,
                            bool asFigures, MoneyUnits units);
adt::LongString strToMoney(adt::StringView intDigits, adt::StringView fracDigits, int negative,
                           CurrencySpellFormat kind, bool english, Currency currency, bool showIntegerPart,
                           bool showFractionPart, bool alwaysUnits, adt::LongString templateText);
adt::LongString getMoneyUnit(adt::StringView intDigits, adt::StringView fracDigits, bool english, Currency currency,
                             bool ofFraction);
adt::LongString numberToSpelledString(double x, int decimals, SpellNumberKind kind, bool withIntWord);
adt::LongString ifThen(bool condition, adt::LongString a, adt::LongString b);

// 650 roubles in Russian words, 652 in English words.
class SpelledFormat : public BaseFormat {
public:
    explicit SpelledFormat(FormatID id);
    SpelledFormat(FormatID id, const adt::MemoryBuffer& settings);

    using BaseFormat::toString;
    adt::LongString toString(double value) override;
    adt::LongString title() const override;
    int alignment() const override;
    bool isReadonly() const override;

    bool showIntegerPart = true;
    bool showFractionPart = true;
    bool thousandSeparator = false;
    bool showUnits = true;
    bool showWords = true;
    CurrencySpellFormat spellKind = CSF_WORDS;
    adt::LongString templateText;
};

// 651: a number in Russian words with the words of its fraction.
class SpelledNumberFormat : public BaseFormat {
public:
    explicit SpelledNumberFormat(FormatID id);
    SpelledNumberFormat(FormatID id, const adt::MemoryBuffer& settings);

    using BaseFormat::toString;
    adt::LongString toString(double value) override;
    int alignment() const override;
    bool isReadonly() const override;

    SpellNumberKind kind = SNK_INTEGER_AND_FRACTION;
    bool withIntWord = false;
    int32_t decimals = 8;
};

} // namespace core
