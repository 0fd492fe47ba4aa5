#include "thinclient/core/spelled_format.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "adt/adt_buffer.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/number_format.h"
#include "thinclient/core/text_utils.h"

namespace core {

const char* const intWord[3] = {"целая", "целых", "целых"};
// Eight digits after the point are hundred-millionths.
const char* const fracWord[9] = {"",
                                 "десят",
                                 "сот",
                                 "тысячн",
                                 " десятитысячн",
                                 " стотысячн",
                                 " миллионн",
                                 " десятимиллионн",
                                 " стомиллионн"};
const char* const fracEnding[3] = {"ая", "ых", "ых"};

namespace {

struct Words {
    const char* ru;
    const char* en;
};

// Index by digit; 0 is never written.
const Words unitWords[10] = {{"", ""},           {"один ", "one "},   {"два ", "two "},     {"три ", "three "},
                         {"четыре ", "four "}, {"пять ", "five "},  {"шесть ", "six "},   {"семь ", "seven "},
                         {"восемь ", "eight "}, {"девять ", "nine "}};
const Words teens[10] = {{"десять ", "ten "},
                         {"одиннадцать ", "eleven "},
                         {"двенадцать ", "twelve "},
                         {"тринадцать ", "thirteen "},
                         {"четырнадцать ", "fourteen "},
                         {"пятнадцать ", "fifteen "},
                         {"шестнадцать ", "sixteen "},
                         {"семнадцать ", "seventeen "},
                         {"восемнадцать ", "eighteen "},
                         {"девятнадцать ", "nineteen "}};
// The English tens take a hyphen or a blank after them.
const Words tens[10] = {{"", ""},
                        {"", ""},
                        {"двадцать ", "twenty"},
                        {"тридцать ", "thirty"},
                        {"сорок ", "forty"},
                        {"пятьдесят ", "fifty"},
                        {"шестьдесят ", "sixty"},
                        {"семьдесят ", "seventy"},
                        {"восемьдесят ", "eighty"},
                        {"девяносто ", "ninety"}};
const Words hundreds[10] = {{"", ""},
                            {"сто ", "one hundred "},
                            {"двести ", "two hundred "},
                            {"триста ", "three hundred "},
                            {"четыреста ", "four hundred "},
                            {"пятьсот ", "five hundred "},
                            {"шестьсот ", "six hundred "},
                            {"семьсот ", "seven hundred "},
                            {"восемьсот ", "eight hundred "},
                            {"девятьсот ", "nine hundred "}};

// By group index 2 to 5: one, few, many, English.
const char* const scaleWords[4][4] = {{"тысяча ", "тысячи ", "тысяч ", "thousand "},
                                      {"миллион ", "миллиона ", "миллионов ", "million "},
                                      {"миллиард ", "миллиарда ", "миллиардов ", "billion "},
                                      {"триллион ", "триллиона ", "триллионов ", "trillion "}};

struct UnitNames {
    const char* ru[3];
    const char* en[3];
    const char* shortRu;
    const char* shortEn;
};

// By currency (roubles, dollars), integer part then fraction part.
const UnitNames unitNames[2][2] = {
    {{{"рубль", "рубля", "рублей"}, {"ruble", "rubles", "rubles"}, "руб.", "rub."},
     {{"копейка", "копейки", "копеек"}, {"kopeck", "kopecks", "kopecks"}, "коп.", "kop."}},
    {{{"доллар", "доллара", "долларов"}, {"dollar", "dollars", "dollars"}, "дол.", "dol."},
     {{"цент", "цента", "центов"}, {"cent", "cents", "cents"}, "ц.", "c."}},
};

const char* pick(const Words& w, bool english) { return english ? w.en : w.ru; }

std::string toStd(adt::StringView v) { return v.empty() ? std::string() : std::string(v.data(), v.size()); }

adt::StringView view(const std::string& s) { return adt::StringView(s.data(), s.size()); }

adt::LongString toLong(const std::string& s) { return adt::LongString(s.c_str(), int(s.size())); }

bool noWords(CurrencySpellFormat kind) { return kind == CSF_UNITS_FULL || kind == CSF_UNITS_SHORT; }

std::string withoutOuterBlanks(const std::string& s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && s[begin] == ' ')
        ++begin;
    while (end > begin && s[end - 1] == ' ')
        --end;
    return s.substr(begin, end - begin);
}

MoneyUnits unitsOf(Currency currency, bool ofFraction, bool english, bool abbreviated)
{
    MoneyUnits out;
    if (currency != CUR_ROUBLE && currency != CUR_DOLLAR)
        return out;
    const UnitNames& names = unitNames[currency][ofFraction ? 1 : 0];
    if (abbreviated) {
        const char* s = english ? names.shortEn : names.shortRu;
        out.one = out.few = out.many = adt::LongString(s);
        return out;
    }
    const char* const* forms = english ? names.en : names.ru;
    out.one = adt::LongString(forms[0]);
    out.few = adt::LongString(forms[1]);
    out.many = adt::LongString(forms[2]);
    return out;
}

const adt::LongString& formOf(const MoneyUnits& units, int form)
{
    return form == 0 ? units.one : form == 1 ? units.few : units.many;
}

std::string upperFirstOf(std::string s)
{
    adt::LongString text = toLong(s);
    upperFirst(text);
    return std::string(text.c_str(), size_t(text.Length()));
}

} // namespace

