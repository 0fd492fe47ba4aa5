#include "thinclient/core/type_names.h"

#include <functional>
#include <string_view>

#include "adt/adt_exception.h"
#include "adt/adt_hash.h"
#include "adt/adt_hash_tab.h"
#include "adt/adt_mutex.h"
#include "adt/adt_string.h"

namespace core {

namespace {

struct TypeNameEntry {
    size_t hash;
    adt::LongString name;
};

struct TypeNameTraits {
    using Key = size_t;
    using Value = TypeNameEntry;
    static size_t hash(const Key& key) { return key; }
    static const Key& key(const Value& value) { return value.hash; }
    static bool equal(const Key& a, const Key& b) { return a == b; }
};

using TypeNameTable = adt::HashTab<TypeNameTraits>;

struct TypeNamesCache {
    adt::Mutex mutex{"TypenamesCache"};
    TypeNameTable table;

    TypeNamesCache()
    {
        // Most processes ask for a couple of dozen types.
        table.rehash(adt::findNextHashSize(24));
    }
};

// Built on first use and destroyed at exit.
TypeNamesCache& typeNamesCache()
{
    static TypeNamesCache cache;
    return cache;
}

// The compiler may mark a name with a leading asterisk (types local to a unit);
// the same type seen from elsewhere has the name without it.
const char* plainMangledName(const char* mangled) { return *mangled == '*' ? mangled + 1 : mangled; }

} // namespace

adt::LongString getTypeName(const std::type_info& type)
{
    const char* mangled = plainMangledName(type.name());
    const size_t hash = std::hash<std::string_view>()(std::string_view(mangled));

    TypeNamesCache& cache = typeNamesCache();
    cache.mutex.Lock("getTypeName");
    try {
        adt::LongString name;
        if (const TypeNameEntry* found = cache.table.find(hash)) {
            name = found->name;
        } else {
            name = adt::demangledName(mangled);
            cache.table.insert(TypeNameEntry{hash, name});
        }
        cache.mutex.Unlock();
        return name;
    } catch (...) {
        cache.mutex.Unlock();
        throw;
    }
}

} // namespace core
