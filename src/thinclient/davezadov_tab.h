// The agent manager console's tab: in console mode it is the main window's
// one tab. So far it is the empty top form under the pseudo node id 1004
// with its caption and image; the servers and agents come with the console.
#pragma once

#include "thinclient/top_form.h"

namespace davezadov {

// The console's name: the tab's caption.
inline constexpr const char* S_APP_TITLE = "DA Vezadov";

class Tab : public TopForm {
public:
    static constexpr double TabId = 1004;
    static constexpr int32_t ImageId = 281;

    explicit Tab(FormCache* cache);

    // Gives the form its node, caption and image. Called once, right after
    // the constructor.
    void init();
};

} // namespace davezadov
