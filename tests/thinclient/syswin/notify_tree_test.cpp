// The notification window inside a headless application window of 800 x 600:
// the tree's lines and rows, expanding and collapsing, execute, read, delete,
// search, postponing by the menu's intervals, the history window, the status
// and reception lines, and the centre opening, hiding and rebuilding it.
#include "thinclient/syswin/notify_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "support/fake_clock.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/grid/gui_calendar_window.h"
#include "thinclient/syswin/alerts.h"
#include "widgets_test_support.h"

namespace syswin_test {
namespace {

using gui::NotifyPanel;
using gui::NotifyWindow;
using notify::NotifyView;
using Bytes = std::string;

Bytes item(uint8_t tag, const Bytes& value)
{
    return Bytes{char(tag), char(uint8_t(value.size()))} + value;
}

Bytes dbl(double v)
{
    Bytes out(8, '\0');
    std::memcpy(out.data(), &v, 8);
    return out;
}

Bytes note(const char* id, const Bytes& extra = {})
{
    return item(5, item(1, "") + item(2, id) + item(3, std::string("text ") + id) + extra);
}

std::string str(const adt::LongString& s)
{
    return std::string(s.c_str(), size_t(s.Length()));
}

class NotifyTreeTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        _saved[0] = fl_viewport_w;
        _saved[1] = fl_viewport_h;
        fl_viewport_w = 800;
        fl_viewport_h = 600;
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        clock = std::make_unique<vuro_test::FakeClock>();
        clock->setLocal(2024, 1, 15, 23, 30, 10);
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        root->end();
        root->show();
        gui::installSyswinServices();
        // Topic 1: a, b; topic 2: c postponed by an hour.
        push(item(1, dbl(1)) + item(2, "One") + note("a") + note("b") + item(1, dbl(2)) + item(2, "Two") +
             note("c", item(10, dbl(adt::CurrentDateTime() + 1.0 / 24))));
    }
    void TearDown() override
    {
        NotifyView::resetForTests();
        Fl::check();
        while (gui::modal_window())
            gui::modal_window()->modalResult(2);
        root.reset();
        gui::modal_window(nullptr);
        clock.reset();
        fonts.reset();
        fl_viewport_w = _saved[0];
        fl_viewport_h = _saved[1];
        WidgetsTest::TearDown();
    }
    void push(const Bytes& b)
    {
        adt::MemoryBuffer m;
        m.Assign(b.data(), b.size());
        NotifyView::instance().showNotifyIcon(m);
    }
    NotifyWindow& open()
    {
        NotifyView::instance().showWindow();
        return *NotifyView::instance().window();
    }
    // Each visible row as "level:text".
    static std::vector<std::string> rows(NotifyPanel& p)
    {
        std::vector<std::string> out;
        for (int r = 0; r < p.rowCount(); ++r) {
            const gui::NotifyLine& l = p.lines()[size_t(p.idxByRow(r))];
            out.push_back(std::to_string(l._level) + ":" + str(l._notify ? l._notify->_text : l._topic->_caption));
        }
        return out;
    }

    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<vuro_test::FakeClock> clock;

private:
    int _saved[2] = {};
};

TEST_F(NotifyTreeTest, TheWindowOpensHidesAndIsRebuiltInItsPlace)
{
    NotifyWindow& w = open();
    EXPECT_EQ(str(w.title()), "Оповещения");
    EXPECT_EQ(w.w(), 800 * 5 / 16);
    EXPECT_EQ(w.h(), 600 * 2 / 3);
    EXPECT_EQ(w.x(), 800 - 250 - 2);
    EXPECT_EQ(w.y(), (600 - 400) / 3);
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(std::string(w.statusLabel().label()), "Тем: 2\tОповещений: 3/3");
    w.resize(100, 50, 300, 350);
    NotifyView::instance().showWindow();
    EXPECT_FALSE(w.visible());
    NotifyWindow& again = open();
    EXPECT_TRUE(again.visible());
    EXPECT_EQ(again.x(), 100);
    EXPECT_EQ(again.y(), 50);
    EXPECT_EQ(again.w(), 300);
    EXPECT_EQ(again.h(), 350);
}

