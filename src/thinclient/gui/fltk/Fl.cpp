#include "thinclient/gui/fltk/FL/Fl.H"

#include <algorithm>
#include <vector>

#include "thinclient/gui/fltk/FL/Fl_Preferences.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/x.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"

char* Fl::e_text = const_cast<char*>("");
int Fl::e_length = 0;
bool Fl::e_text_of_taken_key = false;

int Fl::e_number = 0;
int Fl::e_x = 0;
int Fl::e_y = 0;
int Fl::e_x_root = 0;
int Fl::e_y_root = 0;
int Fl::e_dx = 0;
int Fl::e_dy = 0;
int Fl::e_state = 0;
int Fl::e_clicks = 0;
int Fl::e_is_click = 0;
int Fl::e_keysym = 0;
int Fl::e_original_keysym = 0;
void* Fl::e_clipboard_data = nullptr;
const char* Fl::e_clipboard_type = "";

Fl_Event_Dispatch Fl::e_dispatch = nullptr;

Fl_Widget* Fl::focus_ = nullptr;
Fl_Widget* Fl::pushed_ = nullptr;
Fl_Widget* Fl::belowmouse_ = nullptr;
Fl_Widget* Fl::selection_owner_ = nullptr;
Fl_Window* Fl::modal_ = nullptr;
Fl_Window* Fl::grab_ = nullptr;

int Fl::damage_ = 0;

Fl_Atclose_Handler Fl::atclose = Fl::default_atclose;

Fl_Window* fl_xfocus = nullptr;
Fl_Window* fl_xmousewin = nullptr;
Fl_Widget* fl_oldfocus = nullptr;
int (*fl_local_grab)(int) = nullptr;
int dnd_flag = 0;

namespace {

struct Handler {
    Fl_Event_Handler handle;
    Handler* next;
};
Handler* handlers = nullptr;

struct SystemHandler {
    Fl_System_Handler handle;
    void* data;
    SystemHandler* next;
};
SystemHandler* systemHandlers = nullptr;

struct Check {
    Fl_Timeout_Handler cb;
    void* arg;
    Check* next;
};
Check* firstCheck = nullptr;
Check* nextCheck = nullptr;
Check* freeCheck = nullptr;

// Addresses of watched widget pointers.
std::vector<Fl_Widget**> watched;
// Widgets waiting for deletion at the next safe point.
std::vector<Fl_Widget*> deletions;

bool optionsRead = false;
bool options[Fl::OPTION_LAST];

int scrollbarSize = 16;

// The offset that makes window's event coordinates those of w: window's
// position less that of every window w lies in (w included).
int sendEvent(int event, Fl_Widget* to, Fl_Window* window)
{
    int dx = window ? window->x() : 0;
    int dy = window ? window->y() : 0;
    for (const Fl_Widget* w = to; w; w = w->parent()) {
        if (w->type() >= FL_WINDOW) {
            dx -= w->x();
            dy -= w->y();
        }
    }
    const int saveE = Fl::e_number;
    const int saveX = Fl::e_x;
    const int saveY = Fl::e_y;
    Fl::e_number = event;
    Fl::e_x += dx;
    Fl::e_y += dy;
    const int ret = to->handle(event);
    Fl::e_number = saveE;
    Fl::e_x = saveX;
    Fl::e_y = saveY;
    return ret;
}

int sendHandlers(int e)
{
    for (const Handler* h = handlers; h; h = h->next) {
        if (h->handle(e))
            return 1;
    }
    return 0;
}

// Mouse-button codes keep the focus change tied to the click.
bool isMouseButtonKey(int key)
{
    return key >= FL_Button + 1 && key <= FL_Button + 3;
}

// The preferences are those of the toolkit itself, not of the program.
const char* const TOOLKIT_VENDOR = "fltk.org";

void readOptions()
{
    struct Name {
        Fl::Fl_Option option;
        const char* key;
        int systemDefault;
    };
    static const Name names[] = {
        {Fl::OPTION_ARROW_FOCUS, "ArrowFocus", 0},   {Fl::OPTION_VISIBLE_FOCUS, "VisibleFocus", 1},
        {Fl::OPTION_DND_TEXT, "DNDText", 1},         {Fl::OPTION_SHOW_TOOLTIPS, "ShowTooltips", 1},
        {Fl::OPTION_FNFC_USES_GTK, "FNFCUsesGTK", 1},
    };
    {
        Fl_Preferences prefs(Fl_Preferences::SYSTEM, TOOLKIT_VENDOR, "fltk");
        Fl_Preferences optPrefs(prefs, "options");
        for (const Name& n : names) {
            int v = 0;
            optPrefs.get(n.key, v, n.systemDefault);
            options[n.option] = v != 0;
        }
    }
    {
        // A user's value overrides the system's only when it is there and
        // not negative.
        Fl_Preferences prefs(Fl_Preferences::USER, TOOLKIT_VENDOR, "fltk");
        Fl_Preferences optPrefs(prefs, "options");
        for (const Name& n : names) {
            int v = -1;
            optPrefs.get(n.key, v, -1);
            if (v >= 0)
                options[n.option] = v != 0;
        }
    }
    optionsRead = true;
}

} // namespace

