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

// True when every font file loader has finished (or there is none).
bool isUsedFontsDone();
// The used-fonts record of a scheme export: for each file loaded with
// content, its name (2), bytes (3) and the family and style using it (4).
void storeUsedFontsToWriter(adt::TaggedWriter& writer);

// For tests: the registry as at program start (descriptors, bitmap entries,
// absent fonts, flags, global options, file entries, loaders and the faces
// opened over their bytes).
void resetFontRegistryForTests();
