// The caches through which the main window finds its pages again: runtime
// tabs (forms, documents, the document browser, schemes, libraries) by node
// id, text key or widget; designer tabs by tab id; system tabs by a unique
// text key. No cache owns its tabs: the tabs register and leave themselves.
#pragma once

#include <cstddef>

#include "adt/adt_array.h"
#include "adt/adt_hash.h"
#include "adt/adt_hash_tab.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_string.h"

class Fl_Widget;

namespace gui {

class GenericTabCache;

// A page of the main window's tab line that a cache can find and close.
class GenericCachedTab {
public:
    virtual ~GenericCachedTab() = default;
    // The cache holding the tab lets it go: the tab must not call it again.
    virtual void detachTabCache() = 0;
    // Whether the tab shows the node (or object) with this id.
    virtual bool checkTabId(double id) const = 0;
    // Whether w is the tab's widget or belongs to it.
    virtual bool checkTabWidget(Fl_Widget* w) = 0;
    // The widget placed as page into the tab line.
    virtual Fl_Widget* getTabWidget() = 0;
    // Goes on with a close query that waits for the user.
    virtual void waitCloseQuery() = 0;
    // The tab may ask the user first and close later.
    virtual void queryCloseTab() = 0;
    // A close query of the tab runs.
    virtual bool isTabClosing() const { return false; }
    virtual bool isTabEmpty() { return false; }
    // The tab became the active page.
    virtual void notifyTabActivated() {}
};

class CachedTab : public GenericCachedTab {
public:
    // False for every key: the tab has no text key.
    virtual bool checkTabKey(const char* key) const;
};

// A designer page; held by a DesignableTabCache, which it tells when it goes.
class DesignableTab : public GenericCachedTab {
public:
    // The tab keeps the cache and, destroyed while still attached, calls its
    // remove(this) from its own destructor.
    virtual void setCache(GenericTabCache* cache) = 0;
    virtual double getTabId() const = 0;
    virtual int getTabImageId() const = 0;
    // The application closes: true when the tab agrees (it may close itself).
    virtual bool notifyClose() = 0;
    // Closing the application was cancelled.
    virtual void notifyCancelClose() = 0;
    // The tab still takes part in closing the application.
    virtual bool isTabViable() const = 0;
    // The tab has cancelled the close.
    virtual bool isTabCanceling() const = 0;
    // A placeholder that a designer will replace.
    virtual bool isStubTab() const { return false; }
};

// A system page, known by a unique text key instead of an id.
class GenericSystemTab : public DesignableTab {
public:
    bool checkTabId(double) const override { return false; }
    double getTabId() const override { return 0; }
    virtual adt::LongString getTabKey() const = 0;
    // The caption shown in the tab line.
    virtual adt::LongString getTabTitle() const = 0;
};

class GenericTabCache {
public:
    virtual ~GenericTabCache() = default;
    virtual void remove(DesignableTab* tab) = 0;
};

// The runtime tabs in the order they were added.
class TabCache {
public:
    TabCache() = default;
    TabCache(const TabCache&) = delete;
    TabCache& operator=(const TabCache&) = delete;
    // The tabs still held are detached, in order: they outlive the cache.
    ~TabCache();

    // No check for duplicates.
    void add(CachedTab* tab);
    // The first entry that is tab; nothing when absent.
    void remove(CachedTab* tab);
    // The first tab, in order, whose checkTabId(id) holds, or null.
    CachedTab* get(double id) const;
    // The first tab whose checkTabKey(key) holds, or null.
    CachedTab* get(const char* key) const;
    // The first tab whose checkTabWidget(w) holds, or null.
    CachedTab* find(Fl_Widget* w);

