// The lighter text field: its construction, limits, copying and height.
#include "thinclient/gui/widgets/gui_edit.h"

#include <gtest/gtest.h>

#include "input_test_support.h"

namespace {

class EditTest : public fltk_test::InputTest {};

TEST_F(EditTest, ConstructionAndLimits)
{
    gui::Edit e("Имя");
    EXPECT_EQ(e.x(), 0);
    EXPECT_EQ(e.w(), 120);
    EXPECT_EQ(e.h(), 20);
    EXPECT_EQ(e.parent(), nullptr);
    EXPECT_EQ(e.align(), Fl_Align(FL_ALIGN_LEFT));
    for (int n : {0, -5}) {
        e.maximumSize(n);
        EXPECT_EQ(e.maximum_size(), 32767) << n;
    }
    e.maximumSize(3);
    type(e, "abcd");
    EXPECT_EQ(e.input_size(), 3);
    e.allowHtmlInput(true);
    EXPECT_FALSE(e.allowHtmlInput());
    e.textProps(2, 17, 0x11223300u);
    EXPECT_EQ(e.textsize(), 17);
    EXPECT_EQ(e.textcolor(), 0x11223300u);
}

TEST_F(EditTest, CopiesTheSelectionAndNothingOfASecret)
{
    gui::Edit e;
    e.value("hello");
    EXPECT_FALSE(e.canCopyText());
    e.position(1, 4);
    EXPECT_TRUE(e.canCopyText());
    EXPECT_EQ(e.copyAllFormats(), 1);
    EXPECT_EQ(desktop.published.back(), "ell");
    e.type(FL_SECRET_INPUT);
    EXPECT_EQ(e.copyAllFormats(), 1);
    EXPECT_EQ(desktop.published.back(), "");
}

TEST_F(EditTest, AdjustHeightFromTheLabelFont)
{
    gui::Edit e;
    e.labelsize(14);
    e.adjustHeight();
    EXPECT_EQ(e.h(), 16 + Fl::box_dh(e.box()) + e.marginTop() + e.marginBottom());
}

} // namespace
