// The desktop's open-file dialog as the widgets call it. The file dialogs of
// the document browser install their table at start-up; until then the
// dialog answers "cancelled" without showing anything, and tests install a
// table that answers a path from their own folder. GUI thread only.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_string.h"

namespace gui {

struct FileDialogServices {
    // 1 chosen (outPath set), 2 cancelled, anything else an error whose
    // text lastError gives.
    int (*openDialog)(const char* filterList, const char* defaultPath, const char* defaultName,
                      const adt::Array<adt::LongString>& filterNames, int filterCount, adt::LongString& outPath,
                      int* outFilterIndex, int flags) = cancelled;
    const char* (*lastError)() = noError;

    static int cancelled(const char*, const char*, const char*, const adt::Array<adt::LongString>&, int,
                         adt::LongString&, int*, int);
    static const char* noError();
};

// Null puts back the defaults; the table must stay alive while installed.
// Returns the table installed before (null for the defaults).
const FileDialogServices* installFileDialogServices(const FileDialogServices* services);
const FileDialogServices& fileDialogServices();

} // namespace gui

// The open-file dialog: filterList is comma-separated extensions, an empty
// defaultPath opens the last used folder.
int NFDOpenDialog(const char* filterList, const char* defaultPath, const char* defaultName,
                  const adt::Array<adt::LongString>& filterNames, int filterCount, adt::LongString& outPath,
                  int* outFilterIndex, int flags);
const char* NFD_GetError();
