#include "thinclient/core/inspector_services.h"

namespace oi {

namespace {

void drawNoText(const PO::Styles&, const adt::LongString&, int, int, int, int) {}
void drawNoImage(int32_t, int, int, int) {}

const InspectorDrawing defaultDrawing{drawNoText, drawNoImage};
const InspectorDrawing* currentDrawing = &defaultDrawing;

} // namespace

int imageSizeOfClass(int sizeClass)
{
    static const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    if (sizeClass < 0 || sizeClass > 6)
        return 0;
    return sizes[sizeClass];
}

const InspectorDrawing* setInspectorDrawing(const InspectorDrawing* drawing)
{
    const InspectorDrawing* previous = currentDrawing;
    currentDrawing = drawing ? drawing : &defaultDrawing;
    return previous;
}

void drawValueText(const PO::Styles& styles, const adt::LongString& text, int x, int y, int w, int h)
{
    currentDrawing->drawText(styles, text, x, y, w, h);
}

void drawImage(int32_t imageId, int sizeClass, int x, int y)
{
    currentDrawing->drawImage(imageId, sizeClass, x, y);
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
