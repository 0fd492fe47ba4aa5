#include "thinclient/gui/fltk/fltk_sdl2_events.h"

#include <SDL.h>

#include <cstring>

#include "adt/adt_date.h"
#include "adt/adt_log.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/fltk/main_window_services.h"

char sdl_event_text[32] = {};
bool sdl2_wait_next_shortcut = false;
uint32_t sdl2_wait_shortcut = 0;
bool Fl::has_sdl_drop_ev = false;

namespace {

// After a key or text event the caret and the edited text keep changing for
// a few frames (blink restart, scrolling into view): paint that many frames.
constexpr int32_t PAINTS_AFTER_KEY = 4;

constexpr int MAX_EVENT_TEXT = int(sizeof(sdl_event_text)) - 1;

// Key codes with a bit here are function, navigation and modifier keys, or
// characters from 256 on: they never take part in a two-key shortcut.
constexpr int NOT_A_SHORTCUT_KEY = 0xFF00;

// Fl::focus() when the last key-down was dispatched: the text that key
// produces belongs to that widget only. Compared, never followed.
const Fl_Widget* lastFocus = nullptr;

// Whether a widget took the last key-down, as a key or as a shortcut: the
// text that key then produces must not act on a shortcut a second time.
bool lastKeyDownTaken = false;

// The paths of the drop in progress, one per line.
adt::StringBuffer& dropBuffer()
{
    static adt::StringBuffer buffer;
    return buffer;
}

struct ClipboardNotify {
    Fl_Clipboard_Notify_Handler handler;
    void* data;
    ClipboardNotify* next;
};
ClipboardNotify* clipboardNotifyList = nullptr;

void emptyEventText()
{
    sdl_event_text[0] = 0;
    Fl::e_text = sdl_event_text;
    Fl::e_length = 0;
}

void setEventText(const char* text, int length)
{
    if (length > MAX_EVENT_TEXT)
        length = MAX_EVENT_TEXT;
    memcpy(sdl_event_text, text, size_t(length));
    sdl_event_text[length] = 0;
    Fl::e_text = sdl_event_text;
    Fl::e_length = length;
}

// Ends the two-key wait when it leaves scope, a throwing handler included.
class EndShortcutWait {
public:
    EndShortcutWait() = default;
    ~EndShortcutWait()
    {
        sdl2_wait_next_shortcut = false;
        sdl2_wait_shortcut = 0;
    }
    EndShortcutWait(const EndShortcutWait&) = delete;
    EndShortcutWait& operator=(const EndShortcutWait&) = delete;
};

// A key-down or text while a two-key shortcut waits: a character key ends
// the wait and comes as the second key; other keys leave it waiting.
// Answers whether a widget handled the second key.
int serveShortcutWait(Fl_Window* root)
{
    if (Fl::e_keysym & NOT_A_SHORTCUT_KEY)
        return 0;
    EndShortcutWait end;
    if (sdl2_wait_shortcut == 0)
        return 0;
    return Fl::handle(FL_NEXT_SHORTCUT, root);
}

int deliverKeyDown(Fl_Window* root)
{
    if (sdl2_wait_next_shortcut)
        return serveShortcutWait(root);
    return Fl::handle(FL_KEYDOWN, root);
}

// Puts Fl::e_state back when the scripted input is done, also on a throw.
class RestoreEventState {
public:
    RestoreEventState() : _saved(Fl::e_state) {}
    ~RestoreEventState() { Fl::e_state = _saved; }
    RestoreEventState(const RestoreEventState&) = delete;
    RestoreEventState& operator=(const RestoreEventState&) = delete;

private:
    int _saved;
};

void setScriptModifiers(bool alt, bool shift, bool ctrl)
{
    int state = Fl::e_state & ~(FL_ALT | FL_SHIFT | FL_CTRL);
    if (alt)
        state |= FL_ALT;
    if (shift)
        state |= FL_SHIFT;
    if (ctrl)
        state |= FL_CTRL;
    Fl::e_state = state;
}

void scriptKeyClick(Fl_Window* root, int key)
{
    Fl::e_keysym = Fl::e_original_keysym = key;
    emptyEventText();
    deliverKeyDown(root);
    Fl::e_keysym = Fl::e_original_keysym = key;
    emptyEventText();
    Fl::handle(FL_KEYUP, root);
}

int keypadKey(int key, bool numLock, int withoutNumLock)
{
    return numLock ? key : withoutNumLock;
}

// The toolkit's key code for an SDL key, and the code before the keypad
// translation in original.
int translateKey(const SDL_Keysym& k, bool numLock, bool commandHeld, int& original)
{
    original = 0;
    switch (k.sym) {
    case SDLK_BACKSPACE:
        return FL_BackSpace;
    case SDLK_TAB:
        return FL_Tab;
    case SDLK_RETURN:
    case SDLK_RETURN2:
        return FL_Enter;
    case SDLK_ESCAPE:
        return FL_Escape;
    case SDLK_DELETE:
        return FL_Delete;
    case SDLK_CAPSLOCK:
        return FL_Caps_Lock;
    case SDLK_F1:
    case SDLK_F2:
    case SDLK_F3:
    case SDLK_F4:
    case SDLK_F5:
    case SDLK_F6:
    case SDLK_F7:
    case SDLK_F8:
    case SDLK_F9:
    case SDLK_F10:
    case SDLK_F11:
    case SDLK_F12:
        return FL_F + 1 + int(k.sym - SDLK_F1);
    case SDLK_PRINTSCREEN:
        return FL_Print;
    case SDLK_SCROLLLOCK:
        return FL_Scroll_Lock;
    case SDLK_PAUSE:
        return FL_Pause;
    case SDLK_INSERT:
        return FL_Insert;
    case SDLK_HOME:
        return FL_Home;
    case SDLK_END:
        return FL_End;
    case SDLK_PAGEUP:
        return FL_Page_Up;
    case SDLK_PAGEDOWN:
        return FL_Page_Down;
    case SDLK_LEFT:
        return FL_Left;
    case SDLK_UP:
        return FL_Up;
    case SDLK_RIGHT:
        return FL_Right;
    case SDLK_DOWN:
        return FL_Down;
    case SDLK_NUMLOCKCLEAR:
        return FL_Num_Lock;
    case SDLK_KP_DIVIDE:
        original = FL_KP + '/';
        return '/';
    case SDLK_KP_MULTIPLY:
        original = FL_KP + '*';
        return '*';
    case SDLK_KP_MINUS:
        original = FL_KP + '-';
        return '-';
    case SDLK_KP_PLUS:
        original = FL_KP + '+';
        return '+';
    case SDLK_KP_ENTER:
        original = FL_KP_Enter;
        return FL_Enter;
    case SDLK_KP_1:
        original = FL_KP + '1';
        return keypadKey('1', numLock, FL_End);
    case SDLK_KP_2:
        original = FL_KP + '2';
        return keypadKey('2', numLock, FL_Down);
    case SDLK_KP_3:
        original = FL_KP + '3';
        return keypadKey('3', numLock, FL_Page_Down);
    case SDLK_KP_4:
        original = FL_KP + '4';
        return keypadKey('4', numLock, FL_Left);
    case SDLK_KP_5:
        original = FL_KP + '5';
        return keypadKey('5', numLock, FL_KP + '5');
    case SDLK_KP_6:
        original = FL_KP + '6';
        return keypadKey('6', numLock, FL_Right);
    case SDLK_KP_7:
        original = FL_KP + '7';
        return keypadKey('7', numLock, FL_Home);
    case SDLK_KP_8:
        original = FL_KP + '8';
        return keypadKey('8', numLock, FL_Up);
    case SDLK_KP_9:
        original = FL_KP + '9';
        return keypadKey('9', numLock, FL_Page_Up);
    case SDLK_KP_0:
        original = FL_KP + '0';
        return keypadKey('0', numLock, FL_Insert);
    case SDLK_KP_PERIOD:
        original = FL_KP + '.';
        return keypadKey('.', numLock, FL_Delete);
    case SDLK_APPLICATION:
    case SDLK_MENU:
        return FL_Menu;
    case SDLK_HELP:
        return FL_Help;
    case SDLK_LCTRL:
        return FL_Control_L;
    case SDLK_RCTRL:
        return FL_Control_R;
    case SDLK_LSHIFT:
        return FL_Shift_L;
    case SDLK_RSHIFT:
        return FL_Shift_R;
    case SDLK_LALT:
        return FL_Alt_L;
    case SDLK_RALT:
        return FL_Alt_R;
    case SDLK_LGUI:
        return FL_Meta_L;
    case SDLK_RGUI:
        return FL_Meta_R;
    case SDLK_AC_BACK:
        return FL_Back;
    default:
        break;
    }
    // Shortcuts such as Ctrl+C keep working with a Cyrillic layout: they are
    // matched on the Latin letter of the physical key.
    if (commandHeld && k.scancode >= SDL_SCANCODE_A && k.scancode <= SDL_SCANCODE_Z)
        return 'a' + int(k.scancode - SDL_SCANCODE_A);
    return int(k.sym);
}

void updateSavedDisplayIndex()
{
    tools::mainWindowStartup.displayIndex = SDL_GetWindowDisplayIndex(fl_window);
}

void handleWindowEvent(const SDL_WindowEvent& event)
{
    tools::MainWindowStartup& saved = tools::mainWindowStartup;
    switch (event.event) {
    case SDL_WINDOWEVENT_MOVED:
        saved.previousX = saved.x;
        saved.previousY = saved.y;
        saved.x = event.data1;
        saved.y = event.data2;
        saved.state = 1;
        updateSavedDisplayIndex();
        updateMainWindowMetrics(UpdateMainWindowMoved);
        break;
    case SDL_WINDOWEVENT_RESIZED:
        saved.previousWidth = saved.width;
        saved.previousHeight = saved.height;
        saved.width = fl_viewport_w = event.data1;
        saved.height = fl_viewport_h = event.data2;
        saved.state = 1;
        updateSavedDisplayIndex();
        fl_viewport_damage = true;
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Maximising moved and resized the window first: the record keeps
        // the normal geometry to come back to.
        saved.state = 2;
        saved.x = saved.previousX;
        saved.y = saved.previousY;
        saved.width = saved.previousWidth;
        saved.height = saved.previousHeight;
        updateSavedDisplayIndex();
        break;
    case SDL_WINDOWEVENT_RESTORED:
        saved.state = 1;
        updateSavedDisplayIndex();
        break;
    case SDL_WINDOWEVENT_ENTER:
        mouse::insideWindow = true;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        mouse::insideWindow = false;
        break;
    default:
        break;
    }
}

void handleQuit()
{
    fl_quit = true;
    if (!fl_window || core::batchMode)
        return;
    // The close confirmation must be seen.
    if (SDL_GetWindowFlags(fl_window) & SDL_WINDOW_MINIMIZED) {
        if (tools::mainWindowStartup.state == 2)
            SDL_MaximizeWindow(fl_window);
        else
            SDL_RestoreWindow(fl_window);
    }
    SDL_RaiseWindow(fl_window);
}

int handleKeyDown(Fl_Window* root, const SDL_KeyboardEvent& key)
{
    key_sdl2fltk(key.keysym);
    lastFocus = Fl::focus();
    emptyEventText();
    lastKeyDownTaken = false;
    const int handled = deliverKeyDown(root);
    lastKeyDownTaken = handled != 0;
    emptyEventText();
    return handled;
}

// Clears the text-only mark when the text is delivered, also on a throw.
class TextOfTakenKey {
public:
    explicit TextOfTakenKey(bool taken) { Fl::e_text_of_taken_key = taken; }
    ~TextOfTakenKey() { Fl::e_text_of_taken_key = false; }
    TextOfTakenKey(const TextOfTakenKey&) = delete;
    TextOfTakenKey& operator=(const TextOfTakenKey&) = delete;
};

int handleKeyUp(Fl_Window* root, const SDL_KeyboardEvent& key)
{
    key_sdl2fltk(key.keysym);
    emptyEventText();
    const int handled = Fl::handle(FL_KEYUP, root);
    emptyEventText();
    // SDL would otherwise go on reporting an Alt that the desktop swallowed
    // the release of (Alt+Tab); the toolkit's own bit follows the keys.
    SDL_SetModState(SDL_Keymod(SDL_GetModState() & ~KMOD_ALT));
    return handled;
}

int handleTextInput(Fl_Window* root, const SDL_TextInputEvent& text)
{
    if (Fl::focus() != lastFocus)
        return 0;
    setEventText(text.text, int(strnlen(text.text, sizeof(text.text))));
    TextOfTakenKey mark(lastKeyDownTaken && !sdl2_wait_next_shortcut);
    return deliverKeyDown(root);
}

void handleDropFile(char* file)
{
    adt::StringBuffer& buffer = dropBuffer();
    if (Fl::has_sdl_drop_ev && file) {
        // The paths travel one per line: a name with a line break in it
        // would arrive as two paths.
        if (strpbrk(file, "\r\n")) {
            adt::StringBuffer text;
            text.Append("Dropped file skipped: its name holds a line break (") << int(strlen(file));
            text.Append(" bytes)");
            adt::WriteLog(adt::LogWarning, text.c_str());
        } else {
            if (buffer.Length() > 0)
                buffer.Append("\n");
            buffer.Append(file);
        }
    }
    SDL_free(file);
}

void handleDropComplete()
{
    if (!Fl::has_sdl_drop_ev)
        return;
    int mx = 0, my = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&mx, &my);
    if (fl_window)
        SDL_GetWindowPosition(fl_window, &wx, &wy);
    const int x = (mx - wx) / fl_pixel_width;
    const int y = (my - wy) / fl_pixel_width;
    Fl::e_x = Fl::e_x_root = x;
    Fl::e_y = Fl::e_y_root = y;
    adt::StringBuffer& buffer = dropBuffer();
    // Receivers only read the paths.
    Fl::e_text = const_cast<char*>(buffer.c_str());
    Fl::e_length = buffer.Length();
    struct EndDrop {
        ~EndDrop()
        {
            Fl::has_sdl_drop_ev = false;
            emptyEventText();
        }
    } end;
    gui::sharedMainWindowDropFiles(x, y, 1, nullptr, 1, nullptr, 0);
}

