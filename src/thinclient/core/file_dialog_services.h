// What the widgets use of the file dialogs. The dialogs live in a later
// library, which installs its table here at start-up; until it does, every
// dialog answers "cancelled" without showing anything.
#pragma once

#include "adt/adt_string.h"

// The open-file dialog. filterList holds the extensions, comma-separated
// within a filter and ';' between filters, named by filterTexts. Answers 1
// with outPath set when a file was chosen, 2 when cancelled, anything else
// on an error whose text NFD_GetError gives.
int NFDOpenDialog(const char* filterList, const char* defaultPath, const char* defaultName,
                  const char* const* filterTexts, int filterCount, adt::LongString& outPath, int& outFilterIndex,
                  bool flag);
// The save-file dialog, with the same answers.
int NFD_SaveDialog(const char* filterList, const char* defaultFolder, const char* defaultName,
                   const char* const* descriptions, int descriptionCount, adt::LongString& outPath,
                   int& outFilterIndex, bool reserved, bool useWildcard);
// The text of the last dialog error.
const char* NFD_GetError();

namespace core {

// For a dialog that answered neither 1 nor 2: logs the dialog's error text
// and throws it as an adt::Exception.
[[noreturn]] void throwFileDialogError();

struct FileDialogServices {
    int (*openDialog)(const char* filterList, const char* defaultPath, const char* defaultName,
                      const char* const* filterTexts, int filterCount, adt::LongString& outPath,
                      int& outFilterIndex) = noDialog;
    int (*saveDialog)(const char* filterList, const char* defaultFolder, const char* defaultName,
                      const char* const* descriptions, int descriptionCount, adt::LongString& outPath,
                      int& outFilterIndex) = noDialog;
    const char* (*lastError)() = noError;

    // Answers 2, cancelled.
    static int noDialog(const char*, const char*, const char*, const char* const*, int, adt::LongString&, int&);
    static const char* noError();
};

// Installs the dialogs' table, which must stay alive while installed; null
// puts the defaults back. Answers the table installed before.
const FileDialogServices* installFileDialogServices(const FileDialogServices* services);

} // namespace core
