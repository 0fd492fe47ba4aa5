#include "thinclient/gui/menus/gui_menu.h"

#include <algorithm>
#include <cstring>

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/fl_utf8.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/gui_draw_helpers.h"
#include "thinclient/gui/widgets/gui_scrollable.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"

namespace gui {

namespace {

constexpr unsigned White = 0xFFFFFF00;
constexpr unsigned PressFill = 0xC1DCFC00;
constexpr unsigned RowFrame = 0x7F9DB900;
constexpr unsigned HoverFill = 0xDCEBFC00;
constexpr unsigned HoverInnerFrame = 0xDBEAFD00;
constexpr unsigned SeparatorGrey = 0x99999900;
// Rows keep this much of the viewport height free.
constexpr int ViewportReserve = 52;
constexpr int ScrollButtonH = 16;

// Labels of numbering type 1: the digits, then the Russian capitals and
// small letters without Ё, Й, Ъ, Ы and Ь.
const char* const letterLabels[] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "К", "Л", "М", "Н", "О", "П", "Р", "С", "Т", "У", "Ф", "Х",
    "Ц", "Ч", "Ш", "Щ", "Э", "Ю", "Я",
    "а", "б", "в", "г", "д", "е", "ж", "з", "и", "к", "л", "м", "н", "о", "п", "р", "с", "т", "у", "ф", "х",
    "ц", "ч", "ш", "щ", "э", "ю", "я",
};
constexpr int letterLabelCount = int(sizeof(letterLabels) / sizeof(letterLabels[0]));
static_assert(letterLabelCount == 65);

bool measured(const MenuItem& m)
{
    return !m.isSeparator() && m.visible();
}

MenuWindow* menuWindowOf(Fl_Widget* w)
{
    for (Fl_Widget* p = w ? w->parent() : nullptr; p; p = p->parent())
        if (auto* mw = dynamic_cast<MenuWindow*>(p))
            return mw;
    return nullptr;
}

} // namespace

// --- MenuGroup

MenuGroup::MenuGroup(MenuItem* items, Fl_Group* parent) : Group(parent, WidgetSize(0)), _items(items)
{
    box(FL_NO_BOX);
}

MenuGroup::~MenuGroup()
{
    removeHoverTimeout();
    for (core::Signal* s : {&_commandSignal, &_expandSignal, &_nextSignal, &_nextUndefinedSignal, &_prevSignal})
        s->cleanup();
}

void MenuGroup::removeHoverTimeout()
{
    Fl::remove_timeout(&MenuGroup::moveTimeout, this);
}

void MenuGroup::rowLabel(adt::LongString& out, const MenuItem& item, core::PopupNumerationType type, int n)
{
    out.Clear();
    if (type == core::NumerationNone) {
        out.Assign(item.caption);
        return;
    }
    adt::StringBuffer b;
    if (type == core::NumerationDigitsLetters) {
        if (n >= 1 && n <= letterLabelCount)
            b.Append(letterLabels[n - 1]).Append(". ");
    } else {
        b << n;
        b.Append(". ");
    }
    b.Append(item.caption ? item.caption : "");
    out.Assign(b.c_str());
}

int MenuGroup::windowInsetH() const
{
    const MenuWindow* w = dynamic_cast<const MenuWindow*>(parent());
    return w ? w->client_dh() : 0;
}

void MenuGroup::shortcutText(adt::LongString& out, const MenuItem& item) const
{
    adt::StringBuffer b;
    if (item.shortcut)
        b.Append(fl_shortcut_label(unsigned(item.shortcut)));
    if (item.shortcut2) {
        if (item.shortcut)
            b.Append(", ");
        b.Append(fl_shortcut_label(unsigned(item.shortcut2)));
    }
    out.Assign(b.c_str());
}

