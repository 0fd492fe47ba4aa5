// The program's container: a toolkit group with the widget mix-in and an
// optional layout manager. Without a manager the group docks its children
// by their alignment and stretches or moves them by their anchors; with one,
// the manager arranges the children appended through <<. Layout is lazy:
// the toolkit calls layout() before drawing wherever marks are set.
#pragma once

#include "thinclient/gui/widgets/gui_layout.h"
#include "thinclient/gui/widgets/gui_widget.h"

namespace gui {

class Group : public Widget<Fl_Group>, public LayoutContainer {
public:
    // At 0, 0 with the size class's size, no label, no box; in parent when
    // given, otherwise in no group. Leaves no group current.
    Group(Fl_Group* parent, WidgetSize size);
    ~Group() override;

    // Its own limits combined with those of its docked children.
    void get_size_constraints(int& min_w, int& max_w, int& min_h, int& max_h) override;
    void layout() override;
    // Then the manager's layout lines while globalDrawLayoutLines is on.
    void draw() override;
    int navigation(int key) override;

    // The box, the mix-in insets and the manager's margins.
    int client_dx() const override;
    int client_dy() const override;
    int client_dw() const override;
    int client_dh() const override;
    // The first visible client-aligned child's rectangle and minimum size.
    void resizable_rect(int& x, int& y, int& w, int& h, int& min_w, int& min_h) override;

    LayoutType layoutType() const override;

    Layout* getLayout() const { return _layout; }
    // Takes ownership (null removes the manager) and asks for a layout.
    void setLayout(Layout* layout);

    // Appends w as the last child; with a manager installed the manager
    // arranges it from now on.
    Group& operator<<(Fl_Widget* w);
    Group& operator<<(Fl_Widget& w);
    // Takes every child out without deleting it.
    void removeAll();
    void need_relayout();
    // Docking and anchors; false when no child has an alignment or anchors
    // other than left and top.
    bool doFixedLayout();
    // Anchors left and top for program widgets without any, and design sizes
    // from the current sizes where none are set.
    void initChildAnchors() const;
    // A form control's margins; the outputs stay untouched for other widgets.
    void margins_rect(Fl_Widget* w, int& left, int& top, int& right, int& bottom);

    // The group refuses arrow-key focus moves among its children.
    bool _noArrowNavigation = false;
    // Spacing kept by groups that arrange their own items (tool bars).
    int32_t margin = 0;

private:
    Layout* _layout = nullptr;
    bool _timeoutScheduled = false;
};

} // namespace gui
