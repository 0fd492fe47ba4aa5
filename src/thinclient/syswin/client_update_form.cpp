#include "thinclient/syswin/client_update_form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "thinclient/core/interface_strings.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/radio_button_style.h"

namespace core {

namespace {

constexpr const char* stepTexts[3] = {sDownload, sExtract, sSetup};

// Row marks and the percentage each step shows; -1 leaves the percentage.
struct StepLook {
    int marks[3];
    int percent;
};
constexpr StepLook stepLooks[5] = {
    {{0, 0, 0}, -1},
    {{2, 0, 0}, -1},
    {{1, 2, 0}, -1},
    {{1, 1, 2}, 95},
    {{1, 1, 1}, 100},
};

} // namespace

ClientUpdateDialog::ClientUpdateDialog() : ClientUpdateState(getString(String(4)), 0)
{
    _cancel = new gui::Button(S_CANCEL_TEXT, 0);
    _cancel->callback(onCancel, this);
    add(_cancel);
    int W = w(), H = h();
    calc_size(W, H);
    size(W, H);
}

void ClientUpdateDialog::setState(State state)
{
    _state = state;
    if (state >= 0 && state < 5) {
        const StepLook& look = stepLooks[state];
        std::copy(look.marks, look.marks + 3, _marks);
        if (look.percent >= 0)
            _percent = look.percent;
    }
    redraw();
}

void ClientUpdateDialog::setPercent(int percent)
{
    _percent = percent;
    redraw();
}

void ClientUpdateDialog::calc_size(int& W, int& H)
{
    fl_font(0, FL_NORMAL_SIZE);
    int widest = int(fl_width(S_CANCEL_TEXT)) + 60;
    for (const char* text : stepTexts)
        widest = std::max(widest, int(fl_width(text)));
    W = client_dw() + 60 + 3 * widest / 2 + 32;
    H = client_dh() + 40 + 4 * fl_height() + _cancel->h();
    _cancel->position(x() + W - client_dw() - _cancel->w(), y() + H - client_dh() / 2 + 5 - _cancel->h());
}

void ClientUpdateDialog::draw()
{
    ClientUpdateState::draw();
    fl_font(0, FL_NORMAL_SIZE);
    fl_color(FL_BLACK);
    const int a = fl_height();
    const int x0 = x() + client_dx();
    const int y0 = y() + client_dy();
    const gui::CheckboxStyle& box = gui::CheckboxStyle::defaultStyleRef();
    for (int i = 0; i < 3; ++i) {
        box.drawCheckBox(x0 + 30, y0 + a - box.boxSize + 7 + i * a, CheckBoxState(_marks[i]), true, false,
                         false);
        fl_color(FL_BLACK);
        fl_draw(stepTexts[i], int(std::strlen(stepTexts[i])), x0 + 60, y0 + a + 5 + i * a);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", _percent);
    fl_draw(text, int(std::strlen(text)), x0 + 60, y0 + 4 * a + 10);
}

void ClientUpdateDialog::onCancel(Fl_Widget*, void*)
{
    if (gui::Window* modal = gui::modal_window())
        modal->modalResult(2);
}

} // namespace core
