#include "thinclient/gui/single_tabs/gui_single_tabs.h"

#include <algorithm>

#include "adt/adt_assert.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/core_geometry.h"
#include "thinclient/core/text_utils.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/gui_draw_helpers.h"
#include "thinclient/gui/single_tabs/gui_tab_line_layout.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"

namespace gui {

namespace {

constexpr uchar sizeDamage = 0x8c;
constexpr int naviSize = 17;
constexpr int FL_Left_Key = 0xFF51;
constexpr int FL_Right_Key = 0xFF53;
constexpr unsigned swipeIndicatorColour = 0xC1DCFC00u;

bool isSet(unsigned colour)
{
    return colour != Colors::clNone;
}

SingleTabButton* asTab(Fl_Widget* w)
{
    return dynamic_cast<SingleTabButton*>(w);
}

} // namespace

// ---------------------------------------------------------------------------
// The tab set

SingleTabs::SingleTabs(Fl_Group* parent, WidgetSize size) : Widget<Fl_Group>(nullptr, size)
{
    clip_children(1);
    box(FL_NO_BOX);
    tab_line = new SingleTabLine(nullptr, ws120x20);
    add(*tab_line);
    page_area = new Group(nullptr, ws320x240);
    add(*page_area);
    if (parent)
        parent->add(*this);
}

SingleTabs::~SingleTabs()
{
    remove_timeout(this);
    slider.slideAttach(nullptr);
    delete tab_line;
    tab_line = nullptr;
    delete page_area;
    page_area = nullptr;
}

int SingleTabs::tabOffset() const
{
    // Counted from the buttons present rather than from the layout flags:
    // swipe mode has scroll buttons while the scrolled layout is off, and
    // they must not be taken for tabs.
    const SingleTabLine& l = *tab_line;
    return (l.left_button ? 1 : 0) + (l.right_button ? 1 : 0) + (l.menu_button ? 1 : 0);
}

int SingleTabs::tab_count() const
{
    return tab_line->children() - tabOffset();
}

SingleTabButton* SingleTabs::get_tab(int t) const
{
    if (t < 0 || t >= tab_count())
        return nullptr;
    return asTab(tab_line->child(t + tabOffset()));
}

int SingleTabs::tab_index() const
{
    for (int t = 0; t < tab_count(); ++t)
        if (tab_line->child(t + tabOffset())->argument() == 1)
            return t;
    return 0;
}

void SingleTabs::tab_index(int t, bool ensureVisible)
{
    if (tab_count() <= 0)
        return;
    if (t < 0 || t >= tab_count())
        t = 0;
    SingleTabLine::set_active(tab_line->child(t + tabOffset()), ensureVisible);
}

SingleTabButton* SingleTabs::add_tab(const char* caption)
{
    auto* b = new SingleTabButton(nullptr, caption, ws0x0);
    tab_line->add(*b);
    tab_line->relayout();
    SingleTabLine::set_active(tab_line->child(tab_line->children() - 1), false);
    return b;
}

void SingleTabs::del_tab(int t)
{
    if (t < 0 || t >= tab_count())
        return;
    Fl_Widget* b = tab_line->child(t + tabOffset());
    const bool wasActive = b->argument() == 1;
    if (tab_line->pending == b) {
        tab_line->pending = nullptr;
        tab_line->async_flags = 0;
    }
    if (hint_button == b)
        hint_button = nullptr;
    delete b;
    tab_line->relayout();
    if (wasActive && tab_count() > 0)
        tab_index(t < tab_count() ? t : t - 1, false);
    redraw();
}

void SingleTabs::relayoutAndRedraw()
{
    relayout(Fl_Widget::LAYOUT_CHILD);
    tab_line->relayout();
    redraw();
}

void SingleTabs::set_scrollable_layout()
{
    flags |= ScrollableLayout;
    if (!tab_line->isScrollableButtonsExists())
        tab_line->addScrollableButtons();
    relayoutAndRedraw();
}

void SingleTabs::clear_scrollable_layout()
{
    flags &= uint16_t(~ScrollableLayout);
    tab_line->delScrollableButtons();
    relayoutAndRedraw();
}

void SingleTabs::set_dropDown()
{
    set_scrollable_layout();
    flags |= UseDropDown;
    if (!tab_line->isDropDownButtonExists())
        tab_line->addDropDownButtons();
    relayoutAndRedraw();
}

void SingleTabs::clear_dropDown()
{
    flags &= uint16_t(~UseDropDown);
    tab_line->delDropDownButtons();
    relayoutAndRedraw();
}

void SingleTabs::set_tabsTop()
{
    flags |= TabsTop;
    relayout(sizeDamage);
    relayoutAndRedraw();
}

void SingleTabs::clear_tabsTop()
{
    flags &= uint16_t(~TabsTop);
    relayout(sizeDamage);
    relayoutAndRedraw();
}

void SingleTabs::slidable(bool on)
{
    if (on) {
        keep_row_order = false;
        if (!tab_line->isScrollableButtonsExists())
            tab_line->addScrollableButtons();
        slider.slideAttach(this);
    } else {
        if (!_isScrollableLayout())
            tab_line->delScrollableButtons();
        else if (!tab_line->isScrollableButtonsExists())
            tab_line->addScrollableButtons();
        slider.slideAttach(nullptr);
    }
    relayoutAndRedraw();
}

void SingleTabs::set_border_color(unsigned colour)
{
    Fl::set_box_color(fl_color_average(FL_BLACK, colour, 0.3f));
}

void SingleTabs::exchange_tabs(Fl_Widget* dragged, Fl_Widget* target)
{
    const int a = tab_line->buttonIndexInLine(dragged);
    const int j = tab_line->buttonIndexInLine(target);
    if (a < 0 || j < 0 || a == j) {
        tab_line->relayout();
        relayoutAndRedraw();
        return;
    }
    // One neighbour at a time, so that every button between keeps its order.
    // Stepping over the neighbours one by one leaves the buttons between in
    // their order: the same as one move to j.
    tab_line->insert(*dragged, a < j ? j + 1 : j);
    tab_line->relayout();
    relayoutAndRedraw();
    if (exchange_handler)
        exchange_handler(this, a, j);
    SingleTabLine::set_active(dragged, false);
}

void SingleTabs::resetButtons()
{
    for (int i = 0; i < tab_line->children(); ++i)
        if (SingleTabButton* b = asTab(tab_line->child(i))) {
            b->drag = false;
            b->pressed = false;
            b->touch_press = false;
            b->exchange_target = nullptr;
        }
}

Fl_Widget* SingleTabs::slidePrev()
{
    const int p = tab_line->activeIndex();
    if (p <= 0 && (tab_line->children() == 0 || tab_line->child(0)->argument() != 1))
        return nullptr;
    int first = tab_line->isScrollableButtonsExists() ? 3 : 1;
    if (!_useDropDown())
        --first;
    for (int i = p - 1; i >= first; --i)
        if (tab_line->child(i)->visible())
            return tab_line->child(i);
    return nullptr;
}

Fl_Widget* SingleTabs::slideNext()
{
    const int n = tab_line->children();
    int from = 1;
    for (int i = 0; i < n; ++i)
        if (tab_line->child(i)->argument() == 1) {
            from = i + 1;
            break;
        }
    for (int i = from; i < n; ++i)
        if (tab_line->child(i)->visible())
            return tab_line->child(i);
    return nullptr;
}

Fl_Widget* SingleTabs::slideCurrent()
{
    for (int i = 0; i < tab_line->children(); ++i)
        if (tab_line->child(i)->argument() == 1)
            return tab_line->child(i);
    return nullptr;
}

void SingleTabs::slideCurrent(Fl_Widget* w)
{
    SingleTabButton* b = asTab(w);
    ADT_ASSERT(b);
    if (!b)
        return;
    b->pressed = true;
    if (dynamic_cast<SingleTabLine*>(b->parent()) && !b->locked)
        SingleTabLine::set_active(b, false);
    b->do_callback(b, b->argument());
}

void SingleTabs::slideRect(int& x, int& y, int& w, int& h)
{
    client_rect(x, y, w, h);
}

int SingleTabs::delegateSlideHandle(int event)
{
    if (flags & DelegateSlideHandling)
        return 1;
    flags |= DelegateSlideHandling;
    struct Clear {
        uint16_t& f;
        ~Clear() { f &= uint16_t(~DelegateSlideHandling); }
    } clear{flags};
    return slider.slides ? slider.slideHandle(event) : 0;
}

int SingleTabs::handle(int event)
{
    const int slid = tabSetSlideEvent(*this, slider, event, [this] { resetButtons(); });
    if (slid >= 0)
        return slid;
    switch (event) {
    case FL_KEYBOARD:
    case FL_SHORTCUT:
        if (Fl::event_key() == FL_Tab && Fl::focus() && contains(Fl::focus())) {
            Fl_Widget* target = nullptr;
            if (is_modifier_key(false, false, true))
                target = slideNext();
            else if (is_modifier_key(false, true, true))
                target = slidePrev();
            else
                return Fl_Group::handle(event);
            if (asTab(target))
                slideCurrent(target);
            return 1;
        }
        return Fl_Group::handle(event);
    case FL_SHOW:
        add_timeout(this, min_time_out);
        return Fl_Group::handle(event);
    case widgetTimeoutEvent:
        remove_timeout(this);
        if (!resizable() && children() > 1 && tab_count() > 0)
            tab_index(tab_index(), false);
        return 1;
    default:
        return Fl_Group::handle(event);
    }
}

void SingleTabs::layout()
{
    const uchar damage = layoutFlags;
    if (!damage)
        return;
    Fl_Group::layout();
    if (damage & sizeDamage) {
        int x, y, w, h;
        client_rect(x, y, w, h);
        tab_line->resize(tab_line->x(), tab_line->y(), w, tab_line->h());
        tab_line->relayout();
        tab_line->layout();
        const int H = tab_line->h();
        if (_isTabsTop()) {
            tab_line->resize(x, y, w, H);
            page_area->resize(x + 1, y + H, w - 2, h - H - 1);
        } else {
            tab_line->resize(x, y + h - H, w, H);
            page_area->resize(x + 1, y + 1, w - 2, h - H - 1);
        }
        tab_line->layoutFlags &= uchar(~(Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H | Fl_Widget::LAYOUT_SELF));
    }
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (c->visible() && c->layoutFlags)
            c->layout();
    }
    Fl_Group::layout();
    redraw();
}

