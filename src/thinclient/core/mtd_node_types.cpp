#include "thinclient/core/mtd_node_types.h"

#include <cstring>

#include "adt/adt_string_view.h"

namespace core {

namespace {

const NodeTypeDescriptor nodeTypeTable[56] = {
    {11, 0, "NODE_FORM", "form", "form", "Форма", "формы", 4},
    {15, 1, "NODE_REPORT", "report", "report", "Отчет", "отчета", 9},
    {24, 2, "NODE_SCRIPT_DATA", "cmod", "script_data", "Модуль данных", "модуля данных", 22},
    {47, 3, "NODE_SERVER_TASK", "smod", "server_task", "Расчетный модуль", "расчетного модуля", 47},
    {45, 4, "NODE_WEB_FORM", "wform", "web_form", "Web Форма", "web формы", 45},
    {0, 5, "NODE_FOLDER", "folder", "folder", "Папка", "папки", 2},
    {54, 6, "NODE_WEB_REPORT", "wreport", "web_report", "Серверный Отчет", "серверного отчета", 51},
    {60, 7, "NODE_SOAP_QUERY", "soap", "soap_query", "SOAP - запрос", "soap запроса", 55},
    {56, 8, "NODE_WEB_QUERY", "wquery", "web_query", "Web запрос", "web запроса", 53},
    {55, 9, "NODE_WEB_STYLE", "wstyle", "web_styles", "Web стили", "web стилей", 52},
    {42, 10, "NODE_DOCUMENT", "doc", "document", "Документ", "документа", 31},
    {59, 11, "NODE_FORM_STYLE", "fstyle", "form_style", "Стиль формы", "стиля формы", 2609},
    {18, 12, "NODE_PICTURE", "image", "picture", "Рисунок", "рисунка", 16},
    {14, 13, "NODE_SCRIPT", "js", "script", "Java скрипт", "java скрипта", 7},
    {20, 14, "NODE_RUN_NODE", "run", "run_node", "Узел запуска", "узла запуска", 19},
    {50, 15, "NODE_DOC_STYLE", "docstyle", "doc_style", "Стиль документа", "стиля документа", 2206},
    {12, 16, "NODE_TABLE", "table", "table", "Структура таблицы", "структуры таблицы", 6},
    {19, 17, "NODE_FIND", "search", "find", "Поиск", "поиска", 17},
    {49, 18, "NODE_QUERY", "query", "query", "Запрос", "запросы", 49},
    {48, 19, "NODE_SERVERSIDE_TABLE", "stable", "serverside_table", "Расчетная таблица", "расчетной таблицы", 48},
    {10, 20, "NODE_DATABASE", "db", "database", "Соединение с базой данных", "соединения с базой данных", 3},
    {22, 21, "NODE_REPLICA", "replica", "replica", "Репликация", "репликации", 20},
    {53, 22, "NODE_CHANNEL_OF_REPLICA", "channel", "channel_of_replica", "Канал репликации", "канала репликации", 50},
    {23, 23, "NODE_IMPORT", "get", "import", "Узел приема", "узла приема", 21},
    {51, 24, "NODE_JOB", "job", "job", "Запланированное задание", "запланированного задания", 3561},
    {3, 25, "NODE_USER", "user", "user", "Пользователь", "пользователя", 12},
    {4, 26, "NODE_USER_GROUP", "group", "user_group", "Группа пользователей", "группы пользователей", 14},
    {57, 27, "NODE_ROLE", "role", "role", "Роль", "роли", 3256},
    {26, 28, "NODE_SCHEME", "scheme", "scheme", "Схема", "схемы", 26},
    {27, 29, "NODE_SCHEME_LIBRARY", "schlib", "node_type_id_scheme_library", "Библиотека примитивов",
     "библиотеки примитивов", 4100},
    {52, 30, "NODE_SCHEME_KEEP_SETTINGS", "schks", "scheme_keep_settings", "Настройка хранения схем",
     "настройки хранения схем", 4109},
    {29, 31, "NODE_SCHEME_DATABIND", "schbind", "scheme_databind", "Привязка графики к данным",
     "привязки графики к данным", 4102},
    {31, 32, "NODE_SCHEME_LIBRARY_STYLES", "schstyle", "scheme_library_styles", "Библиотека стилей",
     "библиотеки стилей", 4106},
    {40, 33, "NODE_TOPOLOGY", "topology", "topology", "Топология сети", "топологии сети", 6100},
    {21, 34, "NODE_REPAIR", "repair", "repair", "График ремонтов", "графика ремонтов", 2501},
    {44, 35, "NODE_EXTERNAL_APP", "extapp", "external_app", "Внешнее приложение", "внешнего приложения", 44},
    {2, 36, "NODE_SYMLINK", "symlink", "symlink", "Ярлык", "ярлыка", 5},
    {17, 37, "NODE_BUILDUP", "buildup", "buildup", "Наработка", "наработки", 2001},
    {41, 38, "NODE_AGREEMENT", "agreement", "agreement", "Согласование", "согласования", 7100},
    {43, 39, "NODE_SQL_SCRIPT", "sql", "sql_script", "SQL скрипт", "sql скрипта", 43},
    {58, 40, "NODE_COLLECTION_ICONS", "icons", "collection_icons", "Коллекция иконок", "коллекции иконок", 25},
    {25, 41, "NODE_FILES", "files", "files", "Внешние файлы", "внешних файлов", 25},
    {1, 42, "NODE_TRASH", "trash", "trash", "Корзина", "корзины", 15},
    {6, 43, "NODE_SERVER", "server", "server", "Сервер", "сервера", 18},
    {7, 44, "NODE_CONST", "const", "const", "Константы", "констант", 23},
    {8, 45, "NODE_AUDIT", "audit", "audit", "Аудит", "аудита", 24},
    {9, 46, "NODE_GUI_STYLES", "guistyle_obsolete", "gui_styles", "Стили", "стилей", 28},
    {16, 47, "NODE_CONFIG", "config", "config", "Конфигурация", "конфигурации", 11},
    {30, 48, "NODE_SCHEME_LAYER", "schlayer", "scheme_layer", "Слой схемы", "слоя схемы", 4105},
    {32, 49, "NODE_STYLE_THEME", "stheme_obsolete", "style_theme", "Тема стилей", "темы стилей", 27},
    {33, 50, "NODE_CLASSIFICATOR_PRIMITIVE", "schclsf", "classificator_primitive", "Классификация примитивов",
     "классификации примитивов", 4107},
    {46, 51, "NODE_ALERTING", "alert", "alerting", "Оповещения", "оповещений", 46},
    {13, 100, nullptr, "unhappy", "unhappy_,node", "Счастливый узел", "счастливого узла", 0},
    {5, 101, "NODE_DELETED_NODE", "deleted", "deleted_node", "Удаленный узел", "удаленного узла", 0},
    {28, 102, nullptr, "schlgrp", "scheme_library_group", "Категория библиотек примитивов",
     "категории библиотек примитивов", 4101},
    {61, 102, "NODE_ASSEMBLIES", "assemblies", "assemblies", "Сборки", "сборок", 3942},
};

constexpr size_t nodeTypeCount = sizeof nodeTypeTable / sizeof nodeTypeTable[0];

} // namespace

const NodeTypeDescriptor* NodeTypeList::node_types(size_t& count)
{
    count = nodeTypeCount;
    return nodeTypeTable;
}

const NodeTypeDescriptor* NodeTypeList::find(int code)
{
    for (const NodeTypeDescriptor& row : nodeTypeTable)
        if (row.id == code)
            return &row;
    return nullptr;
}

const NodeTypeDescriptor* NodeTypeList::findByFileExt(const char* ext)
{
    return findByFileExt(adt::StringView(ext));
}

const NodeTypeDescriptor* NodeTypeList::findByFileExt(const adt::StringView& ext)
{
    for (const NodeTypeDescriptor& row : nodeTypeTable) {
        const size_t length = std::strlen(row.fileExt);
        if (length == ext.size() && (length == 0 || std::memcmp(row.fileExt, ext.data(), length) == 0))
            return &row;
    }
    return nullptr;
}

void NodeTypeList::getAvailableNodeTypes(adt::Array<const NodeTypeDescriptor*, true>& out)
{
    for (const NodeTypeDescriptor& row : nodeTypeTable)
        if (row.constName != nullptr && row.id != NodeTypeDeletedNode)
            out.pushBack(&row);
}

} // namespace core
