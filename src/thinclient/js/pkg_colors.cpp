#include "thinclient/js/pkg_colors.h"

#include <cstdio>
#include <cstring>

#include "adt/adt_assert.h"
#include "thinclient/core/paint_services.h"
#include "thinclient/core/text_utils.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/js/dukcpp.h"

namespace gui {

const ColorName colorNames[151] = {
    {"None", Colors::clNone, ""},
    {"Black", 0x00000000u, "Чёрный"},
    {"Blue", 0x0000FF00u, "Синий"},
    {"Gray", 0x80808000u, "Серый"},
    {"Grey", 0x80808000u, "Серый"},
    {"Green", 0x00800000u, "Зелёный"},
    {"Silver", 0xC0C0C000u, "Серебряный"},
    {"MedGray", 0xA0A0A400u, "Серый нейтральный"},
    {"Maroon", 0x80000000u, "Коричнево-малиновый"},
    {"Navy", 0x00008000u, "Тёмно-синий"},
    {"Olive", 0x80800000u, "Оливковый"},
    {"Red", 0xFF000000u, "Красный"},
    {"Teal", 0x00808000u, "Сине-зелёный"},
    {"White", 0xFFFFFF00u, "Белый"},
    {"Yellow", 0xFFFF0000u, "Жёлтый"},
    {"AliceBlue", 0xF0F8FF00u, "Синяя Элис"},
    {"AntiqueWhite", 0xFAEBD700u, "Белый антик"},
    {"Aquamarine", 0x7FFFD400u, "Аквамариновый"},
    {"Azure", 0xF0FFFF00u, "Небесная лазурь"},
    {"Beige", 0xF5F5DC00u, "Бежевый"},
    {"Bisque", 0xFFE4C400u, "Бисквитный"},
    {"BlanchedAlmond", 0xFFEBCD00u, "Очищенный миндаль"},
    {"BlueViolet", 0x8A2BE200u, "Сине-лиловый"},
    {"Brown", 0xA52A2A00u, "\tКоричнево-бордовый"},
    {"BurlyWood", 0xDEB88700u, ""},
    {"CadetBlue", 0x5F9EA000u, "Кадетский синий"},
    {"Chartreuse", 0x7FFF0000u, "Шартрез, Ядовито-зелёный"},
    {"Chocolate", 0xD2691E00u, "Шоколадный"},
    {"Coral", 0xFF7F5000u, "Коралловый"},
    {"CornflowerBlue", 0x6495ED00u, "Васильковый"},
    {"Cornsilk", 0xFFF8DC00u, "Цвет шелковистых нитевидных пестиков початков неспелой кукурузы"},
    {"Crimson", 0xDC143C00u, "Малиновый"},
    {"Cyan", 0x00FFFF00u, "Циан, Цвет морской волны"},
    {"DarkBlue", 0x00008B00u, "Тёмный ультрамариновый"},
    {"DarkCyan", 0x008B8B00u, "Тёмный циан"},
    {"DarkGoldenRod", 0xB8860B00u, "Тёмный золотарник (Тёмно-золотой)"},
    {"DarkGray", 0xA9A9A900u, ""},
    {"DarkGreen", 0x00640000u, "Травяной (Очень темный лимонный зелёный)"},
    {"DarkKhaki", 0xBDB76B00u, "Тёмный хаки"},
    {"DarkMagenta", 0x8B008B00u, "Тёмный маджента"},
    {"DarkOliveGreen", 0x556B2F00u, ""},
    {"DarkOrchid", 0x9932CC00u, "Тёмная орхидея"},
    {"DarkRed", 0x8B000000u, "Тёмно-красный"},
    {"DarkSalmon", 0xE9967A00u, "Тёмно-лососёвый"},
    {"DarkSeaGreen", 0x8FBC8F00u, "Тёмное зелёное море"},
    {"DarkSlateBlue", 0x483D8B00u, "Тёмный аспидно-синий"},
    {"DarkSlateGray", 0x2F4F4F00u, "Аспидно-серый"},
    {"DarkTurquoise", 0x00CED100u, ""},
    {"DarkViolet", 0x9400D300u, "Тёмно-фиолетовый"},
    {"Darkorange", 0xFF8C0000u, "Тёмно-оранжевый"},
    {"DeepPink", 0xFF149300u, "Глубокий розовый"},
    {"DeepSkyBlue", 0x00BFFF00u, "Голубой (Морозное небо)"},
    {"DimGray", 0x69696900u, "Тусклый серый"},
    {"DodgerBlue", 0x1E90FF00u, "Защитно-синий"},
    {"Feldspar", 0xD1927500u, ""},
    {"FireBrick", 0xB2222200u, ""},
    {"FloralWhite", 0xFFFAF000u, "Цветочный белый"},
    {"ForestGreen", 0x228B2200u, "Лесной зеленый"},
    {"Gainsboro", 0xDCDCDC00u, "Гейнсборо"},
    {"GhostWhite", 0xF8F8FF00u, "Призрачно-белый"},
    {"Gold", 0xFFD70000u, "Золотой (Золотистый)"},
    {"GoldenRod", 0xDAA52000u, "Золотисто-берёзовый"},
    {"GreenYellow", 0xADFF2F00u, "Зелёно-жёлтый"},
    {"HoneyDew", 0xF0FFF000u, "Медовая роса"},
    {"HotPink", 0xFF69B400u, "Интенсивный розовый"},
    {"IndianRed", 0xCD5C5C00u, "Индийский красный, каштановый"},
    {"Indigo", 0x4B008200u, "Индиго"},
    {"Ivory", 0xFFFFF000u, "Слоновая кость"},
    {"Khaki", 0xF0E68C00u, "Светлый хаки"},
    {"Lavender", 0xE6E6FA00u, "Лаванда (Лавандовый)"},
    {"LavenderBlush", 0xFFF0F500u, "Розово-лавандовый"},
    {"LawnGreen", 0x7CFC0000u, "Зелёная лужайка"},
    {"LemonChiffon", 0xFFFACD00u, "Лимонно-кремовый"},
    {"LightBlue", 0xADD8E600u, "\tСветлый синий"},
    {"LightCoral", 0xF0808000u, ""},
    {"LightCyan", 0xE0FFFF00u, "Светлый циан"},
    {"LightGoldenRodYellow", 0xFAFAD200u, "Светло-жёлтый золотистый"},
    {"LightGrey", 0xD3D3D300u, ""},
    {"LightGreen", 0x90EE9000u, "Светло-зелёный"},
    {"LightPink", 0xFFB6C100u, "\tСветло-розовый"},
    {"LightSalmon", 0xFFA07A00u, ""},
    {"LightSeaGreen", 0x20B2AA00u, "Светлое зелёное море"},
    {"LightSkyBlue", 0x87CEFA00u, "Светло-голубой"},
    {"LightSlateBlue", 0x8470FF00u, ""},
    {"LightSlateGray", 0x77889900u, "Светлый аспидно-серый"},
    {"LightSteelBlue", 0xB0C4DE00u, "Светлый стальной синий"},
    {"LightYellow", 0xFFFFE000u, "Светло-жёлтый"},
    {"LimeGreen", 0x32CD3200u, "Лаймово-зелёный"},
    {"Linen", 0xFAF0E600u, "Льняной"},
    {"Magenta", 0xFF00FF00u, "Маджента, Фуксия (Пурпурный)"},
    {"MediumAquaMarine", 0x66CDAA00u, "Умеренный аквамариновый"},
    {"MediumBlue", 0x0000CD00u, ""},
    {"MediumOrchid", 0xBA55D300u, "Умеренный цвет орхидеи"},
    {"MediumPurple", 0x9370D800u, "Средний пурпурный"},
    {"MediumSeaGreen", 0x3CB37100u, "Умеренно-зелёное море"},
    {"MediumSlateBlue", 0x7B68EE00u, "Умеренный аспидно-синий"},
    {"MediumSpringGreen", 0x00FA9A00u, "Умеренный весенний зелёный"},
    {"MediumTurquoise", 0x48D1CC00u, "Умеренно-бирюзовый"},
    {"MediumVioletRed", 0xC7158500u, "Умеренный фиолетово-красный"},
    {"MidnightBlue", 0x19197000u, "Полуночный черный"},
    {"MintCream", 0xF5FFFA00u, "Мятно-кремовый"},
    {"MistyRose", 0xFFE4E100u, "Тускло-розовый"},
    {"Moccasin", 0xFFE4B500u, "Мокасиновый"},
    {"NavajoWhite", 0xFFDEAD00u, "Белый навахо"},
    {"OldLace", 0xFDF5E600u, "Старое кружево"},
    {"OliveDrab", 0x6B8E2300u, "Нежно-оливковый"},
    {"Orange", 0xFFA50000u, "Оранжевый"},
    {"OrangeRed", 0xFF450000u, ""},
    {"Orchid", 0xDA70D600u, "Орхидея"},
    {"PaleGoldenRod", 0xEEE8AA00u, "Бледно-золотистый"},
    {"PaleRed", 0xFFEAEB00u, ""},
    {"PaleGreen", 0x98FB9800u, "Бледный зелёный"},
    {"PaleBlue", 0xEBEAFF00u, ""},
    {"PaleTurquoise", 0xAFEEEE00u, "Бледно-синий"},
    {"PaleVioletRed", 0xD8709300u, "Бледный фиолетово-красный"},
    {"PapayaWhip", 0xFFEFD500u, "Побег папайи"},
    {"PeachPuff", 0xFFDAB900u, "Темно-персиковый"},
    {"Peru", 0xCD853F00u, "Перу"},
    {"Pink", 0xFFC0CB00u, "Розовый"},
    {"Plum", 0xDDA0DD00u, "Светлая слива"},
    {"PowderBlue", 0xB0E0E600u, "Пыльный голубой"},
    {"RosyBrown", 0xBC8F8F00u, "Розово-коричневый"},
    {"RoyalBlue", 0x4169E100u, "Королевский синий"},
    {"SandyBrown", 0xF4A46000u, "Красный песок"},
    {"SeaGreen", 0x2E8B5700u, "Зелёное море"},
    {"SeaShell", 0xFFF5EE00u, "Цвет морской раковины (Морская пена)"},
    {"Sienna", 0xA0522D00u, "Сиена"},
    {"SkyBlue", 0xA6CAF000u, "Светло-синий"},
    {"SlateBlue", 0x6A5ACD00u, "Аспидно-синий"},
    {"SlateGray", 0x70809000u, "Серый шифер, аспидно-серый"},
    {"Snow", 0xFFFAFA00u, "Белоснежный"},
    {"SpringGreen", 0x00FF7F00u, "Весенне-зелёный (Зеленая весна)"},
    {"SteelBlue", 0x4682B400u, "Синяя сталь"},
    {"Tan", 0xD2B48C00u, "Цвет загара (Желто-коричневый)"},
    {"Thistle", 0xD8BFD800u, "Чертополох"},
    {"Tomato", 0xFF634700u, "Томатный"},
    {"Turquoise", 0x40E0D000u, "Светло-бирюзовый"},
    {"Violet", 0xEE82EE00u, "Розово-фиолетовый"},
    {"VioletRed", 0xD0209000u, ""},
    {"Wheat", 0xF5DEB300u, "Пшеничный"},
    {"WhiteSmoke", 0xF5F5F500u, "Дымчато-белый"},
    {"YellowGreen", 0x9ACD3200u, "Жёлто-зелёный"},
    {"Aqua", 0x00FFFF00u, "Циан, Цвет морской волны"},
    {"Cream", 0xFFFBF000u, ""},
    {"Fuchsia", 0xFF00FF00u, "Маджента, Фуксия (Пурпурный)"},
    {"Lime", 0x00FF0000u, "Лайм"},
    {"MoneyGreen", 0xC0DCC000u, "Умеренно-зелёный"},
    {"Purple", 0x80008000u, "Пурпурный"},
    {"SoftPaleGreen", 0xD9FFD900u, ""},
    {"SaddleBrown", 0x8B451300u, "Коричневый цвета кожанного седла для лошади"},
    {"Salmon", 0xFA807200u, ""},
};

const char* getNameByColor(uint32_t color, bool alternative)
{
    for (const ColorName& row : colorNames)
        if (row.color == color)
            return alternative && *row.alternative ? row.alternative : row.name;
    return nullptr;
}

} // namespace gui

