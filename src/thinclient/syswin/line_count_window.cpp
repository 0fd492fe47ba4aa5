#include "thinclient/syswin/line_count_window.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "thinclient/gui/fltk/FL/Fl.H"

namespace gui {

namespace {

const char* const Title = "Количество строк, прокручиваемое колёсиком мыши";

void onSave(Fl_Widget* button, void*)
{
    for (Fl_Widget* w = button->parent(); w; w = w->parent())
        if (auto* window = dynamic_cast<Window*>(w)) {
            window->modalResult(1);
            return;
        }
}

} // namespace

using Panel_ = LineCountScrollByMouseWheelSettingWindow::LineCountScrollByMouseWheelSettingPanel;

Panel_::LineCountScrollByMouseWheelSettingPanel(int current)
    : Group(nullptr, ws0x0), label("Новое значение:", ws0x0), saveButton("Сохранить", 0)
{
    input.input.type(Input::Integer);
    input.input.placeholderText = strdup(Title);
    input.input.ownsPlaceholder = true;
    char text[16];
    std::snprintf(text, sizeof text, "%d", current);
    input.input.value(text);
    saveButton.size(100, 25);
    saveButton.callback(onSave);
    fitLabelHeight();
    add(&label);
    add(&input);
    add(&saveButton);
}

Panel_::~LineCountScrollByMouseWheelSettingPanel()
{
    remove(&saveButton);
    remove(&input);
    remove(&label);
}

// One column: the label, the input under it, the button centred below.
void Panel_::layout()
{
    Group::layout();
    const int L = x() + client_dx() + 10;
    const int W = w() - client_dw() - 20;
    int top = y() + client_dy() + 10;
    label.resize(L, top, W, label.h());
    top += label.h() + 10;
    input.resize(L, top, W, input.h());
    top += input.h() + 10;
    saveButton.position(L + (W - saveButton.w()) / 2, top);
}

void Panel_::fitLabelHeight()
{
    label.size(label.w(), label.calc_h());
}

void Panel_::show()
{
    Fl::focus(&input.input);
    Group::show();
}

int Panel_::lineCountScrolledByMouseWheel() const
{
    const char* text = input.input.value();
    if (!text || !*text)
        return 1;
    errno = 0;
    const long n = std::strtol(text, nullptr, 10);
    if (n < 1)
        return 1;
    return n > INT_MAX || errno == ERANGE ? INT_MAX : int(n);
}

LineCountScrollByMouseWheelSettingWindow::LineCountScrollByMouseWheelSettingWindow(int current)
    : Window(Title, 0x8038), panel(current)
{
    resize(0, 0, ClientWidth + client_dw(), ClientHeight + client_dh());
    add(&panel);
}

LineCountScrollByMouseWheelSettingWindow::~LineCountScrollByMouseWheelSettingWindow()
{
    remove(&panel);
}

void LineCountScrollByMouseWheelSettingWindow::layout()
{
    Window::layout();
    panel.resize(x() + client_dx(), y() + client_dy(), w() - client_dw(), h() - client_dh());
    panel.layout();
}

} // namespace gui
