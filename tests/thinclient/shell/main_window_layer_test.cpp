// The main window's scroll layer and its double-buffered status group: bars
// that follow the child windows, windows moved by the bars, and status
// widgets that give way in their fit order.
#include "thinclient/main_window_layer.h"

#include <gtest/gtest.h>

#include <memory>

#include "screen_window_test.h"
#include "thinclient/double_group.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace {

// The layer alone in a host group of 800 x 600, as the main window holds it.
class LayerTest : public gui_test::ScreenWindowTest {
protected:
    LayerTest() : ScreenWindowTest(640, 480, NoFonts, "main-window-layer") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        host = std::make_unique<gui::Group>(nullptr, gui::ws640x480);
        host->resize(0, 0, 800, 600);
        host->add(layer);
        layer.resize(0, 0, 800, 600);
    }
    void TearDown() override
    {
        host->remove(layer);
        host.reset();
        ScreenWindowTest::TearDown();
    }

    // A framed dialog in the host at the rectangle.
    gui::Window* dialog(int x, int y, int w, int h)
    {
        auto* d = new gui::Window("Диалог", gui::Window::CloseButton);
        d->resize(x, y, w, h);
        // As once shown: the layer measures visible windows only.
        d->set_visible();
        host->add(d);
        return d;
    }

    std::unique_ptr<gui::Group> host;
    MainWindowLayer layer;
};

TEST_F(LayerTest, BarsFollowTheVisibleChildWindows)
{
    const int t = layer.scrollSize();
    ASSERT_GT(t, 0);
    ASSERT_LT(t, 50);
    gui::Window* d = dialog(-50, 100, 300, 200);
    const int clientH = layer.h() - layer.client_dh();
    layer.updateScrolls(false);
    ASSERT_TRUE(layer.hasHorzBar());
    EXPECT_FALSE(layer.hasVertBar());
    EXPECT_EQ(layer._hPos, 50);
    EXPECT_EQ(layer._hTotal, 850 - t);
    EXPECT_EQ(layer._hPage, 800);
    EXPECT_EQ(layer.scrollOriginX, -50);
    EXPECT_EQ(layer.h() - layer.client_dh(), clientH - t) << "the client area gives the bar its room";
    EXPECT_NE(layer.layoutFlags, 0) << "a bar that appeared asks for a layout";

    // Moving the bar to its start brings the dialog to the layer's edge.
    layer.doHorzScroll(0);
    EXPECT_EQ(d->x(), 0);
    EXPECT_EQ(d->y(), 100);
    EXPECT_EQ(d->w(), 300);
    layer.updateScrolls(false);
    EXPECT_FALSE(layer.hasHorzBar());
    EXPECT_EQ(layer.h() - layer.client_dh(), clientH);
}

TEST_F(LayerTest, WhatNeverMakesABar)
{
    struct Case {
        const char* what;
        int x, y, w, h;
        bool hidden;
        bool plainGroup;
    };
    const Case cases[] = {
        {"a window wholly inside", 100, 100, 300, 200, false, false},
        {"a hidden window far outside", -500, 900, 300, 200, true, false},
        {"a group that is no window far outside", -500, 900, 300, 200, false, true},
    };
    for (const Case& c : cases) {
        Fl_Widget* child;
        if (c.plainGroup) {
            child = new gui::Group(nullptr, gui::ws320x240);
            child->resize(c.x, c.y, c.w, c.h);
            host->add(child);
        } else {
            child = dialog(c.x, c.y, c.w, c.h);
        }
        if (c.hidden)
            child->clear_visible();
        layer.updateScrolls(false);
        EXPECT_FALSE(layer.hasHorzBar()) << c.what;
        EXPECT_FALSE(layer.hasVertBar()) << c.what;
        delete child;
    }

    // Only the bottom border of a framed window hangs below the layer.
    gui::Window* d = dialog(100, 0, 300, 200);
    ASSERT_GT(d->_border, 0);
    d->resize(100, 600 - 200 + d->_border, 300, 200);
    layer.updateScrolls(false);
    EXPECT_FALSE(layer.hasVertBar());
    d->resize(100, d->y() + 1, 300, 200);
    layer.updateScrolls(false);
    EXPECT_TRUE(layer.hasVertBar()) << "one pixel more than the border does";
}

TEST_F(LayerTest, AClickOnTheVerticalTrackMovesWindowsAndEndsThePressWhenTheBarGoes)
{
    gui::Window* d = dialog(100, 500, 300, 300);
    layer.updateScrolls(false);
    ASSERT_TRUE(layer.hasVertBar());
    ASSERT_EQ(layer._vPos, 0);
    EXPECT_EQ(layer._vTotal, 800 - d->_border) << "the bottom border does not count";
    EXPECT_EQ(layer._vPage, 600);

    // A left press on the track below the slider, as the toolkit delivers it
    // to the pushed layer: a page down, as far as the total allows.
    Fl::e_x = Fl::e_x_root = layer.w() - 2;
    Fl::e_y = Fl::e_y_root = 560;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_state = FL_BUTTON1;
    Fl::belowmouse(&layer);
    Fl::pushed(&layer);
    EXPECT_TRUE(layer.topHandle(FL_PUSH));
    EXPECT_EQ(d->y(), 500 - (800 - d->_border - 600));
    EXPECT_EQ(d->x(), 100);
    EXPECT_FALSE(layer.hasVertBar());
    EXPECT_EQ(Fl::pushed(), nullptr) << "the press ended with its bar";
    Fl::e_state = 0;
    layer.topHandle(FL_RELEASE);
}

