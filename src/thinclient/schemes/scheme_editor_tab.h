// The scheme editor page of the main window; a primitive of a library is
// edited in it too. It tells the main window when it closes, so that the
// shared editor settings are written once the last editor goes.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "thinclient/gui/tabs/gui_node_tab_window.h"
#include "thinclient/schemes/scheme_tab.h"

namespace schemes {

class SchemeEditorTab : public gui::NodeTabWindow {
public:
    using Callback = void (*)(Fl_Widget*, void*);
    // Called when an editor tab goes: MainWindow::storeSchemesConfig.
    using ClosingHook = void (*)(gui::CachedTab* closing);

    SchemeEditorTab(gui::TabCache* cache, const char* caption, double nodeId);
    SchemeEditorTab(gui::TabCache* cache, const char* caption, double nodeId, const SchemeControlProps& props);
    ~SchemeEditorTab() override;

    void init(bool primitive, bool readOnlyToolbars);
    void useMetadataNode(bool show) { metadataNodeButton = show; }
    void addPrimitiveScheme(const adt::MemoryBuffer& content, double ownerId);
    void updateConfig() { ++configUpdates; }
    // The widget that edits the scheme.
    Fl_Widget* editor() const { return _editor; }
    double schemeId() const { return _nodeId; }

    static void setClosingHook(ClosingHook hook);

    Callback closeCallback = nullptr;
    Callback primitiveCallback = nullptr;
    bool metadataNodeButton = false;
    bool primitive = false;
    double primitiveOwnerId = 0;
    size_t primitiveSize = 0;
    int32_t configUpdates = 0;
    SchemeControlProps props;

private:
    Fl_Widget* _editor;
};

} // namespace schemes