int Fl::event_inside(int xx, int yy, int ww, int hh)
{
    const int mx = e_x - xx;
    const int my = e_y - yy;
    return mx >= 0 && mx < ww && my >= 0 && my < hh;
}

int Fl::event_inside(const Fl_Widget* o)
{
    return event_inside(o->x(), o->y(), o->w(), o->h());
}

// ---------------------------------------------------------------- focus

void Fl::focus(Fl_Widget* o)
{
    if (grab())
        return;
    if (o && !o->visible_focus())
        return;
    Fl_Widget* p = focus_;
    if (o == p)
        return;
    compose_reset();
    focus_ = o;
    // The focus window must be the top window of the new focus, or
    // fl_fix_focus would take the focus away again.
    if (o) {
        Fl_Window* win = nullptr;
        Fl_Window* w1 = o->as_window();
        if (!w1)
            w1 = o->window();
        while (w1) {
            win = w1;
            w1 = win->window();
        }
        if (win)
            fl_xfocus = win;
    }
    fl_oldfocus = nullptr;
    const int oldEvent = e_number;
    e_number = FL_UNFOCUS;
    for (; p; p = p->parent()) {
        p->handle(FL_UNFOCUS);
        fl_oldfocus = p;
    }
    e_number = oldEvent;
}

void Fl::belowmouse(Fl_Widget* o)
{
    if (grab())
        return;
    Fl_Widget* p = belowmouse_;
    if (o == p)
        return;
    belowmouse_ = o;
    const int oldEvent = e_number;
    e_number = dnd_flag ? FL_DND_LEAVE : FL_LEAVE;
    for (; p && !p->contains(o); p = p->parent())
        p->handle(e_number);
    e_number = oldEvent;
}

void fl_fix_focus()
{
    if (Fl::grab())
        return;
    if (fl_xfocus) {
        const int savedKey = Fl::e_keysym;
        if (!isMouseButtonKey(Fl::e_keysym))
            Fl::e_keysym = 0;
        Fl_Widget* w = fl_xfocus;
        while (w->parent())
            w = w->parent();
        if (Fl::modal())
            w = Fl::modal();
        if (!w->contains(Fl::focus()) && !w->take_focus())
            Fl::focus(w);
        Fl::e_keysym = savedKey;
    } else {
        Fl::focus(nullptr);
    }

    if (Fl::pushed())
        return;
    if (fl_xmousewin) {
        Fl_Widget* w = fl_xmousewin;
        if (Fl::modal())
            w = Fl::modal();
        if (!w->contains(Fl::belowmouse())) {
            const int oldEvent = Fl::e_number;
            Fl::e_number = FL_ENTER;
            w->handle(FL_ENTER);
            Fl::e_number = oldEvent;
            if (!w->contains(Fl::belowmouse()))
                Fl::belowmouse(w);
        } else {
            // Brings the enter and leave state up to date.
            Fl::e_x = Fl::e_x_root - fl_xmousewin->x();
            Fl::e_y = Fl::e_y_root - fl_xmousewin->y();
            const int oldEvent = Fl::e_number;
            Fl::e_number = FL_MOVE;
            w->handle(FL_MOVE);
            Fl::e_number = oldEvent;
        }
    } else {
        Fl::belowmouse(nullptr);
        Fl_Tooltip::enter(nullptr);
    }
}

void fl_throw_focus(Fl_Widget* o)
{
    if (o->contains(Fl::pushed()))
        Fl::pushed_ = nullptr;
    if (o->contains(Fl::belowmouse()))
        Fl::belowmouse_ = nullptr;
    if (o->contains(Fl::focus()))
        Fl::focus_ = nullptr;
    if (o == fl_xfocus)
        fl_xfocus = nullptr;
    if (o == Fl_Tooltip::current())
        Fl_Tooltip::current(nullptr);
    if (o == fl_xmousewin)
        fl_xmousewin = nullptr;
    Fl_Tooltip::exit(o);
    fl_fix_focus();
}

