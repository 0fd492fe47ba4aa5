// Windows inside a headless application window of 800 x 600: the frame's
// numbers (insets, caption buttons, caption area), the modal chain and the
// results, popups closed from outside or by keys, the placement rules,
// moving and resizing through built events, maximising and minimising, the
// mobile fitting, and the routing of input to the top modal window.
#include "thinclient/gui/widgets/gui_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main_window_host.h"
#include "support/assert_text.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

using gui::Window;

constexpr int VW = 800;
constexpr int VH = 600;

// Collects the results its windows end with.
class ResultLog : public core::CallbackReceiver {
public:
    static void onResult(core::Signal& s)
    {
        auto* self = static_cast<ResultLog*>(s.receiver);
        self->results.push_back(s.intData);
        self->senders.push_back(s.sender);
    }
    std::vector<int> results;
    std::vector<core::CallbackSender*> senders;
};

// Refuses to hide while keepOpen is set.
class StubbornWindow : public Window {
public:
    using Window::Window;
    bool canHide() override { return !keepOpen; }
    bool keepOpen = true;
};

class WindowTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        _saved[0] = fl_viewport_w;
        _saved[1] = fl_viewport_h;
        _saved[2] = fl_pixel_width;
        fl_viewport_w = VW;
        fl_viewport_h = VH;
        fl_pixel_width = 1;
        gui::modal_window(nullptr);
        root = std::make_unique<MainWindow>(0, 0, VW, VH);
        root->end();
        root->show();
    }
    void TearDown() override
    {
        windows.clear();
        root.reset();
        gui::modal_window(nullptr);
        core::batchMode = false;
        fl_mobile = false;
        fl_viewport_w = _saved[0];
        fl_viewport_h = _saved[1];
        fl_pixel_width = _saved[2];
        WidgetsTest::TearDown();
    }

    template <class W = Window>
    W& make(unsigned flags, int x, int y, int w, int h, const char* caption = "Окно")
    {
        auto* win = new W(adt::LongString(caption), flags);
        win->resize(x, y, w, h);
        windows.emplace_back(win);
        return *win;
    }
    void showModal(Window& w, ResultLog* log = nullptr)
    {
        w.showModal(log, log ? &ResultLog::onResult : nullptr);
    }

    static void at(int x, int y)
    {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
    }
    int mouse(int event, int x, int y)
    {
        at(x, y);
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        Fl::e_state = event == FL_RELEASE || event == FL_MOVE ? 0 : FL_BUTTON1;
        Fl::e_clicks = 0;
        return Fl::handle(event, root.get());
    }
    int key(int keysym)
    {
        Fl::e_keysym = keysym;
        Fl::e_state = 0;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        return Fl::handle(FL_KEYBOARD, root.get());
    }
    static void advance(uint32_t ms)
    {
        core::frameTick += ms;
        GuiMainLoopProcessTimers();
    }
    static std::vector<Window*> modals(const Window& w)
    {
        adt::Array<Window*> out;
        w.getModals(out);
        return std::vector<Window*>(out.begin(), out.end());
    }

    std::unique_ptr<MainWindow> root;
    std::vector<std::unique_ptr<Window>> windows;

private:
    int _saved[3] = {};
};

// --- Frame

