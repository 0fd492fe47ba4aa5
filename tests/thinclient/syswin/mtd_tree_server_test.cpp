// The metadata tree widget against the test application server: the root's
// children arrive on the first layout, a folder's children only when it is
// expanded by key, collapsing keeps them; typed text finds captions from the
// current row down, Cyrillic and Ё = Е included; a node given only by its id
// is reached through levels never loaded before; digit bookmarks lead back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "measuring_font_services.h"
#include "net_test_support.h"
#include "support/log_capture.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/core/configurations.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/mtd_tree.h"
#include "thinclient/syswin/navigator_services.h"

namespace net_test {
namespace {

class MtdTreeServerTest : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        server = startServer({});
        logInTo(*server, "admin", "admin");
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        tree = std::make_unique<gui::MtdTreeBase>(serverConnection);
        tree->resize(0, 0, 300, 400);
    }
    void TearDown() override
    {
        tree.reset();
        fonts.reset();
        ConnectionFixture::TearDown();
    }
    // Frames with a layout pass each, as the frame loop's draw would run it.
    bool settle(const std::function<bool()>& done)
    {
        return pump([&] {
            tree->relayout();
            tree->layout();
            return done();
        });
    }
    std::vector<std::string> captions() const
    {
        std::vector<std::string> out;
        for (core::MetadataNode* n : tree->rows)
            out.push_back(std::string(n->level, ' ') + n->caption());
        return out;
    }
    int rowOf(const char* caption) const { return rowIn(*tree, caption); }
    static int rowIn(const gui::MtdTreeBase& in, const char* caption)
    {
        for (int r = 0; r < in.rowCount(); ++r)
            if (std::string(in.rows[size_t(r)]->caption()) == caption)
                return r;
        return -1;
    }
    int key(int keysym, int state = 0, const char* text = "")
    {
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = state;
        Fl::e_text = const_cast<char*>(text);
        Fl::e_length = int(std::string(text).size());
        return tree->handle(FL_KEYDOWN);
    }
    void type(const char* utf8Letter) { key('a', 0, utf8Letter); }
    int requests(int code)
    {
        int count = 0;
        for (const std::string& line : receiveLog(*server))
            count += line.find(" 1 request ") != std::string::npos &&
                     line.find(" code=" + std::to_string(code) + " ") != std::string::npos;
        return count;
    }
    core::MetadataNode* rootChild(double id) const
    {
        for (core::MetadataNode* n : tree->rootNode->children)
            if (n->id == id)
                return n;
        return nullptr;
    }
    double currentId() const
    {
        core::MetadataNode* n = tree->getCurrentNode();
        return n ? n->id : -1;
    }

    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<gui::MtdTreeBase> tree;
};

// The server lists children by caption.
const std::vector<std::string> TopLevel = {
    "Демо", " Общий модуль", " Пользователи", " Пустая папка", " Справочники", " Счет", " Филиалы",
};

TEST_F(MtdTreeServerTest, ChildrenArriveWhenExpandedAndStayWhenCollapsed)
{
    EXPECT_EQ(requests(1), 0) << "nothing asked before the first layout";
    ASSERT_TRUE(settle([&] { return tree->rowCount() > 1 && tree->ready; })) << log.text();
    EXPECT_EQ(captions(), TopLevel);
    EXPECT_EQ(tree->currentRow, 0);
    EXPECT_EQ(tree->visibleRows, (400 - 6) / tree->rowHeight + ((400 - 6) % tree->rowHeight > 2 ? 1 : 0));
    const int childrenAsked = requests(5);

    tree->selectNode(3, true);
    key(FL_Down);
    EXPECT_EQ(currentId(), 100);
    key(FL_Right);
    ASSERT_TRUE(settle([&] { return tree->rowCount() > 7; })) << log.text();
    EXPECT_EQ(requests(5), childrenAsked + 1);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Демо", " Общий модуль", " Пользователи", " Пустая папка",
                                                    " Справочники", "  Клиенты", "  Продажи", " Счет",
                                                    " Филиалы"}));
    key(FL_Right);
    EXPECT_EQ(currentId(), 101) << "an expanded node moves on like Down";
    key(FL_Left);
    EXPECT_EQ(currentId(), 100) << "the parent's row";
    key(FL_Left);
    tree->layout();
    EXPECT_EQ(captions(), TopLevel);
    key(FL_Right);
    tree->layout();
    EXPECT_EQ(tree->rowCount(), 9) << "the loaded children come back at once";
    EXPECT_EQ(requests(5), childrenAsked + 1);

    key(FL_End);
    EXPECT_EQ(currentId(), 300);
    key(FL_Home);
    EXPECT_EQ(tree->currentRow, 0);
    key(FL_Left);
    tree->layout();
    EXPECT_EQ(tree->rowCount(), 9) << "the root never collapses";
}

