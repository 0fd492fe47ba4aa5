#include "thinclient/schemes/scheme_tab.h"

#include "thinclient/schemes/scheme_editor_tab.h"

namespace schemes {

namespace {
GlobalConfigurator configurator;
} // namespace

SchemeTab::SchemeTab(gui::TabCache* cache, const char* caption, double nodeId) : gui::NodeTabWindow(cache, caption, nodeId)
{
}

GlobalConfigurator& GlobalConfigurator::instance()
{
    return configurator;
}

void schemesResetForTests()
{
    configurator = GlobalConfigurator();
    SchemeEditorTab::setClosingHook(nullptr);
}

} // namespace schemes
