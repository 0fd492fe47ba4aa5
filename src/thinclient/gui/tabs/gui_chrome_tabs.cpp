#include "thinclient/gui/tabs/gui_chrome_tabs.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "adt/adt_exception.h"
#include "common/session_data.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/gui_draw_helpers.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/gui/tabs/chrome_tabs_services.h"
#include "thinclient/gui/widgets/draw_box.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"
#include "thinclient/syswin/debug_log_window.h"
#include "thinclient/syswin/notify_window.h"

namespace gui {

adt::LongString chromeTitle;
adt::OwnedPtr<CloseTabProcess> closeTabProcess;

namespace {

constexpr int sideButtonSize = 26;
constexpr int imageSize16 = 0;
constexpr int imageSize24 = 1;
constexpr int pinImage = 3532;
constexpr int unpinImage = 3531;
constexpr int gotoNodeImage = 2602;
constexpr int closeImage = 3496;
constexpr int logImage = 3497;
constexpr int mainMenuImage = 2154;
constexpr int activeItemFlag = 0x08;
constexpr uchar geometryFlags = Fl_Widget::LAYOUT_X | Fl_Widget::LAYOUT_Y | Fl_Widget::LAYOUT_W |
                                Fl_Widget::LAYOUT_H | Fl_Widget::LAYOUT_SELF;

MenuItem menuItem(int id, const char* caption, uint8_t flags, int shortcut, int image, void (*cb)(core::Signal&))
{
    MenuItem item{};
    item.id = id;
    item.caption = caption;
    item.flags = flags;
    item.shortcut = shortcut;
    item.image = image;
    item.callback = cb;
    return item;
}

bool pinnedKind(const ChromeTabButton* b)
{
    return b->pin || b->tree_tab;
}

// A page of the set, or null for the line, a stranger or a bad index.
Fl_Widget* pageAt(const ChromeTabs* tabs, int childIndex)
{
    if (!tabs || childIndex < 1 || childIndex >= tabs->children())
        return nullptr;
    return tabs->child(childIndex);
}

ChromeTabLine* lineOf(core::Signal& s)
{
    auto* line = dynamic_cast<ChromeTabLine*>(s.receiver);
    return line && line->tabs() ? line : nullptr;
}

unsigned rgbOf(Fl_Color c)
{
    return Fl::get_color(c);
}

void drawDisc(Fl_Widget* w, bool hover)
{
    const unsigned c = hover && !fl_mobile ? ChromeTabs::btnHighlightColor() : ChromeTabs::lineBackgroundColor();
    const SDL_Rect r{w->x(), w->y(), w->w(), w->h()};
    drawBox(r, BorderRadius{false, w->h() / 2, w->h() / 2}, c, c, DrawCorners::All, DrawEdges::All, 255, false);
}

} // namespace

adt::LongString cutTitle(const char* title, int n)
{
    adt::LongString text(title ? title : "");
    truncateString(text, n);
    return text;
}

// ---------------------------------------------------------------------------
// PreviousTab

PreviousTab::PreviousTab(Fl_Widget* p, ChromeTabButton* savedButton) : page(p), saved_button(savedButton) {}

PreviousTab::~PreviousTab()
{
    delete saved_button;
}

// ---------------------------------------------------------------------------
// ChromeTabButton

ChromeTabButton::ChromeTabButton(Fl_Group* parent, const char* label, WidgetSize size, const char* title)
    : TextWidget<Fl_Group>(nullptr, size), close_button(BarButton::Close, BarButton::Round)
{
    set_label(label);
    set_menu_title(title);
    labelsize(FL_NORMAL_SIZE);
    color(FL_BACKGROUND_COLOR);
    box(FL_NO_BOX);
    close_button.hide();
    add(close_button);
    if (parent)
        parent->add(this);
}

ChromeTabButton::~ChromeTabButton()
{
    remove_timeout(this);
}

void ChromeTabButton::set_label(const char* text)
{
    copy_label(text ? text : "");
}

void ChromeTabButton::set_menu_title(const char* title)
{
    menu_title = cutTitle(title, 100);
}

void ChromeTabButton::set_tooltip(const char* text)
{
    _tooltipText = text ? text : "";
    tooltip(_tooltipText.c_str());
}

void ChromeTabButton::set_close_button(TabCloseCallback callback, void* data)
{
    close_button.callback(callback, data);
}

ChromeTabLine* ChromeTabButton::line() const
{
    return dynamic_cast<ChromeTabLine*>(parent());
}

bool ChromeTabButton::is_first() const
{
    ChromeTabLine* l = line();
    return l && l->find(this) == ChromeTabLine::firstTabIndex;
}

bool ChromeTabButton::is_active() const
{
    ChromeTabLine* l = line();
    return l && l->active_button() == this;
}

void ChromeTabButton::set_active()
{
    if (ChromeTabLine* l = line())
        l->set_active(this);
    redraw();
}

void ChromeTabButton::position_ex(int nx, bool displace)
{
    if (nx != x()) {
        position(nx, y());
        relayout();
        layout();
    }
    if (displace)
        displace_tab(nx);
}

void ChromeTabButton::set_drag()
{
    drag = true;
    position_ex(Fl::event_x() - drag_offset, true);
    damage_viewport();
}

void ChromeTabButton::displace_tab(int nx)
{
    ChromeTabLine* l = line();
    if (!l)
        return;
    const double p = nx + 0.7 * w();
    const int first = ChromeTabLine::firstTabIndex;
    ChromeTabButton* found = nullptr;
    if (home_slot > nx) {
        for (int i = first; i < l->children() && !found; ++i) {
            ChromeTabButton* b = l->tab_button(i);
            if (b && b != this && b->x() + b->w() > p)
                found = b;
        }
        if (!found || found->x() + found->w() > home_slot || pinnedKind(found) != pinnedKind(this))
            return;
        found->position_ex(home_slot, false);
        exchange_target = found;
        home_slot = found->x() - found->w();
    } else {
        for (int i = l->children() - 1; i >= first && !found; --i) {
            ChromeTabButton* b = l->tab_button(i);
            if (b && b != this && b->x() < p)
                found = b;
        }
        if (!found || home_slot >= found->x() || pinnedKind(found) != pinnedKind(this))
            return;
        found->position_ex(home_slot, false);
        exchange_target = found;
        home_slot = found->x() + found->w();
    }
}

void ChromeTabButton::exchange_tab()
{
    if (ChromeTabLine* l = line())
        if (ChromeTabs* t = l->tabs())
            t->exchange_tabs(this, exchange_target);
    exchange_target = nullptr;
}

void ChromeTabButton::check_layout()
{
    remove_timeout(this);
    if (Fl_Window::current()) {
        relayout();
        layout();
        redraw();
    } else {
        add_timeout(this, min_time_out);
    }
}

void ChromeTabButton::updateGuiTitle()
{
    chromeTitle.Clear();
    if (!tree_tab && menu_title.Length())
        chromeTitle.Add(menu_title.c_str());
    if (serverAgentName.Length()) {
        if (chromeTitle.Length())
            chromeTitle.Add(" - ");
        chromeTitle.Add(serverAgentName.c_str());
    }
    if (chromeTitle.Length())
        SetGuiTitle(chromeTitle.c_str());
}

void ChromeTabButton::layout()
{
    if (!layoutFlags)
        return;
    fl_font(labelfont(), labelsize());
    const int H = std::max(16, int(fl_height() * 1.8));
    const int S = image_size;
    const int m = (H - S) / 2;
    const int left = (icon != 0 || state_image > 0 || tree_tab) ? S + 2 * m : m;
    int W = std::max(16, int(fl_width(label() ? label() : "")) + m + left);
    if (is_close_button() && !pin && !tree_tab) {
        close_button.resize(x() + W, y() + m, S, S);
        close_button.show();
        W += S + m;
    } else {
        close_button.hide();
        if (pin || tree_tab)
            W += S + m;
    }
    resize(x(), y(), W, H);
    Fl_Widget::layout();
}

void ChromeTabButton::draw_chrome_tab(int bx, int by, int bw, int bh)
{
    const int r = bh / 3;
    if (!is_active()) {
        const unsigned c = highlight ? ChromeTabs::btnHighlightColor() : ChromeTabs::lineBackgroundColor();
        drawBox(SDL_Rect{bx, by, bw, bh}, BorderRadius{true, r, r}, c, c, DrawCorners::All, DrawEdges::All, 255,
                false);
        return;
    }
    ChromeTabLine* l = line();
    const int g = l ? by - l->y() : 0;
    const int B = by + bh + g;
    const unsigned own = rgbOf(color());
    fl_color(color());
    fl_rectf(bx + bw, B - r, r, r);
    fl_rectf(bx - r, B - r, r, r);
    draw_round_box_corners(bx + bw, B - 2 * r, 2 * r - 1, BottomLeft, ChromeTabs::lineBackgroundColor(),
                           Colors::clNone, 255);
    draw_round_box_corners(bx - 2 * r, B - 2 * r, 2 * r - 1, BottomRight, ChromeTabs::lineBackgroundColor(),
                           Colors::clNone, 255);
    drawBox(SDL_Rect{bx, by, bw, B - by}, BorderRadius{true, r, 0}, own, own, DrawCorners::All, DrawEdges::All,
            255, false);
}

void ChromeTabButton::draw()
{
    draw_chrome_tab(x(), y(), w(), h());
    const int S = image_size;
    const int m = (h() - S) / 2;
    if (state_image > 0)
        draw_image(state_image, imageSize16, x() + m, y() + m, false);
    else if (icon > 0)
        draw_image(icon, imageSize16, x() + m, y() + m, false);
    else if (tree_tab)
        draw_agent_icon(x() + m, y() + m, S);
    const int offset = (icon != 0 || state_image > 0 || tree_tab) ? 2 * m + S : m;
    adt::LongString text;
    ChromeTabLine* l = line();
    Fl_Widget* page = l ? pageAt(l->tabs(), int(argument())) : nullptr;
    if (page && page->changed())
        text.Add("* ");
    text.Add(label() ? label() : "");
    fl_color(labelcolor());
    fl_font(labelfont(), labelsize());
    draw_text(text.c_str(), x() + offset, y(), w(), h(), FL_ALIGN_LEFT, false);
    if (pin && !tree_tab)
        draw_image(pinImage, imageSize16, x() + w() - m - S, y() + m, false);
    draw_children();
}

int ChromeTabButton::handle(int event)
{
    using Base = TextWidget<Fl_Group>;
    switch (event) {
    case FL_PUSH: {
        const int key = Fl::event_key();
        if ((!tree_tab && close_button.visible() && Fl::event_inside(&close_button) && key == FL_Button + 1) ||
            key == FL_Button + 2)
            return Base::handle(event);
        exchange_target = nullptr;
        drag_offset = Fl::event_x() - x();
        home_slot = x();
        set_active();
        if (ChromeTabLine* l = line())
            if (auto* tw = dynamic_cast<TabWindow*>(l->tabs() ? l->tabs()->active_tab() : nullptr))
                tw->updateCreationTime();
        Base::handle(event);
        return 1;
    }
    case FL_DRAG:
        if (!tree_tab)
            set_drag();
        Base::handle(event);
        return 1;
    case FL_RELEASE:
        if (tree_tab) {
            drag = false;
            drag_offset = 0;
            home_slot = 0;
        } else {
            if (Fl::event_inside(this) && Fl::event_key() == FL_Button + 2) {
                // The callback may close the tab and destroy this button.
                if (TabCloseCallback cb = close_callback())
                    cb(&close_button, close_data());
                return 1;
            }
            drag = false;
            drag_offset = 0;
            home_slot = 0;
            exchange_tab();
        }
        return Base::handle(event);
    case FL_ENTER:
    case FL_MOVE:
        if (!highlight) {
            highlight = true;
            redraw();
        }
        Base::handle(event);
        return 1;
    case FL_LEAVE:
        if (highlight) {
            highlight = false;
            redraw();
        }
        Base::handle(event);
        return 1;
    case widgetTimeoutEvent:
        check_layout();
        return 1;
    default:
        return Base::handle(event);
    }
}

// ---------------------------------------------------------------------------
// ChromeTabLine

ChromeTabLine::ChromeTabLine(Fl_Group* parent, WidgetSize size) : Group(nullptr, size)
{
    box(FL_NO_BOX);
    add(new ChromeNaviButton(ChromeNaviButton::TabList));
    add(new ChromeNotifyButton());
    add(new ChromeLogButton());
    add(new ChromeNaviButton(ChromeNaviButton::MainMenu));
    child(1)->hide();
    child(2)->hide();
    tab_menu._afterPopupSignal.attach(this, &ChromeTabLine::customMenuCallback);
    if (parent)
        parent->add(this);
}

ChromeTabLine::~ChromeTabLine()
{
    // A close process working on this line has nothing left to close.
    if (closeTabProcess && closeTabProcess->line == this) {
        Fl::remove_timeout(processCloseTabProcess);
        closeTabProcess.free();
    }
}

ChromeTabs* ChromeTabLine::tabs() const
{
    return dynamic_cast<ChromeTabs*>(parent());
}

ChromeTabButton* ChromeTabLine::tab_button(int lineIndex) const
{
    if (lineIndex < firstTabIndex || lineIndex >= children())
        return nullptr;
    return static_cast<ChromeTabButton*>(child(lineIndex));
}

Fl_Widget* ChromeTabLine::active_button() const
{
    ChromeTabs* t = tabs();
    if (!t)
        return nullptr;
    Fl_Widget* r = t->resizable();
    if (!r || r == t)
        return nullptr;
    const int k = t->find(r);
    if (k < 1 || k >= t->children())
        return nullptr;
    return tab_button(k + 3);
}

void ChromeTabLine::set_active(Fl_Widget* widget)
{
    ChromeTabs* t = tabs();
    auto* button = dynamic_cast<ChromeTabButton*>(widget);
    if (!button || !t || t->page_count() == 0)
        return;
    const int index = find(button);
    if (index < firstTabIndex || index >= children())
        return;
    active_index = index;
    relayout();
    Fl_Widget* page = pageAt(t, int(button->argument()));
    if (!page)
        return;
    Fl_Widget* current = active_button() ? t->resizable() : nullptr;
    if (current == page)
        return;
    if (current)
        current->hide();
    button->activation_stamp = ++activation_counter;
    prepareStatusBar(page);
    t->resizable(page);
    page->show();
    page->relayout();
    page->redraw();
    page->take_focus();
    t->relayout();
    t->redraw();
    redraw();
    button->redraw();
    if (callback() && callback() != Fl_Widget::default_callback)
        do_callback(this, user_data());
    button->updateGuiTitle();
}

void ChromeTabLine::prepareStatusBar(Fl_Widget* page)
{
    const int wish = page ? chromeTabsServices().pageStatusBar(page) : -1;
    chromeTabsServices().showStatusBar(wish != 0);
}

void ChromeTabLine::layout()
{
    if (!layoutFlags || !children())
        return;
    const uchar flags = layoutFlags;
    if (flags & geometryFlags) {
        int maxH = 0;
        for (int i = 0; i < children(); ++i) {
            Fl_Widget* c = child(i);
            if (c->layoutFlags)
                c->layout();
            maxH = std::max(maxH, c->h());
        }
        const int g = maxH / 8;
        _gap = g;
        if (h() != maxH + 2 * g)
            size(w(), maxH + 2 * g);
        const int reserve = 4 * g + 4 * sideButtonSize;
        int cx, cy, cw, ch;
        client_rect(cx, cy, cw, ch);
        const int avail = cw - reserve - g;
        const int n = tab_count();
        int hidden = 0;
        if (n >= 2) {
            const int w4 = child(firstTabIndex)->w();
            hidden = n - 1;
            for (int h = 0; h <= n - 2; ++h) {
                int sum = w4 + g;
                for (int i = firstTabIndex + 1 + h; i <= active_index && i < children(); ++i)
                    sum += child(i)->w() + g;
                if (sum <= avail) {
                    hidden = h;
                    break;
                }
            }
        }
        const int top = cy + g;
        for (int i = firstTabIndex + 1; i <= firstTabIndex + hidden; ++i) {
            Fl_Widget* c = child(i);
            c->position(x() - c->w() - g - 1, top);
        }
        int nextX = x();
        for (int i = firstTabIndex; i < children(); ++i) {
            if (i > firstTabIndex && i <= firstTabIndex + hidden)
                continue;
            Fl_Widget* c = child(i);
            c->position(nextX, top);
            nextX = c->x() + c->w() + g;
        }
        int right = x() + w();
        for (int i : {3, 1, 2, 0}) {
            Fl_Widget* b = child(i);
            if (!b->visible())
                continue;
            right -= g + b->w();
            b->position(right, y() + (h() - b->h()) / 2);
        }
    }
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (!c->visible())
            continue;
        if (flags & LAYOUT_SELF)
            c->layoutFlags |= LAYOUT_SELF;
        if (c->layoutFlags)
            c->layout();
    }
    Fl_Widget::layout();
}