TEST_F(MtdTreeServerTest, TypedTextFindsCaptionsFromTheCurrentRowDown)
{
    ASSERT_TRUE(settle([&] { return tree->rowCount() > 1 && tree->ready; })) << log.text();
    type("с");
    EXPECT_EQ(currentId(), 100) << "Справочники";
    type("ч");
    EXPECT_EQ(currentId(), 105) << "Счет, further down";
    EXPECT_STREQ(tree->searchString.c_str(), "сч");

    key(FL_Home);
    EXPECT_STREQ(tree->searchString.c_str(), "");
    type("С");
    type("Ч");
    type("Ё");
    EXPECT_EQ(currentId(), 105) << "Ё matches Е";

    type("x");
    EXPECT_EQ(currentId(), 105) << "nothing matches: the row stays";
    EXPECT_STREQ(tree->searchString.c_str(), "СЧЁx") << "and the text keeps growing";

    tree->clearSearch();
    type("о");
    EXPECT_EQ(currentId(), 105) << "Общий модуль is above: no wrap-around";

    tree->clearSearch();
    key('p', FL_CTRL, "п");
    EXPECT_STREQ(tree->searchString.c_str(), "") << "no search with Ctrl";
    EXPECT_EQ(currentId(), 105);
}

// Ctrl+Alt+Q and Ctrl+Alt+W write the request inspector to the log, only in
// developer mode, and never with the values of credential items.
TEST_F(MtdTreeServerTest, RequestDumpKeysNeedDeveloperModeAndMaskCredentials)
{
    ASSERT_TRUE(settle([&] { return tree->rowCount() > 1 && tree->ready; })) << log.text();
    core::requestInspector.traceLabel("script login=admin password=Pa55w0rd", 0);
    auto rqlLines = [](const vuro_test::LogCapture& dump) {
        std::vector<std::string> out;
        for (const auto& l : dump.lines())
            if (l.text.rfind("rql:", 0) == 0)
                out.push_back(l.text);
        return out;
    };
    for (int letter : {'q', 'w'}) {
        SCOPED_TRACE(char(letter));
        core::developerMode = false;
        {
            vuro_test::LogCapture dump;
            EXPECT_EQ(key(letter, FL_CTRL | FL_ALT), 0);
            EXPECT_TRUE(rqlLines(dump).empty()) << dump.text();
        }
        core::developerMode = true;
        vuro_test::LogCapture dump;
        EXPECT_EQ(key(letter, FL_CTRL | FL_ALT), 1);
        const std::vector<std::string> lines = rqlLines(dump);
        bool traced = false;
        for (const std::string& line : lines)
            traced = traced || line.find("script login=*** password=***") != std::string::npos;
        EXPECT_TRUE(traced) << dump.text();
        EXPECT_EQ(dump.text().find("Pa55w0rd"), std::string::npos) << dump.text();
        EXPECT_EQ(dump.text().find("=admin"), std::string::npos) << dump.text();
        if (letter == 'q') {
            bool childrenRequest = false;
            for (const std::string& line : lines)
                childrenRequest = childrenRequest || line.find(" rq: 5 ") != std::string::npos;
            EXPECT_TRUE(childrenRequest) << "every request is dumped\n" << dump.text();
        }
    }
}

TEST_F(MtdTreeServerTest, GoesToANodeByIdThroughUnloadedLevels)
{
    tree->showNode(101, false);
    EXPECT_EQ(tree->pendingShowId, 101) << "held until the stored state is restored";
    tree->deferShow = false;
    tree->showNode(0, true);
    EXPECT_FALSE(tree->rootNode == nullptr) << "the tree starts on its first go-to";

    tree->showNode(101, true);
    EXPECT_FALSE(tree->ready) << "hidden while the walk goes on";
    ASSERT_TRUE(settle([&] { return currentId() == 101 && tree->ready; })) << log.text();
    EXPECT_EQ(tree->gotoPath.count(), 0u);
    EXPECT_EQ(tree->rows[size_t(tree->currentRow)]->parent->id, 100);
    const int counter = tree->gotoCounter;

    // Unknown at the server: the request fails and the rows show again.
    tree->showNode(987654, true);
    ASSERT_TRUE(settle([&] { return tree->ready; }));
    EXPECT_EQ(currentId(), 101);
    EXPECT_EQ(tree->gotoCounter, counter);

    tree->gotoDialog.input.value("узел 1003");
    tree->doGoto();
    ASSERT_TRUE(settle([&] { return currentId() == 1003 && tree->ready; })) << log.text();
}

