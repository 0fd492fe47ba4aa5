// The label's rows, auto-size step, client insets from its style, drawing
// and the link label's events, with fonts of fixed widths per byte (face 0:
// 6 pixels a byte, line height 16 at the normal size).
#include "thinclient/gui/widgets/gui_label.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "colour_painter.h"
#include "measuring_font_services.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_horz_layout.h"
#include "widgets_test_support.h"

namespace {

using gui::Label;
using Calls = std::vector<std::string>;

// Row height: the line height 16 plus 2.
constexpr int R = 18;

class LabelTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
    }
    void TearDown() override
    {
        fonts.reset();
        WidgetsTest::TearDown();
    }

    static void autoSized(Label& l, int w = 120, int h = 20)
    {
        l.labelFlags |= Label::autoSize;
        l.resize(l.x(), l.y(), w, h);
        l.layout();
    }

    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
};

TEST_F(LabelTest, ConstructionLeavesAPlainDetachedLabel)
{
    const char* text = "caption";
    Label label(text, gui::ws120x20);
    EXPECT_EQ(label.label(), text) << "the pointer is kept";
    EXPECT_EQ(label.parent(), nullptr);
    EXPECT_EQ(label.w(), 120);
    EXPECT_EQ(label.h(), 20);
    EXPECT_EQ(unsigned(label.align()), 21u);
    EXPECT_EQ(gui::widgetAlignOf(&label), unsigned(gui::waNone));
    EXPECT_EQ(label.inset_x + label.inset_y, 0);
    EXPECT_EQ(label.rowCount, 1);
    EXPECT_EQ(label.color(), gui::Colors::clNone) << "the default style has no background";
    EXPECT_EQ(label.labelsize(), FL_NORMAL_SIZE);

    gui::Group group(nullptr, gui::ws320x240);
    std::string owned = "owned";
    Label child(&group, owned.c_str(), gui::ws100x26);
    EXPECT_EQ(child.parent(), &group);
    EXPECT_NE(child.label(), owned.c_str());
    EXPECT_STREQ(child.label(), "owned");
    group.remove(child);
}

TEST_F(LabelTest, RowsAndAutoSize)
{
    struct Row {
        const char* text;
        int rows, widest, w, h;
    } rows[] = {
        // Three rows: the widest row's width, three rows and two tenths.
        {"ab\ncdef\ng", 3, 24, 24, int(3 * R + 0.2 * R)},
        // A line feed at the end counts an empty row.
        {"ab\n", 2, 12, 12, int(2 * R + 0.1 * R)},
        {"abc", 1, 0, 18, R},
        // Nothing to measure: the width stays.
        {"", 1, 0, 120, R},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Label label(row.text, gui::ws120x20);
        autoSized(label);
        EXPECT_EQ(label.rowCount, row.rows);
        EXPECT_EQ(label.maxRowWidth, row.widest);
        EXPECT_EQ(label.rowHeight, R);
        EXPECT_EQ(label.w(), row.w);
        EXPECT_EQ(label.h(), row.h);
        EXPECT_EQ(label.designW, row.w);
        EXPECT_EQ(label.designH, row.h);
    }
}

TEST_F(LabelTest, WithoutAutoSizeTheLabelKeepsItsSize)
{
    Label label("abc\ndef", gui::ws120x20);
    label.layout();
    EXPECT_EQ(label.w(), 120);
    EXPECT_EQ(label.h(), 20);
    EXPECT_EQ(label.layoutFlags, 0);
}

TEST_F(LabelTest, AlignmentDecidesWhichDimensionIsComputed)
{
    Label top("abc", gui::ws120x20);
    top.widgetAlign(gui::waTop);
    autoSized(top, 120, 40);
    EXPECT_EQ(widgets_test::bounds(&top), "0,0 120x18");

    Label free("abc", gui::ws120x20);
    free.widgetAlign(gui::waTop);
    free.labelFlags |= Label::freeWidth;
    autoSized(free, 120, 40);
    EXPECT_EQ(free.w(), 0);
    EXPECT_EQ(free.designW, 0);

    Label left("abc", gui::ws120x20);
    left.widgetAlign(gui::waLeft);
    autoSized(left, 120, 40);
    EXPECT_EQ(widgets_test::bounds(&left), "0,0 18x40");

    Label client("abc", gui::ws120x20);
    client.widgetAlign(gui::waClient);
    autoSized(client, 120, 40);
    EXPECT_EQ(widgets_test::bounds(&client), "0,0 120x40");
}

TEST_F(LabelTest, RightAlignedTextKeepsItsRightEdgeInAFixedParent)
{
    gui::Group group(nullptr, gui::ws320x240);
    Label label("abc", gui::ws120x20);
    group << label;
    label.align(Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_RIGHT));
    label.resize(100, 10, 120, 20);
    autoSized(label);
    EXPECT_EQ(widgets_test::bounds(&label), "202,10 18x18");
    group.remove(label);
}

