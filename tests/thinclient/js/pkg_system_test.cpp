// The script package System: rounding and comparison, registration, GUIDs,
// ApplicationException, shellExecute's argument checks, and the dialog
// functions that park their script until the box is answered.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "support/fake_clock.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/js/pkg_system.h"
#include "thinclient/js/script_utils.h"

namespace {

struct Case {
    const char* code;
    const char* expected;
};

// The boxes the package asked for, as the dialogs would see them.
struct Box {
    std::string caption;
    std::string text;
    unsigned flags = 0;
    gui::Window* window = nullptr;
};
std::vector<Box> boxes;
std::vector<std::string> prompts;
std::vector<std::string> errors;
int destroyed = 0;

gui::Window* recordBox(const char* caption, const char* text, unsigned flags, bool modal)
{
    EXPECT_TRUE(modal);
    auto* w = new gui::Window(caption, 0);
    boxes.push_back({caption, text, flags, w});
    return w;
}

gui::Window* recordPrompt(const char* caption, const char* label, const char* value, bool modal, unsigned windowFlags,
                          uint8_t flags)
{
    EXPECT_TRUE(modal);
    EXPECT_EQ(windowFlags, 56u);
    EXPECT_EQ(flags, 0);
    prompts.push_back(std::string(caption) + "|" + label + "|" + value);
    auto* w = new gui::Window(caption, 0);
    boxes.push_back({caption, label, 0, w});
    return w;
}

void typedText(gui::Window*, adt::LongString& out)
{
    out = "набрано";
}

void destroy(gui::Window* w)
{
    ++destroyed;
    delete w;
}

adt::LongString formCaption(ScriptableObject*)
{
    return "Форма заказа";
}

void recordError(const char* text, const char* detail, bool)
{
    errors.push_back(std::string(text) + "|" + detail);
}

const SystemPackageServices dialogs{.createMessageBox = recordBox,
                                    .createPrompt = recordPrompt,
                                    .getPromptBuffer = typedText,
                                    .destroyWindow = destroy,
                                    .formCaption = formCaption};
const core::DialogServices errorBoxes{.errorDialog = recordError};

// Any native object will do as the context's root.
class Root : public ScriptableObject {
public:
    void initScriptClass(duk_context*) override {}
};

class PkgSystemTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        boxes.clear();
        prompts.clear();
        errors.clear();
        destroyed = 0;
        previousErrors = core::installDialogServices(&errorBoxes);
        initPkgSystem(ctx, nullptr, &root, false);
    }
    void TearDown() override
    {
        installSystemPackageServices(nullptr);
        core::installDialogServices(previousErrors);
        // The heap's own thread runs its finalizers at the end.
        duk_make_current_thread(ctx, ctx);
        JsTest::TearDown();
    }

    void check(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(run(c.code), c.expected) << c.code;
    }

    // Starts the script text as an event on the thread; true while it waits.
    // The thread is made the heap's current one first, as the script
    // framework does before it runs or resumes a thread.
    bool start(duk_context* thread, DukThreadStateInternal& saved, const char* code)
    {
        duk_make_current_thread(thread, thread);
        duk_save_state(thread, &saved);
        const std::string source = std::string("function () {") + code + "}";
        duk_push_string(thread, source.c_str());
        duk_push_string(thread, "event");
        duk_compile(thread, DUK_COMPILE_FUNCTION);
        rc = duk_pcall(thread, 0);
        return rc == 0 && duk_has_async_job(thread);
    }
    // Resumes the waiting event once; true while it still waits.
    bool resume(duk_context* thread, DukThreadStateInternal& saved)
    {
        duk_make_current_thread(thread, thread);
        rc = duk_resume_async_job(thread, &saved);
        return rc == 0 && duk_has_async_job(thread);
    }
    std::string result(duk_context* thread)
    {
        std::string out;
        if (rc != 0) {
            ScriptExceptionInfo info;
            dukGetScriptException(thread, info);
            out = std::string("error: ") + info.text.c_str();
        } else {
            out = duk_is_undefined(thread, -1) ? "undefined" : duk_safe_to_string(thread, -1);
        }
        duk_pop(thread);
        return out;
    }

    // Runs the body as an event: the box it opens is answered with r.
    std::string answered(const char* body, int r)
    {
        DukThreadStateInternal saved;
        if (!start(ctx, saved, body))
            return "no wait: " + result(ctx);
        EXPECT_TRUE(resume(ctx, saved)) << "unanswered box keeps the script waiting";
        if (boxes.empty())
            return "no box";
        boxes.back().window->modalResult(r);
        EXPECT_FALSE(resume(ctx, saved));
        return result(ctx);
    }

    Root root;
    int rc = 0;
    const core::DialogServices* previousErrors = nullptr;
};

