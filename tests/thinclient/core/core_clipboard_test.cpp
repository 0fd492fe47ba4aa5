// The clipboard proxy, its format table and its web custom format map,
// against a system side of the test's own that writes every call into a
// journal and answers from scripts.
#include "thinclient/core/core_clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "support/assert_text.h"
#include "support/log_capture.h"

namespace {

using core::Clipboard;

static_assert(Clipboard::Text == 0x2 && Clipboard::Html == 0x4 && Clipboard::Reserved8 == 0x8);
static_assert(Clipboard::Dib == 0x10 && Clipboard::Png == 0x20 && Clipboard::Files == 0x40);
static_assert(Clipboard::Rtf == 0x80 && Clipboard::OdgDrawing == 0x400 && Clipboard::FormatMap == 0x10000);
static_assert(Clipboard::Records == 0x100000 && Clipboard::DocData == 0x2000000);
static_assert(Clipboard::Designer == 0x10000000);

std::string str(const adt::MemoryBuffer& b) { return std::string(reinterpret_cast<const char*>(b.Data()), b.Size()); }

std::string formatName(uint32_t f)
{
    switch (f) {
    case Clipboard::Text: return "Text";
    case Clipboard::Html: return "Html";
    case Clipboard::Dib: return "Dib";
    case Clipboard::Png: return "Png";
    case Clipboard::Files: return "Files";
    case Clipboard::FormatMap: return "FormatMap";
    case Clipboard::Records: return "Records";
    case Clipboard::Column: return "Column";
    case Clipboard::Scheme: return "Scheme";
    case Clipboard::Designer: return "Designer";
    default: return std::to_string(f);
    }
}

// The scripted system side.
struct SystemSide {
    std::vector<std::string> journal;
    std::deque<core::AsyncBool> formatAnswers;
    uint32_t offered = 0;
    // Per format: answers before the data (AsyncNotYet), then the data.
    std::deque<core::AsyncBool> pasteAnswers;
    std::string data;
    std::deque<int> copyAnswers;
};

SystemSide* side = nullptr;

int nextCopyAnswer()
{
    if (side->copyAnswers.empty())
        return 1;
    const int a = side->copyAnswers.front();
    side->copyAnswers.pop_front();
    return a;
}

core::AsyncBool nextPaste()
{
    if (side->pasteAnswers.empty())
        return core::AsyncYes;
    const core::AsyncBool a = side->pasteAnswers.front();
    side->pasteAnswers.pop_front();
    return a;
}

const core::ClipboardServices scripted{
    .registerWebCustomFormat = [](uint64_t index, const char* prefix) -> uint64_t {
        side->journal.push_back("register " + std::string(prefix) + std::to_string(index));
        return 1000 + index;
    },
    .clear = [] { side->journal.push_back("clear"); },
    .copyText = [](const adt::LongString& text) {
        side->journal.push_back("copy Text " + std::string(text.c_str(), size_t(text.Length())));
        return nextCopyAnswer();
    },
    .copyData = [](Clipboard::Format f, const adt::MemoryBuffer& data) {
        side->journal.push_back("copy " + formatName(f) + " " + str(data));
        return nextCopyAnswer();
    },
    .copyFormats = [](const adt::Array<Clipboard::Format, true>& formats) {
        std::string line = "announce";
        for (Clipboard::Format f : formats)
            line += " " + formatName(f);
        side->journal.push_back(line);
        return 1;
    },
    .getAvailableFormats = [](uint32_t& mask) {
        side->journal.push_back("formats?");
        core::AsyncBool a = core::AsyncYes;
        if (!side->formatAnswers.empty()) {
            a = side->formatAnswers.front();
            side->formatAnswers.pop_front();
        }
        if (a == core::AsyncYes)
            mask = side->offered;
        return a;
    },
    .pasteText = [](Clipboard::Format f, adt::LongString& text) {
        side->journal.push_back("paste " + formatName(f));
        if (!(side->offered & f))
            return core::AsyncNo;
        const core::AsyncBool a = nextPaste();
        if (a == core::AsyncYes)
            text.Assign(side->data.data(), int(side->data.size()));
        return a;
    },
    .pasteData = [](Clipboard::Format f, adt::MemoryBuffer& data) {
        side->journal.push_back("paste " + formatName(f));
        if (!(side->offered & f))
            return core::AsyncNo;
        const core::AsyncBool a = nextPaste();
        if (a == core::AsyncYes)
            data.Assign(side->data.data(), side->data.size());
        return a;
    },
};

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        side = &system;
        core::installClipboardServices(&scripted);
        Clipboard::initSupportFormats();
    }
    void TearDown() override
    {
        core::installClipboardServices(nullptr);
        core::resetGlobalClipboard();
        side = nullptr;
    }

    core::ProxyClipboard& proxy = core::globalClipboard;
    SystemSide system;
};

