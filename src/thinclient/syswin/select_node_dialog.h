// The node picker of the client: a modal window with the metadata tree
// (from a chosen root, limited to chosen node types), the favourites beside
// it on demand, a small toolbar and the buttons "Выбрать" and "Отмена".
// Callers run it with a result callback and read selectedNode there.
#pragma once

#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/gui/menus/gui_toolbar.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_spacer.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/syswin/mtd_tree.h"

class ServerConnection;

namespace core {
class MetadataNode;
class Signal;
} // namespace core

namespace gui {

class SelectNodeDialog;

class SelectMtdTree : public MtdTreeBase {
public:
    SelectMtdTree(::ServerConnection*& connection, const adt::Array<int, true>& nodeTypes, SelectNodeDialog* dialog,
                  double rootNodeId);

    void layout() override;
    int handle(int event) override;
    void launch(core::MetadataNode* node) override;
    void doGoto() override;
    void initRootNode() override;
    void handleMousePush() override;
    void gotoNode() override;

    adt::Array<int, true> nodeTypes;
    SelectNodeDialog* dialog;
    double rootNodeId;
};

class SelectMtdTreeGroup : public MtdTreeBaseGroup {
public:
    ~SelectMtdTreeGroup() override;

    void init(::ServerConnection*& connection, const adt::Array<int, true>& nodeTypes, SelectNodeDialog* dialog,
              double rootNodeId);
};

class SelectNodeDialog : public Window, public AutoClosableWindow {
public:
    enum Flags : unsigned char { loadBeforeAccept = 0x01 };

    struct CreateParams {
        adt::LongString caption;
        double rootNodeId = 0;
        double startNodeId = 0;
        double homeNodeId = 0;
        // Empty: any type may be chosen.
        adt::Array<int, true> nodeTypes;
        // Carried along; the dialog does not read it.
        bool flag = false;
        bool quickAccess = true;
        unsigned char flags = 0;
    };

    SelectNodeDialog(::ServerConnection*& connection, const CreateParams& params);
    explicit SelectNodeDialog(const CreateParams& params);
    SelectNodeDialog(::ServerConnection*& connection, const adt::LongString& caption,
                     adt::Array<int, true> nodeTypes, bool flag, double startNodeId, double homeNodeId,
                     unsigned char flags);
    SelectNodeDialog(const adt::LongString& caption, adt::Array<int, true> nodeTypes, bool flag, double startNodeId,
                     double homeNodeId, unsigned char flags);
    ~SelectNodeDialog() override;

    // Shows the dialog modally; callback gets the result (1 chosen, 2
    // cancelled) with the dialog as sender.
    void execute(void (*callback)(core::Signal&));
    bool checkFilter(core::MetadataNode* node) const;
    bool checkCurrentFilter() const;
    void selectNode();
    void updateButtons();
    bool isHomeNodeID() const { return homeNodeId != 0; }
    void btnGotoHomeExecute();
    void btnQuickAccessExecute(bool show);

    void initToolbars();
    void updateToolbars();
    static void toolbarCallback(core::Signal& s);
    static void okCallback(Fl_Widget*, void*);
    static void cancelCallback(Fl_Widget*, void*);
    static void loadTimeout(void* dialog);

    int windowKind() const override { return 3; }
    int handle(int event) override;
    void show() override;
    using Window::show;
    void draw() override;

    SelectMtdTreeGroup* treeGroup() const { return _treeGroup; }
    MtdTreeBase* tree() const { return _treeGroup ? _treeGroup->tree() : nullptr; }

    Fl_Widget* owner = nullptr;
    Group bottomBar;
    Group toolbarGroup;
    Toolbar toolbar;
    Group buttonGroup;
    Button okButton;
    Spacer buttonSpacer;
    Button cancelButton;
    ToolbarButton* quickAccessButton = nullptr;
    ToolbarButton* homeButton = nullptr;
    double homeNodeId = 0;
    bool quickAccess = true;
    bool quickAccessShown = false;
    unsigned char flags = 0;
    // Points into the dialog's own tree: valid until the dialog goes.
    core::MetadataNode* selectedNode = nullptr;

private:
    void init(::ServerConnection*& connection, const CreateParams& params);
    // Disabled while the chosen node's content loads.
    void enableControls(bool on);
    static SelectNodeDialog* modalDialog();

    SelectMtdTreeGroup* _treeGroup = nullptr;
};

} // namespace gui
