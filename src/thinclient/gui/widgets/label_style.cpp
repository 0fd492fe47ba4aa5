#include "thinclient/gui/widgets/label_style.h"

#include "thinclient/gui/gui_colors.h"

namespace gui {

LabelStyle::LabelStyle()
    : GenericStyle(Colors::clNone, theme::labelTextColor != Colors::clNone ? theme::labelTextColor : 0),
      edgeColor(Colors::clNone)
{
}

LabelStyle& LabelStyle::defaultStyleRef()
{
    return DefaultStyle<LabelStyle, true>::defaultStyleRef();
}

adt::SharedPtr<LabelStyle> LabelStyle::defaultStyle()
{
    return DefaultStyle<LabelStyle, true>::defaultStyle();
}

const LabelStyle& LabelStyle::getDefaultStyleRef() const
{
    return defaultStyleRef();
}

void LabelStyle::setEdgeColor(unsigned value)
{
    edgeColor = value == Colors::clNone ? defaultStyleRef().edgeColor : value;
}

} // namespace gui
