// The texts with which the date-time and interval formats refuse typed text.
#pragma once

namespace core {

inline constexpr const char INVALID_MONTHS[] = "Неверно введен месяц";
inline constexpr const char INVALID_DAYS[] = "Неверно введены дни";
inline constexpr const char INVALID_YEARS[] = "Неверно введены года";
inline constexpr const char INVALID_HOURS[] = "Неверно введены часы";
inline constexpr const char INVALID_MINUTES[] = "Неверно введены минуты";
inline constexpr const char INVALID_SECONDS[] = "Неверно введены секунды";
inline constexpr const char HOURS_NOT_ALLOWED[] = "Формат не предусматривает ввод часов";
inline constexpr const char MINUTES_NOT_ALLOWED[] = "Формат не предусматривает ввод минут";
inline constexpr const char SECONDS_NOT_ALLOWED[] = "Формат не предусматривает ввод секунд";
inline constexpr const char HOURS_AND_SECONDS_NOT_ALLOWED[] = "Формат предусматривает ввод только минут";
inline constexpr const char INVALID_TIME[] = "Строка не является временем";
inline constexpr const char INVALID_DATE[] = "Строка не является датой";
inline constexpr const char FORMAT_IS_READONLY[] = "Формат не предназначен для редактирования";

} // namespace core
