#include "thinclient/gui/widgets/gui_over_frame.h"

#include "adt/adt_services.h"

#include <utility>

namespace gui {

OverFrame::~OverFrame() = default;

void OverFrame::unregister()
{
    if (!_host)
        return;
    // The host's list may hold the last reference to this frame.
    adt::SharedPtr<OverFrame> self(this);
    adt::SharedPtr<OverFrameHost> host = _host;
    if (host->active())
        host->unregisterOverFrame(self);
    _host = nullptr;
}

void OverFrame::dispose()
{
    unregister();
}

OverFrameHost::~OverFrameHost()
{
    _frames.clear();
}

void OverFrameHost::registerOverFrame(adt::SharedPtr<OverFrame> f)
{
    if (!f || f->_host.get() == this)
        return;
    if (adt::SharedPtr<OverFrameHost> other = f->_host) {
        if (other->active())
            other->unregisterOverFrame(f);
        f->_host = nullptr;
    }
    if (!_active)
        return;
    f->_host = this;
    _frames.pushBack(f);
}

void OverFrameHost::unregisterOverFrame(adt::SharedPtr<OverFrame> f)
{
    if (!_active)
        return;
    for (size_t i = 0; i < _frames.count(); ++i) {
        if (_frames[i].get() == f.get()) {
            _frames.deleteAt(i);
            return;
        }
    }
}

void OverFrameHost::draw()
{
    // A frame may unregister itself while drawing.
    adt::Array<adt::SharedPtr<OverFrame>> frames(_frames);
    for (const adt::SharedPtr<OverFrame>& f : frames)
        f->draw();
}

void OverFrameHost::dispose()
{
    _active = false;
    adt::Array<adt::SharedPtr<OverFrame>> frames;
    std::swap(frames, _frames);
    for (const adt::SharedPtr<OverFrame>& f : frames)
        f->_host = nullptr;
}

} // namespace gui

namespace gui {

namespace {
adt::ServiceSlot<OverFrameServices> overFrameServices;
}

void OverFrameServices::noMainWindow(adt::SharedPtr<OverFrame>) {}

const OverFrameServices* installOverFrameServices(const OverFrameServices* services)
{
    return overFrameServices.install(services);
}

} // namespace gui

void globalRegisterOverFrame(adt::SharedPtr<gui::OverFrame> frame)
{
    gui::overFrameServices.get().registerOverFrame(std::move(frame));
}
