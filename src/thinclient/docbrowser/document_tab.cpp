#include "thinclient/docbrowser/document_tab.h"

#include <cstring>

namespace gui {

DocumentTab::DocumentTab(TabCache* cache, const char* caption) : NodeTabWindow(cache, caption, 0) {}

void DocumentTab::initNewDocument(double nodeId)
{
    _nodeId = nodeId;
}

DocumentBrowserTab::DocumentBrowserTab(TabCache* cache, const char* caption, const char* tabKey)
    : NodeTabWindow(cache, caption, 0), _tabKey(tabKey ? tabKey : "")
{
}

bool DocumentBrowserTab::checkTabKey(const char* key) const
{
    return _tabKey.Length() != 0 && key && std::strcmp(_tabKey.c_str(), key) == 0;
}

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

void DocumentBrowserTab::initNewHelpDocument(adt::MemoryBuffer& content, adt::LongString topic,
                                             HelpTopicProvider* provider)
{
    _helpMode = true;
    _helpProvider = provider;
    HelpDocument document;
    document.topic = topic;
    document.content.Assign(content.Data(), content.Size());
    _helpDocuments.push_back(std::move(document));
    // The contents and the search index are no pages of their own.
    if (std::strcmp(topic.c_str(), "table_of_contents") != 0 && std::strcmp(topic.c_str(), "search_index") != 0)
        _currentTopic = topic;
}

} // namespace gui
