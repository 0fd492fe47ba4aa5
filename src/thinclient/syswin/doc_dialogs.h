// The main window's tab that browses documents and help. For now it takes
// help topics and keeps them by name; the document viewer that shows them
// comes with the document browser.
#pragma once

#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/gui_group.h"

namespace gui {

class HelpTopicProvider;

class DocumentBrowserTab : public Group {
public:
    // One help document as it arrived.
    struct HelpDocument {
        adt::LongString topic;
        adt::MemoryBuffer content;
    };

    explicit DocumentBrowserTab(const adt::LongString& key);
    ~DocumentBrowserTab() override;

    // Help mode: "table_of_contents" is the contents, "search_index" the
    // search index, any other topic a page; the provider is kept, not owned.
    void initNewHelpDocument(adt::MemoryBuffer& content, adt::LongString topic, HelpTopicProvider* provider);

    const adt::LongString& key() const { return _key; }
    bool helpMode() const { return _helpMode; }
    HelpTopicProvider* helpProvider() const { return _helpProvider; }
    const std::vector<HelpDocument>& helpDocuments() const { return _helpDocuments; }
    // The topic shown last; empty before the first.
    const adt::LongString& currentTopic() const { return _currentTopic; }

private:
    adt::LongString _key;
    bool _helpMode = false;
    HelpTopicProvider* _helpProvider = nullptr;
    std::vector<HelpDocument> _helpDocuments;
    adt::LongString _currentTopic;
};

} // namespace gui
