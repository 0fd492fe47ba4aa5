// The registry of font faces: which families and styles exist, which file
// serves each and with which rendering options. Faces come from the built-in
// set, the local "font.ini", the server's "fonts.ini" and the system fonts
// found through fontconfig, registered in that order; a request for a family
// and style always resolves to some face, and misses are recorded for the
// scheme export. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_hash_list.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/request_task.h"
#include "thinclient/gui/gui_agg_freetype.h"

namespace adt {
class FilePath;
class TaggedWriter;
}

namespace gui {
class RasterFont;
}

struct SDL_Color;
struct SDL_Surface;

namespace gui {

// The bits of FontOptions::keyMask, one per member in declaration order.
enum FontOptionBit : uint16_t {
    fontOptionDpi = 1 << 0,
    fontOptionGlyphVertScale = 1 << 1,
    fontOptionGlyphHorzScale = 1 << 2,
    fontOptionGamma = 1 << 3,
    fontOptionApproximationScale = 1 << 4,
    fontOptionWeight = 1 << 5,
    fontOptionSkewing = 1 << 6,
    fontOptionTextXScale = 1 << 7,
    fontOptionAutoKerning = 1 << 8,
    fontOptionTextYScale = 1 << 9,
    fontOptionExtraInterval = 1 << 10,
    fontOptionTopOrigin = 1 << 11,
    fontOptionHinting = 1 << 12,
    fontOptionOutline = 1 << 13,
    fontOptionLeadingA = 1 << 14,
    fontOptionLeadingM = 1 << 15,
};

// The options of built-in and system faces, and the start value of
// globalFontOptions.
const FontOptions& builtinFontOptions();

// The default options of configured faces; a "default" section changes them.
extern FontOptions globalFontOptions;

// Pixel height of a point size under a face's options, a whole number.
double fontSizeToHeight(int size, const FontOptions& options);
// The point size of a pixel height; not the exact inverse of fontSizeToHeight.
int heightToFontSize(double height, const FontOptions& options);

} // namespace gui

namespace FontFileType {

// One family and style.
struct Desc {
    uint16_t id = 0;
    // Lower-cased (ASCII letters only); with the style, the lookup key.
    adt::LongString name;
    // As the source spelled it; empty for built-in and configured faces.
    adt::LongString displayName;
    // The file name, or the full path of a system face.
    adt::LongString file;
    // From the server's configuration or from fontconfig.
    bool external = false;
    uint8_t style = 0;
    gui::FontOptions options;
    // Offered in the user's font lists.
    bool listed = false;
    // Made from the family's regular face for a style it does not have.
    bool substitute = false;
};

// A bitmap face of a ".fon" section.
struct RasterDesc {
    // As written in the section, not lower-cased.
    adt::LongString name;
    adt::LongString file;
    uint8_t style = 0;
    double height = 0.0;
    int32_t size = 0;
    int32_t index = 0;
    double ascender = 0.0;
    double descender = 0.0;
    double leading = 0.0;
};

// A family and style that a request did not find.
struct DescKey {
    adt::LongString name;
    uint8_t style = 0;
};

struct NameOfFontDescHashTraits {
    static unsigned HashCode(const adt::LongString& name, uint8_t style);
    static bool EqualKeys(const Desc& a, const adt::LongString& name, uint8_t style);
};

// Descriptors in creation order, indexed by name and style.
class FontDescriptors {
public:
    FontDescriptors() = default;
    FontDescriptors(const FontDescriptors&) = delete;
    FontDescriptors& operator=(const FontDescriptors&) = delete;

    // Copies the descriptor in; null when its name and style are already
    // there. Its id must be the current count.
    Desc* insert(Desc&& desc);
    Desc* find(const adt::LongString& name, uint8_t style) const;

    int count() const { return static_cast<int>(_items.size()); }
    Desc* at(int index) const { return _items[static_cast<size_t>(index)].get(); }
    // For tests: back to empty.
    void clear();

private:
    struct Key {
        const adt::LongString* name;
        uint8_t style;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return NameOfFontDescHashTraits::HashCode(*k.name, k.style); }
    };
    struct KeyEqual {
        bool operator()(const Key& a, const Key& b) const;
    };

    std::vector<std::unique_ptr<Desc>> _items;
    std::unordered_map<Key, Desc*, KeyHash, KeyEqual> _index;
};

extern FontDescriptors descFonts;
extern FontDescriptors monoDescFonts;
extern Desc* defaultFondDesc;
extern std::vector<RasterDesc> rasterFiles;
extern std::vector<DescKey> absentFonts;
extern bool useAbsentFontsLog;

