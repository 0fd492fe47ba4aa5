// Arbitrary bytes as the reply to a generate-values request (code 96), read
// into a new record's values. The reply is the server's: a damaged one is
// refused with adt::Exception, never with a failed internal check, and no
// value is handed on for field 0.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "adt/adt_string.h"
#include "fuzz_refusal.h"
#include "thinclient/datamodel/dm_requests.h"

namespace {

struct Values {
    void addNumberConst(int32_t fieldId, double) { check(fieldId); }
    void addStringConst(int32_t fieldId, const adt::LongString&) { check(fieldId); }
    static void check(int32_t fieldId)
    {
        if (fieldId == 0)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (adt::SetLogWriter(vuro_fuzz::quietLog), true);
    (void)quiet;
    dm::GenerateFieldValueRequest request(802, dm::DataActionHint(), nullptr);
    request.resultContent.Append(data, size);
    Values values;
    try {
        request.applyTo(values);
    } catch (const adt::Exception& e) {
        vuro_fuzz::refused(e);
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
