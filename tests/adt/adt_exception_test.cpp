#include "adt/adt_exception.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace adt {

// Lets the tests lay out frames by hand, to print stacks of a chosen shape.
struct CallStackTestPeer {
    static void setFrames(CallStack& stack, const std::vector<void*>& frames)
    {
        stack._frames.clear();
        for (void* f : frames)
            stack._frames.pushBack(f);
    }
    static size_t frameCount(const CallStack& stack) { return stack._frames.count(); }
};

} // namespace adt

namespace {

using adt::CallStackTestPeer;

std::string dumpText(const adt::CallStack& stack, int skip, const char* prefix)
{
    adt::StringBuffer out;
    stack.dump(skip, out, prefix);
    return out.c_str();
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            return lines;
        start = nl + 1;
    }
}

// Symbol lookup must stay on this machine.
class CallStackTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("DEBUGINFOD_URLS"); }
};

// ---------------------------------------------------------------- assertion texts

struct HookCase {
    const char* expr;
    const char* file;
    int line;
    const char* function;
    const char* expected;
};

void PrintTo(const HookCase& c, std::ostream* os)
{
    *os << c.expected;
}

class AssertFailHookText : public ::testing::TestWithParam<HookCase> {};

TEST_P(AssertFailHookText, ThrowsExceptionWithMessage)
{
    const HookCase& c = GetParam();
    ::testing::internal::CaptureStderr();
    try {
        adt::assertFailHook(c.expr, c.file, c.line, c.function);
        ADD_FAILURE() << "no throw";
    } catch (const adt::DetailedException&) {
        ADD_FAILURE() << "a plain adt::Exception is expected";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ(c.expected, e.what());
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, log.find(std::string("ERR ") + c.expected + "\n")) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AssertFailHookText,
    ::testing::Values(
        HookCase{"x > 0", nullptr, 12, nullptr, "ASSERT: x > 0 at :12"},
        HookCase{"_ptr", "/home/dev/vuro/src/adt/adt_rc.h", 40, "T* adt::SharedPtr<T>::operator->()",
                 "ASSERT: _ptr in T* adt::SharedPtr<T>::operator->() at src/adt/adt_rc.h:40"},
        HookCase{"p", "../src/adt/adt_array", 7, nullptr, "ASSERT: p at src/adt/adt_array:7"},
        HookCase{"p", "C:\\work\\src\\adt\\adt_array.cpp", 1, "f", "ASSERT: p in f at src\\adt\\adt_array.cpp:1"},
        // The backslash form is looked for first, even when "/src/" comes earlier.
        HookCase{"p", "/a/src/b\\src\\c.cpp", 2, nullptr, "ASSERT: p at src\\c.cpp:2"},
        HookCase{"p", "lib/adt/adt_array.cpp", 3, nullptr, "ASSERT: p at lib/adt/adt_array.cpp:3"},
        HookCase{"p", "/x/srcs/a.cpp", 4, nullptr, "ASSERT: p at /x/srcs/a.cpp:4"},
        HookCase{"p", "", 0, "", "ASSERT: p in  at :0"},
        HookCase{"p", "src/a.cpp", -3, nullptr, "ASSERT: p at src/a.cpp:-3"}));

TEST(MustBeTrueFailHook, MessageEndsWithMustBeTrue)
{
    ::testing::internal::CaptureStderr();
    try {
        adt::mustBeTrueFailHook("count > 0", "/build/src/adt/a.cpp", 31, nullptr);
        ADD_FAILURE() << "no throw";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ("Expression count > 0 at src/adt/a.cpp:31 must be true, but it is not", e.what());
    }
    try {
        adt::mustBeTrueFailHook("ok", nullptr, 5, "void g()");
        ADD_FAILURE() << "no throw";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ("Expression ok in void g() at :5 must be true, but it is not", e.what());
    }
    ::testing::internal::GetCapturedStderr();
}

