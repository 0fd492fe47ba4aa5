// Icons by id (563), served from the icons folder of the fixture folder.
#pragma once

#include <cstdint>
#include <string_view>

#include "testserver/request_handlers.h"

namespace testserver {

constexpr uint32_t kGetIcons = 563;

// The body holds one item 1 of 4 bytes (a little-endian id) per wanted icon.
// Each known id comes back as item 1 (the id) followed by item 2 (ICO bytes)
// and/or item 3 (SVG text); unknown ids are left out. A body with any other
// item, an id item of another length or a negative id fails the request.
RequestOutcome answerGetIcons(const Fixtures& fixtures, std::string_view body);

} // namespace testserver
