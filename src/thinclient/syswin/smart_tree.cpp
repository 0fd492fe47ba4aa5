#include "thinclient/syswin/smart_tree.h"

#include <string>

#include "adt/adt_assert.h"
#include "adt/adt_buffer.h"
#include "adt/adt_log.h"
#include "adt/adt_nesting.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/net/server_connection.h"

namespace gui {

const char* const TOPIC_FAVOURITE_NODES = "favourite_nodes";

namespace {

constexpr core::ConfigurationType FavouritesConfiguration = core::ConfigurationType(84);
constexpr double ReloadPollSeconds = 0.2;

enum FavouriteTags : adt::Tag {
    TagLink = 1,
    TagFolder = 2,
    TagCaption = 10,
    TagExpanded = 11,
    TagAction = 12,
    TagNodeId = 151,
};

std::string refusedFolderText()
{
    return "Favourites: a folder nested deeper than " + std::to_string(adt::MaxNestingDepth) +
        " levels is skipped with everything in it";
}

constexpr int RootLevel = 0;
constexpr int FolderLevel = 1;
constexpr int LinkLevel = 2;

} // namespace

SmartTreeGrid::SmartTreeGrid() : Grid(nullptr, false), _config(serverConnection)
{
    adt::SharedPtr<GridColumn> column = addColumn();
    column->rangable(true);
    column->rangingWidth(1);
    options(28);
    box(FL_NO_BOX);
    labelsize(FL_NORMAL_SIZE);
    relayout();
    _popupMenu._beforePopupSignal.attach(this, &SmartTreeGrid::beforePopupMenuCallback);
    _popupMenu._afterPopupSignal.attach(this, &SmartTreeGrid::afterPopupMenuCallback);
}

SmartTreeGrid::~SmartTreeGrid()
{
    Fl::remove_timeout(&SmartTreeGrid::reloadTimeout, this);
    Fl::remove_timeout(&SmartTreeGrid::launchNodeTimeout, this);
    Fl::remove_timeout(&SmartTreeGrid::doubleClickTimeout, this);
}

void SmartTreeGrid::initConfig()
{
    if (_configRequested)
        return;
    _config.load(FavouritesConfiguration, nullptr, 0);
    _configRequested = true;
}

void SmartTreeGrid::initConfigAndReload()
{
    if (_configRequested)
        return;
    initConfig();
    Fl::repeat_timeout(ReloadPollSeconds, &SmartTreeGrid::reloadTimeout, this);
}

void SmartTreeGrid::reloadTimeout(void* grid)
{
    auto* self = static_cast<SmartTreeGrid*>(grid);
    if (!self)
        return;
    if (!self->configArrived()) {
        Fl::repeat_timeout(ReloadPollSeconds, &SmartTreeGrid::reloadTimeout, grid);
        return;
    }
    self->reload();
    adt::MemoryBuffer stored;
    self->_config.getTopic(0, TOPIC_FAVOURITE_NODES, stored);
    if (stored.Size() > 0) {
        adt::TaggedBufferReader reader(stored);
        self->loadFolder(1, reader, true);
        self->initPoolLoadingNodes();
    }
    self->_shown = true;
}

void SmartTreeGrid::reload()
{
    rowCount(0);
    currentColumn(0);
    row(0);
    _rows.clear();
    _lines.clear();

    SmartTreeLine root;
    root.idx = 0;
    root.level = RootLevel;
    root.caption = "Все";
    _lines.pushBack(std::move(root));

    SmartTreeLine favourites;
    favourites.idx = 1;
    favourites.parentIdx = 0;
    favourites.level = FolderLevel;
    favourites.caption = "Избранное";
    favourites.fixed = true;
    favourites.isLast = true;
    favourites.expanded = false;
    _lines.pushBack(std::move(favourites));

    _lines[0].hasChildren = _lines.count() > 1;
    _lines[0].count = 1;
    changeExpand(false, true);
}

void SmartTreeGrid::loadFolder(int folder, adt::TaggedReader& reader, bool top)
{
    if (top) {
        _lines[size_t(folder)].isLast = false;
        _lines[size_t(folder)].expanded = false;
    } else {
        folder = addFolder();
    }
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        switch (tag) {
        case TagLink: {
            adt::MemoryTaggedReader nested;
            reader.Get(nested);
            loadNode(folder, nested);
            break;
        }
        case TagFolder: {
            // Folders inside folders become folders of their own, but each
            // level is read by a call of its own: a record nested without
            // end is cut, the folders above the cut kept.
            adt::NestingLevel level(_loadDepth);
            if (level.tooDeep()) {
                adt::WriteLog(adt::LogWarning, refusedFolderText().c_str());
                break;
            }
            adt::MemoryTaggedReader nested;
            reader.Get(nested);
            loadFolder(folder, nested, false);
            break;
        }
        case TagCaption:
            reader.GetUtf8(_lines[size_t(folder)].caption);
            break;
        case TagExpanded:
            _lines[size_t(folder)].expanded = true;
            break;
        case TagNodeId: {
            // A bare id: older topics hold only these, and the record ends
            // with the ids of the links it already listed.
            const double id = reader.GetDouble();
            if (findNode(id) < 0) {
                const int pos = folder + _lines[size_t(folder)].count + 1;
                addLinkBefore(folder, pos, adt::LongString(), id, 0);
                reindexAfter(pos);
            }
            break;
        }
        default:
            break;
        }
    }
    if (!top)
        return;
    const int last = int(_lines.count()) - 1;
    _lines[size_t(last)].isLast = true;
    if (last != folder)
        _lines[size_t(folder)].isLast = false;
    if (_lines[size_t(last)].level == LinkLevel)
        _lines[size_t(_lines[size_t(last)].parentIdx)].isLast = true;
    changeExpand(false, true);
}