void ChromeTabLine::drawTabsSplitter() const
{
    if (!active_button())
        return;
    std::vector<ChromeTabButton*> buttons;
    for (int i = firstTabIndex; i < children(); ++i)
        buttons.push_back(tab_button(i));
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const ChromeTabButton* a, const ChromeTabButton* b) { return a->x() < b->x(); });
    fl_color(fl_color_average(FL_BLACK, ChromeTabs::btnHighlightColor(), 0.3f));
    for (size_t i = 1; i < buttons.size(); ++i) {
        ChromeTabButton* L = buttons[i - 1];
        ChromeTabButton* R = buttons[i];
        const int lRight = L->x() + L->w();
        if (lRight > R->x())
            continue;
        if (!R->drag && (R->highlight || R->is_active()))
            continue;
        if (!L->drag && (L->highlight || L->is_active()))
            continue;
        const int sx = lRight + (R->x() - lRight) / 2;
        fl_yxline(sx, L->y() + L->h() / 3, L->y() + L->h() - L->h() / 3);
    }
}

void ChromeTabLine::draw()
{
    fl_color(ChromeTabs::lineBackgroundColor());
    fl_rectf(x(), y(), w(), h());
    auto* active = static_cast<ChromeTabButton*>(active_button());
    if (!active)
        return;
    if (damage() & ~FL_DAMAGE_CHILD) {
        if (!active->drag)
            draw_child(*active);
        for (int i = 0; i < children(); ++i)
            if (child(i) != active)
                draw_child(*child(i));
        if (active->drag)
            draw_child(*active);
        drawTabsSplitter();
        for (int i = 0; i < firstTabIndex; ++i)
            draw_child(*child(i));
    } else {
        update_child(*active);
        for (int i = 0; i < children(); ++i)
            if (child(i) != active)
                update_child(*child(i));
        for (int i = 0; i < firstTabIndex; ++i)
            update_child(*child(i));
    }
}

