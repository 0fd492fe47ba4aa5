#include "thinclient/gui/widgets/gui_edit.h"

#include <algorithm>

#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace gui {

Edit::Edit(const char* label) : Widget<Fl_Input>(label, ws120x20)
{
    align(FL_ALIGN_LEFT);
}

bool Edit::canCopyText()
{
    return position() != mark();
}

adt::LongString Edit::copyingText()
{
    if (position() == mark() || input_type() == FL_SECRET_INPUT)
        return adt::LongString();
    const int b = std::min(position(), mark());
    return adt::LongString(value() + b, std::max(position(), mark()) - b);
}

int Edit::copyAllFormats()
{
    const adt::LongString text = copyingText();
    core::globalClipboard.copy(text.c_str(), size_t(text.Length()));
    return 1;
}

void Edit::adjustHeight()
{
    fl_font(labelfont(), labelsize());
    const int height = fl_height() + Fl::box_dh(box()) + marginTop() + marginBottom();
    if (height != h())
        Fl_Widget::size(w(), height);
}

void Edit::textProps(int font, int size, unsigned color)
{
    textfont(font);
    textsize(size);
    textcolor(color);
}

void Edit::maximumSize(int n)
{
    maximum_size(n > 0 ? n : 32767);
}

} // namespace gui
