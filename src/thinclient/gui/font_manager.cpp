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
#include "thinclient/net/server_connection.h"

namespace {

// Family names are compared after lower-casing their ASCII letters only:
// other bytes, Cyrillic included, stay as they are.
adt::LongString lowerAscii(const adt::LongString& text)
{
    adt::LongString lower(text.c_str(), text.Length());
    char* p = const_cast<char*>(lower.c_str());
    for (int i = 0; i < lower.Length(); ++i) {
        if (p[i] >= 'A' && p[i] <= 'Z')
            p[i] = static_cast<char>(p[i] - 'A' + 'a');
    }
    return lower;
}

bool sameText(const adt::LongString& a, const adt::LongString& b)
{
    return a.Length() == b.Length() && std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(a.Length())) == 0;
}

// A font description without a name names the empty family, which the
// registry serves with its fall-back face.
const char* familyName(const char* name)
{
    return name ? name : "";
}

} // namespace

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
        const unsigned size = reader.CurrentTagSize();
        std::string bytes(size, '\0');
        if (size > 0)
            reader.GetRaw(&bytes[0], size);
        text.Assign(bytes.c_str(), static_cast<int>(size));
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

namespace FontFileType {

adt::HashTable<LoaderTraits, 4> _fLoaderHash;

namespace {

const char* const requestFailedText = "The request is completed with an error";
const char* const emptyContentText = "The content is empty";
const char* const unknownErrorText = "Unknown error.";

// The part after the last separator.
adt::LongString fileNamePart(const adt::LongString& path)
{
    const char* text = path.c_str();
    const char* slash = std::strrchr(text, '/');
    return slash ? adt::LongString(slash + 1) : path;
}

FileContentLoader* findLoader(const adt::LongString& key)
{
    const adt::SharedPtr<FileContentLoader>* found = _fLoaderHash.FindKey(key);
    return found ? found->get() : nullptr;
}

FileContentLoader* addLoader(FileContentLoader* loader)
{
    _fLoaderHash.Insert(adt::SharedPtr<FileContentLoader>(loader));
    return loader;
}

// A system face from fontconfig: its file is a full path.
bool isSystemFace(const Desc& desc)
{
    return desc.external && desc.listed && desc.file.Length() > 0;
}

// The loader key of a descriptor's file: the file name as configured, or
// the full path of a system face.
const adt::LongString& loaderKeyOf(const Desc& desc)
{
    return desc.file;
}

} // namespace

unsigned LoaderTraits::HashCode(const KeyType& key)
{
    return adt::StringHashCode(key.c_str());
}

bool LoaderTraits::EqualKeys(const KeyType& a, const KeyType& b)
{
    return sameText(a, b);
}

FileContentLoader::FileContentLoader(adt::FilePath& path)
{
    key = path.c_str();
    fileName = fileNamePart(key);
    adt::File file;
    if (file.TryOpen(path.c_str(), adt::AccessRead)) {
        const size_t size = file.Size();
        content.SetSize(size);
        size_t read = 0;
        while (read < size) {
            const unsigned n = file.Read(content.Data() + read, static_cast<unsigned>(size - read));
            if (n == 0)
                break;
            read += n;
        }
        content.SetSize(read);
        ok = true;
    }
    done = true;
}

FileContentLoader::FileContentLoader(adt::LongString name)
{
    fileName = name;
    key = name;
    adt::MemoryBuffer body;
    {
        adt::TaggedBufferWriter writer(body);
        writer.PutAnsiUtf8(2, name);
        writer.Flush();
    }
    if (!serverConnection) {
        // Nothing could ever answer: the face stays served by the built-in one.
        done = true;
        errorText = requestFailedText;
        return;
    }
    serverConnection->addNetTask(new core::GetFontsTask(this, body));
}

void FileContentLoader::requestComplete(core::RequestCallbackTask* task)
{
    if (task->taskKind == 0) {
        adt::TaggedBufferReader reader;
        task->getResultReader(reader);
        for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
            if (tag == 1) {
                reader.GetUtf8(errorText);
            } else if (tag == 3) {
                const unsigned size = reader.CurrentTagSize();
                content.SetSize(size);
                if (size > 0)
                    reader.GetRaw(content.Data(), size);
            }
        }
        done = true;
        ok = !content.IsEmpty();
        if (errorText.Length() == 0 && content.IsEmpty())
            errorText = emptyContentText;
    }
    core::RequestCallback::requestComplete(task);
}

void FileContentLoader::requestError(core::RequestCallbackTask* task)
{
    if (task->taskKind == 0) {
        done = true;
        ok = false;
        errorText = requestFailedText;
    }
    core::RequestCallback::requestError(task);
}

bool getSize(adt::LongString name, unsigned long& size)
{
    const FileContentLoader* loader = findLoader(name);
    if (!loader || !loader->done || !loader->ok)
        return false;
    size = static_cast<unsigned long>(loader->content.Size());
    return true;
}

