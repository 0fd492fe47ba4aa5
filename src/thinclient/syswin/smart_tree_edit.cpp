// What the user does with the favourites: the context menu, keys, mouse,
// renaming in place, folders made, moved and removed, links moved and
// dropped in from the navigator tree, typing to search, drawing, and
// launching a link through the navigator tree.
#include <algorithm>
#include <string>

#include "adt/adt_assert.h"
#include "adt/adt_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/interface_strings.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/mtd_node_types.h"
#include "thinclient/core/text_compare.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/syswin/mtd_tree.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/syswin/smart_tree.h"

namespace gui {

namespace {

constexpr int LinkLevel = 2;
constexpr int FolderLevel = 1;

constexpr int RunImage = 113;
constexpr int RemoveImage = 107;
constexpr int FavouritesImage = 3490;
constexpr int FolderImage = 2;
constexpr int UserFolderOverlay = 3498;
constexpr int LinkOverlay = 5;
constexpr int DeletedOverlay = 29;
constexpr int RestrictedOverlay = 428;

constexpr Fl_Cursor MoveCursor = Fl_Cursor(27);
constexpr Fl_Cursor HandCursor = Fl_Cursor(31);
constexpr Fl_Cursor NoDropCursor = Fl_Cursor(254);

// The node that carries the server's own refusal text in its run-time
// content.
constexpr double RefusalTextNode = 2;

const char* const DeletedRefusal =
    "Запуск узла невозможен, т.к. узел удален. Обратитесь к администраторам информационного ресурса";
const char* const RestrictedRefusal =
    "Запуск узла невозможен, т.к. узел ограничен в доступе. Обратитесь к администраторам информационного ресурса";

MenuItem record(int id, const char* caption, int shortcut, int image)
{
    MenuItem m{};
    m.id = id;
    m.caption = caption;
    m.shortcut = shortcut;
    m.image = image;
    return m;
}

MenuItem miSeparator = MenuItem::separator();

// The text item 1 of the stream after item 27's item 202; empty when none.
adt::LongString refusalText(const adt::MemoryBuffer& content)
{
    adt::LongString text;
    adt::TaggedBufferReader reader(content);
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag != 27)
            continue;
        adt::MemoryBuffer skipped;
        reader.Get(skipped);
        adt::MemoryTaggedReader nested;
        reader.Get(202, nested);
        for (adt::Tag t = nested.NextTag(); t != 0; t = nested.NextTag())
            if (t == 1) {
                nested.GetUtf8(text);
                break;
            }
        break;
    }
    return text;
}

} // namespace

MenuItem miSmartRunNode = record(1, "Запустить", 0, RunImage);
MenuItem miSmartRenameNode = record(2, "Переименовать", FL_F + 2, 0);
MenuItem miSmartCreateFolder = record(3, "Новая папка", FL_ALT + FL_Insert, 0);
MenuItem miSmartDeleteNode = record(4, "Изъять из избранного", FL_CTRL + FL_Delete, RemoveImage);

const DynamicMenuItem smartDMenuItems[] = {
    {&miSmartRunNode, nullptr},      {&miSeparator, nullptr},       {&miSmartRenameNode, nullptr},
    {&miSmartCreateFolder, nullptr}, {&miSmartDeleteNode, nullptr}, {nullptr, nullptr},
};

void smartTreeResetForTests()
{
    for (MenuItem* m : {&miSmartRunNode, &miSmartRenameNode, &miSmartCreateFolder, &miSmartDeleteNode})
        m->flags = 0;
}

// --- Host

MtdTreeBaseGroup* SmartTreeGrid::baseGroup()
{
    for (Fl_Group* p = parent(); p; p = p->parent())
        if (auto* group = dynamic_cast<MtdTreeBaseGroup*>(p))
            return group;
    return nullptr;
}

bool SmartTreeGrid::isMainTree()
{
    return dynamic_cast<MtdTreeGroup*>(baseGroup()) != nullptr;
}

// --- Helpers

int SmartTreeGrid::rowOfLine(int idx) const
{
    return idx >= 0 && _lines.validIndex(size_t(idx)) ? _lines[size_t(idx)].row : -1;
}

void SmartTreeGrid::selectLine(int idx)
{
    int r = rowOfLine(idx);
    if (r < 0)
        r = row();
    else if (r == row())
        row(0);
    changeRowIndex(r, 0, true);
}

int SmartTreeGrid::linkOfFolder(int folder, double nodeId) const
{
    for (int i = folder + 1; i <= folder + _lines[size_t(folder)].count; ++i)
        if (_lines[size_t(i)].level == LinkLevel && _lines[size_t(i)].nodeId == nodeId)
            return i;
    return -1;
}

void SmartTreeGrid::addLinkAt(int parentIdx, int pos, const adt::LongString& caption, double nodeId, int action)
{
    addLinkBefore(parentIdx, pos, caption, nodeId, action);
    reindexAfter(pos);
}

