// The font registry and its configuration: the descriptor tables, the
// fonts.ini files of the program, the user and the server, and the faces the
// system's font configuration lists.

#include "thinclient/gui/font_manager.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include <fontconfig/fontconfig.h>

#include <SDL.h>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_hash.h"
#include "adt/adt_path.h"
#include "adt/adt_sort.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/ini_file.h"
#include "thinclient/core/interface_strings.h"
#include "thinclient/core/request_task_catalogue.h"
#include "thinclient/core/task.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/text_compare.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/fltk/test_services.h"
#include "thinclient/gui/gui_agg_draw.h"
#include "thinclient/gui/gui_bitmap_font.h"
#include "thinclient/gui/font_manager_names.h"
#include "thinclient/net/server_connection.h"

using fontnames::familyName;
using fontnames::lowerAscii;
using fontnames::sameText;

namespace gui {

const FontOptions& builtinFontOptions()
{
    static const FontOptions options;
    return options;
}

FontOptions globalFontOptions;

double fontSizeToHeight(int size, const FontOptions& options)
{
    // A configured dpi may be as large as the integer holds; the product
    // would overflow 64 bits.
    const __int128 scaled = static_cast<__int128>(size) * options.dpi * 1000 / 72;
    const __int128 points = (scaled + 505) / 1000;
    const double height = static_cast<double>(points) * options.textYScale * fl_pixel_width;
    return static_cast<double>(static_cast<long long>(height));
}

int heightToFontSize(double height, const FontOptions& options)
{
    const double size =
        (height / fl_pixel_width / options.textYScale * 1000 - 505) * 72 / options.dpi / 1000 + 0.5;
    // Heights of absurd configured sizes give sizes beyond the integer.
    if (!(size > INT_MIN))
        return INT_MIN;
    if (size >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(size);
}

} // namespace gui

namespace FontFileType {

FontDescriptors descFonts;
FontDescriptors monoDescFonts;
Desc* defaultFondDesc = nullptr;
std::vector<RasterDesc> rasterFiles;
std::vector<DescKey> absentFonts;
bool useAbsentFontsLog = false;

const char* const standardFontNames[COUNT_STANDARD_FONT_NAME] = {"Times New Roman", "Courier New", "Arial"};

namespace {

void recordAbsent(const adt::LongString& name, uint8_t style)
{
    adt::LongString lower = lowerAscii(name);
    for (const DescKey& key : absentFonts) {
        if (key.style == style && sameText(key.name, lower))
            return;
    }
    absentFonts.push_back(DescKey{lower, style});
}

} // namespace

unsigned NameOfFontDescHashTraits::HashCode(const adt::LongString& name, uint8_t style)
{
    const unsigned h = adt::StringHashCode(name.c_str());
    return ((h << 3) | (h >> (sizeof(unsigned) * 8 - 3))) ^ style;
}

bool NameOfFontDescHashTraits::EqualKeys(const Desc& a, const adt::LongString& name, uint8_t style)
{
    return a.style == style && sameText(a.name, name);
}

bool FontDescriptors::KeyEqual::operator()(const Key& a, const Key& b) const
{
    return a.style == b.style && sameText(*a.name, *b.name);
}

Desc* FontDescriptors::insert(Desc&& desc)
{
    // Ids are 16 bits wide.
    ADT_ASSERT_TEXT(count() < 0x10000, "fontId == count()");
    if (find(desc.name, desc.style))
        return nullptr;
    _items.push_back(std::make_unique<Desc>(std::move(desc)));
    Desc* stored = _items.back().get();
    _index.emplace(Key{&stored->name, stored->style}, stored);
    return stored;
}

Desc* FontDescriptors::find(const adt::LongString& name, uint8_t style) const
{
    const auto found = _index.find(Key{&name, style});
    return found == _index.end() ? nullptr : found->second;
}

void FontDescriptors::clear()
{
    _index.clear();
    _items.clear();
}

Desc* fontFileType(adt::LongString name, unsigned char style)
{
    const adt::LongString lower = lowerAscii(name);
    if (Desc* found = descFonts.find(lower, static_cast<uint8_t>(style & 0xF3)))
        return found;
    return descFonts.find(lower, style);
}

Desc* fontInternFileType(unsigned char style)
{
    const uint8_t wanted = static_cast<uint8_t>(style & 0xF3);
    for (int i = 0; i < descFonts.count(); ++i) {
        Desc* desc = descFonts.at(i);
        if (desc->external)
            break;
        if (desc->style == wanted)
            return desc;
    }
    return descFonts.count() > 0 ? descFonts.at(0) : nullptr;
}

Desc* findFontFileType(adt::LongString name, unsigned char style)
{
    if (Desc* found = fontFileType(name, style)) {
        if (found->substitute)
            recordAbsent(name, static_cast<uint8_t>(style & 0xF3));
        return found;
    }
    if (style != 0) {
        recordAbsent(name, static_cast<uint8_t>(style & 0xF3));
        if (Desc* regular = fontFileType(name, 0)) {
            Desc copy = *regular;
            copy.style = style;
            copy.substitute = true;
            if (style & gui::fontStyleBold)
                copy.options.weight = 0.7;
            if (style & gui::fontStyleItalic)
                copy.options.skewing = 1.0;
            if (Desc* inserted = descFonts.insert(std::move(copy)))
                return inserted;
        }
    }
    recordAbsent(name, 0);
    return fontInternFileType(style);
}

} // namespace FontFileType

// ---------------------------------------------------------------------------

FontFileCache fontFileCache;

namespace {

using FontFileType::Desc;

// The longest base-10 integer prefix, saturating; 0 without digits.
long long readInteger(const std::string& text)
{
    errno = 0;
    return std::strtoll(text.c_str(), nullptr, 10);
}

int32_t clampToInt32(long long value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The longest decimal floating-point prefix; 0 without one. strtod alone
// would also take "nan", "inf" and hexadecimal numbers.
double readNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                ++j;
            i = j;
        }
    }
    return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

bool readBool(const std::string& text)
{
    static const char* const yes[] = {"Да", "да", "ДА", "True", "true", "TRUE", "T", "1"};
    for (const char* word : yes) {
        if (text == word)
            return true;
    }
    return false;
}

bool isPrefixIgnoringCase(const std::string& word, const char* of)
{
    if (word.empty() || word.size() > std::strlen(of))
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != of[i])
            return false;
    }
    return true;
}

