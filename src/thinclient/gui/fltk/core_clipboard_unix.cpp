#include "thinclient/gui/fltk/core_clipboard_unix.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <list>

#include "adt/adt_date.h"
#include "adt/adt_log.h"
#include "adt/adt_rc.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/fltk/FL/Fl.H"

namespace gui {

namespace {

using core::Clipboard;

// A silent owner never holds a paste longer than this, and a paste within it
// of a finished probe is answered from the caches.
constexpr uint32_t giveUpMs = 1000;

struct TargetEntry {
    uint32_t format = 0;
    Atom atom = None;
    adt::LongString name;
    adt::MemoryBuffer data;
};

// A large reply arriving piece by piece.
struct IncrEntry {
    Atom property = None;
    Window window = None;
    bool firstChunk = true;
    // The target the transfer answers: it tells where the bytes go.
    Atom type = None;
    adt::MemoryBuffer data;
};

// Data too large for one request, sent piece by piece to a requestor that
// deletes the property for the next piece.
struct OutgoingIncr {
    Window requestor = None;
    Atom property = None;
    Atom type = None;
    adt::MemoryBuffer data;
    size_t sent = 0;
    bool done = false;
    uint32_t lastStep = 0;
};

struct XClipboard {
    Display* display = nullptr;
    Window window = None;
    Atom xaTargets = None;
    Atom xaClipboard = None;
    Atom xaXSelData = None;
    Atom xaIncr = None;
    Atom xaUTF8 = XA_STRING;
    bool initWindow = false;
    bool _registeredFormats = false;
    uint32_t _supportFormats = 0;
    adt::Array<TargetEntry> targetEntries;
    adt::LongString clipTextCache;
    adt::LongString clipFilesCache;
    uint32_t ownerFormats = 0;
    bool useOwnerFormats = false;
    int onCheckAvailableFormat = 0;
    uint64_t checkAvailableFormatCounter = 0;
    uint32_t checkingFormat = 0;
    uint32_t lastCheckAvailableFormat = 0;
    bool checkedWebCustomFormatMap = false;
    adt::Array<Atom, true> availableWebCustomFormatAtoms;
    uint32_t timeLastFormatCache = 0;
    adt::UniquePtr<IncrEntry> _incrEntry;
    // The target of the conversion in flight, so that a late answer to a
    // request given up on is not taken for the answer to the next one.
    Atom requestedTarget = None;
    std::list<OutgoingIncr> outgoing;
    size_t maxRequestBytes = 0;
};

XClipboard x;

uint32_t now() { return uint32_t(int64_t(adt::Clock())); }

core::WebCustomFormatMap& webMap() { return core::globalClipboard.map; }

void listenerEventsTimeout(void*);
void checkAlailableFormatTimeout(void*);
void checkAvailableFormat();
void finishRequest();

// ---- Error trap: a requestor's window may be gone before its answer is
// written; that costs a log line, never the process.

int (*previousHandler)(Display*, XErrorEvent*) = nullptr;
bool trapped = false;

int trapHandler(Display* display, XErrorEvent* error)
{
    if (display != x.display)
        return previousHandler ? previousHandler(display, error) : 0;
    trapped = true;
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    adt::StringBuffer line;
    line.Append("X clipboard: error ").Append(text).Append(" (request ") << int(error->request_code);
    line.Append(", resource ") << (unsigned long)error->resourceid;
    line.Append(")");
    adt::WriteLog(adt::LogError, line.c_str());
    return 0;
}

struct ErrorTrap {
    ErrorTrap()
    {
        XSync(x.display, False);
        trapped = false;
        previousHandler = XSetErrorHandler(trapHandler);
    }
    ~ErrorTrap()
    {
        XSync(x.display, False);
        XSetErrorHandler(previousHandler);
        previousHandler = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
};

// ---- Registration

void registerSupportFormats()
{
    if (!x.initWindow || x._registeredFormats || Clipboard::supportFormats.count() == 0)
        return;
    webMap().osId = XInternAtom(x.display, core::WebCustomFormatMap::MAP_TARGET, False);
    for (const Clipboard::SupportFormat& f : Clipboard::supportFormats) {
        if (f.x11Name.Length() == 0)
            continue;
        TargetEntry e;
        e.format = f.format;
        e.name = f.x11Name;
        e.atom = f.format == Clipboard::Text ? x.xaUTF8 : XInternAtom(x.display, f.x11Name.c_str(), False);
        x._supportFormats |= f.format;
        x.targetEntries.pushBack(std::move(e));
    }
    x._registeredFormats = true;
}

uint64_t registerWebCustomFormat(uint64_t index, const char* prefix)
{
    if (!x.initWindow)
        return 0;
    adt::StringBuffer name;
    name.Append(prefix) << (unsigned long)index;
    name.Append("\"");
    return XInternAtom(x.display, name.c_str(), False);
}

TargetEntry* entryOfFormat(uint32_t format)
{
    for (TargetEntry& e : x.targetEntries)
        if (e.format == format)
            return &e;
    return nullptr;
}

TargetEntry* entryOfAtom(Atom atom)
{
    for (TargetEntry& e : x.targetEntries)
        if (e.atom == atom)
            return &e;
    return nullptr;
}

// The client format a target stands for: its own, or the one a web custom
// target maps to.
uint32_t formatOfTarget(Atom atom)
{
    if (TargetEntry* e = entryOfAtom(atom))
        return e->format;
    return webMap().getActualFormat(atom);
}

void forgetContents()
{
    x.ownerFormats = 0;
    x.clipTextCache.Clear();
    x.clipFilesCache.Clear();
    for (TargetEntry& e : x.targetEntries)
        e.data.Clear();
    webMap().clear();
}

// ---- Publishing

void clear()
{
    if (!x.initWindow)
        return;
    registerSupportFormats();
    forgetContents();
}

int copyText(const adt::LongString& text)
{
    if (!x.initWindow)
        return 0;
    x.clipTextCache = text;
    return 1;
}

int copyData(Clipboard::Format format, const adt::MemoryBuffer& data)
{
    if (!x.initWindow || format == Clipboard::Text || format == Clipboard::NoFormat)
        return 0;
    registerSupportFormats();
    if (format == Clipboard::FormatMap) {
        webMap().mapText.Assign(data.Data(), data.Size());
        return 1;
    }
    TargetEntry* e = entryOfFormat(format);
    if (!e)
        return 0;
    e->data.Assign(data.Data(), data.Size());
    return 1;
}

int copyFormats(const adt::Array<Clipboard::Format, true>& formats)
{
    if (!x.initWindow)
        return 0;
    registerSupportFormats();
    for (Clipboard::Format f : formats)
        x.ownerFormats |= f;
    const uint32_t m = webMap().getAvailableFormats();
    x.useOwnerFormats = true;
    x.ownerFormats = (x.ownerFormats | m) & x._supportFormats;
    if (m)
        x.ownerFormats |= Clipboard::FormatMap;
    XSetSelectionOwner(x.display, x.xaClipboard, x.window, CurrentTime);
    XFlush(x.display);
    return 1;
}

// ---- Serving requests of other programs

void sendNotify(const XSelectionRequestEvent& request, Atom property)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = x.display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    XSendEvent(x.display, request.requestor, False, 0, &reply);
}

// Bytes that fit one ChangeProperty request, with room for its header.
size_t maxPropertyBytes() { return x.maxRequestBytes > 1024 ? x.maxRequestBytes - 1024 : 1024; }

void writeProperty(const XSelectionRequestEvent& request, Atom property, const uint8_t* data, size_t size)
{
    if (size <= maxPropertyBytes()) {
        XChangeProperty(x.display, request.requestor, property, request.target, 8, PropModeReplace, data, int(size));
        return;
    }
    OutgoingIncr out;
    out.requestor = request.requestor;
    out.property = property;
    out.type = request.target;
    out.data.Assign(data, size);
    out.lastStep = now();
    XSelectInput(x.display, request.requestor, PropertyChangeMask);
    const long total = long(size);
    XChangeProperty(x.display, request.requestor, property, x.xaIncr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&total), 1);
    x.outgoing.push_back(std::move(out));
}

void serveRequest(const XSelectionRequestEvent& request)
{
    if (request.selection != x.xaClipboard || XGetSelectionOwner(x.display, x.xaClipboard) != x.window)
        return;
    registerSupportFormats();
    // An obsolete requestor names no property: the target stands for it.
    Atom property = request.property == None ? request.target : request.property;
    ErrorTrap trap;
    core::WebCustomFormatMap& map = webMap();
    if (request.target == x.xaTargets) {
        adt::Array<Atom, true> atoms;
        const size_t n = x.targetEntries.count() < 30 ? x.targetEntries.count() : 30;
        for (size_t i = 0; i < n; ++i) {
            const TargetEntry& e = x.targetEntries[i];
            if (x.useOwnerFormats && !(x.ownerFormats & e.format))
                continue;
            atoms.pushBack(e.atom);
        }
        if (map.getAvailableFormats() != 0)
            atoms.pushBack(Atom(map.osId));
        for (const Clipboard::WebCustomFormat& f : map.formats)
            atoms.pushBack(Atom(f.osId));
        XChangeProperty(x.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.count()));
    } else if (request.target == Atom(map.osId) && map.osId != 0) {
        if (x.useOwnerFormats && !(x.ownerFormats & Clipboard::FormatMap))
            property = None;
        else
            writeProperty(request, property, map.mapText.Data(), map.mapText.Size());
    } else {
        const uint32_t format = formatOfTarget(request.target);
        TargetEntry* e = entryOfFormat(format);
        if ((x.useOwnerFormats && !(x.ownerFormats & format)) || format == 0 || !e) {
            property = None;
        } else if (format == Clipboard::Text) {
            writeProperty(request, property, reinterpret_cast<const uint8_t*>(x.clipTextCache.c_str()),
                          size_t(x.clipTextCache.Length()));
        } else if (format == Clipboard::FormatMap) {
            writeProperty(request, property, map.mapText.Data(), map.mapText.Size());
        } else {
            writeProperty(request, property, e->data.Data(), e->data.Size());
        }
    }
    sendNotify(request, property);
}