void SingleTabs::tabsDraw()
{
    const int H = tab_line->h();
    if (damage() & ~FL_DAMAGE_CHILD) {
        unsigned state = 0;
        if (_isTabsTop())
            state |= PagesStyle::PanelStartAtEnd;
        if (!isLeftBorder())
            state |= PagesStyle::NoLeft;
        if (!isRightBorder())
            state |= PagesStyle::NoRight;
        if (!isTopBorder())
            state |= PagesStyle::NoTop;
        if (!isBottomBorder())
            state |= PagesStyle::NoBottom;
        SDL_Rect r = _isTabsTop() ? SDL_Rect{x(), y() + H, w(), h() - H} : SDL_Rect{x(), y(), w(), h() - H};
        style().drawPagePanel(r, state);
    }
    draw_children();
}

void SingleTabs::draw()
{
    tabsDraw();
    if (slider.slideDrawable()) {
        int x, y, w, h;
        slideRect(x, y, w, h);
        fl_push_clip(x, y, w, h);
        slider.slideDraw();
        fl_pop_clip();
    }
}

// ---------------------------------------------------------------------------
// The tab line

SingleTabLine::SingleTabLine(Fl_Group* parent, WidgetSize size) : Group(nullptr, size)
{
    margins(0);
    displayTabLineBox(this, true, true);
    if (parent)
        parent->add(*this);
    applyHeaderSettings();
}

