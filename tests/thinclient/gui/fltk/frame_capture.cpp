#include "frame_capture.h"

#include <algorithm>

// GoogleTest before X11: Xlib's macros (None, Status) break its headers.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace fltk_test {

bool startGuiSystem(const char* title)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (InitGuiSystem(title, "/nonexistent-root"))
            return true;
        SDL_Quit();
    }
    return false;
}

namespace {

Display* windowDisplay(Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!fl_window || !SDL_GetWindowWMInfo(fl_window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    if (window)
        *window = info.info.x11.window;
    return info.info.x11.display;
}

} // namespace

void syncDisplay()
{
    if (Display* display = windowDisplay(nullptr))
        XSync(display, False);
}

bool keepWindowPixels()
{
    Window window = 0;
    Display* display = windowDisplay(&window);
    int eventBase = 0, errorBase = 0;
    if (!display || !XCompositeQueryExtension(display, &eventBase, &errorBase))
        return false;
    XCompositeRedirectWindow(display, window, CompositeRedirectAutomatic);
    XSync(display, False);
    return true;
}

Frame readDrawnFrame(int x, int y, int w, int h)
{
    Frame frame;
    frame.w = w;
    frame.h = h;
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom of the viewport.
    glReadPixels(x, fl_viewport_h - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    frame.pixels.resize(size_t(w) * size_t(h));
    for (int row = 0; row < h; ++row) {
        const uint8_t* src = &rgba[size_t(h - 1 - row) * size_t(w) * 4];
        for (int col = 0; col < w; ++col, src += 4)
            frame.pixels[size_t(row) * size_t(w) + size_t(col)] =
                uint32_t(src[0]) << 24 | uint32_t(src[1]) << 16 | uint32_t(src[2]) << 8 | src[3];
    }
    return frame;
}

Frame readPresentedFrame()
{
    Frame frame;
    Window window = 0;
    Display* display = windowDisplay(&window);
    if (!display)
        return frame;
    XSync(display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return frame;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return frame;
    frame.w = attributes.width;
    frame.h = attributes.height;
    frame.pixels.resize(size_t(frame.w) * size_t(frame.h));
    for (int y = 0; y < frame.h; ++y) {
        for (int x = 0; x < frame.w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const uint32_t r = uint32_t((p & image->red_mask) >> 16) & 0xFF;
            const uint32_t g = uint32_t((p & image->green_mask) >> 8) & 0xFF;
            const uint32_t b = uint32_t(p & image->blue_mask) & 0xFF;
            frame.pixels[size_t(y) * size_t(frame.w) + size_t(x)] = r << 24 | g << 16 | b << 8 | 0xFF;
        }
    }
    XDestroyImage(image);
    return frame;
}

Frame readPresentedFrameWhen(const std::function<bool(const Frame&)>& check)
{
    Frame frame = readPresentedFrame();
    for (int attempt = 0; attempt < 500 && !check(frame); ++attempt) {
        SDL_Delay(2);
        frame = readPresentedFrame();
    }
    return frame;
}

namespace {

void appendBigEndian(std::string& out, uint32_t v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

void appendChunk(std::string& out, const char* type, const std::string& data)
{
    appendBigEndian(out, uint32_t(data.size()));
    std::string typed(type, 4);
    typed += data;
    out += typed;
    appendBigEndian(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

} // namespace

bool savePng(const Frame& frame, const std::string& path)
{
    std::string raw;
    raw.reserve(size_t(frame.h) * (size_t(frame.w) * 4 + 1));
    for (int y = 0; y < frame.h; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < frame.w; ++x)
            appendBigEndian(raw, frame.at(x, y));
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                 uLong(raw.size())) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, uint32_t(frame.w));
    appendBigEndian(header, uint32_t(frame.h));
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", std::string());
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = fwrite(png.data(), 1, png.size(), f) == png.size();
    return fclose(f) == 0 && written;
}

std::string failedFramePath(const std::string& label)
{
    const char* tmp = getenv("TMPDIR");
    std::string path = tmp && *tmp ? tmp : "/tmp";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path += "/fltk-frame-";
    if (test) {
        path += test->test_suite_name();
        path += ".";
        path += test->name();
    }
    path += "-" + label + "-" + std::to_string(getpid()) + ".png";
    return path;
}

std::string checkUniform(const Frame& frame, uint32_t rgba, const std::string& label)
{
    if (frame.pixels.empty())
        return label + ": no frame was read";
    for (int y = 0; y < frame.h; ++y) {
        for (int x = 0; x < frame.w; ++x) {
            if (frame.at(x, y) == rgba)
                continue;
            const std::string path = failedFramePath(label);
            char text[160];
            snprintf(text, sizeof text, "%s: pixel (%d, %d) is %08X, expected %08X; frame saved as ", label.c_str(),
                     x, y, frame.at(x, y), rgba);
            return text + (savePng(frame, path) ? path : std::string("(not saved)"));
        }
    }
    return std::string();
}

int dark(const Frame& f, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(f.h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(f.w, x0 + w); ++x) {
            const uint32_t p = f.at(x, y) >> 8;
            if ((p >> 16) < 128 && (p >> 8 & 0xFF) < 128 && (p & 0xFF) < 128)
                ++n;
        }
    return n;
}

} // namespace fltk_test
