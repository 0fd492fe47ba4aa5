// The request inspector's tab on the main window's tab line: a top form
// built in code, not read from a server description. Every opening makes a
// further, independent tab.
#pragma once

#include "thinclient/top_form.h"

namespace core {

class RqInspectorTab : public TopForm {
public:
    static constexpr double TabId = 1001;
    static constexpr int32_t ImageId = 281;

    explicit RqInspectorTab(FormCache* cache);

    // Gives the form its node, caption and image.
    void init();
};

} // namespace core
