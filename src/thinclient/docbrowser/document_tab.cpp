#include "thinclient/docbrowser/document_tab.h"

namespace gui {

DocumentTab::DocumentTab(TabCache* cache, const char* caption) : CachedTab(cache, caption, 0) {}

void DocumentTab::initNewDocument(double nodeId)
{
    _nodeId = nodeId;
}

DocumentBrowserTab::DocumentBrowserTab(TabCache* cache, const char* caption) : CachedTab(cache, caption, 0) {}

void DocumentBrowserTab::initNewDocument(double nodeId, int32_t m, int32_t)
{
    _nodeId = nodeId;
    mode = m;
}

void DocumentBrowserTab::initNewDocument(const adt::MemoryBuffer& content, double nodeId, const char* caption,
                                         int32_t, int32_t, bool)
{
    _nodeId = nodeId;
    contentSize = content.Size();
    if (caption) {
        _caption.Assign(caption);
        copy_label(caption);
    }
}

} // namespace gui
