// The object inspector's editors of metadata properties: sets of node types.
#pragma once

#include <functional>
#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_hash_table.h"
#include "thinclient/core/hash_traits.h"
#include "thinclient/core/inspector_services.h"

namespace gui {
class ChooseValueWindow;
}

namespace core {

struct NodeTypeDescriptor;

// A set of node types, edited in a checklist of every type the user may
// choose. An empty set means every type.
class PENodeTypeSet : public oi::BasePropertyEditor<adt::Array<int, true>> {
public:
    using Class = adt::Array<int, true>;

    // The type name owners put into their inspector descriptors.
    static const char* const propertyType;

    PENodeTypeSet(std::function<Class(oi::Inspectable*)>&& getter,
                  std::function<void(oi::Inspectable*, Class)>&& setter);
    ~PENodeTypeSet() override;

    // Whether the set stands for every type: empty, or as many types as are
    // available; with exact, only when its distinct available codes are all
    // of them (a set with none of them counts as every type).
    static bool isAllNodeTypes(const Class& types, bool exact);

    void updateValueOptions() override;
    void drawValue(const PO::Styles& styles, int x, int y, int w, int h) override;
    gui::ChooseValueWindow* editWindow() override;
    void modalEdit() override;
    // Four bytes a code, as the machine keeps ints.
    void serializeValue(adt::MemoryBuffer& out) override;
    void deserializeValue(const adt::MemoryBuffer& in) override;

    bool showsAllTypes() const { return allTypes; }

private:
    static void loadAvailableTypes();
    void applyToObjects(const Class& types);

    // The chooser belongs to the dialogs; it is destroyed through them.
    struct DeleteChooser {
        void operator()(gui::ChooseValueWindow* window) const;
    };

    bool allTypes = true;
    std::unique_ptr<gui::ChooseValueWindow, DeleteChooser> chooser;
    Class value;

    static adt::Array<const NodeTypeDescriptor*, true> _availableTypes;
    static adt::HashTable<IntTraits, 4> _availableHash;
};

} // namespace core
