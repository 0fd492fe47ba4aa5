// A GLES2 window for the renderer's tests: the client's window, opened for
// each test with the renderer started on it, and a fixture that begins each
// test on a white frame, reads device pixels back and saves the frame as a
// PNG when the test fails.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fltk_test {

// The device size of the test window.
constexpr int WindowW = 200;
constexpr int WindowH = 200;

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgba& c);

inline constexpr Rgba White{255, 255, 255, 255};

class GlWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The device pixel at (x, y), rows counted from the top, read straight
    // from GL.
    static Rgba pixel(int x, int y);
    // Device pixels inside (x, y, w, h) that differ from the colour.
    static int countOtherThan(int x, int y, int w, int h, Rgba c);
    // Device pixels of the whole frame that are not the background.
    static int countNotWhite();
    // Checks every device pixel of the rectangle (x, y, w, h): where
    // covered(px, py) holds it must be the colour, elsewhere white. Reports
    // the first few differences.
    static void expectCoverage(int x, int y, int w, int h, const std::function<bool(int, int)>& covered,
                               Rgba colour);
    // Where the frame of a failed test was saved.
    std::string framePath() const;
};

} // namespace fltk_test
