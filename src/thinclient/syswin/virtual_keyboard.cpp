#include "thinclient/syswin/virtual_keyboard.h"

#include <algorithm>

#include "adt/adt_rc.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/core/remove_incorrect_chars.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/gui_copyable.h"
#include "thinclient/gui/fltk/input_services.h"
#include "thinclient/gui/gui_control_glyphs.h"

namespace gui {

bool useVirtualKeyroard = false;

namespace {

adt::AutoPtr<VirtualKeyboardWindow> _curWnd;
adt::LongString _cacheRSym;
bool _storeSecondMode = false;
bool _storeShiftMode = false;
bool _storeCapsLockMode = false;
bool _storeSpecMode = false;
bool _storeExtensionMode = false;
int _storeWidthWnd = 360;
int _storeHeightWnd = 240;
bool _storeSizes = false;

constexpr int keyBackSpace = 0xff08;
constexpr int keyEnter = 0xff0d;
constexpr int keyEscape = 0xff1b;
constexpr int pasteEvent = 17;

struct CharKey {
    const char* latinLower;
    const char* latinUpper;
    const char* cyrillicLower;
    const char* cyrillicUpper;
    const char* symbol;
};

// Rows 2 to 4 of the letter keys.
constexpr CharKey letterKeys[] = {
    {"q", "Q", "й", "Й", "!"}, {"w", "W", "ц", "Ц", "@"}, {"e", "E", "у", "У", "#"},  {"r", "R", "к", "К", "$"},
    {"t", "T", "е", "Е", "%"}, {"y", "Y", "н", "Н", "^"}, {"u", "U", "г", "Г", "&"},  {"i", "I", "ш", "Ш", "*"},
    {"o", "O", "щ", "Щ", "("}, {"p", "P", "з", "З", ")"}, {"{", "{", "х", "Х", "~"},

    {"a", "A", "ф", "Ф", "'"}, {"s", "S", "ы", "Ы", "\""}, {"d", "D", "в", "В", "№"}, {"f", "F", "а", "А", ":"},
    {"g", "G", "п", "П", ";"}, {"h", "H", "р", "Р", "?"},  {"j", "J", "о", "О", ","},  {"k", "K", "л", "Л", "."},
    {"l", "L", "д", "Д", "{"}, {";", ";", "ж", "Ж", "}"},  {"'", "'", "э", "Э", "/"},

    {"", "", "я", "Я", "-"},   {"z", "Z", "ч", "Ч", "_"},  {"x", "X", "с", "С", "+"},  {"c", "C", "м", "М", "="},
    {"v", "V", "и", "И", "<"}, {"b", "B", "т", "Т", ">"},  {"n", "N", "ь", "Ь", "["},  {"m", "M", "б", "Б", "]"},
    {"", "", "ю", "Ю", "\\"},
};

// Character key index ranges of rows 1 to 4, and row 5's two.
constexpr int rowFirst[] = {0, 10, 21, 32, 41};
constexpr int rowEnd[] = {10, 21, 32, 41, 43};

bool pointInside(const Fl_Widget* w, int x, int y)
{
    return x >= w->x() && x < w->x() + w->w() && y >= w->y() && y < w->y() + w->h();
}

} // namespace

// ---------------------------------------------------------------------------
// Keys

VirtualKeyboardButton::VirtualKeyboardButton(VirtualKeyboardWindow* w, BtnType t) : Button("", 0), window(w), type(t)
{
    init();
}

VirtualKeyboardButton::VirtualKeyboardButton(VirtualKeyboardWindow* w, adt::LongString ll, adt::LongString cl,
                                             adt::LongString lu, adt::LongString cu, adt::LongString sym)
    : Button("", 0), window(w), type(Char), latinLower(ll), cyrillicLower(cl), latinUpper(lu), cyrillicUpper(cu),
      symbol(sym)
{
    init();
}

VirtualKeyboardButton::~VirtualKeyboardButton()
{
    Fl::remove_timeout(&VirtualKeyboardButton::repeatTimeout, this);
}

void VirtualKeyboardButton::init()
{
    labelfont(0);
    box(FL_NO_BOX);
    when(FL_WHEN_CHANGED);
    callback(&VirtualKeyboardButton::mCallback);
    clear_visible_focus();
}

const adt::LongString& VirtualKeyboardButton::currentText() const
{
    const VirtualKeyboardWindow& k = *window;
    if (k.isSpecMode() && _useSpecMode)
        return symbol;
    if (k.isSecondMode() && _useSecondMode)
        return k.isShiftMode() ? cyrillicUpper : cyrillicLower;
    return k.isShiftMode() ? latinUpper : latinLower;
}

void VirtualKeyboardButton::updateText()
{
    if (type == Spec)
        shown = "!#^*";
    else if (type != Char)
        shown.Clear();
    else
        shown = currentText();
    label(shown.c_str() ? shown.c_str() : "");
}

void VirtualKeyboardButton::mCallback(Fl_Widget* w, void*)
{
    auto* key = static_cast<VirtualKeyboardButton*>(w);
    if (!key->value())
        return;
    if (key->type == Char)
        key->sendEvent();
    else
        key->window->sendEvent(key->type, false);
}

void VirtualKeyboardButton::sendEvent()
{
    VirtualKeyboardWindow& k = *window;
    if (k.isExtensionMode() && extType != None) {
        if (extType == Copy)
            k.copyImpl();
        else if (extType == Paste && core::globalClipboard.hasText())
            k.pasteImpl();
        return;
    }
    const bool upperLetter = k.isShiftMode() && !(k.isSpecMode() && _useSpecMode);
    k.sendEvent(currentText());
    if (upperLetter && _switchCapsLock && !k.isCapsLock()) {
        k.shiftMode = false;
        k.shiftKey->value(0);
        k.updateBtnText();
        k.lastType = Shift;
    }
}

void VirtualKeyboardButton::repeatTimeout(void* data)
{
    auto* key = static_cast<VirtualKeyboardButton*>(data);
    Fl::repeat_timeout(repeatInterval, &VirtualKeyboardButton::repeatTimeout, key);
    mCallback(key, nullptr);
    damage_viewport();
}

int VirtualKeyboardButton::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        value(1);
        // The key acts on the press; the callback may close the keyboard
        // and so this key: nothing is touched after it.
        if (type == Backspace)
            Fl::add_timeout(repeatDelay, &VirtualKeyboardButton::repeatTimeout, this);
        do_callback(this, nullptr);
        return 1;
    case FL_RELEASE:
        Fl::remove_timeout(&VirtualKeyboardButton::repeatTimeout, this);
        if (type != Shift && type != Spec && type != Extension)
            value(0);
        redraw();
        return 1;
    case FL_FOCUS:
        return 0;
    default:
        return Button::handle(event);
    }
}

