#include "thinclient/core/async_error_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "support/log_capture.h"
#include "thinclient/core/deferred_test_support.h"
#include "thinclient/core/script_services.h"

using adt::LongString;
using adt::StringBuffer;
using core::globalAsyncErrors;
using core_test::Dialog;

namespace {

using Dialogs = std::vector<Dialog>;

class AsyncErrorQueueTest : public core_test::DeferredQueuesTest {};

StringBuffer buffer(const char* text)
{
    StringBuffer b;
    b.Append(text);
    return b;
}

ScriptError scriptError(const char* text, const char* detail)
{
    ScriptError error;
    error.text = text;
    error.detail = detail;
    return error;
}

struct TextCase {
    const char* name;
    std::function<void()> add;
    Dialogs queued;
};

TEST_F(AsyncErrorQueueTest, TextsAreQueuedUnlessBothAreEmpty)
{
    const TextCase cases[] = {
        {"text", [] { globalAsyncErrors.add(LongString("t")); }, {{"t", ""}}},
        {"buffer", [] { globalAsyncErrors.add(buffer("t")); }, {{"t", ""}}},
        {"text and details", [] { globalAsyncErrors.add(LongString("t"), LongString("d")); }, {{"t", "d"}}},
        {"text and buffer", [] { globalAsyncErrors.add(LongString("t"), buffer("d")); }, {{"t", "d"}}},
        {"buffers", [] { globalAsyncErrors.add(buffer("t"), buffer("d")); }, {{"t", "d"}}},
        {"script error", [] { globalAsyncErrors.add(scriptError("s", "sd")); }, {{"s", "sd"}}},
        {"prefixed script error",
         [] { globalAsyncErrors.add(LongString("pre: "), scriptError("s", "sd")); },
         {{"pre: s", "sd"}}},
        {"empty text", [] { globalAsyncErrors.add(LongString()); }, {}},
        {"empty buffer", [] { globalAsyncErrors.add(StringBuffer()); }, {}},
        {"both empty", [] { globalAsyncErrors.add(LongString(), LongString()); }, {}},
        {"both empty buffers", [] { globalAsyncErrors.add(StringBuffer(), StringBuffer()); }, {}},
        {"empty script error", [] { globalAsyncErrors.add(scriptError("", "")); }, {}},
        {"details only", [] { globalAsyncErrors.add(LongString(), LongString("d")); }, {{"", "d"}}},
        {"details buffer only", [] { globalAsyncErrors.add(LongString(), buffer("d")); }, {{"", "d"}}},
        {"prefix only", [] { globalAsyncErrors.add(LongString("pre"), scriptError("", "")); }, {{"pre", ""}}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        vuro_test::LogCapture log;
        c.add();
        EXPECT_EQ(shownByIdle(), c.queued);
        EXPECT_EQ(log.count(), 0u) << log.text();
    }
}

TEST_F(AsyncErrorQueueTest, StandardExceptionGivesItsMessage)
{
    vuro_test::LogCapture log;
    globalAsyncErrors.add(std::runtime_error("went wrong"));
    globalAsyncErrors.add(LongString("while saving: "), std::runtime_error("went wrong"));
    EXPECT_EQ(shownByIdle(), (Dialogs{{"went wrong", ""}, {"while saving: went wrong", ""}}));
    ASSERT_EQ(log.count(), 2u);
    EXPECT_EQ(log.lines()[0].level, adt::LogError);
    EXPECT_EQ(log.lines()[0].text, "went wrong");
    EXPECT_EQ(log.lines()[1].text, "while saving: went wrong");
}

TEST_F(AsyncErrorQueueTest, OutOfMemoryGetsItsOwnText)
{
    vuro_test::LogCapture log;
    globalAsyncErrors.add(std::bad_alloc());
    globalAsyncErrors.add(LongString("pre: "), std::bad_alloc());
    // A standard bad_alloc records no call stack, so the details stay empty.
    EXPECT_EQ(shownByIdle(), (Dialogs{{"Недостаточно памяти для выполнения операции", ""},
                                      {"pre: Недостаточно памяти для выполнения операции", ""}}));
    // The log keeps the exception's own message.
    EXPECT_TRUE(log.contains(adt::LogError, std::bad_alloc().what()));
}

TEST_F(AsyncErrorQueueTest, OwnExceptionBringsItsCallStack)
{
    vuro_test::LogCapture log;
    globalAsyncErrors.add(adt::Exception("boom"));
    globalAsyncErrors.add(LongString("pre: "), adt::Exception("boom"));
    Dialogs shown = shownByIdle();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "boom");
    EXPECT_EQ(shown[1].text, "pre: boom");
    for (const Dialog& d : shown) {
        EXPECT_EQ(d.details.rfind("Callstack:\n\tat ", 0), 0u) << d.details;
        EXPECT_NE(d.details.find("OwnExceptionBringsItsCallStack"), std::string::npos) << d.details;
    }
    ASSERT_EQ(log.count(), 2u);
    EXPECT_EQ(log.lines()[0].text, "boom\n" + shown[0].details);
    EXPECT_EQ(log.lines()[1].text, "pre: boom\n" + shown[1].details);
}

TEST_F(AsyncErrorQueueTest, DetailedExceptionDetailsJoinExtraTextDetailingAndStack)
{
    struct Case {
        const char* extra;
        const char* detailing;
        const char* detailsStart;
    };
    const Case cases[] = {
        {"x", "d", "x\nd\nCallstack:\n\tat "},
        {"", "d", "d\nCallstack:\n\tat "},
        // The delimiter follows whatever text precedes it, so an empty
        // detailing leaves an empty line.
        {"x", "", "x\n\nCallstack:\n\tat "},
        {"", "", "Callstack:\n\tat "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detailsStart);
        vuro_test::LogCapture log;
        adt::DetailedException e("text", c.extra, c.detailing);
        globalAsyncErrors.add(e);
        globalAsyncErrors.add(LongString("pre: "), e);
        Dialogs shown = shownByIdle();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, "text");
        EXPECT_EQ(shown[1].text, "pre: text");
        EXPECT_EQ(shown[0].details.rfind(c.detailsStart, 0), 0u) << shown[0].details;
        EXPECT_EQ(shown[1].details, shown[0].details);
        ASSERT_EQ(log.count(), 2u);
        EXPECT_EQ(log.lines()[0].text, "text\n" + shown[0].details);
        EXPECT_EQ(log.lines()[1].text, "pre: text\n" + shown[0].details);
    }
}

