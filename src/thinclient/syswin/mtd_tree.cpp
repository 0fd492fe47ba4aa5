#include "thinclient/syswin/mtd_tree.h"

#include <cstdint>
#include <cstring>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include <algorithm>
#include <charconv>
#include <string>

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/syswin/navigator_services.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/mtd_node_tasks.h"
#include "thinclient/core/shed_info_task.h"
#include "thinclient/syswin/job_state_window.h"
#include "thinclient/core/text_compare.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/alerts.h"

namespace gui {

std::unique_ptr<Bookmarks> bookmarks;

namespace {

constexpr core::ConfigurationType BookmarksConfiguration = core::ConfigurationType(10);
const char* const BookmarksTopic = "BOOKMARKS";

constexpr unsigned GotoWindowFlags = 56;

} // namespace

// --- GotoNodeDlg

GotoNodeDlg::GotoNodeDlg()
    : Window(adt::LongString("Переход к узлу"), GotoWindowFlags),
      label("Введите ID узла:", ws0x0),
      button("Перейти", 0)
{
    label.set_calc_size();
    input.textFont = labelfont();
    input.textSize = labelsize();
    input.textColor = labelcolor();
    input.labelfont(labelfont());
    input.labelsize(labelsize());
    input.adjustHeight();
    naturalInputWidth = input.w();
    button.set_calc_size();
    button.callback(&GotoNodeDlg::gotoCallback);
    inset_x = inset_y = (input.h() + 1) / 2;
    *this << label << input << button;
    set_calc_size();
}

GotoNodeDlg::~GotoNodeDlg()
{
    if (visible())
        hide();
    // Members, not heap children: the window's own caption buttons stay
    // for the group to free.
    remove(label);
    remove(input);
    remove(button);
}

bool GotoNodeDlg::getNodeId(double& id)
{
    const char* text = input.value();
    if (!text || !*text)
        return false;
    return core::parseID(adt::LongString(text), id);
}

void GotoNodeDlg::gotoCallback(Fl_Widget* w, void*)
{
    for (Fl_Widget* p = w ? w->parent() : nullptr; p; p = p->parent()) {
        if (auto* window = dynamic_cast<Window*>(p)) {
            window->modalResult(ModalResult::OK);
            return;
        }
    }
}

int GotoNodeDlg::handle(int event)
{
    if (event == FL_KEYDOWN || event == FL_SHORTCUT) {
        if (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) {
            modalResult(ModalResult::OK);
            return 1;
        }
        if (Fl::event_key() == FL_Escape) {
            modalResult(ModalResult::Cancel);
            return 1;
        }
    }
    if (event == FL_SHOW) {
        const int r = Window::handle(event);
        input.value("");
        input.take_focus();
        return r;
    }
    return Window::handle(event);
}

void GotoNodeDlg::calc_size(int& w, int& h)
{
    w = label.w() + 2 * naturalInputWidth + client_dw();
    h = 2 * label.h() + button.h() + client_dh();
}

// Not a floating window: the size is applied here, and the children follow
// the window wherever it is placed.
void GotoNodeDlg::layout()
{
    Window::layout();
    const int clientH = label.h();
    const int cx = x() + client_dx();
    const int cy = y() + client_dy();
    label.position(cx, cy + (clientH - label.h()) / 2 + 2);
    input.resize(label.x() + label.w() + 2, cy + (clientH - input.h()) / 2, 2 * naturalInputWidth, input.h());
    button.position(input.x() + input.w() - button.w(), cy + clientH + label.h());
}

// --- Bookmarks

Bookmarks::Bookmarks(::ServerConnection*& connection) : configuration(connection)
{
    configuration.load(BookmarksConfiguration, this, 0);
}

double Bookmarks::getBookmark(char key) const
{
    return key >= '0' && key <= '9' ? ids[key - '0'] : 0;
}

void Bookmarks::setBookmark(char key, double id)
{
    if (key < '0' || key > '9')
        return;
    ids[key - '0'] = id;
    store();
}

double Bookmarks::getBookmarkIndex(int index) const
{
    return index >= 0 && index < Count ? ids[index] : 0;
}

void Bookmarks::store()
{
    uint8_t bytes[StoredSize];
    for (int i = 0; i < Count; ++i) {
        uint64_t bits;
        std::memcpy(&bits, &ids[i], sizeof bits);
        for (int b = 0; b < 8; ++b)
            bytes[i * 8 + b] = uint8_t(bits >> (8 * b));
    }
    adt::MemoryBuffer value;
    value.Assign(bytes, StoredSize);
    configuration.setTopic(0, BookmarksTopic, value);
    configuration.store();
}

void Bookmarks::notifyComplete(core::CompleteNotifier* cc)
{
    adt::MemoryBuffer value;
    configuration.getTopic(0, BookmarksTopic, value);
    if (value.Size() == StoredSize) {
        const auto* bytes = static_cast<const uint8_t*>(value.Data());
        for (int i = 0; i < Count; ++i) {
            uint64_t bits = 0;
            for (int b = 0; b < 8; ++b)
                bits |= uint64_t(bytes[i * 8 + b]) << (8 * b);
            std::memcpy(&ids[i], &bits, sizeof bits);
        }
    }
    CompleteWaiter::notifyComplete(cc);
}

// --- MtdTreeBase

namespace {

constexpr int NodeFolder = 0;
constexpr int NodeScheduledJob = 51;
constexpr int ReferenceImage = 5;
constexpr int DefaultLoopImage = 10;
constexpr int ClientInset = 3;
constexpr unsigned GotoInfoOptions = 2;

bool isLoading(const core::MetadataNode* node)
{
    return (node->state & (core::MetadataNode::loading | core::MetadataNode::childrenLoading)) != 0;
}

bool isExpanded(const core::MetadataNode* node)
{
    return (node->state & core::MetadataNode::expanded) != 0;
}

bool isLastChild(const core::MetadataNode* node)
{
    return (node->state & core::MetadataNode::lastChild) != 0;
}

} // namespace

MtdTreeBase::MtdTreeBase() : MtdTreeBase(serverConnection) {}

MtdTreeBase::MtdTreeBase(::ServerConnection*& connection)
    : Widget<Fl_Widget>(nullptr, ws0x0), connection(connection)
{
    color(FL_WHITE);
    box(FL_FLAT_BOX);
    margins(ClientInset);
    labelsize(theme::defaultFontSize >= 1 ? theme::defaultFontSize : FL_NORMAL_SIZE);
    widgetAlign(waClient);
    // Filled anew by every paint.
    lines.online = true;
    if (!bookmarks)
        bookmarks = std::make_unique<Bookmarks>(connection);
}

MtdTreeBase::~MtdTreeBase()
{
    Fl::remove_timeout(&MtdTreeBase::waitDebugInfoTimeout, this);
    // The nodes' requests end with them; ours go first so that no reply
    // reaches a half-destroyed tree.
    cleanup();
    rows.clear();
    rootNode.reset();
}

void MtdTreeBase::init()
{
    initRootNode();
    relayout();
    fl_font(labelfont(), labelsize());
    rowHeight = std::max(fl_height() + 3, 18);
    if (fl_mobile)
        rowExtra = fl_height();
    rowHeight += rowExtra;
}

void MtdTreeBase::initRootNode()
{
    rootNode = std::make_unique<core::MetadataNode>(connection);
    rootNode->id = 0;
    rootNode->reload();
}

void MtdTreeBase::layout()
{
    if (!rootNode)
        init();
    if (gotoPath.count() > 0)
        gotoNode();
    else if (!pendingPaths.empty())
        expandNodes();
    if (gotoPath.count() > 0 || !pendingPaths.empty()) {
        // The walk goes on at a later pass and the layout request stays for
        // it; the rows follow the nodes now all the same, since a children
        // reply may have deleted a shown node meanwhile.
        followNodes();
        return;
    }
    if (requestTasks().count() == 0)
        ready = true;
    const bool full = fullRelayoutPending();
    const bool moved = (layoutFlags & (LAYOUT_X | LAYOUT_Y | LAYOUT_W | LAYOUT_H)) != 0;
    Widget<Fl_Widget>::layout();
    if (full || rowsOutdated())
        rebuildRows();
    else if (!moved)
        return;
    fitRows();
}

bool MtdTreeBase::rowsOutdated() const
{
    return rootNode && rootNode->changeCount != rootChangeSnapshot;
}

void MtdTreeBase::followNodes()
{
    if (!rowsOutdated())
        return;
    rebuildRows();
    fitRows();
}

void MtdTreeBase::rebuildRows()
{
    rootChangeSnapshot = rootNode->changeCount;
    rows.clear();
    rootNode->toPlain(rows, -1);
}

void MtdTreeBase::fitRows()
{
    const int clientH = h() - Fl::box_dh(box()) - 2 * ClientInset;
    visibleRows = clientH / rowHeight + (clientH % rowHeight > 2 ? 1 : 0);
    const int last = rowCount() - 1;
    if (topRow > last)
        topRow = last;
    if (topRow < 0)
        topRow = 0;
    if (currentRow > last)
        setCurrentNode(std::max(last, 0), true);
    if (currentRow < 0)
        setCurrentNode(0, true);
    _vPos = topRow;
    _vTotal = rowCount();
    _vPage = visibleRows - 1;
}

void MtdTreeBase::draw()
{
    fl_push_clip(x(), y(), w(), h());
    draw_box();
    if (fullRelayoutPending() || rowsOutdated())
        layout();
    if (ready) {
        const int linesLayer = lines.getLayer(COLOR_TREE_LINES);
        const int marksLayer = lines.getLayer(COLOR_TREE_MARK_CLOSED);
        const int X = x() + client_dx();
        int Y = y() + client_dy();
        const int H = rowHeight - rowExtra;
        const int end = std::min(topRow + visibleRows, rowCount());
        for (int r = std::max(topRow, 0); r < end; ++r, Y += rowHeight) {
            drawTreeInterior(rows[size_t(r)], X, Y, H, linesLayer, marksLayer);
            draw_node(rows[size_t(r)], X, Y, H, r == currentRow);
        }
        lines.draw();
        scroll_draw(*this, x() + w(), y() + h());
    }
    fl_pop_clip();
}

void MtdTreeBase::drawTreeInterior(core::MetadataNode* node, int X, int Y, int H, int layerLines, int layerMarks)
{
    if (!node->parent)
        return;
    const int L = node->level;
    const int I = indent;
    const int M = X + I * (L - 1) + (I - MarkSize) / 2;
    const int T = Y + (H - MarkSize) / 2;
    int column = M + 5 - I;
    for (core::MetadataNode* a = node->parent; a && a->parent; a = a->parent, column -= I)
        if (!isLastChild(a))
            lines.addLine(layerLines, column, Y, column, Y + H);
    if (node->hasChildren()) {
        if (isLoading(node)) {
            lines.addLine(layerMarks, M + 3, T + 3, M + 7, T + 7);
            lines.addLine(layerMarks, M + 3, T + 4, M + 7, T + 8);
            lines.addLine(layerMarks, M + 3, T + 7, M + 7, T + 3);
            lines.addLine(layerMarks, M + 3, T + 8, M + 7, T + 4);
        } else {
            const bool hot = !fl_mobile && Fl::event_inside(M - 1, T - 1, 14, 14);
            draw_expanded_node_icon(M, T, node->isShownExpanded(), hot);
            lines.addLine(layerLines, M + MarkSize, T + 5, X + I * L, T + 5);
        }
        lines.addLine(layerLines, M + 5, Y, M + 5, T);
        if (!isLastChild(node))
            lines.addLine(layerLines, M + 5, T + MarkSize, M + 5, Y + H);
    } else {
        lines.addLine(layerLines, M + 5, Y, M + 5, isLastChild(node) ? T + 5 : Y + H);
        lines.addLine(layerLines, M + 6, T + 5, M + I / 2 + 5, T + 5);
    }
}

void MtdTreeBase::nodeFont(core::MetadataNode* node, int& font, Fl_Color& color)
{
    if (node->captionFontIndex < 0) {
        const uint32_t word = node->textStyle;
        unsigned char style = 0;
        if (word & (1u << 25))
            style |= 1;
        if (word & (1u << 24))
            style |= 2;
        if (word & (1u << 26))
            style |= 4;
        if (word & (1u << 27))
            style |= 8;
        node->captionFontIndex = style ? get_font(int(labelfont()), int(labelsize()), style) : int(labelfont());
        if (word & (1u << 28)) {
            const uint32_t bgr = word & 0xFFFFFF;
            node->colorCache = bgr == 0 ? uint32_t(FL_BLACK)
                                        : ((bgr & 0xFF) << 24) | (((bgr >> 8) & 0xFF) << 16) | (((bgr >> 16) & 0xFF) << 8);
        } else {
            node->colorCache = labelcolor();
        }
    }
    font = node->captionFontIndex;
    color = Fl_Color(node->colorCache);
}

void MtdTreeBase::draw_node(core::MetadataNode* node, int X, int Y, int H, bool selected)
{
    int C = X + std::max(0, indent * (node->level - 1)) + (node->parent ? indent : 0);
    const bool hasIcon = node->imageId > 0;
    if (hasIcon)
        draw_image(node->imageId, 0, C, Y + (H - IconSize) / 2, false);
    if (node->isSymLink) {
        draw_image(ReferenceImage, 0, C, Y + (H - IconSize) / 2, false);
        if (node->isAncestor(node->id))
            draw_image(node->cycleImageId > 0 ? node->cycleImageId : DefaultLoopImage, 0, C, Y + (H - IconSize) / 2,
                       false);
    }
    int font;
    Fl_Color textColor;
    nodeFont(node, font, textColor);
    fl_font(Fl_Font(font), labelsize());
    const char* text = node->caption();
    const int boxX = C + 2 + (hasIcon || node->isSymLink ? IconSize : 0);
    const int boxW = int(fl_width(text)) + 4;
    const int boxH = fl_height() + 2;
    const int boxY = Y + (H - boxH) / 2;
    if (selected) {
        fl_color(theme::currentCellColor);
        fl_rectf(boxX, boxY, boxW, boxH);
        fl_color(theme::borderInCellColor);
        draw_frame_rect(boxX, boxY, boxW, boxH);
        fl_color(theme::currentBorderColor);
        fl_rect(boxX - 1, boxY - 1, boxW + 2, fl_height() + 4);
    }
    fl_color(textColor);
    fl_draw(text, boxX, boxY, boxW, boxH, FL_ALIGN_CENTER);
}

int MtdTreeBase::handle(int event)
{
    // A reply since the last draw may have deleted nodes of the rows.
    followNodes();
    // A tap is a press and a release with nothing between them.
    if (event != FL_RELEASE)
        pressedRow = -1;
    switch (event) {
    case FL_KEYDOWN:
    case FL_SHORTCUT: {
        if (handleKey(event))
            return 1;
        break;
    }
    case FL_PUSH:
        waitDoubleClick();
        take_focus();
        if (scroll_handle(*this, event))
            return 1;
        handleMousePush();
        return 1;
    case FL_RELEASE: {
        if (scroll_handle(*this, event))
            return 1;
        const int row = rowAtMouse();
        if (fl_mobile && Fl::event_button() == FL_LEFT_MOUSE && pressedRow >= 0 && pressedRow == currentRow &&
            row == currentRow) {
            int rx, ry, rw, rh;
            if (nodeRect(row, rx, ry, rw, rh) && Fl::event_inside(rx, ry, rw, rh))
                launch(getCurrentNode());
        }
        pressedRow = -1;
        if (Fl::event_button() == FL_RIGHT_MOUSE && popup())
            return 1;
        return 1;
    }
    case FL_MOUSEWHEEL: {
        if (!Fl::event_inside(this))
            break;
        const int maxTop = std::max(0, rowCount() - visibleRows + 1);
        topRow = std::clamp(topRow + Fl::event_dy(), 0, maxTop);
        topNodeChanged();
        damage(FL_DAMAGE_ALL);
        return 1;
    }
    case FL_ENTER:
        updateCursor(FL_CURSOR_DEFAULT);
        return 1;
    case FL_MOVE: {
        const int row = rowAtMouse();
        if (row >= 0) {
            int ix, iw;
            image_xw(rows[size_t(row)], ix, iw);
            updateCursor(Fl::event_x() >= ix && Fl::event_x() < ix + iw ? FL_CURSOR_HAND : FL_CURSOR_DEFAULT);
        }
        break;
    }
    case FL_FOCUS:
    case FL_UNFOCUS:
    case FL_LEAVE:
        return 1;
    default:
        break;
    }
    if (scroll_handle(*this, event))
        return 1;
    return Widget<Fl_Widget>::handle(event);
}

int MtdTreeBase::lastFullyVisibleRow() const
{
    return std::min(topRow + visibleRows - 1, rowCount());
}

void MtdTreeBase::moveCurrent(int row)
{
    clearSearch();
    setCurrentNode(row, false);
    if (currentRow < topRow)
        topRow = currentRow;
    else if (currentRow >= lastFullyVisibleRow())
        topRow = currentRow - std::max(visibleRows - 2, 0);
    topNodeChanged();
    damage(FL_DAMAGE_ALL);
}

int MtdTreeBase::handleKey(int event)
{
    // The text of a key whose key-down this tree took comes as one more key
    // event with the same key code (Ctrl+Shift+1 types "!"): its command ran
    // already, and a bookmark would be stored twice.
    if (Fl::e_text_of_taken_key)
        return 1;
    const int key = Fl::event_key();
    const bool plain = is_modifier_key(false, false, false);
    const bool ctrl = is_modifier_key(false, false, true);
    const bool ctrlShift = is_modifier_key(false, true, true);
    const int count = rowCount();
    const bool valid = currentRow >= 0 && currentRow < count;
    core::MetadataNode* node = valid ? rows[size_t(currentRow)] : nullptr;
    const bool fullyVisible = currentRow >= topRow && currentRow < lastFullyVisibleRow();
    switch (key) {
    case FL_Up:
        if (!plain)
            break;
        if (currentRow <= 0)
            selectNode(0, true);
        else if (!fullyVisible)
            selectNode(currentRow - 1, true);
        else
            moveCurrent(currentRow - 1);
        return 1;
    case FL_Down:
        if (!plain)
            break;
        if (currentRow >= count - 1)
            selectNode(currentRow, true);
        else if (!fullyVisible)
            selectNode(currentRow + 1, true);
        else
            moveCurrent(currentRow + 1);
        return 1;
    case FL_Right:
        if (!node || isLoading(node))
            return 1;
        if (node->parent && !isExpanded(node) && node->hasChildren()) {
            node->setExpanded(true);
            damage(FL_DAMAGE_ALL);
        } else if (currentRow >= count - 1) {
            selectNode(currentRow, true);
        } else {
            moveCurrent(currentRow + 1);
        }
        return 1;
    case FL_Left:
        if (!node)
            return 1;
        if (node->parent && isExpanded(node) && node->hasChildren()) {
            node->setExpanded(false);
            damage(FL_DAMAGE_ALL);
        } else if (node->parent) {
            for (int r = currentRow - 1; r >= 0; --r)
                if (rows[size_t(r)] == node->parent) {
                    selectNode(r, true);
                    break;
                }
        }
        return 1;
    case FL_Enter:
    case FL_KP_Enter:
        if (node)
            launch(node);
        return 1;
    case FL_Home:
        scrollTop();
        return 1;
    case FL_End:
        scrollBottom();
        return 1;
    case FL_Page_Up:
        if (plain)
            pageUp();
        else if (ctrl)
            scrollTop();
        else
            break;
        return 1;
    case FL_Page_Down:
        if (plain)
            pageDown();
        else if (ctrl)
            scrollBottom();
        else
            break;
        return 1;
    case FL_Menu:
        if (popup())
            return 1;
        break;
    case FL_F + 5:
        if (node)
            node->reloadChildren();
        return 1;
    default:
        break;
    }
    if (key >= '0' && key <= '9' && bookmarks) {
        if (ctrl) {
            showNode(bookmarks->getBookmark(char(key)), false);
            return 1;
        }
        if (ctrlShift) {
            if (node && node->id != 0)
                bookmarks->setBookmark(char(key), node->id);
            return 1;
        }
    }
    // The request dumps show the session's traffic, so they are a developer's
    // tool only; credential items in them are masked by the inspector.
    const bool ctrlAlt = is_modifier_key(true, false, true);
    if (ctrlAlt && core::developerMode && (key == 'q' || key == 'Q' || key == 'w' || key == 'W')) {
        core::RequestInspectorSlice slice;
        core::requestInspector.getRequestInspectorSlice(slice, true);
        if (key == 'q' || key == 'Q')
            slice.dump(0);
        else
            slice.dumpWithRecords();
        return 1;
    }
    if ((key == 'g' || key == 'G') && ctrl) {
        gotoDialog.showPopup(this, &MtdTreeBase::gotoCallback);
        return 1;
    }
    // A key nobody took comes back as a shortcut: what it does without
    // consuming it is done once, on the key itself.
    if (event != FL_KEYDOWN)
        return 0;
    if ((key == 'i' || key == 'I') && ctrl) {
        waitDebugInfo();
        return 0;
    }
    if (Fl::event_length() > 0 && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)))
        searchTextChange(Fl::event_text(), Fl::event_length());
    return 0;
}

