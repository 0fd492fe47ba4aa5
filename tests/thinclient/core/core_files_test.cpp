// Saving through the save dialog (the filter form, the proposed name, the
// default extension, a writer that fails), the filter conversion with its
// error, and the path helpers.
#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/assert_text.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/core_files.h"
#include "thinclient/core/file_dialog_services.h"
#include "thinclient/core/invalid_path_chars.h"

namespace {

const char filterError[] =
    "Ошибка настройки расширений файлов: количество описаний не соответствует количеству фильтров.\n"
    "Они должны быть заданы попарно, например: \"Описание|*.расширение\"\nПолучено: \"";

struct FilterCase {
    const char* filters;
    const char* extensions;
    const char* tips; // joined by '|'
};

const FilterCase filterCases[] = {
    {"Текст|*.txt;*.log|Все файлы|*.*", "txt,log;*", "Текст|Все файлы"},
    {"Архив|*.tar.gz", "tar.gz", "Архив"},
    {"Картинки|*.png;*.jpg;img*", "png,jpg,img*", "Картинки"},
    {"Без звёздочки|.rql", ".rql", "Без звёздочки"},
    {"|*.x", "x", ""},
    {"", "", ""},
    {nullptr, "", ""},
};

std::string joined(const adt::Array<adt::LongString>& texts)
{
    std::string out;
    for (size_t i = 0; i < texts.count(); ++i)
        out += (i ? "|" : "") + std::string(texts[i].c_str());
    return out;
}

TEST(FindExtsAndTips, ConvertsPairsToTheDialogsForm)
{
    for (const FilterCase& c : filterCases) {
        SCOPED_TRACE(c.filters ? c.filters : "(null)");
        adt::LongString extensions("old");
        adt::Array<adt::LongString> tips;
        tips.pushBack(adt::LongString("old"));
        core::findExtsAndTips(c.filters, extensions, tips);
        EXPECT_STREQ(extensions.c_str(), c.extensions);
        EXPECT_EQ(joined(tips), c.tips);
    }
}

TEST(FindExtsAndTips, UnpairedTextsAreRefusedQuotingTheText)
{
    for (const char* filters : {"Текст", "Текст|*.txt|", "Текст|", "Текст|*.txt|Все файлы"}) {
        SCOPED_TRACE(filters);
        adt::LongString extensions;
        adt::Array<adt::LongString> tips;
        EXPECT_EQ(vuro_test::thrownText([&] { core::findExtsAndTips(filters, extensions, tips); }),
                  filterError + std::string(filters) + "\"");
    }
}

TEST(CoreFiles, PathHelpers)
{
    adt::LongString name("a:b/c?.txt");
    core::modifyInvalidPathChars(name);
    EXPECT_STREQ(name.c_str(), "a_b_c_.txt");
    name = "\x01tab\there\"%&*<>\\|";
    core::modifyInvalidPathChars(name);
    EXPECT_STREQ(name.c_str(), "xtabxhere________");

    EXPECT_STREQ(core::encodePathForOS(adt::LongString("C:\\docs\\a.txt")).c_str(), "C:/docs/a.txt");
    EXPECT_EQ(core::encodePathForOS(adt::LongString(std::string(5000, 'p').c_str())).Length(), 4095);
    const char* text = "x\\y";
    EXPECT_EQ(core::encodePathForOS(text), text);
    EXPECT_EQ(core::decodePathForOS(text), text);

    vuro_test::TempDir dir;
    EXPECT_TRUE(core::isFilePathExists(dir.path().c_str()));
    EXPECT_TRUE(core::isFilePathExists(dir.write("f", "1").c_str()));
    EXPECT_FALSE(core::isFilePathExists(dir.file("none").c_str()));
    EXPECT_FALSE(core::isFilePathExists(nullptr));
}

// The save dialog as the dialogs library would see it, answering as the test says.
struct SaveDialogSeen {
    std::string filterList;
    std::string folder;
    std::string name;
    std::vector<std::string> descriptions;
    int shown = 0;
};

SaveDialogSeen seen;
int dialogAnswer = 1;
std::string dialogChoice;

int recordSave(const char* filterList, const char* folder, const char* name, const char* const* descriptions,
               int count, adt::LongString& outPath, int& outFilterIndex)
{
    ++seen.shown;
    seen.filterList = filterList;
    seen.folder = folder;
    seen.name = name;
    seen.descriptions.assign(descriptions, descriptions + count);
    outPath = dialogChoice.c_str();
    outFilterIndex = 0;
    return dialogAnswer;
}

const char* dialogError() { return "Диалог не открылся"; }

const core::FileDialogServices saveDialog{.saveDialog = recordSave, .lastError = dialogError};

class SaveToFile : public vuro_test::TempDirTest {
protected:
    void SetUp() override
    {
        seen = SaveDialogSeen();
        dialogAnswer = 1;
        dialogChoice.clear();
        core::installFileDialogServices(&saveDialog);
    }
    void TearDown() override { core::installFileDialogServices(nullptr); }

    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        DIR* d = opendir(dir().c_str());
        while (dirent* e = d ? readdir(d) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        if (d)
            closedir(d);
        return names;
    }
};

TEST_F(SaveToFile, TheDialogGetsTheFilterFormTheFolderAndACleanName)
{
    dialogAnswer = 2;
    core::saveToFile("/home/u/docs/отчёт: март?.txt", "Текст|*.txt;*.log|Все файлы|*.*",
                     [](adt::MemoryBuffer&, const adt::LongString&) { FAIL() << "cancelled: no writer"; });
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.filterList, "txt,log;*");
    EXPECT_EQ(seen.folder, "/home/u/docs");
    EXPECT_EQ(seen.name, "отчёт_ март_.txt");
    EXPECT_EQ(seen.descriptions, (std::vector<std::string>{"Текст", "Все файлы"}));

