#include "thinclient/syswin/doc_dialogs.h"

#include <cstring>

namespace gui {

DocumentBrowserTab::DocumentBrowserTab(const adt::LongString& key) : Group(nullptr, ws320x240), _key(key)
{
    box(FL_FLAT_BOX);
}

DocumentBrowserTab::~DocumentBrowserTab() = default;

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
