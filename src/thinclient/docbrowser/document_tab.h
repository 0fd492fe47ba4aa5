// Document pages of the main window: the editor of a document node and the
// browser that shows documents and help. Only what the main window uses of
// them exists so far.
#pragma once

#include <cstdint>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/gui/tabs/gui_node_tab_window.h"

namespace gui {

class HelpTopicProvider;

class DocumentTab : public NodeTabWindow {
public:
    DocumentTab(TabCache* cache, const char* caption);
    // Opens the node in the tab, which is then found again by its id.
    void initNewDocument(double nodeId);
};

class DocumentBrowserTab : public NodeTabWindow {
public:
    // A non-empty key finds the tab again (the help tab is found so).
    DocumentBrowserTab(TabCache* cache, const char* caption, const char* tabKey = "");
    // True when the tab has a key and it equals key byte for byte.
    bool checkTabKey(const char* key) const override;
    void initNewDocument(double nodeId, int32_t mode, int32_t page);
    // Shows content given by the caller.
    void initNewDocument(const adt::MemoryBuffer& content, double nodeId, const char* caption, int32_t page,
                         int32_t position, bool flag);

    // One help document as it arrived.
    struct HelpDocument {
        adt::LongString topic;
        adt::MemoryBuffer content;
    };
    // Help mode: "table_of_contents" is the contents, "search_index" the
    // search index, any other topic a page; the provider is kept, not owned.
    void initNewHelpDocument(adt::MemoryBuffer& content, adt::LongString topic, HelpTopicProvider* provider);
    bool helpMode() const { return _helpMode; }
    HelpTopicProvider* helpProvider() const { return _helpProvider; }
    const std::vector<HelpDocument>& helpDocuments() const { return _helpDocuments; }
    // The topic shown last; empty before the first.
    const adt::LongString& currentTopic() const { return _currentTopic; }

    int32_t mode = 0;
    size_t contentSize = 0;

private:
    adt::LongString _tabKey;
    bool _helpMode = false;
    HelpTopicProvider* _helpProvider = nullptr;
    std::vector<HelpDocument> _helpDocuments;
    adt::LongString _currentTopic;
};

} // namespace gui
