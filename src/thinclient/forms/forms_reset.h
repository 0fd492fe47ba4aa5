#pragma once

namespace forms {
// Drops every global of the form runtime (after each test).
void formsResetForTests();
} // namespace forms