void MenuGroup::calculate()
{
    fl_font(labelfont(), labelsize());
    _checkX = 3;
    _imageSize = 16;
    _titleW = _stateW = _pictureExtraW = _itemCount = 0;
    const int cellLimit = 2 * viewport_w() / 3;
    bool imageColumn = !_checkImageOffset;
    bool arrowColumn = false;
    int n = 0;
    adt::LongString label;
    adt::LongString state;
    for (MenuItem* m = _items; m && !m->is_end(); ++m) {
        ++_itemCount;
        if (!measured(*m))
            continue;
        if (m->image || m->checked())
            imageColumn = true;
        ++n;
        rowLabel(label, *m, _numerationType, n);
        int titleW = int(fl_width(label.c_str())) + dw();
        if (m->submenu)
            titleW += 16;
        _titleW = std::max(_titleW, std::min(titleW, cellLimit));
        shortcutText(state, *m);
        if (state.Length())
            _stateW = std::max(_stateW, std::min(int(fl_width(state.c_str())), cellLimit));
        if (m->picture && m->picture->w() > 0) {
            const int scale = std::max(1, fl_pixel_width);
            _pictureExtraW = m->picture->w() / scale - _stateW - _titleW - _imageW - 8;
            if (_itemH)
                _itemH = (m->picture->h() + 3) / scale;
        }
        if (m->submenu)
            arrowColumn = true;
    }
    _imageW = imageColumn ? (_largeButtons ? 32 : 24) : 0;
    _arrowW = arrowColumn ? (_largeButtons ? 14 : 12) : 0;
    if (_itemH == 0)
        _itemH = std::max(_imageSize + 7, fl_height() + (_largeButtons ? 15 : 7));
    _itemsH = _visibleCount = 0;
    const int limit = viewport_h() - ViewportReserve - windowInsetH();
    for (MenuItem* m = _items; m && !m->is_end(); ++m) {
        if (!m->visible())
            continue;
        _itemsH += rowH(*m);
        if (_itemsH < limit)
            ++_visibleCount;
    }
    resize(x(), y(), _titleW + _imageW + 8 + _stateW + _pictureExtraW, _itemsH + client_dh());
}

void MenuGroup::layout()
{
    if (!calculated()) {
        calculate();
        if (_itemsH < viewport_h() - windowInsetH() - ViewportReserve) {
            _topItem = 0;
            _visibleCount = _itemCount;
        }
    }
    if (_selectFirstItem && _itemCount > 0 && _currentItem < 0 && _items[0].selectable())
        _currentItem = 0;
    Group::layout();
}

void MenuGroup::itemRect(int index, int& X, int& Y, int& W, int& H)
{
    if (!(_topItem <= index && index < _topItem + _visibleCount))
        adt::assertFailHook("_topItem <= index && index < (_topItem + _visibleCount)", __FILE__, __LINE__,
                            __func__);
    int cx, cy, cw, ch;
    client_rect(cx, cy, cw, ch);
    int y = cy;
    for (int i = _topItem; i < index; ++i)
        if (_items[i].visible())
            y += rowH(_items[i]);
    X = cx;
    Y = y;
    W = cw;
    H = _items[index].visible() ? rowH(_items[index]) : 0;
}

int MenuGroup::mouseToItemIndex(int mx, int my)
{
    int cx, cy, cw, ch;
    client_rect(cx, cy, cw, ch);
    if (mx < cx || mx >= cx + cw || my < cy)
        return -1;
    int y = cy;
    const int last = getMaxItemCount();
    for (int i = _topItem; i < last; ++i) {
        if (!_items[i].visible())
            continue;
        const int h = rowH(_items[i]);
        if (my < y + h)
            return i;
        y += h;
    }
    return -1;
}

int MenuGroup::mouseToItemIndex()
{
    return mouseToItemIndex(Fl::event_x(), Fl::event_y());
}

