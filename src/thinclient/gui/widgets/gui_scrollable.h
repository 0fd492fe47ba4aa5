// The mix-in that gives a widget a horizontal and a vertical overlay scroll
// bar. It keeps per axis the position, the visible (page) size and the total
// size in the owner's own units, draws the bars over the owner's client area
// with the scroll bar style and turns mouse input on them into scroll
// requests: arrow clicks, auto-repeat while a button is held, page clicks on
// the track, slider drags and panning with the third mouse button. The owner
// derives from its widget base first and from Scrollable second, moves its
// content in doHorzScroll/doVertScroll and keeps the six values current.
// A bar the pointer is not over is drawn as a thin strip. GUI thread only.
#pragma once

#include <cstdint>

#include "adt/adt_rc.h"
#include "thinclient/gui/widgets/gui_widget.h"
#include "thinclient/gui/widgets/scroll_bar_style.h"

namespace gui {

// A rectangle to be shown, in window coordinates; any kind but 0 is not a
// plain rectangle and no scrollable acts on it.
struct ScrollRect {
    int32_t kind = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

class Scrollable {
public:
    enum class Push : int32_t {
        NONE = 0,
        LINE_LEFT = 1,
        LINE_RIGHT = 2,
        H_SLIDER = 3,
        PAGE_LEFT = 4,
        PAGE_RIGHT = 5,
        LINE_UP = 6,
        LINE_DOWN = 7,
        V_SLIDER = 8,
        PAGE_UP = 9,
        PAGE_DOWN = 10,
        PAN = 11,
    };
    enum class Part : int32_t { TRACK = 0, BUTTON = 1, SLIDER = 2 };
    struct SRect {
        int32_t x = 0;
        int32_t y = 0;
        int32_t w = 0;
        int32_t h = 0;
    };
    struct PartColor {
        uint32_t color = 0;
        uint8_t alpha = 0;
    };

    // Seconds before auto-repeat starts; other widgets time their own
    // repeats from it.
    static double scrollTime;

    Scrollable() = default;
    // Removes every pending repeat timer: only one press can be in progress.
    virtual ~Scrollable();
    Scrollable(const Scrollable&) = delete;
    Scrollable& operator=(const Scrollable&) = delete;

    virtual void doHorzScroll(int pos) = 0;
    virtual void doVertScroll(int pos) = 0;
    // Passes the request to the ancestors; owners that scroll themselves
    // answer with makeWidgetVisible.
    virtual int makeRectVisible(const ScrollRect& r);

    int scroll_handle(ClientSize& client, int event);
    void scroll_draw(const ClientSize& client, int right, int bottom);
    // On an existing bar, inside the plain client rectangle.
    bool scroll_inside(const ClientSize& client, int x, int y);
    bool scroll_cursor(const ClientSize& client, int x, int y);
    // Clamped into range; false when the horizontal axis has no bar.
    bool scrollDoHorzScroll(int pos);
    // A wheel step: moves lineCountScrolledByMouseWheel units toward pos and
    // may reach one unit beyond the usual end (callers rely on that extra
    // row). True when it scrolled.
    bool scrollDoVertScroll(int pos);
    void doHorzScrollEx(int pos, Push p);
    void doVertScrollEx(int pos, Push p);
    int makeWidgetVisible(const ScrollRect& r);
    void applyParentStyle();
    PartColor getScrollColor(Part part, bool barHot, bool partHot) const;
    void setPartColor(const PartColor& c) const;

    // Bar and part rectangles from the bar area.
    void h_rect(const SRect& area, SRect& out) const;
    void v_rect(const SRect& area, SRect& out) const;
    void h_l(const SRect& area, SRect& out) const;
    void h_r(const SRect& area, SRect& out) const;
    void h_m(const SRect& area, SRect& out) const;
    void v_t(const SRect& area, SRect& out) const;
    void v_b(const SRect& area, SRect& out) const;
    void v_m(const SRect& area, SRect& out) const;

    bool horzBelowMouse(const ClientSize& client, int bottom) const;
    bool vertBelowMouse(const ClientSize& client, int right) const;
    int scrollDrawHorzSize(ClientSize* client);
    int scrollDrawVertSize(ClientSize* client);
    int scrollDrawHorzSize(ClientSize* client, int right, int bottom);