void SmartTreeGrid::loadNode(int folder, adt::TaggedReader& reader)
{
    adt::LongString caption;
    double nodeId = 0;
    int32_t action = 0;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        switch (tag) {
        case TagCaption:
            reader.GetUtf8(caption);
            break;
        case TagNodeId:
            nodeId = reader.GetDouble();
            break;
        case TagAction:
            action = reader.GetInt32();
            break;
        default:
            break;
        }
    }
    const int pos = folder + _lines[size_t(folder)].count + 1;
    addLinkBefore(folder, pos, caption, nodeId, action);
    reindexAfter(pos);
}

void SmartTreeGrid::storeConfig()
{
    if (!_configRequested || !configArrived() || _readOnly)
        return;
    int fixed = -1;
    for (const SmartTreeLine& l : _lines)
        if (l.fixed) {
            fixed = l.idx;
            break;
        }
    const int fixedLinks = fixed >= 0 ? _lines[size_t(fixed)].count : 0;

    adt::MemoryTaggedWriter writer;
    for (int i = fixed + 1; i <= fixed + fixedLinks; ++i)
        if (_lines[size_t(i)].level == LinkLevel) {
            adt::MemoryTaggedWriter nested;
            storeNode(i, nested);
            writer.Put(TagLink, nested);
        }
    storeFolder(fixed, writer, true);
    for (const SmartTreeLine& l : _lines)
        if (l.level == FolderLevel && !l.fixed) {
            adt::MemoryTaggedWriter nested;
            storeFolder(l.idx, nested, false);
            writer.Put(TagFolder, nested);
        }
    for (int i = fixed + 1; i <= fixed + fixedLinks; ++i)
        if (_lines[size_t(i)].level == LinkLevel)
            writer.PutDouble(TagNodeId, _lines[size_t(i)].nodeId);
    writer.Flush();

    adt::MemoryBuffer record;
    writer.AssignTo(record);
    _config.setTopic(0, TOPIC_FAVOURITE_NODES, record);
    _config.store();
}

void SmartTreeGrid::storeFolder(int folderIdx, adt::TaggedWriter& writer, bool skipChildren)
{
    if (folderIdx < 0 || !_lines.validIndex(size_t(folderIdx)))
        return;
    const SmartTreeLine& folder = _lines[size_t(folderIdx)];
    ADT_ASSERT(_lines[folderIdx].level == 1);
    writer.PutUtf8If(TagCaption, folder.caption);
    if (!skipChildren)
        for (int i = folderIdx + 1; i <= folderIdx + folder.count; ++i) {
            const SmartTreeLine& child = _lines[size_t(i)];
            if (child.level == LinkLevel) {
                adt::MemoryTaggedWriter nested;
                storeNode(i, nested);
                writer.Put(TagLink, nested);
            } else if (child.level == FolderLevel && !child.fixed) {
                adt::MemoryTaggedWriter nested;
                storeFolder(i, nested, false);
                if (nested.Size() > 0)
                    writer.Put(TagFolder, nested);
            }
        }
    if (folder.expanded)
        writer.PutFlag(TagExpanded);
    writer.Flush();
}

void SmartTreeGrid::storeNode(int nodeIdx, adt::TaggedWriter& writer)
{
    const SmartTreeLine& link = _lines[size_t(nodeIdx)];
    ADT_ASSERT(_lines[nodeIdx].level == 2);
    writer.PutUtf8(TagCaption, link.caption);
    writer.PutDouble(TagNodeId, link.nodeId);
    writer.PutInt32(TagAction, link.action);
    writer.Flush();
}