TEST(UnhandledSwitchValue, ThrowsDetailedExceptionWithValue)
{
    ::testing::internal::CaptureStderr();
    try {
        adt::unhandledSwitchValue(2.5, "/w/src/core/k.cpp", 9, "int g(int)");
        ADD_FAILURE() << "no throw";
    } catch (const adt::DetailedException& e) {
        EXPECT_STREQ("Unhandled value inside switch block in int g(int) at src/core/k.cpp:9", e.Text());
        EXPECT_STREQ("Value was 2.5", e.ExtraText());
        // The detailing is the stack text of the report: at least the test body's frame.
        std::string detailing = e.Detailing();
        EXPECT_FALSE(detailing.empty());
        EXPECT_EQ('\n', detailing[0]);
        EXPECT_EQ(std::string(e.Text()) + "\n" + e.ExtraText() + "\n" + detailing, e.what());
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, log.find("ERR Unhandled value inside switch block in int g(int) at src/core/k.cpp:9\n"));
}

TEST(UnhandledSwitchValue, ValueTextFollowsDoubleAppender)
{
    ::testing::internal::CaptureStderr();
    struct Case {
        double value;
        const char* extra;
    } cases[] = {{3, "Value was 3"}, {-1, "Value was -1"}, {0.1, "Value was 0.1"}, {1e21, "Value was 1e+21"}};
    for (const Case& c : cases) {
        try {
            adt::unhandledSwitchValue(c.value, nullptr, 1, nullptr);
            ADD_FAILURE() << "no throw";
        } catch (const adt::DetailedException& e) {
            EXPECT_STREQ(c.extra, e.ExtraText());
            EXPECT_STREQ("Unhandled value inside switch block at :1", e.Text());
        }
    }
    ::testing::internal::GetCapturedStderr();
}

// ---------------------------------------------------------------- the macros

int macroLine = 0;

[[gnu::noinline]] void failAssert(int value)
{
    macroLine = __LINE__ + 1;
    ADT_ASSERT(value > 10);
}

[[gnu::noinline]] void failAssertText(const char* p)
{
    macroLine = __LINE__ + 1;
    ADT_ASSERT_TEXT(p != nullptr, "str");
}

[[gnu::noinline]] void failMustBeTrue(int value)
{
    macroLine = __LINE__ + 1;
    ADT_MUST_BE_TRUE(value == 1);
}

[[gnu::noinline]] int failSwitch(int value)
{
    switch (value) {
    case 1:
        return 10;
    default:
        macroLine = __LINE__ + 1;
        ADT_UNHANDLED_SWITCH(value);
        return -1;
    }
}

std::string sourceAndLine()
{
    return std::string(" at ") + __FILE__ + ":" + std::to_string(macroLine);
}

TEST(AssertMacros, PassExpressionFunctionAndPosition)
{
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(failAssert(11));
    try {
        failAssert(3);
        ADD_FAILURE() << "no throw";
    } catch (const adt::Exception& e) {
        EXPECT_EQ("ASSERT: value > 10 in void {anonymous}::failAssert(int)" + sourceAndLine(), e.what());
    }
    try {
        failAssertText(nullptr);
        ADD_FAILURE() << "no throw";
    } catch (const adt::Exception& e) {
        EXPECT_EQ("ASSERT: str in void {anonymous}::failAssertText(const char*)" + sourceAndLine(), e.what());
    }
    try {
        failMustBeTrue(2);
        ADD_FAILURE() << "no throw";
    } catch (const adt::Exception& e) {
        EXPECT_EQ("Expression value == 1 in void {anonymous}::failMustBeTrue(int)" + sourceAndLine() +
                      " must be true, but it is not",
                  e.what());
    }
    EXPECT_EQ(10, failSwitch(1));
    try {
        failSwitch(7);
        ADD_FAILURE() << "no throw";
    } catch (const adt::DetailedException& e) {
        EXPECT_EQ("Unhandled value inside switch block in int {anonymous}::failSwitch(int)" + sourceAndLine(),
                  e.Text());
        EXPECT_STREQ("Value was 7", e.ExtraText());
    }
    ::testing::internal::GetCapturedStderr();
}

