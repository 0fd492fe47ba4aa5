// Font files: read from the program folder and from system font paths,
// fetched by name from the test application server, resolved to outline and
// bitmap fonts per descriptor, height, style and sizing mode, and written
// into the used-fonts record.
#include "thinclient/gui/font_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "adt/adt_buffer.h"
#include "adt/adt_path.h"
#include "adt/adt_tagged_writer.h"
#include "font_registry_support.h"
#include "gui_test_fonts.h"
#include "thinclient/core/request_task_catalogue.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/gui_bitmap_font.h"

namespace {

using FontFileType::Desc;
using FontFileType::FileContentLoader;

std::string str(const adt::LongString& text)
{
    return std::string(text.c_str(), static_cast<size_t>(text.Length()));
}

// The family and style FreeType reads from the face behind an entry.
std::string faceOf(const FontFile* entry)
{
    if (!entry || !entry->aggFont || !entry->aggFont->face)
        return "(none)";
    return std::string(entry->aggFont->face->family_name) + " " + entry->aggFont->face->style_name;
}

// A literal's bytes, zeros included.
template <size_t N>
std::string raw(const char (&text)[N])
{
    return std::string(text, N - 1);
}

std::string u32le(uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

using gui_test::loaderState;
using gui_test::LoaderState;

class FontLoadingTest : public gui_test::FontRegistryFixture {
protected:
    FontFile* resolve(Desc* desc, double height, bool& inProcess, unsigned char style = 0, bool charSize = false)
    {
        return fontFileCache.getFile(*desc, height, charSize, style, inProcess);
    }

    FontFile* resolve(Desc* desc, double height)
    {
        bool inProcess = false;
        return resolve(desc, height, inProcess);
    }
};

TEST_F(FontLoadingTest, LocalLoaderReadsTheWholeFileOrFinishesEmpty)
{
    vuro_test::TempDir dir;
    const std::string bytes("\x00\x01\xFF" "abc", 6);
    adt::FilePath present;
    present.Append(dir.write("sub/face.ttf", bytes).c_str());
    adt::FilePath missing;
    missing.Append(dir.file("missing.ttf").c_str());

    adt::SharedPtr<FileContentLoader> good(new FileContentLoader(present));
    EXPECT_TRUE(good->done);
    EXPECT_TRUE(good->ok);
    EXPECT_EQ(str(good->fileName), "face.ttf");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(good->content.Data()), good->content.Size()), bytes);

    adt::SharedPtr<FileContentLoader> bad(new FileContentLoader(missing));
    EXPECT_TRUE(bad->done);
    EXPECT_FALSE(bad->ok);
    EXPECT_TRUE(bad->content.IsEmpty());
    EXPECT_EQ(str(bad->errorText), "");

    // In the loader table: the finished file has a size, the failed one the
    // fixed text, and nothing is in process.
    FontFileType::_fLoaderHash.Insert(good);
    FontFileType::_fLoaderHash.Insert(bad);
    unsigned long size = 0;
    EXPECT_TRUE(FontFileType::getSize(good->key, size));
    EXPECT_EQ(size, 6u);
    EXPECT_FALSE(FontFileType::getSize(bad->key, size));
    EXPECT_FALSE(FontFileType::getSize("other.ttf", size));
    const LoaderState failed = loaderState(str(bad->key));
    EXPECT_TRUE(failed.exists);
    EXPECT_FALSE(failed.inProcess);
    EXPECT_EQ(failed.error, "Unknown error.");
    EXPECT_FALSE(loaderState("other.ttf").exists);
    EXPECT_TRUE(isUsedFontsDone());
}

