// The image widget: the drawing rectangle of each sizing mode, the smoothed
// copy, what is drawn, sizing to the picture, the export name, and loading
// and saving through file dialogs that answer from a test folder.
#include "thinclient/gui/widgets/gui_image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "recording_painter.h"
#include "adt/adt_file.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/file_dialog_services.h"
#include "thinclient/core/core_clipboard.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

using Calls = std::vector<std::string>;

// Encoded picture bytes made by SDL from a surface of the given size.
adt::MemoryBuffer encoded(int w, int h, bool png = true)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 30, 40, 255));
    std::vector<char> bytes(size_t(w) * size_t(h) * 4 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), int(bytes.size()));
    if (png)
        IMG_SavePNG_RW(s, rw, 0);
    else
        SDL_SaveBMP_RW(s, rw, 0);
    const Sint64 n = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    adt::MemoryBuffer out;
    out.Assign(bytes.data(), size_t(n));
    return out;
}

std::string address(const gui::Surface& s)
{
    std::ostringstream out;
    out << s.surface().get();
    return out.str();
}

std::string rect(const gui::Image& image)
{
    return bounds(image.drawX, image.drawY, image.drawW, image.drawH);
}

using ImageTest = WidgetsTest;

TEST_F(ImageTest, DrawingRectangleOfEachMode)
{
    struct Row {
        int w, h;
        bool center, stretch, proportional, showFull;
        std::string expected;
    } rows[] = {
        {200, 200, false, false, true, false, bounds(10, 20, 200, 150)},
        {200, 200, true, false, true, false, bounds(10, 45, 200, 150)},
        {800, 800, false, false, true, false, bounds(10, 20, 400, 300)},
        {800, 800, false, true, true, false, bounds(10, 20, 800, 600)},
        {800, 800, false, true, false, false, bounds(10, 20, 800, 800)},
        {800, 800, false, true, false, true, bounds(10, 20, 800, 800)},
        {100, 100, false, false, false, false, bounds(10, 20, 400, 300)},
        {100, 100, true, false, false, false, bounds(-140, -80, 400, 300)},
        {300, 300, false, false, false, true, bounds(10, 20, 300, 225)},
    };
    for (const Row& row : rows) {
        gui::Image image(encoded(400, 300), nullptr);
        EXPECT_EQ(image.imageWidth(), 400);
        EXPECT_EQ(image.imageHeight(), 300);
        image.resize(10, 20, row.w, row.h);
        image.setResourceParams(false, row.center, row.stretch, row.proportional, row.showFull);
        EXPECT_EQ(rect(image), row.expected) << row.w << " " << row.center << row.stretch << row.proportional
                                             << row.showFull;
    }
}

TEST_F(ImageTest, ShownSmallerTheSmoothedCopyIsDrawn)
{
    gui::Image image(encoded(400, 300), nullptr);
    image.resize(0, 0, 200, 200);
    image.setResourceParams(false, false, false, false, true);
    ASSERT_TRUE(image.smoothedInUse);
    EXPECT_EQ(image.smoothed.w(), 200);
    EXPECT_EQ(image.smoothed.h(), 150);
    EXPECT_EQ(rect(image), bounds(0, 0, 200, 150));
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope(&painter);
    image.draw();
    ASSERT_EQ(painter.calls.size(), 1u);
    EXPECT_EQ(painter.calls[0].find("image " + address(image.smoothed) + " 0 0"), 0u) << painter.calls[0];

    // Shrinking a 10-pixel picture by one pixel stays under the threshold:
    // the picture itself is drawn scaled.
    gui::Image small(encoded(10, 10), nullptr);
    small.resize(0, 0, 9, 9);
    small.setResourceParams(false, false, false, false, true);
    EXPECT_FALSE(small.smoothedInUse);
    painter.calls.clear();
    small.draw();
    EXPECT_EQ(painter.calls, Calls{"image " + address(small.picture) + " 0 0 9x9"});
}