SingleTabLine::~SingleTabLine()
{
    steps().forget();
    menu_items.clear();
}

SingleTabs* SingleTabLine::tabs() const
{
    return dynamic_cast<SingleTabs*>(parent());
}

void SingleTabLine::applyHeaderSettings()
{
    if (SingleTabs* t = tabs()) {
        header_margin = t->style().topMarginHeader;
        bottom_line_width = t->style().headerBottomLineWidth;
    }
}

int SingleTabLine::firstIndex() const
{
    SingleTabs* t = tabs();
    return t && t->is_dropDown() ? 3 : 2;
}

int SingleTabLine::activeIndex() const
{
    for (int i = 0; i < children(); ++i)
        if (child(i)->argument() == 1)
            return i;
    return 0;
}

Fl_Widget* SingleTabLine::active_button() const
{
    for (int i = 0; i < children(); ++i)
        if (child(i)->argument() == 1)
            return child(i);
    return children() ? child(children() - 1) : nullptr;
}

int SingleTabLine::line_index(const Fl_Widget* w) const
{
    for (int r = 0; r < lines.Count(); ++r)
        for (int i = 0; i < lines[r].Count(); ++i)
            if (lines[r][i] == w)
                return r;
    return 0;
}

int SingleTabLine::buttonIndexInLine(Fl_Widget* w) const
{
    for (int r = 0; r < lines.Count(); ++r)
        for (int i = 0; i < lines[r].Count(); ++i)
            if (lines[r][i] == w)
                return i;
    return -1;
}

bool SingleTabLine::hasAnyVisibleButton() const
{
    for (int i = 0; i < children(); ++i)
        if (child(i)->visible())
            return true;
    return false;
}

int SingleTabLine::calc_lines_height()
{
    relayout();
    layout();
    int h = 0;
    for (int r = 0; r < lines.Count(); ++r) {
        ADT_ASSERT(lines[r].Count() > 0);
        if (lines[r].Count() > 0)
            h += lines[r][0]->h();
    }
    return h + Fl::box_dh(FL_DOWN_BOX);
}

void SingleTabLine::addScrollableButtons()
{
    if (!left_button) {
        left_button = new SingleNaviButton(SingleNaviButton::Left);
        insert(*left_button, 0);
    }
    if (!right_button) {
        right_button = new SingleNaviButton(SingleNaviButton::Right);
        insert(*right_button, 0);
    }
}

void SingleTabLine::delScrollableButtons()
{
    delete right_button;
    right_button = nullptr;
    delete left_button;
    left_button = nullptr;
}

void SingleTabLine::addDropDownButtons()
{
    if (!menu_button) {
        menu_button = new SingleNaviButton(SingleNaviButton::DropDown);
        insert(*menu_button, 0);
    }
}

void SingleTabLine::delDropDownButtons()
{
    delete menu_button;
    menu_button = nullptr;
}

int SingleTabLine::navigation(int key)
{
    if (key == FL_Left_Key || key == FL_Right_Key)
        return 1;
    return Group::navigation(key);
}

void SingleTabLine::refresh()
{
    relayout();
    layout();
    redraw();
}

void SingleTabLine::moveLeft()
{
    const int first = firstTab();
    if (anchor >= first) {
        --anchor;
        refresh();
    } else {
        anchor = first;
    }
}

void SingleTabLine::moveRight()
{
    const int first = firstTab();
    anchor = std::max(anchor, first);
    const int n = children();
    if (anchor >= n) {
        anchor = n - 1;
        return;
    }
    while (anchor < n - 1) {
        SingleTabButton* b = asTab(child(anchor));
        if (!b || b->next_after_cut || b->pinned)
            break;
        ++anchor;
    }
    refresh();
}

// Activation steps ----------------------------------------------------------

void SingleTabLine::set_active(Fl_Widget* button, bool ensureVisible)
{
    if (!button)
        return;
    auto* line = dynamic_cast<SingleTabLine*>(button->parent());
    if (!line)
        return;
    line->async_flags = 0;
    line->pending = button;
    line->anchor = anchorShowing(line->find(button), line->anchor, line->last_visible);
    line->ensure_visible = ensureVisible;
    line->callback(&SingleTabLine::changing, line);
    line->do_callback(line, static_cast<void*>(line));
}

