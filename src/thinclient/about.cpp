#include "thinclient/about.h"

#include <SDL.h>
#include <algorithm>

#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_system.h"
#include "adt/adt_tagged_reader.h"
#include "common/product_descriptor.h"
#include "common/session_data.h"
#include "common/version_info.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/core/update_info_request.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_grid_layout.h"
#include "thinclient/main_window.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/tools/diag_info.h"

const char* const S_AUTHOR_TITLE = "ВУРО";

extern const unsigned char about_picture_about[];
extern const size_t about_picture_about_size;

namespace {

const char* const legalNotice = "Все права защищены.\nПрограмма распространяется на условиях\nлицензионного договора.";
constexpr int aboutRequestKind = 1;

adt::LongString clientVersionText()
{
    return aboutVersionText(client_version[0], client_version[1], client_version[2], productDescriptor.channel,
                            client_version[3]);
}

void placeAt(Fl_Widget& w, int column, int row, int colSpan = 0, int rowSpan = 0)
{
    auto* a = dynamic_cast<gui::Alignable*>(&w);
    if (!a)
        return;
    gui::Ranking* r = a->rank();
    r->column = column;
    r->row = row;
    r->colSpan = colSpan;
    r->rowSpan = rowSpan;
}

bool connected()
{
    return serverConnection != nullptr;
}

} // namespace

adt::LongString aboutVersionText(uint32_t major, uint32_t minor, uint32_t build, const char* suffix,
                                 uint32_t suffixNumber)
{
    adt::StringBuffer out;
    out << major;
    if (major == 0 || minor != 0)
        out << '.' << minor;
    out << '.' << build;
    if (suffix && *suffix)
        out.Append(suffix) << suffixNumber;
    return adt::LongString(out.c_str());
}

// --- AboutImagePanel

AboutImagePanel::AboutImagePanel() : gui::Group(nullptr, gui::ws320x240)
{
    adt::MemoryBuffer png;
    png.Assign(about_picture_about, about_picture_about_size);
    _image.setImage(png, false);
    const int pw = fl_pixel_width > 0 ? fl_pixel_width : 1;
    const int w = _image.w() * pw / 5;
    const int h = _image.h() * pw / 5;
    if (w > 0 && h > 0)
        _image.scaled(0, 0, w, h);
    size(w / pw, h / pw + 10);
}

void AboutImagePanel::draw()
{
    gui::Group::draw();
    const int pw = fl_pixel_width > 0 ? fl_pixel_width : 1;
    _image.draw(x() + (w() - _image.w() / pw) / 2, y() + (h() - _image.h() / pw) / 2);
}

// --- AboutPanel

AboutPanel::AboutPanel()
    : gui::Group(nullptr, gui::ws320x240), _author("", gui::ws120x20), _product(S_PRODUCT_TITLE, gui::ws120x20),
      _empty(nullptr, gui::ws320x240)
{
    adt::StringBuffer author;
    author.Append(S_AUTHOR_TITLE).Append(" v ");
    const adt::LongString version = clientVersionText();
    author.Append(version.c_str()).Append("\n").Append(legalNotice);
    _authorText = adt::LongString(author.c_str());
    _author.label(_authorText.c_str());
    for (gui::Label* label : {&_author, &_product})
        label->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    add(_author);
    add(_product);
    add(_empty);
    _empty.size(0, 0);
    calcSize();
}

void AboutPanel::resize(int x, int y, int w, int h)
{
    gui::Group::resize(x, y, w, h);
    placeLabels();
}

void AboutPanel::placeLabels()
{
    constexpr int margin = 10;
    _author.resize(x() + margin, y() + margin, _labelW[0], _labelH[0]);
    _product.resize(x() + margin, y() + 3 * margin + _labelH[0], _labelW[1], _labelH[1]);
    _empty.resize(x(), _product.y() + _product.h() + margin, 0, 0);
}

AboutPanel::~AboutPanel()
{
    removeAll();
}

void AboutPanel::calcSize()
{
    SDL_Rect display{0, 0, 1920, 1080};
    SDL_GetDisplayBounds(0, &display);
    constexpr int margin = 10;
    int width = 0;
    int height = 0;
    int i = 0;
    for (gui::Label* label : {&_author, &_product}) {
        fl_font(label->labelfont(), label->labelsize());
        int tw = display.w;
        int th = 0;
        fl_measure(label->label(), tw, th);
        _labelW[i] = tw + Fl::box_dw(label->box());
        _labelH[i] = th + Fl::box_dh(label->box());
        width = std::max(width, _labelW[i] + 2 * margin);
        height += _labelH[i] + 2 * margin;
        ++i;
    }
    size(width, height);
    placeLabels();
}

// --- AboutWindow

