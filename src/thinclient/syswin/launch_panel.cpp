#include "thinclient/syswin/launch_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "adt/adt_assert.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/widgets/draw_box.h"
#include "thinclient/gui/widgets/fl_tooltip_box.h"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_horz_layout.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_memo.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/gui/widgets/label_style.h"
#include "thinclient/gui/widgets/panel_style.h"
#include "thinclient/gui/widgets/scroll_bar_style.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/launch_panel_styles.h"
#include "thinclient/syswin/launch_pictures.h"
#include "thinclient/syswin/password_prompt.h"
#include "thinclient/syswin/search_panel.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/login_history.h"
#include "thinclient/syswin/popup_search_input.h"
#include "thinclient/syswin/process_login.h"

namespace gui {

namespace {

constexpr unsigned TileColor = 0xffffff00;
constexpr unsigned White = 0xffffff00;
constexpr unsigned HighlightFill = 0xf9f9f900;
constexpr unsigned PushedFill = 0xf2f2f200;
constexpr unsigned TextColor = 0x45454500;
constexpr int TextSize = 11;

adt::MemoryBuffer pictureBytes(const unsigned char* data, size_t size)
{
    adt::MemoryBuffer bytes;
    bytes.Assign(data, size);
    return bytes;
}

// Centred in the width when it fits, else from the left.
void drawCentred(const char* text, int x, int w, int baseline)
{
    if (!text || !*text)
        return;
    const double width = fl_width(text);
    fl_draw(text, int(std::strlen(text)), width < w ? x + int(w / 2 - width / 2) : x, baseline);
}

// The connection state window: starts the login with its values, shows the
// connection's progress each frame, closes with 1 once logged in and shows
// the error text with "Ок" when the login failed.
class LoginStateWindowV6 : public ViewPortAwareWindow {
public:
    static constexpr int Width = 300;
    static constexpr int Height = 293;

    LoginStateWindowV6(const adt::LongString& u, const adt::LongString& pw, const adt::LongString& srv,
                       const adt::LongString& ag, const adt::LongString& key, bool domain)
        : ViewPortAwareWindow("", 0x8038), user(u), password(pw), server(srv), agent(ag), authorizationKey(key),
          domainAuthentication(domain)
    {
        clientSize(Width, Height);
        picture = new Image(pictureBytes(launch_picture_connecting, launch_picture_connecting_size), nullptr);
        picture->setResourceParams(false, true, true, true, false);
        errorBox = new Memo();
        errorBox->readonly(1);
        errorBox->hide();
        adt::SharedPtr<EditStyle> boxStyle(new EditStyle(EditStyle::defaultStyleRef()));
        boxStyle->fontSize = 11;
        boxStyle->edgeColor = White;
        boxStyle->hoverEdgeColor = White;
        boxStyle->focusEdgeColor = White;
        errorBox->style = boxStyle;
        stateLabel = new Label("Подключение...", ws0x0);
        stateLabel->style(labelStyle());
        stateLabel->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        button = new Button("Отмена", 0);
        button->style(buttonStyle());
        button->callback(onButton, this);
        add(picture);
        add(stateLabel);
        add(errorBox);
        add(button);
        placeChildren();
        callback(onCloseCallback, this);

        serverName = server;
        userName = user;
        userPassword = password;
        agentName = agent;
        core::explicitAuthorizedKey = plainAuthorizationKeyName(authorizationKey);
        currentADLogin = domainAuthentication;
        processLogin();
    }

    // One column centred in the client area under the picture: the text
    // (label or error box), the button.
    void placeChildren()
    {
        const int column = std::max(240, boxW);
        const int cx = x() + client_dx() + (w() - client_dw() - column) / 2;
        const int cy = y() + client_dy();
        const int textH = std::max(30, boxH);
        picture->resize(cx + (column - 128) / 2, cy + 10, 128, 128);
        stateLabel->resize(cx, cy + 188, column, 30);
        errorBox->resize(cx + (column - boxW) / 2, cy + 188, boxW, boxH);
        button->resize(cx + (column - 120) / 2, cy + 188 + textH + 25, 120, 40);
    }

    // A long or multi-line error goes into the scrollable box, no larger
    // than half the viewport's width and 35 % of its height; the window
    // grows round it and is centred again.
    void showErrorText()
    {
        fl_font(stateLabel->labelfont(), 11);
        int tw = 0, th = 0;
        fl_measure(errorText.c_str(), tw, th);
        if (tw <= 489 && th <= 19) {
            stateLabel->copy_label(errorText.c_str());
            return;
        }
        stateLabel->hide();
        errorBox->value(errorText.c_str());
        errorBox->show();
        const EditStyle& st = errorBox->styleRef();
        const int scale = std::max(1, int(fl_pixel_width));
        boxW = std::min(tw + st.marginLeft + st.marginRight + errorBox->scrollSize(), viewport_w() / scale / 2);
        boxH = std::min(th + st.marginTop + st.marginBottom, int(viewport_h() / scale * 0.35));
        const int column = std::max(240, boxW);
        const int textH = std::max(30, boxH);
        clientSize(column + 60, Height - 30 + textH);
        placeChildren();
        position((viewport_w() / scale - w()) / 2, (viewport_h() / scale - h()) / 2);
    }

    void layout() override
    {
        ViewPortAwareWindow::layout();
        placeChildren();
    }

    int handle(int event) override
    {
        if (event == FL_KEYDOWN && Fl::event_key() == FL_Escape) {
            if (!errorShown)
                stopConnection();
            modalResult(2);
            return 1;
        }
        return Window::handle(event);
    }

    void updateConnectionState()
    {
        const int state = serverConnection->getConnectionState();
        // State 7 reads "Ошибка" as well: it is a failure like state 6.
        if (state == CS_ERROR || state == CS_ERROR_CLOSED) {
            uint32_t code = 0;
            adt::LongString detail;
            serverConnection->getErrorMessage(errorText, detail, code);
            picture->setContent(pictureBytes(launch_picture_warning, launch_picture_warning_size));
            showErrorText();
            button->copy_label("Ок");
            stopConnection();
            errorShown = true;
            damage_viewport();
            return;
        }
        stateLabel->copy_label(getConnectionStateText(state));
        damage_viewport();
        if (state == CS_CONNECTED)
            modalResult(1);
    }

