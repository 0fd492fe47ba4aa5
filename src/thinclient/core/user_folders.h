// The program's per-user folders by kind: configurations, the node content
// cache and the profile's local configuration; and the careful opening of
// the files and folders kept in them.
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

// Makes a folder of the user's own (0700). An existing folder is accepted;
// anything else there, or a link when followLink is false, throws
// adt::LastError naming the path.
void makeUserFolder(const char* path, bool followLink);

// Opens a regular file without following a link planted at the path (mode
// is used for a new file); a device or a pipe there is refused too. -1 when
// it can't be opened.
int openRegularFile(const char* path, int flags, unsigned mode);

// Closes the descriptor when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

} // namespace tools
