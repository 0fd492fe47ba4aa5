#include "thinclient/gui/tabs/gui_tab_cache.h"

#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/tabs/chrome_tabs_services.h"

namespace gui {

namespace {

// A page closes in the frame after its close was asked: the close button
// that asked belongs to the tab line, which the page's destruction changes.
void deleteCachedTab(void* tab)
{
    delete static_cast<CachedTab*>(tab);
}

template <typename T>
void removeFirst(adt::Array<T*>& items, T* item)
{
    for (size_t i = 0; i < items.count(); ++i)
        if (items[i] == item) {
            items.deleteAt(i);
            return;
        }
}

} // namespace

CachedTab::CachedTab(TabCache* cache, const char* caption, double nodeId)
    : TabWindow(nullptr, ws320x240), _cache(cache), _nodeId(nodeId), _caption(caption ? caption : "")
{
    end();
    copy_label(_caption.c_str());
    if (_cache)
        _cache->add(this);
}

CachedTab::~CachedTab()
{
    Fl::remove_timeout(deleteCachedTab, this);
    if (_cache)
        _cache->remove(this);
    chromeTabsServices().tabDestroing(this);
}

void CachedTab::waitCloseQuery()
{
    _closing = true;
    Fl::add_timeout(0, deleteCachedTab, this);
}

TabCache::~TabCache()
{
    for (CachedTab* tab : _tabs)
        tab->detachTabCache();
    _tabs.clear();
}

void TabCache::add(CachedTab* tab)
{
    _tabs.pushBack(tab);
}

void TabCache::remove(CachedTab* tab)
{
    removeFirst(_tabs, tab);
}

CachedTab* TabCache::get(double nodeId) const
{
    for (CachedTab* tab : _tabs)
        if (tab->checkTabId(nodeId))
            return tab;
    return nullptr;
}

CachedTab* TabCache::get(const char* name) const
{
    for (CachedTab* tab : _tabs)
        if (std::strcmp(tab->caption().c_str(), name) == 0)
            return tab;
    return nullptr;
}

CachedTab* TabCache::find(const Fl_Widget* w) const
{
    for (CachedTab* tab : _tabs)
        if (tab->checkTabWidget(w))
            return tab;
    return nullptr;
}

CachedTab* TabCache::top() const
{
    return _tabs.count() ? _tabs[_tabs.count() - 1] : nullptr;
}

DesignableTab* DesignableTabCache::get(double tabId) const
{
    for (DesignableTab* tab : _tabs)
        if (tab->getTabId() == tabId)
            return tab;
    return nullptr;
}

void DesignableTabCache::add(DesignableTab* tab)
{
    if (get(tab->getTabId())) {
        adt::StringBuffer text;
        text.Append("duplicate designer tab id ") << tab->getTabId();
        throw adt::Exception(text.c_str());
    }
    _tabs.pushBack(tab);
}

void DesignableTabCache::replace(DesignableTab* tab)
{
    for (DesignableTab*& entry : _tabs)
        if (entry->getTabId() == tab->getTabId()) {
            entry = tab;
            return;
        }
    _tabs.pushBack(tab);
}

void DesignableTabCache::remove(DesignableTab* tab)
{
    removeFirst(_tabs, tab);
}

DesignableTab* DesignableTabCache::find(const Fl_Widget* w) const
{
    for (DesignableTab* tab : _tabs)
        if (tab->getTabWidget() == w)
            return tab;
    return nullptr;
}

DesignableTab* DesignableTabCache::top() const
{
    return _tabs.count() ? _tabs[_tabs.count() - 1] : nullptr;
}

namespace {

template <class Tab>
bool notifyCancelCloseAll(const adt::Array<Tab*>& tabs)
{
    bool canceling = false;
    for (Tab* tab : tabs)
        canceling = canceling || tab->isTabCanceling();
    if (!canceling)
        return false;
    for (Tab* tab : tabs)
        tab->notifyCancelClose();
    return true;
}

} // namespace

bool DesignableTabCache::notifyCancelClose()
{
    return notifyCancelCloseAll(_tabs);
}

void SystemTabCache::add(GenericSystemTab* tab)
{
    _tabs.pushBack(tab);
}

void SystemTabCache::remove(GenericSystemTab* tab)
{
    removeFirst(_tabs, tab);
}

GenericSystemTab* SystemTabCache::get(const char* name) const
{
    for (GenericSystemTab* tab : _tabs)
        if (std::strcmp(tab->getTabName(), name) == 0)
            return tab;
    return nullptr;
}

GenericSystemTab* SystemTabCache::find(const Fl_Widget* w) const
{
    for (GenericSystemTab* tab : _tabs)
        if (tab->getTabWidget() == w)
            return tab;
    return nullptr;
}

GenericSystemTab* SystemTabCache::top() const
{
    return _tabs.count() ? _tabs[_tabs.count() - 1] : nullptr;
}

bool SystemTabCache::notifyCancelClose()
{
    return notifyCancelCloseAll(_tabs);
}

} // namespace gui