    adt::LongString user, password, server, agent, authorizationKey, errorText;
    Image* picture = nullptr;
    Memo* errorBox = nullptr;
    int boxW = 0;
    int boxH = 0;
    Label* stateLabel = nullptr;
    Button* button = nullptr;
    bool errorShown = false;
    bool domainAuthentication = false;

private:
    void stopConnection()
    {
        if (serverConnection)
            serverConnection->stop();
    }
    // "Отмена" stops the login; "Ок" after a failure only closes.
    static void onButton(Fl_Widget*, void* data)
    {
        auto* window = static_cast<LoginStateWindowV6*>(data);
        if (!window->errorShown)
            window->stopConnection();
        window->modalResult(2);
    }
    static void onCloseCallback(Fl_Widget*, void* data)
    {
        auto* window = static_cast<LoginStateWindowV6*>(data);
        if (!window->errorShown)
            window->stopConnection();
        window->modalResult(2);
    }
};

} // namespace

ViewPortAwareWindow::ViewPortAwareWindow(const adt::LongString& caption, unsigned flags)
    : Window(caption, flags), viewportWidth(viewport_w()), viewportHeight(viewport_h())
{
}

void ViewPortAwareWindow::clientSize(int width, int height)
{
    clientWidth = width;
    clientHeight = height;
    size(width + client_dw(), height + client_dh());
}

void ViewPortAwareWindow::layout()
{
    if (clientWidth > 0 && clientHeight > 0) {
        const int width = clientWidth + client_dw();
        const int height = clientHeight + client_dh();
        if (width != w() || height != h())
            size(width, height);
    }
    Window::layout();
}

// --- tiles

IconPanel::IconPanel(LaunchItemsPanel& o, adt::MemoryBuffer&& picture) : Panel(nullptr, ws0x0)
{
    style(o.iconPanelStyle());
    image = new Image(std::move(picture), nullptr);
    image->setResourceParams(false, true, false, true, false);
    add(image);
}

void IconPanel::layout()
{
    Panel::layout();
    // The picture is a square of 80 % of the shorter client side, centred.
    const int cw = w() - client_dw();
    const int ch = h() - client_dh();
    const int side = int(std::min(cw, ch) * 0.8);
    image->resize(x() + client_dx() + (cw - side) / 2, y() + client_dy() + (ch - side) / 2, side, side);
}

LaunchItemPanel::LaunchItemPanel(LaunchItemsPanel& o) : Panel(nullptr, ws0x0), owner(o)
{
    resize(0, 0, TileWidth, TileHeight);
    style(o.launchItemsPanelStyle());
}

bool LaunchItemPanel::current() const
{
    return owner.currentPanel() == this;
}

void LaunchItemPanel::draw()
{
    if ((stateFlags & dragHidden) && !(stateFlags & drawForSnapshot))
        return;
    // Pressed and dragged tiles are a shade darker than the highlighted
    // (current, under the pointer, menu open) ones.
    unsigned fill = style().color;
    unsigned edge = style().edgeColor;
    if (stateFlags & (pushedFlag | dragging))
        fill = edge = PushedFill;
    else if ((stateFlags & (hover | popupOpen)) || current())
        fill = edge = HighlightFill;
    if (fill != unsigned(Colors::clNone) || edge != unsigned(Colors::clNone))
        drawBox(SDL_Rect{x(), y(), w(), h()}, BorderRadius{false, style().borderRadius, style().borderRadius}, fill,
                edge, DrawCorners::All, DrawEdges::All, 255, false);
    draw_children();
}

void LaunchItemPanel::drawLines(const char* title, const char* user) const
{
    fl_font(0, TextSize);
    fl_color(TextColor);
    const Geometry g = geometry();
    // The text's top sits 4 pixels above the line's top.
    const int ascent = fl_height() - fl_descent();
    drawCentred(title, g.contentX, g.contentW, g.titleY - 4 + ascent);
    drawCentred(user, g.contentX, g.contentW, g.titleY + g.lineH + 5 - 4 + ascent);
}

LaunchItemPanel::Geometry LaunchItemPanel::geometry() const
{
    Geometry g;
    const int left = x() + client_dx();
    const int top = y() + client_dy();
    const int W = w() - client_dw();
    const int H = h() - client_dh();
    const int r = style().borderRadius;
    const int buttonH = int(H * 0.10869565217391304);
    g.contentW = int(W * 0.7941176470588235);
    g.contentX = left + W - (W - g.contentW) / 2 - g.contentW;
    g.pictureY = top - r + 4 + buttonH + 4;
    g.pictureH = int(H * 0.7391304347826086);
    g.titleY = g.pictureY + g.pictureH + 12;
    g.lineH = int(H * 0.06304347826086956);
    return g;
}

// Results: 1 handled, 2 refused (consumed, the state did not change), 0 not
// handled.
int LaunchItemPanel::handle(int event)
{
    const bool inside = Fl::event_inside(this);
    switch (event) {
    case FL_ENTER:
        if (stateFlags & popupOpen)
            return 2;
        // In keyboard mode a pointer resting over a tile takes no highlight.
        if (owner.doNotUseCursor() && inside && !owner.keySelecting && !owner.forceEnter)
            return 2;
        stateFlags = uint8_t((stateFlags & ~(pushedFlag | dragging)) | hover);
        updateState();
        damage_viewport();
        return 1;
    case FL_LEAVE:
        if (stateFlags & popupOpen)
            return 2;
        if (owner.doNotUseCursor() && inside && !owner.keySelecting && !owner.forceLeave)
            return 2;
        stateFlags &= uint8_t(~(hover | pushedFlag | dragging));
        updateState();
        damage_viewport();
        return 1;
    case FL_PUSH:
        if (!inside)
            return 0;
        if (!current()) {
            if (!owner.sourcePanel(this))
                return 0;
        } else if (owner.dialog() || owner.connecting) {
            return 0;
        }
        pressX = Fl::event_x();
        pressY = Fl::event_y();
        // A press on the menu button is the button's: it never activates
        // the tile.
        if (auto* tile = dynamic_cast<LaunchConfigItemPanel*>(this);
            tile && tile->menuButton && tile->menuButton->visible() && Fl::event_inside(tile->menuButton)) {
            stateFlags = uint8_t((stateFlags | hover) & ~(pushedFlag | dragging));
            tile->menuButton->handle(event);
            // The release goes to the button, whose click opens the menu.
            Fl::pushed(tile->menuButton);
            return 1;
        }
        stateFlags |= hover;
        if (Fl::event_button() == FL_LEFT_MOUSE)
            stateFlags |= pushedFlag;
        else
            stateFlags &= uint8_t(~pushedFlag);
        stateFlags &= uint8_t(~dragging);
        damage_viewport();
        return 1;
    case FL_DRAG:
        // More than five pixels away from the press with the left button
        // held start a drag of a connection tile.
        if (pushed() && (std::abs(Fl::event_x() - pressX) > 5 || std::abs(Fl::event_y() - pressY) > 5)) {
            stateFlags &= uint8_t(~pushedFlag);
            if (Fl::event_state(FL_BUTTON1)) {
                stateFlags |= dragging;
                owner.beginDrag(this);
            }
        }
        return 1;
    case FL_RELEASE: {
        const bool click = (stateFlags & pushedFlag) && (stateFlags & hover) && inside;
        stateFlags &= uint8_t(~(pushedFlag | dragging));
        if (inside)
            stateFlags |= hover;
        else
            stateFlags &= uint8_t(~hover);
        damage_viewport();
        if (click)
            activateSignal.call(this);
        return 1;
    }
    default:
        return Panel::handle(event);
    }
}

void LaunchItemPanel::initDrag()
{
    stateFlags |= pushedFlag | dragHidden;
}

void LaunchItemPanel::stopDrag()
{
    stateFlags &= uint8_t(~(pushedFlag | dragHidden));
}

LaunchConfigItemPanel::LaunchConfigItemPanel(adt::SharedPtr<LaunchItem> launchItem, LaunchItemsPanel& o)
    : LaunchItemPanel(o), item(launchItem)
{
    ADT_ASSERT(item.get() != nullptr);
    adt::MemoryBuffer picture;
    if (item->icon.IsEmpty())
        picture = pictureBytes(launch_picture_person, launch_picture_person_size);
    else
        picture.Assign(item->icon.Data(), item->icon.Size());
    icon = new IconPanel(o, std::move(picture));
    menu = &o.popupMenu();
    menuButton = new ContextMenuButton(*this);
    insert(*menuButton, 0);
    add(icon);
}

void LaunchItemPanel::layout()
{
    Panel::layout();
    const Geometry g = geometry();
    for (int i = 0; i < children(); ++i)
        if (auto* picture = dynamic_cast<IconPanel*>(child(i)))
            picture->resize(g.contentX, g.pictureY, g.contentW, g.pictureH);
}

void LaunchConfigItemPanel::draw()
{
    if ((stateFlags & dragHidden) && !(stateFlags & drawForSnapshot))
        return;
    LaunchItemPanel::draw();
    drawLines(titleText().c_str(), convertUserName().c_str());
}

int LaunchConfigItemPanel::handle(int event)
{
    const int result = LaunchItemPanel::handle(event);
    if (result != 1)
        return result;
    if (event == FL_ENTER && Fl::event_inside(this) && !(stateFlags & dragging)) {
        _tooltip = titleText();
        fl_font(0, TextSize);
        if (fl_width(_tooltip.c_str()) > geometry().contentW)
            Fl_Tooltip::enter_area(this, x(), y(), w(), h(), _tooltip.c_str());
    } else if (event == FL_LEAVE) {
        Fl_Tooltip::exit(this);
    }
    return result;
}

void LaunchConfigItemPanel::update(adt::SharedPtr<LaunchItem> edited)
{
    *item = *edited;
    damage_viewport();
}

adt::LongString LaunchConfigItemPanel::titleText() const
{
    return item->caption.Length() ? item->caption : item->agent;
}

adt::LongString LaunchConfigItemPanel::convertUserName() const
{
    adt::LongString name = item->user;
    if (item->flags & LaunchItem::DOMAIN_AUTHENTICATION) {
        adt::LongString systemUser;
        if (core::getSystemCurrentUser(systemUser, false))
            name = systemUser;
    }
    adt::StringBuffer text;
    text.Append("[");
    text.Append(name.c_str());
    text.Append("]");
    return adt::LongString(text);
}

LaunchSystemItemPanel::LaunchSystemItemPanel(const char* t, LaunchItemsPanel& o) : LaunchItemPanel(o), text(t)
{
    icon = new IconPanel(o, pictureBytes(launch_picture_plus, launch_picture_plus_size));
    add(icon);
}

void LaunchSystemItemPanel::draw()
{
    if ((stateFlags & dragHidden) && !(stateFlags & drawForSnapshot))
        return;
    LaunchItemPanel::draw();
    fl_font(0, TextSize);
    fl_color(TextColor);
    const Geometry g = geometry();
    // The text may hold a line break: one centred line each, from 12
    // pixels under the picture.
    const char* p = text.c_str();
    int baseline = g.titleY - 4 + fl_height() - fl_descent();
    while (*p) {
        const char* end = std::strchr(p, '\n');
        const int n = end ? int(end - p) : int(std::strlen(p));
        const double width = fl_width(p, n);
        fl_draw(p, n, g.contentX + int((g.contentW - width) / 2), baseline);
        baseline += g.lineH + 5;
        p += n;
        if (*p == '\n')
            ++p;
    }
}

// --- the tile panel

LaunchItemsPanel::LaunchItemsPanel(LaunchPanel& panel) : Group(nullptr, ws0x0), launchPanel(panel)
{
    auto* flow = new HorzLayout;
    flow->_horzGap = HorzGap;
    flow->_vertGap = VertGap;
    flow->_horzAlign = laCenter;
    flow->_vertAlign = laCenter;
    flow->automaticLayoutSize(true, true);
    setLayout(flow);
    _menu = new PopupMenu;
    _menu->style(popupMenuStyle());
    _addTile = new LaunchSystemItemPanel("Добавить\nподключение", *this);
    addPanel(*_addTile, onAddTileActivated);
    LaunchConfiguration* config = launchConfiguration();
    for (const adt::SharedPtr<LaunchItem>& item : config->items)
        createLinkPanel(item);
    // The tiles' title tooltips, and every other one while the start screen
    // shows, get slightly rounded corners.
    adt::SharedPtr<TooltipWindowStyle> tooltip(new TooltipWindowStyle(TooltipWindowStyle::defaultStyleRef()));
    tooltip->radius = 3;
    tooltips::set_tooltip_window_style(tooltip);
}

LaunchItemsPanel::~LaunchItemsPanel()
{
    // An open dialog ends first, its result handler running as usual.
    if (_dialog.get() && _dialog->visible())
        _dialog->modalResult(1);
    // No poll outlives the panel, also none the result handler started.
    Fl::remove_timeout(waitConnectionResult, this);
    Fl::remove_timeout(waitDialog, this);
    Fl::remove_timeout(installCertificateTimeout, this);
    _dialog.free();
    _dragSource = nullptr;
    _current = nullptr;
    clear();
    tooltips::set_tooltip_window_style(nullptr);
    _addTile = nullptr;
    _configuration.free();
    _loginHistory.free();
    _menu.free();
}

adt::SharedPtr<PanelStyle> LaunchItemsPanel::iconPanelStyle()
{
    if (!_iconPanelStyle.get()) {
        _iconPanelStyle = new PanelStyle(PanelStyle::defaultStyleRef());
        _iconPanelStyle->edgeColor = 0xffa04200;
        _iconPanelStyle->color = White;
        _iconPanelStyle->borderRadius = 10;
    }
    return _iconPanelStyle;
}

adt::SharedPtr<PanelStyle> LaunchItemsPanel::launchItemsPanelStyle()
{
    if (!_tileStyle.get()) {
        _tileStyle = new PanelStyle(PanelStyle::defaultStyleRef());
        _tileStyle->color = TileColor;
        // A tile in its normal state has no edge.
        _tileStyle->edgeColor = unsigned(Colors::clNone);
        _tileStyle->borderRadius = 10;
    }
    return _tileStyle;
}

adt::SharedPtr<WindowStyle> LaunchItemsPanel::windowStyle()
{
    if (!_windowStyle.get())
        _windowStyle = gui::windowStyle();
    return _windowStyle;
}

LaunchConfiguration* LaunchItemsPanel::launchConfiguration()
{
    if (!_configuration.get()) {
        _configuration = new LaunchConfiguration;
        _configuration->flags |= LaunchConfiguration::STORE_ON_DESTROY;
    }
    return _configuration.get();
}

LoginHistory* LaunchItemsPanel::loginHistory()
{
    if (!_loginHistory.get()) {
        _loginHistory = new LoginHistory;
        _loginHistory->load();
    }
    return _loginHistory.get();
}

void LaunchItemsPanel::addPanel(LaunchItemPanel& tile, core::Signal::Handler handler)
{
    tile.activateSignal.attach(this, handler);
    *this << tile;
}

LaunchConfigItemPanel* LaunchItemsPanel::createLinkPanel(adt::SharedPtr<LaunchItem> item)
{
    auto* tile = new LaunchConfigItemPanel(item, *this);
    tile->changeSignal.attach(this, onTileAction);
    tile->changeCaptionSignal.attach(this, onTileAction);
    tile->cloneSignal.attach(this, onTileAction);
    tile->deleteSignal.attach(this, onTileAction);
    tile->askPasswordSignal.attach(this, onTileAction);
    addPanel(*tile, onTileActivated);
    return tile;
}

void LaunchItemsPanel::onTileActivated(core::Signal& signal)
{
    auto* panel = static_cast<LaunchItemsPanel*>(signal.receiver);
    auto* tile = dynamic_cast<LaunchConfigItemPanel*>(signal.sender);
    ADT_ASSERT(tile != nullptr);
    panel->connect(*tile);
}

bool LaunchItemsPanel::doNotUseCursor() const
{
    return launchPanel.keyboardMode;
}

bool LaunchItemsPanel::sourcePanel(LaunchItemPanel* tile)
{
    if (tile == _current)
        return true;
    if (connecting || dialog())
        return false;
    if (_current) {
        LaunchItemPanel* old = _current;
        const int answer = old->handle(FL_LEAVE);
        if (answer == 0 || answer == 2)
            return false;
        _current = nullptr;
        old->updateState();
    }
    _current = tile;
    damage_viewport();
    if (!tile)
        return true;
    const int answer = tile->handle(FL_ENTER);
    if (answer == 0 || answer == 2)
        return false;
    tile->updateState();
    return true;
}

LaunchItemPanel* LaunchItemsPanel::visibleConnectionTile(int from, int to) const
{
    const int n = children();
    ADT_ASSERT(from >= 0 && from < n && to <= n);
    const int step = from <= to ? 1 : -1;
    for (int i = from; i != to; i += step) {
        auto* tile = dynamic_cast<LaunchConfigItemPanel*>(child(i));
        if (tile && tile->visible())
            return tile;
    }
    ADT_ASSERT(_addTile && _addTile->visible());
    return _addTile;
}

LaunchItemPanel* LaunchItemsPanel::nearestVertically(bool up) const
{
    const LaunchItemPanel* cur = _current;
    const double px = cur->x() + cur->w() / 2.0;
    const double py = up ? cur->y() - VertGap : cur->y() + cur->h() + VertGap;
    LaunchItemPanel* best = up ? _current : nullptr;
    double bestDistance = up ? std::hypot(0.0, cur->y() + cur->h() - py) : std::numeric_limits<double>::max();
    for (int i = 0; i < children(); ++i) {
        auto* tile = dynamic_cast<LaunchItemPanel*>(child(i));
        if (!tile || !tile->visible())
            continue;
        const double cx = tile->x() + tile->w() / 2.0;
        const double cy = up ? tile->y() + tile->h() : tile->y();
        if (!up && cy < py)
            continue;
        if (cx == px && cy == py)
            return tile;
        const double d = std::hypot(cx - px, cy - py);
        if (d < bestDistance) {
            bestDistance = d;
            best = tile;
        }
    }
    return best ? best : _current;
}

void LaunchItemsPanel::handleControlKey(ControllKey key, bool searchActive)
{
    const int n = children();
    ADT_ASSERT(n > 0);
    LaunchItemPanel* target = nullptr;
    const int index = _current ? find(_current) : -1;
    switch (key) {
    case ckLeft:
        if (index < 0)
            target = visibleConnectionTile(0, n);
        else if (index > 0)
            target = visibleConnectionTile(index - 1, -1);
        else
            target = visibleConnectionTile(n - 1, -1);
        break;
    case ckRight:
        if (index < 0)
            target = visibleConnectionTile(0, n);
        else if (index == n - 1)
            target = _addTile;
        else
            target = visibleConnectionTile(index + 1, n);
        break;
    case ckUp:
    case ckDown:
        target = index < 0 ? visibleConnectionTile(0, n) : nearestVertically(key == ckUp);
        break;
    default: ADT_ASSERT(!"a control key");
    }
    if (!searchActive && Fl::event_state(FL_CTRL)) {
        if (index > 0 && target != _current && target != _addTile)
            moveCurrentTo(find(target), key == ckRight);
        return;
    }
    keySelecting = true;
    const bool done = sourcePanel(target);
    keySelecting = false;
    ADT_ASSERT(done);
    if (launchPanel.scrolls() && _current)
        updateVertScroll();
}

void LaunchItemsPanel::updateVertScroll()
{
    ADT_ASSERT(_current != nullptr);
    int row = 0;
    int rowY = _addTile->y();
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (!c->visible())
            continue;
        if (c->y() != rowY) {
            rowY = c->y();
            ++row;
        }
        if (c == _current)
            break;
    }
    const int h = _addTile->h();
    const int Y = row * h;
    const int A = launchPanel.getScrollVertY();
    const int p = launchPanel._vPos;
    const int P = A - p;
    if (Y < p) {
        launchPanel.scrollTo(Y);
        return;
    }
    const int D = std::abs(std::abs(A - Y - h) - std::abs(P));
    if (D > launchPanel._vPage)
        launchPanel.scrollTo(Y);
}

