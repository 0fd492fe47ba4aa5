#include "thinclient/gui/widgets/gui_image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "adt/adt_services.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/file_dialog_services.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/core/tools_bmp_to_png.h"
#include "thinclient/core/invalid_path_chars.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_agg_transform.h"

namespace gui {

namespace {

constexpr int WordIcon = 9081;
constexpr int SpreadsheetIcon = 9082;
constexpr const char* OpenProblem = " Problem open imageFile. ";

struct ExportFilter {
    const char* caption;
    const char* list;
    // The default extension; empty for none.
    const char* extension;
    // The extensions that count as this format's own.
    const char* own[2];
};

ExportFilter exportFilter(tools::ImageFormat format)
{
    switch (format) {
    case tools::BMP:
        return {"Bmp (*.bmp)", "bmp", "bmp", {"bmp", nullptr}};
    case tools::ICO:
        return {"Ico (*.ico)", "ico", "ico", {"ico", nullptr}};
    case tools::WMF:
        return {"Wmf (*.wmf)", "wmf", "wmf", {"wmf", nullptr}};
    case tools::EMF:
        return {"Emf (*.emf)", "emf", "emf", {"emf", nullptr}};
    case tools::GIF:
        return {"Gif (*.gif)", "gif", "gif", {"gif", nullptr}};
    case tools::JPEG:
        return {"Jpg (*.jpg, *.jpeg)", "jpg,jpeg", "jpg", {"jpg", "jpeg"}};
    case tools::PNG:
        return {"Png (*.png)", "png", "png", {"png", nullptr}};
    default:
        return {"Все файлы (*.*)", "*.*", "", {nullptr, nullptr}};
    }
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The name already ends with the extension (or, for jpg, with jpeg).
bool endsWithExtension(const std::string& name, const std::string& ext)
{
    if (endsWith(name, ext))
        return true;
    return ext == "jpg" && endsWith(name, "jpeg");
}

void appendExtension(std::string& name, const std::string& ext)
{
    if (ext.empty() || endsWithExtension(name, ext))
        return;
    if (ext[0] != '.')
        name += '.';
    name += ext;
}

tools::ImageFormat formatOfPath(const std::string& path)
{
    // Compared as written: ".PNG" is not recognised.
    struct Ending {
        const char* text;
        tools::ImageFormat format;
    } const endings[] = {
        {".bmp", tools::BMP}, {".jpg", tools::JPEG}, {".jpeg", tools::JPEG}, {".png", tools::PNG},
        {".gif", tools::GIF}, {".ico", tools::ICO},  {".tif", tools::TIFF},  {".tiff", tools::TIFF},
        {".wmf", tools::WMF}, {".emf", tools::EMF},
    };
    for (const Ending& e : endings)
        if (endsWith(path, e.text))
            return e.format;
    return tools::None;
}

bool readWholeFile(const char* path, adt::MemoryBuffer& out)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::string bytes;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok)
        out.Assign(bytes.data(), bytes.size());
    return ok;
}

// Written beside the target first and renamed over it, so that a failed
// write leaves the old file as it was.
bool replaceFile(const std::string& path, const adt::MemoryBuffer& bytes)
{
    const std::string temporary = path + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        return false;
    const bool written = bytes.Size() == 0 || std::fwrite(bytes.Data(), 1, bytes.Size(), f) == bytes.Size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

adt::ServiceSlot<ImageMenuServices> imageMenu;

bool askPictureFormats(core::Clipboard::Format& loaded)
{
    adt::Array<core::Clipboard::Format, true> formats;
    formats.pushBack(core::Clipboard::Dib);
    formats.pushBack(core::Clipboard::Png);
    return core::globalClipboard.loadFromClipboard(formats, loaded, false) == 1 && loaded != core::Clipboard::NoFormat;
}

} // namespace

Image::Image() : Widget<Fl_Widget>(nullptr, ws0x0)
{
    align(Fl_Align(0));
}

const ImageMenuItem Image::STD_IMAGE_MENU[12] = {
    {miView, "Просмотр", 0, 0, false},
    {0, nullptr, 0, MenuSeparator, false},
    {miCopy, "Копировать", 102, 0, false},
    {miPaste, "Вставить", 103, 0, false},
    {miClear, "Очистить", 0, 0, false},
    {0, nullptr, 0, MenuSeparator, false},
    {miCenter, "По центру", 0, 0, true},
    {miShowfull, "Показать полностью", 0, 0, true},
    {0, nullptr, 0, MenuSeparator, false},
    {miFromfile, "Вставить из файла...", 0, 0, false},
    {miFromnode, "Вставить из узла...", 0, 0, false},
    {miTofile, "Сохранить в файл...", 0, 0, false},
};

void ImageMenuServices::noImageMenu(Image&, const ImageMenuItem*, int, int, int) {}

const ImageMenuServices* installImageMenuServices(const ImageMenuServices* services)
{
    return imageMenu.install(services);
}

Image::Image(adt::MemoryBuffer&& bytes, Fl_Widget* ownerWidget) : Image()
{
    owner = ownerWidget;
    setStandardPopupMenu();
    content = std::move(bytes);
    initSurface();
}

Image::~Image()
{
    Fl::remove_timeout(nullptr, this);
}

IImageViewer* Image::viewer() const
{
    return dynamic_cast<IImageViewer*>(owner);
}

void Image::takeOwnerFileFormat()
{
    if (IImageViewer* v = viewer())
        fileFormat = v->fileFormat();
}

void Image::viewContent() {}

void Image::setContent(adt::MemoryBuffer&& bytes)
{
    content = std::move(bytes);
    initSurface();
}

void Image::initSurface()
{
    picture.clear();
    if (!content.IsEmpty())
        picture.setImage(content, false);
    naturalW = picture.w();
    naturalH = picture.h();
    prepareImprovedSurface();
    calculateBounds();
    relayout();
}

void Image::setResourceParams(bool autoSizeOn, bool centerOn, bool stretchOn, bool proportionalOn, bool showFullOn)
{
    autoSize = autoSizeOn;
    center = centerOn;
    stretch = stretchOn;
    proportional = proportionalOn;
    showFull = showFullOn;
    // Whether a smoothed copy applies depends on the modes.
    prepareImprovedSurface();
    calculateBounds();
}

void Image::setParams(bool autoSizeOn, bool centerOn, bool stretchOn, bool proportionalOn, bool showFullOn,
                      adt::LongString exportNameText, adt::LongString contentNameText,
                      adt::LongString contentExtensionText, tools::ImageFormat format, tools::FileFormat kind,
                      double id)
{
    exportName = exportNameText;
    contentName = contentNameText;
    contentExtension = contentExtensionText;
    imageFormat = format;
    fileFormat = kind;
    idNumber = id;
    setResourceParams(autoSizeOn, centerOn, stretchOn, proportionalOn, showFullOn);
}

void Image::calculateBounds()
{
    if (layoutFlags & (LAYOUT_W | LAYOUT_H))
        prepareImprovedSurface();
    const Surface& s = smoothedInUse && smoothed.w() > 0 ? smoothed : picture;
    const int W = w();
    const int H = h();
    const int sw = s.w();
    const int sh = s.h();
    drawX = x();
    drawY = y();
    drawW = sw;
    drawH = sh;
    const bool larger = sw > W || sh > H;
    const bool fit = proportional ? (stretch || larger) : (showFull && larger);
    if (fit) {
        if (sw != 0 && sh != 0) {
            if (double(H) / sh > double(W) / sw) {
                drawW = W;
                drawH = int(double(W) / sw * sh);
            } else {
                drawH = H;
                drawW = int(double(H) / sh * sw);
            }
        }
    } else if (stretch) {
        drawW = W;
        drawH = H;
    }
    if (center) {
        drawX += (W - drawW) / 2;
        drawY += (H - drawH) / 2;
    }
}

void Image::prepareImprovedSurface()
{
    smoothedInUse = false;
    if (!(showFull || (stretch && proportional)))
        return;
    SDL_Surface* source = picture.surface() ? picture.surface()->surface() : nullptr;
    const int W = picture.w();
    const int H = picture.h();
    if (!source || W <= 0 || H <= 0)
        return;
    const double m = std::min(double(w()) / W, double(h()) / H);
    if (m > 1)
        return;
    if (std::fabs(m * W - W) * W / 100 < 0.15)
        return;
    const int dw = int(W * m);
    const int dh = int(H * m);
    if (dw <= 0 || dh <= 0)
        return;
    unsigned background = 0xFFFFFF00u;
    if (parent() && parent()->parent())
        background = Fl::get_color(parent()->parent()->color());
    const SDL_Color bg{uint8_t(background >> 24), uint8_t(background >> 16), uint8_t(background >> 8), 255};
    SDL_Surface* flat = SDL_CreateRGBSurface(0, W, H, 24, 0xff0000, 0xff00, 0xff, 0);
    SDL_Surface* scaled = SDL_CreateRGBSurface(0, dw, dh, 24, 0xff0000, 0xff00, 0xff, 0);
    if (!flat || !scaled) {
        SDL_FreeSurface(flat);
        SDL_FreeSurface(scaled);
        return;
    }
    // Transparency is flattened onto the background before scaling.
    SDL_FillRect(flat, nullptr, SDL_MapRGB(flat->format, bg.r, bg.g, bg.b));
    SDL_BlitSurface(source, nullptr, flat, nullptr);
    prepareSurfaceWithScale(flat, scaled, m, bg);
    SDL_FreeSurface(flat);
    smoothed.clear();
    smoothed.setSurface(adt::SharedPtr<SdlSurface>(new SdlSurface(scaled)));
    smoothedInUse = true;
}

void Image::layout()
{
    if (autoSize && picture.w() > 0) {
        switch (widgetAlignOf(this)) {
        case waNone:
        case waCustom:
            Fl_Widget::resize(x(), y(), naturalW, naturalH);
            break;
        case waLeft:
        case waRight:
            Fl_Widget::resize(x(), y(), naturalW, h());
            break;
        case waTop:
        case waBottom:
            Fl_Widget::resize(x(), y(), w(), naturalH);
            break;
        default:
            break;
        }
    }
    calculateBounds();
    Fl_Widget::layout();
}

void Image::resize(int X, int Y, int W, int H)
{
    Fl_Widget::resize(X, Y, W, H);
    calculateBounds();
}

void Image::draw()
{
    if (imageFormat == tools::None && picture.w() == 0 && !content.IsEmpty()) {
        fl_push_clip(x(), y(), w(), h());
        switch (fileFormat) {
        case tools::FileFormat::XLS:
        case tools::FileFormat::XLSX:
            draw_image(SpreadsheetIcon, 2, x() + w() / 2 - 16, y() + h() / 2 - 16, false);
            break;
        case tools::FileFormat::DOC:
        case tools::FileFormat::DOCX:
            draw_image(WordIcon, 2, x() + w() / 2 - 16, y() + h() / 2 - 16, false);
            break;
        default:
            fl_color(labelcolor());
            fl_font(get_font(0, int(FL_NORMAL_SIZE), 1), FL_NORMAL_SIZE);
            fl_draw("Неизвестный формат", x(), y(), w(), h(), FL_ALIGN_CENTER);
            break;
        }
        fl_pop_clip();
        return;
    }
    if (smoothedInUse && smoothed.w() > 0) {
        if (w() < drawW || h() < drawH)
            smoothed.draw(x(), y());
        else
            smoothed.draw(std::max(x(), drawX), std::max(y(), drawY));
        return;
    }
    if (picture.w() == 0)
        return;
    if (w() >= drawW && h() >= drawH)
        picture.draw(std::max(x(), drawX), std::max(y(), drawY), drawW, drawH);
    else
        picture.draw(x(), y(), x() - drawX, y() - drawY, std::min(drawW, w()), std::min(drawH, h()));
}

int Image::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        waitDoubleClick();
        if (Fl::event_button1() && Fl::event_clicks() && !content.IsEmpty()) {
            viewContent();
            return 1;
        }
        break;
    case FL_RELEASE:
        if ((Fl::event_state() & FL_BUTTON3) && popupOn) {
            const std::vector<ImageMenuItem> items = beforePopupMenuCallback();
            imageMenu.get().popupImageMenu(*this, items.data(), int(items.size()), Fl::event_x(), Fl::event_y());
            return 1;
        }
        break;
    case FL_ENTER:
    case FL_LEAVE:
        return 1;
    default:
        break;
    }
    return Fl_Widget::handle(event);
}