uint8_t readStyle(const std::string& text)
{
    uint8_t style = 0;
    std::string word;
    auto take = [&]() {
        if (isPrefixIgnoringCase(word, "bold"))
            style |= gui::fontStyleBold;
        if (isPrefixIgnoringCase(word, "italic"))
            style |= gui::fontStyleItalic;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == ',' || c == ';' || c == '[' || c == ']')
            take();
        else
            word += c;
    }
    take();
    return style;
}

bool equalsIgnoringCase(const std::string& text, const char* word)
{
    return text.size() == std::strlen(word) && isPrefixIgnoringCase(text, word);
}

bool isBitmapSection(const adt::LongString& section)
{
    const int n = section.Length();
    return n > 4 && std::strcmp(section.c_str() + n - 4, ".fon") == 0;
}

// A number option within [low, high].
bool setNumber(const std::string& value, double low, double high, double& member, gui::FontOptions& options,
               uint16_t bit)
{
    const double v = readNumber(value);
    if (!(v >= low && v <= high))
        return false;
    member = v;
    options.keyMask |= bit;
    return true;
}

void setAny(double v, double& member, gui::FontOptions& options, uint16_t bit)
{
    member = v;
    options.keyMask |= bit;
}

void applyKey(FontFileCache::Conf& conf, const std::string& key, const std::string& value)
{
    gui::FontOptions& o = conf.options;
    if (key == "name") {
        conf.name.Assign(value.c_str(), static_cast<int>(value.size()));
    } else if (key == "style") {
        conf.style = readStyle(value);
    } else if (key == "size") {
        conf.size = clampToInt32(readInteger(value));
        if (equalsIgnoringCase(std::string(conf.section.c_str()), "default"))
            FL_NORMAL_SIZE = conf.size == INT32_MIN ? INT32_MAX : std::abs(conf.size);
    } else if (key == "index") {
        conf.index = clampToInt32(readInteger(value));
    } else if (key == "ascender") {
        conf.ascender = static_cast<double>(clampToInt32(readInteger(value)));
    } else if (key == "descender") {
        conf.descender = static_cast<double>(clampToInt32(readInteger(value)));
    } else if (key == "leading") {
        conf.leading = static_cast<double>(clampToInt32(readInteger(value)));
    } else if (key == "dpi") {
        const long long dpi = readInteger(value);
        if (dpi >= 72) {
            o.dpi = clampToInt32(dpi);
            o.keyMask |= gui::fontOptionDpi;
        }
    } else if (key == "glyphVertScale") {
        setNumber(value, 0.25, 2, o.glyphVertScale, o, gui::fontOptionGlyphVertScale);
    } else if (key == "glyphHorzScale") {
        setNumber(value, 0.25, 2, o.glyphHorzScale, o, gui::fontOptionGlyphHorzScale);
    } else if (key == "gamma") {
        setNumber(value, 0.25, 2.5, o.gamma, o, gui::fontOptionGamma);
    } else if (key == "normalWeight" || key == "boldWeight" || key == "weight") {
        setNumber(value, -1, 1, o.weight, o, gui::fontOptionWeight);
    } else if (key == "skewing") {
        setNumber(value, -1, 2, o.skewing, o, gui::fontOptionSkewing);
    } else if (key == "textXScale") {
        setNumber(value, 0.25, 2, o.textXScale, o, gui::fontOptionTextXScale);
    } else if (key == "textYScale") {
        setNumber(value, 0.25, 2, o.textYScale, o, gui::fontOptionTextYScale);
    } else if (key == "autoKerning") {
        o.autoKerning = readBool(value);
        o.keyMask |= gui::fontOptionAutoKerning;
    } else if (key == "extraInterval") {
        setAny(readNumber(value), o.extraInterval, o, gui::fontOptionExtraInterval);
    } else if (key == "hinting") {
        const long long hinting = readInteger(value);
        if (hinting >= 0 && hinting <= 2) {
            o.hinting = static_cast<int32_t>(hinting);
            o.keyMask |= gui::fontOptionHinting;
        } else {
            o.keyMask &= static_cast<uint16_t>(~gui::fontOptionHinting);
        }
    } else if (key == "outline") {
        o.outline = readBool(value);
        o.keyMask |= gui::fontOptionOutline;
    } else if (key == "leadingA") {
        setAny(readNumber(value), o.leadingA, o, gui::fontOptionLeadingA);
    } else if (key == "leadingM") {
        setAny(readNumber(value), o.leadingM, o, gui::fontOptionLeadingM);
    }
}