TEST_F(NotifyTreeTest, LinesRowsAndPostponedNotifications)
{
    NotifyPanel& p = open().panel();
    EXPECT_EQ(rows(p), (std::vector<std::string>{"1:One", "2:text a", "2:text b", "1:Two"}));
    const gui::NotifyLine& two = p.lines()[3];
    EXPECT_EQ(two._childCount, 0) << "its only notification is postponed";
    EXPECT_FALSE(two._hasChildren);
    EXPECT_TRUE(two._isLast);
    EXPECT_TRUE(p.lines()[2]._isLast);
    EXPECT_EQ(p.idxByRow(4), -1);
    EXPECT_EQ(p.idxByRow(-1), -1);

    p.toggleShowPostponedNotifications();
    p.updateColRows();
    EXPECT_EQ(rows(p), (std::vector<std::string>{"1:One", "2:text a", "2:text b", "1:Two", "2:text c"}));

    // Left on a topic collapses it and keeps the row number.
    p.changeRow(0, 0);
    p.handle_key(FL_Left);
    EXPECT_EQ(rows(p), (std::vector<std::string>{"1:One", "1:Two", "2:text c"}));
    EXPECT_FALSE(p.isParentExpanded(1));
    EXPECT_EQ(p.row(), 0);
    p.handle_key(FL_Right);
    EXPECT_EQ(p.rowCount(), 5);

    // Collapsing the topic of the current notification with keepCurrent
    // makes the topic current.
    p.changeRow(2, 0);
    const_cast<gui::NotifyLine&>(p.lines()[0])._expanded = false;
    p.changeExpand(true);
    EXPECT_EQ(p.row(), 0);
    EXPECT_TRUE(p.isCurrentTopic());
}

TEST_F(NotifyTreeTest, ExecuteReadAndTheReceptionLine)
{
    static double executed;
    executed = 0;
    static const gui::NotifyExecuteServices services{.executeNode = [](double id, int) { executed = id; }};
    gui::installNotifyExecuteServices(&services);
    NotifyWindow& w = open();
    NotifyPanel& p = w.panel();
    p.changeRow(1, 0);
    EXPECT_TRUE(w.timeLine().visible());
    EXPECT_EQ(std::string(w.timeLabel().label()), "Получено: сегодня в 23:30");
    p.executeRow();
    EXPECT_TRUE(p.isCurrentNotificationReaded());
    EXPECT_EQ(executed, 0) << "no node";
    EXPECT_EQ(std::string(w.statusLabel().label()), "Тем: 2\tОповещений: 2/3");

    // A notification with a node and no activation name opens the node.
    p.getCurrentNotification()->_nodeId = 42;
    p.executeRow();
    EXPECT_EQ(executed, 42);
    EXPECT_EQ(w.modalResult(), 8);
    EXPECT_TRUE(w.visible()) << "shown without modality, the window stays";

    p.changeRow(0, 0);
    EXPECT_FALSE(w.timeLine().visible()) << "a topic has no reception time";
    p.readRow();
    gui::installNotifyExecuteServices(nullptr);
}

TEST_F(NotifyTreeTest, DeletingKeepsTheRowOrTakesTheLast)
{
    NotifyPanel& p = open().panel();
    p.changeRow(3, 0);
    p.deleteRow();
    EXPECT_EQ(rows(p), (std::vector<std::string>{"1:One", "2:text a", "2:text b"}));
    EXPECT_EQ(p.row(), 2) << "the new last row";
    p.changeRow(1, 0);
    p.deleteRow();
    EXPECT_EQ(rows(p), (std::vector<std::string>{"1:One", "2:text b"}));
    EXPECT_EQ(p.row(), 1);
    p.changeRow(0, 0);
    p.deleteRow();
    EXPECT_EQ(p.rowCount(), 0);
    EXPECT_EQ(p.row(), 0);
    EXPECT_EQ(NotifyView::instance().topics().count(), 0u);
}

