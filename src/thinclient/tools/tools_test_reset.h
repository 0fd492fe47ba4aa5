#pragma once

namespace tools {
// Drops every global of the application tools (after each test).
void toolsResetForTests();
} // namespace tools
