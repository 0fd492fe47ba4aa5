#include "thinclient/forms/form_dialog.h"

#include "thinclient/forms/form_tab.h"

namespace forms {

FormDialog::FormDialog(FormTab* tab, int32_t f) : flags(f), _tab(tab) {}

FormDialog::~FormDialog() = default;

void FormDialog::close()
{
    if (flags & FlagSelfOwning)
        delete this;
}

} // namespace forms
