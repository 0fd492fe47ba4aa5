#include "thinclient/core/images_for_load.h"

#include <atomic>

namespace core {

namespace {

std::atomic<CheckImagesForLoadHook> checkImagesHook{nullptr};

} // namespace

void checkImagesForLoad()
{
    if (CheckImagesForLoadHook hook = checkImagesHook.load())
        hook();
}

CheckImagesForLoadHook setCheckImagesForLoadHook(CheckImagesForLoadHook hook) { return checkImagesHook.exchange(hook); }

} // namespace core
