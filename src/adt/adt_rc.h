// Reference-counted objects and the four owning pointers.
//
// A shared object derives from RcObject; its owner holds it through an
// OwnedPtr, every other component through a SharedPtr. When the owner lets
// go, the object is told to break its links (dispose) while its memory stays
// valid until the last SharedPtr is released. Objects without sharing are
// held by UniquePtr or AutoPtr, which delete them.
//
// Every pointer is exactly one pointer wide and may be moved bitwise.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "adt/adt_assert.h"

namespace adt {

template <class T>
class SharedPtr;
template <class T>
class OwnedPtr;

class RcObject {
public:
    RcObject() noexcept : _refCount(0) {}
    // A copy is a new object: it starts without references.
    RcObject(const RcObject&) noexcept : _refCount(0) {}
    RcObject& operator=(const RcObject&) noexcept { return *this; }
    virtual ~RcObject() = default;

    // Called when the owner lets go: break the links held (listeners,
    // children, callbacks) so that reference cycles end. The object must
    // stay usable as memory afterwards.
    virtual void dispose() {}

    // For objects that delete themselves: they check that no holder is left.
    int32_t referenceCount() const noexcept { return _refCount.load(); }

    // Drops one reference; the last one deletes the object.
    void release()
    {
        if (_refCount.fetch_sub(1) == 1) {
            // A destructor must not throw: failed checks in it are only logged.
            NoThrowScope noThrow;
            delete this;
        }
    }

    // A SharedPtr to an object known by a plain pointer, typically this.
    template <class T>
    static SharedPtr<T> makeSharedFromThis(T* t)
    {
        ADT_ASSERT(t != nullptr);
        return SharedPtr<T>(t);
    }

private:
    template <class>
    friend class SharedPtr;
    template <class>
    friend class OwnedPtr;
    friend struct RcObjectTestPeer;

    // Through the RcObject base, which need not be the object's first base.
    static void addReference(RcObject* o) noexcept { o->_refCount.fetch_add(1); }
    static void dropReference(RcObject* o) { o->release(); }

