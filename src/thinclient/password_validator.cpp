#include "thinclient/password_validator.h"

#include <cstring>
#include <string>
#include <vector>

#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "thinclient/server_props.h"

namespace gui {

namespace {

const char* const keyboardRows[] = {"`1234567890-=\\", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};

const char* const compositionText = "Пароль должен состоять из набора букв разных регистров, цифр, специальных символов";

// The Cyrillic (and other multi-byte) characters typed on a base key.
struct KeyVariant {
    char key;
    const char* variants;
};
const KeyVariant keyVariants[] = {
    {'`', "ёЁ"}, {'3', "№"},  {'q', "йЙ"}, {'w', "цЦ"}, {'e', "уУ"}, {'r', "кК"}, {'t', "еЕ"}, {'y', "нН"},
    {'u', "гГ"}, {'i', "шШ"}, {'o', "щЩ"}, {'p', "зЗ"}, {'[', "хХ"}, {']', "ъЪ"}, {'a', "фФ"}, {'s', "ыЫ"},
    {'d', "вВ"}, {'f', "аА"}, {'g', "пП"}, {'h', "рР"}, {'j', "оО"}, {'k', "лЛ"}, {'l', "дД"}, {';', "жЖ"},
    {'\'', "эЭ"}, {'z', "яЯ"}, {'x', "чЧ"}, {'c', "сС"}, {'v', "мМ"}, {'b', "иИ"}, {'n', "тТ"}, {'m', "ьЬ"},
    {',', "бБ"}, {'.', "юЮ"},
};

bool isBaseKey(char c)
{
    for (const char* row : keyboardRows)
        if (std::strchr(row, c))
            return c != '\0';
    return false;
}

// The length of the UTF-8 sequence starting at p (1 for a broken one).
size_t sequenceLength(const char* p, size_t left)
{
    const auto c = static_cast<unsigned char>(*p);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return n > left ? 1 : n;
}

// The base key of one character, 0 for none.
char keyOf(const std::string& ch)
{
    if (ch.size() == 1)
        return isBaseKey(ch[0]) ? ch[0] : 0;
    for (const KeyVariant& v : keyVariants)
        if (std::strstr(v.variants, ch.c_str()))
            return v.key;
    return 0;
}

bool hasAdjacentKeys(const std::vector<std::string>& chars)
{
    std::string run;
    for (const std::string& ch : chars) {
        const char key = keyOf(ch);
        if (!key) {
            run.clear();
            continue;
        }
        run += key;
        if (run.size() < 3)
            continue;
        for (const char* row : keyboardRows)
            if (std::strstr(row, run.c_str()))
                return true;
        run.erase(0, 1);
    }
    return false;
}

} // namespace

void PasswordValidator::validate(const adt::LongString& login, bool isAdmin, bool isService, adt::LongString password)
{
    ADT_ASSERT_TEXT(_props.initialized(), "sp.initialized()");
    const std::string text = password.c_str();
    std::vector<std::string> chars;
    for (size_t i = 0; i < text.size();) {
        const size_t n = sequenceLength(text.data() + i, text.size() - i);
        chars.push_back(text.substr(i, n));
        i += n;
    }
    const int32_t limit = _props.limit(isAdmin, isService);
    if (limit != 0 && int32_t(chars.size()) < limit)
        throw adt::Exception(
            ("Длина пароля должна быть не менее " + std::to_string(limit) + " символов").c_str());
    if (!(_props.flags & ServerProps::Complex))
        return;
    if (text.find(login.c_str()) != std::string::npos)
        throw adt::Exception("Пароль не должен содержать имени пользователя");
    if (chars.empty())
        throw adt::Exception(compositionText);
    if (hasAdjacentKeys(chars))
        throw adt::Exception("Не допускается использование трех и более смежных символов клавиатуры");
    bool lower = false, upper = false, digit = false, other = false;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (i + 2 < chars.size() && chars[i] == chars[i + 1] && chars[i] == chars[i + 2])
            throw adt::Exception("Не допускается использование трех и более идущих подряд одинаковых символов");
        if (chars[i].size() != 1)
            continue;
        const char c = chars[i][0];
        if (c >= 'a' && c <= 'z')
            lower = true;
        else if (c >= 'A' && c <= 'Z')
            upper = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else
            other = true;
    }
    if (!(lower && upper && digit && other))
        throw adt::Exception(compositionText);
}

} // namespace gui
