// The server's password rules: the session values merged with the server
// properties content, and the checks a new password goes through.
#include "thinclient/password_validator.h"

#include <gtest/gtest.h>

#include <string>

#include "common/session_data.h"
#include "support/assert_text.h"
#include "thinclient/server_props.h"

namespace {

using vuro_test::thrownText;

// Server properties items: 2 minimum length (i32), 4 flags (1 byte), 9 salt
// text, 34 administrator and 35 service lengths (i32).
std::string i32Item(uint8_t tag, int32_t v)
{
    std::string out{char(tag), 4};
    for (int i = 0; i < 4; ++i)
        out.push_back(char(uint32_t(v) >> (8 * i)));
    return out;
}

gui::ServerProps propsOf(const std::string& content)
{
    gui::ServerProps props;
    props.read(content.data(), content.size());
    return props;
}

TEST(ServerPropsTest, ContentFillsWhatTheSessionLeftOpen)
{
    const std::string content = i32Item(2, 6) + std::string("\x04\x01\x02", 3) + std::string("\x09\x03" "abc", 5) +
                                i32Item(34, 3) + i32Item(35, 9);
    gui::ServerProps props = propsOf(content);
    EXPECT_EQ(props.minLength, 6);
    EXPECT_EQ(props.adminLength, 6) << "never below the ordinary minimum";
    EXPECT_EQ(props.serviceLength, 9);
    EXPECT_EQ(props.flags, gui::ServerProps::Complex);
    EXPECT_STREQ(props.saltText.c_str(), "abc");
    EXPECT_TRUE(props.initialized());
    EXPECT_EQ(props.limit(true, true), 6);
    EXPECT_EQ(props.limit(false, true), 9);

    serverAuthPasswordMinLength = 4;
    serverAuthPasswordDifferent = true;
    props = propsOf(content);
    EXPECT_EQ(props.minLength, 4) << "a positive session value wins";
    EXPECT_EQ(props.flags, gui::ServerProps::Complex | gui::ServerProps::MustDiffer);
}

TEST(PasswordValidatorTest, RulesInTheirOrder)
{
    struct Case {
        int32_t minLength;
        bool complex;
        const char* password;
        const char* error;  // null: accepted
    };
    const char* const tooShort = "Длина пароля должна быть не менее 8 символов";
    const char* const hasLogin = "Пароль не должен содержать имени пользователя";
    const char* const adjacent = "Не допускается использование трех и более смежных символов клавиатуры";
    const char* const repeated = "Не допускается использование трех и более идущих подряд одинаковых символов";
    const char* const composition =
        "Пароль должен состоять из набора букв разных регистров, цифр, специальных символов";
    const Case cases[] = {
        {8, false, "жзийклмн", nullptr},
        {8, false, "жзийклм", tooShort},
        {0, false, "qwerty", nullptr},
        {0, true, "Xpetr7!x", hasLogin},
        {0, true, "Zq1!Йцу", adjacent},
        {0, true, "Zq1!уцй", nullptr},
        {0, true, "Zq1!Rt5#", nullptr},
        {0, true, "Zq1!aaa", repeated},
        {0, true, "Zq15Rt5a", composition},
        {0, true, "Жq1!ю", composition},
        {0, true, "", composition},
    };
    for (const Case& c : cases) {
        gui::ServerProps props = propsOf(i32Item(2, c.minLength) + (c.complex ? std::string("\x04\x01\x02", 3) : ""));
        gui::PasswordValidator validator(props);
        const std::string text =
            thrownText([&] { validator.validate(adt::LongString("petr"), false, false, adt::LongString(c.password)); });
        EXPECT_EQ(text, c.error ? c.error : "(nothing thrown)") << c.password;
    }
}

TEST(PasswordValidatorTest, AdministratorsHaveTheirOwnMinimum)
{
    gui::ServerProps props = propsOf(i32Item(2, 4) + i32Item(34, 10));
    gui::PasswordValidator validator(props);
    EXPECT_EQ(thrownText([&] { validator.validate(adt::LongString("a"), true, false, adt::LongString("123456")); }),
              "Длина пароля должна быть не менее 10 символов");
    EXPECT_EQ(thrownText([&] { validator.validate(adt::LongString("a"), false, false, adt::LongString("123456")); }),
              "(nothing thrown)");
}

} // namespace
