#include "thinclient/gui/fltk/FL/Fl_Preferences.H"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char Fl_Preferences::nameBuffer[128];
char Fl_Preferences::uuidBuffer[40];
Fl_Preferences* Fl_Preferences::runtimePrefs = nullptr;
int Fl_Preferences::Node::lastEntrySet = -1;

namespace {

bool needsEscape(unsigned char c)
{
    return c < 32 || c == '\\' || c >= 127;
}

// Backslash, newline and carriage return get letter escapes, every other
// control or non-ASCII byte three octal digits.
std::string encodeText(const char* text)
{
    std::string out;
    for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s; ++s) {
        const unsigned char c = *s;
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (needsEscape(c)) {
            out += '\\';
            out += char('0' + ((c >> 6) & 3));
            out += char('0' + ((c >> 3) & 7));
            out += char('0' + (c & 7));
        } else {
            out += char(c);
        }
    }
    return out;
}

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

// Undoes encodeText. A stray backslash is dropped; nothing is read past the
// terminator even when the text ends inside an escape.
char* decodeText(const char* src)
{
    char* dst = static_cast<char*>(std::malloc(std::strlen(src) + 1));
    char* d = dst;
    for (const char* s = src; *s; ++s) {
        if (*s != '\\') {
            *d++ = *s;
            continue;
        }
        const char n = s[1];
        if (n == '\\') {
            *d++ = '\\';
            ++s;
        } else if (n == 'n') {
            *d++ = '\n';
            ++s;
        } else if (n == 'r') {
            *d++ = '\r';
            ++s;
        } else if (isOctal(n) && isOctal(s[2]) && isOctal(s[3])) {
            *d++ = char(((n - '0') << 6) + ((s[2] - '0') << 3) + (s[3] - '0'));
            s += 3;
        } else if (n) {
            ++s;
        }
    }
    *d = 0;
    return dst;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// Two hexadecimal digits per byte, high nibble first; an odd last digit is
// ignored.
void decodeHex(const char* src, void* data, int maxSize)
{
    const int size = int(std::strlen(src) / 2);
    unsigned char* d = static_cast<unsigned char*>(data);
    for (int i = 0; i < size && i < maxSize; ++i)
        d[i] = static_cast<unsigned char>((hexDigit(src[2 * i]) << 4) | hexDigit(src[2 * i + 1]));
}

// "@" and two letters 'A' to 'P' per byte of the address, low byte first,
// high nibble first.
void pluginToText(const void* p, char* d)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    *d++ = '@';
    for (size_t i = 0; i < sizeof(void*); ++i, v >>= 8) {
        const unsigned n = unsigned(v & 0xff);
        *d++ = char('A' + (n >> 4));
        *d++ = char('A' + (n & 15));
    }
    *d = 0;
}

Fl_Plugin* textToPlugin(const char* s)
{
    if (s[0] != '@' || std::strlen(s) != 1 + 2 * sizeof(void*))
        return nullptr;
    uintptr_t v = 0;
    for (size_t i = sizeof(void*); i-- > 0;) {
        const int hi = s[1 + 2 * i] - 'A';
        const int lo = s[2 + 2 * i] - 'A';
        if (hi < 0 || hi > 15 || lo < 0 || lo > 15)
            return nullptr;
        v = (v << 8) | uintptr_t(hi << 4 | lo);
    }
    return reinterpret_cast<Fl_Plugin*>(v);
}

} // namespace

// ------------------------------------------------------------------ Node

Fl_Preferences::Node::Node(const char* name) : parent_(nullptr), path_(name ? name : "") {}

Fl_Preferences::Node::~Node()
{
    deleteAllChildren();
    deleteAllEntries();
    deleteIndex();
}

const char* Fl_Preferences::Node::name()
{
    const size_t slash = path_.rfind('/');
    return slash == std::string::npos ? path_.c_str() : path_.c_str() + slash + 1;
}

