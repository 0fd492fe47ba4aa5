// The file path field: the extension check, red edges and tooltips while a
// path names no acceptable file, and the dialog's chosen, cancelled and
// failed answers through a table that answers from the test's own folder.
#include "thinclient/gui/widgets/gui_input_file_selection.h"

#include <gtest/gtest.h>

#include <string>

#include "input_test_support.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/file_dialog_services.h"

namespace {

using gui::InputFileSelection;

// What the dialog answers next, and what it was asked.
struct DialogScript {
    int answer = 2;
    std::string path;
    std::string askedFilters;
    std::string askedStart;
    int calls = 0;
};
DialogScript* script = nullptr;

int scriptedOpen(const char* filters, const char* start, const char*, const char* const*, int, adt::LongString& out,
                 int&)
{
    ++script->calls;
    script->askedFilters = filters ? filters : "";
    script->askedStart = start ? start : "";
    if (script->answer == 1)
        out = adt::LongString(script->path.c_str());
    return script->answer;
}
const char* scriptedError()
{
    return "portal gone";
}

class InputFileSelectionTest : public fltk_test::InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        script = &dialog;
        table.openDialog = scriptedOpen;
        table.lastError = scriptedError;
        core::installFileDialogServices(&table);
    }
    void TearDown() override
    {
        script = nullptr;
        InputTest::TearDown();
    }
    // The user types the whole path.
    void typePath(InputFileSelection& s, const std::string& path)
    {
        s.inputGroup.input.position(0, s.inputGroup.input.size());
        s.inputGroup.input.replace(0, s.inputGroup.input.size(), path.c_str(), int(path.size()));
    }

    vuro_test::TempDir dir;
    DialogScript dialog;
    core::FileDialogServices table;
};

TEST_F(InputFileSelectionTest, ExtensionMustBeOneOfTheFilters)
{
    struct Row {
        const char* path;
        bool accepted;
    } rows[] = {
        {"/tmp/a.xls", true}, {"/tmp/a.XLS", false}, {"/tmp/a.xlsx", true},
        {"/tmp/a", false},    {"a.b.xls", true},     {"/tmp/a.xl", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(InputFileSelection::checkPathWidthFilters(adt::LongString(r.path), adt::LongString("xls,xlsx")),
                  r.accepted)
            << r.path;
}

TEST_F(InputFileSelectionTest, EveryChangeIsCheckedAndReported)
{
    const std::string good = dir.write("a.xls", "x");
    const std::string upper = dir.write("a.XLS", "x");
    InputFileSelection s;
    s.filters = adt::LongString("xls,xlsx");
    int reports = 0;
    s.callback = [](InputFileSelection*, void* d) { ++*static_cast<int*>(d); };
    s.userData = &reports;

    typePath(s, dir.file("missing.xls"));
    EXPECT_FALSE(s.valid);
    ASSERT_TRUE(s.inputGroup.input.style);
    EXPECT_EQ(s.inputGroup.input.style->edgeColor, 88u);
    EXPECT_EQ(s.inputGroup.input.style->focusEdgeColor, 88u);
    EXPECT_TRUE(s.inputGroup.input.showPlaceholder);
    EXPECT_STREQ(s.inputGroup.tooltip(), "Данный файл не существует");

    typePath(s, upper);
    EXPECT_FALSE(s.valid);
    EXPECT_STREQ(s.inputGroup.tooltip(), "Неправильный фармат файла");

    typePath(s, good);
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.inputGroup.input.style->edgeColor, 0xCBCBCB00u);
    EXPECT_EQ(s.inputGroup.input.style->focusEdgeColor, 0x3484C400u);
    EXPECT_FALSE(s.inputGroup.input.showPlaceholder);
    EXPECT_EQ(s.inputGroup.Fl_Group::tooltip(), nullptr);
    EXPECT_EQ(reports, 3);

    // An empty path is no file, with or without filters.
    s.filters.Clear();
    typePath(s, "");
    EXPECT_FALSE(s.valid);
}

TEST_F(InputFileSelectionTest, DialogAnswers)
{
    const std::string chosen = dir.write("report.xlsx", "x");
    InputFileSelection s;
    s.filters = adt::LongString("xls,xlsx");
    int reports = 0;
    s.callback = [](InputFileSelection*, void* d) { ++*static_cast<int*>(d); };
    s.userData = &reports;

    dialog.answer = 2;
    InputFileSelection::selectFileCallback(&s.browseButton, &s);
    EXPECT_EQ(dialog.calls, 1);
    EXPECT_EQ(s.getPath().Length(), 0);
    EXPECT_EQ(reports, 0);

    dialog.answer = 1;
    dialog.path = chosen;
    InputFileSelection::selectFileCallback(&s.browseButton, &s);
    EXPECT_STREQ(s.getPath().c_str(), chosen.c_str());
    EXPECT_EQ(dialog.askedFilters, "xls,xlsx");
    EXPECT_EQ(dialog.askedStart, "");
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(reports, 1);

    // The dialog starts from the current file when it exists.
    dialog.answer = 3;
    vuro_test::LogCapture log;
    try {
        InputFileSelection::selectFileCallback(&s.browseButton, &s);
        ADD_FAILURE() << "no exception";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ(e.what(), "portal gone");
    }
    EXPECT_EQ(dialog.askedStart, chosen);
    EXPECT_TRUE(log.contains(adt::LogError, "portal gone"));
    EXPECT_STREQ(s.getPath().c_str(), chosen.c_str());
}

TEST_F(InputFileSelectionTest, LayoutAndDefaultDialog)
{
    InputFileSelection s;
    EXPECT_EQ(s.h(), 25);
    EXPECT_STREQ(s.browseButton.label(), "...");
    EXPECT_EQ(s.browseButton.w(), 40);
    // Without an installed dialog the answer is "cancelled".
    core::installFileDialogServices(nullptr);
    adt::LongString out;
    int filterIndex = 0;
    EXPECT_EQ(NFDOpenDialog("", "", nullptr, nullptr, 0, out, filterIndex, true), 2);
}

} // namespace