TEST_F(WindowTest, ConstructionByKind)
{
    Window& normal = make(Window::CloseButton | Window::MaximizeButton, 0, 0, 300, 200);
    EXPECT_FALSE(normal.visible());
    EXPECT_EQ(normal.type(), 160);
    EXPECT_EQ(normal._border, 10);
    EXPECT_EQ(normal._captionHeight, 30);
    EXPECT_EQ(normal._icon, -1);
    EXPECT_EQ(normal.popupRect().left, 0);
    EXPECT_EQ(normal.popupRect().top, -1);
    EXPECT_EQ(normal.popupRect().right, -1);
    EXPECT_EQ(normal.popupRect().bottom, 0);
    ASSERT_EQ(normal.children(), 4);
    EXPECT_EQ(normal.child(0), normal.dockButton());
    EXPECT_EQ(normal.child(1), normal.minimizeButton());
    EXPECT_EQ(normal.child(2), normal.maximizeButton());
    EXPECT_EQ(normal.child(3), normal.closeButton());
    EXPECT_TRUE(normal.closeButton()->visible());
    EXPECT_TRUE(normal.maximizeButton()->visible());
    EXPECT_FALSE(normal.minimizeButton()->visible());
    EXPECT_FALSE(normal.dockButton()->visible());
    EXPECT_STREQ(normal.closeButton()->tooltip(), "Закрыть");
    EXPECT_STREQ(normal.dockButton()->tooltip(), "Расположение");
    EXPECT_EQ(normal.closeButton()->style, gui::BarButton::Close);
    EXPECT_EQ(normal.dockButton()->style, gui::BarButton::Chevron);

    Window& bare = make(Window::NoCaption, 0, 0, 300, 200);
    EXPECT_EQ(bare._captionHeight, 0);
}

TEST_F(WindowTest, ClientInsetsFromBorderCaptionMarginsAndRadius)
{
    Window& w = make(0, 0, 0, 300, 200);
    adt::SharedPtr<gui::WindowStyle> style(new gui::WindowStyle());
    style->leftMargin = 2;
    style->horizontalMargin = 3;
    style->topMargin = 4;
    style->verticalMargin = 5;
    style->radius = 6;
    w.style(std::move(style));
    w.inset_x = 1;
    w.inset_y = 7;
    EXPECT_EQ(w.client_dx(), 10 + 1 + 2 + 6);
    EXPECT_EQ(w.client_dy(), 30 + 10 + 7 + 4);
    EXPECT_EQ(w.client_dw(), 20 + 2 + 2 * (6 + 3));
    EXPECT_EQ(w.client_dh(), 30 + 20 + 14 + 10);
    w.resizeableOnlyW(true);
    EXPECT_EQ(w.borderDX(), 0);
    EXPECT_EQ(w.borderDB(), 0);
    EXPECT_EQ(w.borderDR(), 10);
    EXPECT_EQ(w.borderDW(), 10);
    EXPECT_EQ(w.borderDH(), 0);
    w.resizeableOnlyW(false);
    w.resizeableOnlyH(true);
    EXPECT_EQ(w.borderDW(), 0);
    EXPECT_EQ(w.borderDH(), 10);
    EXPECT_EQ(w.borderDR(), 0);
    EXPECT_EQ(w.borderDB(), 10);
}

TEST_F(WindowTest, CaptionLowerThanTheRadiusGetsAPrivateStyle)
{
    Window& w = make(0, 0, 0, 300, 200);
    w._captionHeight = 26;
    adt::SharedPtr<gui::WindowStyle> round(new gui::WindowStyle());
    round->radius = 40;
    gui::WindowStyle* given = round.get();
    w.style(round);
    EXPECT_NE(&w.styleRef(), given);
    EXPECT_EQ(w.styleRef().radius, 26);
    EXPECT_EQ(given->radius, 40) << "the given style is not changed";
}

TEST_F(WindowTest, CaptionButtonsRightToLeftWithOnePixelBetween)
{
    Window& w = make(Window::CloseButton | Window::MaximizeButton, 100, 50, 300, 200);
    w._captionHeight = 24;
    w.layoutFlags = Fl_Widget::LAYOUT_SELF;
    w.layout();
    EXPECT_EQ(bounds(w.closeButton()), bounds(100 + 300 - 22 - 10, 60, 22, 22));
    EXPECT_EQ(bounds(w.maximizeButton()), bounds(100 + 300 - 22 - 10 - 23, 60, 22, 22));
    EXPECT_EQ(w._captionRect[0], 110);
    EXPECT_EQ(w._captionRect[1], 60);
    EXPECT_EQ(w._captionRect[2], 110 + 280 - 48);
    EXPECT_EQ(w._captionRect[3], 84);

    adt::SharedPtr<gui::WindowStyle> round(new gui::WindowStyle());
    round->radius = 24;
    w.style(std::move(round));
    w.layoutFlags = Fl_Widget::LAYOUT_W;
    w.layout();
    EXPECT_EQ(w.closeButton()->x(), 100 + 300 - 22 - 10 - 12 - 6) << "half the radius, and 6 more below it";
}

