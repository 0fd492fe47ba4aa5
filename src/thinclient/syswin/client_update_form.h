// The classic progress dialog of the client's self-update: three steps with
// their marks, the percentage and a Cancel button.
#pragma once

#include "thinclient/tools/client_update.h"

namespace gui {
class Button;
}

namespace core {

// The step texts of the dialog's rows.
inline constexpr const char sDownload[] = "Получение данных с сервера";
inline constexpr const char sExtract[] = "Распаковка файлов";
inline constexpr const char sSetup[] = "Настройка";

class ClientUpdateDialog : public ClientUpdateState {
public:
    ClientUpdateDialog();

    void setState(State state) override;
    void setPercent(int percent) override;

    void calc_size(int& w, int& h) override;
    void draw() override;

    int percent() const { return _percent; }
    int state() const { return _state; }
    // Check box states of the three rows, 0 empty, 1 ticked, 2 undefined.
    int mark(int row) const { return _marks[row]; }
    gui::Button* cancelButton() const { return _cancel; }

private:
    static void onCancel(Fl_Widget*, void*);

    int _percent = 0;
    int _state = 0;
    int _marks[3] = {0, 0, 0};
    gui::Button* _cancel = nullptr;
};

} // namespace core
