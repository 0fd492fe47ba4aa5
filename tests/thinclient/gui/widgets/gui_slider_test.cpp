// The page swipe helper: when a gesture may start, the edge glow per drag,
// the release animation carrying a page on or springing it back on the
// frame clock, and the pages drawn at shifted bounds.
#include "thinclient/gui/widgets/gui_slider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

using gui::Slider;

class Pages : public gui::Slides {
public:
    explicit Pages(int count, int current) : index(current)
    {
        for (int i = 0; i < count; ++i) {
            pages.push_back(new Leaf(400, 300));
            pages.back()->hide();
        }
        pages[size_t(current)]->show();
    }
    ~Pages() override
    {
        for (Leaf* p : pages)
            delete p;
    }
    Fl_Widget* at(int i) { return i >= 0 && i < int(pages.size()) ? pages[size_t(i)] : nullptr; }
    Fl_Widget* slidePrev() override { return at(index - 1); }
    Fl_Widget* slideCurrent() override { return at(index); }
    Fl_Widget* slideNext() override { return at(index + 1); }
    void slideCurrent(Fl_Widget* page) override
    {
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i] == page) {
                index = int(i);
                journal.push_back("current " + std::to_string(i));
            }
    }
    void slideRect(int& x, int& y, int& w, int& h) override
    {
        x = area[0], y = area[1], w = area[2], h = area[3];
    }
    void slideDrawSlide(Fl_Widget& page) override
    {
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i] == &page)
                journal.push_back("draw " + std::to_string(i) + " at " + bounds(&page) +
                                  (page.visible() ? "" : " hidden"));
    }

    std::vector<Leaf*> pages;
    int index;
    int area[4] = {0, 0, 400, 300};
    std::vector<std::string> journal;
};

class SwipeTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        _savedW = fl_viewport_w;
        _savedH = fl_viewport_h;
        fl_viewport_w = 800 * fl_pixel_width;
        fl_viewport_h = 600 * fl_pixel_width;
        core::frameTick = 1000;
    }
    void TearDown() override
    {
        fl_viewport_w = _savedW;
        fl_viewport_h = _savedH;
        WidgetsTest::TearDown();
    }
    int mouse(Slider& s, int event, int x)
    {
        Fl::e_x = x;
        Fl::e_y = 100;
        return s.slideHandle(event);
    }
    // Steps the release animation 10 ms apart until it ends; the positions
    // it passed through.
    std::vector<int> animate(Slider& s)
    {
        std::vector<int> positions;
        for (int i = 0; i < 200 && s.animating; ++i) {
            core::frameTick += 10;
            Slider::slideTimeout(&s);
            positions.push_back(s.currentX);
        }
        EXPECT_FALSE(s.animating);
        return positions;
    }

private:
    int32_t _savedW = 0;
    int32_t _savedH = 0;
};

TEST_F(SwipeTest, NarrowOrOffscreenPageAreasNeverStartAGesture)
{
    Pages pages(2, 0);
    Slider s;
    s.slideAttach(&pages);
    const int areas[][4] = {{0, 0, 4, 300}, {796, 0, 400, 300}, {-396, 0, 400, 300}, {0, 596, 400, 300}};
    for (const auto& a : areas) {
        std::copy(a, a + 4, pages.area);
        EXPECT_EQ(mouse(s, FL_DRAG, 100), 0);
        EXPECT_FALSE(s.slideProcessing());
    }
    const int smallest[4] = {0, 0, 5, 300};
    std::copy(smallest, smallest + 4, pages.area);
    EXPECT_EQ(mouse(s, FL_DRAG, 100), 1);
    EXPECT_TRUE(s.slideProcessing());
    EXPECT_FALSE(s.slideDrawable());
    EXPECT_EQ(mouse(s, FL_RELEASE, 100), 1);
    EXPECT_FALSE(s.slideProcessing()) << "a release without movement ends at once";
    EXPECT_EQ(mouse(s, FL_RELEASE, 100), 0);
}

TEST_F(SwipeTest, EdgeGlowGrowsPerDragUpToTenStepsAndShrinksAfterRelease)
{
    Pages pages(2, 0);
    Slider s;
    s.slideAttach(&pages);
    mouse(s, FL_DRAG, 100);
    std::vector<int> steps;
    for (int x = 101; x <= 115; ++x) {
        mouse(s, FL_DRAG, x);
        steps.push_back(s.glowSteps);
    }
    EXPECT_EQ(s.kind, Slider::GlowLeft);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10, 10, 10}));
    mouse(s, FL_RELEASE, 115);
    EXPECT_EQ(s.glowSteps, 9);
    EXPECT_TRUE(s.animating);
    // The shrinking runs from the toolkit's timer, a step per 10 ms.
    for (int frame = 0; frame < 2; ++frame) {
        core::frameTick += 10;
        GuiMainLoopProcessTimers();
    }
    EXPECT_EQ(s.glowSteps, 8);
    // Eight more steps to 0, and one that ends the swipe.
    EXPECT_EQ(animate(s).size(), 9u);
    EXPECT_FALSE(s.slideProcessing());
    EXPECT_EQ(s.kind, Slider::None);
    EXPECT_TRUE(pages.journal.empty());
}

