#include "thinclient/core/images_for_load.h"

#include "adt/adt_services.h"

namespace core {

namespace {

adt::ServiceSlot<ImagesForLoadServices> imageList;

} // namespace

void ImagesForLoadServices::noImageList() {}

void checkImagesForLoad()
{
    imageList.get().checkImagesForLoad();
}

const ImagesForLoadServices* installImagesForLoadServices(const ImagesForLoadServices* services)
{
    return imageList.install(services);
}

} // namespace core