void Image::importFromFile()
{
    const char* captions[] = {"Рисунок (*.png, *.jpg, *.jpeg, *.bmp, *.gif, *.ico, *.wmf, *.emf)"};
    adt::LongString path;
    int filterIndex = 0;
    const int result = NFDOpenDialog("png,jpg,jpeg,bmp,gif,ico,wmf,emf", "", nullptr, captions, 1, path, filterIndex,
                                     false);
    if (result == 2)
        return;
    if (result != 1)
        core::throwFileDialogError();
    skipClicks();
    adt::MemoryBuffer bytes;
    if (!readWholeFile(path.c_str(), bytes)) {
        adt::WriteLog(adt::LogError, OpenProblem);
        return;
    }
    content = std::move(bytes);
    imageFormat = formatOfPath(path.c_str());
    afterImportFromFile(path.c_str());
}

void Image::importFromFileCb(int size, unsigned long format, char* path)
{
    const size_t n = std::min<size_t>(size_t(std::max(size, 0)), stagingBuffer.Size());
    content.Assign(stagingBuffer.Data(), n);
    stagingBuffer.Clear();
    imageFormat = tools::ImageFormat(format);
    afterImportFromFile(path);
}

void Image::afterImportFromFile(const char* path)
{
    initSurface();
    const std::string full = path ? path : "";
    const size_t slash = full.find_last_of('/');
    const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (IImageViewer* v = viewer()) {
        adt::MemoryBuffer copy;
        copy.Assign(content.Data(), content.Size());
        v->writeToDatasource(&copy, adt::LongString(name.c_str()), adt::LongString(extension.c_str()), imageFormat);
        takeOwnerFileFormat();
    }
}