TEST_F(NotifyTreeTest, TypingSearchesOnFromTheRowFound)
{
    push(item(1, dbl(1)) + item(2, "One") + item(5, item(1, "") + item(2, "z") + item(3, "Abc")));
    NotifyPanel& p = open().panel();
    p.changeRow(0, 0);
    p.searchTextChange("b", 1);
    EXPECT_EQ(p.row(), 2) << "text b";
    EXPECT_EQ(str(p.searchTextValue()), "b");
    p.searchTextChange("c", 1);
    EXPECT_EQ(p.row(), 3) << "Abc holds bc, ignoring case";
    EXPECT_EQ(str(p.searchTextValue()), "bc");
    p.searchTextChange("q", 1);
    EXPECT_EQ(str(p.searchTextValue()), "bc") << "no match keeps the text";
    p.changeRow(0, 0);
    p.searchTextChange("t", 1);
    EXPECT_EQ(str(p.searchTextValue()), "t") << "moving the selection starts anew";
    EXPECT_EQ(p.row(), 1);

    // F3 at the end of the rows: not found, the text is forgotten.
    p.changeRow(4, 0);
    p.checkSearchText(false);
    EXPECT_EQ(str(p.searchTextValue()), "");
    ASSERT_NE(gui::modal_window(), nullptr);
    gui::modal_window()->modalResult(1);
}

TEST_F(NotifyTreeTest, PostponingByAnHourCrossesMidnight)
{
    NotifyWindow& w = open();
    NotifyPanel& p = w.panel();
    p.changeRow(1, 0);
    adt::SharedPtr<notify::Notify> a = p.getCurrentNotification();
    a->_state = notify::nsRead;
    w.postponeByChoice(10);
    EXPECT_EQ(a->_state, notify::nsPostponed);
    adt::TimeInfo t;
    adt::DateTime(a->_postponedTo).Decode(&t);
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
              (std::vector<int>{2024, 1, 16, 0, 30, 10}));
    EXPECT_EQ(rows(p), (std::vector<std::string>{"1:One", "2:text b", "1:Two"})) << "it drops out of the tree";
    EXPECT_EQ(p.row(), 0);
    w.postponeByChoice(7);
    EXPECT_EQ(p.row(), 0) << "a topic row: nothing to postpone";
}

TEST_F(NotifyTreeTest, HistoryShowsEarlierVersionsThenTheNotification)
{
    for (const char* v : {"v1", "v2", "v3"})
        push(item(1, dbl(1)) + item(2, "One") + item(5, item(1, "") + item(2, "a") + item(3, v)));
    NotifyPanel& p = open().panel();
    p.changeRow(1, 0);
    p.historyRow();
    ASSERT_NE(p.historyWnd(), nullptr);
    gui::NotifyHistoryPanel& h = p.historyWnd()->panel();
    ASSERT_EQ(h.rowCount(), 4);
    EXPECT_EQ(str(h.entry(0)->_text), "text a");
    EXPECT_EQ(str(h.entry(2)->_text), "v2");
    EXPECT_EQ(h.entry(3), p.getCurrentNotification().get());
    EXPECT_EQ(h.entry(4), nullptr);
    p.historyWnd()->modalResult(2);

    p.changeRow(2, 0);
    p.historyRow();
    auto* box = gui::modal_window();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(str(box->title()), "Оповещения пользователя");
    box->modalResult(1);
}

TEST_F(NotifyTreeTest, ContextMenuStatesAndChoices)
{
    NotifyPanel& p = open().panel();
    auto enabled = [&](int id) {
        for (gui::MenuItem* m = p.menu().items(); m && !m->is_end(); ++m)
            if (m->id == id)
                return m->enabled();
        ADD_FAILURE() << "no item " << id;
        return false;
    };
    p.changeRow(1, 0);
    p.getCurrentNotification()->_state = notify::nsRead;
    p.menu().popupAsync(10, 10);
    ASSERT_NE(p.menu().items(), nullptr);
    EXPECT_TRUE(enabled(1));
    EXPECT_TRUE(enabled(3));
    EXPECT_TRUE(enabled(4));
    EXPECT_FALSE(enabled(6)) << "already read";
    if (gui::modal_window())
        gui::modal_window()->modalResult(2);

    p.changeRow(0, 0);
    p.menu().popupAsync(10, 10);
    EXPECT_FALSE(enabled(1)) << "a topic";
    EXPECT_TRUE(enabled(2));
    EXPECT_FALSE(enabled(6));
    if (gui::modal_window())
        gui::modal_window()->modalResult(2);

    // Show postponed from the menu rebuilds the tree; "1 мин" postpones.
    p.menuChoice(5);
    EXPECT_EQ(p.rowCount(), 5);
    p.changeRow(2, 0);
    adt::SharedPtr<notify::Notify> b = p.getCurrentNotification();
    p.menuChoice(7);
    EXPECT_EQ(b->_state, notify::nsPostponed);
    adt::TimeInfo t;
    adt::DateTime(b->_postponedTo).Decode(&t);
    EXPECT_EQ((std::vector<int>{t.day, t.hour, t.minute, t.second}), (std::vector<int>{15, 23, 31, 10}));
}

