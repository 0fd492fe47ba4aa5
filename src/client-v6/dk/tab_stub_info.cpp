#include "client-v6/dk/tab_stub_info.h"

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/component_configurations.h"

namespace dk {

namespace {

constexpr int32_t StubListItemId = 1;

} // namespace

void TabStubInfoConfiguration::load()
{
    const core::ComponentConfItem* item = _storage.items.FindKey(core::ComponentConfItemKey{StubListItemId, 0});
    if (!item)
        return;
    adt::TaggedBufferReader reader(item->content.Data(), item->content.Size());
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag != 1)
            continue;
        adt::MemoryBuffer nested;
        reader.Get(nested);
        adt::TaggedBufferReader entryReader(nested.Data(), nested.Size());
        TabStubInfo entry;
        entry.load(entryReader);
        pushBack(entry);
    }
}

void TabStubInfoConfiguration::store()
{
    adt::MemoryTaggedWriter writer;
    for (const TabStubInfo& entry : *this) {
        adt::MemoryTaggedWriter nested;
        entry.store(nested);
        writer.Put(1, nested);
    }
    core::ComponentConfItem* item = _storage.items.FindKey(core::ComponentConfItemKey{StubListItemId, 0});
    if (!item) {
        item = new core::ComponentConfItem(StubListItemId, 0);
        _storage.items.Insert(item);
    }
    writer.AssignTo(item->content);
}

} // namespace dk
