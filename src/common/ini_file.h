// Reader of the system's ini-style text files: a pull reader of sections and
// key/value pairs, and a parser that stores values into typed variables
// named by tables of known sections and keys. It never writes.
#pragma once

#include <cstdint>
#include <vector>

#include "adt/adt_string.h"
#include "adt/adt_string_view.h"

namespace common {

struct IniOptions {
    char separator = '=';
    // "//" starts a comment too (theme and font configurations).
    bool allowSlashComments = false;
    // Colours by the theme's rule: the text is a hexadecimal number of any
    // length, of which the low 24 bits count, and text that is not
    // hexadecimal gives black. Otherwise a colour of more than six digits
    // or without digits leaves the variable as it was.
    bool themeColors = false;
};

enum IniKind : int32_t {
    IniInt = 0,
    IniBool = 1,
    IniColor = 2,
    IniString = 3,
    IniRawString = 4,
};

// One known key; a null target skips the store.
struct IniParam {
    const char* name = nullptr;
    int32_t kind = IniString;
    int32_t* intTarget = nullptr;
    uint32_t* colorTarget = nullptr;
    adt::LongString* stringTarget = nullptr;
    const char* description = nullptr;
};

struct IniSection {
    const char* name = nullptr;
    std::vector<IniParam> params;
    const char* caption = nullptr;
};

class IniFile {
public:
    enum ReadResult { EndOfText = 0, BrokenSection = 1, Section = 2, Pair = 3 };

    explicit IniFile(adt::StringView text = {}, IniOptions options = {});
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Throws adt::LastError naming the path when the file can't be read.
    void loadFromFile(const char* path);
    bool isEmpty() const { return _content.Length() == 0; }

    // The next physical line into lineText and comment; the bytes consumed,
    // 0 at the end of the text.
    size_t loadLine();
    // A ReadResult: section, pair, a broken section header or the end.
    int readNext();

    static void setValue(adt::LongString& target, adt::StringView view);
    void setParamValue(adt::StringView view);

    // Stores every known key into its variable; a broken section header ends it.
    void parse(const std::vector<IniSection>& sections);

    const char* lineStart = nullptr;
    const char* position = nullptr;
    adt::StringView lineText;
    adt::StringView comment;
    adt::StringView rawValue;

private:
    adt::LongString _content;

public:
    adt::LongString section;
    adt::LongString key;
    adt::LongString value;
    uint64_t line = 0;
    IniOptions options;

private:
    const char* end() const { return _content.c_str() + _content.Length(); }
    void store(const IniParam& param);
};

} // namespace common