// The report's second log entry is the stack, starting at the function with the failed check.
TEST_F(CallStackTest, AssertionReportLogsStackFromFailingFunction)
{
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(failAssert(0), adt::Exception);
    std::string log = ::testing::internal::GetCapturedStderr();
    std::vector<std::string> lines = splitLines(log);
    ASSERT_GE(lines.size(), 3u) << log;
    EXPECT_EQ(0u, lines[0].find("ERR ASSERT: value > 10 in ")) << log;
    // No thread object on this thread: the entry is the stack alone, one frame a line.
    EXPECT_EQ("ERR ", lines[1]) << log;
    EXPECT_NE(std::string::npos, lines[2].find("failAssert(int)")) << log;
    EXPECT_NE(std::string::npos, lines[3].find("AssertionReportLogsStackFromFailingFunction")) << log;
}

// ---------------------------------------------------------------- no throw where throwing would terminate

bool checkedInDestructor = false;
int destructorValue = 0;

struct CheckingDestructor {
    ~CheckingDestructor()
    {
        ADT_ASSERT(destructorValue > 0);
        checkedInDestructor = true;
    }
};

TEST(AssertNoThrow, LogsOnlyWhileAnExceptionPropagates)
{
    checkedInDestructor = false;
    ::testing::internal::CaptureStderr();
    try {
        CheckingDestructor guard;
        throw std::runtime_error("first");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("first", e.what());
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(checkedInDestructor);
    EXPECT_EQ(0u, log.find("ERR ASSERT: destructorValue > 0 in ")) << log;
}

TEST(AssertNoThrow, LogsOnlyInsideNoThrowScope)
{
    ::testing::internal::CaptureStderr();
    {
        adt::NoThrowScope outer;
        {
            adt::NoThrowScope inner;
            EXPECT_FALSE(adt::NoThrowScope::assertMayThrow());
        }
        EXPECT_NO_THROW(adt::assertFailHook("a", nullptr, 1, nullptr));
        EXPECT_NO_THROW(adt::mustBeTrueFailHook("b", nullptr, 2, nullptr));
        EXPECT_NO_THROW(adt::unhandledSwitchValue(3, nullptr, 3, nullptr));
    }
    EXPECT_TRUE(adt::NoThrowScope::assertMayThrow());
    EXPECT_THROW(adt::assertFailHook("a", nullptr, 1, nullptr), adt::Exception);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("ERR ASSERT: a at :1\n"));
    EXPECT_NE(std::string::npos, log.find("ERR Expression b at :2 must be true, but it is not\n"));
    EXPECT_NE(std::string::npos, log.find("ERR Unhandled value inside switch block at :3\n"));
}

// ---------------------------------------------------------------- exception classes

TEST(Exception, KeepsMessage)
{
    EXPECT_STREQ("", adt::Exception(nullptr).what());
    EXPECT_STREQ("", adt::Exception("").what());
    EXPECT_STREQ("сообщение", adt::Exception("сообщение").what());
    EXPECT_EQ(0, adt::Exception("m").dumpSkips());
    adt::Exception original("copied");
    adt::Exception copy(original);
    EXPECT_STREQ("copied", copy.what());
}

TEST(Exception, FamilyAndThrowers)
{
    EXPECT_THROW(throw adt::IOException("io"), adt::Exception);
    try {
        throw adt::IOException("disk");
    } catch (const std::exception& e) {
        EXPECT_STREQ("disk", e.what());
    }
    EXPECT_THROW(adt::ThrowStorageError(), std::bad_alloc);
    try {
        adt::ThrowOutOfResourcesError();
        ADD_FAILURE() << "no throw";
    } catch (const adt::OutOfResourcesException& e) {
        EXPECT_STREQ("Out of system resources", e.what());
    }
    adt::InitExceptionCallstackSystem();
}

struct DetailedCase {
    const char* text;
    const char* extra;
    const char* detailing;
    const char* what;
};

