// Server colours and toolkit colours, both ways, with the printed complaint
// about invalid server values. Expected values are written out from the
// colour layouts (0x00BBGGRR against 0xRRGGBB00) and the system table.
#include "thinclient/gui/gui_colors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string badLine(const char* hex)
{
    return std::string("Error: bad color=") + hex + ", return Colors::clBlack\n";
}

class ColorsTest : public ::testing::Test {
protected:
    void SetUp() override { _previous = core::installPaintServices(nullptr); }
    void TearDown() override { core::installPaintServices(_previous); }

    const core::PaintServices* _previous = nullptr;
};

TEST_F(ColorsTest, ServerToToolkit)
{
    gui::installColorConversions();
    struct Case {
        unsigned server;
        unsigned fltk;
        const char* printed;  // the hex of the complaint, or null
    };
    const Case cases[] = {
        {0x000000FFu, 0xFF000000u, nullptr},
        {0x00FF0000u, 0x0000FF00u, nullptr},
        {0x00123456u, 0x56341200u, nullptr},
        {0x00FFFFFFu, 0xFFFFFF00u, nullptr},
        {0x00000000u, 0x00000000u, nullptr},
        {0xFF000008u, 0x00000000u, nullptr},
        {0xFFFFFFFFu, 0x00000000u, nullptr},
        {0xFF000000u, 0xC8C8C800u, nullptr},
        {0xFF00000Fu, 0xEFEFEF00u, nullptr},
        {0xFF000018u, 0xFFFFE100u, nullptr},
        {0xFF00001Bu, 0xB9D1EA00u, nullptr},
        {0xFF00001Cu, 0xD7E4F200u, nullptr},
        {0x20000000u, 0x01010000u, nullptr},
        {0x1FFFFFFFu, 0xFFFFFF1Fu, nullptr},
        {0xFF000019u, 0, "FF000019"},
        {0xFF00001Au, 0, "FF00001A"},
        {0xFF00001Du, 0, "FF00001D"},
        {0x05000000u, 0, "5000000"},
        {0x01ABCDEFu, 0, "1ABCDEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        testing::internal::CaptureStdout();
        // Through the core's forwarder, as every caller reaches it.
        EXPECT_EQ(gui::delphi2fltk_color(c.server), c.fltk);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed ? badLine(c.printed) : "");
    }
}

