// The on-screen keyboard for touch screens: a modal window of keys that
// types into one text field by handing it the key events a physical
// keyboard would, while the rest of the interface keeps working. Latin and
// Cyrillic letter layouts, a symbol mode, shift with caps lock and an
// extension mode whose first digit keys copy and paste. Its modes and its
// size are remembered for the life of the process. GUI thread only.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class VirtualKeyboardWindow;

// Set at start-up by the options that ask for the keyboard.
extern bool useVirtualKeyroard;

class VirtualKeyboardButton : public Button {
public:
    enum BtnType : int32_t {
        Char = 0,
        Shift = 1,
        Backspace = 2,
        // The special-symbols key ("!#^*"): switches the character keys to
        // their symbols.
        Spec = 3,
        Language = 4,
        Space = 5,
        Enter = 6,
        Close = 7,
        Extension = 8,
    };
    enum ExtType : int32_t { None = 0, Inactive = 1, Copy = 2, Paste = 3 };

    // Seconds before a held Backspace repeats, and between repeats.
    static constexpr double repeatDelay = 1.0;
    static constexpr double repeatInterval = 0.1;

    VirtualKeyboardButton(VirtualKeyboardWindow* window, BtnType type);
    VirtualKeyboardButton(VirtualKeyboardWindow* window, adt::LongString latinLower, adt::LongString cyrillicLower,
                          adt::LongString latinUpper, adt::LongString cyrillicUpper, adt::LongString symbol);
    ~VirtualKeyboardButton() override;
    void draw() override;
    int handle(int event) override;

    void init();
    void updateText();
    // The key's character, typed into the target.
    void sendEvent();
    static void mCallback(Fl_Widget* w, void*);

    bool isShift() const { return type == Shift; }
    bool isBackspace() const { return type == Backspace; }
    bool isSpec() const { return type == Spec; }
    bool isLanguage() const { return type == Language; }
    bool isSpace() const { return type == Space; }
    bool isEnter() const { return type == Enter; }
    bool isClose() const { return type == Close; }
    bool isExtension() const { return type == Extension; }
    void setExtType(ExtType e) { extType = e; }
    void useSecondMode(bool on) { _useSecondMode = on; }
    void useSpecMode(bool on) { _useSpecMode = on; }
    void switchCapsLock(bool on) { _switchCapsLock = on; }

    // The text the key types (and shows) in the window's present modes.
    const adt::LongString& currentText() const;

    VirtualKeyboardWindow* window;
    BtnType type;
    ExtType extType = None;
    bool _useSecondMode = true;
    bool _useSpecMode = true;
    bool _switchCapsLock = true;
    adt::LongString latinLower;
    adt::LongString cyrillicLower;
    adt::LongString latinUpper;
    adt::LongString cyrillicUpper;
    adt::LongString symbol;
    adt::LongString shown;

private:
    static void repeatTimeout(void* key);
    void drawFace();
};

class VirtualKeyboardWindow : public Window, public core::IJSAsyncClipboard {
public:
    explicit VirtualKeyboardWindow(Fl_Widget* target);
    ~VirtualKeyboardWindow() override;

    void layout() override;
    void draw() override;
    int handle(int event) override;
    bool skipModalModeEvent(int event) override;
    void callbackCopyText() override {}
    // Text from the keyboard's own source: the target pastes it through the
    // clipboard proxy as if it came from the desktop.
    void callbackPasteText(adt::LongString text) override;

    void sendEvent(VirtualKeyboardButton::BtnType type, bool);
    void sendEvent(adt::LongString text);
    void updateBtnText();
    void updateBtnNoWord();
    void findFontSizeLocal(VirtualKeyboardButton* key, int& size);
    void findFontSizeBtn(Group& row, int& size);
    void updateFontSizeBtn(Group& row, int size);
    void copyImpl();
    void pasteImpl();
    static void freeCallback(core::Signal& s);
    // Hides the keyboard and deletes it from a zero-delay timer.
    void closeLater();
    static void closeWindowTimeout(void* window);

    bool isSpecMode() const { return specMode; }
    bool isShiftMode() const { return shiftMode; }
    bool isSecondMode() const { return secondMode; }
    bool isExtensionMode() const { return extensionMode; }
    bool isCapsLock() const { return capsLock; }
    Fl_Widget* target() const { return _target; }
    bool targetFocused() const;

    int32_t gap = 2;
    double rowShare = 0.2;
    double charShare = 0.09;
    double shiftShare = 0.09;
    double backspaceShare = 0.14;
    double extensionShare = 0.09;
    double specShare = 0.13;
    double languageShare = 0.13;
    double enterShare = 0.15;
    bool specMode = false;
    bool shiftMode = false;
    bool secondMode = false;
    bool extensionMode = false;
    bool capsLock = false;
    Fl_Widget* _target;
    Group* mainGroup = nullptr;
    Group* rows[5] = {};
    Fl_Widget* leading[4] = {};
    VirtualKeyboardButton* chars[43] = {};
    VirtualKeyboardButton* shiftKey = nullptr;
    VirtualKeyboardButton* backspaceKey = nullptr;
    VirtualKeyboardButton* specKey = nullptr;
    VirtualKeyboardButton* languageKey = nullptr;
    VirtualKeyboardButton* spaceKey = nullptr;
    VirtualKeyboardButton* enterKey = nullptr;
    VirtualKeyboardButton* closeKey = nullptr;
    VirtualKeyboardButton* extensionKey = nullptr;
    VirtualKeyboardButton::BtnType lastType = VirtualKeyboardButton::Char;

private:
    double shareOf(const VirtualKeyboardButton* key) const;
    void pushedLooks();
    // х, ж, э and я, ю: the keys only the second layout and the symbols use.
    VirtualKeyboardButton* secondOnly(int n) const;
    bool _storeSizesNow = false;
};

// The table installInputServices gets at start-up.
void installVirtualKeyboard();

// For tests: the keyboard's globals and remembered state as at start-up.
void virtualKeyboardResetForTests();

} // namespace gui
