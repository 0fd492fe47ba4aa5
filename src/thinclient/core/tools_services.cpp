#include "thinclient/core/tools_services.h"

#include <dirent.h>

#include <cstring>

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_string_view.h"
#include "adt/adt_system.h"

namespace tools {

namespace {

ToolsHooks installedHooks;

bool hasEntries(const char* folder)
{
    DIR* dir = opendir(folder);
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool folderBesideExecutable(const char* name, adt::LongString& path)
{
    adt::LongString exe;
    adt::getExeFileName(exe);
    const char* slash = adt::StringView(exe).rfind('/');
    adt::StringBuffer folder;
    if (slash)
        folder.Append(exe.c_str(), size_t(slash - exe.c_str() + 1));
    folder.Append(name);
    path = folder;
    return hasEntries(path.c_str());
}

} // namespace

void initIDTemplate(int type, double id, int32_t max)
{
    if (installedHooks.initIDTemplate)
        installedHooks.initIDTemplate(type, id, max);
}

bool getNonEmptyRootFolder(const char* name, adt::LongString& path)
{
    if (installedHooks.getNonEmptyRootFolder)
        return installedHooks.getNonEmptyRootFolder(name, path);
    return folderBesideExecutable(name, path);
}

bool generateUniqueNumberIdentifier(double& id)
{
    if (installedHooks.generateUniqueNumberIdentifier)
        return installedHooks.generateUniqueNumberIdentifier(id);
    return false;
}

ToolsHooks installToolsHooks(const ToolsHooks& hooks)
{
    ToolsHooks previous = installedHooks;
    installedHooks = hooks;
    return previous;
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
    if (tools::installedHooks.initCollectionIcons)
        tools::installedHooks.initCollectionIcons();
}

} // namespace theme
