// The toolkit's hierarchical store of named values: groups of text entries,
// with typed setters and getters and plugin registration on top. Everything
// stays in memory: no preferences file is ever looked for, read or written,
// so every object made from a root or a path starts from an empty tree of
// its own and loses it when it is destroyed. Main thread only.
#pragma once

#include <string>
#include <vector>

class Fl_Preferences {
public:
    enum Root { SYSTEM = 0, USER };
    typedef void* ID;

    // The empty text: no identifiers are generated.
    static const char* newUUID();

    // An empty top group "."; the names are not kept and nothing is read.
    Fl_Preferences(Root root, const char* vendor, const char* application);
    Fl_Preferences(const char* path, const char* vendor, const char* application);
    // Opens or creates a group below parent; group may be a path "a/b/c".
    // A null parent means the process-wide runtime tree.
    Fl_Preferences(Fl_Preferences& parent, const char* group);
    Fl_Preferences(Fl_Preferences* parent, const char* group);
    // The child of that index (0 the oldest), or a new child named by
    // newUUID() for an index outside the children.
    Fl_Preferences(Fl_Preferences& parent, int groupIndex);
    Fl_Preferences(Fl_Preferences* parent, int groupIndex);
    // The node of an id from id() or Fl_Plugin_Manager::addPlugin.
    explicit Fl_Preferences(ID id);
    // Copies share the node and the tree; only the object that made the tree
    // frees it.
    Fl_Preferences(const Fl_Preferences& other);
    Fl_Preferences& operator=(const Fl_Preferences& other);
    virtual ~Fl_Preferences();

    ID id() { return node; }
    // Removes the group of that id with everything below it; a top group is
    // never removed. Returns whether it was found in its parent.
    static char remove(ID id);
    const char* name();
    const char* path();

    int groups();
    // The name of a child group, null outside the children.
    const char* group(int index);
    // "." is this group, "./" the top group, "./a/b" a path from the top,
    // anything else a path from this group.
    char groupExists(const char* key);
    char deleteGroup(const char* group);
    char deleteAllGroups();

    int entries();
    // The name of an entry, null outside the entries.
    const char* entry(int index);
    char entryExists(const char* key);
    char deleteEntry(const char* entry);
    char deleteAllEntries();
    char clear();

    char set(const char* entry, int value);
    char set(const char* entry, float value);
    char set(const char* entry, float value, int precision);
    char set(const char* entry, double value);
    char set(const char* entry, double value, int precision);
    char set(const char* entry, const char* value);
    char set(const char* entry, const void* value, int size);

    // Each answers 1 when a stored value was used, 0 for the default.
    char get(const char* entry, int& value, int defaultValue);
    char get(const char* entry, float& value, float defaultValue);
    char get(const char* entry, double& value, double defaultValue);
    // A malloc'ed copy (null for a null default); the caller frees it.
    char get(const char* entry, char*& value, const char* defaultValue);
    // At most maxSize - 1 bytes, always terminated.
    char get(const char* entry, char* value, const char* defaultValue, int maxSize);
    // The decoded bytes or a copy of the default, malloc'ed; null without either.
    char get(const char* entry, void*& value, const void* defaultValue, int defaultSize);
    char get(const char* entry, void* value, const void* defaultValue, int defaultSize, int maxSize);
    // The length of the stored text, 0 when absent.
    int size(const char* entry);

    // There is no preferences folder: true with a root record, path untouched.
    char getUserdataPath(char* path, int pathlen);
    // Works out whether anything changed; there is nowhere to write it.
    void flush();

    // A temporary name for a group or an entry, formatted in place.
    class Name {
    public:
        explicit Name(unsigned int n);
        explicit Name(const char* format, ...)
#if defined(__GNUC__)
            __attribute__((format(printf, 2, 3)))
#endif
            ;
        ~Name();
        Name(const Name&) = delete;
        Name& operator=(const Name&) = delete;
        operator const char*() { return data_; }

    private:
        char* data_;
    };

    // One entry; an annotation has no value.
    struct Entry {
        std::string name;
        std::string value;
        bool hasValue = false;
    };

    class RootNode;

