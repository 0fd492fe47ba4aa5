// File helpers of the desktop side: saving generated content through the
// save dialog, the dialog's filter form, paths as the operating system
// takes them, and a file test.
#pragma once

#include <functional>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_string.h"

namespace adt {
class FilePath;
}

namespace core {

// Fills the buffer that goes into the chosen file (named by chosenName).
using SaveToFileWriter = std::function<void(adt::MemoryBuffer& buffer, const adt::LongString& chosenName)>;

// Shows the save dialog at defaultPath (its folder, and its file name with
// the characters file names may not hold replaced) with the filters
// ("Описание|*.ext;*.ext2", pairs joined by '|'). A chosen path that does
// not end with defaultExtension (letter case ignored) gets it appended.
// The writer's bytes go to a new file beside the target that then replaces
// it, so a writer that throws leaves an existing file as it was. A file
// that cannot be made there is logged at ERR ("Problem save file, path: ")
// and the writer is not called. A cancelled dialog does nothing; a dialog
// error is logged and thrown, and so is a filter text that does not pair.
void saveToFile(const adt::LongString& defaultPath, const char* filters, const char* defaultExtension,
                const SaveToFileWriter& writer);
void saveToFile(const adt::LongString& defaultPath, const char* filters, const SaveToFileWriter& writer);

// The filter text in the dialog's form: the patterns of a pair joined by ','
// with a leading "*." dropped, pairs joined by ';' ("txt,log;*"), and the
// descriptions apart. Nothing for an empty text; a text that ends inside a
// description or with '|' throws the filter error quoting it.
void findExtsAndTips(const char* filters, adt::LongString& outExtensions, adt::Array<adt::LongString>& outTips);

// Whether something (a file or a folder) is at the path.
bool isFilePathExists(const char* path);

// A path as the file system takes it: every backslash a slash, cut to the
// path buffer (the text form at 4095 bytes); nothing else changes.
void encodePathForOS(const char* text, adt::FilePath& out);
adt::LongString encodePathForOS(const adt::LongString& text);
// Texts other than paths, and paths coming back, are UTF-8 as they are.
const char* encodePathForOS(const char* text);
const char* decodePathForOS(const char* text);

} // namespace core