adt::Array<Clipboard::Format, true> list(std::initializer_list<Clipboard::Format> formats)
{
    adt::Array<Clipboard::Format, true> out;
    for (Clipboard::Format f : formats)
        out.pushBack(f);
    return out;
}

TEST_F(ClipboardTest, TheFormatTableHoldsTheRowsInOrderWithTheirNames)
{
    struct Row {
        Clipboard::Format format;
        const char* windows;
        const char* x11;
        const char* web;
    };
    const Row rows[] = {
        {Clipboard::Text, "", "UTF8_STRING", ""},
        {Clipboard::Html, "HTML Format", "text/html", ""},
        {Clipboard::Reserved8, "", "", ""},
        {Clipboard::Dib, "", "", ""},
        {Clipboard::Png, "PNG", "image/png", ""},
        {Clipboard::OdgDrawing, "Drawing Format",
         "application/x-openoffice-drawing;windows_formatname=\"Drawing Format\"", ""},
        {Clipboard::Files, "", "text/uri-list", ""},
        {Clipboard::Rtf, "Rich Text Format", "application/rtf", "application/rtf"},
        {Clipboard::Records, "KORVAN_FULL_DATA_THIN", "vuro/records", "application/x.vuro.records"},
        {Clipboard::Column, "KORVAN_COLUMN_DATA", "vuro/column", "application/x.vuro.column"},
        {Clipboard::Metanode, "KRV_METANODE_CLIPBOARD_FORMAT", "vuro/metanode", "application/x.vuro.metanode"},
        {Clipboard::Directory, "KRV_DIRECTORY_CLIPBOARD_FORMAT", "vuro/directory", "application/x.vuro.directory"},
        {Clipboard::DirectoryColumn, "KRV_DIRECTORY_COLUMN_CLIPBOARD_FORMAT", "vuro/directorycolumn",
         "application/x.vuro.directorycolumn"},
        {Clipboard::DocData, "KORVAN_DOC_DATA", "vuro/docdata", "application/x.vuro.doc"},
        {Clipboard::Groups, "UserGroupsClipboardFormat_v2", "vuro/groups", "application/x.vuro.groups"},
        {Clipboard::Scheme, "Scheme graphics format v3.000", "vuro/scheme", "application/x.vuro.scheme"},
        {Clipboard::Designer, "Vuro v6 Designer", "vuro/designer", "application/x.vuro.designer"},
    };
    Clipboard::initSupportFormats();
    ASSERT_EQ(Clipboard::supportFormats.count(), std::size(rows)) << "appended once";
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Clipboard::SupportFormat& f = Clipboard::supportFormats[i];
        EXPECT_EQ(f.format, rows[i].format) << i;
        EXPECT_STREQ(f.windowsName.c_str(), rows[i].windows) << i;
        EXPECT_STREQ(f.x11Name.c_str(), rows[i].x11) << i;
        EXPECT_STREQ(f.webName.c_str(), rows[i].web) << i;
    }
}

