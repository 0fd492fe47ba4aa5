#include "thinclient/core/core_clipboard.h"

#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_services.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/tools_bmp_to_png.h"
#include "thinclient/core/uri_encoding.h"

namespace core {

namespace {

adt::ServiceSlot<ClipboardServices> systemSide;

const ClipboardServices& sys() { return systemSide.get(); }

// The formats a store publishes, in this order; Rtf and OdgDrawing are
// never published.
constexpr Clipboard::Format _allFormats[] = {
    Clipboard::Text,    Clipboard::Html,      Clipboard::Reserved8,       Clipboard::Dib,
    Clipboard::Png,     Clipboard::Files,     Clipboard::Records,         Clipboard::Column,
    Clipboard::Metanode, Clipboard::Directory, Clipboard::DirectoryColumn, Clipboard::DocData,
    Clipboard::Groups,  Clipboard::Scheme,    Clipboard::Designer,
};

// What text fed from outside sets aside.
constexpr Clipboard::Format _wasmAdaptedFormats[] = {Clipboard::Text, Clipboard::Png};

struct FormatRow {
    Clipboard::Format format;
    const char* windowsName;
    const char* x11Name;
    const char* webName;
};

// OdgDrawing stands before Files.
constexpr FormatRow formatTable[] = {
    {Clipboard::Text, "", "UTF8_STRING", ""},
    {Clipboard::Html, "HTML Format", "text/html", ""},
    {Clipboard::Reserved8, "", "", ""},
    {Clipboard::Dib, "", "", ""},
    {Clipboard::Png, "PNG", "image/png", ""},
    {Clipboard::OdgDrawing, "Drawing Format",
     "application/x-openoffice-drawing;windows_formatname=\"Drawing Format\"", ""},
    {Clipboard::Files, "", "text/uri-list", ""},
    {Clipboard::Rtf, "Rich Text Format", "application/rtf", "application/rtf"},
    {Clipboard::Records, "KORVAN_FULL_DATA_THIN", "vuro/records", "application/x.vuro.records"},
    {Clipboard::Column, "KORVAN_COLUMN_DATA", "vuro/column", "application/x.vuro.column"},
    {Clipboard::Metanode, "KRV_METANODE_CLIPBOARD_FORMAT", "vuro/metanode", "application/x.vuro.metanode"},
    {Clipboard::Directory, "KRV_DIRECTORY_CLIPBOARD_FORMAT", "vuro/directory", "application/x.vuro.directory"},
    {Clipboard::DirectoryColumn, "KRV_DIRECTORY_COLUMN_CLIPBOARD_FORMAT", "vuro/directorycolumn",
     "application/x.vuro.directorycolumn"},
    {Clipboard::DocData, "KORVAN_DOC_DATA", "vuro/docdata", "application/x.vuro.doc"},
    {Clipboard::Groups, "UserGroupsClipboardFormat_v2", "vuro/groups", "application/x.vuro.groups"},
    {Clipboard::Scheme, "Scheme graphics format v3.000", "vuro/scheme", "application/x.vuro.scheme"},
    {Clipboard::Designer, "Vuro v6 Designer", "vuro/designer", "application/x.vuro.designer"},
};

void putLe(uint8_t* p, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint32_t getLe(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

void appendText(adt::MemoryBuffer& out, const char* text) { out.Append(text, std::strlen(text)); }

} // namespace

// ---- Clipboard: the format table and the system side ----

adt::Array<Clipboard::SupportFormat> Clipboard::supportFormats;

void Clipboard::initSupportFormats()
{
    if (supportFormats.count() != 0)
        return;
    for (const FormatRow& row : formatTable) {
        SupportFormat f;
        f.format = row.format;
        f.windowsName = row.windowsName;
        f.x11Name = row.x11Name;
        f.webName = row.webName;
        supportFormats.pushBack(f);
    }
}

const Clipboard::SupportFormat* Clipboard::findSupportFormat(uint32_t format)
{
    for (const SupportFormat& f : supportFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

void Clipboard::initXWindow() { sys().initXWindow(); }
void Clipboard::destroyXWindow() { sys().destroyXWindow(); }
void Clipboard::registerSupportFormats() { sys().registerSupportFormats(); }
uint64_t Clipboard::registerWebCustomFormat(uint64_t index, const char* prefix)
{
    return sys().registerWebCustomFormat(index, prefix);
}
void Clipboard::clear() { sys().clear(); }
int Clipboard::copy(Format format, const adt::LongString& text) { return format == Text ? sys().copyText(text) : 0; }
int Clipboard::copy(Format format, const adt::MemoryBuffer& data) { return sys().copyData(format, data); }
int Clipboard::copy(const adt::Array<Format, true>& formats) { return sys().copyFormats(formats); }
AsyncBool Clipboard::getAvailableFormats(uint32_t& mask) { return sys().getAvailableFormats(mask); }
AsyncBool Clipboard::paste(Format format, adt::LongString& text) { return sys().pasteText(format, text); }
AsyncBool Clipboard::paste(Format format, adt::MemoryBuffer& data) { return sys().pasteData(format, data); }
bool Clipboard::actualFormatCache(Format format) { return sys().actualFormatCache(format); }

adt::LongString Clipboard::uriListToPaths(const char* list, size_t length)
{
    static const char scheme[] = "file://";
    const size_t schemeLength = sizeof scheme - 1;
    adt::StringBuffer out;
    size_t at = 0;
    while (at < length) {
        size_t end = at;
        while (end < length && list[end] != '\n')
            ++end;
        size_t lineEnd = end;
        if (lineEnd > at && list[lineEnd - 1] == '\r')
            --lineEnd;
        if (lineEnd - at > schemeLength && std::memcmp(list + at, scheme, schemeLength) == 0) {
            const char* rest = list + at + schemeLength;
            const size_t restLength = lineEnd - at - schemeLength;
            const char* slash = static_cast<const char*>(std::memchr(rest, '/', restLength));
            const size_t host = slash ? size_t(slash - rest) : restLength;
            const bool local = host == 0 || (host == 9 && std::memcmp(rest, "localhost", 9) == 0);
            if (local && slash) {
                // A "+" in a file name is a plus.
                appendUriDecoded(out, slash, restLength - host, false);
                out << '\n';
            }
        }
        at = end + 1;
    }
    return adt::LongString(out);
}

int Clipboard::setMemoryBuffer(Format format, const adt::MemoryBuffer& data, unsigned, unsigned)
{
    return data.IsEmpty() ? 0 : copy(format, data);
}

int Clipboard::setWriter(Format format, adt::MemoryTaggedWriter& writer, unsigned, unsigned)
{
    adt::MemoryBuffer bytes;
    writer.AssignTo(bytes);
    return setMemoryBuffer(format, bytes);
}

int Clipboard::setString(Format format, const adt::LongString& text, unsigned, unsigned)
{
    if (text.Length() == 0)
        return 0;
    if (format == Text)
        return copy(format, text);
    adt::ExternalBuffer bytes(const_cast<char*>(text.c_str()), size_t(text.Length()));
    bytes.SetSize(size_t(text.Length()));
    return copy(format, bytes);
}

bool Clipboard::setWebCustomFormatsMap(const adt::LongString& text, unsigned, unsigned)
{
    registerSupportFormats();
    adt::ExternalBuffer bytes(const_cast<char*>(text.c_str()), size_t(text.Length()));
    bytes.SetSize(size_t(text.Length()));
    while (copy(FormatMap, bytes) == AsyncNotYet) {
    }
    return true;
}

void ClipboardServices::nothing() {}
uint64_t ClipboardServices::noTarget(uint64_t, const char*) { return 0; }
int ClipboardServices::noCopyText(const adt::LongString&) { return 0; }
int ClipboardServices::noCopyData(Clipboard::Format, const adt::MemoryBuffer&) { return 0; }
int ClipboardServices::noCopyFormats(const adt::Array<Clipboard::Format, true>&) { return 0; }
AsyncBool ClipboardServices::noFormats(uint32_t&) { return AsyncNo; }
AsyncBool ClipboardServices::noPasteText(Clipboard::Format, adt::LongString&) { return AsyncNo; }
AsyncBool ClipboardServices::noPasteData(Clipboard::Format, adt::MemoryBuffer&) { return AsyncNo; }
bool ClipboardServices::noActualFormat(Clipboard::Format) { return false; }
void ClipboardServices::noTimeout(double, void (*)(void*), void*) {}
void ClipboardServices::noRemoveTimeout(void (*)(void*), void*) {}

const ClipboardServices* installClipboardServices(const ClipboardServices* services)
{
    return systemSide.install(services);
}

// ---- WebCustomFormatMap ----

uint64_t WebCustomFormatMap::addCustomWebFormatFor(Clipboard::Format format)
{
    const Clipboard::SupportFormat* row = Clipboard::findSupportFormat(format);
    if (!row || row->webName.Length() == 0)
        return 0;
    if (formats.count() != 0 && formats[formats.count() - 1].format == format)
        return formats[formats.count() - 1].osId;
    const uint64_t index = formats.count();
    Clipboard::WebCustomFormat entry;
    entry.name = row->webName;
    entry.format = format;
    entry.osId = Clipboard::registerWebCustomFormat(index, OS_PREFIX);
    formats.pushBack(entry);
    return entry.osId;
}

void WebCustomFormatMap::writeMapText(adt::MemoryBuffer& out) const
{
    out.Clear();
    appendText(out, "{");
    for (size_t i = 0; i < formats.count(); ++i) {
        if (i)
            appendText(out, ",");
        appendText(out, "\"");
        out.Append(formats[i].name.c_str(), size_t(formats[i].name.Length()));
        appendText(out, "\":\"");
        for (const char* p = OS_PREFIX; *p; ++p) {
            if (*p == '"')
                appendText(out, "\\");
            out.Append(p, 1);
        }
        adt::StringBuffer index;
        index << (unsigned long)i;
        appendText(out, index.c_str());
        appendText(out, "\\\"\"");
    }
    appendText(out, "}");
}

void WebCustomFormatMap::storeMapToClipboard()
{
    if (formats.count() == 0)
        return;
    writeMapText(mapText);
    while (Clipboard::copy(Clipboard::FormatMap, mapText) == AsyncNotYet) {
    }
}

namespace {

struct MapPair {
    adt::MemoryBuffer name;
    uint64_t index = 0;
};

// A quoted string of a map text starting at text[at] == '"'; its content
// with \" unescaped goes to out and at moves past the closing quote. False
// for a string left open or holding a character that may not stand in it.
bool readMapString(const char* text, size_t length, size_t& at, adt::MemoryBuffer& out)
{
    out.Clear();
    ++at;
    while (at < length) {
        const char c = text[at];
        if (c == '\\' && at + 1 < length && text[at + 1] == '"') {
            out.Append("\"", 1);
            at += 2;
            continue;
        }
        if (c == '"') {
            ++at;
            return true;
        }
        if (c == ',' || c == ':' || c == '{' || c == '}')
            return false;
        out.Append(&c, 1);
        ++at;
    }
    return false;
}

void skipBlanks(const char* text, size_t length, size_t& at)
{
    while (at < length && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        ++at;
}

// The index of a value: the prefix, decimal digits, one quotation mark.
bool readCustomIndex(const adt::MemoryBuffer& value, uint64_t& index)
{
    const size_t prefix = std::strlen(WebCustomFormatMap::OS_PREFIX);
    const char* v = reinterpret_cast<const char*>(value.Data());
    const size_t n = value.Size();
    if (n < prefix + 2 || std::memcmp(v, WebCustomFormatMap::OS_PREFIX, prefix) != 0 || v[n - 1] != '"')
        return false;
    // Nine digits are more formats than any clipboard holds.
    if (n - 1 - prefix > 9)
        return false;
    index = 0;
    for (size_t i = prefix; i < n - 1; ++i) {
        if (v[i] < '0' || v[i] > '9')
            return false;
        index = index * 10 + uint64_t(v[i] - '0');
    }
    return true;
}

bool parseMap(const char* text, size_t length, adt::Array<MapPair>& pairs)
{
    size_t at = 0;
    skipBlanks(text, length, at);
    size_t end = length;
    while (end > at && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                        text[end - 1] == '\n'))
        --end;
    if (end - at < 2 || text[at] != '{' || text[end - 1] != '}')
        return false;
    ++at;
    const size_t close = end - 1;
    skipBlanks(text, close, at);
    if (at == close)
        return true;
    adt::MemoryBuffer value;
    for (;;) {
        MapPair pair;
        skipBlanks(text, close, at);
        if (at >= close || text[at] != '"' || !readMapString(text, close, at, pair.name))
            return false;
        skipBlanks(text, close, at);
        if (at >= close || text[at] != ':')
            return false;
        ++at;
        skipBlanks(text, close, at);
        if (at >= close || text[at] != '"' || !readMapString(text, close, at, value))
            return false;
        if (!readCustomIndex(value, pair.index))
            return false;
        pairs.pushBack(std::move(pair));
        skipBlanks(text, close, at);
        if (at == close)
            return true;
        if (text[at] != ',')
            return false;
        ++at;
    }
}

} // namespace

bool WebCustomFormatMap::loadMapFrom(const char* text, size_t length)
{
    adt::Array<MapPair> pairs;
    if (!text || !parseMap(text, length, pairs))
        return false;
    adt::Array<Clipboard::WebCustomFormat> read;
    for (const MapPair& pair : pairs) {
        const uint64_t target = Clipboard::registerWebCustomFormat(pair.index, OS_PREFIX);
        Clipboard::WebCustomFormat entry;
        for (const Clipboard::SupportFormat& row : Clipboard::supportFormats) {
            if (row.webName.Length() != 0 && size_t(row.webName.Length()) == pair.name.Size() &&
                std::memcmp(row.webName.c_str(), pair.name.Data(), pair.name.Size()) == 0) {
                entry.name = row.webName;
                entry.format = row.format;
                entry.osId = target;
                break;
            }
        }
        read.pushBack(entry);
    }
    formats = std::move(read);
    return true;
}

bool WebCustomFormatMap::loadMapFrom(const adt::LongString& text)
{
    return loadMapFrom(text.c_str(), size_t(text.Length()));
}

bool WebCustomFormatMap::loadMapFromCache()
{
    return loadMapFrom(reinterpret_cast<const char*>(mapText.Data()), mapText.Size());
}

bool WebCustomFormatMap::loadMapFromClipboard()
{
    adt::MemoryBuffer text;
    if (Clipboard::paste(Clipboard::FormatMap, text) != AsyncYes)
        return false;
    return loadMapFrom(reinterpret_cast<const char*>(text.Data()), text.Size());
}

bool WebCustomFormatMap::getCustomFormatOsId(Clipboard::Format format, uint64_t& id) const
{
    for (const Clipboard::WebCustomFormat& f : formats) {
        if (f.format == format) {
            id = f.osId;
            return true;
        }
    }
    id = 0;
    return false;
}

uint32_t WebCustomFormatMap::getAvailableFormats() const
{
    uint32_t mask = 0;
    for (const Clipboard::WebCustomFormat& f : formats)
        mask |= f.format;
    return mask;
}

Clipboard::Format WebCustomFormatMap::getActualFormat(uint64_t id) const
{
    for (const Clipboard::WebCustomFormat& f : formats)
        if (f.osId == id)
            return f.format;
    return Clipboard::NoFormat;
}

void WebCustomFormatMap::clear()
{
    formats.clear();
    mapText.Clear();
}

// ---- ProxyClipboard ----

ProxyClipboard globalClipboard;
adt::Array<CbFileContent> loadFileContentList;

namespace {
adt::Array<adt::MemoryBuffer> intermediateImages;
}

adt::Array<adt::MemoryBuffer>& getClipboardIntermediateImagesBuffer() { return intermediateImages; }

void clipboardLocalPasteClear() { intermediateImages.clear(); }

// Only a store the system side deferred leaves a timeout behind; at exit the
// toolkit's timeouts may be gone already, so an idle proxy does not ask.
ProxyClipboard::~ProxyClipboard()
{
    if (_state == StoreToClipboard)
        sys().removeTimeout(nullptr, this);
}

ProxyClipboard::AtomItem* ProxyClipboard::find(uint32_t format) const
{
    adt::OwnedPtr<AtomItem>* item = items.FindKey(format);
    return item ? item->get() : nullptr;
}

void ProxyClipboard::clear()
{
    items.Clear();
    savedItems.Clear();
    loadFileContentList.clear();
}

void ProxyClipboard::clear(Clipboard::Format format) { items.DeleteKey(format); }

void ProxyClipboard::write(Clipboard::Format format, const void* data, size_t size)
{
    AtomItem* item = find(format);
    if (!item) {
        adt::OwnedPtr<AtomItem> fresh = adt::makeOwned<AtomItem>();
        fresh->format = format;
        item = fresh.get();
        items.Insert(std::move(fresh));
    }
    if (size)
        item->data.Assign(data, size);
    else
        item->data.Clear();
}

void ProxyClipboard::write(const char* text, size_t size) { write(Clipboard::Text, text, size); }

void ProxyClipboard::storeToClipboard()
{
    if (_state != Idle)
        return;
    storeQueue.clear();
    map.clear();
    for (Clipboard::Format f : _allFormats)
        if (find(f))
            storeQueue.pushBack(f);
    _announced = storeQueue;
    _state = StoreToClipboard;
    Clipboard::clear();
    storeStep();
}

void ProxyClipboard::storeToClipboardTimeout(void* proxy) { static_cast<ProxyClipboard*>(proxy)->storeStep(); }

// The queue is worked from its end, so the formats with web names get their
// custom-format indices in reverse table order.
void ProxyClipboard::storeStep()
{
    while (storeQueue.count() != 0) {
        const Clipboard::Format f = storeQueue[storeQueue.count() - 1];
        int answer = 0;
        if (AtomItem* item = find(f)) {
            if (f == Clipboard::Text) {
                if (!item->data.IsEmpty())
                    answer = Clipboard::copy(
                        f, adt::LongString(reinterpret_cast<const char*>(item->data.Data()), item->data.SizeI()));
            } else {
                map.addCustomWebFormatFor(f);
                if (!item->data.IsEmpty())
                    answer = Clipboard::copy(f, item->data);
            }
        }
        if (answer == AsyncNotYet) {
            sys().addTimeout(0.05, storeToClipboardTimeout, this);
            return;
        }
        storeQueue.deleteAt(storeQueue.count() - 1);
    }
    Clipboard::copy(_announced);
    map.storeMapToClipboard();
    _announced.clear();
    _state = Idle;
}

int ProxyClipboard::copy(const char* text, size_t size)
{
    if (_state != Idle)
        return _state;
    clear();
    write(text, size);
    storeToClipboard();
    return 0;
}

void ProxyClipboard::writeImage(const void* pixels, int width, int height, int bytesPerPixel)
{
    const uint32_t pixelBytes = uint32_t(width) * uint32_t(height) * uint32_t(bytesPerPixel);
    adt::MemoryBuffer dib;
    dib.Allocate(40 + size_t(pixelBytes));
    dib.SetSize(40);
    uint8_t* h = dib.Data();
    std::memset(h, 0, 40);
    putLe(h, 40, 4);
    putLe(h + 4, uint32_t(width), 4);
    putLe(h + 8, uint32_t(height), 4);
    putLe(h + 12, 1, 2);
    putLe(h + 14, uint32_t(8 * bytesPerPixel), 2);
    putLe(h + 20, pixelBytes, 4);
    dib.Append(pixels, pixelBytes);
    write(Clipboard::Dib, dib.Data(), dib.Size());

    adt::MemoryBuffer bmp;
    bmp.Allocate(14 + dib.Size());
    bmp.SetSize(14);
    uint8_t* f = bmp.Data();
    std::memset(f, 0, 14);
    f[0] = 'B';
    f[1] = 'M';
    putLe(f + 2, 14 + 40 + pixelBytes, 4);
    putLe(f + 10, 54, 4);
    bmp.Append(dib.Data(), dib.Size());
    adt::MemoryBuffer png;
    if (tools::bmpToPng(bmp, png))
        write(Clipboard::Png, png.Data(), png.Size());
}

void ProxyClipboard::storeImage(const void* pixels, int width, int height, int bytesPerPixel)
{
    if (!pixels || width <= 0 || height <= 0 || bytesPerPixel <= 0 || _state != Idle)
        return;
    clear();
    writeImage(pixels, width, height, bytesPerPixel);
    storeToClipboard();
}

AsyncBool ProxyClipboard::loadFromClipboard(const adt::Array<Clipboard::Format, true>& formats,
                                            Clipboard::Format& outFormat, bool force)
{
    if (_state == StoreToClipboard) {
        adt::WriteLog(adt::LogDebug, "ProxyClipboard::loadFromClipboard AsyncBool::False");
        return AsyncNo;
    }
    long lastText = -1;
    long lastFiles = -1;
    for (size_t i = 0; i < formats.count(); ++i) {
        if (formats[i] == Clipboard::Text)
            lastText = long(i);
        else if (formats[i] == Clipboard::Files)
            lastFiles = long(i);
    }
    if (lastText >= 0 && lastFiles > lastText)
        adt::WriteLog(adt::LogDebug,
                      "При попытке получения содержимого буфера обмена текстовый формат указан ранее файлового");

    bool askFormats = false;
    if (_state == Idle) {
        availableFormats = 0;
        loadQueue.clear();
        if (force || formats.count() == 1)
            loadQueue = formats;
        else
            askFormats = true;
    } else if (_state == WaitFormats) {
        askFormats = !force;
        if (force)
            loadQueue = formats;
    }
    if (askFormats) {
        const AsyncBool answer = Clipboard::getAvailableFormats(availableFormats);
        if (answer == AsyncNo) {
            _state = Idle;
            return AsyncNo;
        }
        if (answer == AsyncNotYet) {
            _state = WaitFormats;
            return AsyncNotYet;
        }
        loadQueue.clear();
        for (Clipboard::Format f : formats)
            if (availableFormats & f)
                loadQueue.pushBack(f);
    }
    while (loadQueue.count() != 0) {
        const Clipboard::Format f = loadQueue[0];
        AsyncBool answer;
        if (f == Clipboard::Text || f == Clipboard::Files) {
            adt::LongString text;
            answer = Clipboard::paste(f, text);
            if (answer == AsyncYes)
                write(f, text.c_str(), size_t(text.Length()));
        } else {
            adt::MemoryBuffer data;
            answer = Clipboard::paste(f, data);
            if (answer == AsyncYes)
                write(f, data.Data(), data.Size());
        }
        if (answer == AsyncYes) {
            loadQueue.clear();
            outFormat = f;
            _state = Idle;
            return AsyncYes;
        }
        if (answer == AsyncNotYet) {
            _state = WaitData;
            return AsyncNotYet;
        }
        loadQueue.deleteAt(0);
    }
    outFormat = Clipboard::NoFormat;
    _state = Idle;
    return AsyncYes;
}

AsyncBool ProxyClipboard::loadFromClipboard(Clipboard::Format format, Clipboard::Format& outFormat, bool force)
{
    adt::Array<Clipboard::Format, true> formats;
    formats.pushBack(format);
    return loadFromClipboard(formats, outFormat, force);
}

AsyncBool ProxyClipboard::loadFromClipboard(const adt::Array<Clipboard::Format, true>& formats,
                                            Clipboard::Format& outFormat, adt::MemoryBuffer& buffer, bool force)
{
    const AsyncBool answer = loadFromClipboard(formats, outFormat, force);
    if (answer != AsyncYes || outFormat == Clipboard::NoFormat || outFormat == Clipboard::Files)
        return answer;
    if (outFormat == Clipboard::Dib)
        loadImage(buffer);
    else
        read(outFormat, buffer);
    return answer;
}

AsyncBool ProxyClipboard::loadFromClipboard(Clipboard::Format format, Clipboard::Format& outFormat,
                                            adt::MemoryBuffer& buffer, bool force)
{
    adt::Array<Clipboard::Format, true> formats;
    formats.pushBack(format);
    return loadFromClipboard(formats, outFormat, buffer, force);
}

const adt::MemoryBuffer& ProxyClipboard::read(Clipboard::Format format) const
{
    static const adt::MemoryBuffer none;
    const AtomItem* item = find(format);
    return item ? item->data : none;
}

void ProxyClipboard::read(Clipboard::Format format, adt::MemoryBuffer& buffer) const
{
    const AtomItem* item = find(format);
    if (item && !item->data.IsEmpty())
        buffer.Assign(item->data.Data(), item->data.Size());
    else
        buffer.Clear();
}

void ProxyClipboard::readText(adt::LongString& text) const
{
    const AtomItem* item = find(Clipboard::Text);
    if (item && !item->data.IsEmpty())
        text.Assign(reinterpret_cast<const char*>(item->data.Data()), item->data.SizeI());
    else
        text.Clear();
}

void ProxyClipboard::readFiles(adt::Array<adt::LongString>& paths) const
{
    const AtomItem* item = find(Clipboard::Files);
    if (!item)
        return;
    const char* p = reinterpret_cast<const char*>(item->data.Data());
    const size_t n = item->data.Size();
    adt::StringBuffer line;
    for (size_t i = 0; i <= n; ++i) {
        if (i == n || p[i] == '\n') {
            if (line.Length() != 0)
                paths.pushBack(adt::LongString(line));
            line.Clear();
        } else if (p[i] != '\r') {
            line << p[i];
        }
    }
}

void ProxyClipboard::readFilesWithContent(adt::Array<CbFileContent>& files)
{
    for (CbFileContent& f : loadFileContentList)
        files.pushBack(std::move(f));
    loadFileContentList.clear();
}

void ProxyClipboard::loadImage(adt::MemoryBuffer& buffer) const
{
    const AtomItem* item = find(Clipboard::Dib);
    if (!item || item->data.Size() <= 40)
        return;
    const uint8_t* d = item->data.Data();
    const uint64_t size = item->data.Size();
    const uint32_t headerSize = getLe(d, 4);
    const int32_t width = int32_t(getLe(d + 4, 4));
    const int32_t height = int32_t(getLe(d + 8, 4));
    const uint32_t bits = getLe(d + 14, 2);
    uint64_t imageSize = getLe(d + 20, 4);
    const uint64_t colours = getLe(d + 32, 4);
    // A header of another layout may be longer; it is carried whole, so that
    // the pixel offset of the file header points at the pixels.
    if (headerSize < 40 || headerSize > size)
        return;
    if (imageSize == 0) {
        const uint64_t w = uint64_t(width < 0 ? -int64_t(width) : width);
        const uint64_t h = uint64_t(height < 0 ? -int64_t(height) : height);
        if (bits % 8 != 0)
            return;
        imageSize = w * h * (bits / 8);
        if (size != 40 + imageSize)
            return;
    }
    const uint64_t table = colours * 4;
    if (uint64_t(headerSize) + table + imageSize > size)
        return;
    const uint64_t offset = uint64_t(headerSize) + table + 14;
    if (offset + imageSize > 0xFFFFFFFFu)
        return;
    uint8_t file[14] = {'B', 'M'};
    putLe(file + 2, uint32_t(offset + imageSize), 4);
    putLe(file + 10, uint32_t(offset), 4);
    buffer.Append(file, 14);
    const size_t start = buffer.Size();
    buffer.Append(d, headerSize);
    putLe(buffer.Data() + start + 20, uint32_t(imageSize), 4);
    buffer.Append(d + headerSize, size_t(table + imageSize));
}

void ProxyClipboard::clearWasmAdapted(bool all)
{
    if (all) {
        for (Clipboard::Format f : _allFormats)
            if (f != Clipboard::Text && f != Clipboard::Png)
                items.DeleteKey(f);
        return;
    }
    savedItems.Clear();
    for (Clipboard::Format f : _wasmAdaptedFormats) {
        AtomItem* item = find(f);
        if (!item)
            continue;
        adt::OwnedPtr<AtomItem> saved = adt::makeOwned<AtomItem>();
        saved->format = f;
        saved->data.MoveFrom(item->data);
        savedItems.Insert(std::move(saved));
        items.DeleteKey(f);
    }
}

bool ProxyClipboard::changedWasmAdapted(const char* text, size_t size) const
{
    adt::OwnedPtr<AtomItem>* saved = savedItems.FindKey(Clipboard::Text);
    if (!saved)
        return false;
    const adt::MemoryBuffer& data = (*saved)->data;
    return data.Size() != size || (size != 0 && std::memcmp(data.Data(), text, size) != 0);
}

void ProxyClipboard::writeWasmAdapted(const char* text, size_t size)
{
    if (changedWasmAdapted(text, size))
        clearWasmAdapted(true);
    write(text, size);
}

// ---- LocalClipboard ----

LocalClipboard& LocalClipboard::instance()
{
    static LocalClipboard local;
    return local;
}

bool LocalClipboard::tryGetString(Clipboard::Format format, adt::LongString& text) const
{
    adt::OwnedPtr<Entry>* e = _entries.FindKey(format);
    if (!e)
        return false;
    text.Assign(reinterpret_cast<const char*>((*e)->data.Data()), (*e)->data.SizeI());
    return true;
}

bool LocalClipboard::tryGetContent(Clipboard::Format format, adt::MemoryBuffer& data) const
{
    adt::OwnedPtr<Entry>* e = _entries.FindKey(format);
    if (!e)
        return false;
    data.Assign((*e)->data.Data(), (*e)->data.Size());
    return true;
}

int LocalClipboard::setMemoryBuffer(Clipboard::Format format, const adt::MemoryBuffer& data, unsigned, unsigned)
{
    adt::OwnedPtr<Entry>* e = _entries.FindKey(format);
    if (!e) {
        adt::OwnedPtr<Entry> fresh = adt::makeOwned<Entry>();
        fresh->format = format;
        _entries.Insert(std::move(fresh));
        e = _entries.FindKey(format);
    }
    (*e)->data.Assign(data.Data(), data.Size());
    return 1;
}

int LocalClipboard::setWriter(Clipboard::Format format, adt::MemoryTaggedWriter& writer, unsigned, unsigned)
{
    adt::MemoryBuffer bytes;
    writer.AssignTo(bytes);
    return setMemoryBuffer(format, bytes);
}

int LocalClipboard::setString(Clipboard::Format format, const adt::LongString& text, unsigned, unsigned)
{
    adt::ExternalBuffer bytes(const_cast<char*>(text.c_str()), size_t(text.Length()));
    bytes.SetSize(size_t(text.Length()));
    return setMemoryBuffer(format, bytes);
}

bool LocalClipboard::getAvailableFormats(uint32_t& mask) const
{
    mask = 0;
    for (uint32_t bit = 1; bit != 0; bit <<= 1)
        if (_entries.FindKey(bit))
            mask |= bit;
    return true;
}

void LocalClipboard::clear() { _entries.Clear(); }

void resetGlobalClipboard()
{
    globalClipboard.clear();
    globalClipboard.map.clear();
    globalClipboard.map.osId = 0;
    globalClipboard._state = ProxyClipboard::Idle;
    globalClipboard.storeQueue.clear();
    globalClipboard.loadQueue.clear();
    globalClipboard.availableFormats = 0;
    Clipboard::supportFormats.clear();
    intermediateImages.clear();
    LocalClipboard::instance().clear();
}

} // namespace core