void SingleTabLine::changing(Fl_Widget*, void* line)
{
    static_cast<SingleTabLine*>(line)->doChanging();
}

void SingleTabLine::change(Fl_Widget*, void* line)
{
    static_cast<SingleTabLine*>(line)->doChange();
}

void SingleTabLine::showHint(Fl_Widget* line, void* button)
{
    auto* self = static_cast<SingleTabLine*>(line);
    if (SingleTabs* t = self->tabs())
        t->hint_button = static_cast<Fl_Widget*>(button);
    self->doShowHint();
}

void SingleTabLine::doChanging()
{
    SingleTabs* t = tabs();
    if (!t)
        return;
    async_flags &= ~ChangingStep;
    if (!pending)
        return;
    if (steps().held(ChangingStep, t->_applyEvents() && t->doTabChanging() == 1))
        return;
    for (int i = 0; i < children(); ++i)
        child(i)->argument(0);
    pending->argument(1);
    if (SingleTabButton* b = asTab(pending)) {
        const int idx = find(b);
        if (b->cut && (b->pressed || ensure_visible))
            anchor = idx;
        else if (!b->cut && ensure_visible && !b->pressed)
            anchor = idx;
    }
    relayout();
    layout();
    redraw();
    pending->redraw();
    callback(&SingleTabLine::change, this);
    do_callback(this, static_cast<void*>(this));
}

void SingleTabLine::doChange()
{
    async_flags &= ~ChangeStep;
    if (!pending) {
        relayout();
        return;
    }
    SingleTabs* t = tabs();
    if (steps().held(ChangeStep, t && t->_applyEvents() && t->doTabChange() == 1))
        return;
    if (t)
        t->clearChangeEventState();
    if (SingleTabButton* b = asTab(pending)) {
        b->pressed = false;
        b->touch_press = false;
    }
    relayout();
}

void SingleTabLine::doShowHint()
{
    async_flags &= ~HintStep;
    SingleTabs* t = tabs();
    if (!t)
        return;
    if (steps().held(HintStep, t->doBeforeShowHint() == 1))
        return;
    t->clearChangeEventState();
}

// Tab menu ------------------------------------------------------------------

bool SingleTabLine::fill_menuItems()
{
    const int first = firstTab();
    if (first >= children())
        return false;
    menu_items.clear();
    for (int i = first; i < children(); ++i) {
        SingleTabButton* b = asTab(child(i));
        if (!b || b->locked || !b->label() || !*b->label())
            continue;
        MenuItem m{};
        m.id = i;
        m.caption = b->label();
        m.flags = b->is_active() ? MENU_BLUE : 0;
        m.image = b->icon;
        m.callback = &SingleTabLine::tabMenuCallback;
        m.receiver = this;
        menu_items.pushBack(m);
    }
    menu_items.pushBack(MenuItem{});
    return true;
}

void SingleTabLine::popupNaviMenu(Fl_Widget* w)
{
    if (!w || menu_items.count() == 0 || menu_items[0].is_end())
        return;
    navi_menu.checkImageOffset(true);
    const core::Rect r{w->x(), w->y(), w->x() + w->w(), w->y() + w->h()};
    navi_menu.popupAt(r, menu_items.data(), core::PopupAlignRight);
}

void SingleTabLine::tabMenuCallback(core::Signal& s)
{
    auto* line = dynamic_cast<SingleTabLine*>(s.receiver);
    auto* item = static_cast<MenuItem*>(s.data);
    if (!line || !item)
        return;
    const int index = item->id;
    if (index < line->firstTab() || index >= line->children())
        return;
    SingleTabButton* b = asTab(line->child(index));
    if (!b)
        return;
    set_active(b, false);
    b->do_callback(b, b->argument());
    line->anchor = index;
    line->refresh();
}

// Layouts -------------------------------------------------------------------

void SingleTabLine::layout()
{
    last_visible = children() - 1;
    SingleTabs* t = tabs();
    if (!t) {
        Fl_Group::layout();
        return;
    }
    tabs_top = t->is_tabsTop();
    if (t->slider.slides)
        slide_layout();
    else if (t->_isScrollableLayout())
        scrollable_layout();
    else
        multiline_layout();
    int least = h();
    for (int i = 1; i < children(); ++i)
        if (SingleTabButton* b = asTab(child(i)))
            least = std::min(least, b->h());
    if (bottom_line_width > least / 2)
        bottom_line_width = least / 2;
}

bool SingleTabLine::beginLayout(uchar& damage, int& cx, int& cy, int& cw, int& ch)
{
    damage = layoutFlags;
    if (!damage)
        return false;
    ADT_ASSERT_TEXT(tabs(), "tabs");
    if (!tabs()) {
        Fl_Group::layout();
        return false;
    }
    pinned_width = 0;
    Fl_Group::layout();
    if (children() == 0)
        return false;
    if (damage & sizeDamage) {
        resize(x(), y(), w(), WidgetDeafultSizes::_h[ws120x20]);
        layoutFlags = 0;
        client_rect(cx, cy, cw, ch);
        for (int i = 0; i < children(); ++i) {
            child(i)->layoutFlags |= 0xc;
            child(i)->layout();
        }
    }
    return true;
}

void SingleTabLine::endLayout(uchar damage)
{
    if (damage & 3) {
        for (int i = 0; i < children(); ++i)
            if (child(i)->visible()) {
                child(i)->layoutFlags |= 3;
                child(i)->layout();
            }
    }
}

