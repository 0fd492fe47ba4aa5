#include "thinclient/gui/widgets/gui_label.h"

#include <algorithm>
#include <cmath>

#include "adt/adt_encoding.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/gui_layout.h"

namespace gui {

namespace {

constexpr unsigned HtmlAlign = FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP;
constexpr unsigned char UnderlineStyle = 4;

bool isSet(unsigned c)
{
    return c != Colors::clNone;
}

int roundUp(double v)
{
    return int(std::ceil(v));
}

} // namespace

Label::Label(const char* text, WidgetSize size) : TextWidget<Fl_Box>(text, size)
{
    initFields();
    style(adt::SharedPtr<LabelStyle>());
}

Label::Label(Fl_Group* parent, const char* text, WidgetSize size) : TextWidget<Fl_Box>(nullptr, size)
{
    copy_label(text);
    initFields();
    style(adt::SharedPtr<LabelStyle>());
    if (parent)
        parent->add(this);
}

Label::~Label() = default;

void Label::initFields()
{
    clear_flag(waMask);
    align(Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_LEFT));
    _imageId = 0;
    imageSize = 0;
    labelFlags = 0;
    rowCount = 1;
    rowHeight = 0;
    maxRowWidth = 0;
    inset_x = 0;
    inset_y = 0;
    html.clear();
}

void Label::style(adt::SharedPtr<LabelStyle>&& s)
{
    _style = std::move(s);
    const LabelStyle& from = styleRef();
    color(from.color);
    labelfont(from.font);
    labelsize(from.fontSize);
    labelcolor(from.fontColor);
}

const LabelStyle& Label::styleRef() const
{
    return _style ? *_style : LabelStyle::defaultStyleRef();
}

void Label::imageId(int id)
{
    if (id == _imageId)
        return;
    _imageId = id;
    relayout();
}

void Label::htmlFormatted(bool on)
{
    if (on == htmlFormatted())
        return;
    if (on)
        labelFlags |= htmlFormat;
    else
        labelFlags &= uint8_t(~htmlFormat);
    html.clear();
    html.source = label() ? label() : "";
    html.parse(false);
}

void Label::applyHtml()
{
    if (!htmlFormatted())
        return;
    html.clear();
    html.source = label() ? label() : "";
    html.parse(false);
}

void Label::estimateRowSize()
{
    if (htmlFormatted())
        return;
    fl_font(labelfont(), labelsize());
    rowCount = 1;
    rowHeight = fl_height() + 2;
    maxRowWidth = 0;
    const char* text = label();
    if (!text)
        return;
    const char* rowStart = text;
    const char* p = text;
    while (*p) {
        const size_t n = std::max<size_t>(1, adt::utf8SeqLen((unsigned char)*p));
        if (*p == '\n') {
            maxRowWidth = std::max(maxRowWidth, int(fl_width(rowStart, int(p - rowStart))));
            ++rowCount;
            rowStart = p + 1;
        }
        for (size_t i = 0; i < n && *p; ++i)
            ++p;
    }
    if (rowCount > 1 && p != rowStart)
        maxRowWidth = std::max(maxRowWidth, int(fl_width(rowStart, int(p - rowStart))));
}

void Label::insertNewLines()
{
    fl_draw(label(), x() + client_dx(), y() + client_dy(), w() - client_dw(), h() - client_dh(), align());
}

void Label::sizeConstraints(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight)
{
    minWidth = minHeight = maxWidth = maxHeight = 0;
}

int Label::client_dx() const
{
    return Fl::box_dx(box()) + inset_x + styleRef().paddingLeft;
}

int Label::client_dy() const
{
    return Fl::box_dy(box()) + inset_y + styleRef().paddingTop;
}

int Label::client_dw() const
{
    const LabelStyle& s = styleRef();
    return Fl::box_dw(box()) + 2 * inset_x + s.paddingLeft + s.paddingRight;
}

int Label::client_dh() const
{
    const LabelStyle& s = styleRef();
    return Fl::box_dh(box()) + 2 * inset_y + s.paddingTop + s.paddingBottom;
}

int Label::calc_w()
{
    fl_font(labelfont(), labelsize());
    if (rowCount == 1 || htmlFormatted())
        return int(fl_width(label() ? label() : "")) + client_dw();
    return maxRowWidth + client_dw();
}

int Label::calc_h()
{
    fl_font(labelfont(), labelsize());
    if (rowHeight == 0 || htmlFormatted())
        return fl_height() + client_dh();
    const double r = rowHeight;
    const double n = rowCount;
    // A tenth of a row between rows.
    return int(client_dh() + r * n + r * 0.1 * (n - 1));
}

int Label::iconEdge() const
{
    return _imageId > 0 ? imageSizeEdge(imageSize) : 0;
}

unsigned Label::htmlAlign() const
{
    return (align() & FL_ALIGN_WRAP) ? (HtmlAlign | FL_ALIGN_WRAP) : HtmlAlign;
}

void Label::refreshHtmlColor()
{
    if (html.textColor != labelcolor())
        html.setFont(labelfont(), labelsize(), labelcolor());
}

