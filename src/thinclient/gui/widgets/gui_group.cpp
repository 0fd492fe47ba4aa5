#include "thinclient/gui/widgets/gui_group.h"

#include <algorithm>

#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_form_control_services.h"

namespace gui {

namespace {

constexpr uchar sizeBits = Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H;

// Keeps the list sorted by key; a child goes before the first entry whose
// key is not less than its own, so among equal keys the later child leads.
void insertSorted(adt::Array<Fl_Widget*, true>& list, Fl_Widget* child, int (*key)(const Fl_Widget*))
{
    const int k = key(child);
    size_t i = 0;
    while (i < list.count() && key(list[i]) < k)
        ++i;
    list.insert(i, child);
}

int topKey(const Fl_Widget* w)
{
    return w->layoutTop;
}
int bottomKey(const Fl_Widget* w)
{
    return w->layoutBottom;
}
int leftKey(const Fl_Widget* w)
{
    return w->layoutLeft;
}
int rightKey(const Fl_Widget* w)
{
    return w->layoutRight;
}

// Right and bottom anchors keep their design distances to the edges of the
// full client rectangle.
void applyAnchors(Fl_Widget* child, int clientRight, int clientBottom)
{
    const unsigned anchors = widgetAnchorsOf(child);
    if (anchors == anDefault)
        return;
    int x = child->x();
    int y = child->y();
    int w = child->w();
    int h = child->h();
    if (anchors & anRight) {
        const int e = clientRight - child->layoutRight;
        if (anchors & anLeft)
            w = std::max(e - x, 0);
        else
            x = e - w;
    }
    if (anchors & anBottom) {
        const int e = clientBottom - child->layoutBottom;
        if (anchors & anTop)
            h = std::max(e - y, 0);
        else
            y = e - h;
    }
    child->resize(x, y, w, h);
}

} // namespace

Group::Group(Fl_Group* parent, WidgetSize size) : Widget<Fl_Group>(nullptr, size)
{
    box(FL_NO_BOX);
    if (parent)
        parent->add(this);
}

Group::~Group()
{
    if (_timeoutScheduled)
        Fl::remove_timeout(nullptr, this);
    delete _layout;
    _layout = nullptr;
}

LayoutType Group::layoutType() const
{
    return _layout ? _layout->layoutType() : ltNone;
}

void Group::setLayout(Layout* layout)
{
    if (layout != _layout) {
        delete _layout;
        _layout = layout;
    }
    relayout();
}

Group& Group::operator<<(Fl_Widget* w)
{
    return *this << *w;
}

Group& Group::operator<<(Fl_Widget& w)
{
    add(w);
    if (_layout)
        w.set_flag(layoutManagedFlag);
    return *this;
}

void Group::removeAll()
{
    while (children() > 0) {
        const int before = children();
        remove(0);
        if (children() == before)
            break;
    }
}

void Group::need_relayout()
{
    relayout();
}

int Group::client_dx() const
{
    return Widget<Fl_Group>::client_dx() + (_layout ? _layout->_marginLeft : 0);
}

int Group::client_dy() const
{
    return Widget<Fl_Group>::client_dy() + (_layout ? _layout->_marginTop : 0);
}

int Group::client_dw() const
{
    return Widget<Fl_Group>::client_dw() + (_layout ? _layout->_marginLeft + _layout->_marginRight : 0);
}

int Group::client_dh() const
{
    return Widget<Fl_Group>::client_dh() + (_layout ? _layout->_marginTop + _layout->_marginBottom : 0);
}

void Group::layout()
{
    if (gui::viewport_damage())
        layoutFlags |= sizeBits;
    else if (!layoutFlags)
        return;
    const uchar flags = layoutFlags;
    Fl_Widget::layout();
    if (_layout) {
        if ((flags & (LAYOUT_SELF | LAYOUT_CHILD | sizeBits)) && _layout->layout(this)) {
            // The manager changed something it reads itself: one more pass
            // once the toolkit runs its timers.
            free_sizes();
            _timeoutScheduled = true;
            Fl::repeat_timeout(0, &Widget<Fl_Group>::widgetTimeout<Group, &Group::need_relayout>, this);
        }
    } else if (flags & (LAYOUT_SELF | sizeBits)) {
        doFixedLayout();
        free_sizes();
    } else if (flags & LAYOUT_CHILD) {
        for (int i = 0; i < children(); ++i) {
            Fl_Widget* c = child(i);
            if (c->visible() && c->layoutFlags)
                c->layout();
        }
    }
    // The children's resizes marked this group again; those marks belong to
    // this pass.
    Fl_Widget::layout();
}

bool Group::doFixedLayout()
{
    int i = 0;
    for (; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (!c->visible())
            continue;
        if (widgetAlignOf(c) != waNone || widgetAnchorsOf(c) != anDefault)
            break;
        c->layout();
    }
    if (i >= children())
        return false;

    int X, Y, W, H;
    client_rect(X, Y, W, H);
    const int clientRight = X + W;
    const int clientBottom = Y + H;

    adt::Array<Fl_Widget*, true> tops, bottoms, lefts, rights, clients;
    for (; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (!c->visible())
            continue;
        switch (widgetAlignOf(c)) {
        case waTop:
            insertSorted(tops, c, topKey);
            break;
        case waBottom:
            insertSorted(bottoms, c, bottomKey);
            break;
        case waLeft:
            insertSorted(lefts, c, leftKey);
            break;
        case waRight:
            insertSorted(rights, c, rightKey);
            break;
        case waClient:
            clients.pushBack(c);
            break;
        case waCenter:
            c->resize(X + (W - c->w()) / 2, Y + (H - c->h()) / 2, c->w(), c->h());
            c->layout();
            break;
        default:
            applyAnchors(c, clientRight, clientBottom);
            c->layout();
            break;
        }
    }

    for (Fl_Widget* c : tops) {
        int L = 0, T = 0, R = 0, B = 0;
        margins_rect(c, L, T, R, B);
        c->resize(X + L, Y + T, W - L - R, c->h());
        c->layout();
        Y += c->h() + T + B;
        H -= c->h() + T + B;
    }
    for (Fl_Widget* c : bottoms) {
        int L = 0, T = 0, R = 0, B = 0;
        margins_rect(c, L, T, R, B);
        c->resize(X + L, Y + H - c->h() - B, W - L - R, c->h());
        c->layout();
        H -= c->h() + T + B;
    }
    for (Fl_Widget* c : lefts) {
        int L = 0, T = 0, R = 0, B = 0;
        margins_rect(c, L, T, R, B);
        c->resize(X + L, Y + T, c->w(), H - T - B);
        c->layout();
        X += c->w() + L + R;
        W -= c->w() + L + R;
    }
    for (Fl_Widget* c : rights) {
        int L = 0, T = 0, R = 0, B = 0;
        margins_rect(c, L, T, R, B);
        c->resize(X + W - c->w() - R, Y + T, c->w(), H - T - B);
        c->layout();
        W -= c->w() + L + R;
    }
    for (Fl_Widget* c : clients) {
        int L = 0, T = 0, R = 0, B = 0;
        margins_rect(c, L, T, R, B);
        c->resize(X + L, Y + T, W - L - R, H - T - B);
        c->layout();
    }
    return true;
}

void Group::get_size_constraints(int& min_w, int& max_w, int& min_h, int& max_h)
{
    Fl_Widget::get_size_constraints(min_w, max_w, min_h, max_h);
    const bool groupIsClient = widgetAlignOf(this) == waClient;
    int widthSum = 0;
    int maxWidthSum = 0;
    int heightSum = 0;
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        const unsigned align = widgetAlignOf(c);
        if (!c->visible() || (align == waNone && widgetAnchorsOf(c) == anDefault))
            continue;
        int cmin_w, cmax_w, cmin_h, cmax_h;
        c->get_size_constraints(cmin_w, cmax_w, cmin_h, cmax_h);
        if (groupIsClient || align == waClient) {
            if (cmin_w > 0)
                widthSum += cmin_w;
            if (cmax_w > 0)
                maxWidthSum += cmax_w;
            if (cmin_h > 0)
                heightSum += cmin_h;
        } else if (align == waTop || align == waBottom) {
            heightSum += c->h();
            widthSum = std::max(widthSum, cmin_w);
        } else if (align == waLeft || align == waRight) {
            widthSum += c->w();
            heightSum = std::max(heightSum, cmin_h);
        }
    }
    min_w = std::max(min_w, widthSum);
    min_h = std::max(min_h, heightSum);
    max_w = std::min(max_w, maxWidthSum);
    if (max_w > 0 && max_w < min_w)
        max_w = min_w;
    if (max_h > 0 && max_h < min_h)
        max_h = min_h;
}