// Copies onto `target` the members whose bit is set in `mask`.
void copyMembers(gui::FontOptions& target, const gui::FontOptions& source, uint16_t mask)
{
    if (mask & gui::fontOptionDpi)
        target.dpi = source.dpi;
    if (mask & gui::fontOptionGlyphVertScale)
        target.glyphVertScale = source.glyphVertScale;
    if (mask & gui::fontOptionGlyphHorzScale)
        target.glyphHorzScale = source.glyphHorzScale;
    if (mask & gui::fontOptionGamma)
        target.gamma = source.gamma;
    if (mask & gui::fontOptionApproximationScale)
        target.approximationScale = source.approximationScale;
    if (mask & gui::fontOptionWeight)
        target.weight = source.weight;
    if (mask & gui::fontOptionSkewing)
        target.skewing = source.skewing;
    if (mask & gui::fontOptionTextXScale)
        target.textXScale = source.textXScale;
    if (mask & gui::fontOptionAutoKerning)
        target.autoKerning = source.autoKerning;
    if (mask & gui::fontOptionTextYScale)
        target.textYScale = source.textYScale;
    if (mask & gui::fontOptionExtraInterval)
        target.extraInterval = source.extraInterval;
    if (mask & gui::fontOptionTopOrigin)
        target.topOrigin = source.topOrigin;
    if (mask & gui::fontOptionHinting)
        target.hinting = source.hinting;
    if (mask & gui::fontOptionOutline)
        target.outline = source.outline;
    if (mask & gui::fontOptionLeadingA)
        target.leadingA = source.leadingA;
    if (mask & gui::fontOptionLeadingM)
        target.leadingM = source.leadingM;
}

std::string readWholeFile(const char* path)
{
    adt::File file(path, adt::AccessRead);
    std::string text(file.Size(), '\0');
    size_t done = 0;
    while (done < text.size()) {
        const unsigned n = file.Read(&text[done], static_cast<unsigned>(text.size() - done));
        if (n == 0)
            break;
        done += n;
    }
    text.resize(done);
    return text;
}

Desc builtinDesc(const char* name, const char* file, uint8_t style)
{
    Desc desc;
    desc.id = static_cast<uint16_t>(FontFileType::descFonts.count());
    desc.name = name;
    desc.file = file;
    desc.style = style;
    desc.options = gui::builtinFontOptions();
    return desc;
}

} // namespace

