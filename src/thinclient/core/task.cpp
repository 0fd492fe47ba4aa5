#include "thinclient/core/task.h"

namespace core {

void Task::caption(const adt::LongString& value)
{
    _caption = value;
}

void Task::text(const adt::LongString& value)
{
    _text = value;
}

void Task::instruction(const adt::LongString& value)
{
    _instruction = value;
}

void Task::appendLogLine(const char*) {}

void Task::progressMin(int value)
{
    _progress.min = value;
}

void Task::progressMax(int value)
{
    _progress.max = value;
}

void Task::progressPos(int value)
{
    _progress.position = value;
}

} // namespace core