TEST_F(NotifyTreeTest, AClickOnTheExpanderCollapsesTheTopic)
{
    NotifyWindow& w = open();
    NotifyPanel& p = w.panel();
    w.layout();
    p.changeRow(2, 0);
    int cx, cy, cw, ch;
    ASSERT_TRUE(p.cellRect(0, 0, cx, cy, cw, ch));
    // The 14 x 14 square of a topic line (level 1) starts at cx + 1.
    Fl::e_x = cx + 1 + 20;
    Fl::e_y = cy + (20 - 11) / 2 - 1 + 5;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    EXPECT_EQ(p.handle_mouse(FL_PUSH), 0) << "beside the square";
    Fl::e_x = cx + 1 + 5;
    EXPECT_EQ(p.handle_mouse(FL_PUSH), 1);
    EXPECT_EQ(rows(p), (std::vector<std::string>{"1:One", "1:Two"}));
    EXPECT_EQ(p.row(), 0) << "the topic of the current notification becomes current";
    EXPECT_EQ(p.handle_mouse(FL_PUSH), 1);
    EXPECT_EQ(p.rowCount(), 4);
}

// A left click through the toolkit's event dispatch at the centre of w.
int click(Fl_Window& root, Fl_Widget& w)
{
    int handled = 0;
    for (int event : {FL_PUSH, FL_RELEASE}) {
        Fl::e_x = Fl::e_x_root = w.x() + w.w() / 2;
        Fl::e_y = Fl::e_y_root = w.y() + w.h() / 2;
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        Fl::e_state = event == FL_PUSH ? FL_BUTTON1 : 0;
        Fl::e_clicks = 0;
        handled |= Fl::handle(event, &root);
    }
    return handled;
}

TEST_F(NotifyTreeTest, ToolbarButtonsFollowTheCurrentRowAndAct)
{
    NotifyWindow& w = open();
    NotifyPanel& p = w.panel();
    w.layout();
    gui::Toolbar& bar = w.toolbar();
    ASSERT_EQ(bar.children(), 1);
    auto* item = dynamic_cast<gui::ToolbarItem*>(bar.child(0));
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->label(), "Общие");
    std::vector<std::string> buttons;
    for (int i = 0; i < item->children(); ++i) {
        auto* b = dynamic_cast<gui::ToolbarButton*>(item->child(i));
        ASSERT_NE(b, nullptr);
        buttons.push_back(std::to_string(b->command()) + ":" + b->tooltip() +
                          (b->separator() ? ":sep" : ""));
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"1:Выполнить (F9)", "2:Удалить оповещение (Del)",
                                                 "4:Отложить оповещение:sep",
                                                 "5:Показать/скрыть отложенные оповещения",
                                                 "3:История оповещения:sep"}));
    EXPECT_GE(p.y(), bar.y() + bar.h()) << "the tree lies below the toolbar";
    EXPECT_GT(bar.h(), 0);

    // A topic is current: only Delete and Show postponed work.
    ASSERT_TRUE(p.isCurrentTopic());
    EXPECT_FALSE(w.executeBtn()->enabled());
    EXPECT_FALSE(w.historyBtn()->enabled());
    EXPECT_FALSE(w.postponeBtn()->enabled());
    EXPECT_TRUE(w.deleteBtn()->enabled());
    EXPECT_TRUE(w.showPostponedBtn()->enabled());
    click(*root, *w.executeBtn());
    EXPECT_EQ(rows(p), (std::vector<std::string>{"1:One", "2:text a", "2:text b", "1:Two"})) << "nothing done";

    p.changeRow(1, 0);
    EXPECT_TRUE(w.executeBtn()->enabled());
    EXPECT_TRUE(w.postponeBtn()->enabled());
    EXPECT_TRUE(w.historyBtn()->enabled());

    // Execute marks the current notification read.
    adt::SharedPtr<notify::Notify> a = p.getCurrentNotification();
    click(*root, *w.executeBtn());
    EXPECT_EQ(a->_state, notify::nsRead);

    // Show postponed lists the postponed one and stays pushed while it does.
    click(*root, *w.showPostponedBtn());
    EXPECT_TRUE(p.getShowPostponedNotifications());
    EXPECT_TRUE(w.showPostponedBtn()->down());
    EXPECT_EQ(p.rowCount(), 5);
    click(*root, *w.showPostponedBtn());
    EXPECT_FALSE(w.showPostponedBtn()->down());
    EXPECT_EQ(p.rowCount(), 4);

    // Delete removes the current notification.
    p.changeRow(2, 0);
    click(*root, *w.deleteBtn());
    EXPECT_EQ(rows(p), (std::vector<std::string>{"1:One", "2:text a", "1:Two"}));
}