TEST_F(WindowTest, CentredOnItsFirstLayout)
{
    Window& w = make(Window::CentreOrRightAligned, 0, 0, 300, 240);
    w.layoutFlags = Fl_Widget::LAYOUT_SELF;
    w.layout();
    EXPECT_EQ(bounds(&w), bounds(250, 120, 300, 240));
    EXPECT_TRUE(w._state & Window::PositionSettled);
    w.resize(10, 20, 300, 240);
    w.layout();
    EXPECT_EQ(bounds(&w), bounds(10, 20, 300, 240)) << "settled: not centred again";

    Window& tall = make(Window::CentreOrRightAligned, 0, 0, 300, 700);
    tall.layoutFlags = Fl_Widget::LAYOUT_SELF;
    tall.updateSizeNormal(0, 0, 300, 700);
    tall.layout();
    EXPECT_EQ(tall.y(), -9) << "not above 1 - border";
}

// --- Modal chain and results

TEST_F(WindowTest, HidingTheLowerWindowKeepsTheTop)
{
    Window& a = make(0, 10, 10, 300, 200);
    Window& b = make(0, 20, 20, 300, 200);
    showModal(a);
    showModal(b);
    EXPECT_EQ(gui::modal_window(), &b);
    EXPECT_EQ(modals(b), (std::vector<Window*>{&b, &a}));
    Window& tool = make(0, 30, 30, 100, 100);
    tool.show(nullptr);
    EXPECT_EQ(tool._ownerModal, &b) << "the top modal window when it was shown";
    a.hide();
    EXPECT_EQ(gui::modal_window(), &b);
    EXPECT_EQ(b.modality()._prevModal, nullptr);
    EXPECT_FALSE(a.visible());
    b.hide();
    EXPECT_EQ(gui::modal_window(), nullptr);
}

TEST_F(WindowTest, MiddleOfThreeLeavesTheChain)
{
    Window& a = make(0, 10, 10, 300, 200);
    Window& b = make(0, 20, 20, 300, 200);
    Window& c = make(0, 30, 30, 300, 200);
    showModal(a);
    showModal(b);
    showModal(c);
    EXPECT_TRUE(b._modality.clearModal());
    EXPECT_EQ(modals(c), (std::vector<Window*>{&c, &a}));
    EXPECT_EQ(a.modality()._nextModal, &c);
    EXPECT_EQ(b.modality()._window, nullptr);
    EXPECT_FALSE(b._modality.clearModal()) << "outside the chain";

    Window& never = make(0, 0, 0, 300, 200);
    EXPECT_FALSE(never._modality.clearModal());
    EXPECT_EQ(gui::modal_window(), &c);
}

TEST_F(WindowTest, ShowingTheTopAgainKeepsTheChain)
{
    Window& a = make(0, 10, 10, 300, 200);
    Window& b = make(0, 20, 20, 300, 200);
    showModal(a);
    showModal(b);
    showModal(b);
    EXPECT_EQ(gui::modal_window(), &b);
    EXPECT_EQ(modals(b), (std::vector<Window*>{&b, &a}));
    showModal(a);
    EXPECT_EQ(modals(a), (std::vector<Window*>{&a, &b})) << "a window shown again moves to the top";
}

TEST_F(WindowTest, BrokenChainIsReportedByTheUnlinking)
{
    Window& a = make(0, 10, 10, 300, 200);
    Window& b = make(0, 20, 20, 300, 200);
    showModal(a);
    a._modality._nextModal = &b;
    EXPECT_EQ(vuro_test::assertText([&] { a._modality.clearModal(); }), "ASSERT: _nextModal == nullptr");
    a._modality._nextModal = nullptr;
    showModal(b);
    b._modality._nextModal = nullptr;
    gui::modal_window(&a);
    EXPECT_EQ(vuro_test::assertText([&] { b._modality.clearModal(); }), "ASSERT: _nextModal");
    gui::modal_window(nullptr);
    for (Window* w : {&a, &b})
        w->_modality._prevModal = w->_modality._nextModal = w->_modality._window = nullptr;
}

