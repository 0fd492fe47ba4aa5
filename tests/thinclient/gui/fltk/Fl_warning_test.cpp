#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "thinclient/gui/fltk/FL/Fl.H"

namespace {

std::string captured(void (*hook)(const char*, ...), const char* format, int number, const char* text)
{
    testing::internal::CaptureStderr();
    hook(format, number, text);
    return testing::internal::GetCapturedStderr();
}

TEST(ErrorHooksTest, WarningAndErrorPrintTheMessageAndANewline)
{
    EXPECT_EQ("clip 3 of \xD0\xBE\xD0\xBA\xD0\xBD\xD0\xBE\n",
              captured(Fl::warning, "clip %d of %s", 3, "\xD0\xBE\xD0\xBA\xD0\xBD\xD0\xBE"));
    EXPECT_EQ("bad value -12 in x\n", captured(Fl::error, "bad value %d in %s", -12, "x"));
    // Messages that end in their own newline get a second one.
    EXPECT_EQ("fl_pop_clip: clip stack underflow!\n\n",
              captured(Fl::warning, "fl_pop_clip: clip stack underflow!\n%.0d%s", 0, ""));
}

std::string seen;

void recordWarning(const char* format, ...)
{
    seen = format;
}

TEST(ErrorHooksTest, TheProgramCanReplaceAHook)
{
    auto* saved = Fl::warning;
    Fl::warning = recordWarning;
    testing::internal::CaptureStderr();
    Fl::warning("replaced");
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ("replaced", seen);
    Fl::warning = saved;
}

TEST(ErrorHooksDeathTest, FatalPrintsAndExitsWithCodeOne)
{
    EXPECT_EXIT(Fl::fatal("cannot open %s (%d)", "display", 7), ::testing::ExitedWithCode(1),
                "^cannot open display \\(7\\)\n$");
}

} // namespace