int MtdTreeBase::rowAtMouse() const
{
    const int dy = Fl::event_y() - (y() + client_dy());
    if (dy < 0)
        return -1;
    const int row = topRow + dy / rowHeight;
    if (row >= rowCount() || dy % rowHeight >= rowHeight - rowExtra)
        return -1;
    return row;
}

bool MtdTreeBase::insideMark(core::MetadataNode* node, int X, int Y) const
{
    const int L = node->level;
    if (fl_mobile)
        return Fl::event_inside(X + indent * (L - 2) - 2, Y, 2 * indent, (rowHeight + 1) / 2);
    int mx = X, my = Y, size = 0;
    button_rect(L, mx, my, size);
    return Fl::event_inside(mx, my, size, size);
}

bool MtdTreeBase::doubleClickable(core::MetadataNode* node, int X, int Y) const
{
    int ix, iw;
    image_xw(node, ix, iw);
    const bool overIcon = Fl::event_x() >= ix && Fl::event_x() < ix + iw;
    return !overIcon && !insideMark(node, X, Y);
}

void MtdTreeBase::handleMousePush()
{
    if (Fl::event_button() != FL_LEFT_MOUSE)
        return;
    const int row = rowAtMouse();
    if (row < 0)
        return;
    clearSearch();
    setCurrentNode(row, true);
    core::MetadataNode* node = rows[size_t(row)];
    const int X = x() + client_dx();
    const int Y = y() + client_dy() + (row - topRow) * rowHeight;
    if (Fl::event_clicks() && doubleClickable(node, X, Y)) {
        Fl::event_clicks(0);
        fingerStopWait();
        launch(node);
        return;
    }
    int ix, iw;
    image_xw(node, ix, iw);
    if (node->imageId > 0 && Fl::event_x() >= ix && Fl::event_x() < ix + iw) {
        fingerStopWait();
        launch(node);
        return;
    }
    if (fl_mobile) {
        int rx, ry, rw, rh;
        if (nodeRect(row, rx, ry, rw, rh) && Fl::event_inside(rx, ry, rw, rh))
            pressedRow = row;
    }
    const bool rootOrExpanded = !node->parent || isExpanded(node);
    if (node->hasChildren() && !(rootOrExpanded && isLoading(node)) && insideMark(node, X, Y)) {
        fingerStopWait();
        if (node->parent)
            node->setExpanded(!isExpanded(node));
        else
            node->setExpanded(true);
    }
    damage(FL_DAMAGE_ALL);
}

