#include "thinclient/gui/fltk/FL/Fl_Widget.H"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "recording_painter.h"
#include "support/assert_text.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "widget_test_support.h"

namespace {

using fltk_test::RecGroup;
using fltk_test::RecWidget;

class WidgetBaseTest : public fltk_test::WidgetTest {};

TEST_F(WidgetBaseTest, ConstructionSetsTheDocumentedDefaultsAndJoinsTheCurrentGroup)
{
    Fl_Group g(0, 0, 100, 100);
    RecWidget w(1, 2, 3, 4, "w");
    g.end();
    EXPECT_EQ(w.parent(), &g);
    EXPECT_EQ(g.children(), 1);
    EXPECT_EQ(w.flags(), 0x200u | 0x800000u | 0x2000000u | 0x4000000u);
    EXPECT_EQ(w.x(), 1);
    EXPECT_EQ(w.y(), 2);
    EXPECT_EQ(w.w(), 3);
    EXPECT_EQ(w.h(), 4);
    EXPECT_EQ(w.color(), 49u);
    EXPECT_EQ(w.selection_color(), 49u);
    EXPECT_EQ(w.when(), FL_WHEN_RELEASE);
    EXPECT_EQ(w.box(), FL_NO_BOX);
    EXPECT_EQ(w.type(), 0);
    EXPECT_EQ(w.labelsize(), FL_NORMAL_SIZE);
    EXPECT_EQ(w.labelfont(), 0);
    EXPECT_EQ(w.labelcolor(), 0u);
    EXPECT_EQ(w.align(), FL_ALIGN_CENTER);
    EXPECT_EQ(w.labeltype(), FL_NORMAL_LABEL);
    EXPECT_EQ(w.layoutFlags, 0x80);
    EXPECT_EQ(w.designW, -1);
    EXPECT_EQ(w.designH, -1);
    EXPECT_EQ(w.stateBits, 0);
    EXPECT_EQ(w.tooltip(), nullptr);
    EXPECT_EQ(w.callback(), Fl_Widget::default_callback);
    // A group labels above itself.
    EXPECT_EQ(g.align(), FL_ALIGN_TOP);

    // With no current group a widget has no parent.
    RecWidget alone(0, 0, 1, 1, "alone");
    EXPECT_EQ(alone.parent(), nullptr);
}

TEST_F(WidgetBaseTest, ResizeKeepsTheSizeConstraints)
{
    struct Case {
        int16_t minW, maxW, minH, maxH;
        int askW, askH;
        int w, h;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 50, 20, 50, 20},     // no limits
        {80, 60, 0, 0, 50, 20, 80, 20},   // the minimum wins over a smaller maximum
        {0, 60, 0, 15, 90, 40, 60, 15},   // maxima clamp
        {30, 0, 25, 0, 10, 5, 30, 25},    // minima raise
        {-5, -1, 0, 0, 7, 9, 7, 9},       // 0 and below mean no limit
        {10, 100, 10, 100, 40, 40, 40, 40},
    };
    for (const Case& c : cases) {
        RecWidget w(0, 0, 1, 1, "w");
        w.minW = c.minW;
        w.maxW = c.maxW;
        w.minH = c.minH;
        w.maxH = c.maxH;
        w.resize(0, 0, c.askW, c.askH);
        EXPECT_EQ(w.w(), c.w) << c.minW << " " << c.maxW << " " << c.askW;
        EXPECT_EQ(w.h(), c.h) << c.minH << " " << c.maxH << " " << c.askH;
        int a, b, d, e;
        w.get_size_constraints(a, b, d, e);
        EXPECT_EQ(a, c.minW);
        EXPECT_EQ(b, c.maxW);
        EXPECT_EQ(d, c.minH);
        EXPECT_EQ(e, c.maxH);
    }
}