void PrintTo(const DetailedCase& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

class DetailedExceptionWhat : public ::testing::TestWithParam<DetailedCase> {};

TEST_P(DetailedExceptionWhat, CombinesPresentTexts)
{
    const DetailedCase& c = GetParam();
    adt::DetailedException e(c.text, c.extra, c.detailing);
    EXPECT_STREQ(c.text ? c.text : "", e.Text());
    EXPECT_STREQ(c.extra ? c.extra : "", e.ExtraText());
    EXPECT_STREQ(c.detailing ? c.detailing : "", e.Detailing());
    const char* first = e.what();
    EXPECT_STREQ(c.what, first);
    // Built once and kept.
    EXPECT_EQ(first, e.what());
    const adt::Exception& base = e;
    EXPECT_STREQ(c.what, base.what());
}

INSTANTIATE_TEST_SUITE_P(Texts, DetailedExceptionWhat,
                         ::testing::Values(DetailedCase{"a", "b", "c", "a\nb\nc"},
                                           DetailedCase{"a", "", "c", "a\n\nc"},
                                           DetailedCase{"a", nullptr, "", "a\n\n"},
                                           DetailedCase{"", "", "c", "c"},
                                           DetailedCase{nullptr, nullptr, "c", "c"},
                                           DetailedCase{"", "b", "c", "b\nc"},
                                           DetailedCase{"", "b", "", "b\n"},
                                           DetailedCase{nullptr, nullptr, nullptr, ""}));

TEST(DetailedException, TwoTextConstructorHasNoExtraText)
{
    adt::DetailedException e("text", "detail");
    EXPECT_STREQ("", e.ExtraText());
    EXPECT_STREQ("detail", e.Detailing());
    EXPECT_STREQ("text\n\ndetail", e.what());
}

TEST(DetailedException, CopyKeepsTexts)
{
    adt::DetailedException e("t", "x", "d");
    adt::DetailedException copy(e);
    EXPECT_STREQ("t\nx\nd", copy.what());
    EXPECT_STREQ("t\nx\nd", e.what());
}

// ---------------------------------------------------------------- LastError

struct ErrnoCase {
    int error;
    const char* name;
    std::string expected;
};

TEST(LastError, MessageFromErrnoAndName)
{
    const ErrnoCase cases[] = {
        {2, "open", "open => Нет такого файла или каталога"},
        {5, "read(fd, buf, n)", "read(fd, buf, n) => Ошибка ввода/вывода"},
        {13, "open", std::string("open => ") + strerror(13)},
        {2, nullptr, "Нет такого файла или каталога"},
        {5, "", "Ошибка ввода/вывода"},
        {22, nullptr, strerror(22)},
    };
    for (const ErrnoCase& c : cases) {
        errno = c.error;
        adt::LastError fromErrno(c.name);
        EXPECT_EQ(c.expected, fromErrno.what());
        EXPECT_EQ(uint32_t(c.error), fromErrno.ErrorCode());

        adt::LastError fromNumber(uint32_t(c.error), c.name);
        EXPECT_EQ(c.expected, fromNumber.what());
        EXPECT_EQ(uint32_t(c.error), fromNumber.ErrorCode());

        EXPECT_EQ(c.expected, adt::lastError(uint32_t(c.error), c.name).c_str());
    }
}

TEST(LastError, FormatAppends)
{
    adt::StringBuffer out;
    out.Append("x: ");
    adt::LastError::Format(2, out);
    EXPECT_STREQ("x: Нет такого файла или каталога", out.c_str());

    adt::StringBuffer current;
    errno = 5;
    adt::LastError::FormatLastError(current);
    EXPECT_STREQ("Ошибка ввода/вывода", current.c_str());

    adt::StringBuffer other;
    adt::LastError::Format(1, other);
    EXPECT_STREQ(strerror(1), other.c_str());
}

TEST(LastError, IsAnExceptionWithStack)
{
    errno = 2;
    try {
        throw adt::LastError("stat");
    } catch (const adt::Exception& e) {
        EXPECT_STREQ("stat => Нет такого файла или каталога", e.what());
    }
}

// ---------------------------------------------------------------- call stacks

int symbolTargetLine = 0;

[[gnu::noinline]] int symbolTarget(int x)
{
    symbolTargetLine = __LINE__;
    return x * 3 + 1;
}

[[gnu::noinline]] adt::CallStack captureInHelper()
{
    adt::CallStack stack;
    asm volatile("" ::: "memory");
    return stack;
}

[[gnu::noinline]] void throwFromHelper()
{
    throw adt::Exception("helper failed");
}

TEST_F(CallStackTest, ShortStacksPrintNothing)
{
    void* unknown = reinterpret_cast<void*>(uintptr_t(0x1000)); // below every module
    for (size_t count = 0; count <= 3; ++count) {
        adt::CallStack stack(0u);
        CallStackTestPeer::setFrames(stack, std::vector<void*>(count, unknown));
        EXPECT_EQ("", dumpText(stack, 0, "\tat ")) << count;
    }
    adt::CallStack empty(0u);
    EXPECT_EQ(0u, CallStackTestPeer::frameCount(empty));
    EXPECT_EQ("", dumpText(empty, 0, "\tat "));
}

TEST_F(CallStackTest, FrameInNoModuleHasEmptyText)
{
    void* unknown = reinterpret_cast<void*>(uintptr_t(0x1000));
    adt::CallStack stack(0u);
    CallStackTestPeer::setFrames(stack, std::vector<void*>(4, unknown));
    EXPECT_EQ("\n\tat ", dumpText(stack, 0, "\tat "));
    EXPECT_EQ("\n", dumpText(stack, 0, nullptr));
    EXPECT_EQ("", dumpText(stack, 3, "\tat "));
}

TEST_F(CallStackTest, SymbolisedFrameNamesModuleFunctionAndLine)
{
    EXPECT_EQ(7, symbolTarget(2));
    void* local = reinterpret_cast<void*>(uintptr_t(0x1000));
    // An address inside symbolTarget's body, as a return address stepped back would be.
    void* inside = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(&symbolTarget) + 4);
    adt::CallStack stack(0u);
    CallStackTestPeer::setFrames(stack, {local, local, inside, local});
    std::string text = dumpText(stack, 0, "\tat ");
    EXPECT_EQ(0u, text.find("\n\tat adt_tests: (anonymous namespace)::symbolTarget(int) [")) << text;
    EXPECT_NE(std::string::npos, text.find("adt_exception_test.cpp : ")) << text;
    EXPECT_EQ(']', text.back()) << text;
    EXPECT_EQ(1u, splitLines(text).size() - 1) << text;
}

