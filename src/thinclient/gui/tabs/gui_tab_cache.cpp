#include "thinclient/gui/tabs/gui_tab_cache.h"

#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"

namespace gui {

namespace {

template <typename T, typename U>
bool removeFirst(adt::Array<T*>& items, U* item)
{
    for (size_t i = 0; i < items.count(); ++i)
        if (items[i] == item) {
            items.deleteAt(i);
            return true;
        }
    return false;
}

template <typename T>
T* firstViable(const adt::Array<T*>& tabs)
{
    for (T* tab : tabs)
        if (tab->isTabViable())
            return tab;
    return nullptr;
}

template <typename T>
bool notifyCancelCloseAll(const adt::Array<T*>& tabs)
{
    bool canceling = false;
    for (size_t i = 0; i < tabs.count() && !canceling; ++i)
        canceling = tabs[i]->isTabCanceling();
    if (!canceling)
        return false;
    for (T* tab : tabs)
        tab->notifyCancelClose();
    return true;
}

// Each tab's destructor takes it out of the array: the loop ends when the
// last one went. A tab that failed to leave would be deleted again, so its
// entry goes here in that case.
template <typename T>
void destroyAll(adt::Array<T*>& tabs)
{
    while (tabs.count() != 0) {
        T* first = tabs[0];
        delete first;
        if (tabs.count() != 0 && tabs[0] == first)
            tabs.deleteAt(0);
    }
}

} // namespace

bool CachedTab::checkTabKey(const char*) const
{
    return false;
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

CachedTab* TabCache::get(double id) const
{
    for (CachedTab* tab : _tabs)
        if (tab->checkTabId(id))
            return tab;
    return nullptr;
}

CachedTab* TabCache::get(const char* key) const
{
    for (CachedTab* tab : _tabs)
        if (tab->checkTabKey(key))
            return tab;
    return nullptr;
}

CachedTab* TabCache::find(Fl_Widget* w)
{
    for (CachedTab* tab : _tabs)
        if (tab->checkTabWidget(w))
            return tab;
    return nullptr;
}

DesignableTab* DesignableTabCache::TabSet::findId(double id) const
{
    const HashBucket& bucket = buckets[adt::DoubleHashCode(id) % static_cast<unsigned>(bucket_count)];
    for (int i = 0; i < bucket.count; ++i)
        if (bucket.items[i]->checkTabId(id))
            return bucket.items[i];
    return nullptr;
}

void DesignableTabCache::TabSet::removeTab(DesignableTab* tab)
{
    for (int b = 0; b < bucket_count; ++b) {
        HashBucket& bucket = buckets[b];
        for (int i = 0; i < bucket.count; ++i) {
            if (bucket.items[i] != tab)
                continue;
            bucket.items[i] = bucket.items[bucket.count - 1];
            --bucket.count;
            ++bucket.free;
            --item_count;
            return;
        }
    }
}

void DesignableTabCache::add(DesignableTab* tab)
{
    if (!_set.Insert(tab)) {
        adt::StringBuffer text;
        text.Append("Tab with id ") << tab->getTabId();
        text.Append(" is already exists");
        throw adt::Exception(text.c_str());
    }
    tab->setCache(this);
    _tabs.pushBack(tab);
}

DesignableTab* DesignableTabCache::get(double id) const
{
    return _set.findId(id);
}

void DesignableTabCache::remove(DesignableTab* tab)
{
    if (removeFirst(_tabs, tab))
        _set.removeTab(tab);
}

void DesignableTabCache::replace(DesignableTab* tab)
{
    DesignableTab* old = get(tab->getTabId());
    if (!old) {
        add(tab);
        return;
    }
    old->detachTabCache();
    _set.removeTab(old);
    for (DesignableTab*& entry : _tabs)
        if (entry == old) {
            entry = tab;
            _set.Insert(tab);
            tab->setCache(this);
            return;
        }
    add(tab);
}

DesignableTab* DesignableTabCache::top() const
{
    return firstViable(_tabs);
}

bool DesignableTabCache::notifyCancelClose()
{
    return notifyCancelCloseAll(_tabs);
}

void DesignableTabCache::destroy()
{
    destroyAll(_tabs);
}

void SystemTabCache::add(GenericSystemTab* tab)
{
    SystemTabEntry entry{tab->getTabKey(), tab};
    if (!_table.insert(entry)) {
        adt::StringBuffer text;
        text.Append("Tab with key \"").Append(entry.key.c_str()).Append("\" is already exists");
        throw adt::Exception(text.c_str());
    }
    tab->setCache(this);
    _tabs.pushBack(tab);
}

GenericSystemTab* SystemTabCache::get(const adt::LongString& key) const
{
    const SystemTabEntry* found = _table.find(key);
    return found ? found->tab : nullptr;
}

void SystemTabCache::remove(DesignableTab* tab)
{
    auto* systemTab = dynamic_cast<GenericSystemTab*>(tab);
    ADT_ASSERT(systemTab != nullptr);
    if (!systemTab)
        return;
    if (!removeFirst(_tabs, systemTab))
        return;
    for (const SystemTabEntry& entry : _table)
        if (entry.tab == systemTab) {
            const adt::LongString key = entry.key;
            _table.deleteKey(key);
            return;
        }
}

GenericSystemTab* SystemTabCache::top() const
{
    return firstViable(_tabs);
}

bool SystemTabCache::notifyCancelClose()
{
    return notifyCancelCloseAll(_tabs);
}

void SystemTabCache::destroy()
{
    destroyAll(_tabs);
}

} // namespace gui
