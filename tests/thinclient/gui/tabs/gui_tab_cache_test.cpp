// The main window's tab caches: runtime tabs by id, key and widget in the
// order of adding; designer tabs by id with replacing in place; system tabs
// by a unique key; the close walk's helpers (top, notifyCancelClose,
// destroy); and the tab window's bars and creation time.
#include "thinclient/gui/tabs/gui_tab_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "support/assert_text.h"
#include "support/fake_clock.h"
#include "thinclient/gui/fltk/FL/Fl_Box.H"
#include "thinclient/gui/tabs/gui_tab_window.h"

namespace tabs_test {
namespace {

using Journal = std::vector<std::string>;

// A runtime tab that is no widget: the cache must not care.
struct FakeCachedTab : gui::CachedTab {
    FakeCachedTab(const char* name, double id, Journal* journal = nullptr, const char* key = nullptr)
        : name(name), id(id), key(key), journal(journal)
    {
    }
    void detachTabCache() override
    {
        if (journal)
            journal->push_back("detach " + name);
    }
    bool checkTabId(double asked) const override { return asked == id; }
    bool checkTabWidget(Fl_Widget* w) override { return w == &widget; }
    Fl_Widget* getTabWidget() override { return &widget; }
    void waitCloseQuery() override {}
    void queryCloseTab() override {}
    bool checkTabKey(const char* asked) const override
    {
        if (journal)
            journal->push_back("key " + name);
        return key && std::string(key) == asked;
    }

    std::string name;
    double id;
    const char* key;
    Journal* journal;
    Fl_Box widget{0, 0, 10, 10};
};

// Knows its cache as the keyed caches expect and leaves it when destroyed.
template <class Base>
struct KeyedTabPart : Base {
    ~KeyedTabPart() override
    {
        if (journal)
            journal->push_back("destroy " + name);
        if (cache)
            cache->remove(this);
    }
    void detachTabCache() override
    {
        cache = nullptr;
        ++detached;
    }
    bool checkTabWidget(Fl_Widget*) override { return false; }
    Fl_Widget* getTabWidget() override { return nullptr; }
    void waitCloseQuery() override {}
    void queryCloseTab() override {}
    void setCache(gui::GenericTabCache* c) override
    {
        cache = c;
        ++cacheSets;
    }
    int getTabImageId() const override { return 0; }
    bool notifyClose() override { return true; }
    void notifyCancelClose() override
    {
        if (journal)
            journal->push_back("cancel " + name);
        canceling = false;
    }
    bool isTabViable() const override { return viable; }
    bool isTabCanceling() const override { return canceling; }

    std::string name;
    Journal* journal = nullptr;
    gui::GenericTabCache* cache = nullptr;
    int detached = 0;
    int cacheSets = 0;
    bool viable = true;
    bool canceling = false;
};

struct FakeDesignerTab : KeyedTabPart<gui::DesignableTab> {
    FakeDesignerTab(const char* n, double i, Journal* j = nullptr) : id(i)
    {
        name = n;
        journal = j;
    }
    // A stub may refuse its own id: the lookup passes it by.
    bool checkTabId(double asked) const override { return acceptsId && asked == id; }
    double getTabId() const override { return id; }

    double id;
    bool acceptsId = true;
};

struct FakeSystemTab : KeyedTabPart<gui::GenericSystemTab> {
    FakeSystemTab(const char* n, const char* k, Journal* j = nullptr) : key(k)
    {
        name = n;
        journal = j;
    }
    adt::LongString getTabKey() const override { return adt::LongString(key.c_str()); }
    adt::LongString getTabTitle() const override { return adt::LongString(name.c_str()); }