// One SDL event other than the mouse layer's; answers whether a widget
// handled it.
int translateEvent(Fl_Window* root, SDL_Event& event, bool& keyOrText)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            handleQuit();
        else
            handleWindowEvent(event.window);
        return 0;
    case SDL_QUIT:
        handleQuit();
        return 0;
    case SDL_KEYDOWN:
        keyOrText = true;
        return handleKeyDown(root, event.key);
    case SDL_KEYUP:
        keyOrText = true;
        return handleKeyUp(root, event.key);
    case SDL_TEXTINPUT:
        keyOrText = true;
        return handleTextInput(root, event.text);
    case SDL_MOUSEMOTION:
        // SDL's copy of a finger: the finger events stand for it.
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            return 0;
        gui::fingerStopWait();
        return mouse::handleMouseEvent(root, mouse::MouseMove, 0, 0, event.motion.state, event.motion.x,
                                       event.motion.y, event.motion.timestamp);
    case SDL_MOUSEWHEEL:
        return mouse::handleMouseWheel(root, event.wheel.x, event.wheel.y);
    case SDL_FINGERMOTION:
        return mouse::handleFingerMotion(root, event.tfinger);
    case SDL_DROPBEGIN:
        Fl::has_sdl_drop_ev = true;
        dropBuffer().Clear();
        return 0;
    case SDL_DROPFILE:
        handleDropFile(event.drop.file);
        return 0;
    case SDL_DROPTEXT:
        SDL_free(event.drop.file);
        return 0;
    case SDL_DROPCOMPLETE:
        handleDropComplete();
        return 0;
    default:
        return 0;
    }
}

