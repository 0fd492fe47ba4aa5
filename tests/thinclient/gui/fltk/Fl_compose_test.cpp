#include <gtest/gtest.h>

#include "thinclient/gui/fltk/FL/Fl.H"

namespace {

class ComposeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Fl::e_text = savedText;
        Fl::e_length = savedLength;
    }

    char* savedText = Fl::e_text;
    int savedLength = Fl::e_length;
};

TEST_F(ComposeTest, TheWholeEventTextIsInsertedAndNothingReplaced)
{
    char text[] = "ab";
    Fl::e_text = text;
    Fl::e_length = 2;
    int del = 7;
    EXPECT_EQ(2, Fl::compose(del));
    EXPECT_EQ(0, del);

    // A key-down event carries no text: nothing to insert.
    Fl::e_text = text + 2;
    Fl::e_length = 0;
    del = -1;
    EXPECT_EQ(0, Fl::compose(del));
    EXPECT_EQ(0, del);
}

TEST_F(ComposeTest, ResetClearsTheState)
{
    Fl::compose_state = 5;
    Fl::compose_reset();
    EXPECT_EQ(0, Fl::compose_state);
}

} // namespace