int ChromeTabLine::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        menu_press_tab = nullptr;
        if (Fl::event_state(FL_BUTTON3) && tab_count() > 0) {
            for (int i = firstTabIndex; i < children(); ++i)
                if (Fl::event_inside(child(i))) {
                    menu_press_tab = child(i);
                    return 1;
                }
        }
        break;
    case FL_RELEASE:
        if (menu_press_tab && Fl::event_state(FL_BUTTON3)) {
            Fl_Widget* under = nullptr;
            for (int i = firstTabIndex; i < children() && !under; ++i)
                if (Fl::event_inside(child(i)))
                    under = child(i);
            if (under == menu_press_tab) {
                menu_press_tab = nullptr;
                set_active(under);
                fill_menuItems();
                tab_menu.popup(menu_items.data());
                return 1;
            }
            menu_press_tab = nullptr;
        }
        break;
    default:
        break;
    }
    return Group::handle(event);
}

// The tab context menu: the active tab's own commands, the commands on
// several tabs, the page's items and the list of all tabs.
void ChromeTabLine::fill_menuItems()
{
    ChromeTabs* t = tabs();
    auto* A = static_cast<ChromeTabButton*>(active_button());
    const int N = tab_count();
    for (int i = firstTabIndex; i < children(); ++i)
        if (tab_button(i)->tree_tab)
            has_tree_tab = 1;
    const int closable = N - has_tree_tab - pinned_count;
    menu_items.clear();
    const ChromeTabsServices& services = chromeTabsServices();
    if (A && !A->tree_tab) {
        if (A->pin)
            menu_items.pushBack(menuItem(1, "Открепить вкладку", 0, 0, unpinImage, setPinCallback));
        else
            menu_items.pushBack(menuItem(1, "Закрепить вкладку", 0, 0, pinImage, setPinCallback));
        if (!services.agentManagerConsoleMode()) {
            if (services.isTreeBrowserEnabled())
                menu_items.pushBack(menuItem(2, "Перейти к узлу", 0, 0, gotoNodeImage, gotoNodeCallback));
            if (t && services.isTopForm(t->active_tab()))
                menu_items.pushBack(menuItem(6, "Дублировать", 0, 0, 0, cloneFormsCallback));
        }
        menu_items.pushBack(menuItem(3, "Закрыть вкладку", 0, FL_CTRL + FL_F + 4, closeImage, closeTabCallback));
    }
    if (closable != 0 && N > 1) {
        if (!A || find(A) != children() - 1)
            menu_items.pushBack(menuItem(4, "Закрыть вкладки справа", 0, 0, 0, closeRightTabsCallback));
        if (A && ((A->tree_tab && has_tree_tab == 1) || (!A->tree_tab && (closable != 1 || A->pin))))
            menu_items.pushBack(menuItem(5, "Закрыть другие вкладки", 0, 0, 0, closeOtherTabsCallback));
    }
    menu_items.pushBack(MenuItem::separator());
    if (t) {
        auto* customizer = dynamic_cast<MenuCustomizer*>(t->active_tab());
        if (customizer && customizer->isSupportedMenuPlace(MenuCustomizer::TabMenuPlace)) {
            const size_t from = menu_items.count();
            customizer->getCustomeItems(MenuCustomizer::TabMenuPlace, menu_items);
            for (size_t i = from; i < menu_items.count(); ++i)
                if (!menu_items[i].callback && !menu_items[i].isSeparator())
                    menu_items[i].callback = customMenuCallback;
            menu_items.pushBack(MenuItem::separator());
        }
    }
    A = static_cast<ChromeTabButton*>(active_button());
    for (int i = firstTabIndex; i < children(); ++i) {
        ChromeTabButton* b = tab_button(i);
        menu_items.pushBack(menuItem(i + 6, b->menu_title.c_str(), b == A ? activeItemFlag : 0, 0, b->icon,
                                     activateButtonCallback));
    }
    menu_items.pushBack(MenuItem::null());
}