TEST_F(FontLoadingTest, ReplyHandlersFinishTheServerLoader)
{
    // Without a connection nothing could answer: the loader fails at once.
    adt::SharedPtr<FileContentLoader> loader(new FileContentLoader(adt::LongString("f.ttf")));
    EXPECT_TRUE(loader->done);
    EXPECT_FALSE(loader->ok);
    EXPECT_EQ(str(loader->errorText), "The request is completed with an error");

    struct Case {
        const char* name;
        std::string reply;  // null for a failed request
        bool failure;
        bool ok;
        std::string content;
        std::string error;
    };
    const Case cases[] = {
        {"content", raw("\x03\x03" "abc"), false, true, "abc", ""},
        // Other items are passed over; the error text comes in Windows-1251
        // or as marked UTF-8.
        {"both", raw("\x05\x01" "x" "\x01\x02" "\xCD\xE5" "\x03\x01" "z"), false, true, "z", "Не"},
        {"utf8 error", raw("\x01\x04\x07\x0B" "\xD0\xAF" "\x03\x00"), false, false, "", "Я"},
        {"empty", "", false, false, "", "The content is empty"},
        {"failure", "", true, false, "", "The request is completed with an error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adt::SharedPtr<FileContentLoader> l(new FileContentLoader(adt::LongString("g.ttf")));
        l->done = false;
        l->errorText.Clear();
        auto* task = new core::GetFontsTask(l.get(), adt::MemoryBuffer());
        if (c.failure) {
            task->error("boom", "");
        } else {
            task->resultContent.Assign(c.reply.data(), c.reply.size());
            task->execute();
        }
        delete task;
        EXPECT_TRUE(l->done);
        EXPECT_EQ(l->ok, c.ok);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(l->content.Data()), l->content.Size()), c.content);
        EXPECT_EQ(str(l->errorText), c.error);
    }

    // Replies to requests of another kind are not the loader's.
    adt::SharedPtr<FileContentLoader> other(new FileContentLoader(adt::LongString("h.ttf")));
    other->done = false;
    for (bool failure : {false, true}) {
        auto* task = new core::GetFontsTask(other.get(), adt::MemoryBuffer());
        task->taskKind = 1;
        if (failure) {
            task->error("boom", "");
        } else {
            task->resultContent.Assign("\x03\x01z", 3);
            task->execute();
        }
        delete task;
        EXPECT_FALSE(other->done);
        EXPECT_TRUE(other->content.IsEmpty());
    }
}

TEST_F(FontLoadingTest, BuiltinFacesResolvePerHeightStyleAndSizingMode)
{
    load();
    Desc* regular = FontFileType::descFonts.at(0);
    Desc* bold = FontFileType::descFonts.at(1);

    // The caller's in-process flag is left as it was.
    for (bool flag : {false, true}) {
        bool inProcess = flag;
        FontFile* entry = resolve(regular, 13, inProcess);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(inProcess, flag);
        EXPECT_EQ(faceOf(entry), "PT Sans Regular");
        EXPECT_EQ(entry->height, 13);
        EXPECT_EQ(entry->id, 0);
        EXPECT_EQ(entry->style, 0);
        EXPECT_EQ(entry->rasterFont, nullptr);
    }
    EXPECT_EQ(fontFileCache.fontFiles.Count(), 1);

    // The file's bytes are kept for the used-fonts record, under its name.
    ASSERT_EQ(FontFileType::_fLoaderHash.Count(), 1);
    unsigned long size = 0;
    ASSERT_TRUE(FontFileType::getSize("PTS55E.ttf", size));
    EXPECT_EQ(size, gui_test::readFile(_program->builtinFace("PTS55E.ttf").c_str()).size());

    // Requested style bits join the descriptor's.
    bool boldInProcess = false;
    FontFile* underlinedBold = resolve(bold, 13, boldInProcess, 4);
    EXPECT_EQ(faceOf(underlinedBold), "PT Sans Bold");
    EXPECT_EQ(underlinedBold->id, 1);
    EXPECT_EQ(underlinedBold->style, 5);
    EXPECT_EQ(underlinedBold->aggFont->style, 5u);

    // A height given in pixels is an entry of its own.
    bool inProcess = false;
    FontFile* bySize = resolve(regular, 13);
    FontFile* byPixels = resolve(regular, 13, inProcess, 0, true);
    EXPECT_NE(bySize, byPixels);
    EXPECT_EQ(byPixels->style, FontFile::charSizeFlag);
    EXPECT_EQ(resolve(regular, 13, inProcess, 0, true), byPixels);
    EXPECT_NE(resolve(regular, 14), bySize);
    EXPECT_EQ(fontFileCache.fontFiles.Count(), 4);
    EXPECT_EQ(FontFileType::_fLoaderHash.Count(), 2);
}

