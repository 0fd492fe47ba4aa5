// A menu chain on screen with the real renderer and font table: the root
// window with the current row highlighted and the submenu beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <SDL.h>

#include "adt/adt_system.h"
#include "frame_capture.h"
#include "screen_window_test.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/menus/gui_ribbon.h"
#include "thinclient/gui/menus/gui_toolbar.h"
#include "thinclient/gui/widgets/button_style.h"
#include "thinclient/gui/menus/menus_reset.h"
#include "thinclient/gui/widgets/widgets_reset.h"

namespace {

constexpr int WindowW = 400;
constexpr int WindowH = 300;

uint32_t rgb(uint32_t p)
{
    return p >> 8;
}

// Pixels of exactly this colour inside the rectangle.
int count(const fltk_test::Frame& f, int x0, int y0, int w, int h, uint32_t colour)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (rgb(f.at(x, y)) == colour)
                ++n;
    return n;
}

// Light blue pixels: the selection background shades from white to blue.
int bluish(const fltk_test::Frame& f, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t p = rgb(f.at(x, y));
            if ((p & 0xFF) > 200 && (p >> 16) + 15 < (p & 0xFF))
                ++n;
        }
    return n;
}

using fltk_test::dark;

class MenusScreenTest : public gui_test::ScreenWindowTest {
protected:
    MenusScreenTest() : ScreenWindowTest(WindowW, WindowH, BuiltinFonts, "menus") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        fl_global_alpha = 255;
        paint::draw = &backEnd_Painter;
    }

    static fltk_test::Frame frame() { return fltk_test::readDrawnFrame(0, 0, WindowW, WindowH); }
    static void layoutAll(Fl_Widget* w)
    {
        for (int i = 0; i < 4 && w->layoutFlags; ++i)
            w->layout();
    }
};

gui::MenuItem item(int id, const char* caption, gui::MenuItem* submenu = nullptr)
{
    gui::MenuItem m{};
    m.id = id;
    m.caption = caption;
    m.submenu = submenu;
    return m;
}

TEST_F(MenusScreenTest, MenuWithAnOpenSubmenu)
{
    gui::MenuItem sub[] = {item(11, "Первый"), item(12, "Второй"), gui::MenuItem{}};
    gui::MenuItem items[] = {item(1, "Открыть"), item(2, "Экспорт", sub), gui::MenuItem::separator(),
                             item(3, "Закрыть"), gui::MenuItem{}};
    items[0].shortcut = FL_CTRL + 'o';
    gui::PopupMenu popup;
    popup.popupAt(20, 20, items);
    gui::MenuWindow* w = popup.window();
    ASSERT_NE(w, nullptr);
    layoutAll(w);
    w->group().setCurrentItem(1);
    w->expand();
    ASSERT_NE(w->next(), nullptr);
    layoutAll(w->next());
    w->draw();

    const fltk_test::Frame f = frame();
    gui::MenuGroup& g = w->group();
    int x, y, rw, rh;
    g.itemRect(1, x, y, rw, rh);
    EXPECT_GT(bluish(f, x + 2, y + 2, rw - 4, rh - 4), rw * rh / 3) << "the current row's highlight";
    g.itemRect(0, x, y, rw, rh);
    EXPECT_EQ(bluish(f, x, y, rw, rh), 0) << "other rows stay white";
    EXPECT_GT(dark(f, x + g.imageW(), y, g.getTitleW(), rh), 20) << "the first caption";
    EXPECT_GT(dark(f, x + rw - g.arrowW() - g.getStateW(), y, g.getStateW(), rh), 10) << "the shortcut text";
    g.itemRect(2, x, y, rw, rh);
    EXPECT_GT(count(f, x, y + g.getItemH() / 4, rw, 1, 0x999999), rw / 2) << "the separator line";

    gui::MenuWindow* s = w->next();
    gui::MenuGroup& sg = s->group();
    EXPECT_GE(s->x(), w->x() + w->w() - 20) << "beside the root";
    sg.itemRect(1, x, y, rw, rh);
    EXPECT_GT(count(f, x, y, rw, rh, 0xFFFFFF), rw * rh / 2) << "the submenu's white rows";
    EXPECT_GT(dark(f, x + sg.imageW(), y, sg.getTitleW(), rh), 20) << "the submenu caption";
}

// Pixels not white inside the rectangle.
int inked(const fltk_test::Frame& f, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (rgb(f.at(x, y)) != 0xFFFFFF)
                ++n;
    return n;
}

// Counts its drawings and paints itself red.
class Probe : public gui::Widget<Fl_Widget> {
public:
    Probe() : gui::Widget<Fl_Widget>(nullptr, gui::ws0x0) { resize(0, 0, 20, 16); }
    void draw() override
    {
        ++draws;
        fl_color(FL_RED);
        fl_rectf(x(), y(), w(), h());
    }
    int draws = 0;
};

