// The program's per-user folders by kind: configurations, the node content
// cache and the profile's local configuration.
#pragma once

namespace adt {
class FilePath;
}

namespace tools {

enum FolderHint : int {
    ConfigurationsFolder = 2,
    NodeContentFolder = 3,
    LocalConfigurationFolder = 7,
};

// The folder of a kind under the home folder, every level made when missing;
// exists tells whether the final folder is there. Without a home folder the
// user's private folder under the temporary folder stands in for the home's
// first level.
void getFolder(FolderHint hint, adt::FilePath& path, bool& exists);

// The folder of the same kind built under the temporary folder; path is empty
// when no folder of the user's own can be had there.
void getTempFolder(FolderHint hint, adt::FilePath& path);

} // namespace tools