TEST_F(ClipboardTest, AStoreHandsFormatsOverFromTheEndAndNumbersCustomFormatsBackwards)
{
    proxy.clear();
    proxy.write("hello", 5);
    proxy.write(Clipboard::Html, "<b>", 3);
    proxy.write(Clipboard::Records, "REC", 3);
    proxy.write(Clipboard::Designer, "DES", 3);
    proxy.write(Clipboard::Rtf, "{\\rtf}", 6);
    proxy.storeToClipboard();
    const std::vector<std::string> expected = {
        "clear",
        "register application/web;type=\"custom/format0",
        "copy Designer DES",
        "register application/web;type=\"custom/format1",
        "copy Records REC",
        "copy Html <b>",
        "copy Text hello",
        "announce Text Html Records Designer",
        "copy FormatMap {\"application/x.vuro.designer\":\"application/web;type=\\\"custom/format0\\\"\","
        "\"application/x.vuro.records\":\"application/web;type=\\\"custom/format1\\\"\"}",
    };
    EXPECT_EQ(system.journal, expected);
    EXPECT_EQ(proxy._state, core::ProxyClipboard::Idle);
    ASSERT_EQ(proxy.map.formats.count(), 2u);
    EXPECT_EQ(proxy.map.formats[0].format, Clipboard::Designer);
    EXPECT_EQ(proxy.map.formats[0].osId, 1000u);
    EXPECT_EQ(proxy.map.getActualFormat(1001), Clipboard::Records);
    EXPECT_EQ(proxy.map.getAvailableFormats(), uint32_t(Clipboard::Designer | Clipboard::Records));

    system.journal.clear();
    proxy.clear();
    proxy.write(Clipboard::Records, "R2", 2);
    proxy.storeToClipboard();
    EXPECT_EQ(system.journal[1], "register application/web;type=\"custom/format0") << "indices start again at 0";
    EXPECT_EQ(system.journal.back(),
              "copy FormatMap {\"application/x.vuro.records\":\"application/web;type=\\\"custom/format0\\\"\"}");
}

TEST_F(ClipboardTest, AnEmptyCopiedTextIsAnnouncedButNotHandedOver)
{
    EXPECT_EQ(proxy.copy("", 0), 0);
    EXPECT_EQ(system.journal, (std::vector<std::string>{"clear", "announce Text"}));
    EXPECT_TRUE(proxy.items.FindKey(Clipboard::Text) != nullptr);
}

TEST_F(ClipboardTest, AStoreTheSystemSideDefersStaysBusyAndRefusesCopies)
{
    system.copyAnswers = {core::AsyncNotYet};
    proxy.copy("abc", 3);
    EXPECT_EQ(proxy._state, core::ProxyClipboard::StoreToClipboard);
    EXPECT_EQ(proxy.copy("other", 5), int(core::ProxyClipboard::StoreToClipboard));
    EXPECT_FALSE(proxy.readyLoadFromClipboard());
    Clipboard::Format out = Clipboard::Text;
    vuro_test::LogCapture log;
    EXPECT_EQ(proxy.loadFromClipboard(Clipboard::Text, out, false), core::AsyncNo);
    EXPECT_TRUE(log.contains("ProxyClipboard::loadFromClipboard AsyncBool::False"));
    core::ProxyClipboard::storeToClipboardTimeout(&proxy);
    EXPECT_EQ(proxy._state, core::ProxyClipboard::Idle);
    EXPECT_EQ(system.journal,
              (std::vector<std::string>{"clear", "copy Text abc", "copy Text abc", "announce Text"}));
}

