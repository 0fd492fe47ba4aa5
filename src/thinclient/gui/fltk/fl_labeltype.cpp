// The label type table, the normal label and the widget's label drawing.

#include "thinclient/gui/fltk/fl_labeltype.h"

#include <array>

#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace {

constexpr int LABEL_TABLE_SIZE = 16;

struct LabelEntry {
    Fl_Label_Draw_F* draw;
    // Null measures as a normal label.
    Fl_Label_Measure_F* measure;
};

// The shadow, engraved and embossed types have no drawings of their own and
// draw as normal labels; the multi, icon and image types draw nothing.
constexpr std::array<LabelEntry, LABEL_TABLE_SIZE> initialTable()
{
    std::array<LabelEntry, LABEL_TABLE_SIZE> t{};
    for (LabelEntry& e : t)
        e = LabelEntry{fl_no_label, nullptr};
    t[FL_NORMAL_LABEL].draw = fl_normal_label;
    t[_FL_SHADOW_LABEL].draw = fl_normal_label;
    t[_FL_ENGRAVED_LABEL].draw = fl_normal_label;
    t[_FL_EMBOSSED_LABEL].draw = fl_normal_label;
    return t;
}

constinit std::array<LabelEntry, LABEL_TABLE_SIZE> labelTable = initialTable();

const LabelEntry& entry(uchar type)
{
    static const LabelEntry empty{};
    return type < LABEL_TABLE_SIZE ? labelTable[type] : empty;
}

bool sitsOutside(Fl_Align a)
{
    return (a & FL_ALIGN_POSITION_MASK) && !(a & FL_ALIGN_INSIDE);
}

// Keeps the shortcut underlining on for one label and off again whatever
// way the drawing leaves.
class ShortcutUnderlining {
public:
    explicit ShortcutUnderlining(bool on)
    {
        if (on)
            fl_draw_shortcut = 1;
    }
    ~ShortcutUnderlining() { fl_draw_shortcut = 0; }
    ShortcutUnderlining(const ShortcutUnderlining&) = delete;
    ShortcutUnderlining& operator=(const ShortcutUnderlining&) = delete;
};

} // namespace

void fl_no_label(const Fl_Label*, int, int, int, int, Fl_Align) {}

void fl_normal_label(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align)
{
    fl_font(label->font, label->size);
    fl_color(label->color);
    fl_draw(label->value, x, y, w, h, align, label->image);
}

void fl_normal_label_with_special_symbols(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align)
{
    fl_font(label->font, label->size);
    fl_color(label->color);
    fl_draw_with_special_symbols(label->value, x, y, w, h, align, label->image);
}

void fl_normal_measure(const Fl_Label* label, int& w, int& h)
{
    fl_font(label->font, label->size);
    fl_measure(label->value, w, h);
}

void fl_reset_labeltypes()
{
    labelTable = initialTable();
}

void Fl::set_labeltype(Fl_Labeltype t, Fl_Label_Draw_F* f, Fl_Label_Measure_F* m)
{
    if (unsigned(t) < LABEL_TABLE_SIZE)
        labelTable[unsigned(t)] = LabelEntry{f, m};
}

void Fl_Label::draw(int x, int y, int w, int h, Fl_Align a) const
{
    if (!value && !image)
        return;
    if (Fl_Label_Draw_F* f = entry(type).draw)
        f(this, x, y, w, h, a);
}

void Fl_Label::draw_with_special_symbols(int x, int y, int w, int h, Fl_Align a) const
{
    if (!value && !image)
        return;
    Fl_Label_Draw_F* f = entry(type).draw;
    if (f == fl_normal_label)
        fl_normal_label_with_special_symbols(this, x, y, w, h, a);
    else if (f)
        f(this, x, y, w, h, a);
}

void Fl_Label::measure(int& w, int& h) const
{
    if (!value && !image) {
        w = 0;
        h = 0;
        return;
    }
    Fl_Label_Measure_F* f = entry(type).measure;
    (f ? f : fl_normal_measure)(this, w, h);
}

void Fl_Widget::draw_label() const
{
    int X = x_ + Fl::box_dx(box());
    int W = w_ - Fl::box_dw(box());
    if (W > 11 && align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) {
        X += 3;
        W -= 6;
    }
    draw_label(X, y_ + Fl::box_dy(box()), W, h_ - Fl::box_dh(box()));
}

void Fl_Widget::draw_label(int x, int y, int w, int h) const
{
    // Labels placed outside are drawn by the enclosing group.
    if (sitsOutside(align()))
        return;
    draw_label(x, y, w, h, align());
}

void Fl_Widget::draw_label(int x, int y, int w, int h, Fl_Align a) const
{
    ShortcutUnderlining underlining((flags_ & SHORTCUT_LABEL) != 0);
    Fl_Label l1 = label_;
    if (!active_r()) {
        l1.color = fl_inactive(l1.color);
        if (l1.deimage)
            l1.image = l1.deimage;
    }
    if (specialSymbols)
        l1.draw_with_special_symbols(x, y, w, h, a);
    else
        l1.draw(x, y, w, h, a);
}