    // The array as it stands: the main window's close walk reads it.
    bool isEmpty() const { return _tabs.count() == 0; }
    size_t count() const { return _tabs.count(); }
    CachedTab* getByIndex(size_t i) const { return _tabs[i]; }

private:
    adt::Array<CachedTab*> _tabs;
};

// The tabs hash by their id; two tab objects with one id are both kept, the
// same object twice is refused.
struct DesignableTabTraits {
    using ItemType = DesignableTab*;
    using KeyType = DesignableTab*;
    static unsigned HashCode(DesignableTab* tab) { return adt::DoubleHashCode(tab->getTabId()); }
    static DesignableTab* GetKey(DesignableTab* tab) { return tab; }
    static bool EqualKeys(DesignableTab* a, DesignableTab* b) { return a == b; }
};

class DesignableTabCache : public GenericTabCache {
public:
    DesignableTabCache() = default;
    DesignableTabCache(const DesignableTabCache&) = delete;
    DesignableTabCache& operator=(const DesignableTabCache&) = delete;
    // Leaves the tabs alone: the main window destroys them first.
    ~DesignableTabCache() override = default;

    // Throws adt::Exception "Tab with id <id> is already exists" when this
    // very tab is held already.
    void add(DesignableTab* tab);
    // The first tab of the id's bucket that accepts the id, or null.
    DesignableTab* get(double id) const;
    // Asks the tab nothing: it is called from the tab's destructor.
    void remove(DesignableTab* tab) override;
    // The new tab takes the place of the held tab with its id, which is
    // detached but not destroyed; added when no tab has the id.
    void replace(DesignableTab* tab);

    bool isEmpty() const { return _tabs.count() == 0; }
    size_t count() const { return _tabs.count(); }
    DesignableTab* getByIndex(size_t i) const { return _tabs[i]; }
    // The first tab, in order, that still takes part in closing, or null.
    DesignableTab* top() const;
    // When some tab cancelled the close, every tab hears of it and the
    // answer is true; otherwise nobody is told.
    bool notifyCancelClose();
    // Deletes the first tab until none is left; each leaves by itself.
    void destroy();

private:
    class TabSet : public adt::HashTable<DesignableTabTraits> {
    public:
        DesignableTab* findId(double id) const;
        // Found by the pointer alone: the tab may be half destroyed.
        void removeTab(DesignableTab* tab);
    };

    adt::Array<DesignableTab*> _tabs;
    TabSet _set;
};

// The key is kept as the tab gave it when added: a tab leaving from its
// destructor is found without asking it again.
struct SystemTabEntry {
    adt::LongString key;
    GenericSystemTab* tab;
};

struct GenericSystemTabTraits {
    using Key = adt::LongString;
    using Value = SystemTabEntry;
    static size_t hash(const adt::LongString& key) { return adt::StringHashCode(key.c_str()); }
    static const adt::LongString& key(const SystemTabEntry& entry) { return entry.key; }
    static bool equal(const adt::LongString& a, const adt::LongString& b) { return a.Equals(b); }
};

class SystemTabCache : public GenericTabCache {
public:
    SystemTabCache() = default;
    SystemTabCache(const SystemTabCache&) = delete;
    SystemTabCache& operator=(const SystemTabCache&) = delete;
    // Leaves the tabs alone: the main window destroys them first.
    ~SystemTabCache() override = default;

    // Throws adt::Exception `Tab with key "<key>" is already exists` when a
    // tab with an equal key is held.
    void add(GenericSystemTab* tab);
    GenericSystemTab* get(const adt::LongString& key) const;
    // tab must be a system tab; it is asked nothing more.
    void remove(DesignableTab* tab) override;

    bool isEmpty() const { return _tabs.count() == 0; }
    size_t count() const { return _tabs.count(); }
    GenericSystemTab* getByIndex(size_t i) const { return _tabs[i]; }
    GenericSystemTab* top() const;
    bool notifyCancelClose();
    void destroy();

private:
    adt::Array<GenericSystemTab*> _tabs;
    adt::HashTab<GenericSystemTabTraits> _table;
};

} // namespace gui
