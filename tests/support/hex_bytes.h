// Byte fixtures written as hex text: "1f 8b 08" (spaces optional).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vuro_test {

inline std::vector<uint8_t> hexBytes(const char* text)
{
    std::vector<uint8_t> out;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoul(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

} // namespace vuro_test
