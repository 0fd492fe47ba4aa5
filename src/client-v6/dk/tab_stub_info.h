// The list of designer tabs that come back as placeholders at the next
// start, kept in the main window's configuration: item 1 of node 0 holds,
// for every entry in order, tag 1 with the entry's own stream nested in it.
#pragma once

#include "adt/adt_array.h"
#include "client-v6/dk/designer_tabs.h"

namespace core {
class ComponentConfigurations;
}

namespace dk {

class TabStubInfoConfiguration : public adt::Array<TabStubInfo> {
public:
    explicit TabStubInfoConfiguration(core::ComponentConfigurations& storage) : _storage(storage) {}

    // Appends one entry per tag 1 of the stored item; nothing when missing.
    void load();
    // Writes the whole list into the item, making it when missing; an empty
    // list stores an empty stream.
    void store();

private:
    core::ComponentConfigurations& _storage;
};

} // namespace dk