void Label::layout()
{
    const bool isHtml = htmlFormatted();
    if (isHtml)
        html.setFont(labelfont(), labelsize(), labelcolor());
    if (!(labelFlags & autoSize)) {
        TextWidget<Fl_Box>::layout();
        return;
    }
    if (!isHtml)
        estimateRowSize();
    int W = calc_w();
    int H = calc_h();
    int iconW = 0;
    int iconH = 0;
    if (_imageId > 0) {
        const int p = iconEdge();
        iconW = p + 3;
        iconH = client_dh() + p;
    }
    if (isHtml) {
        html.measure(W, H, htmlAlign());
        W += client_dw();
        H += client_dh();
    } else if (align() & FL_ALIGN_WRAP) {
        fl_font(labelfont(), labelsize());
        int mw = w();
        int mh = h();
        fl_measure(label(), mw, mh);
        W = client_dw() + mw - iconW;
        H = client_dh() + mh;
    }
    const int contentW = W + iconW;
    const int contentH = std::max(iconH, H);

    int width = 0;
    int height = 0;
    bool computesW = false;
    bool computesH = false;
    switch (widgetAlignOf(this)) {
    case waNone:
    case waCustom:
        computesW = computesH = true;
        break;
    case waLeft:
    case waRight:
        computesW = true;
        break;
    case waTop:
    case waBottom:
        computesH = true;
        break;
    default:
        break;
    }
    if (computesW)
        width = contentW;
    if (computesH)
        height = contentH;

    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    sizeConstraints(minWidth, minHeight, maxWidth, maxHeight);
    if (minWidth || minHeight || maxWidth || maxHeight) {
        width = computesW ? std::max(w(), contentW) : w();
        height = computesH ? std::max(h(), contentH) : h();
        if (minWidth && width <= minWidth)
            width = minWidth;
        else if (maxWidth && width > maxWidth)
            width = maxWidth;
        if (minHeight && height <= minHeight)
            height = minHeight;
        else if (maxHeight && height > maxHeight)
            height = maxHeight;
    }

    const bool free = labelFlags & freeWidth;
    if (width == 0 && height == 0 && !free) {
        TextWidget<Fl_Box>::layout();
        return;
    }

    const bool fixedParent = isFixedLayoutParent(this);
    if (!fixedParent && ranking()) {
        if (ranking()->horzRanging == lrStretch)
            width = w();
        if (ranking()->vertRanging == lrStretch)
            height = h();
    } else {
        if (width == 0 && !free)
            width = w();
        if (height == 0)
            height = h();
    }

    int newX = x();
    // A right-aligned text keeps its right edge where its owner put it.
    if (_imageId <= 0 && (align() & FL_ALIGN_RIGHT) && width != w() && fixedParent)
        newX += w() - width;
    resize(newX, y(), width, height);
    designW = int16_t(width);
    designH = int16_t(height);
    TextWidget<Fl_Box>::layout();
}

void Label::draw()
{
    const LabelStyle& s = styleRef();
    const bool active = active_r();
    if (isSet(s.edgeColor)) {
        fl_color(active ? s.edgeColor : fl_inactive(s.edgeColor));
        fl_rect(x(), y(), w(), h());
    }
    if (isSet(color())) {
        fl_color(active ? color() : fl_inactive(color()));
        fl_rectf(x() + 1, y() + 1, w() - 2, h() - 2);
    }
    const int cx = x() + client_dx();
    const int cy = y() + client_dy();
    const int cw = w() - client_dw();
    const int ch = h() - client_dh();
    const unsigned textColor = active ? labelcolor() : fl_inactive(labelcolor());
    if (_imageId > 0) {
        const int p = iconEdge();
        int iconY;
        if (htmlFormatted()) {
            refreshHtmlColor();
            html.draw(cx + p - 2, cy, std::max(0, cw - p - 8), ch, htmlAlign(), !active);
            iconY = cy;
        } else {
            fl_font(labelfont(), labelsize());
            fl_color(textColor);
            fl_draw(label(), cx + p + 3, y(), cw, h(), align());
            int mw = 0;
            int mh = 0;
            fl_measure(label(), mw, mh);
            if (align() & FL_ALIGN_TOP)
                iconY = std::max(y(), y() + roundUp(mh / 2.0 - p / 2.0));
            else if (align() & FL_ALIGN_BOTTOM)
                iconY = std::min(y() + h() - roundUp(p / 2.0 + mh / 2.0), y() + h() - p);
            else
                iconY = y() + roundUp(h() / 2.0 - p / 2.0);
        }
        draw_image(_imageId, imageSize, cx, iconY, !active, nullptr);
        return;
    }
    if (htmlFormatted()) {
        refreshHtmlColor();
        html.draw(cx, cy, cw, ch, align(), !active);
        return;
    }
    fl_font(labelfont(), labelsize());
    fl_color(textColor);
    insertNewLines();
}

LinkLabel::LinkLabel(const char* text, WidgetSize size) : Label(text, size)
{
    labelcolor(0x0000FF00u);
    labelfont(get_font(labelfont(), labelsize(), (unsigned char)(get_font_style(labelfont()) | UnderlineStyle)));
}

int LinkLabel::handle(int event)
{
    switch (event) {
    case FL_MOVE: {
        const bool hasCallback = callback() && callback() != Fl_Widget::default_callback;
        if (Fl_Window* win = window())
            win->cursor(hasCallback && active_r() ? FL_CURSOR_HAND : FL_CURSOR_DEFAULT);
        return Label::handle(event);
    }
    case FL_LEAVE:
        if (Fl_Window* win = window())
            win->cursor(FL_CURSOR_DEFAULT);
        return Label::handle(event);
    case FL_RELEASE:
        if (Fl::event_state(FL_BUTTON1) && window())
            do_callback();
        return 1;
    default:
        return Label::handle(event);
    }
}

} // namespace gui