TEST_F(NotifyTreeTest, ThePostponeButtonOpensTheIntervalsBelowIt)
{
    NotifyWindow& w = open();
    NotifyPanel& p = w.panel();
    w.layout();
    p.changeRow(1, 0);
    adt::SharedPtr<notify::Notify> a = p.getCurrentNotification();
    a->_state = notify::nsRead;
    click(*root, *w.postponeBtn());
    gui::PopupMenu& menu = w.postponeMenu();
    ASSERT_NE(menu.window(), nullptr) << "the menu is open";
    std::vector<std::string> captions;
    for (gui::MenuItem* m = menu.items(); m && !m->is_end(); ++m)
        captions.push_back(m->isSeparator() ? "-" : m->caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"1 мин", "10 мин", "30 мин", "1 час", "-", "Установить вручную"}));
    const core::Rect& anchor = menu.window()->popupRect();
    EXPECT_EQ(anchor.left, w.postponeBtn()->x());
    EXPECT_EQ(anchor.top, w.postponeBtn()->y() + w.postponeBtn()->h());

    // "1 час" at 23:30 postpones a read notification to 00:30 of the next day.
    gui::MenuItem* hour = menu.items() + 3;
    menu._afterPopupSignal.data = hour;
    menu._afterPopupSignal.call(&menu);
    EXPECT_EQ(a->_state, notify::nsPostponed);
    adt::TimeInfo t;
    adt::DateTime(a->_postponedTo).Decode(&t);
    EXPECT_EQ((std::vector<int>{t.day, t.hour, t.minute}), (std::vector<int>{16, 0, 30}));
    EXPECT_EQ(rows(p), (std::vector<std::string>{"1:One", "2:text b", "1:Two"}));
}

TEST_F(NotifyTreeTest, TheManualTimeIsTakenOnlyWhenLaterThanNow)
{
    NotifyWindow& w = open();
    NotifyPanel& p = w.panel();
    p.changeRow(1, 0);
    adt::SharedPtr<notify::Notify> a = p.getCurrentNotification();
    auto openManual = [&]() -> gui::NotifyAdjustTimeWindow& {
        p.menuChoice(11);
        auto* m = dynamic_cast<gui::NotifyAdjustTimeWindow*>(gui::modal_window());
        EXPECT_NE(m, nullptr);
        EXPECT_EQ(m, w.adjustTimeWnd());
        return *m;
    };
    auto type = [](gui::NotifyAdjustTimeWindow& m, const char* text) {
        gui::Input& in = m.inputGroup().input;
        in.replace(0, in.size(), text, int(std::strlen(text)));
    };

    gui::NotifyAdjustTimeWindow& m = openManual();
    EXPECT_EQ(str(m.title()), "Установка вручную");
    EXPECT_STREQ(m.inputGroup().input.value(), "15.01.2024 23:30:10") << "now, in day.month.year h:m:s";
    EXPECT_EQ(double(m.getCurrentTime()), double(adt::CurrentDateTime()));
    type(m, "16.01.2024 08:05:00");
    m.layout();
    click(*root, m.okButton());
    EXPECT_EQ(gui::modal_window(), nullptr);
    ASSERT_EQ(a->_state, notify::nsPostponed);
    adt::TimeInfo t;
    adt::DateTime(a->_postponedTo).Decode(&t);
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
              (std::vector<int>{2024, 1, 16, 8, 5, 0}));

    // A past time and unreadable text postpone nothing and say why.
    p.changeRow(1, 0);
    adt::SharedPtr<notify::Notify> b = p.getCurrentNotification();
    for (const char* text : {"15.01.2024 23:30:00", ""}) {
        gui::NotifyAdjustTimeWindow& again = openManual();
        type(again, text);
        again.modalResult(1);
        gui::Window* box = gui::modal_window();
        ASSERT_NE(box, nullptr) << text;
        EXPECT_NE(box, &again);
        box->modalResult(1);
        EXPECT_EQ(b->_state, notify::nsNew) << text;
    }

    // Escape, or a close, postpones nothing.
    gui::NotifyAdjustTimeWindow& esc = openManual();
    type(esc, "17.01.2024 10:00:00");
    esc.modalResult(2);
    EXPECT_EQ(b->_state, notify::nsNew);
}

