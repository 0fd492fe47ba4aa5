// The password prompt of the start screen: the user name and the password
// of a saved connection that asks for them. The window only collects: its
// owner reads the texts and the kept server, agent and key when it closes
// with 1, and starts the login.
#pragma once

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_input_group.h"
#include "thinclient/syswin/launch_panel.h"

namespace gui {

class EditStyle;
class Image;

class LaunchItemsPanel::LoginWindowV6 : public ViewPortAwareWindow {
public:
    static constexpr int Width = 300;
    static constexpr int Height = 348;

    LoginWindowV6(const adt::LongString& server, const adt::LongString& agent, const adt::LongString& user,
                  const adt::LongString& password, const adt::LongString& key, LaunchItemsPanel& panel);
    ~LoginWindowV6() override;

    int handle(int event) override;
    void layout() override;

    adt::LongString user() const;
    adt::LongString password() const;
    static void onLoginButtonClick(Fl_Widget*, void* window);

    adt::LongString server;
    adt::LongString agent;
    adt::LongString authorizationKey;
    Image* picture = nullptr;
    adt::SharedPtr<EditStyle> editStyle;
    // The user name field. Its pick list of known names comes with the
    // popup search input; until then it is a plain field.
    InputGroup _userName;
    InputGroup passwordField;
    Button loginButton;

private:
    static void onUserNameChanged(Fl_Widget*, void* window);
    void placeChildren();
};

} // namespace gui
