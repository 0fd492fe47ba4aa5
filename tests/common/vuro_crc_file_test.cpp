// The checksum list of the installed files: its bytes as written, and every
// way a damaged list or a changed installed file is told apart.
#include "common/vuro_crc_file.h"

#include <gtest/gtest.h>

#include <xxhash.h>

#include <string>

#include "adt/adt_exception.h"
#include "adt/adt_path.h"
#include "support/assert_text.h"
#include "support/temp_dir.h"

namespace {

using vuro_test::TempDir;
using vuro_test::thrownText;

std::string le(uint64_t v, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(v >> (8 * i)));
    return out;
}

// The list file around a body, its hash taken by the reference library.
std::string listFile(const std::string& body)
{
    return le(XXH64(body.data(), body.size(), 0), 8) + le(body.size(), 4) + body;
}

// An installed client: the program and one library in a sub-folder.
struct Installed {
    Installed()
    {
        dir.write("prog", "abc");
        dir.write("lib/a.bin", "");
        dir.write("files.txt", "  lib/a.bin \r\n\n");
    }
    std::string exe() const { return dir.file("prog"); }
    TempDir dir;
};

// XXH64 of "abc" and of nothing, seed 0, as the algorithm's published values.
const uint64_t HASH_ABC = 0x44BC2CF5AD770999ull;
const uint64_t HASH_EMPTY = 0xEF46DB3751D8E999ull;

const std::string BODY = std::string("\x01\x04prog", 6) + "\x02\x08" + le(HASH_ABC, 8) + "\x03\x08" + le(3, 8) +
                         std::string("\x01\x09lib/a.bin", 11) + "\x02\x08" + le(HASH_EMPTY, 8) + "\x03\x08" +
                         le(0, 8);

std::string checkAllText(const std::string& exe)
{
    return thrownText([&] {
        VuroCrcFile list(exe.c_str(), "x64");
        list.load();
        list.checkAll();
    });
}

TEST(VuroCrcFileTest, StoreWritesTheListBesideTheProgram)
{
    Installed in;
    VuroCrcFile list(in.exe().c_str(), "x64");
    list.addFiles(in.dir.file("files.txt").c_str());
    list.store();
    EXPECT_EQ(TempDir::read(in.dir.file("prog.x64")), listFile(BODY));
    EXPECT_EQ(checkAllText(in.exe()), "(nothing thrown)");
}

TEST(VuroCrcFileTest, LoadReadsNamesHashesAndSizesInOrder)
{
    Installed in;
    in.dir.write("prog.x64", listFile(BODY));
    VuroCrcFile list(in.exe().c_str(), "x64");
    list.load();
    std::string seen;
    for (adt::ListItem* i = list.items().head; i; i = i->next) {
        auto* item = static_cast<VuroCrcFile::VuroCrcItem*>(i);
        seen += std::string(item->name.c_str()) + " " + std::to_string(item->size) + " " +
                std::to_string(item->hash == HASH_ABC) + std::to_string(item->hash == HASH_EMPTY) + ";";
    }
    EXPECT_EQ(seen, "prog 3 10;lib/a.bin 0 01;");
    EXPECT_EQ(list.currentFile().Length(), 0);
}

TEST(VuroCrcFileTest, DamageIsNamedWithItsCulprit)
{
    struct Case {
        const char* what;
        std::string list;
        std::string prog;
        std::string text;
        std::string detail;
    };
    const std::string path = "prog.x64";
    std::string flipped = listFile(BODY);
    flipped[20] ^= 1;
    std::string shortLength = listFile(BODY);
    shortLength[8] = char(BODY.size() + 1);
    const Case cases[] = {
        {"12 bytes", listFile(BODY).substr(0, 12), "abc", "Invalid crc dat file", path},
        {"length field beyond the file", shortLength, "abc", "Invalid crc dat file", path},
        {"body byte changed", flipped, "abc", "Invalid crc file", path},
        {"file changed, same size", listFile(BODY), "abd", "Invalid crc", "prog"},
        {"file grew", listFile(BODY), "abcd", "Invalid crc (file size)", "prog"},
    };
    for (const Case& c : cases) {
        Installed in;
        in.dir.write("prog.x64", c.list);
        in.dir.write("prog", c.prog);
        VuroCrcFile list(in.exe().c_str(), "x64");
        try {
            list.load();
            list.checkAll();
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const adt::DetailedException& e) {
            EXPECT_STREQ(e.Text(), c.text.c_str()) << c.what;
            const std::string detail = e.Detailing();
            EXPECT_EQ(detail.substr(detail.size() - c.detail.size()), c.detail) << c.what;
        }
    }
}

