// Gives a top-level window the one viewer in which its form components show
// images and PDF documents. The viewer itself comes with the document
// components; until then the launcher only knows the window it serves.
#pragma once

namespace gui {
class DockHost;
}

class UniversalViewerLauncher {
public:
    explicit UniversalViewerLauncher(gui::DockHost* topWindow) : _topWindow(topWindow) {}
    virtual ~UniversalViewerLauncher() = default;
    UniversalViewerLauncher(const UniversalViewerLauncher&) = delete;
    UniversalViewerLauncher& operator=(const UniversalViewerLauncher&) = delete;

    gui::DockHost* viewerTopWindow() const { return _topWindow; }

private:
    gui::DockHost* _topWindow;
};