TEST_F(WindowTest, ResultsEndOnlyTheTopWindow)
{
    ResultLog log;
    Window& a = make(0, 10, 10, 300, 200);
    Window& b = make(0, 20, 20, 300, 200);
    showModal(a, &log);
    showModal(b, &log);
    a.modalResult(1);
    EXPECT_EQ(a.modalResult(), 1);
    EXPECT_TRUE(a.visible()) << "not the top: only stored";
    EXPECT_TRUE(log.results.empty());
    b.modalResult(0);
    EXPECT_TRUE(b.visible());
    EXPECT_TRUE(log.results.empty());
    gui::modalResultCallback(nullptr, gui::ModalResult::Yes);
    EXPECT_FALSE(b.visible());
    EXPECT_EQ(log.results, std::vector<int>{6});
    EXPECT_EQ(log.senders, std::vector<core::CallbackSender*>{&b});
    EXPECT_EQ(gui::modal_window(), &a);
    a.modalResult(gui::ModalResult::OK);
    EXPECT_EQ(log.results, (std::vector<int>{6, 1}));
    EXPECT_EQ(gui::modal_window(), nullptr);
    gui::modalResultCallback(nullptr, 7);
    EXPECT_EQ(log.results.size(), 2u) << "no top window: nothing";
}

TEST_F(WindowTest, KeptOpenWindowStillRaisesItsResult)
{
    ResultLog log;
    StubbornWindow& w = make<StubbornWindow>(0, 10, 10, 300, 200);
    showModal(w, &log);
    w.modalResult(1);
    EXPECT_EQ(log.results, std::vector<int>{1});
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(gui::modal_window(), &w);
}

TEST_F(WindowTest, FocusComesBackAfterTheResult)
{
    auto* field = new Leaf(50, 20);
    field->resize(500, 500, 50, 20);
    root->add(field);
    Fl::focus(field);
    Window& w = make(0, 10, 10, 300, 200);
    showModal(w);
    Fl::focus(w.closeButton());
    w.modalResult(2);
    EXPECT_EQ(Fl::focus(), field);
}

TEST_F(WindowTest, ModalWindowsAreAtLeast180By125)
{
    Window& w = make(0, 10, 10, 100, 100);
    w.minW = 50;
    w.minH = 200;
    showModal(w);
    EXPECT_EQ(w.minW, 180);
    EXPECT_EQ(w.minH, 200);
    Window& v = make(0, 10, 10, 300, 300);
    v.minW = 200;
    v.minH = 10;
    showModal(v);
    EXPECT_EQ(v.minW, 200);
    EXPECT_EQ(v.minH, 125);
    Window& plain = make(0, 10, 10, 300, 300);
    plain.show(nullptr);
    EXPECT_EQ(plain.minW, 0);
    EXPECT_EQ(plain.parent(), root.get()) << "shown in the application window";
}

TEST_F(WindowTest, BatchModeCancelsEveryModalWindowOnceOnTop)
{
    core::batchMode = true;
    ResultLog log;
    Window& a = make(0, 10, 10, 300, 200);
    Window& b = make(0, 20, 20, 300, 200);
    showModal(a, &log);
    showModal(b, &log);
    advance(1);
    EXPECT_TRUE(log.senders.empty()) << "armed timeouts start in the next step";
    advance(1);
    EXPECT_EQ(log.senders, std::vector<core::CallbackSender*>{&b});
    advance(1);
    EXPECT_EQ(log.senders, (std::vector<core::CallbackSender*>{&b, &a}));
    EXPECT_EQ(log.results, (std::vector<int>{2, 2}));
}

// --- Popups and keys

