// The widget that shows the content of an image field: a picture decoded
// from its bytes, or, for office documents kept in the same field, an icon
// of the document kind. It sizes the picture by its modes, shows a smoothly
// downscaled copy when the picture is shown smaller, opens a viewer on a
// double click and loads from and saves to files. It never stores content
// itself: new content goes to its owner (an IImageViewer), which stores it
// and sets it back.
#pragma once

#include <cstdint>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/gui/gui_surface.h"
#include "thinclient/gui/tools_image_format.h"
#include "thinclient/gui/widgets/gui_widget.h"

namespace tools {

// The document kind of an image field's content, as its owner reports it.
enum class FileFormat : uint8_t { None = 0, XLS = 1, XLSX = 2, DOC = 3, DOCX = 4 };

} // namespace tools

namespace gui {

class IImageViewer {
public:
    virtual ~IImageViewer() = default;
    virtual bool canModifyData() = 0;
    virtual tools::FileFormat fileFormat() = 0;
    // Null bytes clear the field.
    virtual void writeToDatasource(adt::MemoryBuffer* bytes, adt::LongString name, adt::LongString extension,
                                   tools::ImageFormat format) = 0;
    virtual bool privateMode() { return false; }
};

class Image;

// One entry of the image's right-button menu: a separator has id 0 and
// the separator bit; check items show the checked bit as a tick.
struct ImageMenuItem {
    int id;
    const char* caption;
    // Icon id of the icon set, 0 for none.
    int icon;
    unsigned state;
    bool check;
};

// What the image uses of the menus, which are built above the widgets: the
// menus install the real table at start-up and hand the chosen id back
// through Image::afterPopupMenuCallback; until then no menu shows.
struct ImageMenuServices {
    void (*popupImageMenu)(Image& image, const ImageMenuItem* items, int count, int x, int y) = noImageMenu;

    static void noImageMenu(Image& image, const ImageMenuItem* items, int count, int x, int y);
};
// Null puts back the defaults; answers the table installed before.
const ImageMenuServices* installImageMenuServices(const ImageMenuServices* services);

class Image : public Widget<Fl_Widget> {
public:
    enum MenuId : int {
        miView = 1,
        miCopy = 2,
        miPaste = 3,
        miClear = 4,
        miCenter = 5,
        miShowfull = 6,
        miFromfile = 7,
        miFromnode = 8,
        miTofile = 9,
    };
    // Menu item state bits.
    enum MenuState : unsigned { MenuInactive = 1, MenuChecked = 2, MenuSeparator = 4, MenuHidden = 32 };
    static const ImageMenuItem STD_IMAGE_MENU[12];

    // Empty, 0 x 0, all modes off, no owner.
    Image();
    // Takes the content over and decodes it; owner may be null.
    Image(adt::MemoryBuffer&& content, Fl_Widget* owner);
    ~Image() override;

    void draw() override;
    int handle(int event) override;
    void layout() override;
    void resize(int x, int y, int w, int h) override;
    // Opens the content in a viewer; this widget's own does nothing.
    virtual void viewContent();

    void setContent(adt::MemoryBuffer&& content);
    void initSurface();
    int imageWidth() const { return picture.w(); }
    int imageHeight() const { return picture.h(); }

    void setResourceParams(bool autoSize, bool center, bool stretch, bool proportional, bool showFull);
    void setParams(bool autoSize, bool center, bool stretch, bool proportional, bool showFull,
                   adt::LongString exportName, adt::LongString contentName, adt::LongString contentExtension,
                   tools::ImageFormat imageFormat, tools::FileFormat fileFormat, double idNumber);

    void setStandardPopupMenu();
    void setEmptyPopupMenu();
    // The menu as it pops up next: states set, hidden items left out and
    // separators collapsed. Empty without a menu.
    std::vector<ImageMenuItem> beforePopupMenuCallback() const;
    void afterPopupMenuCallback(int id);

    // The clipboard holds a picture (its image or PNG format).
    bool canPaste() const;
    void copyClipboardData();
    // again: the data was still on its way at the last try.
    void pasteClipboardData(bool again);
    static void pasteClipboardDataTimeout(void* image);

    void importFromFile();
    // The first size bytes of the staging buffer become the content.
    void importFromFileCb(int size, unsigned long imageFormat, char* path);
    void exportToFile();
    // The name offered by the save dialog, safe as a file name.
    adt::LongString getFileNameExtExport() const;

    // Where the picture goes on screen.
    void calculateBounds();
    void prepareImprovedSurface();

    adt::MemoryBuffer content;
    tools::ImageFormat imageFormat = tools::None;
    tools::FileFormat fileFormat = tools::FileFormat::None;
    bool autoSize = false;
    bool center = false;
    bool stretch = false;
    bool proportional = false;
    bool showFull = false;
    // The standard items are the menu; the right button pops it up.
    bool standardMenu = false;
    bool popupOn = false;
    adt::MemoryBuffer stagingBuffer;
    Fl_Widget* owner = nullptr;
    int drawX = 0;
    int drawY = 0;
    int drawH = 0;
    int drawW = 0;
    int naturalH = 0;
    int naturalW = 0;
    adt::LongString contentName;
    adt::LongString contentExtension;
    double idNumber = 0;
    Surface picture;
    Surface smoothed;
    bool smoothedInUse = false;
    adt::LongString exportName;

private:
    IImageViewer* viewer() const;
    void afterImportFromFile(const char* path);
    void takeOwnerFileFormat();
};

} // namespace gui