const SysColorName sysColorNames[28] = {
    {"SysActiveCaption", -16777214},
    {"SysCaptionText", -16777207},
    {"SysInactiveCaption", -16777213},
    {"SysWindow", -16777211},
    {"SysWindowText", -16777208},
    {"SysAppWorkSpace", -16777204},
    {"SysHighlight", -16777203},
    {"SysHighlightText", -16777202},
    {"SysBtnFace", -16777201},
    {"SysBtnText", -16777198},
    {"SysBtnHighlight", -16777196},
    {"SysInfoText", -16777193},
    {"SysInfoBk", -16777192},
    {"SysBtnShadow", -16777200},
    {"Sys3DDkShadow", -16777195},
    {"Sys3DLight", -16777194},
    {"SysActiveBorder", -16777206},
    {"SysBackground", -16777215},
    {"SysGradientActiveCaption", -16777189},
    {"SysGradientInactiveCaption", -16777188},
    {"SysGrayText", -16777199},
    {"SysInactiveBorder", -16777205},
    {"SysInactiveCaptionText", -16777197},
    {"SysMenu", -16777212},
    {"SysMenuText", -16777209},
    {"SysScrollBar", -16777216},
    {"SysWindowFrame", -16777210},
    {"SysDefault", 536870912},
};

namespace {

const gui::ColorName* rowByColor(uint32_t toolkitColor)
{
    for (const gui::ColorName& row : gui::colorNames)
        if (row.color == toolkitColor)
            return &row;
    return nullptr;
}

duk_ret_t colorName(duk_context* ctx)
{
    const uint32_t c = static_cast<uint32_t>(dukArgInt(ctx, 0));
    if ((c >> 24) == 0xFF) {
        for (const SysColorName& row : sysColorNames)
            if (static_cast<uint32_t>(row.value) == c) {
                duk_push_string(ctx, row.name);
                return 1;
            }
    } else if (const gui::ColorName* row = rowByColor(gui::delphi2fltk_color(c))) {
        duk_push_string(ctx, row->name);
        return 1;
    }
    char text[16];
    snprintf(text, sizeof text, "%08X", c);
    duk_push_string(ctx, text);
    return 1;
}

duk_ret_t fromString(duk_context* ctx)
{
    const adt::LongString s = dukArgString(ctx, 0);
    const char* text = s.c_str();
    if (!*text)
        return 0;
    if (!((*text >= '0' && *text <= '9') || *text == '#')) {
        for (const gui::ColorName& row : gui::colorNames)
            if (strcmp(row.name, text) == 0) {
                duk_push_int(ctx, static_cast<int32_t>(gui::fltk2delphi_color(row.color)));
                return 1;
            }
        for (const SysColorName& row : sysColorNames)
            if (strcmp(row.name, text) == 0) {
                duk_push_int(ctx, row.value);
                return 1;
            }
    }
    duk_push_int(ctx, static_cast<int32_t>(core::HexToInt(adt::StringView(text))));
    return 1;
}

duk_ret_t fromRgb(duk_context* ctx)
{
    const uint32_t r = static_cast<uint32_t>(dukArgInt(ctx, 0));
    const uint32_t g = static_cast<uint32_t>(dukArgInt(ctx, 1));
    const uint32_t b = static_cast<uint32_t>(dukArgInt(ctx, 2));
    duk_push_int(ctx, static_cast<int32_t>(r | (g << 8) | (b << 16)));
    return 1;
}

duk_ret_t blend(duk_context* ctx)
{
    const uint32_t c1 = gui::delphi2fltk_color(static_cast<uint32_t>(dukArgInt(ctx, 0)));
    const uint32_t c2 = gui::delphi2fltk_color(static_cast<uint32_t>(dukArgInt(ctx, 1)));
    const int a = dukArgInt(ctx, 2) & 255;
    uint32_t result = 0;
    // Toolkit channels sit in bytes 3 (red), 2 (green) and 1 (blue); the
    // server form puts red lowest.
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = 24 - 8 * channel;
        const int v1 = static_cast<int>((c1 >> shift) & 0xFF);
        const int v2 = static_cast<int>((c2 >> shift) & 0xFF);
        const uint32_t v = static_cast<uint32_t>(v2 + (v1 - v2) * a / 256) & 0xFF;
        result |= v << (8 * channel);
    }
    duk_push_number(ctx, result);
    return 1;
}

