#include "thinclient/gui/fltk/FL/Fl.H"

char* Fl::e_text = const_cast<char*>("");
int Fl::e_length = 0;

Fl_Fontsize FL_NORMAL_SIZE = 14;
