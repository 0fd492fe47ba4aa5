// The in-memory preferences store: groups, entries, value encodings,
// plugins, and that nothing on disk is read or written.
#include "thinclient/gui/fltk/FL/Fl_Preferences.H"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/temp_dir.h"
#include "thinclient/gui/fltk/FL/Fl.H"

namespace {

using Node = Fl_Preferences::Node;

Node* nodeOf(Fl_Preferences& p)
{
    return static_cast<Node*>(p.id());
}

// The text as the store keeps it.
std::string stored(Fl_Preferences& p, const char* key)
{
    const char* v = nodeOf(p)->get(key);
    return v ? v : "<absent>";
}

std::set<std::string> filesUnder(const std::string& dir)
{
    std::set<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        out.insert(e.path().string());
    return out;
}

class PreferencesOnDisk : public vuro_test::TempHomeTest {};

// A preferences file where the toolkit would keep one is neither read nor
// touched, and working with the store writes nothing anywhere under HOME.
TEST_F(PreferencesOnDisk, NothingIsReadOrWritten)
{
    const std::string prefsDir = home() + "/.fltk/fltk.org";
    std::filesystem::create_directories(prefsDir);
    {
        std::ofstream f(prefsDir + "/fltk.prefs");
        f << "; FLTK preferences file format 1.0\n[.]\n\n[./options]\n\nVisibleFocus:0\nShowTooltips:0\n";
    }
    const std::set<std::string> before = filesUnder(home());

    Fl::reset_dispatch_state();
    EXPECT_TRUE(Fl::option(Fl::OPTION_VISIBLE_FOCUS));
    EXPECT_TRUE(Fl::option(Fl::OPTION_SHOW_TOOLTIPS));
    EXPECT_FALSE(Fl::option(Fl::OPTION_ARROW_FOCUS));

    for (Fl_Preferences::Root root : {Fl_Preferences::SYSTEM, Fl_Preferences::USER}) {
        Fl_Preferences prefs(root, "fltk.org", "fltk");
        Fl_Preferences options(prefs, "options");
        int v = -5;
        EXPECT_EQ(options.get("VisibleFocus", v, 1), 0);
        EXPECT_EQ(v, 1);
        options.set("VisibleFocus", 0);
        options.set("Text", "x\ny");
        options.flush();
        char path[64] = "untouched";
        EXPECT_EQ(prefs.getUserdataPath(path, int(sizeof path)), 1);
        EXPECT_STREQ(path, "untouched");
    }
    {
        Fl_Preferences byPath(home().c_str(), "fltk.org", "fltk");
        byPath.set("k", 1);
        byPath.flush();
    }
    EXPECT_EQ(filesUnder(home()), before);
}

TEST(Preferences, EveryRootObjectStartsEmptyAndKeepsItsOwnTree)
{
    Fl_Preferences first(Fl_Preferences::USER, "fltk.org", "fltk");
    Fl_Preferences firstOptions(first, "options");
    firstOptions.set("VisibleFocus", 0);
    int v = 1;
    EXPECT_EQ(firstOptions.get("VisibleFocus", v, 1), 1);
    EXPECT_EQ(v, 0);

    Fl_Preferences second(Fl_Preferences::USER, "fltk.org", "fltk");
    EXPECT_EQ(second.groups(), 0);
    Fl_Preferences secondOptions(second, "options");
    EXPECT_EQ(secondOptions.get("VisibleFocus", v, 1), 0);
    EXPECT_EQ(v, 1);
    EXPECT_STREQ(first.path(), ".");
    EXPECT_STREQ(first.name(), ".");
}

TEST(Preferences, TextsAreStoredEscapedAndComeBackAsSet)
{
    struct Case {
        const char* text;
        const char* stored;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"a\\b", "a\\\\b"},
        {"one\ntwo\r", "one\\ntwo\\r"},
        {"\x01\x1f", "\\001\\037"},
        {"del\x7f", "del\\177"},
        {"\xc3\xa9t\xc3\xa9", "\\303\\251t\\303\\251"},
        {"\t", "\\011"},
    };
    Fl_Preferences prefs(Fl_Preferences::USER, "v", "a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs.set("k", c.text);
        EXPECT_EQ(stored(prefs, "k"), c.stored);
        EXPECT_EQ(prefs.size("k"), int(std::strlen(c.stored)));

        char buf[64];
        EXPECT_EQ(prefs.get("k", buf, "default", int(sizeof buf)), 1);
        EXPECT_STREQ(buf, c.text);
        char* copy = nullptr;
        EXPECT_EQ(prefs.get("k", copy, "default"), 1);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy, c.text);
        std::free(copy);
    }
    prefs.set("null", static_cast<const char*>(nullptr));
    EXPECT_TRUE(prefs.entryExists("null"));
    EXPECT_EQ(stored(prefs, "null"), "");
}