// ---------------------------------------------------------------- dispatch

int Fl::handle(int e, Fl_Window* window)
{
    if (e_dispatch)
        return e_dispatch(e, window);
    return handle_(e, window);
}

int Fl::handle_(int e, Fl_Window* window)
{
    e_number = e;
    if (fl_local_grab)
        return fl_local_grab(e);

    Fl_Widget* wi = window;

    switch (e) {
    case FL_CLOSE:
        if (grab() || (modal() && window != modal()))
            return 0;
        if (wi)
            wi->do_callback();
        return 1;

    case FL_SHOW:
        if (wi)
            wi->Fl_Widget::show();
        return 1;

    case FL_HIDE:
        if (wi)
            wi->Fl_Widget::hide();
        return 1;

    case FL_PUSH:
        if (grab())
            wi = grab();
        else if (modal() && wi != modal())
            return 0;
        if (pushed_)
            pushed_->handle_outside(FL_PUSH);
        pushed_ = wi;
        Fl_Tooltip::current(wi);
        if (wi && sendEvent(e, wi, window))
            return 1;
        // A press nobody took still brings its window to the front.
        if (window)
            window->show();
        return 1;

    case FL_DND_ENTER:
    case FL_DND_DRAG:
        dnd_flag = 1;
        break;

    case FL_DND_LEAVE:
        dnd_flag = 1;
        belowmouse(nullptr);
        dnd_flag = 0;
        return 1;

    case FL_DND_RELEASE:
        wi = belowmouse();
        break;

    case FL_MOVE:
    case FL_DRAG:
        fl_xmousewin = window;
        if (pushed()) {
            wi = pushed();
            if (grab())
                wi = grab();
            e_number = e = FL_DRAG;
        } else if (grab()) {
            wi = grab();
        } else if (modal() && wi != modal()) {
            return 0;
        }
        {
            Fl_Widget* before = belowmouse();
            const int ret = wi && sendEvent(e, wi, window);
            if (before != belowmouse())
                Fl_Tooltip::enter(belowmouse());
            return ret;
        }

    case FL_RELEASE: {
        if (grab()) {
            wi = grab();
            pushed_ = nullptr;
        } else if (pushed()) {
            wi = pushed();
            pushed_ = nullptr;
        } else if (modal() && wi != modal()) {
            return 0;
        }
        const int r = wi ? sendEvent(e, wi, window) : 0;
        fl_fix_focus();
        return r;
    }

    case FL_UNFOCUS:
        window = nullptr;
        [[fallthrough]];
    case FL_FOCUS:
        fl_xfocus = window;
        fl_fix_focus();
        return 1;

    case FL_KEYUP:
        wi = grab();
        if (!wi)
            wi = focus();
        if (!wi)
            return 0;
        for (; wi; wi = wi->parent()) {
            if (sendEvent(FL_KEYUP, wi, window))
                return 1;
        }
        return 0;

    case FL_KEYBOARD:
        Fl_Tooltip::enter(nullptr);
        fl_xfocus = window;
        wi = grab();
        if (!wi)
            wi = focus();
        if (wi) {
            if (wi->stateBits & Fl_Widget::STATE_KEYS_ALONE) {
                if (wi->canTakesKeyEvents() && sendEvent(FL_KEYBOARD, wi, window))
                    return 1;
            } else if (wi->takesevents_r()) {
                while (wi) {
                    Fl_Widget_Tracker tracker(wi);
                    if (sendEvent(FL_KEYBOARD, wi, window))
                        return 1;
                    // A widget that deleted itself cannot lead us to its
                    // ancestors; the key did its work.
                    if (tracker.deleted())
                        return 1;
                    wi = wi->parent();
                }
            }
        }
        if (e_text_of_taken_key)
            return 0;
        if (handle(FL_SHORTCUT, window))
            return 1;
        {
            // An unused key may still be a shortcut in the other case.
            const unsigned char c = static_cast<unsigned char>(e_text[0]);
            if (c >= 'a' && c <= 'z')
                e_text[0] = char(c - 'a' + 'A');
            else if (c >= 'A' && c <= 'Z')
                e_text[0] = char(c - 'A' + 'a');
            else
                return 0;
        }
        e_number = e = FL_SHORTCUT;
        [[fallthrough]];

    case FL_SHORTCUT: {
        if (grab()) {
            wi = grab();
            break;
        }
        // The widget below the mouse, or the nearest ancestor above every
        // inactive one.
        Fl_Widget* start = nullptr;
        for (Fl_Widget* p = belowmouse(); p; p = p->parent()) {
            if (p->active_r()) {
                start = p;
                break;
            }
        }
        if (!start) {
            start = modal();
            if (!start)
                start = window;
        } else if (start->window() != first_window() && first_window()) {
            if (sendEvent(FL_SHORTCUT, first_window(), first_window()))
                return 1;
        }
        for (wi = start; wi; wi = wi->parent()) {
            if (sendEvent(FL_SHORTCUT, wi, wi->window()))
                return 1;
        }
        if (sendHandlers(FL_SHORTCUT))
            return 1;
        if (event_key() == FL_Escape) {
            wi = modal();
            if (!wi)
                wi = window;
            if (wi)
                wi->do_callback();
            return 1;
        }
        return 0;
    }

    case FL_ENTER:
        fl_xmousewin = window;
        fl_fix_focus();
        Fl_Tooltip::enter(belowmouse_);
        return 1;

    case FL_LEAVE:
        if (!pushed_) {
            belowmouse(nullptr);
            Fl_Tooltip::enter(nullptr);
        }
        if (window == fl_xmousewin) {
            fl_xmousewin = nullptr;
            fl_fix_focus();
        }
        return 1;

    case FL_MOUSEWHEEL:
        fl_xfocus = window;
        if (grab() && grab() != modal() && grab() != window) {
            if (sendEvent(e, grab(), window))
                return 1;
        }
        if (modal()) {
            sendEvent(e, modal(), window);
            return 1;
        }
        if (wi && sendEvent(e, wi, window))
            return 1;
        break;

    default:
        break;
    }

    if (wi && sendEvent(e, wi, window)) {
        dnd_flag = 0;
        return 1;
    }
    dnd_flag = 0;
    return sendHandlers(e);
}

