// Reads arbitrary bytes as a launch configuration file and as a login
// history file, then writes what was read and reads it back twice: the
// second and third writings must give the same bytes. (The first may differ:
// text that is not valid UTF-8 is mended on the way.) Reader errors are the
// expected answer to bad bytes (they are logged and end the reading);
// anything else (an assertion, a sanitizer report, a changed writing) is a
// finding.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "adt/adt_buffer.h"
#include "adt/adt_log.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/login_history.h"

namespace {

void quietLog(adt::LogLevel, const char*) {}

void storedBytes(gui::LaunchConfiguration& config, adt::MemoryBuffer& out)
{
    adt::MemoryTaggedWriter writer;
    config.store(writer, config.lastUsedItem);
    writer.Flush();
    writer.AssignTo(out);
}

void storedBytes(const gui::LoginHistory& history, adt::MemoryBuffer& out)
{
    adt::MemoryTaggedWriter writer;
    writer.PutUtf8If(4, history.keyName);
    for (const adt::LongString& user : history.users)
        writer.PutUtf8(1, user);
    for (const gui::LoginServerHistory& pair : history.servers) {
        writer.PutUtf8(2, pair.server);
        writer.PutUtf8(3, pair.agent);
    }
    writer.Flush();
    writer.AssignTo(out);
}

template <class T>
void checkRoundTrip(T& first, T& second, T& third)
{
    adt::MemoryBuffer once;
    storedBytes(first, once);
    adt::TaggedBufferReader onceReader(once);
    second.load(onceReader);
    adt::MemoryBuffer twice;
    storedBytes(second, twice);
    adt::TaggedBufferReader twiceReader(twice);
    third.load(twiceReader);
    adt::MemoryBuffer thrice;
    storedBytes(third, thrice);
    if (!adt::MemoryBuffer::IsEquals(twice, thrice))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    adt::SetLogWriter(quietLog);
    // The configuration object looks for its file here; none is there.
    core::commonConfigFolderPath = "/nonexistent-vuro-fuzz";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    theme::scrollLineCountScrolledByMouseWheel = 1;
    {
        gui::LaunchConfiguration first, second, third;
        adt::TaggedBufferReader reader(data, size);
        first.load(reader);
        checkRoundTrip(first, second, third);
    }
    {
        gui::LoginHistory first, second, third;
        adt::TaggedBufferReader reader(data, size);
        first.load(reader);
        checkRoundTrip(first, second, third);
    }
    return 0;
}
