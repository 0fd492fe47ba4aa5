#include "testserver/fixtures.h"

#include "testserver/key_login.h"
#include "testserver/tag_codec.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace testserver {

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw FixtureError("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// One "key = value" line of a settings file, or a "[section]" line.
struct ConfLine {
    int number = 0;
    std::string section;    // set for a section line
    std::string key, value;
};

std::vector<ConfLine> readConf(const fs::path& path)
{
    std::vector<ConfLine> lines;
    std::istringstream in(readFile(path));
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        ConfLine l;
        l.number = number;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3)
                throw FixtureError(path.string() + ":" + std::to_string(number) + ": bad section line");
            l.section = trim(std::string_view(line).substr(1, line.size() - 2));
        } else {
            const auto eq = line.find('=');
            if (eq == std::string::npos)
                throw FixtureError(path.string() + ":" + std::to_string(number) + ": expected key = value");
            l.key = trim(std::string_view(line).substr(0, eq));
            l.value = trim(std::string_view(line).substr(eq + 1));
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

double parseId(const std::string& text, const std::string& where)
{
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0)
        throw FixtureError(where + ": not an integer id: " + text);
    return static_cast<double>(v);
}

long long parseInt(const std::string& text, const std::string& where)
{
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0)
        throw FixtureError(where + ": not a number: " + text);
    return v;
}

unsigned char foldCase(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    if (c >= 0xE0)             // а..я
        return c - 0x20;
    if (c == 0xB8)             // ё
        return 0xA8;
    return c;
}

bool isSaltText(const std::string& salt, size_t size)
{
    return salt.size() == size && std::all_of(salt.begin(), salt.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    });
}

} // namespace

bool sameLogin(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

Fixtures Fixtures::load(const std::string& dir)
{
    if (!fs::is_directory(dir))
        throw FixtureError("no fixture folder " + dir);
    Fixtures f;
    const fs::path root(dir);
    if (fs::exists(root / "server.txt"))
        f.loadServer((root / "server.txt").string());
    if (fs::exists(root / "users.txt"))
        f.loadUsers((root / "users.txt").string());
    if (fs::is_directory(root / "nodes"))
        f.loadNodes((root / "nodes").string());
    if (fs::is_directory(root / "messages"))
        f.loadMessages((root / "messages").string());
    if (fs::is_directory(root / "fonts"))
        f.loadFonts((root / "fonts").string());
    if (fs::is_directory(root / "icons"))
        f.loadIcons((root / "icons").string());
    if (fs::is_regular_file(root / "agent.png"))
        f._agentIcon = readFile(root / "agent.png");
    if (fs::exists(root / "data.sql"))
        f._dataSql = readFile(root / "data.sql");
    if (fs::is_regular_file(root / "words.txt"))
        f.loadWords((root / "words.txt").string());
    return f;
}

namespace {

// The code points of a UTF-8 word, so that edits count letters, not bytes.
std::vector<std::string> letters(const std::string& word)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < word.size();) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out.push_back(word.substr(i, n));
        i += n;
    }
    return out;
}

bool oneEditApart(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    if (a.size() == b.size()) {
        int differ = 0;
        for (size_t i = 0; i < a.size(); ++i)
            differ += a[i] != b[i];
        return differ == 1;
    }
    const std::vector<std::string>& longer = a.size() > b.size() ? a : b;
    const std::vector<std::string>& shorter = a.size() > b.size() ? b : a;
    if (longer.size() != shorter.size() + 1)
        return false;
    size_t i = 0;
    while (i < shorter.size() && shorter[i] == longer[i])
        ++i;
    for (; i < shorter.size(); ++i)
        if (shorter[i] != longer[i + 1])
            return false;
    return true;
}

} // namespace

void Fixtures::loadWords(const std::string& path)
{
    std::istringstream lines(readFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || _words.count(line))
            continue;
        _words.insert(line);
        _wordOrder.push_back(line);
    }
}

std::vector<std::string> Fixtures::suggestions(const std::string& wordUtf8) const
{
    std::vector<std::string> out;
    const std::vector<std::string> asked = letters(wordUtf8);
    for (const std::string& w : _wordOrder)
        if (oneEditApart(asked, letters(w)))
            out.push_back(w);
    return out;
}

