// The metadata tree widgets: the tree of rows over the server's node tree,
// the group that puts it beside the quick-access panel, the main navigator
// tree; and what every tree carries: the go-to popup in which the user types
// a node id, and the user's ten bookmarks under the digit keys, kept in the
// server's configuration storage.
#pragma once

#include <list>
#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/core/complete_waiter.h"
#include "thinclient/core/configurations.h"
#include "thinclient/core/request_task.h"
#include "thinclient/gui/gui_draw_helpers.h"
#include "thinclient/gui/fltk/gui_copyable.h"
#include "thinclient/gui/menus/gui_menu_customizer.h"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_input.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_scrollable.h"
#include "thinclient/gui/widgets/gui_splitter.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/syswin/smart_tree.h"
#include "thinclient/tools/toolbar_metrics.h"

namespace core {
class MetadataNode;
}

class ServerConnection;

namespace gui {

// Shown as a popup; its owner reads the id from the input on result 1.
class GotoNodeDlg : public Window {
public:
    GotoNodeDlg();
    ~GotoNodeDlg() override;

    // False for an empty input or one without a digit; otherwise the first
    // run of decimal digits in the text.
    bool getNodeId(double& id);

    // Closes the button's window with result 1.
    static void gotoCallback(Fl_Widget* w, void*);

    int handle(int event) override;
    void calc_size(int& w, int& h) override;
    void layout() override;

    Label label;
    Input input;
    Button button;

private:
    // The input's width when it was made: the layout doubles it.
    int naturalInputWidth;
};

// Ten node ids under the digits '0' to '9'. Until the stored ones arrive all
// slots read 0; every change is stored and sent at once.
class Bookmarks : public core::CompleteWaiter {
public:
    static constexpr int Count = 10;
    // Ten little-endian doubles, slot 0 first.
    static constexpr size_t StoredSize = Count * sizeof(double);

    explicit Bookmarks(::ServerConnection*& connection);

    double getBookmark(char key) const;
    void setBookmark(char key, double id);
    double getBookmarkIndex(int index) const;
    void store();

    void notifyComplete(core::CompleteNotifier* cc) override;

    core::Configuration configuration;

private:
    double ids[Count] = {};
};

// Made by the first tree widget on its connection; lives until the end.
extern std::unique_ptr<Bookmarks> bookmarks;

// Connector lines and the loading cross of the tree rows.
constexpr Fl_Color COLOR_TREE_LINES = 0xE8E8E800;
constexpr Fl_Color COLOR_TREE_MARK_CLOSED = 0xC7C7C700;

// The server's metadata tree as a scrolling list of rows, one node a row,
// children loaded as nodes are expanded. Launching, context menus and the
// cursor are left to the subclasses.
class MtdTreeBase : public Widget<Fl_Widget>, public Scrollable, public core::RequestCallback {
public:
    // Reply tags of the node info requests the tree sends.
    enum : int32_t { GotoReply = 1, ExpandReply = 2 };
    static constexpr int Indent = 20;
    static constexpr int MarkSize = 11;
    static constexpr int IconSize = 16;

    MtdTreeBase();
    explicit MtdTreeBase(::ServerConnection*& connection);
    ~MtdTreeBase() override;

    void layout() override;
    void draw() override;
    int handle(int event) override;

    virtual void init();
    void requestComplete(core::RequestCallbackTask* task) override;
    void requestError(core::RequestCallbackTask* task) override;
    virtual void launch(core::MetadataNode* node);
    virtual void launchNotFolder(double id, int type, int action);
    virtual void notifyCellSelected();
    void doHorzScroll(int pos) override;
    void doVertScroll(int pos) override;
    virtual void doGoto();
    virtual void initRootNode();
    virtual void handleMousePush();
    virtual void gotoNode();
    virtual bool popup();
    virtual void updateCursor(Fl_Cursor cursor);