int SmartTreeGrid::linkState(const SmartTreeLine& link, bool& deleted, bool& restricted)
{
    core::NodeInfo info;
    const int state = core::globalNodeInfoCache.getNodeInfo(link.nodeId, info);
    deleted = state != 0 || info.parentId == 1 || info.isLocked;
    const bool opens = int32_t(info.accessMask) < 0 && (info.accessMask & 0x08000000) != 0;
    restricted = !deleted && !opens;
    return state;
}

// Positions, parents and rows after lines were taken out or put in: every
// link belongs to the folder above it.
static void reindexLines(adt::Array<SmartTreeGrid::SmartTreeLine>& lines, size_t from)
{
    int lastFolder = -1;
    for (size_t i = from; i-- > 0;)
        if (lines[i].level == FolderLevel) {
            lastFolder = int(i);
            break;
        }
    for (size_t i = from; i < lines.count(); ++i) {
        SmartTreeGrid::SmartTreeLine& l = lines[i];
        l.idx = int32_t(i);
        if (l.level == FolderLevel)
            lastFolder = int(i);
        else if (l.level == LinkLevel && lastFolder >= 0)
            l.parentIdx = lastFolder;
        l.row = -1;
    }
}

// --- Creating, renaming, removing

void SmartTreeGrid::createFolder()
{
    if (_readOnly || !isMainTree() || _lines.count() < 2)
        return;
    const int last = int(_lines.count()) - 1;
    const int lastFolder = _lines[size_t(last)].level == FolderLevel ? last : _lines[size_t(last)].parentIdx;
    _lines[size_t(lastFolder)].isLast = false;
    const int folder = addFolder();
    _lines[size_t(folder)].isLast = true;
    changeExpand(false, false);
    changeRowIndex(rowCount() - 1, 0, true);
    storeConfig();
}

void SmartTreeGrid::renameNode()
{
    if (_readOnly || !isMainTree())
        return;
    const int cur = currentLine();
    if (cur < 0)
        return;
    const SmartTreeLine& l = _lines[size_t(cur)];
    if (l.level != LinkLevel && !(l.level == FolderLevel && !l.fixed))
        return;
    BeginEditParam param;
    param.type = 1;
    beginEdit(param);
}

bool SmartTreeGrid::beginEdit(const BeginEditParam& param)
{
    if (param.type != 1 || _readOnly || !isMainTree())
        return false;
    const int cur = currentLine();
    if (cur < 0)
        return false;
    const SmartTreeLine& l = _lines[size_t(cur)];
    if (l.level != LinkLevel && !(l.level == FolderLevel && !l.fixed))
        return false;
    return Grid::beginEdit(param);
}

bool SmartTreeGrid::canShowEditor()
{
    return !_readOnly;
}

bool SmartTreeGrid::inplaceRect(int col, int r, int& X, int& Y, int& W, int& H)
{
    if (!cellRect(col, r, X, Y, W, H))
        return false;
    H += 4;
    Y -= 2;
    const int cur = currentLine();
    if (cur >= 0) {
        // Measured from the cell's own left edge, so that the editor starts
        // after the icon wherever the panel lies.
        const int shift = std::min(_lines[size_t(cur)].level * _indent, W - (X - x()));
        X += shift + _imageWidth;
        W = W + 4 - shift - _imageWidth;
    }
    return true;
}

void SmartTreeGrid::getEditText(adt::LongString& text)
{
    const int cur = currentLine();
    if (cur <= 0)
        return;
    const SmartTreeLine& l = _lines[size_t(cur)];
    if (l.level == LinkLevel || (l.level == FolderLevel && !l.fixed))
        text = l.caption;
}

void SmartTreeGrid::setEditText(const adt::LongString& text)
{
    if (_readOnly || text.Length() == 0)
        return;
    const int cur = currentLine();
    if (cur <= 0)
        return;
    SmartTreeLine& l = _lines[size_t(cur)];
    if (l.level != LinkLevel && !(l.level == FolderLevel && !l.fixed))
        return;
    const bool changed = std::string(l.caption.c_str() ? l.caption.c_str() : "") != text.c_str();
    l.caption = text;
    redraw();
    if (changed)
        storeConfig();
}

void SmartTreeGrid::deleteNodeWithDlg(int lineIdx)
{
    if (_readOnly)
        return;
    if (lineIdx < 0)
        lineIdx = currentLine();
    if (lineIdx < 0 || !_lines.validIndex(size_t(lineIdx)))
        return;
    const SmartTreeLine& l = _lines[size_t(lineIdx)];
    if (l.level == LinkLevel) {
        if (deleteNode(lineIdx))
            storeConfig();
        return;
    }
    if (l.level != FolderLevel || l.fixed)
        return;
    _deleteDialog.reset();
    const std::string text = std::string("Изъять из избранного папку \"") + l.caption.c_str() + "\"";
    auto* dialog = new ConfirmDialog("Изъять из избранного", text.c_str(), "Да", nullptr, core::Question,
                                     AlertNoCancel, 0, nullptr);
    _deleteDialog.reset(dialog);
    _deleteIdx = lineIdx;
    dialog->showModal(this, &SmartTreeGrid::deleteNodeCallback);
    dialog->execute(false);
}

