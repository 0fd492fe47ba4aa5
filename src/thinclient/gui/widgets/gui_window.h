// The program's windows: forms, dialogs, popups and tool windows drawn inside
// the one application window, each a group with a frame (border, caption bar
// with text, icon and caption buttons), a window style, placement rules
// inside the viewport, moving and resizing by the border and the caption,
// and modal or popup showing that ends with an integer result. Windows shown
// modal or as popup form a chain whose newest member receives the input.
// GUI thread only.
#pragma once

#include <SDL_rect.h>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/core/core_geometry.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"
#include "thinclient/gui/widgets/window_style.h"

namespace gui {

class BarButton;
class Window;

// Sides a window docks to; a set of allowed sides combines them.
enum Docking : int {
    DockFloating = 1,
    DockTop = 2,
    DockBottom = 4,
    DockLeft = 8,
    DockRight = 16,
    // Given to dockTo on the release that ends a drag.
    DockDragEnded = 32,
};

// Results a dialog ends with; 2 is the cancel every window understands
// (Cancel, Escape, the close button, a window closed by its owner).
struct ModalResult {
    enum : int { OK = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };
};

// The window's link in the chain of modal windows. The top of the chain is
// gui::modal_window(); every other member is reached through _prevModal.
class Modality {
public:
    Modality() = default;
    Modality(const Modality&) = delete;
    Modality& operator=(const Modality&) = delete;
    ~Modality();

    // Takes the link out of the chain when it is in it; then, with w, makes
    // w the new top above the current one.
    void setModal(Window* w);
    // False when the link is not in the chain.
    bool clearModal();
    // The window and those below it, newest first.
    void getModals(adt::Array<Window*>& out) const;

    Window* _prevModal = nullptr;
    Window* _window = nullptr;
    Window* _nextModal = nullptr;
};

// A marker: the application ends such a modal window with result 2 when it
// is asked to close.
class AutoClosableWindow {
public:
    virtual ~AutoClosableWindow() = default;
};

// Told when the size of the viewport changed.
class ViewportSizeListener {
public:
    virtual ~ViewportSizeListener() = default;
    virtual void viewportSizeChanged() = 0;
};

// One entry of the docking menu.
struct DockMenuItem {
    const char* caption;
    int code;
    bool current;
};

// What a window uses of the menus, which are built above the widgets: the
// docking menu. The menus install the real table at start-up; until then no
// menu shows and nothing is chosen.
struct WindowMenuServices {
    // Pops the count items up over the rectangle; a choice comes back
    // through window.dockPickup(code).
    void (*popupDockMenu)(Window& window, const DockMenuItem* items, int count, int x, int y, int w, int h) =
        noDockMenu;

    static void noDockMenu(Window& window, const DockMenuItem* items, int count, int x, int y, int w, int h);
};
// Null puts back the defaults; answers the table installed before.
const WindowMenuServices* installWindowMenuServices(const WindowMenuServices* services);

class Window : public Group {
public:
    // Window flags, given to the constructor.
    enum Flags : unsigned {
        NoCaption = 0x2,
        Resizable = 0x4,
        // Centred in the viewport at the first show.
        CentredAtFirstShow = 0x10,
        CloseButton = 0x20,
        MaximizeButton = 0x40,
        MinimizeButton = 0x80,
        DockButton = 0x100,
        KeepInside = 0x200,
        PlaceAgainstAnchor = 0x400,
        Floating = 0x800,
        CentreOrRightAligned = 0x1000,
        CustomButtons = 0x2000,
        PopupAbove = 0x4000,
    };
    // State bits.
    enum State : unsigned {
        ZoneMask = 0x0F,
        PositionSettled = 0x10,
        CalcSizeApplied = 0x20,
        FittedToChildren = 0x40,
        UserSized = 0x80,
        Dragging = 0x100,
        Minimized = 0x200,
        Maximized = 0x400,
        ShownModal = 0x800,
        ShownPopup = 0x1000,
        ResizeableOnlyW = 0x2000,
        ResizeableOnlyH = 0x4000,
        dockResizing = 0x8000,
        CaptionCut = 0x10000,
        CaptionTooltipShown = 0x20000,
        PopupByThirds = 0x40000,
        OutsideClickConsumed = 0x80000,
        DrawWithoutNoClip = 0x100000,
        ClosedByOutsideClick = 0x200000,
        PopupMovable = 0x400000,
    };
    // Drag zones (the low four state bits).
    enum Zone : unsigned {
        ZoneNone = 0,
        ZoneCaption = 1,
        ZoneLeft = 2,
        ZoneRight = 3,
        ZoneTop = 4,
        ZoneBottom = 5,
        ZoneTopLeft = 6,
        ZoneTopRight = 7,
        ZoneBottomLeft = 8,
        ZoneBottomRight = 9,
    };

