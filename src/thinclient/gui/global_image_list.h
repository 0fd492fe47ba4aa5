// The icons the client carries and the decoding of icon data: the icon
// record, the built-in tables generated from the SVG sources at build time,
// the checks that tell whether ICO data is well-formed and has a size, the
// decoder of BMP entries into 32-bit pixels, and the conversions of ICO data
// into surfaces and PNG bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

#include "adt/adt_hash_list.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/request_task.h"
#include "thinclient/core/icon_def.h"
#include "thinclient/gui/fltk/gui_sdl_surface.h"
#include "thinclient/gui/gui_image_size.h"

struct SDL_Surface;
struct SDL_Cursor;
struct SvgParameters;
class SvgIcon;

namespace adt {
class MemoryBuffer;
class StringBuffer;
class TaggedBufferReader;
}

// One entry of an ICO directory, as stored (little-endian fields).
struct ICONDIRENTRY {
    uint8_t bWidth = 0;
    uint8_t bHeight = 0;
    uint8_t bColorCount = 0;
    uint8_t bReserved = 0;
    uint16_t wPlanes = 0;
    uint16_t wBitCount = 0;
    uint32_t dwBytesInRes = 0;
    uint32_t dwImageOffset = 0;
};

// A seasonal window icon: PNG bytes and the surface decoded on first use.
struct NYImage {
    const unsigned char* data;
    size_t size;
    SDL_Surface* surface;
};

extern IconDef icons[];
extern const int icons_count;
extern const IconDef dialog_icons[];
extern const int dialog_icons_count;
extern NYImage NY_IMAGES[];

bool isIcoIconFormat(const IconDef& def, adt::StringBuffer* report);
bool isSvgIconFormat(const IconDef& def);
// Whether the icon can be drawn at d: an ICO entry of exactly d x d, or SVG.
bool checkIconSizeAndFormat(const IconDef& def, gui::ImageDimension d);
// The first usable d x d entry of ICO data the caller has found well-formed.
bool entryFromIconDefUnchecked(const IconDef& def, gui::ImageDimension d, ICONDIRENTRY& entry);
bool checkPngSignature(const unsigned char* p);
// The ICO data has a valid header, at least one entry, and room for the
// directory and the sum of the entries' image sizes.
bool isWellFormedIco(const IconDef& def);
// Top-down B, G, R, A pixels of one BMP entry; true without decoding when
// out already holds bytes.
bool getIconRawPixels(const IconDef& def, const ICONDIRENTRY& entry, adt::MemoryBuffer& out, bool disabled);
// d x d pixels: R, G, B, A from the SVG icon when svg is given, else B, G, R,
// A from the ICO entry d x d.
bool iconDefToPixelsUnchecked(const IconDef& def, SvgIcon* svg, gui::ImageDimension d, adt::MemoryBuffer& out,
                              const SvgParameters& params, bool disabled);

// Palette (if any) followed by the stored rows of a w x h bitmap, to stored
// rows of B, G, R, A pixels; dst is cleared first. The colour of the first
// stored pixel is transparent for 4, 8 and 24 bits.
void convert1To32(adt::MemoryBuffer& src, adt::MemoryBuffer& dst, int w, int h);
void convert4To32(adt::MemoryBuffer& src, adt::MemoryBuffer& dst, int w, int h);
void convert8To32(adt::MemoryBuffer& src, adt::MemoryBuffer& dst, int w, int h);
void convert24To32(adt::MemoryBuffer& src, adt::MemoryBuffer& dst, int w, int h);

IconDef* findIconDefById(int id);
bool checkIconFormatFromMemory(const adt::MemoryBuffer& data, adt::StringBuffer* report);
// The seasonal image index (1 to 5), decoded once; null otherwise.
SDL_Surface* getNYSurface(unsigned long index);

namespace globalImage {
int getIconsCount();
int getIconId(unsigned long i);
}

namespace gui {
class StandardImageCacheItem;
}

class ImageListKey : public adt::HashListItem {
public:
    typedef ImageListKey KeyType;

