#include "thinclient/core/proxy_clipboard.h"

#include "adt/adt_services.h"

namespace core {

namespace {

adt::ServiceSlot<ClipboardServices> desktop;

bool wantsText(const adt::Array<Clipboard::Format, true>& formats)
{
    for (size_t i = 0; i < formats.count(); ++i)
        if (formats[i] == Clipboard::Text)
            return true;
    return false;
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

void ProxyClipboard::clear()
{
    _text.Clear();
    _hasText = false;
}

int ProxyClipboard::loadFromClipboard(const adt::Array<Clipboard::Format, true>& formats, Clipboard::Format& loaded,
                                      bool)
{
    loaded = Clipboard::NoFormat;
    if (!wantsText(formats))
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
    return out;
}

void resetGlobalClipboard()
{
    globalClipboard.clear();
    globalClipboard.loadState = ProxyClipboard::Idle;
}

} // namespace core
