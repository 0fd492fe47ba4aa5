#include "thinclient/gui/navigator/gui_mtd_tree_group.h"

namespace gui {

void MtdTreeBase::showNode(double, bool) {}

} // namespace gui
