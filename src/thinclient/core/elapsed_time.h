// A scope timer that adds the milliseconds it lived to an accumulator.
#pragma once

#include <cstdint>

#include "adt/adt_date.h"

class ElapsedTime {
public:
    ElapsedTime(unsigned& accumulator, bool enabled)
        : _enabled(enabled), _start(uint32_t(adt::Clock())), _accumulator(accumulator)
    {
    }
    ElapsedTime(const ElapsedTime&) = delete;
    ElapsedTime& operator=(const ElapsedTime&) = delete;
    // The 32-bit readings wrap; their difference stays right across the wrap.
    ~ElapsedTime()
    {
        if (_enabled)
            _accumulator += uint32_t(adt::Clock()) - _start;
    }

private:
    bool _enabled;
    uint32_t _start;
    unsigned& _accumulator;
};
