// The small packages: the clipboard through a scripted desktop clipboard,
// modifier keys, cursor codes, the unimplemented switch and clustering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "support/log_capture.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/js/pkg_misc.h"

namespace {

// The desktop's clipboard as the test scripts it.
std::string desktopText;
bool desktopHasText = false;
std::string desktopHtml;
bool desktopHasHtml = false;
std::string handedText;
std::string handedHtml;
int fetches = 0;
std::vector<std::string> dialogs;

class PkgMiscTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        desktopText.clear();
        desktopHasText = false;
        desktopHtml.clear();
        desktopHasHtml = false;
        fetches = 0;
        dialogs.clear();
        core::installClipboardServices(&clipboard);
        core::installDialogServices(&dialogServices);
        initPkgClipboard(ctx);
        initPkgKeyboard(ctx);
        initPkgCursors(ctx);
        initPkgUnsafe(ctx);
        initPkgGeo(ctx);
    }
    void TearDown() override
    {
        core::installClipboardServices(nullptr);
        core::installDialogServices(nullptr);
        core::resetGlobalClipboard();
        Fl::e_state = 0;
        JsTest::TearDown();
    }

    // The desktop holds what the last store announced: its text and its HTML.
    core::ClipboardServices clipboard{
        .clear = [] { handedText.clear(), handedHtml.clear(); },
        .copyText = [](const adt::LongString& text) {
            handedText.assign(text.c_str(), size_t(text.Length()));
            return 1;
        },
        .copyData = [](core::Clipboard::Format format, const adt::MemoryBuffer& data) {
            if (format == core::Clipboard::Html)
                handedHtml.assign(reinterpret_cast<const char*>(data.Data()), data.Size());
            return 1;
        },
        .copyFormats = [](const adt::Array<core::Clipboard::Format, true>& formats) {
            desktopHasText = desktopHasHtml = false;
            for (core::Clipboard::Format f : formats) {
                desktopHasText |= f == core::Clipboard::Text;
                desktopHasHtml |= f == core::Clipboard::Html;
            }
            desktopText = handedText;
            desktopHtml = handedHtml;
            return 1;
        },
        .pasteText = [](core::Clipboard::Format format, adt::LongString& text) {
            ++fetches;
            if (format != core::Clipboard::Text || !desktopHasText)
                return core::AsyncNo;
            text.Assign(desktopText.data(), int(desktopText.size()));
            return core::AsyncYes;
        },
        .pasteData = [](core::Clipboard::Format format, adt::MemoryBuffer& data) {
            ++fetches;
            if (format != core::Clipboard::Html || !desktopHasHtml)
                return core::AsyncNo;
            data.Assign(desktopHtml.data(), desktopHtml.size());
            return core::AsyncYes;
        },
    };
    core::DialogServices dialogServices{
        .errorDialog = [](const char* text, const char*, bool) { dialogs.push_back(text); },
    };
};

TEST_F(PkgMiscTest, ClipboardTextGoesToTheDesktopAndComesBack)
{
    EXPECT_EQ(run("Clipboard.text"), "");
    EXPECT_EQ(run("Clipboard.text = 'вставка'; 1"), "1");
    EXPECT_EQ(desktopText, "вставка");
    desktopText = "changed outside";
    const int before = fetches;
    EXPECT_EQ(run("Clipboard.text"), "changed outside") << "an idle proxy asks the desktop again";
    EXPECT_GT(fetches, before);
    EXPECT_EQ(run("Clipboard.text = 42; Clipboard.text"), "42");
    run("Clipboard.clear()");
    EXPECT_EQ(desktopText, "");
    EXPECT_EQ(run("Clipboard.text"), "");
}

TEST_F(PkgMiscTest, ClipboardHtmlJoinsTheTextOfTheSameCopy)
{
    EXPECT_EQ(run("Clipboard.text = 'plain'; Clipboard.textHtml"), "") << "only plain text on the desktop";
    EXPECT_EQ(run("Clipboard.text = 'plain'; Clipboard.textHtml = '<b>жирный</b>'; Clipboard.textHtml"),
              "<b>жирный</b>");
    EXPECT_TRUE(desktopHasHtml);
    EXPECT_EQ(desktopHtml, "<b>жирный</b>");
    EXPECT_EQ(run("Clipboard.text"), "plain") << "the text stays beside the HTML";
    desktopHtml = "<i>from outside</i>";
    EXPECT_EQ(run("Clipboard.textHtml"), "<i>from outside</i>");
    run("Clipboard.clear()");
    EXPECT_FALSE(desktopHasHtml);
    EXPECT_EQ(run("Clipboard.textHtml"), "");
}