void MtdTreeBase::requestComplete(core::RequestCallbackTask* task)
{
    try {
        adt::TaggedBufferReader reader;
        task->getResultReader(reader);
        core::NodeInfo info;
        if ((task->taskKind == GotoReply || task->taskKind == ExpandReply) &&
            core::GetNodeInfoTask::extractInfo(reader, info)) {
            adt::Array<double> path;
            pathFromRoot(info.pathIds, info.id, path);
            if (task->taskKind == GotoReply) {
                if (path.count() > 0) {
                    gotoPath = std::move(path);
                    ++gotoCounter;
                    gotoNode();
                }
            } else {
                pendingPaths.push_front(std::move(path));
                expandNodes();
            }
        }
    } catch (...) {
        RequestCallback::requestComplete(task);
        throw;
    }
    RequestCallback::requestComplete(task);
}

void MtdTreeBase::requestError(core::RequestCallbackTask* task)
{
    gotoPath.clear();
    ready = pendingPaths.empty();
    RequestCallback::requestError(task);
}

void MtdTreeBase::pathFromRoot(const adt::Array<double>& ancestors, double id, adt::Array<double>& path) const
{
    path.clear();
    const double rootId = rootNode ? rootNode->id : 0;
    size_t from = 0;
    if (rootId != 0) {
        from = ancestors.count();
        for (size_t i = 0; i < ancestors.count(); ++i)
            if (ancestors[i] == rootId) {
                from = i;
                break;
            }
    }
    for (size_t i = from; i < ancestors.count(); ++i)
        path.pushBack(ancestors[i]);
    if (path.count() > 0)
        path.pushBack(id);
}

