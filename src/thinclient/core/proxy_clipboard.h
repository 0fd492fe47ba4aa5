// The program's clipboard: data is kept here per format and published to the
// desktop's clipboard, and a paste loads the desktop's clipboard into it,
// possibly over several frames. The desktop side is whatever system
// clipboard the toolkit installs at start-up (ClipboardServices); without one nothing leaves the
// process and nothing can be loaded. GUI thread only.
#pragma once

#include <cstddef>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"

namespace core {

struct Clipboard {
    // Bit values of the clipboard formats.
    enum Format : unsigned {
        NoFormat = 0,
        // UTF-8 text.
        Text = 2,
        // A picture: a device-independent bitmap, kept as BMP file bytes.
        Image = 16,
        // PNG file bytes.
        Png = 32,
    };
};

// The desktop's clipboard as the proxy reaches it. The defaults are those of
// no desktop: nothing leaves the process and nothing can be loaded.
struct ClipboardServices {
    // Makes the terminated text the desktop's clipboard content; false when
    // refused.
    bool (*publishText)(const char* text, size_t length) = noDesktopPublish;
    // 0: the desktop holds no text; 1: its text is in out; 2: the answer is
    // still on its way, ask again later.
    int (*fetchText)(adt::MemoryBuffer& out) = noDesktopFetch;

    static bool noDesktopPublish(const char* text, size_t length);
    static int noDesktopFetch(adt::MemoryBuffer& out);
};

// Installs the desktop side, which must stay alive while installed; null
// takes it away. Answers the table installed before (null for none).
const ClipboardServices* installClipboardServices(const ClipboardServices* services);

class ProxyClipboard {
public:
    enum LoadState : int {
        Idle = 0,
        Publishing = 1,
        WaitingFormats = 2,
        WaitingData = 3,
    };

    // Puts UTF-8 text (format Text) on the clipboard in place of what it held.
    void copy(const char* text, size_t length);
    // Puts a picture (format Image) in place of what the clipboard held:
    // rows top first, bitsPerPixel 24 or 32 with the bytes of a pixel in
    // blue, green, red (, alpha) order. Nothing while locked or for other
    // depths.
    void storeImage(const void* pixels, int width, int height, int bitsPerPixel);
    // Sets or adds the data of one picture format (Image or Png).
    void write(Clipboard::Format format, const void* data, size_t length);
    // Writes do nothing while the content is being published.
    bool locked() const { return loadState == Publishing; }
    // A paste starts afresh: a load left half-way is forgotten.
    void preparePaste() { loadState = Idle; }
    // The picture of format Image as BMP file bytes; empty when none.
    void loadImage(adt::MemoryBuffer& out) const;
    // Text can always be asked for.
    bool hasText() const { return true; }
    bool readyLoadFromClipboard() const { return loadState != Publishing; }
    // Drops the text, so that the next load asks the desktop again. The
    // desktop carries text only: pictures stay until they are replaced.
    void clear();
    // Loads the first of the formats the desktop offers. 0: nothing can be
    // loaded; 2: still on its way, ask again later; 1: done, loaded names the
    // stored format (NoFormat when none).
    int loadFromClipboard(const adt::Array<Clipboard::Format, true>& formats, Clipboard::Format& loaded, bool);
    // The stored data of the format; empty with a null data pointer when none.
    adt::MemoryBuffer read(Clipboard::Format format) const;

    int loadState = Idle;

private:
    adt::MemoryBuffer _text;
    bool _hasText = false;
    adt::MemoryBuffer _image;
    adt::MemoryBuffer _png;
};

extern ProxyClipboard globalClipboard;

// For tests: an empty proxy, idle, without pictures.
void resetGlobalClipboard();

} // namespace core
