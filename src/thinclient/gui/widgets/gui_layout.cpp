#include "thinclient/gui/widgets/gui_layout.h"

#include "adt/adt_string_buffer.h"
#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "thinclient/gui/widgets/gui_widget.h"

namespace gui {

bool globalDrawLayoutLines = false;

const Ranking defaultHorzRanking{};

void LayoutColumns::fillColumnsLog(adt::StringBuffer& out) const
{
    out.Clear();
    for (const LayoutColumn& column : *this) {
        const int start = out.Length();
        out << column.size;
        while (out.Length() - start < 5)
            out << ' ';
    }
}

Layout::~Layout()
{
    delete _rows;
    _rows = nullptr;
    delete _columns;
    _columns = nullptr;
}

bool Layout::canAffectLayoutWidth() const
{
    return false;
}

bool Layout::canAffectLayoutHeight() const
{
    return false;
}

void Layout::draw(Group*) {}

void Layout::loadTag(adt::TaggedReader&) {}

void Layout::automaticLayoutSize(bool w, bool h)
{
    _automaticWidth = w;
    _automaticHeight = h;
}

void Layout::automaticLayoutWidth(bool w)
{
    _automaticWidth = w;
    _automaticHeight = true;
}

void Layout::automaticLayoutHeight(bool h)
{
    _automaticHeight = h;
    _automaticWidth = true;
}

bool isFixedLayoutParent(Fl_Widget* w)
{
    Fl_Group* parent = w->parent();
    if (!parent)
        return true;
    auto* container = dynamic_cast<LayoutContainer*>(parent);
    return !container || container->layoutType() == ltNone;
}

bool isLayoutManaged(const Fl_Widget* w)
{
    return w->visible() && (w->flags() & layoutManagedFlag);
}

Ranking* rankingOf(Fl_Widget* w)
{
    auto* alignable = dynamic_cast<Alignable*>(w);
    return alignable ? alignable->ranking() : nullptr;
}

} // namespace gui