void LaunchItemsPanel::moveCurrentTo(int target, bool right)
{
    // Taking the tile out first shifts the later ones down by one, so an
    // insertion after the target lands in the target's place.
    moveTile(_current, right ? target + 1 : target);
}

void LaunchItemsPanel::moveTile(LaunchItemPanel* tile, int index)
{
    const int from = find(tile);
    insert(*tile, index);
    const int to = find(tile);
    if (to == from)
        return;
    LaunchConfiguration* config = launchConfiguration();
    adt::SharedPtr<LaunchItem> moved = config->items[size_t(from - 1)];
    config->items.deleteAt(size_t(from - 1));
    config->items.insert(size_t(to - 1), moved);
    config->flags |= LaunchConfiguration::CHANGED;
    need_relayout();
    damage_viewport();
}

void LaunchItemsPanel::beginDrag(LaunchItemPanel* tile)
{
    if (launchPanel.searchActive() || !dynamic_cast<LaunchConfigItemPanel*>(tile))
        return;
    if (_dragSource)
        _dragSource->stopDrag();
    _grabDX = tile->x() - Fl::event_x();
    _grabDY = tile->y() - Fl::event_y();
    _dragSource = tile;
    tile->initDrag();
    Fl::pushed(this);
    damage_viewport();
}