adt::LongString Image::getFileNameExtExport() const
{
    const ExportFilter filter = exportFilter(imageFormat);
    const std::string E = filter.extension;
    const std::string ext = contentExtension.c_str();
    auto isOwn = [&](const std::string& e) {
        for (const char* own : filter.own)
            if (own && e == own)
                return true;
        return false;
    };
    // The stored extension, when it says something the format does not;
    // else the format's own.
    auto withExtension = [&](std::string name) {
        if (!ext.empty() && !isOwn(ext)) {
            if (!endsWith(name, "." + ext))
                name += "." + ext;
        } else if (!E.empty() && !endsWithExtension(name, E)) {
            name += "." + E;
        }
        return name;
    };
    std::string name;
    if (exportName.Length() > 0) {
        name = exportName.c_str();
        appendExtension(name, E);
    } else if (contentName.Length() > 0) {
        name = withExtension(contentName.c_str());
    } else {
        adt::StringBuffer id;
        id << idNumber;
        name = withExtension(std::string("pic") + id.c_str());
    }
    adt::LongString result(name.c_str());
    core::modifyInvalidPathChars(result);
    return result;
}

void Image::exportToFile()
{
    const ExportFilter filter = exportFilter(imageFormat);
    const adt::LongString defaultName = getFileNameExtExport();
    const char* captions[] = {filter.caption};
    adt::LongString chosen;
    int filterIndex = 0;
    const int result =
        NFD_SaveDialog(filter.list, "", defaultName.c_str(), captions, 1, chosen, filterIndex, false, false);
    if (result == 2)
        return;
    if (result != 1)
        core::throwFileDialogError();
    std::string path = chosen.c_str();
    if (filter.own[0]) {
        bool hasOwn = false;
        for (const char* own : filter.own)
            if (own && endsWith(path, std::string(".") + own))
                hasOwn = true;
        if (!hasOwn)
            path += std::string(".") + filter.own[0];
    }
    if (!replaceFile(path, content))
        adt::WriteLog(adt::LogError, OpenProblem);
}