bool getResultLoader(adt::LongString name, bool& inProcess, adt::LongString& error)
{
    const FileContentLoader* loader = findLoader(name);
    if (!loader)
        return false;
    inProcess = !loader->done;
    if (loader->done) {
        error = loader->errorText;
        if (!loader->ok && error.Length() == 0)
            error = unknownErrorText;
    }
    return true;
}

} // namespace FontFileType

namespace gui {

void setFontHinting(AggFont* font, int32_t hinting)
{
    if (!font)
        return;
    if (hinting == 1)
        font->loadFlags = FT_LOAD_TARGET_LIGHT;
    else if (hinting == 2)
        font->loadFlags = FT_LOAD_NO_HINTING;
    else
        font->loadFlags = FT_LOAD_DEFAULT;
}

} // namespace gui

FontFile::FontFile(gui::AggFont* font, unsigned short id, double height, unsigned char style)
    : height(height), id(id), style(style), aggFont(font)
{
    if (font)
        gui::setFontHinting(font, font->options.hinting);
}

FontFile::FontFile(gui::RasterFont* font, unsigned short id, double height, unsigned char style)
    : height(height), id(id), style(style), rasterFont(font)
{
}

unsigned FontFile::KeyHashCode(const FontKey& key)
{
    return (adt::DoubleHashCode(key.height) << 16) ^ ((static_cast<unsigned>(key.id) << 8) | key.style);
}

namespace {

using FontFileType::FileContentLoader;

// One resolution of FontFileCache::getFile: the descriptor in use, the
// sizing mode and the entry as the steps go.
class Resolution {
public:
    Resolution(FontFileCache& cache, Desc& requested, double height, bool charSize, unsigned char style,
               bool& inProcess)
        : _cache(cache), _requested(requested), _height(height), _mode(charSize), _style(style),
          _inProcess(inProcess)
    {
    }

    FontFile* run()
    {
        const bool answered = _cache.serverConfAnswered();
        _use = &_requested;
        if (!answered && _requested.external)
            _use = FontFileType::fontInternFileType(_style);
        ADT_ASSERT_TEXT(_use != nullptr, "desc != nullptr");
        _key = FontFile::FontKey{_height, _use->id, entryStyle()};
        _entry = _cache.fontFiles.FindKey(_key);
        if (_entry) {
            if (_entry->aggFont && !_entry->rasterFont) {
                if (!answered)
                    return _entry;
            } else if (_entry->aggFont && _entry->rasterFont) {
                if (!_mode)
                    return _entry;
                // A height in pixels that a bitmap face also serves: an
                // entry keyed by the point size of that height serves when
                // there is one, else the resolution goes on as by point size.
                _key.height = gui::heightToFontSize(_height, _use->options);
                if (FontFile* bySize = _cache.fontFiles.FindKey(_key))
                    return bySize;
                _mode = false;
                _entry = nullptr;
            }
        }
        if (answered) {
            if (FontFile* done = bitmapStage())
                return done;
        }
        return outlineStage();
    }

private:
    uint16_t entryStyle() const
    {
        return static_cast<uint16_t>((_style | _use->style) | (_mode ? FontFile::charSizeFlag : 0));
    }

    // The entry of this resolution, made on first need. An entry of the same
    // key may already exist when the sizing mode was turned off on the way.
    FontFile* entry()
    {
        if (_entry)
            return _entry;
        const FontFile::FontKey key{_height, _use->id, entryStyle()};
        _entry = _cache.fontFiles.FindKey(key);
        if (_entry)
            return _entry;
        _entry = new FontFile(static_cast<gui::AggFont*>(nullptr), _use->id, _height,
                              static_cast<unsigned char>(_style | _use->style));
        _entry->style = key.style;
        _cache.fontFiles.Insert(_entry);
        return _entry;
    }

    void attachOutline(const char* path, adt::MemoryBuffer* content)
    {
        gui::AggFont* font =
            gui::fontFaceCache->getFont(_use->options, path, content, _use->id,
                                        static_cast<uint16_t>(_style | _use->style), _height, 0.0, _mode);
        entry()->aggFont = font;
        gui::setFontHinting(font, _use->options.hinting);
    }

    static adt::MemoryBuffer* contentOf(FileContentLoader* loader)
    {
        return loader->content.IsEmpty() ? nullptr : &loader->content;
    }

    // Null: go on with the outline stage.
    FontFile* bitmapStage()
    {
        const FontFileType::RasterDesc* raster = nullptr;
        for (const FontFileType::RasterDesc& r : FontFileType::rasterFiles) {
            if (r.style == _use->style && r.height == _key.height && sameText(r.name, _use->name)) {
                raster = &r;
                break;
            }
        }
        if (!raster)
            return _entry && _entry->aggFont ? _entry : nullptr;
        FileContentLoader* loader = FontFileType::findLoader(raster->file);
        if (!loader) {
            FontFileType::addLoader(new FileContentLoader(raster->file));
            _inProcess = true;
            _fallback = true;
            return nullptr;
        }
        if (loader->done && loader->ok) {
            const gui::RasterFontOptions options{raster->ascender, raster->descender, raster->leading};
            gui::RasterFont* font = gui::rFontFaceCache->getFont(
                raster->file.c_str(), &loader->content, static_cast<uint32_t>(raster->size),
                static_cast<uint32_t>(_style | raster->style), static_cast<uint32_t>(raster->index), options);
            entry()->rasterFont = font;
            return _entry->aggFont ? _entry : nullptr;
        }
        _inProcess = !loader->done;
        return _entry && _entry->aggFont ? _entry : nullptr;
    }

