// A clock of the test's own for code that reads the time.
#pragma once

#include "adt/adt_date.h"

#include <atomic>
#include <cstdint>

namespace vuro_test {

// Installs itself as adt's time source for its lifetime and puts the
// previous source back when it goes. Everything that reads the time
// (adt::Clock, CurrentTimeInfo, CurrentDate, CurrentDateTime, the time-zone
// offset) then sees only what the test sets:
// - the monotonic clock starts at 1,000,000 ms;
// - the local date-time starts at 2024-01-15 12:00:00.000;
// - the local zone is UTC (offset 0) until setTimeZoneDelta changes it.
// advance() moves the monotonic clock and the local date-time together.
// Readings are safe from any thread; install and remove it on one thread
// while no other thread reads the time.
class FakeClock : public adt::TimeSource {
public:
    FakeClock();
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    // What adt::Clock() answers.
    void setMillis(int64_t ms) { _monotonicMs = ms; }
    int64_t millis() const { return _monotonicMs; }

    // The local date-time; fields out of range roll over as in the C library.
    void setLocal(const adt::TimeInfo& ti);
    void setLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                  int millisecond = 0);
    adt::TimeInfo local() const;

    // Seconds west of UTC, as adt::TimeZoneDeltaSeconds() answers; the local
    // date-time stays as set, the Unix time moves.
    void setTimeZoneDelta(long secondsWest) { _zoneDelta = secondsWest; }

    // Moves both clocks forward (or back, for a negative amount).
    void advance(int64_t ms);

    // Every clock reading fails with this error number; 0 ends the failure.
    void failWith(int errorNumber) { _failure = errorNumber; }

    int monotonicTime(timespec& ts) override;
    int realTime(timespec& ts) override;
    bool localTime(int64_t unixSeconds, tm& out) override;
    long timeZoneDelta() override { return _zoneDelta; }

private:
    std::atomic<int64_t> _monotonicMs{1'000'000};
    // The local date-time as milliseconds since 1970-01-01 00:00 of the local zone.
    std::atomic<int64_t> _localMs{0};
    std::atomic<long> _zoneDelta{0};
    std::atomic<int> _failure{0};
    adt::TimeSource* _previous = nullptr;
};

} // namespace vuro_test
