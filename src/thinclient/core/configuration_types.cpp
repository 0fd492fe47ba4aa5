#include "thinclient/core/configuration_types.h"

#include <cstdint>

namespace core {

namespace {

constexpr uint32_t kTypeCount = 112;

// Indexed by type number. Numbers without a configuration of their own carry
// the default row; 110 and 111 name nothing.
const ConfigurationTypeDescriptor configurationTypeDescriptors[kTypeCount] = {
    {ConfigurationType(0), ".default", nullptr},
    {ConfigurationType(1), ".просмотр оповещений пользователей", nullptr},
    {ConfigurationType(2), ".конструктор оповещений пользователей", nullptr},
    {ConfigurationType(3), ".приложение", nullptr},
    {ConfigurationType(4), ".поиск узлов в дереве метаданных", nullptr},
    {ConfigurationType(5), ".просмотр мгновенных сообщений", nullptr},
    {ConfigurationType(6), ".MDI приложение", nullptr},
    {ConfigurationType(7), ".диалог создания узла метаданных", nullptr},
    {ConfigurationType(8), ".конструктор тем стилей", nullptr},
    {ConfigurationType(9), ".дерево метаданных", nullptr},
    {ConfigurationType(10), ".закладки дерева метаданных", nullptr},
    {ConfigurationType(11), ".отложенные оповещения", ".отложеные оповещения"},
    {ConfigurationType(12), ".конструктор аудита", nullptr},
    {ConfigurationType(13), ".просмотр взаимосвязей узлов метаданных", nullptr},
    {ConfigurationType(14), ".настройка просмотра взаимосвязей узлов метаданных", nullptr},
    {ConfigurationType(15), ".конструктор подключений к серверу", nullptr},
    {ConfigurationType(16), ".интерактивный запуск репликации", nullptr},
    {ConfigurationType(17), ".настройка узла приема репликации", nullptr},
    {ConfigurationType(18), ".просмотр состояния документа согласования", nullptr},
    {ConfigurationType(19), ".конструктор согласования", nullptr},
    {ConfigurationType(20), ".конструктор наработки", nullptr},
    {ConfigurationType(21), ".просмотр расчета наработки", nullptr},
    {ConfigurationType(22), ".конструктор констант", nullptr},
    {ConfigurationType(23), ".конструктор поисков", nullptr},
    {ConfigurationType(24), ".диалог ввода значений параметров", nullptr},
    {ConfigurationType(25), ".параметры - хранимые значения", ".параметры - хранимые зачения"},
    {ConfigurationType(26), ".редактор запросов", ".коструктор запросов"},
    {ConfigurationType(27), ".конструктор узла запуска", nullptr},
    {ConfigurationType(28), ".консоль SQL", nullptr},
    {ConfigurationType(29), ".конструктор SQL скриптов", nullptr},
    {ConfigurationType(30), ".конструктор таблиц базы данных", nullptr},
    {ConfigurationType(31), ".фрейм конструктор поисков", nullptr},
    {ConfigurationType(32), ".отладчик Java скриптов", nullptr},
    {ConfigurationType(33), ".конструктор репликации", nullptr},
    {ConfigurationType(34), ".конструктор канала репликации", nullptr},
    {ConfigurationType(35), ".обмен данными(импорт/экспорт)", nullptr},
    {ConfigurationType(36), ".конструктор набора внешних файлов", nullptr},
    {ConfigurationType(37), ".сохранение набора внешних файлов", nullptr},
    {ConfigurationType(38), ".сопоставление полей данных буфера обмена", nullptr},
    {ConfigurationType(39), ".просмотр данных модальной формой", nullptr},
    {ConfigurationType(40), ".просмотр данных формой", nullptr},
    {ConfigurationType(41), ".просмотр данных MDI формой", nullptr},
    {ConfigurationType(42), ".конструктор формы", nullptr},
    {ConfigurationType(43), ".поиск в таблице/дереве данных формы", nullptr},
    {ConfigurationType(44), ".окно видимости столбцов", nullptr},
    {ConfigurationType(45), ".просмотр рисунков", nullptr},
    {ConfigurationType(46), ".инспектор объектов", nullptr},
    {ConfigurationType(47), ".конструктор модуля данных", nullptr},
    {ConfigurationType(48), ".настройка печати", nullptr},
    {ConfigurationType(49), ".прсмотр итогов", nullptr},
    {ConfigurationType(50), ".аналитическая таблица", nullptr},
    {ConfigurationType(51), ".thinform", nullptr},
    {ConfigurationType(52), ".конструктор документов", nullptr},
    {ConfigurationType(53), ".просмотр документов", nullptr},
    {ConfigurationType(54), ".просмотр справки", nullptr},
    {ConfigurationType(55), ".пользовательский словарь", nullptr},
    {ConfigurationType(56), ".конструктор стилей документов", nullptr},
    {ConfigurationType(57), ".конструктор графиков ремонта", nullptr},
    {ConfigurationType(58), ".просмотр расчета графика ремонта", nullptr},
    {ConfigurationType(59), ".пользовательская настройка запуска отчета", nullptr},
    {ConfigurationType(60), ".конструктор отчетов", nullptr},
    {ConfigurationType(61), ".настройка привязки схемы", nullptr},
    {ConfigurationType(62), ".конструктор схем", nullptr},
    {ConfigurationType(63), ".конструктор настроек хранения схем", nullptr},
    {ConfigurationType(64), ".конструктор библиотеки примитивов", nullptr},
    {ConfigurationType(65), ".конструктор библиотеки стилей", nullptr},
    {ConfigurationType(66), ".параметры печати схем", nullptr},
    {ConfigurationType(67), ".пользовательские настройки для схем", nullptr},
    {ConfigurationType(68), ".редактор исходного текста", nullptr},
    {ConfigurationType(69), ".выбор цвета", nullptr},
    {ConfigurationType(70), ".показ лога скрипта", nullptr},
    {ConfigurationType(71), ".переменные среды скрипта", ".переменный среды скипта"},
    {ConfigurationType(72), ".редактор расчетных модулей", ".конструктор расчетного модуля"},
    {ConfigurationType(73), ".редактор топологии", ".конструктор топологии"},
    {ConfigurationType(74), ".дизайнер Web форм", ".конструктор Web форм"},
    {ConfigurationType(75), ".дизайнер серверных отчётов", ".конструктор серверных отчётов"},
    {ConfigurationType(76), ".дизайнер Web стилей", nullptr},
    {ConfigurationType(77), ".дизайнер Web запросов", nullptr},
    {ConfigurationType(78), ".диалог выбора цвета", nullptr},
    {ConfigurationType(79), ".диалог с найденными обработчиками", nullptr},
    {ConfigurationType(80), ".инспектор модели данных", nullptr},
    {ConfigurationType(81), ".профили моделей данных", nullptr},
    {ConfigurationType(82), ".инспектор запросов", nullptr},
    {ConfigurationType(83), ".редактируемые внешние файлы", nullptr},
    {ConfigurationType(84), ".дерево метаданных: быстрый доступ", nullptr},
    {ConfigurationType(85), ".пустая конфигурация 1", nullptr},
    {ConfigurationType(86), ".пустая конфигурация 2", nullptr},
    {ConfigurationType(87), ".пустая конфигурация 3", nullptr},
    {ConfigurationType(88), ".пустая конфигурация 4", nullptr},
    {ConfigurationType(89), ".конструктор набора коллекции иконок", nullptr},
    {ConfigurationType(90), ".настройка запуска среды выполнения", nullptr},
    {ConfigurationType(91), ".конструктор стилей контролов для форм", nullptr},
    {ConfigurationType(92), ".история изменения данных", nullptr},
    {ConfigurationType(93), ".дизайнер SOAP-запросов", nullptr},
    {ConfigurationType(94), "", nullptr},
    {ConfigurationType(0), ".default", nullptr},
    {ConfigurationType(0), ".default", nullptr},
    {ConfigurationType(0), ".default", nullptr},
    {ConfigurationType(0), ".default", nullptr},
    {ConfigurationType(0), ".default", nullptr},
    {ConfigurationType(0), ".default", nullptr},
    {ConfigurationType(0), ".default", nullptr},
    {ConfigurationType(0), ".default", nullptr},
    {ConfigurationType(103), ".конструктор схем", nullptr},
    {ConfigurationType(104), ".вкладка с конструктором схем", nullptr},
    {ConfigurationType(0), ".default", nullptr},
    {ConfigurationType(0), ".default", nullptr},
    {ConfigurationType(0), ".default", nullptr},
    {ConfigurationType(0), ".default", nullptr},
    {ConfigurationType(109), ".настройки приложения", nullptr},
    {ConfigurationType(0), nullptr, nullptr},
    {ConfigurationType(0), nullptr, nullptr},
};

const char* localHostNames[] = {
    "Default",
    "LastAssemblyExportFolder",
    "LastAssemblyOutputFolder",
    "AssemblyWorkingCopyList",
    nullptr,
};

} // namespace

const ConfigurationTypeDescriptor& getConfigurationTypeDescriptor(ConfigurationType type)
{
    // Compared unsigned, so that a negative number is out of the table too.
    const uint32_t index = static_cast<uint32_t>(type);
    if (index >= kTypeCount)
        return EMPTY_CONF_DESCRIPTOR;
    return configurationTypeDescriptors[index];
}

const char** localHostConfigurationNames() { return localHostNames; }

} // namespace core
