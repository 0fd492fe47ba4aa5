// The frame loop's request to fetch the icons that are still missing. The
// image list belongs to the paint layer, which installs the fetch at start-up.
#pragma once

namespace core {

// Asks the global image list to fetch from the server the icons still missing.
void checkImagesForLoad();

// Installs the paint layer's fetch; null puts back the built-in one, which
// does nothing because without an image list no icon can be missing.
// Returns the previous hook (null for the built-in one).
using CheckImagesForLoadHook = void (*)();
CheckImagesForLoadHook setCheckImagesForLoadHook(CheckImagesForLoadHook hook);

} // namespace core
