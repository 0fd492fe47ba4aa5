// The toolbar driven by built events: its height and compact-layout rules as
// tables, buttons kept in step with changeState, clicks through the command
// signal, and the right-click menu of groups.
#include "thinclient/gui/menus/gui_toolbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus_test_support.h"
#include "support/assert_text.h"

namespace menus_test {
namespace {

using gui::MenuItem;

struct Commands : core::CallbackReceiver {
    std::vector<int> ids;
    std::vector<core::CallbackSender*> senders;
    static void record(core::Signal& s)
    {
        auto* self = static_cast<Commands*>(s.receiver);
        self->ids.push_back(s.intData);
        self->senders.push_back(s.sender);
    }
};

MenuItem button(int id, const char* caption, int image, uint8_t flags = 0, const char* hint = nullptr)
{
    MenuItem m = item(id, caption, flags);
    m.image = image;
    m.tooltip = hint;
    return m;
}

class ToolbarTest : public MenusTest {
protected:
    gui::Toolbar* makeBar(int x = 10, int y = 20, int w = 600)
    {
        auto* bar = new gui::Toolbar;
        bar->resize(x, y, w, bar->h());
        root->add(bar);
        return bar;
    }
    void click(Fl_Widget& w, int button = FL_LEFT_MOUSE)
    {
        mouse(FL_PUSH, w.x() + w.w() / 2, w.y() + w.h() / 2, button);
        mouse(FL_RELEASE, w.x() + w.w() / 2, w.y() + w.h() / 2, button);
    }
};

TEST_F(ToolbarTest, ConstructionSettings)
{
    gui::Toolbar* bar = makeBar();
    EXPECT_EQ(bar->h(), 24);
    EXPECT_EQ(bar->inset_x, 3);
    EXPECT_EQ(bar->inset_y, 0);
    EXPECT_EQ(bar->client_dy(), 2) << "content starts two pixels lower than a plain group's";
    EXPECT_EQ(bar->client_dh(), 2);
    EXPECT_EQ(bar->offsetVert(), 2);
    bar->hide();
    EXPECT_EQ(bar->client_dh(), 0) << "a hidden toolbar adds no inset";
    bar->show();

    gui::ToolbarItem* item = bar->newItem("Group");
    EXPECT_STREQ(item->label(), "Group");
    EXPECT_EQ(item->toolbar, bar);
    EXPECT_EQ(gui::widgetAlignOf(item), unsigned(gui::waLeft));
    EXPECT_TRUE(item->largeButtons());
    EXPECT_EQ(item->iconSize(), 24);
    EXPECT_EQ(item->inset_x, 2);
    EXPECT_EQ(int(item->align()), 16);
    EXPECT_EQ(bar->itemByIndex(0), item);
    EXPECT_EQ(bar->itemByIndex(1), nullptr);
    EXPECT_EQ(bar->itemByIndex(-1), nullptr);
}

TEST_F(ToolbarTest, ButtonTakesItsItem)
{
    gui::Toolbar* bar = makeBar();
    gui::ToolbarItem* group = bar->newItem("G");
    MenuItem plain = button(7, "Open", 19, gui::MENU_SEPARATOR, "Open a file");
    plain.tag = 42;
    const MenuItem checkedOff = button(8, "Bold", 20, gui::MENU_CHECKED | gui::MENU_DISABLED);
    const MenuItem hidden = button(9, "Gone", 21, gui::MENU_HIDDEN);

    struct Row {
        const MenuItem* item;
        unsigned options;
        bool down, enabled, active, overflowed, shown;
    } rows[] = {
        {&plain, 0, false, true, true, false, true},
        {&checkedOff, 0, true, false, false, false, true},
        {&checkedOff, gui::ToolbarButton::IgnoreItemState, false, true, true, false, true},
        {&hidden, 0, false, true, true, true, false},
        {&hidden, gui::ToolbarButton::IgnoreItemState, false, true, true, false, true},
    };
    for (const Row& r : rows) {
        gui::ToolbarButton* b = group->newButton(r.item, r.options);
        SCOPED_TRACE(std::string(r.item->caption) + " options " + std::to_string(r.options));
        EXPECT_EQ(b->toolbar, bar);
        EXPECT_EQ(b->command(), r.item->id);
        EXPECT_EQ(b->data, r.item->tag);
        EXPECT_EQ(b->image(), r.item->image);
        EXPECT_EQ(std::string(b->caption().c_str()), r.item->caption);
        EXPECT_EQ(std::string(b->savedCaption.c_str()), r.item->caption);
        EXPECT_EQ(b->divider(), r.item->isSeparator());
        EXPECT_EQ(b->down(), r.down);
        EXPECT_EQ(b->enabled(), r.enabled);
        EXPECT_EQ(b->active() != 0, r.active);
        EXPECT_EQ(b->overflowed(), r.overflowed);
        EXPECT_EQ(b->visible() != 0, r.shown);
        EXPECT_EQ(b->layoutLeft, group->children());
    }
    auto* first = static_cast<gui::ToolbarButton*>(group->child(0));
    EXPECT_STREQ(first->tooltip(), "Open a file");

    gui::ToolbarButton lone(nullptr, nullptr, 0);
    EXPECT_EQ(lone.command(), 0);
    EXPECT_EQ(lone.toolbar, nullptr);
}

TEST_F(ToolbarTest, HeightTable)
{
    const MenuItem a = button(1, "A", 19);
    struct Row {
        const char* name;
        // Buttons per group (fixed heights); -1 hides the group.
        std::vector<std::vector<int>> groups;
        std::vector<bool> hiddenByUser;
        int height;
    } rows[] = {
        {"no group", {}, {}, 8},
        {"groups without buttons", {{}, {}}, {false, false}, 8},
        {"two groups 24 and 32 high", {{24}, {32, 20}}, {false, false}, 32 + 4 + 2},
        {"the only non-empty group hidden by the user", {{}, {24}}, {false, true}, 0},
        {"every group hidden by the user", {{24}, {24}}, {true, true}, 0},
        {"one of two hidden", {{30}, {24}}, {true, false}, 24 + 4 + 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gui::Toolbar* bar = makeBar();
        for (size_t g = 0; g < r.groups.size(); ++g) {
            gui::ToolbarItem* item = bar->newItem("G");
            for (int h : r.groups[g])
                item->newButton(&a, 0)->fixHeight(h);
            if (r.hiddenByUser[g])
                item->hide();
        }
        const int before = bar->changeCount;
        bar->update();
        EXPECT_EQ(bar->h(), r.height);
        EXPECT_EQ(bar->changeCount, before + 1);
        root->remove(bar);
        delete bar;
    }
}

TEST_F(ToolbarTest, ButtonsWithoutVisibleChildrenLeaveTheGroupEmpty)
{
    gui::Toolbar* bar = makeBar();
    const MenuItem gone = button(1, "Gone", 19, gui::MENU_HIDDEN);
    const MenuItem here = button(2, "Here", 19);
    gui::ToolbarItem* hiddenOnly = bar->newItem("Hidden only");
    hiddenOnly->newButton(&gone, 0);
    gui::ToolbarItem* shown = bar->newItem("Shown");
    shown->newButton(&here, 0);
    bar->update();
    EXPECT_TRUE(hiddenOnly->empty);
    EXPECT_FALSE(shown->empty);
    EXPECT_EQ(shown->w(), shown->buttonsW() + shown->client_dw());
}

TEST_F(ToolbarTest, ChevronGroupEndsAtTheClientEdge)
{
    gui::Toolbar* bar = makeBar(10, 20, 100);
    const MenuItem a = button(1, "A", 19);
    gui::ToolbarItem* chevroned = bar->newItem("C");
    gui::ToolbarItem* plain = bar->newItem("P");
    for (int i = 0; i < 8; ++i) {
        chevroned->newButton(&a, 0);
        plain->newButton(&a, 0);
    }
    chevroned->addChevronButton();
    chevroned->position(40, 20);
    bar->update();
    int cx, cy, cw, ch;
    bar->client_rect(cx, cy, cw, ch);
    EXPECT_EQ(chevroned->x() + chevroned->w(), cx + cw) << "cut at the right client edge";
    EXPECT_GT(plain->w(), bar->w()) << "a group without a chevron is not cut";
    auto* chevron = dynamic_cast<gui::NavigatorButton*>(chevroned->child(chevroned->children() - 1));
    ASSERT_NE(chevron, nullptr);
    EXPECT_TRUE(chevron->chevron());
    EXPECT_EQ(std::string(chevron->caption().c_str()), ">>");
    EXPECT_TRUE(chevroned->hasChevron);
}

TEST_F(ToolbarTest, CompactLayoutTable)
{
    struct Row {
        const char* name;
        int clientW;
        std::vector<int> widths;
        std::vector<int> expected;
    } rows[] = {
        {"the last group to its minimum, then the middle one", 294, {120, 150, 100}, {120, 146, 28}},
        {"fits: nothing changes", 400, {120, 150, 100}, {120, 150, 100}},
        {"only the last loses the excess", 340, {120, 150, 100}, {120, 150, 70}},
        {"never below the minimum", 50, {120, 150, 100}, {28, 28, 28}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gui::Toolbar* bar = makeBar(10, 20, r.clientW + 6);
        bar->compactLayout = 1;
        std::vector<gui::ToolbarItem*> groups;
        for (int w : r.widths) {
            gui::ToolbarItem* g = bar->newItem("G");
            g->size(w, 24);
            groups.push_back(g);
        }
        bar->relayout();
        bar->layout();
        int x = 10 + 3;
        for (size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i]->w(), r.expected[i]) << "group " << i;
            EXPECT_EQ(groups[i]->x(), x) << "group " << i;
            EXPECT_EQ(groups[i]->y(), 20 + 2);
            x += r.expected[i];
        }
        root->remove(bar);
        delete bar;
    }
}

TEST_F(ToolbarTest, ChangeStateTable)
{
    gui::Toolbar* bar = makeBar();
    const MenuItem a = button(1, "A", 19);
    gui::ToolbarItem* group = bar->newItem("G");
    struct Row {
        const char* name;
        bool hidden;
        bool enabled, checked, setImage;
        int image;
        bool changed;
        bool active, down;
        int imageAfter;
    } rows[] = {
        {"the current values", false, true, false, false, 0, false, true, false, 19},
        {"a new image without setImage", false, true, false, false, 55, false, true, false, 19},
        {"a new image", false, true, false, true, 55, true, true, false, 55},
        {"the same image", false, true, false, true, 19, false, true, false, 19},
        {"disabled", false, false, false, false, 0, true, false, false, 19},
        {"checked", false, true, true, false, 0, true, true, true, 19},
        {"hidden: nothing", true, false, true, true, 55, false, true, false, 19},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gui::ToolbarButton* b = group->newButton(&a, 0);
        if (r.hidden)
            b->hide();
        b->hilighted(true);
        bool changed = false;
        const int before = bar->changeCount;
        b->changeState(changed, r.enabled, r.checked, r.setImage, r.image);
        EXPECT_EQ(changed, r.changed);
        EXPECT_EQ(bar->changeCount, before + (r.changed ? 1 : 0));
        EXPECT_EQ(b->active() != 0, r.active);
        EXPECT_EQ(b->enabled(), r.active);
        EXPECT_EQ(b->down(), r.down);
        EXPECT_EQ(b->image(), r.imageAfter);
        if (!r.active)
            EXPECT_FALSE(b->hilighted()) << "a disabled button loses its hover";
        bool kept = true;
        b->changeState(kept, r.enabled, r.checked, false, 0);
        EXPECT_TRUE(kept) << "the flag is never reset";
    }
}

TEST_F(ToolbarTest, ClicksReachTheCommandSignal)
{
    gui::Toolbar* bar = makeBar();
    Commands commands;
    bar->commandSignal.attach(&commands, &Commands::record);
    const MenuItem open = button(7, "Open", 19);
    const MenuItem off = button(8, "Off", 107, gui::MENU_DISABLED);
    const MenuItem save = button(9, "Save", 3591);
    gui::ToolbarItem* first = bar->newItem("One");
    gui::ToolbarButton* a = first->newButton(&open, 0);
    gui::ToolbarButton* b = first->newButton(&off, 0);
    gui::ToolbarItem* second = bar->newItem("Two");
    gui::ToolbarButton* c = second->newButton(&save, 0);
    bar->update();
    settle();
    EXPECT_EQ(second->x(), first->x() + first->w()) << "groups line up from the left";

    for (gui::ToolbarButton* btn : {a, b, c})
        click(*btn);
    EXPECT_EQ(commands.ids, (std::vector<int>{7, 9})) << "the disabled button stays silent";
    EXPECT_EQ(commands.senders, (std::vector<core::CallbackSender*>{a, c}));
    EXPECT_EQ(bar->commandId(), 9);

    // Outside a toolbar the button runs its toolkit callback.
    gui::ToolbarButton lone(nullptr, &open, 0);
    int called = 0;
    lone.callback([](Fl_Widget*, void* n) { ++*static_cast<int*>(n); }, &called);
    lone.doClick(false);
    EXPECT_EQ(called, 1);
}

TEST_F(ToolbarTest, BusyQueryAsksTheOwner)
{
    gui::Toolbar* bar = makeBar();
    struct Owner : core::CallbackReceiver {
        static void busy(core::Signal& s) { static_cast<gui::ToolbarButton*>(s.sender)->busy = true; }
    } designer;
    bar->busySignal.attach(&designer, &Owner::busy);
    const MenuItem a = button(1, "A", 19);
    gui::ToolbarButton* b = bar->newItem("G")->newButton(&a, 0);
    const int before = bar->changeCount;
    EXPECT_FALSE(b->waitClickEvent(true));
    EXPECT_FALSE(b->busy);
    EXPECT_TRUE(b->waitClickEvent(false));
    EXPECT_EQ(bar->changeCount, before + 2);
}

TEST_F(ToolbarTest, CaptionsSwitchOnPlainButtonsOnly)
{
    gui::Toolbar* bar = makeBar();
    const MenuItem withImage = button(1, "Image", 19);
    const MenuItem noImage = button(2, "Text", 0);
    gui::ToolbarItem* plain = bar->newItem("Plain");
    gui::ToolbarButton* p = plain->newButton(&withImage, 0);
    gui::ToolbarItem* ext = bar->newItem("Extended");
    ext->extendedButtons = true;
    gui::ToolbarButton* e1 = ext->newButton(&withImage, 0);
    gui::ToolbarButton* e2 = ext->newButton(&noImage, 0);
    gui::ToolbarButton* e3 = ext->newButton(&withImage, 0);
    e3->alwaysShowCaption = true;
    p->caption(adt::LongString(""));
    bar->update();
    EXPECT_TRUE(p->captionHidden());
    EXPECT_TRUE(e1->captionHidden()) << "an extended button with an image shows the image alone";
    EXPECT_FALSE(e2->captionHidden());
    EXPECT_FALSE(e3->captionHidden());

    const int narrow = plain->w();
    bar->visibleChanged(gui::Toolbar::ButtonCaptionsId);
    EXPECT_TRUE(bar->showCaptions);
    EXPECT_FALSE(p->captionHidden());
    EXPECT_EQ(std::string(p->caption().c_str()), "Image") << "a cleared caption comes back";
    EXPECT_GT(plain->w(), narrow);
    EXPECT_TRUE(e1->captionHidden());
    EXPECT_FALSE(e2->captionHidden());
}

TEST_F(ToolbarTest, RightClickMenuListsNonEmptyGroupsByTheirIndex)
{
    gui::Toolbar* bar = makeBar();
    Commands visibility;
    bar->visibilitySignal.attach(&visibility, &Commands::record);
    const MenuItem a = button(1, "A", 19);
    bar->newItem("Empty");
    gui::ToolbarItem* edit = bar->newItem("Правка");
    edit->newButton(&a, 0);
    gui::ToolbarItem* view = bar->newItem("Вид");
    view->newButton(&a, 0);
    bar->update();
    settle();

    mouse(FL_PUSH, bar->x() + bar->w() - 5, bar->y() + 5, FL_RIGHT_MOUSE);
    mouse(FL_RELEASE, bar->x() + bar->w() - 5, bar->y() + 5, FL_RIGHT_MOUSE);
    ASSERT_NE(bar->itemsMenu.window(), nullptr);
    EXPECT_TRUE(bar->itemsMenu.window()->visible());
    std::vector<std::string> rows;
    for (const MenuItem& m : bar->itemsMenuItems)
        rows.push_back(std::to_string(m.id) + ":" + (m.caption ? m.caption : "(end)") + ":" +
                       std::to_string(int(m.flags)));
    EXPECT_EQ(rows, (std::vector<std::string>{"1:Правка:2", "2:Вид:2", "-1::4", "-2:Подписи к кнопкам:0",
                                              "0:(end):0"}));

    // The first listed entry toggles the group at index 1.
    gui::MenuWindow& w = *bar->itemsMenu.window();
    settle();
    int x, y, cw, h;
    w.group().itemRect(0, x, y, cw, h);
    mouse(FL_PUSH, x + 5, y + h / 2);
    mouse(FL_RELEASE, x + 5, y + h / 2);
    EXPECT_FALSE(edit->visible());
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(visibility.senders, (std::vector<core::CallbackSender*>{bar}));

    bar->noItemsMenu = true;
    bar->itemsMenu.window()->hide();
    mouse(FL_PUSH, bar->x() + bar->w() - 5, bar->y() + 5, FL_RIGHT_MOUSE);
    mouse(FL_RELEASE, bar->x() + bar->w() - 5, bar->y() + 5, FL_RIGHT_MOUSE);
    EXPECT_FALSE(bar->itemsMenu.window()->visible()) << "no menu when it is switched off";

    // The owner's own menu offers the same choices.
    bar->visibleChanged(1);
    EXPECT_TRUE(edit->visible());
    EXPECT_EQ(bar->revivePopupItems().count(), 5u);
    bar->showCaptions = true;
    EXPECT_TRUE(bar->revivePopupItems()[3].checked());
}

TEST_F(ToolbarTest, BrokenInvariants)
{
    gui::Toolbar* bar = makeBar();
    EXPECT_EQ(vuro_test::assertText([&] { bar->newItem(nullptr); }), "ASSERT: name");
    gui::ToolbarItem lone(nullptr);
    EXPECT_EQ(vuro_test::assertText([&] { bar->addItem(nullptr, &lone); }), "ASSERT: name");
    EXPECT_EQ(vuro_test::assertText([&] { bar->visibleChanged(0); }), "ASSERT: validIndex(index)");
}

TEST_F(ToolbarTest, AdoptedGroupAndInsertedButtonsAreRanked)
{
    gui::Toolbar* bar = makeBar();
    auto* item = new gui::ToolbarItem(nullptr);
    const MenuItem a = button(1, "A", 19);
    gui::ToolbarButton* early = item->newButton(&a, 0);
    EXPECT_EQ(early->toolbar, nullptr);
    EXPECT_EQ(bar->addItem("Adopted", item), item);
    EXPECT_EQ(early->toolbar, bar);
    EXPECT_EQ(item->toolbar, bar);
    EXPECT_STREQ(item->label(), "Adopted");
    EXPECT_EQ(bar->items.count(), 1u);

    item->newButton(&a, 0);
    item->addWidget(nullptr);
    gui::ToolbarButton* first = item->insertButton(0, &a);
    EXPECT_EQ(item->child(0), first);
    for (int i = 0; i < item->children(); ++i) {
        const Fl_Widget* c = item->child(i);
        EXPECT_EQ(c->layoutLeft, i + 1);
        EXPECT_EQ(c->layoutTop, i + 1);
        EXPECT_EQ(c->layoutRight, i + 1);
        EXPECT_EQ(c->layoutBottom, i + 1);
    }
}

TEST_F(ToolbarTest, ExtendedButtonsAndChevronComeFromTheServices)
{
    static int made = 0;
    static const gui::ToolbarServices services{
        [](gui::Toolbar* t, const MenuItem* m) -> gui::ToolbarButton* {
            ++made;
            auto* b = new gui::ToolbarButton(t, m, 0);
            b->alwaysShowCaption = true;
            return b;
        },
        []() -> gui::NavigatorButton* {
            ++made;
            return new gui::ChevronButton;
        }};
    made = 0;
    EXPECT_EQ(gui::installToolbarServices(&services), nullptr);
    gui::Toolbar* bar = makeBar();
    gui::ToolbarItem* item = bar->newItem("Form");
    item->extendedButtons = true;
    const MenuItem a = button(1, "A", 19);
    EXPECT_TRUE(item->newButton(&a, 0)->alwaysShowCaption);
    item->addChevronButton();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(gui::installToolbarServices(nullptr), &services);
    EXPECT_FALSE(item->newButton(&a, 0)->alwaysShowCaption) << "the default makes a plain button";
}

TEST_F(ToolbarTest, DrawBarWidensTheInsets)
{
    gui::ToolbarItem item(nullptr);
    const int dx = item.client_dx();
    const int dw = item.client_dw();
    item.setDrawBar();
    EXPECT_TRUE(item.drawBar);
    EXPECT_EQ(item.client_dx(), 3 * dx + 2);
    EXPECT_EQ(item.client_dw(), dw + 2 * dx + 2);
}

} // namespace
} // namespace menus_test
