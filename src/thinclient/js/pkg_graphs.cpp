#include "thinclient/js/pkg_graphs.h"

#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"

namespace graphs {

namespace {

[[noreturn]] void fail(const adt::StringBuffer& text) { throw adt::Exception(text.c_str()); }

// Empties the search state however the search ends.
class SearchState {
public:
    explicit SearchState(Graph* g) : _g(g) {}
    ~SearchState()
    {
        _g->pathList = nullptr;
        _g->tmp_finishNode = nullptr;
        _g->tmp_foundPath = nullptr;
    }

private:
    Graph* _g;
};

template <class T>
void pushOrNull(duk_context* ctx, T* obj)
{
    if (obj)
        dukPushNativeObject(ctx, obj);
    else
        duk_push_null(ctx);
}

// ---- Script members ----

duk_ret_t nodeNo(Node* self, duk_context* ctx)
{
    duk_push_number(ctx, self->no);
    return 1;
}

duk_ret_t nodeToString(Node*, duk_context*) { return 0; }

duk_ret_t edgeBegin(Edge* self, duk_context* ctx)
{
    dukPushNativeObject(ctx, self->left);
    return 1;
}

duk_ret_t edgeEnd(Edge* self, duk_context* ctx)
{
    dukPushNativeObject(ctx, self->right);
    return 1;
}

duk_ret_t edgeGetLength(Edge* self, duk_context* ctx)
{
    duk_push_number(ctx, self->length);
    return 1;
}

duk_ret_t edgeSetLength(Edge* self, duk_context* ctx)
{
    self->length = dukArgDouble(ctx, 0);
    return 0;
}

duk_ret_t edgeNo(Edge* self, duk_context* ctx)
{
    duk_push_number(ctx, self->no);
    return 1;
}

duk_ret_t edgeToString(Edge* self, duk_context* ctx)
{
    adt::StringBuffer text;
    text << '(' << self->left->no;
    text.Append(", ") << self->right->no << ')';
    duk_push_string(ctx, text.c_str());
    return 1;
}

duk_ret_t pathCount(Path* self, duk_context* ctx)
{
    duk_push_int(ctx, static_cast<int>(self->edges.size()));
    return 1;
}

duk_ret_t pathLength(Path* self, duk_context* ctx)
{
    duk_push_number(ctx, self->length());
    return 1;
}

duk_ret_t pathContainsNode(Path* self, duk_context* ctx)
{
    bool found = false;
    if (duk_is_number(ctx, 0)) {
        const double no = duk_get_number(ctx, 0);
        for (Edge* e : self->edges)
            found = found || e->left->no == no || e->right->no == no;
    } else if (auto* node = dynamic_cast<Node*>(dukArgNativeObject(ctx, 0))) {
        for (Edge* e : self->edges)
            found = found || e->left == node || e->right == node;
    }
    duk_push_boolean(ctx, found);
    return 1;
}

duk_ret_t pathToString(Path* self, duk_context* ctx)
{
    adt::StringBuffer text;
    text << '(';
    for (size_t i = 0; i < self->edges.size(); ++i) {
        if (i)
            text.Append(", ");
        text << '(' << self->edges[i]->left->no << ' ' << self->edges[i]->right->no << ')';
    }
    text << ')';
    duk_push_string(ctx, text.c_str());
    return 1;
}

duk_ret_t listCount(PathList* self, duk_context* ctx)
{
    duk_push_int(ctx, static_cast<int>(self->paths.size()));
    return 1;
}

// The first path strictly shorter (or longer) than every earlier one.
Path* extremePath(PathList* list, bool longest)
{
    Path* best = nullptr;
    double bestLength = 0;
    for (Path* p : list->paths) {
        const double l = p->length();
        if (!best || (longest ? l > bestLength : l < bestLength)) {
            best = p;
            bestLength = l;
        }
    }
    return best;
}

duk_ret_t listMin(PathList* self, duk_context* ctx)
{
    pushOrNull(ctx, extremePath(self, false));
    return 1;
}

duk_ret_t listMax(PathList* self, duk_context* ctx)
{
    pushOrNull(ctx, extremePath(self, true));
    return 1;
}

duk_ret_t graphAddEdge(Graph* self, duk_context* ctx)
{
    const double no = duk_get_top(ctx) > 3 ? dukArgDouble(ctx, 3) : -1;
    dukPushNativeObject(ctx, self->addEdge(dukArgDouble(ctx, 0), dukArgDouble(ctx, 1), dukArgDouble(ctx, 2), no));
    return 1;
}

duk_ret_t graphFindPath(Graph* self, duk_context* ctx)
{
    pushOrNull(ctx, self->findPath(dukArgDouble(ctx, 0), dukArgDouble(ctx, 1)));
    return 1;
}

duk_ret_t graphFindFreePath(Graph* self, duk_context* ctx)
{
    pushOrNull(ctx, self->findFreePath(dukArgDouble(ctx, 0), dukArgDouble(ctx, 1)));
    return 1;
}

duk_ret_t graphFindPaths(Graph* self, duk_context* ctx)
{
    dukPushNativeObject(ctx, self->findPaths(dukArgDouble(ctx, 0)));
    return 1;
}

duk_ret_t createGraph(duk_context* ctx)
{
    dukPushNativeObject(ctx, new Graph);
    return 1;
}

} // namespace

// ---- Classes ----

void Node::initScriptClass(duk_context* ctx)
{
    dukDefineProperty<Node>(ctx, "no", nodeNo, nullptr);
    dukDefineMethod<Node>(ctx, "toString", 0, nodeToString);
}

void Edge::initScriptClass(duk_context* ctx)
{
    dukDefineProperty<Edge>(ctx, "begin", edgeBegin, nullptr);
    dukDefineProperty<Edge>(ctx, "end", edgeEnd, nullptr);
    dukDefineProperty<Edge>(ctx, "length", edgeGetLength, edgeSetLength);
    dukDefineProperty<Edge>(ctx, "no", edgeNo, nullptr);
    dukDefineMethod<Edge>(ctx, "toString", 0, edgeToString);
}

Node* Edge::nextNode(Node* node)
{
    ADT_ASSERT(node == left || node == right);
    return node == left ? right : left;
}

void Path::initScriptClass(duk_context* ctx)
{
    dukDefineProperty<Path>(ctx, "count", pathCount, nullptr);
    dukDefineProperty<Path>(ctx, "length", pathLength, nullptr);
    dukDefineMethod<Path>(ctx, "containsNode", 1, pathContainsNode);
    dukDefineMethod<Path>(ctx, "toString", 0, pathToString);
}

uint32_t Path::getScriptCaps() { return DUK_NATIVE_CAP_ITEMS; }

int Path::getScriptItem(duk_context* ctx, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= edges.size())
        return 0;
    dukPushNativeObject(ctx, edges[static_cast<size_t>(index)]);
    return 1;
}

