// Dates and times in the fixed Russian patterns of format identifiers 401 to
// 413 and 451 to 459.
#pragma once

#include "adt/adt_date.h"
#include "thinclient/core/base_format.h"
#include "thinclient/core/format_errors.h"

namespace adt {
class MemoryBuffer;
}

namespace core {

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