// ---------------------------------------------------------------- windows

Fl_Window* Fl::first_window()
{
    Fl_X* i = Fl_X::first;
    return i ? i->window : nullptr;
}

Fl_Window* Fl::next_window(const Fl_Window* w)
{
    Fl_X* i = w->record;
    if (!i)
        return nullptr;
    i = i->next;
    return i ? i->window : nullptr;
}

void Fl::first_window(Fl_Window* w)
{
    if (!w || !w->shown())
        return;
    fl_find(unsigned(w->record->id));
}

Fl_Window* fl_find(unsigned id)
{
    for (Fl_X** pp = &Fl_X::first; *pp; pp = &(*pp)->next) {
        Fl_X* x = *pp;
        if (unsigned(x->id) != id)
            continue;
        if (x != Fl_X::first && !Fl::modal()) {
            *pp = x->next;
            x->next = Fl_X::first;
            Fl_X::first = x;
        }
        return x->window;
    }
    return nullptr;
}

// ---------------------------------------------------------------- damage

void Fl_Widget::damage(uchar fl)
{
    if (type() < FL_WINDOW) {
        damage(fl, x(), y(), w(), h());
        return;
    }
    Fl_X* i = static_cast<Fl_Window*>(this)->record;
    if (!i)
        return;
    XDestroyRegion(i->region);
    i->region = nullptr;
    damage_ |= fl;
    Fl::damage_ = 1;
}

void Fl_Widget::damage(uchar fl, int X, int Y, int W, int H)
{
    Fl_Widget* wi = this;
    while (wi->type() < FL_WINDOW) {
        wi->damage_ |= fl;
        wi = wi->parent();
        if (!wi)
            return;
        fl = FL_DAMAGE_CHILD;
    }
    Fl_X* i = static_cast<Fl_Window*>(wi)->record;
    if (!i)
        return;
    if (X < 0) {
        W += X;
        X = 0;
    }
    if (Y < 0) {
        H += Y;
        Y = 0;
    }
    if (W > wi->w() - X)
        W = wi->w() - X;
    if (H > wi->h() - Y)
        H = wi->h() - Y;
    if (W <= 0 || H <= 0)
        return;
    if (X == 0 && Y == 0 && W == wi->w() && H == wi->h()) {
        XDestroyRegion(i->region);
        i->region = nullptr;
        wi->damage_ |= fl;
    } else if (wi->damage()) {
        // The region stays the first rectangle damaged since the last flush:
        // every repaint covers the whole viewport anyway.
        wi->damage_ |= fl;
    } else {
        XDestroyRegion(i->region);
        i->region = XRectangleRegion(X, Y, W, H);
        wi->damage_ = fl;
    }
    Fl::damage_ = 1;
}