void SingleTabLine::applyHeaderHeight(int rowsHeight, int& top)
{
    SingleTabs* t = tabs();
    const int dh = client_dh();
    const int T = t->h();
    int m = t->style().topMarginHeader;
    if (m >= T - rowsHeight - dh - 1)
        m = T - rowsHeight - dh - 2;
    m = std::max(0, m);
    header_margin = m;
    resize(x(), y(), w(), dh + rowsHeight + m);
    layoutFlags = 0;
    top = tabs_top ? m : 0;
}

void SingleTabLine::readSlots(std::vector<TabSlot>& slots) const
{
    slots.resize(size_t(children()));
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        TabSlot& s = slots[size_t(i)];
        readSlotGeometry(*c, s);
        s.active = c->argument() == 1;
        if (SingleTabButton* b = asTab(c)) {
            s.pinned = b->pinned;
            s.fixed = b->fixed;
            s.clipped = b->cut;
            s.nextHidden = b->next_after_cut;
        } else {
            s.tab = false;
        }
    }
}

void SingleTabLine::writeSlots(const std::vector<TabSlot>& slots)
{
    for (int i = 0; i < children() && i < int(slots.size()); ++i) {
        Fl_Widget* c = child(i);
        const TabSlot& s = slots[size_t(i)];
        writeSlotGeometry(*c, s);
        if (SingleTabButton* b = asTab(c)) {
            b->cut = s.clipped;
            b->next_after_cut = s.nextHidden;
        }
    }
}

void SingleTabLine::multiline_layout()
{
    uchar damage;
    int cx = 0, cy = 0, cw = 0, ch = 0;
    if (!beginLayout(damage, cx, cy, cw, ch))
        return;
    if (damage & sizeDamage) {
        std::vector<TabSlot> slots;
        readSlots(slots);
        TabLines rows;
        const int S = multiLineArrange(slots, cw, tabs()->keep_row_order, singleTabsLineRules(), rows);
        int top = 0;
        applyHeaderHeight(S * int(rows.size()), top);
        client_rect(cx, cy, cw, ch);
        multiLinePlace(slots, rows, S, cx, cy, ch, tabs_top);
        writeSlots(slots);
        lines.SetCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            lines[r].Clear();
            for (int i : rows[size_t(r)])
                lines[r].PushBack(child(i));
        }
    }
    for (int i = 0; i < children(); ++i)
        if (SingleTabButton* b = asTab(child(i)))
            b->truncCaptionAfterResing();
    endLayout(damage);
}

ScrollLineInput SingleTabLine::lineInput(int cx, int cy, int cw, int top, int rowH) const
{
    ScrollLineInput in;
    in.cx = cx;
    in.cy = cy;
    in.cw = cw;
    in.yoff = top;
    in.lineHeight = rowH;
    in.first = firstTab();
    in.anchor = anchor;
    in.backIndex = left_button ? find(left_button) : -1;
    in.forwardIndex = right_button ? find(right_button) : -1;
    in.dropDownIndex = menu_button ? find(menu_button) : -1;
    in.naviTop = y() + client_dy() + top;
    in.naviBottom = y() + rowH - client_dy();
    in.tabsTop = tabs_top;
    in.frozen = drag;
    return in;
}

void SingleTabLine::scrollable_layout()
{
    uchar damage;
    int cx = 0, cy = 0, cw = 0, ch = 0;
    if (!beginLayout(damage, cx, cy, cw, ch))
        return;
    const int first = firstTab();
    const int n = children();
    if (damage & sizeDamage) {
        lines.SetCount(1);
        lines[0].Clear();
        for (int i = 0; i < n; ++i)
            lines[0].PushBack(child(i));
        std::vector<TabSlot> slots;
        readSlots(slots);
        const int rowH = tabLineHeight(slots);
        for (const TabSlot& s : slots)
            if (s.visible && s.pinned)
                pinned_width += s.w;
        int top = 0;
        applyHeaderHeight(rowH, top);
        client_rect(cx, cy, cw, ch);
        const ScrollLineResult r = scrollableArrange(slots, lineInput(cx, cy, cw, top, rowH), singleTabsLineRules());
        writeSlots(slots);
        last_visible = r.lastShown;
    }
    for (int i = first; i < n; ++i)
        if (SingleTabButton* b = asTab(child(i)))
            b->truncCaptionAfterResing();
    endLayout(damage);
}

void SingleTabLine::slide_layout()
{
    uchar damage;
    int cx = 0, cy = 0, cw = 0, ch = 0;
    if (!beginLayout(damage, cx, cy, cw, ch))
        return;
    const int first = firstTab();
    const int n = children();
    if (damage & sizeDamage) {
        lines.SetCount(1);
        lines[0].Clear();
        for (int i = 0; i < n; ++i)
            lines[0].PushBack(child(i));
        if (!hasAnyVisibleButton()) {
            resize(x(), y(), w(), 0);
            layoutFlags = 0;
        } else {
            std::vector<TabSlot> slots;
            readSlots(slots);
            const int rowH = tabLineHeight(slots);
            int top = 0;
            applyHeaderHeight(rowH, top);
            client_rect(cx, cy, cw, ch);
            const ScrollLineResult r = slideArrange(slots, lineInput(cx, cy, cw, top, rowH));
            writeSlots(slots);
            anchor = r.anchor;
            last_visible = r.lastShown;
        }
    }
    for (int i = first; i < n; ++i)
        if (SingleTabButton* b = asTab(child(i)))
            b->truncCaptionAfterResing();
    endLayout(damage);
}

