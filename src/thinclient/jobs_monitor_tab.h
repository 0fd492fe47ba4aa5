// The scheduled jobs monitor's tab on the main window's tab line: a top form
// built in code under the pseudo node id 1002, so that the main window finds
// an open one and activates it instead of opening another.
#pragma once

#include "thinclient/top_form.h"

namespace gui {

class JobsMonitorTab : public TopForm {
public:
    static constexpr double TabId = 1002;
    static constexpr int32_t ImageId = 3561;

    explicit JobsMonitorTab(FormCache* cache);

    // Gives the form its node, caption and image.
    void init();
};

} // namespace gui