TEST(VuroCrcFileTest, MissingFilesFailWithTheFileError)
{
    Installed in;
    EXPECT_NE(checkAllText(in.exe()).find("prog.x64"), std::string::npos) << "no list at all";

    in.dir.write("prog.x64", listFile(BODY));
    std::remove(in.dir.file("lib/a.bin").c_str());
    VuroCrcFile list(in.exe().c_str(), "x64");
    list.load();
    EXPECT_THROW(list.checkAll(), adt::LastError);
    EXPECT_STREQ(list.currentFile().c_str(), "lib/a.bin");
}

TEST(VuroCrcFileTest, ListNameAndLookUps)
{
    Installed in;
    VuroCrcFile named((in.dir.path() + "/vuro-client.bin").c_str(), "x64");
    adt::FilePath path;
    named.getCrcFileName(path);
    EXPECT_EQ(std::string(path.c_str()), in.dir.path() + "/vuro-client.x64");

    in.dir.write("prog.x64", listFile(BODY));
    VuroCrcFile list(in.exe().c_str(), "x64");
    list.load();
    for (const std::string& name : {std::string("prog"), in.exe()}) {
        uint64_t expectedHash = 0, expectedSize = 0, hash = 0, size = 0;
        adt::LongString found;
        list.calc(name.c_str(), expectedHash, expectedSize, found, hash, size);
        EXPECT_STREQ(found.c_str(), "prog");
        EXPECT_EQ(expectedHash, HASH_ABC);
        EXPECT_EQ(hash, HASH_ABC);
        EXPECT_EQ(size, 3u);
    }
    list.checkFile("lib/a.bin");
    try {
        list.checkFile("lib");
        ADD_FAILURE() << "a folder's name found";
    } catch (const adt::DetailedException& e) {
        EXPECT_STREQ(e.Text(), "Crc not found");
        EXPECT_STREQ(e.Detailing(), "lib");
    }
}

TEST(VuroCrcFileTest, LongNamesTakeTheLongItemHeader)
{
    Installed in;
    // Two folder levels: one file name may not be that long.
    const std::string name = std::string(150, 'n') + "/" + std::string(149, 'm');
    in.dir.write(name, "");
    in.dir.write("long.txt", name + "\n");
    VuroCrcFile list(in.exe().c_str(), "x64");
    list.addFiles(in.dir.file("long.txt").c_str());
    list.store();
    const std::string body = TempDir::read(in.dir.file("prog.x64")).substr(12);
    const std::string second = body.substr(6 + 10 + 10);
    EXPECT_EQ(second.substr(0, 6), std::string("\xFF\x01\x2C\x01\x00\x00", 6));
    EXPECT_EQ(second.substr(6, 300), name);
}

TEST(VuroCrcFileTest, NamesAreWrittenAsWireTextAndReadBack)
{
    struct Row {
        const char* what;
        std::string name;
        std::string item;  // the name's item as the list holds it
    };
    const Row rows[] = {
        {"Windows-1251 when it fits", "лист", std::string("\x01\x04\xEB\xE8\xF1\xF2", 6)},
        {"marked UTF-8 otherwise", "日", std::string("\x01\x05\x07\x0B\xE6\x97\xA5", 7)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Installed in;
        in.dir.write(row.name, "");
        in.dir.write("names.txt", row.name + "\n");
        VuroCrcFile list(in.exe().c_str(), "x64");
        list.addFiles(in.dir.file("names.txt").c_str());
        list.store();
        const std::string body = TempDir::read(in.dir.file("prog.x64")).substr(12);
        EXPECT_EQ(body.substr(6 + 10 + 10, row.item.size()), row.item);

        VuroCrcFile again(in.exe().c_str(), "x64");
        again.load();
        again.checkFile(row.name.c_str());
    }
}

} // namespace