// Drawing -------------------------------------------------------------------

void SingleTabLine::drawTabLineBackground()
{
    SingleTabs* t = tabs();
    const PagesStyle& s = t->style();
    if (!isSet(s.disabledHeaderColor))
        return;
    const int m = s.topMarginHeader;
    const int by = tabs_top ? y() + m : y();
    const int bh = h() - m;
    fl_color(s.disabledHeaderColor);
    if (t->_isScrollableLayout() && !t->slidable() && lines.Count() == 1 && last_visible >= 0 &&
        last_visible < lines[0].Count()) {
        Fl_Widget* c = lines[0][last_visible];
        const int from = asTab(c) ? c->x() + c->w() - s.borderRadius : x();
        fl_rectf(from, by, x() + w() - from, bh);
    } else if (!t->_isScrollableLayout() && !t->slidable()) {
        const int r = s.borderRadius;
        fl_rectf(x(), tabs_top ? y() + m + r : y(), w() - 1, h() - m - r);
    } else {
        fl_rectf(x(), by, w(), bh);
    }
}

void SingleTabLine::drawHeaderBottomLine()
{
    SingleTabs* t = tabs();
    const PagesStyle& s = t->style();
    Fl_Widget* active = nullptr;
    int p = -1;
    for (int i = 0; i < children(); ++i)
        if (child(i)->argument() == 1) {
            active = child(i);
            p = i;
            break;
        }
    if (!asTab(active) || t->h() <= h())
        return;
    const int tY = y() + (tabs_top ? h() - bottom_line_width : 0);
    const int v = active->x();
    unsigned c = isSet(s.headerBottomLineColor) ? s.headerBottomLineColor
                 : isSet(s.activePageEdgeColor) ? s.activePageEdgeColor
                                                : unsigned(49);
    HeaderLineInput in;
    in.x = x();
    in.w = w();
    in.y0 = tY;
    in.width = bottom_line_width;
    in.noSegments = (s.flags & PagesStyle::NoOpenTabLine) != 0;
    in.slide = t->slidable();
    in.active = TabRect{v, active->y(), active->w(), active->h()};
    in.activeShown = active->visible() && (!in.slide || active->x() >= x());
    if (in.slide) {
        t->slider.slideInfo(in.toPrev, in.toNext);
        if (p > anchor) {
            Fl_Widget* c = child(p - 1);
            in.hasPrev = true;
            in.prev = TabRect{c->x(), c->y(), c->w(), c->h()};
        }
        if (p < last_visible) {
            Fl_Widget* c = child(p + 1);
            in.hasNext = true;
            in.next = TabRect{c->x(), c->y(), c->w(), c->h()};
        }
    }
    const HeaderLineShape shape = headerLineShape(in);
    for (int i = 0; i < shape.count; ++i)
        draw_selection_bg(c, shape.segments[i].x, shape.segments[i].y, shape.segments[i].w, shape.segments[i].h);
    if (shape.indicator) {
        const unsigned ind =
            s.lineColor == PagesStyle::defaultTabsStyleRef().lineColor ? swipeIndicatorColour : s.lineColor;
        fl_color(ind);
        const TabRect& r = shape.indicatorRect;
        fl_rectf(r.x, r.y, r.w, r.h);
    }
}

void SingleTabLine::draw()
{
    SingleTabs* t = tabs();
    if (!t || !hasAnyVisibleButton())
        return;
    const bool full = damage() & ~FL_DAMAGE_CHILD;
    drawTabLineBackground();
    const PagesStyle& s = t->style();
    if (header_margin != 0 && s.topMarginHeader != 0 && isSet(s.topMarginHeaderColor)) {
        fl_color(s.topMarginHeaderColor);
        fl_rectf(x(), tabs_top ? y() : y() + h() - header_margin, w(), header_margin);
    }
    bool anyActive = false;
    for (int i = 0; i < children(); ++i)
        anyActive = anyActive || child(i)->argument() == 1;
    if (!anyActive)
        return;
    for (int r = lines.Count() - 1; r >= 0; --r)
        for (int i = lines[r].Count() - 1; i >= 0; --i) {
            Fl_Widget* c = lines[r][i];
            if (full) {
                draw_child(*c);
                draw_outside_label(*c);
            } else {
                update_child(*c);
            }
        }
    // Navigation buttons are not in the rows of the multi-row layout.
    for (SingleNaviButton* nb : {left_button, right_button, menu_button})
        if (nb && nb->visible() && line_index(nb) == 0 && buttonIndexInLine(nb) < 0)
            draw_child(*nb);
    Fl::set_box_color(0x99999900u);
    fl_line_style(0);
    drawHeaderBottomLine();
}

// ---------------------------------------------------------------------------
// Navigation buttons

SingleNaviButton::SingleNaviButton(NaviKind k) : Button("", 0), kind(k)
{
    resize(0, 0, naviSize, naviSize);
}

SingleNaviButton::~SingleNaviButton() = default;

int SingleNaviButton::handle(int event)
{
    if (event == FL_PUSH && Fl::event_key() == FL_Button + FL_LEFT_MOUSE) {
        if (auto* line = dynamic_cast<SingleTabLine*>(parent()))
            doAction(line);
        return 1;
    }
    if (event == FL_FOCUS)
        return 0;
    return Button::handle(event);
}