void ChromeTabLine::pin_active(ChromeTabButton* a)
{
    ChromeTabs* t = tabs();
    const int ai = find(a);
    a->pin = !a->pin;
    if (a->pin) {
        ++pinned_count;
        a->close_button.hide();
        for (int i = firstTabIndex; i <= ai; ++i) {
            ChromeTabButton* b = tab_button(i);
            if (!pinnedKind(b)) {
                t->exchange_tabs(a, b);
                break;
            }
        }
    } else {
        --pinned_count;
        a->close_button.show();
        for (int i = children() - 1; i > ai; --i) {
            ChromeTabButton* b = tab_button(i);
            if (pinnedKind(b)) {
                t->exchange_tabs(a, b);
                break;
            }
        }
    }
    a->relayout();
    relayout();
    redraw();
}

void ChromeTabLine::setPinCallback(core::Signal& s)
{
    ChromeTabLine* line = lineOf(s);
    if (!line)
        return;
    auto* a = static_cast<ChromeTabButton*>(line->active_button());
    if (a && !a->tree_tab)
        line->pin_active(a);
}

void ChromeTabLine::gotoNodeCallback(core::Signal& s)
{
    ChromeTabLine* line = lineOf(s);
    if (!line)
        return;
    ChromeTabs* t = line->tabs();
    if (t->tab_index() <= 0)
        return;
    Fl_Widget* page = t->active_tab();
    double id = chromeTabsServices().pageNodeId(page);
    if (id == 0)
        if (auto* designable = dynamic_cast<DesignableTab*>(page))
            id = designable->getTabId();
    if (id == 0)
        return;
    t->tab_index(0);
    if (auto* tree = dynamic_cast<MtdTreeGroup*>(t->active_tab()))
        tree->tree()->showNode(id, false);
    else
        chromeTabsServices().showNode(id);
}

void ChromeTabLine::closeTabCallback(core::Signal& s)
{
    ChromeTabLine* line = lineOf(s);
    if (!line)
        return;
    auto* a = static_cast<ChromeTabButton*>(line->active_button());
    if (a && a->tree_tab)
        return;
    ChromeTabs* t = line->tabs();
    Fl_Widget* page = t->active_tab();
    if (!page)
        return;
    if (auto* cached = dynamic_cast<GenericCachedTab*>(page)) {
        cached->queryCloseTab();
        return;
    }
    t->remove_tab(page);
    delete page;
    line->relayout();
    line->redraw();
}

static void startCloseProcess(core::Signal& s, CloseTabProcess::Stage stage)
{
    ChromeTabLine* line = lineOf(s);
    if (!line || closeTabProcess)
        return;
    closeTabProcess = adt::OwnedPtr<CloseTabProcess>(new CloseTabProcess(stage, line));
    processCloseTabProcess(nullptr);
}

void ChromeTabLine::closeRightTabsCallback(core::Signal& s)
{
    startCloseProcess(s, CloseTabProcess::CloseRight);
}

void ChromeTabLine::closeOtherTabsCallback(core::Signal& s)
{
    startCloseProcess(s, CloseTabProcess::CloseOthers);
}

void ChromeTabLine::cloneFormsCallback(core::Signal& s)
{
    ChromeTabLine* line = lineOf(s);
    if (!line)
        return;
    Fl_Widget* page = line->tabs()->active_tab();
    if (page && chromeTabsServices().isTopForm(page))
        chromeTabsServices().cloneForm(page);
}

void ChromeTabLine::customMenuCallback(core::Signal& s)
{
    ChromeTabLine* line = lineOf(s);
    auto* item = static_cast<MenuItem*>(s.data);
    if (!line || !item)
        return;
    if (auto* customizer = dynamic_cast<MenuCustomizer*>(line->tabs()->active_tab()))
        customizer->excuteCustomItem(MenuCustomizer::TabMenuPlace, *item);
}