void MtdTreeBase::launch(core::MetadataNode* node)
{
    if (node && node->type == NodeFolder) {
        const bool expand = !node->parent || !isExpanded(node);
        node->setExpanded(expand);
        damage(FL_DAMAGE_ALL);
    }
    updateCursor(FL_CURSOR_DEFAULT);
}

void MtdTreeBase::launchNotFolder(double, int, int) {}

void MtdTreeBase::notifyCellSelected() {}

void MtdTreeBase::doHorzScroll(int) {}

void MtdTreeBase::doVertScroll(int pos)
{
    topRow = pos;
    _vPos = pos;
    damage(FL_DAMAGE_ALL);
}

bool MtdTreeBase::popup()
{
    return false;
}

void MtdTreeBase::updateCursor(Fl_Cursor) {}

void MtdTreeBase::showNode(double id, bool hide)
{
    if (id == 0)
        return;
    if (hide)
        ready = false;
    if (!rootNode)
        init();
    if (nodesRestored || !deferShow) {
        auto* task = new core::GetNodeInfoTask(this, id, GotoInfoOptions);
        task->taskKind = GotoReply;
        core::addServerConnectionNetTask(serverConnection, task);
    } else {
        pendingShowId = id;
    }
}

core::MetadataNode* MtdTreeBase::getCurrentNode()
{
    // Asked from outside at any time, between a reply and the next draw too.
    followNodes();
    if (currentRow < 0 || currentRow >= rowCount())
        return nullptr;
    return rows[size_t(currentRow)];
}