void SmartTreeGrid::deleteNodeCallback(core::Signal& s)
{
    auto* self = dynamic_cast<SmartTreeGrid*>(s.receiver);
    if (!self)
        return;
    if (s.intData == 1 && self->deleteNode(self->_deleteIdx))
        self->storeConfig();
    self->take_focus();
}

bool SmartTreeGrid::deleteNode(int lineIdx)
{
    if (!isMainTree() || _readOnly)
        return false;
    if (lineIdx < 0)
        lineIdx = currentLine();
    if (lineIdx < 0 || !_lines.validIndex(size_t(lineIdx)))
        return false;
    SmartTreeLine& l = _lines[size_t(lineIdx)];
    size_t removed = 0;
    if (l.level == LinkLevel) {
        if (l.isLast && _lines[size_t(lineIdx - 1)].level == LinkLevel)
            _lines[size_t(lineIdx - 1)].isLast = true;
        SmartTreeLine& folder = _lines[size_t(l.parentIdx)];
        folder.count -= 1;
        ADT_ASSERT_TEXT(folder.count >= 0, "_lines[line.parentIdx].count >= 0");
        folder.row = -1;
        if (folder.count == 0) {
            folder.expanded = false;
            folder.hasChildren = false;
        }
        removed = 1;
    } else if (l.level == FolderLevel && !l.fixed) {
        const SmartTreeLine& before = _lines[size_t(lineIdx - 1)];
        const int nearest = before.level == FolderLevel ? lineIdx - 1 : before.parentIdx;
        _lines[size_t(nearest)].row = -1;
        if (l.isLast)
            _lines[size_t(nearest)].isLast = true;
        removed = size_t(l.count) + 1;
    } else {
        return false;
    }
    for (size_t i = 0; i < removed; ++i)
        _lines.deleteAt(size_t(lineIdx));
    reindexLines(_lines, size_t(lineIdx));

    changeExpand(false, true);
    const int r = rowOfLine(lineIdx);
    if (r >= 0) {
        setCurrentRow(r, true);
    } else if (row() > rowCount() - 1) {
        setCurrentRow(rowCount() - 1, false);
    }
    redraw();
    return true;
}

// --- Moving

bool SmartTreeGrid::swapNearLines(bool up)
{
    if (_readOnly)
        return false;
    const int cur = currentLine();
    if (cur < 0)
        return false;
    const SmartTreeLine& l = _lines[size_t(cur)];
    if (l.level == FolderLevel) {
        if (l.fixed)
            return false;
        int neighbour = -1;
        if (up) {
            for (int i = cur - 1; i >= 0 && neighbour < 0; --i)
                if (_lines[size_t(i)].level != LinkLevel)
                    neighbour = i;
        } else {
            for (int i = cur + 1; i < int(_lines.count()) && neighbour < 0; ++i)
                if (_lines[size_t(i)].level != LinkLevel)
                    neighbour = i;
        }
        if (neighbour < 0)
            return true;
        if (_lines[size_t(neighbour)].fixed || _lines[size_t(neighbour)].level != FolderLevel)
            return false;
        const int neighbourBlock = _lines[size_t(neighbour)].count + 1;
        if (!(up ? cutPasteFoldes(cur, neighbour) : cutPasteFoldes(neighbour, cur)))
            return false;
        const int moved = up ? neighbour : cur + neighbourBlock;
        changeExpand(false, false);
        const int r = rowOfLine(moved);
        if (r >= 0)
            changeRowIndex(r, 0, true);
        redraw();
        return true;
    }
    if (l.level != LinkLevel)
        return false;
    const int neighbour = up ? cur - 1 : cur + 1;
    if (!_lines.validIndex(size_t(neighbour)) || neighbour < 0 || _lines[size_t(neighbour)].level != LinkLevel)
        return false;
    SmartTreeLine& a = _lines[size_t(cur)];
    SmartTreeLine& b = _lines[size_t(neighbour)];
    std::swap(a.caption, b.caption);
    std::swap(a.nodeId, b.nodeId);
    std::swap(a.action, b.action);
    int r = row() + (up ? -1 : 1);
    const int limited = std::clamp(r, 0, std::max(rowCount() - 1, 0));
    const bool keepSearch = limited == r;
    const adt::LongString search = searchString;
    changeRowIndex(limited, 0, true);
    if (keepSearch)
        searchString = search;
    changeExpand(false, true);
    redraw();
    return true;
}