LaunchItemPanel* LaunchItemsPanel::updateDrop() const
{
    for (int i = 1; i < children(); ++i) {
        auto* tile = dynamic_cast<LaunchConfigItemPanel*>(child(i));
        if (tile && tile != _dragSource && tile->visible() && Fl::event_inside(tile))
            return tile;
    }
    return nullptr;
}

void LaunchItemsPanel::processDrag()
{
    if (LaunchItemPanel* target = updateDrop()) {
        const int at = find(target);
        // The insertion after a later target lands in its place.
        moveTile(_dragSource, at > find(_dragSource) ? at + 1 : at);
    }
    damage_viewport();
}

void LaunchItemsPanel::stopDrag()
{
    LaunchItemPanel* source = _dragSource;
    _dragSource = nullptr;
    if (source) {
        source->stopDrag();
        source->handle(FL_RELEASE);
    }
    if (Fl::pushed() == this)
        Fl::pushed(nullptr);
    damage_viewport();
}

void LaunchItemsPanel::draw()
{
    Group::draw();
    if (!_dragSource)
        return;
    // The dragged tile follows the pointer, drawn over the others; its
    // place in the rows stays empty.
    LaunchItemPanel* tile = _dragSource;
    const int homeX = tile->x();
    const int homeY = tile->y();
    tile->stateFlags |= LaunchItemPanel::drawForSnapshot;
    tile->position(Fl::event_x() + _grabDX, Fl::event_y() + _grabDY);
    tile->layout();
    tile->draw();
    tile->position(homeX, homeY);
    tile->layout();
    tile->stateFlags &= uint8_t(~LaunchItemPanel::drawForSnapshot);
}