void SingleNaviButton::doAction(SingleTabLine* line)
{
    switch (kind) {
    case Left:
        line->moveLeft();
        break;
    case Right:
        line->moveRight();
        break;
    case DropDown:
        if (line->fill_menuItems())
            line->popupNaviMenu(this);
        break;
    }
}

void SingleNaviButton::draw()
{
    int direction = kind == Left ? 1 : kind == Right ? 2 : 4;
    if (kind == DropDown) {
        auto* tabs = parent() ? dynamic_cast<SingleTabs*>(parent()->parent()) : nullptr;
        direction = !tabs || tabs->is_tabsTop() ? 4 : 3;
    }
    drawTabNaviButton(*this, hover, direction);
}

// ---------------------------------------------------------------------------
// Tab buttons

SingleTabButton::SingleTabButton(Fl_Group* parent, const char* text, WidgetSize size)
    : TextWidget<Fl_Group>(nullptr, size), caption(text)
{
    if (text)
        copy_label(text);
    align(FL_ALIGN_CENTER);
    margins(2);
    box(FL_FLAT_BOX);
    if (parent)
        parent->add(*this);
    set_display_caption();
}

SingleTabButton::~SingleTabButton()
{
    remove_timeout(this);
}

SingleTabLine* SingleTabButton::line() const
{
    return dynamic_cast<SingleTabLine*>(parent());
}

SingleTabs* SingleTabButton::tabs() const
{
    return parent() ? dynamic_cast<SingleTabs*>(parent()->parent()) : nullptr;
}

int SingleTabButton::additional_width()
{
    return h();
}

void SingleTabButton::set_active()
{
    if (line() && !locked)
        SingleTabLine::set_active(this, false);
    redraw();
}

void SingleTabButton::set_display_caption()
{
    SingleTabs* t = tabs();
    if (!t)
        return;
    if (t->style().flags & PagesStyle::AllCaps)
        display_caption = core::utf8Upper(adt::StringView(caption.c_str()));
    else
        display_caption = caption;
}

void SingleTabButton::selectFont(const PagesStyle& s)
{
    const bool b = ((bold_active || (s.flags & PagesStyle::BoldActive)) && is_active()) ? true : bold;
    // The plain face needs no lookup in the font table.
    if (b)
        set_font(s.font, s.fontSize, uchar(1));
    else
        fl_font(s.font, s.fontSize);
}

void SingleTabButton::layout()
{
    SingleTabs* t = tabs();
    if (!t)
        return;
    const uchar damage = layoutFlags;
    if (damage & 0xc) {
        const PagesStyle& s = t->style();
        selectFont(s);
        adt::LongString text(label());
        if (s.flags & PagesStyle::AllCaps)
            text = core::utf8Upper(adt::StringView(text.c_str()));
        TabButtonMetrics m;
        m.textWidth = int(fl_width(text.c_str() ? text.c_str() : ""));
        m.fontHeight = fl_height();
        m.icon = icon != 0;
        m.extra = additional_width();
        m.horzFrame = horzFrame();
        m.vertFrame = vertFrame();
        m.paddingLeft = s.paddingLeft;
        m.paddingRight = s.paddingRight;
        m.paddingTop = s.paddingTop;
        m.paddingBottom = s.paddingBottom;
        m.currentHeight = h();
        int width = 0, height = 0;
        tabButtonSize(m, singleTabsLineRules(), width, height);
        resize(x(), y(), width, height);
    }
    Fl_Group::layout();
}

void SingleTabButton::truncCaptionAfterResing()
{
    SingleTabLine* l = line();
    const bool last = l && l->children() && l->child(l->children() - 1) == this;
    const char* full = label() ? label() : "";
    if (!last && display_caption.Length() != 0 && caption == adt::StringView(full))
        return;
    int avail = w() - horzFrame() - additional_width() - (icon ? 16 : 0);
    if (SingleTabs* t = tabs())
        selectFont(t->style());
    adt::LongString source(full);
    truncateStringByWidth(source, caption, avail);
    set_display_caption();
}

bool SingleTabButton::check_layout()
{
    remove_timeout(this);
    if (Fl_Window::current())
        return true;
    add_timeout(this, min_time_out);
    return false;
}

void SingleTabButton::onEnterHandler()
{
    if (SingleTabLine* l = line()) {
        l->callback(&SingleTabLine::showHint, this);
        l->do_callback(l, static_cast<void*>(this));
    }
}

