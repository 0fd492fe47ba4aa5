// Helpers shared by the container tests: checking assertion texts and an item
// type that counts its live instances.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "adt/adt_exception.h"

namespace container_test {

// Runs fn and expects the assertion hook to have thrown for exactly `text`.
template <typename Fn>
::testing::AssertionResult assertFails(Fn&& fn, const char* text)
{
    const std::string expected = std::string("ASSERT: ") + text;
    try {
        fn();
    } catch (const adt::Exception& e) {
        const std::string what = e.what();
        if (what.compare(0, expected.size(), expected) == 0
            && (what.size() == expected.size() || what[expected.size()] == ' '))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "threw \"" << what << "\", expected \"" << expected << "\"";
    }
    return ::testing::AssertionFailure() << "no assertion, expected \"" << expected << "\"";
}

// Holds its value on the heap, so a leaked, doubly destroyed or unconstructed
// item shows up in the live count or under the sanitizers. It keeps no pointer
// to itself, so moving it bitwise is fine.
class Tracked {
public:
    static int live;
    static int copiesUntilThrow; // < 0: never throw

    Tracked() : _value(new int(0)) { ++live; }
    explicit Tracked(int v) : _value(new int(v)) { ++live; }
    Tracked(const Tracked& other) : _value(nullptr)
    {
        if (copiesUntilThrow == 0)
            throw std::runtime_error("copy refused");
        if (copiesUntilThrow > 0)
            --copiesUntilThrow;
        _value = new int(*other._value);
        ++live;
    }
    Tracked(Tracked&& other) noexcept : _value(other._value)
    {
        other._value = new int(-1);
        ++live;
    }
    Tracked& operator=(const Tracked& other)
    {
        *_value = *other._value;
        return *this;
    }
    Tracked& operator=(Tracked&& other) noexcept
    {
        std::swap(_value, other._value);
        return *this;
    }
    ~Tracked()
    {
        delete _value;
        --live;
    }

    int value() const { return *_value; }
    bool operator<(const Tracked& other) const { return *_value < *other._value; }

private:
    int* _value;
};

inline int Tracked::live = 0;
inline int Tracked::copiesUntilThrow = -1;

// Resets and checks the instance counter around a test.
class TrackedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tracked::live = 0;
        Tracked::copiesUntilThrow = -1;
    }
    void TearDown() override { EXPECT_EQ(0, Tracked::live) << "items leaked or destroyed twice"; }
};

} // namespace container_test