TEST_F(WidgetBaseTest, ResizeMarksTheLayoutOfTheWidgetAndItsAncestors)
{
    Fl_Group outer(0, 0, 300, 300);
    Fl_Group inner(10, 10, 200, 200);
    RecWidget w(20, 20, 50, 20, "w");
    inner.end();
    outer.end();
    outer.layoutFlags = inner.layoutFlags = w.layoutFlags = 0;

    Fl::damage_ = 0;
    w.resize(20, 20, 50, 20);
    EXPECT_EQ(w.layoutFlags, 0);
    EXPECT_EQ(inner.layoutFlags, 0);
    EXPECT_EQ(Fl::damage_, 0);

    w.resize(25, 20, 50, 20);
    EXPECT_EQ(w.layoutFlags, 0x01);
    EXPECT_EQ(inner.layoutFlags, 0x90);
    EXPECT_EQ(outer.layoutFlags, 0x10);
    EXPECT_NE(Fl::damage_, 0);

    w.layoutFlags = 0;
    w.resize(25, 21, 51, 22);
    EXPECT_EQ(w.layoutFlags, 0x02 | 0x04 | 0x08);

    // Without a parent the widget itself is marked with the changed bits.
    RecWidget alone(0, 0, 10, 10, "alone");
    alone.layoutFlags = 0;
    alone.resize(0, 0, 10, 11);
    EXPECT_EQ(alone.layoutFlags, 0x08);
}

TEST_F(WidgetBaseTest, LayoutClearsTheFlagsAndDamageResizeReportsChanges)
{
    RecWidget w(0, 0, 10, 10, "w");
    w.layout();
    EXPECT_EQ(w.layoutFlags, 0);
    EXPECT_EQ(w.damage_resize(0, 0, 10, 10), 0);
    EXPECT_EQ(w.damage_resize(0, 0, 12, 10), 1);
    EXPECT_EQ(w.w(), 12);
    EXPECT_EQ(w.layoutFlags, 0x04);
}

TEST_F(WidgetBaseTest, HideAndShow)
{
    auto g = std::make_unique<RecGroup>(0, 0, 100, 100, "g", &log);
    auto* w = new RecWidget(10, 10, 20, 20, "w", &log);
    w->accepts = {FL_FOCUS};
    g->end();

    // Hidden inside a hidden group: only the bit.
    g->clear_visible();
    g->layoutFlags = 0;
    w->layoutFlags = 0;
    Fl::focus_ = w;
    w->hide();
    EXPECT_FALSE(w->visible());
    EXPECT_TRUE(log.lines.empty()) << log.joined();
    EXPECT_EQ(w->layoutFlags, 0);
    EXPECT_EQ(g->layoutFlags, 0);
    EXPECT_EQ(Fl::focus(), w);

    // Shown while the group is still hidden: only the bit again.
    w->show();
    EXPECT_TRUE(w->visible());
    EXPECT_TRUE(log.lines.empty()) << log.joined();

    g->set_visible();
    g->layoutFlags = 0x10 | 0x01;
    w->hide();
    EXPECT_EQ(log.joined(), "w:HIDE");
    EXPECT_EQ(w->layoutFlags, 0x80);
    EXPECT_EQ(g->layoutFlags, 0x80);
    // The focus was inside what was hidden.
    EXPECT_EQ(Fl::focus(), nullptr);

    log.clear();
    g->layoutFlags = 0x10;
    w->layoutFlags = 0;
    Fl::focus_ = w;
    w->show();
    // The focus widget inside is asked to take the focus again.
    EXPECT_EQ(log.joined(), "w:SHOW w:FOCUS");
    EXPECT_EQ(w->layoutFlags, 0x80);
    EXPECT_EQ(g->layoutFlags, 0x80);
}

