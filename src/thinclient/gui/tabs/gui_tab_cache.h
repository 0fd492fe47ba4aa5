// The caches through which the main window finds its pages again: cached
// tabs by node id or widget (documents, schemes, libraries), designer tabs by
// tab id, system tabs by name. A cache does not own its pages: pages register
// themselves and leave when they are destroyed.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/gui/tabs/gui_tab_window.h"

namespace gui {

class TabCache;

// A main-window page that registers itself in a tab cache under a node id.
class CachedTab : public TabWindow, public GenericCachedTab {
public:
    CachedTab(TabCache* cache, const char* caption, double nodeId);
    ~CachedTab() override;

    void detachTabCache() override { _cache = nullptr; }
    bool checkTabId(double id) const override { return id == _nodeId; }
    bool checkTabWidget(const Fl_Widget* w) const override { return w == this; }
    // Pages without a close question go at the next turn of the loop;
    // until then they are closing.
    void waitCloseQuery() override;
    void queryCloseTab() override { waitCloseQuery(); }
    bool isTabClosing() const override { return _closing; }

    double nodeId() const { return _nodeId; }
    TabCache* cache() const { return _cache; }
    const adt::LongString& caption() const { return _caption; }

protected:
    TabCache* _cache;
    double _nodeId;
    adt::LongString _caption;

private:
    bool _closing = false;
};

class TabCache {
public:
    TabCache() = default;
    TabCache(const TabCache&) = delete;
    TabCache& operator=(const TabCache&) = delete;
    // The pages outlive the cache with a null cache.
    ~TabCache();

    void add(CachedTab* tab);
    // The first entry equal to tab; nothing when absent.
    void remove(CachedTab* tab);
    // The first page that shows the node / owns the widget, else null.
    CachedTab* get(double nodeId) const;
    // The first page captioned name (the help tab is found so), else null.
    CachedTab* get(const char* name) const;
    CachedTab* find(const Fl_Widget* w) const;
    // The page registered last, null when empty.
    CachedTab* top() const;
    bool isEmpty() const { return _tabs.count() == 0; }
    size_t count() const { return _tabs.count(); }
    CachedTab* at(size_t i) const { return _tabs[i]; }

private:
    adt::Array<CachedTab*> _tabs;
};

class DesignableTabCache {
public:
    DesignableTabCache() = default;
    DesignableTabCache(const DesignableTabCache&) = delete;
    DesignableTabCache& operator=(const DesignableTabCache&) = delete;

    DesignableTab* get(double tabId) const;
    // Throws adt::Exception when a tab with the same id is present.
    void add(DesignableTab* tab);
    // Puts tab in the place of the entry with its id (added when none).
    void replace(DesignableTab* tab);
    void remove(DesignableTab* tab);
    // The tab whose widget is w, else null.
    DesignableTab* find(const Fl_Widget* w) const;
    bool isEmpty() const { return _tabs.count() == 0; }
    DesignableTab* top() const;
    size_t count() const { return _tabs.count(); }
    DesignableTab* at(size_t i) const { return _tabs[i]; }
    // When a tab cancelled the application's close, every tab hears that the
    // close is over and the answer is true; otherwise nobody is told.
    bool notifyCancelClose();

private:
    adt::Array<DesignableTab*> _tabs;
};

// A main-window page of the system kind, known by its name.
class GenericSystemTab {
public:
    virtual ~GenericSystemTab() = default;
    virtual const char* getTabName() const = 0;
    virtual Fl_Widget* getTabWidget() = 0;
    virtual const char* getTabTitle() const = 0;
    virtual int getTabImageId() const { return 0; }
    virtual void queryCloseTab() = 0;
    // As for designer tabs: the application's close and its cancellation.
    virtual bool notifyClose() { return true; }
    virtual void notifyCancelClose() {}
    virtual bool isTabClosing() const { return false; }
    virtual bool isTabCanceling() const { return false; }
};

class SystemTabCache {
public:
    SystemTabCache() = default;
    SystemTabCache(const SystemTabCache&) = delete;
    SystemTabCache& operator=(const SystemTabCache&) = delete;

    void add(GenericSystemTab* tab);
    void remove(GenericSystemTab* tab);
    GenericSystemTab* get(const char* name) const;
    GenericSystemTab* find(const Fl_Widget* w) const;
    bool isEmpty() const { return _tabs.count() == 0; }
    GenericSystemTab* top() const;
    size_t count() const { return _tabs.count(); }
    GenericSystemTab* at(size_t i) const { return _tabs[i]; }
    bool notifyCancelClose();

private:
    adt::Array<GenericSystemTab*> _tabs;
};

} // namespace gui
