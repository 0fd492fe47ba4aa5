// The main window's status bar: its eleven widgets, their per-frame texts
// and the texts shown once a login succeeded.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "common/product_descriptor.h"
#include "common/session_data.h"
#include "thinclient/core/login_screen_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_navigator.h"
#include "thinclient/js/script_context.h"
#include "thinclient/main_loop.h"
#include "thinclient/main_window.h"
#include "thinclient/net/loggable_tagged_stream.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/tools/dbgmalloc.h"

namespace {

constexpr int STATUS_BAR_HEIGHT = 20;
constexpr uint32_t COLOR_IDLE = 47;
constexpr const char* FRAME_RATE_SAMPLE = "0000/0000 |";
constexpr uint32_t FRAME_RATE_REFRESH_MS = 1000;

gui::Label* statusLabel(const char* text, Fl_Align textAlign, unsigned side, bool autoSize)
{
    auto* label = new gui::Label(text, gui::ws120x20);
    label->align(textAlign | FL_ALIGN_INSIDE);
    label->widgetAlign(side);
    if (autoSize)
        label->labelFlags |= gui::Label::autoSize;
    return label;
}

// The idle grey reads badly on the bar: the bar's texts are black then.
Fl_Color textColor(uint32_t color)
{
    return color == COLOR_IDLE ? FL_BLACK : Fl_Color(color);
}

void appendClientVersion(adt::StringBuffer& out)
{
    const uint32_t* v = gui::clientVersionNumbers;
    appendVersion(out, v[0], v[1], v[2], productDescriptor.channel, v[3]);
}

bool serverVersionKnown()
{
    return agent_server_version.major != 0 || agent_server_version.minor != 0 || agent_server_version.build != 0;
}

void appendServerVersion(adt::StringBuffer& out)
{
    const core::VersionInfo& v = agent_server_version;
    appendVersion(out, v.major, v.minor, v.build, v.channel.c_str(), v.channelNumber);
}

bool connectionShowsActivity()
{
    if (!serverConnection)
        return false;
    const int state = serverConnection->getConnectionState();
    return state != CS_CLOSED && state != CS_ERROR && state != CS_ERROR_CLOSED;
}

} // namespace