Fl_Preferences::Node* Fl_Preferences::Node::find(const char* path)
{
    const size_t len = path_.size();
    if (std::strncmp(path, path_.c_str(), len) != 0)
        return nullptr;
    if (path[len] == 0)
        return this;
    if (path[len] != '/')
        return nullptr;
    // One group per segment; a segment longer than the name buffer is cut,
    // and later lookups cut it the same way, so they find that group again.
    Node* at = this;
    const char* s = path + len + 1;
    for (;;) {
        const char* e = std::strchr(s, '/');
        const size_t segment = e ? size_t(e - s) : std::strlen(s);
        const size_t kept = segment < sizeof nameBuffer ? segment : sizeof nameBuffer - 1;
        std::memcpy(nameBuffer, s, kept);
        nameBuffer[kept] = 0;
        Node* nd = at->child_;
        while (nd && std::strcmp(nd->name(), nameBuffer) != 0)
            nd = nd->next_;
        if (!nd) {
            nd = new Node(nameBuffer);
            nd->setParent(at);
        }
        at = nd;
        if (!e)
            return at;
        s = e + 1;
    }
}

Fl_Preferences::Node* Fl_Preferences::Node::search(const char* path)
{
    Node* from = this;
    if (path[0] == '.') {
        if (path[1] == 0)
            return this;
        if (path[1] == '/') {
            while (from->parent())
                from = from->parent();
            if (path[2] == 0)
                return from;
            path += 2;
        }
    }
    for (const char* s = path;;) {
        const char* e = std::strchr(s, '/');
        const size_t segment = e ? size_t(e - s) : std::strlen(s);
        Node* nd = from->child_;
        while (nd && (std::strlen(nd->name()) != segment || std::strncmp(nd->name(), s, segment) != 0))
            nd = nd->next_;
        if (!nd || !e)
            return nd;
        from = nd;
        s = e + 1;
    }
}

void Fl_Preferences::Node::createIndex()
{
    if (indexed_)
        return;
    const int n = nChildren();
    if (size_t(n) > index_.capacity())
        index_.reserve(size_t(n) + 16);
    // The list holds the newest child first; the index the oldest.
    index_.assign(size_t(n), nullptr);
    int i = 0;
    for (Node* nd = child_; nd; nd = nd->next_, ++i)
        index_[size_t(n - i - 1)] = nd;
    indexed_ = true;
}

void Fl_Preferences::Node::deleteIndex()
{
    index_.clear();
    index_.shrink_to_fit();
    indexed_ = false;
}

Fl_Preferences::Node* Fl_Preferences::Node::childNode(int index)
{
    createIndex();
    if (index < 0 || size_t(index) >= index_.size())
        return nullptr;
    return index_[size_t(index)];
}

Fl_Preferences::Node* Fl_Preferences::Node::addChild(const char* path)
{
    const std::string full = path_ + "/" + (path ? path : "");
    Node* nd = find(full.c_str());
    updateIndex();
    return nd;
}

void Fl_Preferences::Node::setParent(Node* pn)
{
    parent_ = pn;
    top_ = false;
    next_ = pn->child_;
    pn->child_ = this;
    path_ = pn->path_ + "/" + path_;
}

Fl_Preferences::RootNode* Fl_Preferences::Node::findRoot()
{
    for (Node* n = this; n; n = n->parent()) {
        if (n->top_)
            return n->root_;
    }
    return nullptr;
}

char Fl_Preferences::Node::remove()
{
    // The top node belongs to its root record, which frees it.
    if (top_)
        return 0;
    bool linked = false;
    if (Node* p = parent()) {
        Node* prev = nullptr;
        for (Node* nd = p->child_; nd; prev = nd, nd = nd->next_) {
            if (nd == this) {
                (prev ? prev->next_ : p->child_) = next_;
                next_ = nullptr;
                linked = true;
                break;
            }
        }
        p->dirty_ = true;
        p->updateIndex();
    }
    delete this;
    return linked ? 1 : 0;
}

char Fl_Preferences::Node::dirty()
{
    // Siblings in a loop, so that a long child list costs no stack depth.
    for (Node* nd = this; nd; nd = nd->next_) {
        if (nd->dirty_)
            return 1;
        if (nd->child_ && nd->child_->dirty())
            return 1;
    }
    return 0;
}

void Fl_Preferences::Node::deleteAllChildren()
{
    Node* next = nullptr;
    for (Node* nd = child_; nd; nd = next) {
        next = nd->next_;
        delete nd;
    }
    child_ = nullptr;
    dirty_ = true;
    updateIndex();
}

int Fl_Preferences::Node::nChildren()
{
    int n = 0;
    for (Node* nd = child_; nd; nd = nd->next_)
        ++n;
    return n;
}