TEST_F(CallStackTest, CapturedStackStartsAtCapturingFunction)
{
    adt::CallStack stack = captureInHelper();
    // capture, constructor, helper, test body and the rest of the test runner.
    EXPECT_GT(CallStackTestPeer::frameCount(stack), 5u);
    std::string text = dumpText(stack, 0, "\tat ");
    std::vector<std::string> lines = splitLines(text);
    ASSERT_GE(lines.size(), 3u) << text;
    EXPECT_EQ("", lines[0]);
    EXPECT_EQ(0u, lines[1].find("\tat adt_tests: (anonymous namespace)::captureInHelper() [")) << text;
    EXPECT_NE(std::string::npos, lines[1].find("adt_exception_test.cpp : ")) << text;
    EXPECT_NE(std::string::npos, lines[2].find("CapturedStackStartsAtCapturingFunction")) << text;
    // Frames 0 and 1 are never printed, and skips below 2 change nothing.
    EXPECT_EQ(text, dumpText(stack, 2, "\tat "));
    EXPECT_EQ(text, dumpText(stack, -1, "\tat "));
    // One more skipped frame drops exactly the first line.
    std::string skipped = dumpText(stack, 3, "\tat ");
    EXPECT_EQ(text.substr(text.find('\n', 1)), skipped);
}

