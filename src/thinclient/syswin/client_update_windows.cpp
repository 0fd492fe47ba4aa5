#include "thinclient/syswin/client_update_windows.h"

#include <string>

#include "thinclient/core/login_screen_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_grid_layout.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/launch_panel_styles.h"
#include "thinclient/syswin/launch_pictures.h"

namespace gui {

namespace {

adt::MemoryBuffer pictureBytes(const unsigned char* data, size_t size)
{
    adt::MemoryBuffer bytes;
    bytes.Assign(data, size);
    return bytes;
}

// A fixed-size column or row; gap -1 takes the layout's.
template <class Item>
Item fixedItem(int size, int gap = -1)
{
    Item item;
    item.flags = 0;
    item.size = size;
    item.minSize = size;
    item.gap = gap;
    return item;
}

template <class Item>
Item stretchItem(int minSize, int gap = -1)
{
    Item item;
    item.flags = 0;
    item.ranging = lrStretch;
    item.minSize = minSize;
    item.size = minSize;
    item.gap = gap;
    return item;
}

void place(Fl_Widget& w, int column, int row, int colSpan, LayoutAlign horz, LayoutRanging horzRanging,
           LayoutRanging vertRanging)
{
    auto* a = dynamic_cast<Alignable*>(&w);
    Ranking* r = a->rank();
    r->column = column;
    r->row = row;
    r->colSpan = colSpan;
    r->horzAlign = horz;
    r->horzRanging = horzRanging;
    r->vertRanging = vertRanging;
}

Image* newPicture(const unsigned char* data, size_t size)
{
    auto* picture = new Image(pictureBytes(data, size), nullptr);
    picture->setResourceParams(false, true, true, true, false);
    picture->size(128, 128);
    return picture;
}

Label* newLabel(const char* text, Fl_Align align)
{
    auto* label = new Label(text, ws0x0);
    label->style(labelStyle());
    label->align(Fl_Align(align | FL_ALIGN_INSIDE | FL_ALIGN_WRAP));
    return label;
}

Button* newButton(const char* caption, int result)
{
    auto* button = new Button(caption, 0);
    button->style(buttonStyle());
    button->size(120, 40);
    button->callback(modalResultCallback, long(result));
    return button;
}

} // namespace

adt::LongString updateVersionText(int32_t major, int32_t minor, int32_t release, int32_t build,
                                  const adt::LongString& text)
{
    std::string out = std::to_string(major);
    if (major == 0 || minor != 0)
        out += "." + std::to_string(minor);
    out += "." + std::to_string(release);
    if (text.Length() != 0)
        out += std::string(text.c_str(), size_t(text.Length())) + std::to_string(build);
    return adt::LongString(out.c_str());
}

// --- the question

ConfirmUpdateGroup::ConfirmUpdateGroup(const char* laterCaption) : Group(nullptr, ws0x0)
{
    const uint32_t* v = clientVersionNumbers;
    const adt::LongString current = updateVersionText(int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3]),
                                                      adt::LongString());
    core::ProductUpdateInfo none;
    const core::ProductUpdateInfo& offered = serverConnection ? serverConnection->updateInfo() : none;
    const adt::LongString next =
        updateVersionText(offered.major, offered.minor, offered.build, offered.channelNumber, offered.channel);
    question.Add("Обновить текущую версию ");
    question.Add(current.c_str());
    question.Add(" на ");
    question.Add(next.c_str());
    question.Add("?");

    auto* grid = new GridLayout();
    auto* columns = new LayoutColumns();
    columns->pushBack(fixedItem<LayoutColumn>(120));
    columns->pushBack(stretchItem<LayoutColumn>(0));
    columns->pushBack(fixedItem<LayoutColumn>(120));
    auto* rows = new LayoutRows();
    rows->pushBack(fixedItem<LayoutRow>(128, 50));
    rows->pushBack(fixedItem<LayoutRow>(30, 25));
    rows->pushBack(stretchItem<LayoutRow>(30, 30));
    rows->pushBack(fixedItem<LayoutRow>(40));
    grid->setColumns(columns);
    grid->setRows(rows);
    setLayout(grid);

    picture = newPicture(launch_picture_information, launch_picture_information_size);
    title = newLabel("На сервере найдена новая версия клиента", FL_ALIGN_CENTER);
    questionLabel = newLabel(question.c_str(), FL_ALIGN_CENTER);
    updateButton = newButton("Обновить", ModalResult::OK);
    laterButton = newButton(laterCaption ? laterCaption : "Позже", ModalResult::Cancel);
    place(*picture, 0, 0, 3, laCenter, lrAuto, lrAuto);
    place(*title, 0, 1, 3, laDefault, lrStretch, lrStretch);
    place(*questionLabel, 0, 2, 3, laDefault, lrStretch, lrStretch);
    place(*updateButton, 0, 3, 0, laDefault, lrAuto, lrAuto);
    place(*laterButton, 2, 3, 0, laDefault, lrAuto, lrAuto);
    *this << picture;
    *this << title;
    *this << questionLabel;
    *this << updateButton;
    *this << laterButton;
    widgetAlign(waClient);
}

