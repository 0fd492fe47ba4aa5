// The favourites tree (quick-access panel): the user's own folders of links
// to metadata nodes, kept in the server's configuration storage as one
// tagged record. The lines live in a flat array in display order; the grid
// shows the visible ones through a row-to-line map.
#pragma once

#include <cstdint>
#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/core/configurations.h"
#include "thinclient/gui/gui_draw_helpers.h"
#include "thinclient/gui/grid/gui_grid.h"
#include "thinclient/gui/menus/gui_popup_menu.h"

namespace adt {
class TaggedReader;
class TaggedWriter;
} // namespace adt

namespace core {
class Signal;
}

namespace gui {

class MtdTreeBaseGroup;
class Window;

extern const char* const TOPIC_FAVOURITE_NODES;

// Tree line and expand box colours of the favourites.
constexpr Fl_Color COLOR_TREE_MARK_OPENED = 0xA6A6A600;

// The favourites' context menu: launch, rename, new folder, remove.
extern MenuItem miSmartRunNode;
extern MenuItem miSmartRenameNode;
extern MenuItem miSmartCreateFolder;
extern MenuItem miSmartDeleteNode;
extern const DynamicMenuItem smartDMenuItems[];
// For tests: the menu records' flags as at start-up.
void smartTreeResetForTests();

class SmartTreeGrid : public Grid {
public:
    struct SmartTreeLine {
        int32_t idx = -1;
        int32_t parentIdx = -1;
        // 0 root, 1 folder, 2 link.
        int32_t level = -1;
        bool hasChildren = false;
        int32_t count = 0;
        bool isLast = false;
        bool expanded = true;
        adt::LongString caption;
        // -1 while an ancestor is collapsed.
        int32_t row = -1;
        // The built-in folder: not renamed, removed or moved.
        bool fixed = false;
        double nodeId = -1.0;
        int32_t action = 0;
    };

    SmartTreeGrid();
    ~SmartTreeGrid() override;

    // Starts loading the stored favourites once; the host schedules
    // reloadTimeout itself.
    void initConfig();
    void initConfigAndReload();
    // Builds the tree from the stored record, polling until it has arrived.
    static void reloadTimeout(void* grid);
    // Only the root and the built-in folder.
    void reload();
    void loadFolder(int folder, adt::TaggedReader& reader, bool top);
    void loadNode(int folder, adt::TaggedReader& reader);

    // Writes the record and sends it; nothing before the stored one arrived
    // or while read-only.
    void storeConfig();
    void storeFolder(int folderIdx, adt::TaggedWriter& writer, bool skipChildren);
    void storeNode(int nodeIdx, adt::TaggedWriter& writer);

    // Lines after pos keep their old idx: the caller re-indexes them.
    void addLinkBefore(int parentIdx, int pos, adt::LongString caption, double nodeId, int action);
    // After the folder's current links; the lines that follow are re-indexed.
    void addLink(int parentIdx, adt::LongString caption, double nodeId, int action);
    // Appends a collapsed, empty folder; answers its position.
    int addFolder();

    void initPoolLoadingNodes();
    // True once no link's node description is still being fetched.
    bool readyPoolLoadingNodes();

    void changeExpand(bool keepCurrent, bool updateScroll);
    bool isParentExpanded(int lineIdx) const;
    // The first link with the id, -1 when none.
    int findNode(double nodeId) const;
    int idxByRow(int row) const;
    void setCurrentRow(int row, bool clearSearch);
    void clearSearch();

    const adt::Array<SmartTreeLine>& lines() const { return _lines; }
    SmartTreeLine& line(int idx) { return _lines[size_t(idx)]; }
    const adt::Array<int32_t>& rows() const { return _rows; }
    bool shown() const { return _shown; }
    bool configRequested() const { return _configRequested; }
    core::Configuration& config() { return _config; }
    const adt::Array<double>& loadingPool() const { return _loadingPool; }