TEST_F(WidgetBaseTest, ActivateAndDeactivate)
{
    auto g = std::make_unique<RecGroup>(0, 0, 100, 100, "g", &log);
    auto* w = new RecWidget(10, 10, 20, 20, "w", &log);
    g->end();

    Fl::focus_ = w;
    w->deactivate();
    EXPECT_FALSE(w->active());
    EXPECT_EQ(log.joined(), "w:DEACTIVATE");
    EXPECT_EQ(Fl::focus(), nullptr);

    log.clear();
    w->activate();
    EXPECT_EQ(log.joined(), "w:ACTIVATE");

    // Inside an inactive group only the bits change.
    log.clear();
    g->clear_active();
    w->deactivate();
    w->activate();
    EXPECT_TRUE(log.lines.empty()) << log.joined();
    EXPECT_TRUE(w->active());
    EXPECT_FALSE(w->active_r());
}

TEST_F(WidgetBaseTest, RecursiveStateQueries)
{
    Fl_Group g(0, 0, 100, 100);
    RecWidget w(0, 0, 10, 10, "w");
    g.end();
    EXPECT_TRUE(w.visible_r());
    EXPECT_TRUE(w.active_r());
    EXPECT_TRUE(w.takesevents_r());
    EXPECT_TRUE(w.canTakesKeyEvents());

    g.set_output();
    // Output on an ancestor stops events but not the keyboard.
    EXPECT_FALSE(w.takesevents_r());
    EXPECT_TRUE(w.canTakesKeyEvents());
    g.clear_output();

    w.set_output();
    EXPECT_FALSE(w.canTakesKeyEvents());
    w.clear_output();

    g.clear_active();
    EXPECT_FALSE(w.active_r());
    EXPECT_FALSE(w.canTakesKeyEvents());
    g.set_active();

    g.clear_visible();
    EXPECT_FALSE(w.visible_r());
    EXPECT_FALSE(w.canTakesKeyEvents());
    g.set_visible();

    EXPECT_TRUE(g.contains(&w));
    EXPECT_TRUE(w.contains(&w));
    EXPECT_FALSE(w.contains(&g));
    EXPECT_FALSE(w.contains(nullptr));
    EXPECT_TRUE(w.inside(&g));
}

TEST_F(WidgetBaseTest, TakeFocus)
{
    Fl_Group g(0, 0, 100, 100);
    RecWidget w(0, 0, 10, 10, "w", &log);
    g.end();
    w.accepts = {FL_FOCUS};

    // Not a tab stop: Tab passes it by, a click does not.
    w.tab_stop(false);
    EXPECT_EQ(w.flags() & 0x800000u, 0u);
    Fl::e_keysym = FL_Tab;
    EXPECT_EQ(w.take_focus(), 0);
    EXPECT_TRUE(log.lines.empty());
    Fl::e_keysym = FL_Button + 1;
    EXPECT_EQ(w.take_focus(), 1);
    EXPECT_EQ(Fl::focus(), &w);
    EXPECT_EQ(log.joined(), "w:FOCUS");

    Fl::focus_ = nullptr;
    w.tab_stop(true);
    Fl::e_keysym = FL_Tab;
    EXPECT_EQ(w.take_focus(), 1);

    struct Case {
        const char* what;
        std::function<void(RecWidget&)> set;
    };
    const Case refusals[] = {
        {"inactive", [](RecWidget& r) { r.clear_active(); }},
        {"invisible", [](RecWidget& r) { r.clear_visible(); }},
        {"output", [](RecWidget& r) { r.set_output(); }},
        {"no visible focus", [](RecWidget& r) { r.clear_visible_focus(); }},
        {"handler refuses", [](RecWidget& r) { r.accepts.clear(); }},
    };
    for (const Case& c : refusals) {
        RecWidget r(0, 0, 10, 10, "r");
        r.accepts = {FL_FOCUS};
        c.set(r);
        Fl::focus_ = nullptr;
        EXPECT_EQ(r.take_focus(), 0) << c.what;
        EXPECT_EQ(Fl::focus(), nullptr) << c.what;
    }
}

