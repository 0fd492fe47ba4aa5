// What the connection uses of the record storage, which is built on top of
// this library: the listener that applies the server's notifications of
// changed rows to the client's caches. The storage installs its handler at
// start-up; until then there are no cached rows to update.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dm {

// One changed row as the server describes it; its fields are the storage's.
struct RowChangingInfo {
    uint8_t bytes[32];
};
static_assert(sizeof(RowChangingInfo) == 32, "one record of the notification");

class ServerDataChangeListener {
public:
    using Handler = void (*)(double tableId, const RowChangingInfo* records, size_t count);

    void replicate(double tableId, const RowChangingInfo* records, size_t count);
    // Answers the handler installed before.
    Handler setHandler(Handler handler);

private:
    Handler _handler = nullptr;
};

extern ServerDataChangeListener serverDataChangeListener;

} // namespace dm