TEST_F(LayerTest, AGrownWindowTakesTheWindowsBackByTheOrigin)
{
    gui::Window* d = dialog(-50, -30, 300, 200);
    layer.updateScrolls(false);
    ASSERT_EQ(layer.scrollOriginX, -50);
    ASSERT_EQ(layer.scrollOriginY, -30);
    const int hTotal = layer._hTotal;

    layer.updateScrolls(true);
    EXPECT_EQ(d->x(), 0);
    EXPECT_EQ(d->y(), 0);
    EXPECT_EQ(layer._hTotal, hTotal) << "the bars wait for the next layout";
    EXPECT_EQ(layer.scrollOriginX, -50);

    // Too large to fit: the size change recomputes the bars as usual.
    d->resize(-50, 0, 1000, 200);
    layer.updateScrolls(true);
    EXPECT_EQ(d->x(), -50);
    EXPECT_EQ(layer.scrollOriginX, -50);
    EXPECT_TRUE(layer.hasHorzBar());
}

// Labels of fixed widths in a double group of a given width.
class DoubleGroupTest : public gui_test::ScreenWindowTest {
protected:
    DoubleGroupTest() : ScreenWindowTest(640, 480, NoFonts, "double-group") {}

    gui::Label* widget(int w, unsigned side)
    {
        auto* label = new gui::Label("", gui::ws120x20);
        label->resize(0, 0, w, 20);
        label->widgetAlign(side);
        group.add(label);
        return label;
    }
    std::string visibility() const
    {
        std::string shown;
        for (int i = 0; i < group.children(); ++i)
            shown += group.child(i)->visible() ? '1' : '0';
        return shown;
    }
    void layoutAt(int w)
    {
        group.resize(0, 400, w, 20);
        group.relayout();
        group.layout();
    }

    DoubleGroup group{nullptr, gui::ws320x240};
};

TEST_F(DoubleGroupTest, WidgetsGiveWayInTheirFitOrder)
{
    // Children a, b, c, d of 100, 50, 80, 40; the fit order is c, a, d, b.
    gui::Label* a = widget(100, gui::waLeft);
    gui::Label* b = widget(50, gui::waLeft);
    gui::Label* c = widget(80, gui::waRight);
    gui::Label* d = widget(40, gui::waRight);
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(c), static_cast<Fl_Widget*>(a), static_cast<Fl_Widget*>(d),
                         static_cast<Fl_Widget*>(b)})
        group.fitOrder.pushBack(w);
    const struct {
        int width;
        const char* shown; // a b c d
    } rows[] = {
        {270, "1111"}, {269, "1011"}, {220, "1011"}, {219, "1010"},
        {180, "1010"}, {179, "0010"}, {50, "0010"},  {270, "1111"},
    };
    for (const auto& row : rows) {
        layoutAt(row.width);
        EXPECT_EQ(visibility(), row.shown) << "width " << row.width;
    }
    // The visible ones are docked to their sides; of two right ones of one
    // rank the later stands further out.
    layoutAt(220);
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(d->x() + d->w(), 220);
    EXPECT_EQ(c->x() + c->w(), d->x());

    // A child outside the fit order is left as it is.
    gui::Label* e = widget(500, gui::waLeft);
    layoutAt(100);
    EXPECT_TRUE(e->visible());
}

// A child that counts the events it gets.
class EventCounter : public gui::Label {
public:
    using gui::Label::Label;
    int handle(int event) override
    {
        if (event == FL_PUSH)
            ++pushes;
        return event == FL_PUSH;
    }
    int pushes = 0;
};

TEST_F(DoubleGroupTest, OnlyEventsInsideReachTheChildren)
{
    group.resize(0, 400, 640, 20);
    auto* counter = new EventCounter("", gui::ws120x20);
    counter->resize(0, 400, 200, 20);
    group.add(counter);
    EXPECT_EQ(group.handle(FL_PUSH), 0) << "the ordinary dispatch never gives it an event";

    Fl::e_x = 10;
    Fl::e_y = 410;
    EXPECT_TRUE(group.topHandle(FL_PUSH));
    EXPECT_EQ(counter->pushes, 1);
    Fl::e_y = 399;
    EXPECT_FALSE(group.topHandle(FL_PUSH));
    EXPECT_EQ(counter->pushes, 1);
}

} // namespace
