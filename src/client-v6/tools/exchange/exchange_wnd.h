// The import and export wizard of exchange packages. The main window opens
// it for the nodes of a run: it sizes it, hands it the nodes and the mode,
// loads its stored settings and, a moment later, continues it and shows it
// modally.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "thinclient/core/core_node.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace exchange {

enum ExchangeMode : int32_t { emImport = 0, emExport = 1 };

} // namespace exchange

namespace gui {

class ExchangeWnd : public Window {
public:
    ExchangeWnd();
    ~ExchangeWnd() override;

    // The smallest size of the window, which it also starts with.
    void setSizeConstraints(int w, int h);
    // Takes copies of the nodes; for an export, flag asks for the whole tree.
    void invoke(const adt::Array<core::NodeInfo>& nodes, exchange::ExchangeMode mode, bool flag);
    void initConfiguration();
    void invokeAfter();

    exchange::ExchangeMode exchangeMode() const { return _exchangeMode; }
    bool flag() const { return _flag; }
    const adt::Array<core::NodeInfo>& nodesInfo() const { return _nodesInfo; }
    int minWidth() const { return _minW; }
    int minHeight() const { return _minH; }

private:
    exchange::ExchangeMode _exchangeMode = exchange::emImport;
    bool _flag = false;
    adt::Array<core::NodeInfo> _nodesInfo;
    int _minW = 0;
    int _minH = 0;
};

} // namespace gui
