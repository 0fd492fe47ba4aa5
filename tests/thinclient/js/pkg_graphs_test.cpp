// Graphs built by scripts and the three path searches over them.
#include <gtest/gtest.h>

#include <string>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "thinclient/js/pkg_graphs.h"

namespace {

class PkgGraphsTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        initPkgGraphs(ctx);
    }
};

// Diamond 1→2→4, 1→3→4 and a separate edge 5→6.
const char diamond[] = "var g = Graphs.createGraph(); g.addEdge(1, 2, 1); g.addEdge(1, 3, 5); g.addEdge(2, 4, 1);"
                       "g.addEdge(3, 4, 1); g.addEdge(5, 6, 1); 0";

TEST_F(PkgGraphsTest, EdgesAreUniquePerDirection)
{
    struct Row {
        const char* code;
        const char* value;
    } rows[] = {
        {"var g = Graphs.CreateGraph(); var e = g.addEdge(1, 2, 5); e.toString()", "(1, 2)"},
        {"e.no + ' ' + e.length + ' ' + e.begin.no + ' ' + e.End.no + ' ' + Graphs.DEFAULT_EDGE_NO", "-1 5 1 2 -1"},
        {"g.addEdge(1, 2, 7)", "error: Graph.addEdge: Ребро графа (1, 2) уже существует"},
        {"g.addEdge(2, 1, 7, 9).no", "9"},
        {"g.addEdge(3, 3, 1)", "error: Graph.addEdge: Левое и правое ребро равны"},
        {"g.addEdge(2.5, 3, 1).toString()", "(2.5, 3)"},
        {"typeof e.begin.toString()", "undefined"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(run(r.code), r.value) << r.code;
}

TEST_F(PkgGraphsTest, SearchesFollowCreationOrder)
{
    run(diamond);
    struct Row {
        const char* code;
        const char* value;
    } rows[] = {
        {"var l = g.findPaths(1); l.count + ' ' + l[0] + ' ' + l[1] + ' ' + l[2]",
         "2 ((1 2), (2 4)) ((1 3), (3 4)) undefined"},
        {"l.findMinLengthPath().toString() + ' ' + l.findMaxLengthPath().length", "((1 2), (2 4)) 6"},
        {"g.findPath(1, 4).toString()", "((1 2), (2 4))"},
        {"String(g.findPath(2, 3))", "null"},
        {"String(g.findPath(1, 5))", "null"},
        {"g.findPath(7, 1)", "error: Узел (7) не существует"},
        {"g.findPaths(9)", "error: Graph.findPaths узел (9) не существует"},
        {"String(g.findFreePath(1, 6))", "null"},
        {"g.findFreePath(4, 1).toString()", "((2 4), (1 2))"},
        {"var p = g.findPaths(4); p.count + ' ' + p[0].count + ' ' + p[0]", "1 0 ()"},
        {"var q = g.findPath(1, 4); q.containsNode(2) + ' ' + q.containsNode(3) + ' ' + q.containsNode(q[0].begin) +"
         "' ' + q.containsNode(g.findPath(3, 4)[0].begin) + ' ' + q.containsNode('2')",
         "true false true false false"},
        {"q[0].length = 10; q.length", "11"},
        {"g.findPaths(1).findMinLengthPath().toString()", "((1 3), (3 4))"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(run(r.code), r.value) << r.code;
}

TEST_F(PkgGraphsTest, ANodeReachedTwiceWithoutACycleIsNoCycle)
{
    // 4 is reached again through 3 after the walk through 2 left it.
    EXPECT_EQ(run("var g = Graphs.createGraph(); g.addEdge(1, 2, 1); g.addEdge(1, 3, 1); g.addEdge(2, 4, 1);"
                  "g.addEdge(3, 4, 1); g.addEdge(3, 5, 1); g.findPath(1, 5).toString()"),
              "((1 3), (3 5))");
}

TEST_F(PkgGraphsTest, CyclesFailAndLeaveTheGraphUsable)
{
    EXPECT_EQ(run("var g = Graphs.createGraph(); g.addEdge(1, 2, 1); g.addEdge(2, 1, 1); g.findPath(1, 1).toString()"),
              "((1 2), (2 1))");
    EXPECT_EQ(run("g.findPaths(1)"), "error: Циклический путь");
    EXPECT_EQ(run("g.addEdge(2, 3, 1); g.findPath(1, 3)"), "error: Циклический путь");
    EXPECT_EQ(run("g.addEdge(1, 4, 1); g.findPath(1, 4)"), "error: Циклический путь") << "the cycle comes first";
    EXPECT_EQ(run("g.addEdge(4, 5, 1); g.findPath(4, 5).toString()"), "((4 5))");
    EXPECT_EQ(run("g.findPaths(2)"), "error: Циклический путь");
    EXPECT_EQ(run("g.findFreePath(3, 4).toString()"), "((2 3), (1 2), (1 4))");
}

TEST_F(PkgGraphsTest, EmptyListsAndTies)
{
    EXPECT_EQ(run("var g = Graphs.createGraph(); g.addEdge(1, 2, 3); g.addEdge(1, 3, 3);"
                  "var l = g.findPaths(1); l.findMinLengthPath() === l[0] && l.findMaxLengthPath() === l[0]"),
              "Да");
    EXPECT_EQ(run("String(g.findPaths(2)[0].length)"), "0");
}

TEST_F(PkgGraphsTest, ResultsKeptByScriptsLoseTheirObjectWithTheGraph)
{
    run("var g = Graphs.createGraph(); var e = g.addEdge(1, 2, 3); var p = g.findPath(1, 2); g = null;");
    collect();
    EXPECT_EQ(run("typeof e.toString()"), "undefined") << "a detached edge answers nothing";
}

TEST_F(PkgGraphsTest, NoContextFailsTheAssertion)
{
    EXPECT_EQ(vuro_test::assertText([] { initPkgGraphs(nullptr); }), "ASSERT: ctx != nullptr");
}

} // namespace
