// The look of the start screen and its dialogs: white surfaces, grey hair-line
// edges, orange focus and accents, rounded corners and 11-point text. Each
// call makes a new copy of the kind's default style, which the caller may
// change further; the shared defaults are never changed.
#pragma once

#include "adt/adt_rc.h"

namespace gui {

class ButtonStyle;
class CheckboxStyle;
class EditStyle;
class LabelStyle;
class Window;
class WindowStyle;

adt::SharedPtr<ButtonStyle> buttonStyle();
adt::SharedPtr<WindowStyle> windowStyle();
adt::SharedPtr<WindowStyle> popupMenuStyle();
adt::SharedPtr<LabelStyle> labelStyle();
adt::SharedPtr<EditStyle> editStyle();
adt::SharedPtr<CheckboxStyle> checkBoxStyle();

// Gives the dialog its window style, lays it out and hands it back.
adt::UniquePtr<Window> setDialogStyle(adt::UniquePtr<Window>&& dialog, adt::SharedPtr<WindowStyle>&& style);

} // namespace gui
