// The server's answer to an icon request: any bytes are read without
// reading past them, and the icons they name are filed and then drawn off
// screen without fault.
#include <cstddef>
#include <cstdint>

#include "adt/adt_log.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_surface.h"

namespace {

void quiet(adt::LogLevel, const char*) {}

// Draws nothing: the fuzzer wants the decoding, not the pixels.
class NullPainter : public paint::Painter {
public:
    void primitive(paint::Primitive, int*, int, int, int) override {}
    void point(int, int) override {}
    void line(int, int, int, int) override {}
    void polylineStrip(const SDL_Point*, int) override {}
    void lines(const adt::Array<SDL_Point, true>&) override {}
    void lines(const SDL_Point*, int) override {}
    void polylineLoop(const SDL_Point*, int) override {}
    void rect(const SDL_Rect&) override {}
    void fillRect(const SDL_Rect&) override {}
    void selectionRect(const SDL_Rect&) override {}
    void overRect(const SDL_Rect&) override {}
    void fillTriangle(int, int, int, int, int, int) override {}
    void fillTriangle(SDL_Point, unsigned, unsigned char, SDL_Point, unsigned, unsigned char, SDL_Point, unsigned,
                      unsigned char) override
    {
    }
    void fillQuad(int, int, int, int, int, int, int, int) override {}
    void arc(int, int, int, int, double, double, bool) override {}
    void image(adt::SharedPtr<gui::SdlSurface>, int, int, int) override {}
    void image(adt::SharedPtr<gui::SdlSurface>, int, int, int, int) override {}
    void image(adt::SharedPtr<gui::SdlSurface>, int, int, int, int, int, int) override {}
    void text(const char*, int, int, int) override {}
    void text(int, const char*, int, int, int) override {}
    void clip(int, int, int, int) override {}
    void unclip() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quietLog = (adt::SetLogWriter(quiet), true);
    (void)quietLog;
    theme::CollectionIcons::instance()->clear();
    gui::standardImageCache.clear();
    ImageList list;
    adt::TaggedBufferReader reader(data, size);
    list.readIconsReply(reader);
    NullPainter painter;
    paint::Painter* saved = paint::draw;
    paint::draw = &painter;
    // Ids the inputs of the seed corpus use, at two sizes.
    for (int id : {0, 1, 12345})
        for (gui::ImageSize s : {0, 2})
            list.draw(id, s, 0, 0, false, nullptr);
    paint::draw = saved;
    return 0;
}
