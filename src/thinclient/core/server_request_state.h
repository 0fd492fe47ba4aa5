// The server's progress of a long operation, as a request keeps it: a stack
// of levels (an operation and its nested sub-operations), each change
// numbered so that a viewer can ask for what changed since it last looked.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_string.h"

namespace core {

// Items of a progress record as the server sends it, and of the changes
// stream a reader receives (which carries only the level items and item 3).
enum ServerStateItem : uint8_t {
    ServerStateCaption = 1,
    ServerStateText = 2,
    ServerStateLogLine = 3,
    ServerStateProgressMin = 4,
    ServerStateProgressMax = 5,
    ServerStateProgressPos = 6,
    ServerStateProgressExtra = 7,
    ServerStateInstruction = 8,
    ServerStatePush = 11,
    ServerStatePop = 12,
    ServerStateMessage = 14,
    ServerStateTraceLabel = 15,
};

// One level of the stack. The texts stay in the wire form the server sent
// and are passed on unchanged. Each *No is the number of the progress record
// that last set that part; a reader has seen a part when its number is not
// above the request's serverStateReadNo.
struct ServerRequestState {
    ServerRequestState() = default;

    int32_t createdNo = 0;
    int32_t changedNo = 0;
    int32_t captionNo = 0;
    adt::LongString caption;
    int32_t instructionNo = 0;
    adt::LongString instruction;
    int32_t textNo = 0;
    adt::LongString text;
    int32_t progressMin = 0;
    int32_t progressMax = 100;
    int32_t progressPos = 0;
    int32_t progressExtra = 0;
    adt::Array<adt::LongString> lines;
};

// Server messages a request keeps; later ones are only logged.
inline constexpr int MaxServerMessages = 100;

} // namespace core
