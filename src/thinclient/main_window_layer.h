// The main window's first child: it holds the top-level tab line and owns a
// horizontal and a vertical scroll bar. Every dialog and floating window of
// the client is a child window of the main window; when the user drags one
// out of sight or the window shrinks, the bars appear, and moving a bar moves
// all child windows so that any of them can be brought back. The tab line
// itself does not move: the client area only loses the thickness of a shown
// bar. GUI thread only.
#pragma once

#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_scrollable.h"

class MainWindowLayer : public gui::Group, public gui::Scrollable {
public:
    // The client size the layer hands to its scroll bars: the whole layer,
    // with no insets and nothing resizable.
    class ScrollSize : public gui::ClientSize {
    public:
        explicit ScrollSize(MainWindowLayer& layer) : _layer(layer) {}
        int client_dx() const override { return 0; }
        int client_dy() const override { return 0; }
        int client_dw() const override { return 0; }
        int client_dh() const override { return 0; }
        void client_rect(int& x, int& y, int& w, int& h) const override;
        void resizable_rect(int& x, int& y, int& w, int& h, int& min_w, int& min_h) override;
        Fl_Group* getParentGroup() override { return nullptr; }
        bool is_below_mouse() const override;

    private:
        MainWindowLayer& _layer;
    };

    // Left, top, right and bottom in main-window coordinates.
    struct Bounds {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    // Outside any group; the main window adds it as its first child.
    MainWindowLayer();

    int client_dy() const override;
    int client_dw() const override;
    int client_dh() const override;
    void doHorzScroll(int position) override;
    void doVertScroll(int position) override;

    // The bars over the layer; the main window draws them after its children.
    void paint();
    // True when the bars took the event.
    bool topHandle(int event);
    // Recomputes the bars from the main window's child windows; sizeChanged
    // when the main window's own size changed since its last layout.
    void updateScrolls(bool sizeChanged);
    // Widens r to take in every visible child window of the main window.
    void scrollRect(Bounds& r) const;
    // Moves every child window back by the stored origin and (dx, dy).
    void doScroll(int dx, int dy);

    // The scroll area's top-left corner as last computed by updateScrolls.
    int scrollOriginX = 0;
    int scrollOriginY = 0;
    // The largest width and content height the main window had in each
    // orientation of the display.
    int largestLandscapeW = 0;
    int largestLandscapeH = 0;
    int largestPortraitW = 0;
    int largestPortraitH = 0;

private:
    // Moves each child window to the position the function gives.
    template <class F>
    void moveWindows(F position);

    ScrollSize _scrollSize;
};

// A visible child of the main window whose toolkit type marks a window:
// framed windows (0xA0) and plain toolkit windows (0xF0).
bool isMainWindowChildWindow(const Fl_Widget* child);

// Puts the widget into the layer so that it fills the layer's client area.
void fillLayer(MainWindowLayer& layer, Fl_Widget& widget);