void whiteOut()
{
    fl_color(FL_WHITE);
    fl_rectf(0, 0, WindowW, WindowH);
}

TEST_F(MenusScreenTest, ToolbarRepaintsItsImageOnlyAfterAChange)
{
    gui::Toolbar bar;
    bar.resize(10, 10, 300, bar.h());
    gui::ToolbarItem* group = bar.newItem("Группа");
    gui::MenuItem open = item(1, "Открыть");
    gui::ToolbarButton* button = group->newButton(&open, 0);
    auto* probe = new Probe;
    group->addWidget(probe);
    bar.showCaptions = true;
    bar.update();
    bar.relayout();
    layoutAll(&bar);

    bar.draw();
    EXPECT_EQ(probe->draws, 1);
    const int px = probe->x() + 5, py = probe->y() + 5;
    EXPECT_EQ(rgb(frame().at(px, py)), 0xFF0000u) << "drawn through its image";

    // Unchanged frames show the image without drawing the children.
    for (int i = 0; i < 3; ++i) {
        whiteOut();
        bar.draw();
    }
    EXPECT_EQ(probe->draws, 1);
    fltk_test::Frame f = frame();
    EXPECT_EQ(rgb(f.at(px, py)), 0xFF0000u) << "the kept image";
    EXPECT_GT(dark(f, button->x(), button->y(), button->w(), button->h()), 10) << "the caption in the image";

    bool changed = false;
    button->changeState(changed, false, false, false, 0);
    ASSERT_TRUE(changed);
    whiteOut();
    bar.draw();
    EXPECT_EQ(probe->draws, 2) << "repainted after the change count moved";
    whiteOut();
    bar.draw();
    EXPECT_EQ(probe->draws, 2);
}

TEST_F(MenusScreenTest, ToolbarWithItsChevronAndASetPopup)
{
    gui::Toolbar bar;
    bar.resize(10, 10, 220, bar.h());
    bar.showCaptions = true;
    gui::ToolbarItem* group = bar.newItem("Инструменты");
    gui::MenuItem pen = item(31, "Перо"), brush = item(32, "Кисть");
    gui::DynamicMenuItem entries[] = {{&pen, nullptr}, {&brush, nullptr}};
    gui::ToolbarSet* set = group->newSet(entries, 2, false);
    gui::MenuItem items[6];
    const char* captions[] = {"Открыть", "Сохранить", "Печать", "Найти", "Заменить", "Свойства"};
    for (int i = 0; i < 6; ++i) {
        items[i] = item(i + 1, captions[i]);
        group->newButton(&items[i], 0);
    }
    group->addChevronButton();
    // The chevron group is cut where the layout put it: laid out first.
    bar.relayout();
    layoutAll(&bar);
    bar.update();
    bar.relayout();
    layoutAll(&bar);
    bar.draw();
    const fltk_test::Frame f = frame();

    auto* chevron = static_cast<gui::NavigatorButton*>(group->child(group->children() - 1));
    ASSERT_TRUE(chevron->chevron());
    EXPECT_FALSE(chevron->hidden()) << "shown: the row does not fit";
    EXPECT_LE(chevron->x() + chevron->w(), bar.x() + bar.w());
    EXPECT_GT(dark(f, chevron->x(), chevron->y(), chevron->w(), chevron->h()), 4) << "the chevron's >>";
    auto* last = static_cast<gui::ToolbarButton*>(group->child(group->children() - 2));
    EXPECT_TRUE(last->overflowed()) << "the last button is cut off";
    EXPECT_GT(dark(f, set->x(), set->y(), set->w(), set->h()), 10) << "the set's caption";

    set->createNewPopup();
    auto* popup = dynamic_cast<gui::ToolbarSetPopup*>(set->popup.get());
    ASSERT_NE(popup, nullptr);
    popup->toolbar.showCaptions = true;
    popup->toolbar.update();
    popup->position(20, 80);
    popup->relayout();
    layoutAll(popup);
    popup->draw();
    const fltk_test::Frame g = frame();
    gui::ToolbarItem* row = popup->toolbar.itemByIndex(0);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->children(), 2);
    for (int i = 0; i < 2; ++i) {
        const Fl_Widget* b = row->child(i);
        EXPECT_GT(dark(g, b->x(), b->y(), b->w(), b->h()), 5) << "popup button " << i;
    }
}

