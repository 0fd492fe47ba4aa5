// Designer pages of the main window: a node designer, and the placeholder
// tab that stands for a designer restored at start until it is opened.
// Only what the main window uses of them exists so far.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"
#include "thinclient/gui/tabs/gui_tab_window.h"

namespace adt {
class TaggedReader;
class TaggedWriter;
} // namespace adt

namespace dk {

class DesignerTabBase : public gui::TabWindow, public gui::DesignableTab {
public:
    DesignerTabBase(double tabId, const char* caption, int32_t imageId);
    ~DesignerTabBase() override;

    double getTabId() const override { return _tabId; }
    Fl_Widget* getTabWidget() override { return this; }
    int getTabImageId() const override { return _imageId; }
    const char* getWindowCaption() const { return _caption.c_str(); }
    // No close question yet: the page goes in the next frame.
    void queryCloseTab() override;

private:
    double _tabId;
    adt::LongString _caption;
    int32_t _imageId;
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
