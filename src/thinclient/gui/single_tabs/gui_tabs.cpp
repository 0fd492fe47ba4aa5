#include "thinclient/gui/single_tabs/gui_tabs.h"

#include <algorithm>

#include "adt/adt_assert.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/core_geometry.h"
#include "thinclient/core/text_utils.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/gui_draw_helpers.h"
#include "thinclient/gui/widgets/gui_layout.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"

namespace gui {

namespace {

constexpr uchar sizeFlags = Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H | Fl_Widget::LAYOUT_SELF;
constexpr uchar moveFlags = Fl_Widget::LAYOUT_X | Fl_Widget::LAYOUT_Y;
constexpr int keyLeft = 0xFF51;
constexpr int keyRight = 0xFF53;
// The horizontal frame of the thin raised box the caption is inset by.
constexpr int captionFrame = 2;

constexpr Fl_Color rgb(unsigned r, unsigned g, unsigned b)
{
    return Fl_Color((r << 24) | (g << 16) | (b << 8));
}

bool isSet(unsigned colour)
{
    return colour != Colors::clNone;
}

TabButton* asTabButton(Fl_Widget* w)
{
    return dynamic_cast<TabButton*>(w);
}

// Characters of a UTF-8 text: every byte that does not continue a sequence.
int utf8Count(const char* s)
{
    int n = 0;
    for (; *s; ++s)
        if ((uchar(*s) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Byte length of the first count characters.
size_t utf8Prefix(const char* s, int count)
{
    size_t i = 0;
    for (; s[i]; ++i)
        if ((uchar(s[i]) & 0xC0) != 0x80 && count-- == 0)
            break;
    return i;
}

// A dragged or displaced tab moves with only its x marked: the toolkit's
// resize would ask the whole line to lay out again, which puts every tab
// back in its slot in the middle of the drag.
void moveX(Fl_Widget& w, int x)
{
    if (w.x() == x)
        return;
    Fl_Group* p = w.parent();
    const uchar kept = p ? p->layoutFlags : 0;
    w.resize(x, w.y(), w.w(), w.h());
    if (p) {
        p->layoutFlags = uchar(kept | Fl_Widget::LAYOUT_CHILD);
        p->redraw();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The tab set

Tabs::Tabs(Fl_Group* parent, WidgetSize size) : Tabs(false, parent, size) {}

Tabs::Tabs(bool scrollable, Fl_Group* parent, WidgetSize size)
    : Widget<Fl_Group>(nullptr, size), tabLine(nullptr, ws120x20)
{
    // The active page lives in the resizable slot: none yet.
    resizable(nullptr);
    clip_children(1);
    box(FL_NO_BOX);
    if (scrollable) {
        tabsFlags |= ScrollableFlag;
        tabLine.addScrollableButtons();
    }
    add(tabLine);
    if (parent)
        parent->add(*this);
}

Tabs::~Tabs()
{
    remove_timeout(this);
    slider.slideAttach(nullptr);
    // The tab line is a member: out of the children before the group goes,
    // so that only the pages are deleted with it.
    remove(tabLine);
    resizable(nullptr);
}

bool Tabs::isPage(const Fl_Widget* page) const
{
    return page && page != &tabLine && page->parent() == this;
}

int Tabs::tab_count() const
{
    return tabLine.children() - tabLine.firstTabIndex();
}

TabButton* Tabs::tab_button(int t) const
{
    if (t < 0 || t >= tab_count())
        return nullptr;
    return asTabButton(tabLine.child(tabLine.firstTabIndex() + t));
}

Fl_Widget* Tabs::tab_by_index(int t) const
{
    if (t < 0 || t >= tab_count() || t + 1 >= children())
        return nullptr;
    return child(t + 1);
}

int Tabs::tab_index(Fl_Widget* page) const
{
    return isPage(page) ? find(page) - 1 : -1;
}

Fl_Widget* Tabs::active_tab()
{
    if (!activePage() && tab_count() > 0)
        tab_index(0);
    return activePage();
}

int Tabs::tab_index()
{
    Fl_Widget* page = active_tab();
    return page ? find(page) - 1 : -1;
}

void Tabs::tab_index(int t)
{
    const int n = tab_count();
    if (n <= 0)
        return;
    if (t < 0 || t >= n)
        t = 0;
    tabLine.set_active(tab_button(t));
}

void Tabs::activate_tab(Fl_Widget* page)
{
    if (!isPage(page))
        return;
    int t = find(page) - 1;
    if (t >= tab_count())
        t = 0;
    tabLine.set_active(tab_button(t));
}

TabButton* Tabs::add_tab(Fl_Widget* page, const char* caption, Fl_Callback* close)
{
    add(*page);
    auto* b = new TabButton(nullptr, caption, ws0x0);
    b->argument(find(page));
    b->closeButton.callback(close, page);
    tabLine.add(*b);
    tabLine.relayout();
    relayout(LAYOUT_CHILD);
    if (activePage())
        page->clear_visible();
    else
        tabLine.set_active(b);
    return b;
}

TabButton* Tabs::add_tab(Fl_Widget* page, Fl_Callback* close)
{
    return add_tab(page, page->label(), close);
}

void Tabs::forget(Fl_Widget* button, Fl_Widget* page)
{
    if (tabLine.pendingButton == button) {
        tabLine.pendingButton = nullptr;
        tabLine.pendingEvents = 0;
    }
    if (tabLine.previousPage == page)
        tabLine.previousPage = nullptr;
    if (hintButton == button) {
        hintButton = nullptr;
        hintSheet = nullptr;
    }
    resetButtons();
}

void Tabs::takeOut(int t, bool destroy)
{
    if (t < 0 || t >= tab_count())
        return;
    const int i = tab_index();
    if (t >= tab_count())
        return;
    Fl_Widget* page = child(t + 1);
    const int F = tabLine.firstTabIndex();
    Fl_Widget* button = tabLine.child(F + t);
    forget(button, page);
    if (activePage() == page)
        resizable(nullptr);
    remove(*page);
    if (destroy)
        delete page;
    delete button;
    for (int j = F + t; j < tabLine.children(); ++j)
        tabLine.child(j)->argument(tabLine.child(j)->argument() - 1);
    if (t == i) {
        resizable(nullptr);
        if (i < tab_count())
            tab_index(i);
        else if (tab_count() > 0)
            tab_index(i > 0 ? i - 1 : 0);
    }
    tabLine.relayout();
    relayout(LAYOUT_CHILD);
    tabLine.layout();
    redraw();
}

void Tabs::del_tab(int t)
{
    takeOut(t, true);
}

void Tabs::remove_tab(Fl_Widget* page)
{
    if (isPage(page))
        takeOut(find(page) - 1, false);
}

void Tabs::visible_tab(Fl_Widget* page, bool visible)
{
    if (!isPage(page) || find(page) - 1 >= tab_count())
        return;
    TabButton* b = tab_button(find(page) - 1);
    if (visible) {
        b->set_visible();
    } else {
        page->clear_visible();
        b->clear_visible();
    }
    tabLine.relayout();
    tabLine.layout();
    tab_index(0);
}

void Tabs::update_tab_caption(Fl_Widget* page, const char* caption)
{
    if (!isPage(page) || find(page) - 1 >= tab_count())
        return;
    TabButton* b = tab_button(find(page) - 1);
    b->copy_label(caption);
    b->relayout(sizeFlags);
    tabLine.relayout();
    tabLine.layout();
}

void Tabs::setTabHint(int t, const char* text)
{
    if (TabButton* b = tab_button(t))
        b->copy_tooltip(text);
}

void Tabs::set_tabCaptionLimit(int limit)
{
    for (int t = 0; t < tab_count(); ++t)
        if (TabButton* b = tab_button(t))
            b->truncCaptionByLimit(limit);
}

void Tabs::moveTo(Fl_Widget* page)
{
    if (!isPage(page))
        return;
    const int b = std::min(tabLine.firstTabIndex() + find(page) - 1, tabLine.children() - 1);
    tabLine.scrollAnchor = std::max(b, tabLine.isDropDownButtonExists() ? 3 : 2);
    tabLine.relayout();
    tabLine.layout();
    tabLine.redraw();
}

void Tabs::exchange_tabs(Fl_Widget* button, Fl_Widget* target, bool activate)
{
    const int a = button ? int(button->argument()) : -1;
    const int b = target ? int(target->argument()) : -1;
    if (!button || !target || a == b || !isPage(a > 0 && a < children() ? child(a) : nullptr) ||
        !isPage(b > 0 && b < children() ? child(b) : nullptr)) {
        tabLine.relayout();
        relayoutAndRedraw();
        return;
    }
    const int F = tabLine.firstTabIndex();
    const int step = a < b ? 1 : -1;
    for (int p = a; p != b; p += step) {
        const int q = p + step;
        // The toolkit's insert puts a widget moved forward one place early.
        insert(*child(p), q > p ? q + 1 : q);
        Fl_Widget* moved = tabLine.child(F + p - 1);
        Fl_Widget* other = tabLine.child(F + q - 1);
        tabLine.insert(*moved, q > p ? F + q : F + q - 1);
        moved->argument(q);
        other->argument(p);
    }
    tabLine.relayout();
    relayoutAndRedraw();
    if (exchangeCallback)
        exchangeCallback(this, a, b);
    if (activate)
        tabLine.set_active(button);
}

void Tabs::reposition_tab(Fl_Widget* button, int index, bool activate)
{
    ADT_ASSERT(index > 0);
    ADT_ASSERT(children() >= index);
    if (index <= 0 || index > children() || !button)
        return;
    const int k = int(button->argument());
    if (k == index || !isPage(k > 0 && k < children() ? child(k) : nullptr))
        return;
    const int T = tabLine.firstTabIndex();
    insert(*child(k), index);
    tabLine.insert(*button, T + index - 1);
    for (int i = T; i < tabLine.children(); ++i)
        tabLine.child(i)->argument(i - T + 1);
    tabLine.relayout();
    relayoutAndRedraw();
    if (activate)
        tabLine.set_active(button);
}

void Tabs::relayoutAndRedraw()
{
    // A size relayout: the tab line is placed anew only by the size work.
    relayout(LAYOUT_CHILD | LAYOUT_SELF);
    redraw();
}

void Tabs::set_tabsTop()
{
    tabsFlags |= TabsOnTop;
    tabLine.relayout();
    relayoutAndRedraw();
}

void Tabs::clear_tabsTop()
{
    tabsFlags &= uint8_t(~TabsOnTop);
    tabLine.relayout();
    relayoutAndRedraw();
}

void Tabs::set_scrollable_layout()
{
    tabsFlags |= ScrollableFlag;
    tabLine.addScrollableButtons();
    tabLine.relayout();
    relayoutAndRedraw();
}

void Tabs::clear_scrollable_layout()
{
    tabsFlags &= uint8_t(~ScrollableFlag);
    tabLine.delScrollableButtons();
    tabLine.relayout();
    relayoutAndRedraw();
}

void Tabs::set_dropDown()
{
    tabsFlags |= ScrollableFlag;
    tabLine.addScrollableButtons();
    tabsFlags |= DropDownFlag;
    tabLine.addDropDownButtons();
    tabLine.relayout();
    relayoutAndRedraw();
}

void Tabs::clear_dropDown()
{
    tabsFlags &= uint8_t(~DropDownFlag);
    tabLine.delDropDownButtons();
    tabLine.relayout();
    relayoutAndRedraw();
}

void Tabs::slidable(bool on)
{
    slider.slideAttach(on ? this : nullptr);
}

void Tabs::set_border_color(unsigned colour)
{
    Fl::set_box_color(fl_color_average(FL_BLACK, colour, 0.3f));
}

int Tabs::tab_rect(int& x, int& y, int& w, int& h)
{
    client_rect(x, y, w, h);
    const int a = tabLine.h();
    if (is_tabsTop())
        y += a;
    h -= a;
    return a;
}

void Tabs::resetButtons()
{
    for (int i = 0; i < tabLine.children(); ++i)
        if (TabButton* b = asTabButton(tabLine.child(i))) {
            b->dragging = 0;
            b->leftPressed = 0;
            b->activateOnRelease = 0;
            b->displaced = nullptr;
        }
}

void Tabs::layout()
{
    const uchar flags = layoutFlags;
    if (!flags)
        return;
    Fl_Widget::layout();
    Fl_Widget* page = activePage();
    if (flags & (LAYOUT_W | LAYOUT_H | LAYOUT_SELF)) {
        int cx, cy, cw, ch;
        client_rect(cx, cy, cw, ch);
        tabLine.resize(tabLine.x(), tabLine.y(), cw, tabLine.h());
        tabLine.relayout();
        tabLine.layout();
        const int a = tabLine.h();
        if (is_tabsTop())
            tabLine.resize(cx, cy, cw, a);
        else
            tabLine.resize(cx, cy + ch - a, cw, a);
        if (page)
            page->resize(cx, is_tabsTop() ? cy + a : cy, cw, ch - a);
    }
    if (tabLine.layoutFlags)
        tabLine.layout();
    if (page && page->layoutFlags)
        page->layout();
    Fl_Widget::layout();
    redraw();
}

void Tabs::tabsDraw()
{
    draw_children();
}

void Tabs::draw()
{
    if (slider.slideDrawable()) {
        if (!activePage())
            active_tab();
        Fl_Widget* page = activePage();
        const bool shown = page && page->visible();
        if (shown)
            page->clear_visible();
        draw_children();
        if (shown)
            page->set_visible();
        int x, y, w, h;
        slideRect(x, y, w, h);
        fl_push_clip(x, y, w, h);
        slider.slideDraw();
        fl_pop_clip();
        return;
    }
    fl_push_clip(x(), y(), w(), h());
    draw_children();
    fl_pop_clip();
}

int Tabs::handle(int event)
{
    const int slid = tabSetSlideEvent(*this, slider, event, [this] { resetButtons(); });
    if (slid >= 0)
        return slid;
    switch (event) {
    case FL_KEYBOARD:
    case FL_SHORTCUT:
        if (Fl::event_key() == FL_Tab && Fl::focus() && contains(Fl::focus())) {
            const int n = tab_count();
            if (is_modifier_key(false, false, true)) {
                const int t = tab_index();
                tab_index(t + 1 < n ? t + 1 : 0);
                return 1;
            }
            if (is_modifier_key(false, true, true)) {
                const int t = tab_index();
                tab_index(t > 0 ? t - 1 : n - 1);
                return 1;
            }
        }
        return Fl_Group::handle(event);
    case FL_SHOW:
        add_timeout(this, min_time_out);
        return Fl_Group::handle(event);
    case widgetTimeoutEvent: {
        remove_timeout(this);
        Fl_Widget* page = activePage();
        if ((page && page->visible()) || children() < 2)
            return 1;
        const int t = tab_index();
        tab_index(t >= 0 && t < tab_count() ? t : 0);
        return 1;
    }
    default:
        return Fl_Group::handle(event);
    }
}

Fl_Widget* Tabs::slideCurrent()
{
    return active_tab();
}

void Tabs::slideCurrent(Fl_Widget* page)
{
    if (isPage(page)) {
        activate_tab(page);
        page->relayout();
    } else {
        tab_index(0);
    }
}

Fl_Widget* Tabs::slidePrev()
{
    Fl_Widget* page = active_tab();
    if (!page)
        return nullptr;
    const int F = tabLine.firstTabIndex();
    for (int i = F + find(page) - 2; i >= F; --i) {
        Fl_Widget* b = tabLine.child(i);
        if (b->visible() && b->argument() > 0 && b->argument() < children())
            return child(int(b->argument()));
    }
    return nullptr;
}

Fl_Widget* Tabs::slideNext()
{
    Fl_Widget* page = active_tab();
    if (!page)
        return nullptr;
    const int F = tabLine.firstTabIndex();
    for (int i = F + find(page); i < tabLine.children(); ++i) {
        Fl_Widget* b = tabLine.child(i);
        if (b->visible() && b->argument() > 0 && b->argument() < children())
            return child(int(b->argument()));
    }
    return nullptr;
}

void Tabs::slideRect(int& x, int& y, int& w, int& h)
{
    tab_rect(x, y, w, h);
}

void Tabs::slideDrawSlide(Fl_Widget& page)
{
    draw_child(page);
}

int Tabs::delegateSlideHandle(int event)
{
    if (tabsFlags & InDelegate)
        return 1;
    tabsFlags |= InDelegate;
    struct Clear {
        uint8_t& f;
        ~Clear() { f &= uint8_t(~InDelegate); }
    } clear{tabsFlags};
    return slider.slides ? slider.slideHandle(event) : 0;
}

// ---------------------------------------------------------------------------
// The page panel

TabSheet::TabSheet() : Panel(nullptr, ws320x240)
{
    _hStep = 20;
    _vStep = 20;
}

void TabSheet::draw()
{
    auto* t = dynamic_cast<Tabs*>(parent());
    if (!t || t->tabLine.h() >= t->h() || w() == 0 || h() == 0)
        return;
    if (damage() & ~FL_DAMAGE_CHILD) {
        unsigned state = 0;
        if (t->is_tabsTop())
            state |= PagesStyle::PanelStartAtEnd;
        if (!t->isLeftBorder())
            state |= PagesStyle::NoLeft;
        if (!t->isRightBorder())
            state |= PagesStyle::NoRight;
        if (!t->isTopBorder())
            state |= PagesStyle::NoTop;
        if (!t->isBottomBorder())
            state |= PagesStyle::NoBottom;
        t->pagesStyle().drawPagePanel(SDL_Rect{x(), y(), w(), h()}, state);
    }
    fl_push_clip(x() + 1, y() + 1, w() - 2, h() - 2);
    draw_children();
    if (globalDrawLayoutLines && getLayout())
        getLayout()->draw(this);
    scroll_draw(*this, x() + w(), y() + h());
    fl_pop_clip();
}

// ---------------------------------------------------------------------------
// The tab line

TabLine::TabLine(Fl_Group* parent, WidgetSize size) : Group(nullptr, size)
{
    margins(0);
    if (parent) {
        parent->add(*this);
        if (dynamic_cast<Tabs*>(parent))
            applyHeaderSettings();
    }
}

TabLine::~TabLine()
{
    steps().forget();
    menuItems.clear();
}

Tabs* TabLine::tabs() const
{
    return dynamic_cast<Tabs*>(parent());
}

void TabLine::applyHeaderSettings()
{
    const Tabs* t = tabs();
    const PagesStyle& s = t ? t->pagesStyle() : PagesStyle::defaultPagesStyleRef();
    topMargin = s.topMarginHeader;
    bottomLineWidth = s.headerBottomLineWidth;
}

int TabLine::firstTabIndex() const
{
    return (isScrollableButtonsExists() ? 2 : 0) + (dropDownButton ? 1 : 0);
}

Fl_Widget* TabLine::active_button() const
{
    const Tabs* t = tabs();
    if (!t || t->children() < 2 || !t->activePage())
        return nullptr;
    const int i = t->find(t->activePage()) - 1 + firstTabIndex();
    return i >= 0 && i < children() ? child(i) : nullptr;
}

int TabLine::line_index(const Fl_Widget* w) const
{
    for (size_t r = 0; r < lines.size(); ++r)
        if (std::find(lines[r].begin(), lines[r].end(), w) != lines[r].end())
            return int(r);
    return 0;
}

bool TabLine::hasAnyVisibleButton() const
{
    for (int i = 0; i < children(); ++i)
        if (child(i)->visible())
            return true;
    return false;
}

int TabLine::calc_lines_height()
{
    relayout();
    layout();
    int h = 0;
    for (const std::vector<Fl_Widget*>& line : lines)
        if (!line.empty())
            h += line.front()->h();
    return h + Fl::box_dh(FL_DOWN_BOX);
}

void TabLine::addScrollableButtons()
{
    if (!backButton) {
        backButton = new NaviButton(nullptr);
        backButton->direction = 0;
        insert(*backButton, 0);
    }
    if (!forwardButton) {
        forwardButton = new NaviButton(nullptr);
        forwardButton->direction = 1;
        insert(*forwardButton, 0);
    }
}

void TabLine::delScrollableButtons()
{
    delete forwardButton;
    forwardButton = nullptr;
    delete backButton;
    backButton = nullptr;
}

void TabLine::addDropDownButtons()
{
    if (!dropDownButton) {
        dropDownButton = new NaviButton(nullptr);
        dropDownButton->direction = 2;
        insert(*dropDownButton, 0);
    }
}

void TabLine::delDropDownButtons()
{
    delete dropDownButton;
    dropDownButton = nullptr;
}

void TabLine::refresh()
{
    relayout();
    layout();
    redraw();
}

void TabLine::moveLeft()
{
    if (scrollAnchor >= firstTabIndex())
        --scrollAnchor;
    refresh();
}

void TabLine::moveRight()
{
    const int F = firstTabIndex();
    for (;;) {
        scrollAnchor = std::max(scrollAnchor, F);
        const int n = children();
        if (scrollAnchor >= n)
            break;
        Fl_Widget* b = active_button();
        const int bx = b ? b->x() : 0;
        bool grew = false;
        TabButton* at = asTabButton(child(scrollAnchor));
        if (scrollAnchor < n - 1 && !(at && at->nextHidden)) {
            ++scrollAnchor;
            grew = true;
        }
        relayout();
        layout();
        if (!(scrollAnchor < n - 1 && grew && b && b->x() == bx))
            break;
    }
    redraw();
}

bool TabLine::fill_menuItems()
{
    const int F = firstTabIndex();
    bool any = false;
    for (int i = F; i < children() && !any; ++i)
        any = asTabButton(child(i)) != nullptr;
    if (!any)
        return false;
    menuItems.clear();
    Fl_Widget* active = active_button();
    for (int i = F; i < children(); ++i) {
        TabButton* b = asTabButton(child(i));
        if (!b)
            continue;
        MenuItem m{};
        m.id = i;
        m.caption = b->fullCaption.c_str() ? b->fullCaption.c_str() : "";
        m.flags = b == active ? MENU_BLUE : 0;
        m.image = b->imageId;
        m.callback = &TabLine::menuHandler;
        m.receiver = this;
        menuItems.pushBack(m);
    }
    menuItems.pushBack(MenuItem{});
    return true;
}

void TabLine::menuHandler(core::Signal& s)
{
    auto* line = dynamic_cast<TabLine*>(s.receiver);
    auto* item = static_cast<MenuItem*>(s.data);
    if (!line || !item || !line->tabs())
        return;
    const int index = item->id;
    if (index < line->firstTabIndex() || index >= line->children())
        return;
    TabButton* b = asTabButton(line->child(index));
    if (!b)
        return;
    line->set_active(b);
    line->scrollAnchor = index;
    line->refresh();
}

// Activation ------------------------------------------------------------------

void TabLine::set_active(Fl_Widget* button)
{
    pendingEvents = 0;
    if (!button || !parent() || parent()->children() <= 1)
        return;
    Tabs* t = tabs();
    const int i = line_index(button);
    TabButton* tb = asTabButton(button);
    const bool offView = tb && (tb->clipped || tb->nextHidden);
    if (tb && tb->clipped)
        scrollAnchor = find(button);
    if (offView)
        relayout();
    previousPage = t ? t->activePage() : nullptr;
    const int k = int(button->argument());
    if (previousPage && previousPage->visible() && t->find(previousPage) == k)
        return;
    if (offView) {
        if (i != 0)
            relayout();
        scrollAnchor = anchorShowing(find(button), scrollAnchor, lastShown);
    }
    scrollAnchor = std::min(scrollAnchor, children() - 1);
    if (t)
        t->pendingIndex = k - 1;
    pendingButton = button;
    callback(&TabLine::changing, this);
    do_callback(this, static_cast<void*>(this));
}

void TabLine::changing(Fl_Widget* line, void*)
{
    static_cast<TabLine*>(line)->doChanging();
}

void TabLine::change(Fl_Widget* line, void*)
{
    static_cast<TabLine*>(line)->doChange();
}

void TabLine::doChanging()
{
    Tabs* t = tabs();
    if (!t)
        return;
    pendingEvents &= ~ChangingPending;
    if (steps().held(ChangingPending, t->doBeforePageChange() == 1))
        return;
    // A page or button taken out while the hook held the change.
    if (!pendingButton)
        return;
    const int k = int(pendingButton->argument());
    if (k <= 0 || k >= t->children())
        return;
    if (previousPage)
        previousPage->hide();
    Fl_Widget* page = t->child(k);
    t->resizable(page);
    const bool wasShown = page->visible();
    page->show();
    page->relayout();
    // show() sends the show event only to a page that was hidden.
    if (wasShown || !page->visible_r())
        page->handle(FL_SHOW);
    page->redraw();
    Fl_Widget* f = Fl::focus();
    TabButton* tb = asTabButton(pendingButton);
    if ((f && (f == this || f == t || f->parent() == this)) || (tb && tb->leftPressed))
        pendingButton->take_focus();
    t->relayout(LAYOUT_SELF);
    relayout();
    t->redraw();
    redraw();
    pendingButton->redraw();
    callback(&TabLine::change, this);
    do_callback(this, static_cast<void*>(this));
}

void TabLine::doChange()
{
    pendingEvents &= ~ChangePending;
    Tabs* t = tabs();
    if (!t)
        return;
    if (steps().held(ChangePending, t->doAfterPageChange() == 1))
        return;
    t->clearEventState();
    t->changeSignal.call(t);
}

void TabLine::showHint(Fl_Widget* line, void* button)
{
    auto* self = static_cast<TabLine*>(line);
    Tabs* t = self->tabs();
    auto* b = static_cast<Fl_Widget*>(button);
    if (!t || !b)
        return;
    t->hintButton = b;
    const long k = b->argument();
    if (k < 0 || k >= t->children())
        return;
    t->hintSheet = dynamic_cast<TabSheet*>(t->child(int(k)));
    self->doShowHint();
}

void TabLine::doShowHint()
{
    pendingEvents &= ~HintPending;
    Tabs* t = tabs();
    if (!t)
        return;
    if (steps().held(HintPending, t->doBeforeShowHint() == 1))
        return;
    t->clearEventState();
}

// Layouts ---------------------------------------------------------------------

void TabLine::readSlots(std::vector<TabSlot>& slots) const
{
    slots.resize(size_t(children()));
    const Fl_Widget* active = active_button();
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        TabSlot& s = slots[size_t(i)];
        readSlotGeometry(*c, s);
        s.active = c == active;
        if (TabButton* b = asTabButton(c)) {
            s.fixed = b->fixed;
            s.clipped = b->clipped;
            s.nextHidden = b->nextHidden;
        } else {
            s.tab = false;
        }
    }
}

void TabLine::writeSlots(const std::vector<TabSlot>& slots)
{
    for (int i = 0; i < children() && i < int(slots.size()); ++i) {
        Fl_Widget* c = child(i);
        const TabSlot& s = slots[size_t(i)];
        writeSlotGeometry(*c, s);
        if (TabButton* b = asTabButton(c)) {
            b->clipped = s.clipped;
            b->nextHidden = s.nextHidden;
        }
    }
}

void TabLine::layout()
{
    Tabs* t = tabs();
    if (!t) {
        Fl_Group::layout();
        return;
    }
    tabsTop = t->is_tabsTop();
    if (t->slidable())
        slide_layout();
    else if (t->is_scrollable())
        scrollable_layout();
    else
        multiline_layout();
    int c = h();
    for (int i = 1; i < children(); ++i)
        if (TabButton* b = asTabButton(child(i)))
            c = std::min(c, b->h());
    if (c / 2 < bottomLineWidth)
        bottomLineWidth = c / 2;
}

bool TabLine::beginLayout(uchar& flags)
{
    flags = layoutFlags;
    if (!flags)
        return false;
    Fl_Group::layout();
    if (!hasAnyVisibleButton()) {
        resize(x(), y(), w(), 0);
        layoutFlags = 0;
        return false;
    }
    if (children() == 0)
        return false;
    if (flags & sizeFlags) {
        resize(x(), y(), w(), WidgetDeafultSizes::_h[ws120x20]);
        layoutFlags = 0;
        lines.assign(1, {});
        for (int i = 0; i < children(); ++i) {
            child(i)->layoutFlags |= LAYOUT_W | LAYOUT_H;
            child(i)->layout();
        }
    }
    return true;
}

void TabLine::applyTopMargin(int H)
{
    const int m = tabs()->pagesStyle().topMarginHeader;
    const int D = client_dh();
    const int T = tabs()->h();
    int margin = m < T - D - H - 1 ? m : T - D - H - 2;
    margin = std::max(0, margin);
    topMargin = margin;
    resize(x(), y(), w(), margin + D + H);
    layoutFlags = 0;
}

void TabLine::endLayout(uchar flags)
{
    const bool multi = !tabs()->slidable() && !tabs()->is_scrollable();
    for (int i = multi ? 0 : firstTabIndex(); i < children(); ++i)
        if (TabButton* b = asTabButton(child(i)))
            b->truncCaptionAfterResing();
    if (flags & moveFlags)
        for (int i = 0; i < children(); ++i)
            if (child(i)->visible()) {
                child(i)->layoutFlags |= moveFlags;
                child(i)->layout();
            }
}

void TabLine::setLines(const TabLines& rows)
{
    lines.assign(rows.size(), {});
    for (size_t r = 0; r < rows.size(); ++r)
        for (int i : rows[r])
            lines[r].push_back(child(i));
}

ScrollLineInput TabLine::lineInput(int cx, int cy, int cw) const
{
    ScrollLineInput in;
    in.cx = cx;
    in.cy = cy;
    in.cw = cw;
    in.yoff = tabsTop ? topMargin : 0;
    in.first = firstTabIndex();
    in.anchor = scrollAnchor;
    in.backIndex = backButton ? find(backButton) : -1;
    in.forwardIndex = forwardButton ? find(forwardButton) : -1;
    in.dropDownIndex = dropDownButton ? find(dropDownButton) : -1;
    in.naviTop = y() + client_dh() + in.yoff;
    in.naviBottom = in.naviTop;
    in.tabsTop = tabsTop != 0;
    return in;
}

void TabLine::multiline_layout()
{
    uchar flags;
    if (!beginLayout(flags))
        return;
    if (flags & sizeFlags) {
        int cx, cy, cw, ch;
        client_rect(cx, cy, cw, ch);
        std::vector<TabSlot> slots;
        readSlots(slots);
        TabLines rows;
        const int h = multiLineArrange(slots, cw, tabs()->fixedLineOrder != 0, tabsLineRules(), rows);
        applyTopMargin(h * int(rows.size()));
        client_rect(cx, cy, cw, ch);
        multiLinePlace(slots, rows, h, cx, cy, ch, tabsTop != 0);
        writeSlots(slots);
        setLines(rows);
    }
    endLayout(flags);
}

void TabLine::scrollable_layout()
{
    oneLineLayout(false);
}

void TabLine::slide_layout()
{
    oneLineLayout(true);
}

void TabLine::oneLineLayout(bool slide)
{
    uchar flags;
    if (!beginLayout(flags))
        return;
    if (flags & sizeFlags) {
        std::vector<TabSlot> slots;
        readSlots(slots);
        const int lineHeight = tabLineHeight(slots);
        applyTopMargin(lineHeight);
        int cx, cy, cw, ch;
        client_rect(cx, cy, cw, ch);
        ScrollLineInput in = lineInput(cx, cy, cw);
        in.lineHeight = lineHeight;
        const ScrollLineResult r = slide ? slideArrange(slots, in) : scrollableArrange(slots, in, tabsLineRules());
        writeSlots(slots);
        scrollAnchor = r.anchor;
        lastShown = r.lastShown;
        lines.assign(1, {});
        for (int i = 0; i < children(); ++i)
            lines[0].push_back(child(i));
    }
    endLayout(flags);
}

// Drawing ---------------------------------------------------------------------

void TabLine::drawTabLineBackground(const Tabs& t, const PagesStyle& s) const
{
    const int m = s.topMarginHeader;
    const int top = tabsTop ? y() + m : y();
    fl_color(s.disabledHeaderColor);
    if (t.slidable() || t.tabStyle != 0) {
        fl_rectf(x(), top, w(), h() - m);
        return;
    }
    if (!t.is_scrollable()) {
        const int r = s.borderRadius;
        fl_rectf(x(), tabsTop ? y() + m + r : y(), w() - 1, h() - m - r);
        return;
    }
    if (lines.size() == 1 && lastShown >= 0 && lastShown < int(lines[0].size())) {
        if (TabButton* b = asTabButton(lines[0][size_t(lastShown)])) {
            const int b0 = (b->visible() ? b->x() : x()) + b->w() - s.borderRadius;
            fl_rectf(b0, top, x() + w() - b0, h() - m);
            return;
        }
    }
    fl_rectf(x(), top, w(), h() - m);
}

void TabLine::drawHeaderBottomLine(const Tabs& t, const PagesStyle& s)
{
    Fl_Widget* active = active_button();
    TabButton* B = asTabButton(active);
    if (h() >= t.h() || !B || !(bottomLineWidth || slideLook))
        return;
    const int bw = bottomLineWidth;
    if (flatLook)
        fl_color(217, 217, 217);
    else
        Fl::set_box_color(isSet(s.activePageEdgeColor) ? s.activePageEdgeColor
                                                       : fl_color_average(FL_BLACK, FL_BACKGROUND_COLOR, 0.3f));
    const unsigned E = isSet(s.headerBottomLineColor) ? s.headerBottomLineColor : unsigned(fl_color());
    HeaderLineInput in;
    in.x = x();
    in.w = w();
    in.y0 = tabsTop ? y() + h() - bw : y();
    in.width = bw;
    in.noSegments = (s.flags & PagesStyle::NoOpenTabLine) != 0;
    in.slide = slideLook != 0;
    in.activeShown = B->visible() != 0;
    in.activeFlat = (B->lookFlags & TabButton::FlatLook) != 0;
    in.active = TabRect{B->x(), B->y(), B->w(), B->h()};
    if (in.slide) {
        t.slider.slideInfo(in.toPrev, in.toNext);
        const int j = find(B);
        if (scrollAnchor < j && j > 0) {
            Fl_Widget* c = child(j - 1);
            in.hasPrev = true;
            in.prev = TabRect{c->x(), c->y(), c->w(), c->h()};
        }
        if (lastShown > j && j + 1 < children()) {
            Fl_Widget* c = child(j + 1);
            in.hasNext = true;
            in.next = TabRect{c->x(), c->y(), c->w(), c->h()};
        }
    }
    const HeaderLineShape shape = headerLineShape(in);
    for (int i = 0; i < shape.count; ++i) {
        const TabRect& r = shape.segments[i];
        draw_selection_bg(E, r.x, r.y, r.w, r.h);
    }
    if (shape.indicator) {
        if (s.lineColor == PagesStyle::defaultTabsStyleRef().lineColor)
            fl_color(193, 220, 252);
        else
            fl_color(s.lineColor);
        const TabRect& r = shape.indicatorRect;
        fl_rectf(r.x, r.y, r.w, r.h);
    }
}

void TabLine::draw()
{
    const bool full = damage() & ~FL_DAMAGE_CHILD;
    if (full)
        draw_label();
    Tabs* t = tabs();
    if (!t || !hasAnyVisibleButton())
        return;
    const PagesStyle& s = t->pagesStyle();
    if (isSet(s.disabledHeaderColor))
        drawTabLineBackground(*t, s);
    if (isSet(s.topMarginHeaderColor)) {
        fl_color(s.topMarginHeaderColor);
        fl_rectf(x(), tabsTop ? y() : y() + h() - topMargin, w(), topMargin);
    }
    if (!active_button())
        return;
    for (size_t r = lines.size(); r-- > 0;)
        for (size_t i = lines[r].size(); i-- > 0;) {
            Fl_Widget* c = lines[r][i];
            if (full) {
                draw_child(*c);
                draw_outside_label(*c);
            } else {
                update_child(*c);
            }
        }
    fl_color(153, 153, 153);
    Fl::set_box_color(rgb(153, 153, 153));
    fl_line_style(0);
    drawHeaderBottomLine(*t, s);
}

// ---------------------------------------------------------------------------
// Navigation buttons

NaviButton::NaviButton(Fl_Group* parent) : Button("", 0)
{
    resize(0, 0, tabNaviButtonSize, tabNaviButtonSize);
    if (parent)
        parent->add(*this);
}

int NaviButton::handle(int event)
{
    auto* line = dynamic_cast<TabLine*>(parent());
    if (event == FL_PUSH && Fl::event_key() == FL_Button + FL_LEFT_MOUSE && line) {
        switch (direction) {
        case 1:
            line->moveRight();
            break;
        case 0:
            line->moveLeft();
            break;
        case 2:
            if (line->fill_menuItems()) {
                const core::Rect r{x(), y(), x() + w(), y() + h()};
                line->menu.popupAt(r, line->menuItems.data(), core::PopupAlignRight);
            }
            break;
        default:
            break;
        }
        return 1;
    }
    if (event == FL_FOCUS)
        return 0;
    return Button::handle(event);
}

void NaviButton::draw()
{
    drawTabNaviButton(*this, hover, direction == 0 ? 1 : direction == 1 ? 2 : 4);
}

// ---------------------------------------------------------------------------
// Tab buttons

TabButton::TabButton(Fl_Group* parent, const char* text, WidgetSize size)
    : TextWidget<Fl_Group>(nullptr, size), closeButton(BarButton::Close, BarButton::Round),
      fullCaption(text ? text : ""), caption(text ? text : "")
{
    copy_label(text ? text : "");
    closeButton.callback(static_cast<Fl_Callback*>(nullptr));
    closeButton.clear_visible();
    add(closeButton);
    box(FL_FLAT_BOX);
    inset_x = 0;
    inset_y = 3;
    if (parent)
        parent->add(*this);
    set_display_caption();
}

TabButton::~TabButton()
{
    remove_timeout(this);
}

TabLine* TabButton::tabLine() const
{
    return dynamic_cast<TabLine*>(parent());
}

Tabs* TabButton::tabs() const
{
    return parent() ? dynamic_cast<Tabs*>(parent()->parent()) : nullptr;
}

const PagesStyle& TabButton::pagesStyle() const
{
    const Tabs* t = tabs();
    return t ? t->pagesStyle() : PagesStyle::defaultPagesStyleRef();
}

void TabButton::selectFont(const PagesStyle& s, bool bold) const
{
    if (bold)
        set_font(s.font, uchar(s.fontSize), uchar(1));
    else
        fl_font(s.font, s.fontSize);
}

bool TabButton::is_active() const
{
    const Tabs* t = tabs();
    return t && t->children() > 1 && t->activePage() && t->find(t->activePage()) == pageIndex();
}

void TabButton::set_active()
{
    if (TabLine* l = tabLine())
        l->set_active(this);
    redraw();
}

void TabButton::set_flat_button()
{
    lookFlags |= FlatLook;
    if (TabLine* l = tabLine()) {
        l->flatLook = 1;
        displayTabLineBox(l, false, false);
    }
    redraw();
}

void TabButton::clear_flat_button()
{
    lookFlags &= ~uint32_t(FlatLook);
    if (TabLine* l = tabLine()) {
        l->flatLook = 0;
        displayTabLineBox(l, true, false);
    }
    redraw();
}

void TabButton::set_slide_button()
{
    lookFlags |= SlideLook;
    if (TabLine* l = tabLine()) {
        displayTabLineBox(l, true, false);
        l->flatLook = 0;
        l->slideLook = 1;
    }
    redraw();
}

void TabButton::set_display_caption()
{
    const Tabs* t = tabs();
    if (!t)
        return;
    if (t->pagesStyle().flags & PagesStyle::AllCaps)
        displayCaption = core::utf8Upper(adt::StringView(caption.c_str() ? caption.c_str() : ""));
    else
        displayCaption = caption;
}

void TabButton::layout()
{
    if (!tabs())
        return;
    if (layoutFlags & (LAYOUT_W | LAYOUT_H)) {
        const PagesStyle& s = pagesStyle();
        selectFont(s, (s.flags & PagesStyle::BoldActive) != 0);
        adt::LongString text(label() ? label() : "");
        if (s.flags & PagesStyle::AllCaps)
            text = core::utf8Upper(adt::StringView(text.c_str() ? text.c_str() : ""));
        TabButtonMetrics m;
        m.textWidth = int(fl_width(text.c_str() ? text.c_str() : ""));
        m.fontHeight = fl_height();
        m.icon = imageId != 0;
        m.extra = additional_width();
        m.horzFrame = client_dw();
        m.vertFrame = client_dh();
        m.paddingLeft = s.paddingLeft;
        m.paddingRight = s.paddingRight;
        m.paddingTop = s.paddingTop;
        m.paddingBottom = s.paddingBottom;
        m.currentHeight = h();
        int width = 0, height = 0;
        tabButtonSize(m, tabsLineRules(), width, height);
        if (closeButton.callback()) {
            closeButton.resize(x() + width + 4, y() + 4, height - 8, height - 8);
            if (!closeButton.visible())
                closeButton.set_visible();
            width += height;
        } else if (closeButton.visible()) {
            closeButton.clear_visible();
        }
        resize(x(), y(), width, height);
    }
    Fl_Group::layout();
}

void TabButton::truncCaptionAfterResing()
{
    const PagesStyle& s = pagesStyle();
    selectFont(s, (s.flags & PagesStyle::BoldActive) != 0);
    const int room = w() - client_dw() - h() - (imageId ? 16 : 0);
    adt::LongString source(label() ? label() : "");
    truncateStringByWidth(source, caption, room);
    set_display_caption();
}

void TabButton::truncCaptionByLimit(int limit)
{
    if (limit < 4) {
        copy_label("...");
        copy_tooltip(fullCaption.c_str() ? fullCaption.c_str() : "");
        set_display_caption();
        return;
    }
    const char* c = caption.c_str() ? caption.c_str() : "";
    if (utf8Count(c) <= limit)
        return;
    adt::LongString cut;
    cut.Assign(c, int(utf8Prefix(c, limit - 3)));
    cut.Add("...");
    copy_label(cut.c_str());
    copy_tooltip(fullCaption.c_str() ? fullCaption.c_str() : "");
    set_display_caption();
}

bool TabButton::check_layout()
{
    remove_timeout(this);
    if (Fl_Window::current())
        return true;
    add_timeout(this, min_time_out);
    return false;
}

void TabButton::onEnterHandler()
{
    if (TabLine* l = tabLine()) {
        l->user_data(this);
        l->callback(&TabLine::showHint, this);
        l->do_callback(l, static_cast<void*>(this));
    }
}

void TabButton::position_ex(int nx, bool displace)
{
    moveX(*this, nx);
    if (displace)
        displace_tab(nx);
}

void TabButton::set_drag()
{
    dragging = 1;
    const int nx = Fl::event_x() - grabOffset;
    moveX(*this, nx);
    displace_tab(nx);
}

void TabButton::displace_tab(int nx)
{
    TabLine* l = tabLine();
    if (!l || l->children() < 2)
        return;
    std::vector<TabSlot> slots;
    l->readSlots(slots);
    const int self = l->find(this);
    slots[size_t(self)].x = nx;
    const int c = displacedTab(slots, self, nx, homeX, tabsLineRules());
    if (c < 0)
        return;
    TabButton* n = asTabButton(l->child(c));
    moveX(*n, slots[size_t(c)].x);
    displaced = n;
}

void TabButton::exchange_tab()
{
    if (Tabs* t = tabs())
        t->exchange_tabs(this, displaced, true);
    displaced = nullptr;
}

void TabButton::setHovered(bool on)
{
    const bool was = lookFlags & Hovered;
    if (on == was)
        return;
    if (on)
        lookFlags |= Hovered;
    else
        lookFlags &= ~uint32_t(Hovered);
    redraw();
}

void TabButton::pressedForActivation()
{
    grabOffset = Fl::event_x() - x();
    homeX = x();
    displaced = nullptr;
}

int TabButton::handle(int event)
{
    switch (event) {
    case FL_PUSH: {
        if (!Fl::event_button1())
            return Fl_Group::handle(event);
        pressedForActivation();
        leftPressed = Fl::event_button() == FL_LEFT_MOUSE;
        const int r = Fl_Group::handle(event);
        if (leftPressed && mouse::fingerEevent) {
            activateOnRelease = 1;
            return r ? r : 1 - fixed;
        }
        activateOnRelease = 0;
        if (is_active())
            return r ? r : 1 - fixed;
        set_active();
        return r ? r : 1;
    }
    case FL_RELEASE: {
        if (activateOnRelease && leftPressed && !is_active())
            set_active();
        dragging = 0;
        grabOffset = 0;
        homeX = 0;
        leftPressed = 0;
        activateOnRelease = 0;
        if (Tabs* t = tabs())
            t->exchange_tabs(this, displaced, true);
        displaced = nullptr;
        return Fl_Group::handle(event);
    }
    case FL_DRAG:
        if (!fixed)
            set_drag();
        return Fl_Group::handle(event);
    case FL_ENTER:
        if (active_r() && window())
            window()->cursor(FL_CURSOR_DEFAULT);
        setHovered(true);
        onEnterHandler();
        Fl_Group::handle(event);
        return 1;
    case FL_MOVE:
        setHovered(true);
        Fl_Group::handle(event);
        return 1;
    case FL_LEAVE:
        setHovered(false);
        Fl_Group::handle(event);
        return 1;
    case FL_FOCUS: {
        if (!focusable || is_ctrl_key() || is_alt_key() || is_meta_key())
            return Fl_Group::handle(event);
        const int key = Fl::event_key();
        if ((key == keyLeft || key == keyRight) && !is_active()) {
            pressedForActivation();
            set_active();
        }
        if (key == FL_Tab)
            return is_active() ? 1 : 0;
        return 1;
    }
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

void TabButton::drawActiveDefaultTabButton(const SDL_Rect& r, const Tabs& t) const
{
    pagesStyle().drawPagesTabButton(r, tabButtonState(true, t.is_tabsTop(), false, true), Colors::clNone);
}

void TabButton::drawDisabledDefaultTabButton(const SDL_Rect& r, const TabLine& line, const Tabs& t) const
{
    pagesStyle().drawPagesTabButton(
        r, tabButtonState(false, t.is_tabsTop(), (lookFlags & Hovered) != 0, line.line_index(this) == 0),
        Colors::clNone);
}

void TabButton::draw()
{
    TabLine* l = tabLine();
    Tabs* t = tabs();
    if (!l || !t)
        return;
    const PagesStyle& s = pagesStyle();
    const int v = std::min(h(), t->h()) + 1;
    int g = l->w();
    if (l->isScrollableButtonsExists() && t->tab_count() > 1)
        for (const NaviButton* nb : {l->backButton, l->forwardButton})
            if (nb->visible())
                g -= tabNaviButtonSize;
    if (l->dropDownButton && l->dropDownButton->visible())
        g -= tabNaviButtonSize;
    if (x() < l->x() || x() >= l->x() + g)
        return;
    const bool active = is_active();
    const bool flat = lookFlags & FlatLook;
    if (lookFlags & SlideLook) {
        if (!active && (lookFlags & Hovered)) {
            const int yy = (lookFlags & BottomMark) && !(lookFlags & TopMark) ? y() - 1 : y();
            drawSlideHoverTab(x(), yy, w(), v, s, tabsLineRules());
        }
    } else if (flat) {
        bool framed = true;
        if (leftPressed) {
            fl_color(rgb(193, 220, 252));
            fl_rectf(x() + 1, y(), w() - 2, v - 2);
        } else if (lookFlags & Hovered) {
            draw_hover_bg(x() + 1, y(), w() - 2, v - 2);
        } else if (active) {
            fl_color(fl_color_average(FL_BACKGROUND_COLOR, rgb(193, 220, 252), 0.75f));
            fl_rectf(x() + 1, y(), w() - 2, v - 2);
        } else {
            framed = false;
        }
        if (framed) {
            if (Fl::focus() == this && focusable)
                fl_color(fl_color_average(FL_SELECTION_COLOR, FL_BLACK, 0.8f));
            else
                fl_color(rgb(127, 157, 185));
            draw_frame_rect(x(), y() - 1, w(), v);
        }
    } else {
        SDL_Rect r{x(), y(), w(), v};
        if (l->lines.size() == 1) {
            r.w -= 1;
            r.h -= 1;
        }
        if (active)
            drawActiveDefaultTabButton(r, *t);
        else
            drawDisabledDefaultTabButton(r, *l, *t);
    }
    int xoff = captionFrame;
    if (imageId) {
        globalImageList.draw(imageId, ImageSize(0), x() + 8, y() + (v - 16) / 2 - (flat ? 1 : 0), false, nullptr);
        xoff = 30;
    }
    const int padLeft = std::max(0, s.paddingLeft);
    const int padRight = std::max(0, s.paddingRight);
    const int padTop = std::max(0, s.paddingTop);
    const int padBottom = std::max(0, s.paddingBottom);
    xoff += padLeft;
    const int reserve = captionFrame + (closeButton.callback() ? h() : 0);
    fl_color(active ? s.activePageTextColor() : s.fontColor);
    selectFont(s, active && (s.flags & PagesStyle::BoldActive));
    fl_draw(displayCaption.c_str() ? displayCaption.c_str() : "", x() + xoff, y() + padTop - (flat ? 1 : 0),
            w() - xoff - reserve - padRight, v - padTop - padBottom,
            imageId ? Fl_Align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE) : FL_ALIGN_CENTER);
    draw_children();
}

} // namespace gui
