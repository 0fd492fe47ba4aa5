#include "thinclient/gui/widgets/gui_widget_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "measuring_font_services.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

using WidgetUtilsTest = WidgetsTest;

std::string str(const adt::LongString& s)
{
    return std::string(s.c_str(), size_t(s.Length()));
}

// Records the events that reach it.
class Listener : public Leaf {
public:
    Listener() : Leaf(10, 10) {}
    int handle(int event) override
    {
        events.push_back(event);
        return 1;
    }
    std::vector<int> events;
};

TEST_F(WidgetUtilsTest, TruncateStringKeepsCountPlusOneCharacters)
{
    const struct {
        const char* text;
        int count;
        const char* expected;
    } rows[] = {
        {"abcdef", 2, "abc..."},
        {"abcdef", 4, "abcde..."},
        {"abcdef", 5, "abcdef"},
        {"abcdef", 9, "abcdef"},
        {"abcdef", -1, "..."},
        {"abcdef", -5, "..."},
        {"", 3, ""},
        {"", -1, ""},
        // Two bytes a letter, never cut inside one.
        {"привет", 2, "при..."},
        {"привет", 5, "привет"},
    };
    for (const auto& row : rows) {
        adt::LongString text(row.text);
        gui::truncateString(text, row.count);
        EXPECT_EQ(row.expected, str(text)) << row.text << " " << row.count;
    }
}

TEST_F(WidgetUtilsTest, TruncateStringByWidthCutsAtThePixelWidth)
{
    fltk_test::MeasuringFonts fonts;
    fl_font(0, 14);
    // 6 pixels a byte.
    const struct {
        const char* text;
        int width;
        const char* expected;
    } rows[] = {
        {"abcdef", 36, "abcdef"},
        {"abcdef", 100, "abcdef"},
        {"abcdef", 35, "abc..."},
        {"abcdef", 30, "abc..."},
        {"abcdef", 24, "ab..."},
        {"abcdef", 18, "abc"},
        {"abcdef", 17, "ab"},
        {"abcdef", 0, ""},
        {"abcdef", -1, ""},
        {"", 50, ""},
        // 12 pixels a Cyrillic letter.
        {"привет", 60, "при..."},
    };
    for (const auto& row : rows) {
        adt::LongString source(row.text);
        adt::LongString result("stale");
        gui::truncateStringByWidth(source, result, row.width);
        EXPECT_EQ(row.expected, str(result)) << row.text << " " << row.width;
        EXPECT_EQ(row.text, str(source));
    }
}

TEST_F(WidgetUtilsTest, ModifierQueriesReadTheEventState)
{
    const int shift = 0x10000, caps = 0x20000, ctrl = 0x40000, alt = 0x80000, num = 0x100000, meta = 0x400000;
    Fl::e_state = shift | ctrl;
    EXPECT_TRUE(gui::is_shift_key());
    EXPECT_TRUE(gui::is_ctrl_key());
    EXPECT_FALSE(gui::is_alt_key());
    EXPECT_FALSE(gui::is_modifier_key(false, false, true));
    EXPECT_TRUE(gui::is_modifier_key(false, true, true));
    Fl::e_state = ctrl | meta | num | caps;
    EXPECT_TRUE(gui::is_modifier_key(false, false, true));
    EXPECT_TRUE(gui::is_meta_key());
    EXPECT_TRUE(gui::is_numlock_key());
    Fl::e_state = alt;
    EXPECT_TRUE(gui::is_alt_key());
    EXPECT_TRUE(gui::is_modifier_key(true, false, false));

    const struct {
        int state;
        unsigned required;
        unsigned excluded;
        bool expected;
    } rows[] = {
        {ctrl, ctrl, shift, true},
        {ctrl | alt, ctrl, shift, true},
        {ctrl | shift, ctrl, shift, false},
        {shift, ctrl, shift, false},
        // An excluded bit that is also required does not exclude.
        {ctrl | shift, ctrl | shift, shift | alt, true},
        {ctrl | shift | alt, ctrl | shift, shift | alt, false},
        {0, 0, 0, true},
    };
    for (const auto& row : rows) {
        Fl::e_state = row.state;
        EXPECT_EQ(row.expected, gui::mod_key_state(row.required, row.excluded)) << std::hex << row.state;
    }
    Fl::e_state = 0;
}