// Records where each image went and the colour of its top-left pixel.
class PixelPainter : public fltk_test::RecordingPainter {
public:
    void image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int w, int h) override
    {
        SDL_Surface* s = img->surface();
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_LockSurface(s);
        const Uint32 pixel = *static_cast<const Uint32*>(s->pixels);
        SDL_UnlockSurface(s);
        SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
        calls.push_back(bounds(x, y, w, h) + " starts with " + std::to_string(r) + "," + std::to_string(g));
    }
};

// PNG bytes whose pixel (x, y) has red x / 2 and green y / 2.
adt::MemoryBuffer gradient(int w, int h)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = Uint8(x / 2);
            p[1] = Uint8(y / 2);
            p[2] = 0;
            p[3] = 255;
        }
    SDL_UnlockSurface(s);
    std::vector<char> bytes(size_t(w) * size_t(h) * 4 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), int(bytes.size()));
    IMG_SavePNG_RW(s, rw, 0);
    const Sint64 n = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    adt::MemoryBuffer out;
    out.Assign(bytes.data(), size_t(n));
    return out;
}

TEST_F(ImageTest, ALargerPictureShowsItsTopLeftOrItsMiddle)
{
    gui::Image image(gradient(400, 300), nullptr);
    image.resize(10, 20, 100, 100);
    PixelPainter painter;
    fltk_test::PainterScope scope(&painter);
    image.draw();
    image.setResourceParams(false, true, false, false, false);
    image.draw();
    EXPECT_EQ(painter.calls, (Calls{"10,20 100x100 starts with 0,0", "10,20 100x100 starts with 75,50"}));
}

TEST_F(ImageTest, AutoSizeFollowsTheWidgetAlignment)
{
    struct Row {
        unsigned align;
        std::string expected;
    } rows[] = {
        {gui::waNone, bounds(0, 0, 40, 30)},  {gui::waCustom, bounds(0, 0, 40, 30)},
        {gui::waLeft, bounds(0, 0, 40, 70)},  {gui::waBottom, bounds(0, 0, 90, 30)},
        {gui::waClient, bounds(0, 0, 90, 70)},
    };
    for (const Row& row : rows) {
        gui::Image image(encoded(40, 30, false), nullptr);
        image.resize(0, 0, 90, 70);
        image.widgetAlign(row.align);
        image.setResourceParams(true, false, false, false, false);
        image.layout();
        EXPECT_EQ(bounds(&image), row.expected) << row.align;
    }
}

class Viewer : public Leaf, public gui::IImageViewer {
public:
    Viewer() : Leaf(1, 1) {}
    bool canModifyData() override { return editable; }
    bool privateMode() override { return secret; }
    tools::FileFormat fileFormat() override { return tools::FileFormat::DOCX; }
    void writeToDatasource(adt::MemoryBuffer* bytes, adt::LongString name, adt::LongString extension,
                           tools::ImageFormat format) override
    {
        written.push_back(std::string(name.c_str()) + "|" + extension.c_str() + "|" + std::to_string(int(format)) +
                          "|" + std::to_string(bytes ? bytes->Size() : 0));
        lastBytes.Clear();
        if (bytes)
            lastBytes.Assign(bytes->Data(), bytes->Size());
    }
    std::vector<std::string> written;
    adt::MemoryBuffer lastBytes;
    bool editable = true;
    bool secret = false;
};

// File dialogs that answer with a path, a cancel or an error.
class Dialogs {
public:
    Dialogs()
    {
        _table.openDialog = &Dialogs::answer;
        _table.saveDialog = &Dialogs::answer;
        _table.lastError = [] { return "portal gone"; };
        _saved = core::installFileDialogServices(&_table);
    }
    ~Dialogs() { core::installFileDialogServices(_saved); }