void FontFileCache::registerBuiltinFaces()
{
    struct Face {
        const char* name;
        const char* file;
        uint8_t style;
    };
    const Face faces[] = {
        {core::S_SYSTEMFONTNAME, FontFileType::SYSTEM_FILE_NAME, 0},
        {core::S_SYSTEMFONTNAME, "PTS75F.ttf", 1},
        {core::S_SYSTEMFONTNAME, "PTS76F.ttf", 3},
        {core::S_SYSTEMFONTNAME, "PTS56F.ttf", 2},
        {"lato", "lato-regular.ttf", 0},
        {"lato", "lato-bold.ttf", 1},
        {"lato", "lato-italic.ttf", 2},
    };
    for (const Face& face : faces)
        FontFileType::descFonts.insert(builtinDesc(face.name, face.file, face.style));
    FontFileType::defaultFondDesc = FontFileType::descFonts.at(0);
    // The regular system face needs a lighter, slightly taller rendering
    // than the defaults give it.
    for (int i = 0; i < FontFileType::descFonts.count(); ++i) {
        Desc* desc = FontFileType::descFonts.at(i);
        if (desc->style != 0 || std::strcmp(desc->file.c_str(), FontFileType::SYSTEM_FILE_NAME) != 0)
            continue;
        desc->options.autoKerning = false;
        desc->options.keyMask &= static_cast<uint16_t>(~gui::fontOptionAutoKerning);
        desc->options.textYScale = 1.05;
        desc->options.gamma = 1.2;
        desc->options.weight = -0.1;
    }
}

void FontFileCache::loadSystemConf()
{
    ADT_ASSERT_TEXT(FontFileType::defaultFondDesc == nullptr, "FontFileType::defaultFondDesc == nullptr");
    if (FontFileType::defaultFondDesc)
        return;
    registerBuiltinFaces();
    adt::FilePath path;
    path.Append(_rootPath.c_str());
    path.AppendName(core::S_SETTINGS);
    path.AppendName("font.ini");
    applyConf(path.c_str(), nullptr, true, false);
    applyConf(path.c_str(), nullptr, false, false);
}

void FontFileCache::applyConf(const char* path, adt::LongString* text, bool defaultsOnly, bool fromServer)
{
    const std::string content = text ? std::string(text->c_str(), static_cast<size_t>(text->Length()))
                                     : readWholeFile(path);
    common::IniOptions options;
    options.allowSlashComments = true;
    common::IniFile reader(adt::StringView(content.data(), content.size()), options);
    Conf conf;
    bool collecting = false;
    bool isDefault = false;
    auto finish = [&]() {
        if (collecting)
            applyConf(isDefault ? 255 : 0, conf, fromServer);
        collecting = false;
    };
    for (;;) {
        const int item = reader.readNext();
        if (item == common::IniFile::EndOfText || item == common::IniFile::BrokenSection)
            break;
        if (item == common::IniFile::Section) {
            const std::string section(reader.section.c_str(), static_cast<size_t>(reader.section.Length()));
            finish();
            isDefault = equalsIgnoringCase(section, "default");
            collecting = defaultsOnly ? isDefault : !isDefault && !section.empty();
            conf = Conf();
            conf.section.Assign(section.c_str(), static_cast<int>(section.size()));
            conf.options = gui::globalFontOptions;
            conf.options.keyMask = 0;
            continue;
        }
        if (!collecting)
            continue;
        applyKey(conf, std::string(reader.key.c_str(), static_cast<size_t>(reader.key.Length())),
                 std::string(reader.value.c_str(), static_cast<size_t>(reader.value.Length())));
    }
    finish();
}

void FontFileCache::applyDefConf(const char* path, adt::LongString* text, bool fromServer)
{
    applyConf(path, text, true, fromServer);
}

void FontFileCache::applyFontsConf(const char* path, adt::LongString* text, bool fromServer)
{
    applyConf(path, text, false, fromServer);
}

void FontFileCache::applyConf(const char* path, adt::LongString* text, bool fromServer)
{
    applyConf(path, text, true, fromServer);
    applyConf(path, text, false, fromServer);
    if (fromServer)
        loadLocalConf();
}

