// A listening socket on 127.0.0.1 that takes no more connections: its accept
// queue (backlog 0) is full of connections nobody accepts, so the system drops
// the SYN of every further connect, which then stays under way as towards a
// host that does not answer. No address outside the machine is needed.
#pragma once

#include <cstdint>
#include <vector>

namespace vuro_test {

class StuckListener {
public:
    // On a port of the system's choice, or on the given one (a port a server
    // that has just ended left behind).
    explicit StuckListener(uint16_t port = 0);
    ~StuckListener();
    StuckListener(const StuckListener&) = delete;
    StuckListener& operator=(const StuckListener&) = delete;

    uint16_t port() const { return _port; }
    // Accepts every waiting connection: the connects that stayed under way
    // then complete at the client's next SYN.
    void drain();

private:
    int _listen = -1;
    uint16_t _port = 0;
    std::vector<int> _fillers;
};

} // namespace vuro_test