TEST_F(WindowTest, OutsideClickClosesThePopup)
{
    struct Row {
        const char* name;
        int x, y;
        bool consumed;
        int answer;
    } rows[] = {
        {"elsewhere", 700, 500, false, 0},
        {"on the anchor", 110, 25, false, 1},
        {"consumed", 700, 500, true, 1},
    };
    for (const Row& r : rows) {
        ResultLog log;
        Window& p = make(0, 100, 40, 200, 150);
        p.popupRect(core::Rect{100, 20, 180, 40});
        if (r.consumed)
            p._state |= Window::OutsideClickConsumed;
        p.showPopup(&log, &ResultLog::onResult);
        at(r.x, r.y);
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        EXPECT_EQ(p.handle(FL_PUSH), r.answer) << r.name;
        EXPECT_EQ(log.results, std::vector<int>{2}) << r.name;
        EXPECT_TRUE(p._state & Window::ClosedByOutsideClick) << r.name;
        EXPECT_FALSE(p.visible());
    }
}

TEST_F(WindowTest, EscapeClosesPopupsAndBackClosesBoth)
{
    ResultLog log;
    Window& dialog = make(0, 10, 10, 300, 200);
    auto* field = new Leaf(50, 20);
    field->resize(40, 60, 50, 20);
    dialog.add(field);
    showModal(dialog, &log);
    Fl::focus(field);
    key(FL_Escape);
    EXPECT_TRUE(log.results.empty()) << "a dialog handles Escape itself";
    Window& popup = make(0, 100, 100, 200, 100);
    popup.showPopup(&log, &ResultLog::onResult);
    EXPECT_EQ(key(FL_Escape), 1);
    EXPECT_EQ(log.senders, std::vector<core::CallbackSender*>{&popup});
    EXPECT_EQ(gui::modal_window(), &dialog);
    Fl::focus(field);
    EXPECT_EQ(key(0xef26), 1);
    EXPECT_EQ(log.senders, (std::vector<core::CallbackSender*>{&popup, &dialog}));
}

TEST_F(WindowTest, CloseButtonEndsModalOrHidesAndSignals)
{
    ResultLog log;
    Window& dialog = make(Window::CloseButton, 10, 10, 300, 200);
    showModal(dialog, &log);
    dialog.closeButton()->do_callback();
    EXPECT_EQ(log.results, std::vector<int>{2});

    ResultLog closed;
    Window& tool = make(Window::CloseButton, 10, 10, 300, 200);
    tool._closeSignal.attach(&closed, &ResultLog::onResult);
    tool.show(nullptr);
    tool.closeButton()->do_callback();
    EXPECT_FALSE(tool.visible());
    EXPECT_EQ(closed.senders, std::vector<core::CallbackSender*>{&tool});
}

TEST_F(WindowTest, ModalRoutingSendsInputOnlyToTheTop)
{
    Window& below = make(0, 10, 10, 300, 200);
    Window& top = make(0, 400, 300, 300, 200);
    auto* leaf = new fltk_test::RecWidget(60, 100, 50, 30, "leaf");
    leaf->accepts = {FL_PUSH};
    below.add(leaf);
    showModal(below);
    showModal(top);
    EXPECT_EQ(mouse(FL_PUSH, 70, 110), 1);
    EXPECT_EQ(leaf->lastX, 0) << "the lower window got nothing";
    EXPECT_EQ(Fl::pushed(), &top) << "the unused push makes the modal window the pushed one";
    mouse(FL_RELEASE, 70, 110);
    top.hide();
    Fl::pushed(nullptr);
    EXPECT_EQ(mouse(FL_PUSH, 70, 110), 1);
    EXPECT_EQ(Fl::pushed(), leaf);
}

TEST_F(WindowTest, AClickRaisesAPlainWindowUnlessAModalOneOwnsIt)
{
    Window& lower = make(0, 10, 10, 300, 200);
    Window& upper = make(0, 200, 100, 300, 200);
    lower.show(nullptr);
    upper.show(nullptr);
    mouse(FL_PUSH, 100, 150);
    mouse(FL_RELEASE, 100, 150);
    EXPECT_EQ(root->child(root->children() - 1), &lower);

    Window& dialog = make(0, 500, 400, 200, 150);
    showModal(dialog);
    Window& tool = make(0, 50, 300, 200, 150);
    tool.show(nullptr);
    dialog.hide();
    Window& other = make(0, 600, 10, 100, 100);
    showModal(other);
    at(100, 350);
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    tool.handle(FL_PUSH);
    EXPECT_NE(root->child(root->children() - 1), &tool) << "its owner is no longer the top modal window";
    other.hide();
}