void Fixtures::loadServer(const std::string& path)
{
    for (const ConfLine& l : readConf(path)) {
        const std::string where = path + ":" + std::to_string(l.number);
        if (!l.section.empty())
            throw FixtureError(where + ": server.txt has no sections");
        if (l.key == "database") {
            std::string ansi;
            if (!utf8ToCp1251(l.value, ansi))
                throw FixtureError(where + ": the database name has no Windows-1251 form");
            _settings.database = l.value;
        } else if (l.key == "version") {
            unsigned a, b, c, d;
            char tail;
            if (std::sscanf(l.value.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4)
                throw FixtureError(where + ": version must be major.minor.build.channel");
            _settings.version[0] = a;
            _settings.version[1] = b;
            _settings.version[2] = c;
            _settings.version[3] = d;
        } else if (l.key == "time_zone") {
            _settings.timeZone = static_cast<int32_t>(parseInt(l.value, where));
        } else if (l.key == "application_id") {
            _settings.applicationId = parseId(l.value, where);
        } else if (l.key == "fqdn") {
            _settings.fqdn = l.value;
        } else if (l.key == "about_heading") {
            _settings.aboutHeading = l.value;
        } else if (l.key == "agents") {
            _settings.agents.clear();
            size_t start = 0;
            for (;;) {
                const size_t comma = l.value.find(',', start);
                std::string name = l.value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                while (!name.empty() && name.front() == ' ')
                    name.erase(0, 1);
                while (!name.empty() && name.back() == ' ')
                    name.pop_back();
                if (!name.empty())
                    _settings.agents.push_back(name);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else {
            throw FixtureError(where + ": unknown key " + l.key);
        }
    }
}

void Fixtures::loadUsers(const std::string& path)
{
    struct Pending {
        FixtureUser user;
        bool hasId = false, hasHash = false, hasPassword = false;
        std::string password;
        int line = 0;
    };
    std::vector<Pending> pending;
    for (const ConfLine& l : readConf(path)) {
        const std::string where = path + ":" + std::to_string(l.number);
        if (!l.section.empty()) {
            Pending p;
            p.user.login = l.section;
            p.line = l.number;
            if (!utf8ToCp1251(l.section, p.user.loginAnsi))
                throw FixtureError(where + ": the login has no Windows-1251 form");
            pending.push_back(std::move(p));
            continue;
        }
        if (pending.empty())
            throw FixtureError(where + ": a key before the first [login] section");
        Pending& p = pending.back();
        if (l.key == "id") {
            p.user.id = parseId(l.value, where);
            p.hasId = true;
        } else if (l.key == "hash") {
            if (l.value == "md5")
                p.user.hash = HashKind::Md5;
            else if (l.value == "sha256")
                p.user.hash = HashKind::Sha256;
            else
                throw FixtureError(where + ": hash must be md5 or sha256");
            p.hasHash = true;
        } else if (l.key == "password") {
            if (!utf8ToCp1251(l.value, p.password))
                throw FixtureError(where + ": the password has no Windows-1251 form");
            p.hasPassword = true;
        } else if (l.key == "salt") {
            p.user.salt = l.value;
        } else if (l.key == "start_node") {
            p.user.startNode = parseId(l.value, where);
        } else if (l.key == "start_script") {
            p.user.startScript = parseId(l.value, where);
        } else if (l.key == "change_password") {
            if (l.value != "yes" && l.value != "no")
                throw FixtureError(where + ": change_password must be yes or no");
            p.user.mustChangePassword = l.value == "yes";
        } else if (l.key == "data_writes") {
            if (l.value != "yes" && l.value != "no")
                throw FixtureError(where + ": data_writes must be yes or no");
            p.user.mayWriteData = l.value == "yes";
        } else if (l.key == "key") {
            if (!parseEd25519PublicKey(l.value, p.user.publicKey))
                throw FixtureError(where + ": key must be an OpenSSH ssh-ed25519 public key line");
        } else {
            throw FixtureError(where + ": unknown key " + l.key);
        }
    }
    for (Pending& p : pending) {
        const std::string where = path + ":" + std::to_string(p.line);
        if (!p.hasId || !p.hasHash || !p.hasPassword)
            throw FixtureError(where + ": user " + p.user.login + " needs id, hash and password");
        if (p.user.salt.empty())
            p.user.salt = randomSalt(p.user.hash);
        else if (!isSaltText(p.user.salt, saltSize(p.user.hash)))
            throw FixtureError(where + ": the salt of " + p.user.login + " must be "
                               + std::to_string(saltSize(p.user.hash)) + " upper-case hex digits");
        for (const FixtureUser& other : _users)
            if (sameLogin(other.loginAnsi, p.user.loginAnsi) || other.id == p.user.id)
                throw FixtureError(where + ": user " + p.user.login + " repeats a login or an id");
        p.user.h1 = computeH1(p.user.hash, p.user.loginAnsi, p.password, p.user.salt);
        _users.push_back(std::move(p.user));
    }
}

void Fixtures::setUserPassword(double id, HashKind kind, std::string salt, std::string h1)
{
    for (FixtureUser& user : _users) {
        if (user.id != id)
            continue;
        user.hash = kind;
        user.salt = std::move(salt);
        user.h1 = std::move(h1);
        user.mustChangePassword = false;
    }
}

void Fixtures::setVersion(const uint32_t (&version)[4])
{
    for (int i = 0; i < 4; ++i)
        _settings.version[i] = version[i];
}

void Fixtures::loadNodes(const std::string& dir)
{
    std::map<double, std::map<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = entry.path().filename().string();
        const auto dot = name.find('.');
        if (dot == std::string::npos)
            throw FixtureError(entry.path().string() + ": node files are named ID.KIND");
        const std::string kind = name.substr(dot + 1);
        if (kind != "info" && kind != "content" && kind != "translated" && kind != "metadata"
            && kind != "stamp")
            throw FixtureError(entry.path().string() + ": unknown node file kind " + kind);
        files[parseId(name.substr(0, dot), entry.path().string())][kind] = readFile(entry.path());
    }
    for (auto& [id, kinds] : files) {
        const std::string where = dir + "/" + formatNumber(id);
        auto info = kinds.find("info");
        if (info == kinds.end())
            throw FixtureError(where + ": node without an .info file");
        FixtureNode node;
        node.id = id;
        node.info = info->second;
        try {
            TagReader r(node.info);
            TagItem item;
            if (!r.next(item) || item.tag != 1 || payloadF64(item) != id)
                throw FixtureError(where + ".info: the record must open with item 1 holding the node id");
            while (r.next(item)) {
                if (item.tag == 1)
                    throw FixtureError(where + ".info: holds more than one record");
                if (item.tag == 4)
                    node.name = decodeWireText(item.payload);
                else if (item.tag == 3)
                    node.parentId = payloadF64(item);
                else if (item.tag == 2)
                    node.type = payloadI32(item);
            }
            if (auto m = kinds.find("metadata"); m != kinds.end()) {
                TagReader mr(m->second);
                while (mr.next(item)) {
                }
                node.metadata = m->second;
            }
        } catch (const ProtocolError& e) {
            throw FixtureError(where + ": " + e.what());
        }
        if (auto c = kinds.find("content"); c != kinds.end())
            node.content = c->second;
        if (auto t = kinds.find("translated"); t != kinds.end())
            node.translated = t->second;
        if (auto s = kinds.find("stamp"); s != kinds.end()) {
            std::string text = s->second;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            char* end = nullptr;
            errno = 0;
            const long long stamp = std::strtoll(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || errno != 0)
                throw FixtureError(where + ".stamp: must hold a decimal number");
            node.stamp = stamp;
        }
        if (node.parentId)
            _childIds[*node.parentId].insert(id);
        _nodes.emplace(id, std::move(node));
    }
    for (const auto& [id, node] : _nodes) {
        std::set<double> seen{id};
        const FixtureNode* n = &node;
        while (n->parentId) {
            if (!seen.insert(*n->parentId).second)
                throw FixtureError(dir + "/" + formatNumber(id) + ".info: its parents form a loop");
            n = findNode(*n->parentId);
            if (!n)
                break;
        }
    }
}

void Fixtures::loadMessages(const std::string& dir)
{
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file())
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths)
        _messages.push_back(readFile(p));
}