adt::LongString ifThen(bool condition, adt::LongString a, adt::LongString b) { return condition ? a : b; }

adt::LongString numToDigits(double x, int decimals, int& pointPos, int& sign)
{
    const double r = simpleRoundTo(x, -decimals);
    adt::StringBuffer digits;
    fixedDigitsOfRounded(r, decimals, digits, pointPos);
    sign = r < 0 ? 1 : 0;
    int len = digits.Length();
    while (len > pointPos && len > 1 && digits[len - 1] == '0')
        --len;
    std::string s(digits.c_str(), size_t(len));
    if (len > 15) {
        significantDigits(r, digits, pointPos);
        len = digits.Length();
        while (len > pointPos && len > 1 && digits[len - 1] == '0')
            --len;
        s.assign(digits.c_str(), size_t(len));
        // Fifteen significant digits of a large number stand for the whole
        // integer part: the rest of it is zeros.
        if (pointPos > 0 && int(s.size()) < pointPos)
            s.append(size_t(pointPos) - s.size(), '0');
    }
    if (pointPos <= 0) {
        s.insert(0, size_t(std::max(0, std::min(-pointPos, decimals)) + 1), '0');
        pointPos = 1;
    }
    return toLong(s);
}

int wordNo(adt::LongString digits)
{
    const int len = digits.Length();
    if (len == 0)
        return 2;
    if (len >= 2 && digits[len - 2] == '1')
        return 2;
    const char last = digits[len - 1];
    if (last == '1')
        return 0;
    if (last >= '2' && last <= '4')
        return 1;
    return 2;
}

adt::LongString processDigit(adt::LongString group, CurrencySpellFormat kind, bool english, size_t groupIndex,
                             MoneyUnits units)
{
    const int form = wordNo(group);
    if (groupIndex == 1)
        return formOf(units, form);
    if (groupIndex >= 2 && groupIndex <= 5 && !noWords(kind) && atoi(group.c_str()) > 0)
        return adt::LongString(scaleWords[groupIndex - 2][english ? 3 : form]);
    return adt::LongString();
}

