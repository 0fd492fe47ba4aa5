// Reads arbitrary bytes as the startup file, then writes the record that was
// read and reads that back: the second reading must give the same record
// and the same six items. Reader errors are the expected answer to damaged
// bytes; anything else (an assertion, a sanitizer report, a changed record)
// is a finding.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/startup_vars.h"

namespace {

void quietLog(adt::LogLevel, const char*) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    adt::SetLogWriter(quietLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tools::MainWindowStartup first{0, 0, 1024, 720, 0, 0, 1024, 720, 0, 0};
    try {
        core::readStartupRecord(data, size, first);
    } catch (const adt::Exception&) {
        return 0;
    }
    if (first.state < 0 || first.state > 2)
        std::abort();
    adt::MemoryBuffer once;
    core::writeStartupRecord(first, once);
    if (once.Size() != 36)
        std::abort();
    tools::MainWindowStartup second{};
    core::readStartupRecord(once.Data(), once.Size(), second);
    if (std::memcmp(&first, &second, sizeof first) != 0)
        std::abort();
    adt::MemoryBuffer twice;
    core::writeStartupRecord(second, twice);
    if (!adt::MemoryBuffer::IsEquals(once, twice))
        std::abort();
    return 0;
}