bool SmartTreeGrid::cutPasteNodes(int source, int dest, int& newIdx)
{
    newIdx = -1;
    if (source < 0 || dest < 0 || source == dest || !_lines.validIndex(size_t(source)) ||
        !_lines.validIndex(size_t(dest)))
        return false;
    if (_lines[size_t(source)].level != LinkLevel ||
        (_lines[size_t(dest)].level != LinkLevel && _lines[size_t(dest)].level != FolderLevel))
        return false;
    const bool toFolder = _lines[size_t(dest)].level == FolderLevel;
    const int parentSourceIdx = _lines[size_t(source)].parentIdx;
    const int destParent = toFolder ? dest : _lines[size_t(dest)].parentIdx;
    if (toFolder || destParent != parentSourceIdx) {
        SmartTreeLine& from = _lines[size_t(parentSourceIdx)];
        from.count -= 1;
        ADT_ASSERT(_lines[parentSourceIdx].count >= 0);
        if (from.count == 0) {
            from.expanded = false;
            from.hasChildren = false;
        }
        from.row = -1;
        if (!toFolder) {
            SmartTreeLine& to = _lines[size_t(destParent)];
            to.count += 1;
            to.hasChildren = true;
            to.row = -1;
        }
    }
    SmartTreeLine moving = _lines[size_t(source)];
    if (moving.isLast && _lines[size_t(source - 1)].level == LinkLevel)
        _lines[size_t(source - 1)].isLast = true;
    _lines.deleteAt(size_t(source));
    const int at = source < dest ? dest - 1 : dest;
    moving.level = LinkLevel;
    if (toFolder) {
        SmartTreeLine& folder = _lines[size_t(at)];
        if (folder.count > 0)
            _lines[size_t(at + folder.count)].isLast = false;
        newIdx = at + folder.count + 1;
        folder.count += 1;
        folder.hasChildren = true;
        folder.expanded = true;
        folder.row = -1;
        moving.parentIdx = at;
        moving.isLast = true;
    } else {
        newIdx = dest;
    }
    _lines.insert(size_t(newIdx), std::move(moving));
    reindexLines(_lines, 0);

    if (newIdx > 0 && _lines[size_t(newIdx - 1)].level == LinkLevel)
        _lines[size_t(newIdx - 1)].isLast = false;
    const bool final = size_t(newIdx) + 1 == _lines.count();
    const SmartTreeLine* next = final ? nullptr : &_lines[size_t(newIdx) + 1];
    _lines[size_t(newIdx)].isLast =
        final || next->level != LinkLevel || next->parentIdx != _lines[size_t(newIdx)].parentIdx;

    const int folder = _lines[size_t(newIdx)].parentIdx;
    const double id = _lines[size_t(newIdx)].nodeId;
    for (int i = folder + 1; i <= folder + _lines[size_t(folder)].count; ++i)
        if (i != newIdx && _lines[size_t(i)].level == LinkLevel && _lines[size_t(i)].nodeId == id) {
            if (deleteNode(i) && i < newIdx)
                newIdx -= 1;
            break;
        }
    return true;
}

bool SmartTreeGrid::cutPasteFoldes(int sourceIdx, int destIdx)
{
    const auto movable = [&](int i) {
        return i >= 0 && _lines.validIndex(size_t(i)) && _lines[size_t(i)].level == FolderLevel &&
               !_lines[size_t(i)].fixed;
    };
    if (!movable(sourceIdx) || !movable(destIdx) || sourceIdx == destIdx)
        return false;
    int startIdx, finishIdx;
    bool sourceWasLast = false;
    if (sourceIdx < destIdx) {
        ADT_ASSERT(sourceIdx + _lines[sourceIdx].count < destIdx);
        startIdx = sourceIdx;
        finishIdx = destIdx + _lines[size_t(destIdx)].count;
    } else {
        ADT_ASSERT(destIdx + _lines[destIdx].count < sourceIdx);
        startIdx = destIdx;
        finishIdx = sourceIdx + _lines[size_t(sourceIdx)].count;
        sourceWasLast = _lines[size_t(sourceIdx)].isLast;
        _lines[size_t(sourceIdx)].isLast = false;
    }
    ADT_ASSERT(startIdx > 0);
    ADT_ASSERT(static_cast<size_t>(finishIdx) < _lines.count());

    const int block = _lines[size_t(sourceIdx)].count + 1;
    adt::Array<SmartTreeLine> moving;
    for (int i = 0; i < block; ++i) {
        moving.pushBack(std::move(_lines[size_t(sourceIdx)]));
        _lines.deleteAt(size_t(sourceIdx));
    }
    const int at = sourceIdx < destIdx ? destIdx - block : destIdx;
    for (int i = 0; i < block; ++i)
        _lines.insert(size_t(at + i), std::move(moving[size_t(i)]));

    int lastParentIdx = -1;
    for (int i = startIdx; i <= finishIdx; ++i) {
        SmartTreeLine& l = _lines[size_t(i)];
        l.idx = i;
        l.row = -1;
        if (l.level == FolderLevel) {
            lastParentIdx = i;
        } else {
            ADT_ASSERT(lastParentIdx > 0);
            l.parentIdx = lastParentIdx;
        }
    }
    if (sourceWasLast) {
        int i = int(_lines.count()) - 1;
        while (i > 0 && _lines[size_t(i)].level == LinkLevel)
            --i;
        if (_lines[size_t(i)].level == FolderLevel)
            _lines[size_t(i)].isLast = true;
    }
    return true;
}