double Path::length() const
{
    double sum = 0;
    for (Edge* e : edges)
        sum += e->length;
    return sum;
}

void PathList::initScriptClass(duk_context* ctx)
{
    dukDefineProperty<PathList>(ctx, "count", listCount, nullptr);
    dukDefineMethod<PathList>(ctx, "findMinLengthPath", 0, listMin);
    dukDefineMethod<PathList>(ctx, "findMaxLengthPath", 0, listMax);
}

uint32_t PathList::getScriptCaps() { return DUK_NATIVE_CAP_ITEMS; }

int PathList::getScriptItem(duk_context* ctx, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= paths.size())
        return 0;
    dukPushNativeObject(ctx, paths[static_cast<size_t>(index)]);
    return 1;
}

Graph::~Graph()
{
    for (ScriptableObject* r : results)
        delete r;
    for (Edge* e : edges)
        delete e;
    for (Node* n : nodes)
        delete n;
}

void Graph::initScriptClass(duk_context* ctx)
{
    dukDefineMethod<Graph>(ctx, "addEdge", -1, graphAddEdge);
    dukDefineMethod<Graph>(ctx, "findPath", 2, graphFindPath);
    dukDefineMethod<Graph>(ctx, "findFreePath", 2, graphFindFreePath);
    dukDefineMethod<Graph>(ctx, "findPaths", 1, graphFindPaths);
}

void Graph::unlinkScriptObject() { delete this; }

Node* Graph::findNode(double no)
{
    for (Node* n : nodes)
        if (n->no == no)
            return n;
    return nullptr;
}

Node* Graph::getNode(double no)
{
    if (Node* n = findNode(no))
        return n;
    auto* n = new Node;
    n->no = no;
    nodes.push_back(n);
    return n;
}

Node* Graph::getValidNode(double no)
{
    if (Node* n = findNode(no))
        return n;
    adt::StringBuffer text;
    text.Append("Узел (") << no;
    text.Append(") не существует");
    fail(text);
}