TEST_F(WidgetUtilsTest, StateKeysAreTheModifierKeysWithoutShiftLock)
{
    const struct {
        int key;
        bool expected;
    } rows[] = {
        {0xffe0, false}, {0xffe1, true}, {0xffe5, true},  {0xffe6, false},
        {0xffe7, true},  {0xffea, true}, {0xffeb, false}, {'a', false},
    };
    for (const auto& row : rows) {
        Fl::e_keysym = row.key;
        EXPECT_EQ(row.expected, gui::is_state_key_event()) << std::hex << row.key;
    }
    Fl::e_keysym = 0;
}

TEST_F(WidgetUtilsTest, SafePointerReadsNullOnceItsWidgetIsGone)
{
    auto* leaf = new Leaf(5, 5);
    Leaf other(5, 5);
    gui::SafeWidgetPtr p;
    EXPECT_EQ(nullptr, p.value());
    p = leaf;
    gui::SafeWidgetPtr copy(p);
    gui::SafeWidgetPtr unrelated;
    unrelated = &other;
    delete leaf;
    EXPECT_EQ(nullptr, p.value());
    EXPECT_EQ(nullptr, copy.value());
    EXPECT_EQ(&other, unrelated.value());
}

TEST_F(WidgetUtilsTest, TempBoundsLeaveNoMarksOnTheParent)
{
    gui::Group parent(nullptr, gui::ws320x240);
    auto* leaf = new Leaf(30, 20);
    parent << leaf;
    leaf->resize(10, 10, 30, 20);
    parent.layout();
    leaf->layoutFlags = 0;
    parent.layoutFlags = 0;
    const int layoutsBefore = leaf->layouts;
    {
        Fl_TempBounds temp(*leaf);
        temp.resize(100, 50, 60, 40);
        EXPECT_EQ(bounds(100, 50, 60, 40), bounds(leaf));
        // The resize's marks were laid out at once.
        EXPECT_EQ(layoutsBefore + 1, leaf->layouts);
        EXPECT_EQ(0, leaf->layoutFlags);
        EXPECT_EQ(&parent, leaf->parent());
    }
    EXPECT_EQ(bounds(10, 10, 30, 20), bounds(leaf));
    EXPECT_EQ(0, parent.layoutFlags);
    EXPECT_EQ(&parent, leaf->parent());
}

TEST_F(WidgetUtilsTest, TimeoutsReachTheWidgetAsEvent100)
{
    Listener a;
    Listener b;
    int plainCalls = 0;
    struct Plain {
        static void run(void* data) { ++*static_cast<int*>(data); }
    };
    gui::add_timeout(&a, 0);
    gui::repeat_timeout(&b, 0);
    Fl::add_timeout(0, Plain::run, &plainCalls);
    gui::remove_timeout(&b);
    runTimers();
    EXPECT_EQ(std::vector<int>{gui::widgetTimeoutEvent}, a.events);
    EXPECT_TRUE(b.events.empty());
    EXPECT_EQ(1, plainCalls);
}

TEST_F(WidgetUtilsTest, RemoveTimeoutKeepsOtherCallbacksOfTheWidget)
{
    Listener a;
    struct Plain {
        static void run(void* data) { static_cast<Listener*>(data)->events.push_back(-1); }
    };
    Fl::add_timeout(0, Plain::run, &a);
    gui::add_timeout(&a, 0);
    gui::remove_timeout(&a);
    runTimers();
    EXPECT_EQ(std::vector<int>{-1}, a.events);
}

TEST_F(WidgetUtilsTest, EditMigrationFailsOnTheDesktopAndForwardsToItsOwner)
{
    struct Owner : gui::EditMigrationOwner {
        void changeBufSize(unsigned size) override { sizes.push_back(size); }
        void importFromFileCb(unsigned size, char* data) override { imported = std::string(data, size); }
        std::vector<unsigned> sizes;
        std::string imported;
    } owner;
    gui::EditMigration migration(&owner);
    adt::LongString name("a.txt");
    adt::LongString content("text");
    adt::MemoryBuffer data;
    try {
        migration.exportToFile(name, content);
        ADD_FAILURE() << "no exception";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ("EditMigration::exportToFile was runned outside the emscription.", e.what());
    }
    try {
        migration.importFromFile(data);
        ADD_FAILURE() << "no exception";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ("EditMigration::importFromFile was runned outside the emscription.", e.what());
    }
    char bytes[] = "xyz";
    forms_edit_change_buf_size(&owner, 42);
    forms_edit_import_from_file_cb(&owner, 2, bytes);
    EXPECT_EQ(std::vector<unsigned>{42}, owner.sizes);
    EXPECT_EQ("xy", owner.imported);
}

} // namespace
} // namespace widgets_test
