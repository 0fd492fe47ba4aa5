#include "thinclient/core/inspector_services.h"

#include "adt/adt_services.h"

namespace core {

namespace {

adt::ServiceSlot<InspectorServices> inspector;

} // namespace

void InspectorServices::noText(const PO::Styles&, const adt::LongString&, int, int, int, int) {}

void InspectorServices::noImage(int32_t, int, int, int) {}

const InspectorServices* installInspectorServices(const InspectorServices* services)
{
    return inspector.install(services);
}

} // namespace core

namespace oi {

int imageSizeOfClass(int sizeClass)
{
    static const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    if (sizeClass < 0 || sizeClass > 6)
        return 0;
    return sizes[sizeClass];
}

void drawValueText(const PO::Styles& styles, const adt::LongString& text, int x, int y, int w, int h)
{
    core::inspector.get().drawText(styles, text, x, y, w, h);
}

void drawImage(int32_t imageId, int sizeClass, int x, int y)
{
    core::inspector.get().drawImage(imageId, sizeClass, x, y);
}

void PropertyEditor::update(const adt::Array<Inspectable*, true>& objs, const PropertyDescription* prop,
                            unsigned f)
{
    objects = objs;
    property = prop;
    flags = f;
    updateValueOptions();
}

void PropertyEditor::drawValue(const PO::Styles& styles, int x, int y, int w, int h)
{
    drawValueText(styles, value_text, x, y, w, h);
}

} // namespace oi
