// Arbitrary bytes as a reply to the fonts request (557): the server's
// "fonts.ini" (first byte 'c') or a font file asked for by name (any other).
// The reply comes from the server: it is read or refused, never a crash, and
// a loader never holds more bytes than the reply had. The replies of
// "fonts.ini" all go to one registry, as replies after a reconnection do:
// a new registry per input would scan the system's fonts every time.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/request_task.h"
#include "thinclient/gui/font_manager.h"

namespace {

void quiet(adt::LogLevel, const char*) {}

} // namespace

// A text item that claims more than a string can hold is refused with
// std::bad_alloc before anything is allocated; a real allocation that large
// would stop the fuzzer at its malloc limit first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quietLog = (adt::SetLogWriter(quiet), true);
    (void)quietLog;
    if (size < 1 || size > 65536)
        return 0;
    if (data[0] == 'c') {
        static const bool fresh = (resetFontRegistryForTests(), true);
        (void)fresh;
        core::RequestCallbackTask task(557, 0, &fontFileCache);
        task.resultContent.Assign(data + 1, size - 1);
        try {
            task.execute();
        } catch (const adt::Exception&) {
        } catch (const std::bad_alloc&) {
        }
        return 0;
    }
    // Without a server connection the loader ends failed at once; the reply
    // is then handed over as if it had been asked.
    adt::SharedPtr<FontFileType::FileContentLoader> loader(
        new FontFileType::FileContentLoader(adt::LongString("font.ttf")));
    {
        core::RequestCallbackTask task(557, 0, loader.get());
        task.resultContent.Assign(data + 1, size - 1);
        try {
            task.execute();
        } catch (const adt::Exception&) {
        } catch (const std::bad_alloc&) {
        }
    }
    if (loader->content.Size() > size)
        std::abort();
    return 0;
}
