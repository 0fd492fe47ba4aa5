// Popup search inputs driven by built key events: opening by typing, by
// BackSpace and by the button, the filter rule of the auto-closing and the
// agents lists, moving through the rows, and the list builders.
#include "thinclient/syswin/popup_search_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "support/temp_dir.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/login_history.h"
#include "widgets_test_support.h"

namespace {

adt::Array<adt::LongString> strings(const std::vector<std::string>& from)
{
    adt::Array<adt::LongString> out;
    for (const std::string& s : from)
        out.pushBack(adt::LongString(s.c_str()));
    return out;
}

std::vector<std::string> strings(const adt::Array<adt::LongString>& from)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < from.count(); ++i)
        out.emplace_back(from[i].c_str());
    return out;
}

// A dialog with two inputs that opens their popups the way the start
// screen's dialogs do.
class Host : public gui::Window, public gui::PopupSearchHostBase {
public:
    Host() : gui::Window(adt::LongString(""), 0), user(this), agent(this)
    {
        resize(100, 100, 400, 200);
        user.resize(110, 110, 300, 30);
        agent.resize(110, 150, 300, 30);
        add(user);
        add(agent);
        user.uiType(2, 0);
        agent.uiType(2, 0);
    }
    ~Host() override
    {
        // The popup serves the inputs: it goes before they do.
        Fl::remove_timeout(waitPopup, this);
        _popup.free();
        remove(user);
        remove(agent);
    }

    bool beginPopup(gui::PopupSearchObject& object, bool byTyping) override
    {
        ++begins;
        if (!object.prefilter())
            return false;
        if (byTyping)
            hostFlags &= uint8_t(~OpenedFromButton);
        else
            hostFlags |= OpenedFromButton;
        object.beforePopup();
        adt::UniquePtr<gui::InplacePopupList> popup = object.popupDialog(adt::SharedPtr<gui::WindowStyle>());
        endOpenPopup();
        showSearchPopup(static_cast<adt::UniquePtr<gui::InplacePopupList>&&>(popup), this);
        _currentObject = &object;
        return true;
    }
    bool isListDataPostpone(const gui::PopupSearchObject&) const override { return false; }
    bool invokePopupButtonClickEvent(gui::PopupSearchObject& object) override
    {
        hostFlags |= OpenedFromButton;
        return static_cast<gui::PopupInputBase&>(object).invokePopup(false);
    }
    bool needResetFilterState(const gui::PopupSearchObject& object) const override
    {
        return &object != &agent || resetAgentFilter;
    }

    gui::PopupSearchInput user;
    gui::PopupSearchInput agent;
    bool resetAgentFilter = true;
    int begins = 0;
};

class PopupSearchInputTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        root->end();
        root->show();
        host = std::make_unique<Host>();
        host->show(root.get());
        gui::TextInplaceListData names(strings({"Иванов", "иванова", "Петров"}));
        host->user.setListData(names);
        host->user.callback(&PopupSearchInputTest::userChanged, this);
        Fl::focus(&host->user.input);
    }
    void TearDown() override
    {
        host.reset();
        root.reset();
        gui::modal_window(nullptr);
        fonts.reset();
        WidgetsTest::TearDown();
    }

    static void userChanged(Fl_Widget*, void* test) { ++static_cast<PopupSearchInputTest*>(test)->changes; }

    int send(int event, int keysym, const char* text = "", int state = 0)
    {
        return _events.send(root.get(), event, keysym, text, state);
    }
    // Types UTF-8 text one character at a time.
    void type(const std::string& text)
    {
        for (size_t i = 0; i < text.size();) {
            size_t n = 1;
            while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
                ++n;
            const std::string ch = text.substr(i, n);
            send(FL_KEYBOARD, static_cast<unsigned char>(ch[0]) < 0x80 ? ch[0] : 'x', ch.c_str());
            i += n;
        }
    }
    std::string text(gui::PopupSearchInput& input) { return input.text().c_str(); }
    std::vector<std::string> rows(gui::PopupSearchInput& input)
    {
        return strings(static_cast<gui::TextInplaceListData&>(*input.input.listData).rows);
    }
    gui::InplacePopupList* popup() { return host->inplacePopup(); }
    // Lets the host see that its popup closed.
    void settle() { runTimers(); }

    widgets_test::EventSender _events;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<Host> host;
    int changes = 0;
};