void Image::setStandardPopupMenu()
{
    standardMenu = true;
    popupOn = true;
}

void Image::setEmptyPopupMenu()
{
    standardMenu = false;
    popupOn = false;
}

bool Image::canPaste() const
{
    core::Clipboard::Format loaded = core::Clipboard::NoFormat;
    return askPictureFormats(loaded);
}

std::vector<ImageMenuItem> Image::beforePopupMenuCallback() const
{
    std::vector<ImageMenuItem> shown;
    if (!standardMenu)
        return shown;
    IImageViewer* v = viewer();
    const bool editable = v && v->canModifyData();
    const bool hiddenCopies = v && v->privateMode();
    const bool empty = content.IsEmpty();
    for (ImageMenuItem item : STD_IMAGE_MENU) {
        auto inactiveUnless = [&item](bool active) {
            if (!active)
                item.state |= MenuInactive;
        };
        switch (item.id) {
        case miView:
        case miTofile:
            inactiveUnless(!empty);
            if (hiddenCopies)
                item.state |= MenuHidden;
            break;
        case miCopy:
            if (hiddenCopies)
                item.state |= MenuHidden;
            break;
        case miPaste:
            inactiveUnless(editable && canPaste());
            break;
        case miClear:
            inactiveUnless(editable && !empty);
            break;
        case miFromfile:
        case miFromnode:
            inactiveUnless(editable);
            break;
        case miCenter:
            if (center)
                item.state |= MenuChecked;
            inactiveUnless(!(naturalW == w() && naturalH == h()));
            break;
        case miShowfull:
            if (showFull)
                item.state |= MenuChecked;
            inactiveUnless(naturalW > w() || naturalH > h());
            break;
        default:
            break;
        }
        if (item.state & MenuHidden)
            continue;
        // No separator first, last or twice in a row.
        if (item.state & MenuSeparator) {
            if (shown.empty() || (shown.back().state & MenuSeparator))
                continue;
        }
        shown.push_back(item);
    }
    while (!shown.empty() && (shown.back().state & MenuSeparator))
        shown.pop_back();
    return shown;
}