    ImageListKey(int id, gui::ImageDimension dimension) : id(id), dimension(dimension) {}
    unsigned HashCode() const override { return KeyHashCode(*this); }
    static unsigned KeyHashCode(const ImageListKey& key);
    bool KeyEquals(const ImageListKey& key) const { return key.id == id && key.dimension == dimension; }

    int id;
    gui::ImageDimension dimension;
};

class ImageListItem : public ImageListKey {
public:
    // Throws when the icon has neither an ICO entry of the dimension nor SVG.
    ImageListItem(int id, gui::ImageDimension d, const IconDef& icon);
    ImageListItem(const ImageListKey& key, const IconDef& icon);
    ~ImageListItem() override;

    // The record, and the SVG parsed on the first call (null when none).
    void getIcon(IconDef& out, SvgIcon*& svg);

private:
    adt::UniquePtr<SvgIcon> _svg;
    const IconDef* _icon;
    bool _svgUntried = true;
};

// Icons by id and size: the icon folder, the server's collection and icons
// fetched by id, then the built-in table; decoded images live in
// gui::standardImageCache.
class ImageList : public core::RequestCallback {
public:
    ImageList();
    ~ImageList() override;

    void fillHash();
    bool fillHash(const IconDef& icon, gui::ImageDimension d);
    void fillIconFromDisk(int id);
    bool itemExists(int id, gui::ImageDimension d, bool collectionFirst);
    bool adjustSize(int id, gui::ImageDimension d, gui::ImageDimension& dim);
    gui::StandardImageCacheItem* getDataImageFromCache(int id, gui::ImageDimension d, bool disabled,
                                                       const SvgParameters* params);
    void draw(int id, gui::ImageSize size, int x, int y, bool disabled, const SvgParameters* params);
    SDL_Cursor* createCursor(int id, gui::ImageSize size, int hotX, int hotY, const SvgParameters* params);
    void getPixels(int id, gui::ImageSize size, adt::MemoryBuffer& out);
    void getIconsFromServer();
    void requestComplete(core::RequestCallbackTask* task) override;
    void requestError(core::RequestCallbackTask* task) override;
    // Files the icons of a reply in the collection; true when there were any.
    bool readIconsReply(adt::TaggedBufferReader& reader);

    bool filled = false;
    adt::HashList<ImageListItem> items;
    std::set<int> pendingIds;
    std::set<int> queuedIds;
    std::set<int> sentIds;
    bool requestRunning = false;
    // Ids whose icon-folder files were already looked for.
    std::set<int> checkedImages;

private:
    // The record at dimension g: the collection's when it has the id, else
    // the item's; false when neither.
    bool recordAt(int id, gui::ImageDimension g, IconDef& record);
};

extern ImageList globalImageList;
extern adt::LongString iconDiskFolder;
extern bool hasIconDisk;

void set_icon_disk_folder(const char* base);
adt::LongString getIconErrDefStr(int id, gui::ImageDimension d);
// type outside 1 to 5 draws nothing.
void draw_icon(core::IconType type, int x, int y, int w, int h, bool small);

namespace gui {

void draw_image(int id, ImageSize size, int x, int y, bool disabled, const SvgParameters* params = nullptr);
void get_image_content(int id, ImageSize size, adt::MemoryBuffer& out);
// Raised on every answer or failure of an icon request.
uint64_t imageListChangeNo();

// The ICO decoder behind the toolkit's createSurfaceFromIcon: the entry of
// height size (else the tallest) as a surface that owns a copy of its
// pixels; pixels also receives them. Empty on failure.
adt::SharedPtr<SdlSurface> decodeIconSurface(const adt::MemoryBuffer& data, adt::MemoryBuffer& pixels, int size);

// Installs the icon decoder and the image cache operations into the toolkit,
// and the fetch of missing icons behind core::checkImagesForLoad.
void installImageServices();

} // namespace gui

namespace tools {
// One entry of ICO data as PNG bytes appended to png.
bool iconToPng(const adt::MemoryBuffer& ico, adt::MemoryBuffer& png, int size);
}
