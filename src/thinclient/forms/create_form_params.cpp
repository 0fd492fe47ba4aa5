#include "thinclient/forms/create_form_params.h"

namespace forms {

CreateFormParams::CreateFormParams(const CreateFormParams& other)
{
    *this = other;
}

CreateFormParams& CreateFormParams::operator=(const CreateFormParams& other)
{
    if (this == &other)
        return *this;
    node = other.node;
    holderNodeId = other.holderNodeId;
    caption = other.caption;
    windowKey = other.windowKey;
    activateFunction = other.activateFunction;
    binaryParams.Assign(other.binaryParams.Data(), other.binaryParams.Size());
    hasBinaryParams = other.hasBinaryParams;
    textParams = other.textParams;
    params = other.params;
    useBuiltinParams = other.useBuiltinParams;
    return *this;
}

} // namespace forms