inline constexpr const char SYSTEM_SECTION[] = "systemfont";
inline constexpr const char SYSTEM_FILE_NAME[] = "PTS55E.ttf";
inline constexpr int COUNT_STANDARD_FONT_NAME = 3;
extern const char* const standardFontNames[COUNT_STANDARD_FONT_NAME];

// The descriptor of a family and style, or null.
Desc* fontFileType(adt::LongString name, unsigned char style);
// The built-in or locally configured descriptor of a style; never null once
// the built-in faces are registered.
Desc* fontInternFileType(unsigned char style);
// The descriptor that serves a request; records misses in absentFonts.
Desc* findFontFileType(adt::LongString name, unsigned char style);

// The whole bytes of one font file, read from disk or fetched from the
// server by file name. Made the first time a file is needed, kept for the
// run and never restarted: a failed fetch stays failed.
class FileContentLoader : public adt::RcObject, public core::RequestCallback {
public:
    // Reads the file at once; a file that does not open leaves the loader
    // done without content.
    explicit FileContentLoader(adt::FilePath& path);
    // Asks the server for the file; done when the reply or the failure comes.
    explicit FileContentLoader(adt::LongString name);

    void requestComplete(core::RequestCallbackTask* task) override;
    void requestError(core::RequestCallbackTask* task) override;

    adt::MemoryBuffer content;
    // The server's error text, or one of the loader's own.
    adt::LongString errorText;
    bool done = false;
    bool ok = false;
    // Without folder.
    adt::LongString fileName;
    // The key in the loader table: the file name, or the full path of a
    // system face, whose file names may repeat across folders.
    adt::LongString key;
};

struct LoaderTraits {
    using ItemType = adt::SharedPtr<FileContentLoader>;
    using KeyType = adt::LongString;
    static unsigned HashCode(const KeyType& key);
    static const KeyType& GetKey(const ItemType& item) { return item->key; }
    static bool EqualKeys(const KeyType& a, const KeyType& b);
};

// Every loader by key, at most one per key.
extern adt::HashTable<LoaderTraits, 4> _fLoaderHash;

// True, with the content size, when the file's loader finished with content.
bool getSize(adt::LongString name, unsigned long& size);
// False without a loader; otherwise inProcess = not done and, once done, the
// error text ("Unknown error." for a failure without one).
bool getResultLoader(adt::LongString name, bool& inProcess, adt::LongString& error);

} // namespace FontFileType

// One loaded font at one pixel height: the outline font, the bitmap font or
// both that serve a descriptor, style and sizing mode. Neither font is owned:
// they belong to the face caches.
class FontFile : public adt::HashListItem {
public:
    // The top style bit: the height was given in pixels (font size 0).
    static constexpr uint16_t charSizeFlag = 0x8000;

    struct FontKey {
        double height = 0.0;
        uint16_t id = 0;
        uint16_t style = 0;
    };
    using KeyType = FontKey;

    // Also sets the outline font's glyph loading from its hinting option.
    FontFile(gui::AggFont* font, unsigned short id, double height, unsigned char style);
    FontFile(gui::RasterFont* font, unsigned short id, double height, unsigned char style);

    unsigned HashCode() const override { return KeyHashCode(key()); }
    static unsigned KeyHashCode(const FontKey& key);
    bool KeyEquals(const FontKey& other) const
    {
        return height == other.height && id == other.id && style == other.style;
    }
    FontKey key() const { return FontKey{height, id, style}; }

    double height;
    uint16_t id;
    uint16_t style;
    gui::AggFont* aggFont = nullptr;
    gui::RasterFont* rasterFont = nullptr;
};

namespace gui {

// FreeType's load flags for a hinting option: 1 light, 2 none, else full.
void setFontHinting(AggFont* font, int32_t hinting);

} // namespace gui

// The registry object.
class FontFileCache : public core::RequestCallback {
public:
    // A configuration section being read.
    struct Conf {
        adt::LongString name;
        adt::LongString section;
        uint8_t style = 0;
        gui::FontOptions options;
        int32_t size = 0;
        int32_t index = 0;
        double ascender = 0.0;
        double descender = 0.0;
        double leading = 0.0;
    };

    FontFileCache() = default;

    // Registers the built-in faces, then reads "font.ini" of the settings
    // folder of _rootPath; a missing file throws the foundation's file error
    // after the built-in faces are in.
    void loadSystemConf();
    // Asks the server for "fonts.ini" unless it has answered already.
    void loadConf();

    void requestComplete(core::RequestCallbackTask* task) override;
    void requestError(core::RequestCallbackTask* task) override;

