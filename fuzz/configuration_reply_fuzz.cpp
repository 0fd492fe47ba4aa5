// Arbitrary bytes as the reply to the configuration request (137), read by
// the three readers of configuration contents: a component's items, a
// frame's node entries and a user configuration's topics. The first byte
// picks the reader. The reply comes from the server: it may be refused with
// adt::Exception, never crash or leak what was being read, and the items
// read may not hold more bytes than the reply had.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_rc.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/component_configurations.h"
#include "thinclient/core/configurations.h"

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
    if (size < 1)
        return 0;
    adt::TaggedBufferReader reader(data + 1, size - 1);
    size_t held = 0;
    switch (data[0] % 3) {
    case 0: {
        core::ComponentConfigurations set(core::ConfigurationType(106));
        try {
            set.load(reader);
        } catch (const adt::Exception&) {
        } catch (const std::bad_alloc&) {
        }
        set.items.forEach([&held](core::ComponentConfItem* item) { held += item->content.Size(); });
        break;
    }
    case 1: {
        core::FrameConfigurations frames;
        try {
            frames.load(reader);
        } catch (const adt::Exception&) {
        } catch (const std::bad_alloc&) {
        }
        break;
    }
    case 2: {
        adt::SharedPtr<core::ConfCache> cache(new core::ConfCache(1));
        try {
            cache->load(reader);
        } catch (const adt::Exception&) {
        } catch (const std::bad_alloc&) {
        }
        for (const auto& topic : cache->topics)
            held += topic->content.Size();
        break;
    }
    }
    if (held > size)
        std::abort();
    return 0;
}
