#include "thinclient/core/spelled_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "adt/adt_buffer.h"
#include "format_settings.h"

using core::SpelledFormat;
using core::SpelledNumberFormat;
using core_test::flagItem;
using core_test::intItem;
using core_test::settingsOf;
using core_test::textItem;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

core::MoneyUnits unitsOf(const char* one, const char* few, const char* many)
{
    return core::MoneyUnits{adt::LongString(one), adt::LongString(few), adt::LongString(many)};
}

} // namespace

TEST(SpelledFormat, WritesRoublesInRussianAndEnglishWords)
{
    SpelledFormat russian(650);
    SpelledFormat english(652);
    SpelledFormat bracketed(650, settingsOf({flagItem(59)}));
    SpelledFormat bracketedShort(650, settingsOf({intItem(60, 2)}));
    SpelledFormat unitsFull(650, settingsOf({intItem(60, 3)}));
    SpelledFormat unitsShort(650, settingsOf({intItem(60, 4)}));
    SpelledFormat groupedBrackets(650, settingsOf({flagItem(59), flagItem(96)}));
    SpelledFormat kopecksOnly(650, settingsOf({flagItem(53)}));
    SpelledFormat bareKopecks(650, settingsOf({flagItem(53), flagItem(54)}));
    SpelledFormat unitAlone(650, settingsOf({intItem(60, 3), flagItem(55), flagItem(50)}));
    SpelledFormat templated(650, settingsOf({textItem(61, "%sum руб. %frac коп.")}));
    SpelledFormat englishTemplate(652, settingsOf({textItem(61, "%sum/%frac")}));
    struct Case {
        SpelledFormat* format;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {&russian, 1234.5, "Одна тысяча двести тридцать четыре рубля 50 копеек"},
        {&russian, 1, "Один рубль 00 копеек"},
        {&russian, 0, "Ноль рублей 00 копеек"},
        {&russian, -2, "минус два рубля 00 копеек"},
        {&russian, 2000000, "Два миллиона рублей 00 копеек"},
        {&russian, 21.05, "Двадцать один рубль 05 копеек"},
        {&russian, 112, "Сто двенадцать рублей 00 копеек"},
        {&russian, 2.01, "Два рубля 01 копейка"},
        {&russian, 3.999, "Четыре рубля 00 копеек"},
        {&russian, 5e12, "Пять триллионов рублей 00 копеек"},
        {&russian, 123456789012.34,
         "Сто двадцать три миллиарда четыреста пятьдесят шесть миллионов семьсот восемьдесят девять тысяч "
         "двенадцать рублей 34 копейки"},
        {&russian, 1e16, "10000000000000000"},
        {&russian, kNaN, "NaN"},
        {&russian, -kInf, "INF"},
        {&english, 21.05, "Twenty-one ruble 05 kopecks"},
        {&english, 20, "Twenty rubles 00 kopecks"},
        {&english, 1234.5, "One thousand two hundred thirty-four rubles 50 kopecks"},
        {&english, 1000000, "One million rubles 00 kopecks"},
        {&english, 115.01, "One hundred fifteen rubles 01 kopeck"},
        {&english, 0, "Zero rubles 00 kopecks"},
        {&english, -3.02, "minus three rubles 02 kopecks"},
        {&bracketed, 123, "123 (сто двадцать три) рубля 00 копеек"},
        {&bracketedShort, 5.5, "5 (пять) руб. 50 коп."},
        {&unitsShort, 123, "123 руб. 00 коп."},
        {&unitsFull, 0, "0 рублей 00 копеек"},
        {&unitsFull, 21.3, "21 рубль 30 копеек"},
        // Each bracketed group keeps the blank that its words ended with.
        {&groupedBrackets, 1234, "1 234 (одна тысяча  двести тридцать четыре) рубля 00 копеек"},
        {&kopecksOnly, 1234.5, "50 копеек"},
        {&bareKopecks, 1234.5, "50"},
        {&unitAlone, 1234.5, "1234 рубля"},
        // A placeholder's text keeps its trailing blank; only the ends are trimmed.
        {&templated, 1234.5, "Одна тысяча двести тридцать четыре  руб. 50  коп."},
        {&englishTemplate, 21.05, "Twenty-one /05"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.format->toString(c.value).c_str(), c.shown) << c.value << " by " << c.format->getID();

    EXPECT_STREQ(russian.title().c_str(), "Денежный прописью");
    EXPECT_STREQ(english.title().c_str(), "Денежный (английский) прописью");
    EXPECT_STREQ(SpelledFormat(651).title().c_str(), "Число прописью");
    EXPECT_STREQ(SpelledFormat(600).title().c_str(), "");
    EXPECT_TRUE(russian.isReadonly());
    EXPECT_EQ(russian.alignment(), 2);
    EXPECT_EQ(russian.getDataType(), dm::FLOAT);
}

TEST(SpelledFormat, ReadsSettings)
{
    SpelledFormat f(650, settingsOf({flagItem(50), flagItem(53), flagItem(54), flagItem(55), flagItem(59),
                                     flagItem(96), textItem(61, "%sum"), intItem(300, 1)}));
    EXPECT_FALSE(f.showFractionPart);
    EXPECT_FALSE(f.showIntegerPart);
    EXPECT_FALSE(f.showUnits);
    EXPECT_FALSE(f.showWords);
    EXPECT_EQ(f.spellKind, core::CSF_BRACKETS_FULL);
    EXPECT_TRUE(f.thousandSeparator);
    EXPECT_STREQ(f.templateText.c_str(), "%sum");
    EXPECT_EQ(SpelledFormat(650, settingsOf({flagItem(59), intItem(60, 4)})).spellKind, core::CSF_UNITS_SHORT);

    SpelledNumberFormat n(651, settingsOf({intItem(56, 3), intItem(57, 2), flagItem(58)}));
    EXPECT_EQ(n.decimals, 3);
    EXPECT_EQ(n.kind, core::SNK_FRACTION);
    EXPECT_TRUE(n.withIntWord);
    SpelledNumberFormat plain(651);
    EXPECT_EQ(plain.decimals, 8);
    EXPECT_EQ(plain.kind, core::SNK_INTEGER_AND_FRACTION);
    EXPECT_FALSE(plain.withIntWord);
    EXPECT_STREQ(plain.title().c_str(), "");
    EXPECT_TRUE(plain.isReadonly());
    EXPECT_EQ(plain.alignment(), 2);
}

TEST(SpelledNumberFormat, WritesNumbersWithTheirFractionWords)
{
    SpelledNumberFormat plain(651);
    SpelledNumberFormat intWord(651, settingsOf({intItem(57, 1), flagItem(58)}));
    SpelledNumberFormat fraction(651, settingsOf({intItem(57, 2)}));
    SpelledNumberFormat twoDigits(651, settingsOf({intItem(56, 2)}));
    SpelledNumberFormat tooMany(651, settingsOf({intItem(56, 20)}));
    struct Case {
        SpelledNumberFormat* format;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {&plain, 2000000, "два миллиона"},
        {&plain, 2000000.5, "два миллиона целых пять десятых"},
        {&plain, 1.5, "одна целая пять десятых"},
        {&plain, 0.1, "ноль целых одна десятая"},
        {&plain, 5, "пять"},
        {&plain, 21, "двадцать один"},
        {&plain, 0, "ноль"},
        // A negative number keeps its sign.
        {&plain, -5, "минус пять"},
        {&plain, -1.5, "минус одна целая пять десятых"},
        {&plain, 0.05, "ноль целых пять сотых"},
        {&plain, 2.125, "две целых сто двадцать пять тысячных"},
        // The words for four to eight fraction digits begin with a blank of their own.
        {&plain, 1.0001, "одна целая одна  десятитысячная"},
        {&plain, 0.12345678, "ноль целых двенадцать миллионов триста сорок пять тысяч шестьсот семьдесят восемь  "
                             "стомиллионных"},
        {&plain, 1e16, "10000000000000000"},
        {&plain, kNaN, "NaN"},
        {&plain, kInf, "INF"},
        {&intWord, 5.5, "пять целых"},
        {&intWord, 1, "одна целая"},
        {&fraction, 5.25, "двадцать пять сотых"},
        {&fraction, 5, ""},
        {&fraction, -5, ""},
        {&twoDigits, 1.257, "одна целая двадцать шесть сотых"},
        {&twoDigits, -0.001, "ноль"},
        {&tooMany, 0.123456789, "ноль целых двенадцать миллионов триста сорок пять тысяч шестьсот семьдесят "
                                "девять  стомиллионных"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.format->toString(c.value).c_str(), c.shown) << c.value;
}

TEST(MoneyWords, DigitStringsAndPluralForms)
{
    struct Digits {
        double x;
        int decimals;
        const char* digits;
        int pointPos;
        int sign;
    };
    const Digits digits[] = {
        {1234.5, 2, "12345", 4, 0}, {-0.001, 2, "0", 1, 0},      {0.05, 2, "005", 1, 0},
        {-7.5, 0, "8", 1, 1},       {1e20, 2, "100000000000000000000", 21, 0},
        {0.1, 8, "01", 1, 0},       {1234567.125, 8, "1234567125", 7, 0},
    };
    for (const Digits& d : digits) {
        int pointPos = -1, sign = -1;
        EXPECT_STREQ(core::numToDigits(d.x, d.decimals, pointPos, sign).c_str(), d.digits) << d.x;
        EXPECT_EQ(pointPos, d.pointPos) << d.x;
        EXPECT_EQ(sign, d.sign) << d.x;
    }

    struct Form {
        const char* digits;
        int form;
    };
    const Form forms[] = {{"1", 0},  {"21", 0}, {"101", 0}, {"3", 1},  {"24", 1}, {"11", 2},
                          {"12", 2}, {"14", 2}, {"25", 2},  {"0", 2},  {"", 2},   {"111", 2}};
    for (const Form& f : forms)
        EXPECT_EQ(core::wordNo(adt::LongString(f.digits)), f.form) << f.digits;

    EXPECT_STREQ(core::ifThen(true, "a", "b").c_str(), "a");
    EXPECT_STREQ(core::ifThen(false, "a", "b").c_str(), "b");
}

TEST(MoneyWords, GroupsAndCurrencies)
{
    const core::MoneyUnits kopecks = unitsOf("копейка", "копейки", "копеек");
    const core::MoneyUnits none;
    struct Currency {
        const char* digits;
        core::CurrencySpellFormat kind;
        core::Gender gender;
        bool english;
        bool asFigures;
        const core::MoneyUnits* units;
        const char* words;
    };
    const Currency currencies[] = {
        {"0", core::CSF_WORDS, core::G_MASCULINE, false, true, &none, "00"},
        {"0", core::CSF_WORDS, core::G_MASCULINE, false, true, &kopecks, "00 копеек"},
        {"0", core::CSF_WORDS, core::G_MASCULINE, false, false, &none, "ноль "},
        {"0", core::CSF_WORDS, core::G_MASCULINE, true, false, &kopecks, "zero копеек"},
        {"0", core::CSF_UNITS_FULL, core::G_MASCULINE, false, false, &kopecks, "копеек"},
        {"5", core::CSF_WORDS, core::G_MASCULINE, false, true, &kopecks, "05 копеек"},
        {"21", core::CSF_WORDS, core::G_MASCULINE, false, true, &kopecks, "21 копейка"},
        {"1", core::CSF_WORDS, core::G_NEUTER, false, false, &none, "одно "},
        {"2", core::CSF_WORDS, core::G_FEMININE, false, false, &none, "две "},
        {"2", core::CSF_WORDS, core::G_NEUTER, false, false, &none, "два "},
        {"2002001", core::CSF_WORDS, core::G_FEMININE, false, false, &none, "два миллиона две тысячи одна "},
        {"1001", core::CSF_UNITS_FULL, core::G_MASCULINE, false, false, &kopecks, "копейка"},
        {"300", core::CSF_WORDS, core::G_MASCULINE, true, false, &none, "three hundred "},
        {"1000", core::CSF_BRACKETS_FULL, core::G_MASCULINE, false, false, &kopecks, "(одна тысяча  ) копеек"},
        {"1002003", core::CSF_BRACKETS_FULL, core::G_MASCULINE, false, false, &none,
         "(один миллион две тысячи  три) "},
    };
    for (const Currency& c : currencies)
        EXPECT_STREQ(core::getCurrency(c.digits, c.kind, c.gender, c.english, c.asFigures, *c.units).c_str(), c.words)
            << c.digits;

    EXPECT_STREQ(core::processThree("040", core::CSF_WORDS, core::G_MASCULINE, true, 1, none, core::BR_NONE).c_str(),
                 "forty ");
    EXPECT_STREQ(core::processDigit("005", core::CSF_WORDS, false, 3, none).c_str(), "миллионов ");
    EXPECT_STREQ(core::processDigit("000", core::CSF_WORDS, false, 3, none).c_str(), "");
    EXPECT_STREQ(core::processDigit("002", core::CSF_UNITS_SHORT, false, 2, none).c_str(), "");
    EXPECT_STREQ(core::processDigit("002", core::CSF_WORDS, true, 5, none).c_str(), "trillion ");
    EXPECT_STREQ(core::processDigit("002", core::CSF_WORDS, false, 6, none).c_str(), "");

    struct Money {
        const char* intDigits;
        const char* fracDigits;
        int negative;
        core::CurrencySpellFormat kind;
        bool english;
        core::Currency currency;
        bool showInteger, showFraction, alwaysUnits;
        const char* words;
    };
    const Money amounts[] = {
        {"21", "05", 0, core::CSF_WORDS, false, core::CUR_DOLLAR, true, true, false, "Двадцать один доллар 05 центов"},
        {"21", "05", 0, core::CSF_WORDS, true, core::CUR_DOLLAR, true, true, false, "Twenty-one dollar 05 cents"},
        {"21", "05", 0, core::CSF_BRACKETS_SHORT, false, core::CUR_DOLLAR, true, true, false,
         "(двадцать один) дол. 05 ц."},
        {"21", "05", 0, core::CSF_UNITS_SHORT, true, core::CUR_ROUBLE, true, true, false, "rub. 05 kop."},
        {"21", "05", 1, core::CSF_WORDS, false, core::CUR_NONE, true, true, true, "минус двадцать один"},
        {"21", "5", 0, core::CSF_WORDS, false, core::CUR_ROUBLE, false, true, false, "50"},
        {"21", "5", 0, core::CSF_WORDS, false, core::CUR_ROUBLE, true, false, false, "Двадцать один"},
        {"21", "5", 0, core::CSF_WORDS, false, core::CUR_ROUBLE, true, false, true, "Двадцать один рубль"},
        {"21", "05", 0, core::CSF_WORDS, false, core::Currency(7), true, true, false, "Двадцать один  05"},
        {"1234567890123456", "00", 0, core::CSF_WORDS, false, core::CUR_ROUBLE, true, true, false, "00 копеек"},
        {"1", "123", 0, core::CSF_WORDS, false, core::CUR_ROUBLE, true, true, false, "Один рубль"},
        {"", "", 0, core::CSF_WORDS, false, core::CUR_ROUBLE, true, true, true, ""},
    };
    for (const Money& m : amounts)
        EXPECT_STREQ(core::strToMoney(m.intDigits, m.fracDigits, m.negative, m.kind, m.english, m.currency,
                                      m.showInteger, m.showFraction, m.alwaysUnits, adt::LongString())
                         .c_str(),
                     m.words)
            << m.intDigits << "," << m.fracDigits;
    EXPECT_STREQ(core::strToMoney("2", "0", 1, core::CSF_WORDS, false, core::CUR_ROUBLE, true, true, true,
                                  adt::LongString("%sum-%frac-%sum"))
                     .c_str(),
                 "минус Два -00 -Два");

    struct Unit {
        const char* intDigits;
        const char* fracDigits;
        bool english;
        core::Currency currency;
        bool ofFraction;
        const char* unit;
    };
    const Unit units[] = {
        {"21", "05", false, core::CUR_ROUBLE, false, "рубль"}, {"21", "05", false, core::CUR_ROUBLE, true, "копеек"},
        {"21", "03", true, core::CUR_ROUBLE, true, "kopecks"}, {"11", "01", true, core::CUR_DOLLAR, false, "dollars"},
        {"22", "01", false, core::CUR_DOLLAR, true, "цент"},   {"", "01", false, core::CUR_ROUBLE, false, ""},
        {"2", "01", false, core::CUR_NONE, false, ""},
    };
    for (const Unit& u : units)
        EXPECT_STREQ(core::getMoneyUnit(u.intDigits, u.fracDigits, u.english, u.currency, u.ofFraction).c_str(),
                     u.unit)
            << u.intDigits << "," << u.fracDigits;
}
