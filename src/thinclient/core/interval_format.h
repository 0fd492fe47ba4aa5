// Durations in the patterns of format identifiers 501 to 510. An interval is
// a number of days, the fraction being the time of day.
#pragma once

#include <cstddef>
#include <cstdint>

#include "thinclient/core/base_format.h"
#include "thinclient/core/format_errors.h"

namespace adt {
class MemoryBuffer;
}

namespace core {

class IntervalFormat : public BaseFormat {
public:
    explicit IntervalFormat(FormatID id);
    IntervalFormat(FormatID id, const adt::MemoryBuffer& settings);

    adt::LongString title() const override;
    int alignment() const override;
    using BaseFormat::toString;
    adt::LongString toString(double value) override;
    void fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row) override;
    void fromString(const adt::LongString& text, dm::DefaultValue& value) const override;
    void formatString(adt::LongString& text) override;

    // Days; typed intervals are never negative.
    double strToInterval(const adt::LongString& text, bool& empty) const;
    // The characters that separate the parts of the formats with several parts.
    bool isIntervalValidChar(char c) const;
    // Steps the part under the caret one up or down and writes the text
    // again; false, with the text unchanged, when the part may not go there.
    bool modifyItervalPart(adt::LongString& text, size_t caretPos, bool up);
    // Splits the text into at most maxParts numbers and tells in which of them
    // the caret's byte position falls; returns how many were started.
    size_t strToIntervaNumbers(const adt::LongString& text, int* parts, size_t maxParts, size_t caretPos,
                               size_t& caretPart) const;

    // The one number of 503, 505 and 506 is grouped by thousands.
    bool groupDigits = false;
    // Kept for the edit controls; the format does not use it.
    int32_t editorSetting = 0;

private:
    bool hasSeveralParts() const;
};

} // namespace core
