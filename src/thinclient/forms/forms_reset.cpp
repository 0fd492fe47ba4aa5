#include "thinclient/forms/forms_reset.h"

#include "thinclient/forms/form.h"

namespace forms {

void formsResetForTests()
{
    resetFormInstanceIds();
}

} // namespace forms
