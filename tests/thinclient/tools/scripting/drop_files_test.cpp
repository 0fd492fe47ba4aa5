// Dropped files as scripts see them: the count, the entries by index, the
// bytes of a drop of contents and of a drop of names read anew at every
// request, and the error line of a file that cannot be read.
#include <gtest/gtest.h>

#include <cstdio>

#include "script_test_heap.h"
#include "support/assert_text.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/tools/scripting/drop_files.h"

namespace {

class DropFilesTest : public vuro_test::ScriptHeapTest {
protected:
    void SetUp() override
    {
        ScriptHeapTest::SetUp();
        ASSERT_EQ(run("function text(b) { var s = ''; while (!b.eof) s += String.fromCharCode(b.readByte());"
                      "return s; }"),
                  "");
    }

    // The drop as the grid control hands it to the form's script.
    void give(tools::ScriptDropFiles* drop)
    {
        dukPushNativeObject(ctx, drop);
        duk_put_global_string(ctx, "drop");
    }

    vuro_test::TempDir dir;
};

TEST_F(DropFilesTest, CountIndexAndNames)
{
    adt::SharedPtr<tools::ScriptDropFiles> drop(new tools::ScriptDropFiles());
    drop->addFile(dir.write("a.txt", "alpha").c_str());
    drop->addFile(dir.write("b.txt", "beta").c_str());
    adt::MemoryBuffer bytes;
    bytes.Assign("gamma", 5);
    drop->addFile("c.txt", bytes);
    EXPECT_EQ(bytes.Size(), 0u) << "the entry takes the bytes over";
    give(drop.get());

    EXPECT_EQ(run("drop.fileCount"), "3");
    EXPECT_EQ(run("drop.FileCount"), "3");
    EXPECT_EQ(run("drop[3] === undefined"), "Да");
    EXPECT_EQ(run("drop[0].name"), dir.file("a.txt"));
    EXPECT_EQ(run("drop[2].name"), "c.txt");
    EXPECT_EQ(run("[text(drop[0].content), text(drop[1].content), text(drop[2].content)].join()"),
              "alpha,beta,gamma");
    EXPECT_EQ(run("drop.fileCount = 7; drop.fileCount"), "3");

    EXPECT_TRUE(drop->getScriptFileObject(0)->readFromFile);
    EXPECT_FALSE(drop->getScriptFileObject(2)->readFromFile);
    EXPECT_EQ(vuro_test::assertText([&] { drop->getScriptFileObject(3); }), "ASSERT: _files.validIndex(index)");
    EXPECT_EQ(vuro_test::assertText([&] { drop->getScriptFileObject(-1); }), "ASSERT: _files.validIndex(index)");
}

TEST_F(DropFilesTest, ANameIsReadAnewAtEveryRequest)
{
    adt::SharedPtr<tools::ScriptDropFiles> drop(new tools::ScriptDropFiles());
    const std::string path = dir.write("report.txt", "first");
    drop->addFile(path.c_str());
    give(drop.get());
    EXPECT_EQ(run("var e = drop[0]; text(e.content)"), "first");
    dir.write("report.txt", "second version");
    EXPECT_EQ(run("text(e.content)"), "second version");
    EXPECT_EQ(run("e.content === e.content"), "Нет") << "a new binary object at each read";
}

TEST_F(DropFilesTest, DroppedBytesNeverTouchTheDisk)
{
    const std::string path = dir.write("same.txt", "on disk");
    adt::SharedPtr<tools::ScriptDropFiles> drop(new tools::ScriptDropFiles());
    adt::MemoryBuffer bytes;
    bytes.Assign("dropped", 7);
    drop->addFile(path.c_str(), bytes);
    give(drop.get());
    vuro_test::LogCapture log;
    EXPECT_EQ(run("text(drop[0].content)"), "dropped");
    std::remove(path.c_str());
    EXPECT_EQ(run("text(drop[0].content)"), "dropped");
    EXPECT_EQ(log.count(), 0u) << log.text();
}

TEST_F(DropFilesTest, AFileThatCannotBeReadGivesNoBytesAndOneErrorLinePerRead)
{
    adt::SharedPtr<tools::ScriptDropFiles> drop(new tools::ScriptDropFiles());
    const std::string gone = dir.file("gone.txt");
    drop->addFile(gone.c_str());
    drop->addFile(dir.path().c_str());
    give(drop.get());
    vuro_test::LogCapture log;
    EXPECT_EQ(run("[drop[0].content.size, drop[0].content.size, drop[1].content.size].join()"), "0,0,0");
    // The text begins with a Cyrillic о.
    const std::string prefix = "\xD0\xBEnDropFiles: ошибка доступа к файлу ";
    ASSERT_EQ(log.count(), 3u) << log.text();
    EXPECT_EQ(log.lines()[0].level, adt::LogError);
    EXPECT_EQ(log.lines()[0].text, prefix + gone);
    EXPECT_EQ(log.lines()[1].text, prefix + gone);
    EXPECT_EQ(log.lines()[2].text, prefix + dir.path());
}

TEST_F(DropFilesTest, AScriptValueKeepsTheDropAfterTheControlLetsGo)
{
    adt::SharedPtr<tools::ScriptDropFiles> drop(new tools::ScriptDropFiles());
    drop->addFile(dir.write("kept.txt", "kept").c_str());
    give(drop.get());
    // The next drop replaces this one in the control.
    drop = adt::SharedPtr<tools::ScriptDropFiles>();
    collect();
    EXPECT_EQ(run("drop.fileCount + ' ' + text(drop[0].content)"), "1 kept");
    EXPECT_EQ(run("var entry = drop[0]; drop = undefined; 'let go'"), "let go");
    collect();
}

} // namespace
