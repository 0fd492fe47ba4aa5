// The pool of fixed interface texts that every subsystem shows: yes and no,
// button captions, the placeholders of null, waiting and failed values.
#pragma once

#include <cstdint>

namespace adt {
class LongString;
}

namespace core {

// Number of a pool entry, 0 to 34.
enum String : int32_t {};

inline constexpr const char S_EMPTY[] = "";
inline constexpr const char S_CALLSTACK[] = "Callstack:";
inline constexpr const char S_YES[] = "Да";
inline constexpr const char S_NO[] = "Нет";
inline constexpr const char S_LAUNCH_CLIENT[] = "Запуск ПО";
inline constexpr const char S_DEBUG[] = "Отладка";
inline constexpr const char S_SORT[] = "Сортировка";
inline constexpr const char S_SORT_DELAY[] = "Сортировка ...";
inline constexpr const char S_LOAD_DELAY[] = "Загрузка ...";
// Cyrillic letters, not the look-alike Latin O and K.
inline constexpr const char S_OK_TEXT[] = "ОК";
inline constexpr const char S_CANCEL_TEXT[] = "Отмена";
inline constexpr const char S_CLOSE_TEXT[] = "Закрыть";
inline constexpr const char S_ADD[] = "Добавить";
inline constexpr const char S_DELETE_TEXT[] = "Удалить";
inline constexpr const char S_DELETING[] = "Удаление";
inline constexpr const char S_REFRESH[] = "Обновить";
inline constexpr const char S_REPLACE[] = "Заменить";
inline constexpr const char S_NULL_PRESENTATION[] = "<...>";
inline constexpr const char S_WAIT_PRESENTATION[] = "...";
inline constexpr const char S_ERROR_PRESENTATION[] = "???";
inline constexpr const char S_COMMA_PRESENTATION[] = ", ";
inline constexpr const char S_IGNORED_PRESENTATION[] = "Все";
inline constexpr const char S_DIFFERNT_VALUES_PRESENTATION[] = "<значения различаются>";
inline constexpr const char S_DEFAULT[] = "по умолчанию";
inline constexpr const char S_DEFAULT_TITLE[] = "По умолчанию";
inline constexpr const char S_SETTINGS[] = "settings";
inline constexpr const char S_SEARCH[] = "Поиск";
inline constexpr const char S_CANCELED_BY_USER_MESSAGE[] = "Прервано пользователем";
inline constexpr const char S_SYSTEMFONTNAME[] = "system";
inline constexpr const char S_OBJECT_TREE[] = "Дерево объектов";
inline constexpr const char S_DATAMODEL[] = "Модель данных";
inline constexpr const char S_DATASOURCE[] = "Источник данных";
inline constexpr const char S_PARAMETER[] = "Параметр";
inline constexpr const char S_PARAMETERS[] = "Параметры";
inline constexpr const char S_WILDCARD_EXT[] = "*";

// The text of a pool entry. The pool is built on first use by any thread and
// lives until exit, so the reference stays valid. An id outside the pool is
// a broken invariant; where the check cannot throw, the empty entry answers.
const adt::LongString& getString(String id);

} // namespace core