TEST_F(SwipeTest, AShortSwipeSpringsBackOnePixelAtATimeAtFirst)
{
    Pages pages(3, 0);
    Slider s;
    s.slideAttach(&pages);
    mouse(s, FL_DRAG, 300);
    mouse(s, FL_DRAG, 250);
    EXPECT_EQ(s.kind, Slider::WithNext);
    double toPrev = -1, toNext = -1;
    s.slideInfo(toPrev, toNext);
    EXPECT_DOUBLE_EQ(toNext, 0.125);
    EXPECT_DOUBLE_EQ(toPrev, 0);
    EXPECT_EQ(mouse(s, FL_RELEASE, 250), 1);
    EXPECT_EQ(s.currentX, 251) << "no time has passed: the step is raised to one pixel";
    EXPECT_EQ(s.pace, 5000u);
    const std::vector<int> positions = animate(s);
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), 300) << "back where the gesture started";
    for (size_t i = 1; i < positions.size(); ++i)
        EXPECT_GE(positions[i], positions[i - 1]);
    EXPECT_TRUE(pages.journal.empty());
    EXPECT_FALSE(s.slideProcessing());
}

TEST_F(SwipeTest, PaceGrowsBy5000PerStepUpTo50000)
{
    Slider s;
    std::vector<unsigned> paces;
    for (int i = 0; i < 12; ++i) {
        s.slideApply();
        paces.push_back(s.pace);
    }
    EXPECT_EQ(paces, (std::vector<unsigned>{5000, 10000, 15000, 20000, 25000, 30000, 35000, 40000, 45000, 50000,
                                            50000, 50000}));
}

TEST_F(SwipeTest, ALongSwipeCarriesTheNeighbourIn)
{
    {
        Pages pages(3, 0);
        Slider s;
        s.slideAttach(&pages);
        mouse(s, FL_DRAG, 300);
        mouse(s, FL_DRAG, 150);
        mouse(s, FL_RELEASE, 150);
        EXPECT_EQ(s.currentX, 149);
        animate(s);
        EXPECT_EQ(pages.journal, std::vector<std::string>{"current 1"});
        EXPECT_FALSE(s.slideProcessing());
    }
    {
        Pages pages(3, 1);
        Slider s;
        s.slideAttach(&pages);
        mouse(s, FL_DRAG, 100);
        mouse(s, FL_DRAG, 220);
        EXPECT_EQ(s.kind, Slider::WithPrev);
        EXPECT_EQ(mouse(s, FL_DRAG, 230), 1);
        mouse(s, FL_RELEASE, 230);
        EXPECT_EQ(mouse(s, FL_DRAG, 10), 1) << "drags are swallowed while animating";
        EXPECT_EQ(s.currentX, 231);
        animate(s);
        EXPECT_EQ(pages.journal, std::vector<std::string>{"current 0"});
    }
}

TEST_F(SwipeTest, PagesAreDrawnAtShiftedBoundsWhichAreRestored)
{
    Pages pages(3, 1);
    Slider s;
    s.slideAttach(&pages);
    mouse(s, FL_DRAG, 300);
    mouse(s, FL_DRAG, 250);
    ASSERT_TRUE(s.slideDrawable());
    s.slideDraw();
    EXPECT_EQ(pages.journal, (std::vector<std::string>{"draw 1 at -50,0 400x300", "draw 2 at 350,0 400x300"}));
    EXPECT_EQ(bounds(pages.pages[2]), bounds(0, 0, 400, 300));
    EXPECT_FALSE(pages.pages[2]->visible()) << "the neighbour is hidden again";

    pages.journal.clear();
    mouse(s, FL_DRAG, 320);
    EXPECT_EQ(s.kind, Slider::WithPrev);
    s.slideDraw();
    EXPECT_EQ(pages.journal, (std::vector<std::string>{"draw 1 at 20,0 400x300", "draw 0 at -380,0 400x300"}));

    s.slideStop();
    EXPECT_FALSE(s.slideDrawable());
    pages.journal.clear();
    s.slideDraw();
    EXPECT_TRUE(pages.journal.empty());
}

} // namespace
} // namespace widgets_test
