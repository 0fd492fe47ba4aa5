#include "thinclient/gui/gui_colors.h"

#include <cstdio>

#include "thinclient/gui/fltk/FL/Fl.H"

namespace gui {

const SystemColor systemColors[] = {
    {0x1FFFFFFFu, Colors::clNone, ""},
    {0x20000000u, 0x01010000u, "SysDefault"},
    {0xFF000000u, 0xC8C8C800u, "SysScrollBar"},
    {0xFF000001u, 0x01010100u, "SysBackground"},
    {0xFF000002u, 0x99B4D100u, "SysActiveCaption"},
    {0xFF000003u, 0xBFCDDB00u, "SysInactiveCaption"},
    {0xFF000004u, 0xF0F0F000u, "SysMenu"},
    {0xFF000005u, 0xFFFFFF00u, "SysWindow"},
    {0xFF000006u, 0x64646400u, "SysWindowFrame"},
    {0xFF000007u, 0x00010100u, "SysMenuText"},
    {0xFF000008u, 0x00000000u, "SysWindowText"},
    {0xFF000009u, 0x00000100u, "SysCaptionText"},
    {0xFF00000Au, 0xB4B4B400u, "SysActiveBorder"},
    {0xFF00000Bu, 0xF4F7FC00u, "SysInactiveBorder"},
    {0xFF00000Cu, 0xABABAB00u, "SysAppWorkSpace"},
    {0xFF00000Du, 0x3399FF00u, "SysHighlight"},
    {0xFF00000Eu, 0xFEFFFF00u, "SysHighlightText"},
    {0xFF00000Fu, 0xEFEFEF00u, "SysBtnFace"},
    {0xFF000010u, 0xA0A0A000u, "SysBtnShadow"},
    {0xFF000011u, 0x6D6D6D00u, "SysGrayText"},
    {0xFF000012u, 0x00010000u, "SysBtnText"},
    {0xFF000013u, 0x434E5400u, "SysInactiveCaptionText"},
    {0xFF000014u, 0xFFFEFF00u, "SysBtnHighlight"},
    {0xFF000015u, 0x69696900u, "Sys3DDkShadow"},
    {0xFF000016u, 0xE3E3E300u, "Sys3DLight"},
    {0xFF000017u, 0x01000000u, "SysInfoText"},
    {0xFF000018u, 0xFFFFE100u, "SysInfoBk"},
    {0xFF00001Bu, 0xB9D1EA00u, "SysGradientActiveCaption"},
    {0xFF00001Cu, 0xD7E4F200u, "SysGradientInactiveCaption"},
};
const size_t systemColorCount = sizeof systemColors / sizeof systemColors[0];

namespace {

constexpr unsigned blackAsRead = 0xFFFFFFFFu;

const SystemColor* byCode(unsigned code)
{
    for (const SystemColor& c : systemColors)
        if (c.code == code)
            return &c;
    return nullptr;
}

// 0x00BBGGRR to 0xRRGGBB00; the top byte is ignored.
unsigned swapToFltk(unsigned color)
{
    return (color & 0xFFu) << 24 | ((color >> 8) & 0xFFu) << 16 | ((color >> 16) & 0xFFu) << 8;
}

void reportBadColor(unsigned color)
{
    std::printf("Error: bad color=%X, return Colors::clBlack\n", color);
}

unsigned serverToFltk(unsigned color)
{
    if (color <= 0x00FFFFFFu)
        return swapToFltk(color);
    if (const SystemColor* system = byCode(color))
        return system->fltkColor;
    if (color == blackAsRead)
        return Colors::clBlack;
    reportBadColor(color);
    return Colors::clBlack;
}

unsigned fltkToServer(unsigned fltkColor)
{
    const unsigned g = Fl::get_color(fltkColor);
    if (g == Colors::clNone)
        return DELPHI_UNSET_COLOR;
    return g >> 24 | ((g >> 16) & 0xFFu) << 8 | ((g >> 8) & 0xFFu) << 16;
}

const core::PaintServices tableConversions{serverToFltk, fltkToServer};

} // namespace

unsigned delphi2fltk_color(unsigned color, bool& special, unsigned char& highByte)
{
    special = color > 0x00FFFFFFu;
    highByte = 0;
    if (color <= 0x00FFFFFFu)
        return swapToFltk(color);
    if (byCode(color) || color == blackAsRead)
        return serverToFltk(color);
    special = false;
    highByte = static_cast<unsigned char>(color >> 24);
    return swapToFltk(color & 0x00FFFFFFu);
}

unsigned delphi2fltk_color(unsigned color, unsigned defaultColor, unsigned defaultFltkColor)
{
    if (defaultColor != DELPHI_UNSET_COLOR && defaultFltkColor != Colors::clNone) {
        if (color == defaultColor)
            return defaultFltkColor;
        const unsigned byDefault = serverToFltk(defaultColor);
        // "None" never stands for the default, whatever colour that is.
        if (color != DELPHI_UNSET_COLOR && serverToFltk(color) == byDefault)
            return defaultFltkColor;
    }
    bool special = false;
    unsigned char highByte = 0;
    const unsigned result = delphi2fltk_color(color, special, highByte);
    if (highByte == 0)
        return result;
    reportBadColor(color);
    return Colors::clBlack;
}

unsigned fltk2delphi_sysColor(unsigned fltkColor)
{
    const unsigned g = Fl::get_color(fltkColor);
    for (const SystemColor& c : systemColors)
        if (c.fltkColor == g)
            return c.code;
    return fltkToServer(fltkColor);
}

void installColorConversions()
{
    core::installPaintServices(&tableConversions);
}

} // namespace gui
