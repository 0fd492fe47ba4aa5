// The program's clipboard. Every copy and paste goes through one proxy,
// core::globalClipboard, which keeps one data block per clipboard format and
// exchanges them with the desktop's clipboard (core::Clipboard's system
// side). Publishing happens in one step after all formats are written;
// loading is polled: a paste is started, asked again from toolkit timeouts
// while the desktop answers, and then read from the proxy. The client's own
// formats are also offered as web custom formats, listed in a map text.
// GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/task.h"

namespace adt {
class MemoryTaggedWriter;
}

namespace core {

struct Clipboard {
    // One bit per format, so that sets of formats are masks.
    enum Format : uint32_t {
        NoFormat = 0,
        Text = 0x2,
        Html = 0x4,
        // Never produced; the bit stays taken so that no other format reuses it.
        Reserved8 = 0x8,
        // A device-independent bitmap: the 40-byte information header,
        // the colour table and the pixel rows, without a file header.
        Dib = 0x10,
        Png = 0x20,
        Files = 0x40,
        Rtf = 0x80,
        OdgDrawing = 0x400,
        // The web custom format map text; only between the proxy and the
        // system side, never kept as an item.
        FormatMap = 0x10000,
        Records = 0x100000,
        Column = 0x200000,
        Metanode = 0x400000,
        Directory = 0x800000,
        DirectoryColumn = 0x1000000,
        DocData = 0x2000000,
        Groups = 0x4000000,
        Scheme = 0x8000000,
        Designer = 0x10000000,
    };

    struct SupportFormat {
        Format format = NoFormat;
        // Empty for "none". An empty x11Name keeps the format in the process.
        adt::LongString windowsName;
        adt::LongString x11Name;
        adt::LongString webName;
    };

    struct WebCustomFormat {
        adt::LongString name;
        Format format = NoFormat;
        // The X atom of the custom format's target; 0 for none.
        uint64_t osId = 0;
    };

    // The formats the client knows, in table order; filled once by
    // initSupportFormats when the main window is made.
    static adt::Array<SupportFormat> supportFormats;
    static void initSupportFormats();
    // The row of the format; null when it is not in the table.
    static const SupportFormat* findSupportFormat(uint32_t format);

    // The system side, installed by the toolkit (ClipboardServices). Without
    // it every operation answers 0 or AsyncNo and does nothing.
    static void initXWindow();
    static void destroyXWindow();
    static void registerSupportFormats();
    // The id of the target prefix + index + one quotation mark; 0 when
    // inactive.
    static uint64_t registerWebCustomFormat(uint64_t index, const char* prefix);
    // Forgets the data handed over for publishing; the selection stays.
    static void clear();
    // Hands the data of one format over for publishing: 1 taken, 0 not,
    // AsyncNotYet to hand it again later.
    static int copy(Format format, const adt::LongString& text);
    static int copy(Format format, const adt::MemoryBuffer& data);
    // Announces the formats and takes the selection.
    static int copy(const adt::Array<Format, true>& formats);
    static AsyncBool getAvailableFormats(uint32_t& mask);
    // Text and Files into a string, any other format into a buffer.
    static AsyncBool paste(Format format, adt::LongString& text);
    static AsyncBool paste(Format format, adt::MemoryBuffer& data);
    static bool actualFormatCache(Format format);
    // The local paths of a text/uri-list, each followed by a line feed:
    // file URLs of this host, percent-decoded ("+" stays); other schemes and
    // hosts are skipped. A "%" without two characters after it throws
    // adt::Exception "uriDecode: unexpected end of stream".
    static adt::LongString uriListToPaths(const char* list, size_t length);
    static void alertIfNotAvailableFromMenu(bool) {}

