// The memo: the append buffer shown at the next draw, its insets from the
// edit style, the scroll bar values from the text metrics, scrolling by bar
// and wheel, copying and the arrows it leaves to its owner.
#include "thinclient/gui/widgets/gui_memo.h"

#include <gtest/gtest.h>

#include <string>

#include "colour_painter.h"
#include "input_test_support.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace {

using gui::Memo;

std::string textOf(const Memo& m)
{
    return std::string(m.value(), size_t(m.size()));
}

class MemoTest : public fltk_test::InputTest {
protected:
    void drawn(Memo& m)
    {
        widgets_test::ColourRecording rec;
        m.damage(FL_DAMAGE_ALL);
        m.draw();
    }
};

TEST_F(MemoTest, AppendBufferIsShownAtTheNextDraw)
{
    Memo m;
    m.resize(0, 0, 200, 100);
    m.addTextBuf("first", true);
    m.addTextBuf("second", false);
    drawn(m);
    EXPECT_EQ(textOf(m), "first\nsecond");
    EXPECT_EQ(m.position(), m.size());
    EXPECT_EQ(m.mark(), m.size());
    // Growing the buffer far beyond its first block keeps the shown text
    // readable before the next draw.
    for (int i = 0; i < 2000; ++i)
        m.addTextBuf("0123456789", true);
    EXPECT_EQ(textOf(m), "first\nsecond");
    drawn(m);
    EXPECT_EQ(m.size(), 12 + 2000 * 11);
    EXPECT_EQ(m.value()[m.size() - 1], '\n');
    m.clearTextBuf();
    EXPECT_EQ(m.size(), 0);
    drawn(m);
    EXPECT_EQ(textOf(m), "");
}

TEST_F(MemoTest, ConstructionAndInsets)
{
    Memo m;
    EXPECT_EQ(m.w(), 100);
    EXPECT_EQ(m.h(), 26);
    EXPECT_EQ(m.input_type(), FL_MULTILINE_INPUT);
    EXPECT_EQ(m.parent(), nullptr);
    const int dx = Fl::box_dx(m.box());
    EXPECT_EQ(m.marginLeft(), dx + 1);
    EXPECT_EQ(m.client_dx(), m.marginLeft());
    m.style = adt::SharedPtr<gui::EditStyle>(new gui::EditStyle(gui::EditStyle::defaultStyleRef()));
    m.style->borderRadius = 6;
    m.resize(0, 0, 50, 10);
    // The corner allowance is cut to half the height.
    EXPECT_EQ(m.marginLeft(), dx + 5 + 1);
    EXPECT_EQ(m.client_dw(), Fl::box_dw(m.box()) + 10 + 2);
}

TEST_F(MemoTest, ScrollBarValuesFromTheMetrics)
{
    Memo m;
    fl_font(m.textfont(), m.textsize());
    const int L = fl_height();
    m.lineCount = 10;
    m.visibleLines = 4;
    m.yscroll = L + L / 2;
    m.updateVertScroll();
    EXPECT_EQ(m._vPos, 2);
    EXPECT_EQ(m._vTotal, 10);
    EXPECT_EQ(m._vPage, 4);
    m.visibleLines = 10;
    m.updateVertScroll();
    EXPECT_EQ(m._vTotal, 0);
    EXPECT_FALSE(m.hasVertBar());

    m.vScrollRange = 6 * L;
    m.doVertScroll(99);
    EXPECT_EQ(m.yscroll, 6 * L);
    m.doVertScroll(-3);
    EXPECT_EQ(m.yscroll, 0);

    m.wrap(1);
    m.hScrollRange = 500;
    m.avgCharWidth = 6;
    m.doHorzScroll(10);
    EXPECT_EQ(m.xscroll, 0);
}

TEST_F(MemoTest, WheelStopsAtBothEnds)
{
    Memo m;
    m.resize(0, 0, 200, 60);
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "line\n";
    m.value(text.c_str());
    drawn(m);
    ASSERT_GT(m.vScrollRange, 0);
    Fl::e_x = 10;
    Fl::e_y = 10;
    Fl::e_dy = 100;
    EXPECT_EQ(m.handle(FL_MOUSEWHEEL), 1);
    EXPECT_EQ(m.yscroll, m.vScrollRange);
    Fl::e_dy = -100;
    m.handle(FL_MOUSEWHEEL);
    EXPECT_EQ(m.yscroll, 0);
    Fl::e_dy = 0;
}

TEST_F(MemoTest, CopyingAndSmartArrows)
{
    Memo m;
    m.value("abc\ndef");
    m.position(1);
    EXPECT_EQ(m.copyingText().Length(), 0);
    EXPECT_EQ(m.copyAllFormats(), 1);
    EXPECT_EQ(desktop.published.back(), "");
    m.position(1, 6);
    m.copyAllFormats();
    EXPECT_EQ(desktop.published.back(), "bc\nde");

    m.position(1);
    m.smartArrows = true;
    EXPECT_EQ(key(m, FL_Right), 0);
    EXPECT_EQ(m.position(), 2);
}

} // namespace
