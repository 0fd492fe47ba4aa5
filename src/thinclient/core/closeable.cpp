#include "thinclient/core/closeable.h"

namespace core {

Closeable::~Closeable()
{
    if (CloseableHost* host = _host) {
        _host = nullptr;
        host->unregisterCloseable(this);
    }
}

CloseableHost::~CloseableHost()
{
    // Moved out first, so that an object's destructor finds no host to
    // unregister from and the array is not changed while it is walked.
    adt::Array<adt::UniquePtr<Closeable>, false> owned;
    while (_closeables.count() != 0) {
        const size_t last = _closeables.count() - 1;
        _closeables[last]->_host = nullptr;
        owned.pushBack(std::move(_closeables[last]));
        _closeables.deleteAt(last);
    }
    owned.clear();
}

void CloseableHost::registerCloseable(adt::UniquePtr<Closeable>&& closeable)
{
    if (!closeable)
        return;
    closeable->_host = this;
    _closeables.pushBack(std::move(closeable));
}

void CloseableHost::unregisterCloseable(Closeable* closeable)
{
    for (size_t i = 0; i < _closeables.count(); ++i) {
        if (_closeables[i].get() != closeable)
            continue;
        closeable->_host = nullptr;
        _closeables[i].release();
        _closeables.deleteAt(i);
        return;
    }
}

} // namespace core