void ChromeTabLine::activateButtonCallback(core::Signal& s)
{
    ChromeTabLine* line = lineOf(s);
    auto* item = static_cast<MenuItem*>(s.data);
    if (!line || !item)
        return;
    if (ChromeTabButton* b = line->tab_button(item->id - 6))
        line->set_active(b);
}

// ---------------------------------------------------------------------------
// ChromeTabs

ChromeTabs::ChromeTabs(Fl_Group* parent, WidgetSize size) : Widget<Fl_Group>(nullptr, size)
{
    box(FL_NO_BOX);
    _line = new ChromeTabLine(nullptr, ws120x20);
    add(_line);
    resizable(nullptr);
    if (parent)
        parent->add(this);
}

ChromeTabs::~ChromeTabs()
{
    remove_timeout(this);
    resizable(nullptr);
    delete _line;
    _line = nullptr;
}

ChromeTabButton* ChromeTabs::button_of(Fl_Widget* page) const
{
    const int k = page ? find(page) : -1;
    if (k < 1 || k >= children())
        return nullptr;
    return _line->tab_button(k + 3);
}

void ChromeTabs::renumber()
{
    for (int i = ChromeTabLine::firstTabIndex; i < _line->children(); ++i)
        _line->child(i)->argument(i - 3);
}

void ChromeTabs::add_tab(Fl_Widget* page, const char* title, TabCloseCallback close, int icon)
{
    if (!page)
        return;
    const bool tree = dynamic_cast<MtdTreeGroup*>(page) != nullptr;
    int at = -1;
    if (page_count() > 0 && !tree)
        at = find(active_tab()) + 1;
    const adt::LongString label = cutTitle(title, 20);
    const bool untitled = !title || !*title;
    auto* button = new ChromeTabButton(nullptr, label.c_str(), ws0x0, untitled ? "Дерево метаданных" : title);
    button->set_close_button(close, page);
    button->icon = icon;
    button->set_tooltip(title);
    if (at < 0) {
        add(page);
        _line->add(button);
    } else {
        insert(*page, at);
        _line->insert(*button, at + 3);
    }
    // Only the active page is shown; the new tab is not activated.
    if (page != resizable())
        page->hide();
    renumber();
    button->tree_tab = tree;
    button->relayout();
    button->layout();
    button->relayout();
    _line->relayout();
    relayout();
    redraw();
}

void ChromeTabs::add_tab(Fl_Widget* page, TabCloseCallback close)
{
    if (page)
        add_tab(page, page->label(), close, -1);
}

void ChromeTabs::takePlace(Fl_Widget* old, Fl_Widget* page)
{
    const int k = find(old);
    remove(k);
    insert(*page, k);
}

void ChromeTabs::replace_tab(Fl_Widget* old, Fl_Widget* page, const char* title, TabCloseCallback close, int icon)
{
    ChromeTabButton* b = button_of(old);
    if (!b || !page) {
        add_tab(page, title, close, icon);
        return;
    }
    const adt::LongString label = cutTitle(title, 20);
    b->set_menu_title(title);
    b->set_label(label.c_str());
    b->set_close_button(close, page);
    b->icon = icon;
    b->set_tooltip(title);
    const bool wasActive = old == resizable();
    takePlace(old, page);
    if (wasActive)
        resizable(nullptr);
    b->relayout();
    _line->relayout();
    relayout();
}

void ChromeTabs::substitution_tab(Fl_Widget* old, Fl_Widget* page, const char* title, TabCloseCallback close,
                                  int icon)
{
    ChromeTabButton* b = button_of(old);
    if (!b || !page) {
        add_tab(page, title, close, icon);
        return;
    }
    const adt::LongString label = cutTitle(title, 20);
    old->hide();
    auto* saved = new ChromeTabButton(nullptr, b->label(), ws0x0, b->menu_title.c_str());
    saved->set_close_button(b->close_callback(), old);
    saved->icon = b->icon;
    saved->set_tooltip(b->label());
    b->history.pushBack(adt::UniquePtr<PreviousTab>(new PreviousTab(old, saved)));
    b->set_menu_title(title);
    b->set_label(label.c_str());
    b->set_close_button(close, page);
    b->icon = icon;
    b->set_tooltip(title);
    const bool wasActive = old == resizable();
    takePlace(old, page);
    if (wasActive)
        resizable(nullptr);
    b->relayout();
    _line->relayout();
    relayout();
}

bool ChromeTabs::can_pop_tab(Fl_Widget* page)
{
    ChromeTabButton* b = button_of(page);
    return b && b->history.count() > 0;
}

void ChromeTabs::pop_tab(Fl_Widget* page)
{
    ChromeTabButton* b = button_of(page);
    if (!b || b->history.count() == 0)
        return;
    const size_t last = b->history.count() - 1;
    PreviousTab& e = *b->history[last];
    Fl_Widget* back = e.page;
    b->menu_title = e.saved_button->menu_title;
    b->set_label(e.saved_button->label());
    b->set_close_button(e.saved_button->close_callback(), back);
    b->icon = e.saved_button->icon;
    b->set_tooltip(e.saved_button->label());
    const bool wasActive = page == resizable();
    takePlace(page, back);
    b->history.deleteAt(last);
    _line->prepareStatusBar(back);
    if (wasActive)
        resizable(back);
    back->show();
    b->relayout();
    _line->relayout();
    relayout();
}

void ChromeTabs::removeTabAt(int p, bool destroy)
{
    const int n = page_count();
    if (p < 0 || p >= n)
        return;
    const int a = tab_index();
    Fl_Widget* page = child(p + 1);
    ChromeTabButton* button = _line->tab_button(p + ChromeTabLine::firstTabIndex);
    const bool wasActive = page == resizable();
    if (wasActive)
        resizable(nullptr);
    remove(page);
    if (destroy)
        delete page;
    if (button->pin)
        --_line->pinned_count;
    if (_line->menu_press_tab == button)
        _line->menu_press_tab = nullptr;
    delete button;
    renumber();
    if (!destroy && _line->tab_count() > 0 && dynamic_cast<MtdTreeGroup*>(child(1))) {
        ChromeTabButton* first = _line->tab_button(ChromeTabLine::firstTabIndex);
        first->close_button.hide();
        first->tree_tab = true;
    }
    if (page_count() > 0) {
        if (wasActive) {
            int next = p;
            tabs_adjust_next_tab(next);
            _line->set_active(_line->tab_button(next + ChromeTabLine::firstTabIndex));
        } else if (p < a) {
            _line->set_active(_line->tab_button(a - 1 + ChromeTabLine::firstTabIndex));
        }
        set_next_tab_by_time();
    }
    _line->relayout();
    _line->redraw();
}