// The requestor took a piece: the next one, and a last empty one.
void continueOutgoing(const XPropertyEvent& event)
{
    if (event.state != PropertyDelete)
        return;
    for (auto it = x.outgoing.begin(); it != x.outgoing.end(); ++it) {
        OutgoingIncr& out = *it;
        if (out.requestor != event.window || out.property != event.atom)
            continue;
        ErrorTrap trap;
        if (out.done) {
            XSelectInput(x.display, out.requestor, NoEventMask);
            x.outgoing.erase(it);
            return;
        }
        const size_t piece = std::min(maxPropertyBytes() / 4, out.data.Size() - out.sent);
        XChangeProperty(x.display, out.requestor, out.property, out.type, 8, PropModeReplace,
                        out.data.Data() + out.sent, int(piece));
        out.sent += piece;
        out.done = piece == 0;
        out.lastStep = now();
        if (trapped)
            x.outgoing.erase(it);
        return;
    }
}

// A requestor that stopped taking pieces is forgotten.
void dropStalledOutgoing()
{
    for (auto it = x.outgoing.begin(); it != x.outgoing.end();) {
        if (now() - it->lastStep > giveUpMs) {
            adt::WriteLog(adt::LogError, "X clipboard: a requestor stopped taking the pieces of a large transfer");
            ErrorTrap trap;
            XSelectInput(x.display, it->requestor, NoEventMask);
            it = x.outgoing.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- Receiving

void storeReceived(Atom type, adt::MemoryBuffer& data)
{
    core::WebCustomFormatMap& map = webMap();
    if (type == Atom(map.osId) && map.osId != 0) {
        x.checkingFormat |= Clipboard::FormatMap;
        map.mapText.MoveFrom(data);
        x.checkAvailableFormatCounter = 0;
        if (!map.loadMapFromCache()) {
            adt::StringBuffer line;
            line.Append("load CustomFormatMap Failure: ")
                .Append(reinterpret_cast<const char*>(map.mapText.Data()), map.mapText.Size());
            adt::WriteLog(adt::LogError, line.c_str());
        }
        return;
    }
    const uint32_t format = formatOfTarget(type);
    if (format == Clipboard::Text)
        x.clipTextCache.Assign(reinterpret_cast<const char*>(data.Data()), data.SizeI());
    else if (format == Clipboard::Files)
        x.clipFilesCache.Assign(reinterpret_cast<const char*>(data.Data()), data.SizeI());
    else if (TargetEntry* e = entryOfFormat(format))
        e->data.MoveFrom(data);
    x.checkingFormat |= format;
}

// The second pass: the custom targets of the map whose formats have targets.
void buildSecondPass()
{
    x.availableWebCustomFormatAtoms.clear();
    for (const Clipboard::WebCustomFormat& f : webMap().formats)
        if (f.format != 0 && entryOfFormat(f.format))
            x.availableWebCustomFormatAtoms.pushBack(Atom(f.osId));
    x.onCheckAvailableFormat = x.availableWebCustomFormatAtoms.count() == 0 ? 3 : 2;
}

void endIncr()
{
    if (!x._incrEntry)
        return;
    XSelectInput(x.display, x.window, NoEventMask);
    XDeleteProperty(x.display, x.window, x._incrEntry->property);
    x._incrEntry.free();
}

void receiveReply(const XSelectionEvent& event)
{
    if (event.requestor != x.window || event.selection != x.xaClipboard)
        return;
    // A late answer to a request given up on.
    if (event.target != x.requestedTarget || x.onCheckAvailableFormat == 0 || x.onCheckAvailableFormat == 3 ||
        x._incrEntry) {
        if (event.property != None)
            XDeleteProperty(x.display, x.window, event.property);
        return;
    }
    x.requestedTarget = None;
    if (event.property == None || event.display != x.display) {
        finishRequest();
        return;
    }
    // The pass moves on when the request is counted (finishRequest), so that
    // a last target arriving in pieces is waited for.
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* bytes = nullptr;
    if (XGetWindowProperty(x.display, x.window, event.property, 0, 0x1FFFFFFF, False, AnyPropertyType, &type,
                           &format, &items, &after, &bytes) != Success) {
        finishRequest();
        return;
    }
    if (type == x.xaIncr) {
        x._incrEntry = adt::makeUnique<IncrEntry>();
        x._incrEntry->property = event.property;
        x._incrEntry->window = x.window;
        x._incrEntry->type = event.target;
        XSelectInput(x.display, x.window, PropertyChangeMask);
        XFree(bytes);
        XDeleteProperty(x.display, x.window, event.property);
        XFlush(x.display);
        x.lastCheckAvailableFormat = now();
        return;
    }
    adt::MemoryBuffer data;
    if (bytes && items)
        data.Assign(bytes, items * size_t(format / 8));
    if (bytes)
        XFree(bytes);
    // Only the answer to the map request is read as the map: an owner that
    // types every answer as its one target (xclip does) would otherwise send
    // the probe back to its first target for ever.
    const Atom mapAtom = Atom(webMap().osId);
    if (type == mapAtom && event.target != mapAtom)
        type = event.target;
    storeReceived(type, data);
    XDeleteProperty(x.display, x.window, event.property);
    finishRequest();
}

void receiveChunk(const XPropertyEvent& event)
{
    IncrEntry* incr = x._incrEntry.get();
    if (!incr || event.state != PropertyNewValue || event.window != incr->window || event.atom != incr->property)
        return;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* bytes = nullptr;
    if (XGetWindowProperty(x.display, x.window, incr->property, 0, 0x1FFFFFFF, True, AnyPropertyType, &type,
                           &format, &items, &after, &bytes) != Success) {
        adt::WriteLog(adt::LogError, "XPropertyNotifyHandler: XGetWindowProperty != Success");
        endIncr();
        finishRequest();
        return;
    }
    x.lastCheckAvailableFormat = now();
    if (items) {
        const size_t size = items * size_t(format / 8);
        if (incr->firstChunk)
            incr->data.Clear();
        incr->firstChunk = false;
        incr->data.Append(bytes, size);
        XFree(bytes);
        const uint32_t f = formatOfTarget(incr->type);
        x.checkingFormat |= incr->type == Atom(webMap().osId) ? uint32_t(Clipboard::FormatMap) : f;
        return;
    }
    if (bytes)
        XFree(bytes);
    adt::MemoryBuffer data;
    data.MoveFrom(incr->data);
    const Atom target = incr->type;
    endIncr();
    storeReceived(target, data);
    finishRequest();
}

// ---- The probe

void finishRequest()
{
    if (x.checkedWebCustomFormatMap)
        ++x.checkAvailableFormatCounter;
    else
        x.checkedWebCustomFormatMap = true;
    x.lastCheckAvailableFormat = 0;
    checkAlailableFormatTimeout(nullptr);
}

void convert(Atom target)
{
    x.requestedTarget = target;
    XConvertSelection(x.display, x.xaClipboard, target, x.xaXSelData, x.window, CurrentTime);
    XFlush(x.display);
}

void checkAvailableFormat()
{
    if ((x.onCheckAvailableFormat != 1 && x.onCheckAvailableFormat != 2) || x._incrEntry)
        return;
    const uint64_t entries = x.targetEntries.count();
    Atom target = None;
    if (x.onCheckAvailableFormat == 2) {
        const uint64_t web = x.checkAvailableFormatCounter - entries;
        if (web >= x.availableWebCustomFormatAtoms.count()) {
            x.onCheckAvailableFormat = 3;
            return;
        }
        target = x.availableWebCustomFormatAtoms[size_t(web)];
    } else if (x.checkAvailableFormatCounter < entries) {
        target = x.targetEntries[size_t(x.checkAvailableFormatCounter)].atom;
    } else {
        buildSecondPass();
        if (x.onCheckAvailableFormat == 3)
            return;
        x.checkAvailableFormatCounter = entries;
        target = x.availableWebCustomFormatAtoms[0];
    }
    convert(target);
}

void logTooLong()
{
    adt::StringBuffer line;
    line.Append(" The check available formats is too long. counter: ") << (unsigned long)x.checkAvailableFormatCounter;
    line.Append(", state: ") << x.onCheckAvailableFormat;
    adt::WriteLog(adt::LogError, line.c_str());
}

void checkAlailableFormatTimeout(void*)
{
    Fl::remove_timeout(checkAlailableFormatTimeout, nullptr);
    if (!x.initWindow || x.onCheckAvailableFormat == 0 || x.onCheckAvailableFormat == 3)
        return;
    if (x._incrEntry) {
        // A transfer that stopped sending pieces ends as a request never answered.
        if (now() - x.lastCheckAvailableFormat > giveUpMs) {
            logTooLong();
            endIncr();
            x.requestedTarget = None;
            finishRequest();
            return;
        }
        Fl::add_timeout(0, checkAlailableFormatTimeout, nullptr);
        return;
    }
    if (!x.checkedWebCustomFormatMap) {
        if (x.onCheckAvailableFormat == 1 && x.lastCheckAvailableFormat == 0) {
            x.lastCheckAvailableFormat = now();
            convert(Atom(webMap().osId));
        }
        if (now() - x.lastCheckAvailableFormat > giveUpMs) {
            logTooLong();
            x.requestedTarget = None;
            x.checkedWebCustomFormatMap = true;
            x.lastCheckAvailableFormat = 0;
            Fl::add_timeout(0, checkAlailableFormatTimeout, nullptr);
            return;
        }
        Fl::add_timeout(0, checkAlailableFormatTimeout, nullptr);
        return;
    }
    if (x.lastCheckAvailableFormat == 0) {
        x.lastCheckAvailableFormat = now();
        checkAvailableFormat();
        if (x.onCheckAvailableFormat == 3)
            return;
    }
    if (now() - x.lastCheckAvailableFormat <= giveUpMs) {
        Fl::add_timeout(0, checkAlailableFormatTimeout, nullptr);
        return;
    }
    logTooLong();
    x.requestedTarget = None;
    x.checkAvailableFormatCounter = x.targetEntries.count() + x.availableWebCustomFormatAtoms.count();
    x.lastCheckAvailableFormat = now();
    if (x.onCheckAvailableFormat == 2) {
        x.onCheckAvailableFormat = 3;
        return;
    }
    checkAvailableFormat();
    if (x.onCheckAvailableFormat != 3)
        Fl::add_timeout(0, checkAlailableFormatTimeout, nullptr);
}

core::AsyncBool getAvailableFormats(uint32_t& mask)
{
    if (!x.initWindow)
        return core::AsyncNo;
    registerSupportFormats();
    if (x.onCheckAvailableFormat == 1 || x.onCheckAvailableFormat == 2)
        return core::AsyncNotYet;
    if (x.onCheckAvailableFormat == 3) {
        x.onCheckAvailableFormat = 0;
        Fl::remove_timeout(checkAlailableFormatTimeout, nullptr);
        mask = x.checkingFormat;
        x.timeLastFormatCache = now();
        return core::AsyncYes;
    }
    if (x.useOwnerFormats) {
        mask = x.ownerFormats;
        x.timeLastFormatCache = now();
        return core::AsyncYes;
    }
    x.checkAvailableFormatCounter = 0;
    x.checkingFormat = 0;
    x.lastCheckAvailableFormat = 0;
    x.checkedWebCustomFormatMap = false;
    x.onCheckAvailableFormat = 1;
    checkAlailableFormatTimeout(nullptr);
    return core::AsyncNotYet;
}

// Whether the format is among the current ones, asking again after the
// cache's time.
core::AsyncBool currentFormat(Clipboard::Format format)
{
    if (!x.initWindow)
        return core::AsyncNo;
    if (now() - x.timeLastFormatCache > giveUpMs) {
        uint32_t mask = 0;
        const core::AsyncBool answer = getAvailableFormats(mask);
        if (answer != core::AsyncYes)
            return answer;
        if (!(mask & format))
            return core::AsyncNo;
    }
    const uint32_t current = x.useOwnerFormats ? x.ownerFormats : x.checkingFormat;
    return (current & format) ? core::AsyncYes : core::AsyncNo;
}

core::AsyncBool pasteText(Clipboard::Format format, adt::LongString& text)
{
    const core::AsyncBool answer = currentFormat(format);
    if (answer != core::AsyncYes)
        return answer;
    if (format == Clipboard::Text) {
        text = x.clipTextCache;
        return core::AsyncYes;
    }
    if (format == Clipboard::Files) {
        text = Clipboard::uriListToPaths(x.clipFilesCache.c_str(), size_t(x.clipFilesCache.Length()));
        return core::AsyncYes;
    }
    return core::AsyncNo;
}

core::AsyncBool pasteData(Clipboard::Format format, adt::MemoryBuffer& data)
{
    const core::AsyncBool answer = currentFormat(format);
    if (answer != core::AsyncYes)
        return answer;
    if (format == Clipboard::Text)
        return core::AsyncNo;
    if (format == Clipboard::FormatMap) {
        data.Assign(webMap().mapText.Data(), webMap().mapText.Size());
        return core::AsyncYes;
    }
    TargetEntry* e = entryOfFormat(format);
    if (!e)
        return core::AsyncNo;
    data.Assign(e->data.Data(), e->data.Size());
    return core::AsyncYes;
}

bool actualFormatCache(Clipboard::Format format) { return currentFormat(format) == core::AsyncYes; }

// ---- The connection

void dispatch(XEvent& event)
{
    switch (event.type) {
    case PropertyNotify:
        if (event.xproperty.window == x.window)
            receiveChunk(event.xproperty);
        else
            continueOutgoing(event.xproperty);
        break;
    case SelectionClear:
        if (event.xselectionclear.selection == x.xaClipboard) {
            x.useOwnerFormats = false;
            forgetContents();
        }
        break;
    case SelectionRequest:
        serveRequest(event.xselectionrequest);
        break;
    case SelectionNotify:
        receiveReply(event.xselection);
        break;
    default:
        break;
    }
}

void listenerEventsTimeout(void*)
{
    if (!x.initWindow)
        return;
    if (XPending(x.display)) {
        XEvent event;
        XNextEvent(x.display, &event);
        dispatch(event);
    }
    if (!x.outgoing.empty())
        dropStalledOutgoing();
    Fl::repeat_timeout(0, listenerEventsTimeout, nullptr);
}

void initXWindow()
{
    if (x.initWindow)
        return;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const int screen = DefaultScreen(display);
    x.display = display;
    x.window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1, 1, 0, BlackPixel(display, screen),
                                   WhitePixel(display, screen));
    x.xaTargets = XInternAtom(display, "TARGETS", False);
    x.xaClipboard = XInternAtom(display, "CLIPBOARD", False);
    x.xaXSelData = XInternAtom(display, "XSEL_DATA", False);
    x.xaIncr = XInternAtom(display, "INCR", False);
    // Made when missing: on a server where no client has named it yet, text
    // would otherwise go out as STRING, which readers take for Latin-1.
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    x.xaUTF8 = utf8 != None ? utf8 : XA_STRING;
    const long extended = XExtendedMaxRequestSize(display);
    x.maxRequestBytes = size_t(extended ? extended : XMaxRequestSize(display)) * 4;
    x.initWindow = true;
    Fl::add_timeout(0, listenerEventsTimeout, nullptr);
}

void destroyXWindow()
{
    Fl::remove_timeout(listenerEventsTimeout, nullptr);
    Fl::remove_timeout(checkAlailableFormatTimeout, nullptr);
    if (x.display) {
        XDestroyWindow(x.display, x.window);
        XCloseDisplay(x.display);
    }
    x._incrEntry.free();
    x = XClipboard();
}

void addTimeout(double seconds, void (*callback)(void*), void* argument) { Fl::add_timeout(seconds, callback, argument); }

void removeTimeout(void (*callback)(void*), void* argument) { Fl::remove_timeout(callback, argument); }

const core::ClipboardServices xServices{
    .initXWindow = initXWindow,
    .destroyXWindow = destroyXWindow,
    .registerSupportFormats = registerSupportFormats,
    .registerWebCustomFormat = registerWebCustomFormat,
    .clear = clear,
    .copyText = copyText,
    .copyData = copyData,
    .copyFormats = copyFormats,
    .getAvailableFormats = getAvailableFormats,
    .pasteText = pasteText,
    .pasteData = pasteData,
    .actualFormatCache = actualFormatCache,
    .addTimeout = addTimeout,
    .removeTimeout = removeTimeout,
};

} // namespace

const core::ClipboardServices* xClipboardServices() { return &xServices; }

void resetXClipboardForTests() { destroyXWindow(); }

} // namespace gui
