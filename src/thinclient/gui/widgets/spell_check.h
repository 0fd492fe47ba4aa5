// The spelling check the spell-checking memo draws with: a text split into
// tokens (words, spaces, delimiters, digits, line feeds), words judged by a
// process-wide cache that asks the server about unknown words in one request
// (555), and the suggestions for one word (556). The words the user added to
// a local dictionary belong to the application tools and are not kept here.
// GUI thread only.
#pragma once

#include <map>
#include <set>
#include <string>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/core/request_task.h"

namespace spell {

enum LetterHighlight : int { sclhAuto = 0, sclhLatin = 1, sclhCyrillic = 2, sclhNone = 3 };

// Token kinds.
enum TokenKind : int {
    tkOther = 0,
    tkLineFeed = 1,
    tkSpaces = 2,
    tkDelimiters = 3,
    // A word waiting for its verdict.
    tkWord = 4,
    tkCorrect = 5,
    tkMisspelled = 6,
    tkDigits = 7,
    tkLatin = 8,
    tkCyrillic = 9,
};

struct Token {
    adt::LongString text;
    int kind = tkOther;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

extern const char DELIMITERS[];

// Replaces tokens by the text's tokens; false when there are none.
bool split(const adt::LongString& text, adt::Array<Token>& tokens, bool checkSpelling, bool highlightDigits,
           LetterHighlight mode, const char* delimiters = nullptr);

class Cache : public core::RequestCallback {
public:
    // Gives words their verdicts from the cache; unknown ones are asked of
    // the server in one request and stay waiting. True while some verdict
    // is outstanding; false at once, changing nothing, without a connection.
    bool check(adt::Array<Token>& tokens);
    // For tests: nothing known, nothing asked.
    void reset();

    void requestComplete(core::RequestCallbackTask* task) override;
    void requestError(core::RequestCallbackTask* task) override;

private:
    std::map<std::string, int> _verdicts;
    std::set<std::string> _asked;
};

extern Cache globalSpellCache;

bool check(adt::Array<Token>& tokens);

// The server's suggestions for one word.
class SuggestReceiver : public core::RequestCallback {
public:
    // silent: a failure is not shown to the user.
    SuggestReceiver(const char* word, bool silent);
    ~SuggestReceiver() override;

    // Sends the request.
    void execute();
    bool inProcess() const { return _state == Running; }
    // 1 while running; otherwise fills list (empty after a failure) and 0.
    int getSuggest(adt::Array<adt::LongString>& list) const;

    void requestComplete(core::RequestCallbackTask* task) override;
    void requestError(core::RequestCallbackTask* task) override;

    const adt::LongString word;

private:
    enum State { Idle, Running, Done, Failed };
    State _state = Idle;
    bool _silent;
    adt::Array<adt::LongString> _suggestions;
};

} // namespace spell
