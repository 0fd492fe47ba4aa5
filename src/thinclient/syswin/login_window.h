// The classic connection state window: the connection's state in words while
// a login or a reconnection runs. A login window closes itself once the
// connection is up (1) or has failed (2); a reconnection window only says
// that the connection was lost, and closing it asks whether to quit.
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class LoginStateWindow : public Window, public AutoClosableWindow {
public:
    // What a reconnection window says while the connection is down.
    static constexpr const char* reconnectingText = "Соединение с сервером разорвано. Переподключение ...";

    LoginStateWindow();
    ~LoginStateWindow() override;

    // Shows the state's text; reading the state here, every frame, is what
    // closes a login window at the final states.
    void draw() override;

    // Asks "Закрыть приложение?"; a question still open is replaced.
    void askClose();
    // True while the close question is open. Once answered "Закрыть" the
    // application quits and the connection logs out; any other answer drops
    // the question.
    bool processing();

    // The text for the connection's present state; at the final states it
    // also ends the window (5 and 7 with 1; 6 with 2 unless reconnecting).
    const char* stateText();

    Window* closeConfirmation() const { return _confirmation.get(); }

    // Set by the main window on the window it shows while reconnecting.
    bool reconnecting = false;

private:
    adt::UniquePtr<Window> _confirmation;
};

} // namespace gui