ConfirmUpdateWindow::ConfirmUpdateWindow(const char* laterCaption) : Window(adt::LongString(), 0x38)
{
    resize(0, 0, Width, Height);
    inset_x = 20;
    inset_y = 15;
    group = new ConfirmUpdateGroup(laterCaption);
    add(group);
}

ConfirmUpdateWindow::~ConfirmUpdateWindow() = default;

int ConfirmUpdateWindow::handle(int event)
{
    if (event == FL_KEYDOWN && Fl::event_key() == FL_Escape) {
        modalResult(ModalResult::Cancel);
        return 1;
    }
    const int handled = Window::handle(event);
    if (event == FL_SHOW)
        take_focus();
    return handled;
}

adt::UniquePtr<Window> confirmUpdateDialog(const char* laterCaption)
{
    adt::UniquePtr<Window> window(new ConfirmUpdateWindow(laterCaption));
    window->style(windowStyle());
    return window;
}

// --- the progress

UpdateStateWindowV6::UpdateStateWindowV6() : core::ClientUpdateState(adt::LongString(), 0x38)
{
    resize(0, 0, Width, Height);
    auto* grid = new GridLayout();
    grid->_marginLeft = 30;
    grid->_marginRight = 30;
    grid->_marginTop = 10;
    grid->_marginBottom = 10;
    // The window's client area leaves out its frame, not the grid's margins:
    // the one column of 240 takes the client width and centres its widgets.
    auto* columns = new LayoutColumns();
    columns->pushBack(stretchItem<LayoutColumn>(240));
    auto* rows = new LayoutRows();
    rows->pushBack(fixedItem<LayoutRow>(128, 50));
    rows->pushBack(fixedItem<LayoutRow>(30, 15));
    rows->pushBack(fixedItem<LayoutRow>(30, 25));
    rows->pushBack(fixedItem<LayoutRow>(40));
    grid->setColumns(columns);
    grid->setRows(rows);
    setLayout(grid);

    picture = newPicture(launch_picture_update, launch_picture_update_size);
    label = newLabel("Обновление клиента...", FL_ALIGN_CENTER);
    label->size(240, 30);
    percentLabel = newLabel("", FL_ALIGN_CENTER);
    percentLabel->size(240, 30);
    cancelButton = newButton("Отмена", ModalResult::Cancel);
    place(*picture, 0, 0, 0, laCenter, lrAuto, lrAuto);
    place(*label, 0, 1, 0, laCenter, lrAuto, lrAuto);
    place(*percentLabel, 0, 2, 0, laCenter, lrAuto, lrAuto);
    place(*cancelButton, 0, 3, 0, laCenter, lrAuto, lrAuto);
    *this << picture;
    *this << label;
    *this << percentLabel;
    *this << cancelButton;
}

UpdateStateWindowV6::~UpdateStateWindowV6() = default;

int UpdateStateWindowV6::handle(int event)
{
    if (event == FL_KEYDOWN && (Fl::event_key() == FL_Escape || Fl::event_key() == FL_Enter)) {
        modalResult(ModalResult::Cancel);
        return 1;
    }
    const int handled = core::ClientUpdateState::handle(event);
    if (event == FL_SHOW)
        take_focus();
    return handled;
}

void UpdateStateWindowV6::setState(State) {}

void UpdateStateWindowV6::setPercent(int percent)
{
    percentText = adt::LongString((std::to_string(percent) + "%").c_str());
    percentLabel->label(percentText.c_str());
    percentLabel->redraw();
}

adt::UniquePtr<core::ClientUpdateState> clientUpdateStateDialog()
{
    adt::UniquePtr<core::ClientUpdateState> window(new UpdateStateWindowV6());
    window->style(windowStyle());
    return window;
}

} // namespace gui
