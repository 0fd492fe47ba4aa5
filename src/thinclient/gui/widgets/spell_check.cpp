#include "thinclient/gui/widgets/spell_check.h"

#include <cstring>
#include <memory>

#include "adt/adt_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/gui/fltk/FL/fl_utf8.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace spell {

const char DELIMITERS[] = ",.:+-!@#$%^&*=|/\r\t";

Cache globalSpellCache;

namespace {

constexpr int CheckSpellingCode = 555;
constexpr int SpellSuggestCode = 556;

enum CharClass { ccOther, ccLineFeed, ccSpace, ccDelimiter, ccDigit, ccLatin, ccCyrillic };

bool isLatin(unsigned c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isCyrillic(unsigned c)
{
    return (c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451;
}

bool isUpperCyrillic(unsigned c)
{
    return (c >= 0x410 && c <= 0x42F) || c == 0x401;
}

// A request whose body lives as long as it does.
class SpellTask : public core::RequestCallbackTask {
public:
    SpellTask(int code, core::RequestCallback* callback) : RequestCallbackTask(code, 0, callback) {}
    void setBody()
    {
        query.body = body.Data();
        query.bodySize = static_cast<uint32_t>(body.Size());
    }
    adt::MemoryBuffer body;
    // The words asked, to be freed for asking again when the request fails.
    adt::Array<adt::LongString> words;
};

} // namespace

bool split(const adt::LongString& text, adt::Array<Token>& tokens, bool checkSpelling, bool highlightDigits,
           LetterHighlight mode, const char* delimiters)
{
    tokens.clear();
    if (!delimiters)
        delimiters = DELIMITERS;
    const bool latinClass = checkSpelling || mode == sclhAuto || mode == sclhLatin;
    const bool cyrillicClass = checkSpelling || mode == sclhAuto || mode == sclhCyrillic;
    const bool digitClass = checkSpelling || highlightDigits;
    auto classOf = [&](unsigned c) {
        if (c == '\n')
            return ccLineFeed;
        if (c == ' ')
            return ccSpace;
        if (c < 0x80 && c && strchr(delimiters, int(c)))
            return ccDelimiter;
        if (c >= '0' && c <= '9')
            return digitClass ? ccDigit : ccOther;
        if (isLatin(c))
            return latinClass ? ccLatin : ccOther;
        if (isCyrillic(c))
            return cyrillicClass ? ccCyrillic : ccOther;
        return ccOther;
    };
    const char* p = text.c_str();
    const char* end = p + text.Length();
    // In the automatic mode the alphabet of the first word is the text's.
    int firstWordClass = -1;
    while (p < end) {
        int len = 1;
        const CharClass cls = classOf(fl_utf8decode(p, end, &len));
        const char* start = p;
        p += len > 0 ? len : 1;
        if (cls != ccLineFeed)
            while (p < end) {
                int next = 1;
                if (classOf(fl_utf8decode(p, end, &next)) != cls)
                    break;
                p += next > 0 ? next : 1;
            }
        Token t;
        t.text = adt::LongString(start, int(p - start));
        switch (cls) {
        case ccLineFeed: t.kind = tkLineFeed; break;
        case ccSpace: t.kind = tkSpaces; break;
        case ccDelimiter: t.kind = tkDelimiters; break;
        case ccDigit: t.kind = highlightDigits ? tkDigits : tkOther; break;
        case ccLatin:
        case ccCyrillic: {
            if (firstWordClass < 0)
                firstWordClass = cls;
            const bool named = (mode == sclhLatin && cls == ccLatin) || (mode == sclhCyrillic && cls == ccCyrillic);
            const bool foreign = mode == sclhAuto && cls != firstWordClass;
            if (named || foreign)
                t.kind = cls == ccLatin ? tkLatin : tkCyrillic;
            else
                t.kind = checkSpelling ? tkWord : tkOther;
            break;
        }
        default: t.kind = tkOther; break;
        }
        tokens.pushBack(t);
    }
    return tokens.count() != 0;
}

bool Cache::check(adt::Array<Token>& tokens)
{
    if (!core::hasServerConnection())
        return false;
    bool outstanding = false;
    std::unique_ptr<SpellTask> task;
    for (Token& t : tokens) {
        if (t.kind != tkWord)
            continue;
        const char* s = t.text.c_str();
        const char* end = s + t.text.Length();
        int capitals = 0;
        for (const char* p = s; p < end;) {
            int len = 1;
            capitals += isUpperCyrillic(fl_utf8decode(p, end, &len));
            p += len > 0 ? len : 1;
        }
        // Abbreviations are never judged.
        if (t.text.Length() == 0 || capitals >= 2) {
            t.kind = tkCorrect;
            continue;
        }
        const std::string key(s, size_t(t.text.Length()));
        const auto known = _verdicts.find(key);
        if (known != _verdicts.end()) {
            t.kind = known->second;
            continue;
        }
        outstanding = true;
        if (_asked.count(key))
            continue;
        if (!task)
            task = std::make_unique<SpellTask>(CheckSpellingCode, this);
        task->words.pushBack(t.text);
        _asked.insert(key);
    }
    if (task) {
        {
            adt::TaggedBufferWriter writer(task->body);
            for (const adt::LongString& w : task->words)
                writer.PutUtf8(1, w);
            writer.Flush();
        }
        task->setBody();
        core::addServerConnectionNetTask(nullptr, task.release());
    }
    return outstanding;
}

void Cache::reset()
{
    cleanup();
    _verdicts.clear();
    _asked.clear();
}

void Cache::requestComplete(core::RequestCallbackTask* task)
{
    adt::TaggedBufferReader reader;
    task->getResultReader(reader);
    adt::LongString word;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == 1) {
            reader.GetUtf8(word);
        } else if (tag == 2 && word.Length()) {
            const std::string key(word.c_str(), size_t(word.Length()));
            _verdicts[key] = reader.GetUint8() ? tkCorrect : tkMisspelled;
            _asked.erase(key);
        }
    }
    // The verdicts change what is drawn.
    gui::damage_viewport();
    RequestCallback::requestComplete(task);
}

