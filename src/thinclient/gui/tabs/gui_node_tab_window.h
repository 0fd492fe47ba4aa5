// A runtime page that shows one node and closes without asking: what the
// document, document browser, scheme, scheme editor and library pages share
// while they hold no content of their own. It registers in the main
// window's tab cache when made and leaves it when destroyed.
#pragma once

#include "adt/adt_string.h"
#include "thinclient/gui/tabs/gui_tab_window.h"

namespace gui {

class NodeTabWindow : public TabWindow {
public:
    NodeTabWindow(TabCache* cache, const char* caption, double nodeId);
    ~NodeTabWindow() override;

    void detachTabCache() override { _cache = nullptr; }
    bool checkTabId(double id) const override { return id == _nodeId; }
    bool checkTabWidget(Fl_Widget* w) override { return w == this; }
    // The page goes at the next turn of the loop; until then it is closing.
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

} // namespace gui