const char* Fl_Preferences::Node::child(int index)
{
    Node* nd = childNode(index);
    return nd ? nd->name() : nullptr;
}

void Fl_Preferences::Node::set(const char* name, const char* value)
{
    for (size_t i = 0; i < entry_.size(); ++i) {
        Entry& e = entry_[i];
        if (e.name != name)
            continue;
        if (!value)
            return;
        if (!e.hasValue || e.value != value) {
            e.value = value;
            e.hasValue = true;
            dirty_ = true;
        }
        lastEntrySet = int(i);
        return;
    }
    if (entry_.size() == entry_.capacity())
        entry_.reserve(entry_.empty() ? 10 : entry_.size() * 2);
    Entry e;
    e.name = name;
    e.hasValue = value != nullptr;
    if (value)
        e.value = value;
    entry_.push_back(std::move(e));
    lastEntrySet = int(entry_.size()) - 1;
    dirty_ = true;
}

const char* Fl_Preferences::Node::get(const char* name)
{
    const int i = getEntry(name);
    if (i < 0 || !entry_[size_t(i)].hasValue)
        return nullptr;
    return entry_[size_t(i)].value.c_str();
}

int Fl_Preferences::Node::getEntry(const char* name)
{
    for (size_t i = 0; i < entry_.size(); ++i) {
        if (entry_[i].name == name)
            return int(i);
    }
    return -1;
}

char Fl_Preferences::Node::deleteEntry(const char* name)
{
    const int i = getEntry(name);
    if (i < 0)
        return 0;
    entry_.erase(entry_.begin() + i);
    dirty_ = true;
    return 1;
}

void Fl_Preferences::Node::deleteAllEntries()
{
    entry_.clear();
    entry_.shrink_to_fit();
    dirty_ = true;
}

// -------------------------------------------------------------- RootNode

Fl_Preferences::RootNode::~RootNode()
{
    if (prefs_) {
        delete prefs_->node;
        prefs_->node = nullptr;
    }
}

// --------------------------------------------------------- Fl_Preferences

const char* Fl_Preferences::newUUID()
{
    uuidBuffer[0] = 0;
    return uuidBuffer;
}

void Fl_Preferences::makeTop()
{
    node = new Node(".");
    rootNode = new RootNode(this);
    node->setRoot(rootNode);
    ownsTree_ = true;
}

Fl_Preferences::Fl_Preferences(Root, const char*, const char*)
{
    makeTop();
}

Fl_Preferences::Fl_Preferences(const char*, const char*, const char*)
{
    makeTop();
}

Fl_Preferences* Fl_Preferences::runtime()
{
    if (!runtimePrefs) {
        runtimePrefs = new Fl_Preferences();
        runtimePrefs->makeTop();
    }
    return runtimePrefs;
}

Fl_Preferences::Fl_Preferences(Fl_Preferences& parent, const char* group)
    : node(parent.node->addChild(group)), rootNode(parent.rootNode)
{
}

Fl_Preferences::Fl_Preferences(Fl_Preferences* parent, const char* group)
    : Fl_Preferences(parent ? *parent : *runtime(), group)
{
}

Fl_Preferences::Fl_Preferences(Fl_Preferences& parent, int groupIndex) : node(nullptr), rootNode(parent.rootNode)
{
    if (groupIndex < 0 || groupIndex >= parent.groups())
        node = parent.node->addChild(newUUID());
    else
        node = parent.node->childNode(groupIndex);
}

Fl_Preferences::Fl_Preferences(Fl_Preferences* parent, int groupIndex)
    : Fl_Preferences(parent ? *parent : *runtime(), groupIndex)
{
}

Fl_Preferences::Fl_Preferences(ID id) : node(static_cast<Node*>(id)), rootNode(node->findRoot()) {}

Fl_Preferences::Fl_Preferences(const Fl_Preferences& other) : node(other.node), rootNode(other.rootNode) {}

Fl_Preferences& Fl_Preferences::operator=(const Fl_Preferences& other)
{
    // An object that owns its tree keeps owning it: dropping it here would
    // leave the other copies dangling, and taking another tree in its place
    // would free that tree twice.
    if (this != &other && !ownsTree_) {
        node = other.node;
        rootNode = other.rootNode;
    }
    return *this;
}

