// A modal window around a form tab whose form is modal. It owns the tab.
#pragma once

#include <cstdint>
#include <memory>

namespace forms {

class FormTab;

class FormDialog {
public:
    // Deletes itself once closed.
    static constexpr int32_t FlagSelfOwning = 1;

    FormDialog(FormTab* tab, int32_t flags);
    ~FormDialog();
    FormDialog(const FormDialog&) = delete;
    FormDialog& operator=(const FormDialog&) = delete;

    FormTab* formTab() const { return _tab.get(); }
    int32_t flags = 0;
    void launch() { _launched = true; }
    // A self-owning dialog deletes itself here.
    void close();
    bool launched() const { return _launched; }

private:
    std::unique_ptr<FormTab> _tab;
    bool _launched = false;
};

} // namespace forms