adt::LongString processThree(adt::LongString group, CurrencySpellFormat kind, Gender gender, bool english,
                             size_t groupIndex, MoneyUnits units, Bracket bracket)
{
    std::string words;
    if (!noWords(kind) && group.Length() == 3) {
        const int h = group[0] - '0';
        const int t = group[1] - '0';
        const int u = group[2] - '0';
        if (h >= 1 && h <= 9)
            words = pick(hundreds[h], english);
        if (t == 1 && u >= 0 && u <= 9) {
            words += pick(teens[u], english);
        } else {
            if (t >= 2 && t <= 9) {
                words += pick(tens[t], english);
                if (english)
                    words += u != 0 ? '-' : ' ';
            }
            if (english || u >= 3) {
                if (u >= 1 && u <= 9)
                    words += pick(unitWords[u], english);
            } else if (u == 1 || u == 2) {
                // The thousand is feminine and the larger scales masculine;
                // the units group takes the gender of the counted noun.
                bool feminine = false;
                bool neuter = false;
                if (groupIndex == 2)
                    feminine = true;
                else if (groupIndex == 1) {
                    feminine = gender == G_FEMININE;
                    neuter = gender == G_NEUTER;
                }
                if (u == 1)
                    words += feminine ? "одна " : neuter ? "одно " : "один ";
                else
                    words += feminine ? "две " : "два ";
            }
        }
        if (kind == CSF_BRACKETS_FULL || kind == CSF_BRACKETS_SHORT) {
            switch (bracket) {
            case BR_FIRST:
                words = "(" + withoutOuterBlanks(words) + " ";
                break;
            case BR_LAST:
                words = " " + withoutOuterBlanks(words) + ") ";
                break;
            case BR_ONLY:
                words = " (" + withoutOuterBlanks(words) + ") ";
                break;
            default:
                break;
            }
        }
    }
    const adt::LongString unit = processDigit(group, kind, english, groupIndex, units);
    words.append(unit.c_str(), size_t(unit.Length()));
    return toLong(words);
}

adt::LongString getCurrency(adt::StringView digits, CurrencySpellFormat kind, Gender gender, bool english,
                            bool asFigures, MoneyUnits units)
{
    std::string text = toStd(digits);
    if (text == "0") {
        std::string out;
        if (asFigures)
            out = units.many.Length() ? "00 " : "00";
        else if (!noWords(kind))
            out = english ? "zero " : "ноль ";
        out.append(units.many.c_str(), size_t(units.many.Length()));
        return toLong(out);
    }
    if (text.size() % 3 != 0)
        text.insert(0, 3 - text.size() % 3, '0');
    if (asFigures) {
        if (text.empty())
            return adt::LongString();
        const adt::LongString unit = processDigit(toLong(text), kind, english, 1, units);
        std::string out = text.substr(1) + " ";
        out.append(unit.c_str(), size_t(unit.Length()));
        return toLong(out);
    }
    const size_t groups = text.size() / 3;
    std::string out;
    for (size_t i = 0; i < groups; ++i) {
        Bracket bracket = BR_NONE;
        if (groups == 1)
            bracket = BR_ONLY;
        else if (i == 0)
            bracket = BR_FIRST;
        else if (i == groups - 1)
            bracket = BR_LAST;
        const adt::LongString words =
            processThree(toLong(text.substr(i * 3, 3)), kind, gender, english, groups - i, units, bracket);
        out.append(words.c_str(), size_t(words.Length()));
    }
    return toLong(out);
}