    // Without a default path the dialog gets the filter list alone.
    core::saveToFile("", "Текст|*.txt", [](adt::MemoryBuffer&, const adt::LongString&) {});
    EXPECT_EQ(seen.filterList, "txt");
    EXPECT_TRUE(seen.descriptions.empty());
}

TEST_F(SaveToFile, AtMost128DescriptionsReachTheDialog)
{
    dialogAnswer = 2;
    std::string filters;
    for (int i = 0; i < 130; ++i)
        filters += (i ? "|" : "") + std::string("d") + std::to_string(i) + "|*.e" + std::to_string(i);
    core::saveToFile("/x/y", filters.c_str(), [](adt::MemoryBuffer&, const adt::LongString&) {});
    ASSERT_EQ(seen.descriptions.size(), 128u);
    EXPECT_EQ(seen.descriptions.back(), "d127");
}

struct ExtensionCase {
    const char* chosen;
    const char* defaultExtension;
    const char* written;
};

const ExtensionCase extensionCases[] = {
    {"report.XLSX", ".xlsx", "report.XLSX"},
    {"report.txt", ".xlsx", "report.txt.xlsx"},
    {"report.xlsx", ".xlsx", "report.xlsx"},
    {"report", "", "report"},
    {"r", ".xlsx", "r.xlsx"},
};

TEST_F(SaveToFile, TheDefaultExtensionIsAppendedUnlessThePathEndsWithIt)
{
    for (const ExtensionCase& c : extensionCases) {
        SCOPED_TRACE(c.chosen);
        dialogChoice = file(c.chosen);
        std::string writerName;
        core::saveToFile(adt::LongString(file("proposed").c_str()), "Книга|*.xlsx", c.defaultExtension,
                         [&](adt::MemoryBuffer& buffer, const adt::LongString& chosenName) {
                             writerName = chosenName.c_str();
                             buffer.Assign("bytes", 5);
                         });
        EXPECT_EQ(writerName, file(c.written));
        EXPECT_EQ(vuro_test::TempDir::read(file(c.written)), "bytes");
        std::remove(file(c.written).c_str());
        EXPECT_TRUE(folderEntries().empty()) << "nothing else is left in the folder";
    }
}

TEST_F(SaveToFile, ANewFileReplacesTheOldOneAndAFailingWriterLeavesIt)
{
    const std::string target = _dir.write("old.bin", "old content");
    dialogChoice = target;
    EXPECT_EQ(vuro_test::thrownText([] {
                  core::saveToFile("", "Все|*.*", [](adt::MemoryBuffer& buffer, const adt::LongString&) {
                      buffer.Assign("partial", 7);
                      throw adt::Exception("генератор упал");
                  });
              }),
              "генератор упал");
    EXPECT_EQ(vuro_test::TempDir::read(target), "old content");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"old.bin"});

    core::saveToFile("", "Все|*.*", [](adt::MemoryBuffer& buffer, const adt::LongString&) {
        buffer.Assign("new content", 11);
    });
    EXPECT_EQ(vuro_test::TempDir::read(target), "new content");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"old.bin"});
}

TEST_F(SaveToFile, AFileThatCannotBeMadeIsOnlyLogged)
{
    vuro_test::LogCapture log;
    dialogChoice = file("missing-folder/out.txt");
    bool called = false;
    core::saveToFile("", "Текст|*.txt", ".txt", [&](adt::MemoryBuffer&, const adt::LongString&) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(log.text(), "Problem save file, path: " + file("missing-folder/out.txt") + "\n");
}

TEST_F(SaveToFile, DialogAndFilterErrorsAreThrown)
{
    vuro_test::LogCapture log;
    dialogAnswer = 0;
    EXPECT_EQ(vuro_test::thrownText([] {
                  core::saveToFile("/x", "Текст|*.txt", [](adt::MemoryBuffer&, const adt::LongString&) {});
              }),
              "Диалог не открылся");
    EXPECT_TRUE(log.contains(adt::LogError, "Диалог не открылся"));

    seen = SaveDialogSeen();
    EXPECT_EQ(vuro_test::thrownText([] {
                  core::saveToFile("/x", "Текст", [](adt::MemoryBuffer&, const adt::LongString&) {});
              }),
              filterError + std::string("Текст\""));
    EXPECT_EQ(seen.shown, 0) << "no dialog for a broken filter";
}

} // namespace
