// The frame loop's request to fetch the icons that are still missing. The
// image list belongs to the paint layer, which installs the fetch at start-up.
#pragma once

namespace core {

// Asks the global image list to fetch from the server the icons still missing.
void checkImagesForLoad();

// The image list's operation behind checkImagesForLoad. The default does
// nothing: without an image list no icon can be missing.
struct ImagesForLoadServices {
    void (*checkImagesForLoad)() = noImageList;

    static void noImageList();
};

// Installs the image list's table, which must stay alive while installed;
// null puts the default back. Answers the table installed before (null for
// the default).
const ImagesForLoadServices* installImagesForLoadServices(const ImagesForLoadServices* services);

} // namespace core
