// The fixture folder a test server serves: users with their passwords, the
// metadata nodes with their records and contents, and a few server settings.
// The layout is described in README.md beside this file.
#pragma once

#include "testserver/password_hash.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testserver {

class FixtureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FixtureUser {
    std::string login;      // as written in users.txt (UTF-8)
    std::string loginAnsi;  // the same in Windows-1251, as the wire carries it
    double id = 0;
    HashKind hash = HashKind::Md5;
    std::string salt;
    std::string h1;         // the stored first hash; the password itself is not kept
    std::string publicKey;  // the 32 bytes of the user's Ed25519 key; empty: no key login
    // What request 116 answers: the node to open and the script to run at
    // start (0 = none); and whether the login demands a new password.
    double startNode = 0;
    double startScript = 0;
    bool mustChangePassword = false;
    // Whether the user's commits and uploads change the data.
    bool mayWriteData = true;
};

struct FixtureNode {
    double id = 0;
    std::string info;                   // the node record, a tagged stream
    std::optional<std::string> content;
    std::optional<std::string> translated;
    std::optional<std::string> metadata;
    // The content's version stamp (nodes/ID.stamp, a decimal number), sent
    // with the content when the node has one.
    std::optional<int64_t> stamp;
    std::string name;                   // item 4 of the record, UTF-8
    std::optional<double> parentId;     // item 3 of the record
    int32_t type = 0;                   // item 2 of the record
};

struct ServerSettings {
    std::string database = "demo";
    uint32_t version[4] = {5, 2, 3034, 1};
    int32_t timeZone = 10800;
    double applicationId = 1;
    std::string fqdn = "localhost";
    // Item 10 of the about information, when not empty.
    std::string aboutHeading;
    // The agents named to the agent-list exchange before a login (UTF-8);
    // empty: the database alone.
    std::vector<std::string> agents;
};

class Fixtures {
public:
    // Nothing at all: every login is refused, every node is unknown.
    Fixtures() = default;
    // Reads a fixture folder; any inconsistency is a FixtureError naming the file.
    static Fixtures load(const std::string& dir);

    // Looks a login up as the server compares logins: case-insensitively,
    // for the Latin and the Russian letters.
    const FixtureUser* findUser(std::string_view loginAnsi) const;
    const FixtureUser* findUserById(double id) const;
    // A password set with request 106 replaces the stored hash and salt and
    // ends the demand for a new password.
    void setUserPassword(double id, HashKind kind, std::string salt, std::string h1);
    const FixtureNode* findNode(double id) const;
    // Ancestors of a node, outermost first, the node itself not included.
    std::vector<const FixtureNode*> ancestors(const FixtureNode& node) const;
    // The nodes whose item 3 names this node, by name (UTF-8 bytes), then by id.
    std::vector<const FixtureNode*> children(double id) const;
    bool hasChildren(double id) const;
    // The node's record as the server hands it out: as stored, with item 10
    // (the node has children) present exactly when the node has children.
    std::string record(const FixtureNode& node) const;

    // The tree changes that requests 2 and 4 make (tree_handlers.h). The
    // callers check the values; these keep the record and the lookups in step.
    // A new node under parentId, with the next free id.
    const FixtureNode& addNode(double parentId, int32_t type, const std::string& nameUtf8);
    // Replaces the item of the node's record in place (appending it when absent);
    // items 2, 3 and 4 also change the node's type, parent and name.
    void setRecordItem(double id, uint8_t tag, std::string_view payload);
    // The content the server makes itself (a table's description from the
    // data service) in place of a content file.
    void setContent(double id, std::string content);

    const ServerSettings& settings() const { return _settings; }
    // The version a scenario announces instead of server.txt's.
    void setVersion(const uint32_t (&version)[4]);
    // Instant messages, in the order of their file names.
    const std::vector<std::string>& messages() const { return _messages; }
    // A file of the fonts folder by its exact name (UTF-8); null when absent.
    const std::string* findFont(const std::string& name) const;
    // The icon files of the icons folder (img<id>.ico, img<id>.svg) by id;
    // null for an id with no such file.
    const std::string* findIconIco(int32_t id) const;
    const std::string* findIconSvg(int32_t id) const;
    // The picture of the server agent sent among the session items; empty
    // when the folder has none.
    const std::string& agentIcon() const { return _agentIcon; }
    // The demo data's SQL text (data.sql); empty when the folder has none.
    const std::string& dataSql() const { return _dataSql; }
    // The spelling word list (words.txt, one UTF-8 word a line): a word is
    // spelled correctly when it is in the list exactly.
    bool knowsWord(const std::string& wordUtf8) const { return _words.count(wordUtf8) != 0; }
    // The listed words one edit (a letter changed, added or removed) away
    // from the word, in the order of the file.
    std::vector<std::string> suggestions(const std::string& wordUtf8) const;

    // The scheduled jobs started by request 507 and not stopped since.
    std::set<double>& runningJobs() { return _runningJobs; }

private:
    void loadServer(const std::string& path);
    void loadUsers(const std::string& path);
    void loadNodes(const std::string& dir);
    void loadMessages(const std::string& dir);
    void loadFonts(const std::string& dir);
    void loadIcons(const std::string& dir);
    void loadWords(const std::string& path);

    ServerSettings _settings;
    std::vector<FixtureUser> _users;
    std::map<double, FixtureNode> _nodes;
    // Child ids by parent id, kept with item 3 of the records.
    std::map<double, std::set<double>> _childIds;
    std::vector<std::string> _messages;
    std::map<std::string, std::string> _fonts;
    std::map<int32_t, std::string> _iconIco;
    std::map<int32_t, std::string> _iconSvg;
    std::string _agentIcon;
    std::string _dataSql;
    std::set<std::string> _words;
    std::set<double> _runningJobs;
    std::vector<std::string> _wordOrder;
};

// Case-insensitive equality of Windows-1251 texts (A-Z, А-Я, Ё).
bool sameLogin(std::string_view a, std::string_view b);

} // namespace testserver
