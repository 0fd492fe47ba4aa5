// The toolbar: items laid out in a row, buttons made from menu records, and
// a click reported through the toolbar's signal with the record's id.
#include "thinclient/gui/menus/gui_toolbar.h"

#include <gtest/gtest.h>

#include <vector>

#include "menus_test_support.h"

namespace menus_test {
namespace {

struct Clicks : core::CallbackReceiver {
    std::vector<int> ids;
    static void record(core::Signal& s) { static_cast<Clicks*>(s.receiver)->ids.push_back(s.intData); }
};

gui::MenuItem record(int id, const char* caption, int image, uint8_t flags)
{
    gui::MenuItem m{};
    m.id = id;
    m.caption = caption;
    m.image = image;
    m.flags = flags;
    m.tooltip = caption;
    return m;
}

using ToolbarTest = MenusTest;

TEST_F(ToolbarTest, ItemsSitInARowAndClicksReportTheRecordId)
{
    auto* bar = new gui::Toolbar;
    bar->resize(10, 20, 600, 0);
    root->add(bar);
    Clicks clicks;
    bar->_signal.attach(&clicks, &Clicks::record);
    const gui::MenuItem open = record(7, "Open", 19, 0);
    const gui::MenuItem off = record(8, "Off", 107, 1);
    const gui::MenuItem save = record(9, "Save", 3591, 0);
    gui::ToolbarItem* first = bar->newItem("One");
    gui::NavigatorButton* a = first->newButton(&open, 0);
    gui::NavigatorButton* b = first->newButton(&off, 0);
    gui::ToolbarItem* second = bar->newItem("Two");
    gui::NavigatorButton* c = second->newButton(&save, 0);
    bar->update();

    EXPECT_EQ(first->x(), 10);
    EXPECT_EQ(second->x(), first->x() + first->w()) << "the second item follows the first";
    EXPECT_EQ(bar->h(), first->h());
    EXPECT_GT(bar->h(), 0);
    EXPECT_TRUE(a->hideCaption()) << "images only unless captions are asked for";
    EXPECT_FALSE(b->enabled()) << "a disabled record";
    EXPECT_STREQ(c->tooltip(), "Save");

    for (gui::NavigatorButton* btn : {a, b, c}) {
        mouse(FL_PUSH, btn->x() + btn->w() / 2, btn->y() + btn->h() / 2);
        mouse(FL_RELEASE, btn->x() + btn->w() / 2, btn->y() + btn->h() / 2);
    }
    EXPECT_EQ(clicks.ids, (std::vector<int>{7, 9})) << "the disabled button stays silent";

    const int narrow = first->w();
    bar->showCaptions(true);
    EXPECT_FALSE(a->hideCaption());
    EXPECT_GT(first->w(), narrow) << "captions widen the buttons";
    EXPECT_EQ(second->x(), first->x() + first->w());
}

} // namespace
} // namespace menus_test