TEST_F(ColorsTest, ReadingWithoutPrintingReportsTheKindOfValue)
{
    struct Case {
        unsigned server;
        unsigned fltk;
        bool special;
        unsigned char highByte;
    };
    const Case cases[] = {
        {0x80112233u, 0x33221100u, false, 0x80},
        {0xFF00000Fu, 0xEFEFEF00u, true, 0},
        {0x00123456u, 0x56341200u, false, 0},
        {0xFFFFFFFFu, 0x00000000u, true, 0},
        {0x1FFFFFFFu, 0xFFFFFF1Fu, true, 0},
        {0x20000000u, 0x01010000u, true, 0},
        {0xFF000019u, 0x19000000u, false, 0xFF},
        {0xFF00001Du, 0x1D000000u, false, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        bool special = !c.special;
        unsigned char highByte = 0x55;
        testing::internal::CaptureStdout();
        const unsigned fltk = gui::delphi2fltk_color(c.server, special, highByte);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(fltk, c.fltk);
        EXPECT_EQ(special, c.special);
        EXPECT_EQ(highByte, c.highByte);
    }
}

TEST_F(ColorsTest, TheOwnersDefaultGivesTheOwnersToolkitDefault)
{
    struct Case {
        unsigned color, defaultColor, defaultFltk;
        unsigned expected;
        std::string printed;
    };
    const Case cases[] = {
        // By code and by an equal colour.
        {0xFF00000Fu, 0xFF00000Fu, 0x11223300u, 0x11223300u, ""},
        {0x00EFEFEFu, 0xFF00000Fu, 0x11223300u, 0x11223300u, ""},
        {0x00EFEFEEu, 0xFF00000Fu, 0x11223300u, 0xEEEFEF00u, ""},
        {0x000000FFu, 0x000000FFu, 0x11223300u, 0x11223300u, ""},
        // "None" is never the default.
        {0x1FFFFFFFu, 0xFF00000Fu, 0x11223300u, 0xFFFFFF1Fu, ""},
        {0x1FFFFFFFu, 0x00FFFFFFu, 0xFFFFFF00u, 0xFFFFFF1Fu, ""},
        // Without a default pair: rule A.
        {0xFF00000Fu, 0x1FFFFFFFu, 0x11223300u, 0xEFEFEF00u, ""},
        {0x00123456u, 0x1FFFFFFFu, 0x11223300u, 0x56341200u, ""},
        {0xFF00000Fu, 0xFF00000Fu, 0xFFFFFF1Fu, 0xEFEFEF00u, ""},
        {0x05000000u, 0x1FFFFFFFu, 0x11223300u, 0, badLine("5000000")},
        // An invalid colour is complained about where it is converted, and
        // again at the end.
        {0x05000000u, 0xFF00000Fu, 0x11223300u, 0, badLine("5000000") + badLine("5000000")},
        // Equal to a black default once it has become black.
        {0x05000000u, 0x00000000u, 0x11223300u, 0x11223300u, badLine("5000000")},
        // An invalid default is complained about, the colour still converts.
        {0x00123456u, 0x05000000u, 0x11223300u, 0x56341200u, badLine("5000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        SCOPED_TRACE(c.defaultColor);
        testing::internal::CaptureStdout();
        const unsigned fltk = gui::delphi2fltk_color(c.color, c.defaultColor, c.defaultFltk);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(fltk, c.expected);
    }
}

TEST_F(ColorsTest, ToolkitToServer)
{
    gui::installColorConversions();
    struct Case {
        unsigned fltk;
        unsigned server;
        unsigned system;
    };
    const Case cases[] = {
        {56, 0x00000000u, 0xFF000008u},  // black of the colour map
        {0xFFFFFF1Fu, 0x1FFFFFFFu, 0x1FFFFFFFu},
        {0x112233ABu, 0x00332211u, 0x00332211u},
        {0x11223300u, 0x00332211u, 0x00332211u},
        {0xEFEFEF00u, 0x00EFEFEFu, 0xFF00000Fu},
        {0xF0F0F000u, 0x00F0F0F0u, 0xFF000004u},
        {0xFFFFFF00u, 0x00FFFFFFu, 0xFF000005u},
        {0x01010000u, 0x00000101u, 0x20000000u},
        {0xFF000000u, 0x000000FFu, 0x000000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fltk);
        EXPECT_EQ(gui::fltk2delphi_color(c.fltk), c.server);
        EXPECT_EQ(gui::fltk2delphi_sysColor(c.fltk), c.system);
    }
}

TEST_F(ColorsTest, SystemCodesComeBackThroughTheTable)
{
    gui::installColorConversions();
    int codes = 0;
    for (unsigned code = 0xFF000000u; code <= 0xFF00001Cu; ++code) {
        if (code == 0xFF000019u || code == 0xFF00001Au)
            continue;
        ++codes;
        EXPECT_EQ(gui::fltk2delphi_sysColor(gui::delphi2fltk_color(code)), code) << std::hex << code;
    }
    EXPECT_EQ(codes, 27);
    for (unsigned code : {0x20000000u, 0x1FFFFFFFu})
        EXPECT_EQ(gui::fltk2delphi_sysColor(gui::delphi2fltk_color(code)), code) << std::hex << code;
    EXPECT_EQ(gui::fltk2delphi_sysColor(gui::delphi2fltk_color(0xFFFFFFFFu)), 0xFF000008u);
    EXPECT_EQ(gui::systemColorCount, 29u);

    // Plain colours come back as themselves unless they are a table colour.
    struct Case {
        unsigned server, back;
    };
    const Case cases[] = {{0x00000000u, 0xFF000008u}, {0x00FFFFFFu, 0xFF000005u}, {0x00C8C8C8u, 0xFF000000u},
                          {0x00123456u, 0x00123456u}, {0x00EFEFEFu, 0xFF00000Fu}, {0x00FFFEFFu, 0xFF000014u},
                          {0x00FFFEFEu, 0x00FFFEFEu}};
    for (const Case& c : cases)
        EXPECT_EQ(gui::fltk2delphi_sysColor(gui::delphi2fltk_color(c.server)), c.back) << std::hex << c.server;
    for (unsigned v = 0; v <= 0x00FFFFFFu; v += 0x010203u) {
        const unsigned back = gui::fltk2delphi_sysColor(gui::delphi2fltk_color(v));
        EXPECT_TRUE(back == v || (back >= 0xFF000000u && back <= 0xFF00001Cu)) << std::hex << v;
        EXPECT_EQ(gui::fltk2delphi_color(gui::delphi2fltk_color(v)), v) << std::hex << v;
    }
}

} // namespace
