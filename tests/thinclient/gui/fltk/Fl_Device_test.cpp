#include "thinclient/gui/fltk/FL/Fl_Device.H"

#include <gtest/gtest.h>

#include "recording_painter.h"

namespace {

TEST(GraphicsDriverTest, ANewDriverHasFontZeroNoClipAndTheIdentityMatrix)
{
    fltk_test::TestDriver driver;
    EXPECT_STREQ("Fl_Graphics_Driver", driver.class_name());
    EXPECT_EQ(0, driver.font());
    EXPECT_EQ(0, driver.size());
    EXPECT_EQ(nullptr, driver.clip_region());
    EXPECT_EQ(3.0, driver.transform_x(3, 4));
    EXPECT_EQ(4.0, driver.transform_y(3, 4));
    EXPECT_EQ(-2.5, driver.transform_dx(-2.5, 7));
    EXPECT_EQ(7.0, driver.transform_dy(-2.5, 7));
}

// The base version, for drivers that measure but do not override it.
class MeasuringDriver : public Fl_Graphics_Driver {
public:
    double width(const char*, int n) override { return 6.75 * n; }
    int height() override { return 17; }
    int descent() override { return 4; }
};

TEST(GraphicsDriverTest, BaseTextExtentsComeFromWidthHeightAndDescent)
{
    MeasuringDriver driver;
    int dx = 9, dy = 9, w = 9, h = 9;
    driver.text_extents("abc", 3, dx, dy, w, h);
    EXPECT_EQ(0, dx);
    EXPECT_EQ(4, dy);
    EXPECT_EQ(20, w); // 20.25 truncated
    EXPECT_EQ(-17, h);
}

class TestSurface : public Fl_Surface_Device {
public:
    explicit TestSurface(Fl_Graphics_Driver* graphics_driver) : Fl_Surface_Device(graphics_driver) {}
};

TEST(SurfaceDeviceTest, BecomesCurrentOnlyWhenAsked)
{
    Fl_Display_Device* display = Fl_Display_Device::display_device();
    display->set_current();
    fltk_test::TestDriver driver;
    TestSurface surface(&driver);
    EXPECT_STREQ("Fl_Surface_Device", surface.class_name());
    EXPECT_EQ(display, Fl_Surface_Device::surface());

    surface.set_current();
    EXPECT_EQ(&surface, Fl_Surface_Device::surface());
    EXPECT_EQ(&driver, fl_graphics_driver);

    display->set_current();
    EXPECT_EQ(display, Fl_Surface_Device::surface());
    EXPECT_EQ(display->driver(), fl_graphics_driver);
}

} // namespace