    // One group: its entries and its children.
    class Node {
    public:
        explicit Node(const char* name);
        ~Node();
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        // The text after the last slash of the path.
        const char* name();
        const char* path() { return path_.c_str(); }
        // The node of a full path at or below this one, creating every
        // missing group on the way; null when the path is not below this node.
        Node* find(const char* path);
        // The node of a search text (see groupExists), or null.
        Node* search(const char* path);
        Node* childNode(int index);
        // The group of a path relative to this one, created when missing.
        Node* addChild(const char* path);
        // Puts this node first among pn's children.
        void setParent(Node* pn);
        Node* parent() { return top_ ? nullptr : parent_; }
        void setRoot(RootNode* r)
        {
            root_ = r;
            top_ = true;
        }
        RootNode* findRoot();
        // Unlinks this node from its parent and deletes it with everything
        // below; answers whether it was linked. A top node stays.
        char remove();
        // This node, the siblings after it or anything below them changed.
        char dirty();
        void deleteAllChildren();

        int nChildren();
        const char* child(int index);
        // A null value adds an annotation (kept only when the name is new).
        void set(const char* name, const char* value);
        // The value of the entry, null when absent or an annotation.
        const char* get(const char* name);
        // The index of the entry, -1 when absent.
        int getEntry(const char* name);
        char deleteEntry(const char* name);
        void deleteAllEntries();
        int nEntry() { return int(entry_.size()); }
        Entry& entry(int i) { return entry_[size_t(i)]; }

        // The index of the entry set last.
        static int lastEntrySet;

    private:
        void createIndex();
        void updateIndex() { indexed_ = false; }
        void deleteIndex();

        Node* child_ = nullptr;
        Node* next_ = nullptr;
        // The parent, or the root record for the top node (top_ set).
        union {
            Node* parent_;
            RootNode* root_;
        };
        std::string path_;
        std::vector<Entry> entry_;
        bool dirty_ = false;
        bool top_ = false;
        bool indexed_ = false;
        // The children in creation order while indexed_ is set.
        std::vector<Node*> index_;
    };

    // The record of a tree made from a root or a path: who owns it. File,
    // vendor and application stay absent since nothing is stored.
    class RootNode {
    public:
        explicit RootNode(Fl_Preferences* prefs) : prefs_(prefs) {}
        ~RootNode();
        RootNode(const RootNode&) = delete;
        RootNode& operator=(const RootNode&) = delete;

        Fl_Preferences* owner() const { return prefs_; }
        const char* filename() const { return filename_; }
        const char* vendor() const { return vendor_; }
        const char* application() const { return application_; }

    private:
        Fl_Preferences* prefs_;
        const char* filename_ = nullptr;
        const char* vendor_ = nullptr;
        const char* application_ = nullptr;
    };

protected:
    Node* node;
    RootNode* rootNode;

private:
    Fl_Preferences() : node(nullptr), rootNode(nullptr) {}
    // Set in the object that made the tree, so that objects sharing it never
    // look at the root record, which may be gone before them.
    bool ownsTree_ = false;
    static Fl_Preferences* runtime();
    void makeTop();

    static char nameBuffer[128];
    static char uuidBuffer[40];
    static Fl_Preferences* runtimePrefs;
};

// A plugin registers itself in the runtime tree under
// "plugins/<class name>/<name>" with its address in the entry "address",
// and unregisters when destroyed.
class Fl_Plugin {
public:
    Fl_Plugin(const char* klass, const char* name);
    virtual ~Fl_Plugin();
    Fl_Plugin(const Fl_Plugin&) = delete;
    Fl_Plugin& operator=(const Fl_Plugin&) = delete;

private:
    Fl_Preferences::ID id;
};

// The plugins of one class.
class Fl_Plugin_Manager : public Fl_Preferences {
public:
    explicit Fl_Plugin_Manager(const char* klass);
    ~Fl_Plugin_Manager() override;

    int plugins() { return groups(); }
    // The plugin registered at that index or under that name, or null.
    Fl_Plugin* plugin(int index);
    Fl_Plugin* plugin(const char* name);
    Fl_Preferences::ID addPlugin(const char* name, Fl_Plugin* plugin);
    static void removePlugin(Fl_Preferences::ID id);
    // No plugin modules are loaded: -1 and 0.
    static int load(const char* filename);
    static int loadAll(const char* filepath, const char* pattern = nullptr);
};
