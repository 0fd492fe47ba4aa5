#include <gtest/gtest.h>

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

} // namespace
