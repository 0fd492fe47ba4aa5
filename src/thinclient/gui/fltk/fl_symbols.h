// What tests need of the @-symbol table beyond fl_draw.H's interface.
#pragma once

// Empties the table; the built-in symbols come back on the next use.
void fl_reset_symbols();
// The symbol count: -1 before the table is filled on first use.
int fl_symbol_count();