    std::atomic<int32_t> _refCount;
};

template <class T>
class SharedPtr {
public:
    SharedPtr() noexcept : _ptr(nullptr) {}
    SharedPtr(T* p) noexcept : _ptr(p)
    {
        if (p)
            RcObject::addReference(p);
    }
    SharedPtr(const SharedPtr& other) noexcept : SharedPtr(other._ptr) {}
    SharedPtr(SharedPtr&& other) noexcept : _ptr(other._ptr) { other._ptr = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SharedPtr(const SharedPtr<U>& other) noexcept : SharedPtr(other.get())
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SharedPtr(SharedPtr<U>&& other) noexcept : _ptr(other._ptr)
    {
        other._ptr = nullptr;
    }

    ~SharedPtr()
    {
        T* p = _ptr;
        _ptr = nullptr;
        if (p)
            RcObject::dropReference(p);
    }

    SharedPtr& operator=(T* p)
    {
        internalAssign(p);
        return *this;
    }
    SharedPtr& operator=(const SharedPtr& other)
    {
        internalAssign(other._ptr);
        return *this;
    }
    SharedPtr& operator=(SharedPtr&& other)
    {
        if (this != &other) {
            T* old = _ptr;
            _ptr = other._ptr;
            other._ptr = nullptr;
            if (old)
                RcObject::dropReference(old);
        }
        return *this;
    }

    T* operator->() const
    {
        ADT_ASSERT(_ptr);
        return _ptr;
    }
    T& operator*() const
    {
        ADT_ASSERT(_ptr);
        return *_ptr;
    }
    T* get() const noexcept { return _ptr; }
    explicit operator bool() const noexcept { return _ptr != nullptr; }

    // Points at the source's object when it is a T (run-time type test);
    // empty otherwise. The source keeps its reference.
    template <class U>
    bool castFrom(const SharedPtr<U>& source)
    {
        T* result = source._ptr ? dynamic_cast<T*>(source._ptr) : nullptr;
        internalAssign(result);
        return result != nullptr;
    }

    // Takes over the source's reference when its object is a T; when it is
    // not (or the source is empty) neither pointer changes.
    template <class U>
    bool castFrom(SharedPtr<U>&& source)
    {
        if (!source._ptr)
            return false;
        T* result = dynamic_cast<T*>(source._ptr);
        if (!result)
            return false;
        if (static_cast<const void*>(&source) == static_cast<const void*>(this))
            return true;
        T* old = _ptr;
        _ptr = result;
        source._ptr = nullptr;
        if (old)
            RcObject::dropReference(old);
        return true;
    }

private:
    template <class>
    friend class SharedPtr;

    // The new reference is added before the old one is dropped, which keeps
    // self-assignment and an object reachable only through the old one alive.
    void internalAssign(T* p)
    {
        if (p)
            RcObject::addReference(p);
        T* old = _ptr;
        _ptr = p;
        if (old)
            RcObject::dropReference(old);
    }

    T* _ptr;
};

template <class T, class... Args>
SharedPtr<T> makeShared(Args&&... args)
{
    return SharedPtr<T>(new T(std::forward<Args>(args)...));
}

template <class T>
class OwnedPtr {
public:
    OwnedPtr() noexcept : _ptr(nullptr) {}
    explicit OwnedPtr(T* p) noexcept : _ptr(p)
    {
        if (p)
            RcObject::addReference(p);
    }
    OwnedPtr(const OwnedPtr&) = delete;
    OwnedPtr& operator=(const OwnedPtr&) = delete;
    OwnedPtr(OwnedPtr&& other) noexcept : _ptr(other._ptr) { other._ptr = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    OwnedPtr(OwnedPtr<U>&& other) noexcept : _ptr(other._ptr)
    {
        other._ptr = nullptr;
    }
    // Moving into a non-empty owner lets go of its object first.
    OwnedPtr& operator=(OwnedPtr&& other)
    {
        if (this != &other) {
            free();
            _ptr = other._ptr;
            other._ptr = nullptr;
        }
        return *this;
    }

    ~OwnedPtr()
    {
        if (_ptr) {
            NoThrowScope noThrow;
            free();
        }
    }

    // The owner lets go: dispose, then drop the owner's reference.
    void free()
    {
        T* p = _ptr;
        _ptr = nullptr;
        if (!p)
            return;
        // The reference is dropped even when dispose throws.
        struct Release {
            RcObject* object;
            ~Release() { RcObject::dropReference(object); }
        } release{p};
        static_cast<RcObject*>(p)->dispose();
    }

    T* operator->() const
    {
        ADT_ASSERT(_ptr);
        return _ptr;
    }
    T& operator*() const
    {
        ADT_ASSERT(_ptr);
        return *_ptr;
    }
    T* get() const noexcept { return _ptr; }
    explicit operator bool() const noexcept { return _ptr != nullptr; }

private:
    template <class>
    friend class OwnedPtr;

    T* _ptr;
};

template <class T, class... Args>
OwnedPtr<T> makeOwned(Args&&... args)
{
    return OwnedPtr<T>(new T(std::forward<Args>(args)...));
}

// Sole owner; assigning into a non-empty one fails, so replacing the held
// object takes an explicit free() first.
template <class T>
class UniquePtr {
public:
    UniquePtr() noexcept : _ptr(nullptr) {}
    explicit UniquePtr(T* p) noexcept : _ptr(p) {}
    UniquePtr(const UniquePtr&) = delete;
    UniquePtr& operator=(const UniquePtr&) = delete;
    UniquePtr(UniquePtr&& other) noexcept : _ptr(other._ptr) { other._ptr = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    UniquePtr(UniquePtr<U>&& other) noexcept : _ptr(other._ptr)
    {
        other._ptr = nullptr;
    }
    ~UniquePtr() { free(); }

    UniquePtr& operator=(T* p)
    {
        if (_ptr) {
            ADT_ASSERT(_ptr == 0);
            return *this;
        }
        _ptr = p;
        return *this;
    }
    UniquePtr& operator=(UniquePtr&& other) { return take(other); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    UniquePtr& operator=(UniquePtr<U>&& other)
    {
        return take(other);
    }

    void free()
    {
        T* p = _ptr;
        _ptr = nullptr;
        if (p) {
            static_assert(sizeof(T) > 0, "deleting an incomplete type");
            NoThrowScope noThrow;
            delete p;
        }
    }

    // Lets go of the object without deleting it and hands it to the caller.
    T* release() noexcept
    {
        T* p = _ptr;
        _ptr = nullptr;
        return p;
    }

    T* operator->()
    {
        ADT_ASSERT(_ptr);
        return _ptr;
    }
    const T* operator->() const
    {
        ADT_ASSERT(_ptr);
        return _ptr;
    }
    T& operator*()
    {
        ADT_ASSERT(_ptr);
        return *_ptr;
    }
    const T& operator*() const
    {
        ADT_ASSERT(_ptr);
        return *_ptr;
    }
    T* get() const noexcept { return _ptr; }
    explicit operator bool() const noexcept { return _ptr != nullptr; }

private:
    template <class>
    friend class UniquePtr;

    template <class U>
    UniquePtr& take(UniquePtr<U>& other)
    {
        if (_ptr) {
            ADT_ASSERT(_ptr == 0);
            return *this;
        }
        _ptr = other._ptr;
        other._ptr = nullptr;
        return *this;
    }

    T* _ptr;
};

template <class T, class... Args>
UniquePtr<T> makeUnique(Args&&... args)
{
    return UniquePtr<T>(new T(std::forward<Args>(args)...));
}

// The older sole owner: assignment from another AutoPtr transfers its object.
template <class Type>
class AutoPtr {
public:
    AutoPtr() noexcept : m_ptr(nullptr) {}
    explicit AutoPtr(Type* p) noexcept : m_ptr(p) {}
    AutoPtr(const AutoPtr&) = delete;
    ~AutoPtr() { Free(); }

    AutoPtr& operator=(Type* p)
    {
        if (m_ptr) {
            ADT_ASSERT(m_ptr==0);
            return *this;
        }
        m_ptr = p;
        return *this;
    }
    AutoPtr& operator=(AutoPtr& other)
    {
        if (m_ptr) {
            ADT_ASSERT(m_ptr==0);
            return *this;
        }
        m_ptr = other.m_ptr;
        other.m_ptr = nullptr;
        return *this;
    }

    void Free()
    {
        Type* p = m_ptr;
        m_ptr = nullptr;
        if (p) {
            static_assert(sizeof(Type) > 0, "deleting an incomplete type");
            NoThrowScope noThrow;
            delete p;
        }
    }

    Type* operator->()
    {
        ADT_ASSERT(m_ptr);
        return m_ptr;
    }
    const Type* operator->() const
    {
        ADT_ASSERT(m_ptr);
        return m_ptr;
    }
    Type& operator*() const
    {
        ADT_ASSERT(m_ptr);
        return *m_ptr;
    }
    Type* get() const noexcept { return m_ptr; }

private:
    Type* m_ptr;
};

} // namespace adt