    void showNode(double id, bool hide);
    // Rebuilds the rows first when the nodes changed since.
    core::MetadataNode* getCurrentNode();
    void setCurrentNode(int row, bool clearSearch);
    void selectNode(int row, bool clearSearch);
    void scrollTop();
    void scrollBottom();
    void pageUp();
    void pageDown();
    void topNodeChanged();
    void clearSearch();
    void searchText(const adt::LongString& text, int startRow);
    void searchTextChange(const char* text, int length);
    bool expandNodePath(const adt::Array<double>& path);
    void expandNodes();

    bool nodeRect(int row, int& x, int& y, int& w, int& h);
    bool currentNodeRect(int& x, int& y, int& w, int& h) { return nodeRect(currentRow, x, y, w, h); }
    void image_xw(const core::MetadataNode* node, int& x, int& w) const;
    void button_rect(int level, int& x, int& y, int& size) const;
    int nodeWidth(const core::MetadataNode* node);
    void waitDebugInfo();
    static void gotoCallback(core::Signal& s);

    int rowCount() const { return int(rows.count()); }

    std::unique_ptr<core::MetadataNode> rootNode;
    adt::Array<core::MetadataNode*, true> rows;
    int rootChangeSnapshot = -1;
    int currentRow = 0;
    int topRow = 0;
    int visibleRows = 0;
    int rowHeight = 18;
    int rowExtra = 0;
    int indent = Indent;
    bool ready = false;
    int pressedRow = -1;
    adt::LongString searchString;
    adt::Array<double> gotoPath;
    int gotoCounter = 0;
    std::list<adt::Array<double>> pendingPaths;
    double showAfterExpandId = 0;
    double pendingShowId = 0;
    bool nodesRestored = false;
    bool deferShow = true;
    double recentNodes[5] = {};
    GotoNodeDlg gotoDialog;
    Lines lines;
    ::ServerConnection*& connection;

protected:
    // A full relayout was asked for: rows are rebuilt at the next pass.
    bool fullRelayoutPending() const { return (layoutFlags & LAYOUT_SELF) != 0; }
    // The node tree changed since the rows were built: they may hold deleted nodes.
    bool rowsOutdated() const;
    // Rows must never outlive their nodes: rebuilt, whatever walk is under
    // way, as soon as the node tree changed.
    void followNodes();
    void rebuildRows();
    // Visible rows, top and current row clamped to the rows, scroll bar.
    void fitRows();
    int lastFullyVisibleRow() const;
    // The ancestor ids from the tree's root down, with the node's own id;
    // empty when the root is not among them.
    void pathFromRoot(const adt::Array<double>& ancestors, double id, adt::Array<double>& path) const;
    void drawTreeInterior(core::MetadataNode* node, int X, int Y, int H, int layerLines, int layerMarks);
    void draw_node(core::MetadataNode* node, int X, int Y, int H, bool selected);
    void nodeFont(core::MetadataNode* node, int& font, Fl_Color& color);
    int rowAtMouse() const;
    bool doubleClickable(core::MetadataNode* node, int X, int Y) const;
    bool insideMark(core::MetadataNode* node, int X, int Y) const;
    static void waitDebugInfoTimeout(void* tree);

private:
    void constructCommon();
    int handleKey(int event);
    void moveCurrent(int row);
};

class JobStateWindow;

// The main navigator tree: launches nodes, opens them in their editors and
// viewers, creates nodes, starts scheduled jobs, keeps the five most
// recently launched ones, copies a node reference, lets a node be dragged
// into the favourites, and keeps the selected node and the recent list in
// the user's configuration.
class MtdTree : public MtdTreeBase, public ICopyable, public MenuCustomizer {
public:
    static constexpr int RecentCount = 5;
    // Storing waits this long after the last store or restore.
    static constexpr uint32_t StoreIntervalMs = 5000;
    // The launch item shows for table structures, searches, data modules,
    // calculation modules and tables and queries only on later servers.
    static constexpr uint32_t LaunchMoreTypesVersion = 0x05020C1E;
    static constexpr uint32_t CanChangeNode = 0x40000000;
    static constexpr uint32_t CanAddNodes = 0x10000000;
    static constexpr double RunNodeGotoRetrySeconds = 0.05;

    MtdTree();
    ~MtdTree() override;

