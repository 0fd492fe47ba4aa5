// What the font registry's tests share: fontconfig pinned to known fonts, a
// program folder with the built-in faces, and a test server whose fixture
// folder serves font files.
#pragma once

#include <string>
#include <vector>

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

} // namespace gui_test
