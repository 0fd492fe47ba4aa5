#include "thinclient/syswin/password_prompt.h"

#include <cstring>

#include "adt/adt_assert.h"
#include "adt/adt_buffer.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/gui_grid_layout.h"
#include "thinclient/gui/widgets/window_style.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/launch_panel_styles.h"
#include "thinclient/syswin/launch_pictures.h"
#include "thinclient/syswin/login_history.h"

namespace gui {

namespace {

const char* const UserNamePlaceholder = "Имя пользователя";
const char* const UserNameTooltip = "Введите имя пользователя";
const char* const UserNameButtonTooltip = "Показать список имён пользователей";
const char* const PasswordPlaceholder = "Пароль";
const char* const PasswordTooltip = "Введите пароль";

void place(Fl_Widget& w, int row, int width, int height, bool centred)
{
    w.size(width, height);
    if (auto* a = dynamic_cast<Alignable*>(&w)) {
        Ranking* r = a->rank();
        r->row = row;
        r->column = 0;
        r->colSpan = 1;
        if (centred)
            r->horzAlign = laCenter;
    }
}

void describeInput(InputGroup& input, const char* placeholder, const char* tooltip)
{
    input.input.placeholderText = const_cast<char*>(placeholder);
    input.input.ownsPlaceholder = false;
    input.input.showPlaceholder = true;
    input.Fl_Widget::tooltip(tooltip);
    input.input.tooltip(tooltip);
}

// Margins of 30 and 10 round one column of 240: the picture, the user name,
// the password and the button, each row followed by its gap.
GridLayout* promptGrid()
{
    auto* grid = new GridLayout();
    grid->automaticLayoutSize(false, false);
    grid->_marginLeft = 30;
    grid->_marginRight = 30;
    grid->_marginTop = 10;
    grid->_marginBottom = 10;
    auto* columns = new LayoutColumns();
    LayoutColumn column;
    column.flags = 0;
    column.size = 240;
    column.gap = 0;
    columns->pushBack(column);
    auto* rows = new LayoutRows();
    const int rowSizes[4][2] = {{128, 50}, {30, 25}, {30, 25}, {40, 0}};
    for (const auto& r : rowSizes) {
        LayoutRow row;
        row.flags = 0;
        row.size = r[0];
        row.gap = r[1];
        rows->pushBack(row);
    }
    grid->setColumns(columns);
    grid->setRows(rows);
    return grid;
}

} // namespace

LaunchItemsPanel::LoginWindowV6::LoginWindowV6(const adt::LongString& srv, const adt::LongString& ag,
                                               const adt::LongString& userText, const adt::LongString& passwordText,
                                               const adt::LongString& key, LaunchItemsPanel& panel)
    : ViewPortAwareWindow("", 0x8038),
      server(srv),
      agent(ag),
      authorizationKey(key),
      body(nullptr, ws0x0),
      editStyle(gui::editStyle()),
      _userName(this),
      passwordField(adt::SharedPtr<EditStyle>(editStyle)),
      loginButton("Войти", 0)
{
    clientSize(Width, Height);
    body.setLayout(promptGrid());
    body.widgetAlign(waClient);

    adt::MemoryBuffer bytes;
    bytes.Assign(launch_picture_person, launch_picture_person_size);
    picture.setContent(static_cast<adt::MemoryBuffer&&>(bytes));
    picture.setResourceParams(false, true, true, true, false);
    place(picture, 0, 128, 128, true);
    place(_userName, 1, 240, 30, false);
    place(passwordField, 2, 240, 30, false);
    place(loginButton, 3, 120, 40, true);

    _userName.style(adt::SharedPtr<EditStyle>(editStyle));
    _userName.input.value(userText.c_str(), userText.Length());
    describeInput(_userName, UserNamePlaceholder, UserNameTooltip);
    _userName.typeButton1.tooltip(UserNameButtonTooltip);

    passwordField.input.value(passwordText.c_str(), passwordText.Length());
    describeInput(passwordField, PasswordPlaceholder, PasswordTooltip);

    loginButton.style(buttonStyle());
    loginButton.callback(onLoginButtonClick, this);
    if (!userText.Length())
        loginButton.deactivate();

    body << picture;
    body << _userName;
    body << passwordField;
    body << loginButton;
    add(body);

    setupPickList(panel);
    _userName.callback(onUserNameChanged, this);
}

LaunchItemsPanel::LoginWindowV6::~LoginWindowV6()
{
    // The popup hands the focus and the callback back to the user name when
    // it goes: it must go while the input still exists.
    Fl::remove_timeout(waitPopup, this);
    _popup.free();
    _currentObject = nullptr;
    body.removeAll();
    releaseMemberChildren();
}

void LaunchItemsPanel::LoginWindowV6::setupPickList(LaunchItemsPanel& panel)
{
    adt::SharedPtr<TextInplaceListData> names = userListData(*panel.loginHistory(), *panel.launchConfiguration());
    if (names->getRowCount() == 0)
        return;
    _userName.setListData(*names);
    _userName.uiType(2, 0);
    _userName.typeButton1.callback(onListButtonClick, this);
}

adt::LongString LaunchItemsPanel::LoginWindowV6::user() const
{
    return adt::LongString(_userName.input.value(), _userName.input.size());
}

adt::LongString LaunchItemsPanel::LoginWindowV6::password() const
{
    return adt::LongString(passwordField.input.value(), passwordField.input.size());
}

void LaunchItemsPanel::LoginWindowV6::onLoginButtonClick(Fl_Widget*, void* data)
{
    static_cast<LoginWindowV6*>(data)->modalResult(1);
}

void LaunchItemsPanel::LoginWindowV6::onUserNameChanged(Fl_Widget*, void* data)
{
    auto* window = static_cast<LoginWindowV6*>(data);
    if (window->_userName.input.size() > 0)
        window->loginButton.activate();
    else
        window->loginButton.deactivate();
}

void LaunchItemsPanel::LoginWindowV6::onListButtonClick(Fl_Widget*, void* data)
{
    auto* window = static_cast<LoginWindowV6*>(data);
    window->invokePopupButtonClickEvent(window->_userName);
}

void LaunchItemsPanel::LoginWindowV6::settlePopup()
{
    if (_popup && !_popup->visible() && _currentObject) {
        Fl::remove_timeout(waitPopup, this);
        _currentObject->endPopup();
    }
}

bool LaunchItemsPanel::LoginWindowV6::invokePopupButtonClickEvent(PopupSearchObject& object)
{
    ADT_ASSERT(&object == &_userName);
    hostFlags |= OpenedFromButton;
    settlePopup();
    ADT_MUST_BE_TRUE(_userName.invokePopup(false));
    return true;
}

bool LaunchItemsPanel::LoginWindowV6::beginPopup(PopupSearchObject& object, bool byTyping)
{
    if (!object.prefilter())
        return false;
    hostFlags = uint8_t(byTyping ? hostFlags & ~OpenedFromButton : hostFlags | OpenedFromButton);
    object.beforePopup();
    if (!popupWindowStyle) {
        popupWindowStyle = popupMenuStyle();
        popupWindowStyle->setEdgeColor(editStyle->focusEdgeColor);
    }
    adt::UniquePtr<InplacePopupList> popup = object.popupDialog(adt::SharedPtr<WindowStyle>(popupWindowStyle));
    endOpenPopup();
    showSearchPopup(static_cast<adt::UniquePtr<InplacePopupList>&&>(popup), this);
    _currentObject = &object;
    return true;
}

int LaunchItemsPanel::LoginWindowV6::handle(int event)
{
    if (event == FL_KEYDOWN) {
        const int key = Fl::event_key();
        if ((key == FL_Enter || key == FL_KP_Enter) && loginButton.active()) {
            modalResult(1);
            return 1;
        }
        if (key == FL_Escape) {
            modalResult(2);
            return 1;
        }
    }
    if (event == FL_SHOW) {
        const int result = Window::handle(event);
        Fl::focus(_userName.input.size() > 0 ? &passwordField.input : &_userName.input);
        return result;
    }
    return Window::handle(event);
}

} // namespace gui