// --- Adding from the navigator tree

void SmartTreeGrid::exportNode(adt::LongString caption, double nodeId, int action)
{
    if (_readOnly || _lines.count() < 2)
        return;
    int col = 0, r = 0;
    int target = mouseToCell(col, r) ? idxByRow(r) : -1;
    int folder;
    if (target >= 0) {
        if (_lines[size_t(target)].level == 0)
            return;
        folder = _lines[size_t(target)].level == LinkLevel ? _lines[size_t(target)].parentIdx : target;
    } else {
        const int last = int(_lines.count()) - 1;
        folder = _lines[size_t(last)].level == LinkLevel ? _lines[size_t(last)].parentIdx : last;
    }
    int pos;
    if (target >= 0 && _lines[size_t(target)].level == LinkLevel) {
        const int existing = linkOfFolder(folder, nodeId);
        if (existing == target) {
            pos = target;
        } else if (existing >= 0) {
            int moved = -1;
            cutPasteNodes(existing, target, moved);
            pos = moved >= 0 ? moved : target;
        } else {
            addLinkAt(folder, target, caption, nodeId, action);
            pos = target;
        }
    } else {
        pos = linkOfFolder(folder, nodeId);
        if (pos < 0) {
            pos = folder + _lines[size_t(folder)].count + 1;
            addLinkAt(folder, pos, caption, nodeId, action);
        }
        _lines[size_t(folder)].expanded = true;
        _lines[size_t(folder)].row = -1;
    }
    changeExpand(false, false);
    selectLine(pos);
    storeConfig();
}

void SmartTreeGrid::exportNodeInTheEnd(adt::LongString caption, double nodeId, int action)
{
    if (_readOnly)
        return;
    clearSearch();
    setCurrentRow(rowCount() - 1, true);
    exportNode(std::move(caption), nodeId, action);
}

// --- Searching

bool SmartTreeGrid::searchText(adt::LongString text, int startRow)
{
    if (text.Length() == 0)
        return false;
    for (int r = std::max(startRow, 0); r < rowCount(); ++r) {
        const adt::LongString& caption = _lines[size_t(_rows[size_t(r)])].caption;
        if (caption.Length() == 0)
            continue;
        if (core::startsText(adt::StringView(text.c_str()), adt::StringView(caption.c_str()))) {
            // Moving the row clears the search text; the search goes on.
            const adt::LongString search = searchString;
            changeRowIndex(r, 0, true);
            searchString = search;
            return true;
        }
    }
    return false;
}

void SmartTreeGrid::searchTextChange(const char* text, int length)
{
    std::string joined(searchString.c_str() ? searchString.c_str() : "", size_t(searchString.Length()));
    joined.append(text ? text : "", size_t(std::max(length, 0)));
    adt::LongString result;
    result.Assign(joined.data(), int(joined.size()));
    if (result.Length() > 0)
        searchString = result;
    searchText(result, row());
}

// --- Selection and launching

void SmartTreeGrid::notifyCellSelected()
{
    clearSearch();
    if (Fl::event_state() & FL_BUTTON3)
        return;
    const int cur = currentLine();
    if (cur < 0 || _lines[size_t(cur)].level != LinkLevel || !isMainTree())
        return;
    core::NodeInfo info;
    if (core::globalNodeInfoCache.getNodeInfo(_lines[size_t(cur)].nodeId, info) == 0)
        showGotoCallback(this);
}

void SmartTreeGrid::showGotoCallback(SmartTreeGrid* grid)
{
    if (!grid)
        return;
    MtdTreeBaseGroup* group = grid->baseGroup();
    MtdTreeBase* tree = group ? group->tree() : nullptr;
    const int cur = grid->currentLine();
    if (!tree || cur < 0)
        return;
    const double id = grid->_lines[size_t(cur)].nodeId;
    core::MetadataNode* current = tree->getCurrentNode();
    if (current && current->id == id)
        return;
    tree->showNode(id, false);
}

int SmartTreeGrid::handle_doubleClick()
{
    const int cur = currentLine();
    if (cur < 0)
        return 1;
    SmartTreeLine& l = _lines[size_t(cur)];
    if (l.level == FolderLevel) {
        l.expanded = !l.expanded;
        changeExpand(true, true);
        storeConfig();
        redraw();
        return 1;
    }
    if (l.level == LinkLevel && l.nodeId > 0) {
        bool deleted = false, restricted = false;
        linkState(l, deleted, restricted);
        if (deleted || restricted) {
            adt::MemoryBuffer content;
            const int state = core::globalRuntimeContentCache.getContent(RefusalTextNode, content, nullptr);
            if (state == 1) {
                Fl::add_timeout(0, &SmartTreeGrid::doubleClickTimeout, this);
            } else if (state == 0) {
                const adt::LongString replacement = refusalText(content);
                if (replacement.Length() > 0)
                    core::globalAsyncErrors.add(replacement);
                else
                    core::globalAsyncErrors.add(adt::LongString(deleted ? DeletedRefusal : RestrictedRefusal));
            }
            return 0;
        }
    }
    launchNode(this);
    return 1;
}