    std::string key;
};

TEST(TabCache, KeepsDuplicatesInOrderAndFindsTheFirstByIdKeyAndWidget)
{
    Journal journal;
    FakeCachedTab a("a", 10, &journal), b("b", 20, &journal, "help"), c("c", 10, &journal, "help");
    gui::TabCache cache;
    cache.add(&a);
    cache.add(&b);
    cache.add(&a);
    cache.add(&c);
    ASSERT_EQ(cache.count(), 4u);

    EXPECT_EQ(cache.get(10.0), &a);
    EXPECT_EQ(cache.get(20.0), &b);
    EXPECT_EQ(cache.get(30.0), nullptr);
    EXPECT_EQ(cache.get("help"), &b);
    EXPECT_EQ(cache.get("other"), nullptr);
    EXPECT_EQ(cache.find(&c.widget), &c);
    Fl_Box stranger(0, 0, 1, 1);
    EXPECT_EQ(cache.find(&stranger), nullptr);

    // One remove takes one entry: the duplicate stays in its place.
    cache.remove(&a);
    ASSERT_EQ(cache.count(), 3u);
    EXPECT_EQ(cache.getByIndex(0), &b);
    EXPECT_EQ(cache.getByIndex(1), &a);
    EXPECT_EQ(cache.get(10.0), &a);
    cache.remove(&a);
    EXPECT_EQ(cache.get(10.0), &c);
    cache.remove(&a);
    EXPECT_EQ(cache.count(), 2u) << "removing a tab not held does nothing";
    EXPECT_EQ(vuro_test::assertText([&] { cache.getByIndex(2); }), "ASSERT: validIndex(index)");
}

TEST(TabCache, AKeyFindsNothingAmongTabsWithoutKeys)
{
    // Tabs that keep the default answer no key, even the empty one.
    struct PlainTab : gui::CachedTab {
        void detachTabCache() override {}
        bool checkTabId(double) const override { return false; }
        bool checkTabWidget(Fl_Widget*) override { return false; }
        Fl_Widget* getTabWidget() override { return nullptr; }
        void waitCloseQuery() override {}
        void queryCloseTab() override {}
    } one, two;
    gui::TabCache cache;
    cache.add(&one);
    cache.add(&two);
    EXPECT_EQ(cache.get("Справка"), nullptr);
    EXPECT_EQ(cache.get(""), nullptr);
}

TEST(TabCache, DetachesTheTabsStillHeldInOrderWhenItGoes)
{
    Journal journal;
    FakeCachedTab a("a", 1, &journal), b("b", 2, &journal);
    {
        gui::TabCache cache;
        cache.add(&a);
        cache.add(&b);
        cache.add(&a);
    }
    EXPECT_EQ(journal, (Journal{"detach a", "detach b", "detach a"}));
}

TEST(DesignableTabCache, AddingTellsTheTabItsCacheAndRefusesOnlyTheSameTabTwice)
{
    gui::DesignableTabCache cache;
    FakeDesignerTab first("first", 500), second("second", 500), half("half", 2.5);
    cache.add(&first);
    EXPECT_EQ(first.cache, &cache);
    cache.add(&second);
    cache.add(&half);
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_EQ(cache.get(500), &first) << "the first of the id's bucket that accepts it";
    EXPECT_EQ(cache.get(2.5), &half);
    EXPECT_EQ(cache.get(7), nullptr);

    struct Row {
        FakeDesignerTab* tab;
        const char* text;
    };
    for (const Row& row : {Row{&first, "Tab with id 500 is already exists"},
                           Row{&half, "Tab with id 2.5 is already exists"}}) {
        row.tab->cacheSets = 0;
        EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { cache.add(row.tab); }), row.text);
        EXPECT_EQ(row.tab->cacheSets, 0);
    }
    EXPECT_EQ(cache.count(), 3u);

    first.acceptsId = false;
    EXPECT_EQ(cache.get(500), &second) << "a tab refusing the id is passed by";
    first.acceptsId = true;
    cache.remove(&first);
    EXPECT_EQ(cache.get(500), &second);
    EXPECT_EQ(cache.getByIndex(0), &second);
    cache.remove(&first);
    EXPECT_EQ(cache.count(), 2u) << "removing a tab not held does nothing";
    cache.remove(&second);
    cache.remove(&half);
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_EQ(cache.get(500), nullptr);
}