TEST_F(FontLoadingTest, EveryAttachAppliesTheHintingOption)
{
    load();
    Desc* regular = FontFileType::descFonts.at(0);
    FontFile* first = resolve(regular, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->aggFont->loadFlags, FT_LOAD_TARGET_LIGHT);
    struct Case {
        int32_t hinting;
        int32_t loadFlags;
    };
    const Case cases[] = {{2, FT_LOAD_NO_HINTING}, {0, FT_LOAD_DEFAULT}, {1, FT_LOAD_TARGET_LIGHT}, {7, FT_LOAD_DEFAULT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hinting);
        regular->options.hinting = c.hinting;
        // An entry keeps its fonts until cleared.
        EXPECT_EQ(resolve(regular, 16)->aggFont->loadFlags, first->aggFont->loadFlags);
        fontFileCache.clear();
        EXPECT_EQ(first->aggFont, nullptr);
        FontFile* again = resolve(regular, 16);
        EXPECT_EQ(again, first);
        ASSERT_NE(again->aggFont, nullptr);
        EXPECT_EQ(again->aggFont->loadFlags, c.loadFlags);
    }
    EXPECT_EQ(fontFileCache.fontFiles.Count(), 1);
}

TEST_F(FontLoadingTest, ExternalFacesWaitForTheServerConfiguration)
{
    // A face the server named, asked for before the server's configuration
    // has come: the built-in face of the style serves it, read from the bytes
    // the built-in loader already holds when it has them.
    for (bool builtinLoaded : {false, true}) {
        SCOPED_TRACE(builtinLoaded);
        resetFontRegistryForTests();
        load();
        Desc server;
        server.id = static_cast<uint16_t>(FontFileType::descFonts.count());
        server.name = "server face";
        server.file = "server.ttf";
        server.external = true;
        server.style = 1;
        Desc* desc = FontFileType::descFonts.insert(std::move(server));
        if (builtinLoaded)
            resolve(FontFileType::descFonts.at(1), 20);
        bool inProcess = false;
        FontFile* entry = resolve(desc, 20, inProcess, 1);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(faceOf(entry), "PT Sans Bold");
        EXPECT_EQ(entry->id, 1);
        // Nothing was asked for the server's file.
        EXPECT_FALSE(loaderState("server.ttf").exists);
    }
}

TEST_F(FontLoadingTest, SystemFacesLoadTheirFileByFullPath)
{
    load();
    answerWithoutServer();
    Desc* sans = FontFileType::fontFileType("Liberation Sans", 0);
    ASSERT_NE(sans, nullptr);
    const std::string path = _fontconfig.font("LiberationSans-Regular.ttf");
    ASSERT_EQ(str(sans->file), path);

    bool inProcess = true;
    FontFile* entry = resolve(sans, 15, inProcess);
    EXPECT_EQ(faceOf(entry), "Liberation Sans Regular");
    EXPECT_EQ(entry->id, sans->id);
    EXPECT_FALSE(inProcess);
    // Two folders may hold files of the same name: the key is the path.
    const LoaderState state = loaderState(path);
    EXPECT_TRUE(state.exists);
    EXPECT_FALSE(state.inProcess);
    EXPECT_FALSE(loaderState("LiberationSans-Regular.ttf").exists);
    EXPECT_EQ(resolve(sans, 15), entry);
    EXPECT_EQ(FontFileType::_fLoaderHash.Count(), 1);
}

