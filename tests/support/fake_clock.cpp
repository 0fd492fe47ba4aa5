#include "support/fake_clock.h"

#include <ctime>

namespace vuro_test {

namespace {

// Floor division, so that instants before 1970 keep a non-negative remainder.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

timespec fromMillis(int64_t ms)
{
    timespec ts{};
    int64_t sec = floorDiv(ms, 1000);
    ts.tv_sec = static_cast<time_t>(sec);
    ts.tv_nsec = static_cast<long>((ms - sec * 1000) * 1'000'000);
    return ts;
}

} // namespace

FakeClock::FakeClock()
{
    setLocal(2024, 1, 15, 12);
    _previous = adt::setTimeSource(this);
}

FakeClock::~FakeClock() { adt::setTimeSource(_previous); }

void FakeClock::setLocal(const adt::TimeInfo& ti)
{
    setLocal(ti.year, ti.month, ti.day, ti.hour, ti.minute, ti.second, ti.millisecond);
}

void FakeClock::setLocal(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    // The C library's own calendar, so that the fake does not lean on the
    // code it stands in for.
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    _localMs = int64_t(timegm(&t)) * 1000 + millisecond;
}

adt::TimeInfo FakeClock::local() const
{
    int64_t ms = _localMs;
    timespec ts = fromMillis(ms);
    tm t{};
    gmtime_r(&ts.tv_sec, &t);
    adt::TimeInfo ti;
    ti.millisecond = static_cast<int32_t>(ts.tv_nsec / 1'000'000);
    ti.second = t.tm_sec;
    ti.minute = t.tm_min;
    ti.hour = t.tm_hour;
    ti.day = t.tm_mday;
    ti.month = t.tm_mon + 1;
    ti.year = t.tm_year + 1900;
    return ti;
}

void FakeClock::advance(int64_t ms)
{
    _monotonicMs += ms;
    _localMs += ms;
}

int FakeClock::monotonicTime(timespec& ts)
{
    if (int failure = _failure)
        return failure;
    ts = fromMillis(_monotonicMs);
    return 0;
}

int FakeClock::realTime(timespec& ts)
{
    if (int failure = _failure)
        return failure;
    // Local time is UTC minus the offset west, so UTC is local plus it.
    ts = fromMillis(_localMs + int64_t(_zoneDelta) * 1000);
    return 0;
}

bool FakeClock::localTime(int64_t unixSeconds, tm& out)
{
    time_t t = static_cast<time_t>(unixSeconds - _zoneDelta);
    return gmtime_r(&t, &out) != nullptr;
}

} // namespace vuro_test