void MainWindow::buildStatusBar()
{
    insert(_layer, 0);
    add(_statusBar);

    _frameRateLabel = statusLabel(_frameRateText, FL_ALIGN_CENTER, gui::waLeft, false);
    _requestsButton = new gui::Button("", 0);
    _requestsButton->label(_requestText);
    _requestsButton->widgetAlign(gui::waLeft);
    _requestsButton->callback(requestsCallback, this);
    _trafficLabel = statusLabel(_trafficText, FL_ALIGN_LEFT, gui::waLeft, true);
    _statusButtons = new gui::Navigator();
    _statusButtons->widgetAlign(gui::waLeft);
    _statusTextLabel = statusLabel("", FL_ALIGN_LEFT, gui::waLeft, true);
    _userLabel = statusLabel("", FL_ALIGN_RIGHT, gui::waRight, true);
    _versionLabel = statusLabel("", FL_ALIGN_RIGHT, gui::waRight, true);
    _productLabel = statusLabel("", FL_ALIGN_RIGHT, gui::waRight, true);
    _pidLabel = statusLabel("", FL_ALIGN_RIGHT, gui::waRight, true);
    _serverInfoLabel = statusLabel("", FL_ALIGN_RIGHT, gui::waRight, true);
    _serverInfoLabel->htmlFormatted(true);
    _serverLabel = statusLabel("", FL_ALIGN_RIGHT, gui::waRight, true);

    // The left ones stand left to right in this order; the right ones share
    // one rank and dock in the order in which they are added.
    Fl_Widget* const lefts[] = {_frameRateLabel, _requestsButton, _trafficLabel, _statusButtons, _statusTextLabel};
    int16_t rank = 1;
    for (Fl_Widget* widget : lefts) {
        widget->layoutLeft = rank++;
        _statusBar.add(widget);
    }
    for (Fl_Widget* widget : {static_cast<Fl_Widget*>(_userLabel), static_cast<Fl_Widget*>(_versionLabel),
                              static_cast<Fl_Widget*>(_productLabel), static_cast<Fl_Widget*>(_pidLabel),
                              static_cast<Fl_Widget*>(_serverInfoLabel), static_cast<Fl_Widget*>(_serverLabel)})
        _statusBar.add(widget);
    // Who gives way last comes first: the version always shows, the status
    // text goes first.
    for (Fl_Widget* widget : {static_cast<Fl_Widget*>(_versionLabel), static_cast<Fl_Widget*>(_requestsButton),
                              static_cast<Fl_Widget*>(_frameRateLabel), static_cast<Fl_Widget*>(_trafficLabel),
                              static_cast<Fl_Widget*>(_statusButtons), static_cast<Fl_Widget*>(_productLabel),
                              static_cast<Fl_Widget*>(_userLabel), static_cast<Fl_Widget*>(_serverInfoLabel),
                              static_cast<Fl_Widget*>(_serverLabel), static_cast<Fl_Widget*>(_pidLabel),
                              static_cast<Fl_Widget*>(_statusTextLabel)})
        _statusBar.fitOrder.pushBack(widget);

    {
        adt::StringBuffer text;
        text.Append(" v");
        appendClientVersion(text);
        _versionText = text.c_str();
    }
    {
        adt::StringBuffer text;
        productDescriptor.appendTo(text);
        _productText = text.c_str();
    }
    {
        adt::StringBuffer text;
        text << '[' << int32_t(::getpid()) << ']';
        _pidText = text.c_str();
    }
    // The bar's texts are in the toolkit's normal size, which the per-frame
    // refresh follows from now on.
    labelsize(FL_NORMAL_SIZE);
    _requestsButton->labelsize(FL_NORMAL_SIZE);
    for (gui::Label* label : {_frameRateLabel, _statusTextLabel, _userLabel, _versionLabel, _productLabel, _pidLabel,
                              _serverInfoLabel, _serverLabel})
        label->labelsize(FL_NORMAL_SIZE);
    // At least one row of the bar's font: the server information is drawn
    // as HTML, which leaves out rows that do not fit in height.
    fl_font(_serverInfoLabel->labelfont(), FL_NORMAL_SIZE);
    const int barH = std::max(STATUS_BAR_HEIGHT, fl_height() + _statusBar.client_dh());
    _layer.resize(0, 0, w(), h() - barH);
    _statusBar.resize(0, h() - barH, w(), barH);
    _versionLabel->label(_versionText.c_str());
    _productLabel->label(_productText.c_str());
    _pidLabel->label(_pidText.c_str());
    fitStatusBar();
}

void MainWindow::fitStatusBar()
{
    fl_font(_frameRateLabel->labelfont(), _frameRateLabel->labelsize());
    _frameRateLabel->size(int(fl_width(FRAME_RATE_SAMPLE)) + _frameRateLabel->client_dw(), _frameRateLabel->h());
    _statusBar.relayout();
}

// A label takes a new text into its buffer and is marked for the next
// repaint; the same text marks nothing. Answers whether it changed.
bool MainWindow::setStatusLabelText(Fl_Widget* label, char* buffer, size_t size, const char* text)
{
    if (label->label() == buffer && std::strcmp(buffer, text) == 0)
        return false;
    std::snprintf(buffer, size, "%s", text);
    label->label(buffer);
    label->redraw();
    return true;
}

void MainWindow::setStatusLabelColor(Fl_Widget* label, Fl_Color color)
{
    if (label->labelcolor() == color)
        return;
    label->labelcolor(color);
    label->redraw();
}