void FontFileCache::applyConf(unsigned char kind, Conf& conf, bool fromServer)
{
    if (kind == 255) {
        gui::globalFontOptions = gui::builtinFontOptions();
        copyMembers(gui::globalFontOptions, conf.options, conf.options.keyMask);
        for (int i = 0; i < FontFileType::descFonts.count(); ++i) {
            Desc* desc = FontFileType::descFonts.at(i);
            if (desc->external == fromServer)
                desc->options = gui::globalFontOptions;
        }
        return;
    }
    if (conf.name.Length() == 0)
        return;
    if (isBitmapSection(conf.section)) {
        FontFileType::RasterDesc raster;
        raster.name = conf.name;
        raster.file = conf.section;
        raster.style = conf.style;
        gui::FontOptions options = gui::globalFontOptions;
        copyMembers(options, conf.options, conf.options.keyMask);
        raster.height = gui::fontSizeToHeight(conf.size, options);
        raster.size = conf.size;
        raster.index = conf.index;
        raster.ascender = conf.ascender;
        raster.descender = conf.descender;
        raster.leading = conf.leading;
        FontFileType::rasterFiles.push_back(raster);
        return;
    }
    adt::LongString file = conf.section;
    if (std::strcmp(conf.section.c_str(), FontFileType::SYSTEM_SECTION) == 0) {
        if (Desc* intern = FontFileType::fontInternFileType(conf.style))
            file = intern->file;
    }
    Desc* desc = FontFileType::fontFileType(conf.name, conf.style);
    if (!desc) {
        Desc created;
        created.id = static_cast<uint16_t>(FontFileType::descFonts.count());
        created.name = lowerAscii(conf.name);
        created.file = file;
        created.external = fromServer;
        created.style = conf.style;
        desc = FontFileType::descFonts.insert(std::move(created));
        if (!desc)
            return;
    }
    desc->options = gui::globalFontOptions;
    copyMembers(desc->options, conf.options, conf.options.keyMask);
}

// ---------------------------------------------------------------------------

namespace {

// Owns one fontconfig object for the length of a scope.
template <typename T, void (*Destroy)(T*)>
class FcHolder {
public:
    explicit FcHolder(T* object = nullptr) : _object(object) {}
    ~FcHolder()
    {
        if (_object)
            Destroy(_object);
    }
    FcHolder(const FcHolder&) = delete;
    FcHolder& operator=(const FcHolder&) = delete;
    T* get() const { return _object; }

private:
    T* _object;
};

using FcPatternHolder = FcHolder<FcPattern, FcPatternDestroy>;
using FcFontSetHolder = FcHolder<FcFontSet, FcFontSetDestroy>;
using FcObjectSetHolder = FcHolder<FcObjectSet, FcObjectSetDestroy>;
using FcConfigHolder = FcHolder<FcConfig, FcConfigDestroy>;

const char* const styleNames[4] = {"Regular", "Bold", "Italic", "Bold Italic"};

bool isMonospaced(FcPattern* font)
{
    int spacing = 0;
    if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) != FcResultMatch)
        return false;
    return spacing == FC_MONO || spacing == FC_CHARCELL;
}

void insertSystemFace(const char* family, const char* file, uint8_t style, bool mono)
{
    Desc desc;
    desc.id = static_cast<uint16_t>(FontFileType::descFonts.count());
    desc.displayName = family;
    desc.name = lowerAscii(desc.displayName);
    desc.file = file;
    desc.external = true;
    desc.listed = true;
    desc.style = style;
    desc.options = gui::builtinFontOptions();
    Desc monoDesc = desc;
    FontFileType::descFonts.insert(std::move(desc));
    if (mono) {
        monoDesc.id = static_cast<uint16_t>(FontFileType::monoDescFonts.count());
        FontFileType::monoDescFonts.insert(std::move(monoDesc));
    }
}

// The system's substitute for each standard family and style.
void registerStandardFaces(FcConfig* config)
{
    for (const char* standard : FontFileType::standardFontNames) {
        for (uint8_t style = 0; style < 4; ++style) {
            FcPatternHolder pattern(FcNameParse(reinterpret_cast<const FcChar8*>(standard)));
            if (!pattern.get())
                continue;
            FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
            FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ru"));
            FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(styleNames[style]));
            FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
            FcDefaultSubstitute(pattern.get());
            FcResult result = FcResultNoMatch;
            FcPatternHolder match(FcFontMatch(config, pattern.get(), &result));
            FcChar8* file = nullptr;
            if (!match.get() || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
                continue;
            insertSystemFace(standard, reinterpret_cast<const char*>(file), style, isMonospaced(match.get()));
        }
    }
}