    bool add_timeout(Push p);
    void remove_timeout();
    static void scroll_timeout(void* scrollable);

    // Stores max(v, 0); true when the field changed.
    static bool setValueChecked(int v, int& field);

    bool hasHorzBar() const { return hasBar(_hPos, _hPage, _hTotal); }
    bool hasVertBar() const { return hasBar(_vPos, _vPage, _vTotal); }
    // The style in use: the own one or the default.
    const ScrollBarStyle& barStyle() const;
    // The bar thickness: the style's width, at most 8 in thin mode.
    int scrollSize() const;
    // Full bars whatever the style's visibility mode.
    void scrollAlwaysVisible(bool on);
    // The style's thin mode, unless the owner asked for full bars.
    bool thinMode() const;

    bool _styleLookedUp = false;
    adt::SharedPtr<ScrollBarStyle> _barStyle;
    int _hPos = 0;
    int _hPage = 0;
    int _hTotal = 0;
    int _hStep = 1;
    int _vPos = 0;
    int _vPage = 0;
    int _vTotal = 0;
    int _vStep = 1;
    Push _push = Push::NONE;
    Push _repeatRegion = Push::NONE;
    Push _lastScrollRegion = Push::NONE;
    int _dragX = 0;
    int _dragY = 0;
    int _dragHPos = 0;
    int _dragVPos = 0;
    int _panHPage = 0;
    int _panVPage = 0;
    int _hSliderOffset = 0;
    int _hSliderLength = 0;
    int _vSliderOffset = 0;
    int _vSliderLength = 0;
    bool _pressActive = false;
    bool _panCandidate = false;
    bool _noProximity = true;
    bool _barsInInsets = false;
    bool _overscroll = false;
    // 2: never thin; other values follow the style.
    int _barMode = 0;
    int _pressHPos = 0;
    int _pressVPos = 0;
    int _pressX = 0;
    int _pressY = 0;
    int _pressHPage = 0;
    int _pressVPage = 0;
    int _sizeHint = 0;
    int _handleDepth = 0;

protected:
    Fl_Widget* ownerWidget() const;

private:
    static bool hasBar(int pos, int page, int total) { return total != 0 && page != 0 && (pos != 0 || total > page); }
    SRect barArea(const ClientSize& client) const;
    SRect plainClient(const ClientSize& client) const;
    int thickness() const;
    int thinThickness() const;
    void drawStates(const ClientSize& client, int right, int bottom, bool& hFull, bool& vFull) const;
    void draw_scroll_active(const SRect& bar, const SRect& first, const SRect& slider, const SRect& second,
                            bool vertical);
    void draw_scroll_inactive(const SRect& bar, const SRect& first, const SRect& slider, const SRect& second,
                              bool vertical, bool cornerFree);
    int handlePush(ClientSize& client);
    int handleDrag(ClientSize& client);
    int handleRelease(ClientSize& client);
    int pan(ClientSize& client);
    void startPan(int x, int y, int hPos, int vPos, int hPage, int vPage);
    bool insidePressedPart(const SRect& area) const;
};

// Shows the rectangle through the nearest scrollable ancestor of w (or the
// delegate in its place); 0 when none takes it.
int scrollRectToMakeItVisible(const Fl_Widget& w, const ScrollRect& r);

// Lets a widget that is not itself scrollable (the application window) take
// part in the scroll hand-over and the make-visible chain.
class ScrollableDelegate {
public:
    virtual ~ScrollableDelegate() = default;
    virtual int delegateScrollHandle(int event) = 0;
    virtual int delegateMakeRectVisible(const ScrollRect& r);
};

// Hands scroll input that the client's widget cannot use to the nearest
// scrollable ancestor; 0 when nothing takes it.
int handleParentScrollable(ClientSize& client, int event);

// A scroll bar style that shows no bars: one process-wide object, made on
// first use and dropped with the other default styles when a theme loads.
class NoScrollBarStyle : public ScrollBarStyle {
public:
    NoScrollBarStyle();
    static adt::SharedPtr<ScrollBarStyle> instance();
};

} // namespace gui
