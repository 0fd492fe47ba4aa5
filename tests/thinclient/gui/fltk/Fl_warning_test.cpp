#include <gtest/gtest.h>

#include <string>

#include "thinclient/gui/fltk/FL/Fl.H"

namespace {

TEST(ErrorHooks, WarningAndErrorPrintALineOnStandardError)
{
    ::testing::internal::CaptureStderr();
    Fl::warning("fl_pop_clip: clip stack underflow!\n");
    Fl::error("%s(): %d", "fl_push_matrix", 32);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fl_pop_clip: clip stack underflow!\n\nfl_push_matrix(): 32\n");
}

TEST(ErrorHooksDeathTest, FatalEndsTheProcessWithCodeOne)
{
    EXPECT_EXIT(Fl::fatal("cannot go on: %s", "no display"), ::testing::ExitedWithCode(1), "cannot go on: no display\n");
}

TEST(ErrorHooks, ArgumentsAreFormattedPrintfStyle)
{
    ::testing::internal::CaptureStderr();
    Fl::warning("clip %d of %s", 3, "\xD0\xBE\xD0\xBA\xD0\xBD\xD0\xBE");
    Fl::error("%5.1f|%-3s|%x", 2.25, "a", 255u);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "clip 3 of \xD0\xBE\xD0\xBA\xD0\xBD\xD0\xBE\n  2.2|a  |ff\n");
}

std::string seen;

void recordWarning(const char* format, ...)
{
    seen = format;
}

TEST(ErrorHooks, TheProgramCanReplaceAHook)
{
    auto* saved = Fl::warning;
    Fl::warning = recordWarning;
    ::testing::internal::CaptureStderr();
    Fl::warning("replaced");
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ("replaced", seen);
    Fl::warning = saved;
}

} // namespace
