#include "thinclient/gui/widgets/gui_scrollable.h"

#include <algorithm>

#include "adt/adt_exception.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/widgets/draw_box.h"
#include "thinclient/gui/widgets/gui_draggable.h"
#include "thinclient/gui/widgets/gui_form_control_services.h"

namespace gui {

namespace {

using SRect = Scrollable::SRect;
using Push = Scrollable::Push;

constexpr double repeatDelay = 0.1;

// Sets the region for the length of one scroll call and puts the previous
// value back even when the owner's call fails.
class RegionScope {
public:
    RegionScope(Push& field, Push value) : _field(field), _saved(field) { _field = value; }
    ~RegionScope() { _field = _saved; }
    RegionScope(const RegionScope&) = delete;
    RegionScope& operator=(const RegionScope&) = delete;

private:
    Push& _field;
    Push _saved;
};

bool isEmpty(const SRect& r)
{
    return r.w <= 0 || r.h <= 0;
}

bool pointIn(const SRect& r, int x, int y)
{
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

bool pointerIn(const SRect& r)
{
    return pointIn(r, Fl::event_x(), Fl::event_y());
}

// A widget below the pointer that keeps the mouse for itself (a splitter's
// centre lying over a bar).
bool forcedDraggableBelow()
{
    auto* d = dynamic_cast<Draggable*>(Fl::belowmouse());
    return d && d->is_force_draggable();
}

bool leftButtonEvent()
{
    return Fl::event_key() == FL_Button + FL_LEFT_MOUSE;
}

bool thirdButtonEvent()
{
    return Fl::event_key() == FL_Button + FL_RIGHT_MOUSE;
}

int scaled(int a, int b, int c)
{
    return c == 0 ? 0 : int(int64_t(a) * b / c);
}

bool isHorzRegion(Push p)
{
    return p >= Push::LINE_LEFT && p <= Push::PAGE_RIGHT;
}

bool isVertRegion(Push p)
{
    return p >= Push::LINE_UP && p <= Push::PAGE_DOWN;
}

bool repeats(Push p)
{
    switch (p) {
    case Push::LINE_LEFT:
    case Push::LINE_RIGHT:
    case Push::PAGE_LEFT:
    case Push::PAGE_RIGHT:
    case Push::LINE_UP:
    case Push::LINE_DOWN:
    case Push::PAGE_UP:
    case Push::PAGE_DOWN:
        return true;
    default:
        return false;
    }
}

// One navigation button square: side, offset across the bar, offset from the
// bar's start and from its end along it.
struct ButtonMetrics {
    int side = 0;
    int across = 0;
    int fromStart = 0;
    int fromEnd = 0;
};

ButtonMetrics buttonMetrics(int t, int bw, int padding, bool vertical)
{
    ButtonMetrics m;
    if (bw <= 0) {
        m.side = std::max(t - 2 * padding, 4);
        m.across = std::min(padding, t / 2 - 2);
        m.fromStart = 1;
        m.fromEnd = vertical ? 1 : 2;
        return m;
    }
    if (bw > t) {
        m.side = t - 2 * padding;
        m.across = padding;
    } else if (t - bw < 2 * padding) {
        m.side = std::max(t - 2 * padding, 4);
        m.across = (t - m.side) / 2;
    } else {
        m.side = bw;
        m.across = (t - bw) / 2;
    }
    m.fromStart = m.across;
    m.fromEnd = m.across;
    return m;
}

// The slider shrunk across the bar by the inset d.
SRect shrinkAcross(SRect s, int d, bool vertical)
{
    if (vertical) {
        const int size = s.w;
        s.x += std::min(d, size / 2 - 2);
        s.w = std::max(size - 2 * d, 4);
    } else {
        const int size = s.h;
        s.y += std::min(d, size / 2 - 2);
        s.h = std::max(size - 2 * d, 4);
    }
    return s;
}

void drawSlider(const SRect& s, const Scrollable::PartColor& c, int round)
{
    BorderRadius radius;
    radius.leftSideRadius = std::max(round, 0);
    radius.rightSideRadius = std::max(round, 0);
    drawBox(SDL_Rect{s.x, s.y, s.w, s.h}, radius, c.color, c.color, DrawCorners::All, DrawEdges::All, c.alpha,
            false);
}

int along(const SRect& r, bool vertical)
{
    return vertical ? r.y : r.x;
}

int alongEnd(const SRect& r, bool vertical)
{
    return vertical ? r.y + r.h : r.x + r.w;
}

} // namespace

double Scrollable::scrollTime = 0.5;

Scrollable::~Scrollable()
{
    remove_timeout();
    _barStyle = nullptr;
}

Fl_Widget* Scrollable::ownerWidget() const
{
    return dynamic_cast<Fl_Widget*>(const_cast<Scrollable*>(this));
}

const ScrollBarStyle& Scrollable::barStyle() const
{
    return _barStyle ? *_barStyle : ScrollBarStyle::defaultStyleRef();
}

bool Scrollable::thinMode() const
{
    return barStyle().visibilityMode == 2 && _barMode != 2;
}

int Scrollable::thickness() const
{
    const int width = barStyle().width;
    return thinMode() ? std::min(width, 8) : width;
}

int Scrollable::thinThickness() const
{
    return barStyle().scrollThinSize();
}

int Scrollable::scrollSize() const
{
    return thickness();
}

void Scrollable::scrollAlwaysVisible(bool on)
{
    _barMode = on ? 2 : 0;
}

bool Scrollable::setValueChecked(int v, int& field)
{
    v = std::max(v, 0);
    if (v == field)
        return false;
    field = v;
    return true;
}

int Scrollable::makeRectVisible(const ScrollRect& r)
{
    Fl_Widget* owner = ownerWidget();
    return owner ? scrollRectToMakeItVisible(*owner, r) : 0;
}

SRect Scrollable::plainClient(const ClientSize& client) const
{
    SRect a;
    client.client_rect(a.x, a.y, a.w, a.h);
    return a;
}

SRect Scrollable::barArea(const ClientSize& client) const
{
    SRect a = plainClient(client);
    if (_barsInInsets) {
        a.w += client.client_dw();
        a.h += client.client_dh();
    }
    return a;
}

// --- Rectangles.

void Scrollable::h_rect(const SRect& area, SRect& out) const
{
    const int t = thickness();
    out = SRect{area.x, area.y + area.h - t, std::max(area.w, 0), t};
}

void Scrollable::v_rect(const SRect& area, SRect& out) const
{
    const int t = thickness();
    out = SRect{area.x + area.w - t, area.y, t, std::max(area.h - (hasHorzBar() ? t : 0), 0)};
}

void Scrollable::h_l(const SRect& area, SRect& out) const
{
    const int t = thickness();
    out = SRect{};
    if (thinMode() || barStyle().navButtonsMode >= 2 || t <= 0)
        return;
    SRect bar;
    h_rect(area, bar);
    const ButtonMetrics m = buttonMetrics(t, barStyle().buttonWidth, barStyle().navButtonPaddingHorz, false);
    out = SRect{bar.x + m.fromStart, bar.y + m.across, m.side, m.side};
}

void Scrollable::h_r(const SRect& area, SRect& out) const
{
    const int t = thickness();
    out = SRect{};
    if (thinMode() || barStyle().navButtonsMode >= 2 || t <= 0)
        return;
    SRect bar;
    h_rect(area, bar);
    const ButtonMetrics m = buttonMetrics(t, barStyle().buttonWidth, barStyle().navButtonPaddingHorz, false);
    out = SRect{bar.x + bar.w - m.fromEnd - m.side, bar.y + m.across, m.side, m.side};
}

void Scrollable::v_t(const SRect& area, SRect& out) const
{
    const int t = thickness();
    out = SRect{};
    if (thinMode() || barStyle().navButtonsMode >= 2 || t <= 0)
        return;
    SRect bar;
    v_rect(area, bar);
    const ButtonMetrics m = buttonMetrics(t, barStyle().buttonWidth, barStyle().navButtonPaddingVert, true);
    out = SRect{bar.x + m.across, bar.y + m.fromStart, m.side, m.side};
}

void Scrollable::v_b(const SRect& area, SRect& out) const
{
    const int t = thickness();
    out = SRect{};
    if (thinMode() || barStyle().navButtonsMode >= 2 || t <= 0)
        return;
    SRect bar;
    v_rect(area, bar);
    const ButtonMetrics m = buttonMetrics(t, barStyle().buttonWidth, barStyle().navButtonPaddingVert, true);
    out = SRect{bar.x + m.across, bar.y + bar.h - m.fromEnd - m.side, m.side, m.side};
}

void Scrollable::h_m(const SRect& area, SRect& out) const
{
    const int t = thickness();
    SRect bar;
    h_rect(area, bar);
    const int track = area.w - 2 * t;
    const int length = std::max(scaled(track, _hPage, _hTotal), t);
    const int end = area.x + area.w - t;
    int x;
    if (_hPos + _hPage < _hTotal) {
        x = area.x + t + scaled(_hPos, track, _hTotal);
        if (x + length > end)
            x = end - length;
    } else {
        x = end - length;
    }
    out = SRect{x, bar.y, length, bar.h};
}

void Scrollable::v_m(const SRect& area, SRect& out) const
{
    const int t = thickness();
    SRect bar;
    v_rect(area, bar);
    const int track = bar.h - 2 * t;
    const int length = std::max(scaled(track, _vPage, _vTotal), t);
    const int end = bar.y + bar.h - t;
    int y;
    if (_vPos + _vPage < _vTotal) {
        y = bar.y + t + scaled(_vPos, track, _vTotal);
        if (y + length > end)
            y = end - length;
    } else {
        y = end - length;
    }
    out = SRect{bar.x, y, bar.w, length};
}

bool Scrollable::horzBelowMouse(const ClientSize& client, int bottom) const
{
    if (_noProximity || !hasHorzBar())
        return false;
    SRect bar;
    h_rect(barArea(client), bar);
    const int top = bar.y - 2 * thickness();
    return pointIn(SRect{bar.x, top, bar.w, bottom - top}, Fl::event_x(), Fl::event_y());
}

bool Scrollable::vertBelowMouse(const ClientSize& client, int right) const
{
    if (_noProximity || !hasVertBar())
        return false;
    SRect bar;
    v_rect(barArea(client), bar);
    const int left = bar.x - 2 * bar.w;
    return pointIn(SRect{left, bar.y, right - left, bar.h}, Fl::event_x(), Fl::event_y());
}

bool Scrollable::scroll_inside(const ClientSize& client, int x, int y)
{
    const SRect a = plainClient(client);
    SRect bar;
    if (hasHorzBar()) {
        h_rect(a, bar);
        if (pointIn(bar, x, y))
            return true;
    }
    if (hasVertBar()) {
        v_rect(a, bar);
        if (pointIn(bar, x, y))
            return true;
    }
    return false;
}

bool Scrollable::scroll_cursor(const ClientSize& client, int x, int y)
{
    if (!scroll_inside(client, x, y))
        return false;
    fl_cursor(FL_CURSOR_DEFAULT);
    return true;
}

// --- Colours and drawing.

Scrollable::PartColor Scrollable::getScrollColor(Part part, bool barHot, bool partHot) const
{
    const ScrollBarStyle& s = barStyle();
    switch (part) {
    case Part::TRACK:
        return PartColor{s.color, s.trackAlpha};
    case Part::BUTTON:
        return PartColor{partHot ? s.navButtonHoverColor : s.navButtonColor, s.navButtonAlpha};
    case Part::SLIDER:
        return PartColor{partHot   ? s.sliderHoverColor
                         : barHot ? s.sliderColorWhenScrollHovered
                                  : s.sliderColor,
                         s.sliderAlpha};
    }
    return PartColor{};
}

void Scrollable::setPartColor(const PartColor& c) const
{
    set_full_color(Fl_Color(c.color), c.alpha);
}

void Scrollable::drawStates(const ClientSize& client, int right, int bottom, bool& hFull, bool& vFull) const
{
    hFull = false;
    vFull = false;
    if (!_noProximity && !client.is_below_mouse())
        return;
    const SRect a = barArea(client);
    bool hHover = false;
    bool vHover = false;
    if (client.is_below_mouse() && !forcedDraggableBelow()) {
        SRect hb, vb;
        h_rect(a, hb);
        v_rect(a, vb);
        hHover = hasHorzBar() && pointerIn(hb);
        vHover = hasVertBar() && pointerIn(vb);
        // The corner belongs to both bars.
        if (hHover && hasVertBar() && Fl::event_x() >= vb.x)
            vHover = true;
    }
    const bool forced = _barMode == 2 || (_barMode == 0 && barStyle().visibilityMode == 1);
    if (forced) {
        hFull = true;
    } else if (_push == Push::H_SLIDER) {
        hFull = true;
    } else if (_push == Push::V_SLIDER || _push == Push::PAN) {
        hFull = false;
    } else if (hHover) {
        hFull = true;
    } else if (vHover) {
        hFull = false;
    } else {
        hFull = horzBelowMouse(client, bottom);
    }
    if (forced) {
        vFull = true;
    } else if (hFull) {
        vFull = false;
    } else if (_push == Push::V_SLIDER) {
        vFull = true;
    } else if (_push == Push::H_SLIDER || _push == Push::PAN) {
        vFull = false;
    } else if (vHover) {
        vFull = true;
    } else if (hHover) {
        vFull = false;
    } else {
        vFull = vertBelowMouse(client, right);
    }
}

void Scrollable::scroll_draw(const ClientSize& client, int right, int bottom)
{
    if (!hasHorzBar() && !hasVertBar())
        return;
    if (!_styleLookedUp)
        applyParentStyle();
    bool hFull, vFull;
    drawStates(client, right, bottom, hFull, vFull);
    const SRect a = barArea(client);
    const ScrollBarStyle& s = barStyle();
    const bool buttonsShown = !thinMode() && s.navButtonsMode < 2;

    auto placeDragged = [&](SRect& slider, const SRect& bar, const SRect& first, const SRect& second, bool vertical,
                            bool full) {
        const int length = vertical ? _vSliderLength : _hSliderLength;
        int start = (vertical ? Fl::event_y() + _vSliderOffset : Fl::event_x() + _hSliderOffset);
        int lo, hi;
        if (thinMode() || !buttonsShown || !full) {
            lo = along(bar, vertical);
            hi = alongEnd(bar, vertical) - length;
        } else {
            lo = alongEnd(first, vertical) + s.sliderGap;
            hi = along(second, vertical) - s.sliderGap - length;
        }
        start = std::max(std::min(start, hi), lo);
        if (vertical) {
            slider.y = start;
            slider.h = length;
        } else {
            slider.x = start;
            slider.w = length;
        }
    };

    if (hasVertBar()) {
        SRect bar, first, second, slider;
        v_rect(a, bar);
        if (fl_not_clipped(bar.x, bar.y, bar.w, bar.h)) {
            v_t(a, first);
            v_b(a, second);
            v_m(a, slider);
            if (_pressActive && _push == Push::V_SLIDER)
                placeDragged(slider, bar, first, second, true, vFull);
            if (vFull)
                draw_scroll_active(bar, first, slider, second, true);
            else
                draw_scroll_inactive(bar, first, slider, second, true, hasHorzBar() && !hFull);
        }
    }
    if (hasHorzBar()) {
        SRect bar, first, second, slider;
        h_rect(a, bar);
        h_l(a, first);
        h_r(a, second);
        h_m(a, slider);
        if (_pressActive && _push == Push::H_SLIDER)
            placeDragged(slider, bar, first, second, false, hFull);
        if (hFull)
            draw_scroll_active(bar, first, slider, second, false);
        else
            draw_scroll_inactive(bar, first, slider, second, false, false);
    }
}

void Scrollable::draw_scroll_active(const SRect& bar, const SRect& first, const SRect& slider, const SRect& second,
                                    bool vertical)
{
    if (isEmpty(bar) && isEmpty(first) && isEmpty(slider) && isEmpty(second))
        return;
    const ScrollBarStyle& s = barStyle();
    const int t = thickness();
    bool hot = _pressActive || (pointerIn(bar) && !Fl::pushed());
    if (vertical ? isHorzRegion(_push) : isVertRegion(_push))
        hot = false;

    setPartColor(getScrollColor(Part::TRACK, hot, false));
    fl_rectf(bar.x, bar.y, bar.w, bar.h);

    const bool buttons = !thinMode() && s.navButtonsMode < 2;
    SRect m = slider;
    if (buttons) {
        for (const SRect* b : {&first, &second}) {
            setPartColor(getScrollColor(Part::BUTTON, hot, hot && pointerIn(*b)));
            fl_rectf(b->x, b->y, b->w, b->h);
        }
    } else if (vertical) {
        m.y = std::max(m.y - t, 0);
        m.h += 2 * t;
    } else {
        m.x = std::max(m.x - t, 0);
        m.w += 2 * t;
    }
    const int firstEnd = isEmpty(first) ? along(bar, vertical) : alongEnd(first, vertical);
    if (along(slider, vertical) >= firstEnd) {
        const int d = vertical ? s.sliderPaddingVert : s.sliderPaddingHorz;
        drawSlider(shrinkAcross(m, d, vertical), getScrollColor(Part::SLIDER, hot, pointerIn(slider)),
                   s.sliderRound);
    }
    if (buttons) {
        int n = (s.buttonWidth > 0 && s.buttonWidth < s.triangleWidth) ? s.buttonWidth : s.triangleWidth;
        if (t > 0 && t < n)
            n = t;
        const bool outline = s.navButtonsMode == 1;
        draw_arrow_icon(first.x, first.y, first.w, first.h, vertical ? 3 : 1, n, true, 0, outline);
        draw_arrow_icon(second.x, second.y, second.w, second.h, vertical ? 4 : 2, n, true, 0, outline);
    }
}

void Scrollable::draw_scroll_inactive(const SRect& bar, const SRect& first, const SRect& slider,
                                      const SRect& second, bool vertical, bool cornerFree)
{
    if (isEmpty(bar) && isEmpty(first) && isEmpty(slider) && isEmpty(second))
        return;
    const ScrollBarStyle& s = barStyle();
    const int t = thickness();
    const int tt = thinThickness();
    SRect strip = bar;
    SRect m = slider;
    if (vertical) {
        strip.x = bar.x + bar.w - tt;
        strip.w = tt;
        m.x = strip.x;
        m.w = tt;
        m.y -= t;
        m.h += 2 * t;
        if (cornerFree) {
            strip.h += t - tt;
            m.h += t - tt;
        }
    } else {
        strip.y = bar.y + bar.h - tt;
        strip.h = tt;
        m.y = strip.y;
        m.h = tt;
        m.x -= t;
        m.w += 2 * t;
    }
    setPartColor(getScrollColor(Part::TRACK, false, false));
    fl_rectf(strip.x, strip.y, strip.w, strip.h);
    const int firstEnd = isEmpty(first) ? along(bar, vertical) : alongEnd(first, vertical);
    if (along(slider, vertical) >= firstEnd) {
        const int d = vertical ? s.sliderPaddingVert : s.sliderPaddingHorz;
        drawSlider(shrinkAcross(m, d, vertical), PartColor{s.sliderColor, s.sliderAlpha}, s.sliderRound);
    }
}

int Scrollable::scrollDrawHorzSize(ClientSize* client)
{
    if (!hasHorzBar() && !hasVertBar()) {
        _sizeHint = 0;
        return 0;
    }
    if (hasHorzBar() && client) {
        SRect bar;
        h_rect(barArea(*client), bar);
        if (pointerIn(bar))
            return thickness();
    }
    return thinThickness();
}

int Scrollable::scrollDrawVertSize(ClientSize* client)
{
    if (!hasHorzBar() && !hasVertBar()) {
        _sizeHint = 0;
        return 0;
    }
    if (hasVertBar() && client) {
        SRect bar;
        v_rect(barArea(*client), bar);
        if (pointerIn(bar))
            return thickness();
    }
    return thinThickness();
}

int Scrollable::scrollDrawHorzSize(ClientSize* client, int right, int bottom)
{
    if (!hasHorzBar() && !hasVertBar()) {
        _sizeHint = 0;
        return 0;
    }
    if (!client)
        return thinThickness();
    bool hFull, vFull;
    drawStates(*client, right, bottom, hFull, vFull);
    return hFull ? thickness() : thinThickness();
}

// --- Scroll calls.

bool Scrollable::scrollDoHorzScroll(int pos)
{
    if (!hasHorzBar())
        return false;
    pos = std::max(std::min(pos, _hTotal - _hPage), 0);
    if (pos != _hPos)
        doHorzScrollEx(pos, Push::NONE);
    return true;
}

bool Scrollable::scrollDoVertScroll(int pos)
{
    if (!hasVertBar() || pos == _vPos)
        return false;
    const int n = barStyle().lineCountScrolledByMouseWheel;
    pos = pos > _vPos ? pos + n - 1 : pos - (n - 1);
    pos = std::max(std::min(pos, _vTotal - _vPage + 1), 0);
    if (pos == _vPos)
        return false;
    doVertScrollEx(pos, Push::NONE);
    return true;
}

void Scrollable::doHorzScrollEx(int pos, Push p)
{
    const Push saved = _lastScrollRegion;
    {
        RegionScope scope(_lastScrollRegion, p);
        doHorzScroll(pos);
    }
    ADT_ASSERT_TEXT(saved == Push::NONE, "_lastScrollRegion == Push::NONE");
}

void Scrollable::doVertScrollEx(int pos, Push p)
{
    const Push saved = _lastScrollRegion;
    {
        RegionScope scope(_lastScrollRegion, p);
        doVertScroll(pos);
    }
    ADT_ASSERT_TEXT(saved == Push::NONE, "_lastScrollRegion == Push::NONE");
}

int Scrollable::makeWidgetVisible(const ScrollRect& r)
{
    if (r.kind != 0)
        return 0;
    Fl_Widget* owner = ownerWidget();
    auto* client = dynamic_cast<ClientSize*>(owner);
    if (!owner || !client)
        return 0;
    int cx, cy, cw, ch;
    client->client_rect(cx, cy, cw, ch);
    const int hStart = cx - _hPos;
    const int hSpan = hasHorzBar() ? _hTotal : cw;
    const int vStart = cy - _vPos;
    const int vSpan = hasVertBar() ? _vTotal : ch;
    auto inSpan = [](int v, int start, int span) { return v >= start && v <= start + span; };
    if ((!inSpan(r.x, hStart, hSpan) && !inSpan(r.x + r.w, hStart, hSpan)) ||
        (!inSpan(r.y, vStart, vSpan) && !inSpan(r.y + r.h, vStart, vSpan)))
        return scrollRectToMakeItVisible(*owner, r);
    if (r.x >= cx && r.y >= cy && r.x + r.w <= cx + cw && r.y + r.h <= cy + ch)
        return scrollRectToMakeItVisible(*owner, r);
    // The rectangle is in window coordinates: its distance from the client
    // edge is what the position must change by.
    if (r.x < cx || r.x + r.w > cx + cw) {
        int target = r.w >= cw ? _hPos + (r.x - cx) - 1 : _hPos + (r.x + r.w - (cx + cw)) + thinThickness();
        if (hasHorzBar()) {
            target = std::max(std::min(target, _hTotal - _hPage), 0);
            if (target != _hPos)
                doHorzScrollEx(target, Push::NONE);
        }
    }
    if (r.y < cy || r.y + r.h > cy + ch) {
        const int target = r.h >= ch ? _vPos + (r.y - cy) - 1 : _vPos + (r.y + r.h - (cy + ch));
        scrollDoVertScroll(target);
    }
    return 1;
}

void Scrollable::applyParentStyle()
{
    for (Fl_Widget* w = ownerWidget(); w; w = w->parent()) {
        adt::SharedPtr<ScrollBarStyle> style;
        const FormStyleAnswer answer = formControlServices().formScrollBarStyle(w, style);
        if (answer == FormStyleAnswer::Stop)
            break;
        if (answer == FormStyleAnswer::Style && style)
            _barStyle = style;
    }
    _styleLookedUp = true;
}

// --- Auto-repeat.

bool Scrollable::add_timeout(Push p)
{
    Fl::add_timeout(scrollTime, &Scrollable::scroll_timeout, this);
    _push = p;
    _repeatRegion = p;
    _pressActive = true;
    return true;
}

void Scrollable::remove_timeout()
{
    Fl::remove_timeout(&Scrollable::scroll_timeout, nullptr);
    _pressActive = false;
}

void Scrollable::scroll_timeout(void* scrollable)
{
    auto* s = static_cast<Scrollable*>(scrollable);
    if (!s->_pressActive || !Fl::event_button1()) {
        s->remove_timeout();
        return;
    }
    switch (s->_repeatRegion) {
    case Push::LINE_LEFT:
        if (s->_hPos > 0)
            s->doHorzScrollEx(s->_hPos - 1, Push::LINE_LEFT);
        break;
    case Push::LINE_RIGHT:
        if (s->_hPos < s->_hTotal - s->_hPage)
            s->doHorzScrollEx(s->_hPos + 1, Push::LINE_RIGHT);
        break;
    case Push::PAGE_LEFT: {
        const int pos = std::max(0, s->_hPos - s->_hPage);
        if (pos != s->_hPos)
            s->doHorzScrollEx(pos, Push::PAGE_LEFT);
        break;
    }
    case Push::PAGE_RIGHT: {
        const int pos = std::min(s->_hPos + s->_hPage, s->_hTotal - s->_hPage);
        if (pos != s->_hPos)
            s->doHorzScrollEx(pos, Push::PAGE_RIGHT);
        break;
    }
    case Push::LINE_UP:
        if (s->_vPos > 0)
            s->doVertScrollEx(s->_vPos - 1, Push::LINE_UP);
        break;
    case Push::LINE_DOWN:
        if (s->_vPos < s->_vTotal - s->_vPage)
            s->doVertScrollEx(s->_vPos + 1, Push::LINE_DOWN);
        break;
    case Push::PAGE_UP: {
        const int pos = std::max(0, s->_vPos - s->_vPage);
        if (pos != s->_vPos)
            s->doVertScrollEx(pos, Push::PAGE_UP);
        break;
    }
    case Push::PAGE_DOWN: {
        const int pos = std::min(s->_vPos + s->_vPage, s->_vTotal - s->_vPage);
        if (pos != s->_vPos)
            s->doVertScrollEx(pos, Push::PAGE_DOWN);
        break;
    }
    default:
        break;
    }
    if (repeats(s->_push))
        Fl::repeat_timeout(repeatDelay, &Scrollable::scroll_timeout, s);
    else if (s->_push == Push::NONE)
        s->remove_timeout();
}

// --- Events.

int Scrollable::scroll_handle(ClientSize& client, int event)
{
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(_handleDepth);

    if (!hasHorzBar() && !hasVertBar()) {
        if (_pressActive)
            remove_timeout();
        switch (event) {
        case FL_RELEASE:
        case FL_FOCUS:
        case FL_UNFOCUS:
            handleParentScrollable(client, event);
            return 0;
        case FL_DRAG:
            return Fl::event_button3() ? handleParentScrollable(client, event) : 0;
        default:
            return 0;
        }
    }

    switch (event) {
    case FL_PUSH:
        return handlePush(client);
    case FL_DRAG:
        return handleDrag(client);
    case FL_RELEASE:
        return handleRelease(client);
    case FL_MOVE: {
        if (forcedDraggableBelow())
            return 0;
        _panCandidate = false;
        remove_timeout();
        const SRect a = barArea(client);
        SRect bar;
        if (hasHorzBar()) {
            h_rect(a, bar);
            if (pointerIn(bar)) {
                fl_cursor(FL_CURSOR_DEFAULT);
                return 1;
            }
        }
        if (hasVertBar()) {
            v_rect(a, bar);
            if (pointerIn(bar)) {
                fl_cursor(FL_CURSOR_DEFAULT);
                return 1;
            }
        }
        return 0;
    }
    case FL_UNFOCUS:
        _push = Push::NONE;
        _repeatRegion = Push::NONE;
        _panCandidate = false;
        return 0;
    default:
        return 0;
    }
}

int Scrollable::handlePush(ClientSize& client)
{
    if (forcedDraggableBelow())
        return 0;
    _panCandidate = false;
    const SRect a = barArea(client);
    const int ex = Fl::event_x();
    const int ey = Fl::event_y();

    if (thirdButtonEvent()) {
        remove_timeout();
        if (pointIn(a, ex, ey)) {
            _push = Push::PAN;
            _repeatRegion = Push::PAN;
            _dragX = ex;
            _dragY = ey;
            _dragHPos = _hPos;
            _dragVPos = _vPos;
            _panHPage = std::max(_hPage, 20);
            _panVPage = std::max(_vPage, 20);
        }
        // The owner may still act on the press (a context menu).
        return 0;
    }
    if (!leftButtonEvent())
        return 0;

    remove_timeout();
    if (pointIn(a, ex, ey)) {
        _panCandidate = true;
        _pressX = ex;
        _pressY = ey;
        _pressHPos = _hPos;
        _pressVPos = _vPos;
        _pressHPage = std::max(_hPage, 20);
        _pressVPage = std::max(_vPage, 20);
    }
    if (hasHorzBar()) {
        SRect bar, first, second, slider;
        h_rect(a, bar);
        h_l(a, first);
        h_r(a, second);
        h_m(a, slider);
        const int firstEnd = isEmpty(first) ? bar.x : first.x + first.w;
        const int secondStart = isEmpty(second) ? bar.x + bar.w : second.x;
        if (!isEmpty(first) && pointerIn(first))
            return add_timeout(Push::LINE_LEFT);
        if (!isEmpty(second) && pointerIn(second))
            return add_timeout(Push::LINE_RIGHT);
        if (pointerIn(slider)) {
            _dragHPos = _hPos;
            _dragX = ex;
            _hSliderOffset = slider.x - ex;
            _hSliderLength = slider.w;
            return add_timeout(Push::H_SLIDER);
        }
        if (pointerIn(SRect{firstEnd, slider.y, slider.x - firstEnd, slider.h})) {
            const int pos = std::max(0, _hPos - _hPage);
            if (pos != _hPos)
                doHorzScrollEx(pos, Push::PAGE_LEFT);
            return add_timeout(Push::PAGE_LEFT);
        }
        const int sliderEnd = slider.x + slider.w;
        if (pointerIn(SRect{sliderEnd, slider.y, secondStart - sliderEnd, slider.h})) {
            const int pos = std::min(_hPos + _hPage, _hTotal - _hPage);
            if (pos != _hPos)
                doHorzScrollEx(pos, Push::PAGE_RIGHT);
            return add_timeout(Push::PAGE_RIGHT);
        }
        if (pointerIn(bar))
            return 1;
    }
    if (hasVertBar()) {
        SRect bar, first, second, slider;
        v_rect(a, bar);
        v_t(a, first);
        v_b(a, second);
        v_m(a, slider);
        const int firstEnd = isEmpty(first) ? bar.y : first.y + first.h;
        const int secondStart = isEmpty(second) ? bar.y + bar.h : second.y;
        if (!isEmpty(first) && pointerIn(first))
            return add_timeout(Push::LINE_UP);
        if (!isEmpty(second) && pointerIn(second))
            return add_timeout(Push::LINE_DOWN);
        if (pointerIn(slider)) {
            _dragVPos = _vPos;
            _dragY = ey;
            _vSliderOffset = slider.y - ey;
            _vSliderLength = slider.h;
            return add_timeout(Push::V_SLIDER);
        }
        if (pointerIn(SRect{slider.x, firstEnd, slider.w, slider.y - firstEnd})) {
            const int pos = std::max(0, _vPos - _vPage);
            if (pos != _vPos)
                doVertScrollEx(pos, Push::PAGE_UP);
            return add_timeout(Push::PAGE_UP);
        }
        const int sliderEnd = slider.y + slider.h;
        if (pointerIn(SRect{slider.x, sliderEnd, slider.w, secondStart - sliderEnd})) {
            const int pos = std::min(_vPos + _vPage, _vTotal - _vPage);
            if (pos != _vPos)
                doVertScrollEx(pos, Push::PAGE_DOWN);
            return add_timeout(Push::PAGE_DOWN);
        }
        if (pointerIn(bar))
            return 1;
    }
    return 0;
}

void Scrollable::startPan(int x, int y, int hPos, int vPos, int hPage, int vPage)
{
    _push = Push::PAN;
    _dragX = x;
    _dragY = y;
    _dragHPos = hPos;
    _dragVPos = vPos;
    _panHPage = hPage;
    _panVPage = vPage;
}

bool Scrollable::insidePressedPart(const SRect& a) const
{
    SRect bar, first, second, slider;
    const bool vertical = isVertRegion(_push);
    if (vertical) {
        v_rect(a, bar);
        v_t(a, first);
        v_b(a, second);
        v_m(a, slider);
    } else {
        h_rect(a, bar);
        h_l(a, first);
        h_r(a, second);
        h_m(a, slider);
    }
    const int firstEnd = isEmpty(first) ? along(bar, vertical) : alongEnd(first, vertical);
    const int secondStart = isEmpty(second) ? alongEnd(bar, vertical) : along(second, vertical);
    auto segment = [&](int from, int to) {
        return vertical ? SRect{slider.x, from, slider.w, to - from} : SRect{from, slider.y, to - from, slider.h};
    };
    switch (_push) {
    case Push::LINE_LEFT:
    case Push::LINE_UP:
        return pointerIn(first);
    case Push::LINE_RIGHT:
    case Push::LINE_DOWN:
        return pointerIn(second);
    case Push::PAGE_LEFT:
    case Push::PAGE_UP:
        return pointerIn(segment(firstEnd, along(slider, vertical)));
    case Push::PAGE_RIGHT:
    case Push::PAGE_DOWN:
        return pointerIn(segment(alongEnd(slider, vertical), secondStart));
    default:
        return false;
    }
}

int Scrollable::handleDrag(ClientSize& client)
{
    _repeatRegion = Push::NONE;
    const SRect a = barArea(client);
    const int ex = Fl::event_x();
    const int ey = Fl::event_y();
    if (Fl::event_button3()) {
        if (_push == Push::PAN)
            return pan(client);
        if (_panCandidate) {
            _panCandidate = false;
            remove_timeout();
            startPan(_pressX, _pressY, _pressHPos, _pressVPos, _pressHPage, _pressVPage);
            return pan(client);
        }
        if (Fl::pushed() == ownerWidget() && pointIn(plainClient(client), ex, ey)) {
            remove_timeout();
            startPan(ex, ey, _hPos, _vPos, std::max(_hPage, 20), std::max(_vPage, 20));
            return 1;
        }
    }
    const int t = thickness();
    switch (_push) {
    case Push::H_SLIDER: {
        const int track = a.w - 2 * t - (hasVertBar() ? t : 0);
        if (track > 0) {
            int pos = scaled(ex - _dragX, _hTotal, track) + _dragHPos;
            pos = std::max(std::min(pos, _hTotal - _hPage), 0);
            if (pos != _hPos)
                doHorzScrollEx(pos, Push::H_SLIDER);
        }
        return 1;
    }
    case Push::V_SLIDER: {
        const int track = a.h - 2 * t - (hasHorzBar() ? t : 0);
        if (track > 0) {
            int pos = scaled(ey - _dragY, _vTotal, track) + _dragVPos;
            pos = std::max(std::min(pos, _vTotal - _vPage), 0);
            if (pos != _vPos)
                doVertScrollEx(pos, Push::V_SLIDER);
        }
        return 1;
    }
    case Push::PAN:
        return pan(client);
    case Push::NONE:
        return _pressActive ? 1 : 0;
    default:
        if (insidePressedPart(a))
            _repeatRegion = _push;
        return _pressActive ? 1 : 0;
    }
}

int Scrollable::pan(ClientSize& client)
{
    if (!Fl::event_button3()) {
        _push = Push::NONE;
        return 1;
    }
    const SRect a = barArea(client);
    const int t = thickness();
    const int ex = Fl::event_x();
    const int ey = Fl::event_y();
    if (hasHorzBar()) {
        const int maxPos = _hTotal - _hPage;
        int pos = scaled(_dragX - ex, _panHPage, a.w - 2 * t) + _dragHPos;
        pos = std::max(std::min(pos, maxPos), 0);
        if (pos != _hPos) {
            doHorzScrollEx(pos, Push::PAN);
            _pressActive = true;
        } else if (((_hPos <= 0 && ex > prevMouseX()) || (_hPos >= maxPos && ex < prevMouseX())) &&
                   !hasVertBar()) {
            return handleParentScrollable(client, FL_DRAG);
        }
    }
    if (hasVertBar()) {
        const int maxPos = _vTotal - _vPage;
        int pos = scaled(_dragY - ey, _panVPage, a.h - 2 * t) + _dragVPos;
        pos = std::max(std::min(pos, maxPos), 0);
        if (pos != _vPos) {
            doVertScrollEx(pos, Push::PAN);
            _pressActive = true;
        } else if (((_vPos <= 0 && ey > prevMouseY()) || (_vPos >= maxPos && ey < prevMouseY())) &&
                   !hasHorzBar()) {
            return handleParentScrollable(client, FL_DRAG);
        }
    }
    return 1;
}

int Scrollable::handleRelease(ClientSize& client)
{
    if (forcedDraggableBelow())
        return 0;
    handleParentScrollable(client, FL_RELEASE);
    _panCandidate = false;
    remove_timeout();
    const Push push = _push;
    _push = Push::NONE;
    const SRect a = barArea(client);
    SRect button;
    switch (push) {
    case Push::LINE_LEFT:
        h_l(a, button);
        if (pointerIn(button) && (_hPos > 0 || _overscroll)) {
            int pos = _hPos - _hStep;
            if (pos < 0 && !_overscroll)
                pos = 0;
            doHorzScrollEx(pos, Push::LINE_LEFT);
        }
        return 1;
    case Push::LINE_RIGHT: {
        h_r(a, button);
        const int cap = _hTotal - _hPage;
        if (pointerIn(button) && (_hPos < cap || _overscroll)) {
            int pos = _hPos + _hStep;
            if (pos > cap && !_overscroll)
                pos = cap;
            doHorzScrollEx(pos, Push::LINE_RIGHT);
        }
        return 1;
    }
    case Push::LINE_UP:
        v_t(a, button);
        if (pointerIn(button) && (_vPos > 0 || _overscroll)) {
            int pos = _vPos - _vStep;
            if (pos < 0 && !_overscroll)
                pos = 0;
            doVertScrollEx(pos, Push::LINE_UP);
        }
        return 1;
    case Push::LINE_DOWN: {
        v_b(a, button);
        const int cap = _vTotal - _vPage;
        if (pointerIn(button) && (_vPos < cap || _overscroll)) {
            int pos = _vPos + _vStep;
            if (pos > cap && !_overscroll)
                pos = cap;
            doVertScrollEx(pos, Push::LINE_DOWN);
        }
        return 1;
    }
    case Push::PAN:
    case Push::NONE:
        return 0;
    default:
        return 1;
    }
}

// --- Chains through the ancestors.

int scrollRectToMakeItVisible(const Fl_Widget& w, const ScrollRect& r)
{
    for (Fl_Widget* p = w.parent(); p; p = p->parent()) {
        if (auto* s = dynamic_cast<Scrollable*>(p))
            return s->makeRectVisible(r);
        if (auto* d = dynamic_cast<ScrollableDelegate*>(p))
            return d->delegateMakeRectVisible(r);
    }
    return 0;
}

int ScrollableDelegate::delegateMakeRectVisible(const ScrollRect& r)
{
    auto* self = dynamic_cast<Fl_Widget*>(this);
    return self ? scrollRectToMakeItVisible(*self, r) : 0;
}

int handleParentScrollable(ClientSize& client, int event)
{
    for (Fl_Widget* p = client.getParentGroup(); p; p = p->parent()) {
        auto* s = dynamic_cast<Scrollable*>(p);
        auto* c = dynamic_cast<ClientSize*>(p);
        if (s && c)
            return s->scroll_handle(*c, event);
        if (auto* d = dynamic_cast<ScrollableDelegate*>(p)) {
            if (const int result = d->delegateScrollHandle(event))
                return result;
        }
    }
    return 0;
}

NoScrollBarStyle::NoScrollBarStyle()
{
    width = 0;
    buttonWidth = 0;
    triangleWidth = 0;
    navButtonsMode = 2;
    trackAlpha = 0;
    navButtonAlpha = 0;
    sliderAlpha = 0;
}

adt::SharedPtr<ScrollBarStyle> NoScrollBarStyle::instance()
{
    return GenericStyle::DefaultStyle<NoScrollBarStyle, true>::defaultStyle();
}

} // namespace gui
