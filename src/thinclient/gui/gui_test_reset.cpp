#include "thinclient/gui/gui_test_reset.h"

#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_agg_draw.h"
#include "thinclient/gui/gui_surface.h"

namespace gui {

void resetForTests()
{
    resetFontRegistryForTests();
    globalImageList.cleanup();
    standardImageCache.clear();
    iconDiskFolder.Clear();
    hasIconDisk = false;
    paintGamma = 1.0;
}

} // namespace gui
