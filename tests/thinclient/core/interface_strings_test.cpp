#include "thinclient/core/interface_strings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "adt/adt_assert.h"
#include "adt/adt_string.h"
#include "core_test_util.h"
#include "support/temp_dir.h"

namespace {

using core_test::str;

struct PoolCase {
    int id;
    const char* constant;
    const char* text;
};

const PoolCase kPool[] = {
    {0, core::S_EMPTY, ""},
    {1, core::S_CALLSTACK, "Callstack:"},
    {2, core::S_YES, "Да"},
    {3, core::S_NO, "Нет"},
    {4, core::S_LAUNCH_CLIENT, "Запуск ПО"},
    {5, core::S_DEBUG, "Отладка"},
    {6, core::S_SORT, "Сортировка"},
    {7, core::S_SORT_DELAY, "Сортировка ..."},
    {8, core::S_LOAD_DELAY, "Загрузка ..."},
    {9, core::S_OK_TEXT, "\xD0\x9E\xD0\x9A"},
    {10, core::S_CANCEL_TEXT, "Отмена"},
    {11, core::S_CLOSE_TEXT, "Закрыть"},
    {12, core::S_ADD, "Добавить"},
    {13, core::S_DELETE_TEXT, "Удалить"},
    {14, core::S_DELETING, "Удаление"},
    {15, core::S_REFRESH, "Обновить"},
    {16, core::S_REPLACE, "Заменить"},
    {17, core::S_NULL_PRESENTATION, "<...>"},
    {18, core::S_WAIT_PRESENTATION, "..."},
    {19, core::S_ERROR_PRESENTATION, "???"},
    {20, core::S_COMMA_PRESENTATION, ", "},
    {21, core::S_IGNORED_PRESENTATION, "Все"},
    {22, core::S_DIFFERNT_VALUES_PRESENTATION, "<значения различаются>"},
    {23, core::S_DEFAULT, "по умолчанию"},
    {24, core::S_DEFAULT_TITLE, "По умолчанию"},
    {25, core::S_SETTINGS, "settings"},
    {26, core::S_SEARCH, "Поиск"},
    {27, core::S_CANCELED_BY_USER_MESSAGE, "Прервано пользователем"},
    {28, core::S_SYSTEMFONTNAME, "system"},
    {29, core::S_OBJECT_TREE, "Дерево объектов"},
    {30, core::S_DATAMODEL, "Модель данных"},
    {31, core::S_DATASOURCE, "Источник данных"},
    {32, core::S_PARAMETER, "Параметр"},
    {33, core::S_PARAMETERS, "Параметры"},
    {34, core::S_WILDCARD_EXT, "*"},
};

TEST(InterfaceStrings, EveryEntryHoldsItsTextAndMatchesItsConstant)
{
    for (const PoolCase& c : kPool) {
        EXPECT_EQ(c.text, str(core::getString(core::String(c.id)))) << c.id;
        EXPECT_STREQ(c.text, c.constant) << c.id;
    }
}

TEST(InterfaceStrings, OkCaptionIsWrittenInCyrillicLetters)
{
    // "ОК" looks the same in Latin letters; only the bytes tell them apart.
    EXPECT_STRNE("OK", core::S_OK_TEXT);
    EXPECT_EQ(4u, strlen(core::S_OK_TEXT));
}

TEST(InterfaceStrings, LastEntryIsTheWildcard)
{
    EXPECT_EQ("*", str(core::getString(core::String(34))));
}

TEST(InterfaceStrings, EntriesAreBuiltOnceAndStayInPlace)
{
    const adt::LongString& first = core::getString(core::String(2));
    const adt::LongString& again = core::getString(core::String(2));
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(first.c_str(), again.c_str());
}

TEST(InterfaceStrings, ThreadsRacingForTheFirstUseSeeOnePool)
{
    constexpr int kThreads = 8;
    std::atomic<bool> go{false};
    std::vector<const adt::LongString*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            seen[size_t(i)] = &core::getString(core::String(27));
        });
    }
    go = true;
    for (std::thread& t : threads)
        t.join();
    for (const adt::LongString* entry : seen) {
        EXPECT_EQ(seen[0], entry);
        EXPECT_EQ("Прервано пользователем", str(*entry));
    }
}

class InterfaceStringsFailure : public vuro_test::TempHomeTest {};

TEST_F(InterfaceStringsFailure, IdOutsideThePoolFailsTheAssertion)
{
    for (int id : {35, 36, 1000, -1, INT32_MIN}) {
        const std::string message = vuro_test::thrownText([id] { core::getString(core::String(id)); });
        EXPECT_TRUE(core_test::startsWith(message, "ASSERT: StringsPool[static_cast<int>(id)].id == id")) << id << ": "
                                                                                                          << message;
    }
}

TEST_F(InterfaceStringsFailure, IdOutsideThePoolGivesTheEmptyEntryWhereTheCheckCannotThrow)
{
    adt::NoThrowScope noThrow;
    EXPECT_EQ(&core::getString(core::String(0)), &core::getString(core::String(35)));
    EXPECT_EQ("", str(core::getString(core::String(-7))));
}

} // namespace