void VirtualKeyboardButton::drawFace()
{
    const int side = std::min(w(), h());
    const int inset = std::max(1, int(side * 0.15));
    const Fl_Color grey = 0x80808000u;
    switch (type) {
    case Shift:
        draw_arrow_icon(x(), y(), w(), h(), window->isCapsLock() ? 5 : 3, side / 3, true, 56, false);
        break;
    case Backspace:
        draw_arrow_icon(x(), y(), w(), h(), 1, side / 3, true, grey, false);
        break;
    case Language:
        fl_color(grey);
        fl_circle(x() + w() / 2.0, y() + h() / 2.0, side * 0.15);
        break;
    case Space:
        fl_color(50);
        fl_rectf(x() + inset, y() + inset, w() - 2 * inset, h() - 2 * inset);
        break;
    case Enter:
        draw_arrow_icon(x(), y(), w(), h(), 1, side / 3, true, grey, false);
        break;
    case Close: {
        const int c = std::max(3, fl_height() - 2 * fl_descent() - 3);
        if (hover) {
            fl_color(0xE8112300u);
            fl_rectf(x(), y(), w(), h());
        }
        fl_color(hover ? Fl_Color(255) : labelcolor());
        const int cx = x() + (w() - c) / 2;
        const int cy = y() + (h() - c) / 2;
        fl_line(cx, cy, cx + c, cy + c);
        fl_line(cx, cy + c, cx + c, cy);
        break;
    }
    case Extension:
        fl_color(56);
        fl_circle(x() + w() / 2.0, y() + h() / 2.0, side * 0.15);
        fl_line(x() + w() / 2, y() + h() / 2 - 3, x() + w() / 2, y() + h() / 2 + 3);
        fl_line(x() + w() / 2 - 3, y() + h() / 2, x() + w() / 2 + 3, y() + h() / 2);
        break;
    default:
        break;
    }
}