    static constexpr uchar windowType = 160;
    static int floatingBorderW;
    static int windowBorderW;

    // A rectangle filled with one border zone of a window rectangle.
    struct NoneClient {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        void northWestRect(int X, int Y, int W, int H, int b);
        void northEastRect(int X, int Y, int W, int H, int b);
        void southWestRect(int X, int Y, int W, int H, int b);
        void southEastRect(int X, int Y, int W, int H, int b);
        void northRect(int X, int Y, int W, int H, int b);
        void southRect(int X, int Y, int W, int H, int b);
        void westRect(int X, int Y, int W, int H, int b);
        void eastRect(int X, int Y, int W, int H, int b);
    };

    struct Highlight {
        bool on = false;
        SDL_Rect rect{0, 0, 0, 0};
        unsigned color = 0;
    };

    Window(const adt::LongString& caption, unsigned flags);
    ~Window() override;

    // --- Added virtual operations, in this order.
    // Into parent, or else into the application window when there is one.
    virtual void show(Fl_Group* parent);
    // True: while this window is the top modal window, the application
    // window handles the event itself.
    virtual bool skipModalModeEvent(int event);
    virtual int windowKind() const;
    virtual bool handleCaptionDoubleClick();
    virtual bool updatePosition(int x, int y);
    virtual bool updateSize(int x, int y, int w, int h);
    // False keeps the window open.
    virtual bool canHide();
    virtual void doMaximize(bool& done);
    virtual void doRestore(bool& done);
    virtual void layoutCustomButtons(int right, int top, int size);
    virtual int dockable() const;
    virtual int dockState() const;
    virtual void dockTo(Docking d);
    virtual bool canDrawChildren();
    virtual bool isInplacePopup() const;

    // --- Overridden.
    void layout() override;
    void draw() override;
    int handle(int event) override;
    void show() override;
    void hide() override;
    void set_calc_size() override;
    int client_dx() const override;
    int client_dy() const override;
    int client_dw() const override;
    int client_dh() const override;

    // --- Showing and results.
    // Remembers the focused widget to give the focus back at the end.
    void showModal(core::CallbackReceiver* r, void (*cb)(core::Signal&), Fl_Group* parent = nullptr);
    void showPopup(core::CallbackReceiver* r, void (*cb)(core::Signal&), Fl_Group* parent = nullptr);
    void showWithMode(unsigned bits, core::CallbackReceiver* r, void (*cb)(core::Signal&), Fl_Group* parent);
    // Ends the window with n when it is the top modal window; otherwise, and
    // for 0, only stores n.
    void modalResult(int n);
    int modalResult() const { return _modalResult; }
    // The toolkit's part of hiding: out of the chain, modes cleared, focus
    // and pointer shape given up.
    void doHide();
    void getModals(adt::Array<Window*>& out) const { _modality.getModals(out); }
    const Modality& modality() const { return _modality; }

