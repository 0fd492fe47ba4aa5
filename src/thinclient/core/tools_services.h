// What the connection uses of the application tools, which are built on top
// of this library: the identifier template, the folders beside the
// executable and the icon collections. The tools install their operations
// here at start-up.
#pragma once

#include <cstdint>

namespace adt {
class LongString;
}

namespace tools {

// Sets the source of unique record identifiers: type 0 a local template,
// type 1 the server's template id; max is the counter limit (99 for 0).
// Until the tools are installed there are no identifiers to hand out, and
// nothing is kept.
void initIDTemplate(int type, double id, int32_t max);

// Sets path to the folder name beside the executable; true when that folder
// exists and holds at least one entry.
bool getNonEmptyRootFolder(const char* name, adt::LongString& path);

// A new client-generated identifier from the server's identifier template:
// false (and `id` unchanged) while a new template is awaited. Until the
// tools are installed there is no template, and no identifier.
bool generateUniqueNumberIdentifier(double& id);

struct ToolsHooks {
    void (*initIDTemplate)(int type, double id, int32_t max) = nullptr;
    bool (*getNonEmptyRootFolder)(const char* name, adt::LongString& path) = nullptr;
    void (*initCollectionIcons)() = nullptr;
    bool (*generateUniqueNumberIdentifier)(double& id) = nullptr;
};

// Answers the hooks installed before; a null member keeps the default.
ToolsHooks installToolsHooks(const ToolsHooks& hooks);

} // namespace tools

namespace theme {

// The server's icon collections, kept by the application tools.
class CollectionIcons {
public:
    static CollectionIcons* instance();
    // Loads the collections again after a login. Until the tools are
    // installed there are none to load.
    void init();
};

} // namespace theme