    static int result;
    static std::string path;
    static std::string offeredName;
    static std::string offeredFilter;

private:
    static int answer(const char* list, const char*, const char* name, const char* const* captions, int,
                      adt::LongString& out, int&)
    {
        offeredName = name ? name : "";
        offeredFilter = std::string(list) + " " + captions[0];
        out = adt::LongString(path.c_str());
        return result;
    }
    core::FileDialogServices _table;
    const core::FileDialogServices* _saved;
};

int Dialogs::result = 1;
std::string Dialogs::path;
std::string Dialogs::offeredName;
std::string Dialogs::offeredFilter;

TEST_F(ImageTest, ExportAppendsTheFormatsExtensionAndKeepsTheBytes)
{
    vuro_test::TempDir dir;
    Dialogs dialogs;
    gui::Image image;
    image.content.Assign("\xFF\xD8\xFF\xE0jpeg!", 9);
    image.imageFormat = tools::JPEG;
    image.idNumber = 5;
    Dialogs::result = 1;
    Dialogs::path = dir.file("photo");
    image.exportToFile();
    EXPECT_EQ(Dialogs::offeredName, "pic5.jpg");
    EXPECT_EQ(Dialogs::offeredFilter, "jpg,jpeg Jpg (*.jpg, *.jpeg)");
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("photo.jpg")), std::string("\xFF\xD8\xFF\xE0jpeg!", 9));

    dir.write("old.jpeg", "old bytes");
    Dialogs::path = dir.file("old.jpeg");
    image.exportToFile();
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("old.jpeg")), std::string("\xFF\xD8\xFF\xE0jpeg!", 9));

    vuro_test::LogCapture log;
    Dialogs::path = dir.file("missing/folder/x.jpg");
    image.exportToFile();
    EXPECT_TRUE(log.contains(adt::LogError, " Problem open imageFile. "));

    Dialogs::result = 2;
    Dialogs::path = dir.file("cancelled");
    image.exportToFile();
    EXPECT_FALSE(adt::File::IsExists(dir.file("cancelled.jpg").c_str()));

    Dialogs::result = 7;
    try {
        image.exportToFile();
        ADD_FAILURE() << "a dialog error is thrown";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ(e.what(), "portal gone");
    }
    EXPECT_TRUE(log.contains(adt::LogError, "portal gone"));
}

TEST_F(ImageTest, DefaultExportNames)
{
    struct Row {
        const char* exportName;
        const char* contentName;
        const char* contentExtension;
        tools::ImageFormat format;
        const char* expected;
    } rows[] = {
        {"report", "", "", tools::JPEG, "report.jpg"},
        {"photo.jpeg", "", "", tools::JPEG, "photo.jpeg"},
        {"a:b?", "", "", tools::PNG, "a_b_.png"},
        {"", "scan", "tif", tools::PNG, "scan.tif"},
        {"", "scan.tif", "tif", tools::PNG, "scan.tif"},
        {"", "scan", "png", tools::PNG, "scan.png"},
        {"", "doc", "xlsx", tools::None, "doc.xlsx"},
        {"", "", "", tools::PNG, "pic5.png"},
        {"", "", "", tools::None, "pic5"},
        {"", "", "gif", tools::TIFF, "pic5.gif"},
    };
    for (const Row& row : rows) {
        gui::Image image;
        image.setParams(false, false, false, false, false, row.exportName, row.contentName, row.contentExtension,
                        row.format, tools::FileFormat::None, 5);
        EXPECT_STREQ(image.getFileNameExtExport().c_str(), row.expected) << row.exportName << row.contentName;
    }
}