adt::LongString strToMoney(adt::StringView intDigits, adt::StringView fracDigits, int negative,
                           CurrencySpellFormat kind, bool english, Currency currency, bool showIntegerPart,
                           bool showFractionPart, bool alwaysUnits, adt::LongString templateText)
{
    if (intDigits.empty() && fracDigits.empty())
        return adt::LongString();
    const char* minus = english ? "minus " : "минус ";
    std::string fraction = toStd(fracDigits);
    if (fraction.size() == 1)
        fraction += '0';
    if (templateText.Length() > 0) {
        const adt::LongString sum = getCurrency(intDigits, kind, G_MASCULINE, english, false, MoneyUnits());
        std::string sumText(sum.c_str(), size_t(sum.Length()));
        if (!noWords(kind))
            sumText = upperFirstOf(sumText);
        const adt::LongString frac = getCurrency(view(fraction), kind, G_MASCULINE, english, true, MoneyUnits());
        adt::LongString out = replaceString(templateText, "%sum", toLong(sumText), false);
        out = replaceString(out, "%frac", frac, false);
        if (negative) {
            adt::StringBuffer withSign;
            withSign.Append(minus);
            withSign.Append(out.c_str(), size_t(out.Length()));
            out = adt::LongString(withSign);
        }
        return trim(out, 0);
    }
    const bool useUnits = alwaysUnits || (showIntegerPart && showFractionPart);
    const bool abbreviated = kind == CSF_BRACKETS_SHORT || kind == CSF_UNITS_SHORT;
    std::string intWords;
    if (intDigits.size() <= 15 && showIntegerPart) {
        const MoneyUnits intUnits = useUnits ? unitsOf(currency, false, english, abbreviated) : MoneyUnits();
        const adt::LongString words = getCurrency(intDigits, kind, G_MASCULINE, english, false, intUnits);
        intWords.assign(words.c_str(), size_t(words.Length()));
        if (!noWords(kind) && !negative)
            intWords = upperFirstOf(intWords);
    }
    std::string fracText;
    if (fraction.size() <= 2 && showFractionPart) {
        const MoneyUnits fracUnits = useUnits ? unitsOf(currency, true, english, abbreviated) : MoneyUnits();
        const adt::LongString text = getCurrency(view(fraction), kind, G_FEMININE, english, true, fracUnits);
        fracText.assign(text.c_str(), size_t(text.Length()));
    }
    std::string out = negative ? minus : "";
    if (currency == CUR_NONE)
        out += intWords;
    else {
        if (showIntegerPart)
            out += intWords;
        if (showFractionPart)
            out += " " + fracText;
    }
    return trim(toLong(out), 0);
}

adt::LongString getMoneyUnit(adt::StringView intDigits, adt::StringView fracDigits, bool english, Currency currency,
                             bool ofFraction)
{
    const std::string digits = toStd(ofFraction ? fracDigits : intDigits);
    if (digits.empty())
        return adt::LongString();
    return formOf(unitsOf(currency, ofFraction, english, false), wordNo(toLong(digits)));
}

adt::LongString numberToSpelledString(double x, int decimals, SpellNumberKind kind, bool withIntWord)
{
    if (std::isnan(x))
        return adt::LongString("NaN");
    if (std::fabs(x) > DBL_MAX)
        return adt::LongString("INF");
    decimals = std::clamp(decimals, 0, 8);
    int pointPos = 0;
    int sign = 0;
    const adt::LongString digits = numToDigits(x, decimals, pointPos, sign);
    // The words reach the trillions only: larger numbers keep their figures,
    // as the money format does.
    if (pointPos >= 16) {
        adt::StringBuffer out;
        out << x;
        return adt::LongString(out);
    }
    const std::string all(digits.c_str(), size_t(digits.Length()));
    const std::string intDigits = all.substr(0, size_t(pointPos));
    const std::string fracDigits = all.substr(size_t(pointPos));
    const size_t c = fracDigits.size();
    auto words = [](const std::string& d, Gender gender) {
        const adt::LongString w = getCurrency(view(d), CSF_WORDS, gender, false, false, MoneyUnits());
        return std::string(w.c_str(), size_t(w.Length()));
    };
    const std::string intWords = words(intDigits, G_FEMININE);
    const int intForm = wordNo(toLong(intDigits));
    std::string out;
    if (kind == SNK_INTEGER_AND_FRACTION && c > 0) {
        out = intWords + intWord[intForm] + " " + words(fracDigits, G_FEMININE) + fracWord[c] +
              fracEnding[wordNo(toLong(fracDigits))];
    } else if (kind == SNK_FRACTION) {
        if (c > 0)
            out = words(fracDigits, G_FEMININE) + fracWord[c] + fracEnding[wordNo(toLong(fracDigits))];
    } else if (withIntWord) {
        out = intWords + intWord[intForm];
    } else {
        out = words(intDigits, G_MASCULINE);
    }
    // A negative number keeps its sign, written as the money formats write it.
    if (sign && !withoutOuterBlanks(out).empty())
        out = "минус " + out;
    return trim(toLong(out), 0);
}

