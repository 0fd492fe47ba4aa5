// Scheme pages of the main window: the viewer tab, and the shared scheme
// editor configuration that editor tabs load and write back. Only what the
// main window uses of them exists so far.
#pragma once

#include <cstdint>

#include "thinclient/gui/tabs/gui_node_tab_window.h"

namespace schemes {

// How a scheme control shows its scheme.
struct SchemeControlProps {
    int32_t flags = 0;
};

class SchemeTab : public gui::NodeTabWindow {
public:
    SchemeTab(gui::TabCache* cache, const char* caption, double nodeId);
    double schemeId() const { return _nodeId; }
};

// The editor settings all scheme editor tabs share.
class GlobalConfigurator {
public:
    static GlobalConfigurator& instance();
    // Writes the settings back.
    void flush() { ++flushes; }
    int32_t flushes = 0;
};

// Forgets the shared settings' state (test reset).
void schemesResetForTests();

} // namespace schemes
