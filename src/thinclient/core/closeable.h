// Objects owned by a host that either side may end: a closeable that goes
// first takes itself out of its host; a host that goes first destroys the
// objects it still holds.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_rc.h"

namespace core {

class CloseableHost;

class Closeable {
public:
    Closeable() = default;
    Closeable(const Closeable&) = delete;
    Closeable& operator=(const Closeable&) = delete;
    virtual ~Closeable();

    CloseableHost* host() const { return _host; }

private:
    friend class CloseableHost;
    CloseableHost* _host = nullptr;
};

class CloseableHost {
public:
    CloseableHost() = default;
    CloseableHost(const CloseableHost&) = delete;
    CloseableHost& operator=(const CloseableHost&) = delete;
    virtual ~CloseableHost();

    // Takes ownership and becomes the object's host.
    virtual void registerCloseable(adt::UniquePtr<Closeable>&& closeable);
    // Lets go of the object without destroying it.
    virtual void unregisterCloseable(Closeable* closeable);

    size_t closeableCount() const { return _closeables.count(); }

private:
    adt::Array<adt::UniquePtr<Closeable>, false> _closeables;
};

} // namespace core
