#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "common/svg_renderer.h"
#include "net_test_support.h"
#include "recording_painter.h"
#include "support/temp_dir.h"
#include "tools/testserver/testserver_harness.h"
#include "thinclient/core/images_for_load.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/global_image_list.h"

#include "thinclient/core/images_for_load.h"
#include "thinclient/gui/gui_surface.h"
#include "thinclient/net/server_connection.h"

namespace {

// Keeps every image drawn, with where it went.
class ImagePainter : public fltk_test::RecordingPainter {
public:
    struct Drawn {
        adt::SharedPtr<gui::SdlSurface> surface;
        int x, y, w, h;
    };
    void image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int angle) override
    {
        drawn.push_back({img, x, y, img->surface()->w, img->surface()->h});
    }
    void image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int w, int h) override
    {
        drawn.push_back({img, x, y, w, h});
    }
    std::vector<Drawn> drawn;
};

// R, G, B, A of a drawn surface's pixel.
std::vector<int> rgbaAt(SDL_Surface* s, int x, int y)
{
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const uint8_t* p = static_cast<const uint8_t*>(c->pixels) + y * c->pitch + x * 4;
    std::vector<int> v{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(c);
    return v;
}

const char* const redSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
    "<rect width=\"24\" height=\"24\" fill=\"#ff0000\"/></svg>";

class IconListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPixelWidth = fl_pixel_width;
        fl_pixel_width = 1;
        set_icon_disk_folder(nullptr);
    }
    void TearDown() override
    {
        fl_pixel_width = savedPixelWidth;
        set_icon_disk_folder(nullptr);
    }

    ImageList list;
    ImagePainter painter;
    int savedPixelWidth = 1;
};

TEST_F(IconListTest, SizesComeFromTheIcoEntryOrTheSvg)
{
    fltk_test::PainterScope scope(&painter);
    list.draw(3501, 1, 10, 20, false, nullptr); // 24: the SVG (the ICO has only 16)
    list.draw(3501, 0, 10, 20, false, nullptr); // 16: the ICO entry
    ASSERT_EQ(painter.drawn.size(), 2u);
    EXPECT_EQ(painter.drawn[0].w, 24);
    EXPECT_EQ(painter.drawn[1].w, 16);
    EXPECT_EQ(painter.drawn[0].x, 10);

    // The 16 image is the ICO entry's pixels exactly.
    adt::MemoryBuffer pixels;
    ASSERT_TRUE(iconDefToPixelsUnchecked(*findIconDefById(3501), nullptr, 16, pixels, DefaultParameters, false));
    SDL_Surface* s = painter.drawn[1].surface->surface();
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 16; x += 3) {
            const uint8_t* p = pixels.Data() + (y * 16 + x) * 4;
            EXPECT_EQ(rgbaAt(s, x, y), (std::vector<int>{p[2], p[1], p[0], p[3]})) << x << "," << y;
        }

    // The second draw of a size is the cached image itself.
    list.draw(3501, 1, 0, 0, false, nullptr);
    EXPECT_EQ(painter.drawn[2].surface.get(), painter.drawn[0].surface.get());
}

TEST_F(IconListTest, SmallerIcoIsCentredUnscaledOrScaledAtPixelWidthTwo)
{
    fltk_test::PainterScope scope(&painter);
    list.draw(3511, 2, 100, 200, false, nullptr); // 32 wanted, 24 is the largest below
    ASSERT_EQ(painter.drawn.size(), 1u);
    EXPECT_EQ(painter.drawn[0].w, 24);
    EXPECT_EQ(painter.drawn[0].x, 104);
    EXPECT_EQ(painter.drawn[0].y, 204);

    fl_pixel_width = 2;
    list.draw(3511, 2, 100, 200, false, nullptr); // 64 wanted: the 24 entry scaled
    ASSERT_EQ(painter.drawn.size(), 2u);
    EXPECT_EQ(painter.drawn[1].w, 64);
    EXPECT_EQ(painter.drawn[1].x, 100);
}