TEST(Preferences, TextGettersCutAndFallBack)
{
    Fl_Preferences prefs(Fl_Preferences::SYSTEM, "v", "a");
    prefs.set("ten", "0123456789");
    prefs.set("escaped", "ab\ncd");

    char buf[8];
    std::memset(buf, 'X', sizeof buf);
    EXPECT_EQ(prefs.get("ten", buf, "d", 4), 1);
    EXPECT_STREQ(buf, "012");
    EXPECT_EQ(buf[4], 'X');
    EXPECT_EQ(prefs.get("escaped", buf, "d", 4), 1);
    EXPECT_STREQ(buf, "ab\n");

    EXPECT_EQ(prefs.get("absent", buf, "dflt", 8), 0);
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(prefs.get("absent", buf, nullptr, 8), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(prefs.size("absent"), 0);

    char* copy = reinterpret_cast<char*>(1);
    EXPECT_EQ(prefs.get("absent", copy, nullptr), 0);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(prefs.get("absent", copy, "dflt"), 0);
    EXPECT_STREQ(copy, "dflt");
    std::free(copy);
}

TEST(Preferences, NumbersAreStoredAsFormattedText)
{
    Fl_Preferences prefs(Fl_Preferences::USER, "v", "a");
    prefs.set("int", -42);
    prefs.set("float", 0.25f);
    prefs.set("floatPrec", 3.14159f, 3);
    prefs.set("double", 1e20);
    prefs.set("doublePrec", 2.0 / 3.0, 4);
    EXPECT_EQ(stored(prefs, "int"), "-42");
    EXPECT_EQ(stored(prefs, "float"), "0.25");
    EXPECT_EQ(stored(prefs, "floatPrec"), "3.14");
    EXPECT_EQ(stored(prefs, "double"), "1e+20");
    EXPECT_EQ(stored(prefs, "doublePrec"), "0.6667");

    int i = 0;
    float f = 0;
    double d = 0;
    EXPECT_EQ(prefs.get("int", i, 7), 1);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(prefs.get("floatPrec", f, 1.0f), 1);
    EXPECT_FLOAT_EQ(f, 3.14f);
    EXPECT_EQ(prefs.get("double", d, 1.0), 1);
    EXPECT_DOUBLE_EQ(d, 1e20);
    prefs.set("text", "12abc");
    EXPECT_EQ(prefs.get("text", i, 7), 1);
    EXPECT_EQ(i, 12);

    EXPECT_EQ(prefs.get("absent", i, 7), 0);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(prefs.get("absent", f, 1.5f), 0);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(prefs.get("absent", d, 2.5), 0);
    EXPECT_EQ(d, 2.5);

    // An annotation is an entry without a value: reads give the default.
    nodeOf(prefs)->set("note", nullptr);
    EXPECT_TRUE(prefs.entryExists("note"));
    EXPECT_EQ(prefs.get("note", i, 9), 0);
    EXPECT_EQ(i, 9);
}

TEST(Preferences, BytesAreStoredAsHexDigits)
{
    Fl_Preferences prefs(Fl_Preferences::USER, "v", "a");
    const unsigned char data[3] = {0x0a, 0xff, 0x10};
    EXPECT_EQ(prefs.set("k", data, 3), 1);
    EXPECT_EQ(stored(prefs, "k"), "0aff10");

    unsigned char out[4] = {0x55, 0x55, 0x55, 0x55};
    EXPECT_EQ(prefs.get("k", out, nullptr, 0, 2), 1);
    EXPECT_EQ(out[0], 0x0a);
    EXPECT_EQ(out[1], 0xff);
    EXPECT_EQ(out[2], 0x55);

    // Upper-case digits decode too.
    nodeOf(prefs)->set("upper", "0A0B");
    void* all = nullptr;
    EXPECT_EQ(prefs.get("upper", all, nullptr, 0), 1);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(all)[0], 0x0a);
    EXPECT_EQ(static_cast<unsigned char*>(all)[1], 0x0b);
    std::free(all);

    const unsigned char dflt[5] = {1, 2, 3, 4, 5};
    std::memset(out, 0x55, sizeof out);
    EXPECT_EQ(prefs.get("absent", out, dflt, 5, 3), 0);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 0x55);
    EXPECT_EQ(prefs.get("absent", all, dflt, 2), 0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(all)[1], 2);
    std::free(all);
    EXPECT_EQ(prefs.get("absent", all, nullptr, 2), 0);
    EXPECT_EQ(all, nullptr);
}