TEST_F(NotifyTreeTest, TheCalendarFillsTheManualTimeOrLeavesIt)
{
    NotifyWindow& w = open();
    w.panel().changeRow(1, 0);
    w.showPostponedTimeWnd();
    gui::NotifyAdjustTimeWindow& m = *w.adjustTimeWnd();
    m.inputGroup().typeButton1.do_callback();
    gui::CalendarWindow* cal = m.calendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->format(), 410);
    EXPECT_EQ(double(cal->panel().dateTime()), double(m.getCurrentTime()));
    cal->panel().dateTime(adt::DateTime(adt::CurrentDateTime() + 2));
    cal->modalResult(2);
    EXPECT_STREQ(m.inputGroup().input.value(), "15.01.2024 23:30:10") << "a cancelled calendar changes nothing";

    m.selectTime();
    cal = m.calendar();
    cal->panel().dateTime(adt::DateTime(adt::CurrentDateTime() + 2));
    cal->modalResult(1);
    EXPECT_STREQ(m.inputGroup().input.value(), "17.01.2024 23:30:10");
    EXPECT_EQ(double(m.getCurrentTime()), double(adt::CurrentDateTime() + 2));
}

std::vector<std::string> armedHints;

TEST_F(NotifyTreeTest, TheRowUnderTheMouseGivesItsTextAsHint)
{
    armedHints.clear();
    gui::TooltipServices recorder;
    recorder.enterArea = [](Fl_Widget*, const char* text) { armedHints.push_back(text ? text : "(null)"); };
    const gui::TooltipServices* before = gui::installTooltipServices(&recorder);
    NotifyWindow& w = open();
    NotifyPanel& p = w.panel();
    w.layout();
    auto moveTo = [&](int r) {
        int cx, cy, cw, ch;
        ASSERT_TRUE(p.cellRect(0, r, cx, cy, cw, ch));
        Fl::e_x = Fl::e_x_root = cx + cw / 2;
        Fl::e_y = Fl::e_y_root = cy + ch / 2;
        Fl::e_state = 0;
        p.handle(FL_MOVE);
    };
    moveTo(1);
    moveTo(1);
    moveTo(3);
    EXPECT_EQ(armedHints, (std::vector<std::string>{"text a", "Two"})) << "once per cell";

    // Outside the columns the hint goes; an empty cell rectangle does nothing.
    armedHints.clear();
    p.showCellHint(1, 1, 0, 0, p.x(), p.y(), 10, 10);
    p.showCellHint(0, 2, 0, 0, p.x(), p.y(), 0, 10);
    EXPECT_EQ(armedHints, (std::vector<std::string>{""}));
    gui::installTooltipServices(before);
}

TEST(NotifyTimeText, TodayAndOtherDays)
{
    vuro_test::FakeClock clock;
    clock.setLocal(2024, 3, 5, 9, 7);
    const adt::DateTime now = adt::CurrentDateTime();
    EXPECT_EQ(str(gui::getTimeStr(now, true)), "Получено: сегодня в 09:07");
    EXPECT_EQ(str(gui::getTimeStr(now - 1, false)), "04.03.2024 09:07");
}

} // namespace
} // namespace syswin_test