TEST_F(ClipboardTest, TheMapTextIsReadBackIntoEntries)
{
    struct Case {
        const char* name;
        const char* text;
        bool valid;
        std::vector<std::pair<uint32_t, uint64_t>> entries;  // format, osId
    };
    const Case cases[] = {
        {"one pair", "{\"application/x.vuro.records\":\"application/web;type=\\\"custom/format3\\\"\"}", true,
         {{Clipboard::Records, 1003}}},
        {"two pairs",
         "{\"application/x.vuro.scheme\":\"application/web;type=\\\"custom/format0\\\"\","
         "\"application/x.vuro.column\":\"application/web;type=\\\"custom/format12\\\"\"}",
         true, {{Clipboard::Scheme, 1000}, {Clipboard::Column, 1012}}},
        {"unknown name", "{\"text/custom\":\"application/web;type=\\\"custom/format0\\\"\"}", true, {{0, 0}}},
        {"empty object", "{}", true, {}},
        {"no braces", "\"a\":\"b\"", false, {}},
        {"second brace", "{\"a\":{\"b\":\"c\"}}", false, {}},
        {"brace before the end", "{\"a\":\"application/web;type=\\\"custom/format0\\\"\"}}", false, {}},
        {"colon without a name", "{:\"application/web;type=\\\"custom/format0\\\"\"}", false, {}},
        {"comma in a name", "{\"a,b\":\"application/web;type=\\\"custom/format0\\\"\"}", false, {}},
        {"comma in a value", "{\"a\":\"application/web;type=\\\"custom/format0,\\\"\"}", false, {}},
        {"string left open", "{\"application/x.vuro.records\":\"application/web}", false, {}},
        {"value of another prefix", "{\"application/x.vuro.records\":\"text/plain\"}", false, {}},
        {"index without digits", "{\"application/x.vuro.records\":\"application/web;type=\\\"custom/format\\\"\"}",
         false, {}},
        {"trailing comma", "{\"application/x.vuro.records\":\"application/web;type=\\\"custom/format0\\\"\",}",
         false, {}},
        {"empty text", "", false, {}},
    };
    for (const Case& c : cases) {
        core::WebCustomFormatMap map;
        Clipboard::WebCustomFormat before;
        before.format = Clipboard::Groups;
        before.osId = 77;
        map.formats.pushBack(before);
        EXPECT_EQ(map.loadMapFrom(adt::LongString(c.text)), c.valid) << c.name;
        if (!c.valid) {
            ASSERT_EQ(map.formats.count(), 1u) << c.name << ": the previous map stays";
            EXPECT_EQ(map.formats[0].osId, 77u) << c.name;
            continue;
        }
        ASSERT_EQ(map.formats.count(), c.entries.size()) << c.name;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(map.formats[i].format, c.entries[i].first) << c.name << " " << i;
            EXPECT_EQ(map.formats[i].osId, c.entries[i].second) << c.name << " " << i;
        }
    }
}