Fl_Preferences::~Fl_Preferences()
{
    // Only the object that made the tree frees it: copies and groups share it.
    if (ownsTree_)
        delete rootNode;
    node = nullptr;
    rootNode = nullptr;
}

char Fl_Preferences::remove(ID id)
{
    return static_cast<Node*>(id)->remove();
}

const char* Fl_Preferences::name()
{
    return node->name();
}

const char* Fl_Preferences::path()
{
    return node->path();
}

int Fl_Preferences::groups()
{
    return node->nChildren();
}

const char* Fl_Preferences::group(int index)
{
    return node->child(index);
}

char Fl_Preferences::groupExists(const char* key)
{
    return node->search(key) ? 1 : 0;
}

char Fl_Preferences::deleteGroup(const char* group)
{
    Node* nd = node->search(group);
    return nd ? nd->remove() : 0;
}

char Fl_Preferences::deleteAllGroups()
{
    node->deleteAllChildren();
    return 1;
}

int Fl_Preferences::entries()
{
    return node->nEntry();
}

const char* Fl_Preferences::entry(int index)
{
    if (index < 0 || index >= node->nEntry())
        return nullptr;
    return node->entry(index).name.c_str();
}

char Fl_Preferences::entryExists(const char* key)
{
    return node->getEntry(key) >= 0 ? 1 : 0;
}

char Fl_Preferences::deleteEntry(const char* entry)
{
    return node->deleteEntry(entry);
}

char Fl_Preferences::deleteAllEntries()
{
    node->deleteAllEntries();
    return 1;
}

char Fl_Preferences::clear()
{
    deleteAllGroups();
    deleteAllEntries();
    return 1;
}

char Fl_Preferences::set(const char* key, int value)
{
    std::snprintf(nameBuffer, sizeof nameBuffer, "%d", value);
    node->set(key, nameBuffer);
    return 1;
}

char Fl_Preferences::set(const char* key, float value)
{
    std::snprintf(nameBuffer, sizeof nameBuffer, "%g", double(value));
    node->set(key, nameBuffer);
    return 1;
}

char Fl_Preferences::set(const char* key, float value, int precision)
{
    std::snprintf(nameBuffer, sizeof nameBuffer, "%.*g", precision, double(value));
    node->set(key, nameBuffer);
    return 1;
}

char Fl_Preferences::set(const char* key, double value)
{
    std::snprintf(nameBuffer, sizeof nameBuffer, "%g", value);
    node->set(key, nameBuffer);
    return 1;
}

char Fl_Preferences::set(const char* key, double value, int precision)
{
    std::snprintf(nameBuffer, sizeof nameBuffer, "%.*g", precision, value);
    node->set(key, nameBuffer);
    return 1;
}

char Fl_Preferences::set(const char* key, const char* text)
{
    const char* s = text ? text : "";
    bool escape = false;
    for (const char* p = s; *p && !escape; ++p)
        escape = needsEscape(static_cast<unsigned char>(*p));
    if (escape)
        node->set(key, encodeText(s).c_str());
    else
        node->set(key, s);
    return 1;
}

char Fl_Preferences::set(const char* key, const void* data, int size)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    const unsigned char* s = static_cast<const unsigned char*>(data);
    for (int i = 0; i < size; ++i) {
        hex += digits[s[i] >> 4];
        hex += digits[s[i] & 15];
    }
    node->set(key, hex.c_str());
    return 1;
}

char Fl_Preferences::get(const char* key, int& value, int defaultValue)
{
    const char* v = node->get(key);
    // strtol rather than atoi: an out-of-range text saturates instead of
    // being undefined.
    value = v ? int(std::strtol(v, nullptr, 10)) : defaultValue;
    return v ? 1 : 0;
}

char Fl_Preferences::get(const char* key, float& value, float defaultValue)
{
    const char* v = node->get(key);
    value = v ? float(std::strtod(v, nullptr)) : defaultValue;
    return v ? 1 : 0;
}

char Fl_Preferences::get(const char* key, double& value, double defaultValue)
{
    const char* v = node->get(key);
    value = v ? std::strtod(v, nullptr) : defaultValue;
    return v ? 1 : 0;
}

char Fl_Preferences::get(const char* key, char*& text, const char* defaultValue)
{
    const char* v = node->get(key);
    if (v && std::strchr(v, '\\')) {
        text = decodeText(v);
        return 1;
    }
    const char* from = v ? v : defaultValue;
    text = from ? strdup(from) : nullptr;
    return v ? 1 : 0;
}

