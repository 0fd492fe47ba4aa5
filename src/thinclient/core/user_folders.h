// The program's per-user folders by kind (caches and local configurations);
// and the careful opening of the files and folders kept in them.
#pragma once

namespace adt {
class FilePath;
}

namespace tools {

// Base (.cache or .config), application folder and the kind's folder:
enum FolderHint : int {
    ReportFolder = 0,                 // .cache/vuro-client/report
    BlobsFolder = 1,                  // .cache/vuro-client/blobs
    ConfigurationsFolder = 2,         // .config/vuro-client/configurations
    NodeContentFolder = 3,            // .cache/vuro-client/node-content
    EmailTempFolder = 4,              // .cache/vuro-client/email-temp
    ConsoleConfigurationsFolder = 5,  // .config/davezadov/configurations
    SchemesFolder = 6,                // .cache/vuro-client/schemes
    LocalConfigurationFolder = 7,     // .config/vuro-client/local-conf/<profile>
};

// The folder of a kind under the home folder, every level made when missing;
// exists tells whether the final folder is there. Kind 7 ends in the client
// profile's folder ("default" when none is named). Without a home folder the
// user's private folder under the temporary folder stands in for the home's
// first level. A folder that is there is remembered for the run; one that
// could not be made is tried again at the next call. A kind outside 0 to 7
// fails the assertion.
void getFolder(FolderHint hint, adt::FilePath& path, bool& exists);

// The folder of the same kind built again under the temporary folder, never
// remembered; path is empty when no folder of the user's own can be had
// there. Answers whether the last level could be made.
bool getTempFolder(FolderHint hint, adt::FilePath& path);

// Forgets the remembered folders (tests).
void resetUserFoldersForTests();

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