TEST_F(ClipboardTest, AWrittenMapReadsBackAsTheSameEntries)
{
    core::WebCustomFormatMap map;
    for (Clipboard::Format f : {Clipboard::Designer, Clipboard::DocData, Clipboard::Rtf, Clipboard::Records})
        map.addCustomWebFormatFor(f);
    EXPECT_EQ(map.addCustomWebFormatFor(Clipboard::Text), 0u) << "no web name";
    EXPECT_EQ(map.addCustomWebFormatFor(Clipboard::Records), 1003u) << "the last entry is reused";
    adt::MemoryBuffer text;
    map.writeMapText(text);
    core::WebCustomFormatMap read;
    ASSERT_TRUE(read.loadMapFrom(reinterpret_cast<const char*>(text.Data()), text.Size()));
    ASSERT_EQ(read.formats.count(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(read.formats[i].format, map.formats[i].format);
        EXPECT_EQ(read.formats[i].osId, map.formats[i].osId);
        EXPECT_STREQ(read.formats[i].name.c_str(), map.formats[i].name.c_str());
    }
    uint64_t id = 5;
    EXPECT_TRUE(read.getCustomFormatOsId(Clipboard::Rtf, id));
    EXPECT_EQ(id, 1002u);
    EXPECT_FALSE(read.getCustomFormatOsId(Clipboard::Html, id));
    EXPECT_EQ(id, 0u);
}

// One row: the proxy's state before, the script of the system side, the
// call's answer, the loaded format and the state after.
TEST_F(ClipboardTest, LoadStepsThroughItsStates)
{
    using P = core::ProxyClipboard;
    struct Case {
        const char* name;
        std::vector<Clipboard::Format> wanted;
        bool force;
        uint32_t offered;
        std::deque<core::AsyncBool> formatAnswers;
        std::deque<core::AsyncBool> pasteAnswers;
        std::vector<std::pair<core::AsyncBool, int32_t>> calls;  // answer, state after
        Clipboard::Format loaded;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {"one format skips the query", {Clipboard::Text}, false, Clipboard::Text, {}, {},
         {{core::AsyncYes, P::Idle}}, Clipboard::Text, {"paste Text"}},
        {"formats asked first, loaded in the caller's order", {Clipboard::Html, Clipboard::Text}, false,
         Clipboard::Text | Clipboard::Html, {}, {}, {{core::AsyncYes, P::Idle}}, Clipboard::Html,
         {"formats?", "paste Html"}},
        {"formats pending", {Clipboard::Files, Clipboard::Text}, false, Clipboard::Text,
         {core::AsyncNotYet, core::AsyncNotYet, core::AsyncYes}, {},
         {{core::AsyncNotYet, P::WaitFormats}, {core::AsyncNotYet, P::WaitFormats}, {core::AsyncYes, P::Idle}},
         Clipboard::Text, {"formats?", "formats?", "formats?", "paste Text"}},
        {"data pending", {Clipboard::Text}, false, Clipboard::Text, {}, {core::AsyncNotYet},
         {{core::AsyncNotYet, P::WaitData}, {core::AsyncYes, P::Idle}}, Clipboard::Text,
         {"paste Text", "paste Text"}},
        {"no answer about the formats", {Clipboard::Html, Clipboard::Text}, false, 0, {core::AsyncNo}, {},
         {{core::AsyncNo, P::Idle}}, Clipboard::NoFormat, {"formats?"}},
        {"a format that does not come is skipped", {Clipboard::Html, Clipboard::Text}, true, Clipboard::Text, {},
         {}, {{core::AsyncYes, P::Idle}}, Clipboard::Text, {"paste Html", "paste Text"}},
        {"nothing wanted with force", {}, true, 0, {}, {}, {{core::AsyncYes, P::Idle}}, Clipboard::NoFormat, {}},
        {"nothing wanted asks the formats", {}, false, 0, {}, {}, {{core::AsyncYes, P::Idle}},
         Clipboard::NoFormat, {"formats?"}},
    };
    for (const Case& c : cases) {
        SystemSide script;
        script.offered = c.offered;
        script.formatAnswers = c.formatAnswers;
        script.pasteAnswers = c.pasteAnswers;
        script.data = "DATA";
        side = &script;
        core::resetGlobalClipboard();
        Clipboard::initSupportFormats();
        adt::Array<Clipboard::Format, true> wanted;
        for (Clipboard::Format f : c.wanted)
            wanted.pushBack(f);
        Clipboard::Format out = Clipboard::Png;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(proxy.loadFromClipboard(wanted, out, c.force), c.calls[i].first) << c.name << " call " << i;
            EXPECT_EQ(proxy._state, c.calls[i].second) << c.name << " call " << i;
        }
        if (c.calls.back().first == core::AsyncYes) {
            EXPECT_EQ(out, c.loaded) << c.name;
            if (c.loaded != Clipboard::NoFormat)
                EXPECT_EQ(str(proxy.read(c.loaded)), "DATA") << c.name;
        }
        EXPECT_EQ(script.journal, c.journal) << c.name;
    }
    side = &system;
}

TEST_F(ClipboardTest, TextAskedBeforeFilesIsLoggedAndStillLoadedInListOrder)
{
    system.offered = Clipboard::Text | Clipboard::Files;
    system.data = "x";
    vuro_test::LogCapture log;
    Clipboard::Format out = Clipboard::NoFormat;
    EXPECT_EQ(proxy.loadFromClipboard(list({Clipboard::Text, Clipboard::Files}), out, false), core::AsyncYes);
    EXPECT_EQ(out, Clipboard::Text);
    EXPECT_TRUE(log.contains("При попытке получения содержимого буфера обмена текстовый формат указан ранее файлового"));
    const size_t before = log.count();
    EXPECT_EQ(proxy.loadFromClipboard(list({Clipboard::Files, Clipboard::Text}), out, false), core::AsyncYes);
    EXPECT_EQ(out, Clipboard::Files);
    EXPECT_EQ(log.count(), before);
}