    // The generic clipboard interface, shaped like LocalClipboard's. The
    // trailing numbers are taken and ignored.
    static AsyncBool tryGetString(Format format, adt::LongString& text) { return paste(format, text); }
    static AsyncBool tryGetContent(Format format, adt::MemoryBuffer& data) { return paste(format, data); }
    static int setMemoryBuffer(Format format, const adt::MemoryBuffer& data, unsigned = 0, unsigned = 0);
    static int setWriter(Format format, adt::MemoryTaggedWriter& writer, unsigned = 0, unsigned = 0);
    static int setString(Format format, const adt::LongString& text, unsigned = 0, unsigned = 0);
    static bool setWebCustomFormatsMap(const adt::LongString& text, unsigned = 0, unsigned = 0);
};

// The system side's operations behind core::Clipboard. The defaults are those
// of no desktop: nothing leaves the process and nothing can be loaded. The X
// selection side of the toolkit installs its table at start-up.
struct ClipboardServices {
    void (*initXWindow)() = nothing;
    void (*destroyXWindow)() = nothing;
    void (*registerSupportFormats)() = nothing;
    uint64_t (*registerWebCustomFormat)(uint64_t index, const char* prefix) = noTarget;
    void (*clear)() = nothing;
    int (*copyText)(const adt::LongString& text) = noCopyText;
    int (*copyData)(Clipboard::Format format, const adt::MemoryBuffer& data) = noCopyData;
    int (*copyFormats)(const adt::Array<Clipboard::Format, true>& formats) = noCopyFormats;
    AsyncBool (*getAvailableFormats)(uint32_t& mask) = noFormats;
    AsyncBool (*pasteText)(Clipboard::Format format, adt::LongString& text) = noPasteText;
    AsyncBool (*pasteData)(Clipboard::Format format, adt::MemoryBuffer& data) = noPasteData;
    bool (*actualFormatCache)(Clipboard::Format format) = noActualFormat;
    // The toolkit's timeouts, for a store that must be handed over again
    // later. Without a toolkit nothing is ever asked again.
    void (*addTimeout)(double seconds, void (*callback)(void*), void* argument) = noTimeout;
    // A null callback removes every timeout of the argument.
    void (*removeTimeout)(void (*callback)(void*), void* argument) = noRemoveTimeout;

    static void nothing();
    static uint64_t noTarget(uint64_t index, const char* prefix);
    static int noCopyText(const adt::LongString& text);
    static int noCopyData(Clipboard::Format format, const adt::MemoryBuffer& data);
    static int noCopyFormats(const adt::Array<Clipboard::Format, true>& formats);
    static AsyncBool noFormats(uint32_t& mask);
    static AsyncBool noPasteText(Clipboard::Format format, adt::LongString& text);
    static AsyncBool noPasteData(Clipboard::Format format, adt::MemoryBuffer& data);
    static bool noActualFormat(Clipboard::Format format);
    static void noTimeout(double seconds, void (*callback)(void*), void* argument);
    static void noRemoveTimeout(void (*callback)(void*), void* argument);
};

// Installs the system side, which must stay alive while installed; null
// takes it away. Answers the table installed before (null for the defaults).
const ClipboardServices* installClipboardServices(const ClipboardServices* services);

// The map of web custom formats: the client's formats offered a second time
// under numbered targets whose names begin with OS_PREFIX, listed by a JSON
// text offered under the map target.
class WebCustomFormatMap {
public:
    static constexpr const char* OS_PREFIX = "application/web;type=\"custom/format";
    static constexpr const char* MAP_TARGET = "application/web;type=\"custom/formatmap\"";

    // The id of the format's custom target, made when missing; 0 for a
    // format without a web name.
    uint64_t addCustomWebFormatFor(Clipboard::Format format);
    void storeMapToClipboard();
    // The map text of the current entries.
    void writeMapText(adt::MemoryBuffer& out) const;
    // Rebuilds formats from a map text; false, with formats untouched, when
    // the text is not a map.
    bool loadMapFrom(const adt::LongString& text);
    bool loadMapFrom(const char* text, size_t length);
    bool loadMapFromClipboard();
    bool loadMapFromCache();
    bool getCustomFormatOsId(Clipboard::Format format, uint64_t& osId) const;
    uint32_t getAvailableFormats() const;
    Clipboard::Format getActualFormat(uint64_t osId) const;
    void clear();

    adt::Array<Clipboard::WebCustomFormat> formats;
    uint64_t osId = 0;
    adt::MemoryBuffer mapText;
};

// One pasted file with its contents; nothing on this system makes them.
struct CbFileContent {
    adt::LongString name;
    adt::MemoryBuffer content;
};

class ProxyClipboard {
public:
    enum State : int32_t {
        Idle = 0,
        StoreToClipboard = 1,
        WaitFormats = 2,
        WaitData = 3,
    };

    class AtomItem : public adt::RcObject {
    public:
        uint32_t format = 0;
        adt::MemoryBuffer data;
    };

    struct ItemTraits {
        using ItemType = adt::OwnedPtr<AtomItem>;
        using KeyType = uint32_t;
        static unsigned HashCode(const uint32_t& format) { return format * 2654435761u; }
        static uint32_t GetKey(const ItemType& item) { return item->format; }
        static bool EqualKeys(uint32_t a, uint32_t b) { return a == b; }
    };

    ProxyClipboard() = default;
    ProxyClipboard(const ProxyClipboard&) = delete;
    ProxyClipboard& operator=(const ProxyClipboard&) = delete;
    ~ProxyClipboard();

    // Publishing.
    void clear();
    void clear(Clipboard::Format format);
    void write(Clipboard::Format format, const void* data, size_t size);
    void write(const char* text, size_t size);
    void storeToClipboard();
    // 0 when the text went out; the busy state, and nothing done, while a
    // store is running.
    int copy(const char* text, size_t size);
    // Bottom-up rows as they are, 8 * bytesPerPixel bits a pixel.
    void writeImage(const void* pixels, int width, int height, int bytesPerPixel);
    void storeImage(const void* pixels, int width, int height, int bytesPerPixel);

