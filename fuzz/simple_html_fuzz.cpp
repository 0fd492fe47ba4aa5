// Arbitrary bytes as the HTML text of a label or cell. Parsing, laying out
// in a narrow wrapping box and in a wide one, and drawing must stay inside
// the text, and the runs must keep their invariants: drawn lengths within
// their text, rows within the row count, texts free of control characters
// and of broken UTF-8.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/gui_simple_html.h"

namespace {

// Fixed advances, so that fuzzing measures the parser and the layout and
// not the rasteriser; drawing only checks that it stays inside the text.
class CheckingDriver : public Fl_Graphics_Driver {
public:
    double width(const char* str, int n) override
    {
        if (n < 0 || std::memchr(str, 0, static_cast<size_t>(n)))
            std::abort();
        return n * 7.0;
    }
    int height() override { return size() % 64 + 4; }
    void draw(const char* str, int n, int, int) override
    {
        if (n < 0 || std::memchr(str, 0, static_cast<size_t>(n)))
            std::abort();
    }
};

CheckingDriver driver;
// Icons are painted as pixels into it, as off-screen painting does: there
// is no GL context here.
fltk_test::RecordingPainter painter;

bool validUtf8WithoutControls(const char* p, int n)
{
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    for (int i = 0; i < n;) {
        const unsigned c = s[i];
        if (c < 0x20)
            return false;
        int length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > n)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

void check(const gui::SimpleHTMLRender& html)
{
    for (gui::HTMLRenderItem* item : html.items) {
        if (item->drawLength < 0 || item->drawLength > item->text.Length())
            std::abort();
        if (item->row < 0 || item->row >= html.rowCount)
            std::abort();
        if (!validUtf8WithoutControls(item->text.c_str(), item->text.Length()))
            std::abort();
    }
    if (html.contentWidth < 0 || html.contentHeight < 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    // The built-in faces are copied beside the fuzzer.
    std::string folder = (*argv)[0];
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    gui::installFontServices();
    fl_graphics_driver = &driver;
    paint::draw = &painter;
    paint::toolkitPaintServices().loadFontFiles(folder.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    gui::SimpleHTMLRender html;
    html.source = adt::LongString(reinterpret_cast<const char*>(data), static_cast<int>(size));
    html.parse(false);
    check(html);
    int w = 30, h = 200;
    html.measure(w, h, 0x95);
    check(html);
    html.draw(0, 0, 30, 200, 0x95, false);
    html.draw(5, 5, 4000, 60, 0x19, true);
    check(html);
    painter.calls.clear();
    return 0;
}