void MenuGroup::draw()
{
    fl_color(White);
    fl_rectf(x(), y(), w(), h());
    fl_font(labelfont(), labelsize());
    int cx, cy, cw, ch;
    client_rect(cx, cy, cw, ch);
    int number = 0;
    for (int i = 0; i < _topItem && i < _itemCount; ++i)
        if (measured(_items[i]))
            ++number;
    const int right = cx + cw;
    const int fontH = fl_height();
    adt::LongString label;
    adt::LongString state;
    int y = cy;
    for (int i = _topItem; i < getMaxItemCount(); ++i) {
        const MenuItem& m = _items[i];
        if (m.is_end())
            break;
        if (!m.visible())
            continue;
        if (m.isSeparator()) {
            fl_color(SeparatorGrey);
            fl_xyline(cx, y + _itemH / 4, right - 1);
            y += _itemH / 2;
            continue;
        }
        ++number;
        if (i == _currentItem && m.selectable()) {
            if (_mouseEvent == FL_PUSH || _mouseEvent == FL_DRAG) {
                fl_color(PressFill);
                fl_rectf(cx, y, cw, _itemH);
                fl_color(RowFrame);
                fl_rect(cx, y, cw, _itemH);
            } else if (_mouseEvent == FL_RELEASE) {
                fl_color(fl_color_average(FL_BACKGROUND_COLOR, PressFill, 0.75f));
                fl_rectf(cx, y, cw, _itemH);
                fl_color(RowFrame);
                fl_rect(cx, y, cw, _itemH);
            } else {
                draw_selection_bg(HoverFill, cx, y, cw, _itemH);
                fl_color(RowFrame);
                fl_rect(cx - 1, y - 1, cw + 2, _itemH + 2);
                fl_color(HoverInnerFrame);
                fl_rect(cx, y, cw, _itemH);
            }
        }
        const int textTop = _largeButtons ? y + (_itemH - fontH) / 2 : y + (_itemH - 16) / 2;
        const int textH = _itemH - (_largeButtons ? 15 : 7);
        const bool disabled = !m.enabled();
        if (m.checked()) {
            const int side = _imageSize + 2 + (_largeButtons ? 10 : 0);
            const int bx = cx + _checkX - 1;
            const int by = y + (_itemH - side) / 2;
            fl_color(fl_color_average(FL_BACKGROUND_COLOR, PressFill, 0.66f));
            fl_rectf(bx, by, side, side);
            fl_color(RowFrame);
            fl_rect(bx, by, side, side);
        }
        if (m.image) {
            const int iy = y + (_itemH - (_largeButtons ? 24 : 16)) / 2;
            draw_image(m.image, _largeButtons ? 1 : 0, cx + _checkX, iy, disabled);
        } else if (m.checked()) {
            fl_color(FL_FOREGROUND_COLOR);
            if (_largeButtons)
                draw_check_glyph(cx + _checkX + 2, y + (_itemH - 24) / 2 + 2);
            else
                draw_check_glyph(cx + _checkX - 1, y + (_itemH - 16) / 2 - 2);
        }
        rowLabel(label, m, _numerationType, number);
        const int avail = _titleW - dw();
        if (int(fl_width(label.c_str())) > avail) {
            // Count the characters that fit, then cut with an ellipsis.
            const char* p = label.c_str();
            const char* end = p + label.Length();
            int fitting = 0;
            const char* q = p;
            while (q < end) {
                int len = 1;
                fl_utf8decode(q, end, &len);
                if (int(fl_width(p, int(q + len - p))) > avail)
                    break;
                q += len;
                ++fitting;
            }
            if (fitting > 3)
                truncateString(label, fitting - 3);
        }
        const Fl_Color textColour = disabled ? fl_inactive(labelcolor())
                                    : (m.flags & MENU_BLUE) ? Fl_Color(216)
                                                            : labelcolor();
        fl_color(textColour);
        fl_draw(label.c_str(), cx + _imageW, textTop, avail, textH, Fl_Align(FL_ALIGN_LEFT | FL_ALIGN_CLIP));
        if (m.shortcut || m.shortcut2) {
            shortcutText(state, m);
            fl_color(disabled ? fl_inactive(labelcolor()) : labelcolor());
            fl_draw(state.c_str(), right - _arrowW - _stateW, textTop, _stateW - 4, textH, FL_ALIGN_RIGHT);
        }
        if (m.submenu) {
            const int a = fontH - fl_descent() - (_largeButtons ? 0 : 4);
            draw_arrow_icon(right - _arrowW - 4, textTop + 3, a, a, 2, a - 2, true,
                            disabled ? 0x80808000u : 0x00000000u, false);
        }
        y += _itemH;
    }
}