void MtdTreeBase::setCurrentNode(int row, bool clear)
{
    if (clear)
        clearSearch();
    if (row != currentRow) {
        currentRow = row;
        notifyCellSelected();
    }
}

void MtdTreeBase::selectNode(int row, bool clear)
{
    const int count = rowCount();
    row = std::min(row, count - 1);
    row = std::max(row, 0);
    if (row >= lastFullyVisibleRow() || row < topRow) {
        topRow = std::max(0, row - (visibleRows < 2 ? 1 : visibleRows / 2));
        topNodeChanged();
    }
    setCurrentNode(row, clear);
    damage(FL_DAMAGE_ALL);
}

void MtdTreeBase::scrollTop()
{
    clearSearch();
    topRow = 0;
    topNodeChanged();
    setCurrentNode(0, false);
    damage(FL_DAMAGE_ALL);
}

void MtdTreeBase::scrollBottom()
{
    clearSearch();
    const int count = rowCount();
    topRow = std::max(0, count + 1 - visibleRows);
    topNodeChanged();
    setCurrentNode(std::max(count - 1, 0), false);
    damage(FL_DAMAGE_ALL);
}

void MtdTreeBase::pageUp()
{
    clearSearch();
    const int row = currentRow - visibleRows + 1;
    if (row < 0) {
        scrollTop();
        return;
    }
    setCurrentNode(row, false);
    topRow = std::max(0, row - visibleRows / 2);
    topNodeChanged();
    damage(FL_DAMAGE_ALL);
}