void Cache::requestError(core::RequestCallbackTask* task)
{
    // The words may be asked again later.
    for (const adt::LongString& w : static_cast<SpellTask*>(task)->words)
        _asked.erase(std::string(w.c_str(), size_t(w.Length())));
    RequestCallback::requestError(task);
}

bool check(adt::Array<Token>& tokens)
{
    return globalSpellCache.check(tokens);
}

SuggestReceiver::SuggestReceiver(const char* w, bool silent) : word(w ? w : ""), _silent(silent) {}

SuggestReceiver::~SuggestReceiver() = default;

void SuggestReceiver::execute()
{
    auto task = std::make_unique<SpellTask>(SpellSuggestCode, this);
    {
        adt::TaggedBufferWriter writer(task->body);
        writer.PutUtf8(1, word);
        writer.Flush();
    }
    task->setBody();
    _state = Running;
    _suggestions.clear();
    core::addServerConnectionNetTask(nullptr, task.release());
}

int SuggestReceiver::getSuggest(adt::Array<adt::LongString>& list) const
{
    if (_state == Running)
        return 1;
    list.clear();
    if (_state == Done)
        list = _suggestions;
    return 0;
}

void SuggestReceiver::requestComplete(core::RequestCallbackTask* task)
{
    adt::TaggedBufferReader reader;
    task->getResultReader(reader);
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag != 2)
            continue;
        adt::LongString joined;
        reader.GetUtf8(joined);
        const char* s = joined.c_str();
        for (;;) {
            const char* lf = strchr(s, '\n');
            const int len = lf ? int(lf - s) : int(strlen(s));
            if (len > 0)
                _suggestions.pushBack(adt::LongString(s, len));
            if (!lf)
                break;
            s = lf + 1;
        }
    }
    _state = Done;
    RequestCallback::requestComplete(task);
}

void SuggestReceiver::requestError(core::RequestCallbackTask* task)
{
    _state = Failed;
    if (!_silent)
        task->postError();
    RequestCallback::requestError(task);
}

} // namespace spell
