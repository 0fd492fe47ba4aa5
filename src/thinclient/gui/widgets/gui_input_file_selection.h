// A file path field: an edit control with a "..." button that opens the
// desktop's open-file dialog. Every change re-checks that the path names an
// existing file of an accepted type, shows red edges and a tooltip while it
// does not, and reports to one callback.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_input_group.h"

namespace gui {

class InputFileSelection : public Group {
public:
    InputFileSelection();
    ~InputFileSelection() override;

    adt::LongString getPath() const;
    static bool IsFileExists(adt::LongString path);
    // Re-checks a path set by the program or chosen in the dialog.
    void updateFile();
    // True when the path's extension is one of the comma-separated filters.
    static bool checkPathWidthFilters(const adt::LongString& path, const adt::LongString& filters);

    static void selectFileCallback(Fl_Widget* widget, void* selector);
    static void callbackInputFileName(Fl_Widget* widget, void* selector);

    InputGroup inputGroup;
    Button browseButton;
    // Extensions without dots, comma-separated; empty accepts any file.
    adt::LongString filters;
    adt::Array<adt::LongString> filterNames;
    void (*callback)(InputFileSelection* selector, void* data) = nullptr;
    void* userData = nullptr;
    bool valid = false;
    // Owned and released with the selector; nothing here sets it.
    adt::SharedPtr<adt::RcObject> attachment;

private:
    void showCheck(const char* problem);
};

} // namespace gui