void ChromeTabs::remove_tab(Fl_Widget* page)
{
    const int k = page ? find(page) : -1;
    if (k >= 1 && k < children())
        removeTabAt(k - 1, false);
}

void ChromeTabs::del_tab(int index)
{
    removeTabAt(index, true);
}

void ChromeTabs::swapNeighbours(int c)
{
    Fl_Widget* page = child(c + 1);
    remove(c + 1);
    insert(*page, c);
    Fl_Widget* button = _line->child(c + 4);
    _line->remove(c + 4);
    _line->insert(*button, c + 3);
    _line->child(c + 3)->argument(c);
    _line->child(c + 4)->argument(c + 1);
}

void ChromeTabs::exchange_tabs(Fl_Widget* button, Fl_Widget* target)
{
    auto* b = dynamic_cast<ChromeTabButton*>(button);
    auto* t = dynamic_cast<ChromeTabButton*>(target);
    int i = b && b->parent() == _line ? int(b->argument()) : -1;
    const int j = t && t->parent() == _line ? int(t->argument()) : -1;
    if (i < 1 || j < 1 || i == j) {
        _line->relayout();
        relayout();
        redraw();
        return;
    }
    for (; i < j; ++i)
        swapNeighbours(i);
    for (; i > j; --i)
        swapNeighbours(i - 1);
    _line->set_active(b);
}

void ChromeTabs::do_first(Fl_Widget* page, bool activate)
{
    const int k = page ? find(page) : -1;
    if (k < 1 || k >= children())
        return;
    ChromeTabButton* moved = _line->tab_button(k + 3);
    if (k != 1) {
        Fl_Widget* first = child(1);
        ChromeTabButton* oldFirst = _line->tab_button(ChromeTabLine::firstTabIndex);
        remove(k);
        remove(1);
        insert(*page, 1);
        insert(*first, k);
        _line->remove(k + 3);
        _line->remove(ChromeTabLine::firstTabIndex);
        _line->insert(*moved, ChromeTabLine::firstTabIndex);
        _line->insert(*oldFirst, k + 3);
        oldFirst->argument(k);
        moved->argument(1);
        // Losing the pin also leaves the pinned count, which decides the
        // close commands of the tab menu.
        if (oldFirst->pin) {
            oldFirst->pin = false;
            --_line->pinned_count;
            oldFirst->relayout();
        }
    }
    moved->tree_tab = dynamic_cast<MtdTreeGroup*>(page) != nullptr;
    if (activate) {
        _line->set_active(moved);
        moved->redraw();
    }
    moved->relayout();
    moved->layout();
    moved->relayout();
}

Fl_Widget* ChromeTabs::active_tab()
{
    check_tab_index();
    Fl_Widget* r = resizable();
    return r && r != this && find(r) >= 1 && find(r) < children() ? r : nullptr;
}

int ChromeTabs::tab_index()
{
    if (page_count() == 0)
        return -1;
    Fl_Widget* page = active_tab();
    return page ? find(page) - 1 : -1;
}

void ChromeTabs::tab_index(int index)
{
    const int n = page_count();
    if (n == 0)
        return;
    if (index < 0 || index >= n)
        index = 0;
    _line->set_active(_line->tab_button(index + ChromeTabLine::firstTabIndex));
}

int ChromeTabs::tab_index(Fl_Widget* page)
{
    const int k = page ? find(page) : -1;
    return k >= 1 && k < children() ? k - 1 : -1;
}

void ChromeTabs::check_tab_index()
{
    if (page_count() > 0 && !_line->active_button())
        tab_index(0);
}

bool ChromeTabs::activate_tab(Fl_Widget* page)
{
    ChromeTabButton* b = button_of(page);
    if (!b)
        return false;
    _line->set_active(b);
    return true;
}

void ChromeTabs::set_next_tab_by_time()
{
    int best = -1;
    double bestTime = 0;
    for (int k = 1; k < children(); ++k)
        if (auto* tw = dynamic_cast<TabWindow*>(child(k)))
            if (tw->creationTime() > bestTime) {
                bestTime = tw->creationTime();
                best = k;
            }
    if (best > 0)
        _line->set_active(_line->tab_button(best + 3));
}

void ChromeTabs::tabs_adjust_next_tab(int& next)
{
    if (next >= page_count())
        --next;
    uint64_t bestStamp = 0;
    for (int i = ChromeTabLine::firstTabIndex; i < _line->children(); ++i) {
        ChromeTabButton* b = _line->tab_button(i);
        if (b->activation_stamp > bestStamp) {
            bestStamp = b->activation_stamp;
            next = i - ChromeTabLine::firstTabIndex;
        }
    }
}

adt::LongString ChromeTabs::get_title(Fl_Widget* page)
{
    ChromeTabButton* b = button_of(page);
    return b ? b->menu_title : adt::LongString();
}

void ChromeTabs::set_title(Fl_Widget* page, adt::LongString title)
{
    ChromeTabButton* b = button_of(page);
    if (!b)
        return;
    const adt::LongString label = cutTitle(title.c_str(), 20);
    b->set_label(label.c_str());
    b->set_tooltip(title.c_str());
    b->set_menu_title(title.c_str());
    b->relayout();
    _line->relayout();
    relayout();
    redraw();
    b->updateGuiTitle();
}

void ChromeTabs::set_icon(Fl_Widget* page, int icon)
{
    ChromeTabButton* b = button_of(page);
    if (!b)
        return;
    b->icon = icon;
    b->relayout();
    _line->relayout();
    relayout();
    damage_viewport();
}

void ChromeTabs::set_state_image(Fl_Widget* page, int image)
{
    ChromeTabButton* b = button_of(page);
    if (!b)
        return;
    b->state_image = image;
    damage_viewport();
}

bool ChromeTabs::visibleTabLabels() const
{
    return _line->visible();
}

void ChromeTabs::visibleTabLabels(bool show)
{
    if (show == bool(_line->visible()))
        return;
    if (show)
        _line->show();
    else
        _line->hide();
    relayout();
}

void ChromeTabs::reset()
{
    resizable(nullptr);
    while (children() > 1)
        delete child(children() - 1);
    while (_line->children() > ChromeTabLine::firstTabIndex)
        delete _line->child(_line->children() - 1);
    _line->pinned_count = 0;
    _line->menu_press_tab = nullptr;
    _line->relayout();
    relayout();
}

void ChromeTabs::set_border_color(unsigned colour)
{
    Fl::set_box_color(fl_color_average(FL_BLACK, colour, 0.3f));
}

