// A window on the X display for the drawing tests: opened for each test the
// way the client opens its own, on a white frame, with the built-in faces
// loaded when the test asks for them; the frame of a failed test is kept as a
// PNG.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace gui_test {

class ScreenWindowTest : public ::testing::Test {
protected:
    enum Fonts { NoFonts, BuiltinFonts };

    // The window's size in device pixels (pixel width 1), and the label of
    // the PNG of a failed frame.
    ScreenWindowTest(int width, int height, Fonts fonts, std::string label);

    // Derived fixtures call these first and stop on a fatal failure.
    void SetUp() override;
    void TearDown() override;

    const int windowW;
    const int windowH;

private:
    const Fonts _fonts;
    const std::string _label;
};

// The folder of the test program, where the build puts the built-in faces.
std::string programFolder();

} // namespace gui_test
