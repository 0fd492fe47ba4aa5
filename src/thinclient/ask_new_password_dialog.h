// The dialog that asks for the new password the server demands after login:
// the password twice, checked against the server's password rules, then the
// salted hash of it sent with request 106.
#pragma once

#include <cstddef>
#include <memory>

#include "adt/adt_buffer.h"
#include "thinclient/core/request_task.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_input.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {
class ServerProps;
}

class AskNewPasswordDialog : public gui::Window, public core::RequestCallback {
public:
    // The source of new salts: length upper-case hex characters. Tests
    // replace it to know the salt; null restores the random one.
    using SaltSource = void (*)(void* out, size_t length);
    static void setSaltSource(SaltSource source);

    explicit AskNewPasswordDialog(bool administrator);
    ~AskNewPasswordDialog() override;

    void calc_size(int& w, int& h) override;
    void requestComplete(core::RequestCallbackTask* task) override;
    void requestError(core::RequestCallbackTask* task) override;

    void changePassword();

    gui::Input newPassword;
    gui::Input confirmation;
    gui::Button okButton;
    gui::Button exitButton;

private:
    static void okClicked(Fl_Widget*, void* self);
    static void exitClicked(Fl_Widget*, void* self);
    static void retryChangePassword(void* self);
    // The salt of the server properties' salt text, or a new one.
    void makeSalt(unsigned char* salt, size_t length);

    gui::Group _content;
    gui::Label _newLabel;
    gui::Label _confirmLabel;
    bool _administrator;
    std::unique_ptr<gui::ServerProps> _serverProps;
    adt::MemoryBuffer _body;
};
