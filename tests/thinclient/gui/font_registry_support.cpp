#include "font_registry_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "adt/adt_buffer.h"
#include "adt/adt_system.h"
#include "thinclient/core/request_task_catalogue.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/font_manager.h"
#include "tools/testserver/testserver_harness.h"

namespace gui_test {

std::vector<std::string> PinnedFontconfig::knownFonts()
{
    return {
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
        // Its only style is "Book".
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
}

PinnedFontconfig::PinnedFontconfig(const std::vector<std::string>& fonts)
{
    std::filesystem::create_directories(_dir.file("fonts"));
    for (const std::string& font : fonts) {
        const std::string name = font.substr(font.rfind('/') + 1);
        _dir.write("fonts/" + name, vuro_test::TempDir::read(font));
    }
    _conf = _dir.write("fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                     "<fontconfig>\n  <dir>" + _dir.file("fonts") + "</dir>\n  <cachedir>" +
                                         _dir.file("cache") + "</cachedir>\n</fontconfig>\n");
    if (const char* old = std::getenv("FONTCONFIG_FILE")) {
        _had = true;
        _saved = old;
    }
    setenv("FONTCONFIG_FILE", _conf.c_str(), 1);
}

PinnedFontconfig::~PinnedFontconfig()
{
    if (_had)
        setenv("FONTCONFIG_FILE", _saved.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
}

std::string programFolder()
{
    char exe[4096] = {};
    adt::GetExeFileName(exe, sizeof exe);
    std::string folder = exe;
    folder.erase(folder.rfind('/'));
    return folder;
}

ProgramFolder::ProgramFolder(const std::string& fontIni)
{
    _dir.write("settings/font.ini", fontIni);
    const std::filesystem::path shipped = programFolder() + "/settings/fonts";
    const std::filesystem::path fonts = _dir.file("settings/fonts");
    std::filesystem::create_directories(fonts);
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
        std::filesystem::create_symlink(entry.path(), fonts / entry.path().filename());
}

ServerFonts::ServerFonts(const std::vector<std::pair<std::string, std::string>>& files)
{
    const std::string demo = testserver_test::demoFixtures();
    _dir.write("server.txt", vuro_test::TempDir::read(demo + "/server.txt"));
    _dir.write("users.txt", vuro_test::TempDir::read(demo + "/users.txt"));
    std::filesystem::create_directories(_dir.file("fonts"));
    for (const auto& [name, bytes] : files)
        _dir.write("fonts/" + name, bytes);
}

LoaderState loaderState(const std::string& name)
{
    LoaderState state;
    adt::LongString error;
    state.exists = FontFileType::getResultLoader(name.c_str(), state.inProcess, error);
    state.error = error.c_str();
    return state;
}

void FontRegistryFixture::SetUp()
{
    ConnectionFixture::SetUp();
    fl_pixel_width = 1;
}

void FontRegistryFixture::load(const std::string& fontIni)
{
    _program = std::make_unique<ProgramFolder>(fontIni);
    fontFileCache._rootPath = _program->path().c_str();
    fontFileCache.loadSystemConf();
}

void FontRegistryFixture::answerWithoutServer()
{
    auto* task = new core::GetFontsTask(&fontFileCache, adt::MemoryBuffer());
    task->error("The request is completed with an error", "");
    delete task;
    ASSERT_TRUE(fontFileCache.serverConfAnswered());
}

void FontRegistryFixture::connectWithFonts(const std::vector<std::pair<std::string, std::string>>& files)
{
    _serverFonts = std::make_unique<ServerFonts>(files);
    loggedIn({}, {"--fixtures", _serverFonts->path()});
    if (HasFatalFailure())
        return;
    fontFileCache.loadConf();
    ASSERT_TRUE(pump([] { return fontFileCache.serverConfAnswered(); })) << log.text();
}

bool FontRegistryFixture::pumpUntilLoaded(const std::vector<std::string>& names)
{
    return pump([&] {
        for (const std::string& name : names) {
            const LoaderState state = loaderState(name);
            if (!state.exists || state.inProcess)
                return false;
        }
        return true;
    });
}

} // namespace gui_test