void Fl_Widget::redraw()
{
    damage(FL_DAMAGE_ALL);
}

void Fl::redraw()
{
    for (Fl_X* i = Fl_X::first; i; i = i->next)
        i->window->redraw();
}

void Fl::flush()
{
    if (!damage_)
        return;
    damage_ = 0;
    for (Fl_X* i = Fl_X::first; i; i = i->next) {
        if (i->waitForExpose) {
            damage_ = 1;
            continue;
        }
        Fl_Window* wi = i->window;
        if (!wi->visible_r())
            continue;
        if (wi->damage()) {
            wi->flush();
            wi->clear_damage();
        }
        XDestroyRegion(i->region);
        i->region = nullptr;
    }
}

void Fl_Window::flush()
{
    if (!record)
        return;
    make_current();
    if (layoutFlags)
        layout();
    draw();
}

int Fl_Window::handle(int ev)
{
    if (parent() && ev == FL_SHOW && !shown())
        show();
    return Fl_Group::handle(ev);
}

void Fl_Window::hide()
{
    clear_visible();
    if (!shown())
        return;
    Fl_X* ip = record;
    Fl_X** pp = &Fl_X::first;
    for (; *pp != ip; pp = &(*pp)->next) {
        if (!*pp)
            return;
    }
    *pp = ip->next;
    record = nullptr;

    // Windows inside this one go too, and come back with it.
    for (Fl_X* wi = Fl_X::first; wi;) {
        Fl_Window* W = wi->window;
        if (W->window() == this) {
            W->hide();
            W->set_visible();
            wi = Fl_X::first;
        } else {
            wi = wi->next;
        }
    }

    if (this == Fl::modal_) {
        Fl_Window* W;
        for (W = Fl::first_window(); W; W = Fl::next_window(W)) {
            if (W->modal())
                break;
        }
        Fl::modal_ = W;
    }

    fl_throw_focus(this);
    handle(FL_HIDE);

    XDestroyRegion(ip->region);
    delete ip;
}

// ---------------------------------------------------------------- lifetime

void Fl::delete_widget(Fl_Widget* wi)
{
    if (!wi)
        return;
    if (wi->visible_r())
        wi->hide();
    Fl_Window* win = wi->as_window();
    if (win && win->shown())
        win->hide();
    if (std::find(deletions.begin(), deletions.end(), wi) != deletions.end())
        return;
    if (deletions.size() == deletions.capacity())
        deletions.reserve(deletions.size() + 10);
    deletions.push_back(wi);
}

void Fl::do_widget_deletion()
{
    // Destructors may list further widgets: those go in the same pass.
    for (size_t i = 0; i < deletions.size(); ++i)
        delete deletions[i];
    deletions.clear();
}

void Fl::watch_widget_pointer(Fl_Widget*& w)
{
    Fl_Widget** wp = &w;
    if (std::find(watched.begin(), watched.end(), wp) != watched.end())
        return;
    if (watched.size() == watched.capacity())
        watched.reserve(watched.size() + 8);
    watched.push_back(wp);
}

void Fl::release_widget_pointer(Fl_Widget*& w)
{
    Fl_Widget** wp = &w;
    watched.erase(std::remove(watched.begin(), watched.end(), wp), watched.end());
}

void Fl::clear_widget_pointer(const Fl_Widget* w)
{
    if (!w)
        return;
    for (Fl_Widget** wp : watched) {
        if (*wp == w)
            *wp = nullptr;
    }
}

Fl_Widget_Tracker::Fl_Widget_Tracker(Fl_Widget* wi) : wp_(wi)
{
    Fl::watch_widget_pointer(wp_);
}

Fl_Widget_Tracker::~Fl_Widget_Tracker()
{
    Fl::release_widget_pointer(wp_);
}

double Fl::wait(double)
{
    do_widget_deletion();
    return 0;
}

int Fl::wait()
{
    do_widget_deletion();
    return Fl_X::first != nullptr;
}

int Fl::check()
{
    do_widget_deletion();
    return Fl_X::first != nullptr;
}