void MenuGroup::fire(core::Signal& s, MenuItem* item)
{
    s.data = item;
    s.call(this);
}

void MenuGroup::act(int index)
{
    MenuItem* m = &_items[index];
    if (m->submenu)
        fire(_expandSignal, m);
    else
        fire(_commandSignal, m);
}

int MenuGroup::handle_mouse(int event, bool)
{
    _mouseEvent = (Fl::event_state() & FL_BUTTON1) ? event : 0;
    const bool rightHeld = (Fl::event_state() & FL_BUTTON3) != 0;
    const bool allFit = !(_visibleCount > 0 && _visibleCount < _itemCount);
    switch (event) {
    case FL_PUSH:
        _currentItem = mouseToItemIndex();
        if (Fl::event_button() == FL_RIGHT_MOUSE && Fl::event_inside(this)) {
            handle_scroll(event);
        } else {
            removeHoverTimeout();
            if (_currentItem >= 0 && _items[_currentItem].selectable())
                fire(_expandSignal, &_items[_currentItem]);
        }
        damage_viewport();
        return 1;
    case FL_RELEASE: {
        _currentItem = mouseToItemIndex();
        const bool endedDrag = _dragScroll;
        handle_scroll(event);
        if (!endedDrag && !(rightHeld && !allFit)) {
            removeHoverTimeout();
            if (_currentItem >= 0 && _currentItem < _itemCount && _items[_currentItem].selectable())
                act(_currentItem);
        }
        damage_viewport();
        return 1;
    }
    case FL_MOVE: {
        if (_keyFrame == core::globalFrameNo)
            return 0;
        const int index = mouseToItemIndex();
        if (index != _currentItem && index >= 0 && measured(_items[index])) {
            tooltip(_items[index].tooltip);
            Fl_Tooltip::exit(this);
            Fl_Tooltip::enter(this);
        }
        [[fallthrough]];
    }
    case FL_DRAG: {
        const int previous = _currentItem;
        _currentItem = mouseToItemIndex();
        if (_dragScroll && handle_scroll(event))
            return 1;
        if (_currentItem < 0 || !_items[_currentItem].selectable())
            removeHoverTimeout();
        else if (_currentItem != previous) {
            removeHoverTimeout();
            Fl::add_timeout(0.2, &MenuGroup::moveTimeout, this);
        }
        damage_viewport();
        return 1;
    }
    default:
        return 0;
    }
}

void MenuGroup::moveTimeout(void* data)
{
    auto* self = static_cast<MenuGroup*>(data);
    const int index = self->mouseToItemIndex();
    if (index >= 0 && index == self->_currentItem && self->_items[index].selectable())
        self->fire(self->_expandSignal, &self->_items[index]);
}

