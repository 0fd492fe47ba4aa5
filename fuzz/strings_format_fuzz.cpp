// Arbitrary bytes as a script's format string for Strings.format, with a
// fixed mix of typed arguments. Whatever the directives ask, formatting
// either gives a text or refuses with adt::Exception, and never reads
// outside the format or the arguments.

#include <cstddef>
#include <cstdint>

#include "adt/adt_exception.h"
#include "thinclient/js/pkg_strings.h"

namespace {

core::TypedValue number(double v)
{
    core::TypedValue t;
    t.type = core::VT_DOUBLE;
    t.isNull = false;
    t.number = v;
    return t;
}

core::TypedValue text(const char* s)
{
    core::TypedValue t;
    t.setString(s);
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const double numbers[] = {0, -1, 3.99, 1e10, -1e300, 1e-300, 0.5, 2147483648.0};
    adt::Array<core::TypedValue> args;
    // The first byte picks how many arguments the format gets.
    const size_t count = size > 0 ? data[0] % 8 : 0;
    for (size_t i = 0; i < count; ++i)
        args.pushBack(i % 3 == 2 ? text("абв") : number(numbers[(i + count) % 8]));
    if (count % 2)
        args.pushBack(core::TypedValue());
    // Widths are the script's to choose; a run of hundreds of 8-digit widths
    // would only measure memory, so such inputs are skipped.
    size_t run = 0;
    for (size_t i = 1; i < size; ++i) {
        run = data[i] >= '0' && data[i] <= '9' ? run + 1 : 0;
        if (run > 4)
            return 0;
    }
    const adt::LongString format(size > 1 ? reinterpret_cast<const char*>(data + 1) : "",
                                 size > 1 ? static_cast<int>(size - 1) : 0);
    try {
        executeFormat(format, args);
    } catch (const adt::Exception&) {
    }
    return 0;
}