void Group::resizable_rect(int& x, int& y, int& w, int& h, int& min_w, int& min_h)
{
    if (layoutFlags)
        layout();
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (!c->visible() || widgetAlignOf(c) != waClient)
            continue;
        x = c->x();
        y = c->y();
        w = c->w();
        h = c->h();
        int max_w, max_h;
        c->get_size_constraints(min_w, max_w, min_h, max_h);
        return;
    }
    x = this->x();
    y = this->y();
    w = this->w();
    h = this->h();
    min_w = 0;
    min_h = 0;
}

void Group::draw()
{
    Fl_Group::draw();
    if (globalDrawLayoutLines && _layout)
        _layout->draw(this);
}

int Group::navigation(int key)
{
    if (_noArrowNavigation)
        return 0;
    return Fl_Group::navigation(key);
}

void Group::initChildAnchors() const
{
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (auto* alignable = dynamic_cast<Alignable*>(c)) {
            if (widgetAnchorsOf(c) == 0)
                alignable->widgetAnchors(anDefault);
        }
        if (c->designW <= 0)
            c->designW = int16_t(c->w());
        if (c->designH <= 0)
            c->designH = int16_t(c->h());
    }
}

void Group::margins_rect(Fl_Widget* w, int& left, int& top, int& right, int& bottom)
{
    if (!w)
        return;
    int l, t, r, b;
    if (formControlServices().controlMargins(w, l, t, r, b)) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
}

} // namespace gui