void MainWindow::refreshStatusBar()
{
    // The rates move a little in every frame: the shown figures follow them
    // once a second, so that they do not repaint the window by themselves.
    // The memory figure too: asking the allocator walks its whole heap.
    if (!_frameRatesShown || core::frameTick - _frameRatesTick >= FRAME_RATE_REFRESH_MS) {
        _frameRatesShown = true;
        _frameRatesTick = core::frameTick;
        _shownPaintRate = framePaintRate;
        _shownFrameRate = frameRate;
        tools::dbgmallocDescription(_shownMemory);
    }
    char text[sizeof _trafficText];
    // The console has no traffic column after the rates.
    std::snprintf(text, sizeof text, core::agentManagerConsoleMode ? "%.4d/%.4d " : "%.4d/%.4d |",
                  int(_shownPaintRate), int(_shownFrameRate));
    setStatusLabelText(_frameRateLabel, _frameRateText, sizeof _frameRateText, text);
    std::snprintf(text, sizeof text, "|  %lu Kb/%luKb | mem: %s |%s", static_cast<unsigned long>(trafficOut / 1024),
                  static_cast<unsigned long>(trafficIn / 1024), _shownMemory.c_str(),
                  dukHasAnyAsyncJobs() ? " js |" : "");
    // Only a text that changed its length can move the other widgets.
    const size_t trafficLength = std::strlen(_trafficText);
    setStatusLabelText(_trafficLabel, _trafficText, sizeof _trafficText, text);
    bool moved = std::strlen(_trafficText) != trafficLength;
    std::snprintf(text, sizeof text, "%d/%d", int(core::processed_requests.total),
                  core::requests_to_send.getCount() + core::requests_to_recive.getCount());
    // Measuring the button's text costs a font lookup: only a new text or
    // size is measured.
    bool measure = setStatusLabelText(_requestsButton, _requestText, sizeof _requestText, text);

    if (FL_NORMAL_SIZE != labelsize()) {
        measure = true;
        labelsize(FL_NORMAL_SIZE);
        _requestsButton->labelsize(FL_NORMAL_SIZE);
        for (gui::Label* label : {_frameRateLabel, _statusTextLabel, _userLabel, _versionLabel, _productLabel,
                                  _pidLabel, _serverInfoLabel, _serverLabel})
            label->labelsize(FL_NORMAL_SIZE);
        fitStatusBar();
        _statusBar.redraw();
    }
    const int buttonW = measure ? _requestsButton->calc_w() : _requestsButton->w();
    if (buttonW != _requestsButton->w())
        _requestsButton->size(buttonW, _requestsButton->h());
    if (std::string(_statusText.c_str()) != (_statusTextLabel->label() ? _statusTextLabel->label() : "")) {
        _statusTextLabel->copy_label(_statusText.c_str());
        _statusTextLabel->redraw();
        moved = true;
    }

    // The requests can be looked at while a connection works; without one the
    // button rests in black.
    const bool active = connectionShowsActivity();
    if (active)
        _requestsButton->activate();
    else if (_requestsButton->active())
        _requestsButton->deactivate();
    setStatusLabelColor(_requestsButton, active ? textColor(_statusTextColor) : FL_BLACK);
    setStatusLabelColor(_statusTextLabel, textColor(_statusTextColor));
    setStatusLabelColor(_frameRateLabel, textColor(_statusTextColor));
    if (moved) {
        _statusBar.relayout();
        _statusBar.redraw();
    }
}

void MainWindow::showLoginInfo()
{
    _userLabel->copy_label(serverConnection ? serverConnection->_loginUserName.c_str() : "");
    {
        adt::StringBuffer text;
        if (serverVersionKnown()) {
            text << '/';
            appendServerVersion(text);
        }
        text.Append("  бд: \"").Append(serverAgentName.c_str()) << '"';
        setStatusBarServerInfo(text.c_str());
    }
    {
        adt::StringBuffer line;
        line.Append("connectToServer: client v");
        appendClientVersion(line);
        if (serverVersionKnown()) {
            line.Append(" agent v");
            appendServerVersion(line);
        }
        adt::WriteLog(adt::LogInfo, line.c_str());
    }
    {
        adt::StringBuffer text;
        text << ' ';
        text.Append(::serverName.c_str());
        if (serverAgentProcessId != 0)
            text << '[' << serverAgentProcessId << ']';
        _serverLabel->copy_label(text.c_str());
    }
    _statusBar.relayout();
}

void MainWindow::setStatusBarText(const char* text)
{
    _statusText.Assign(text ? text : "");
}

void MainWindow::setStatusBarServerInfo(const char* text)
{
    _serverInfoLabel->copy_label(text ? text : "");
    _serverInfoLabel->applyHtml();
    _statusBar.relayout();
}

void MainWindow::setStatusBarButtons(const adt::Array<gui::NavigatorButton*, true>& buttons)
{
    // The buttons belong to the tab that set them.
    _statusButtons->removeAll();
    for (gui::NavigatorButton* button : buttons)
        _statusButtons->add(button);
    _statusButtons->updateSizes();
    _statusBar.relayout();
}

void MainWindow::showStatusBar(bool visible)
{
    if (bool(_statusBar.visible()) == visible)
        return;
    if (visible)
        _statusBar.show();
    else
        _statusBar.hide();
    placeLayerAndStatusBar();
}