void SmartTreeGrid::doubleClickTimeout(void* grid)
{
    if (grid)
        static_cast<SmartTreeGrid*>(grid)->handle_doubleClick();
}

void SmartTreeGrid::launchNode(void* grid)
{
    if (isMainTree())
        launchNodeTimeout(grid);
}

void SmartTreeGrid::launchNodeTimeout(void* grid)
{
    auto* self = static_cast<SmartTreeGrid*>(grid);
    if (!self)
        return;
    MtdTreeBaseGroup* group = self->baseGroup();
    MtdTreeBase* tree = group ? group->tree() : nullptr;
    const int cur = self->currentLine();
    if (!tree || !tree->getCurrentNode() || cur < 0 || self->_lines[size_t(cur)].level != LinkLevel)
        return;
    const SmartTreeLine& link = self->_lines[size_t(cur)];
    core::NodeInfo info;
    switch (core::globalNodeInfoCache.getNodeInfo(link.nodeId, info)) {
    case 1:
        Fl::add_timeout(0, &SmartTreeGrid::launchNodeTimeout, grid);
        break;
    case 0:
        if (link.nodeId != 0 && info.type != 0)
            tree->launchNotFolder(link.nodeId, info.type, link.action);
        break;
    default:
        break;
    }
}

// --- The context menu

bool SmartTreeGrid::showPopupMenu(int X, int Y)
{
    _popupMenu.popupAsync(X, Y);
    return _popupMenu.window() != nullptr;
}

void SmartTreeGrid::beforePopupMenuCallback(core::Signal& s)
{
    auto* self = dynamic_cast<SmartTreeGrid*>(s.receiver);
    if (!self || !self->isMainTree())
        return;
    const int cur = self->currentLine();
    if (cur < 0)
        return;
    const SmartTreeLine& l = self->_lines[size_t(cur)];
    miSmartRunNode.visible(false);
    if (l.level == LinkLevel) {
        core::NodeInfo info;
        if (core::globalNodeInfoCache.getNodeInfo(l.nodeId, info) == 0 && info.type != 0)
            miSmartRunNode.visible(true);
    }
    const bool editable = l.level == LinkLevel || (l.level == FolderLevel && !l.fixed);
    miSmartRenameNode.enabled(editable);
    miSmartCreateFolder.enabled(l.level == 0);
    miSmartDeleteNode.enabled(editable);
    self->_menuItems.assign(smartDMenuItems);
    self->_menuItems.invalidate();
    self->_popupMenu.items(self->_menuItems.items());
    self->_popupMenu.doAfterAsync();
}

void SmartTreeGrid::afterPopupMenuCallback(core::Signal& s)
{
    auto* self = dynamic_cast<SmartTreeGrid*>(s.receiver);
    auto* item = static_cast<MenuItem*>(s.data);
    if (!self || !item || !self->isMainTree())
        return;
    switch (item->id) {
    case 1:
        self->launchNode(self);
        break;
    case 2:
        if (!self->_readOnly)
            self->renameNode();
        break;
    case 3:
        self->createFolder();
        break;
    case 4:
        self->deleteNodeWithDlg(-1);
        break;
    default:
        break;
    }
}

// --- Keys and mouse

int SmartTreeGrid::handle_key(int)
{
    const int key = Fl::event_key();
    const int cur = currentLine();
    const bool ctrl = is_modifier_key(false, false, true);
    if ((key == FL_Enter || key == FL_KP_Enter) && !(Fl::event_state() & (FL_ALT | FL_CTRL))) {
        if (!_readOnly)
            renameNode();
        return 1;
    }
    if (key == FL_Escape) {
        _dragRow = _dropRow = -1;
        setCursor(FL_CURSOR_DEFAULT);
        return 0;
    }
    if ((key == FL_Left || key == FL_Right) && cur > 0) {
        _lines[size_t(cur)].expanded = key == FL_Right;
        changeExpand(false, true);
        storeConfig();
        redraw();
        return 1;
    }
    if ((key == FL_Up || key == FL_Down) && ctrl && cur > 0) {
        if (swapNearLines(key == FL_Up))
            storeConfig();
        return 1;
    }
    if (key == FL_Insert && is_modifier_key(true, false, false)) {
        createFolder();
        return 1;
    }
    if (key == FL_Delete && ctrl) {
        deleteNodeWithDlg(-1);
        return 1;
    }
    const char* text = Fl::event_text();
    if (Fl::event_length() > 0 && text && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f &&
        !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
        searchTextChange(text, Fl::event_length());
        return 1;
    }
    return 0;
}