// --- Docking menu and self-sizing

// Offers the left side and floats; records what it was docked to.
class DockingWindow : public Window {
public:
    using Window::Window;
    int dockable() const override { return gui::DockLeft | gui::DockTop | gui::DockFloating; }
    int dockState() const override { return gui::DockLeft; }
    void dockTo(gui::Docking d) override { docked.push_back(int(d)); }
    int calc_w() override { return 410; }
    int calc_h() override { return 230; }
    std::vector<int> docked;
};

std::string shownMenu;

void recordMenu(Window& window, const gui::DockMenuItem* items, int count, int x, int y, int w, int h)
{
    shownMenu = bounds(x, y, w, h);
    for (int i = 0; i < count; ++i)
        shownMenu += std::string(" ") + items[i].caption + (items[i].current ? "*" : "");
    window.dockPickup(items[count - 1].code);
}

TEST_F(WindowTest, DockingMenuOffersTheAllowedSidesAndDocksToTheChoice)
{
    const gui::WindowMenuServices services{&recordMenu};
    gui::installWindowMenuServices(&services);
    DockingWindow& w = make<DockingWindow>(Window::DockButton, 100, 100, 300, 200);
    w.layoutFlags = Fl_Widget::LAYOUT_SELF;
    w.layout();
    w.dockButton()->do_callback();
    EXPECT_EQ(shownMenu, bounds(w.dockButton()) + " Слева* Сверху Плавающее");
    EXPECT_EQ(w.docked, std::vector<int>{gui::DockFloating});
    gui::installWindowMenuServices(nullptr);
    shownMenu.clear();
    w.dockButton()->do_callback();
    EXPECT_EQ(shownMenu, "") << "without the menus nothing shows";
}

TEST_F(WindowTest, CalculatedSizeKeepsTheFixedDirection)
{
    DockingWindow& w = make<DockingWindow>(0, 10, 20, 300, 200);
    w.set_calc_size();
    EXPECT_EQ(bounds(&w), bounds(10, 20, 410, 230));
    w.resize(10, 20, 300, 200);
    w.resizeableOnlyW(true);
    w.set_calc_size();
    EXPECT_EQ(bounds(&w), bounds(10, 20, 410, 200)) << "resizable in width only: the height stays";
    w.resizeableOnlyH(true);
    w.resize(10, 20, 300, 200);
    w.set_calc_size();
    EXPECT_EQ(bounds(&w), bounds(10, 20, 300, 200)) << "neither way";
}

// --- Placement

TEST_F(WindowTest, LooseAndStrictLimits)
{
    Window& loose = make(0, 100, 100, 300, 200);
    loose._captionHeight = 24;
    EXPECT_TRUE(loose.updatePosition(5000, 100));
    EXPECT_EQ(loose.x(), VW - 24) << "a caption-sized part stays inside";
    EXPECT_FALSE(loose.updateSize(100, 100, 10, 300)) << "smaller than the caption";
    EXPECT_EQ(bounds(&loose), bounds(VW - 24, 100, 300, 200));
    loose.updatePosition(-1000, -1000);
    EXPECT_EQ(bounds(&loose), bounds(24 - 300, 24 - 200, 300, 200));
    loose.updatePosition(0, 5000);
    EXPECT_EQ(loose.y(), VH + 10 - 24 - 21);
    EXPECT_FALSE(loose.updatePosition(0, 5000)) << "no change";

    Window& strict = make(Window::KeepInside, 100, 100, 300, 200);
    strict.updatePosition(5000, 5000);
    EXPECT_EQ(bounds(&strict), bounds(VW - 300, VH + 10 - 200 - 21, 300, 200));
    strict.updatePosition(-5, -30);
    EXPECT_EQ(bounds(&strict), bounds(-5, 0, 300, 200));
    strict.updatePosition(-50, 10);
    EXPECT_EQ(strict.x(), 0);
    strict._state |= Window::Dragging;
    strict.updatePosition(5000, 10);
    EXPECT_EQ(strict.x(), VW - 30) << "while dragged the loose rules apply";
}