// Another session moves "Продажи" out of "Справочники" while a go-to runs
// through levels not loaded yet; F5 on "Справочники" brings a children reply
// without it, which deletes its node. The walk is still waiting, and the
// rows must not keep the deleted node (under the address sanitizer a read
// of it is a report).
TEST_F(MtdTreeServerTest, RowsDropANodeDeletedWhileAGoToIsUnderWay)
{
    ASSERT_TRUE(settle([&] { return tree->rowCount() > 1 && tree->ready; })) << log.text();
    tree->selectNode(rowOf("Справочники"), true);
    key(FL_Right);
    ASSERT_TRUE(settle([&] { return rowOf("Продажи") > 0; })) << log.text();

    testserver_test::WireClient other(server->port());
    testserver_test::loginOk(other, "operator", "operator");
    other.send(testserver_test::requestFrame(1, 4, 102, item(3, f64le(104))));
    ASSERT_FALSE(testserver_test::readReply(other).failed);

    // Ctrl+G 303: the walk waits for the children of "Филиалы".
    tree->deferShow = false;
    tree->gotoDialog.input.value("303");
    tree->doGoto();
    ASSERT_TRUE(pump([&] { return tree->gotoPath.count() > 0; })) << log.text();

    key(FL_F + 5);
    core::MetadataNode* folder = rootChild(100);
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(pump([&] { return folder->children.count() == 1; })) << log.text();
    ASSERT_GT(tree->gotoPath.count(), 0u);

    tree->layout();
    EXPECT_GT(tree->gotoPath.count(), 0u) << "the walk waits for the next level";
    const std::vector<std::string> shown = captions();
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 4, shown.begin() + 6),
              (std::vector<std::string>{" Справочники", "  Клиенты"}));
    EXPECT_EQ(rowOf("Продажи"), -1);

    ASSERT_TRUE(settle([&] { return currentId() == 303 && tree->ready; })) << log.text();
    EXPECT_EQ(rowOf("Продажи"), -1);
    EXPECT_GE(rowOf("Клиенты: Москва"), 0);
}

// The demo's branch network: regions come in caption order, and a report
// six levels down is reached by id through levels never loaded.
TEST_F(MtdTreeServerTest, BranchNetworkOpensByKeyAndItsDeepestLevelByGoTo)
{
    ASSERT_TRUE(settle([&] { return tree->rowCount() > 1 && tree->ready; })) << log.text();
    tree->selectNode(rowOf("Филиалы"), true);
    key(FL_Right);
    ASSERT_TRUE(settle([&] { return tree->rowCount() > 7; })) << log.text();
    const std::vector<std::string> all = captions();
    EXPECT_EQ(std::vector<std::string>(all.begin() + 7, all.end()),
              (std::vector<std::string>{"  Приволжский", "  Северо-Западный", "  Сибирский", "  Уральский",
                                        "  Центральный", "  Южный"}));

    tree->deferShow = false;
    tree->showNode(310, true);
    ASSERT_TRUE(settle([&] { return currentId() == 310 && tree->ready; })) << log.text();
    std::string path;
    for (core::MetadataNode* n = tree->getCurrentNode(); n; n = n->parent)
        path = "/" + std::string(n->caption()) + path;
    EXPECT_EQ(path, "/Демо/Филиалы/Центральный/Москва/Отделы/Бухгалтерия/Сводка за месяц");
}

TEST_F(MtdTreeServerTest, DigitBookmarksStoreTheCurrentNodeAndLeadBackToIt)
{
    tree->deferShow = false;
    ASSERT_TRUE(settle([&] { return tree->rowCount() > 1 && tree->ready && gui::bookmarks->configuration.cache; }));
    key('3', FL_CTRL | FL_SHIFT);
    EXPECT_EQ(gui::bookmarks->getBookmark('3'), 0) << "the root's id 0 is not stored";
    tree->selectNode(rowOf("Счет"), true);
    key('3', FL_CTRL | FL_SHIFT);
    EXPECT_EQ(gui::bookmarks->getBookmark('3'), 105);
    key(FL_Home);
    key('3', FL_CTRL);
    ASSERT_TRUE(settle([&] { return currentId() == 105 && tree->ready; })) << log.text();
    key('4', FL_CTRL);
    EXPECT_EQ(currentId(), 105) << "an empty slot goes nowhere";
}

struct Launches {
    static std::vector<std::pair<double, int>>& log()
    {
        static std::vector<std::pair<double, int>> calls;
        return calls;
    }
    static void executeNode(double id, int action) { log().emplace_back(id, action); }
};