TEST_F(ImageTest, ImportTakesTheFileAndTellsTheOwner)
{
    vuro_test::TempDir dir;
    Dialogs dialogs;
    Viewer owner;
    gui::Image image(adt::MemoryBuffer(), &owner);
    const adt::MemoryBuffer png = encoded(12, 8);
    dir.write("pic.png", std::string(reinterpret_cast<const char*>(png.Data()), png.Size()));
    dir.write("PIC.PNG", std::string(reinterpret_cast<const char*>(png.Data()), png.Size()));
    Dialogs::result = 1;
    Dialogs::path = dir.file("pic.png");
    image.importFromFile();
    EXPECT_EQ(Dialogs::offeredFilter,
              "png,jpg,jpeg,bmp,gif,ico,wmf,emf Рисунок (*.png, *.jpg, *.jpeg, *.bmp, *.gif, *.ico, *.wmf, *.emf)");
    EXPECT_EQ(image.imageWidth(), 12);
    EXPECT_EQ(image.imageFormat, tools::PNG);
    EXPECT_EQ(image.fileFormat, tools::FileFormat::DOCX) << "taken from the owner";
    EXPECT_EQ(owner.written, std::vector<std::string>{"pic.png|png|7|" + std::to_string(png.Size())});

    Dialogs::path = dir.file("PIC.PNG");
    image.importFromFile();
    EXPECT_EQ(image.imageFormat, tools::None) << "endings are compared as written";

    vuro_test::LogCapture log;
    Dialogs::path = dir.file("absent.png");
    image.importFromFile();
    EXPECT_TRUE(log.contains(adt::LogError, " Problem open imageFile. "));

    // Bytes read ahead of time: only the first size bytes count.
    const adt::MemoryBuffer gif = [] {
        // A 1 x 1 GIF: header, screen, two-colour table, image and its data.
        static const unsigned char bytes[] = {
            'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0,
            0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
        adt::MemoryBuffer b;
        b.Assign(bytes, sizeof bytes);
        return b;
    }();
    image.stagingBuffer.Assign(gif.Data(), gif.Size());
    image.stagingBuffer.Append("junk", 4);
    char path[] = "/tmp/x/dot.gif";
    owner.written.clear();
    image.importFromFileCb(int(gif.Size()), tools::GIF, path);
    EXPECT_TRUE(image.stagingBuffer.IsEmpty());
    EXPECT_EQ(image.content.Size(), gif.Size());
    EXPECT_EQ(image.imageWidth(), 1);
    EXPECT_EQ(owner.written, std::vector<std::string>{"dot.gif|gif|5|" + std::to_string(gif.Size())});
}

class Viewed : public gui::Image {
public:
    using gui::Image::Image;
    void viewContent() override { ++views; }
    int views = 0;
};

TEST_F(ImageTest, ADoubleClickOnContentOpensTheViewer)
{
    Viewed image(encoded(4, 4), nullptr);
    Fl::e_state = FL_BUTTON1;
    Fl::e_clicks = 0;
    image.handle(FL_PUSH);
    EXPECT_EQ(image.views, 0);
    Fl::e_clicks = 1;
    EXPECT_EQ(image.handle(FL_PUSH), 1);
    EXPECT_EQ(image.views, 1);
    Viewed empty;
    empty.handle(FL_PUSH);
    EXPECT_EQ(empty.views, 0);
    Fl::e_state = 0;
    Fl::e_clicks = 0;
    EXPECT_EQ(image.handle(FL_ENTER), 1);
}

// The shown menu as "id:state" entries, "-" for a separator.
std::string menu(const gui::Image& image)
{
    std::string out;
    for (const gui::ImageMenuItem& item : image.beforePopupMenuCallback()) {
        if (!out.empty())
            out += " ";
        out += item.id == 0 ? std::string("-") : std::to_string(item.id) + ":" + std::to_string(item.state);
    }
    return out;
}

// The desktop's clipboard: holds what the last store announced.
struct Desktop {
    std::map<uint32_t, std::string> handed;
    std::map<uint32_t, std::string> held;
    uint32_t mask = 0;
};
Desktop desktop;

core::AsyncBool pasteHeld(core::Clipboard::Format format, std::string& out)
{
    if (!(desktop.mask & format) || !desktop.held.count(format))
        return core::AsyncNo;
    out = desktop.held[format];
    return core::AsyncYes;
}

const core::ClipboardServices desktopClipboard{
    .clear = [] { desktop.handed.clear(); },
    .copyText = [](const adt::LongString& text) {
        desktop.handed[core::Clipboard::Text].assign(text.c_str(), size_t(text.Length()));
        return 1;
    },
    .copyData = [](core::Clipboard::Format f, const adt::MemoryBuffer& data) {
        desktop.handed[f].assign(reinterpret_cast<const char*>(data.Data()), data.Size());
        return 1;
    },
    .copyFormats = [](const adt::Array<core::Clipboard::Format, true>& formats) {
        desktop.held = desktop.handed;
        desktop.mask = 0;
        for (core::Clipboard::Format f : formats)
            desktop.mask |= f;
        return 1;
    },
    .getAvailableFormats = [](uint32_t& mask) {
        mask = desktop.mask;
        return core::AsyncYes;
    },
    .pasteText = [](core::Clipboard::Format f, adt::LongString& text) {
        std::string held;
        const core::AsyncBool answer = pasteHeld(f, held);
        text.Assign(held.data(), int(held.size()));
        return answer;
    },
    .pasteData = [](core::Clipboard::Format f, adt::MemoryBuffer& data) {
        std::string held;
        const core::AsyncBool answer = pasteHeld(f, held);
        data.Assign(held.data(), held.size());
        return answer;
    },
};

class ImageMenuTest : public ImageTest {
protected:
    void SetUp() override
    {
        ImageTest::SetUp();
        core::resetGlobalClipboard();
        desktop = Desktop();
        core::installClipboardServices(&desktopClipboard);
        core::Clipboard::initSupportFormats();
    }
    void TearDown() override
    {
        core::installClipboardServices(nullptr);
        core::resetGlobalClipboard();
        ImageTest::TearDown();
    }
};

TEST_F(ImageMenuTest, ItemStatesFollowTheOwnerTheContentAndTheSize)
{
    Viewer owner;
    gui::Image image(encoded(40, 30), &owner);
    image.resize(0, 0, 40, 30);
    // Editable, with content, nothing to paste, natural size = widget size.
    EXPECT_EQ(menu(image), "1:0 - 2:0 3:1 4:0 - 5:1 6:1 - 7:0 8:0 9:0");
    image.resize(0, 0, 20, 20);
    image.center = true;
    core::globalClipboard.write(core::Clipboard::Png, "\x89PNG", 4);
    core::globalClipboard.storeToClipboard();
    EXPECT_EQ(menu(image), "1:0 - 2:0 3:0 4:0 - 5:2 6:0 - 7:0 8:0 9:0");

    owner.editable = false;
    owner.secret = true;
    EXPECT_EQ(menu(image), "3:1 4:1 - 5:2 6:0 - 7:1 8:1") << "view, copy and save hidden; separators collapsed";

    gui::Image none;
    EXPECT_EQ(menu(none), "");
    gui::Image empty(adt::MemoryBuffer(), nullptr);
    EXPECT_EQ(menu(empty), "1:1 - 2:0 3:1 4:1 - 5:1 6:1 - 7:1 8:1 9:1");
    empty.setEmptyPopupMenu();
    EXPECT_EQ(menu(empty), "");
}

TEST_F(ImageMenuTest, ActionsToggleModesClearAndWarn)
{
    Viewer owner;
    gui::Image image(encoded(40, 30), &owner);
    image.resize(0, 0, 100, 100);
    image.afterPopupMenuCallback(gui::Image::miCenter);
    EXPECT_TRUE(image.center);
    EXPECT_EQ(rect(image), bounds(30, 35, 40, 30));
    image.afterPopupMenuCallback(gui::Image::miShowfull);
    EXPECT_TRUE(image.showFull);
    image.afterPopupMenuCallback(gui::Image::miClear);
    EXPECT_EQ(owner.written, std::vector<std::string>{"||0|0"});
    EXPECT_EQ(image.fileFormat, tools::FileFormat::DOCX);

    vuro_test::LogCapture log;
    image.afterPopupMenuCallback(gui::Image::miFromnode);
    EXPECT_TRUE(log.contains(adt::LogWarning, "Не реализовано действие пункта меню\n\"Вставить из узла...\""))
        << log.text();
    EXPECT_EQ(owner.written.size(), 1u) << "nothing else changes";
    image.afterPopupMenuCallback(42);
}

TEST_F(ImageMenuTest, CopiedPictureComesBackAsPngThroughTheOwner)
{
    Viewer owner;
    gui::Image image(encoded(3, 2), &owner);
    image.afterPopupMenuCallback(gui::Image::miCopy);
    adt::MemoryBuffer bmp;
    core::globalClipboard.loadImage(bmp);
    ASSERT_GT(bmp.Size(), 54u);
    EXPECT_EQ(bmp.Data()[0], 'B');
    EXPECT_TRUE(image.canPaste());

    image.afterPopupMenuCallback(gui::Image::miPaste);
    ASSERT_EQ(owner.written.size(), 1u);
    EXPECT_EQ(owner.written[0].substr(0, 4), "||7|") << owner.written[0];
    gui::Image pasted(std::move(owner.lastBytes), nullptr);
    EXPECT_EQ(pasted.imageWidth(), 3);
    EXPECT_EQ(pasted.imageHeight(), 2);

    // Content that is no picture copies nothing.
    gui::Image text;
    text.content.Assign("hello", 5);
    core::globalClipboard.copy("kept", 4);
    text.copyClipboardData();
    EXPECT_FALSE(text.canPaste());
}

TEST_F(ImageMenuTest, DestroyingTheWidgetCancelsAPendingPasteRetry)
{
    Viewer owner;
    auto* image = new gui::Image(encoded(3, 2), &owner);
    image->copyClipboardData();
    Fl::add_timeout(0, &gui::Image::pasteClipboardDataTimeout, image);
    delete image;
    runTimers();
    EXPECT_TRUE(owner.written.empty());

    gui::Image kept(adt::MemoryBuffer(), &owner);
    Fl::add_timeout(0, &gui::Image::pasteClipboardDataTimeout, &kept);
    runTimers();
    EXPECT_EQ(owner.written.size(), 1u) << "the retry pastes when the widget lives";
}

struct ShownMenu {
    static void popup(gui::Image& image, const gui::ImageMenuItem*, int count, int x, int y)
    {
        last = std::to_string(count) + " items at " + std::to_string(x) + "," + std::to_string(y);
        target = &image;
    }
    static std::string last;
    static gui::Image* target;
};
std::string ShownMenu::last;
gui::Image* ShownMenu::target = nullptr;

TEST_F(ImageMenuTest, RightButtonReleasePopsTheMenuAtTheMouse)
{
    static const gui::ImageMenuServices table = {&ShownMenu::popup};
    gui::installImageMenuServices(&table);
    ShownMenu::last.clear();
    gui::Image image(encoded(4, 4), nullptr);
    Fl::e_x = 7;
    Fl::e_y = 9;
    Fl::e_state = FL_BUTTON3;
    EXPECT_EQ(image.handle(FL_RELEASE), 1);
    Fl::e_state = 0;
    // Without an owner nothing is hidden: all twelve entries.
    EXPECT_EQ(ShownMenu::last, "12 items at 7,9");
    EXPECT_EQ(ShownMenu::target, &image);
    image.setEmptyPopupMenu();
    ShownMenu::last.clear();
    Fl::e_state = FL_BUTTON3;
    image.handle(FL_RELEASE);
    Fl::e_state = 0;
    EXPECT_EQ(ShownMenu::last, "");
}

} // namespace
} // namespace widgets_test
