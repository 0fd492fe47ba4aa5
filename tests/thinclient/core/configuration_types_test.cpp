#include "thinclient/core/configuration_types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

struct Row {
    int number;
    int type;
    const char* name;
    const char* oldName;
};

const Row kRows[] = {
    {0, 0, ".default", nullptr},
    {1, 1, ".просмотр оповещений пользователей", nullptr},
    {6, 6, ".MDI приложение", nullptr},
    {9, 9, ".дерево метаданных", nullptr},
    {10, 10, ".закладки дерева метаданных", nullptr},
    {11, 11, ".отложенные оповещения", ".отложеные оповещения"},
    {24, 24, ".диалог ввода значений параметров", nullptr},
    {25, 25, ".параметры - хранимые значения", ".параметры - хранимые зачения"},
    {26, 26, ".редактор запросов", ".коструктор запросов"},
    {35, 35, ".обмен данными(импорт/экспорт)", nullptr},
    {43, 43, ".поиск в таблице/дереве данных формы", nullptr},
    {49, 49, ".прсмотр итогов", nullptr},
    {51, 51, ".thinform", nullptr},
    {62, 62, ".конструктор схем", nullptr},
    {71, 71, ".переменные среды скрипта", ".переменный среды скипта"},
    {72, 72, ".редактор расчетных модулей", ".конструктор расчетного модуля"},
    {73, 73, ".редактор топологии", ".конструктор топологии"},
    {74, 74, ".дизайнер Web форм", ".конструктор Web форм"},
    {75, 75, ".дизайнер серверных отчётов", ".конструктор серверных отчётов"},
    {84, 84, ".дерево метаданных: быстрый доступ", nullptr},
    {85, 85, ".пустая конфигурация 1", nullptr},
    {88, 88, ".пустая конфигурация 4", nullptr},
    {92, 92, ".история изменения данных", nullptr},
    {93, 93, ".дизайнер SOAP-запросов", nullptr},
    {94, 94, "", nullptr},
    {95, 0, ".default", nullptr},
    {102, 0, ".default", nullptr},
    {103, 103, ".конструктор схем", nullptr},
    {104, 104, ".вкладка с конструктором схем", nullptr},
    {105, 0, ".default", nullptr},
    {108, 0, ".default", nullptr},
    {109, 109, ".настройки приложения", nullptr},
    {110, 0, nullptr, nullptr},
    {111, 0, nullptr, nullptr},
};

std::string textOf(const char* s) { return s ? s : "<null>"; }

TEST(ConfigurationTypes, RowsHoldTheirTypeAndNames)
{
    for (const Row& r : kRows) {
        const core::ConfigurationTypeDescriptor& d = core::getConfigurationTypeDescriptor(core::ConfigurationType(r.number));
        EXPECT_EQ(r.type, int(d.type)) << r.number;
        EXPECT_EQ(textOf(r.name), textOf(d.configName)) << r.number;
        EXPECT_EQ(textOf(r.oldName), textOf(d.oldConfigName)) << r.number;
    }
}

TEST(ConfigurationTypes, EveryRowDescribesItsOwnNumberOrTheDefault)
{
    for (int n = 0; n < 112; ++n) {
        const core::ConfigurationTypeDescriptor& d = core::getConfigurationTypeDescriptor(core::ConfigurationType(n));
        EXPECT_TRUE(int(d.type) == n || (int(d.type) == 0 && (d.configName == nullptr || textOf(d.configName) == ".default")))
            << n;
        if (d.configName && *d.configName) {
            EXPECT_EQ('.', d.configName[0]) << n;
        }
    }
}

TEST(ConfigurationTypes, OnlyEightRowsCarryAnEarlierName)
{
    std::set<int> withOldName;
    for (int n = 0; n < 112; ++n)
        if (core::getConfigurationTypeDescriptor(core::ConfigurationType(n)).oldConfigName)
            withOldName.insert(n);
    EXPECT_EQ((std::set<int>{11, 25, 26, 71, 72, 73, 74, 75}), withOldName);
}

TEST(ConfigurationTypes, TypesTheConfigurationStorageAsksForHaveNames)
{
    for (int n : {9, 10, 11, 24, 35, 71, 84, 92}) {
        const char* name = core::getConfigurationTypeDescriptor(core::ConfigurationType(n)).configName;
        ASSERT_NE(nullptr, name) << n;
        EXPECT_NE('\0', name[0]) << n;
    }
}

TEST(ConfigurationTypes, NumbersOutsideTheTableGetTheEmptyDescriptor)
{
    for (int32_t n : {112, 113, 1000, -1, INT32_MIN, INT32_MAX}) {
        const core::ConfigurationTypeDescriptor& d = core::getConfigurationTypeDescriptor(core::ConfigurationType(n));
        EXPECT_EQ(&core::EMPTY_CONF_DESCRIPTOR, &d) << n;
        EXPECT_EQ(0, int(d.type));
        EXPECT_EQ(nullptr, d.configName);
        EXPECT_EQ(nullptr, d.oldConfigName);
    }
}

TEST(ConfigurationTypes, LocalHostNamesEndWithNull)
{
    const char** names = core::localHostConfigurationNames();
    ASSERT_NE(nullptr, names);
    const char* expected[] = {"Default", "LastAssemblyExportFolder", "LastAssemblyOutputFolder",
                              "AssemblyWorkingCopyList"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(nullptr, names[i]) << i;
        EXPECT_STREQ(expected[i], names[i]);
    }
    EXPECT_EQ(nullptr, names[4]);
}

} // namespace