TEST_F(ClipboardTest, TheBufferFormOfALoadCopiesTheData)
{
    system.offered = Clipboard::Html;
    system.data = "<p>";
    adt::MemoryBuffer buffer;
    Clipboard::Format out = Clipboard::NoFormat;
    EXPECT_EQ(proxy.loadFromClipboard(Clipboard::Html, out, buffer, false), core::AsyncYes);
    EXPECT_EQ(str(buffer), "<p>");
}

TEST_F(ClipboardTest, AFileListSplitsAtLineFeeds)
{
    const char files[] = "/tmp/a b.txt\r\n\n/home/u/ф.odt\n";
    proxy.write(Clipboard::Files, files, sizeof files - 1);
    adt::Array<adt::LongString> paths;
    proxy.readFiles(paths);
    ASSERT_EQ(paths.count(), 2u);
    EXPECT_STREQ(paths[0].c_str(), "/tmp/a b.txt");
    EXPECT_STREQ(paths[1].c_str(), "/home/u/ф.odt");
}

TEST(ClipboardUriList, LocalFileUrisBecomePathsWithOnlyPercentEscapesDecoded)
{
    struct Case {
        std::string list;
        std::string paths;
    } cases[] = {
        {"file:///tmp/a%20b+c.txt\r\n", "/tmp/a b+c.txt\n"},
        {"file://localhost/home/%D1%84\nfile:///x", "/home/ф\n/x\n"},
        // Another host's file, another scheme, a bare path: not a local file.
        {"file://host/y\nhttp://z/w\n/plain\n", ""},
        {"file://\nfile://localhost\n", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clipboard::uriListToPaths(c.list.data(), c.list.size()).c_str(), c.paths) << c.list;
    const std::string cut = "file:///a%4";
    EXPECT_EQ(vuro_test::thrownText([&] { Clipboard::uriListToPaths(cut.data(), cut.size()); }),
              "uriDecode: unexpected end of stream");
}

TEST_F(ClipboardTest, FedTextKeepsTheOwnFormatsOnlyWhileItIsTheSame)
{
    struct Case {
        const char* fed;
        bool recordsKept;
    };
    for (const Case& c : {Case{"same", true}, Case{"other", false}}) {
        proxy.clear();
        proxy.write("same", 4);
        proxy.write(Clipboard::Png, "PNG", 3);
        proxy.write(Clipboard::Records, "REC", 3);
        core::clipboardLocalPasteClear();
        proxy.clearWasmAdapted(false);
        EXPECT_EQ(proxy.items.FindKey(Clipboard::Text), nullptr);
        EXPECT_EQ(proxy.items.FindKey(Clipboard::Png), nullptr) << "set aside";
        EXPECT_EQ(proxy.changedWasmAdapted(c.fed, strlen(c.fed)), !c.recordsKept);
        proxy.writeWasmAdapted(c.fed, strlen(c.fed));
        EXPECT_EQ(str(proxy.read(Clipboard::Text)), c.fed);
        EXPECT_EQ(proxy.items.FindKey(Clipboard::Records) != nullptr, c.recordsKept) << c.fed;
        EXPECT_EQ(proxy.items.FindKey(Clipboard::Png), nullptr) << c.fed;
    }
    proxy.clear();
    EXPECT_FALSE(proxy.changedWasmAdapted("x", 1)) << "no saved text";
}

// A 2 x 1 picture, 24 bits: the information header and the six pixel bytes.
const unsigned char dib24[] = {
    40, 0, 0, 0,   // header size
    2, 0, 0, 0,    // width
    1, 0, 0, 0,    // height
    1, 0,          // planes
    24, 0,         // bits per pixel
    0, 0, 0, 0,    // no compression
    0, 0, 0, 0,    // image size: left to the reader
    0, 0, 0, 0, 0, 0, 0, 0,  // resolutions
    0, 0, 0, 0,    // colours used
    0, 0, 0, 0,    // important colours
    1, 2, 3, 4, 5, 6,
};

TEST_F(ClipboardTest, ABitmapItemBecomesABmpFileOnlyWhenItsSizesAddUp)
{
    proxy.write(Clipboard::Dib, dib24, sizeof dib24);
    adt::MemoryBuffer bmp;
    proxy.loadImage(bmp);
    const unsigned char expected[] = {
        'B', 'M',
        60, 0, 0, 0,   // file size: 54 + 6
        0, 0, 0, 0,    // reserved
        54, 0, 0, 0,   // pixel offset
        40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
        6, 0, 0, 0,    // image size filled in
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        1, 2, 3, 4, 5, 6,
    };
    EXPECT_EQ(str(bmp), std::string(reinterpret_cast<const char*>(expected), sizeof expected));

    struct Damaged {
        const char* name;
        size_t size;
        int patchAt;
        unsigned char patch;
    };
    const Damaged damaged[] = {
        {"header only", 40, -1, 0},
        {"a pixel byte short", sizeof dib24 - 1, -1, 0},
        {"bits not a multiple of 8", sizeof dib24, 14, 12},
        {"image size beyond the item", sizeof dib24, 20, 7},
        {"colour table beyond the item", sizeof dib24, 32, 1},
        {"header size below 40", sizeof dib24, 0, 12},
    };
    for (const Damaged& d : damaged) {
        std::string bytes(reinterpret_cast<const char*>(dib24), d.size);
        if (d.patchAt >= 0)
            bytes[size_t(d.patchAt)] = char(d.patch);
        proxy.write(Clipboard::Dib, bytes.data(), bytes.size());
        adt::MemoryBuffer out;
        proxy.loadImage(out);
        EXPECT_EQ(out.Size(), 0u) << d.name;
    }
}

TEST_F(ClipboardTest, WriteImageKeepsABitmapAndItsPng)
{
    const unsigned char pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
    proxy.storeImage(pixels, 2, 1, 4);
    const unsigned char dib[] = {
        40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0,
        32, 0,         // 8 x bytes per pixel
        0, 0, 0, 0,
        8, 0, 0, 0,    // image size: the pixel bytes
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        1, 2, 3, 4, 5, 6, 7, 8,
    };
    EXPECT_EQ(str(proxy.read(Clipboard::Dib)), std::string(reinterpret_cast<const char*>(dib), sizeof dib));
    const std::string png = str(proxy.read(Clipboard::Png));
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(system.journal.back(), "announce Dib Png");

    system.journal.clear();
    proxy.storeImage(pixels, 0, 1, 4);
    proxy.storeImage(nullptr, 2, 1, 4);
    EXPECT_TRUE(system.journal.empty()) << "nothing stored without a picture";
}

TEST_F(ClipboardTest, WithoutASystemSideNothingLeavesTheProcess)
{
    core::installClipboardServices(nullptr);
    EXPECT_EQ(proxy.copy("kept", 4), 0);
    Clipboard::Format out = Clipboard::Png;
    EXPECT_EQ(proxy.loadFromClipboard(Clipboard::Text, out, false), core::AsyncYes);
    EXPECT_EQ(out, Clipboard::NoFormat) << "the desktop gave nothing";
    uint32_t mask = 0;
    EXPECT_EQ(proxy.has(mask), core::AsyncNo);
}

TEST_F(ClipboardTest, TheLocalClipboardKeepsOneEntryPerFormat)
{
    core::LocalClipboard& local = core::LocalClipboard::instance();
    local.setString(Clipboard::Text, adt::LongString("a"));
    local.setString(Clipboard::Text, adt::LongString("b"));
    adt::MemoryBuffer html;
    html.Assign("<i>", 3);
    local.setMemoryBuffer(Clipboard::Html, html);
    adt::LongString text;
    EXPECT_TRUE(local.tryGetString(Clipboard::Text, text));
    EXPECT_STREQ(text.c_str(), "b");
    uint32_t mask = 0;
    EXPECT_TRUE(local.getAvailableFormats(mask));
    EXPECT_EQ(mask, uint32_t(Clipboard::Text | Clipboard::Html));
    local.clear();
    EXPECT_FALSE(local.tryGetContent(Clipboard::Html, html));
}

} // namespace
