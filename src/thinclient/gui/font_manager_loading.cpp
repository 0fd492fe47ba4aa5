// Font files: their content read from disk or fetched by name from the
// server, and the resolution of a descriptor, height and style to an outline
// or bitmap font.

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
using FontFileType::Desc;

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
                adt::MemoryBuffer bytes;
                reader.Get(bytes);
                content.MoveFrom(bytes);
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
