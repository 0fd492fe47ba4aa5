// Labels through the label type table and the widget's label drawing, with
// the fonts of measuring_font_services.h (face 0 at 14: 6 pixels a byte, line 16,
// descent 3).

#include "thinclient/gui/fltk/fl_labeltype.h"

#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "measuring_font_services.h"
#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/Fl_Image.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"

namespace {

// Records each text with the drawing colour it was drawn in.
class ColourPainter : public fltk_test::RecordingPainter {
public:
    void text(const char* str, int n, int x, int y) override
    {
        RecordingPainter::text(str, n, x, y);
        colours.push_back(fl_color());
    }
    std::vector<Fl_Color> colours;
};

class LabelWidget : public Fl_Widget {
public:
    LabelWidget(int x, int y, int w, int h, const char* l) : Fl_Widget(x, y, w, h, l) { labelsize(14); }
    void draw() override { draw_label(); }
};

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fl_draw_shortcut = 0;
    }
    void TearDown() override
    {
        fl_draw_shortcut = 0;
    }

    static Fl_Label label(const char* text, uchar type, Fl_Image* image = nullptr)
    {
        return Fl_Label{text, image, nullptr, 0, 14, FL_RED, FL_ALIGN_CENTER, type};
    }

    fltk_test::MeasuringFonts fonts;
    ColourPainter painter;
    fltk_test::PainterScope scope{&painter};
};

TEST_F(LabelTest, TypesDrawAsNormalLabelsOrNotAtAll)
{
    const Fl_Labeltype drawn[] = {FL_NORMAL_LABEL, _FL_SHADOW_LABEL, _FL_ENGRAVED_LABEL, _FL_EMBOSSED_LABEL};
    for (Fl_Labeltype t : drawn) {
        painter.calls.clear();
        painter.colours.clear();
        label("ab", uchar(t)).draw(10, 20, 100, 30, FL_ALIGN_LEFT);
        EXPECT_EQ(painter.calls, std::vector<std::string>{"text ab 10 40"}) << t;
        EXPECT_EQ(painter.colours, std::vector<Fl_Color>{Fl::get_color(FL_RED)}) << t;
    }
    const Fl_Labeltype silent[] = {FL_NO_LABEL, _FL_MULTI_LABEL, _FL_ICON_LABEL, _FL_IMAGE_LABEL, FL_FREE_LABELTYPE,
                                   Fl_Labeltype(15)};
    painter.calls.clear();
    for (Fl_Labeltype t : silent)
        label("ab", uchar(t)).draw(10, 20, 100, 30, FL_ALIGN_LEFT);
    EXPECT_TRUE(painter.calls.empty());

    // The normal label takes @ literally: no arrow symbol.
    label("@->", FL_NORMAL_LABEL).draw(0, 0, 100, 16, FL_ALIGN_LEFT);
    EXPECT_EQ(painter.calls, std::vector<std::string>{"text @-> 0 13"});
}

TEST_F(LabelTest, NothingToDrawOrMeasureWithoutTextOrImage)
{
    label(nullptr, FL_NORMAL_LABEL).draw(0, 0, 100, 16, FL_ALIGN_LEFT);
    EXPECT_TRUE(painter.calls.empty());

    int w = 50, h = 50;
    label(nullptr, FL_NORMAL_LABEL).measure(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // An image without pixels adds nothing to the size.
    Fl_Image empty(0, 0, 0);
    Fl_Image* image = &empty;
    w = h = 50;
    label(nullptr, FL_NORMAL_LABEL, image).measure(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    w = 0;
    label("abc", FL_NORMAL_LABEL, image).measure(w, h);
    EXPECT_EQ(w, 18);
    EXPECT_EQ(h, 16);
    // Every type without a measuring function measures as a normal label.
    Fl_Label big = label("abc", _FL_MULTI_LABEL);
    big.font = 1;
    big.size = 20;
    w = 0;
    big.measure(w, h);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 22);
    // The incoming width wraps.
    w = 20;
    label("ab cd", FL_NORMAL_LABEL).measure(w, h);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 32);
}

std::vector<std::string> custom;

void customDraw(const Fl_Label* l, int x, int y, int w, int h, Fl_Align a)
{
    custom.push_back(std::string("draw ") + l->value + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(a));
}

void customMeasure(const Fl_Label*, int& w, int& h)
{
    w = 7;
    h = 9;
}

TEST_F(LabelTest, ProgramLabelTypes)
{
    custom.clear();
    Fl::set_labeltype(FL_FREE_LABELTYPE, customDraw, customMeasure);
    Fl_Label l = label("x", FL_FREE_LABELTYPE);
    l.draw(1, 2, 3, 4, FL_ALIGN_TOP);
    int w = 0, h = 0;
    l.measure(w, h);
    EXPECT_EQ(custom, std::vector<std::string>{"draw x 1 2 3 4 1"});
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);

    // A type given no drawing draws nothing; with no measuring it measures
    // as a normal label.
    Fl::set_labeltype(FL_FREE_LABELTYPE, nullptr, nullptr);
    l.draw(1, 2, 3, 4, FL_ALIGN_TOP);
    w = 0;
    l.measure(w, h);
    EXPECT_EQ(custom.size(), 1u);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 16);
    EXPECT_TRUE(painter.calls.empty());
}