int Fl::run()
{
    while (wait())
        ;
    return 0;
}

int Fl::ready()
{
    return 0;
}

// ---------------------------------------------------------------- handlers

void Fl::add_handler(Fl_Event_Handler ha)
{
    handlers = new Handler{ha, handlers};
}

void Fl::remove_handler(Fl_Event_Handler ha)
{
    for (Handler** pp = &handlers; *pp; pp = &(*pp)->next) {
        if ((*pp)->handle == ha) {
            Handler* h = *pp;
            *pp = h->next;
            delete h;
            return;
        }
    }
}

void Fl::add_system_handler(Fl_System_Handler ha, void* data)
{
    systemHandlers = new SystemHandler{ha, data, systemHandlers};
}

void Fl::remove_system_handler(Fl_System_Handler ha)
{
    for (SystemHandler** pp = &systemHandlers; *pp; pp = &(*pp)->next) {
        if ((*pp)->handle == ha) {
            SystemHandler* h = *pp;
            *pp = h->next;
            delete h;
            return;
        }
    }
}

int fl_send_system_handlers(void* e)
{
    for (const SystemHandler* h = systemHandlers; h; h = h->next) {
        if (h->handle(e, h->data))
            return 1;
    }
    return 0;
}

void Fl::add_check(Fl_Timeout_Handler cb, void* argp)
{
    Check* t = freeCheck;
    if (t)
        freeCheck = t->next;
    else
        t = new Check;
    t->cb = cb;
    t->arg = argp;
    t->next = firstCheck;
    if (nextCheck == firstCheck)
        nextCheck = t;
    firstCheck = t;
}

void Fl::remove_check(Fl_Timeout_Handler cb, void* argp)
{
    for (Check** p = &firstCheck; *p;) {
        Check* t = *p;
        if (t->cb == cb && t->arg == argp) {
            if (nextCheck == t)
                nextCheck = t->next;
            *p = t->next;
            t->next = freeCheck;
            freeCheck = t;
        } else {
            p = &t->next;
        }
    }
}

int Fl::has_check(Fl_Timeout_Handler cb, void* argp)
{
    for (const Check* t = firstCheck; t; t = t->next) {
        if (t->cb == cb && t->arg == argp)
            return 1;
    }
    return 0;
}

void Fl::default_atclose(Fl_Window* window, void* v)
{
    window->hide();
    Fl_Widget::default_callback(window, v);
}

// ---------------------------------------------------------------- options

bool Fl::option(Fl_Option opt)
{
    if (!optionsRead)
        readOptions();
    if (opt < 0 || opt >= OPTION_LAST)
        return false;
    return options[opt];
}

void Fl::option(Fl_Option opt, bool val)
{
    if (opt < 0 || opt >= OPTION_LAST)
        return;
    if (!optionsRead)
        readOptions();
    options[opt] = val;
}

int Fl::scrollbar_size()
{
    return scrollbarSize;
}

void Fl::scrollbar_size(int size)
{
    scrollbarSize = size;
}

void Fl::reset_dispatch_state()
{
    e_number = e_x = e_y = e_x_root = e_y_root = e_dx = e_dy = 0;
    e_state = e_clicks = e_is_click = e_keysym = e_original_keysym = 0;
    e_text = const_cast<char*>("");
    e_length = 0;
    e_text_of_taken_key = false;
    e_dispatch = nullptr;
    focus_ = pushed_ = belowmouse_ = selection_owner_ = nullptr;
    modal_ = grab_ = nullptr;
    damage_ = 0;
    atclose = default_atclose;
    fl_xfocus = fl_xmousewin = nullptr;
    fl_oldfocus = nullptr;
    fl_local_grab = nullptr;
    dnd_flag = 0;
    while (handlers) {
        Handler* h = handlers;
        handlers = h->next;
        delete h;
    }
    while (systemHandlers) {
        SystemHandler* h = systemHandlers;
        systemHandlers = h->next;
        delete h;
    }
    while (firstCheck) {
        Check* t = firstCheck;
        firstCheck = t->next;
        delete t;
    }
    while (freeCheck) {
        Check* t = freeCheck;
        freeCheck = t->next;
        delete t;
    }
    nextCheck = nullptr;
    watched.clear();
    deletions.clear();
    optionsRead = false;
    scrollbarSize = 16;
    Fl_X::first = nullptr;
    Fl_X::_idGenerator = 0;
}