void SmartTreeGrid::addLinkBefore(int parentIdx, int pos, adt::LongString caption, double nodeId, int action)
{
    if (parentIdx < 0 || !_lines.validIndex(size_t(parentIdx)))
        return;
    SmartTreeLine& parent = _lines[size_t(parentIdx)];
    parent.count += 1;
    parent.hasChildren = true;

    SmartTreeLine link;
    link.idx = pos;
    link.parentIdx = parentIdx;
    link.level = LinkLevel;
    link.expanded = false;
    link.caption = std::move(caption);
    link.nodeId = nodeId;
    link.action = action;
    const auto isSibling = [&](int i) {
        return i >= 0 && _lines.validIndex(size_t(i)) && _lines[size_t(i)].level == LinkLevel &&
               _lines[size_t(i)].parentIdx == parentIdx;
    };
    link.isLast = !isSibling(pos);
    if (link.isLast && isSibling(pos - 1))
        _lines[size_t(pos - 1)].isLast = false;
    _lines.insert(size_t(pos), std::move(link));
}

void SmartTreeGrid::addLink(int parentIdx, adt::LongString caption, double nodeId, int action)
{
    if (parentIdx < 0 || !_lines.validIndex(size_t(parentIdx)))
        return;
    const int pos = parentIdx + _lines[size_t(parentIdx)].count + 1;
    addLinkBefore(parentIdx, pos, std::move(caption), nodeId, action);
    reindexAfter(pos);
}

int SmartTreeGrid::addFolder()
{
    SmartTreeLine folder;
    folder.idx = int32_t(_lines.count());
    folder.parentIdx = 0;
    folder.level = FolderLevel;
    folder.caption = "Новая папка";
    folder.expanded = false;
    _lines.pushBack(std::move(folder));
    return int(_lines.count()) - 1;
}

void SmartTreeGrid::reindexAfter(int pos)
{
    for (size_t i = size_t(pos) + 1; i < _lines.count(); ++i) {
        SmartTreeLine& l = _lines[i];
        l.idx = int32_t(i);
        if (l.parentIdx >= pos)
            l.parentIdx += 1;
        l.row = -1;
    }
}

void SmartTreeGrid::initPoolLoadingNodes()
{
    _loadingPool.clear();
    core::NodeInfo info;
    for (const SmartTreeLine& l : _lines)
        if (l.level == LinkLevel && l.nodeId >= 0 && core::globalNodeInfoCache.getNodeInfo(l.nodeId, info) == 1)
            _loadingPool.pushBack(l.nodeId);
}

bool SmartTreeGrid::readyPoolLoadingNodes()
{
    core::NodeInfo info;
    for (size_t i = 0; i < _loadingPool.count();) {
        if (core::globalNodeInfoCache.getNodeInfo(_loadingPool[i], info) != 1) {
            _loadingPool.deleteAt(i);
            i = 0;
        } else {
            ++i;
        }
    }
    return _loadingPool.count() == 0;
}

void SmartTreeGrid::changeExpand(bool keepCurrent, bool updateScroll)
{
    if (_lines.count() == 0)
        return;
    bool changed = false;
    int32_t next = 0;
    for (SmartTreeLine& l : _lines) {
        const int32_t r = isParentExpanded(l.parentIdx) ? next++ : -1;
        if (r != l.row) {
            l.row = r;
            changed = true;
        }
    }
    if (!changed)
        return;
    const int current = row();
    const int remembered = current >= 0 && size_t(current) < _rows.count() ? _rows[size_t(current)] : -1;

    _rows.clear();
    for (const SmartTreeLine& l : _lines)
        if (l.row >= 0)
            _rows.pushBack(l.idx);
    rowCount(int(_rows.count()));

    if (keepCurrent) {
        int r = -1;
        for (int l = remembered; l >= 0 && _lines.validIndex(size_t(l)); l = _lines[size_t(l)].parentIdx)
            if (_lines[size_t(l)].row >= 0) {
                r = _lines[size_t(l)].row;
                break;
            }
        if (r > rowCount() - 1)
            r = rowCount() - 1;
        if (r < 0)
            r = 0;
        setCurrentRow(r, true);
    }
    if (visible() && updateScroll)
        updateVertScroll(true);
}

bool SmartTreeGrid::isParentExpanded(int lineIdx) const
{
    for (int l = lineIdx; l >= 0; l = _lines[size_t(l)].parentIdx)
        if (!_lines[size_t(l)].expanded)
            return false;
    return true;
}

int SmartTreeGrid::findNode(double nodeId) const
{
    for (const SmartTreeLine& l : _lines)
        if (l.level > 1 && l.nodeId == nodeId)
            return l.idx;
    return -1;
}

int SmartTreeGrid::idxByRow(int row) const
{
    if (row < 0 || size_t(row) >= _rows.count())
        return -1;
    const int idx = _rows[size_t(row)];
    return idx >= 0 && _lines.validIndex(size_t(idx)) ? idx : -1;
}

void SmartTreeGrid::setCurrentRow(int r, bool clear)
{
    if (clear)
        clearSearch();
    row(r);
}

void SmartTreeGrid::clearSearch()
{
    searchString = adt::LongString();
}

} // namespace gui