void LaunchItemsPanel::useLastLoginLaunchItem()
{
    ADT_ASSERT(children() > 0);
    LaunchConfiguration* config = launchConfiguration();
    if (config->lastUsedItem.get() && config->items.count() > 0) {
        for (int i = 1; i < children(); ++i) {
            auto* tile = dynamic_cast<LaunchConfigItemPanel*>(child(i));
            ADT_ASSERT(tile != nullptr);
            if (tile->item.get() == config->lastUsedItem.get()) {
                launchPanel.scrollToCurrent = true;
                const bool done = sourcePanel(tile);
                ADT_ASSERT(done);
                break;
            }
        }
        return;
    }
    keySelecting = true;
    const bool done = sourcePanel(visibleConnectionTile(0, children()));
    keySelecting = false;
    ADT_ASSERT(done);
}

bool LaunchItemsPanel::activateCurrent()
{
    if (!_current)
        return false;
    _current->activateSignal.call(_current);
    return true;
}

void LaunchItemsPanel::layout()
{
    if (auto* window = dynamic_cast<ViewPortAwareWindow*>(_dialog.get())) {
        const int vw = viewport_w();
        const int vh = viewport_h();
        if (window->visible() && (vw != window->viewportWidth || vh != window->viewportHeight)) {
            window->position((vw - window->w()) / 2, (vh - window->h()) / 2);
            window->viewportWidth = vw;
            window->viewportHeight = vh;
        }
    }
    Group::layout();
}

