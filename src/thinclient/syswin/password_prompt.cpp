#include "thinclient/syswin/password_prompt.h"

#include <cstring>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/syswin/launch_panel_styles.h"
#include "thinclient/syswin/launch_pictures.h"

namespace gui {

namespace {

void setPlaceholder(Input& input, const char* text)
{
    if (input.ownsPlaceholder)
        std::free(input.placeholderText);
    input.placeholderText = strdup(text);
    input.ownsPlaceholder = true;
}

} // namespace

LaunchItemsPanel::LoginWindowV6::LoginWindowV6(const adt::LongString& srv, const adt::LongString& ag,
                                               const adt::LongString& userText, const adt::LongString& passwordText,
                                               const adt::LongString& key, LaunchItemsPanel&)
    : ViewPortAwareWindow("", 0x8038), server(srv), agent(ag), authorizationKey(key), loginButton("Войти", 0)
{
    resize(0, 0, Width, Height);
    adt::MemoryBuffer bytes;
    bytes.Assign(launch_picture_person, launch_picture_person_size);
    picture = new Image(std::move(bytes), nullptr);
    picture->setResourceParams(false, true, true, true, false);
    editStyle = gui::editStyle();

    _userName.input.style = editStyle;
    _userName.input.value(userText.c_str());
    setPlaceholder(_userName.input, "Имя пользователя");
    _userName.copy_tooltip("Введите имя пользователя");
    _userName.input.callback(onUserNameChanged, this);

    passwordField.input.style = editStyle;
    passwordField.input.type(Input::Secret);
    passwordField.input.value(passwordText.c_str());
    setPlaceholder(passwordField.input, "Пароль");
    passwordField.copy_tooltip("Введите пароль");

    loginButton.style(buttonStyle());
    loginButton.callback(onLoginButtonClick, this);
    if (!userText.Length())
        loginButton.deactivate();

    add(picture);
    add(&_userName);
    add(&passwordField);
    add(&loginButton);
    placeChildren();
}

LaunchItemsPanel::LoginWindowV6::~LoginWindowV6()
{
    // The fields and the button are members: they leave the window before
    // the group deletes its children.
    remove(&loginButton);
    remove(&passwordField);
    remove(&_userName);
}

// One column of 240 between margins of 30: the picture, the user name, the
// password and the button, with the gaps of the prompt's grid.
void LaunchItemsPanel::LoginWindowV6::placeChildren()
{
    const int cx = x() + client_dx() + 30;
    const int cy = y() + client_dy() + 10;
    picture->resize(cx + (240 - 128) / 2, cy, 128, 128);
    _userName.resize(cx, cy + 178, 240, 30);
    passwordField.resize(cx, cy + 233, 240, 30);
    loginButton.resize(cx + (240 - 120) / 2, cy + 288, 120, 40);
}

void LaunchItemsPanel::LoginWindowV6::layout()
{
    Window::layout();
    placeChildren();
}

adt::LongString LaunchItemsPanel::LoginWindowV6::user() const
{
    return adt::LongString(_userName.input.value());
}

adt::LongString LaunchItemsPanel::LoginWindowV6::password() const
{
    return adt::LongString(passwordField.input.value());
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
