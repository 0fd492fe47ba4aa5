// The client's diagnostics report: what a support request needs to know of
// the machine the client runs on.
#pragma once

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"

namespace tools {

// Appends the report's lines (platform, desktop, locale).
void diagInfoAppendInto(adt::StringBuffer& out);
// Offers a save dialog for a text file named after the current date and
// time and writes the text into the chosen file; a cancel does nothing.
void diagInfoExportToFile(const adt::LongString& text);

} // namespace tools