void schedulePaintsAfterPolling(bool sawKeyOrText)
{
    if (fl_viewport_damage) {
        ++paintCount;
        fl_viewport_damage = false;
    }
    if (sawKeyOrText)
        paintCount = PAINTS_AFTER_KEY;
    else if (paintCount > 1)
        paintCount = 1;
}

} // namespace

int key_sdl2fltk(const SDL_Keysym& key)
{
    return key_sdl2fltk(key, SDL_GetKeyboardState(nullptr));
}

int key_sdl2fltk(const SDL_Keysym& key, const uint8_t* down)
{
    int state = Fl::e_state & int(0xFF000000u);
    if (down[SDL_SCANCODE_LSHIFT] || down[SDL_SCANCODE_RSHIFT])
        state |= FL_SHIFT;
    if (key.mod & KMOD_CAPS)
        state |= FL_CAPS_LOCK;
    if (down[SDL_SCANCODE_LCTRL] || down[SDL_SCANCODE_RCTRL])
        state |= FL_CTRL;
    if (down[SDL_SCANCODE_LALT] || down[SDL_SCANCODE_RALT])
        state |= FL_ALT;
    if (key.mod & KMOD_NUM)
        state |= FL_NUM_LOCK;
    if (down[SDL_SCANCODE_LGUI] || down[SDL_SCANCODE_RGUI])
        state |= FL_META;
    Fl::e_state = state;

    int original = 0;
    const bool commandHeld = (state & (FL_CTRL | FL_ALT | FL_META)) != 0;
    Fl::e_keysym = translateKey(key, (state & FL_NUM_LOCK) != 0, commandHeld, original);
    Fl::e_original_keysym = original ? original : Fl::e_keysym;
    return 1;
}

