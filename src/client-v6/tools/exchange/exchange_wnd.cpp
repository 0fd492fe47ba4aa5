#include "client-v6/tools/exchange/exchange_wnd.h"

namespace gui {

// The pages of the wizard come with the package engine; until then the
// window only keeps what its run was started with.
ExchangeWnd::ExchangeWnd() : Window("", CentredAtFirstShow | CloseButton | Resizable) {}

ExchangeWnd::~ExchangeWnd() = default;

void ExchangeWnd::setSizeConstraints(int w, int h)
{
    _minW = w;
    _minH = h;
    size(w, h);
}

void ExchangeWnd::invoke(const adt::Array<core::NodeInfo>& nodes, exchange::ExchangeMode mode, bool flag)
{
    _nodesInfo.clear();
    for (const core::NodeInfo& node : nodes)
        _nodesInfo.pushBack(node);
    _exchangeMode = mode;
    _flag = flag;
}

void ExchangeWnd::initConfiguration() {}

void ExchangeWnd::invokeAfter() {}

} // namespace gui
