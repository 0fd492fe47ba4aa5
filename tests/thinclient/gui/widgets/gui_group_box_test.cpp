#include "thinclient/gui/widgets/gui_group_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measuring_font_services.h"
#include "recording_painter.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

using GroupBoxTest = WidgetsTest;

class Tracked : public Leaf {
public:
    explicit Tracked(bool* destroyed) : Leaf(5, 5), _destroyed(destroyed) {}
    ~Tracked() override { *_destroyed = true; }

private:
    bool* _destroyed;
};

TEST_F(GroupBoxTest, FramePartsAreDockedAroundTheClientGroup)
{
    fltk_test::MeasuringFonts fonts;
    gui::Group parent(nullptr, gui::ws640x480);
    auto* box = new gui::GroupBox("Caption", &parent, gui::ws320x240);
    EXPECT_EQ(&parent, box->parent());
    box->resize(10, 20, 200, 100);
    box->labelfont(0);
    box->labelsize(14);
    box->_bottomGap = 3;
    box->init();
    bool destroyed = false;
    auto* content = new Tracked(&destroyed);
    content->widgetAlign(gui::waClient);
    box->_client << content;
    box->layout();

    // 6 pixels a byte and a line of 16 at size 14.
    EXPECT_STREQ("Caption", box->_caption.label());
    EXPECT_EQ(14, box->_caption.labelsize());
    EXPECT_EQ(bounds(12, 22, 196, 16), bounds(&box->_captionRow));
    EXPECT_EQ(bounds(12, 22, 10, 16), bounds(&box->_captionLeft));
    EXPECT_EQ(bounds(22, 22, 7 * 6 + 4, 16), bounds(&box->_caption));
    EXPECT_EQ(bounds(68, 22, 140, 16), bounds(&box->_captionFill));
    EXPECT_EQ(bounds(12, 113, 196, 5), bounds(&box->_bottomMargin));
    EXPECT_EQ(bounds(12, 38, 2, 75), bounds(&box->_leftMargin));
    EXPECT_EQ(bounds(206, 38, 2, 75), bounds(&box->_rightMargin));
    EXPECT_EQ(bounds(14, 38, 192, 75), bounds(&box->_client));
    EXPECT_EQ(bounds(14, 38, 192, 75), bounds(content));
    // Deleting the box deletes its content and leaves its own parts to
    // their own destructors.
    delete box;
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(0, parent.children());
}

TEST_F(GroupBoxTest, FrameLinesRunInsideTheInsetsUnderTheCaptionRow)
{
    fltk_test::MeasuringFonts fonts;
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope(&painter);
    gui::GroupBox box("", nullptr, gui::ws0x0);
    box.resize(10, 20, 200, 100);
    box.init();
    box.layout();
    const int rh = box._captionRow.h();
    painter.calls.clear();
    box.draw();
    const int top = 20 + 2 + rh / 2;
    const std::vector<std::string> expected = {
        "line 12 " + std::to_string(top) + " 207 " + std::to_string(top),
        "line 207 " + std::to_string(top) + " 207 115",
        "line 12 " + std::to_string(top) + " 12 115",
        "line 12 115 207 115",
    };
    ASSERT_LE(4u, painter.calls.size());
    EXPECT_EQ(expected, std::vector<std::string>(painter.calls.begin(), painter.calls.begin() + 4));
}

TEST_F(GroupBoxTest, AnUnbuiltBoxIsDestroyedSafely)
{
    bool destroyed = false;
    auto* box = new gui::GroupBox("x", nullptr, gui::ws320x240);
    box->_client << new Tracked(&destroyed);
    delete box;
    EXPECT_TRUE(destroyed);
}

} // namespace
} // namespace widgets_test