TEST_F(PkgSystemTest, RoundingAndComparison)
{
    check({
        {"roundTo(2.5, 0)", "2"},          {"roundTo(3.5, 0)", "4"},
        {"roundTo(-2.5, 0)", "-2"},        {"roundTo(2.500004, 0)", "2"},
        {"roundTo(2.50002, 0)", "3"},      {"roundTo(0.125, -2)", "0.12"},
        {"roundTo(12345, 2)", "12300"},    {"String(roundTo(undefined, 0))", "NaN"},
        {"roundTo(null, 0)", "0"},         {"roundTo(2.5)", "2"},
        {"String(roundTo(1/0, 2))", "Infinity"},
        {"System.RoundTo(1.2345, -3)", "1.234"},
        {"simpleRoundTo(2.5, 0)", "3"},    {"simpleRoundTo(-2.5, 0)", "-3"},
        {"simpleRoundTo(2.4999999, 0)", "3"}, {"simpleRoundTo(1.234, -2)", "1.23"},
        {"simpleRoundTo(2.49, 0)", "2"},
        {"int(-2.7)", "-2"},               {"int(1e20)", "100000000000000000000"},
        {"String(1 / int(-0.5))", "-Infinity"},    {"int(2.9)", "2"},
        {"compareNumbers(5, 5)", "0"},     {"compareNumbers(5, 3)", "1"},
        {"compareNumbers(3, 5)", "-1"},    {"compareNumbers(1, 1.05, 0.1)", "0"},
        {"compareNumbers(NaN, 1)", "0"},   {"compareNumbers(2)", "1"},
        {"compareNumbers()", "0"},         {"compareNumbers('5', 3)", "0"},
        {"String(isNumberZero(0))", "true"}, {"String(isNumberZero(0.001, 0.01))", "true"},
        {"String(isNumberZero(0.1, 0.01))", "false"}, {"String(isNumberZero())", "false"},
        {"String(isNumberEquals(1))", "false"}, {"String(isNumberEquals(0))", "true"},
        {"String(isNumberEquals('5', 5))", "false"}, {"String(isNumberEquals(1, 1.05, 0.1))", "true"},
        {"String(isNumberEquals(1, 2, NaN))", "false"},
    });
}

TEST_F(PkgSystemTest, RegistrationInBothModes)
{
    check({
        {"MB_ICONVOVIRUATION + ',' + System.MB_HELP + ',' + IDRETRY", "64,16384,4"},
        {"System.MB_DEFBUTTON4 + MB_YESNOCANCEL", "771"},
        {"typeof System.messagebox + typeof System.MessageBox + typeof CreateGuid", "functionfunctionfunction"},
        {"System.screenWidth + ',' + System.ScreenHeight + ',' + screenPixelsPerInch", "0,0,0"},
        {"__rootGlobalObj !== null && typeof __rootGlobalObj", "object"},
        {"System.collectGarbage()", ""},
    });
    duk_context* reduced = dukCreateHeap();
    initPkgSystem(reduced, nullptr, nullptr, true);
    ASSERT_EQ(duk_peval_string(reduced,
                               "[typeof System.alert, typeof alert, typeof System.compareNumbers, typeof getTickCount,"
                               " typeof sleep, System.IDNO].join()"),
              0);
    EXPECT_STREQ(duk_get_string(reduced, -1), "undefined,function,function,undefined,undefined,7");
    duk_destroy_heap(reduced);
}

TEST_F(PkgSystemTest, GuidsAndTicks)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string g = run("createGuid()");
        ASSERT_EQ(g.size(), 36u) << g;
        for (size_t k = 0; k < g.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(g[k], '-') << g;
            else
                EXPECT_NE(std::string("0123456789ABCDEF").find(g[k]), std::string::npos) << g;
        }
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(run("var t = getTickCount(); t >= 0 && t < 4294967296 && t === Math.floor(t)"), "Да");
}