bool GuiMainLoopProcessEvents()
{
    Fl_Window* root = Fl_Window::current();
    mouse::updateMouseButton();
    // SDL stamps events with its own millisecond clock; the toolkit measures
    // clicks and touches on the frame clock, which runs at a fixed distance.
    const uint32_t stampOffset = uint32_t(adt::Clock()) - SDL_GetTicks();
    bool handled = false;
    bool sawKeyOrText = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        event.common.timestamp += stampOffset;
        fl_sdl_event = event;
        if (mouse::handleMouseButton(root, event) != 0) {
            ++paintCount;
            continue;
        }
        if (translateEvent(root, event, sawKeyOrText)) {
            ++paintCount;
            handled = true;
        }
        if (fl_responsible_handle) {
            // The rest of the queue waits for the next frame, so that what
            // this event changed is shown first.
            ++paintCount;
            fl_responsible_handle = false;
            break;
        }
    }
    schedulePaintsAfterPolling(sawKeyOrText);
    return handled;
}

namespace gui {

void waitNextShortcut(unsigned shortcut)
{
    sdl2_wait_next_shortcut = true;
    sdl2_wait_shortcut = shortcut;
}

bool isWaitingNextShortcut(unsigned shortcut)
{
    return sdl2_wait_next_shortcut && sdl2_wait_shortcut == shortcut;
}

void beginInputMethod(Fl_Widget*) {}

void beginInputMethod(Fl_Widget*, int, int, int, int) {}

void updateInputMethod(Fl_Widget*) {}

void endInputMethod() {}

void endInputMethod(Fl_Widget*) {}

Fl_Widget* getActiveInputMethod()
{
    return nullptr;
}

void getInputMethodRect(int& x, int& y, int& w, int& h)
{
    x = y = w = h = 0;
}

void resetEventState()
{
    emptyEventText();
    sdl2_wait_next_shortcut = false;
    sdl2_wait_shortcut = 0;
    Fl::has_sdl_drop_ev = false;
    dropBuffer().Clear();
    lastFocus = nullptr;
    lastKeyDownTaken = false;
    Fl::e_text_of_taken_key = false;
    while (clipboardNotifyList) {
        ClipboardNotify* n = clipboardNotifyList;
        clipboardNotifyList = n->next;
        delete n;
    }
}

} // namespace gui