void SingleTabButton::draw()
{
    SingleTabLine* l = line();
    SingleTabs* t = tabs();
    if (!l || !t)
        return;
    const PagesStyle& s = t->style();
    const int E = t->h() < h() ? t->h() + 1 : h();
    int visibleEnd = l->x() + l->w() - (pinned ? 0 : l->pinned_width);
    if (l->isScrollableButtonsExists())
        visibleEnd -= 34;
    if (l->menu_button && l->menu_button->visible())
        visibleEnd -= 17;
    if (x() < l->x() || x() >= visibleEnd)
        return;
    const bool swipe = t->slidable();
    if (!swipe) {
        SDL_Rect r{x(), y(), w(), h()};
        if (l->lines.Count() == 1) {
            r.w -= 1;
            r.h -= 1;
        }
        s.drawPagesTabButton(r, tabButtonState(is_active(), l->tabs_top, is_hilight(), l->line_index(this) == 0),
                             tab_color);
    } else if (is_hilight() && !is_active()) {
        drawSlideHoverTab(x(), is_bottom() ? y() - 1 : y(), w(), E, s, singleTabsLineRules());
    }
    int inset = Fl::box_dw(Fl_Boxtype(64)) / 2;
    if (icon) {
        globalImageList.draw(icon, 0, x() + 8, y() + (E - 16) / 2, false, nullptr);
        inset += 28;
    }
    if (s.paddingLeft > 0)
        inset += s.paddingLeft;
    const int frame = Fl::box_dw(Fl_Boxtype(64)) / 2;
    const int top = std::max(0, s.paddingTop);
    const int right = std::max(0, s.paddingRight);
    const int bottom = std::max(0, s.paddingBottom);
    const Fl_Align a = (icon || locked) ? Fl_Align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE) : FL_ALIGN_CENTER;
    fl_color(is_active() ? s.activePageTextColor() : s.fontColor);
    selectFont(s);
    fl_draw(display_caption.c_str() ? display_caption.c_str() : "", x() + inset, y() + top,
            w() - inset - frame - right, E - top - bottom, a);
    draw_children();
}

void SingleTabButton::activateByUser()
{
    exchange_target = nullptr;
    drag_offset = Fl::event_x() - x();
    home_slot = x();
    set_active();
}

int SingleTabButton::handle(int event)
{
    switch (event) {
    case FL_PUSH: {
        if (!Fl::event_button1())
            return Fl_Group::handle(event);
        exchange_target = nullptr;
        drag_offset = Fl::event_x() - x();
        home_slot = x();
        const int r = Fl_Group::handle(event);
        pressed = true;
        // The toolkit reports no touch source: every press is the mouse's.
        touch_press = false;
        if (!is_active()) {
            set_active();
            do_callback(this, argument());
            return 1;
        }
        return r ? r : !fixed;
    }
    case FL_RELEASE: {
        if (touch_press && pressed && !is_active()) {
            set_active();
            do_callback(this, argument());
        }
        end_drag();
        exchange_tab();
        return Fl_Group::handle(event);
    }
    case FL_ENTER:
        touch_press = false;
        if (active_r() && window())
            window()->cursor(FL_CURSOR_DEFAULT);
        if (!is_hilight()) {
            set_hilight();
            redraw();
        }
        onEnterHandler();
        Fl_Group::handle(event);
        return 1;
    case FL_LEAVE:
        touch_press = false;
        if (is_hilight()) {
            clear_hilight();
            redraw();
        }
        Fl_Group::handle(event);
        return 1;
    case FL_MOVE:
        touch_press = false;
        if (!is_hilight()) {
            set_hilight();
            redraw();
        }
        Fl_Group::handle(event);
        return 1;
    case FL_DRAG:
        if (!fixed && Fl::event_button() == FL_LEFT_MOUSE)
            set_drag();
        return Fl_Group::handle(event);
    case FL_FOCUS:
        if (!key_focus || is_ctrl_key() || is_alt_key() || is_meta_key())
            return Fl_Group::handle(event);
        if (Fl::event_key() == FL_Left_Key || Fl::event_key() == FL_Right_Key) {
            if (!is_active())
                activateByUser();
            return 1;
        }
        if (Fl::event_key() == FL_Tab)
            return is_active() ? 1 : 0;
        return 1;
    case widgetTimeoutEvent:
        remove_timeout(this);
        if (Fl_Window::current()) {
            relayout();
            redraw();
        } else {
            add_timeout(this, min_time_out);
        }
        return 1;
    default:
        return Fl_Group::handle(event);
    }
}

void SingleTabButton::set_drag()
{
    drag = true;
    int nx = Fl::event_x() - drag_offset;
    if (SingleTabLine* l = line()) {
        l->drag = true;
        nx = std::max(nx, l->x());
        const int first = l->isDropDownButtonExists() ? 3 : 2;
        for (int i = first; i < l->children(); ++i) {
            SingleTabButton* b = asTab(l->child(i));
            if (b && b != this && b->locked) {
                if (b->x() > x() && nx + w() > b->x())
                    nx = b->x() - w();
                break;
            }
        }
    }
    if (nx != x())
        damage_resize(nx, y(), w(), h());
    displace_tab(nx);
    damage_viewport();
}

void SingleTabButton::displace_tab(int nx)
{
    auto* l = line();
    if (!l || l->children() < 2)
        return;
    std::vector<TabSlot> slots;
    l->readSlots(slots);
    const int self = l->find(this);
    slots[size_t(self)].x = nx;
    const int c = displacedTab(slots, self, nx, home_slot, singleTabsLineRules());
    if (c < 0)
        return;
    auto* n = asTab(l->child(c));
    const TabSlot& moved = slots[size_t(c)];
    if (n->x() != moved.x)
        n->damage_resize(moved.x, n->y(), n->w(), n->h());
    exchange_target = n;
}

void SingleTabButton::position_ex(int nx, bool displace)
{
    if (nx != x())
        damage_resize(nx, y(), w(), h());
    if (displace)
        displace_tab(nx);
}

void SingleTabButton::end_drag()
{
    drag = false;
    drag_offset = 0;
    home_slot = 0;
    touch_press = false;
    if (SingleTabLine* l = line())
        l->drag = false;
}

void SingleTabButton::exchange_tab()
{
    if (SingleTabs* t = tabs())
        t->exchange_tabs(this, exchange_target);
    exchange_target = nullptr;
}

} // namespace gui