TEST_F(WidgetBaseTest, TakeFocusKeepsAFocusTheHandlerMovedInside)
{
    // A group's FL_FOCUS hands the focus to a child: the group reports
    // success and the child keeps the focus.
    RecGroup host(0, 0, 100, 100, "host", &log);
    RecWidget inner(0, 0, 10, 10, "inner", &log);
    host.end();
    inner.accepts = {FL_FOCUS};
    EXPECT_EQ(host.take_focus(), 1);
    EXPECT_EQ(Fl::focus(), &inner);
    EXPECT_EQ(log.joined(), "host:FOCUS inner:FOCUS");
}

TEST_F(WidgetBaseTest, LabelsAndTooltipsOwnTheirCopies)
{
    RecWidget w(0, 0, 10, 10, "w");
    char text[] = "caption";
    w.copy_label(text);
    EXPECT_NE(w.label(), text);
    EXPECT_STREQ(w.label(), "caption");
    EXPECT_TRUE(w.flags() & Fl_Widget::COPIED_LABEL);

    // The same private copy again changes nothing.
    const char* copy = w.label();
    w.copy_label(copy);
    EXPECT_EQ(w.label(), copy);
    w.label(copy);
    EXPECT_EQ(w.label(), copy);
    EXPECT_TRUE(w.flags() & Fl_Widget::COPIED_LABEL);

    w.label("static");
    EXPECT_STREQ(w.label(), "static");
    EXPECT_FALSE(w.flags() & Fl_Widget::COPIED_LABEL);

    w.copy_label("again");
    w.copy_label(nullptr);
    EXPECT_EQ(w.label(), nullptr);
    EXPECT_FALSE(w.flags() & Fl_Widget::COPIED_LABEL);

    w.copy_tooltip("tip");
    EXPECT_STREQ(w.tooltip(), "tip");
    EXPECT_TRUE(w.flags() & 0x20000u);
    // Copying the current copy must not read freed memory.
    w.copy_tooltip(w.tooltip());
    EXPECT_STREQ(w.tooltip(), "tip");
    w.tooltip("plain");
    EXPECT_STREQ(w.tooltip(), "plain");
    EXPECT_FALSE(w.flags() & 0x20000u);
    w.copy_tooltip("x");
    w.copy_tooltip(nullptr);
    EXPECT_EQ(w.tooltip(), nullptr);
    EXPECT_FALSE(w.flags() & 0x20000u);
    // Destroying the widget frees what it still owns (checked by the sanitizers).
    w.copy_label("owned");
    w.copy_tooltip("owned");
}

TEST_F(WidgetBaseTest, RedrawLabelAloneDamagesNothing)
{
    Fl_Window win(0, 0, 100, 100);
    RecWidget w(0, 0, 10, 10, "w");
    win.end();
    win.show();
    win.clear_damage();
    w.clear_damage();
    Fl::damage_ = 0;
    w.redraw_label();
    EXPECT_EQ(w.damage(), 0);
    EXPECT_EQ(win.damage(), 0);
    EXPECT_EQ(Fl::damage_, 0);
}

void deleteSelf(Fl_Widget* w, void*)
{
    delete w;
}

void countCall(Fl_Widget*, void* data)
{
    ++*static_cast<int*>(data);
}

TEST_F(WidgetBaseTest, DoCallback)
{
    bool destroyed = false;
    auto* w = new RecWidget(0, 0, 10, 10, "w");
    w->destroyedFlag = &destroyed;
    w->callback(deleteSelf);
    w->set_changed();
    // Nothing may touch the widget after its callback deleted it (the
    // sanitizer run would report it).
    w->do_callback();
    EXPECT_TRUE(destroyed);

    RecWidget v(0, 0, 10, 10, "v");
    int calls = 0;
    v.callback(countCall, &calls);
    v.set_changed();
    v.do_callback();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(v.changed());

    // The default callback leaves the changed bit for the reader of the queue.
    v.callback(Fl_Widget::default_callback);
    v.set_changed();
    v.do_callback();
    EXPECT_TRUE(v.changed());
    EXPECT_EQ(Fl::readqueue(), &v);

    v.callback(static_cast<Fl_Callback*>(nullptr));
    v.set_changed();
    v.do_callback();
    EXPECT_TRUE(v.changed());
}