void VirtualKeyboardButton::draw()
{
    if (type == Char && extType == Inactive && window->isExtensionMode()) {
        const int inset = std::max(1, int(std::min(w(), h()) * 0.15));
        fl_color(54);
        fl_rectf(x() + inset, y() + inset, w() - 2 * inset, h() - 2 * inset);
        return;
    }
    if (type == Char && (extType == Copy || extType == Paste) && window->isExtensionMode()) {
        const char* saved = label();
        label("");
        Button::draw();
        label(saved);
        fl_color(0x80808000u);
        const int s = std::min(w(), h()) / 3;
        fl_rect(x() + (w() - s) / 2, y() + (h() - s) / 2, s, s);
        return;
    }
    Button::draw();
    drawFace();
}

// ---------------------------------------------------------------------------
// The window

VirtualKeyboardWindow::VirtualKeyboardWindow(Fl_Widget* target)
    : Window(adt::LongString("Клавиатура"), 0xe), _target(target)
{
    mainGroup = new Group(this, ws320x240);
    for (int r = 0; r < 5; ++r)
        rows[r] = new Group(mainGroup, ws320x240);
    for (int r = 0; r < 4; ++r) {
        auto* lead = new Group(rows[r], ws10x10);
        leading[r] = lead;
    }
    const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (int i = 0; i < 10; ++i) {
        auto* k = new VirtualKeyboardButton(this, digits[i], digits[i], digits[i], digits[i], digits[i]);
        k->useSecondMode(false);
        k->useSpecMode(false);
        k->setExtType(i == 0 ? VirtualKeyboardButton::Copy
                      : i == 1 ? VirtualKeyboardButton::Paste
                               : VirtualKeyboardButton::Inactive);
        chars[i] = k;
        rows[0]->add(*k);
    }
    closeKey = new VirtualKeyboardButton(this, VirtualKeyboardButton::Close);
    rows[0]->add(*closeKey);
    for (int i = 0; i < 31; ++i) {
        const CharKey& c = letterKeys[i];
        auto* k = new VirtualKeyboardButton(this, c.latinLower, c.cyrillicLower, c.latinUpper, c.cyrillicUpper, c.symbol);
        chars[10 + i] = k;
        const int row = i < 11 ? 1 : i < 22 ? 2 : 3;
        if (row == 3 && i == 22) {
            shiftKey = new VirtualKeyboardButton(this, VirtualKeyboardButton::Shift);
            rows[3]->add(*shiftKey);
        }
        rows[row]->add(*k);
    }
    backspaceKey = new VirtualKeyboardButton(this, VirtualKeyboardButton::Backspace);
    rows[3]->add(*backspaceKey);
    extensionKey = new VirtualKeyboardButton(this, VirtualKeyboardButton::Extension);
    specKey = new VirtualKeyboardButton(this, VirtualKeyboardButton::Spec);
    languageKey = new VirtualKeyboardButton(this, VirtualKeyboardButton::Language);
    spaceKey = new VirtualKeyboardButton(this, VirtualKeyboardButton::Space);
    enterKey = new VirtualKeyboardButton(this, VirtualKeyboardButton::Enter);
    for (int i = 0; i < 2; ++i) {
        const char* t = i == 0 ? "," : ".";
        auto* k = new VirtualKeyboardButton(this, t, t, t, t, t);
        k->useSecondMode(false);
        k->useSpecMode(false);
        k->switchCapsLock(false);
        chars[41 + i] = k;
    }
    for (Fl_Widget* k : {static_cast<Fl_Widget*>(extensionKey), static_cast<Fl_Widget*>(specKey),
                         static_cast<Fl_Widget*>(languageKey), static_cast<Fl_Widget*>(chars[41]),
                         static_cast<Fl_Widget*>(spaceKey), static_cast<Fl_Widget*>(chars[42]),
                         static_cast<Fl_Widget*>(enterKey)})
        rows[4]->add(*k);

    secondMode = _storeSecondMode;
    shiftMode = _storeShiftMode;
    specMode = _storeSpecMode;
    extensionMode = _storeExtensionMode;
    capsLock = shiftMode && _storeCapsLockMode;
    pushedLooks();
    updateBtnText();
    updateBtnNoWord();
    minW = 185;
    minH = 125;
    if (!fl_mobile)
        resize(x(), y(), _storeWidthWnd, _storeHeightWnd);
    showModal(this, &VirtualKeyboardWindow::freeCallback);
}

