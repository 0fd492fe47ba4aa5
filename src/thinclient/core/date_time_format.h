// Dates and times in the fixed Russian patterns of format identifiers 401 to
// 413 and 451 to 459.
#pragma once

#include "adt/adt_date.h"
#include "thinclient/core/base_format.h"

namespace adt {
class MemoryBuffer;
}

namespace core {

// Reading errors of the date-time and interval formats.
inline constexpr const char INVALID_MONTHS[] = "Неверно введен месяц";
inline constexpr const char INVALID_DAYS[] = "Неверно введены дни";
inline constexpr const char INVALID_YEARS[] = "Неверно введены года";
inline constexpr const char INVALID_HOURS[] = "Неверно введены часы";
inline constexpr const char INVALID_MINUTES[] = "Неверно введены минуты";
inline constexpr const char INVALID_SECONDS[] = "Неверно введены секунды";
inline constexpr const char HOURS_NOT_ALLOWED[] = "Формат не предусматривает ввод часов";
inline constexpr const char MINUTES_NOT_ALLOWED[] = "Формат не предусматривает ввод минут";
inline constexpr const char SECONDS_NOT_ALLOWED[] = "Формат не предусматривает ввод секунд";
inline constexpr const char HOURS_AND_SECONDS_NOT_ALLOWED[] = "Формат предусматривает ввод только минут";
inline constexpr const char INVALID_TIME[] = "Строка не является временем";
inline constexpr const char INVALID_DATE[] = "Строка не является датой";
inline constexpr const char FORMAT_IS_READONLY[] = "Формат не предназначен для редактирования";

class DateTimeFormat : public BaseFormat {
public:
    explicit DateTimeFormat(FormatID id);
    DateTimeFormat(FormatID id, const adt::MemoryBuffer& settings);

    int getUiType() const override;
    bool isReadonly() const override;
    adt::LongString title() const override;
    adt::LongString getMask() const override;
    adt::LongString getZeroMask() const override;
    using BaseFormat::toString;
    adt::LongString toString(double value) override;
    void fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row) override;
    void fromString(const adt::LongString& text, dm::DefaultValue& value) const override;
    void formatString(adt::LongString& text) override;
    adt::DateTime doUpClick(adt::DateTime value, int caretPos) override;
    adt::DateTime doDownClick(adt::DateTime value, int caretPos) override;

    // Up to three numbers separated by dots, placed by the identifier. With
    // splitRest, what follows the date goes to rest.
    adt::TimeInfo strToDate(const adt::LongString& text, bool& empty, adt::LongString& rest, bool splitRest) const;
    // Up to three numbers separated by colons: hours, minutes, seconds.
    adt::TimeInfo strToTime(const adt::LongString& text, bool& empty) const;
    adt::DateTime strToDateTime(const adt::LongString& text, bool& empty) const;
    // Reads by the identifier; the formats of one half keep the other half of
    // base when base is not zero.
    adt::DateTime strToDateTimeByFormat(const adt::LongString& text, bool& empty, adt::DateTime base) const;
    // The word formats cannot be read back: both throw.
    adt::DateTime strToDateByExFormat(const adt::LongString& text) const;
    adt::DateTime strToDateByExFormat2(const adt::LongString& text) const;

    static adt::LongString getQuarterString(int month);
    static adt::LongString getTenDayString(int day);
    static adt::LongString getHalhYearString(int month);
    // By monthCase in 452, 454 and 455, the genitive elsewhere.
    adt::LongString getMonthName(int month) const;

    // 0 nominative, 1 genitive, 2 prepositional; others give no month names.
    int32_t monthCase = 0;
    bool noYearSuffix = false;
    bool monthLeadingZero = true;

private:
    adt::DateTime step(adt::DateTime value, int caretPos, bool up) const;
};

// Places a year typed with one or two digits in the century nearer to the
// current year.
int correctShortYear(int year, int currentYear);

} // namespace core