class MtdTreeRestoreTest : public MtdTreeServerTest {
protected:
    void SetUp() override
    {
        MtdTreeServerTest::SetUp();
        Launches::log().clear();
        previous = gui::installNavigatorServices(&services);
    }
    void TearDown() override
    {
        gui::installNavigatorServices(previous);
        main.reset();
        MtdTreeServerTest::TearDown();
    }
    // Frames with the checks a draw makes, until the stored state is applied
    // and every expansion has ended.
    bool restored(const std::function<bool()>& done)
    {
        return pump([&] {
            main->checkNodes();
            main->relayout();
            main->layout();
            return main->nodesRestored && main->ready && done();
        });
    }
    double mainCurrentId() const
    {
        core::MetadataNode* n = main->getCurrentNode();
        return n ? n->id : -1;
    }

    gui::NavigatorServices services{.executeNode = &Launches::executeNode};
    const gui::NavigatorServices* previous = nullptr;
    std::unique_ptr<gui::MtdTree> main;
};

TEST(MtdTreeRules, RecentNodesKeepFiveTheNewestLast)
{
    struct Row {
        double pushed;
        std::vector<double> after;
    } rows[] = {
        {101, {0, 0, 0, 0, 101}}, {102, {0, 0, 0, 101, 102}}, {101, {0, 0, 0, 102, 101}},
        {103, {0, 0, 102, 101, 103}}, {104, {0, 102, 101, 103, 104}}, {105, {102, 101, 103, 104, 105}},
        {106, {101, 103, 104, 105, 106}}, {106, {101, 103, 104, 105, 106}}, {101, {103, 104, 105, 106, 101}},
    };
    fltk_test::MeasuringFonts fonts;
    gui::MtdTree tree;
    int changes = 0;
    for (const Row& r : rows) {
        tree.pushRunndedNodes(r.pushed);
        EXPECT_EQ(std::vector<double>(tree.recentNodes, tree.recentNodes + 5), r.after) << r.pushed;
        EXPECT_EQ(tree.recentChanges, ++changes);
    }
}

TEST(MtdTreeRules, DefaultActionsByNodeType)
{
    struct Row {
        int type, action, execute;
    } rows[] = {
        {3, 1, 1}, {4, 1, 1}, {42, 1, 1}, {57, 1, 1}, {11, 2, 1}, {14, 2, 119}, {24, 2, 119},
        {0, 0, 0}, {15, 0, 0}, {51, 0, 0}, {26, 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(gui::MtdTree::getDefaultAction(r.type), r.action) << r.type;
        EXPECT_EQ(gui::MtdTree::getDefaultExecuteAction(r.type), r.execute) << r.type;
    }
}

TEST_F(MtdTreeRestoreTest, SelectionAndRecentNodesComeBackAfterANewLogin)
{
    main = std::make_unique<gui::MtdTree>();
    main->resize(0, 0, 300, 400);
    EXPECT_FALSE(main->canCopyText());
    EXPECT_STREQ(main->copyingText().c_str(), "");
    ASSERT_TRUE(restored([&] { return main->rowCount() > 1; })) << log.text();
    main->showNode(101, false);
    ASSERT_TRUE(restored([&] { return mainCurrentId() == 101; })) << log.text();
    EXPECT_STREQ(main->copyingText().c_str(), "[101] \"Клиенты\"");

    main->launch(main->getCurrentNode());
    main->selectNode(rowIn(*main, "Счет"), true);
    main->launch(main->getCurrentNode());
    main->selectNode(rowIn(*main, "Справочники"), true);
    main->launch(main->getCurrentNode());
    EXPECT_EQ(Launches::log(), (std::vector<std::pair<double, int>>{{101, 1}, {105, 0}}))
        << "a folder only toggles";
    EXPECT_EQ(std::vector<double>(main->recentNodes, main->recentNodes + 5),
              (std::vector<double>{0, 0, 101, 105, 100}));
    main->hide();
    settle([] { return !serverConnection->_netTasks.isEmpty(); });
    const int stores = requests(134);
    main->storeConf();
    EXPECT_EQ(requests(134), stores) << "nothing changed since";
    main.reset();

    logInTo(*server, "admin", "admin");
    core::resetConfNames();
    main = std::make_unique<gui::MtdTree>();
    main->resize(0, 0, 300, 400);
    ASSERT_TRUE(restored([&] { return mainCurrentId() == 100; })) << log.text();
    EXPECT_EQ(std::vector<double>(main->recentNodes, main->recentNodes + 5),
              (std::vector<double>{0, 0, 101, 105, 100}));
    EXPECT_EQ(main->recentChanges, 0);
    EXPECT_GE(rowIn(*main, "Клиенты"), 0) << "the recent nodes' paths are expanded";
}

} // namespace
} // namespace net_test
