// A widget holding an ordered list of children: hands them events and the
// keyboard focus, draws them, lays them out and deletes them with itself.
// Moving a group moves its children; sizes are left to the layout pass.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Widget.H"

class Fl_Group : public Fl_Widget {
public:
    Fl_Group(int x, int y, int w, int h, const char* label = nullptr);
    ~Fl_Group() override;

    void draw() override;
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;
    // Lays out itself, then every visible child that carries layout flags.
    // The child count is read again at every step: a child may remove
    // siblings while it lays out.
    void layout() override;
    Fl_Group* as_group() override { return this; }
    // Moves the focus among the children by an arrow key; Tab arrives as
    // FL_Right (FL_Left with Shift). At the outermost group the walk wraps.
    virtual int navigation(int key);

    static Fl_Group* current();
    static void current(Fl_Group* g);
    void begin() { current_ = this; }
    void end();

    int children() const { return children_; }
    Fl_Widget* const* array() const;
    // Checks the index (assertions "n >= 0" and "n < children_").
    Fl_Widget* child(int n) const;
    int find(const Fl_Widget* w) const;
    int find(const Fl_Widget& w) const { return find(&w); }

    // Takes w from its former parent first.
    void insert(Fl_Widget& w, int index);
    void insert(Fl_Widget& w, Fl_Widget* before) { insert(w, find(before)); }
    void add(Fl_Widget& w) { insert(w, children_); }
    void add(Fl_Widget* w) { add(*w); }
    void remove(int index);
    void remove(Fl_Widget& w);
    void remove(Fl_Widget* w) { remove(*w); }
    // Deletes every child the group owns.
    void clear();

    void resizable(Fl_Widget& o) { resizable_ = &o; }
    void resizable(Fl_Widget* o) { resizable_ = o; }
    Fl_Widget* resizable() const { return resizable_; }
    void add_resizable(Fl_Widget& o)
    {
        resizable_ = &o;
        add(o);
    }
    void init_sizes();
    void free_sizes();
    int* sizes();

    void clip_children(int c)
    {
        if (c)
            set_flag(CLIP_CHILDREN);
        else
            clear_flag(CLIP_CHILDREN);
    }
    unsigned int clip_children() { return (flags() & CLIP_CHILDREN) != 0; }

    void focus(Fl_Widget* w) { w->take_focus(); }

    Fl_Widget* savedFocusWidget() const { return savedFocus; }
    // Remembers w as the child to focus first, registered in the saved-focus
    // list so that destroying w clears it.
    void setSavedFocus(Fl_Widget* w);
    void clearSavedFocus() { savedFocus = nullptr; }

    void draw_children();
    void draw_outside_label(const Fl_Widget& w) const;
    void update_child(Fl_Widget& w) const;
    void draw_child(Fl_Widget& w) const;

private:
    int distributeFocus();

    // One child: the child pointer itself; more: a malloc block.
    Fl_Widget** array_ = nullptr;
    Fl_Widget* savedFocus = nullptr;
    Fl_Widget* resizable_;
    int children_ = 0;
    int* sizes_ = nullptr;

    static Fl_Group* current_;
};

// An Fl_Group that is ended at once.
class Fl_End {
public:
    Fl_End() { Fl_Group::current()->end(); }
};
