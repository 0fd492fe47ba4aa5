// A modal window around a form tab whose form is modal. The tab is the
// window's child, so the window owns it.
#pragma once

#include <cstdint>
#include <memory>

#include "thinclient/forms/tab_container.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/js/script_context.h"

class Fl_Widget_Tracker;

namespace forms {

class FormTab;

class FormDialog : public gui::Window, public WindowWithScriptFramework, public ScriptModalCallback {
public:
    // Deletes itself once closed.
    static constexpr int32_t FlagSelfOwning = 1;

    FormDialog(FormTab* tab, int32_t flags);
    ~FormDialog() override;
    FormDialog(const FormDialog&) = delete;
    FormDialog& operator=(const FormDialog&) = delete;

    FormTab* formTab() const { return _tab; }
    int32_t flags = 0;
    // Shows the window modally over the application window.
    void launch();
    // Hides it; a self-owning dialog deletes itself here.
    void close();
    bool launched() const { return _launched; }

    bool scriptIsRunning() override;
    // From the first begin to the matching last end the form's tab takes no
    // input; afterwards the focus goes back where it was.
    void scriptModalBegin() override;
    void scriptModalEnd() override;
    int32_t scriptModalCount() const { return _scriptModalCount; }

private:
    FormTab* _tab;
    bool _launched = false;
    int32_t _scriptModalCount = 0;
    std::unique_ptr<Fl_Widget_Tracker> _focusTracker;
};

} // namespace forms