TEST_F(FontLoadingTest, ServerFacesAreFetchedOnceAndServeOnceArrived)
{
    load();
    const std::string dejaVu = gui_test::readFile(gui_test::dejaVuSans);
    connectWithFonts({{"fonts.ini", "[server.ttf]\nname = Server Face\n"
                                    "[gone.ttf]\nname = Gone\nstyle = italic\n"
                                    "[empty.ttf]\nname = Empty\n"},
                      {"server.ttf", dejaVu},
                      {"empty.ttf", ""}});
    Desc* serverFace = FontFileType::fontFileType("server face", 0);
    ASSERT_NE(serverFace, nullptr);
    ASSERT_TRUE(serverFace->external);
    Desc* gone = FontFileType::fontFileType("gone", 2);
    Desc* empty = FontFileType::fontFileType("empty", 0);
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(empty, nullptr);

    // While the file is on its way the built-in face of the style serves.
    bool inProcess = false;
    FontFile* waiting = resolve(serverFace, 18, inProcess);
    EXPECT_TRUE(inProcess);
    EXPECT_EQ(faceOf(waiting), "PT Sans Regular");
    EXPECT_TRUE(loaderState("server.ttf").inProcess);
    EXPECT_FALSE(isUsedFontsDone());
    unsigned long size = 0;
    EXPECT_FALSE(FontFileType::getSize("server.ttf", size));
    const int loaders = FontFileType::_fLoaderHash.Count();
    bool again = false;
    EXPECT_EQ(resolve(serverFace, 18, again), waiting);
    EXPECT_TRUE(again);
    EXPECT_EQ(FontFileType::_fLoaderHash.Count(), loaders);

    bool goneInProcess = false;
    EXPECT_EQ(faceOf(resolve(gone, 18, goneInProcess, 2)), "PT Sans Italic");
    EXPECT_TRUE(goneInProcess);
    resolve(empty, 18);
    ASSERT_TRUE(pumpUntilLoaded({"server.ttf", "gone.ttf", "empty.ttf"})) << log.text();

    EXPECT_EQ(loaderState("server.ttf").error, "");
    ASSERT_TRUE(FontFileType::getSize("server.ttf", size));
    EXPECT_EQ(size, dejaVu.size());
    bool arrived = false;
    FontFile* entry = resolve(serverFace, 18, arrived);
    EXPECT_FALSE(arrived);
    EXPECT_EQ(faceOf(entry), "DejaVu Sans Book");
    EXPECT_EQ(entry->id, serverFace->id);
    EXPECT_EQ(resolve(serverFace, 18), entry);

    // A file the serverFace does not have, or that comes empty, stays served by
    // the built-in face, and is no longer in process.
    EXPECT_EQ(loaderState("gone.ttf").error, "Файл не найден");
    EXPECT_EQ(loaderState("empty.ttf").error, "The content is empty");
    bool stillGone = false;
    EXPECT_EQ(faceOf(resolve(gone, 18, stillGone, 2)), "PT Sans Italic");
    EXPECT_FALSE(stillGone);
    EXPECT_EQ(faceOf(resolve(empty, 18)), "PT Sans Regular");
    EXPECT_TRUE(isUsedFontsDone());

    // fonts.ini and each file once.
    const std::vector<std::string> lines = net_test::receiveLog(*server);
    EXPECT_EQ(net_test::countLines(lines, "code=557"), 4);
}

TEST_F(FontLoadingTest, BitmapFacesJoinTheOutlineFontOfTheirHeight)
{
    load();
    const std::string fon(gui_test::fntBytes.begin(), gui_test::fntBytes.end());
    const std::string dejaVu = gui_test::readFile(gui_test::dejaVuSans);
    // Bitmap sections are matched by their name as written: "U" is never
    // the lower-cased family "u".
    connectWithFonts({{"fonts.ini", "[T.ttf]\nname = t\n"
                                    "[t.fon]\nname = t\nsize = 3\nascender = 3\ndescender = -1\nleading = 4\n"
                                    "[U.ttf]\nname = U\n"
                                    "[U.fon]\nname = U\nsize = 3\n"},
                      {"T.ttf", dejaVu},
                      {"U.ttf", dejaVu},
                      {"t.fon", fon},
                      {"U.fon", fon}});
    ASSERT_EQ(FontFileType::rasterFiles.size(), 2u);
    // 3 points at 96 dpi.
    ASSERT_EQ(FontFileType::rasterFiles[0].height, 4);
    Desc* t = FontFileType::fontFileType("t", 0);
    Desc* u = FontFileType::fontFileType("u", 0);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(u, nullptr);

    bool inProcess = false;
    FontFile* waiting = resolve(t, 4, inProcess);
    EXPECT_TRUE(inProcess);
    EXPECT_EQ(faceOf(waiting), "PT Sans Regular");
    EXPECT_EQ(waiting->rasterFont, nullptr);
    EXPECT_TRUE(loaderState("t.fon").exists);
    resolve(u, 4);
    ASSERT_TRUE(pumpUntilLoaded({"t.fon", "T.ttf", "U.ttf"})) << log.text();

    bool done = false;
    FontFile* entry = resolve(t, 4, done);
    EXPECT_FALSE(done);
    EXPECT_EQ(faceOf(entry), "DejaVu Sans Book");
    ASSERT_NE(entry->rasterFont, nullptr);
    EXPECT_EQ(entry->rasterFont->size, 3u);
    EXPECT_EQ(entry->rasterFont->ascender, 3);
    EXPECT_EQ(entry->rasterFont->leading, 4);
    // Other heights have no bitmap face.
    EXPECT_EQ(resolve(t, 5)->rasterFont, nullptr);

    FontFile* upper = resolve(u, 4);
    EXPECT_EQ(faceOf(upper), "DejaVu Sans Book");
    EXPECT_EQ(upper->rasterFont, nullptr);
    EXPECT_FALSE(loaderState("U.fon").exists);
}