void Image::afterPopupMenuCallback(int id)
{
    switch (id) {
    case miView:
        viewContent();
        break;
    case miCopy:
        copyClipboardData();
        break;
    case miPaste:
        if (canPaste()) {
            core::globalClipboard.preparePaste();
            pasteClipboardData(false);
        }
        break;
    case miClear:
        if (IImageViewer* v = viewer()) {
            v->writeToDatasource(nullptr, adt::LongString(), adt::LongString(), tools::None);
            takeOwnerFileFormat();
        }
        break;
    case miCenter:
        center = !center;
        calculateBounds();
        redraw();
        break;
    case miShowfull:
        showFull = !showFull;
        prepareImprovedSurface();
        calculateBounds();
        redraw();
        break;
    case miFromfile:
        importFromFile();
        break;
    case miFromnode:
        warning_dialog_ext("Не реализовано действие пункта меню", "Вставить из узла...", 0);
        break;
    case miTofile:
        exportToFile();
        break;
    default:
        break;
    }
}

void Image::copyClipboardData()
{
    if ((core::globalClipboard._state == core::ProxyClipboard::StoreToClipboard))
        return;
    core::globalClipboard.clear();
    if (tools::determineImageFormat(content, nullptr) == tools::None)
        return;
    // The decoder may rewrite what it is given: it works on a copy.
    adt::MemoryBuffer bytes;
    bytes.Assign(content.Data(), content.Size());
    Surface decoded;
    decoded.setImage(bytes, false);
    SDL_Surface* s = decoded.surface() ? decoded.surface()->surface() : nullptr;
    if (!s)
        return;
    SDL_Surface* bgra = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_BGRA32, 0);
    if (!bgra)
        return;
    // A bitmap keeps its rows bottom first.
    const size_t rowBytes = size_t(bgra->w) * 4;
    std::vector<uint8_t> rows(rowBytes * size_t(bgra->h));
    SDL_LockSurface(bgra);
    for (int y = 0; y < bgra->h; ++y)
        std::memcpy(rows.data() + rowBytes * size_t(bgra->h - 1 - y),
                    static_cast<const uint8_t*>(bgra->pixels) + size_t(y) * size_t(bgra->pitch), rowBytes);
    SDL_UnlockSurface(bgra);
    core::globalClipboard.storeImage(rows.data(), bgra->w, bgra->h, 4);
    SDL_FreeSurface(bgra);
}

void Image::pasteClipboardDataTimeout(void* image)
{
    static_cast<Image*>(image)->pasteClipboardData(true);
}

void Image::pasteClipboardData(bool again)
{
    core::ProxyClipboard& clipboard = core::globalClipboard;
    if (!clipboard.readyLoadFromClipboard())
        return;
    if (!again && clipboard._state == core::ProxyClipboard::Idle)
        clipboard.clear();
    adt::Array<core::Clipboard::Format, true> formats;
    formats.pushBack(core::Clipboard::Dib);
    formats.pushBack(core::Clipboard::Png);
    core::Clipboard::Format loaded = core::Clipboard::NoFormat;
    const int answer = clipboard.loadFromClipboard(formats, loaded, false);
    if (answer == 2) {
        Fl::add_timeout(0, &Image::pasteClipboardDataTimeout, this);
        return;
    }
    if (answer == 0)
        return;
    adt::MemoryBuffer bytes;
    if (loaded == core::Clipboard::Dib)
        clipboard.loadImage(bytes);
    else if (loaded == core::Clipboard::Png)
        clipboard.read(core::Clipboard::Png, bytes);
    else
        return;
    int format = tools::determineImageFormat(bytes, nullptr);
    if (bytes.IsEmpty() || format == tools::None)
        return;
    if (format == tools::BMP) {
        adt::MemoryBuffer png;
        if (!tools::bmpToPng(bytes, png))
            return;
        bytes.MoveFrom(png);
        format = tools::PNG;
    }
    if (IImageViewer* v = viewer()) {
        v->writeToDatasource(&bytes, adt::LongString(), adt::LongString(), tools::ImageFormat(format));
        takeOwnerFileFormat();
    }
}

} // namespace gui
