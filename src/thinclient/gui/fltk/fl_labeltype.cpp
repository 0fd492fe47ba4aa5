#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"

namespace {

constexpr int LABEL_TABLE_SIZE = 16;

struct LabelEntry {
    Fl_Label_Draw_F* draw;
    Fl_Label_Measure_F* measure;
};

void fl_no_label(const Fl_Label*, int, int, int, int, Fl_Align) {}

void fl_no_measure(const Fl_Label*, int& w, int& h)
{
    w = 0;
    h = 0;
}

// The text label types get their functions with the label drawing code.
LabelEntry labelTable[LABEL_TABLE_SIZE] = {
    {nullptr, nullptr},
    {fl_no_label, fl_no_measure},
};

} // namespace

void Fl::set_labeltype(Fl_Labeltype t, Fl_Label_Draw_F* f, Fl_Label_Measure_F* m)
{
    labelTable[unsigned(t) % LABEL_TABLE_SIZE] = LabelEntry{f, m};
}

void Fl_Label::draw(int x, int y, int w, int h, Fl_Align a) const
{
    if (!value && !image)
        return;
    if (Fl_Label_Draw_F* f = labelTable[type % LABEL_TABLE_SIZE].draw)
        f(this, x, y, w, h, a);
}

void Fl_Label::measure(int& w, int& h) const
{
    Fl_Label_Measure_F* f = labelTable[type % LABEL_TABLE_SIZE].measure;
    if (!f || (!value && !image)) {
        w = 0;
        h = 0;
        return;
    }
    f(this, w, h);
}

void Fl_Widget::draw_label() const
{
    int X = x() + Fl::box_dx(box());
    int W = w() - Fl::box_dw(box());
    if (W > 11 && align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) {
        X += 3;
        W -= 6;
    }
    draw_label(X, y() + Fl::box_dy(box()), W, h() - Fl::box_dh(box()));
}

void Fl_Widget::draw_label(int x, int y, int w, int h) const
{
    // Labels placed outside are drawn by the enclosing group.
    if ((align() & FL_ALIGN_POSITION_MASK) && !(align() & FL_ALIGN_INSIDE))
        return;
    draw_label(x, y, w, h, align());
}

void Fl_Widget::draw_label(int x, int y, int w, int h, Fl_Align a) const
{
    Fl_Label l1 = label_;
    if (!active_r()) {
        l1.color = fl_inactive(l1.color);
        if (l1.deimage)
            l1.image = l1.deimage;
    }
    l1.draw(x, y, w, h, a);
}