TEST_F(PkgMiscTest, KeyboardReadsTheModifiersOfTheLastEvent)
{
    EXPECT_EQ(run("Keyboard.KEY_A + ' ' + Keyboard.KEY_Z"), "97 122");
    EXPECT_EQ(run("Keyboard.KEY_Q = 5; Keyboard.KEY_Q"), "5");
    Fl::e_state = FL_SHIFT | FL_ALT;
    EXPECT_EQ(run("[Keyboard.isShiftKeyPressed(1), Keyboard.IsShiftKeyPressed(), Keyboard.isAltKeyPressed(),"
                  "Keyboard.isCtrlKeyPressed()].join()"),
              "true,true,true,false");
    Fl::e_state = FL_CTRL;
    EXPECT_EQ(run("[Keyboard.isShiftKeyPressed(), Keyboard.isCtrlKeyPressed()].join()"), "false,true");
}

TEST_F(PkgMiscTest, CursorCodesAreReadOnly)
{
    EXPECT_EQ(run("[Cursors.AppStart, Cursors.Arrow, Cursors.Cross, Cursors.Default, Cursors.HandPoint,"
                  "Cursors.HourGlass, Cursors.None, Cursors.SizeNESW, Cursors.Size, Cursors.SqlWait].join()"),
              "-19,-2,-3,0,-21,-11,-1,-6,-22,-17");
    EXPECT_EQ(run("Cursors.Arrow = 7; Cursors.Arrow"), "-2");
    EXPECT_EQ(run("Object.keys(Cursors).length"), "10");
}

TEST_F(PkgMiscTest, UnsafeSwitchOnlyLogs)
{
    vuro_test::LogCapture log;
    EXPECT_EQ(run("typeof Unsafe.disableUndefinedPropertyAssignmentChecking(true)"), "undefined");
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log.lines()[0].level, adt::LogError);
    EXPECT_EQ(log.lines()[0].text, " NOT IMPLEMENTED YET : Unsafe disableUndefinedPropertyAssignmentChecking");
}

TEST_F(PkgMiscTest, ClusteringMergesTheClosestNeighboursFirst)
{
    run("var calls = []; function d(a, b) { calls.push('d(' + a + ',' + b + ')'); return Math.abs(a - b); }"
        "function m(a, b) { calls.push('m(' + a + ',' + b + ')'); return a + b; }");
    EXPECT_EQ(run("Geo.clusterOrdered([1, 2, 10], d, m) + ' ' + calls.join(' ')"),
              "13 d(1,2) d(2,10) m(1,2) d(3,10) m(3,10)");
    EXPECT_EQ(run("calls = []; String(Geo.clusterOrdered([5], d, m)) + ' ' + calls.length"), "null 0");
    EXPECT_EQ(run("typeof Geo.clusterOrdered([], d, m)"), "undefined");
    // Equal distances: the first pair goes first; the others follow left to right.
    EXPECT_EQ(run("Geo.clusterOrdered([0, 1, 2, 3], function () { return 1; },"
                  "function (a, b) { return '(' + a + b + ')'; })"),
              "(((01)2)3)");
    // A pair whose distance is no number is never merged: the first cluster alone comes back.
    EXPECT_EQ(run("Geo.clusterOrdered(['a', 'b'], function () { return 'far'; }, function (a, b) { return a + b; })"),
              "a");
    // A throwing callback's error stands as its result.
    EXPECT_EQ(run("String(Geo.clusterOrdered([1, 2], d, function () { throw new Error('boom'); }))"), "Error: boom");
    // Holes are skipped; merge results survive collections during later callbacks.
    EXPECT_EQ(run("var a = [1, , 3, 20]; Geo.clusterOrdered(a, function (x, y) { Duktape.gc(); return Math.abs("
                  "(x.v || x) - (y.v || y)); }, function (x, y) { return {v: (x.v || x) + (y.v || y)}; }).v"),
              "24");
}

TEST_F(PkgMiscTest, WrongArgumentsShowAnErrorBox)
{
    EXPECT_EQ(run("typeof Geo.clusterOrdered('text', Math.abs, Math.max)"), "undefined");
    EXPECT_EQ(run("typeof Geo.clusterOrdered([1, 2], 5, Math.max)"), "undefined");
    EXPECT_EQ(run("typeof Geo.clusterOrdered([1, 2], Math.abs)"), "undefined");
    EXPECT_EQ(run("typeof Geo.clusterOrdered()"), "undefined");
    EXPECT_EQ(dialogs, (std::vector<std::string>{"1-st argument must be an array", "2-nd argument must be a function",
                                                 "3-nd argument must be a function",
                                                 "1-st argument must be an array"}));
}

TEST_F(PkgMiscTest, NoContextFailsTheAssertion)
{
    for (auto init : {initPkgClipboard, initPkgKeyboard, initPkgCursors, initPkgUnsafe, initPkgGeo})
        EXPECT_EQ(vuro_test::assertText([init] { init(nullptr); }), "ASSERT: ctx != nullptr");
}

} // namespace