TEST_F(WindowTest, PopupPlacementAgainstItsAnchor)
{
    struct Row {
        const char* name;
        unsigned flags;
        unsigned state;
        core::Rect anchor;
        int w, h;
        std::string bounds;
        bool above;
    } rows[] = {
        {"below, left-aligned", 0, 0, {100, 50, 180, 70}, 200, 150, bounds(91, 61, 200, 150), false},
        {"above near the bottom", 0, 0, {100, 500, 180, 520}, 200, 150, bounds(91, 500 + 10 - 152, 200, 150), true},
        {"no room either way", 0, 0, {100, 100, 180, 120}, 200, 550, bounds(100, 100, 200, 550), false},
        {"right-aligned wider than the anchor", Window::CentreOrRightAligned, 0, {300, 50, 380, 70}, 200, 150,
         bounds(380 + 10 - 200 - 2, 61, 200, 150), false},
        {"right-aligned not wider", Window::CentreOrRightAligned, 0, {300, 50, 600, 70}, 200, 150,
         bounds(300, 61, 200, 150), false},
        {"left-aligned at the right edge", 0, 0, {700, 50, 780, 70}, 200, 150, bounds(700, 61, 200, 150), false},
        // Below only when more than (600 - 11) / 3 = 196 is left under it.
        {"thirds, room below", 0, Window::PopupByThirds, {100, 380, 180, 392}, 200, 150, bounds(91, 383, 200, 150),
         false},
        {"thirds, too little below", 0, Window::PopupByThirds, {100, 394, 180, 395}, 200, 150,
         bounds(91, 394 + 10 - 152, 200, 150), true},
        {"point anchor", 0, 0, {100, 50, 100, 50}, 200, 150, bounds(91, 41, 200, 150), false},
    };
    for (const Row& r : rows) {
        Window& p = make(r.flags, 0, 0, 10, 10);
        p._state |= Window::ShownPopup | r.state;
        p.popupRect(r.anchor);
        p.updateSize(0, 0, r.w, r.h);
        EXPECT_EQ(bounds(&p), r.bounds) << r.name;
        EXPECT_EQ((p._windowFlags & Window::PopupAbove) != 0, r.above) << r.name;
    }
}

TEST_F(WindowTest, UserSizedPopupFollowsTheNormalRules)
{
    Window& p = make(0, 0, 0, 10, 10);
    p._state |= Window::ShownPopup | Window::UserSized;
    p.popupRect(core::Rect{100, 50, 180, 70});
    p.updateSize(300, 300, 200, 150);
    EXPECT_EQ(bounds(&p), bounds(300, 300, 200, 150));
}

TEST_F(WindowTest, DraggingTheCaptionMovesAndABorderCornerResizes)
{
    Window& w = make(Window::Resizable | Window::CloseButton, 100, 100, 300, 200);
    w.show(nullptr);
    w.layoutFlags = Fl_Widget::LAYOUT_SELF;
    w.layout();
    EXPECT_EQ(mouse(FL_PUSH, 150, 120), 1);
    EXPECT_TRUE(w.isRepositionState());
    mouse(FL_DRAG, 250, 170);
    EXPECT_EQ(bounds(&w), bounds(200, 150, 300, 200));
    EXPECT_TRUE(w._state & Window::PositionSettled);
    mouse(FL_RELEASE, 250, 170);
    EXPECT_FALSE(w._state & Window::Dragging);
    EXPECT_EQ(w._state & Window::ZoneMask, 0u);

    // The bottom-right corner of the window now at 200, 150.
    mouse(FL_MOVE, 495, 345);
    EXPECT_EQ(w._cursorShape, FL_CURSOR_NWSE);
    mouse(FL_PUSH, 495, 345);
    EXPECT_EQ(w._state & Window::ZoneMask, unsigned(Window::ZoneBottomRight));
    mouse(FL_DRAG, 535, 385);
    EXPECT_EQ(bounds(&w), bounds(200, 150, 340, 240));
    EXPECT_TRUE(w._state & Window::UserSized);
    mouse(FL_RELEASE, 535, 385);
    mouse(FL_MOVE, 300, 300);
    EXPECT_EQ(w._cursorShape, FL_CURSOR_DEFAULT) << "away from the border";

    mouse(FL_PUSH, 202, 250);
    EXPECT_EQ(w._state & Window::ZoneMask, unsigned(Window::ZoneLeft));
    mouse(FL_DRAG, 182, 250);
    EXPECT_EQ(bounds(&w), bounds(180, 150, 360, 240)) << "the right edge stays";
    mouse(FL_RELEASE, 182, 250);
}