void ChromeTabs::layout()
{
    if (!layoutFlags && !viewport_damage())
        return;
    const uchar flags = layoutFlags;
    Fl_Widget* active = _line->active_button() ? resizable() : nullptr;
    if (flags & geometryFlags) {
        int cx, cy, cw, ch;
        client_rect(cx, cy, cw, ch);
        int px = cx, py = cy, pw = cw, ph = ch;
        if (_line->visible()) {
            _line->resize(_line->x(), _line->y(), cw, _line->h());
            _line->layoutFlags |= LAYOUT_W;
            _line->layout();
            _line->position(cx, cy);
            py = cy + _line->h();
            ph = ch - _line->h();
        }
        if (active)
            active->resize(px, py, pw, ph);
    }
    if (_line->layoutFlags)
        _line->layout();
    if (active && active->layoutFlags)
        active->layout();
    Fl_Widget::layout();
    redraw();
}

int ChromeTabs::handle(int event)
{
    using Base = Widget<Fl_Group>;
    switch (event) {
    case FL_SHOW:
        add_timeout(this, min_time_out);
        return Base::handle(event);
    case widgetTimeoutEvent:
        remove_timeout(this);
        if (!_line->active_button() && page_count() > 0)
            tab_index(tab_index());
        return 1;
    case FL_KEYDOWN:
    case FL_SHORTCUT: {
        const int key = Fl::event_key();
        const int n = page_count();
        if ((key == 't' || key == 'T') && is_modifier_key(false, false, true)) {
            tab_index(0);
            return 1;
        }
        if (key == FL_Tab && n > 0 && contains(Fl::focus())) {
            if (is_modifier_key(false, false, true)) {
                const int i = tab_index();
                tab_index(i + 1 >= n ? 0 : i + 1);
                return 1;
            }
            if (is_modifier_key(false, true, true)) {
                const int i = tab_index();
                tab_index(i <= 0 ? n - 1 : i - 1);
                return 1;
            }
        }
        return Base::handle(event);
    }
    default:
        return Base::handle(event);
    }
}

// ---------------------------------------------------------------------------
// Side buttons

ChromeNaviButton::ChromeNaviButton(Type t) : Button("", 0), type(t)
{
    size(sideButtonSize, sideButtonSize);
    menu._afterPopupSignal.attach(this, &ChromeNaviButton::customizeMenuCallback);
}

ChromeNaviButton::~ChromeNaviButton() = default;

void ChromeNaviButton::fill_menuItems()
{
    items.clear();
    auto* line = dynamic_cast<ChromeTabLine*>(parent());
    ChromeTabs* t = line ? line->tabs() : nullptr;
    if (t && type == TabList) {
        auto* active = line->active_button();
        for (int i = ChromeTabLine::firstTabIndex; i < line->children(); ++i) {
            ChromeTabButton* b = line->tab_button(i);
            items.pushBack(menuItem(i, b->menu_title.c_str(), b == active ? activeItemFlag : 0, 0, b->icon,
                                    activateButtonCallback));
        }
    } else if (t) {
        auto* customizer = dynamic_cast<MenuCustomizer*>(t->active_tab());
        if (customizer && customizer->isSupportedMenuPlace(MenuCustomizer::MainMenuPlace)) {
            const size_t from = items.count();
            customizer->getCustomeItems(MenuCustomizer::MainMenuPlace, items);
            for (size_t i = from; i < items.count(); ++i)
                if (!items[i].callback && !items[i].isSeparator())
                    items[i].callback = customizeMenuCallback;
            if (items.count() > from)
                items.pushBack(MenuItem::separator());
        }
        chromeTabsServices().getMainMenuItems(items);
    }
    items.pushBack(MenuItem::null());
}

void ChromeNaviButton::activateButtonCallback(core::Signal& s)
{
    auto* self = dynamic_cast<ChromeNaviButton*>(s.receiver);
    auto* item = static_cast<MenuItem*>(s.data);
    auto* line = self ? dynamic_cast<ChromeTabLine*>(self->parent()) : nullptr;
    if (line && item)
        if (ChromeTabButton* b = line->tab_button(item->id))
            line->set_active(b);
}

void ChromeNaviButton::customizeMenuCallback(core::Signal& s)
{
    auto* self = dynamic_cast<ChromeNaviButton*>(s.receiver);
    auto* item = static_cast<MenuItem*>(s.data);
    auto* line = self ? dynamic_cast<ChromeTabLine*>(self->parent()) : nullptr;
    if (!line || !line->tabs() || !item)
        return;
    if (auto* customizer = dynamic_cast<MenuCustomizer*>(line->tabs()->active_tab()))
        customizer->excuteCustomItem(MenuCustomizer::MainMenuPlace, *item);
}

int ChromeNaviButton::handle(int event)
{
    if (event == FL_PUSH && Fl::event_key() == FL_Button + 1) {
        fill_menuItems();
        menu.popupAt(core::Rect{x(), y(), x() + w(), y() + h()}, items.data(), core::PopupAlignRight);
        return 1;
    }
    if (event == FL_FOCUS)
        return 0;
    return Button::handle(event);
}

void ChromeNaviButton::draw()
{
    drawDisc(this, hover);
    if (type == MainMenu)
        draw_image(mainMenuImage, imageSize24, x() + (w() - 24) / 2 + 1, y() + (h() - 24) / 2 + 1, false);
    else
        draw_arrow_icon(x() + 1, y() + 1, w(), h(), 4, 7, true, 0, true);
}

ChromeNotifyButton::ChromeNotifyButton() : Button("", 0)
{
    size(sideButtonSize, sideButtonSize);
    notify::NotifyView::instance().setNotifyButton(this);
    Fl::repeat_timeout(0, updateTimeout, this);
}

ChromeNotifyButton::~ChromeNotifyButton()
{
    Fl::remove_timeout(updateTimeout, this);
    if (notify::NotifyView::instance().notifyButton() == this)
        notify::NotifyView::instance().setNotifyButton(nullptr);
}

void ChromeNotifyButton::setNewNotifications(const adt::LongString& hint)
{
    _hint = hint;
    tooltip(_hint.c_str());
    updateTimeoutImpl();
}

void ChromeNotifyButton::setNewNotifications(adt::Array<int> newImages, adt::LongString hint)
{
    images = std::move(newImages);
    setNewNotifications(hint);
}

void ChromeNotifyButton::updateTimeout(void* button)
{
    Fl::repeat_timeout(0.5, updateTimeout, button);
    static_cast<ChromeNotifyButton*>(button)->updateTimeoutImpl();
}

void ChromeNotifyButton::updateTimeoutImpl()
{
    notify::NotifyView& centre = notify::NotifyView::instance();
    const bool blink = centre.isBlink();
    if (!blink && !centre.isActive())
        return;
    if (!visible()) {
        show();
        if (parent())
            parent()->relayout();
    }
    // A blink repaints at its own rate; a steady button only when what it
    // shows changed.
    int id = 0;
    const bool unread = centre.existNonReadedNotifications(id);
    const bool changed = blink != blinking || unread != shownUnread || id != shownImageId;
    blinking = blink;
    shownUnread = unread;
    shownImageId = id;
    if (blinking) {
        blink_phase = !blink_phase;
        if (blink_phase && ++image_index >= images.count())
            image_index = 0;
    }
    if (blinking || changed)
        redraw();
}