    // --- Look.
    // Installs s and hands the old style back in it. A caption lower than the
    // style's radius gets a private copy of the style with that radius.
    void style(adt::SharedPtr<WindowStyle>& s);
    void style(adt::SharedPtr<WindowStyle>&& s);
    const WindowStyle& styleRef() const;
    void cursor(Fl_Cursor c);
    void updateCursor(Fl_Cursor c);
    const adt::LongString& title() const { return _caption; }
    void title(const adt::LongString& text);
    void icon(int id) { _icon = id; }

    int borderDX() const;
    int borderDY() const;
    int borderDR() const;
    int borderDB() const;
    int borderDW() const;
    int borderDH() const;
    void updateCaptionRect();
    void repositionRect(int& x, int& right, int& w, int& h);

    // Calculated size applied again at the next layout (tool windows).
    void recalcSizes();
    void recalc() { recalcSizes(); }
    bool resizeableOnlyW() const { return _state & ResizeableOnlyW; }
    bool resizeableOnlyH() const { return _state & ResizeableOnlyH; }
    void resizeableOnlyW(bool on);
    void resizeableOnlyH(bool on);
    bool isRepositionState() const { return (_state & ZoneMask) == ZoneCaption; }

    // --- Placement, moving and resizing.
    const core::Rect& popupRect() const { return _anchorRect; }
    void popupRect(const core::Rect& r) { _anchorRect = r; }
    bool updateWH(int w, int h);
    bool updateSizeNormal(int x, int y, int w, int h);
    bool updateSizePopup(int x, int y, int w, int h);
    bool updateResizeState(bool pushing);
    void resetReposition();
    void setMaximizeState();
    void setRestoreState();
    void updateMobile();
    bool updateMobileWindowSize(int& x, int& y, int& w, int& h);

    // The docking menu's choice.
    void dockPickup(int code);

    // For windows that hold their children as members: takes those out so
    // that the group's destruction does not delete them; the caption buttons
    // the window made itself stay for it to delete.
    void releaseMemberChildren();

    BarButton* closeButton() const { return _closeButton; }
    BarButton* maximizeButton() const { return _maximizeButton; }
    BarButton* minimizeButton() const { return _minimizeButton; }
    BarButton* dockButton() const { return _dockButton; }

    core::Signal _resultSignal;
    core::Signal _closeSignal;
    int _border;
    int _customButtonCount = 0;
    Window* _ownerModal = nullptr;
    unsigned _windowFlags;
    adt::LongString _caption;
    SafeWidgetPtr _focusToRestore;
    int _modalResult = 0;
    unsigned _state = 0;
    Fl_Cursor _cursorShape = FL_CURSOR_DEFAULT;
    int _lastEvent = 0;
    Highlight _highlight;
    int _captionHeight;
    // Left, top, right, bottom of the caption text area.
    int _captionRect[4] = {0, 0, 0, 0};
    int _icon = -1;
    SDL_Point _dragOffset{0, 0};
    SDL_Point _dragSize{0, 0};
    SDL_Rect _restoreRect{0, 0, 0, 0};
    core::Rect _anchorRect{0, -1, -1, 0};
    adt::SharedPtr<WindowStyle> _style;
    // The window's link in the modal chain.
    Modality _modality;

protected:
    void internal_draw();
    // The style's radius, no larger than a caption that has a height.
    int frameRadius() const;

private:
    static void closeCallback(Fl_Widget* w, void* data);
    static void maximizeCallback(Fl_Widget* w, void* data);
    static void minimizeCallback(Fl_Widget* w, void* data);
    static void dockCallback(Fl_Widget* w, void* data);
    static void autoCancel(void* data);
    void placeCaptionButtons();
    void drag();
    bool popupPlacementApplies() const;
    void setCaptionButtonStyle(int style);

    BarButton* _closeButton = nullptr;
    BarButton* _maximizeButton = nullptr;
    BarButton* _minimizeButton = nullptr;
    BarButton* _dockButton = nullptr;
};

// A toolkit callback: ends the current top modal window with n.
void modalResultCallback(Fl_Widget*, long n);

} // namespace gui