TEST_F(IconListTest, DisabledAndParametersAreSeparateImages)
{
    fltk_test::PainterScope scope(&painter);
    SvgParameters hover;
    hover.state = SvgParameters::Hover;
    list.draw(3501, 1, 0, 0, false, nullptr);
    list.draw(3501, 1, 0, 0, true, nullptr);
    list.draw(3501, 1, 0, 0, false, &hover);
    list.draw(3501, 1, 0, 0, true, nullptr);
    EXPECT_EQ(gui::standardImageCache.items.Count(), 3);
    ASSERT_EQ(painter.drawn.size(), 4u);
    // Greyed: every pixel's red, green and blue are equal.
    SDL_Surface* grey = painter.drawn[1].surface->surface();
    const std::vector<int> centre = rgbaAt(grey, 12, 12);
    EXPECT_EQ(centre[0], centre[1]);
    EXPECT_EQ(centre[1], centre[2]);
}

TEST_F(IconListTest, MissingIconsDrawNothingAndAreQueuedOnce)
{
    fltk_test::PainterScope scope(&painter);
    list.draw(999999, 1, 0, 0, false, nullptr);
    list.draw(3501, 7, 0, 0, false, nullptr); // size class 7: no dimension
    EXPECT_TRUE(painter.drawn.empty());
    EXPECT_EQ(list.pendingIds, (std::set<int>{999999}));
    list.pendingIds.clear();
    list.draw(999999, 1, 0, 0, false, nullptr);
    EXPECT_TRUE(list.pendingIds.empty());
    // No connection: nothing is sent.
    list.pendingIds.insert(5);
    list.getIconsFromServer();
    EXPECT_FALSE(list.requestRunning);
}