TEST(Preferences, GroupPathsSearchAndRemoval)
{
    Fl_Preferences top(Fl_Preferences::USER, "v", "a");
    Fl_Preferences c(top, "a/b/c");
    EXPECT_STREQ(c.path(), "./a/b/c");
    EXPECT_STREQ(c.name(), "c");
    Fl_Preferences a(top, "a");
    EXPECT_EQ(a.groups(), 1);
    Fl_Preferences b(a, "b");
    EXPECT_EQ(b.id(), Fl_Preferences(top, "a/b").id());
    EXPECT_EQ(c.id(), Fl_Preferences(b, "c").id());

    struct Case {
        Fl_Preferences* from;
        const char* key;
        Fl_Preferences* found;
    };
    Case cases[] = {
        {&b, ".", &b},       {&c, "./", &top},   {&c, "./a/b", &b}, {&a, "b/c", &c},
        {&a, "b", &b},       {&top, "b", nullptr}, {&a, "./b", nullptr}, {&top, "a/x", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.from->path()) + " " + k.key);
        EXPECT_EQ(k.from->groupExists(k.key), k.found ? 1 : 0);
    }

    // A long segment is cut to the name buffer and found again the same way.
    const std::string longName(200, 'n');
    Fl_Preferences longGroup(top, longName.c_str());
    EXPECT_EQ(std::strlen(longGroup.name()), 127u);
    EXPECT_EQ(Fl_Preferences(top, longName.c_str()).id(), longGroup.id());

    // The top group stays: its tree still owns it.
    EXPECT_EQ(c.deleteGroup("./"), 0);
    EXPECT_EQ(top.groups(), 2);
    EXPECT_FALSE(nodeOf(a)->dirty());
    EXPECT_EQ(top.deleteGroup("a/b"), 1);
    EXPECT_EQ(a.groups(), 0);
    EXPECT_TRUE(nodeOf(a)->dirty());
    EXPECT_EQ(top.groupExists("a/b"), 0);
    EXPECT_EQ(top.deleteGroup("a/b"), 0);
    EXPECT_EQ(top.deleteAllGroups(), 1);
    EXPECT_EQ(top.groups(), 0);
}

TEST(Preferences, ChildrenByIndexInCreationOrder)
{
    Fl_Preferences top(Fl_Preferences::SYSTEM, "v", "a");
    Fl_Preferences first(top, "first");
    Fl_Preferences second(top, "second");
    EXPECT_STREQ(top.group(0), "first");
    EXPECT_STREQ(top.group(1), "second");
    EXPECT_EQ(top.group(2), nullptr);
    EXPECT_EQ(top.group(-1), nullptr);
    EXPECT_EQ(Fl_Preferences(top, 0).id(), first.id());
    EXPECT_EQ(Fl_Preferences(&top, 1).id(), second.id());

    Fl_Preferences made(top, 7);
    EXPECT_EQ(top.groups(), 3);
    EXPECT_STREQ(made.name(), "");
    EXPECT_STREQ(made.path(), "./");
    EXPECT_STREQ(top.group(2), "");
    // A second out-of-range index opens that same unnamed group.
    EXPECT_EQ(Fl_Preferences(top, -1).id(), made.id());
    EXPECT_STREQ(Fl_Preferences::newUUID(), "");

    // The newest child comes first in the sibling list, so it sees changes of
    // the older ones, but not the other way round.
    Fl_Preferences tree(Fl_Preferences::SYSTEM, "v", "a");
    Fl_Preferences fresh(tree, "fresh");
    Fl_Preferences older(fresh, "older");
    Fl_Preferences newer(fresh, "newer");
    EXPECT_FALSE(nodeOf(fresh)->dirty());
    older.set("k", 1);
    EXPECT_TRUE(nodeOf(newer)->dirty());
    EXPECT_TRUE(nodeOf(fresh)->dirty());
    Fl_Preferences tree2(Fl_Preferences::SYSTEM, "v", "a");
    Fl_Preferences older2(tree2, "older");
    Fl_Preferences newer2(tree2, "newer");
    newer2.set("k", 1);
    EXPECT_FALSE(nodeOf(older2)->dirty());
    EXPECT_TRUE(nodeOf(tree2)->dirty());
}