    // Loading.
    bool readyLoadFromClipboard() const { return _state != StoreToClipboard; }
    AsyncBool loadFromClipboard(const adt::Array<Clipboard::Format, true>& formats, Clipboard::Format& outFormat,
                                bool force);
    AsyncBool loadFromClipboard(Clipboard::Format format, Clipboard::Format& outFormat, bool force);
    // The same, and the loaded data copied into buffer: a Dib as a BMP
    // file, a file list left to readFiles.
    AsyncBool loadFromClipboard(const adt::Array<Clipboard::Format, true>& formats, Clipboard::Format& outFormat,
                                adt::MemoryBuffer& buffer, bool force);
    AsyncBool loadFromClipboard(Clipboard::Format format, Clipboard::Format& outFormat, adt::MemoryBuffer& buffer,
                                bool force);
    // The item's bytes where they lie, valid until the item changes; empty
    // when there is none.
    const adt::MemoryBuffer& read(Clipboard::Format format) const;
    void read(Clipboard::Format format, adt::MemoryBuffer& buffer) const;
    const adt::MemoryBuffer& read() const { return read(Clipboard::Text); }
    void readText(adt::LongString& text) const;
    void readFiles(adt::Array<adt::LongString>& paths) const;
    void readFilesWithContent(adt::Array<CbFileContent>& files);
    // Appends a BMP file made from the Dib item; nothing when the item's
    // sizes do not add up.
    void loadImage(adt::MemoryBuffer& buffer) const;

    // Queries: a paste is always offered; whether data comes is learnt by
    // loading.
    bool has(Clipboard::Format) const { return true; }
    bool hasText() const { return true; }
    AsyncBool has(uint32_t& mask) const { return Clipboard::getAvailableFormats(mask); }
    void preparePaste() {}

    // Text fed from outside the system clipboard (the on-screen keyboard).
    void clearWasmAdapted(bool all);
    void writeWasmAdapted(const char* text, size_t size);
    bool changedWasmAdapted(const char* text, size_t size) const;

    static void storeToClipboardTimeout(void* proxy);

    WebCustomFormatMap map;
    adt::HashTable<ItemTraits, 4> items;
    adt::HashTable<ItemTraits, 4> savedItems;
    int32_t _state = Idle;
    adt::Array<Clipboard::Format, true> storeQueue;
    uint32_t availableFormats = 0;
    adt::Array<Clipboard::Format, true> loadQueue;

private:
    AtomItem* find(uint32_t format) const;
    void storeStep();

    // The formats the running store announces when its queue is done.
    adt::Array<Clipboard::Format, true> _announced;
};

extern ProxyClipboard globalClipboard;
extern adt::Array<CbFileContent> loadFileContentList;

adt::Array<adt::MemoryBuffer>& getClipboardIntermediateImagesBuffer();
void clipboardLocalPasteClear();

// An in-process clipboard with the generic interface; nothing on this
// system selects it in place of the system clipboard.
class LocalClipboard {
public:
    class Entry : public adt::RcObject {
    public:
        uint32_t format = 0;
        adt::MemoryBuffer data;
    };

    static LocalClipboard& instance();

    bool tryGetString(Clipboard::Format format, adt::LongString& text) const;
    bool tryGetContent(Clipboard::Format format, adt::MemoryBuffer& data) const;
    int setMemoryBuffer(Clipboard::Format format, const adt::MemoryBuffer& data, unsigned = 0, unsigned = 0);
    int setWriter(Clipboard::Format format, adt::MemoryTaggedWriter& writer, unsigned = 0, unsigned = 0);
    int setString(Clipboard::Format format, const adt::LongString& text, unsigned = 0, unsigned = 0);
    bool getAvailableFormats(uint32_t& mask) const;
    void clear();

private:
    struct EntryTraits {
        using ItemType = adt::OwnedPtr<Entry>;
        using KeyType = uint32_t;
        static unsigned HashCode(const uint32_t& format) { return format * 2654435761u; }
        static uint32_t GetKey(const ItemType& entry) { return entry->format; }
        static bool EqualKeys(uint32_t a, uint32_t b) { return a == b; }
    };
    adt::HashTable<EntryTraits, 4> _entries;
};

// The on-screen keyboard's side of an asynchronous (web) clipboard: told when
// a copy went out and when pasted text arrived.
class IJSAsyncClipboard {
public:
    virtual ~IJSAsyncClipboard() = default;
    virtual void callbackCopyText() = 0;
    virtual void callbackPasteText(adt::LongString text) = 0;
};

// For tests: an empty idle proxy, an empty format table and local clipboard.
void resetGlobalClipboard();

} // namespace core
