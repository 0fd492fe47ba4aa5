// Designer pages of the main window: a node designer, and the placeholder
// tab that stands for a designer restored at start until it is opened.
// Only what the main window uses of them exists so far.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"
#include "thinclient/gui/tabs/gui_tab_cache.h"
#include "thinclient/gui/widgets/gui_group.h"

namespace adt {
class TaggedReader;
class TaggedWriter;
} // namespace adt

namespace dk {

// Held by the main window's designer cache, which it leaves when destroyed.
class DesignerTabBase : public gui::Group, public gui::DesignableTab {
public:
    DesignerTabBase(double tabId, const char* caption, int32_t imageId);
    ~DesignerTabBase() override;

    void detachTabCache() override { _cache = nullptr; }
    bool checkTabId(double id) const override { return id == _tabId; }
    bool checkTabWidget(Fl_Widget* w) override { return w == this; }
    Fl_Widget* getTabWidget() override { return this; }
    // No close question yet: the page goes in the next frame and is closing
    // until then.
    void waitCloseQuery() override;
    void queryCloseTab() override { waitCloseQuery(); }
    bool isTabClosing() const override { return _closing; }
    void setCache(gui::GenericTabCache* cache) override { _cache = cache; }
    double getTabId() const override { return _tabId; }
    int getTabImageId() const override { return _imageId; }
    // Nothing unsaved yet: the tab always agrees and stays until the window
    // goes, to come back as a placeholder.
    bool notifyClose() override { return true; }
    void notifyCancelClose() override {}
    bool isTabViable() const override { return !_closing; }
    bool isTabCanceling() const override { return false; }
    const char* getWindowCaption() const { return _caption.c_str(); }
    gui::GenericTabCache* cache() const { return _cache; }

private:
    double _tabId;
    adt::LongString _caption;
    int32_t _imageId;
    gui::GenericTabCache* _cache = nullptr;
    bool _closing = false;
};

class GenericDesigner : public DesignerTabBase {
public:
    using DesignerTabBase::DesignerTabBase;
};

// What a placeholder is restored from. Stored as tag 1 the node id, 2 the
// image id, 3 the caption, 4 the flag (the designer held the node's lock) as
// one byte; the node type is not stored.
struct TabStubInfo {
    double nodeId = 0;
    int32_t nodeType = 0;
    adt::LongString caption;
    int32_t flag = 0;
    int32_t imageId = 0;

    void store(adt::TaggedWriter& writer) const;
    // Resets the record first; unknown tags are skipped.
    void load(adt::TaggedReader& reader);
};

class DesignerStubTab : public DesignerTabBase {
public:
    DesignerStubTab(const TabStubInfo& info, int32_t imageId);
    bool isStubTab() const override { return true; }
    void reset() { ++resets; }
    int32_t resets = 0;
};


} // namespace dk
