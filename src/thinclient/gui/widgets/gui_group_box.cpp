#include "thinclient/gui/widgets/gui_group_box.h"

#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace gui {

namespace {

constexpr Fl_Color frameColor = 50;

void designOffsets(Fl_Widget& w, int16_t value)
{
    w.layoutLeft = w.layoutTop = w.layoutRight = w.layoutBottom = value;
}

} // namespace

GroupBox::GroupBox(const char* caption, Fl_Group* parent, WidgetSize size) : Group(parent, size)
{
    inset_x = 2;
    inset_y = 2;
    _caption.label(caption);
}

GroupBox::~GroupBox()
{
    // The caption parts are members: the caption row must not delete them.
    if (_built) {
        _captionRow.remove(_captionLeft);
        _captionRow.remove(_caption);
        _captionRow.remove(_captionFill);
    }
}

void GroupBox::init()
{
    _caption.labelfont(labelfont());
    _caption.labelsize(labelsize());
    _caption.inset_x = 2;
    Fl_Label text{_caption.label(), nullptr, nullptr, _caption.labelfont(), _caption.labelsize(),
                  _caption.labelcolor(), _caption.align(), uchar(_caption.labeltype())};
    int mw = 0;
    int mh = 0;
    text.measure(mw, mh);

    // The left spacer docks before the caption by its smaller offset.
    designOffsets(_captionLeft, 1);
    designOffsets(_caption, 2);
    _captionLeft.widgetAlign(waLeft);
    _caption.widgetAlign(waLeft);
    _caption.resize(_caption.x(), _caption.y(), mw + 4, mh);
    _captionFill.widgetAlign(waClient);

    _captionRow.resize(_captionRow.x(), _captionRow.y(), _captionRow.w(), _captionRow.client_dh() + mh);
    _captionRow.widgetAlign(waTop);
    _client.widgetAlign(waClient);

    _leftMargin.resize(_leftMargin.x(), _leftMargin.y(), inset_x, _leftMargin.h());
    _leftMargin.widgetAlign(waLeft);
    _rightMargin.resize(_rightMargin.x(), _rightMargin.y(), inset_x, _rightMargin.h());
    _rightMargin.widgetAlign(waRight);
    _bottomMargin.resize(_bottomMargin.x(), _bottomMargin.y(), _bottomMargin.w(), _bottomGap + inset_y);
    _bottomMargin.widgetAlign(waBottom);

    *this << _captionRow << _client << _leftMargin << _rightMargin << _bottomMargin;
    _captionRow << _captionLeft << _caption << _captionFill;
    _built = true;
}

void GroupBox::draw()
{
    fl_color(frameColor);
    const int top = y() + inset_y + _captionRow.h() / 2;
    const int left = x() + inset_x;
    const int right = x() + w() - inset_x - 1;
    const int bottom = y() + h() - _bottomGap - 2 * inset_y - 1;
    fl_line(left, top, right, top);
    fl_line(right, top, right, bottom);
    fl_line(left, top, left, bottom);
    fl_line(left, bottom, right, bottom);
    // The caption row is drawn over the top line.
    Fl_Group::draw();
    if (globalDrawLayoutLines && getLayout())
        getLayout()->draw(this);
}

} // namespace gui