    // One pass over a configuration, from `text` when given, else from the
    // file at `path`.
    void applyConf(const char* path, adt::LongString* text, bool defaultsOnly, bool fromServer);
    void applyDefConf(const char* path, adt::LongString* text, bool fromServer);
    void applyFontsConf(const char* path, adt::LongString* text, bool fromServer);
    // Both passes, then, for the server's file, the system faces.
    void applyConf(const char* path, adt::LongString* text, bool fromServer);
    // A finished section: kind 255 the "default" section, 0 any other.
    void applyConf(unsigned char kind, Conf& conf, bool fromServer);

    // Registers the system faces through fontconfig, once per process.
    void loadLocalConf();

    // The entry that serves a descriptor at a pixel height, sizing mode and
    // requested style; never null. Sets inProcess when a file the answer
    // depends on is still being fetched; meanwhile the built-in face of the
    // style serves.
    FontFile* getFile(FontFileType::Desc& desc, double height, bool charSize, unsigned char style,
                      bool& inProcess);
    // Drops the fonts of every entry (the entries stay); the next resolution
    // attaches them again.
    void clear();
    static void clearItem(adt::HashListItem* item);

    bool serverConfAnswered() const { return _serverConfAnswered; }
    bool systemFontsLoaded() const { return _systemFontsLoaded; }
    void resetForTests()
    {
        _serverConfAnswered = false;
        _systemFontsLoaded = false;
    }

    adt::LongString _rootPath;
    // Entries are made on first resolution and kept for the run.
    adt::HashList<FontFile> fontFiles;

private:
    void registerBuiltinFaces();
    // The server's text, read with both passes, then the system faces.
    void applyServerText(const adt::LongString& text);

    bool _serverConfAnswered = false;
    bool _systemFontsLoaded = false;
};

extern FontFileCache fontFileCache;

// Empties the absent-font list.
void clearAbsentFontList();
// Reports the absent fonts in the current wait window's task, once per
// request of the used-fonts record.
void showAbsentFontsLog();

namespace gui {

// A font as widgets name it: family, point size (0: the pixel height is
// given apart) and style bits. The name is not owned.
struct FontDesc {
    const char* name = nullptr;
    uint8_t size = 0;
    uint8_t style = 0;

    // Over the lower-cased name, the size and the style, each rotated in.
    unsigned hashCode() const;
    // Names compared ignoring ASCII letter case.
    bool equals(const FontDesc& other) const;
};

} // namespace gui

// The key of the font table: a description and its pixel height.
class FontHandle {
public:
    FontHandle(const gui::FontDesc& desc, double height) : desc(desc), height(height) {}
    FontHandle(const FontHandle& other) = default;
    FontHandle& operator=(const FontHandle& other) = default;

    unsigned hashCode() const;
    // Heights equal exactly; a NaN height matches nothing.
    bool equals(const FontHandle& other) const;

    gui::FontDesc desc;
    double height;
};

// One font of the table: a description at a pixel height bound to the file
// entry that serves it, with its metrics in device pixels.
class Font : public adt::HashListItem {
public:
    using KeyType = FontHandle;

    // Resolves the file entry at once; a file still being fetched arms a
    // retry every 0.2 seconds until it has come.
    Font(int number, const FontHandle& handle, FontFileType::Desc& desc);
    // A pending retry goes with the font.
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    unsigned HashCode() const override { return handle.hashCode(); }
    static unsigned KeyHashCode(const FontHandle& key) { return key.hashCode(); }
    bool KeyEquals(const FontHandle& key) const { return handle.equals(key); }

    // A new surface (owned by the caller) holding the text in the colour on
    // transparent white, one row taller than the text; null when it cannot
    // be made.
    virtual SDL_Surface* createSurface(const adt::LongString& text, const SDL_Color& colour, gui::DrawOffset offset,
                                       double scale, bool preferOutline, int factor, unsigned int flags);

    // Makes sure the file entry is resolved and current.
    Font* check();
    gui::AggFont* aggFont();
    gui::RasterFont* rasterFont();

    // Whole pixels; the bitmap font measures when there is one.
    int textWidth(const char* text, unsigned int length, gui::DrawOffset offset, double scale);
    double textDoubleWidth(const char* text, unsigned int length, gui::DrawOffset offset, double scale);
    // One piece of a line: the two references are the line width and the
    // running position of the fonts' piecewise measuring.
    double textWidthInLine(const char* text, unsigned int length, double& width, double& position, bool reset);
    double textWidthInLine(const adt::LongString& text, double& width, double& position, bool reset);
    bool existUnknownGlyph(const char* text, unsigned int length);
    bool updateForEllipsis(char* text, int& length, int capacity, int maxWidth, const char* ellipsis,
                           int ellipsisLength);

