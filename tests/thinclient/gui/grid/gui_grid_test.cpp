// The first grid: rangable columns sharing the width, the popup list's keys
// choosing or cancelling a row, and the date picker's keys.
#include "thinclient/gui/grid/gui_grid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/grid/gui_calendar_window.h"
#include "thinclient/gui/grid/gui_inplace_popup_list.h"
#include "widgets_test_support.h"

namespace grid_test {
namespace {

// Keeps every row index the list reports and the result it ends with.
struct Listener : core::CallbackReceiver {
    static void onRow(core::Signal& s) { static_cast<Listener*>(s.receiver)->rows.push_back(s.intData); }
    static void onClose(core::Signal& s) { static_cast<Listener*>(s.receiver)->result = s.intData; }
    std::vector<int> rows;
    int result = 0;
};

class GridTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        root->end();
        root->show();
    }
    void TearDown() override
    {
        root.reset();
        gui::modal_window(nullptr);
        fonts.reset();
        WidgetsTest::TearDown();
    }
    int key(int keysym)
    {
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = 0;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        return Fl::handle(FL_KEYBOARD, root.get());
    }

    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
};

TEST_F(GridTest, RangableColumnsShareWhatFixedOnesLeave)
{
    gui::Grid grid(nullptr, false);
    adt::SharedPtr<gui::GridColumn> fixed = grid.addColumn();
    fixed->width(100);
    adt::SharedPtr<gui::GridColumn> a = grid.addColumn();
    a->rangable(true);
    adt::SharedPtr<gui::GridColumn> b = grid.addColumn();
    b->rangable(true);
    b->rangingWidth(180);
    grid.resize(0, 0, 400, 100);
    EXPECT_EQ(fixed->width(), 100);
    EXPECT_EQ(a->width(), 150);
    EXPECT_EQ(b->width(), 180) << "never below its ranging width";
}

TEST_F(GridTest, PopupListChoosesOrCancelsARow)
{
    adt::Array<adt::LongString> rows;
    for (const char* t : {"один", "два", "три"})
        rows.pushBack(adt::LongString(t));
    auto data = adt::makeShared<gui::TextInplaceListData>(rows);
    Listener listener;
    {
        gui::InplacePopupList popup(data, nullptr, 0);
        popup.rowChanged.attach(&listener, &Listener::onRow);
        popup.showModal(&listener, &Listener::onClose);
        key(FL_Down);
        key(FL_Down);
        key(FL_Down);
        key(FL_Up);
        EXPECT_EQ(listener.rows, (std::vector<int>{1, 2, 1}));
        key(FL_Enter);
        EXPECT_EQ(listener.result, 1);
        EXPECT_EQ(data->currentIndex(), 1);
    }
    data->useSavedIndex(true);
    gui::InplacePopupList again(data, nullptr, 0);
    EXPECT_EQ(again.currentRow(), 1) << "opens at the saved index";
    again.showModal(&listener, &Listener::onClose);
    key(FL_Escape);
    EXPECT_EQ(listener.result, 2);
    EXPECT_EQ(data->currentIndex(), -1);
}

TEST_F(GridTest, CalendarMovesByDaysAndWeeksWithinItsBounds)
{
    Listener listener;
    gui::CalendarWindow calendar(410, 5642, 45000, 45010);
    calendar.panel().dateTime(45005.5);
    calendar.showModal(&listener, &Listener::onClose);
    key(FL_Right);
    EXPECT_EQ(double(calendar.dateTime()), 45006.5);
    key(FL_Down);
    EXPECT_EQ(double(calendar.dateTime()), 45006.5) << "a week on is past the last date";
    key(FL_Up);
    EXPECT_EQ(double(calendar.dateTime()), 45006.5) << "a week back is before the first";
    key(FL_Left);
    key(FL_Left);
    EXPECT_EQ(double(calendar.dateTime()), 45004.5);
    key(FL_Enter);
    EXPECT_EQ(listener.result, 1);
}

} // namespace
} // namespace grid_test