TEST(DesignableTabCache, ReplaceKeepsTheOldTabsPlaceAndDetachesIt)
{
    gui::DesignableTabCache cache;
    FakeDesignerTab stub("stub", 500), designer("designer", 500);

    // Nothing with the id: the tab is simply added.
    cache.replace(&stub);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(stub.cache, &cache);

    FakeDesignerTab before("before", 1), after("after", 2);
    cache.add(&before);
    cache.add(&after);
    // The designer takes the stub's place at the front.
    cache.replace(&designer);
    ASSERT_EQ(cache.count(), 3u);
    EXPECT_EQ(cache.getByIndex(0), &designer);
    EXPECT_EQ(cache.getByIndex(1), &before);
    EXPECT_EQ(cache.getByIndex(2), &after);
    EXPECT_EQ(cache.get(500), &designer);
    EXPECT_EQ(designer.cache, &cache);
    EXPECT_EQ(stub.detached, 1);
    EXPECT_EQ(stub.cache, nullptr) << "the old tab no longer calls the cache";

    // In the middle too.
    FakeDesignerTab newer("newer", 1);
    cache.replace(&newer);
    EXPECT_EQ(cache.getByIndex(1), &newer);
    EXPECT_EQ(cache.get(1), &newer);
    EXPECT_EQ(before.cache, nullptr);
    EXPECT_EQ(cache.count(), 3u);
    // The old tab can be added again: it is no longer held.
    cache.add(&before);
    EXPECT_EQ(cache.count(), 4u);
    cache.remove(&before);
    cache.remove(&newer);
    cache.remove(&after);
    cache.remove(&designer);
    EXPECT_TRUE(cache.isEmpty());
}

// The close walk's helpers behave alike in both keyed caches.
template <class Cache, class Tab>
void checkTopAndCancel(Cache& cache, Tab* a, Tab* b, Tab* c, Journal& journal)
{
    struct Row {
        bool viable[3];
        int top;
    };
    const Row rows[] = {
        {{true, true, true}, 0}, {{false, true, true}, 1}, {{false, false, true}, 2}, {{false, false, false}, -1},
        {{false, true, false}, 1},
    };
    Tab* tabs[] = {a, b, c};
    for (const Row& row : rows) {
        for (int i = 0; i < 3; ++i)
            tabs[i]->viable = row.viable[i];
        EXPECT_EQ(cache.top(), row.top < 0 ? nullptr : tabs[row.top]) << row.top;
    }

    journal.clear();
    EXPECT_FALSE(cache.notifyCancelClose());
    EXPECT_TRUE(journal.empty()) << "nobody cancelled: nobody is told";
    c->canceling = true;
    EXPECT_TRUE(cache.notifyCancelClose());
    EXPECT_EQ(journal, (Journal{"cancel a", "cancel b", "cancel c"}));
}

TEST(DesignableTabCache, TopIsTheFirstViableTabAndACancelReachesEveryTab)
{
    Journal journal;
    gui::DesignableTabCache cache;
    FakeDesignerTab a("a", 1, &journal), b("b", 2, &journal), c("c", 3, &journal);
    EXPECT_EQ(cache.top(), nullptr);
    cache.add(&a);
    cache.add(&b);
    cache.add(&c);
    checkTopAndCancel(cache, &a, &b, &c, journal);
    for (FakeDesignerTab* t : {&a, &b, &c})
        cache.remove(t);
}

TEST(DesignableTabCache, DestroyDeletesTheTabsFirstToLastAsTheyLeave)
{
    Journal journal;
    gui::DesignableTabCache cache;
    cache.add(new FakeDesignerTab("a", 1, &journal));
    cache.add(new FakeDesignerTab("b", 1, &journal));
    cache.add(new FakeDesignerTab("c", 3, &journal));
    cache.destroy();
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_EQ(cache.get(1), nullptr);
    EXPECT_EQ(journal, (Journal{"destroy a", "destroy b", "destroy c"}));
    cache.destroy();
}

TEST(DesignableTabCache, GrowsAndStillFindsEveryIdAndLetsEveryTabLeave)
{
    gui::DesignableTabCache cache;
    std::vector<FakeDesignerTab*> tabs;
    for (int i = 0; i < 300; ++i) {
        tabs.push_back(new FakeDesignerTab("t", 1000 + i * 0.5));
        cache.add(tabs.back());
    }
    for (size_t i = 0; i < tabs.size(); ++i)
        ASSERT_EQ(cache.get(1000 + i * 0.5), tabs[i]) << i;
    // Leaving from the middle, then the rest as the main window does.
    for (size_t i = 100; i < 200; ++i)
        delete tabs[i];
    EXPECT_EQ(cache.count(), 200u);
    EXPECT_EQ(cache.get(1000 + 150 * 0.5), nullptr);
    EXPECT_EQ(cache.get(1000 + 250 * 0.5), tabs[250]);
    cache.destroy();
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_EQ(cache.get(1000), nullptr);
}

