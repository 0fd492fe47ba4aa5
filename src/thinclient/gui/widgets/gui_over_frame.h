// Things drawn over the whole application window after everything else
// (the outline of a dock window being dragged): the application window
// owns a host, registers over-frames with it and lets it draw them at the
// end of its own drawing. Host and over-frame hold references to each other
// while registered; the links are dropped explicitly so that neither keeps
// the other alive. GUI thread only.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_rc.h"

namespace gui {

class OverFrameHost;

class OverFrame : public adt::RcObject {
public:
    OverFrame() = default;
    ~OverFrame() override;

    // Both leave the host; the object stays alive until they return.
    void dispose() override;
    void unregister();
    virtual void draw() = 0;

    OverFrameHost* host() const { return _host.get(); }

private:
    friend class OverFrameHost;
    adt::SharedPtr<OverFrameHost> _host;
};

class OverFrameHost : public adt::RcObject {
public:
    OverFrameHost() = default;
    ~OverFrameHost() override;

    // A frame hosted elsewhere moves here; an inactive host takes nothing.
    void registerOverFrame(adt::SharedPtr<OverFrame> f);
    void unregisterOverFrame(adt::SharedPtr<OverFrame> f);
    // In registration order.
    void draw();
    // Takes no more frames and lets go of every registered one.
    void dispose() override;

    bool active() const { return _active; }
    size_t frameCount() const { return _frames.count(); }

private:
    adt::Array<adt::SharedPtr<OverFrame>> _frames;
    bool _active = true;
};

// What the over-frames need of the application shell: the overlay host of
// the main window. The shell installs its table at start-up; until then there
// is no main window and a registered frame is not drawn.
struct OverFrameServices {
    void (*registerOverFrame)(adt::SharedPtr<OverFrame> frame) = noMainWindow;

    static void noMainWindow(adt::SharedPtr<OverFrame> frame);
};

// Installs the shell's table, which must stay alive while installed; null
// puts the default back. Answers the table installed before (null for the
// default).
const OverFrameServices* installOverFrameServices(const OverFrameServices* services);

} // namespace gui

// Registers an overlay with the main window's overlay host, which draws it
// above all windows until it is disposed.
void globalRegisterOverFrame(adt::SharedPtr<gui::OverFrame> frame);