TEST_F(PopupSearchInputTest, TypingFiltersTheCandidates)
{
    struct Case {
        const char* typed;
        std::vector<std::string> rows;
        int selected;  // -1: no popup
    } cases[] = {
        {"иван", {"иван", "Иванов", "иванова"}, 0},      // the typed text leads, selected
        {"Иванов", {"Иванов", "иванова"}, 0},            // an exact match adds no row
        {"ова", {"ова", "иванова"}, 0},
        {"петр", {"петр", "Петров"}, 0},
        {"ж", {}, -1},                                   // nothing contains it: no popup
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        host->user.input.value("");
        type(c.typed);
        EXPECT_EQ(text(host->user), c.typed);
        if (c.selected < 0) {
            EXPECT_EQ(popup(), nullptr);
            EXPECT_EQ(host->user.state, gui::PopupInputBase::State::Ready);
            continue;
        }
        ASSERT_NE(popup(), nullptr);
        EXPECT_EQ(host->currentObject(), &host->user);
        EXPECT_TRUE(host->user.isPopup());
        EXPECT_EQ(rows(host->user), c.rows);
        EXPECT_EQ(popup()->currentRow(), c.selected);
        send(FL_KEYBOARD, FL_Escape);
        settle();
        EXPECT_EQ(popup(), nullptr);
        EXPECT_EQ(host->user.state, gui::PopupInputBase::State::Ready);
    }
}

TEST_F(PopupSearchInputTest, TypingWhatNoCandidateHoldsClosesAnOpenList)
{
    type("Пе");
    ASSERT_NE(popup(), nullptr);
    EXPECT_TRUE(popup()->visible());
    type("ж");
    EXPECT_FALSE(popup()->visible());
    EXPECT_EQ(popup()->modalResult(), 2);
    settle();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(host->currentObject(), nullptr);
    EXPECT_EQ(text(host->user), "Пеж");
    EXPECT_GT(changes, 0) << "the dialog follows the text while the list is open too";
}

TEST_F(PopupSearchInputTest, ButtonOpensTheWholeListOnceThenTypingFilters)
{
    host->user.input.value("Пет");
    host->invokePopupButtonClickEvent(host->user);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(rows(host->user), (std::vector<std::string>{"Пет", "Иванов", "иванова", "Петров"}));
    EXPECT_EQ(popup()->currentRow(), 0);
    type("р");
    EXPECT_EQ(rows(host->user), (std::vector<std::string>{"Петр", "Петров"}));

    // Clearing shows every candidate again and leaves the current row.
    send(FL_KEYBOARD, FL_Down);
    EXPECT_EQ(popup()->currentRow(), 1);
    EXPECT_EQ(text(host->user), "Петров") << "a visited row goes into the input at once";
    host->user.input.value("");
    host->user.input.do_callback();
    EXPECT_EQ(rows(host->user), (std::vector<std::string>{"Иванов", "иванова", "Петров"}));
    EXPECT_EQ(popup()->currentRow(), 1);
}

TEST_F(PopupSearchInputTest, ArrowsCopyRowsAndCancelKeepsTheLastOneVisited)
{
    type("ива");
    ASSERT_NE(popup(), nullptr);
    send(FL_KEYBOARD, FL_Down);
    EXPECT_EQ(text(host->user), "Иванов");
    send(FL_KEYBOARD, FL_Down);
    EXPECT_EQ(text(host->user), "иванова");
    send(FL_KEYBOARD, FL_Escape);
    settle();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(text(host->user), "иванова");

    // Choosing with Enter takes the row for good.
    host->user.input.value("");
    type("П");
    send(FL_KEYBOARD, FL_Down);
    send(FL_KEYBOARD, FL_Enter);
    settle();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(text(host->user), "Петров");
}

TEST_F(PopupSearchInputTest, BackSpaceReleaseAndAltDownOpenTheList)
{
    auto groupKey = [&](int event, int keysym, int state) {
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = state;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        const int used = host->user.handle(event);
        Fl::e_state = 0;
        return used;
    };
    EXPECT_EQ(groupKey(FL_KEYUP, FL_BackSpace, 0), 1) << "consumed over an empty text too";
    EXPECT_EQ(popup(), nullptr);

    host->user.input.value("Ив");
    EXPECT_EQ(groupKey(FL_KEYUP, FL_BackSpace, 0), 1);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(rows(host->user), (std::vector<std::string>{"Ив", "Иванов", "иванова"}));
    EXPECT_FALSE(host->user.invokePopup(false)) << "one popup per input";
    send(FL_KEYBOARD, FL_Escape);
    settle();

    groupKey(FL_KEYDOWN, FL_Down, FL_ALT);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(host->hostFlags & gui::PopupSearchHostBase::OpenedFromButton, gui::PopupSearchHostBase::OpenedFromButton);
    EXPECT_EQ(rows(host->user), (std::vector<std::string>{"Ив", "Иванов", "иванова", "Петров"}));

    // Another input's popup ends this one first.
    host->agent.setListData(strings({"demo"}), true, host->agent);
    host->invokePopupButtonClickEvent(host->agent);
    EXPECT_EQ(host->currentObject(), &host->agent);
    EXPECT_EQ(host->user.state, gui::PopupInputBase::State::Ready);
    EXPECT_EQ(text(host->user), "Ив");
}

