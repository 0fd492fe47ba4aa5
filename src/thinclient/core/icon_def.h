// The icon record shared by the built-in icon tables, the server's icon
// collection and the icon list, and the dialog icon kinds.
#pragma once

#include <cstddef>
#include <cstdint>

// One icon: ICO bytes, SVG text or both. The record does not own the bytes.
struct IconDef {
    int32_t id = 0;
    const unsigned char* icoData = nullptr;
    size_t icoSize = 0;
    const unsigned char* svgData = nullptr;
    size_t svgSize = 0;
};

namespace core {

// The icon of a message or task dialog.
enum IconType { None = 0, Warning = 1, Question = 2, Error = 3, Information = 4, Shield = 5 };

} // namespace core
