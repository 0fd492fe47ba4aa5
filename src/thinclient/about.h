// The about window: which client, server, database and user this is, where
// the program and its log are, the client's change list, and a diagnostics
// report that can be saved to a file.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"
#include "thinclient/core/request_task.h"
#include "thinclient/gui/gui_surface.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_memo.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace core {
struct VersionInfo;
}

extern const char* const S_AUTHOR_TITLE;
// The change list of this client, newest release first.
extern const char* const about_changelog_updates;

// major[.minor].build[suffix number]: the minor number shows when the major
// one is 0 or the minor one is not.
adt::LongString aboutVersionText(uint32_t major, uint32_t minor, uint32_t build, const char* suffix,
                                 uint32_t suffixNumber);

class AboutImagePanel : public gui::Group {
public:
    AboutImagePanel();
    void draw() override;

private:
    gui::Surface _image;
};

class AboutPanel : public gui::Group {
public:
    AboutPanel();
    ~AboutPanel() override;

    // The labels keep their measured sizes, one below the other.
    void resize(int x, int y, int w, int h) override;

private:
    void calcSize();
    void placeLabels();

    adt::LongString _authorText;
    gui::Label _author;
    gui::Label _product;
    gui::Group _empty;
    int _labelW[2] = {0, 0};
    int _labelH[2] = {0, 0};
};

class AboutWindow : public gui::Window, public gui::ViewportSizeListener {
public:
    AboutWindow();
    ~AboutWindow() override;

    void viewportSizeChanged() override;
    // The server's lines and heading; null reads as empty.
    void setAboutInfo(const char* lines, const char* heading);
    void updateInfo();

    static void closeCallback(Fl_Widget*, void*);
    static void showUpdates(Fl_Widget*, void*);
    static void collectDiagnosticsCallback(Fl_Widget*, void*);
    static void exportDiagnosticsCallback(Fl_Widget*, void*);

    // The placement for a viewport of vw x vh, before the size constraints.
    static void placement(int vw, int vh, int maxW, int maxH, int& x, int& y, int& w, int& h);

    const char* shownText() const { return _text.value(); }
    bool showingUpdates() const { return _showingUpdates; }
    const adt::LongString& informationText() const { return _information; }
    const adt::LongString& diagnosticsText() const { return _diagnostics; }
    gui::Button& updatesButton() { return _updatesButton; }
    gui::Button& diagnosticsButton() { return _diagnosticsButton; }
    gui::Button& exportButton() { return _exportButton; }
    gui::Button& closeButtonWidget() { return _closeButton; }
    gui::Memo& textView() { return _text; }
    int maxW() const { return _maxW; }
    int maxH() const { return _maxH; }

private:
    void place();
    void showText(const adt::LongString& text);

    gui::Group _content;
    AboutImagePanel _image;
    AboutPanel _panel;
    gui::Button _closeButton;
    gui::Button _updatesButton;
    gui::Button _diagnosticsButton;
    gui::Button _exportButton;
    gui::Memo _text;
    adt::LongString _information;
    adt::LongString _updates;
    adt::LongString _diagnostics;
    bool _showingUpdates = false;
    adt::LongString _serverLines;
    adt::LongString _serverHeading;
    int _maxW = 0;
    int _maxH = 0;
};

// Takes the replies of the about request for the main window.
class AboutInfoReceiver : public core::RequestCallback {
public:
    void requestComplete(core::RequestCallbackTask* task) override;
    void requestError(core::RequestCallbackTask* task) override;
};