void SmartTreeGrid::setCursor(Fl_Cursor c)
{
    if (!active())
        return;
    for (Fl_Group* p = parent(); p; p = p->parent())
        if (auto* w = dynamic_cast<Window*>(p)) {
            w->cursor(c);
            return;
        }
}

void SmartTreeGrid::onoff_rect(int level, int& X, int& Y, int& size)
{
    size = _boxSize;
    X += (level - 1) * _indent + (_indent - _boxSize) / 2;
    Y += (rowHeight(0) - _boxSize) / 2;
}

void SmartTreeGrid::image_xw(int level, int& X, int& W)
{
    X = x() + client_dx() + std::max(0, (level - 1) * _indent) + _indent;
    W = 16;
}

int SmartTreeGrid::handle_mouse(int event)
{
    int col = 0, r = 0;
    const bool overCell = mouseToCell(col, r) && col == 0;
    const int lineIdx = overCell ? idxByRow(r) : -1;
    switch (event) {
    case FL_PUSH: {
        waitDoubleClick();
        if (Fl::event_button() != FL_LEFT_MOUSE || lineIdx < 0)
            return 0;
        SmartTreeLine& l = _lines[size_t(lineIdx)];
        int cx, cy, cw, ch;
        cellRect(0, r, cx, cy, cw, ch);
        if (l.parentIdx >= 0 && l.count > 0) {
            int bx = cx, by = cy, size = 0;
            onoff_rect(l.level, bx, by, size);
            if (Fl::event_inside(bx - 1, by - 1, _boxSize + 3, _boxSize + 3)) {
                l.expanded = !l.expanded;
                changeExpand(true, true);
                storeConfig();
                redraw();
                return 1;
            }
        }
        if (l.level == LinkLevel || l.level == FolderLevel) {
            int ix, iw;
            image_xw(l.level, ix, iw);
            if (Fl::event_x() >= ix && Fl::event_x() < ix + iw) {
                setCurrentRow(r, true);
                if (handle_doubleClick())
                    return 1;
            }
            if (Fl::event_clicks()) {
                setCurrentRow(r, false);
                if (handle_doubleClick())
                    return 1;
                // Answered here: the grid must not ask a second time.
                Fl::event_clicks(0);
            }
        }
        if (!_readOnly && _allowDrag)
            _dragRow = r;
        return 0;
    }
    case FL_DRAG: {
        if (_dragRow < 0)
            return 0;
        _dropRow = -1;
        const int dragged = idxByRow(_dragRow);
        if (Fl::event_inside(this) && overCell && r != _dragRow && dragged >= 0 && lineIdx >= 0 &&
            _lines[size_t(dragged)].level == LinkLevel &&
            (_lines[size_t(lineIdx)].level == LinkLevel || _lines[size_t(lineIdx)].level == FolderLevel)) {
            _dropRow = r;
            setCursor(MoveCursor);
        } else {
            setCursor(NoDropCursor);
        }
        redraw();
        return 1;
    }
    case FL_RELEASE: {
        if (_dragRow < 0)
            return 0;
        const int dragged = idxByRow(_dragRow);
        const int from = _dragRow;
        _dragRow = _dropRow = -1;
        setCursor(FL_CURSOR_DEFAULT);
        redraw();
        if (Fl::event_inside(this) && overCell && r != from && dragged >= 0 && lineIdx >= 0 &&
            _lines[size_t(dragged)].level == LinkLevel &&
            (_lines[size_t(lineIdx)].level == LinkLevel || _lines[size_t(lineIdx)].level == FolderLevel)) {
            int newIdx = -1;
            if (cutPasteNodes(dragged, lineIdx, newIdx) && newIdx > 0) {
                changeExpand(false, false);
                const int shown = rowOfLine(newIdx);
                if (shown >= 0)
                    changeRowIndex(shown, 0, true);
                storeConfig();
            }
        }
        return 1;
    }
    case FL_MOVE: {
        if (lineIdx < 0)
            return 0;
        const SmartTreeLine& l = _lines[size_t(lineIdx)];
        if (l.level != LinkLevel && l.level != FolderLevel)
            return 0;
        int ix, iw;
        image_xw(l.level, ix, iw);
        setCursor(Fl::event_x() >= ix && Fl::event_x() < ix + iw ? HandCursor : FL_CURSOR_DEFAULT);
        return 1;
    }
    default:
        return 0;
    }
}

// --- Drawing

void SmartTreeGrid::drawGrid(int X, int Y, int W, int H)
{
    if (readyPoolLoadingNodes() && _shown) {
        _treeLines.online = true;
        Grid::drawGrid(X, Y, W, H);
        _treeLines.draw();
        return;
    }
    fl_color(labelcolor());
    set_font(0, FL_NORMAL_SIZE, 1);
    fl_draw(core::S_LOAD_DELAY, X + 2, Y + 2, W - 2, H - 2, Fl_Align(0x15));
}