char Fl_Preferences::get(const char* key, char* text, const char* defaultValue, int maxSize)
{
    const char* v = node->get(key);
    char* decoded = v && std::strchr(v, '\\') ? decodeText(v) : nullptr;
    const char* from = decoded ? decoded : v ? v : defaultValue ? defaultValue : "";
    if (maxSize > 0) {
        const size_t n = std::min(std::strlen(from), size_t(maxSize - 1));
        std::memcpy(text, from, n);
        text[n] = 0;
    }
    std::free(decoded);
    return v ? 1 : 0;
}

char Fl_Preferences::get(const char* key, void*& data, const void* defaultValue, int defaultSize)
{
    if (const char* v = node->get(key)) {
        const int size = int(std::strlen(v) / 2);
        data = std::malloc(size_t(size > 0 ? size : 1));
        decodeHex(v, data, size);
        return 1;
    }
    if (defaultValue && defaultSize >= 0) {
        data = std::malloc(size_t(defaultSize > 0 ? defaultSize : 1));
        std::memmove(data, defaultValue, size_t(defaultSize));
    } else {
        data = nullptr;
    }
    return 0;
}

char Fl_Preferences::get(const char* key, void* data, const void* defaultValue, int defaultSize, int maxSize)
{
    if (const char* v = node->get(key)) {
        decodeHex(v, data, maxSize);
        return 1;
    }
    const int n = std::min(defaultSize, maxSize);
    if (defaultValue && n > 0)
        std::memmove(data, defaultValue, size_t(n));
    return 0;
}

int Fl_Preferences::size(const char* key)
{
    const char* v = node->get(key);
    return v ? int(std::strlen(v)) : 0;
}

char Fl_Preferences::getUserdataPath(char*, int)
{
    return rootNode ? 1 : 0;
}

void Fl_Preferences::flush()
{
    if (rootNode)
        (void)node->dirty();
}

// ------------------------------------------------------------------ Name

Fl_Preferences::Name::Name(unsigned int n) : data_(static_cast<char*>(std::malloc(20)))
{
    std::snprintf(data_, 20, "%u", n);
}

Fl_Preferences::Name::Name(const char* format, ...) : data_(static_cast<char*>(std::malloc(1024)))
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(data_, 1024, format, args);
    va_end(args);
}

Fl_Preferences::Name::~Name()
{
    std::free(data_);
}

// --------------------------------------------------------------- Plugins

Fl_Plugin::Fl_Plugin(const char* klass, const char* name) : id(nullptr)
{
    Fl_Plugin_Manager pm(klass);
    id = pm.addPlugin(name, this);
}

Fl_Plugin::~Fl_Plugin()
{
    if (id)
        Fl_Plugin_Manager::removePlugin(id);
}

Fl_Plugin_Manager::Fl_Plugin_Manager(const char* klass)
    : Fl_Preferences(static_cast<Fl_Preferences*>(nullptr), Name("%s/%s", "plugins", klass))
{
}

Fl_Plugin_Manager::~Fl_Plugin_Manager() = default;

Fl_Plugin* Fl_Plugin_Manager::plugin(int index)
{
    char buf[34];
    Fl_Preferences pin(this, index);
    pin.get("address", buf, "", int(sizeof buf));
    return textToPlugin(buf);
}

Fl_Plugin* Fl_Plugin_Manager::plugin(const char* name)
{
    if (!groupExists(name))
        return nullptr;
    char buf[34];
    Fl_Preferences pin(this, name);
    pin.get("address", buf, "", int(sizeof buf));
    return textToPlugin(buf);
}

Fl_Preferences::ID Fl_Plugin_Manager::addPlugin(const char* name, Fl_Plugin* plugin)
{
    char buf[34];
    Fl_Preferences pin(this, name);
    pluginToText(plugin, buf);
    pin.set("address", buf);
    return pin.id();
}

void Fl_Plugin_Manager::removePlugin(Fl_Preferences::ID id)
{
    Fl_Preferences::remove(id);
}

int Fl_Plugin_Manager::load(const char*)
{
    return -1;
}

int Fl_Plugin_Manager::loadAll(const char*, const char*)
{
    return 0;
}