int MenuGroup::handle_scroll(int event)
{
    const bool allFit = !(_visibleCount > 0 && _visibleCount < _itemCount);
    if (allFit) {
        if ((event == FL_DRAG || event == FL_RELEASE) && (Fl::event_state() & FL_BUTTON3))
            return handleParentScrollable(*this, event);
        return 0;
    }
    switch (event) {
    case FL_PUSH:
        if (Fl::event_button() == FL_RIGHT_MOUSE && Fl::event_inside(this)) {
            _dragScroll = true;
            _dragTop = _topItem;
            _dragY = Fl::event_y();
            return 1;
        }
        return 0;
    case FL_DRAG: {
        if (!_dragScroll || !(Fl::event_state() & FL_BUTTON3))
            return 0;
        const int span = std::max(1, h() - client_dh());
        int top = (_dragY - Fl::event_y()) * _visibleCount / span + _dragTop;
        top = std::clamp(top, 0, _itemCount - _visibleCount);
        if (top == _topItem)
            return handleParentScrollable(*this, event);
        _topItem = top;
        syncScrollButtons();
        damage_viewport();
        return 1;
    }
    case FL_RELEASE:
    case FL_UNFOCUS:
        if (_dragScroll) {
            _dragScroll = false;
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

int MenuGroup::handle_key_down()
{
    _keyFrame = core::globalFrameNo;
    removeHoverTimeout();
    const int key = Fl::event_key();
    const bool arrow = key == FL_Up || key == FL_Down || key == FL_Left || key == FL_Right;
    if (arrow && !is_modifier_key(false, false, false))
        return 1;
    auto keyReachable = [this](int i) { return _items[i].selectable(); };
    switch (key) {
    case FL_Enter:
    case FL_KP_Enter:
        if (_currentItem >= 0 && _currentItem < _itemCount && _items[_currentItem].selectable())
            act(_currentItem);
        return 1;
    case FL_Up: {
        int i = _currentItem - 1;
        while (i >= 0 && !keyReachable(i))
            --i;
        if (i < 0 || _currentItem < 0)
            return 1;
        _currentItem = i;
        if (i < _topItem || i >= _topItem + _visibleCount)
            _topItem = i;
        syncScrollButtons();
        fire(_expandSignal, &_items[i]);
        damage_viewport();
        return 1;
    }
    case FL_Down: {
        int i = _currentItem < 0 ? 0 : _currentItem + 1;
        while (i < _itemCount && !keyReachable(i))
            ++i;
        if (i >= _itemCount)
            return 1;
        _currentItem = i;
        if (i < _topItem)
            _topItem = i;
        if (i >= _topItem + _visibleCount && _visibleCount < _itemCount)
            _topItem = std::max(0, i - _visibleCount + 1);
        syncScrollButtons();
        fire(_expandSignal, &_items[i]);
        damage_viewport();
        return 1;
    }
    case FL_Right:
        if (_currentItem >= 0 && _currentItem < _itemCount && _items[_currentItem].selectable())
            _nextSignal.call(this);
        else
            _nextUndefinedSignal.call(this);
        return 1;
    case FL_Left:
        _prevSignal.call(this);
        return 1;
    default:
        return 0;
    }
}

int MenuGroup::handle_text()
{
    if (Fl::event_length() == 0 || Fl::event_state() & (FL_ALT | FL_CTRL | FL_META))
        return 0;
    if (_numerationType == core::NumerationNone)
        return 1;
    const char* typed = Fl::event_text();
    const size_t typedLen = size_t(Fl::event_length());
    adt::LongString label;
    int n = 0;
    for (int i = 0; i < _itemCount; ++i) {
        const MenuItem& m = _items[i];
        if (!measured(m))
            continue;
        ++n;
        if (!m.enabled())
            continue;
        rowLabel(label, m, _numerationType, n);
        if (size_t(label.Length()) >= typedLen && std::memcmp(label.c_str(), typed, typedLen) == 0) {
            _currentItem = i;
            damage_viewport();
            act(i);
            return 1;
        }
    }
    return 1;
}

int MenuGroup::handle_shortcut(MenuItem* items, int depth)
{
    for (MenuItem* m = items; m && !m->is_end(); ++m) {
        if (!m->selectable() || m->submenu)
            continue;
        if ((m->shortcut && Fl::test_shortcut(unsigned(m->shortcut))) ||
            (m->shortcut2 && Fl::test_shortcut(unsigned(m->shortcut2)))) {
            fire(_commandSignal, m);
            return 1;
        }
    }
    for (MenuItem* m = items; m && !m->is_end(); ++m)
        if (m->selectable() && m->submenu && handle_shortcut(m->submenu, depth + 1))
            return 1;
    return 0;
}

int MenuGroup::handle(int event)
{
    switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_DRAG:
    case FL_MOVE:
        return handle_mouse(event, Fl::event_inside(this) != 0);
    case FL_ENTER:
    case FL_FOCUS:
        return 1;
    case FL_LEAVE:
        removeHoverTimeout();
        return 1;
    case FL_KEYBOARD:
        return handle_key_down();
    default:
        if (handle_scroll(event))
            return 1;
        return Group::handle(event);
    }
}

void MenuGroup::syncScrollButtons()
{
    MenuWindow* w = dynamic_cast<MenuWindow*>(parent());
    if (!w || !w->scrollUpButton().visible())
        return;
    if (_topItem == 0)
        w->changeScrollButtonsState(MenuScrollButton::Top);
    else if (_topItem + _visibleCount >= _itemCount)
        w->changeScrollButtonsState(MenuScrollButton::Bottom);
    else
        w->changeScrollButtonsState(MenuScrollButton::Middle);
}

void MenuGroup::scrollDown()
{
    if (_topItem + _visibleCount < _itemCount)
        ++_topItem;
    syncScrollButtons();
    damage_viewport();
}

void MenuGroup::scrollUp()
{
    _topItem = std::min(_topItem - 1, _itemCount - 1);
    if (_topItem < 0)
        _topItem = 0;
    while (_topItem > 0 && !_items[_topItem].visible())
        --_topItem;
    syncScrollButtons();
    damage_viewport();
}

// --- MenuScrollButton

MenuScrollButton::MenuScrollButton(ScrollKind kind) : Button(nullptr, 0), _scrollKind(kind) {}

MenuScrollButton::~MenuScrollButton()
{
    Fl::remove_timeout(&MenuScrollButton::repeatTimeout, this);
}

void MenuScrollButton::step()
{
    MenuWindow* w = menuWindowOf(this);
    if (!w)
        return;
    if (_scrollKind == Down)
        w->scrollDown();
    else
        w->scrollUp();
}

void MenuScrollButton::repeatTimeout(void* data)
{
    auto* self = static_cast<MenuScrollButton*>(data);
    self->step();
    if (self->_repeat)
        Fl::repeat_timeout(0.05, &MenuScrollButton::repeatTimeout, self);
}

int MenuScrollButton::handle(int event)
{
    Fl::remove_timeout(&MenuScrollButton::repeatTimeout, this);
    switch (event) {
    case FL_PUSH:
        if (Fl::event_button() != FL_LEFT_MOUSE || !active())
            return 0;
        _repeat = true;
        Fl::add_timeout(0.05, &MenuScrollButton::repeatTimeout, this);
        return 1;
    case FL_RELEASE:
        _repeat = false;
        return 1;
    case FL_FOCUS:
        return 0;
    default:
        return Button::handle(event);
    }
}

void MenuScrollButton::draw()
{
    fl_color(_repeat ? fl_color_average(FL_BLACK, color(), 0.19f) : Fl_Color(White));
    fl_rectf(x(), y(), w(), h());
    fl_color(active() ? Fl_Color(FL_BLACK) : fl_inactive(FL_BLACK));
    const int cx = x() + (w() - 5) / 2;
    static const int widths[] = {5, 3, 1};
    for (int row = 0; row < 3; ++row) {
        const int width = _scrollKind == Down ? widths[row] : widths[2 - row];
        const int left = cx + (5 - width) / 2;
        fl_xyline(left, y() + 6 + row, left + width - 1);
    }
}

// --- MenuWindow

// The items and the large-buttons option go to the group, which the
// concrete window makes.
MenuWindow::MenuWindow(MenuItem*, MenuItem* parentItem, MenuWindow* parent, core::PopupAlignment alignment, bool)
    : Window(adt::LongString(""), 0x60A | (alignment == core::PopupAlignRight ? 0x1000u : 0u)),
      _parent(parent),
      _root(parent ? parent->_root : this),
      _scrollUp(MenuScrollButton::Up),
      _scrollDown(MenuScrollButton::Down),
      _parentItem(parentItem),
      _level(parent ? parent->_level + 1 : 0)
{
    *this << _scrollUp << _scrollDown;
    _scrollUp.deactivate();
    _scrollUp.hide();
    _scrollDown.hide();
}

MenuWindow::~MenuWindow()
{
    if (visible())
        hide();
    _next.Free();
}

void MenuWindow::font(int f)
{
    labelfont(Fl_Font(f));
    group().labelfont(Fl_Font(f));
}

void MenuWindow::fontSize(int s)
{
    labelsize(Fl_Fontsize(s));
    group().labelsize(Fl_Fontsize(s));
}

void MenuWindow::fontColor(unsigned c)
{
    labelcolor(Fl_Color(c));
    group().labelcolor(Fl_Color(c));
}

MenuWindow* MenuWindow::createMenuWindow(MenuItem* items, MenuItem* parentItem, MenuWindow* parent,
                                         core::PopupAlignment alignment, bool largeButtons)
{
    auto* w = new DefaultMenuWindow(items, parentItem, parent, alignment, largeButtons);
    adt::SharedPtr<WindowStyle> s = _style;
    w->style(s);
    return w;
}

void MenuWindow::setMenuCallback(core::CallbackReceiver* receiver, void (*handler)(core::Signal&))
{
    group()._commandSignal.attach(receiver, handler);
}

void MenuWindow::collapseEx()
{
    group()._keyFrame = core::globalFrameNo;
    group().take_focus();
    _next.Free();
}

void MenuWindow::changeScrollButtonsState(MenuScrollButton::State state)
{
    if (state == MenuScrollButton::Bottom)
        _scrollDown.deactivate();
    else
        _scrollDown.activate();
    if (state == MenuScrollButton::Top)
        _scrollUp.deactivate();
    else
        _scrollUp.activate();
}

void MenuWindow::calc_size(int& W, int& H)
{
    MenuGroup& g = group();
    g.calculate();
    int gh = g.h();
    int extra = 0;
    if (gh > viewport_h() - 20) {
        _scrollUp.show();
        _scrollDown.show();
        gh = viewport_h() - 52 - client_dh();
        g.size(g.w(), gh);
        extra = 2 * ScrollButtonH;
    } else {
        // All rows fit.
        g._topItem = 0;
        g._visibleCount = g._itemCount;
    }
    W = g.w() + client_dw();
    H = gh + extra + client_dh();
}

void MenuWindow::placeChildren()
{
    MenuGroup& g = group();
    int cx, cy, cw, ch;
    client_rect(cx, cy, cw, ch);
    if (_scrollUp.visible()) {
        _scrollUp.resize(cx, cy, g.w(), ScrollButtonH);
        g.resize(cx, cy + ScrollButtonH, g.w(), g.h());
        _scrollDown.resize(cx, cy + ScrollButtonH + g.h(), g.w(), ScrollButtonH);
    } else {
        g.resize(cx, cy, g.w(), g.h());
    }
}

void MenuWindow::layout()
{
    if (!_sized) {
        _sized = true;
        set_calc_size();
        updateSize(x(), y(), w(), h());
    }
    group().layout();
    Window::layout();
    placeChildren();
    group().layout();
}

void MenuWindow::show()
{
    Window::show();
    if (_level == 0)
        group().take_focus();
}

int MenuWindow::handle(int event)
{
    if (event == FL_KEYBOARD) {
        MenuWindow* deepest = this;
        while (deepest->next())
            deepest = deepest->next();
        if (deepest->group().handle_text())
            return 1;
    } else if (event == FL_SHORTCUT) {
        MenuGroup& rootGroup = _root->group();
        if (rootGroup.handle_shortcut(rootGroup.getItems(), 0))
            return 1;
    }
    return Window::handle(event);
}

void MenuWindow::expand()
{
    MenuGroup& g = group();
    const int index = g.getCurrentItem();
    if (index < 0 || index >= g.getItemCount() || !g.getItems()[index].selectable()) {
        if (index < 0)
            collapseEx();
        return;
    }
    MenuItem* record = &g.getItems()[index];
    if (!record->submenu) {
        collapseEx();
        return;
    }
    if (_next.get()) {
        if (_next->parentItem() == record) {
            _next->collapseEx();
            return;
        }
        collapseEx();
    }
    MenuWindow* sub = createMenuWindow(record->submenu, record, this, core::PopupAlignLeft, g.largeButtons());
    sub->group()._checkImageOffset = g._checkImageOffset;
    sub->font(labelfont());
    sub->fontSize(labelsize());
    sub->fontColor(labelcolor());
    int rx = 0, ry = 0, rw = 0, rh = 0;
    if (index >= g.topItem() && index < g.topItem() + g.visibleCount())
        g.itemRect(index, rx, ry, rw, rh);
    const int ax = rx + rw + 1;
    const int ay = ry - 1;
    sub->popupRect(core::Rect{ax, ay, ax, ay});
    _next = sub;
    sub->Window::show(_root);
}

void MenuWindow::activateNext(bool right)
{
    if (right) {
        if (!_next.get())
            expand();
        if (MenuWindow* n = _next.get()) {
            n->group().take_focus();
            n->group().setCurrentItem(0);
            damage_viewport();
        }
        return;
    }
    if (_parent) {
        _parent->group()._keyFrame = core::globalFrameNo;
        _parent->group().take_focus();
        _parent->_next.Free();
    }
}

void MenuWindow::expandCallback(core::Signal& s)
{
    if (auto* w = dynamic_cast<MenuWindow*>(s.receiver))
        w->expand();
}

void MenuWindow::nextCallback(core::Signal& s)
{
    if (auto* w = dynamic_cast<MenuWindow*>(s.receiver))
        w->activateNext(s.intData != 0);
}

void MenuWindow::nextUndefinedCallback(core::Signal& s)
{
    if (auto* w = dynamic_cast<MenuWindow*>(s.receiver))
        w->activateNextUndefined();
}

// --- DefaultMenuWindow

DefaultMenuWindow::DefautlMenuGroup::~DefautlMenuGroup() = default;

DefaultMenuWindow::DefaultMenuWindow(MenuItem* items, MenuItem* parentItem, MenuWindow* parent,
                                     core::PopupAlignment alignment, bool largeButtons)
    : MenuWindow(items, parentItem, parent, alignment, largeButtons), _group(items, this)
{
    _group.largeButtons(largeButtons);
    _group._expandSignal.attach(this, &MenuWindow::expandCallback);
    _group._nextSignal.attach(this, &MenuWindow::nextCallback, 1);
    _group._nextUndefinedSignal.attach(this, &MenuWindow::nextUndefinedCallback);
    _group._prevSignal.attach(this, &MenuWindow::nextCallback, 0);
    if (auto* p = dynamic_cast<DefaultMenuWindow*>(parent))
        _group._commandSignal = p->_group._commandSignal;
    if (parent)
        _group._numerationType = _root->group()._numerationType;
}

DefaultMenuWindow::~DefaultMenuWindow()
{
    if (visible())
        hide();
    _next.Free();
}

} // namespace gui
