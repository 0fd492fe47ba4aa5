// What the core uses of the value chooser: a titled checklist window in which
// the user ticks values. The chooser belongs to the common dialogs, a later
// library, which installs its table here at start-up. Until then no window
// exists: making one answers null (logged), so the caller opens nothing, and
// reading a selection answers that nothing was chosen.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_string.h"
#include "thinclient/core/hash_traits.h"

namespace gui {

class ChooseValueWindow;

// One value of a chooser; a plain record copied by value. Both the core,
// which fills the rows, and the chooser, which shows them, hold it.
struct ChooseValue {
    bool ticked = false;
    // Shown text (UTF-8); line breaks are ignored by the search.
    adt::LongString caption;
    // What the selection answers for this value.
    double id = 0;
    // Icon of the icon set; drawn only when greater than 0.
    int image = 0;
};

// A new modal chooser window with the title, size and style (0 for the
// default); null when no chooser is installed. The caller owns it.
ChooseValueWindow* newChooseValueWindow(const adt::LongString& title, int width, int height, unsigned style);
// Destroys a window made by newChooseValueWindow; null is ignored.
void deleteChooseValueWindow(ChooseValueWindow* window);
// Fills the window's grid (ChooseValueGrid::setValues).
void chooseValueSetValues(ChooseValueWindow* window, adt::Array<ChooseValue, false> values, bool focusFirstChecked);
// Empties ids and fills it with what the window's grid has chosen
// (ChooseValueGrid::getSelected).
void chooseValueGetSelected(ChooseValueWindow* window, adt::HashTable<core::DoubleTraits, 4>& ids,
                            bool currentIfNone);

} // namespace gui

namespace core {

// The chooser's operations behind the forwarders above.
struct ChooseValueServices {
    gui::ChooseValueWindow* (*newWindow)(const adt::LongString& title, int width, int height,
                                         unsigned style) = noWindow;
    void (*deleteWindow)(gui::ChooseValueWindow* window) = ignoreWindow;
    void (*setValues)(gui::ChooseValueWindow* window, adt::Array<gui::ChooseValue, false> values,
                      bool focusFirstChecked) = dropValues;
    void (*getSelected)(gui::ChooseValueWindow* window, adt::HashTable<DoubleTraits, 4>& ids,
                        bool currentIfNone) = nothingSelected;

    // Logs that no chooser can be shown and answers null.
    static gui::ChooseValueWindow* noWindow(const adt::LongString& title, int width, int height, unsigned style);
    static void ignoreWindow(gui::ChooseValueWindow* window);
    static void dropValues(gui::ChooseValueWindow* window, adt::Array<gui::ChooseValue, false> values,
                           bool focusFirstChecked);
    // Empties ids: nothing was chosen.
    static void nothingSelected(gui::ChooseValueWindow* window, adt::HashTable<DoubleTraits, 4>& ids,
                                bool currentIfNone);
};

// Installs the chooser's table, which must stay alive while installed; null
// puts the defaults back. Answers the table installed before (null for the
// defaults).
const ChooseValueServices* installChooseValueServices(const ChooseValueServices* services);

} // namespace core