SpelledFormat::SpelledFormat(FormatID id) : BaseFormat(id, dm::FLOAT) {}

SpelledFormat::SpelledFormat(FormatID id, const adt::MemoryBuffer& settings) : SpelledFormat(id)
{
    readSettings(settings, [this](uint8_t tag, adt::TaggedReader& reader) {
        switch (tag) {
        case 50:
            showFractionPart = false;
            break;
        case 53:
            showIntegerPart = false;
            break;
        case 54:
            showUnits = false;
            break;
        case 55:
            showWords = false;
            break;
        case 59:
            spellKind = CSF_BRACKETS_FULL;
            break;
        case 60:
            if (reader.CurrentTagSize() == 4)
                spellKind = CurrencySpellFormat(reader.GetInt32());
            break;
        case 61:
            reader.GetAnsi(templateText);
            break;
        case 96:
            thousandSeparator = true;
            break;
        default:
            break;
        }
    });
}

adt::LongString SpelledFormat::toString(double value)
{
    if (std::isnan(value))
        return adt::LongString("NaN");
    if (std::fabs(value) > DBL_MAX)
        return adt::LongString("INF");
    int pointPos = 0;
    int sign = 0;
    const adt::LongString digits = numToDigits(value, 2, pointPos, sign);
    if (pointPos >= 16) {
        adt::StringBuffer out;
        out << value;
        return adt::LongString(out);
    }
    const std::string all(digits.c_str(), size_t(digits.Length()));
    const std::string intDigits = all.substr(0, size_t(pointPos));
    std::string kopecks = all.substr(size_t(pointPos), 2);
    if (kopecks.empty())
        kopecks = "00";
    else if (kopecks.size() == 1)
        kopecks += '0';
    const bool english = getID() == 652;
    std::string out;
    if (spellKind != CSF_WORDS) {
        adt::StringBuffer figures;
        figures.Append(intDigits.c_str(), intDigits.size());
        formatNumber(figures, pointPos, sign != 0, false, thousandSeparator, true, false, DP_DOT);
        out.assign(figures.c_str(), size_t(figures.Length()));
        out += ' ';
    }
    adt::LongString tail;
    if (showWords || (showIntegerPart && showFractionPart))
        tail = strToMoney(view(intDigits), view(kopecks), sign, spellKind, english, CUR_ROUBLE, showIntegerPart,
                          showFractionPart, showUnits, templateText);
    else if (showUnits)
        tail = getMoneyUnit(view(intDigits), view(kopecks), english, CUR_ROUBLE, showFractionPart);
    out.append(tail.c_str(), size_t(tail.Length()));
    return trim(toLong(out), 0);
}

adt::LongString SpelledFormat::title() const
{
    switch (getID()) {
    case 650:
        return adt::LongString("Денежный прописью");
    case 651:
        return adt::LongString("Число прописью");
    case 652:
        return adt::LongString("Денежный (английский) прописью");
    default:
        return adt::LongString();
    }
}

int SpelledFormat::alignment() const { return 2; }

bool SpelledFormat::isReadonly() const { return true; }

SpelledNumberFormat::SpelledNumberFormat(FormatID id) : BaseFormat(id, dm::FLOAT) {}

SpelledNumberFormat::SpelledNumberFormat(FormatID id, const adt::MemoryBuffer& settings) : SpelledNumberFormat(id)
{
    readSettings(settings, [this](uint8_t tag, adt::TaggedReader& reader) {
        const bool isInt = reader.CurrentTagSize() == 4;
        if (tag == 56 && isInt)
            decimals = reader.GetInt32();
        else if (tag == 57 && isInt)
            kind = SpellNumberKind(reader.GetInt32());
        else if (tag == 58)
            withIntWord = true;
    });
}

adt::LongString SpelledNumberFormat::toString(double value)
{
    return numberToSpelledString(value, decimals, kind, withIntWord);
}

int SpelledNumberFormat::alignment() const { return 2; }

bool SpelledNumberFormat::isReadonly() const { return true; }

} // namespace core
