#include "thinclient/core/task.h"

#include "adt/adt_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/server_request_state.h"

namespace core {

void Task::caption(const adt::LongString& value)
{
    _caption = value;
}

void Task::text(const adt::LongString& value)
{
    _text = value;
}

void Task::resultText(const adt::LongString& value)
{
    _resultText = value;
}

void Task::hideCancelButton(bool on)
{
    _hideCancelButton = on;
}

void Task::canAutoContinue(bool on)
{
    _canAutoContinue = on;
}

double Task::progress() const
{
    if (_progress.min == _progress.max)
        return 0;
    return (static_cast<double>(_progress.position) - _progress.min) /
           (static_cast<double>(_progress.max) - _progress.min);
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

void Task::processRequestState(const adt::MemoryBuffer& changes)
{
    adt::TaggedBufferReader reader(changes);
    adt::LongString value;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        switch (tag) {
        case ServerStateCaption:
            reader.GetUtf8(value);
            caption(value);
            break;
        case ServerStateText:
            reader.GetUtf8(value);
            text(value);
            break;
        case ServerStateLogLine:
            reader.GetUtf8(value);
            appendLogLine(value.c_str());
            break;
        case ServerStateInstruction:
            reader.GetUtf8(value);
            instruction(value);
            break;
        case ServerStateProgressMin:
            progressMin(static_cast<int>(reader.GetUint32()));
            break;
        case ServerStateProgressMax:
            progressMax(static_cast<int>(reader.GetUint32()));
            break;
        case ServerStateProgressPos:
            progressPos(static_cast<int>(reader.GetUint32()));
            break;
        default:
            break;
        }
    }
}

} // namespace core