void fl_set_spot(int, int, int, int, int, int, Fl_Window*) {}

void fl_reset_spot() {}

void Fl::copy(const char*, int, int, const char*)
{
    adt::WriteLog(adt::LogDebug, " -- Fl::copy не должен вызываться в новой реализации clipboard-а -- ");
}

void Fl::copy(const char* stuff, int len, int destination)
{
    copy(stuff, len, destination, "text/plain");
}

void Fl::paste(Fl_Widget&, int, const char*)
{
    adt::WriteLog(adt::LogDebug, " -- Fl::paste не должен вызываться в новой реализации clipboard-а -- ");
}

void Fl::paste(Fl_Widget& receiver, int source)
{
    paste(receiver, source, "text/plain");
}

void Fl::paste(Fl_Widget& receiver)
{
    paste(receiver, 0, "text/plain");
}

void Fl::selection(Fl_Widget& owner, const char* text, int len)
{
    selection_owner_ = &owner;
    copy(text, len, 0);
}

void Fl::add_clipboard_notify(Fl_Clipboard_Notify_Handler h, void* data)
{
    remove_clipboard_notify(h);
    clipboardNotifyList = new ClipboardNotify{h, data, clipboardNotifyList};
}

void Fl::remove_clipboard_notify(Fl_Clipboard_Notify_Handler h)
{
    for (ClipboardNotify** pp = &clipboardNotifyList; *pp; pp = &(*pp)->next) {
        if ((*pp)->handler == h) {
            ClipboardNotify* n = *pp;
            *pp = n->next;
            delete n;
            return;
        }
    }
}

void fl_clipboard_notify_change() {}

bool fl_clipboard_notify_empty()
{
    return clipboardNotifyList == nullptr;
}

void fl_trigger_clipboard_notify(int source)
{
    for (ClipboardNotify* n = clipboardNotifyList; n;) {
        // A handler may remove itself.
        ClipboardNotify* next = n->next;
        n->handler(source, n->data);
        n = next;
    }
}

void emulate_text_input(const adt::LongString& text)
{
    RestoreEventState restore;
    Fl::e_state &= ~(FL_SHIFT | FL_CTRL | FL_ALT);
    setEventText(text.c_str(), text.Length());
    deliverKeyDown(Fl_Window::current());
}

void emulate_key_click(int key, bool alt, bool shift, bool ctrl)
{
    {
        RestoreEventState restore;
        setScriptModifiers(alt, shift, ctrl);
        scriptKeyClick(Fl_Window::current(), key);
    }
    emptyEventText();
}

void emulate_chars_click(const adt::LongString& text, bool alt, bool shift, bool ctrl)
{
    RestoreEventState restore;
    setScriptModifiers(alt, shift, ctrl);
    Fl_Window* root = Fl_Window::current();
    const char* bytes = text.c_str();
    for (int i = 0; i < text.Length(); ++i)
        scriptKeyClick(root, int(static_cast<signed char>(bytes[i])));
}
