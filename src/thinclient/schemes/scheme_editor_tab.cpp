#include "thinclient/schemes/scheme_editor_tab.h"

#include "thinclient/gui/widgets/gui_group.h"

namespace schemes {

namespace {
SchemeEditorTab::ClosingHook closingHook = nullptr;
} // namespace

SchemeEditorTab::SchemeEditorTab(gui::TabCache* cache, const char* caption, double nodeId)
    : gui::NodeTabWindow(cache, caption, nodeId), _editor(new gui::Group(nullptr, gui::ws320x240))
{
    static_cast<gui::Group*>(_editor)->end();
    add(_editor);
}

SchemeEditorTab::SchemeEditorTab(gui::TabCache* cache, const char* caption, double nodeId,
                                 const SchemeControlProps& p)
    : SchemeEditorTab(cache, caption, nodeId)
{
    props = p;
}

SchemeEditorTab::~SchemeEditorTab()
{
    // Out of the cache first, so that the hook sees only the editors that stay.
    if (_cache) {
        _cache->remove(this);
        _cache = nullptr;
        if (closingHook)
            closingHook(this);
    }
}

void SchemeEditorTab::init(bool isPrimitive, bool)
{
    primitive = isPrimitive;
}

void SchemeEditorTab::addPrimitiveScheme(const adt::MemoryBuffer& content, double ownerId)
{
    primitiveOwnerId = ownerId;
    primitiveSize = content.Size();
}

void SchemeEditorTab::setClosingHook(ClosingHook hook)
{
    closingHook = hook;
}

} // namespace schemes