void SmartTreeGrid::drawRow(DrawInfo& info)
{
    const int lineIdx = idxByRow(info.row);
    if (lineIdx >= 0) {
        const SmartTreeLine& l = _lines[size_t(lineIdx)];
        fl_font(labelfont(), labelsize());
        info.selectionLeft = (l.level == 0 ? 2 : l.level * _indent + 4) + (info.x - x());
        info.selectionWidth = int(fl_width(l.caption.c_str() ? l.caption.c_str() : "") + 0.5) + 4;
    }
    Grid::drawRow(info);
}

void SmartTreeGrid::drawDataCell(adt::SharedPtr<GridColumn>&, unsigned char, int, int r, int X, int Y, int W, int H)
{
    const int lineIdx = idxByRow(r);
    if (lineIdx < 0)
        return;
    SmartTreeLine& l = _lines[size_t(lineIdx)];
    drawTreeInterior(l, X, Y, W, H);
    if (W - 4 <= 0 || H <= 0)
        return;
    const int iconX = X + l.level * _indent + 2;
    if (l.level == 0 || l.fixed) {
        draw_image(FavouritesImage, 0, iconX, Y, false);
    } else if (l.level == FolderLevel) {
        draw_image(FolderImage, 0, iconX, Y, false);
        draw_image(UserFolderOverlay, 0, iconX, Y, false);
    } else if (l.nodeId < 0) {
        draw_image(LinkOverlay, 0, iconX, Y, false);
    } else {
        core::NodeInfo info;
        bool deleted = false, restricted = false;
        if (linkState(l, deleted, restricted) == 0) {
            core::globalNodeInfoCache.getNodeInfo(l.nodeId, info);
            if (l.caption.Length() == 0)
                l.caption = info.name;
            int icon = info.imageId;
            if (icon <= 0) {
                const core::NodeTypeDescriptor* type = core::NodeTypeList::find(info.type);
                icon = type ? type->imageId : 0;
            }
            if (icon > 0)
                draw_image(icon, 0, iconX, Y, false);
            draw_image(LinkOverlay, 0, iconX, Y, false);
            if (deleted || restricted)
                draw_image(deleted ? DeletedOverlay : RestrictedOverlay, 0, iconX, Y, false);
        } else {
            draw_image(LinkOverlay, 0, iconX, Y, false);
            draw_image(DeletedOverlay, 0, iconX, Y, false);
        }
    }
    const int textX = iconX + _imageWidth + 4;
    const int textW = W - _imageWidth - 8;
    if (textW <= 0)
        return;
    const char* caption = l.caption.c_str() ? l.caption.c_str() : "";
    fl_font(labelfont(), labelsize());
    fl_color(FL_BLACK);
    fl_push_clip(textX, Y, textW, H);
    fl_draw(caption, textX, Y, textW, H, Fl_Align(0x45));
    fl_pop_clip();
    if (_dropRow >= 0 && idxByRow(_dropRow) == lineIdx) {
        int tw = 0, th = 0;
        fl_measure(caption, tw, th);
        fl_color(Fl_Color(47));
        fl_rect(textX - 2, Y + (H - th) / 2, tw + 4, th);
    }
}

void SmartTreeGrid::drawTreeInterior(SmartTreeLine& line, int X, int Y, int, int H)
{
    if (line.level <= 0)
        return;
    const int layer = _treeLines.getLayer(COLOR_TREE_LINES);
    _treeLines.getLayer(COLOR_TREE_MARK_CLOSED);
    _treeLines.getLayer(COLOR_TREE_MARK_OPENED);
    const int rowH = rowHeight(0);
    const int t = X + (line.level - 1) * _indent + (_indent - _boxSize) / 2;
    const int v = t + _boxSize / 2;
    const int g = Y + (rowH - _boxSize) / 2;
    const int m = g + _boxSize / 2;
    int pos = v - _indent;
    for (int a = line.parentIdx; a >= 0 && pos >= X; a = _lines[size_t(a)].parentIdx, pos -= _indent) {
        const SmartTreeLine& ancestor = _lines[size_t(a)];
        if (ancestor.level < 1)
            break;
        if (!ancestor.isLast && ancestor.parentIdx >= 0)
            _treeLines.addLine(layer, pos, Y, pos, Y + H + 1);
    }
    if (line.hasChildren) {
        _treeLines.addLine(layer, v, Y, v, g - 1);
        if (!line.isLast)
            _treeLines.addLine(layer, v, g + _boxSize, v, Y + H + 1);
        _treeLines.addLine(layer, t + _boxSize, m, X + std::max(0, (line.level - 1) * _indent) + _indent, m);
        draw_expanded_node_icon(t, g, line.expanded, Fl::event_inside(t - 1, g - 1, _boxSize + 3, _boxSize + 3));
    } else {
        _treeLines.addLine(layer, v, Y, v, line.isLast ? m : Y + H + 1);
        _treeLines.addLine(layer, v, m, v + _indent / 2, m);
    }
}

} // namespace gui