AboutWindow::AboutWindow()
    : gui::Window(adt::LongString("О программе"), 0x34), _content(nullptr, gui::ws320x240),
      _closeButton("Закрыть", 0), _updatesButton("Изменения", 0), _diagnosticsButton("Диагностика", 0),
      _exportButton("Экспорт в файл", 0)
{
    // The framed window's default size, which the largest size grows from.
    size(640, 480);
    _maxW = w();
    _maxH = h() + 100;

    auto* grid = new gui::GridLayout();
    grid->newLayout(5, 4, 0, 0);
    grid->_marginLeft = grid->_marginTop = grid->_marginRight = grid->_marginBottom = 10;
    grid->_horzGap = grid->_vertGap = 10;
    grid->rowRanging(2, gui::lrStretch);
    grid->columnRanging(1, gui::lrStretch);
    _content.setLayout(grid);

    _text.type(12);
    placeAt(_image, 0, 0, 0, 2);
    placeAt(_panel, 1, 0, 2, 2);
    placeAt(_text, 0, 2, 5);
    _text.ranking()->horzRanging = gui::lrStretch;
    _text.ranking()->vertRanging = gui::lrStretch;
    placeAt(_diagnosticsButton, 1, 3);
    placeAt(_exportButton, 1, 3);
    placeAt(_updatesButton, 2, 3);
    placeAt(_closeButton, 3, 3, 2);
    _exportButton.hide();
    // Room for the longer captions.
    _diagnosticsButton.size(130, _diagnosticsButton.h());
    _exportButton.size(130, _exportButton.h());
    for (Fl_Widget* child : std::initializer_list<Fl_Widget*>{&_image, &_panel, &_text, &_diagnosticsButton,
                                                              &_exportButton, &_updatesButton, &_closeButton})
        _content << child;
    _content.widgetAlign(gui::waClient);
    add(_content);

    _closeButton.callback(&AboutWindow::closeCallback, this);
    _updatesButton.callback(&AboutWindow::showUpdates, this);
    _diagnosticsButton.callback(&AboutWindow::collectDiagnosticsCallback, this);
    _exportButton.callback(&AboutWindow::exportDiagnosticsCallback, this);

    updateInfo();
    _updates = adt::LongString(about_changelog_updates);
    _content.relayout();
    relayout();
    minW = int16_t(std::min(_maxW, 32767));
    minH = int16_t(std::min(_maxH / 2, 32767));
    place();
    if (mainWindow)
        mainWindow->registerViewportSizeListener(this);
    gui::damage_viewport();
}

AboutWindow::~AboutWindow()
{
    if (mainWindow)
        mainWindow->unregisterViewportSizeListener(this);
    _content.removeAll();
    remove(_content);
    releaseMemberChildren();
}

void AboutWindow::placement(int vw, int vh, int maxW, int maxH, int& x, int& y, int& w, int& h)
{
    w = std::min(int(vw * 0.95), maxW);
    const int a = std::max(vh - 50, 50);
    h = std::min(int(a * 0.95), maxH);
    x = (vw - w) / 2;
    y = (a - h) / 2;
}

void AboutWindow::place()
{
    int x = 0, y = 0, w = 0, h = 0;
    placement(gui::viewport_w(), gui::viewport_h(), _maxW, _maxH, x, y, w, h);
    resize(x, y, std::max(w, int(minW)), std::max(h, int(minH)));
}

void AboutWindow::viewportSizeChanged()
{
    place();
    gui::damage_viewport();
}

void AboutWindow::setAboutInfo(const char* lines, const char* heading)
{
    _serverLines = adt::LongString(lines ? lines : "");
    _serverHeading = adt::LongString(heading ? heading : "");
    updateInfo();
}

void AboutWindow::showText(const adt::LongString& text)
{
    if (std::string(text.c_str()) == (_text.value() ? _text.value() : ""))
        return;
    _text.value(text.c_str());
    _text.position(0);
    _text.do_callback();
}

void AboutWindow::updateInfo()
{
    adt::StringBuffer out;
    if (_serverHeading.Length() != 0)
        out.Append(_serverHeading.c_str()).Append("\n\n");
    out.Append("Клиент:  v ").Append(clientVersionText().c_str()).Append(" [");
    out.Append(core::VersionInfo::commit_date()).Append("]");
    if (connected() && useServerTimeZone)
        out.Append(" часовой пояс ").Append(clientTimeZone.c_str());
    if (connected()) {
        out.Append("\nСервер: ").Append(application::serverName().c_str());
        if (agentServerVersionNumber != 0) {
            const core::VersionInfo& v = agent_server_version;
            out.Append(" (v. ")
                .Append(aboutVersionText(v.major, v.minor, v.build, v.channel.c_str(), v.channelNumber).c_str())
                .Append(")");
        }
        if (useServerTimeZone)
            out.Append(" часовой пояс ").Append(serverTimeZone.c_str());
        out.Append("\nБаза данных: ").Append(application::agentName().c_str());
        out.Append("\nПользователь: ").Append(serverConnection->_loginUserName.c_str());
        out.Append("\n").Append(_serverLines.c_str());
    }
    adt::LongString exe;
    adt::getExeFileName(exe);
    out.Append("\nИсполняемый файл: ").Append(exe.c_str());
    adt::StringBuffer log;
    adt::GetSystemLogFullFileName(log);
    out.Append("\nЛог: ").Append(log.c_str()).Append(".log");
    _information = adt::LongString(out.c_str());
    if (!_showingUpdates)
        showText(_information);
}

