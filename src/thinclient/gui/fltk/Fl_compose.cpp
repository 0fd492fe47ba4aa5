#include "thinclient/gui/fltk/FL/Fl.H"

int Fl::compose_state = 0;

int Fl::compose(int& del)
{
    del = 0;
    return e_length;
}

void Fl::compose_reset()
{
    compose_state = 0;
}