VirtualKeyboardWindow::~VirtualKeyboardWindow()
{
    Fl::remove_timeout(&VirtualKeyboardWindow::closeWindowTimeout, this);
    _storeSecondMode = secondMode;
    _storeShiftMode = shiftMode;
    _storeSpecMode = specMode;
    _storeExtensionMode = extensionMode;
    _storeCapsLockMode = shiftMode && capsLock;
    if (!fl_mobile && _storeSizes) {
        _storeWidthWnd = w();
        _storeHeightWnd = h();
    }
}

bool VirtualKeyboardWindow::targetFocused() const
{
    return _target && Fl::focus() == _target;
}

void VirtualKeyboardWindow::pushedLooks()
{
    shiftKey->value(shiftMode ? 1 : 0);
    specKey->value(specMode ? 1 : 0);
    extensionKey->value(extensionMode ? 1 : 0);
}

VirtualKeyboardButton* VirtualKeyboardWindow::secondOnly(int n) const
{
    static constexpr int index[] = {20, 30, 31, 32, 40};
    return chars[index[n]];
}

void VirtualKeyboardWindow::updateBtnText()
{
    for (VirtualKeyboardButton* k : chars)
        k->updateText();
    for (VirtualKeyboardButton* k :
         {shiftKey, backspaceKey, specKey, languageKey, spaceKey, enterKey, closeKey, extensionKey})
        k->updateText();
    redraw();
}

void VirtualKeyboardWindow::updateBtnNoWord()
{
    const bool on = secondMode || specMode;
    for (int n = 0; n < 3; ++n) {
        if (on)
            secondOnly(n)->show();
        else
            secondOnly(n)->hide();
    }
    for (int n = 3; n < 5; ++n) {
        if (on)
            secondOnly(n)->activate();
        else
            secondOnly(n)->deactivate();
    }
}

void VirtualKeyboardWindow::sendEvent(adt::LongString text)
{
    if (!targetFocused())
        return;
    Fl::e_state = (Fl::e_state & 0xff000000) | (shiftMode ? FL_SHIFT : 0);
    _cacheRSym = text;
    Fl::e_text = const_cast<char*>(_cacheRSym.c_str() ? _cacheRSym.c_str() : "");
    Fl::e_length = int(_cacheRSym.Length());
    _target->handle(FL_KEYBOARD);
}

