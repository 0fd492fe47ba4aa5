// SDL events become toolkit events: the keyboard translation, text input,
// the two-key shortcut wait, dropped files, the window's own events, the
// empty input-method hooks and the key and text input of scripted GUI tests.
// The event step itself is GuiMainLoopProcessEvents (fltk_sdl2.h). Main
// (GUI) thread only.
#pragma once

#include <cstdint>

#include <SDL_keyboard.h>

namespace adt {
class LongString;
}

class Fl_Widget;
class Fl_Window;

// The text of the current key or text-input event: at most 31 bytes and the
// terminating zero. Fl::e_text points here during key events.
extern char sdl_event_text[32];
// A two-key shortcut waits for its second key; sdl2_wait_shortcut is the
// code of the first one (key code plus modifier bits).
extern bool sdl2_wait_next_shortcut;
extern uint32_t sdl2_wait_shortcut;

// Sets Fl::e_state, Fl::e_keysym and Fl::e_original_keysym from an SDL key
// and SDL's keyboard state; always 1.
int key_sdl2fltk(const SDL_Keysym& key);
// The same with the keyboard state given: which keys are down, indexed by
// SDL scan code.
int key_sdl2fltk(const SDL_Keysym& key, const uint8_t* keyboardState);

namespace gui {

// A form's first key of a two-key shortcut (such as Ctrl+K, 0x4006B): the
// next character key comes as FL_NEXT_SHORTCUT instead of FL_KEYDOWN.
void waitNextShortcut(unsigned shortcut);
bool isWaitingNextShortcut(unsigned shortcut);

// Input methods are not used: text arrives whole with text-input events.
void beginInputMethod(Fl_Widget* widget);
void beginInputMethod(Fl_Widget* widget, int x, int y, int w, int h);
void updateInputMethod(Fl_Widget* widget);
void endInputMethod();
void endInputMethod(Fl_Widget* widget);
Fl_Widget* getActiveInputMethod();
void getInputMethodRect(int& x, int& y, int& w, int& h);

// For tests: the event text, the two-key wait, the drop and the last focus
// as at start-up.
void resetEventState();

} // namespace gui

void fl_set_spot(int font, int size, int x, int y, int w, int h, Fl_Window* window);
void fl_reset_spot();

// The clipboard change list of the toolkit; the program's own clipboard
// never triggers it.
void fl_clipboard_notify_change();
bool fl_clipboard_notify_empty();
void fl_trigger_clipboard_notify(int source);

// Input of scripted GUI tests, delivered to the root window as the user's
// keys would be; Fl::e_state comes back as it was, also when a handler throws.
void emulate_text_input(const adt::LongString& text);
void emulate_key_click(int key, bool alt, bool shift, bool ctrl);
void emulate_chars_click(const adt::LongString& text, bool alt, bool shift, bool ctrl);
