#include "thinclient/core/pe_metadata.h"

#include <cstring>

#include "adt/adt_assert.h"
#include "adt/adt_buffer.h"
#include "thinclient/core/choose_value_services.h"
#include "thinclient/core/interface_strings.h"
#include "thinclient/core/mtd_node_types.h"

namespace core {

namespace {

constexpr int ChooserWidth = 250;
constexpr int ChooserHeight = 400;
constexpr unsigned ChooserFlags = 56;
constexpr String AllTypesText{21};

} // namespace

const char* const PENodeTypeSet::propertyType = "core::PENodeTypes";
adt::Array<const NodeTypeDescriptor*, true> PENodeTypeSet::_availableTypes;
adt::HashTable<IntTraits, 4> PENodeTypeSet::_availableHash;

PENodeTypeSet::PENodeTypeSet(std::function<Class(oi::Inspectable*)>&& get,
                             std::function<void(oi::Inspectable*, Class)>&& set)
    : oi::BasePropertyEditor<Class>(std::move(get), std::move(set))
{
    loadAvailableTypes();
}

PENodeTypeSet::~PENodeTypeSet()
{
    value.clear();
    chooser.reset();
}

void PENodeTypeSet::loadAvailableTypes()
{
    if (_availableTypes.count() == 0)
        NodeTypeList::getAvailableNodeTypes(_availableTypes);
}

bool PENodeTypeSet::isAllNodeTypes(const Class& types, bool exact)
{
    if (types.count() == 0)
        return true;
    loadAvailableTypes();
    if (!exact)
        return types.count() == _availableTypes.count();
    if (_availableHash.Count() == 0) {
        for (const NodeTypeDescriptor* d : _availableTypes)
            _availableHash.Insert(d->id);
    }
    adt::HashTable<IntTraits, 4> present;
    for (int code : types) {
        if (_availableHash.FindKey(code))
            present.Insert(code);
    }
    if (present.Count() == 0)
        return true;
    return size_t(present.Count()) == _availableTypes.count();
}

void PENodeTypeSet::updateValueOptions()
{
    value.clear();
    value_text = adt::LongString();
    if (objects.count() != 1) {
        flags |= READ_ONLY;
        clickEdit = NO_EDIT_BUTTON;
        return;
    }
    value = getter(objects[0]);
    clickEdit = MODAL_EDIT;
    if (value.count() != 0 && value.count() != _availableTypes.count()) {
        allTypes = false;
    } else {
        allTypes = true;
        value_text = getString(AllTypesText);
    }
}

void PENodeTypeSet::drawValue(const PO::Styles& styles, int x, int y, int w, int h)
{
    if (value_text.Length() != 0) {
        oi::BasePropertyEditor<Class>::drawValue(styles, x, y, w, h);
        return;
    }
    const int size = oi::imageSizeOfClass(styles.imageSizeClass);
    for (int code : value) {
        if (w <= 1)
            break;
        const NodeTypeDescriptor* type = NodeTypeList::find(code);
        if (!type)
            continue;
        oi::drawImage(type->imageId, styles.imageSizeClass, x, y + (h - size) / 2);
        x += size;
        w -= size;
    }
}

void PENodeTypeSet::DeleteChooser::operator()(gui::ChooseValueWindow* window) const
{
    gui::deleteChooseValueWindow(window);
}

gui::ChooseValueWindow* PENodeTypeSet::editWindow()
{
    if (!chooser)
        chooser.reset(gui::newChooseValueWindow("Выбор набора типов узлов", ChooserWidth, ChooserHeight, ChooserFlags));
    if (!chooser)
        return nullptr;
    adt::Array<gui::ChooseValue, false> rows;
    for (const NodeTypeDescriptor* type : _availableTypes) {
        gui::ChooseValue row;
        row.ticked = allTypes;
        if (!row.ticked) {
            for (int code : value) {
                if (code == type->id) {
                    row.ticked = true;
                    break;
                }
            }
        }
        row.caption = type->caption;
        row.id = type->id;
        row.image = type->imageId;
        rows.pushBack(std::move(row));
    }
    gui::chooseValueSetValues(chooser.get(), std::move(rows), false);
    return chooser.get();
}

void PENodeTypeSet::modalEdit()
{
    if (!chooser)
        return;
    adt::HashTable<DoubleTraits, 4> selected;
    gui::chooseValueGetSelected(chooser.get(), selected, false);
    Class chosen;
    for (const NodeTypeDescriptor* type : _availableTypes) {
        if (selected.FindKey(double(type->id)))
            chosen.pushBack(type->id);
    }
    if (chosen.count() == value.count() &&
        (chosen.count() == 0 || std::memcmp(chosen.data(), value.data(), chosen.count() * sizeof(int)) == 0))
        return;
    if (readOnly())
        return;
    applyToObjects(chosen);
}

void PENodeTypeSet::serializeValue(adt::MemoryBuffer& out)
{
    if (!objects.validIndex(0)) {
        // The array's own index check, without going on to read past it.
        ADT_ASSERT_TEXT(false, "validIndex(index)");
        return;
    }
    const Class types = getter(objects[0]);
    if (types.count() != 0)
        out.Append(types.data(), types.count() * sizeof(int));
}

void PENodeTypeSet::deserializeValue(const adt::MemoryBuffer& in)
{
    if (in.Size() % sizeof(int) != 0) {
        // A torn value is not applied in part when the check lets us go on.
        ADT_ASSERT_TEXT(false, "in.Size() % sizeof(int) == 0");
        return;
    }
    Class types;
    types.setCount(in.Size() / sizeof(int));
    if (types.count() != 0)
        in.Copy(types.data(), in.Size());
    if (readOnly())
        return;
    applyToObjects(types);
}

void PENodeTypeSet::applyToObjects(const Class& types)
{
    beforeModify();
    for (oi::Inspectable* o : objects)
        setter(o, Class(types));
    setModified();
}

} // namespace core
