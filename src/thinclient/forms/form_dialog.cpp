#include "thinclient/forms/form_dialog.h"

#include "adt/adt_exception.h"
#include "thinclient/forms/form.h"
#include "thinclient/forms/form_tab.h"
#include "thinclient/gui/fltk/FL/Fl.H"

namespace forms {

FormDialog::FormDialog(FormTab* tab, int32_t f)
    : gui::Window(adt::LongString(tab && tab->label() ? tab->label() : ""),
                  CloseButton | CentredAtFirstShow | Resizable),
      flags(f), _tab(tab)
{
    end();
    if (_tab) {
        add(_tab);
        _tab->show();
    }
}

FormDialog::~FormDialog()
{
    _focusTracker.reset();
}

void FormDialog::launch()
{
    _launched = true;
    showModal(nullptr, nullptr);
}

void FormDialog::close()
{
    hide();
    if (flags & FlagSelfOwning)
        delete this;
}

bool FormDialog::scriptIsRunning()
{
    return _tab && _tab->form()->isUIEventExecutorBusy();
}

void FormDialog::scriptModalBegin()
{
    ++_scriptModalCount;
    Fl_Widget* focused = Fl::focus();
    if (_tab && !_focusTracker && focused && focused->inside(_tab->form()))
        _focusTracker = std::make_unique<Fl_Widget_Tracker>(focused);
    if (_tab)
        _tab->set_output();
}

void FormDialog::scriptModalEnd()
{
    ADT_ASSERT(_scriptModalCount > 0);
    if (_scriptModalCount <= 0 || --_scriptModalCount != 0)
        return;
    if (_tab)
        _tab->clear_output();
    if (_focusTracker) {
        Fl_Widget* widget = _focusTracker->widget();
        if (_tab && _tab->form()->visible_r() && widget && Fl::focus() != widget)
            Fl::focus(widget);
        _focusTracker.reset();
    }
}

} // namespace forms