TEST_F(WidgetBaseTest, DefaultCallbackQueueKeepsTheLastTwenty)
{
    std::vector<std::unique_ptr<RecWidget>> widgets;
    for (int i = 0; i < 21; ++i)
        widgets.push_back(std::make_unique<RecWidget>(0, 0, 1, 1, "q"));
    for (auto& w : widgets)
        Fl_Widget::default_callback(w.get(), nullptr);
    for (int i = 1; i < 21; ++i)
        EXPECT_EQ(Fl::readqueue(), widgets[size_t(i)].get()) << i;
    EXPECT_EQ(Fl::readqueue(), nullptr);

    // A destroyed widget leaves the queue; the others keep their order.
    Fl_Widget::default_callback(widgets[0].get(), nullptr);
    Fl_Widget::default_callback(widgets[1].get(), nullptr);
    Fl_Widget::default_callback(widgets[0].get(), nullptr);
    Fl_Widget::default_callback(widgets[2].get(), nullptr);
    widgets[0].reset();
    EXPECT_EQ(Fl::readqueue(), widgets[1].get());
    EXPECT_EQ(Fl::readqueue(), widgets[2].get());
    EXPECT_EQ(Fl::readqueue(), nullptr);
}

TEST_F(WidgetBaseTest, SavedFocusList)
{
    EXPECT_EQ(vuro_test::assertText([] { Fl_Widget::add_saved_focus_list(nullptr, nullptr); }), "ASSERT: owner");

    auto g = std::make_unique<Fl_Group>(0, 0, 100, 100);
    auto* a = new RecWidget(0, 0, 10, 10, "a");
    auto* b = new RecWidget(0, 0, 10, 10, "b");
    g->end();
    auto h = std::make_unique<Fl_Group>(0, 0, 100, 100);
    h->end();

    g->setSavedFocus(a);
    h->setSavedFocus(a);
    EXPECT_EQ(g->savedFocusWidget(), a);
    g->setSavedFocus(b);
    EXPECT_EQ(g->savedFocusWidget(), b);
    h->setSavedFocus(b);

    // Destroying b clears it in every group that remembered it.
    delete b;
    EXPECT_EQ(g->savedFocusWidget(), nullptr);
    EXPECT_EQ(h->savedFocusWidget(), nullptr);

    g->setSavedFocus(a);
    Fl_Widget::add_saved_focus_list(g.get(), nullptr);
    // The pair went: destroying a later leaves the group's field alone.
    g->setSavedFocus(nullptr);
    Fl_Widget::dispose_saved_focus(nullptr, true);
    Fl_Widget::dispose_saved_focus(nullptr, false);

    // A destroyed owner drops its pair, so a later destruction of the
    // remembered widget touches no freed group.
    h->setSavedFocus(a);
    h.reset();
    delete a;
}

TEST_F(WidgetBaseTest, WindowQueries)
{
    Fl_Window outer(0, 0, 400, 300);
    Fl_Group g(10, 10, 300, 200);
    Fl_Window inner(50, 40, 100, 100);
    RecWidget w(5, 6, 10, 10, "w");
    inner.end();
    g.end();
    outer.end();

    EXPECT_EQ(w.window(), &inner);
    EXPECT_EQ(inner.window(), &outer);
    EXPECT_EQ(outer.window(), nullptr);
    EXPECT_EQ(w.top_window(), &outer);
    EXPECT_EQ(g.top_window(), &outer);
    int dx = 0, dy = 0;
    EXPECT_EQ(w.top_window_offset(dx, dy), &outer);
    EXPECT_EQ(dx, 55);
    EXPECT_EQ(dy, 46);
    RecWidget loose(0, 0, 1, 1, "loose");
    EXPECT_EQ(loose.top_window(), nullptr);
}