    // --- Editing, the menu, keys, mouse, drawing and launching. Changing
    // the lines and launching need the navigator panel as host; every
    // completed edit is stored at once.
    void drawDataCell(adt::SharedPtr<GridColumn>& column, unsigned char flags, int col, int row, int x, int y, int w,
                      int h) override;
    void drawRow(DrawInfo& info) override;
    void drawGrid(int x, int y, int w, int h) override;
    void notifyCellSelected() override;
    int handle_key(int event) override;
    int handle_doubleClick() override;
    int handle_mouse(int event) override;
    bool inplaceRect(int col, int row, int& x, int& y, int& w, int& h) override;
    void getEditText(adt::LongString& text) override;
    void setEditText(const adt::LongString& text) override;
    bool canShowEditor() override;
    bool beginEdit(const BeginEditParam& param) override;
    bool showPopupMenu(int x, int y) override;
    virtual void launchNode(void* grid);
    // The enclosing metadata tree group, none outside one.
    virtual MtdTreeBaseGroup* baseGroup();
    // The host is the navigator panel.
    bool isMainTree();

    void createFolder();
    void renameNode();
    bool deleteNode(int lineIdx);
    void deleteNodeWithDlg(int lineIdx);
    bool cutPasteNodes(int source, int dest, int& newIdx);
    bool cutPasteFoldes(int sourceIdx, int destIdx);
    bool swapNearLines(bool up);
    // A node dropped from the navigator tree onto the row under the pointer.
    void exportNode(adt::LongString caption, double nodeId, int action);
    void exportNodeInTheEnd(adt::LongString caption, double nodeId, int action);
    bool searchText(adt::LongString text, int startRow);
    void searchTextChange(const char* text, int length);
    static void showGotoCallback(SmartTreeGrid* grid);
    void setCursor(Fl_Cursor c);
    void onoff_rect(int level, int& x, int& y, int& size);
    void image_xw(int level, int& x, int& w);
    void drawTreeInterior(SmartTreeLine& line, int x, int y, int w, int h);

    static void launchNodeTimeout(void* grid);
    static void beforePopupMenuCallback(core::Signal& s);
    static void afterPopupMenuCallback(core::Signal& s);
    static void deleteNodeCallback(core::Signal& s);

    // The line in the current row, -1 when none.
    int currentLine() const { return idxByRow(row()); }
    PopupMenu& popupMenu() { return _popupMenu; }
    Window* deleteDialog() const { return _deleteDialog.get(); }

    bool _readOnly = false;
    bool _allowDrag = true;
    int _indent = 16;
    int _imageWidth = 16;
    int _boxSize = 11;
    int32_t _dragRow = -1;
    int32_t _dropRow = -1;
    adt::LongString searchString;
    int _deleteIdx = -1;

private:
    static void doubleClickTimeout(void* grid);
    // The line's description: 0 ready, 1 loading, 2 failed.
    int linkState(const SmartTreeLine& link, bool& deleted, bool& restricted);
    void showRefusal(bool deleted);
    int rowOfLine(int idx) const;
    // After the line set changed: the row that shows idx becomes current.
    void selectLine(int idx);
    void addLinkAt(int parentIdx, int pos, const adt::LongString& caption, double nodeId, int action);
    int linkOfFolder(int folder, double nodeId) const;

    // Restores idx for the lines after an insertion at pos, shifts their
    // parents at or after it and forgets their rows.
    void reindexAfter(int pos);
    bool configArrived() const { return _config.cache.get() != nullptr; }

    adt::Array<SmartTreeLine> _lines;
    adt::Array<int32_t> _rows;
    adt::Array<double> _loadingPool;
    core::Configuration _config;
    bool _configRequested = false;
    bool _shown = false;
    // Folder levels of the record being read (loadFolder recurses per level).
    int _loadDepth = 0;
    Lines _treeLines;
    PopupMenu _popupMenu;
    DynamicMenuItems _menuItems;
    std::unique_ptr<Window> _deleteDialog;
};

} // namespace gui