TEST_F(WindowTest, ZonesOfAOneWayResizableWindow)
{
    Window& w = make(Window::Resizable, 100, 100, 300, 200);
    w.show(nullptr);
    w.resizeableOnlyW(true);
    struct Row {
        int x, y;
        Fl_Cursor shape;
    } rows[] = {
        {102, 102, FL_CURSOR_DEFAULT}, // a corner needs both ways
        {250, 395, FL_CURSOR_DEFAULT}, // the bottom edge needs height
        {395, 250, FL_CURSOR_E},
    };
    for (const Row& r : rows) {
        at(r.x, r.y);
        w.updateResizeState(false);
        EXPECT_EQ(w._cursorShape, r.shape) << r.x << "," << r.y;
    }
}

TEST_F(WindowTest, MaximiseRestoreMinimise)
{
    Window& w = make(Window::MaximizeButton | Window::MinimizeButton, 100, 100, 300, 200);
    w.maximizeButton()->do_callback();
    EXPECT_EQ(bounds(&w), bounds(0, 0, VW, VH - 20));
    EXPECT_TRUE(w._state & Window::Maximized);
    EXPECT_EQ(w.maximizeButton()->style, gui::BarButton::Restore);
    w.maximizeButton()->do_callback();
    EXPECT_EQ(bounds(&w), bounds(100, 100, 300, 200));
    EXPECT_FALSE(w._state & Window::Maximized);
    EXPECT_EQ(w.maximizeButton()->style, gui::BarButton::Maximize);

    w.minimizeButton()->do_callback();
    EXPECT_EQ(bounds(&w), bounds(100, 100, 300, 30 + 20));
    EXPECT_TRUE(w._state & Window::Minimized);
    w.resize(150, 120, 300, 50);
    w.minimizeButton()->do_callback();
    EXPECT_EQ(bounds(&w), bounds(150, 120, 300, 200)) << "the old size at the current position";
    EXPECT_EQ(w._state & (Window::UserSized | Window::PositionSettled),
              unsigned(Window::UserSized | Window::PositionSettled));
}

TEST_F(WindowTest, MobileFitting)
{
    fl_mobile = true;
    Window& tall = make(0, 100, 50, 300, 900);
    tall.updateMobile();
    EXPECT_EQ(bounds(&tall), bounds(100, 0, 300, VH + 10 - 21));
    Window& wide = make(0, 600, 50, 1000, 100);
    wide.updateMobile();
    EXPECT_EQ(bounds(&wide), bounds(0, 50, VW, 100));
    Window& low = make(0, 100, 550, 300, 100);
    low.updateMobile();
    EXPECT_EQ(bounds(&low), bounds(100, VH + 10 - 21 - 100, 300, 100));
    Window& placed = make(0, 600, 50, 1000, 100);
    placed._state |= Window::UserSized;
    placed.updateMobile();
    EXPECT_EQ(bounds(&placed), bounds(600, 50, 1000, 100)) << "the user's placement stays";

    int x = 700, y = -5, w = 900, h = 50;
    EXPECT_TRUE(tall.updateMobileWindowSize(x, y, w, h));
    EXPECT_EQ(bounds(x, y, w, h), bounds(0, 0, VW, 50));
    EXPECT_FALSE(tall.updateMobileWindowSize(x, y, w, h));
}

} // namespace
} // namespace widgets_test