void LaunchItemsPanel::passFocus()
{
    if (_dialog.get())
        return;
    if (launchPanel._pressActive) {
        launchPanel.scroll_handle(launchPanel, FL_FOCUS);
        return;
    }
    if (!launchPanel.scroll_handle(launchPanel, FL_FOCUS))
        launchPanel.Group::handle(FL_FOCUS);
}

void LaunchItemsPanel::freeDialog()
{
    if (!_dialog.get())
        return;
    ADT_ASSERT(!_dialog->visible());
    _dialog.free();
}

void LaunchItemsPanel::waitConnectionResult(void* data)
{
    auto* panel = static_cast<LaunchItemsPanel*>(data);
    if ((panel->_dialog.get() && panel->_dialog->visible()) || LaunchPanel::connectionRunning()) {
        Fl::add_timeout(0, waitConnectionResult, panel);
        return;
    }
    panel->launchPanel.activate();
}

void LaunchItemsPanel::showModalDialog(adt::UniquePtr<Window>&& window, void (*resultHandler)(core::Signal&),
                                       DialogWaitFunction wait)
{
    ADT_ASSERT(window.get() != nullptr);
    ADT_ASSERT(_dialog.get() == nullptr);
    ADT_ASSERT(wait != nullptr);
    _dialog = setDialogStyle(std::move(window), LaunchItemsPanel::windowStyle());
    const int vw = viewport_w();
    const int vh = viewport_h();
    _dialog->position((vw - _dialog->w()) / 2, (vh - _dialog->h()) / 2);
    _dialog->showModal(this, resultHandler);
    wait(this);
    launchPanel.deactivate();
}

void LaunchItemsPanel::connect(LaunchConfigItemPanel& tile)
{
    const bool current = sourcePanel(&tile);
    ADT_ASSERT(current);
    freeDialog();
    _editedItem = tile.item;
    const LaunchItem& item = *tile.item;
    connect(item.user, item.server, item.agent, item.authorizationKey,
            (item.flags & LaunchItem::DOMAIN_AUTHENTICATION) != 0, (item.flags & LaunchItem::ASK_FOR_LOGIN) != 0);
}

void LaunchItemsPanel::connect(const adt::LongString& user, const adt::LongString& server,
                               const adt::LongString& agent, const adt::LongString& key, bool domainAuthentication,
                               bool askForLogin)
{
    if (askForLogin && !domainAuthentication) {
        adt::UniquePtr<Window> prompt(new LoginWindowV6(server, agent, user, adt::LongString(), key, *this));
        showModalDialog(std::move(prompt), loginCallback, waitDialog);
        return;
    }
    // The direct road sends no password (a key or passwordless login),
    // unless this is the connection the command line named with its
    // password. Whatever userPassword holds was given for some earlier
    // login, perhaps to another server, and must not answer this one.
    connecting = true;
    const adt::LongString password = commandLinePassword(server, agent, user);
    adt::UniquePtr<Window> window(
        new LoginStateWindowV6(user, password, server, agent, key, domainAuthentication));
    showModalDialog(std::move(window), skipPasswordLoginCallback, waitConnectionResult);
}

void LaunchItemsPanel::waitDialog(void* data)
{
    auto* panel = static_cast<LaunchItemsPanel*>(data);
    if (panel->_current && panel->_dialog.get() && panel->_dialog->modalResult() == 0) {
        Fl::add_timeout(0, waitDialog, panel);
        return;
    }
    panel->launchPanel.activate();
}

void LaunchItemsPanel::loginCallback(core::Signal& signal)
{
    auto* panel = static_cast<LaunchItemsPanel*>(signal.receiver);
    panel->launchPanel.keyboardMode = true;
    panel->ignoreNextMove = true;
    auto* prompt = dynamic_cast<LoginWindowV6*>(panel->_dialog.get());
    ADT_ASSERT(prompt != nullptr);
    if (prompt->modalResult() != 1) {
        panel->freeDialog();
        return;
    }
    panel->connecting = true;
    panel->newConnection = false;
    const adt::LongString user = prompt->user();
    ADT_ASSERT(user.Length() > 0);
    const adt::LongString password = prompt->password();
    const adt::LongString server = prompt->server;
    const adt::LongString agent = prompt->agent;
    const adt::LongString key = prompt->authorizationKey;
    panel->freeDialog();
    panel->_failHandler = &LaunchItemsPanel::failPassword;
    adt::UniquePtr<Window> window(new LoginStateWindowV6(user, password, server, agent, key, false));
    panel->showModalDialog(std::move(window), loginFailCallback, waitConnectionResult);
}

