// The favourites tree (quick-access panel): the user's own folders of links
// to metadata nodes, kept in the server's configuration storage as one
// tagged record. The lines live in a flat array in display order; the grid
// shows the visible ones through a row-to-line map.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/core/configurations.h"
#include "thinclient/gui/grid/gui_grid.h"

namespace adt {
class TaggedReader;
class TaggedWriter;
} // namespace adt

namespace gui {

extern const char* const TOPIC_FAVOURITE_NODES;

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

    bool _readOnly = false;
    bool _allowDrag = true;
    int _indent = 16;
    int _imageWidth = 16;
    int _boxSize = 11;
    int32_t _dragRow = -1;
    int32_t _dropRow = -1;
    adt::LongString searchText;

private:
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
};

} // namespace gui