TEST_F(AsyncErrorQueueTest, IdleShowsEveryErrorOnceInOrder)
{
    globalAsyncErrors.add(LongString("first"), LongString("1"));
    globalAsyncErrors.add(LongString("second"));
    globalAsyncErrors.add(LongString("silent"));
    EXPECT_EQ(shownByIdle(), (Dialogs{{"first", "1"}, {"second", ""}, {"silent", ""}}));
    EXPECT_EQ(exitCodes(), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(shownByIdle().empty());
    EXPECT_EQ(exitCodes().size(), 3u);
}

TEST_F(AsyncErrorQueueTest, LastErrorDecidesTheExitCode)
{
    globalAsyncErrors.add(LongString("Ошибка"));
    globalAsyncErrors.add(LongString("Узел не найден"));
    EXPECT_EQ(shownByIdle().size(), 2u);
    EXPECT_EQ(exitCodes(), (std::vector<int>{1, 11}));

    exitCodes().clear();
    globalAsyncErrors.add(LongString("Узел не найден"));
    globalAsyncErrors.add(LongString("Ошибка"));
    EXPECT_EQ(shownByIdle().size(), 2u);
    EXPECT_EQ(exitCodes(), (std::vector<int>{11, 1}));
}

TEST_F(AsyncErrorQueueTest, ExitCodeRuleWantsTheExactText)
{
    struct Case {
        const char* text;
        const char* details;
        int code;
    };
    const Case cases[] = {
        {"Узел не найден", "", 11},
        {"Узел не найден", "with details", 11},
        {"Узел не найден.", "", 1},
        {"узел не найден", "", 1},
        {" Узел не найден", "", 1},
        {"", "Узел не найден", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        exitCodes().clear();
        core::AsyncErrorQueue::setApplicationErrorCode(LongString(c.text), LongString(c.details));
        EXPECT_EQ(exitCodes(), (std::vector<int>{c.code}));
    }
    static const char withZero[] = "Узел не найден\0x";
    exitCodes().clear();
    core::AsyncErrorQueue::setApplicationErrorCode(LongString(withZero, int(sizeof(withZero) - 1)), LongString());
    EXPECT_EQ(exitCodes(), (std::vector<int>{1})) << "a zero byte does not end the compared text";
}

TEST_F(AsyncErrorQueueTest, ErrorAddedWhileADialogIsOpenWaitsForTheNextFrame)
{
    globalAsyncErrors.add(LongString("first"));
    onDialog() = [] {
        onDialog() = nullptr;
        globalAsyncErrors.add(LongString("from the dialog"));
    };
    EXPECT_EQ(shownByIdle(), (Dialogs{{"first", ""}}));
    EXPECT_EQ(shownByIdle(), (Dialogs{{"from the dialog", ""}}));
}

TEST_F(AsyncErrorQueueTest, DialogThatThrowsLeavesTheRestQueued)
{
    globalAsyncErrors.add(LongString("first"));
    globalAsyncErrors.add(LongString("second"));
    globalAsyncErrors.add(LongString("third"));
    onDialog() = [] {
        onDialog() = nullptr;
        globalAsyncErrors.add(LongString("added meanwhile"));
        throw std::runtime_error("dialog failed");
    };
    EXPECT_THROW(globalAsyncErrors.idle(), std::runtime_error);
    EXPECT_EQ(shownByIdle(), (Dialogs{{"second", ""}, {"third", ""}, {"added meanwhile", ""}}));
}

TEST_F(AsyncErrorQueueTest, ResetDropsQueuedErrors)
{
    globalAsyncErrors.add(LongString("t"));
    globalAsyncErrors.resetForTests();
    EXPECT_TRUE(shownByIdle().empty());
    EXPECT_TRUE(exitCodes().empty());
}

TEST(ErrorDialogService, DefaultLogsTheErrorUnlessSilent)
{
    vuro_test::LogCapture log;
    gui::error_dialog("text", "details", false);
    gui::error_dialog("only text", "", false);
    gui::error_dialog("silent", "details", false);
    gui::error_dialog(nullptr, nullptr, false);
    ASSERT_EQ(log.count(), 3u) << log.text();
    EXPECT_EQ(log.lines()[0].level, adt::LogError);
    EXPECT_EQ(log.lines()[0].text, "text\ndetails");
    EXPECT_EQ(log.lines()[1].text, "only text");
    EXPECT_EQ(log.lines()[2].text, "");
}

void countDialog(const char*, const char*, bool);
int dialogCount = 0;
void countDialog(const char*, const char*, bool)
{
    ++dialogCount;
}

TEST(ErrorDialogService, InstalledHandlerReplacesTheDefaultUntilRemoved)
{
    vuro_test::LogCapture log;
    dialogCount = 0;
    const core::DialogServices counting{.errorDialog = countDialog};
    const core::DialogServices* previous = core::installDialogServices(&counting);
    gui::error_dialog("text", "", false);
    EXPECT_EQ(core::installDialogServices(nullptr), &counting);
    gui::error_dialog("text", "", false);
    EXPECT_EQ(dialogCount, 1);
    EXPECT_EQ(log.count(), 1u);
    core::installDialogServices(previous);
}

ExitCodes lastCode = ExitCodes(-1);
void keepCode(ExitCodes code)
{
    lastCode = code;
}

TEST(ShellService, ExitCodeGoesToTheInstalledHandler)
{
    const core::ShellServices keeping{.setApplicationExitCode = keepCode};
    const core::ShellServices* previous = core::installShellServices(&keeping);
    setApplicationExitCode(ExitCodes(11));
    EXPECT_EQ(int(lastCode), 11);
    EXPECT_EQ(core::installShellServices(nullptr), &keeping);
    // Without a shell there is no batch run: the default takes the code and does nothing.
    setApplicationExitCode(ExitCodes(1));
    EXPECT_EQ(int(lastCode), 11);
    core::installShellServices(previous);
}

} // namespace