bool Graph::hasEdge(double left, double right)
{
    for (Edge* e : edges)
        if (e->left->no == left && e->right->no == right)
            return true;
    return false;
}

Edge* Graph::addEdge(double left, double right, double length, double no)
{
    if (left == right)
        throw adt::Exception("Graph.addEdge: Левое и правое ребро равны");
    if (hasEdge(left, right)) {
        adt::StringBuffer text;
        text.Append("Graph.addEdge: Ребро графа (") << left;
        text.Append(", ") << right;
        text.Append(") уже существует");
        fail(text);
    }
    auto* e = new Edge;
    edges.push_back(e);
    e->no = no;
    e->length = length;
    e->left = getNode(left);
    e->right = getNode(right);
    e->left->outgoing.push_back(e);
    e->left->incident.push_back(e);
    e->right->incident.push_back(e);
    return e;
}

Path* Graph::newPath()
{
    auto* p = new Path;
    results.push_back(p);
    return p;
}

PathList* Graph::newPathList()
{
    auto* l = new PathList;
    results.push_back(l);
    return l;
}

void Graph::startSearch()
{
    ADT_ASSERT(tmp_foundPath == nullptr && tmp_finishNode == nullptr);
    pathList = nullptr;
    for (Node* n : nodes)
        n->passed = false;
}

void Graph::stepDirected(Node* node, Path* work)
{
    if (node->passed)
        throw adt::Exception("Циклический путь");
    if (tmp_foundPath)
        return;
    const size_t count = work->edges.size();
    node->passed = true;
    for (Edge* e : node->outgoing) {
        work->edges.push_back(e);
        if (e->right == tmp_finishNode) {
            tmp_foundPath = work;
            return;
        }
        stepDirected(e->right, work);
        if (tmp_foundPath)
            return;
        work->edges.resize(count);
    }
    // A node the walk has left may be reached again by another route without a
    // cycle: only the nodes of the current walk stay marked.
    node->passed = false;
}

Path* Graph::findPath(double from, double to)
{
    SearchState state(this);
    startSearch();
    Node* start = getValidNode(from);
    tmp_finishNode = getValidNode(to);
    Path* work = newPath();
    newPathList();
    stepDirected(start, work);
    return tmp_foundPath;
}

void Graph::stepFree(Node* node, Path* work)
{
    if (tmp_foundPath)
        return;
    const size_t count = work->edges.size();
    node->passed = true;
    for (Edge* e : node->incident) {
        Node* next = e->nextNode(node);
        if (next->passed)
            continue;
        if (next == tmp_finishNode) {
            work->edges.push_back(e);
            tmp_foundPath = work;
            return;
        }
        if (next->incident.size() == 1)
            continue;
        work->edges.push_back(e);
        stepFree(next, work);
        if (tmp_foundPath)
            return;
        work->edges.resize(count);
    }
}

Path* Graph::findFreePath(double from, double to)
{
    SearchState state(this);
    startSearch();
    Node* start = getValidNode(from);
    tmp_finishNode = getValidNode(to);
    Path* work = newPath();
    newPathList();
    stepFree(start, work);
    return tmp_foundPath;
}

void Graph::stepAll(Node* node, Path* work)
{
    if (node->passed)
        throw adt::Exception("Циклический путь");
    if (node->outgoing.empty()) {
        Path* found = newPath();
        found->edges = work->edges;
        pathList->paths.push_back(found);
        return;
    }
    node->passed = true;
    for (Edge* e : node->outgoing) {
        work->edges.push_back(e);
        stepAll(e->right, work);
        work->edges.pop_back();
    }
    node->passed = false;
}

PathList* Graph::findPaths(double from)
{
    SearchState state(this);
    startSearch();
    Node* start = findNode(from);
    if (!start) {
        adt::StringBuffer text;
        text.Append("Graph.findPaths узел (") << from;
        text.Append(") не существует");
        fail(text);
    }
    Path* work = newPath();
    PathList* result = newPathList();
    pathList = result;
    stepAll(start, work);
    return result;
}

} // namespace graphs

void initPkgGraphs(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    duk_push_c_function(ctx, graphs::createGraph, 0);
    duk_dup_top(ctx);
    duk_put_prop_string(ctx, -3, "createGraph");
    duk_put_prop_string(ctx, -2, "CreateGraph");
    duk_push_int(ctx, -1);
    duk_put_prop_string(ctx, -2, "DEFAULT_EDGE_NO");
    duk_put_global_string(ctx, "Graphs");
}
