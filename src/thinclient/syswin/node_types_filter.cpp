#include "thinclient/syswin/node_types_filter.h"

#include "thinclient/core/mtd_node_types.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"

namespace gui {

namespace {

constexpr int TickedImage = 7115;
constexpr int EmptyImage = 7114;
constexpr int WindowW = 300;
constexpr int WindowH = 400;
constexpr int CheckBoxSide = 18;
constexpr unsigned WindowFlags = Window::CloseButton;

void alignIn(Fl_Widget& w, unsigned align, int order)
{
    w.clear_flag(waMask);
    w.set_flag(align & waMask);
    w.layoutLeft = w.layoutTop = w.layoutRight = w.layoutBottom = int16_t(order);
}

bool listed(const adt::Array<int>& types, int type)
{
    for (int t : types)
        if (t == type)
            return true;
    return false;
}

NodeTypesWindow* modalTypesWindow()
{
    return dynamic_cast<NodeTypesWindow*>(modal_window());
}

} // namespace

// --- The list

NodeTypesGrid::NodeTypesGrid() : Grid(nullptr, false)
{
    options(NoHeader);
    adt::SharedPtr<GridColumn> column = addColumn();
    column->rangable(true);
    column->rangingWidth(1);
    fillNodeTypesGrid();
}

void NodeTypesGrid::fillNodeTypesGrid()
{
    nodeTypeRows.clear();
    size_t count = 0;
    const core::NodeTypeDescriptor* table = core::NodeTypeList::node_types(count);
    for (size_t i = 0; i < count; ++i) {
        NodeTypeRow r;
        r.type = table[i].id;
        r.iconId = table[i].imageId;
        r.caption = table[i].caption;
        nodeTypeRows.pushBack(std::move(r));
    }
    rowCount(int(nodeTypeRows.count()));
}

void NodeTypesGrid::setAllSelected()
{
    for (NodeTypeRow& r : nodeTypeRows)
        r.ticked = true;
    redraw();
}

void NodeTypesGrid::setCancelAllSelected()
{
    for (NodeTypeRow& r : nodeTypeRows)
        r.ticked = false;
    redraw();
}

void NodeTypesGrid::setCustomSelected(adt::Array<int> types)
{
    for (NodeTypeRow& r : nodeTypeRows)
        if (listed(types, r.type))
            r.ticked = true;
    redraw();
}

void NodeTypesGrid::toogleSelectEdit(int r)
{
    if (r < 0)
        r = row();
    if (r < 0 || size_t(r) >= nodeTypeRows.count())
        return;
    nodeTypeRows[size_t(r)].ticked = !nodeTypeRows[size_t(r)].ticked;
    redraw();
}

void NodeTypesGrid::displaySelectEdit(const BeginEditParam& param, int column, int r)
{
    int cx, cy, cw, ch;
    if (!cellRect(column, r, cx, cy, cw, ch))
        return;
    const int dx = param.x - cx - 1;
    const int dy = param.y - cy - 1;
    if (dx >= 0 && dx <= CheckBoxSide - 1 && dy >= 0 && dy <= CheckBoxSide - 1)
        toogleSelectEdit(r);
}

bool NodeTypesGrid::beginEdit(const BeginEditParam& param)
{
    if (param.textLength > 0 || param.flag)
        return false;
    displaySelectEdit(param, currentColumn(), row());
    return false;
}

int NodeTypesGrid::handle_mouse(int event)
{
    if (event != FL_RELEASE || Fl::event_button() != FL_LEFT_MOUSE)
        return 0;
    int col = 0, r = 0;
    // A press on another row made it current on the way: its release ticks.
    if (mouseToCell(col, r) && (col != columnBeforePress() || r != rowBeforePress())) {
        BeginEditParam param;
        param.x = Fl::event_x();
        param.y = Fl::event_y();
        displaySelectEdit(param, col, r);
    }
    return 0;
}

int NodeTypesGrid::handle_key(int)
{
    if (Fl::event_length() > 0 && Fl::event_key() == ' ') {
        toogleSelectEdit(-1);
        return 1;
    }
    return 0;
}

void NodeTypesGrid::drawDataCell(adt::SharedPtr<GridColumn>&, unsigned char, int, int r, int X, int Y, int W, int H)
{
    if (r < 0 || size_t(r) >= nodeTypeRows.count())
        return;
    const NodeTypeRow& entry = nodeTypeRows[size_t(r)];
    draw_image(entry.ticked ? TickedImage : EmptyImage, 0, X + 2, Y + 2, false);
    if (W - 22 <= 0)
        return;
    int textX = X + 20;
    int textW = W - 22;
    if (entry.iconId > 0) {
        draw_image(entry.iconId, 0, X + 20, Y + 2, false);
        textX = X + 38;
        textW = W - 40;
        if (textW <= 0)
            return;
    }
    fl_font(labelfont(), labelsize());
    fl_color(labelcolor());
    fl_push_clip(textX, Y + 2, textW, H - 4);
    fl_draw(entry.caption.c_str(), textX, Y + 2, textW, H - 4, Fl_Align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_CLIP));
    fl_pop_clip();
}

