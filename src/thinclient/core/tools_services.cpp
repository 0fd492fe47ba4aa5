#include "thinclient/core/tools_services.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "adt/adt_services.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_string_view.h"
#include "adt/adt_system.h"
#include "common/svg_renderer.h"
#include "thinclient/core/icon_def.h"

namespace core {

namespace {

adt::ServiceSlot<ToolsServices> installedTools;

// At least one regular file, or a link to one: subfolders alone don't count.
bool hasFiles(const char* folder)
{
    DIR* dir = opendir(folder);
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const std::string path = std::string(folder) + "/" + entry->d_name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

void ToolsServices::noIDTemplate(int, double, int32_t) {}

void ToolsServices::noCollectionIcons() {}

bool ToolsServices::noIdentifier(double&) { return false; }

bool ToolsServices::folderBesideExecutable(const char* name, adt::LongString& path)
{
    adt::LongString exe;
    adt::getExeFileName(exe);
    const char* slash = adt::StringView(exe).rfind('/');
    adt::StringBuffer folder;
    if (slash)
        folder.Append(exe.c_str(), size_t(slash - exe.c_str() + 1));
    folder.Append(name);
    path = folder;
    return hasFiles(path.c_str());
}

const ToolsServices* installToolsServices(const ToolsServices* services)
{
    return installedTools.install(services);
}

} // namespace core

namespace tools {

void initIDTemplate(int type, double id, int32_t max)
{
    core::installedTools.get().initIDTemplate(type, id, max);
}

bool getNonEmptyRootFolder(const char* name, adt::LongString& path)
{
    return core::installedTools.get().getNonEmptyRootFolder(name, path);
}

bool generateUniqueNumberIdentifier(double& id)
{
    return core::installedTools.get().generateUniqueNumberIdentifier(id);
}

} // namespace tools

namespace theme {

CollectionIcons* CollectionIcons::instance()
{
    static CollectionIcons icons;
    return &icons;
}

void CollectionIcons::init()
{
    core::installedTools.get().initCollectionIcons();
}

struct CollectionIcons::Icon {
    adt::MemoryBuffer ico;
    adt::LongString svg;
    std::unique_ptr<SvgIcon> parsed;
    bool parseTried = false;
};

CollectionIcons::CollectionIcons() = default;
CollectionIcons::~CollectionIcons() = default;

bool CollectionIcons::isExist(int id) const
{
    return _icons.count(id) != 0;
}

bool CollectionIcons::getIcon(int id, IconDef& out)
{
    auto it = _icons.find(id);
    if (it == _icons.end())
        return false;
    const Icon& icon = *it->second;
    out.icoData = icon.ico.IsEmpty() ? nullptr : icon.ico.Data();
    out.icoSize = icon.ico.Size();
    out.svgData = icon.svg.Length() ? reinterpret_cast<const unsigned char*>(icon.svg.c_str()) : nullptr;
    out.svgSize = size_t(icon.svg.Length());
    return true;
}

bool CollectionIcons::getIcon(int id, IconDef& out, SvgIcon*& svg)
{
    svg = nullptr;
    auto it = _icons.find(id);
    if (it == _icons.end())
        return false;
    Icon& icon = *it->second;
    if (!icon.parseTried && icon.svg.Length() > 0) {
        icon.parseTried = true;
        auto parsed = std::make_unique<SvgIcon>();
        const unsigned char* text = reinterpret_cast<const unsigned char*>(icon.svg.c_str());
        // The reader writes into the text it parses: it gets its own copy.
        if (isSvgContent(text, size_t(icon.svg.Length())) &&
            parsed->parse(adt::LongString(icon.svg.c_str(), icon.svg.Length())))
            icon.parsed = std::move(parsed);
        else
            icon.svg = adt::LongString();
    }
    svg = icon.parsed.get();
    return getIcon(id, out);
}

void CollectionIcons::addOwnedIcon(int id, const adt::MemoryBuffer& ico, const adt::LongString& svg)
{
    if (isExist(id))
        return;
    auto icon = std::make_unique<Icon>();
    if (!ico.IsEmpty())
        icon->ico.Assign(ico.Data(), ico.Size());
    icon->svg = svg;
    _icons[id] = std::move(icon);
}

void CollectionIcons::addOwnedIcon(int id, const adt::LongString& svg)
{
    auto it = _icons.find(id);
    if (it == _icons.end()) {
        addOwnedIcon(id, adt::MemoryBuffer(), svg);
        return;
    }
    Icon& icon = *it->second;
    if (icon.svg.Length() == 0 && !icon.parsed) {
        icon.svg = svg;
        icon.parseTried = false;
    }
}

void CollectionIcons::clear()
{
    _icons.clear();
}

} // namespace theme
