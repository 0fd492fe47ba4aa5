// The start screen's windows of the client's self-update: the question
// whether to update to the version the server offers, and the progress
// window that shows the percentage with a Cancel button. The update process
// builds them through the two factories below when the start screen is used.
#pragma once

#include <cstdint>

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/tools/client_update.h"

namespace gui {

class Button;
class Image;
class Label;

// A version as the question shows it: the major number; ".minor" when the
// major number is 0 or the minor one is not; ".release"; then, with a text,
// the text and the build number ("6.1108", "0.5.3", "6.1108b2").
adt::LongString updateVersionText(int32_t major, int32_t minor, int32_t release, int32_t build,
                                  const adt::LongString& text);

// The confirmation (not shown): "Обновить" gives 1, the second button 2. A
// null caption names the second button "Позже".
adt::UniquePtr<Window> confirmUpdateDialog(const char* laterCaption);
// The progress window (not shown).
adt::UniquePtr<core::ClientUpdateState> clientUpdateStateDialog();

class ConfirmUpdateGroup : public Group {
public:
    ConfirmUpdateGroup(const char* laterCaption);

    adt::LongString question;
    Image* picture = nullptr;
    Label* title = nullptr;
    Label* questionLabel = nullptr;
    Button* updateButton = nullptr;
    Button* laterButton = nullptr;
};

class ConfirmUpdateWindow : public Window {
public:
    static constexpr int Width = 340;
    static constexpr int Height = 425;

    explicit ConfirmUpdateWindow(const char* laterCaption);
    ~ConfirmUpdateWindow() override;

    int handle(int event) override;

    ConfirmUpdateGroup* group = nullptr;
};

class UpdateStateWindowV6 : public core::ClientUpdateState {
public:
    static constexpr int Width = 300;
    static constexpr int Height = 338;

    UpdateStateWindowV6();
    ~UpdateStateWindowV6() override;

    int handle(int event) override;
    // The window shows no steps.
    void setState(State state) override;
    void setPercent(int percent) override;

    adt::LongString percentText;
    Image* picture = nullptr;
    Label* label = nullptr;
    Label* percentLabel = nullptr;
    Button* cancelButton = nullptr;
};

} // namespace gui