// Loaded whole at start, so a requested name is only ever a map key and can
// never reach a path outside the folder.
void Fixtures::loadFonts(const std::string& dir)
{
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file())
            _fonts[entry.path().filename().string()] = readFile(entry.path());
}

const std::string* Fixtures::findFont(const std::string& name) const
{
    auto it = _fonts.find(name);
    return it == _fonts.end() ? nullptr : &it->second;
}

const FixtureUser* Fixtures::findUser(std::string_view loginAnsi) const
{
    for (const FixtureUser& u : _users)
        if (sameLogin(u.loginAnsi, loginAnsi))
            return &u;
    return nullptr;
}

const FixtureUser* Fixtures::findUserById(double id) const
{
    for (const FixtureUser& u : _users)
        if (u.id == id)
            return &u;
    return nullptr;
}

const FixtureNode* Fixtures::findNode(double id) const
{
    auto it = _nodes.find(id);
    return it == _nodes.end() ? nullptr : &it->second;
}

std::vector<const FixtureNode*> Fixtures::ancestors(const FixtureNode& node) const
{
    std::vector<const FixtureNode*> chain;
    const FixtureNode* n = &node;
    while (n->parentId) {
        n = findNode(*n->parentId);
        if (!n)
            break;
        chain.push_back(n);
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::vector<const FixtureNode*> Fixtures::children(double id) const
{
    std::vector<const FixtureNode*> list;
    auto it = _childIds.find(id);
    if (it == _childIds.end())
        return list;
    for (double child : it->second)
        if (const FixtureNode* node = findNode(child))
            list.push_back(node);
    std::stable_sort(list.begin(), list.end(),
                     [](const FixtureNode* a, const FixtureNode* b) { return a->name < b->name; });
    return list;
}

bool Fixtures::hasChildren(double id) const
{
    auto it = _childIds.find(id);
    if (it == _childIds.end())
        return false;
    for (double child : it->second)
        if (findNode(child))
            return true;
    return false;
}

namespace {

// The record without any item `tag`.
std::string withoutItem(std::string_view record, uint8_t tag)
{
    TagWriter w;
    TagReader r(record);
    TagItem item;
    while (r.next(item))
        if (item.tag != tag)
            w.put(item.tag, item.payload);
    return w.take();
}

} // namespace

std::string Fixtures::record(const FixtureNode& node) const
{
    std::string out = withoutItem(node.info, 10);
    if (hasChildren(node.id)) {
        TagWriter w;
        w.putEmpty(10);
        out += w.bytes();
    }
    return out;
}

const FixtureNode& Fixtures::addNode(double parentId, int32_t type, const std::string& nameUtf8)
{
    const double id = _nodes.empty() ? 1 : std::max(1.0, std::floor(_nodes.rbegin()->first) + 1);
    FixtureNode node;
    node.id = id;
    node.type = type;
    node.parentId = parentId;
    node.name = nameUtf8;
    TagWriter w;
    w.putF64(1, id);
    w.putI32(2, type);
    w.putF64(3, parentId);
    w.putWireText(4, nameUtf8);
    node.info = w.take();
    _childIds[parentId].insert(id);
    return _nodes.emplace(id, std::move(node)).first->second;
}

void Fixtures::setContent(double id, std::string content)
{
    auto it = _nodes.find(id);
    if (it == _nodes.end())
        throw std::logic_error("no node " + formatNumber(id));
    it->second.content = std::move(content);
}

void Fixtures::setRecordItem(double id, uint8_t tag, std::string_view payload)
{
    auto it = _nodes.find(id);
    if (it == _nodes.end())
        throw std::logic_error("no node " + formatNumber(id));
    FixtureNode& node = it->second;
    // In place when the record has the item, so that the record reads as before.
    TagWriter w;
    bool replaced = false;
    TagReader r(node.info);
    TagItem old;
    while (r.next(old)) {
        if (old.tag != tag)
            w.put(old.tag, old.payload);
        else if (!replaced)
            w.put(tag, payload);
        replaced = replaced || old.tag == tag;
    }
    if (!replaced)
        w.put(tag, payload);
    TagItem item{tag, payload};
    if (tag == 2) {
        node.type = payloadI32(item);
    } else if (tag == 3) {
        const double parent = payloadF64(item);
        if (node.parentId)
            _childIds[*node.parentId].erase(id);
        node.parentId = parent;
        _childIds[parent].insert(id);
    } else if (tag == 4) {
        node.name = decodeWireText(payload);
    }
    node.info = w.take();
}

// Names other than img<decimal id>.ico or .svg are not icons and are left out.
void Fixtures::loadIcons(const std::string& dir)
{
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        const std::string stem = entry.path().stem().string();
        const std::string ext = entry.path().extension().string();
        if (stem.size() < 4 || stem.compare(0, 3, "img") != 0 ||
            stem.find_first_not_of("0123456789", 3) != std::string::npos || stem.size() > 12)
            continue;
        const int32_t id = int32_t(std::stoll(stem.substr(3)));
        if (ext == ".ico")
            _iconIco[id] = readFile(entry.path());
        else if (ext == ".svg")
            _iconSvg[id] = readFile(entry.path());
    }
}

const std::string* Fixtures::findIconIco(int32_t id) const
{
    auto it = _iconIco.find(id);
    return it == _iconIco.end() ? nullptr : &it->second;
}

const std::string* Fixtures::findIconSvg(int32_t id) const
{
    auto it = _iconSvg.find(id);
    return it == _iconSvg.end() ? nullptr : &it->second;
}

} // namespace testserver
