// Saving bytes that the program makes to a file the user chooses.
#pragma once

#include <functional>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"

namespace core {

// Fills the buffer that goes into the chosen file.
using SaveToFileWriter = std::function<void(adt::MemoryBuffer& buffer, const adt::LongString& chosenName)>;

// Shows the save dialog at defaultPath (a folder and a file name) with the
// filter ("caption|*.ext", pairs joined by '|'). When the user confirms, the
// chosen file is opened (replacing one that exists), the writer fills the
// buffer and the buffer is written. A file that cannot be opened is logged
// at ERR and the writer is not called; a cancelled dialog does nothing.
void saveToFile(const adt::LongString& defaultPath, const char* filter, const SaveToFileWriter& writer);

} // namespace core