void MtdTreeBase::pageDown()
{
    clearSearch();
    const int count = rowCount();
    const int row = currentRow + visibleRows - 1;
    if (row < 0) {
        scrollTop();
        return;
    }
    if (row > count - 1) {
        scrollBottom();
        return;
    }
    setCurrentNode(row, false);
    int top = row - visibleRows / 2;
    if (top > count - visibleRows + 1) {
        scrollBottom();
        return;
    }
    topRow = std::max(top, 0);
    topNodeChanged();
    damage(FL_DAMAGE_ALL);
}

void MtdTreeBase::topNodeChanged()
{
    _vPos = topRow;
}

void MtdTreeBase::clearSearch()
{
    searchString = adt::LongString();
}

void MtdTreeBase::searchText(const adt::LongString& text, int startRow)
{
    if (text.Length() == 0)
        return;
    for (int r = std::max(startRow, 0); r < rowCount(); ++r) {
        const char* caption = rows[size_t(r)]->caption();
        if (!caption || !*caption)
            continue;
        if (core::startsText(adt::StringView(text.c_str()), adt::StringView(caption))) {
            if (r != currentRow) {
                setCurrentNode(r, false);
                selectNode(r, false);
            }
            return;
        }
    }
}

void MtdTreeBase::searchTextChange(const char* text, int length)
{
    std::string joined(searchString.c_str(), size_t(searchString.Length()));
    joined.append(text ? text : "", size_t(std::max(length, 0)));
    adt::LongString result;
    result.Assign(joined.data(), int(joined.size()));
    if (result.Length() > 0)
        searchString = result;
    searchText(result, currentRow);
}

void MtdTreeBase::gotoNode()
{
    if (gotoPath.count() == 0)
        return;
    if (!rootNode || gotoPath.count() == 1) {
        ready = true;
        gotoPath.clear();
        if (rootNode) {
            layout();
            selectNode(0, true);
        }
        return;
    }
    core::MetadataNode* node = rootNode.get();
    core::MetadataNode* target = nullptr;
    for (size_t i = 1; !target;) {
        node->setExpanded(true);
        if (isLoading(node))
            return;
        core::MetadataNode* found = nullptr;
        for (core::MetadataNode* child : node->children)
            if (child->id == gotoPath[i]) {
                found = child;
                break;
            }
        if (!found) {
            if (node->gotoStamp == gotoCounter) {
                ready = true;
                gotoPath.clear();
            } else {
                node->gotoStamp = gotoCounter;
                node->reloadChildren();
            }
            return;
        }
        if (++i == gotoPath.count())
            target = found;
        else
            node = found;
    }
    ready = true;
    gotoPath.clear();
    relayout();
    layout();
    for (int r = rowCount() - 1; r >= 0; --r)
        if (rows[size_t(r)] == target) {
            selectNode(r, true);
            break;
        }
}

bool MtdTreeBase::expandNodePath(const adt::Array<double>& path)
{
    if (path.count() == 0)
        return true;
    core::MetadataNode* node = rootNode.get();
    if (!node)
        return true;
    if (path.count() == 1) {
        node->setExpanded(true);
        return true;
    }
    for (size_t i = 1; i < path.count(); ++i) {
        node->setExpanded(true);
        if (isLoading(node))
            return false;
        core::MetadataNode* found = nullptr;
        for (core::MetadataNode* child : node->children)
            if (child->id == path[i]) {
                found = child;
                break;
            }
        if (!found)
            return true;
        node = found;
    }
    node->setExpanded(true);
    return true;
}

void MtdTreeBase::expandNodes()
{
    for (auto it = pendingPaths.begin(); it != pendingPaths.end();)
        it = expandNodePath(*it) ? pendingPaths.erase(it) : std::next(it);
    if (!pendingPaths.empty()) {
        relayout();
        return;
    }
    if (showAfterExpandId != 0)
        showNode(showAfterExpandId, true);
    else
        ready = true;
}

bool MtdTreeBase::nodeRect(int row, int& X, int& Y, int& W, int& H)
{
    X = Y = W = H = 0;
    if (row < topRow || row >= rowCount())
        return false;
    core::MetadataNode* node = rows[size_t(row)];
    int iw;
    image_xw(node, X, iw);
    Y = y() + client_dy() + (row - topRow) * rowHeight;
    int font;
    Fl_Color c;
    nodeFont(node, font, c);
    fl_font(Fl_Font(font), labelsize());
    W = int(fl_width(node->caption())) + 4 + (node->imageId > 0 ? IconSize : 0);
    H = rowHeight - rowExtra;
    return true;
}

void MtdTreeBase::image_xw(const core::MetadataNode* node, int& X, int& W) const
{
    X = x() + client_dx() + std::max(0, indent * (node->level - 1)) + (node->parent ? indent : 0);
    W = IconSize;
}

void MtdTreeBase::button_rect(int level, int& X, int& Y, int& size) const
{
    size = MarkSize;
    X += indent * (level - 1) + (indent - MarkSize) / 2;
    Y += (rowHeight - rowExtra - MarkSize) / 2;
}

int MtdTreeBase::nodeWidth(const core::MetadataNode* node)
{
    if (!node)
        return 0;
    fl_font(labelfont(), labelsize());
    return std::max(0, indent * (node->level - 1)) + (indent - MarkSize) / 2 + 21 + int(fl_width(node->caption())) + 6;
}