TEST_F(LabelTest, WidgetLabelInsideItsBox)
{
    LabelWidget w(10, 20, 100, 30, "ab");
    w.labelcolor(FL_RED);
    w.box(FL_UP_BOX);
    // Inside the box margins (2, 2, 4, 4); side alignments take 3 more.
    const struct {
        Fl_Align align;
        std::string call;
    } cases[] = {
        {FL_ALIGN_CENTER, "text ab 54 40"},
        {FL_ALIGN_LEFT | FL_ALIGN_INSIDE, "text ab 15 40"},
        {FL_ALIGN_RIGHT | FL_ALIGN_INSIDE, "text ab 93 40"},
        {FL_ALIGN_TOP | FL_ALIGN_INSIDE, "text ab 54 35"},
        {FL_ALIGN_BOTTOM_LEFT | FL_ALIGN_INSIDE, "text ab 15 45"},
    };
    for (const auto& c : cases) {
        painter.calls.clear();
        w.align(c.align);
        w.draw();
        EXPECT_EQ(painter.calls, std::vector<std::string>{c.call}) << c.align;
    }
    // Outside labels are the group's business.
    for (Fl_Align a : {FL_ALIGN_LEFT, FL_ALIGN_BOTTOM, FL_ALIGN_TOP_RIGHT}) {
        painter.calls.clear();
        w.align(a);
        w.draw();
        w.draw_label(0, 0, 50, 50);
        EXPECT_TRUE(painter.calls.empty()) << a;
    }
    // The explicit form draws at any alignment.
    painter.calls.clear();
    w.draw_label(0, 0, 50, 16, FL_ALIGN_LEFT);
    EXPECT_EQ(painter.calls, std::vector<std::string>{"text ab 0 13"});

    // A narrow box gets no side room.
    LabelWidget narrow(0, 0, 11, 16, "a");
    narrow.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    painter.calls.clear();
    narrow.draw();
    EXPECT_EQ(painter.calls, std::vector<std::string>{"text a 0 13"});
}

TEST_F(LabelTest, InactiveWidgetsDimTheirLabel)
{
    LabelWidget w(0, 0, 100, 16, "ab");
    w.labelcolor(FL_RED);
    w.deactivate();
    w.draw();
    w.activate();
    w.draw();
    ASSERT_EQ(painter.colours.size(), 2u);
    EXPECT_EQ(painter.colours[0], Fl::get_color(fl_inactive(FL_RED)));
    EXPECT_EQ(painter.colours[1], Fl::get_color(FL_RED));
    EXPECT_NE(painter.colours[0], painter.colours[1]);

    // An inactive widget shows its inactive image, centred where the text
    // would be.
    LabelWidget imageOnly(0, 0, 100, 16, "");
    Fl_Image picture(adt::SharedPtr<gui::SdlSurface>(
        new gui::SdlSurface(SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_RGBA32))));
    imageOnly.deimage(&picture);
    painter.calls.clear();
    imageOnly.draw();
    EXPECT_TRUE(painter.calls.empty());
    imageOnly.deactivate();
    imageOnly.draw();
    ASSERT_EQ(painter.calls.size(), 1u);
    EXPECT_EQ(painter.calls[0].substr(painter.calls[0].size() - 20), " 40 3 from 0 0 20x10");
}

TEST_F(LabelTest, ShortcutLabelsUnderlineTheirMarkedLetter)
{
    LabelWidget w(0, 0, 100, 16, "&Open");
    w.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    w.draw();
    EXPECT_EQ(painter.calls, std::vector<std::string>{"text &Open 3 13"});

    painter.calls.clear();
    w.set_flag(Fl_Widget::SHORTCUT_LABEL);
    w.draw();
    EXPECT_EQ(painter.calls, (std::vector<std::string>{"text Open 3 13", "text _ 3 13"}));
    EXPECT_EQ(fl_draw_shortcut, 0);
}

TEST_F(LabelTest, SpecialSymbolsOnlyWhenTheWidgetAsksForThem)
{
    LabelWidget w(0, 0, 100, 16, "@-> Go");
    w.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    w.draw();
    EXPECT_EQ(painter.calls, std::vector<std::string>{"text @-> Go 3 13"});

    // The leading symbol takes a square one line high: (3, 0, 16, 16),
    // drawn 15 x 15 around (10, 7), beside the text.
    painter.calls.clear();
    w.specialSymbols = 1;
    w.draw();
    EXPECT_EQ(painter.calls, (std::vector<std::string>{
                                 "text Go 19 13",
                                 "primitive 4 +0+0 (4,4) (4,10) (10,10) (4,4) (10,10) (10,4)",
                                 "primitive 2 +0+0 (4,4) (4,10) (10,10) (10,13) (16,7) (10,1) (10,4) (4,4)",
                             }));

    // Label types that do not draw as normal labels keep their own drawing.
    custom.clear();
    Fl::set_labeltype(FL_FREE_LABELTYPE, customDraw, nullptr);
    w.labeltype(FL_FREE_LABELTYPE);
    w.draw();
    EXPECT_EQ(custom, std::vector<std::string>{"draw @-> Go 3 0 94 16 20"});
}

} // namespace