TEST_F(CallStackTest, LibraryLoadedAfterTheFirstPrintIsNamed)
{
    // Symbols are looked up before the library comes.
    ASSERT_NE(std::string::npos, dumpText(captureInHelper(), 0, "\tat ").find("captureInHelper"));

    void* library = dlopen(VURO_ADT_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    auto* function = reinterpret_cast<int (*)(int)>(dlsym(library, "vuroTestModuleFunction"));
    ASSERT_NE(nullptr, function);
    EXPECT_EQ(17, function(3));
    void* local = reinterpret_cast<void*>(uintptr_t(0x1000));
    void* inside = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(function) + 4);
    adt::CallStack stack(0u);
    CallStackTestPeer::setFrames(stack, {local, local, inside, local});
    std::string text = dumpText(stack, 0, "\tat ");
    dlclose(library);

    EXPECT_EQ(0u, text.find("\n\tat libadt_test_module.so: vuroTestModuleFunction [")) << text;
    EXPECT_NE(std::string::npos, text.find("adt_test_module.cpp : ")) << text;
}

TEST_F(CallStackTest, StacksPrintedOnSeveralThreadsAtOnceMatchOnePrintedAlone)
{
    adt::CallStack stack = captureInHelper();
    const std::string alone = dumpText(stack, 0, "\tat ");
    ASSERT_NE(std::string::npos, alone.find("captureInHelper")) << alone;
    // The threads race to open the session and read the debug information.
    adt::closeCallStackSymbols();

    constexpr int Threads = 4, Prints = 3;
    std::vector<std::string> texts(Threads * Prints);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int p = 0; p < Prints; ++p)
                texts[size_t(t * Prints + p)] = dumpText(stack, 0, "\tat ");
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& text : texts)
        EXPECT_EQ(alone, text);
}

TEST_F(CallStackTest, ExceptionDumpAppendsTextAndStack)
{
    try {
        throwFromHelper();
        FAIL() << "no throw";
    } catch (const std::exception& e) {
        adt::StringBuffer out;
        adt::Exception::dump(e, out);
        std::string text = out.c_str();
        std::vector<std::string> lines = splitLines(text);
        ASSERT_GE(lines.size(), 3u) << text;
        EXPECT_EQ("helper failed", lines[0]);
        EXPECT_NE(std::string::npos, lines[1].find("\tat adt_tests: adt::Exception::Exception(char const*)"))
            << text;
        EXPECT_EQ(0u, lines[2].find("\tat adt_tests: (anonymous namespace)::throwFromHelper() [")) << text;

        adt::StringBuffer trace;
        adt::Exception::dumpStackTrace(e, trace, "Callstack:");
        EXPECT_EQ("Callstack:" + text.substr(lines[0].size()), trace.c_str());

        adt::StringBuffer headless;
        adt::Exception::dumpStackTrace(e, headless, nullptr);
        EXPECT_EQ(text.substr(lines[0].size()), headless.c_str());
    }
}

TEST(ExceptionDump, ForeignExceptionHasTextOnly)
{
    std::runtime_error e("plain");
    adt::StringBuffer out;
    adt::Exception::dump(e, out);
    EXPECT_STREQ("plain", out.c_str());
    adt::StringBuffer trace;
    adt::Exception::dumpStackTrace(e, trace, "Callstack:");
    EXPECT_STREQ("", trace.c_str());
}

TEST_F(CallStackTest, WriteLogWritesDumpAtErrorLevel)
{
    ::testing::internal::CaptureStderr();
    adt::Exception::writeLog(std::runtime_error("foreign"));
    try {
        throwFromHelper();
    } catch (const std::exception& e) {
        adt::Exception::writeLog(e);
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, log.find("ERR foreign\nERR helper failed\n\tat ")) << log;
    EXPECT_NE(std::string::npos, log.find("throwFromHelper()")) << log;
}

// ---------------------------------------------------------------- demangling

TEST(DemangledName, DemanglesTypeNames)
{
    EXPECT_STREQ("adt::Exception", adt::demangledName(typeid(adt::Exception).name()).c_str());
    EXPECT_STREQ("int", adt::demangledName("i").c_str());
    EXPECT_STREQ("std::vector<int, std::allocator<int> >",
                 adt::demangledName(typeid(std::vector<int>).name()).c_str());
}

TEST(DemangledName, KeepsNameAndWarnsWhenItDoesNotDemangle)
{
    ::testing::internal::CaptureStderr();
    EXPECT_STREQ("!not mangled", adt::demangledName("!not mangled").c_str());
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ("WARN unable to demangle type name !not mangled\n", log);
}

} // namespace
