// What a form is created with: the node it comes from, the node that holds
// it, its caption and window key, and what its activation function gets.
#pragma once

#include <utility>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/core/core_node.h"

namespace forms {

struct CreateFormParams {
    CreateFormParams() = default;
    CreateFormParams(const CreateFormParams& other);
    CreateFormParams& operator=(const CreateFormParams& other);

    core::NodeInfo node;
    // 0 for a form opened by itself.
    double holderNodeId = 0;
    adt::LongString caption;
    adt::LongString windowKey;
    adt::LongString activateFunction;
    // The activation function's argument: the binary one when set, else
    // the text.
    adt::MemoryBuffer binaryParams;
    bool hasBinaryParams = false;
    adt::LongString textParams;
    // Named parameters of an activation link.
    adt::Array<std::pair<adt::LongString, adt::LongString>> params;
    // The form takes the parameters built into its description.
    bool useBuiltinParams = false;
};

} // namespace forms