    FontFile* outlineStage()
    {
        if (!_requested.external) {
            adt::FilePath path;
            path.Append(_cache._rootPath.c_str());
            path.AppendName(core::S_SETTINGS);
            path.AppendName("fonts");
            path.AppendName(_use->file);
            attachOutline(path.c_str(), nullptr);
            if (!FontFileType::findLoader(_use->file)) {
                auto* loader = new FileContentLoader(path);
                // Keyed by the file name, as the server's files are.
                loader->key = _use->file;
                FontFileType::addLoader(loader);
            }
        } else if (FontFileType::isSystemFace(_requested)) {
            const adt::LongString& key = FontFileType::loaderKeyOf(_requested);
            FileContentLoader* loader = FontFileType::findLoader(key);
            if (!loader) {
                adt::FilePath path;
                path.Append(_requested.file.c_str());
                loader = FontFileType::addLoader(new FileContentLoader(path));
            }
            _inProcess = false;
            attachOutline(key.c_str(), contentOf(loader));
            _fallback = false;
        } else {
            FileContentLoader* loader = FontFileType::findLoader(_use->file);
            if (loader && loader->done && loader->ok) {
                attachOutline(_use->file.c_str(), &loader->content);
                return _entry;
            }
            if (!loader) {
                loader = FontFileType::addLoader(new FileContentLoader(_use->file));
                _inProcess = true;
            }
            _fallback = !_entry || !_entry->rasterFont;
            if (!_inProcess)
                _inProcess = !loader->done;
        }
        return finish();
    }

    FontFile* finish()
    {
        if (!_requested.external)
            return _entry;
        if (_entry && !_fallback)
            return _entry;
        Desc* intern = FontFileType::fontInternFileType(static_cast<unsigned char>(_style | _use->style));
        ADT_ASSERT_TEXT(intern != nullptr, "desc != nullptr");
        bool ignored = false;
        return _cache.getFile(*intern, _height, _mode, _style, ignored);
    }

    FontFileCache& _cache;
    Desc& _requested;
    Desc* _use = nullptr;
    double _height;
    bool _mode;
    unsigned char _style;
    bool& _inProcess;
    bool _fallback = false;
    FontFile::FontKey _key;
    FontFile* _entry = nullptr;
};

} // namespace

FontFile* FontFileCache::getFile(FontFileType::Desc& desc, double height, bool charSize, unsigned char style,
                                 bool& inProcess)
{
    return Resolution(*this, desc, height, charSize, style, inProcess).run();
}

void FontFileCache::clearItem(adt::HashListItem* item)
{
    auto* file = static_cast<FontFile*>(item);
    file->aggFont = nullptr;
    file->rasterFont = nullptr;
}

void FontFileCache::clear()
{
    fontFiles.forEach([](FontFile* file) { clearItem(file); });
}

bool isUsedFontsDone()
{
    for (adt::HashTable<FontFileType::LoaderTraits, 4>::Iterator it(FontFileType::_fLoaderHash); it; ++it) {
        if (!(*it)->done)
            return false;
    }
    return true;
}

namespace {

const char* styleSuffix(uint8_t style)
{
    const bool bold = (style & gui::fontStyleBold) != 0;
    const bool italic = (style & gui::fontStyleItalic) != 0;
    if (bold && italic)
        return "ItalicBold";
    if (italic)
        return "Italic";
    if (bold)
        return "Bold";
    return "Regular";
}

} // namespace

void storeUsedFontsToWriter(adt::TaggedWriter& writer)
{
    if (FontFileType::_fLoaderHash.Count() == 0)
        return;
    for (adt::HashTable<FontFileType::LoaderTraits, 4>::Iterator it(FontFileType::_fLoaderHash); it; ++it) {
        const FileContentLoader& loader = **it;
        if (!loader.done || !loader.ok || loader.content.IsEmpty())
            continue;
        writer.PutAnsiUtf8(2, loader.fileName);
        writer.PutRaw(3, loader.content.Data(), loader.content.Size());
        for (int i = 0; i < FontFileType::descFonts.count(); ++i) {
            const Desc* desc = FontFileType::descFonts.at(i);
            if (!sameText(FontFileType::loaderKeyOf(*desc), loader.key))
                continue;
            std::string text(desc->name.c_str(), static_cast<size_t>(desc->name.Length()));
            text += '-';
            text += styleSuffix(desc->style);
            writer.PutAnsiUtf8(4, adt::LongString(text.c_str(), static_cast<int>(text.size())));
            break;
        }
    }
    writer.Flush();
    FontFileType::useAbsentFontsLog = true;
}