void VirtualKeyboardWindow::sendEvent(VirtualKeyboardButton::BtnType type, bool)
{
    using B = VirtualKeyboardButton;
    switch (type) {
    case B::Shift:
        if (lastType == B::Shift) {
            if (!shiftMode) {
                shiftMode = true;
                capsLock = false;
            } else if (!capsLock) {
                capsLock = true;
            } else {
                shiftMode = false;
                capsLock = false;
            }
        } else {
            shiftMode = !shiftMode;
            capsLock = false;
        }
        pushedLooks();
        updateBtnText();
        break;
    case B::Backspace:
    case B::Enter:
        if (targetFocused()) {
            static char empty[] = "";
            Fl::e_text = empty;
            Fl::e_length = 0;
            Fl::e_keysym = Fl::e_original_keysym = type == B::Backspace ? keyBackSpace : keyEnter;
            if (!_target->handle(FL_KEYBOARD) && type == B::Enter) {
                // A dialog's default button answers Enter from the window.
                Fl_Widget* saved = Fl::belowmouse();
                Fl::belowmouse(_target);
                if (Fl_Window* top = _target->top_window())
                    Fl::handle(FL_KEYBOARD, top);
                Fl::belowmouse(saved);
            }
        }
        break;
    case B::Space:
        sendEvent(adt::LongString(" "));
        break;
    case B::Spec:
        specMode = !specMode;
        pushedLooks();
        updateBtnText();
        relayout(LAYOUT_W | LAYOUT_H);
        break;
    case B::Language:
        secondMode = !secondMode;
        updateBtnText();
        relayout(LAYOUT_W | LAYOUT_H);
        break;
    case B::Extension:
        extensionMode = !extensionMode;
        pushedLooks();
        redraw();
        break;
    case B::Close:
        if (_state & ShownModal) {
            modalResult(2);
            return;
        }
        closeLater();
        return;
    default:
        break;
    }
    lastType = type;
}

void VirtualKeyboardWindow::copyImpl()
{
    if (!targetFocused())
        return;
    auto* c = dynamic_cast<ICopyable*>(_target);
    if (!c)
        return;
    if (!c->onlyTextFormat())
        c->copyAllFormats();
    if (c->canCopyText()) {
        adt::LongString text = c->copyingText();
        core::globalClipboard.copy(text.c_str() ? text.c_str() : "", size_t(text.Length()));
    }
}

void VirtualKeyboardWindow::callbackPasteText(adt::LongString text)
{
    if (!targetFocused())
        return;
    core::clipboardLocalPasteClear();
    core::removeIncorrectChars(text);
    core::globalClipboard.clearWasmAdapted(false);
    core::globalClipboard.writeWasmAdapted(text.c_str() ? text.c_str() : "", size_t(text.Length()));
    _target->handle(pasteEvent);
}

void VirtualKeyboardWindow::pasteImpl()
{
    if (core::globalClipboard.hasText() && targetFocused())
        _target->handle(pasteEvent);
}

double VirtualKeyboardWindow::shareOf(const VirtualKeyboardButton* key) const
{
    using B = VirtualKeyboardButton;
    switch (key->type) {
    case B::Shift:
        return shiftShare;
    case B::Backspace:
        return backspaceShare;
    case B::Spec:
        return specShare;
    case B::Language:
        return languageShare;
    case B::Enter:
        return enterShare;
    case B::Extension:
        return extensionShare;
    case B::Space:
        return 1 - enterShare - specShare - languageShare;
    default:
        return charShare;
    }
}

