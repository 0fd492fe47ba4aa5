#include <gtest/gtest.h>

#include <string>

#include "script_test_support.h"
#include "support/assert_text.h"
#include "thinclient/js/script_events.h"
#include "thinclient/js/script_framework.h"
#include "thinclient/js/script_packages.h"

namespace {

using vuro_test::Journal;
using vuro_test::pending;

class Component : public ScriptableObject {
public:
    void initScriptClass(duk_context*) override {}
};

// What the scripts of a framework's context see, run as an event.
std::string text(ScriptFramework& fw, const char* expression)
{
    ScriptVar result;
    ScriptEvent e;
    // In brackets, so that a bare name is inline script too.
    const std::string inlineText = std::string("(") + expression + ")";
    e.handler = inlineText.c_str();
    if (!dukInvokeEventSync(fw._ctx, e, &result))
        return "(not done)";
    return result.asString().c_str();
}

// The enumerable globals in the order they were defined, without the
// engine's own and the binding's internal ones.
const char* const OWN_GLOBALS =
    "Object.keys(this).filter(function(k) { return k.indexOf('__') != 0 && k != 'performance'; }).join()";

// The package objects among the enumerable globals, in the order they were
// defined (packages also define constants and functions of their own).
std::string packagesIn(ScriptFramework& fw, const char* names)
{
    const std::string expression = std::string("Object.keys(this).filter(function(k) { return [") + names +
                                   "].indexOf(k) >= 0; }).join()";
    return text(fw, expression.c_str());
}

TEST(ScriptFrameworkTest, RootRegistersThePackagesInTheirOrder)
{
    Component component;
    ScriptFramework fw;
    fw.init(nullptr, &component, nullptr, 2.5, false);
    EXPECT_EQ(fw.number, 2.5);
    const char* const full =
        "'Log','SysLog','Dates','Dialogs','TaskDialog','Text','FileSystem','Strings','Types','DataTypes',"
        "'System','GlobalConsts','WaitWindow','ServerVariables','Session','Decimal','Clipboard','Keyboard',"
        "'Metadata','TaggedIO','Application','Cursors','Browser','MetatreeBrowser','Net','Graphs',"
        "'DocumentBrowser','Documents','FormatManager','Graphics','Unsafe','Geo','Socket','Crypto',"
        "'ControlTypes','Fptr','KKM'";
    EXPECT_EQ(packagesIn(fw, full),
              "Log,SysLog,Dates,Dialogs,TaskDialog,Text,FileSystem,Strings,Types,DataTypes,System,GlobalConsts,"
              "WaitWindow,ServerVariables,Session,Decimal,Clipboard,Keyboard,Metadata,TaggedIO,Application,"
              "Cursors,Browser,MetatreeBrowser,Net,Graphs,DocumentBrowser,Documents,FormatManager,Graphics,"
              "Unsafe,Geo,Socket,Crypto,ControlTypes,Fptr,KKM");
    // The lazy globals are created on first use.
    EXPECT_EQ(text(fw, "[typeof Theme.load, typeof Colors, typeof Debug, typeof Permissions,"
                       " GlobalConsts.count].join()"),
              "function,object,object,object,6");

    Component reducedComponent;
    ScriptFramework reduced;
    reduced.init(nullptr, &reducedComponent, nullptr, 0, true);
    EXPECT_EQ(packagesIn(reduced, full), "Dates,Strings,System,FormatManager,Log");
    EXPECT_EQ(text(reduced, "[typeof Colors, typeof Theme, typeof Net].join()"), "object,undefined,undefined");
}

TEST(ScriptFrameworkTest, CashRegisterPackageComesFromItsInstaller)
{
    static int calls = 0;
    calls = 0;
    static const ScriptPackageServices services{.initPkgKKM = [](duk_context* ctx) {
        ++calls;
        duk_push_int(ctx, 54);
        duk_put_global_string(ctx, "KKM");
    }};
    EXPECT_EQ(installScriptPackageServices(&services), nullptr);
    Component component;
    ScriptFramework fw;
    fw.init(nullptr, &component, nullptr, 0, false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(text(fw, "KKM + (typeof Fptr)"), "54undefined");
}

TEST(ScriptFrameworkTest, ChildOfAChildLivesUnderTheRoot)
{
    Component rootComponent, frameComponent, innerComponent;
    ScriptFramework rootFw, frameFw, innerFw;
    rootFw.init(nullptr, &rootComponent, nullptr, 0, false);
    frameFw.init(&rootFw, &frameComponent, nullptr, 0, false);
    innerFw.init(&frameFw, &innerComponent, nullptr, 0, false);
    EXPECT_EQ(frameFw._root, &rootFw);
    EXPECT_EQ(innerFw._root, &rootFw);
    EXPECT_EQ(dukGetExtension(innerFw._ctx)->_parentExt, dukGetExtension(rootFw._ctx));
    EXPECT_LT(rootFw.instance, innerFw.instance);

    innerFw.load("var where = 'inner'; function slow() { return ask(1); }", "inner.js");
    rootFw.load("var where = 'root';", "root.js");
    duk_push_c_function(innerFw._ctx, vuro_test::ask, DUK_VARARGS);
    duk_put_global_string(innerFw._ctx, "ask");
    pending.waits = 1;
    ScriptEvent slow;
    slow.handler = "slow";
    innerFw.executeEvent(slow);
    EXPECT_TRUE(innerFw.isBusy());
    EXPECT_FALSE(rootFw.isBusy());
    EXPECT_TRUE(rootFw.isRootBusy());
    EXPECT_EQ(dukGetExtension(rootFw._ctx)->actionCount, 1);
    scriptAsyncJob();
    EXPECT_FALSE(innerFw.isRootBusy());
    EXPECT_EQ(text(innerFw, "where"), "inner");
    EXPECT_EQ(text(frameFw, "typeof where"), "undefined");
    EXPECT_EQ(text(rootFw, "where"), "root");
    innerFw.close();
    EXPECT_EQ(innerFw._ctx, nullptr);
    // The components outlive their contexts and no longer point into them.
    EXPECT_EQ(innerComponent.scriptObject(), nullptr);
    EXPECT_NE(rootComponent.scriptObject(), nullptr);
    frameFw.close();
    rootFw.close();
    EXPECT_EQ(rootComponent.scriptObject(), nullptr);
}

TEST(ScriptFrameworkTest, MainModuleLoadsOnceAndEventsWaitForIt)
{
    Component component;
    ScriptFramework fw;
    fw.init(nullptr, &component, nullptr, 0, false);
    Journal journal;
    ScriptEvent hit;
    hit.handler = "hit";
    hit.callback = &journal;
    fw.executeEvent(hit);
    EXPECT_FALSE(fw.executeEventSync(hit));
    EXPECT_TRUE(journal.lines.empty());

    fw.load("var loads = (typeof loads == 'number' ? loads : 0) + 1; var hits = 0; function hit() { return ++hits; }",
            "main.js");
    fw.load("loads = 100;", "other.js");
    EXPECT_EQ(text(fw, "loads"), "1");
    EXPECT_STREQ(dukDebugName(fw._ctx).c_str(), "main.js");
    fw.includeScript("var included = (typeof included == 'number' ? included : 0) + 1;", "lib.js");
    fw.includeScript("var included = (typeof included == 'number' ? included : 0) + 1;", "lib.js");
    EXPECT_EQ(text(fw, "included"), "2");
    EXPECT_STREQ(dukDebugName(fw._ctx).c_str(), "main.js");

    fw.executeEvent(hit);
    EXPECT_TRUE(fw.executeEventSync(hit));
    EXPECT_EQ(journal.text(), "complete 0 1\n");
    EXPECT_EQ(text(fw, "hits"), "2");
}

TEST(ScriptFrameworkTest, PostedEventRunsAtOnceOnAnIdleRootAndQueuesOnABusyOne)
{
    Component component;
    ScriptFramework fw;
    fw.init(nullptr, &component, nullptr, 0, false);
    fw.load("var log = []; function slow() { log.push('slow'); ask(1); log.push('slow end'); }"
            "function later() { log.push('later'); }",
            "main.js");
    duk_push_c_function(fw._ctx, vuro_test::ask, DUK_VARARGS);
    duk_put_global_string(fw._ctx, "ask");
    ScriptEvent later;
    later.handler = "later";
    later.flags = SCRIPT_EVENT_POSTED;
    fw.executeEvent(later);
    EXPECT_EQ(text(fw, "log.join()"), "later");
    pending.waits = 1;
    ScriptEvent slow;
    slow.handler = "slow";
    fw.executeEvent(slow);
    fw.executeEvent(later);
    EXPECT_EQ(text(fw, "log.join()"), "later,slow");
    EXPECT_EQ(dukGetExtension(fw._ctx)->postActions.size(), 1u);
    scriptAsyncJob();
    scriptAsyncJob();
    EXPECT_EQ(text(fw, "log.join()"), "later,slow,slow end,later");
}

TEST(ScriptFrameworkTest, RegisterComponentNeedsAName)
{
    Component component, button;
    ScriptFramework fw;
    fw.init(nullptr, &component, nullptr, 0, false);
    const std::string before = text(fw, OWN_GLOBALS);
    fw.registerComponent(&button, "");
    fw.registerComponent(&button, nullptr);
    EXPECT_EQ(text(fw, OWN_GLOBALS), before);
    fw.registerComponent(&button, "okButton");
    EXPECT_EQ(text(fw, "typeof okButton"), "object");
    EXPECT_EQ(fw.recursionDepth(), 0);
    fw.collectGarbage();
    EXPECT_TRUE(fw.collectRequested);
}

TEST(ScriptFrameworkTest, InitChecks)
{
    Component component;
    ScriptFramework unborn;
    ScriptFramework fw;
    EXPECT_EQ(vuro_test::assertText([&] { fw.init(&unborn, &component, nullptr, 0, false); }), "ASSERT: rootCtx");
    EXPECT_EQ(vuro_test::assertText([&] { fw.init(nullptr, nullptr, nullptr, 0, false); }), "ASSERT: global");
    fw.close();
    EXPECT_EQ(vuro_test::assertText([&] { fw.includeScript("1", "m.js"); }), "ASSERT: _ctx");
}

} // namespace
