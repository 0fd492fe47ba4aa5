// The wait spinner: eight dots on a circle, shaded from black to invisible,
// whose dark head turns one place clockwise every tenth of a second. One at
// most shows, in the middle of the viewport over the main window, while the
// client waits in mobile mode or while a script keeps it up.
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/schemes/engine/engine.h"

namespace gui {

class Loader : public Window {
public:
    // The grey level of the dot at each place of the turn; the opacity is
    // 255 minus the level.
    static constexpr unsigned char palette[8] = {0, 31, 79, 133, 184, 221, 255, 0};

    // Centred in the viewport, its repaint timer running.
    Loader();
    ~Loader() override;

    void draw() override;
    // The eight dots into the engine.
    void render();
    // One dot at (x, y) in the palette entry index, which then moves on.
    void drawPart(int& index, int x, int y);
    int handle(int) override { return 0; }
    void relayout(uchar) override {}

    int dotSize = 8;
    int ticksPerStep = 1;
    adt::AutoPtr<schemes::Engine> engine;
    schemes::RealPoint viewPoint;
    int lastPaintChangeNo = -1;

private:
    static void repaintTimer(void* data);
};

// Shows the spinner when none shows.
void startMainLoader();
// Removes the spinner, unless debug show mode keeps it.
void stopMainLoader();
// While on, stopMainLoader does nothing.
void debugLoaderMode(bool show);
// The spinner that shows; null when none.
Loader* mainLoader();

// For tests: no spinner, debug show mode off, the counters at 0.
void loaderResetForTests();

} // namespace gui