void MtdTreeBase::doGoto()
{
    double id = 0;
    if (gotoDialog.getNodeId(id)) {
        showNode(id, false);
        return;
    }
    warning_dialog("Невозможно извлечь число из текста", gotoDialog.input.value());
}

void MtdTreeBase::gotoCallback(core::Signal& s)
{
    if (s.intData != ModalResult::OK)
        return;
    if (auto* tree = dynamic_cast<MtdTreeBase*>(s.receiver))
        tree->doGoto();
}

void MtdTreeBase::waitDebugInfo()
{
    core::MetadataNode* node = getCurrentNode();
    if (!node)
        return;
    DebugAlert alert;
    alert.add("node-id", node->id);
    if (node->isSymLink)
        alert.add("ref-id", node->symLinkTarget);
    alert.add("node-type", double(node->type));
    alert.addHex("access-mask", node->accessMask);
    if (!alert.alert())
        Fl::add_timeout(0, &MtdTreeBase::waitDebugInfoTimeout, this);
}

void MtdTreeBase::waitDebugInfoTimeout(void* tree)
{
    if (tree)
        static_cast<MtdTreeBase*>(tree)->waitDebugInfo();
}

// --- MtdTreeBaseGroup

MtdTreeBaseGroup::MtdTreeBaseGroup() : Group(nullptr, ws0x0) {}

MtdTreeBaseGroup::~MtdTreeBaseGroup()
{
    remove(_smart);
    remove(_splitter);
}

void MtdTreeBaseGroup::init()
{
    _tree = new MtdTreeBase(serverConnection);
    _tree->widgetAlign(waClient);
    add(_tree);
    _smart.widgetAlign(waLeft);
    _smart.layoutLeft = _smart.layoutTop = _smart.layoutRight = _smart.layoutBottom = 1;
    _smart.size(200, _smart.h());
    add(_smart);
    _splitter.widgetAlign(waLeft);
    _splitter.layoutLeft = _splitter.layoutTop = _splitter.layoutRight = _splitter.layoutBottom = 2;
    add(_splitter);
    _splitter.associate(&_smart);
}

void MtdTreeBaseGroup::visibleSmart(bool visible)
{
    if (visible) {
        _smart.show();
        _splitter.show();
    } else {
        _smart.hide();
        _splitter.hide();
    }
}

bool MtdTreeBaseGroup::isSmartVisible()
{
    return true;
}

int MtdTreeBaseGroup::smartWidth()
{
    return isSmartVisible() ? _smart.w() : _splitter.getRestore();
}

void MtdTreeBaseGroup::smartWidth(int width)
{
    if (!isSmartVisible()) {
        _splitter.setRestore(unsigned(width));
        return;
    }
    _smart.resize(_smart.x(), _smart.y(), width, _smart.h());
    _smart.relayout();
}


// --- MtdTree

namespace {

constexpr core::ConfigurationType TreeConfiguration = core::ConfigurationType(9);
const char* const SelectedNodeTopic = "SELECTED_NODE_ID";
const char* const RecentNodesTopic = "correlations_panel";
constexpr adt::Tag RecentNodeItem = 5;

} // namespace

MtdTree::MtdTree() : MtdTreeBase(serverConnection), configuration(serverConnection), nodeMenuItems(nodeMenuItemArray)
{
    nodeMenu._beforePopupSignal.attach(this, &MtdTree::beforePopupNodeMenuCallback);
    // Every item carries its own callback, called with the tree as receiver.
    nodeMenu._afterPopupSignal.attachReceiver(this);
}

MtdTree::~MtdTree()
{
    Fl::remove_timeout(&MtdTree::showRunNodeGotoTimeout, this);
    Fl::remove_timeout(&MtdTree::beforePopupTimeout, this);
}

void MtdTree::init()
{
    configuration.load(TreeConfiguration, nullptr, 0);
    MtdTreeBase::init();
}

void MtdTree::draw()
{
    checkNodes();
    MtdTreeBase::draw();
    if (nodesRestored && uint32_t(core::frameTick - lastStoreTick) > StoreIntervalMs)
        storeConf();
}

int MtdTree::handle(int event)
{
    checkNodes();
    const int result = MtdTreeBase::handle(event);
    handleDrag(event);
    if (event == FL_KEYDOWN) {
        const int key = Fl::event_key();
        if ((key == 'c' || key == 'C') && is_modifier_key(false, false, true)) {
            copyDetailNode();
            return 1;
        }
        if (key == FL_Escape) {
            updateCursor(FL_CURSOR_DEFAULT);
            dragRow = -1;
        }
    }
    return result;
}

void MtdTree::hide()
{
    storeConf();
    MtdTreeBase::hide();
}

void MtdTree::checkNodes()
{
    if (!rootNode)
        init();
    if (rootNode->changeCount != rootChangeSnapshot)
        relayout();
    if (nodesRestored || !configuration.cache || requestTasks().count() > 0)
        return;
    nodesRestored = true;

    adt::MemoryBuffer recent;
    configuration.getTopic(0, RecentNodesTopic, recent);
    adt::TaggedBufferReader reader(recent);
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag != RecentNodeItem)
            continue;
        const double id = reader.GetDouble();
        auto* task = new core::GetNodeInfoTask(this, id, GotoInfoOptions);
        task->taskKind = ExpandReply;
        core::addServerConnectionNetTask(serverConnection, task);
        ready = false;
        pushRunndedNodes(id);
    }

    if (pendingShowId == 0) {
        adt::MemoryBuffer selected;
        configuration.getTopic(0, SelectedNodeTopic, selected);
        if (selected.Size() == sizeof(double))
            std::memcpy(&pendingShowId, selected.Data(), sizeof(double));
    }
    if (pendingShowId != 0) {
        ready = false;
        showAfterExpandId = pendingShowId;
        auto* task = new core::GetNodeInfoTask(this, pendingShowId, GotoInfoOptions);
        task->taskKind = ExpandReply;
        core::addServerConnectionNetTask(serverConnection, task);
    }
    recentChanges = 0;
    lastStoreTick = core::frameTick;
    relayout();
    if (auto* group = dynamic_cast<MtdTreeGroup*>(parent())) {
        adt::MemoryBuffer metrics;
        configuration.getTopic(0, tools::ToolbarMetrics::topicName, metrics);
        adt::TaggedBufferReader metricsReader(metrics);
        bool shown = false;
        int width = 0;
        if (quickAccessMetrics.loadConfigurationQAParams(metricsReader, shown, width)) {
            if (width >= group->w())
                width = group->w() - 50;
            if (width < 1)
                width = 50;
            group->smartWidth(width);
            group->visibleSmart(shown);
        }
        group->quickAccess().initConfig();
        Fl::add_timeout(0.2, &SmartTreeGrid::reloadTimeout, &group->quickAccess());
    }
}

