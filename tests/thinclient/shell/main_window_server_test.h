// A main window logged in to the test application server on the screen
// window, shared by the test programs that drive its tabs.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "net_test_support.h"
#include "screen_window_test.h"

namespace core {
struct DialogServices;
}

namespace shell_test {

// The screen window of the drawing tests, opened around each test.
struct Screen : gui_test::ScreenWindowTest {
    explicit Screen(std::string label) : ScreenWindowTest(800, 600, BuiltinFonts, std::move(label)) {}
    using ScreenWindowTest::SetUp;
    using ScreenWindowTest::TearDown;
    void TestBody() override {}
};

// Logs in, opens the main window with the navigator tree as its panel and
// waits until its first tabs are open.
class MainWindowServerTest : public net_test::ConnectionFixture {
protected:
    MainWindowServerTest(std::string screenLabel, const core::DialogServices* dialogs);

    void SetUp() override;
    void TearDown() override;

    // One frame of the program: the connection, the timeouts, the window.
    void step();
    bool steps(const std::function<bool()>& done, int maxFrames = 1500);
    // A few frames for work that must not happen.
    void idleFrames() { steps([] { return false; }, 20); }

    Screen screen;

private:
    const core::DialogServices* dialogs;
};

} // namespace shell_test
