#include "thinclient/gui/menus/gui_ribbon.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "adt/adt_exception.h"
#include "common/svg_renderer.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/gui_draw_helpers.h"

namespace gui {

namespace {

constexpr unsigned NoEdge = unsigned(-225);

const char* sourcePath(const char* path)
{
    if (!path)
        return "";
    const char* cut = strstr(path, "/src/");
    return cut ? cut + 1 : path;
}

std::string place(const char* signature, const char* file, int line)
{
    return std::string(signature ? signature : "") + " at " + sourcePath(file) + ":" + std::to_string(line);
}

bool emptyBox(const core::Rect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

core::Rect rect(int l, int t, int r, int b)
{
    return core::Rect{l, t, r, b};
}

core::Rect keepOrClear(const core::Rect& r)
{
    return emptyBox(r) ? core::Rect{} : r;
}

int boxW(const core::Rect& r)
{
    return r.right - r.left;
}

int boxH(const core::Rect& r)
{
    return r.bottom - r.top;
}

} // namespace

void resultUndefined(const char* file, int line, const char* signature)
{
    throw adt::Exception(("Result undefined in " + place(signature, file, line)).c_str());
}

// --- SplitButton

SplitButton::SplitButton(const char* title, LayoutType layoutType)
    : TextWidget<Fl_Button>(title, ws100x26), _layoutType(layoutType)
{
    align(Fl_Align(0));
    inset_x = 2;
    inset_y = 2;
    clear_flag(waMask);
    layoutFlags |= LAYOUT_SELF;
}

SplitButton::~SplitButton()
{
    if (_flags & OwnDropDownTooltip)
        free(const_cast<char*>(_dropDownTooltip));
    _dropDownTooltip = nullptr;
    _imageSurface = nullptr;
    _style = nullptr;
}

const ButtonStyle& SplitButton::styleRef() const
{
    return _style ? *_style : ButtonStyle::defaultStyleRef();
}

void SplitButton::arrowInfo(const ArrowInfo& info)
{
    if (info.direction == ArrowType::atNone)
        ADT_ASSERT_TEXT(info.size == 0, "info.size == 0");
    else
        ADT_ASSERT_TEXT(info.size > 0, "info.size > 0");
    _flags = uint16_t((_flags & ~ArrowMask) | (unsigned(info.direction) & ArrowMask));
    _arrowSize = info.size;
    layoutFlags |= LAYOUT_SELF;
}

void SplitButton::autoSize(bool on)
{
    _flags = on ? uint16_t(_flags | AutoSize) : uint16_t(_flags & ~AutoSize);
    layoutFlags |= LAYOUT_SELF;
}

void SplitButton::surfaceInDevicePixels(bool on)
{
    _flags = on ? uint16_t(_flags | SurfaceInDevicePixels) : uint16_t(_flags & ~SurfaceInDevicePixels);
}

void SplitButton::dropDownCallback(Fl_Callback* callback, void* data)
{
    _dropDownCallback = callback;
    _dropDownData = data;
}

void SplitButton::dropDownTooltip(const char* text, bool copy)
{
    if (_flags & OwnDropDownTooltip)
        free(const_cast<char*>(_dropDownTooltip));
    _flags = uint16_t(_flags & ~OwnDropDownTooltip);
    _dropDownTooltip = text;
    if (copy && text) {
        _dropDownTooltip = strdup(text);
        _flags |= OwnDropDownTooltip;
    }
}

void SplitButton::imageId(int id)
{
    if (id == _imageId)
        return;
    _imageId = id;
    if (_imageSource == ImageId)
        redraw();
}

void SplitButton::relayoutAfterImageChange()
{
    if (autoSize()) {
        resize(x(), y(), 0, 0);
        if (Fl_Group* p = parent())
            p->relayout(LAYOUT_W | LAYOUT_H);
    } else {
        layoutFlags |= LAYOUT_SELF;
        layout();
    }
}

void SplitButton::imageSize(ImageSize size)
{
    if (size == _imageSize)
        return;
    _imageSize = size;
    if (_imageSource != ImageId)
        return;
    _imageBox = _textBox = _arrowBox = core::Rect{};
    relayoutAfterImageChange();
}

void SplitButton::imageSurface(adt::SharedPtr<SdlSurface>&& surface)
{
    SDL_Surface* fresh = surface ? surface->surface() : nullptr;
    SDL_Surface* old = _imageSurface ? _imageSurface->surface() : nullptr;
    if (fresh && old && fresh->w == old->w && fresh->h == old->h) {
        if (surface.get() == _imageSurface.get())
            return;
        _imageSurface = std::move(surface);
        if (_imageSource == Surface)
            redraw();
        return;
    }
    ADT_ASSERT_TEXT(surface.get() != _imageSurface.get(), "imageSurface != _imageSurface");
    _imageSurface = std::move(surface);
    if (_imageSource != Surface)
        return;
    _imageBox = core::Rect{};
    relayoutAfterImageChange();
}

bool SplitButton::hasImage() const
{
    switch (_imageSource) {
    case ImageId:
        return _imageId != 0;
    case Surface:
        return _imageSurface && _imageSurface->surface();
    }
    ADT_UNHANDLED_SWITCH(_imageSource);
    return false;
}

int SplitButton::imageWidth() const
{
    switch (_imageSource) {
    case ImageId:
        return _imageId && _imageSize >= 0 && _imageSize <= 6 ? imageSizeEdge(_imageSize) : 0;
    case Surface:
        return _imageSurface && _imageSurface->surface() ? _imageSurface->surface()->w : 0;
    }
    ADT_UNHANDLED_SWITCH(_imageSource);
    return 0;
}

int SplitButton::imageHeight() const
{
    switch (_imageSource) {
    case ImageId:
        return _imageId && _imageSize >= 0 && _imageSize <= 6 ? imageSizeEdge(_imageSize) : 0;
    case Surface:
        return _imageSurface && _imageSurface->surface() ? _imageSurface->surface()->h : 0;
    }
    ADT_UNHANDLED_SWITCH(_imageSource);
    return 0;
}

int SplitButton::layoutImageW() const
{
    const int w = imageWidth();
    const int P = fl_pixel_width > 0 ? fl_pixel_width : 1;
    return _imageSource == Surface && (_flags & SurfaceInDevicePixels) ? w / P : w;
}

int SplitButton::layoutImageH() const
{
    const int h = imageHeight();
    const int P = fl_pixel_width > 0 ? fl_pixel_width : 1;
    return _imageSource == Surface && (_flags & SurfaceInDevicePixels) ? h / P : h;
}

int SplitButton::minArrowBoxSize() const
{
    return arrowDirection() ? _arrowSize + 2 : 0;
}

void SplitButton::measureCaption(int wrapWidth, int& tw, int& th) const
{
    tw = th = 0;
    const char* text = label();
    if (!text || !*text)
        return;
    fl_font(labelfont(), labelsize());
    tw = wrapWidth;
    fl_measure(text, tw, th);
}

SplitButton::Boxes SplitButton::autoBoxes() const
{
    Boxes r;
    const bool I = hasImage();
    const bool T = label() && *label();
    const bool A = arrowDirection() != 0;
    const int dx = client_dx(), dy = client_dy(), dw = client_dw(), dh = client_dh();
    const int Ab = minArrowBoxSize();
    const int P = fl_pixel_width > 0 ? fl_pixel_width : 1;
    int W = 0, H = 0;
    if (I) {
        W = layoutImageW();
        H = layoutImageH();
        ADT_ASSERT_TEXT(W > 0 && H > 0, "imageW > 0 && imageH > 0");
    }
    int tw = 0, th = 0;
    measureCaption(0, tw, th);
    r.place = A ? ArrowAlone : NoArrow;
    const int count = int(I) + int(T) + int(A);
    if (count == 1) {
        if (I)
            r.image = rect(0, 0, W + dw, H + dh);
        else if (T)
            r.text = rect(0, 0, tw + 4 * P + dw, th + dh);
        else
            r.arrow = rect(0, 0, Ab + dw, Ab + dh);
        return r;
    }
    if (count == 0)
        return r;
    if (_layoutType == Vertical) {
        int M = 0;
        if (I)
            M = std::max(M, W + dw);
        if (T)
            M = std::max(M, tw + 4 * P + dw);
        if (A)
            M = std::max(M, Ab + dw);
        const int c = H + dy + 2;
        const int e = th + dy + 2;
        r.place = ArrowBelow;
        if (I && T && !A) {
            r.image = rect(0, 0, W + dw, c);
            r.text = rect(0, c, M, c + th + dy);
        } else if (I && A && !T) {
            r.image = rect(0, 0, M, c);
            r.arrow = rect(0, c, M, c + Ab + dy);
        } else if (T && A && !I) {
            r.text = rect(0, 0, M, e);
            r.arrow = rect(0, e, M, e + Ab + dy);
        } else {
            r.image = rect(0, 0, M, c);
            r.text = rect(0, c, M, c + th + 2);
            r.arrow = rect(0, c + th + 2, M, c + th + 2 + Ab + dy);
        }
        return r;
    }
    if (_layoutType != Horizontal)
        ADT_UNHANDLED_SWITCH(_layoutType);
    const int iw = W + dx + 2;
    const int tr = I ? iw + tw + 4 * P + 2 : tw + 4 * P + dx + 2;
    int tallest = 0;
    if (I)
        tallest = std::max(tallest, H);
    if (T)
        tallest = std::max(tallest, th);
    if (A)
        tallest = std::max(tallest, Ab);
    const int h = dh + tallest;
    if (I && T && !A) {
        r.image = rect(0, 0, iw, h);
        r.text = rect(iw, 0, iw + tw + 4 * P + dx, h);
    } else if (I && A && !T) {
        r.image = rect(0, 0, iw, h);
        r.arrow = rect(iw, 0, iw + Ab + dx, h);
    } else if (T && A && !I) {
        r.text = rect(0, 0, tr, h);
        r.arrow = rect(tr, 0, tr + Ab + dx, h);
    } else {
        r.image = rect(0, 0, iw, h);
        r.text = rect(iw, 0, tr, h);
        r.arrow = rect(tr, 0, tr + Ab + dx, h);
    }
    return r;
}

SplitButton::Boxes SplitButton::fixedBoxes() const
{
    Boxes r;
    const bool I = hasImage();
    const bool T = label() && *label();
    const bool A = arrowDirection() != 0;
    const int dx = client_dx(), dy = client_dy(), dh = client_dh();
    const int Ab = minArrowBoxSize();
    const int w = this->w(), h = this->h();
    int W = 0, H = 0;
    if (I) {
        W = layoutImageW();
        H = layoutImageH();
        ADT_ASSERT_TEXT(W > 0 && H > 0, "imageW > 0 && imageH > 0");
    }
    r.place = A ? ArrowAlone : NoArrow;
    const int count = int(I) + int(T) + int(A);
    if (count == 1) {
        core::Rect& whole = I ? r.image : T ? r.text : r.arrow;
        whole = rect(0, 0, w, h);
    } else if (count > 1 && _layoutType == Vertical) {
        int tw = 0, th = 0;
        measureCaption(w, tw, th);
        const int xa = std::max(0, w - Ab - dx);
        const int aw = std::max(0, w - xa);
        const int ih = H + 2;
        if (I && T && !A) {
            r.image = rect(0, 0, w, ih);
            r.text = rect(0, ih, w, h);
        } else if (I && A && !T) {
            if (h < Ab + H + dh + 2) {
                r.place = ArrowBesideImage;
                r.image = rect(0, 0, xa, h);
                r.arrow = rect(xa, 0, xa + aw, h);
            } else {
                r.place = ArrowBelow;
                const int b = std::max(0, h - Ab - dy);
                r.image = rect(0, 0, w, b);
                r.arrow = rect(0, b, w, h);
            }
        } else if (T && A && !I) {
            if (h < Ab + th + 2 + dh) {
                r.place = ArrowBesideCaption;
                r.text = rect(0, 0, xa, h);
                r.arrow = rect(xa, 0, xa + aw, h);
            } else {
                r.place = ArrowBelow;
                const int b = std::max(0, h - Ab - dy);
                r.text = rect(0, 0, w, b);
                r.arrow = rect(0, b, w, b + std::min(h, Ab + dy));
            }
        } else {
            r.image = rect(0, 0, w, ih);
            const int rest = std::max(0, h - ih);
            if (rest < Ab + th + 2 + dy) {
                r.place = ArrowBesideCaption;
                r.text = rect(0, ih, xa, h);
                r.arrow = rect(xa, ih, xa + aw, h);
            } else {
                r.place = ArrowBelow;
                const int b = ih + std::max(0, rest - Ab - dy);
                r.text = rect(0, ih, w, b);
                r.arrow = rect(0, b, w, b + std::min(rest, Ab + dy));
            }
        }
    } else if (count > 1) {
        if (_layoutType != Horizontal)
            ADT_UNHANDLED_SWITCH(_layoutType);
        const int A2 = _arrowSize + dx + 2;
        const int xa = std::max(0, w - A2 - 2);
        const int aw = std::max(0, w - xa);
        const int iw = W + 2;
        if (I && T && !A) {
            const int i = std::min(iw, w);
            r.image = rect(0, 0, i, h);
            r.text = rect(i, 0, w, h);
        } else if (I && A && !T) {
            r.image = rect(0, 0, xa, h);
            r.arrow = rect(xa, 0, xa + aw, h);
        } else if (T && A && !I) {
            r.text = rect(0, 0, xa, h);
            r.arrow = rect(xa, 0, xa + aw, h);
        } else {
            const int i = std::min(iw, w);
            const int rest = std::max(0, w - i);
            const int t = std::max(0, rest - A2 - 2);
            r.image = rect(0, 0, i, h);
            if (t)
                r.text = rect(i, 0, i + t, h);
            r.arrow = rect(i + t, 0, i + t + std::max(0, rest - t), h);
        }
    }
    r.image = keepOrClear(r.image);
    r.text = keepOrClear(r.text);
    r.arrow = keepOrClear(r.arrow);
    return r;
}

core::Size SplitButton::calculateSplitButtonSize() const
{
    const Boxes b = autoBoxes();
    core::Size s;
    for (const core::Rect* r : {&b.image, &b.text, &b.arrow}) {
        if (emptyBox(*r))
            continue;
        if (_layoutType == Vertical) {
            s.w = std::max(s.w, boxW(*r));
            s.h += boxH(*r);
        } else {
            s.w += boxW(*r);
            s.h = std::max(s.h, boxH(*r));
        }
    }
    return s;
}

void SplitButton::computeBoxes()
{
    const Boxes b = autoSize() ? autoBoxes() : fixedBoxes();
    _imageBox = b.image;
    _textBox = b.text;
    _arrowBox = b.arrow;
    _arrowPlace = b.place;
}

void SplitButton::layout()
{
    if (!visible() || !layoutFlags)
        return;
    if (_layoutType != Vertical && _layoutType != Horizontal)
        ADT_UNHANDLED_SWITCH(_layoutType);
    Fl_Widget::layout();
    computeBoxes();
    redraw();
    if (autoSize()) {
        const core::Size s = calculateSplitButtonSize();
        resize(x(), y(), s.w, s.h);
        // The size follows from the boxes just made: no second pass.
        Fl_Widget::layout();
    }
}

core::Rect SplitButton::drawSpace(const core::Rect& r, int a, int b, int c, int d) const
{
    core::Rect w{r.left + x(), r.top + y(), r.right + x(), r.bottom + y()};
    if (emptyBox(r))
        return w;
    core::Rect s;
    s.left = std::min(w.right, w.left + a);
    s.right = std::max(s.left, w.right - b);
    s.top = std::min(w.bottom, w.top + c);
    s.bottom = std::max(s.top, w.bottom - d);
    return s;
}

core::Rect SplitButton::imageDrawSpace() const
{
    const int dx = client_dx(), dy = client_dy();
    const bool text = !emptyBox(_textBox), arrow = !emptyBox(_arrowBox);
    if (_layoutType == Horizontal)
        return drawSpace(_imageBox, dx, text || arrow ? 2 : dx, dy, dy);
    if (autoSize())
        return drawSpace(_imageBox, dx, dx, dy, text || arrow ? 2 : dy);
    const bool besideNoCaption = _arrowPlace == ArrowBesideImage && !text;
    const bool below = text || (_arrowPlace == ArrowBelow && arrow);
    return drawSpace(_imageBox, dx, besideNoCaption ? 2 : dx, dy, below ? 2 : dy);
}

core::Rect SplitButton::textDrawSpace() const
{
    const int dx = client_dx(), dy = client_dy();
    const bool image = !emptyBox(_imageBox), arrow = !emptyBox(_arrowBox);
    if (_layoutType == Horizontal)
        return drawSpace(_textBox, image ? 0 : dx, arrow ? 2 : dx, dy, dy);
    if (autoSize())
        return drawSpace(_textBox, dx, dx, image ? 0 : dy, arrow ? 2 : dy);
    const bool beside = arrow && _arrowPlace == ArrowBesideCaption;
    const bool below = arrow && _arrowPlace == ArrowBelow;
    return drawSpace(_textBox, dx, beside ? 2 : dx, image ? 0 : dy, below ? 2 : dy);
}

core::Rect SplitButton::arrowDrawSpace() const
{
    const int dx = client_dx(), dy = client_dy();
    const bool image = !emptyBox(_imageBox), text = !emptyBox(_textBox);
    if (_layoutType == Horizontal)
        return drawSpace(_arrowBox, image || text ? 2 : dx, dx, dy, dy);
    if (autoSize())
        return drawSpace(_arrowBox, dx, dx, image || text ? 0 : dy, dy);
    int a = dx, c = 0;
    switch (_arrowPlace) {
    case ArrowBelow:
        a = dx;
        c = 0;
        break;
    case ArrowBesideImage:
        a = 2;
        c = dy;
        break;
    case ArrowBesideCaption:
        a = image ? 0 : 2;
        c = image ? 0 : dy;
        break;
    default:
        a = dx;
        c = dy;
        break;
    }
    return drawSpace(_arrowBox, a, dx, c, dy);
}

core::Rect SplitButton::textRect() const
{
    return core::Rect{_textBox.left + x(), _textBox.top + y(), _textBox.right + x(), _textBox.bottom + y()};
}

core::Rect SplitButton::arrowRect() const
{
    return core::Rect{_arrowBox.left + x(), _arrowBox.top + y(), _arrowBox.right + x(), _arrowBox.bottom + y()};
}

SplitButton::State SplitButton::necessaryForToggleButtonPart() const
{
    if (monolithButton())
        return MainPushed;
    if (_flags & ToggleMain)
        return MainPushed;
    if (_flags & ToggleDrop)
        return DropPushed;
    resultUndefined(__FILE__, __LINE__, __PRETTY_FUNCTION__);
}

void SplitButton::necessaryForToggleButtonPart(State s)
{
    ADT_ASSERT_TEXT(!monolithButton(), "!monolithButton()");
    switch (s) {
    case MainPushed:
        _flags = uint16_t((_flags | ToggleMain) & ~ToggleDrop);
        redraw();
        return;
    case DropPushed:
        _flags = uint16_t((_flags | ToggleDrop) & ~ToggleMain);
        redraw();
        return;
    case MainHover:
    case DropHover: {
        const std::string text = "Something else was intended in " + place(__PRETTY_FUNCTION__, __FILE__, __LINE__);
        throw adt::Exception(text.c_str());
    }
    default:
        ADT_UNHANDLED_SWITCH(s);
    }
}

bool SplitButton::togglePartPushed() const
{
    return monolithButton() || _state == necessaryForToggleButtonPart();
}

SplitButton::State SplitButton::actualState() const
{
    if (type() != FL_TOGGLE_BUTTON || !value())
        return _state;
    if (monolithButton())
        return _state == Idle ? MainPushed : _state;
    if (necessaryForToggleButtonPart() == MainPushed)
        return _state == MainHover ? _state : State(_state | MainPushed);
    return _state == DropHover ? _state : State(_state | DropPushed);
}

const char* SplitButton::actualTooltip() const
{
    if (_dropDownCallback && (_state == DropHover || _state == DropPushed))
        return _dropDownTooltip;
    // The main parts, a monolith button, and a button over no part (Idle)
    // all show the widget's own tooltip.
    return tooltip();
}

void SplitButton::doCallback()
{
    if (_dropDownCallback && (_state == DropHover || _state == DropPushed)) {
        _dropDownCallback(this, _dropDownData);
        return;
    }
    // The main parts, a monolith button, and a release that left no part
    // (Idle) run the widget's own callback.
    do_callback();
}

SvgParameters SplitButton::iconParameters(const ButtonStyle& S) const
{
    SvgParameters params;
    // A split button tones its icon by the main part only: the drop-down
    // part's hover and press leave the icon as it is at rest.
    switch (_state) {
    case Idle:
        params.state = SvgParameters::Normal;
        break;
    case MainHover:
        params.state = SvgParameters::Hover;
        break;
    case MainPushed:
        params.state = SvgParameters::Push;
        break;
    case DropHover:
        params.state = monolithButton() ? SvgParameters::Hover : SvgParameters::Normal;
        break;
    case DropPushed:
        params.state = monolithButton() ? SvgParameters::Push : SvgParameters::Normal;
        break;
    default:
        ADT_UNHANDLED_SWITCH(_state);
    }
    uint32_t* slots[3] = {&params.color, &params.hover_color, &params.push_color};
    for (int i = 0; i < 3; ++i)
        if (S.svgColors[i] != NoEdge) {
            *slots[i] = S.svgColors[i];
            params.set |= uint8_t(1u << i);
        }
    return params;
}

bool SplitButton::drawEdges() const
{
    return _state != Idle;
}

bool SplitButton::inBox(const core::Rect& r, int px, int py) const
{
    if (emptyBox(r))
        return false;
    const int X = px - x(), Y = py - y();
    return X >= r.left && X <= r.right && Y >= r.top && Y <= r.bottom;
}

void SplitButton::setState(State s)
{
    if (s != _state) {
        _state = s;
        redraw();
    }
}

void SplitButton::idle()
{
    _state = Idle;
    redraw();
}

void SplitButton::handlePush()
{
    const int px = Fl::event_x(), py = Fl::event_y();
    if (!Fl::event_inside(this)) {
        idle();
        return;
    }
    if (inBox(_textBox, px, py) || inBox(_arrowBox, px, py))
        _state = DropPushed;
    else if (inBox(_imageBox, px, py))
        _state = MainPushed;
    redraw();
}

void SplitButton::handleDrag()
{
    char target;
    if (_state == Idle) {
        clear_changed();
        target = _oldValue;
    } else {
        target = char(!_oldValue);
        if (type() == FL_TOGGLE_BUTTON && !monolithButton() && _state != necessaryForToggleButtonPart())
            target = _oldValue;
    }
    if (target != value()) {
        value(target);
        set_changed();
        if (when() & FL_WHEN_CHANGED)
            doCallback();
    }
}

int SplitButton::handle(int event)
{
    if (event == FL_DEACTIVATE || event == FL_ACTIVATE) {
        if (type() != FL_TOGGLE_BUTTON) {
            _state = Idle;
            value(0);
        }
        return Fl_Button::handle(event);
    }
    if (!active() || !visible())
        return 0;
    const int px = Fl::event_x(), py = Fl::event_y();
    const bool inside = Fl::event_inside(this) != 0;
    switch (event) {
    case FL_ENTER:
    case FL_MOVE: {
        if (!inside) {
            idle();
        } else if (inBox(_textBox, px, py) || inBox(_arrowBox, px, py)) {
            setState(DropHover);
        } else if (inBox(_imageBox, px, py)) {
            setState(MainHover);
        } else {
            setState(Idle);
        }
        Fl_Tooltip::enter_area(this, 0, 0, w(), h(), actualTooltip());
        const int used = Fl_Button::handle(event);
        return _state == Idle ? 0 : used;
    }
    case FL_LEAVE:
        idle();
        return 1;
    case FL_PUSH:
        if (!inside)
            return Fl_Button::handle(event);
        if (Fl::option(Fl::OPTION_VISIBLE_FOCUS) && visible_focus())
            take_focus();
        _oldValue = value();
        handlePush();
        handleDrag();
        return 1;
    case FL_DRAG:
        handlePush();
        handleDrag();
        return 1;
    case FL_RELEASE: {
        const bool pushedPart = _state == MainPushed || _state == DropPushed;
        if (value() == _oldValue && !pushedPart) {
            if (when() & FL_WHEN_NOT_CHANGED)
                doCallback();
            return 1;
        }
        const bool toggle = type() == FL_TOGGLE_BUTTON;
        const bool keep = toggle && (monolithButton() || togglePartPushed());
        if (!keep)
            value(_oldValue);
        set_changed();
        if (when() & (FL_WHEN_CHANGED | FL_WHEN_RELEASE)) {
            Fl_Widget_Tracker alive(this);
            doCallback();
            if (alive.exists())
                idle();
        }
        return 1;
    }
    default:
        return Fl_Button::handle(event);
    }
}

void SplitButton::draw()
{
    if (!visible() || !damage())
        return;
    const ButtonStyle& S = styleRef();
    const State s = actualState();
    unsigned mainColour = S.color, mainEdge = NoEdge, dropColour = S.color, dropEdge = NoEdge;
    if (monolithButton()) {
        if (s & (MainHover | DropHover)) {
            mainColour = dropColour = S.hoverColor;
            mainEdge = dropEdge = S.hoverEdgeColor;
        } else if (s & (MainPushed | DropPushed)) {
            mainColour = dropColour = S.pushColor;
            mainEdge = dropEdge = S.pushEdgeColor;
        }
    } else {
        if (s & MainPushed) {
            mainColour = S.pushColor;
            mainEdge = S.pushEdgeColor;
        } else if (s & MainHover) {
            mainColour = S.hoverColor;
            mainEdge = S.hoverEdgeColor;
        }
        if (s & DropPushed) {
            dropColour = S.pushColor;
            dropEdge = S.pushEdgeColor;
        } else if (s & DropHover) {
            dropColour = S.hoverColor;
            dropEdge = (s & MainPushed) ? mainEdge : S.edgeColor;
        }
    }
    auto fill = [&](const core::Rect& r, unsigned colour) {
        if (emptyBox(r))
            return;
        fl_color(Fl_Color(colour));
        fl_rectf(x() + r.left, y() + r.top, boxW(r), boxH(r));
    };
    fill(_imageBox, mainColour);
    fill(_textBox, dropColour);
    fill(_arrowBox, dropColour);
    const unsigned edge = mainEdge != NoEdge ? mainEdge : dropEdge;
    if (w() > 0 && h() > 0 && edge != NoEdge && drawEdges()) {
        fl_color(Fl_Color(edge));
        fl_rect(x(), y(), w(), h());
    }
    const bool activeNow = active_r() != 0;
    if (hasImage() && !emptyBox(_imageBox)) {
        const core::Rect sp = imageDrawSpace();
        fl_push_clip(x() + _imageBox.left, y() + _imageBox.top, boxW(_imageBox), boxH(_imageBox));
        if (_imageSource == Surface) {
            const int iw = layoutImageW(), ih = layoutImageH();
            ADT_ASSERT_TEXT(iw > 0 && ih > 0, "imageW > 0 && imageH > 0");
            paint::draw->image(_imageSurface, sp.left + (boxW(sp) - iw) / 2, sp.top + (boxH(sp) - ih) / 2, iw, ih);
        } else {
            const int edgePx = imageSizeEdge(_imageSize);
            const int ix = sp.left + (boxW(sp) - edgePx) / 2, iy = sp.top + (boxH(sp) - edgePx) / 2;
            if (S.flags & ButtonStyle::SvgIcon) {
                const SvgParameters params = iconParameters(S);
                draw_image(_imageId, _imageSize, ix, iy, !activeNow, &params);
            } else {
                draw_image(_imageId, _imageSize, ix, iy, !activeNow);
            }
        }
        fl_pop_clip();
    }
    if (label() && *label() && !emptyBox(_textBox)) {
        const core::Rect sp = textDrawSpace();
        fl_push_clip(x() + _textBox.left, y() + _textBox.top, boxW(_textBox), boxH(_textBox));
        fl_color(Fl_Color(activeNow ? S.fontColor : S.disabledFontColor));
        fl_font(labelfont(), labelsize());
        unsigned alignment = unsigned(align()) | FL_ALIGN_CLIP;
        if (!autoSize())
            alignment |= FL_ALIGN_WRAP;
        draw_text(label(), sp.left, sp.top, boxW(sp), boxH(sp), alignment, false);
        fl_pop_clip();
    }
    if (arrowDirection() && !emptyBox(_arrowBox)) {
        const core::Rect sp = arrowDrawSpace();
        fl_push_clip(x() + _arrowBox.left, y() + _arrowBox.top, boxW(_arrowBox), boxH(_arrowBox));
        const unsigned colour = activeNow ? _arrowColor : unsigned(fl_inactive(Fl_Color(_arrowColor)));
        draw_arrow_icon(sp.left, sp.top, boxW(sp) + 1, boxH(sp) + 1, arrowDirection(), _arrowSize, activeNow, colour,
                        false);
        fl_pop_clip();
    }
    clear_damage();
}

// --- Ribbon lines and groups

RibbonLine::~RibbonLine() = default;

void RibbonLine::layout()
{
    if (!visible())
        return;
    if (gui::viewport_damage())
        layoutFlags |= LAYOUT_SELF;
    else if (!layoutFlags)
        return;
    arrange();
    // A second pass when the line's own new size asks for one; the viewport
    // mark of this frame must not repeat it.
    if (layoutFlags)
        arrange();
}

void RibbonLine::arrange()
{
    Fl_Widget::layout();
    if (children() == 0)
        return;
    int cx, cy, cw, ch;
    client_rect(cx, cy, cw, ch);
    int X = cx - currentHorizontalOffset();
    int sum = 0;
    int tallest = INT_MIN;
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        ADT_ASSERT_TEXT(c, "child");
        if (!c || !c->visible())
            continue;
        c->resize(X, cy, c->w(), c->h());
        if (c->layoutFlags)
            c->layout();
        X += c->w() + 5;
        sum += c->w() + 5;
        tallest = std::max(tallest, c->h());
    }
    // Without a visible child the line takes no height.
    if (tallest == INT_MIN)
        tallest = 0;
    if (allObjectsSameHeight())
        for (int i = 0; i < children(); ++i)
            if (Fl_Widget* c = child(i); c->visible())
                c->resize(c->x(), c->y(), c->w(), tallest);
    // The children's resizes marked the line; they belong to this pass.
    Fl_Widget::layout();
    resize(x(), y(), std::max(w(), sum), tallest);
}

RibbonGroup::~RibbonGroup() = default;

void RibbonGroup::layout()
{
    switch (minimizedState()) {
    case Normal:
    case Shrunk:
        layoutNormal();
        return;
    case Minimized:
        layoutMinimized();
        return;
    }
    ADT_UNHANDLED_SWITCH(minimizedState());
}

void RibbonGroup::layoutNormal()
{
    if (Fl_Widget* minimized = minimizedGroupWidget(); minimized && minimized->visible())
        minimized->hide();
    InternalGroup* inner = internalGroup();
    if (inner && !inner->visible())
        inner->show();
    Group::layout();
    if (inner)
        resize(x(), y(), std::max(w(), inner->w()), std::max(h(), inner->h()));
}

void RibbonGroup::newLayout(adt::UniquePtr<Layout> layout)
{
    if (InternalGroup* inner = internalGroup()) {
        adt::UniquePtr<Layout> rest = inner->newLayout(std::move(layout));
        rest.free();
    }
}

// --- Delimiter

Delimiter::Delimiter() : Widget<Fl_Widget>(nullptr, ws0x0) {}

Delimiter::~Delimiter() = default;

void Delimiter::draw()
{
    int X, Y, W, H;
    client_rect(X, Y, W, H);
    const int bar = int(W * barWidthRatio);
    if (bar == 0)
        return;
    fl_color(Fl_Color(BarColor));
    fl_rectf(X + W / 2 - bar / 2, Y, bar, H);
}

} // namespace gui