// --- The window

NodeTypesWindow::NodeTypesWindow(Fl_Widget* sender, void (*callback)(core::Signal&), bool all,
                                 adt::Array<int> types)
    : Window(adt::LongString("Выбор набора типа узлов"), WindowFlags),
      buttonBar(nullptr, ws0x0),
      barSpacer(6),
      okButton("ОК", 0),
      buttonSpacer(6),
      cancelButton("Отмена", 0),
      checkButtons(nullptr, ws0x0),
      allButton(nullptr, TickedImage),
      checkSpacer(1),
      nothingButton(nullptr, EmptyImage),
      senderWidget(sender)
{
    resize((fl_viewport_w - WindowW) / 2, (fl_viewport_h - WindowH) / 2, WindowW, WindowH);
    icon(TickedImage);

    alignIn(typesGrid, waClient, 0);
    add(typesGrid);
    buttonBar.size(WindowW, 25);
    alignIn(buttonBar, waBottom, 1);
    add(buttonBar);
    alignIn(barSpacer, waBottom, 2);
    add(barSpacer);

    okButton.size(70, okButton.h());
    cancelButton.size(70, cancelButton.h());
    alignIn(cancelButton, waRight, 1);
    alignIn(buttonSpacer, waRight, 2);
    alignIn(okButton, waRight, 3);
    checkButtons.size(80, 25);
    alignIn(checkButtons, waLeft, 0);
    buttonBar.add(cancelButton);
    buttonBar.add(buttonSpacer);
    buttonBar.add(okButton);
    buttonBar.add(checkButtons);

    nothingButton.size(22, nothingButton.h());
    allButton.size(22, allButton.h());
    alignIn(nothingButton, waLeft, 1);
    alignIn(checkSpacer, waLeft, 2);
    alignIn(allButton, waLeft, 3);
    checkButtons.add(nothingButton);
    checkButtons.add(checkSpacer);
    checkButtons.add(allButton);

    okButton.callback(&NodeTypesWindow::okCallback);
    cancelButton.callback(&NodeTypesWindow::cancelCallback);
    allButton.callback(&NodeTypesWindow::allCallback);
    nothingButton.callback(&NodeTypesWindow::nothingCallback);

    if (all)
        typesGrid.setAllSelected();
    else
        typesGrid.setCustomSelected(std::move(types));
    relayout();
    showModal(this, callback);
    typesGrid.take_focus();
}

NodeTypesWindow::~NodeTypesWindow()
{
    if (visible())
        hide();
    while (checkButtons.children())
        checkButtons.remove(0);
    while (buttonBar.children())
        buttonBar.remove(0);
    releaseMemberChildren();
}

void NodeTypesWindow::editNodeTypeArray(bool& all, adt::Array<int>& types)
{
    types.clear();
    all = true;
    for (const NodeTypesGrid::NodeTypeRow& r : typesGrid.nodeTypeRows) {
        if (r.ticked)
            types.pushBack(r.type);
        else
            all = false;
    }
}

int NodeTypesWindow::handle(int event)
{
    if (event == FL_KEYDOWN || event == FL_SHORTCUT) {
        const int key = Fl::event_key();
        if ((key == FL_Enter || key == FL_KP_Enter) && is_modifier_key(false, false, false) &&
            Fl::focus() == &okButton) {
            modalResult(1);
            return 1;
        }
        if (key == FL_Escape) {
            modalResult(2);
            return 1;
        }
    }
    return Window::handle(event);
}

void NodeTypesWindow::okCallback(Fl_Widget*, void*)
{
    if (NodeTypesWindow* w = modalTypesWindow())
        w->modalResult(1);
}

void NodeTypesWindow::cancelCallback(Fl_Widget*, void*)
{
    if (NodeTypesWindow* w = modalTypesWindow())
        w->modalResult(2);
}

void NodeTypesWindow::allCallback(Fl_Widget*, void*)
{
    if (NodeTypesWindow* w = modalTypesWindow()) {
        w->typesGrid.setAllSelected();
        w->typesGrid.take_focus();
    }
}

void NodeTypesWindow::nothingCallback(Fl_Widget*, void*)
{
    if (NodeTypesWindow* w = modalTypesWindow()) {
        w->typesGrid.setCancelAllSelected();
        w->typesGrid.take_focus();
    }
}

} // namespace gui