TEST_F(FontLoadingTest, UsedFontsRecordNamesEachLoadedFileAndItsFirstFace)
{
    load();
    // No system faces but the test's own.
    gui_test::PinnedFontconfig noFonts(std::vector<std::string>{});
    answerWithoutServer();

    // Nothing loaded: nothing written, the report flag untouched.
    {
        adt::MemoryBuffer empty;
        adt::TaggedBufferWriter writer(empty);
        storeUsedFontsToWriter(writer);
        writer.Flush();
        EXPECT_EQ(empty.Size(), 0u);
        EXPECT_FALSE(FontFileType::useAbsentFontsLog);
    }

    vuro_test::TempDir dir;
    const std::string bytes = gui_test::readFile(gui_test::liberationSans);
    const std::string path = dir.write("Шрифт.ttf", bytes);
    // The bold face comes first in id order and names the file.
    for (uint8_t style : {1, 0}) {
        Desc d;
        d.id = static_cast<uint16_t>(FontFileType::descFonts.count());
        d.displayName = "Arial";
        d.name = "arial";
        d.file = path.c_str();
        d.external = true;
        d.listed = true;
        d.style = style;
        ASSERT_NE(FontFileType::descFonts.insert(std::move(d)), nullptr);
    }
    FontFile* entry = resolve(FontFileType::fontFileType("arial", 0), 15);
    EXPECT_EQ(faceOf(entry), "Liberation Sans Regular");
    // A failed file is left out.
    adt::FilePath missing;
    missing.Append(dir.file("missing.ttf").c_str());
    FontFileType::_fLoaderHash.Insert(new FileContentLoader(missing));

    adt::MemoryBuffer record;
    {
        adt::TaggedBufferWriter writer(record);
        storeUsedFontsToWriter(writer);
    }
    const std::string expected = std::string("\x02\x09" "\xD8\xF0\xE8\xF4\xF2.ttf") + "\xFF\x03" +
                                 u32le(static_cast<uint32_t>(bytes.size())) + bytes + "\x04\x0A" "arial-Bold";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.Data()), record.Size()), expected);
    EXPECT_TRUE(FontFileType::useAbsentFontsLog);
}

TEST_F(FontLoadingTest, UsedFontsRecordNamesTheStyle)
{
    load();
    struct Case {
        uint8_t style;
        const char* text;
    };
    const Case cases[] = {{0, "system-Regular"}, {1, "system-Bold"}, {2, "system-Italic"}, {3, "system-ItalicBold"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FontFileType::_fLoaderHash.Clear();
        resolve(FontFileType::fontInternFileType(c.style), 12);
        ASSERT_EQ(FontFileType::_fLoaderHash.Count(), 1);
        adt::MemoryBuffer record;
        {
            adt::TaggedBufferWriter writer(record);
            storeUsedFontsToWriter(writer);
        }
        const std::string text(reinterpret_cast<const char*>(record.Data()), record.Size());
        const std::string tail = std::string(1, '\x04') + static_cast<char>(std::strlen(c.text)) + c.text;
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    }
}

} // namespace