void MtdTree::storeConf()
{
    core::MetadataNode* current = getCurrentNode();
    auto* group = dynamic_cast<MtdTreeGroup*>(parent());
    bool shown = false;
    int width = 0;
    const bool panelChanged = group && quickAccessMetrics.configQAParams(shown, width) &&
                              (shown != group->isSmartVisible() || width != group->smartWidth());
    if (recentChanges == 0 && current && current->id == pendingShowId && !panelChanged)
        return;
    recentChanges = 0;
    pendingShowId = 0;

    adt::MemoryTaggedWriter writer;
    for (double id : recentNodes)
        if (id != 0)
            writer.PutDouble(RecentNodeItem, id);
    writer.Flush();
    adt::MemoryBuffer recent;
    writer.AssignTo(recent);
    configuration.setTopic(0, RecentNodesTopic, recent);

    if (current) {
        adt::MemoryBuffer selected;
        selected.Assign(&current->id, sizeof(double));
        configuration.setTopic(0, SelectedNodeTopic, selected);
        pendingShowId = current->id;
    }
    if (panelChanged) {
        adt::MemoryBuffer old;
        configuration.getTopic(0, tools::ToolbarMetrics::topicName, old);
        adt::TaggedBufferReader oldReader(old);
        adt::MemoryTaggedWriter metrics;
        quickAccessMetrics.storeConfigurationQAParams(oldReader, metrics, group->isSmartVisible(), group->smartWidth());
        adt::MemoryBuffer updated;
        metrics.AssignTo(updated);
        configuration.setTopic(0, tools::ToolbarMetrics::topicName, updated);
    }
    configuration.store();
    lastStoreTick = core::frameTick;
}

void MtdTree::pushRunndedNodes(double id)
{
    int at = 0;
    while (at < RecentCount - 1 && recentNodes[at] != id)
        ++at;
    // A listed id moves to the end; otherwise the oldest slot makes room.
    if (recentNodes[at] != id)
        at = 0;
    for (int i = at; i < RecentCount - 1; ++i)
        recentNodes[i] = recentNodes[i + 1];
    recentNodes[RecentCount - 1] = id;
    ++recentChanges;
}

void MtdTree::launch(core::MetadataNode* node)
{
    if (node)
        launch(node, node->actionId);
}

void MtdTree::launch(core::MetadataNode* node, int action)
{
    if (!node)
        return;
    if (mainWindow_hasCreatingTopForms()) {
        MtdTreeBase::launch(node);
        return;
    }
    pushRunndedNodes(node->id);
    if (node->type == NodeScheduledJob) {
        // A job is started on the server; nothing opens.
        auto* task = new core::GetShedInfoCallbackTask(this, node->id, core::gscRun);
        task->taskKind = ExpandReply;
        core::addServerConnectionNetTask(serverConnection, task);
        return;
    }
    if (node->type == NodeFolder) {
        MtdTreeBase::launch(node);
        return;
    }
    launchNotFolder(node->id, node->type, action);
}

void MtdTree::launchNotFolder(double id, int type, int action)
{
    mainWindow_executeNode(id, action == 0 ? getDefaultExecuteAction(type) : action);
    updateCursor(FL_CURSOR_DEFAULT);
}

void MtdTree::updateCursor(Fl_Cursor cursor)
{
    mainWindow_setCursor(cursor);
}

int MtdTree::getDefaultAction(int type)
{
    switch (type) {
    case 3: case 4: case 42: case 57:
        return 1;
    case 11: case 14: case 24:
        return 2;
    default:
        return 0;
    }
}

int MtdTree::getDefaultExecuteAction(int type)
{
    switch (type) {
    case 3: case 4: case 42: case 57: case 11:
        return 1;
    case 14: case 24:
        return 119;
    default:
        return 0;
    }
}

bool MtdTree::canCopyText()
{
    return getCurrentNode() != nullptr;
}

adt::LongString MtdTree::copyingText()
{
    core::MetadataNode* node = getCurrentNode();
    if (!node)
        return adt::LongString();
    char id[32];
    const auto end = std::to_chars(id, id + sizeof id, node->id).ptr;
    std::string text = "[";
    text.append(id, end);
    text.append("] \"");
    text.append(node->name.c_str(), size_t(node->name.Length()));
    text.append("\"");
    adt::LongString out;
    out.Assign(text.data(), int(text.size()));
    return out;
}

int MtdTree::copyAllFormats()
{
    copyDetailNode();
    return 1;
}

void MtdTree::copyDetailNode()
{
    if (!canCopyText())
        return;
    const adt::LongString text = copyingText();
    core::globalClipboard.copy(text.c_str(), size_t(text.Length()));
}

} // namespace gui