void VirtualKeyboardWindow::findFontSizeLocal(VirtualKeyboardButton* key, int& size)
{
    if (size < 9)
        return;
    auto tooBig = [&](const char* text) {
        fl_font(key->labelfont(), size);
        return fl_width(text ? text : "") >= key->w() - 2 || fl_height() >= key->h() - 2;
    };
    auto shrink = [&](const char* text) {
        while (size >= 9 && tooBig(text))
            size -= size > 59 ? 5 : size < 30 ? 1 : 3;
    };
    if (key->type != VirtualKeyboardButton::Char) {
        shrink(key->label());
    } else {
        shrink(key->latinLower.c_str());
        shrink(key->latinUpper.c_str());
        if (key->_useSecondMode) {
            shrink(key->cyrillicLower.c_str());
            shrink(key->cyrillicUpper.c_str());
        }
        if (key->_useSpecMode)
            shrink(key->symbol.c_str());
    }
    if (size <= 7)
        size = 8;
}

void VirtualKeyboardWindow::findFontSizeBtn(Group& row, int& size)
{
    for (int i = 0; i < row.children(); ++i)
        if (auto* k = dynamic_cast<VirtualKeyboardButton*>(row.child(i)))
            findFontSizeLocal(k, size);
}

void VirtualKeyboardWindow::updateFontSizeBtn(Group& row, int size)
{
    for (int i = 0; i < row.children(); ++i)
        if (auto* k = dynamic_cast<VirtualKeyboardButton*>(row.child(i)))
            k->labelsize(size);
}

void VirtualKeyboardWindow::layout()
{
    const uchar reasons = layoutFlags;
    _storeSizes = reasons && !(reasons & ~(LAYOUT_W | LAYOUT_H));
    if (reasons & (LAYOUT_W | LAYOUT_H | LAYOUT_SELF)) {
        const int rowW = w() - client_dw();
        const int rest = h() - client_dh() - 5 * gap;
        const int rowH = int(rest * rowShare);
        if (rowW > 0 && rest > 0 && rowH > 0) {
            const int cx = x() + client_dx();
            const int cy = y() + client_dy();
            mainGroup->resize(cx, cy, rowW, h() - client_dh());
            for (int r = 0; r < 5; ++r)
                rows[r]->resize(cx, cy + r * (rowH + gap), rowW, rowH);
            updateBtnNoWord();
            for (int r = 0; r < 5; ++r) {
                Group& row = *rows[r];
                int sum = 0;
                for (int i = 0; i < row.children(); ++i)
                    if (auto* k = dynamic_cast<VirtualKeyboardButton*>(row.child(i))) {
                        k->size(int(shareOf(k) * rowW), rowH);
                        if (k->visible())
                            sum += k->w();
                    }
                const int ry = row.y();
                if (r < 4) {
                    const int lead = sum > 0 ? (rowW - sum) / 2 : 0;
                    leading[r]->resize(cx, ry, lead, rowH);
                    int xx = cx + lead;
                    for (int i = 0; i < row.children(); ++i) {
                        Fl_Widget* k = row.child(i);
                        if (k == leading[r] || k == closeKey || !k->visible())
                            continue;
                        k->position(xx, ry);
                        xx += k->w();
                    }
                    if (r == 0)
                        closeKey->position(cx + rowW - closeKey->w(), ry);
                } else {
                    int xx = cx;
                    for (Fl_Widget* k : {static_cast<Fl_Widget*>(extensionKey), static_cast<Fl_Widget*>(specKey),
                                         static_cast<Fl_Widget*>(languageKey), static_cast<Fl_Widget*>(chars[41])}) {
                        k->position(xx, ry);
                        xx += k->w();
                    }
                    int right = cx + rowW - enterKey->w();
                    enterKey->position(right, ry);
                    right -= chars[42]->w();
                    chars[42]->position(right, ry);
                    spaceKey->resize(xx, ry, std::max(0, right - xx), rowH);
                }
            }
            int size = 100;
            for (VirtualKeyboardButton* k : {enterKey, extensionKey, specKey, languageKey, spaceKey})
                findFontSizeLocal(k, size);
            for (int r = 0; r < 4; ++r)
                findFontSizeBtn(*rows[r], size);
            for (int r = 0; r < 5; ++r)
                updateFontSizeBtn(*rows[r], size);
        }
    }
    Window::layout();
}

