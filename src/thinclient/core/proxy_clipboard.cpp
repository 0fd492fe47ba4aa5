#include "thinclient/core/proxy_clipboard.h"

#include <cstdint>
#include <cstring>

#include "adt/adt_services.h"

namespace core {

namespace {

adt::ServiceSlot<ClipboardServices> desktop;

bool wants(const adt::Array<Clipboard::Format, true>& formats, Clipboard::Format format)
{
    for (size_t i = 0; i < formats.count(); ++i)
        if (formats[i] == format)
            return true;
    return false;
}

void putLittleEndian(uint8_t* p, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// A BMP file of the bitmap: the 14-byte file header, the 40-byte
// information header, and the rows bottom first, each padded to 4 bytes.
void encodeBmp(adt::MemoryBuffer& out, const uint8_t* pixels, int width, int height, int bitsPerPixel)
{
    const uint32_t bytesPerPixel = uint32_t(bitsPerPixel / 8);
    const uint32_t rowBytes = uint32_t(width) * bytesPerPixel;
    const uint32_t stride = (rowBytes + 3) & ~3u;
    const uint32_t imageBytes = stride * uint32_t(height);
    const uint32_t headers = 14 + 40;
    out.SetSize(0);
    out.Allocate(headers + imageBytes);
    out.SetSize(headers + imageBytes);
    uint8_t* p = out.Data();
    std::memset(p, 0, headers + imageBytes);
    p[0] = 'B';
    p[1] = 'M';
    putLittleEndian(p + 2, headers + imageBytes, 4);
    putLittleEndian(p + 10, headers, 4);
    putLittleEndian(p + 14, 40, 4);
    putLittleEndian(p + 18, uint32_t(width), 4);
    putLittleEndian(p + 22, uint32_t(height), 4);
    putLittleEndian(p + 26, 1, 2);
    putLittleEndian(p + 28, uint32_t(bitsPerPixel), 2);
    putLittleEndian(p + 34, imageBytes, 4);
    for (int row = 0; row < height; ++row)
        std::memcpy(p + headers + stride * uint32_t(height - 1 - row), pixels + rowBytes * uint32_t(row), rowBytes);
}

} // namespace

ProxyClipboard globalClipboard;

bool ClipboardServices::noDesktopPublish(const char*, size_t) { return false; }

int ClipboardServices::noDesktopFetch(adt::MemoryBuffer&) { return 0; }

const ClipboardServices* installClipboardServices(const ClipboardServices* services)
{
    return desktop.install(services);
}

void ProxyClipboard::copy(const char* text, size_t length)
{
    clear();
    _text.Assign(text, length);
    _hasText = true;
    _image.Clear();
    _png.Clear();
    if (!desktop.isInstalled())
        return;
    loadState = Publishing;
    // The desktop wants a terminated text.
    adt::MemoryBuffer terminated;
    terminated.Assign(text, length);
    terminated.Append("", 1);
    desktop.get().publishText(reinterpret_cast<const char*>(terminated.Data()), length);
    loadState = Idle;
}

void ProxyClipboard::storeImage(const void* pixels, int width, int height, int bitsPerPixel)
{
    if (locked() || !pixels || width <= 0 || height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32))
        return;
    clear();
    _png.Clear();
    encodeBmp(_image, static_cast<const uint8_t*>(pixels), width, height, bitsPerPixel);
}

void ProxyClipboard::write(Clipboard::Format format, const void* data, size_t length)
{
    if (locked())
        return;
    if (format == Clipboard::Image)
        _image.Assign(data, length);
    else if (format == Clipboard::Png)
        _png.Assign(data, length);
}

void ProxyClipboard::loadImage(adt::MemoryBuffer& out) const
{
    out.Assign(_image.Data(), _image.Size());
}

void ProxyClipboard::clear()
{
    _text.Clear();
    _hasText = false;
}

int ProxyClipboard::loadFromClipboard(const adt::Array<Clipboard::Format, true>& formats, Clipboard::Format& loaded,
                                      bool)
{
    loaded = Clipboard::NoFormat;
    for (size_t i = 0; i < formats.count(); ++i) {
        const bool held = (formats[i] == Clipboard::Image && !_image.IsEmpty()) ||
                          (formats[i] == Clipboard::Png && !_png.IsEmpty());
        if (held) {
            loaded = formats[i];
            return 1;
        }
    }
    if (!wants(formats, Clipboard::Text))
        return 0;
    if (_hasText) {
        loaded = Clipboard::Text;
        return 1;
    }
    adt::MemoryBuffer fetched;
    int answer = desktop.get().fetchText(fetched);
    if (answer == 2) {
        loadState = WaitingData;
        return 2;
    }
    loadState = Idle;
    if (answer != 1)
        return 0;
    _text.MoveFrom(fetched);
    _hasText = true;
    loaded = Clipboard::Text;
    return 1;
}

adt::MemoryBuffer ProxyClipboard::read(Clipboard::Format format) const
{
    adt::MemoryBuffer out;
    if (format == Clipboard::Text && _hasText && _text.Size() > 0)
        out.Assign(_text.Data(), _text.Size());
    else if (format == Clipboard::Png && !_png.IsEmpty())
        out.Assign(_png.Data(), _png.Size());
    else if (format == Clipboard::Image && !_image.IsEmpty())
        out.Assign(_image.Data(), _image.Size());
    return out;
}

void resetGlobalClipboard()
{
    globalClipboard = ProxyClipboard();
}

} // namespace core