void AboutWindow::closeCallback(Fl_Widget*, void*)
{
    if (mainWindow)
        mainWindow->closeAbout();
}

void AboutWindow::showUpdates(Fl_Widget*, void* data)
{
    auto* self = static_cast<AboutWindow*>(data);
    if (!self->_showingUpdates) {
        self->showText(self->_updates);
        self->_text.wrap(1);
        self->_updatesButton.copy_label("Легенда");
        self->_diagnosticsButton.hide();
        self->_exportButton.hide();
        self->_showingUpdates = true;
    } else {
        self->showText(self->_information);
        self->_text.wrap(0);
        self->_updatesButton.copy_label("Изменения");
        self->_diagnosticsButton.show();
        self->_showingUpdates = false;
    }
    self->_content.relayout();
}

void AboutWindow::collectDiagnosticsCallback(Fl_Widget*, void* data)
{
    auto* self = static_cast<AboutWindow*>(data);
    if (self->_showingUpdates)
        return;
    adt::StringBuffer text(4096);
    text.Append(self->_information.c_str()).Append("\n\n");
    tools::diagInfoAppendInto(text);
    self->_diagnostics = adt::LongString(text.c_str());
    self->showText(self->_diagnostics);
    self->_diagnosticsButton.hide();
    self->_exportButton.show();
    self->_content.relayout();
}

void AboutWindow::exportDiagnosticsCallback(Fl_Widget*, void* data)
{
    auto* self = static_cast<AboutWindow*>(data);
    if (self->_showingUpdates)
        return;
    tools::diagInfoExportToFile(self->_diagnostics);
    self->_exportButton.hide();
    self->_diagnosticsButton.show();
    self->_content.relayout();
}

// --- The main window's part

void AboutInfoReceiver::requestComplete(core::RequestCallbackTask* task)
{
    adt::MemoryBuffer reply;
    reply.Assign(task->resultContent.Data(), task->resultContent.Size());
    core::RequestCallback::requestComplete(task);
    if (mainWindow)
        mainWindow->aboutInfoReceived(reply);
}

void AboutInfoReceiver::requestError(core::RequestCallbackTask* task)
{
    core::RequestCallback::requestError(task);
    if (mainWindow)
        mainWindow->aboutInfoFailed();
}

void MainWindow::showAbout()
{
    if (!_aboutWindow)
        _aboutWindow = std::make_unique<AboutWindow>();
    if (serverConnection) {
        if (!_aboutRequests)
            _aboutRequests = std::make_unique<AboutInfoReceiver>();
        auto* task = new core::GetUpdateInfoRequestTask();
        serverConnection->addNetTask(task->getAboutInfo(_aboutRequests.get(), aboutRequestKind));
        return;
    }
    doShowAbout();
}

void MainWindow::doShowAbout()
{
    if (_aboutWindow)
        _aboutWindow->showModal(nullptr, closeAboutCallback);
}

void MainWindow::aboutInfoReceived(const adt::MemoryBuffer& reply)
{
    adt::StringBuffer lines;
    adt::LongString heading;
    adt::TaggedBufferReader reader(reply.Data(), reply.Size());
    bool first = true;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        adt::LongString text;
        switch (tag) {
        case 1:
        case 2:
        case 3:
            reader.GetUtf8(text);
            if (!first)
                lines.Append("\n");
            lines.Append(text.c_str());
            first = false;
            break;
        case 10:
            reader.GetUtf8(heading);
            break;
        default: {
            adt::MemoryBuffer skipped;
            reader.Get(skipped);
            break;
        }
        }
    }
    if (!_aboutWindow)
        _aboutWindow = std::make_unique<AboutWindow>();
    _aboutWindow->setAboutInfo(lines.c_str(), heading.c_str());
    doShowAbout();
}

void MainWindow::aboutInfoFailed()
{
    if (!_aboutWindow)
        _aboutWindow = std::make_unique<AboutWindow>();
    doShowAbout();
}

void MainWindow::closeAbout()
{
    // Called from the window's own buttons: it goes once their callback has
    // returned.
    if (!_aboutWindow)
        return;
    _aboutWindow->hide();
    _closedAbout = std::move(_aboutWindow);
    Fl::add_timeout(0, deleteClosedAbout, this);
}

void MainWindow::deleteClosedAbout(void* window)
{
    static_cast<MainWindow*>(window)->_closedAbout.reset();
}

void MainWindow::closeAboutCallback(core::Signal&)
{
    if (mainWindow)
        mainWindow->closeAbout();
}