TEST(Preferences, EntriesKeepTheirOrder)
{
    Fl_Preferences prefs(Fl_Preferences::USER, "v", "a");
    for (int i = 0; i < 25; ++i)
        prefs.set(Fl_Preferences::Name("e%02d", i), i);
    EXPECT_EQ(prefs.entries(), 25);
    EXPECT_STREQ(prefs.entry(0), "e00");
    EXPECT_STREQ(prefs.entry(24), "e24");
    EXPECT_EQ(prefs.entry(25), nullptr);

    prefs.set("e03", "changed");
    EXPECT_EQ(Node::lastEntrySet, 3);
    EXPECT_EQ(prefs.entries(), 25);
    EXPECT_EQ(stored(prefs, "e03"), "changed");

    EXPECT_EQ(prefs.deleteEntry("e00"), 1);
    EXPECT_EQ(prefs.deleteEntry("e00"), 0);
    EXPECT_FALSE(prefs.entryExists("e00"));
    EXPECT_STREQ(prefs.entry(0), "e01");

    Fl_Preferences group(prefs, "g");
    EXPECT_EQ(prefs.clear(), 1);
    EXPECT_EQ(prefs.entries(), 0);
    EXPECT_EQ(prefs.groups(), 0);
}

TEST(Preferences, CopiesAndIdsShareTheTree)
{
    auto owner = std::make_unique<Fl_Preferences>(Fl_Preferences::USER, "v", "a");
    Fl_Preferences group(*owner, "g/h");
    {
        Fl_Preferences copy(*owner);
        Fl_Preferences assigned(group);
        assigned = copy;
        EXPECT_EQ(assigned.id(), owner->id());
        copy.set("k", 5);
    }
    // Destroying the copies freed nothing.
    int v = 0;
    EXPECT_EQ(owner->get("k", v, 0), 1);
    EXPECT_EQ(v, 5);

    Fl_Preferences byId(group.id());
    EXPECT_STREQ(byId.path(), "./g/h");
    char path[8] = "same";
    EXPECT_EQ(byId.getUserdataPath(path, 8), 1);
    EXPECT_STREQ(path, "same");

    // An owner keeps its own tree when something else is assigned to it.
    Fl_Preferences other(Fl_Preferences::SYSTEM, "v", "a");
    *owner = other;
    EXPECT_NE(owner->id(), other.id());
    owner.reset();
}

TEST(Preferences, NamesAreFormattedTexts)
{
    EXPECT_STREQ(Fl_Preferences::Name(4000000000u), "4000000000");
    EXPECT_STREQ(Fl_Preferences::Name("%s-%d", "x", 5), "x-5");
    const std::string long1500(1500, 'z');
    EXPECT_EQ(std::strlen(Fl_Preferences::Name("%s", long1500.c_str())), 1023u);
}

// The address text independently: the hexadecimal digits of the pointer,
// bytes from the lowest, each digit as a letter from 'A'.
std::string addressText(const void* p)
{
    char hex[2 * sizeof(void*) + 1];
    std::snprintf(hex, sizeof hex, "%0*llx", int(2 * sizeof(void*)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    std::string out = "@";
    for (size_t byte = sizeof(void*); byte-- > 0;) {
        for (int k = 0; k < 2; ++k) {
            const char c = hex[2 * byte + size_t(k)];
            out += char('A' + (c <= '9' ? c - '0' : c - 'a' + 10));
        }
    }
    return out;
}

class TestPlugin : public Fl_Plugin {
public:
    TestPlugin(const char* name) : Fl_Plugin("prefs-test-class", name) {}
};

TEST(Preferences, PluginsRegisterInTheRuntimeTree)
{
    Fl_Plugin_Manager manager("prefs-test-class");
    EXPECT_EQ(manager.plugins(), 0);
    {
        TestPlugin one("one");
        auto two = std::make_unique<TestPlugin>("two");
        EXPECT_EQ(manager.plugins(), 2);
        EXPECT_EQ(manager.plugin("one"), &one);
        EXPECT_EQ(manager.plugin(1), two.get());
        EXPECT_EQ(manager.plugin("three"), nullptr);

        Fl_Preferences entry(static_cast<Fl_Preferences*>(nullptr), "plugins/prefs-test-class/one");
        char buf[40];
        entry.get("address", buf, "", int(sizeof buf));
        EXPECT_EQ(std::string(buf), addressText(&one));

        two.reset();
        EXPECT_EQ(manager.plugins(), 1);
        EXPECT_EQ(manager.plugin("two"), nullptr);
    }
    EXPECT_EQ(manager.plugins(), 0);
    EXPECT_EQ(Fl_Plugin_Manager::load("/tmp/x.so"), -1);
    EXPECT_EQ(Fl_Plugin_Manager::loadAll("/tmp", "*.so"), 0);
    Fl_Preferences runtime(static_cast<Fl_Preferences*>(nullptr), "plugins");
    EXPECT_EQ(runtime.deleteGroup("prefs-test-class"), 1);
}

} // namespace
