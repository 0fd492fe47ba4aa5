// The slot behind the forwarders of one service that a later library
// provides. A service is a struct of function pointers whose members start
// at their default bodies, so a value-initialised struct is the service's
// defaults and an installer sets only the operations it has. The slot holds
// the installed table; null puts the defaults back.
#pragma once

#include <atomic>

namespace adt {

template <class Services>
class ServiceSlot {
public:
    constexpr ServiceSlot() = default;
    ServiceSlot(const ServiceSlot&) = delete;
    ServiceSlot& operator=(const ServiceSlot&) = delete;

    // The table in force: the installed one, or the defaults.
    const Services& get() const { return *_installed.load(std::memory_order_acquire); }

    // Whether a table is installed, as opposed to the defaults in force.
    bool isInstalled() const { return _installed.load(std::memory_order_acquire) != &defaults; }

    // Installs the table, which must stay alive while installed; null puts
    // the defaults back. Answers the table installed before, null when the
    // defaults were in force, so that installing the answer restores it.
    const Services* install(const Services* services)
    {
        const Services* previous = _installed.exchange(services ? services : &defaults, std::memory_order_acq_rel);
        return previous == &defaults ? nullptr : previous;
    }

    static constexpr Services defaults{};

private:
    // Constant-initialised, so forwarders called while other files' statics
    // are being built already find the defaults.
    std::atomic<const Services*> _installed{&defaults};
};

} // namespace adt