TEST_F(MenusScreenTest, MenuBarWithAnOpenMenu)
{
    gui::MenuToolbar bar;
    bar.resize(0, 0, 300, bar.h());
    gui::MenuItem copy = item(31, "Копировать"), paste = item(32, "Вставить");
    gui::DynamicMenuItem fileList[] = {{&copy, nullptr}, {nullptr, nullptr}};
    gui::DynamicMenuItem editList[] = {{&copy, nullptr}, {&paste, nullptr}, {nullptr, nullptr}};
    gui::MenuToolbarButton* file = bar.addButton("Файл", fileList, nullptr);
    gui::MenuToolbarButton* edit = bar.addButton("Правка", editList, nullptr);
    bar.relayout();
    layoutAll(&bar);
    whiteOut();
    bar.draw();
    const int closedInk = inked(frame(), edit->x(), edit->y(), edit->w(), edit->h());
    edit->activatePopup();
    gui::MenuWindow* w = edit->menu.window();
    ASSERT_NE(w, nullptr);
    layoutAll(w);
    whiteOut();
    bar.draw();
    w->draw();
    const fltk_test::Frame f = frame();
    EXPECT_GT(dark(f, file->x(), file->y(), file->w(), file->h()), 10) << "the titles";
    EXPECT_GT(inked(f, edit->x(), edit->y(), edit->w(), edit->h()), closedInk + 20)
        << "the open menu's title drawn pressed";
    EXPECT_GE(w->y(), edit->y() + edit->h()) << "the menu below its title";
    gui::MenuGroup& g = w->group();
    int x, y, rw, rh;
    g.itemRect(1, x, y, rw, rh);
    EXPECT_GT(dark(f, x, y, rw, rh), 20) << "the second item's caption";
}

TEST_F(MenusScreenTest, SplitButtonsLightTheirParts)
{
    const gui::ButtonStyle& S = gui::ButtonStyle::defaultStyleRef();
    ASSERT_NE(S.hoverColor, S.color);
    gui::SplitButton split("Вставить", gui::SplitButton::Horizontal);
    split.arrowInfo({gui::SplitButton::ArrowType::atDown, 5});
    split.dropDownCallback([](Fl_Widget*, void*) {}, nullptr);
    split.position(20, 20);
    gui::SplitButton plain("Вставить", gui::SplitButton::Horizontal);
    plain.arrowInfo({gui::SplitButton::ArrowType::atDown, 5});
    plain.position(20, 80);
    for (gui::SplitButton* b : {&split, &plain}) {
        b->relayout();
        b->layout();
    }
    // The pointer over the arrow of both.
    for (gui::SplitButton* b : {&split, &plain}) {
        Fl::e_x = b->arrowRect().left + 2;
        Fl::e_y = b->y() + 3;
        b->handle(FL_MOVE);
        ASSERT_EQ(b->state(), gui::SplitButton::DropHover);
        b->damage(FL_DAMAGE_ALL);
        b->draw();
    }
    const fltk_test::Frame f = frame();
    EXPECT_EQ(rgb(f.at(split.textRect().left + 1, split.y() + split.h() - 3)), S.hoverColor >> 8)
        << "the drop-down part of a split button lights up";
    EXPECT_EQ(rgb(f.at(plain.textRect().left + 1, plain.y() + plain.h() - 3)), S.hoverColor >> 8)
        << "a monolith button lights up as a whole";
    EXPECT_GT(dark(f, split.textRect().left, split.y(), split.w(), split.h()), 10) << "the caption";
    EXPECT_GT(dark(f, split.arrowRect().left, split.y(), split.arrowRect().right - split.arrowRect().left, split.h()),
              3)
        << "the arrow";
}

TEST_F(MenusScreenTest, GripBarSquares)
{
    whiteOut();
    gui::ToolbarItem group(nullptr);
    group.resize(30, 250, 100, 24);
    group.setDrawBar();
    group.draw();
    const fltk_test::Frame f = frame();
    // Squares of 2 at x 32, from y 255 every 5 pixels while they end above 272.
    for (int y : {255, 260, 265})
        for (int dy : {0, 1})
            for (int dx : {0, 1})
                EXPECT_EQ(rgb(f.at(32 + dx, y + dy)), 0xB9B9B9u) << "square at " << y;
    EXPECT_NE(rgb(f.at(32, 270)), 0xB9B9B9u) << "no square past the bottom inset";
    EXPECT_NE(rgb(f.at(32, 257)), 0xB9B9B9u) << "a gap between squares";
}

TEST_F(MenusScreenTest, DelimiterBars)
{
    whiteOut();
    gui::Delimiter thin, wide;
    thin.resize(20, 200, 10, 30);
    thin.barWidthRatio = 0.1;
    wide.resize(50, 200, 10, 30);
    thin.draw();
    wide.draw();
    const fltk_test::Frame f = frame();
    struct Row {
        int x;
        uint32_t colour;
    } rows[] = {{24, 0xFFFFFF}, {25, 0xD0D0D0}, {26, 0xFFFFFF}, {51, 0xFFFFFF},
                {52, 0xD0D0D0}, {58, 0xD0D0D0}, {59, 0xFFFFFF}};
    for (const Row& r : rows)
        for (int y : {200, 215, 229})
            EXPECT_EQ(rgb(f.at(r.x, y)), r.colour) << r.x << "," << y;
    EXPECT_EQ(rgb(f.at(52, 230)), 0xFFFFFFu) << "no taller than the widget";
}

} // namespace
