// What the core's property editors use of the object inspector, which is
// built later on top of the toolkit: the editor base classes, the objects
// they inspect, the inspector's drawing styles and the drawing of a value
// cell. The inspector installs its drawing at start-up (core::InspectorServices); until then a value
// cell draws nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "adt/adt_array.h"
#include "adt/adt_string.h"

namespace adt {
class MemoryBuffer;
}

namespace gui {
class ChooseValueWindow;
}

namespace PO {

// Drawing styles of the inspector.
struct Styles {
    // 0 to 6: icons of 16, 24, 32, 48, 64, 128 or 256 pixels.
    int imageSizeClass = 0;
};

} // namespace PO

namespace oi {

// An object the inspector shows the properties of.
class Inspectable {
public:
    virtual ~Inspectable() = default;
};

// The description of one property: whether an object holds its initial
// value, and how to put it back there.
struct PropertyDescription {
    std::function<bool(Inspectable*)> isInitial;
    std::function<void(Inspectable*)> reset;
};

// The pixel size of an image size class; 0 outside 0..6.
int imageSizeOfClass(int sizeClass);

// How the inspector draws value cells (core::InspectorServices).
void drawValueText(const PO::Styles& styles, const adt::LongString& text, int x, int y, int w, int h);
void drawImage(int32_t imageId, int sizeClass, int x, int y);

// The base of the inspector's value editors.
class PropertyEditor {
public:
    // Bits of the flags word.
    enum : unsigned {
        READ_ONLY = 0x100,
        CLEAR_NOTIFIES = 0x400,
        WRITABLE_WITHOUT_SETTER = 0x20000,
    };
    // Values of the click-edit kind.
    enum : uint8_t { NO_EDIT_BUTTON = 0, MODAL_EDIT = 1 };

    virtual ~PropertyEditor() = default;
    // Binds the editor to the objects and the property; then
    // updateValueOptions.
    virtual void update(const adt::Array<Inspectable*, true>& objects, const PropertyDescription* property,
                        unsigned flags);
    virtual void updateValueOptions() {}
    // The value text in the cell.
    virtual void drawValue(const PO::Styles& styles, int x, int y, int w, int h);
    // The window the edit button opens modally; null for none.
    virtual gui::ChooseValueWindow* editWindow() { return nullptr; }
    // The modal window was closed with its select button.
    virtual void modalEdit() {}
    virtual void clearValue() {}
    virtual void serializeValue(adt::MemoryBuffer&) {}
    virtual void deserializeValue(const adt::MemoryBuffer&) {}

    bool readOnly() const { return (flags & READ_ONLY) != 0; }
    uint8_t clickEditKind() const { return clickEdit; }
    const adt::LongString& valueText() const { return value_text; }
    // Changes begun and ended, for the inspector to tell its host.
    int modifyCount() const { return modifications; }
    bool modified() const { return modifiedFlag; }

protected:
    void beforeModify() { ++modifications; }
    void setModified() { modifiedFlag = true; }

    adt::Array<Inspectable*, true> objects;
    const PropertyDescription* property = nullptr;
    adt::LongString value_text;
    unsigned flags = 0;
    uint8_t clickEdit = NO_EDIT_BUTTON;

private:
    int modifications = 0;
    bool modifiedFlag = false;
};

// An editor reading and writing a value of type T through a getter and a
// setter; without a setter it is read-only.
template <class T>
class BasePropertyEditor : public PropertyEditor {
public:
    using Getter = std::function<T(Inspectable*)>;
    using Setter = std::function<void(Inspectable*, T)>;

    BasePropertyEditor(Getter&& get, Setter&& set) : getter(std::move(get)), setter(std::move(set)) {}

    void update(const adt::Array<Inspectable*, true>& objs, const PropertyDescription* prop, unsigned f) override
    {
        PropertyEditor::update(objs, prop, f);
        if (!setter && !(f & WRITABLE_WITHOUT_SETTER))
            flags |= READ_ONLY;
    }

    void clearValue() override
    {
        if (readOnly())
            return;
        if (flags & CLEAR_NOTIFIES)
            beforeModify();
        bool changed = false;
        for (Inspectable* o : objects) {
            if (!property || !property->isInitial || !property->reset || property->isInitial(o))
                continue;
            property->reset(o);
            changed = true;
        }
        if (changed)
            setModified();
    }

protected:
    Getter getter;
    Setter setter;
};

} // namespace oi

namespace core {

// The inspector's drawing of value cells behind oi::drawValueText and
// oi::drawImage. The defaults draw nothing.
struct InspectorServices {
    void (*drawText)(const PO::Styles& styles, const adt::LongString& text, int x, int y, int w, int h) = noText;
    void (*drawImage)(int32_t imageId, int sizeClass, int x, int y) = noImage;

    static void noText(const PO::Styles& styles, const adt::LongString& text, int x, int y, int w, int h);
    static void noImage(int32_t imageId, int sizeClass, int x, int y);
};

// Installs the inspector's table, which must stay alive while installed;
// null puts the defaults back. Answers the table installed before (null for
// the defaults).
const InspectorServices* installInspectorServices(const InspectorServices* services);

} // namespace core
