#include "thinclient/gui/fltk/FL/Fl_Box.H"

Fl_Box::Fl_Box(int x, int y, int w, int h, const char* label) : Fl_Widget(x, y, w, h, label) {}

Fl_Box::Fl_Box(Fl_Boxtype b, int x, int y, int w, int h, const char* label) : Fl_Widget(x, y, w, h, label)
{
    box(b);
}

void Fl_Box::draw()
{
    draw_box();
    draw_label();
}

int Fl_Box::handle(int event)
{
    // Answering the pointer keeps a box with a tooltip the widget below it.
    switch (event) {
    case FL_ENTER:
    case FL_LEAVE:
        return 1;
    default:
        return 0;
    }
}