void LaunchItemsPanel::loginFailCallback(core::Signal& signal)
{
    auto* panel = static_cast<LaunchItemsPanel*>(signal.receiver);
    panel->launchPanel.keyboardMode = true;
    panel->ignoreNextMove = true;
    panel->connecting = false;
    ADT_ASSERT(panel->_dialog.get() != nullptr);
    if (panel->_dialog->modalResult() == 1) {
        panel->freeDialog();
        return;
    }
    ADT_ASSERT(panel->_failHandler != nullptr);
    panel->_failHandler(*panel);
}

void LaunchItemsPanel::failPassword()
{
    auto* window = dynamic_cast<LoginStateWindowV6*>(_dialog.get());
    ADT_ASSERT(window != nullptr);
    const adt::LongString user = window->user;
    const adt::LongString password = window->password;
    const adt::LongString server = window->server;
    const adt::LongString agent = window->agent;
    const adt::LongString key = window->authorizationKey;
    freeDialog();
    adt::UniquePtr<Window> prompt(new LoginWindowV6(server, agent, user, password, key, *this));
    showModalDialog(std::move(prompt), loginCallback, waitDialog);
    newConnection = false;
}

void LaunchItemsPanel::skipPasswordLoginCallback(core::Signal& signal)
{
    auto* panel = static_cast<LaunchItemsPanel*>(signal.receiver);
    panel->launchPanel.keyboardMode = true;
    panel->ignoreNextMove = true;
    panel->freeDialog();
    panel->connecting = false;
}

void LaunchItemsPanel::updateConnectionState()
{
    ADT_ASSERT(connecting);
    auto* window = dynamic_cast<LoginStateWindowV6*>(_dialog.get());
    ADT_ASSERT(window != nullptr && window->visible());
    window->updateConnectionState();
}

void LaunchItemsPanel::onLogin(const adt::LongString& agentName)
{
    finishConnectionEdit(agentName);
}

adt::UniquePtr<Window> LaunchItemsPanel::newLoginStateWindow(const adt::LongString& user,
                                                             const adt::LongString& password,
                                                             const adt::LongString& server,
                                                             const adt::LongString& agent, const adt::LongString& key,
                                                             bool domainAuthentication)
{
    return adt::UniquePtr<Window>(new LoginStateWindowV6(user, password, server, agent, key, domainAuthentication));
}

bool LaunchItemsPanel::doLoginImmediately(const adt::LongString& server, const adt::LongString& agent,
                                          const adt::LongString& user, const adt::LongString& key)
{
    if (!server.Length() && !agent.Length() && !user.Length() && !key.Length())
        return false;
    // A forced login dialog (an activation link for a server the settings
    // do not name, or "--login-dialog") asks first: a saved tile of the
    // same connection would log in without asking.
    LaunchConfigItemPanel* tile =
        forceLoginDialog ? nullptr : tryFindSuitableConnection(server.c_str(), agent.c_str(), user.c_str(), key.c_str());
    if (tile)
        connect(*tile);
    else
        connect(user, server, agent, key, false, true);
    return true;
}

LaunchConfigItemPanel* LaunchItemsPanel::tryFindSuitableConnection(adt::StringView server, adt::StringView agent,
                                                                   adt::StringView user, adt::StringView key)
{
    auto same = [](const adt::LongString& a, adt::StringView b) {
        return a.Equals(adt::LongString(b));
    };
    for (int i = 0; i < children(); ++i) {
        auto* tile = dynamic_cast<LaunchConfigItemPanel*>(child(i));
        if (!tile)
            continue;
        const LaunchItem& item = *tile->item;
        if (!same(item.server, server) || !same(item.agent, agent) || !same(item.user, user))
            continue;
        if (same(item.authorizationKey, key) || (!item.authorizationKey.Length() && same(item.user, key)))
            return tile;
    }
    return nullptr;
}

int LaunchItemsPanel::handle(int event)
{
    switch (event) {
    case FL_FOCUS:
        return 1;
    case FL_UNFOCUS:
        return 1;
    case FL_PUSH:
        if (_dragSource) {
            stopDrag();
            return 1;
        }
        return Group::handle(event);
    case FL_RELEASE:
        if (_dragSource)
            stopDrag();
        return 1;
    case FL_DRAG:
        if (_dragSource)
            processDrag();
        return 1;
    case FL_KEYDOWN:
    case FL_SHORTCUT: {
        const int key = Fl::event_key();
        const bool focused = Fl::focus() == this;
        const bool plain = !Fl::event_state(FL_ALT | FL_SHIFT | FL_CTRL);
        if ((key == FL_Enter || key == FL_KP_Enter || (key == ' ' && focused)) && plain &&
            !LaunchPanel::connectionRunning() && activateCurrent())
            return 1;
        auto* tile = dynamic_cast<LaunchConfigItemPanel*>(_current);
        if (tile && !LaunchPanel::connectionRunning()) {
            const bool shiftOnly = Fl::event_state(FL_ALT | FL_SHIFT | FL_CTRL) == FL_SHIFT;
            if ((key == FL_Menu && plain) || (key == FL_F + 10 && shiftOnly)) {
                tile->doPopup(false);
                return 1;
            }
            if (key == FL_F + 2 && plain) {
                changeConnection(*tile);
                return 1;
            }
            if (key == FL_Delete && plain) {
                askDeleteConnection(*tile);
                return 1;
            }
        }
        if (!focused)
            return 0;
        if (key == FL_Escape && _dragSource) {
            stopDrag();
            return 1;
        }
        switch (key) {
        case FL_Left: handleControlKey(ckLeft, launchPanel.searchActive()); return 1;
        case FL_Right: handleControlKey(ckRight, launchPanel.searchActive()); return 1;
        case FL_Up: handleControlKey(ckUp, launchPanel.searchActive()); return 1;
        case FL_Down: handleControlKey(ckDown, launchPanel.searchActive()); return 1;
        default: break;
        }
        return Group::handle(event);
    }
    default:
        return Group::handle(event);
    }
}

// --- the start screen

