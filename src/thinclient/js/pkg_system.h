// The script package System: message boxes, prompts, a pause, rounding and
// number comparison, GUIDs, opening files with the desktop, child processes
// and the ApplicationException class.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/core/icon_def.h"
#include "thinclient/js/dukcpp.h"

class Fl_Window;

namespace gui {
class Window;
}

// value rounded to a multiple of 10^digits, halves away from zero, through a
// signed 64-bit integer; values beyond that integer's range stay as they are.
// banker = true rounds halves to the even neighbour.
double sharedRoundTo(double value, int digits, bool banker);

// What the package needs of later parts of the client: the common dialogs,
// the caption of a form, and the child-process object. The dialogs' start-up
// installs the real table. Until then there are no boxes: every question is
// answered at once as if its box had been closed, and createProcess gives
// null.
struct SystemPackageServices {
    // The message box of the given flags (MB_ constants), shown modal.
    gui::Window* (*createMessageBox)(const char* caption, const char* text, unsigned flags, bool modal) = noBox;
    // The input window with its label and first value.
    gui::Window* (*createPrompt)(const char* caption, const char* label, const char* value, bool modal,
                                 unsigned windowFlags, uint8_t flags) = noPrompt;
    // The text typed in a prompt window.
    void (*getPromptBuffer)(gui::Window* window, adt::LongString& out) = emptyPromptBuffer;
    // Destroys a box once its answer was taken.
    void (*destroyWindow)(gui::Window* window) = deleteWindow;
    // The caption of the root object when it is a form; empty otherwise.
    adt::LongString (*formCaption)(ScriptableObject* root) = noFormCaption;
    // A new child-process object for scripts, owned by its script object.
    ScriptableObject* (*createProcess)(const adt::LongString& application,
                                       const adt::Array<adt::LongString>& arguments) = noProcess;

    static gui::Window* noBox(const char*, const char*, unsigned, bool);
    static gui::Window* noPrompt(const char*, const char*, const char*, bool, unsigned, uint8_t);
    static void emptyPromptBuffer(gui::Window*, adt::LongString& out);
    static void deleteWindow(gui::Window* window);
    static adt::LongString noFormCaption(ScriptableObject*);
    static ScriptableObject* noProcess(const adt::LongString&, const adt::Array<adt::LongString>&);
};

// Installs the table, which must stay alive while installed; null puts the
// defaults back. Answers the table installed before (null for the defaults).
const SystemPackageServices* installSystemPackageServices(const SystemPackageServices* services);

// What a script throws to report an application error with an icon and a
// detail; the script owns it.
class ScriptableApplicationException : public ScriptableObject {
public:
    ScriptableApplicationException(const adt::LongString& text, int32_t icon, const adt::LongString& detail)
        : text(text), icon(icon), detail(detail)
    {
    }

    void initScriptClass(duk_context* ctx) override;
    void unlinkScriptObject() override;
    // ApplicationException('text'[, icon[, 'detail']]).
    adt::LongString toString() const;

    adt::LongString text;
    int32_t icon = core::None;
    adt::LongString detail;
};

// The icon code (core::IconType) of an MB_ICON constant; 0 for any other
// value.
int32_t iconFromFlags(int64_t value);

// Registers the package in a context: the ApplicationException class, the
// message-box constants, the root object as __rootGlobalObj, the System
// object and the same functions on the global object. The window gives the
// screen figures (null: 0); reduced keeps only the rounding and comparison
// functions (alert stays global).
void initPkgSystem(duk_context* ctx, Fl_Window* window, ScriptableObject* root, bool reduced);

// Forgets the open boxes (tests).
void resetPkgSystemForTests();