// ---------------------------------------------------------------------------

namespace gui {

namespace {

unsigned rotateLeft3(unsigned h)
{
    return (h << 3) | (h >> 29);
}

unsigned char lowerAsciiByte(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

unsigned FontDesc::hashCode() const
{
    unsigned h = 0;
    for (const char* p = familyName(name); *p; ++p)
        h = rotateLeft3(h) ^ lowerAsciiByte(static_cast<unsigned char>(*p));
    h = rotateLeft3(h) ^ size;
    return rotateLeft3(h) ^ style;
}

bool FontDesc::equals(const FontDesc& other) const
{
    return size == other.size && style == other.style && strcasecmp(familyName(name), familyName(other.name)) == 0;
}

} // namespace gui

unsigned FontHandle::hashCode() const
{
    return desc.hashCode() ^ (adt::DoubleHashCode(height) << 3);
}

bool FontHandle::equals(const FontHandle& other) const
{
    return desc.equals(other.desc) && height == other.height;
}

namespace {

// Metrics far beyond any screen still give defined integers.
int32_t saturate(double value)
{
    if (!(value > INT32_MIN))
        return value != value ? 0 : INT32_MIN;
    if (value >= INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// Set while the table goes at exit: the toolkit's timeout list may be gone
// by then, and nothing fires any more.
bool fontTableGone = false;

void armRetry(Font* font)
{
    // One pending retry per font, however often it is checked meanwhile.
    Fl::remove_timeout(Font::checkInProcessTimeout, font);
    Fl::repeat_timeout(0.2, Font::checkInProcessTimeout, font);
}

// The handle of a description under the options of the descriptor that
// serves it now.
FontHandle handleOf(const gui::FontDesc& desc)
{
    const Desc* served = FontFileType::findFontFileType(familyName(desc.name), desc.style);
    ADT_ASSERT_TEXT(served != nullptr, "desc != nullptr");
    return FontHandle(desc, served ? gui::fontSizeToHeight(desc.size, served->options) : 0.0);
}

} // namespace

Font::Font(int number, const FontHandle& handle, FontFileType::Desc& desc)
    : number(number), handle(handle), name(familyName(handle.desc.name)), desc(desc)
{
    this->handle.desc.name = name.c_str();
    resolveFile();
}

Font::~Font()
{
    if (!fontTableGone)
        Fl::remove_timeout(checkInProcessTimeout, this);
}

void Font::resolveFile()
{
    inProcess = false;
    file = fontFileCache.getFile(desc, handle.height, handle.desc.size == 0, handle.desc.style, inProcess);
    ADT_ASSERT_TEXT(file != nullptr, "_file != nullptr");
    if (inProcess)
        armRetry(this);
    updateMetrics();
}

Font* Font::check()
{
    if (file && !inProcess)
        return this;
    resolveFile();
    return this;
}

void Font::checkInProcessTimeout(void* data)
{
    auto* font = static_cast<Font*>(data);
    if (!font || (font->file && !font->inProcess))
        return;
    font->check();
}

void Font::updateMetrics()
{
    if (file && file->aggFont) {
        ascent = saturate(file->aggFont->ascender);
        descent = saturate(std::round(-file->aggFont->descender));
        lineHeight = saturate(file->aggFont->lineSpacing);
    } else if (file && file->rasterFont) {
        ascent = saturate(file->rasterFont->ascender);
        descent = saturate(std::round(-file->rasterFont->descender));
        lineHeight = saturate(file->rasterFont->leading);
    }
    const int64_t least = static_cast<int64_t>(ascent) + descent;
    if (lineHeight < least)
        lineHeight = saturate(static_cast<double>(least));
}

gui::AggFont* Font::aggFont()
{
    check();
    return file ? file->aggFont : nullptr;
}

gui::RasterFont* Font::rasterFont()
{
    check();
    return file ? file->rasterFont : nullptr;
}

namespace {

int lengthOf(unsigned int length)
{
    return length > static_cast<unsigned>(INT32_MAX) ? INT32_MAX : static_cast<int>(length);
}

} // namespace

int Font::textWidth(const char* text, unsigned int length, gui::DrawOffset offset, double scale)
{
    check();
    int width = 0;
    int height = 0;
    if (gui::RasterFont* raster = file->rasterFont)
        gui::RasterPaintInfo::calcTextSize(raster, adt::LongString(text, lengthOf(length)), width, height);
    else if (gui::AggFont* outline = file->aggFont)
        gui::PaintInfo::calcTextSize(outline, text, lengthOf(length), offset, width, height, scale);
    return width;
}

double Font::textDoubleWidth(const char* text, unsigned int length, gui::DrawOffset offset, double scale)
{
    check();
    if (gui::RasterFont* raster = file->rasterFont) {
        int width = 0;
        int height = 0;
        gui::RasterPaintInfo::calcTextSize(raster, adt::LongString(text, lengthOf(length)), width, height);
        return width;
    }
    double width = 0.0;
    double height = 0.0;
    if (gui::AggFont* outline = file->aggFont)
        gui::PaintInfo::calcTextDoubleSize(outline, text, lengthOf(length), offset, width, height, scale);
    return width;
}

double Font::textWidthInLine(const char* text, unsigned int length, double& width, double& position, bool reset)
{
    check();
    if (gui::RasterFont* raster = file->rasterFont) {
        gui::RasterPaintInfo::calcTextWitdh(raster, adt::LongString(text, lengthOf(length)), width, position,
                                            reset);
        return width;
    }
    if (gui::AggFont* outline = file->aggFont)
        return gui::PaintInfo::calcTextWitdh(outline, text, lengthOf(length), width, position, reset);
    return 0.0;
}

double Font::textWidthInLine(const adt::LongString& text, double& width, double& position, bool reset)
{
    return textWidthInLine(text.c_str(), static_cast<unsigned>(text.Length()), width, position, reset);
}

bool Font::existUnknownGlyph(const char* text, unsigned int length)
{
    check();
    if (file->rasterFont)
        return gui::RasterPaintInfo::existUnknownGlyph(file->rasterFont, text, length);
    return gui::PaintInfo::existUnknownGlyph(file->aggFont, text, length);
}

bool Font::updateForEllipsis(char* text, int& length, int capacity, int maxWidth, const char* ellipsis,
                             int ellipsisLength)
{
    check();
    if (file->rasterFont)
        return gui::RasterPaintInfo::updateForEllipsis(file->rasterFont, text, length, capacity, maxWidth, ellipsis,
                                                       ellipsisLength);
    return gui::PaintInfo::updateForEllipsis(file->aggFont, text, length, capacity, maxWidth, ellipsis,
                                             ellipsisLength);
}

SDL_Surface* Font::createSurface(const adt::LongString& text, const SDL_Color& colour, gui::DrawOffset offset,
                                 double scale, bool preferOutline, int factor, unsigned int flags)
{
    check();
    const int limit = gui::maxFontSurfaceSize(factor);
    gui::RasterFont* raster = file->rasterFont;
    gui::AggFont* outline = file->aggFont;
    const bool bitmap = raster && (!outline || !preferOutline || outline->options.glyphHorzScale == 1.0);
    if (!bitmap && !outline)
        return nullptr;
    int width = 0;
    int height = 0;
    if (bitmap)
        gui::RasterPaintInfo::calcTextSize(raster, text, width, height);
    else
        gui::PaintInfo::calcTextSize(outline, text.c_str(), text.Length(), offset, width, height, scale);
    width = std::clamp(width, 0, std::max(limit, 0));
    height = std::clamp(height, 0, std::max(limit, 0));
    SDL_Surface* surface =
        SDL_CreateRGBSurface(0, width, height + 1, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (!surface)
        return nullptr;
    if (bitmap) {
        gui::RasterPainter::textOut(surface, raster, 0, 0, text, colour.r, colour.g, colour.b, colour.a);
    } else {
        gui::Painter painter(surface->pixels, width, height + 1, surface->pitch);
        painter.clear(255, 255, 255, 0);
        painter.textOut(outline, text.c_str(), text.Length(), 0, 0, offset, scale, colour.r, colour.g, colour.b,
                        colour.a, flags);
    }
    return surface;
}

SDL_Surface* Font1251::createSurface(const adt::LongString&, const SDL_Color&, gui::DrawOffset, double, bool, int,
                                     unsigned int)
{
    return nullptr;
}

FontCache fontCache;

FontCache::~FontCache()
{
    fontTableGone = true;
    destroyFonts();
}

void FontCache::destroyFonts()
{
    _numbers.clear();
    _unlisted.clear();
    _fonts.Clear();
}

void FontCache::resetForTests()
{
    destroyFonts();
}

Font* FontCache::addFont(const FontHandle& handle, FontFileType::Desc& desc)
{
    auto* font = new Font(count(), handle, desc);
    _fonts.Insert(font);
    _numbers.push_back(font);
    return font;
}

Font* FontCache::findOrCreate(const gui::FontDesc& desc)
{
    const FontHandle handle = handleOf(desc);
    Font* font = _fonts.FindKey(handle);
    if (!font) {
        Desc* served = FontFileType::findFontFileType(familyName(desc.name), desc.style);
        font = addFont(handle, *served);
    }
    return font->check();
}

int FontCache::getFontHandle(const gui::FontDesc& desc, bool& inProcess)
{
    Font* font = findOrCreate(desc);
    inProcess = font->inProcess;
    return font->number;
}

int FontCache::getFontHandle(const gui::FontDesc& desc)
{
    return findOrCreate(desc)->number;
}

Font* FontCache::getFont(const gui::FontDesc& desc)
{
    return findOrCreate(desc);
}

Font* FontCache::getFont(const FontHandle& handle)
{
    Font* font = _fonts.FindKey(handle);
    if (!font) {
        Desc* served =
            FontFileType::findFontFileType(familyName(handle.desc.name), handle.desc.style);
        font = addFont(handle, *served);
    }
    return font->check();
}

Font* FontCache::getFont(int number)
{
    ADT_ASSERT_TEXT(!_numbers.empty(), "validIndex(index)");
    if (_numbers.empty())
        return nullptr;
    if (number < 0 || number >= count())
        number = 0;
    return _numbers[static_cast<size_t>(number)]->check();
}

Font* FontCache::createFont(const FontHandle& handle)
{
    Desc* served = FontFileType::findFontFileType(familyName(handle.desc.name), handle.desc.style);
    return new Font(count(), handle, *served);
}

void FontCache::clear(bool rebuild)
{
    if (!rebuild) {
        for (Font* font : _numbers)
            font->file = nullptr;
        return;
    }
    struct Noted {
        adt::LongString name;
        uint8_t size;
        uint8_t style;
        double height;
    };
    std::vector<Noted> noted;
    noted.reserve(_numbers.size());
    for (const Font* font : _numbers)
        noted.push_back(Noted{font->name, font->handle.desc.size, font->handle.desc.style, font->handle.height});
    destroyFonts();
    for (const Noted& n : noted) {
        const gui::FontDesc desc{n.name.c_str(), n.size, n.style};
        // A font sized by its pixel height has no point size to compute it
        // from: it keeps the height it was made with.
        const FontHandle handle = n.size == 0 ? FontHandle(desc, n.height) : handleOf(desc);
        Desc* served = FontFileType::findFontFileType(n.name, n.style);
        if (!_fonts.FindKey(handle)) {
            addFont(handle, *served);
            continue;
        }
        // Another font already has the handle; this one keeps its number
        // all the same, since callers hold numbers.
        _unlisted.push_back(std::make_unique<Font>(count(), handle, *served));
        _numbers.push_back(_unlisted.back().get());
    }
}

namespace gui {

namespace {

Fl_Graphics_Driver* driver()
{
    return fl_graphics_driver ? fl_graphics_driver : Fl_Display_Device::display_device()->driver();
}

Font* fontOf(int number)
{
    return fontCache.getFont(number);
}

} // namespace

int get_font(const FontDesc& desc)
{
    return fontCache.getFontHandle(desc);
}

int get_font(const FontDesc& desc, bool& inProcess)
{
    return fontCache.getFontHandle(desc, inProcess);
}

int get_font(const char* name, unsigned char size, unsigned char style)
{
    return get_font(FontDesc{name, size, style});
}

int get_font(const char* name, int size, unsigned char style)
{
    return get_font(FontDesc{name, static_cast<uint8_t>(size), style});
}

int get_font(const char* name, int size, unsigned char style, bool& inProcess)
{
    return get_font(FontDesc{name, static_cast<uint8_t>(size), style}, inProcess);
}

int get_font(int number, unsigned char size, unsigned char style)
{
    bool inProcess = false;
    return get_font(number, size, style, inProcess);
}

int get_font(int number, unsigned char size, unsigned char style, bool& inProcess)
{
    Font* font = fontOf(number);
    if (!font)
        return 0;
    if (font->handle.desc.size == size && font->handle.desc.style == style) {
        inProcess = font->inProcess;
        return font->number;
    }
    return get_font(FontDesc{font->name.c_str(), size, style}, inProcess);
}

int get_font(int number, int size, unsigned char style)
{
    return get_font(number, static_cast<unsigned char>(size), style);
}

int get_font(int number, FontDesc& out)
{
    Font* font = fontOf(number);
    if (!font)
        return 0;
    out = font->handle.desc;
    return font->number;
}

unsigned char get_font_style(int number)
{
    Font* font = fontOf(number);
    return font ? font->handle.desc.style : 0;
}

double get_font_charSize(int number)
{
    Font* font = fontOf(number);
    return font ? font->handle.height : 0.0;
}

void set_font(int number)
{
    Font* font = fontOf(number);
    driver()->font(number, font ? font->handle.desc.size : 0);
}

void set_font(int number, unsigned char size, unsigned char style)
{
    driver()->font(get_font(number, size, style), size);
}

void set_font(int number, unsigned char size, unsigned char style, bool& inProcess)
{
    driver()->font(get_font(number, size, style, inProcess), size);
}

void set_font(int number, int size, unsigned char style)
{
    driver()->font(get_font(number, static_cast<unsigned char>(size), style), size);
}

void set_font(int number, unsigned char size)
{
    driver()->font(number, size);
}

void set_font(int number, int size)
{
    driver()->font(number, size);
}

void clearFontCaches(bool rebuild)
{
    textureCache.clear();
    if (rebuild) {
        fontFileCache.clear();
        schemeFontCache.clear();
        scanlineFontCache.clear();
        // The texts of other font scales are kept for the whole run, but
        // their keys name fonts by address: the rebuilt table's fonts may
        // take the addresses of the old ones and find texts rendered in
        // another size or pixel width.
        scalableTextureCache.Clear();
        fontCache.clear(true);
    } else {
        schemeFontCache.clear();
        scanlineFontCache.clear();
        fontCache.clear(false);
        fontFileCache.clear();
    }
    clearAggFontCache();
    clearRasterFontCache();
}

namespace {

// The font 0 of the toolkit start: the system family at the normal size.
void loadFontFiles(const char* rootPath)
{
    fontFileCache._rootPath = rootPath ? rootPath : "";
    fontFileCache.loadSystemConf();
    const FontDesc system{core::S_SYSTEMFONTNAME, static_cast<uint8_t>(std::clamp(FL_NORMAL_SIZE, 0, 255)), 0};
    sdl_currentFont = fontCache.getFont(system);
    sdl_currentFont_atCharSize = false;
    // The driver reports the numbers of what is current.
    driver()->Fl_Graphics_Driver::font(sdl_currentFont->number, system.size);
}

const char* serviceName(Font* font, bool system)
{
    return system ? core::S_SYSTEMFONTNAME : font->name.c_str();
}

Font* serviceFont(int number)
{
    return fontCache.count() > 0 ? fontCache.getFont(number) : nullptr;
}

Font* serviceFontOfSize(Font* font, bool system, int size)
{
    return fontCache.getFont(FontDesc{serviceName(font, system), static_cast<uint8_t>(std::clamp(size, 0, 255)),
                                      font->handle.desc.style});
}

Font* serviceFontAtCharSize(Font* font, bool system, uint8_t flags, double charSize)
{
    return fontCache.getFont(FontHandle(FontDesc{serviceName(font, system), 0, flags}, charSize));
}

void serviceInfo(Font* font, paint::ToolkitFontInfo& info)
{
    font->check();
    info.index = font->number;
    info.size = font->handle.desc.size;
    info.flags = font->handle.desc.style;
    info.charSize = font->handle.height;
    info.ascent = font->ascent;
    info.descent = font->descent;
    info.lineHeight = font->lineHeight;
    info.inProcess = font->inProcess;
}

int serviceTextWidth(Font* font, const char* text, unsigned length, int offset, double scale)
{
    return font->textWidth(text, length, static_cast<DrawOffset>(offset), scale);
}

double serviceTextDoubleWidth(Font* font, const char* text, unsigned length, int offset, double scale)
{
    return font->textDoubleWidth(text, length, static_cast<DrawOffset>(offset), scale);
}

double serviceTextWidthInLine(Font* font, const char* text, unsigned length, double& pos, double& extent,
                              bool reset)
{
    return font->textWidthInLine(text, length, pos, extent, reset);
}

double serviceTextWidthInLineLong(Font* font, const adt::LongString& text, double& pos, double& extent, bool reset)
{
    return font->textWidthInLine(text, pos, extent, reset);
}

bool serviceEllipsis(Font* font, char* text, int& length, int capacity, int maxWidth, const char* ellipsis,
                     int ellipsisLength)
{
    return font->updateForEllipsis(text, length, capacity, maxWidth, ellipsis, ellipsisLength);
}

bool serviceUnknownGlyph(Font* font, const char* text, unsigned length)
{
    return font->existUnknownGlyph(text, length);
}

bool serviceOutlineMetrics(Font* font, double& internalLeading, double& internalHeight)
{
    font->check();
    if (font->file->rasterFont || !font->file->aggFont)
        return false;
    internalLeading = font->file->aggFont->internalLeading;
    internalHeight = font->file->aggFont->height;
    return true;
}

SDL_Surface* serviceCreateSurface(Font* font, const adt::LongString& text, const SDL_Color& colour, int offset,
                                  double scale, bool preferOutline, int factor, unsigned flags)
{
    if (!font)
        return nullptr;
    return font->check()->createSurface(text, colour, static_cast<DrawOffset>(offset), scale, preferOutline, factor,
                                        flags);
}

bool serviceRasterizeText(Font* font, const char* text, int length, double angle, adt::MemoryBuffer& covers)
{
    AggFont* outline = font ? font->check()->aggFont() : nullptr;
    return outline && serializeTextCoverage(outline, text, length, angle, covers);
}

} // namespace

void installFontServices()
{
    static paint::ToolkitFontServices fonts;
    fonts.getFont = serviceFont;
    fonts.getFontOfSize = serviceFontOfSize;
    fonts.getFontAtCharSize = serviceFontAtCharSize;
    fonts.info = serviceInfo;
    fonts.textWidth = serviceTextWidth;
    fonts.textDoubleWidth = serviceTextDoubleWidth;
    fonts.textWidthInLine = serviceTextWidthInLine;
    fonts.textWidthInLineLong = serviceTextWidthInLineLong;
    fonts.updateForEllipsis = serviceEllipsis;
    fonts.existUnknownGlyph = serviceUnknownGlyph;
    fonts.outlineMetrics = serviceOutlineMetrics;
    paint::installToolkitFontServices(&fonts);

    // Keeps what other parts of the paint layer installed.
    static paint::ToolkitPaintServices paint;
    if (&paint::toolkitPaintServices() != &paint)
        paint = paint::toolkitPaintServices();
    paint.clearFontAndTextureCache = clearFontCaches;
    paint.loadFontFiles = loadFontFiles;
    paint::installToolkitPaintServices(&paint);

    static const paint::ToolkitTextServices texts{serviceCreateSurface, serviceRasterizeText, paintTextCoverage};
    paint::installToolkitTextServices(&texts);
}

} // namespace gui

namespace core {

std::vector<adt::LongString> dynFontNames;
std::vector<adt::LongString> dynMonoFontNames;

namespace {

// The registry size each list was built for.
int dynFontNamesBuiltFor = -1;
int dynMonoFontNamesBuiltFor = -1;

bool isStandardFamily(const adt::LongString& name)
{
    for (const char* standard : FontFileType::standardFontNames) {
        if (std::strcmp(name.c_str(), standard) == 0)
            return true;
    }
    return false;
}

void appendListed(std::vector<adt::LongString>& names, const FontFileType::FontDescriptors& table)
{
    for (int i = 0; i < table.count(); ++i) {
        const Desc* desc = table.at(i);
        if (!desc->listed)
            continue;
        const adt::LongString& name = desc->displayName.Length() > 0 ? desc->displayName : desc->name;
        if (isStandardFamily(name))
            continue;
        bool present = false;
        for (const adt::LongString& have : names) {
            if (sameText(have, name)) {
                present = true;
                break;
            }
        }
        if (!present)
            names.push_back(name);
    }
}

void sortFrom(std::vector<adt::LongString>& names, size_t first)
{
    if (names.size() <= first)
        return;
    adt::QuickSort(names.begin() + static_cast<std::ptrdiff_t>(first), names.end(),
                   [](const adt::LongString& a, const adt::LongString& b) {
                       return compareText(adt::StringView(a.c_str(), static_cast<size_t>(a.Length())),
                                          adt::StringView(b.c_str(), static_cast<size_t>(b.Length()))) < 0;
                   });
}

void ensureFontNames()
{
    if (dynFontNames.empty() || dynFontNamesBuiltFor != FontFileType::descFonts.count())
        initDynFontNames();
}

void ensureMonoFontNames()
{
    if (dynMonoFontNames.empty() || dynMonoFontNamesBuiltFor != FontFileType::monoDescFonts.count())
        initDynMonoFontNames();
}

} // namespace

void initDynFontNames()
{
    dynFontNames.clear();
    for (const char* standard : FontFileType::standardFontNames)
        dynFontNames.emplace_back(standard);
    if (test::needRunTest)
        dynFontNames.emplace_back(MS_SANS_SERIF);
    appendListed(dynFontNames, FontFileType::descFonts);
    sortFrom(dynFontNames, FontFileType::COUNT_STANDARD_FONT_NAME);
    dynFontNamesBuiltFor = FontFileType::descFonts.count();
}

void initDynMonoFontNames()
{
    dynMonoFontNames.clear();
    dynMonoFontNames.emplace_back(FontFileType::standardFontNames[1]);
    appendListed(dynMonoFontNames, FontFileType::monoDescFonts);
    sortFrom(dynMonoFontNames, 1);
    dynMonoFontNamesBuiltFor = FontFileType::monoDescFonts.count();
}

unsigned long globalFontListCount()
{
    ensureFontNames();
    return dynFontNames.size();
}

adt::LongString globalFontListAt(unsigned long index)
{
    ensureFontNames();
    ADT_ASSERT_TEXT(index < dynFontNames.size(), "validIndex(index)");
    return index < dynFontNames.size() ? dynFontNames[index] : adt::LongString();
}

unsigned long globalMonoFontListCount()
{
    ensureMonoFontNames();
    return dynMonoFontNames.size();
}

adt::LongString globalMonoFontListAt(unsigned long index)
{
    ensureMonoFontNames();
    ADT_ASSERT_TEXT(index < dynMonoFontNames.size(), "validIndex(index)");
    return index < dynMonoFontNames.size() ? dynMonoFontNames[index] : adt::LongString();
}

} // namespace core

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

void resetFontRegistryForTests()
{
    // Fonts point into the file entries, and the toolkit at a font.
    sdl_currentFont = nullptr;
    sdl_currentFont_atCharSize = false;
    fontCache.resetForTests();
    core::dynFontNames.clear();
    core::dynMonoFontNames.clear();
    FontFileType::descFonts.clear();
    FontFileType::monoDescFonts.clear();
    FontFileType::defaultFondDesc = nullptr;
    FontFileType::rasterFiles.clear();
    FontFileType::absentFonts.clear();
    FontFileType::useAbsentFontsLog = false;
    gui::globalFontOptions = gui::builtinFontOptions();
    FL_NORMAL_SIZE = 14;
    fontFileCache.resetForTests();
    fontFileCache.fontFiles.Clear();
    // The faces read their bytes from the loaders' content: close them first.
    if (gui::fontFileList.get())
        gui::fontFileList->Clear();
    if (gui::rFontFileList.get())
        gui::rFontFileList->Clear();
    FontFileType::_fLoaderHash.Clear();
}
