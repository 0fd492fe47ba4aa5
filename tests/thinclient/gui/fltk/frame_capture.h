// Reading frames back in window tests: the frame being drawn (the GL back
// buffer) and the frame presented on the X display, as RGBA rows top row
// first; PNG files of failed frames.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fltk_test {

// InitGuiSystem for window tests. Under Xvfb a connection to the display
// now and then fails at once and succeeds when tried again: SDL then reports
// that x11 is not available, and the start is retried a few times.
bool startGuiSystem(const char* title);

struct Frame {
    int w = 0;
    int h = 0;
    // 0xRRGGBBAA per pixel, top row first.
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
};

// The pixels of the frame darker than mid grey in every channel within the
// rectangle; what lies outside the frame does not count.
int dark(const Frame& f, int x0, int y0, int w, int h);

// Waits until the X server has handled every request of the window and
// queued every event they caused, so that none arrives late.
void syncDisplay();

// Keeps the whole window's pixels on the X server even where other windows
// cover it (other tests share the display), so that readPresentedFrame sees
// all of what was presented. Call it before drawing.
bool keepWindowPixels();

// The device-pixel rectangle of the GL frame being drawn, (x, y) its top-left
// corner counted from the top of the viewport.
Frame readDrawnFrame(int x, int y, int w, int h);
// What the X server shows of the window: the frame after it was presented.
Frame readPresentedFrame();
// The GL library hands the presented pixels to the X server over a
// connection of its own, so they may reach the window a little after the
// swap: reads the window until the frame passes the check (at most about a
// second) and answers the last frame read.
Frame readPresentedFrameWhen(const std::function<bool(const Frame&)>& check);

// Writes the frame as an RGBA PNG; true on success.
bool savePng(const Frame& frame, const std::string& path);

// Where a failed frame of the running test is kept: beside the temporary
// folders, named after the test and the label.
std::string failedFramePath(const std::string& label);

// Checks every pixel of the frame against the expected colour; on a mismatch
// saves the frame and answers a message naming the first bad pixel and the file.
std::string checkUniform(const Frame& frame, uint32_t rgba, const std::string& label);

} // namespace fltk_test
