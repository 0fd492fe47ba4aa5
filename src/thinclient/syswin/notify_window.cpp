#include "thinclient/syswin/notify_window.h"

namespace notify {

namespace {
NotifyView centre;
}

NotifyView& NotifyView::instance()
{
    return centre;
}

void NotifyView::resetForTests()
{
    centre = NotifyView();
}

bool NotifyView::existNonReadedNotifications(int& id) const
{
    id = _unreadImage;
    return _active;
}

} // namespace notify