    // The retry while the file is being fetched; data is the font.
    static void checkInProcessTimeout(void* font);
    void updateMetrics();

    int32_t number;
    // Its description's name points to `name`.
    FontHandle handle;
    adt::LongString name;
    FontFile* file = nullptr;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t lineHeight = 0;
    FontFileType::Desc desc;
    bool inProcess = false;

private:
    // Gets the file entry again, arming the retry while it is in process.
    void resolveFile();
};

// A font that draws no surfaces.
class Font1251 : public Font {
public:
    using Font::Font;
    SDL_Surface* createSurface(const adt::LongString& text, const SDL_Color& colour, gui::DrawOffset offset,
                               double scale, bool preferOutline, int factor, unsigned int flags) override;
};

// The font table: fonts by handle and by number, numbers given in creation
// order and never reused. A number beyond the end means font 0.
class FontCache {
public:
    FontCache() = default;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    ~FontCache();

    int getFontHandle(const gui::FontDesc& desc, bool& inProcess);
    int getFontHandle(const gui::FontDesc& desc);
    Font* getFont(const gui::FontDesc& desc);
    Font* getFont(const FontHandle& handle);
    Font* getFont(int number);
    // A font numbered with the current count that the table does not hold.
    Font* createFont(const FontHandle& handle);
    // false: every font resolves its file again on next use. true: the fonts
    // are made anew under the current options and pixel width, each keeping
    // its number.
    void clear(bool rebuild);

    int count() const { return static_cast<int>(_numbers.size()); }
    // For tests: no font.
    void resetForTests();

private:
    Font* findOrCreate(const gui::FontDesc& desc);
    Font* addFont(const FontHandle& handle, FontFileType::Desc& desc);
    void destroyFonts();

    adt::HashList<Font> _fonts;
    std::vector<Font*> _numbers;
    // Fonts the rebuild had to keep under their own numbers although an
    // earlier font has the same handle: held here, not in the hash list.
    std::vector<std::unique_ptr<Font>> _unlisted;
};

extern FontCache fontCache;

namespace gui {

int get_font(const FontDesc& desc);
int get_font(const FontDesc& desc, bool& inProcess);
int get_font(const char* name, unsigned char size, unsigned char style);
// The size is taken modulo 256.
int get_font(const char* name, int size, unsigned char style);
int get_font(const char* name, int size, unsigned char style, bool& inProcess);
// The font of that number at another size and style: the same number when
// they already match.
int get_font(int number, unsigned char size, unsigned char style);
int get_font(int number, unsigned char size, unsigned char style, bool& inProcess);
int get_font(int number, int size, unsigned char style);
// Fills out with the description; its name stays valid while the font lives.
// Answers the number of the font used.
int get_font(int number, FontDesc& out);
unsigned char get_font_style(int number);
double get_font_charSize(int number);

// Makes a font current in the toolkit.
void set_font(int number);
void set_font(int number, unsigned char size, unsigned char style);
void set_font(int number, unsigned char size, unsigned char style, bool& inProcess);
// The lookup takes the size modulo 256; the toolkit gets it whole.
void set_font(int number, int size, unsigned char style);
// Without any lookup.
void set_font(int number, unsigned char size);
void set_font(int number, int size);

// clearFontAndTextureCache: the toolkit's text caches, which hold fonts, go
// first. Rebuilding makes the table anew; otherwise fonts resolve their files
// again on next use.
void clearFontCaches(bool rebuild);

// Puts the font table and font files under the toolkit's text driver, its
// text texture caches and font loading.
void installFontServices();

} // namespace gui

namespace core {

inline constexpr const char MS_SANS_SERIF[] = "MS Sans Serif";

// The family names of the font pick lists: the three standard families,
// then the others sorted. Built on first use and again whenever the
// registry has grown since.
extern std::vector<adt::LongString> dynFontNames;
extern std::vector<adt::LongString> dynMonoFontNames;

void initDynFontNames();
void initDynMonoFontNames();
unsigned long globalFontListCount();
adt::LongString globalFontListAt(unsigned long index);
unsigned long globalMonoFontListCount();
adt::LongString globalMonoFontListAt(unsigned long index);

} // namespace core

// True when every font file loader has finished (or there is none).
bool isUsedFontsDone();
// The used-fonts record of a scheme export: for each file loaded with
// content, its name (2), bytes (3) and the family and style using it (4).
void storeUsedFontsToWriter(adt::TaggedWriter& writer);

// For tests: the registry as at program start (descriptors, bitmap entries,
// absent fonts, flags, global options, file entries, loaders and the faces
// opened over their bytes).
void resetFontRegistryForTests();