TEST_F(IconListTest, IconFolderFilesComeFirstAndBadOnesAreSkipped)
{
    vuro_test::TempDir dir;
    dir.write("icons/img3501.svg", redSquare);
    dir.write("icons/img3511.ico", "not an icon");
    set_icon_disk_folder(dir.path().c_str());
    ASSERT_TRUE(hasIconDisk);
    fltk_test::PainterScope scope(&painter);
    list.draw(3501, 0, 0, 0, false, nullptr);
    list.draw(3501, 3, 0, 0, false, nullptr);
    list.draw(3511, 0, 0, 0, false, nullptr);
    ASSERT_EQ(painter.drawn.size(), 3u);
    EXPECT_EQ(rgbaAt(painter.drawn[0].surface->surface(), 8, 8), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(painter.drawn[1].w, 48);
    EXPECT_EQ(rgbaAt(painter.drawn[1].surface->surface(), 40, 40), (std::vector<int>{255, 0, 0, 255}));
    // The built-in icon stays in use.
    EXPECT_FALSE(theme::CollectionIcons::instance()->isExist(3511));
    EXPECT_EQ(painter.drawn[2].w, 16);

    set_icon_disk_folder((dir.path() + "/nowhere").c_str());
    EXPECT_FALSE(hasIconDisk);
}

TEST_F(IconListTest, DialogIconsContentAndItemErrors)
{
    fltk_test::PainterScope scope(&painter);
    draw_icon(core::Error, 5, 6, 0, 0, true);
    draw_icon(core::Warning, 5, 6, 30, 31, false);
    draw_icon(core::None, 5, 6, 0, 0, true);
    draw_icon(core::IconType(6), 5, 6, 0, 0, true);
    draw_icon(core::IconType(-1), 5, 6, 0, 0, true);
    ASSERT_EQ(painter.drawn.size(), 2u);
    EXPECT_EQ(painter.drawn[0].w, 24);
    EXPECT_EQ(painter.drawn[0].h, 24);
    EXPECT_EQ(painter.drawn[1].w, 30);
    EXPECT_EQ(painter.drawn[1].surface->surface()->w, 48);
    fl_pixel_width = 2;
    draw_icon(core::Error, 5, 6, 0, 0, false); // 96: no such entry
    EXPECT_EQ(painter.drawn.size(), 2u);
    fl_pixel_width = 1;

    adt::MemoryBuffer out;
    list.getPixels(10, 1, out);
    EXPECT_EQ(out.Size(), 1150u);
    adt::MemoryBuffer svg;
    list.getPixels(3541, 1, svg); // SVG only
    EXPECT_TRUE(isSvgContent(svg.Data(), svg.Size()));

    try {
        ImageListItem item(3511, 32, *findIconDefById(3511));
        FAIL();
    } catch (const adt::Exception& e) {
        EXPECT_STREQ(e.what(), "Icon's definition reading error! { 3511, 32x32 }");
    }
    // The id turned left by 3 bits, against the dimension: 8 ^ 16, and for
    // an id with its top bits set the bits that leave come back at the
    // bottom (0x20000001 gives 0x9), ^ 32.
    EXPECT_EQ(ImageListKey::KeyHashCode(ImageListKey(1, 16)), 0x18u);
    EXPECT_EQ(ImageListKey::KeyHashCode(ImageListKey(0x20000001, 32)), 0x29u);
}

TEST_F(IconListTest, MalformedRepliesFileOnlyWhatTheyName)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<int> ids;
    };
    // Items: tag byte, then (for these short items) the size, then the bytes.
    const std::string svg = redSquare;
    std::vector<uint8_t> good{1, 4, 0x39, 0x30, 0, 0, 3, uint8_t(svg.size())};
    good.insert(good.end(), svg.begin(), svg.end());
    std::vector<uint8_t> shortId{1, 2, 0x3A, 0x30, 3, uint8_t(svg.size())};
    shortId.insert(shortId.end(), svg.begin(), svg.end());
    const Case cases[] = {
        {"an id and its SVG", good, {12345}},
        {"a two-byte id names nothing", shortId, {}},
        {"only ids", {1, 4, 1, 0, 0, 0, 1, 4, 2, 0, 0, 0}, {}},
        {"cut short", {1, 4, 1, 0}, {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theme::CollectionIcons::instance()->clear();
        adt::TaggedBufferReader reader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(list.readIconsReply(reader), !c.ids.empty());
        for (int id : c.ids)
            EXPECT_TRUE(theme::CollectionIcons::instance()->isExist(id));
        EXPECT_FALSE(theme::CollectionIcons::instance()->isExist(12346));
    }
}

TEST_F(IconListTest, SurfacesDrawWholeScaledOrCropped)
{
    fltk_test::PainterScope scope(&painter);
    uint8_t px[2][9] = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {11, 12, 13, 14, 15, 16, 17, 18, 19}};
    gui::Surface image;
    image.draw(0, 0); // no image: nothing
    image.setImage(&px[0][0], 3, 2, 3, false);
    image.draw(1, 2);
    image.draw(1, 2, 30, 20);
    image.draw(5, 6, 1, 0, 2, 2);
    ASSERT_EQ(painter.drawn.size(), 3u);
    EXPECT_EQ(painter.drawn[0].w, 3);
    EXPECT_EQ(painter.drawn[1].w, 30);
    EXPECT_EQ(painter.drawn[1].h, 20);
    SDL_Surface* part = painter.drawn[2].surface->surface();
    ASSERT_EQ(part->w, 2);
    EXPECT_EQ(rgbaAt(part, 0, 0), (std::vector<int>{4, 5, 6, 255}));
    EXPECT_EQ(rgbaAt(part, 1, 1), (std::vector<int>{17, 18, 19, 255}));
}

TEST_F(IconListTest, TheToolkitDecodesIconsOnceTheServicesAreInstalled)
{
    gui::installImageServices();
    adt::MemoryBuffer ico;
    ico.Assign(dialog_icons[1].icoData, dialog_icons[1].icoSize);
    adt::MemoryBuffer work;
    adt::SharedPtr<gui::SdlSurface> s = createSurfaceFromIcon(ico, work, 48);
    ASSERT_TRUE(s && s->surface());
    EXPECT_EQ(s->surface()->w, 48);
}