    void draw() override;
    int handle(int event) override;
    void hide() override;

    void init() override;
    void launch(core::MetadataNode* node) override;
    void launch(core::MetadataNode* node, int action);
    void launchNotFolder(double id, int type, int action) override;
    bool popup() override;
    void updateCursor(Fl_Cursor cursor) override;

    bool canCopyText() override;
    adt::LongString copyingText() override;
    int copyAllFormats() override;
    void copyDetailNode();

    bool isSupportedMenuPlace(MenuPlace place) const override;
    void getCustomeItems(MenuPlace place, adt::Array<MenuItem>& items) override;
    void excuteCustomItem(MenuPlace place, MenuItem& item) override;

    void checkNodes();
    void storeConf();
    void pushRunndedNodes(double id);

    void showJobState();
    void gotoGotoDuz();
    // 1 while the run node's content is still loading, else 0.
    int doGetRunNodeContent();
    // The node menu's flags for a node of the type and access mask; the
    // quick-access item is enabled when the panel can be shown.
    static void setNodeMenuFlags(int type, uint32_t accessMask, bool quickAccessShowable);

    static int getDefaultAction(int type);
    static int getDefaultExecuteAction(int type);

    // Menu callbacks: the tree is the signal's receiver.
    static void launchNode(core::Signal& s);
    static void editNode(core::Signal& s);
    static void viewNode(core::Signal& s);
    static void convertToDSL(core::Signal& s);
    static void showRunNodeGotoCallback(core::Signal& s);
    static void gotoGotoDuz(core::Signal& s);
    static void createNode(core::Signal& s);
    static void assemblyOperations(core::Signal& s);
    static void showJobState(core::Signal& s);
    static void copyDetailNode(core::Signal& s);
    static void importToTreeCallback(core::Signal& s);
    static void showQuickAccess(core::Signal& s);
    static void addToQuickAccess(core::Signal& s);
    static void beforePopupNodeMenuCallback(core::Signal& s);
    static void debugNode(core::Signal& s);
    static void gotoBookmark(core::Signal& s);
    static void setBookmark(core::Signal& s);

    void beforePopupMenuTimeout();
    static void showRunNodeGotoTimeout(void* tree);

    // The menus' records, shared by every tree; the rules above change their
    // flags before each popup.
    static MenuItem miLaunch, miEdit, miView, miConvertToDSL, miRunNodeGoto, miGotoDuz, miAddNode, miAssembly,
        miState, miCopy, miImportToTree, miQuickAccess, miAddToQuickAccess, miUploadZIR, miJobMonitoring, miGotoNode;
    static MenuItem createNodeItems[15];
    static MenuItem assemblyItems[2];
    static const DynamicMenuItem nodeMenuItemArray[];

    core::Configuration configuration;
    PopupMenu nodeMenu;
    DynamicMenuItems nodeMenuItems;
    tools::ToolbarMetrics quickAccessMetrics;
    std::unique_ptr<JobStateWindow> jobStateWindow;
    int recentChanges = 0;
    uint32_t lastStoreTick = 0;
    int dragRow = -1;

private:
    static void beforePopupTimeout(void* tree);
    void prepareNodeMenu();
    void handleDrag(int event);
};

// Puts the shared records' flags back, for tests.
void mtdTreeMenuResetForTests();

class SmartSplitter : public Splitter {
public:
    SmartSplitter() : Splitter(nullptr) {}
};

// A metadata tree beside the quick-access panel, a splitter between them.
class MtdTreeBaseGroup : public Group {
public:
    MtdTreeBaseGroup();
    ~MtdTreeBaseGroup() override;

    virtual void init();
    virtual void visibleSmart(bool visible);
    virtual bool isSmartVisible();
    virtual void smartWidth(int w);
    virtual int smartWidth();

    MtdTreeBase* tree() const { return _tree; }
    SmartTreeGrid& quickAccess() { return _smart; }
    SmartSplitter& splitter() { return _splitter; }

protected:
    MtdTreeBase* _tree = nullptr;
    SmartSplitter _splitter;
    SmartTreeGrid _smart;
};

} // namespace gui
