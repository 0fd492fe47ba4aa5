// What the font registry's tests share: fontconfig pinned to known fonts, a
// program folder with the built-in faces, and a test server whose fixture
// folder serves font files.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net_test_support.h"
#include "support/temp_dir.h"

namespace gui_test {

// Points fontconfig at a folder of known fonts, copied from Debian's font
// packages, so that the system faces do not depend on the machine.
class PinnedFontconfig {
public:
    // Liberation Sans regular and bold italic, Liberation Mono and DejaVu Sans.
    static std::vector<std::string> knownFonts();

    explicit PinnedFontconfig(const std::vector<std::string>& fonts = knownFonts());
    ~PinnedFontconfig();
    PinnedFontconfig(const PinnedFontconfig&) = delete;
    PinnedFontconfig& operator=(const PinnedFontconfig&) = delete;

    // The full path of one of its fonts.
    std::string font(const char* name) const { return _dir.file(std::string("fonts/") + name); }

private:
    vuro_test::TempDir _dir;
    std::string _conf;
    bool _had = false;
    std::string _saved;
};

// The folder of the test executable, where the build puts the built-in faces.
std::string programFolder();

// A program folder of the test's own: settings/fonts holds the built-in
// faces (links to the shipped files), settings/font.ini the given text.
class ProgramFolder {
public:
    explicit ProgramFolder(const std::string& fontIni = "");
    const std::string& path() const { return _dir.path(); }
    std::string builtinFace(const char* file) const { return _dir.file(std::string("settings/fonts/") + file); }

private:
    vuro_test::TempDir _dir;
};

// A fixture folder for the test server: the demo application's settings
// and users, and fonts/ with the given files (name, bytes).
class ServerFonts {
public:
    explicit ServerFonts(const std::vector<std::pair<std::string, std::string>>& files);
    const std::string& path() const { return _dir.path(); }

private:
    vuro_test::TempDir _dir;
};

// The state of a font file's loader, as the monitor window reads it.
struct LoaderState {
    bool exists = false;
    bool inProcess = false;
    std::string error;
};
LoaderState loaderState(const std::string& name);

// The registry as at program start (each test's end puts it back), with the
// connection machinery of the client for fetching from the test server.
class FontRegistryFixture : public net_test::ConnectionFixture {
protected:
    void SetUp() override;

    // Built-in faces and this "font.ini" from a program folder of the test's.
    void load(const std::string& fontIni = "");
    // The server configuration counts as answered without a server: the
    // system faces come from the pinned fontconfig.
    void answerWithoutServer();
    // Logs in to a test server that serves these files as fonts and reads
    // its "fonts.ini".
    void connectWithFonts(const std::vector<std::pair<std::string, std::string>>& files);
    // Frames until every named file has finished loading.
    bool pumpUntilLoaded(const std::vector<std::string>& names);

    std::unique_ptr<ProgramFolder> _program;
    std::unique_ptr<ServerFonts> _serverFonts;
    PinnedFontconfig _fontconfig;
};

} // namespace gui_test
