// The script package "Graphs": small graphs of numbered nodes joined by
// directed, weighted edges, and searches for paths in them. The graph owns
// every node, edge, path and path list it makes; they go with it.
#pragma once

#include <vector>

#include "thinclient/js/dukcpp.h"

namespace graphs {

class Edge;

class Node : public ScriptableObject {
public:
    void initScriptClass(duk_context* ctx) override;

    double no = 0;
    std::vector<Edge*> outgoing;
    std::vector<Edge*> incident;
    bool passed = false;
};

class Edge : public ScriptableObject {
public:
    void initScriptClass(duk_context* ctx) override;
    // The other end; node must be one of the two.
    Node* nextNode(Node* node);

    Node* left = nullptr;
    Node* right = nullptr;
    double length = 0;
    double no = -1;
};

class Path : public ScriptableObject {
public:
    void initScriptClass(duk_context* ctx) override;
    uint32_t getScriptCaps() override;
    int getScriptItem(duk_context* ctx, int index) override;
    // The sum of the edges' current lengths.
    double length() const;

    std::vector<Edge*> edges;
};

class PathList : public ScriptableObject {
public:
    void initScriptClass(duk_context* ctx) override;
    uint32_t getScriptCaps() override;
    int getScriptItem(duk_context* ctx, int index) override;

    std::vector<Path*> paths;
};

class Graph : public ScriptableObject {
public:
    ~Graph() override;
    void initScriptClass(duk_context* ctx) override;
    // The script owns the graph: it goes with its script object.
    void unlinkScriptObject() override;

    Edge* addEdge(double left, double right, double length, double no);
    Node* getNode(double no);
    Node* findNode(double no);
    Node* getValidNode(double no);
    bool hasEdge(double left, double right);

    Path* findPath(double from, double to);
    Path* findFreePath(double from, double to);
    PathList* findPaths(double from);

    std::vector<Edge*> edges;
    std::vector<Node*> nodes;
    std::vector<ScriptableObject*> results;
    PathList* pathList = nullptr;
    Node* tmp_finishNode = nullptr;
    Path* tmp_foundPath = nullptr;

private:
    Path* newPath();
    PathList* newPathList();
    void startSearch();
    void clearSearch();
    void stepDirected(Node* node, Path* work);
    void stepFree(Node* node, Path* work);
    void stepAll(Node* node, Path* work);
};

} // namespace graphs

void initPkgGraphs(duk_context* ctx);