TEST_F(PkgSystemTest, ApplicationException)
{
    check({
        {"ApplicationException('Bad value').toString()", "ApplicationException('Bad value')"},
        {"String(new ApplicationException('Bad value', 0, 'see log'))", "ApplicationException('Bad value', 0, 'see log')"},
        {"String(ApplicationException('Bad', MB_ICONWARNING))", "ApplicationException('Bad', 1)"},
        {"var e = ApplicationException('t', MB_ICONERROR, 'd');"
         "[e.exceptionText, e.ExceptionDetail, e.exceptionIcon].join()", "t,d,3"},
        {"[ApplicationException('', 32).exceptionIcon, ApplicationException('', 64).exceptionIcon,"
         " ApplicationException('', 17).exceptionIcon].join()", "2,4,0"},
        {"try { throw new ApplicationException('Нет прав', MB_ICONWARNING, 'подробно'); }"
         " catch (x) { x.exceptionText + '/' + x.exceptionIcon + '/' + x.exceptionDetail }", "Нет прав/1/подробно"},
        {"typeof ApplicationException()", "undefined"},
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Arguments expexted|");
}

TEST_F(PkgSystemTest, ShellExecuteRefusesBadArguments)
{
    check({
        {"shellExecute('/tmp/x', 'open', 'more')",
         "error: native_shellExecute: You only can pass no more than 2 and at least 1 parameters: the path or/and the verb"},
        {"shellExecute(5)", "error: native_shellExecute: The first parameter must be a path"},
        {"shellExecute()", "error: native_shellExecute: The first parameter must be a path"},
        {"shellExecute('/tmp/x', 1)", "error: native_shellExecute: The second parameter must be a verb"},
    });
}

TEST_F(PkgSystemTest, MessageBoxAnswersFromTheModalResult)
{
    installSystemPackageServices(&dialogs);
    struct Row {
        const char* call;
        int r;
        const char* answer;
    } rows[] = {
        {"return messageBox('t', '', MB_OK + MB_HELP);", 1, "9"},
        {"return messageBox('t', '', MB_OK + MB_HELP);", 7, "1"},
        {"return messageBox('t', 'c', MB_YESNO);", 2, "0"},
        {"return messageBox('t', 'c', MB_YESNO);", 1, "6"},
        {"return messageBox('t', 'c', MB_YESNO);", 7, "7"},
        {"return messageBox('t', 'c', MB_YESNOCANCEL);", 1, "6"},
        {"return messageBox('t', 'c', MB_YESNOCANCEL);", 2, "2"},
        {"return messageBox('t', 'c', MB_OKCANCEL);", 1, "1"},
        {"return messageBox('t', 'c', MB_OKCANCEL);", 2, "2"},
        {"return messageBox('t', 'c', MB_OK);", 2, "0"},
        {"return System.messagebox('t', 'c', MB_OK);", 5, "0"},
        {"return confirm('Удалить?');", 1, "true"},
        {"return confirm('Удалить?');", 7, "false"},
        {"return alert(1, true, 'x');", 1, "undefined"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(answered(row.call, row.r), row.answer) << row.call << " r=" << row.r;
    EXPECT_EQ(destroyed, static_cast<int>(std::size(rows)));
    // Captions: the given one, else the form's; texts and flags as asked.
    EXPECT_EQ(boxes[0].caption, "Форма заказа");
    EXPECT_EQ(boxes[0].flags, 16384u);
    EXPECT_EQ(boxes[2].caption, "c");
    EXPECT_EQ(boxes[11].text, "Удалить?");
    EXPECT_EQ(boxes[11].flags, 292u);
    EXPECT_EQ(boxes[13].text, "1 true x");
    EXPECT_EQ(boxes[13].flags, 64u);
    // Each box left a label in the request trace: its kind, its text, then
    // the script's call stack.
    std::vector<std::string> labels;
    for (core::RequestInspectingItem* item = core::requestInspector.ready.Tail(); item;
         item = core::requestInspector.ready.Prev(item))
        labels.push_back(item->note.c_str());
    ASSERT_EQ(labels.size(), std::size(rows));
    EXPECT_EQ(labels[0].rfind("[MESSAGEBOX]t", 0), 0u) << labels[0];
    EXPECT_EQ(labels[10].rfind("[MESSAGEBOX]t", 0), 0u) << labels[10];
    EXPECT_EQ(labels[11].rfind("[CONFIRM]Удалить?", 0), 0u) << labels[11];
    EXPECT_EQ(labels[13].rfind("[ALERT]1 true x", 0), 0u) << labels[13];
    EXPECT_NE(labels[13].find("event"), std::string::npos) << "the call stack names the script: " << labels[13];
}

TEST_F(PkgSystemTest, PromptGivesTheTypedTextOnOk)
{
    installSystemPackageServices(&dialogs);
    EXPECT_EQ(answered("return prompt('Имя', 'Иван');", 1), "набрано");
    EXPECT_EQ(answered("return prompt('Имя', 'Иван', '');", 2), "");
    EXPECT_EQ(answered("return prompt();", 1), "набрано");
    EXPECT_EQ(prompts, (std::vector<std::string>{"Форма заказа|Имя|Иван", "|Имя|Иван", "Форма заказа||"}));
}

TEST_F(PkgSystemTest, WithoutDialogsEveryQuestionCountsAsClosed)
{
    DukThreadStateInternal saved;
    EXPECT_FALSE(start(ctx, saved, "return [messageBox('a', 'b', MB_YESNOCANCEL), confirm('c'), prompt('d', 'e')].join()"));
    EXPECT_EQ(result(ctx), "2,false,");
}

TEST_F(PkgSystemTest, ABoxBelongsToTheThreadThatOpenedIt)
{
    installSystemPackageServices(&dialogs);
    duk_push_thread(ctx);
    duk_context* other = duk_get_context(ctx, -1);
    DukThreadStateInternal savedA;
    DukThreadStateInternal savedB;
    ASSERT_TRUE(start(ctx, savedA, "return confirm('первый');"));
    ASSERT_TRUE(start(other, savedB, "return confirm('второй');"));
    ASSERT_EQ(boxes.size(), 1u) << "the second script waits for the slot";
    boxes[0].window->modalResult(1);
    // The second script is resumed first: the answer is not its own.
    EXPECT_TRUE(resume(other, savedB));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(resume(ctx, savedA));
    EXPECT_EQ(result(ctx), "true");
    // Now the slot is free: the second script opens its own box.
    EXPECT_TRUE(resume(other, savedB));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "второй");
    boxes[1].window->modalResult(7);
    EXPECT_FALSE(resume(other, savedB));
    EXPECT_EQ(result(other), "false");
    duk_pop(ctx);
}

TEST_F(PkgSystemTest, SleepWaitsOnTheClockPerThread)
{
    vuro_test::FakeClock clock;
    DukThreadStateInternal savedA;
    DukThreadStateInternal savedB;
    // Without an argument the pause is 0: one park, then on.
    ASSERT_TRUE(start(ctx, savedA, "sleep(); return 'c';"));
    EXPECT_FALSE(resume(ctx, savedA));
    EXPECT_EQ(result(ctx), "c");

    duk_push_thread(ctx);
    duk_context* other = duk_get_context(ctx, -1);
    ASSERT_TRUE(start(ctx, savedA, "sleep(100); return 'a';"));
    clock.setMillis(clock.millis() + 60);
    ASSERT_TRUE(start(other, savedB, "System.sleep(50); return 'b';"));
    clock.setMillis(clock.millis() + 40);
    EXPECT_TRUE(resume(other, savedB)) << "its own 50 ms started later";
    EXPECT_FALSE(resume(ctx, savedA));
    EXPECT_EQ(result(ctx), "a");
    clock.setMillis(clock.millis() + 10);
    EXPECT_FALSE(resume(other, savedB));
    EXPECT_EQ(result(other), "b");
    duk_pop(ctx);
}

TEST(PkgSystemNative, SharedRoundToHalvesAwayFromZero)
{
    EXPECT_DOUBLE_EQ(sharedRoundTo(2.5, 0, false), 3);
    EXPECT_DOUBLE_EQ(sharedRoundTo(-2.5, 0, false), -3);
    EXPECT_DOUBLE_EQ(sharedRoundTo(1.2345, -2, false), 1.23);
    EXPECT_DOUBLE_EQ(sharedRoundTo(123456, 4, false), 120000);
    EXPECT_DOUBLE_EQ(sharedRoundTo(1e300, -2, false), 1e300) << "beyond the 64-bit step: unchanged";
}

TEST(PkgSystemNative, NoContextFailsTheAssertion)
{
    EXPECT_EQ(vuro_test::assertText([] { initPkgSystem(nullptr, nullptr, nullptr, false); }), "ASSERT: ctx != nullptr");
}

} // namespace