int ChromeNotifyButton::handle(int event)
{
    if (event == FL_PUSH && Fl::event_key() == FL_Button + 1 && active() && visible() && Fl::event_inside(this)) {
        notify::NotifyView& centre = notify::NotifyView::instance();
        centre.setActive();
        updateTimeoutImpl();
        centre.showWindow();
        return 1;
    }
    if (event == FL_FOCUS)
        return 0;
    return Button::handle(event);
}

void ChromeNotifyButton::draw()
{
    if (box() != FL_NO_BOX)
        fl_draw_box(hover ? Fl_Boxtype(71) : FL_VURO_UP_BOX, x(), y(), w(), h() - 1, color());
    const int ix = x() + w() / 2 - 8;
    const int iy = y() + h() / 2 - 8;
    if (blinking) {
        if (blink_phase && image_index < images.count())
            draw_image(images[image_index], imageSize16, ix, iy, false);
        return;
    }
    int id = 0;
    const bool unread = notify::NotifyView::instance().existNonReadedNotifications(id);
    draw_image(id ? id : logImage, imageSize16, ix, iy, !unread);
}

ChromeLogButton::ChromeLogButton() : Button("", 0)
{
    size(sideButtonSize, sideButtonSize);
    DebugLogWindow::instance()->setLogButton(this);
    Fl::repeat_timeout(0, updateTimeout, this);
}

ChromeLogButton::~ChromeLogButton()
{
    Fl::remove_timeout(updateTimeout, this);
    DebugLogWindow* log = DebugLogWindow::instance();
    if (log->logButton() == this)
        log->setLogButton(nullptr);
}

void ChromeLogButton::updateTimeout(void* button)
{
    Fl::repeat_timeout(0.5, updateTimeout, button);
    static_cast<ChromeLogButton*>(button)->updateTimeoutImpl();
}

void ChromeLogButton::updateTimeoutImpl()
{
    const bool blink = DebugLogWindow::instance()->isBlink();
    const bool changed = blink != blinking;
    blinking = blink;
    if (blinking)
        blink_phase = !blink_phase;
    // A blink repaints at its own rate; the steady button stays as drawn.
    if (blinking || changed)
        redraw();
}

int ChromeLogButton::handle(int event)
{
    if (event == FL_PUSH && Fl::event_key() == FL_Button + 1 && active() && visible() && Fl::event_inside(this)) {
        DebugLogWindow* log = DebugLogWindow::instance();
        log->clearNewMessages();
        updateTimeoutImpl();
        Fl_Group* main = chromeTabsServices().mainWindow();
        Fl_Widget* frame = main ? static_cast<Fl_Widget*>(main) : static_cast<Fl_Widget*>(window());
        const int W = frame ? frame->w() : 0;
        const int H = frame ? frame->h() : 0;
        const int lw = 3 * W / 16 + 50;
        const int lh = H / 2 + 70;
        log->setSizeWindow(W - lw - 10, (H - lh) / 3, lw, lh);
        log->show(main);
        return 1;
    }
    if (event == FL_FOCUS)
        return 0;
    return Button::handle(event);
}

void ChromeLogButton::draw()
{
    drawDisc(this, hover);
    const int ix = x() + (w() - 16) / 2;
    const int iy = y() + (h() - 16) / 2;
    if (!blinking)
        draw_image(logImage, imageSize16, ix, iy, true);
    else if (blink_phase)
        draw_image(logImage, imageSize16, ix, iy, false);
}

// ---------------------------------------------------------------------------
// Closing several tabs

CloseTabProcess::CloseTabProcess(Stage s, ChromeTabLine* l) : stage(s), line(l) {}

CloseTabProcess::~CloseTabProcess() = default;

int CloseTabProcess::process()
{
    if (stage == CloseOthers || stage == CloseRight)
        return doCloseTabs();
    return 0;
}

int CloseTabProcess::doCloseTabs()
{
    if (!tabs) {
        tabs = line ? line->tabs() : nullptr;
        if (!tabs) {
            stage = Ready;
            return 0;
        }
    }
    if (_lastCount > 0 && _lastCount == line->children()) {
        if (auto* cached = dynamic_cast<GenericCachedTab*>(pageAt(tabs, _lastIndex))) {
            if (cached->isTabClosing())
                return 1;
            cached->waitCloseQuery();
            if (cached->isTabClosing())
                return 1;
            stage = Ready;
            return 0;
        }
    }
    _lastCount = -1;
    _lastIndex = -1;
    auto* anchor = static_cast<ChromeTabButton*>(line->active_button());
    int ai = anchor ? line->find(anchor) : ChromeTabLine::firstTabIndex;
    if (stage == CloseOthers && anchor) {
        for (int i = ChromeTabLine::firstTabIndex; i <= ai; ++i) {
            ChromeTabButton* b = line->tab_button(i);
            if (!pinnedKind(b)) {
                if (b != anchor)
                    tabs->exchange_tabs(anchor, b);
                break;
            }
        }
        ai = line->find(anchor);
    }
    const int stop = std::max(ai, ChromeTabLine::firstTabIndex);
    for (int i = line->children() - 1; i > stop; --i) {
        ChromeTabButton* b = line->tab_button(i);
        if (!b || pinnedKind(b))
            continue;
        const int c = int(b->argument());
        Fl_Widget* page = pageAt(tabs, c);
        if (auto* cached = dynamic_cast<GenericCachedTab*>(page)) {
            const int before = line->children();
            cached->waitCloseQuery();
            if (line->children() == before) {
                _lastCount = before;
                _lastIndex = c;
                return 1;
            }
        } else {
            tabs->del_tab(c - 1);
        }
    }
    stage = Ready;
    return 0;
}

void processCloseTabProcess(void* data)
{
    while (closeTabProcess) {
        CloseTabProcess* p = closeTabProcess.get();
        if (p->stage == CloseTabProcess::Ready) {
            closeTabProcess.free();
            return;
        }
        const CloseTabProcess::Stage before = p->stage;
        int answer;
        try {
            answer = p->process();
        } catch (const adt::DetailedException& e) {
            core::globalAsyncErrors.add(e);
            closeTabProcess.free();
            return;
        } catch (const std::exception& e) {
            core::globalAsyncErrors.add(e);
            closeTabProcess.free();
            return;
        }
        if (answer == 1 || p->stage == before) {
            Fl::repeat_timeout(0, processCloseTabProcess, data);
            return;
        }
    }
}

} // namespace gui
