// Widgets that record what reaches them, and a fixture that puts the
// toolkit's dispatch state back as at start-up around every test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"

namespace fltk_test {

// One line per event or call that reached a recorded widget: "name:event".
struct EventLog {
    std::vector<std::string> lines;
    void add(const std::string& who, const std::string& what) { lines.push_back(who + ":" + what); }
    void clear() { lines.clear(); }
    std::string joined() const;
};

const char* eventName(int event);

// A leaf widget that answers the events in `accepts` and records all.
class RecWidget : public Fl_Widget {
public:
    RecWidget(int x, int y, int w, int h, const char* name, EventLog* log = nullptr);
    ~RecWidget() override;

    void draw() override;
    int handle(int event) override;
    void handle_outside(int event) override;
    void draw_outside() const override;

    std::string name;
    EventLog* log;
    std::vector<int> accepts;
    // Where the event was inside the widget's window when it arrived.
    int lastX = 0;
    int lastY = 0;
    int draws = 0;
    std::function<int(int)> onHandle;
    std::function<void()> onLayout;
    std::function<void()> onDraw;
    bool* destroyedFlag = nullptr;

    void layout() override;
};

// A group that records its events before passing them to Fl_Group.
class RecGroup : public Fl_Group {
public:
    RecGroup(int x, int y, int w, int h, const char* name, EventLog* log = nullptr);
    int handle(int event) override;

    std::string name;
    EventLog* log;
};

class RecWindow : public Fl_Window {
public:
    RecWindow(int x, int y, int w, int h, const char* name, EventLog* log = nullptr);
    int handle(int event) override;

    std::string name;
    EventLog* log;
};

class WidgetTest : public ::testing::Test {
protected:
    EventLog log;
};

} // namespace fltk_test
