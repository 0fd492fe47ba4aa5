// Arbitrary bytes as a format's settings record from the server and as typed
// text, for the formats made directly and for those the format manager makes.
// The first byte picks the format; the second gives the length of the
// settings, the rest is the text. Whatever comes, the formats refuse only
// with adt::Exception (settings also with the reader's std::bad_alloc),
// never read outside their input, and what a date-time
// format shows of a value it read is again readable ("today" is fixed, so a
// date shown without its year or month reads again).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <ctime>

#include "adt/adt_buffer.h"
#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_rc.h"
#include "thinclient/core/date_time_format.h"
#include "thinclient/core/format_manager.h"
#include "thinclient/core/interval_format.h"
#include "thinclient/core/number_format.h"
#include "thinclient/core/simple_formats.h"
#include "thinclient/core/spelled_format.h"

namespace {

// "Today" is fixed on a day of a 31-day month in a leap year: a format
// without the year (or the month) reads its dates in the current one, so a
// shown 29.02 or 31 reads again, and a finding replays the same on any day.
class LeapYearClock : public adt::TimeSource {
public:
    int monotonicTime(timespec& ts) override
    {
        ts = {1000, 0};
        return 0;
    }
    int realTime(timespec& ts) override
    {
        ts = {1705320000, 0}; // 2024-01-15 12:00 UTC
        return 0;
    }
    bool localTime(int64_t unixSeconds, tm& out) override
    {
        const time_t t = time_t(unixSeconds);
        return gmtime_r(&t, &out) != nullptr;
    }
    long timeZoneDelta() override { return 0; }
};

adt::SharedPtr<core::BaseFormat> makeFormat(uint8_t pick, const adt::MemoryBuffer& settings)
{
    if (pick < 60)
        return adt::makeShared<core::DateTimeFormat>(400 + pick, settings);
    if (pick < 72)
        return adt::makeShared<core::IntervalFormat>(500 + (pick - 60), settings);
    if (pick < 74)
        return adt::makeShared<core::FilteredStringFormat>(301 + (pick - 72), settings);
    if (pick < 80)
        return adt::makeShared<core::BoolFormat>(pick & 1 ? 701 : 0, settings);
    if (pick < 84)
        return adt::makeShared<core::FloatFormat>(pick & 1 ? 602 : 601, settings);
    if (pick < 88)
        return adt::makeShared<core::SpelledFormat>(pick & 1 ? 652 : 650, settings);
    if (pick < 90)
        return adt::makeShared<core::SpelledNumberFormat>(651, settings);
    // Whatever the manager makes of an identifier and settings.
    return core::formatManager.getFormat(300 + pick * 7, settings, dm::DataType(pick));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    static LeapYearClock clock;
    static adt::TimeSource* const installed = adt::setTimeSource(&clock);
    (void)installed;
    const uint8_t pick = data[0];
    const size_t settingsSize = data[1] < size - 2 ? data[1] : size - 2;
    adt::MemoryBuffer settings;
    settings.Assign(data + 2, settingsSize);
    const char* text = reinterpret_cast<const char*>(data + 2 + settingsSize);
    const adt::LongString typed(text, int(size - 2 - settingsSize));

    adt::SharedPtr<core::BaseFormat> format;
    try {
        format = makeFormat(pick, settings);
    } catch (const adt::Exception&) {
        return 0;
    } catch (const std::bad_alloc&) {
        // The tagged reader's answer to an item claiming more than 2 GiB.
        return 0;
    }
    dm::DefaultValue value;
    try {
        format->fromString(typed, value);
    } catch (const adt::Exception&) {
        return 0;
    }
    adt::LongString rewritten(typed);
    format->formatString(rewritten);
    if (value.kind == dm::DefaultValue::Number) {
        format->toString(value.number);
        // The number and money formats also show what a number text reads as.
        double number = 0;
        if (core::parseStringToDouble(typed, number))
            format->toString(number);
    }
    if (value.kind == dm::DefaultValue::DateTime) {
        const adt::LongString shown = format->toString(value.number);
        dm::DefaultValue again;
        try {
            format->fromString(shown, again);
        } catch (const adt::Exception&) {
            // Showing a value that was read must give text that reads again.
            std::abort();
        }
    }
    if (auto* interval = dynamic_cast<core::IntervalFormat*>(format.get())) {
        adt::LongString stepped(typed);
        interval->modifyItervalPart(stepped, size % 16, data[1] & 1);
    }
    return 0;
}