TEST(SystemTabCache, FindsTabsByTheirKeyAndRefusesASecondTabWithIt)
{
    gui::SystemTabCache cache;
    EXPECT_EQ(cache.get(adt::LongString("log")), nullptr) << "an empty cache";
    FakeSystemTab log("Журнал", "log"), jobs("Задания", "jobs"), again("Журнал 2", "log");
    cache.add(&log);
    cache.add(&jobs);
    EXPECT_EQ(log.cache, &cache);
    EXPECT_EQ(cache.get(adt::LongString("log")), &log);
    EXPECT_EQ(cache.get(adt::LongString("jobs")), &jobs);
    EXPECT_EQ(cache.get(adt::LongString("Log")), nullptr) << "keys compare exactly";
    EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { cache.add(&again); }),
              "Tab with key \"log\" is already exists");
    EXPECT_EQ(again.cache, nullptr);
    EXPECT_EQ(cache.count(), 2u);
    // A system tab answers no id: the designer lookup never finds it.
    EXPECT_FALSE(log.checkTabId(0));
    EXPECT_EQ(log.getTabId(), 0);

    cache.remove(&log);
    EXPECT_EQ(cache.get(adt::LongString("log")), nullptr);
    EXPECT_EQ(cache.getByIndex(0), &jobs);
    cache.add(&again);
    EXPECT_EQ(cache.get(adt::LongString("log")), &again);
    // A tab not held leaves the holder of its key alone.
    cache.remove(&log);
    EXPECT_EQ(cache.get(adt::LongString("log")), &again);
    EXPECT_EQ(cache.count(), 2u);

    FakeDesignerTab designer("designer", 1);
    EXPECT_EQ(vuro_test::assertText([&] { cache.remove(&designer); }), "ASSERT: systemTab != nullptr");
    cache.remove(&jobs);
    cache.remove(&again);
    EXPECT_TRUE(cache.isEmpty());
}

TEST(SystemTabCache, GrowsAndStillFindsEveryKey)
{
    Journal journal;
    gui::SystemTabCache cache;
    std::vector<std::string> keys;
    for (int i = 0; i < 300; ++i)
        keys.push_back("key " + std::to_string(i));
    std::vector<FakeSystemTab*> tabs;
    for (const std::string& k : keys) {
        tabs.push_back(new FakeSystemTab(k.c_str(), k.c_str()));
        cache.add(tabs.back());
    }
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(cache.get(adt::LongString(keys[i].c_str())), tabs[i]) << keys[i];
    cache.destroy();
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_EQ(cache.get(adt::LongString("key 7")), nullptr);
}

TEST(SystemTabCache, TopIsTheFirstViableTabAndACancelReachesEveryTab)
{
    Journal journal;
    gui::SystemTabCache cache;
    FakeSystemTab a("a", "ka", &journal), b("b", "kb", &journal), c("c", "kc", &journal);
    cache.add(&a);
    cache.add(&b);
    cache.add(&c);
    checkTopAndCancel(cache, &a, &b, &c, journal);
    for (FakeSystemTab* t : {&a, &b, &c})
        cache.remove(t);
}

struct PlainTabWindow : gui::TabWindow {
    void detachTabCache() override {}
    bool checkTabId(double) const override { return false; }
    bool checkTabWidget(Fl_Widget* w) override { return w == this; }
    void waitCloseQuery() override {}
    void queryCloseTab() override {}
};

TEST(TabWindow, CarriesTheMenuBarAboveTheToolbarAndItsCreationTime)
{
    vuro_test::FakeClock clock;
    clock.setLocal(2025, 3, 4, 10, 30);
    const double made = adt::CurrentDateTime();
    PlainTabWindow window;
    EXPECT_EQ(window.parent(), nullptr);
    ASSERT_EQ(window.children(), 2);
    EXPECT_EQ(window.child(0), &window.menuToolbar());
    EXPECT_EQ(window.child(1), &window.toolbar());
    EXPECT_EQ(gui::widgetAlignOf(&window.menuToolbar()), unsigned(gui::waTop));
    EXPECT_EQ(gui::widgetAlignOf(&window.toolbar()), unsigned(gui::waTop));
    EXPECT_EQ(window.getTabWidget(), &window);
    EXPECT_EQ(window.creationTime(), made);
    EXPECT_FALSE(window.isTabClosing());
    EXPECT_FALSE(window.isTabEmpty());
    EXPECT_FALSE(window.checkTabKey("any"));

    clock.advance(60'000);
    window.updateCreationTime();
    EXPECT_GT(window.creationTime(), made);
}

} // namespace
} // namespace tabs_test
