// What the connection uses of the application tools, which are built on top
// of this library: the identifier template, the folders beside the
// executable and the icon collections. The tools install their table here at
// start-up (core::ToolsServices below).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"

struct IconDef;
class SvgIcon;

namespace tools {

// Sets the source of unique record identifiers: type 0 a local template,
// type 1 the server's template id; max is the counter limit (99 for 0).
// Until the tools are installed there are no identifiers to hand out, and
// nothing is kept.
void initIDTemplate(int type, double id, int32_t max);

// Sets path to the folder name beside the executable; true when that folder
// holds at least one regular file (or a link to one).
bool getNonEmptyRootFolder(const char* name, adt::LongString& path);

// A new client-generated identifier from the server's identifier template:
// false (and `id` unchanged) while a new template is awaited. Until the
// tools are installed there is no template, and no identifier.
bool generateUniqueNumberIdentifier(double& id);

} // namespace tools

namespace theme {

// The server's icon collections, kept by the application tools, and the
// icons the client registers itself: icon-folder files and icons fetched by
// id. The first icon registered under an id is kept.
class CollectionIcons {
public:
    CollectionIcons();
    ~CollectionIcons();
    static CollectionIcons* instance();
    // Loads the collections again after a login. Until the tools are
    // installed there are none to load.
    void init();

    bool isExist(int id) const;
    // The icon's ICO and SVG pointers and sizes (not the id); they stay
    // valid while the collection keeps the icon.
    bool getIcon(int id, IconDef& out);
    // As above, with the icon's SVG parsed on the first call; SVG text that
    // does not parse is dropped and svg is null.
    bool getIcon(int id, IconDef& out, SvgIcon*& svg);
    void addOwnedIcon(int id, const adt::MemoryBuffer& ico, const adt::LongString& svg);
    // Sets the SVG text of an icon that has none, or registers a new one.
    void addOwnedIcon(int id, const adt::LongString& svg);
    // Forgets every icon (tests and a new login).
    void clear();

private:
    struct Icon;
    std::map<int, std::unique_ptr<Icon>> _icons;
};

} // namespace theme

namespace core {

// The tools' operations behind the forwarders above.
struct ToolsServices {
    void (*initIDTemplate)(int type, double id, int32_t max) = noIDTemplate;
    bool (*getNonEmptyRootFolder)(const char* name, adt::LongString& path) = folderBesideExecutable;
    // theme::CollectionIcons::init.
    void (*initCollectionIcons)() = noCollectionIcons;
    bool (*generateUniqueNumberIdentifier)(double& id) = noIdentifier;

    static void noIDTemplate(int type, double id, int32_t max);
    // The folder of that name in the executable's folder; true when it holds
    // a regular file.
    static bool folderBesideExecutable(const char* name, adt::LongString& path);
    static void noCollectionIcons();
    static bool noIdentifier(double& id);
};

// Installs the tools' table, which must stay alive while installed; null
// puts the defaults back. Answers the table installed before (null for the
// defaults).
const ToolsServices* installToolsServices(const ToolsServices* services);

} // namespace core