TEST_F(WidgetBaseTest, DestroyingAWidgetClearsEveryReferenceToIt)
{
    auto g = std::make_unique<Fl_Group>(0, 0, 100, 100);
    auto* w = new RecWidget(0, 0, 10, 10, "w");
    g->end();
    Fl_Widget* watched = w;
    Fl::watch_widget_pointer(watched);
    Fl::focus_ = w;
    Fl::pushed_ = w;
    Fl::belowmouse_ = w;
    fl_oldfocus = w;
    delete w;
    EXPECT_EQ(watched, nullptr);
    EXPECT_EQ(g->children(), 0);
    EXPECT_EQ(Fl::focus(), nullptr);
    EXPECT_EQ(Fl::pushed(), nullptr);
    EXPECT_EQ(Fl::belowmouse(), nullptr);
    EXPECT_EQ(fl_oldfocus, nullptr);
    Fl::release_widget_pointer(watched);
}

TEST_F(WidgetBaseTest, TabStopAndDrawOutsideFlags)
{
    RecWidget w(0, 0, 10, 10, "w");
    EXPECT_TRUE(w.tab_stop());
    w.tab_stop(false);
    EXPECT_FALSE(w.tab_stop());
    // Reserved for the widget framework: the toolkit leaves it alone.
    w.set_flag(Fl_Widget::FRAMEWORK_RESERVED);
    w.tab_stop(true);
    w.hide();
    w.show();
    EXPECT_TRUE(w.flags() & 0x400000u);
}

TEST_F(WidgetBaseTest, FocusFrameDotsEveryOtherPointAroundTheInterior)
{
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope{&painter};
    RecWidget w(0, 0, 10, 10, "w");
    w.color(FL_BLACK);

    w.draw_focus(FL_FLAT_BOX, 10, 20, 6, 5);
    const std::vector<std::string> flat = {"point 10 20", "point 12 20", "point 14 20", "point 14 22",
                                           "point 13 23", "point 11 23", "point 10 22"};
    EXPECT_EQ(painter.calls, flat);
    // Readable on the widget's colour.
    EXPECT_EQ(fl_graphics_driver->color(), 0xFFFFFF00u);

    // Sunken boxes move the frame one pixel right and down, inside the margins.
    painter.calls.clear();
    w.draw_focus(FL_DOWN_BOX, 0, 0, 10, 10);
    ASSERT_FALSE(painter.calls.empty());
    EXPECT_EQ(painter.calls.front(), "point 3 3");
    EXPECT_EQ(painter.calls.size(), 8u);

    painter.calls.clear();
    Fl::option(Fl::OPTION_VISIBLE_FOCUS, false);
    w.draw_focus(FL_FLAT_BOX, 10, 20, 6, 5);
    EXPECT_TRUE(painter.calls.empty());
}

TEST_F(WidgetBaseTest, DragImageDrawsShiftedAndTranslucentAndRestores)
{
    RecWidget w(10, 20, 30, 40, "w");
    int seenX = 0, seenY = 0, seenAlpha = 0;
    w.onDraw = [&] {
        seenX = w.x();
        seenY = w.y();
        seenAlpha = fl_global_alpha;
    };
    fl_global_alpha = 255;
    w.clear_damage();
    w.draw_dragging(5, -3, 100);
    EXPECT_EQ(seenX, 15);
    EXPECT_EQ(seenY, 17);
    EXPECT_EQ(seenAlpha, 100);
    EXPECT_EQ(w.x(), 10);
    EXPECT_EQ(w.y(), 20);
    EXPECT_EQ(fl_global_alpha, 255);
    EXPECT_EQ(w.damage() & FL_DAMAGE_ALL, FL_DAMAGE_ALL);

    w.onDraw = [] { throw std::runtime_error("draw failed"); };
    EXPECT_THROW(w.draw_dragging(1, 1, 50), std::runtime_error);
    EXPECT_EQ(w.x(), 10);
    EXPECT_EQ(w.y(), 20);
    EXPECT_EQ(fl_global_alpha, 255);
}

} // namespace
