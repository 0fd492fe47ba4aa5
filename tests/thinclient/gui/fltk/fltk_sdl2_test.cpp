#include "thinclient/gui/fltk/fltk_sdl2.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/app_icons.h"
#include "support/log_capture.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/fltk/test_services.h"

namespace {

class GuiSystemTest : public ::testing::Test {};

// --- Placement of the main window -------------------------------------------

tools::MainWindowStartup saved(int x, int y, int w, int h, int display, int state)
{
    tools::MainWindowStartup s{};
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    s.previousX = x;
    s.previousY = y;
    s.previousWidth = w;
    s.previousHeight = h;
    s.displayIndex = display;
    s.state = state;
    return s;
}

const SDL_Rect twoDisplays[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
const uint32_t plainFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;

TEST(MainWindowPlacementTest, NormalStateOnADisplayKeepsTheSavedGeometry)
{
    struct Case {
        int x, y;
    } cases[] = {{0, 0}, {1919, 1079}, {1920, 0}, {3199, 1023}, {2000, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const gui::MainWindowPlacement p = gui::placeMainWindow(saved(c.x, c.y, 5000, 4000, 1, 1), twoDisplays, 2);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.w, 5000);
        EXPECT_EQ(p.h, 4000);
        EXPECT_EQ(p.flags, plainFlags);
    }
}

TEST(MainWindowPlacementTest, NormalStateOffEveryDisplayIsCentredOnTheFirstAndShrunkWhereItDoesNotFit)
{
    struct Case {
        int x, y, w, h, expectW, expectH;
    } cases[] = {
        {3200, 0, 1000, 700, 1000, 700},     // just right of the second display
        {-1, 10, 2000, 700, 1440, 700},      // too wide: three quarters of 1920
        {100, 1080, 800, 1081, 800, 810},    // below the first display; too high
        {100, -5000, 1921, 1081, 1440, 810}, // both too large
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const gui::MainWindowPlacement p =
            gui::placeMainWindow(saved(c.x, c.y, c.w, c.h, 1, 1), twoDisplays, 2);
        EXPECT_EQ(p.displayIndex, 0);
        EXPECT_EQ(p.x, int(SDL_WINDOWPOS_CENTERED_DISPLAY(0)));
        EXPECT_EQ(p.y, int(SDL_WINDOWPOS_CENTERED_DISPLAY(0)));
        EXPECT_EQ(p.w, c.expectW);
        EXPECT_EQ(p.h, c.expectH);
        EXPECT_EQ(p.flags, plainFlags);
    }
}

TEST(MainWindowPlacementTest, MaximisedNeverPlacedAndOtherStates)
{
    gui::MainWindowPlacement p = gui::placeMainWindow(saved(10, 20, 800, 600, 1, 2), twoDisplays, 2);
    EXPECT_EQ(p.displayIndex, 1);
    EXPECT_EQ(p.x, int(SDL_WINDOWPOS_UNDEFINED_DISPLAY(1)));
    EXPECT_EQ(p.y, int(SDL_WINDOWPOS_UNDEFINED_DISPLAY(1)));
    EXPECT_EQ(p.w, 800);
    EXPECT_EQ(p.h, 600);
    EXPECT_EQ(p.flags, plainFlags | SDL_WINDOW_MAXIMIZED);

    p = gui::placeMainWindow(saved(10, 20, 800, 600, 1, 0), twoDisplays, 2);
    EXPECT_EQ(p.displayIndex, 1);
    EXPECT_EQ(p.x, int(SDL_WINDOWPOS_CENTERED_DISPLAY(1)));
    EXPECT_EQ(p.y, int(SDL_WINDOWPOS_CENTERED_DISPLAY(1)));
    EXPECT_EQ(p.w, 800);
    EXPECT_EQ(p.h, 600);
    EXPECT_EQ(p.flags, plainFlags);

    // An unknown state trusts the saved position, even off every display.
    p = gui::placeMainWindow(saved(-9000, 20, 800, 600, 0, 7), twoDisplays, 2);
    EXPECT_EQ(p.x, -9000);
    EXPECT_EQ(p.y, 20);
    EXPECT_EQ(p.flags, plainFlags);
}

TEST(MainWindowPlacementTest, ASavedDisplayThatIsGoneMeansTheFirst)
{
    for (int index : {5, 2, -1}) {
        SCOPED_TRACE(index);
        const gui::MainWindowPlacement p = gui::placeMainWindow(saved(10, 20, 800, 600, index, 0), twoDisplays, 2);
        EXPECT_EQ(p.displayIndex, 0);
        EXPECT_EQ(p.x, int(SDL_WINDOWPOS_CENTERED_DISPLAY(0)));
    }
    const SDL_Rect one[] = {{0, 0, 1280, 1024}};
    const gui::MainWindowPlacement p = gui::placeMainWindow(saved(10, 20, 800, 600, 5, 2), one, 1);
    EXPECT_EQ(p.displayIndex, 0);
    EXPECT_EQ(p.x, int(SDL_WINDOWPOS_UNDEFINED_DISPLAY(0)));
}

// --- Pixel width from the display's DPI -------------------------------------

TEST(PixelWidthTest, ChosenFromTheLargestDpi)
{
    struct Case {
        float ddpi, hdpi, vdpi;
        int displayWidth;
        int pixelWidth, dpi;
    } cases[] = {
        {96, 96, 96, 1920, 1, 96},
        {95.9f, 0, 0, 1920, 1, 96},
        {72, 72, 72, 1920, 1, 96},
        {137, 100, 100, 1920, 1, 137},
        {138, 0, 0, 1920, 2, 96},
        {0, 192, 0, 1920, 2, 96},
        {0, 0, 230, 1920, 2, 115},
        {240, 240, 240, 2560, 3, 96},
        {280, 0, 0, 2560, 3, 96},
        {300, 300, 300, 1920, 3, 100}, // the narrow-screen rule needs more than 300
        {300, 300, 300, 3840, 3, 100},
        {350, 350, 350, 1920, 1, 96},
        {350, 350, 350, 1999, 1, 96},
        {350, 350, 350, 2000, 4, 96},
        {350, 350, 350, 2560, 4, 96},
        {480, 0, 0, 3840, 5, 96},
        {400, 0, 0, -1, 1, 96}, // no display known yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ddpi) + " " + std::to_string(c.hdpi) + " " + std::to_string(c.vdpi) +
                     " on " + std::to_string(c.displayWidth));
        const gui::PixelWidthChoice choice = gui::choosePixelWidth(c.ddpi, c.hdpi, c.vdpi, c.displayWidth);
        EXPECT_EQ(choice.pixelWidth, c.pixelWidth);
        EXPECT_EQ(choice.dpi, c.dpi);
    }
}

TEST_F(GuiSystemTest, DisplayDpiChangesThePixelWidthAndDropsTheCachesOnce)
{
    fl_viewport_damage = false;
    fl_responsible_handle = false;
    gui::applyDisplayDpi(UpdateMainWindowFrame, 192, 190, 191, 0);
    EXPECT_EQ(fl_pixel_width, 2);
    EXPECT_EQ(fl_pixel_size, 2.0);
    EXPECT_EQ(gui::viewport_dpi(), 96);
    EXPECT_EQ(fl_paint_cache_change_no, 1u);
    EXPECT_TRUE(fl_viewport_damage);
    EXPECT_TRUE(fl_responsible_handle);

    // The same reading again changes nothing, nor does a new reading that
    // keeps the pixel width.
    gui::applyDisplayDpi(UpdateMainWindowFrame, 192, 190, 191, 0);
    gui::applyDisplayDpi(UpdateMainWindowFrame, 200, 0, 0, 0);
    EXPECT_EQ(fl_pixel_width, 2);
    EXPECT_EQ(gui::viewport_dpi(), 100);
    EXPECT_EQ(fl_paint_cache_change_no, 1u);

    gui::applyDisplayDpi(UpdateMainWindowFrame, 96, 96, 96, 0);
    EXPECT_EQ(fl_pixel_width, 1);
    EXPECT_EQ(fl_paint_cache_change_no, 2u);
}

TEST_F(GuiSystemTest, ScriptedTestsKeepThePixelWidth)
{
    test::needRunTest = true;
    gui::applyDisplayDpi(UpdateMainWindowFrame, 288, 288, 288, 0);
    test::needRunTest = false;
    EXPECT_EQ(fl_pixel_width, 1);
    EXPECT_EQ(gui::viewport_dpi(), 96);
    EXPECT_EQ(fl_paint_cache_change_no, 0u);
}

TEST_F(GuiSystemTest, VerboseModeLogsAPixelWidthChange)
{
    core::globalVerboseMode = true;
    vuro_test::LogCapture log;
    gui::applyDisplayDpi(UpdateMainWindowStart, 96, 96, 96, 0);
    gui::applyDisplayDpi(UpdateMainWindowMoved, 100, 192.5f, 120, 1);
    core::resetStartupModes();
    EXPECT_TRUE(log.contains(adt::LogInfo, "[verbose]Autodetect pixel width - dpi: 96(96, 96, 96), pixel width: 1 index: 0"))
        << log.text();
    EXPECT_TRUE(log.contains(adt::LogInfo,
                             "[verbose]Autodetect change pixel width - dpi: 192.5(100, 192.5, 120), pixel width: 2 index: 1"))
        << log.text();
}

TEST(RescaleToDisplayTest, WindowKeepsItsShareOfTheDisplay)
{
    struct Case {
        const char* name;
        SDL_Rect window;
        SDL_Point mouse;
        int displayW, displayH, lastW, lastH;
        SDL_Rect expected;
    } cases[] = {
        {"to a larger display", {100, 100, 800, 600}, {500, 400}, 3840, 2160, 1920, 1080, {100, 100, 1600, 1200}},
        {"to a smaller display: moves by its share of the mouse distance",
         {2000, 1000, 1600, 1200}, {2400, 1100}, 1920, 1080, 3840, 2160, {2200, 1050, 800, 600}},
        {"only narrower", {10, 20, 900, 700}, {110, 20}, 1280, 1080, 1920, 1080, {76, 20, 600, 700}},
        {"only lower", {10, 20, 900, 700}, {10, 120}, 1920, 540, 1920, 1080, {10, 70, 900, 350}},
        {"never larger than the display", {0, 0, 3000, 900}, {0, 0}, 1920, 1080, 1000, 1080, {0, 0, 1920, 900}},
        {"previous display unknown: only clamped", {5, 6, 3000, 2000}, {0, 0}, 1920, 1080, -1, -1,
         {5, 6, 1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SDL_Rect r = gui::rescaleWindowToDisplay(c.window, c.mouse, c.displayW, c.displayH, c.lastW, c.lastH);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
}

// --- Viewport queries -------------------------------------------------------

TEST_F(GuiSystemTest, LogicalViewportIsTheDeviceSizeDividedByThePixelWidth)
{
    struct Case {
        int w, h, pixelWidth, logicalW, logicalH;
    } cases[] = {{1001, 801, 2, 500, 400}, {1280, 1024, 1, 1280, 1024}, {1000, 999, 3, 333, 333}, {7, 7, 8, 0, 0}};
    for (const Case& c : cases) {
        fl_viewport_w = c.w;
        fl_viewport_h = c.h;
        fl_pixel_width = c.pixelWidth;
        EXPECT_EQ(gui::viewport_w(), c.logicalW);
        EXPECT_EQ(gui::viewport_h(), c.logicalH);
        int X = -1, Y = -1, W = -1, H = -1;
        Fl::screen_work_area(X, Y, W, H, 5000, -30);
        EXPECT_EQ(X, 0);
        EXPECT_EQ(Y, 0);
        EXPECT_EQ(W, c.logicalW);
        EXPECT_EQ(H, c.logicalH);
    }
}

TEST_F(GuiSystemTest, DeviceToLogicalDividesByThePixelWidth)
{
    int x = 7, y = -7;
    dev2log(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, -7);
    fl_pixel_width = 2;
    dev2log(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -3);
}

TEST_F(GuiSystemTest, StartValues)
{
    EXPECT_EQ(fl_window, nullptr);
    EXPECT_EQ(fl_pixel_width, 1);
    EXPECT_EQ(gui::viewport_dpi(), 96);
    EXPECT_TRUE(gui::viewport_damage());
    EXPECT_TRUE(GuiMainLoopActive());
    EXPECT_EQ(gui::maxTextureSize(), (1 << 28) - 1);
    EXPECT_EQ(fl_global_alpha, 255);
    EXPECT_FALSE(gui::is_flush_draw_state());
    EXPECT_EQ(gui::modal_window(), nullptr);
    EXPECT_EQ(Fl::dnd(), 0);
    EXPECT_EQ(fl_ready(), 0);
    EXPECT_EQ(fl_wait(10.0), 0);
    EXPECT_STREQ(GetGuiTitle().c_str(), "");
    int w = -5, h = -6;
    EXPECT_FALSE(gui::getCurrentDisplaySize(w, h));
    EXPECT_EQ(w, -5);
    EXPECT_EQ(h, -6);
}

TEST_F(GuiSystemTest, DamageAndResponsibleFlags)
{
    fl_viewport_damage = false;
    gui::responsible_handle();
    EXPECT_TRUE(fl_responsible_handle);
    EXPECT_FALSE(gui::viewport_damage());
    fl_responsible_handle = false;
    gui::damage_viewport();
    EXPECT_TRUE(gui::viewport_damage());
    EXPECT_TRUE(fl_responsible_handle);
}

TEST_F(GuiSystemTest, DeactivatedMainLoopEndsEveryFrameStep)
{
    DeactivateMainLoop();
    EXPECT_FALSE(GuiMainLoopActive());
    bool painted = true, handled = true;
    EXPECT_FALSE(GuiMainLoop(painted, handled));
    EXPECT_FALSE(GuiMainLoop(painted, handled));
}

TEST_F(GuiSystemTest, BatchModeFrameStepDoesNothing)
{
    core::batchMode = true;
    paintCount = 3;
    bool painted = true, handled = true;
    EXPECT_TRUE(GuiMainLoop(painted, handled));
    core::resetStartupModes();
    EXPECT_TRUE(painted);
    EXPECT_TRUE(handled);
    EXPECT_EQ(paintCount, 3);
    EXPECT_TRUE(fl_viewport_damage);
}

TEST_F(GuiSystemTest, LargestFontSurfaceFollowsTheViewportAndTheTextureLimit)
{
    // No display is known here: the viewport sets the size.
    fl_viewport_w = 300;
    fl_viewport_h = 500;
    EXPECT_EQ(gui::maxFontSurfaceSize(1), 500);
    EXPECT_EQ(gui::maxFontSurfaceSize(3), 1500);
    // Remembered: a smaller viewport does not lower it...
    fl_viewport_h = 100;
    EXPECT_EQ(gui::maxFontSurfaceSize(1), 500);
    // ...a larger one raises it, and the texture limit caps it.
    fl_viewport_w = 800;
    EXPECT_EQ(gui::maxFontSurfaceSize(2), 1600);
    fl_max_texture_size = 640;
    EXPECT_EQ(gui::maxFontSurfaceSize(2), 1280);
    fl_max_texture_size = 0;
    EXPECT_EQ(gui::maxFontSurfaceSize(1), 800);
}

TEST_F(GuiSystemTest, CaretBlinkTimeIs500UntilSet)
{
    EXPECT_EQ(gui::caretBlinkTime(), 500);
    gui_caret_blink_time = 530;
    EXPECT_EQ(gui::caretBlinkTime(), 530);
}

TEST_F(GuiSystemTest, ModalWindowIsOnlyStored)
{
    gui::Window* window = reinterpret_cast<gui::Window*>(0x1000);
    gui::modal_window(window);
    EXPECT_EQ(gui::modal_window(), window);
    EXPECT_EQ(sdl2_modal_window, window);
    gui::modal_window(nullptr);
    EXPECT_EQ(gui::modal_window(), nullptr);
}

TEST_F(GuiSystemTest, TempGlobalAlphaRestoresThePreviousValue)
{
    fl_global_alpha = 200;
    {
        TempGlobalAlpha outer(100);
        EXPECT_EQ(fl_global_alpha, 100);
        {
            // A 16-bit value is taken sign-extended.
            TempGlobalAlpha inner(int16_t(-1));
            EXPECT_EQ(fl_global_alpha, -1);
        }
        EXPECT_EQ(fl_global_alpha, 100);
    }
    EXPECT_EQ(fl_global_alpha, 200);
}

TEST(MobileTypesTest, NineNamesInOrder)
{
    const char* const expected[] = {"mobile", "android", "webos",  "iphone",   "ipad",
                                    "ipod",   "blackberry", "tablet", "macintosh"};
    const char* const* names = mobileTypeNames();
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(names[i], expected[i]) << i;
    EXPECT_EQ(names[9], nullptr);
}

// --- Regions ----------------------------------------------------------------

TEST(RegionTest, RectangleRegions)
{
    struct Case {
        int x, y, w, h;
        bool made;
    } cases[] = {
        {1, 2, 3, 4, true},  {-5, -6, 1, 1, true}, {0, 0, 0, 5, true},  {0, 0, 5, 0, true},
        {0, 0, 0, 0, false}, {0, 0, -1, 5, false}, {0, 0, 5, -1, false}, {0, 0, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_Rect* r = XRectangleRegion(c.x, c.y, c.w, c.h);
        if (!c.made) {
            EXPECT_EQ(r, nullptr);
            continue;
        }
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->x, c.x);
        EXPECT_EQ(r->y, c.y);
        EXPECT_EQ(r->w, c.w);
        EXPECT_EQ(r->h, c.h);
        XDestroyRegion(r);
    }
    XDestroyRegion(nullptr);
}

// --- Paint layer services ---------------------------------------------------

struct PaintCalls {
    std::vector<std::string> calls;
    int iconSize = 0;
    std::string iconBytes;
};
PaintCalls* paintCalls = nullptr;

adt::SharedPtr<gui::SdlSurface> recordIcon(const adt::MemoryBuffer& ico, adt::MemoryBuffer&, int size)
{
    paintCalls->calls.push_back("icon");
    paintCalls->iconSize = size;
    paintCalls->iconBytes.assign(reinterpret_cast<const char*>(ico.Data()), ico.Size());
    return {};
}
void recordFontCaches(bool full)
{
    paintCalls->calls.push_back(full ? "fonts(full)" : "fonts");
}
void recordClearImages()
{
    paintCalls->calls.push_back("clearImages");
}
void recordUpdateImages()
{
    paintCalls->calls.push_back("updateImages");
}
void recordFontFiles(const char* root)
{
    paintCalls->calls.push_back(std::string("fontFiles ") + root);
}

class PaintServicesTest : public GuiSystemTest {
protected:
    void SetUp() override
    {
        GuiSystemTest::SetUp();
        paintCalls = &_calls;
        _previous = paint::installToolkitPaintServices(&_table);
    }
    void TearDown() override
    {
        paint::installToolkitPaintServices(_previous);
        paintCalls = nullptr;
        GuiSystemTest::TearDown();
    }

    PaintCalls _calls;
    const paint::ToolkitPaintServices _table{recordIcon, recordFontCaches, recordClearImages, recordUpdateImages,
                                             recordFontFiles, nullptr};
    const paint::ToolkitPaintServices* _previous = nullptr;
};

TEST_F(PaintServicesTest, DroppingViewportCachesClearsEveryCacheOnceAndRepaints)
{
    fl_viewport_damage = false;
    fl_responsible_handle = false;
    const uint32_t before = fl_paint_cache_change_no;
    gui::drop_viewport_caches();
    EXPECT_EQ(_calls.calls, (std::vector<std::string>{"clearImages", "fonts(full)"}));
    EXPECT_EQ(fl_paint_cache_change_no, before + 1);
    EXPECT_TRUE(fl_viewport_damage);
    EXPECT_TRUE(fl_responsible_handle);
}

TEST_F(PaintServicesTest, ForwardersReachTheInstalledTable)
{
    clearFontAndTextureCache(false);
    adt::MemoryBuffer ico, work;
    ico.Assign("ICO", 3);
    EXPECT_FALSE(createSurfaceFromIcon(ico, work, 16));
    EXPECT_EQ(_calls.calls, (std::vector<std::string>{"fonts", "icon"}));
    EXPECT_EQ(_calls.iconSize, 16);
    EXPECT_EQ(_calls.iconBytes, "ICO");
}

TEST_F(GuiSystemTest, WithoutAPaintLayerClearingImagesStillRepaints)
{
    fl_viewport_damage = false;
    fl_responsible_handle = false;
    gui::drop_viewport_caches();
    EXPECT_TRUE(fl_viewport_damage);
    EXPECT_TRUE(fl_responsible_handle);
    EXPECT_EQ(fl_paint_cache_change_no, 1u);
}

TEST(AppIconTest, BuiltInIconsAreIcoImagesOf48Pixels)
{
    for (const gui::AppIcon& icon : {gui::applicationIcon(), gui::consoleIcon()}) {
        ASSERT_GE(icon.size, 22u);
        // ICONDIR: reserved 0, type 1 (icon), one image; the entry's width and height.
        const unsigned char header[] = {0, 0, 1, 0, 1, 0, 48, 48};
        EXPECT_EQ(memcmp(icon.bytes, header, sizeof header), 0);
    }
    EXPECT_NE(memcmp(gui::applicationIcon().bytes, gui::consoleIcon().bytes, gui::consoleIcon().size), 0);
}

TEST_F(PaintServicesTest, WindowIconIsDecodedAt48PixelsFromTheModesIcon)
{
    SDL_Window* notAWindow = reinterpret_cast<SDL_Window*>(0x1000);
    setMainWindowIcon(nullptr);
    EXPECT_TRUE(_calls.calls.empty());

    setupMainWindow(notAWindow);
    ASSERT_EQ(_calls.calls.size(), 1u);
    EXPECT_EQ(_calls.iconSize, 48);
    const gui::AppIcon app = gui::applicationIcon();
    EXPECT_EQ(_calls.iconBytes, std::string(reinterpret_cast<const char*>(app.bytes), app.size));

    core::agentManagerConsoleMode = true;
    setMainWindowIcon(notAWindow);
    core::resetStartupModes();
    const gui::AppIcon console = gui::consoleIcon();
    EXPECT_EQ(_calls.iconBytes, std::string(reinterpret_cast<const char*>(console.bytes), console.size));
}

} // namespace
