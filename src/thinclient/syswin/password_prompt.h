// The password prompt of the start screen: the user name, with the pick list
// of known names, and the password of a saved connection that asks for them.
// The window only collects: its owner reads the texts and the kept server,
// agent and key when it closes with 1, and starts the login.
#pragma once

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/syswin/launch_panel.h"
#include "thinclient/syswin/popup_search_input.h"

namespace gui {

class EditStyle;
class WindowStyle;

class LaunchItemsPanel::LoginWindowV6 : public ViewPortAwareWindow, public PopupSearchHostBase {
public:
    // The client area, inside the border, the shadow and the caption.
    static constexpr int Width = 300;
    static constexpr int Height = 348;

    LoginWindowV6(const adt::LongString& server, const adt::LongString& agent, const adt::LongString& user,
                  const adt::LongString& password, const adt::LongString& key, LaunchItemsPanel& panel);
    ~LoginWindowV6() override;

    int handle(int event) override;

    // The prompt hosts one popup input, the user name.
    bool beginPopup(PopupSearchObject& object, bool byTyping) override;
    // The user names are at hand.
    bool isListDataPostpone(const PopupSearchObject&) const override { return false; }
    bool invokePopupButtonClickEvent(PopupSearchObject& object) override;
    bool needResetFilterState(const PopupSearchObject&) const override { return true; }

    adt::LongString user() const;
    adt::LongString password() const;
    static void onLoginButtonClick(Fl_Widget*, void* window);
    // The user names of the login history and the saved connections; the
    // input gets its list button only when there is some name.
    void setupPickList(LaunchItemsPanel& panel);

    adt::LongString server;
    adt::LongString agent;
    adt::LongString authorizationKey;
    // The client area, laid out as the prompt's grid.
    Group body;
    Image picture;
    adt::SharedPtr<EditStyle> editStyle;
    PopupSearchInput _userName;
    PasswordField passwordField;
    Button loginButton;
    adt::SharedPtr<WindowStyle> popupWindowStyle;

private:
    static void onUserNameChanged(Fl_Widget*, void* window);
    static void onListButtonClick(Fl_Widget*, void* window);
    // A popup hidden since the last frame is ended now, so that the list
    // button may open it again at once.
    void settlePopup();
};

} // namespace gui