// Icons by request from the test server over TCP.
class ServerIconsTest : public net_test::ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        savedPixelWidth = fl_pixel_width;
        fl_pixel_width = 1;
        const std::string demo = testserver_test::demoFixtures();
        fixtures.write("server.txt", vuro_test::TempDir::read(demo + "/server.txt"));
        fixtures.write("users.txt", vuro_test::TempDir::read(demo + "/users.txt"));
        fixtures.write("icons/img700001.svg", redSquare);
        adt::MemoryBuffer ico;
        ico.Assign(dialog_icons[0].icoData, dialog_icons[0].icoSize);
        fixtures.write("icons/img700002.ico", std::string(reinterpret_cast<const char*>(ico.Data()), ico.Size()));
        server = std::make_unique<testserver_test::ServerProcess>(
            std::vector<std::string>{"--fixtures", fixtures.path()});
        net_test::Login login;
        login.server = net_test::localServer(server->port());
        connectTo(login);
        ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText();
    }
    void TearDown() override
    {
        fl_pixel_width = savedPixelWidth;
        ConnectionFixture::TearDown();
    }

    vuro_test::TempDir fixtures;
    ImageList list;
    ImagePainter painter;
    int savedPixelWidth = 1;
};

TEST_F(ServerIconsTest, MissingIdsAreFetchedOnceAndDrawnFromTheAnswer)
{
    fltk_test::PainterScope scope(&painter);
    for (int id : {700001, 700002, 700003})
        list.draw(id, 1, 0, 0, false, nullptr);
    EXPECT_TRUE(painter.drawn.empty());
    const uint64_t before = gui::imageListChangeNo();
    list.getIconsFromServer();
    ASSERT_TRUE(list.requestRunning);
    ASSERT_TRUE(pump([&] { return !list.requestRunning; })) << log.text();
    EXPECT_EQ(gui::imageListChangeNo(), before + 1);
    EXPECT_TRUE(list.pendingIds.empty());
    EXPECT_TRUE(theme::CollectionIcons::instance()->isExist(700001));
    EXPECT_TRUE(theme::CollectionIcons::instance()->isExist(700002));
    EXPECT_FALSE(theme::CollectionIcons::instance()->isExist(700003));

    for (int id : {700001, 700002, 700003})
        list.draw(id, 1, 0, 0, false, nullptr);
    ASSERT_EQ(painter.drawn.size(), 2u);
    EXPECT_EQ(rgbaAt(painter.drawn[0].surface->surface(), 3, 3), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(painter.drawn[1].w, 24); // the warning icon's 24 entry
    // The unanswered id is not asked again.
    list.getIconsFromServer();
    EXPECT_FALSE(list.requestRunning);
    EXPECT_EQ(net_test::countLines(net_test::receiveLog(*server), "code=563"), 1);
}

// The frame loop's check reaches the program's image list only once the
// image services are installed, as the program does at start-up; the icons
// that came are then repainted.
TEST_F(ServerIconsTest, TheFrameLoopsCheckFetchesTheMissingIconsOnceInstalled)
{
    globalImageList.pendingIds = {700001};
    core::checkImagesForLoad();
    EXPECT_FALSE(globalImageList.requestRunning);
    gui::installImageServices();
    core::checkImagesForLoad();
    ASSERT_TRUE(globalImageList.requestRunning);
    fl_viewport_damage = false;
    ASSERT_TRUE(pump([&] { return !globalImageList.requestRunning; })) << log.text();
    EXPECT_TRUE(theme::CollectionIcons::instance()->isExist(700001));
    EXPECT_TRUE(gui::viewport_damage());
    EXPECT_EQ(net_test::countLines(net_test::receiveLog(*server), "code=563"), 1);
}

TEST_F(ServerIconsTest, AFailedRequestIsLoggedAndDropsPendingIds)
{
    list.pendingIds = {-5, 700001};
    list.getIconsFromServer();
    ASSERT_TRUE(list.requestRunning);
    ASSERT_TRUE(pump([&] { return !list.requestRunning; })) << log.text();
    EXPECT_TRUE(list.pendingIds.empty());
    EXPECT_FALSE(theme::CollectionIcons::instance()->isExist(700001));
    EXPECT_NE(log.text().find("ImageList: task - loading icons, error: "), std::string::npos) << log.text();
}

} // namespace
