// A main-window tab that opens a form node for inspection instead of
// running it. Only what the main window uses of it exists so far: it reads
// the node's form description for its caption and keeps the node's record.
#pragma once

#include "adt/adt_string.h"
#include "thinclient/core/core_node.h"
#include "thinclient/gui/widgets/gui_group.h"

namespace adt {
class TaggedReader;
}

namespace gui {

class DebugForm : public Group {
public:
    DebugForm();
    // Tells the main window, which takes the page off its tab line.
    ~DebugForm() override;

    // Once per window.
    void loadForm(const core::NodeInfo& node, adt::TaggedReader& reader);
    // The loaded form's caption: the description's title, else the node's name.
    const adt::LongString& caption() const { return _caption; }
    const core::NodeInfo& nodeInfo() const { return _node; }

    // The tab line's close handler: deletes the page it is given.
    static void callbackCloseForm(Fl_Widget* widget, void* page);

private:
    core::NodeInfo _node;
    adt::LongString _caption;
    bool _loaded = false;
};

} // namespace gui
