// Font files and the font configuration by file name (557), served from the
// fonts folder of the fixture folder.
#pragma once

#include <cstdint>
#include <string_view>

#include "testserver/request_handlers.h"

namespace testserver {

constexpr uint32_t kGetFonts = 557;

extern const char* const kFontFileNotFound;

// The body holds the file name as item 2. A known file comes back as item 3
// (an empty file as an empty reply); an unknown one as item 1, the error
// text, which is what the client reads instead of a request error.
RequestOutcome answerGetFonts(const Fixtures& fixtures, std::string_view body);

} // namespace testserver