// Only these style names are told apart; "Thin" and "Light" serve as
// regular faces.
int classifyStyle(const char* style)
{
    static const struct {
        const char* name;
        int style;
    } known[] = {{"Regular", 0}, {"Thin", 0}, {"Light", 0}, {"Bold", 1}, {"Italic", 2}, {"Bold Italic", 3}};
    for (const auto& entry : known) {
        if (std::strcmp(style, entry.name) == 0)
            return entry.style;
    }
    return -1;
}

bool isStandardName(const char* family)
{
    for (const char* standard : FontFileType::standardFontNames) {
        if (std::strcmp(family, standard) == 0)
            return true;
    }
    return false;
}

void registerListedFaces(FcConfig* config, const char* format, FcObjectSet* objects)
{
    FcPatternHolder pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>(format));
    FcFontSetHolder fonts(FcFontList(config, pattern.get(), objects));
    if (!fonts.get())
        return;
    for (int i = 0; i < fonts.get()->nfont; ++i) {
        FcPattern* font = fonts.get()->fonts[i];
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        const char* familyName = reinterpret_cast<const char*>(family);
        if (isStandardName(familyName))
            continue;
        const bool mono = isMonospaced(font);
        FcChar8* styleName = nullptr;
        for (int s = 0; s < 2000 && FcPatternGetString(font, FC_STYLE, s, &styleName) == FcResultMatch; ++s) {
            const int style = classifyStyle(reinterpret_cast<const char*>(styleName));
            if (style >= 0)
                insertSystemFace(familyName, reinterpret_cast<const char*>(file), static_cast<uint8_t>(style), mono);
        }
    }
}

} // namespace

void FontFileCache::loadLocalConf()
{
    if (_systemFontsLoaded)
        return;
    _systemFontsLoaded = true;
    FcConfigHolder config(FcInitLoadConfigAndFonts());
    if (!config.get())
        return;
    registerStandardFaces(config.get());
    FcObjectSetHolder objects(FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_LANG, FC_FILE, FC_SPACING, nullptr));
    registerListedFaces(config.get(), "TrueType", objects.get());
    registerListedFaces(config.get(), "CFF", objects.get());
}

// ---------------------------------------------------------------------------

void FontFileCache::loadConf()
{
    if (_serverConfAnswered || !serverConnection)
        return;
    adt::MemoryBuffer body;
    {
        adt::TaggedBufferWriter writer(body);
        writer.PutAnsiUtf8(2, adt::LongString("fonts.ini"));
        writer.Flush();
    }
    serverConnection->addNetTask(new core::GetFontsTask(this, body));
}

void FontFileCache::requestComplete(core::RequestCallbackTask* task)
{
    adt::LongString text;
    adt::TaggedBufferReader reader;
    task->getResultReader(reader);
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag != 3)
            continue;
        adt::LongString item;
        reader.GetAnsi(item);
        text = item;
    }
    _serverConfAnswered = true;
    core::RequestCallback::requestComplete(task);
    applyServerText(text);
}

void FontFileCache::applyServerText(const adt::LongString& text)
{
    if (text.Length() > 0) {
        adt::LongString copy = text;
        applyConf(nullptr, &copy, true, true);
        applyConf(nullptr, &copy, false, true);
    }
    loadLocalConf();
}

// A failed fetch leaves the client with the faces it has on the machine:
// the local configuration and the system fonts still serve it.
void FontFileCache::requestError(core::RequestCallbackTask* task)
{
    _serverConfAnswered = true;
    core::RequestCallback::requestError(task);
    loadLocalConf();
}


// ---------------------------------------------------------------------------

void clearAbsentFontList()
{
    FontFileType::absentFonts.clear();
}

void showAbsentFontsLog()
{
    const gui::WaitWindowState window = gui::currentWaitWindow();
    if (!window.exists || !FontFileType::useAbsentFontsLog || FontFileType::absentFonts.empty())
        return;
    if (window.current) {
        window.current->appendLogLine("Не удалось экспортировать ряд шрифтов. Необходимо установить их в систему.");
        static const char* const styleTexts[4] = {"", " (жирный)", " (курсив)", " (жирный курсив)"};
        for (const FontFileType::DescKey& key : FontFileType::absentFonts) {
            if (key.style > 3)
                continue;
            std::string line = "Шрифт: ";
            line.append(key.name.c_str(), static_cast<size_t>(key.name.Length()));
            line += styleTexts[key.style];
            window.current->appendLogLine(line.c_str());
        }
    }
    FontFileType::useAbsentFontsLog = false;
}