LaunchPanel::LaunchPanel() : Group(nullptr, ws0x0)
{
    // A thin white bar whose slider turns orange under the pointer.
    adt::SharedPtr<ScrollBarStyle> bar(new ScrollBarStyle(ScrollBarStyle::defaultStyleRef()));
    bar->color = White;
    bar->trackAlpha = 64;
    bar->sliderRound = 3;
    bar->buttonWidth = 12;
    bar->width = 12;
    bar->triangleWidth = 6;
    bar->sliderHoverColor = 0xffa04200;
    bar->sliderGap = 4;
    _barStyle = bar;
    _styleLookedUp = true;
    _items = new LaunchItemsPanel(*this);
    _search = new SearchPanel(*_items);
    _search->size(_search->w(), StripHeight);
    add(_items);
    add(_search);
    _lastX = Fl::event_x();
    _lastY = Fl::event_y();
    _items->useLastLoginLaunchItem();
    Fl::focus(_items);
    if (serverName.Length() || agentName.Length() || userName.Length())
        _items->doLoginImmediately(serverName, agentName, userName, core::explicitAuthorizedKey);
}

LaunchPanel::~LaunchPanel()
{
    remove(_search);
    delete _search;
    remove(_items);
    delete _items;
}

bool LaunchPanel::searchActive() const
{
    return _search && _search->hasSearchText();
}

bool LaunchPanel::connectionRunning()
{
    return serverConnection && (serverConnection->state == MainLoopIteration::Initializing ||
                                serverConnection->state == MainLoopIteration::Running);
}

void LaunchPanel::rebuild()
{
    _items->need_relayout();
    need_relayout();
}

int LaunchPanel::getScrollVertY() const
{
    return y() + client_dy() + StripTop + StripHeight + TilesBelowStrip;
}

void LaunchPanel::doVertScroll(int pos)
{
    pos = std::max(pos, 0);
    _items->position(_items->x(), getScrollVertY() - pos);
    _vPos = pos;
    damage_viewport();
}

void LaunchPanel::scrollTo(int pos)
{
    pos = std::max(0, std::min(pos, _vTotal - _vPage));
    if (pos != _vPos)
        doVertScrollEx(pos, Push::NONE);
}

void LaunchPanel::layout()
{
    Group::layout();
    const int L = x() + client_dx();
    const int T = y() + client_dy();
    const int W = w() - client_dw();
    const int B = T + h() - client_dh();
    _search->resize(L, T + StripTop, W - 30, StripHeight);
    _search->layout();
    const int innerWidth = int(W * 0.8);
    _items->resize(L + W / 2 - innerWidth / 2, _items->y(), innerWidth, _items->h());
    _items->layout();
    const int top = getScrollVertY();
    const int view = B - top;
    const int content = _items->h();
    if (view < content) {
        // Rows taller than the room scroll under the strip.
        _vTotal = content;
        _vPage = view;
        if (!scrollActive) {
            _vPos = 0;
            _items->position(_items->x(), top);
        }
        scrollActive = true;
        if (content - view < _vPos)
            scrollTo(content - view);
    } else {
        scrollActive = false;
        _vTotal = 0;
        _vPage = 0;
        _vPos = 0;
        const int itemsTop = top + view / 2 - content / 2;
        if (_items->y() != itemsTop)
            _items->position(_items->x(), itemsTop);
    }
    _items->layout();
    if (scrollToCurrent) {
        scrollToCurrent = false;
        if (_items->currentPanel() && scrollActive)
            _items->updateVertScroll();
    }
}

void LaunchPanel::draw()
{
    fl_color(0xf4f6f800);
    fl_rectf(x(), y(), w(), h());
    // A light blue glow from the top-left corner and an orange one from the
    // bottom-right; painters that draw no shaded triangles show neither.
    if (paint::draw) {
        const int vw = viewport_w();
        const int vh = viewport_h();
        const int d = int(std::min(vw, vh) * 0.5);
        paint::draw->fillTriangle(SDL_Point{0, 0}, 0xc4e0fa00, 147, SDL_Point{0, d}, White, 0, SDL_Point{d, 0},
                                  White, 0);
        paint::draw->fillTriangle(SDL_Point{vw, vh}, 0xff730600, 147, SDL_Point{vw - d, vh}, White, 0,
                                  SDL_Point{vw, vh - d}, White, 0);
    }
    Group::draw();
    scroll_draw(*this, x() + w(), y() + h());
}

int LaunchPanel::handle(int event)
{
    if (_pressActive)
        return scroll_handle(*this, event);
    switch (event) {
    case FL_PUSH:
        if (scroll_handle(*this, event))
            return 1;
        return Group::handle(event);
    case FL_MOUSEWHEEL:
        if (!Fl::event_inside(this))
            return 0;
        if (Group::handle(event))
            return 1;
        if (scrolls() && scrollDoVertScroll(_vPos + 20 * Fl::e_dy))
            return 1;
        return 0;
    case FL_MOVE:
        if (Fl::event_x() == _lastX && Fl::event_y() == _lastY)
            return 1;
        if (!_items->ignoreNextMove)
            keyboardMode = false;
        _items->ignoreNextMove = false;
        _lastX = Fl::event_x();
        _lastY = Fl::event_y();
        return Group::handle(event);
    case FL_KEYDOWN:
    case FL_SHORTCUT: {
        if (Group::handle(event))
            return 1;
        if (_items->handle(event))
            return 1;
        // Typing anywhere on the start screen starts a search.
        if (event == FL_KEYDOWN && Fl::event_length() > 0 && (unsigned char)Fl::event_text()[0] >= ' ' &&
            !Fl::event_state(FL_CTRL | FL_ALT | FL_META) && !_items->dialog()) {
            Fl_Widget* field = &_search->field().input;
            Fl::focus(field);
            return field->handle(FL_KEYDOWN);
        }
        return 0;
    }
    default:
        if (scroll_handle(*this, event))
            return 1;
        return Group::handle(event);
    }
}

} // namespace gui