duk_ret_t colorToRgb(duk_context* ctx)
{
    const uint32_t c = static_cast<uint32_t>(dukArgInt(ctx, 0));
    if ((c >> 24) == 0xFF)
        duk_push_int(ctx, static_cast<int32_t>(gui::fltk2delphi_color(gui::delphi2fltk_color(c))));
    else
        duk_push_int(ctx, static_cast<int32_t>(c));
    return 1;
}

void defineConstant(duk_context* ctx, const char* name, int32_t value)
{
    duk_push_string(ctx, name);
    duk_push_int(ctx, value);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE |
                              DUK_DEFPROP_ENUMERABLE | DUK_DEFPROP_HAVE_CONFIGURABLE);
}

LazyPropertyDescriptor COLORS_PKG_DESCRIPTOR{"Colors", createPkgColors};

} // namespace

void createPkgColors(duk_context* ctx)
{
    duk_push_object(ctx);
    for (const gui::ColorName& row : gui::colorNames)
        defineConstant(ctx, row.name, static_cast<int32_t>(gui::fltk2delphi_color(row.color)));
    for (const SysColorName& row : sysColorNames)
        defineConstant(ctx, row.name, row.value);
    dukDefineFunctions(ctx, -1,
                       {{"colorName", colorName, 1},
                        {"fromString", fromString, 1},
                        {"fromRgb", fromRgb, 3},
                        {"blend", blend, 3},
                        {"colorToRgb", colorToRgb, 1}});
}

void initPkgColors(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    dukDefineGlobalLazyProperty(ctx, &COLORS_PKG_DESCRIPTOR);
}
