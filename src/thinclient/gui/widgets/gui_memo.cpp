#include "thinclient/gui/widgets/gui_memo.h"

#include <algorithm>
#include <cmath>

#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/fltk/input_services.h"
#include "thinclient/gui/widgets/theme.h"

namespace gui {

Memo::Memo(const char* label) : Widget<Fl_Input>(label, ws100x26)
{
    type(uchar(FL_MULTILINE_INPUT | (type() & FL_INPUT_READONLY)));
    box(FL_VURO_BORDER_BOX);
    scrollbarSize = std::min(barStyle().width, 8);
    if (editColor != theme::colorNotSet)
        color(editColor);
    disabledColor = theme::editDisabledColor;
    readOnlyColor = theme::editReadOnlyColor;
}

Memo::~Memo()
{
    // The input must not keep pointing into the buffer it is about to lose.
    if (value() == appendBuffer.c_str())
        static_value("", 0);
}

const EditStyle& Memo::styleRef() const
{
    return style ? *style : EditStyle::defaultStyleRef();
}

int Memo::cornerPart() const
{
    const int r = styleRef().borderRadius;
    return r != 0 ? std::min(r, std::min(w(), h()) / 2) : 0;
}

int Memo::marginLeft() const
{
    return Fl::box_dx(box()) + inset_x + cornerPart() + styleRef().marginLeft;
}

int Memo::marginRight() const
{
    return Fl::box_dw(box()) + 2 * inset_x + cornerPart() + styleRef().marginRight;
}

int Memo::marginTop() const
{
    return Fl::box_dy(box()) + inset_y + styleRef().marginTop;
}

int Memo::marginBottom() const
{
    return Fl::box_dh(box()) + 2 * inset_y + styleRef().marginBottom;
}

int Memo::client_dx() const
{
    return marginLeft();
}

int Memo::client_dy() const
{
    return marginTop();
}

int Memo::client_dw() const
{
    const EditStyle& s = styleRef();
    return Fl::box_dw(box()) + 2 * inset_x + 2 * cornerPart() + s.marginLeft + s.marginRight;
}

int Memo::client_dh() const
{
    const EditStyle& s = styleRef();
    return Fl::box_dh(box()) + 2 * inset_y + s.marginTop + s.marginBottom;
}

bool Memo::canCopyText()
{
    return position() != mark();
}

adt::LongString Memo::copyingText()
{
    if (position() == mark() || input_type() == FL_SECRET_INPUT)
        return adt::LongString();
    const int b = std::min(position(), mark());
    return adt::LongString(value() + b, std::max(position(), mark()) - b);
}

int Memo::copyAllFormats()
{
    const adt::LongString text = copyingText();
    core::globalClipboard.copy(text.c_str(), size_t(text.Length()));
    return 1;
}

void Memo::addTextBuf(const char* text, bool newLine)
{
    const bool shown = value() == appendBuffer.c_str();
    appendBuffer.Append(text);
    if (newLine)
        appendBuffer << '\n';
    bufferChanged = true;
    // The buffer may have moved: the input must never read the old block,
    // whatever event comes before the next draw. The shown length is still
    // within the grown text, so only the pointer follows.
    if (shown)
        value_ = appendBuffer.c_str();
}

void Memo::clearTextBuf()
{
    const bool shown = value() == appendBuffer.c_str();
    appendBuffer.Clear();
    bufferChanged = true;
    if (shown)
        static_value(appendBuffer.c_str(), appendBuffer.Length());
}

int Memo::textH()
{
    fl_font(textfont(), textsize());
    return lineCount * fl_height();
}

adt::LongString Memo::textFontName() const
{
    FontDesc desc;
    get_font(textfont(), desc);
    return adt::LongString(desc.name ? desc.name : "");
}

void Memo::drawBox()
{
    uint16_t state = 0;
    if (!active_r()) {
        state = EditStyle::Disabled;
    } else if (Fl::focus() == this || isPopup()) {
        state = EditStyle::Focused | (readonly() ? EditStyle::ReadOnly : 0);
    } else {
        if (readonly())
            state |= EditStyle::ReadOnly;
        if (isHover())
            state |= EditStyle::Hovered;
    }
    if (box() == FL_NO_BOX)
        state |= EditStyle::NoEdge | EditStyle::Frameless;
    styleRef().drawBox(SDL_Rect{x(), y(), w(), h()}, state);
}

void Memo::updateVertScroll()
{
    fl_font(textfont(), textsize());
    const int L = fl_height();
    if (visibleLines < lineCount && L > 0) {
        setValueChecked(yscroll / L + (yscroll % L ? 1 : 0), _vPos);
        setValueChecked(lineCount, _vTotal);
        setValueChecked(visibleLines, _vPage);
    } else {
        _vPos = _vTotal = _vPage = 0;
    }
    memoFlagV = hasVertBar();
}

void Memo::updateHorzScroll()
{
    if (visibleChars < maxLineChars) {
        const int pos = avgCharWidth > 0 ? int(std::ceil(xscroll / avgCharWidth)) : 0;
        setValueChecked(pos, _hPos);
        setValueChecked(maxLineChars, _hTotal);
        setValueChecked(visibleChars, _hPage);
    } else {
        _hPos = _hTotal = _hPage = 0;
    }
    memoFlagH = hasHorzBar();
}

void Memo::draw()
{
    if (bufferChanged) {
        static_value(appendBuffer.c_str(), appendBuffer.Length());
        position(size(), size());
        bufferChanged = false;
    }
    if (input_type() != FL_HIDDEN_INPUT && (damage() & FL_DAMAGE_ALL))
        drawBox();
    drawtext(x() + marginLeft(), y() + marginTop() + 1, w() - client_dw(), h() - client_dh() - 2);
    if (vScrollAllowed)
        updateVertScroll();
    else
        memoFlagV = false;
    if (hScrollAllowed && !wrap())
        updateHorzScroll();
    else
        memoFlagH = false;
    if ((hScrollAllowed && !wrap()) || vScrollAllowed)
        scroll_draw(*this, x() + w(), y() + h());
}

void Memo::doVertScroll(int line)
{
    if (!vScrollAllowed)
        return;
    fl_font(textfont(), textsize());
    const int L = fl_height();
    yscroll = std::min(std::max(line, 0) * L, vScrollRange);
    firstVisibleLine = L > 0 ? yscroll / L : 0;
    damage(FL_DAMAGE_EXPOSE);
    updateVertScroll();
}

void Memo::doHorzScroll(int column)
{
    if (!hScrollAllowed || wrap())
        return;
    xscroll = column > 0 ? std::min(hScrollRange, int(column * avgCharWidth)) : 0;
    damage(FL_DAMAGE_EXPOSE);
    updateHorzScroll();
}

int Memo::handle(int event)
{
    int result = 0;
    bool done = false;
    if (_pressActive) {
        result = scroll_handle(*this, event) || Fl_Input::handle(event);
        done = result != 0;
    }
    if (!done) {
        if (event == FL_PUSH && Fl::focus() != this)
            take_focus();
        if (event == FL_MOUSEWHEEL && Fl::event_inside(this)) {
            fl_font(textfont(), textsize());
            const int L = fl_height();
            const int offset = std::clamp(Fl::event_dy() * L + yscroll, 0, vScrollRange);
            if (L > 0)
                scrollDoVertScroll(offset / L + (offset % L ? 1 : 0));
            return 1;
        }
        result = scroll_handle(*this, event);
        if (!result)
            result = Fl_Input::handle(event);
    }
    Fl_Window* win = window();
    const bool canSetCursor = active_r() && win;
    switch (event) {
    case FL_ENTER:
    case FL_MOVE:
        if (canSetCursor)
            win->cursor(scroll_inside(*this, Fl::event_x(), Fl::event_y()) ? FL_CURSOR_DEFAULT : FL_CURSOR_INSERT);
        break;
    case FL_LEAVE:
    case FL_HIDE:
        if (canSetCursor)
            win->cursor(FL_CURSOR_DEFAULT);
        break;
    case FL_KEYBOARD:
        if (smartArrows && (Fl::event_key() == FL_Left || Fl::event_key() == FL_Right))
            result = 0;
        break;
    default:
        break;
    }
    return result;
}

void Memo::getPasteInputRect(int& px, int& py, int& pw, int& lineHeight, int& caretX, int& caretY)
{
    px = x();
    py = y();
    pw = w();
    fl_font(textfont(), textsize());
    lineHeight = fl_height();
    const char* text = value();
    int lineStart = position();
    while (lineStart > 0 && text[lineStart - 1] != '\n')
        --lineStart;
    int feeds = 0;
    for (int i = 0; i < position(); ++i)
        feeds += text[i] == '\n';
    caretX = int(fl_width(text + lineStart, position() - lineStart)) - xscroll;
    caretY = feeds * lineHeight - yscroll;
}

} // namespace gui