TEST_F(LabelTest, StretchedRankingInALayoutKeepsTheLayoutsWidth)
{
    gui::Group group(nullptr, gui::ws320x240);
    group.setLayout(new gui::HorzLayout());
    Label label("abc", gui::ws120x20);
    group << label;
    label.rank()->horzRanging = gui::lrStretch;
    autoSized(label, 90, 30);
    EXPECT_EQ(label.w(), 90);
    EXPECT_EQ(label.h(), R);
    group.remove(label);
}

class ConstrainedLabel : public Label {
public:
    using Label::Label;
    void sizeConstraints(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) override
    {
        minWidth = minW_;
        maxWidth = maxW_;
        minHeight = 0;
        maxHeight = 0;
    }
    int minW_ = 0;
    int maxW_ = 0;
};

TEST_F(LabelTest, SizeConstraintsBoundTheWidth)
{
    ConstrainedLabel wide("abc", gui::ws120x20);
    wide.minW_ = 50;
    autoSized(wide, 10, 10);
    EXPECT_EQ(wide.w(), 50);
    EXPECT_EQ(wide.h(), R);

    ConstrainedLabel narrow("abcdefgh", gui::ws120x20);
    narrow.maxW_ = 30;
    autoSized(narrow, 10, 10);
    EXPECT_EQ(narrow.w(), 30);
}

TEST_F(LabelTest, IconSharesTheWidthEvenWithoutASize)
{
    Label label("abc", gui::ws120x20);
    label.labelFlags |= Label::autoSize;
    label.layoutFlags = 0;
    label.imageId(7);
    EXPECT_NE(label.layoutFlags, 0) << "a new icon asks for a layout";
    label.layoutFlags = 0;
    label.imageId(7);
    EXPECT_EQ(label.layoutFlags, 0);
    label.imageSize = 99;
    label.layout();
    EXPECT_EQ(label.w(), 18 + 3) << "no pixels for an unknown size class, the gap stays";
    label.imageSize = 1;
    label.layout();
    EXPECT_EQ(label.w(), 18 + 24 + 3);
    EXPECT_EQ(label.h(), 24);
}

TEST_F(LabelTest, StyleSetsInsetsColoursAndFont)
{
    adt::SharedPtr<gui::LabelStyle> style(new gui::LabelStyle(gui::LabelStyle::defaultStyleRef()));
    style->paddingLeft = 3;
    style->paddingRight = 4;
    style->paddingTop = 5;
    style->paddingBottom = 6;
    style->setColor(0x10203000u);
    style->setFontColor(0x40506000u);
    style->font = 1;
    style->setFontSize(20);
    Label label("abc", gui::ws120x20);
    label.style(std::move(style));
    EXPECT_EQ(label.client_dx(), 3);
    EXPECT_EQ(label.client_dy(), 5);
    EXPECT_EQ(label.client_dw(), 7);
    EXPECT_EQ(label.client_dh(), 11);
    EXPECT_EQ(label.color(), 0x10203000u);
    EXPECT_EQ(label.labelcolor(), 0x40506000u);
    EXPECT_EQ(label.labelfont(), 1);
    EXPECT_EQ(label.labelsize(), 20);
    autoSized(label);
    // Face 1: 8 pixels a byte.
    EXPECT_EQ(label.w(), 24 + 7);

    theme::load("[label]\ntextColor = 0000FF\n");
    Label fresh("abc", gui::ws120x20);
    EXPECT_EQ(fresh.labelcolor(), 0x0000FF00u) << "new labels take the theme's colour";
    EXPECT_EQ(label.labelcolor(), 0x40506000u) << "a label with a style of its own keeps it";
}

TEST_F(LabelTest, DrawsEdgeBackgroundAndText)
{
    Label plain("ab", gui::ws120x20);
    plain.resize(10, 20, 60, 18);
    {
        widgets_test::ColourRecording rec;
        plain.draw();
        for (const std::string& c : rec.calls())
            EXPECT_EQ(c.find("rect"), std::string::npos) << "no frame and no background: " << c;
        ASSERT_EQ(rec.calls().size(), 1u);
        EXPECT_EQ(rec.calls()[0].rfind("000000/FF text ab 10 ", 0), 0u) << rec.calls()[0];
    }
    adt::SharedPtr<gui::LabelStyle> style(new gui::LabelStyle(gui::LabelStyle::defaultStyleRef()));
    style->setEdgeColor(0xFF000000u);
    style->setColor(0x00FF0000u);
    style->paddingLeft = 4;
    plain.style(std::move(style));
    widgets_test::ColourRecording rec;
    plain.draw();
    ASSERT_EQ(rec.calls().size(), 3u);
    EXPECT_EQ(rec.calls()[0], "FF0000/FF rect 10 20 60 18");
    EXPECT_EQ(rec.calls()[1], "00FF00/FF fillRect 11 21 58 16");
    EXPECT_EQ(rec.calls()[2].rfind("000000/FF text ab 14 ", 0), 0u) << rec.calls()[2];
}

} // namespace