TEST_F(PopupSearchInputTest, AgentsListStaysOpenWhileTheHostResetsItsFilter)
{
    for (bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "reset" : "no reset");
        host->resetAgentFilter = reset;
        host->agent.input.value("");
        host->agent.setListData(strings({"Бухгалтерия", "Склад"}), false, host->agent);
        Fl::focus(&host->agent.input);
        type("Б");
        ASSERT_NE(popup(), nullptr);
        if (reset) {
            // The first filtering leaves the typed text out; later ones don't.
            EXPECT_EQ(rows(host->agent), (std::vector<std::string>{"Бухгалтерия"}));
            type("ух");
            EXPECT_EQ(rows(host->agent), (std::vector<std::string>{"Бух", "Бухгалтерия"}));
            type("ж");
            EXPECT_TRUE(popup()->visible()) << "stays open when nothing matches";
            EXPECT_EQ(rows(host->agent), (std::vector<std::string>{"Бухж"}));
        } else {
            EXPECT_EQ(rows(host->agent), (std::vector<std::string>{"Б", "Бухгалтерия"}));
            type("ж");
            EXPECT_FALSE(popup()->visible()) << "closes as soon as nothing matches";
        }
        send(FL_KEYBOARD, FL_Escape);
        settle();
        EXPECT_EQ(popup(), nullptr);
    }
}

TEST_F(PopupSearchInputTest, EyeButtonTogglesTheSecretField)
{
    gui::PasswordField field(adt::makeShared<gui::EditStyle>());
    struct Step {
        int kind;
        const char* tooltip;
        int icon;
    } steps[] = {
        {gui::Input::Secret, "Показать пароль", 668},
        {gui::Input::Normal, "Скрыть пароль", 669},
        {gui::Input::Secret, "Показать пароль", 668},
    };
    field.input.type(uchar(field.input.type() | gui::Input::ReadOnlyFlag));
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (i > 0)
            field.extraButton.do_callback();
        EXPECT_EQ(field.input.inputKind(), steps[i].kind);
        EXPECT_TRUE(field.input.isReadOnly());
        EXPECT_STREQ(field.extraButton.tooltip(), steps[i].tooltip);
        EXPECT_EQ(field.extraButton.image(), steps[i].icon);
    }
}

TEST(PopupSearchLists, UserNamesComeFromTheHistoryThenTheSavedConnections)
{
    vuro_test::TempDir dir;
    gui::LoginHistory history;
    history.users = strings({"петров", "admin"});
    gui::LaunchConfiguration configuration;
    for (const char* user : {"admin", "", "Admin", "guest", "guest"}) {
        adt::SharedPtr<gui::LaunchItem> item(new gui::LaunchItem);
        item->user = adt::LongString(user);
        configuration.items.pushBack(item);
    }
    adt::SharedPtr<gui::TextInplaceListData> list = gui::userListData(history, configuration);
    EXPECT_EQ(strings(list->rows), (std::vector<std::string>{"петров", "admin", "Admin", "guest"}));
    EXPECT_TRUE(list->freeText);
}

TEST(PopupSearchLists, KeysAreThePpkFilesOfTheKeysFolder)
{
    vuro_test::TempDir dir;
    for (const char* name : {"work.ppk", "test.PPK", "old.ppk.bak", "dir.ppk/inner.ppk"})
        dir.write(name, "key");
    const adt::LongString saved = authorizedKeyFolder;
    authorizedKeyFolder = adt::LongString("");
    EXPECT_EQ(gui::authorizationKeysListData()->getRowCount(), 0);
    authorizedKeyFolder = adt::LongString(dir.path().c_str());
    EXPECT_EQ(strings(gui::authorizationKeysListData()->rows), (std::vector<std::string>{"work"}));
    authorizedKeyFolder = adt::LongString((dir.path() + "/missing").c_str());
    EXPECT_EQ(gui::authorizationKeysListData()->getRowCount(), 0);
    authorizedKeyFolder = saved;
}

} // namespace