void VirtualKeyboardWindow::draw()
{
    if (!targetFocused()) {
        closeLater();
        return;
    }
    Window::draw();
}

int VirtualKeyboardWindow::handle(int event)
{
    if (event == FL_FOCUS)
        return 0;
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && Fl::event_key() == keyEscape) {
        closeLater();
        return 1;
    }
    return Window::handle(event);
}

bool VirtualKeyboardWindow::skipModalModeEvent(int event)
{
    if (pointInside(this, Fl::event_x(), Fl::event_y()))
        return false;
    if (event == FL_KEYBOARD || event == FL_SHORTCUT)
        return false;
    if (event == FL_PUSH) {
        if (_target && _target->visible_r() && pointInside(_target, Fl::event_x(), Fl::event_y()))
            return true;
        closeLater();
        return true;
    }
    return true;
}

void VirtualKeyboardWindow::closeLater()
{
    hide();
    Fl::remove_timeout(&VirtualKeyboardWindow::closeWindowTimeout, this);
    Fl::add_timeout(0, &VirtualKeyboardWindow::closeWindowTimeout, this);
}

void VirtualKeyboardWindow::closeWindowTimeout(void* data)
{
    auto* self = static_cast<VirtualKeyboardWindow*>(data);
    if (modal_window() == self) {
        self->modalResult(2);
        return;
    }
    if (_curWnd.get() == self)
        _curWnd.Free();
}

void VirtualKeyboardWindow::freeCallback(core::Signal& s)
{
    auto* self = dynamic_cast<VirtualKeyboardWindow*>(s.receiver);
    if (_curWnd.get() == self) {
        _curWnd.Free();
    } else {
        // Not the keyboard of record: its owner is this callback alone.
        delete self;
    }
}

// ---------------------------------------------------------------------------
// Opening

namespace {

bool useKeyboard()
{
    return useVirtualKeyroard;
}

void openKeyboard(Fl_Widget* target, int, int y)
{
    if (VirtualKeyboardWindow* k = _curWnd.get()) {
        Fl::remove_timeout(&VirtualKeyboardWindow::closeWindowTimeout, k);
        if (k->target() == target) {
            if (!k->visible())
                k->showModal(k, &VirtualKeyboardWindow::freeCallback);
            return;
        }
        _curWnd.Free();
    }
    auto* k = new VirtualKeyboardWindow(target);
    _curWnd = k;
    const int vw = viewport_w();
    const int vh = viewport_h();
    int W = k->w();
    int H = k->h();
    int left;
    if (fl_mobile) {
        W = vw;
        H = W / 2;
        if (H > float(vh) / 2.6f) {
            H = int(float(vh) / 2.6f);
            W = 2 * H;
            left = vw - W - 5;
        } else {
            left = (vw - W) / 2;
        }
    } else {
        left = (vw - W) / 2;
    }
    int top = y + H > vh ? y - H - 20 : vh - H - 20;
    if (top < 0)
        top = 20;
    k->position(left, top);
    if (left + W > vw)
        W = vw - left;
    if (W != k->w() || H != k->h())
        k->size(W, H);
}

const InputServices keyboardServices = [] {
    InputServices s;
    s.useVirtualKeyboard = &useKeyboard;
    s.virtualKeyboardForm = &openKeyboard;
    return s;
}();

} // namespace

void installVirtualKeyboard()
{
    installInputServices(&keyboardServices);
}

void virtualKeyboardResetForTests()
{
    _curWnd.Free();
    _cacheRSym.Clear();
    useVirtualKeyroard = false;
    _storeSecondMode = _storeShiftMode = _storeCapsLockMode = _storeSpecMode = _storeExtensionMode = false;
    _storeWidthWnd = 360;
    _storeHeightWnd = 240;
    _storeSizes = false;
    installInputServices(nullptr);
}

} // namespace gui
