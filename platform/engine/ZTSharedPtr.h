#pragma once

#include <cstddef>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTRefCounted.h"

namespace Velmora::Zentara::Foundation {

// The engine's counted pointer: {object, counter, deleter}. The deleter
// travels with the object, so an object is always destroyed by the deleter of
// the holder that first took it, whichever holder lets go last.
template <class T>
class ZTSharedPtr : public KvGeHeapObject<ZTSharedPtr<T>> {
public:
    using Deleter = void (*)(void*);

    ZTSharedPtr() noexcept = default;

    // Takes the first reference to a new object. A null pointer gives a
    // dormant holder (a counter at 0, no object). When no counter can be
    // allocated the object cannot be owned and is destroyed at once, so
    // nothing leaks; the holder is then empty.
    explicit ZTSharedPtr(const T* object) noexcept : mCounter(ZTRefCounted::create()) {
        if (!mCounter) {
            if (object) privateDeleter(const_cast<T*>(object));
            return;
        }
        acquire(object);
    }

    ZTSharedPtr(const ZTSharedPtr& other) noexcept : mDeleter(other.mDeleter) {
        if (other.mObject && other.mCounter && other.mCounter->getRefCount() != 0) {
            mCounter = other.mCounter;
            acquire(other.mObject);
        }
    }

    // Shares src's counter and deleter for src's object seen through p.
    template <class U>
    ZTSharedPtr(const ZTSharedPtr<U>& src, T* p) noexcept : mDeleter(src.mDeleter) {
        if (!p) return;
        mCounter = src.mCounter ? src.mCounter : ZTRefCounted::create();
        if (!mCounter) return;
        mCounter->incrementRefCount();
        mObject = p;
    }

    ~ZTSharedPtr() { release(); }

    ZTSharedPtr& operator=(const ZTSharedPtr& other) noexcept {
        reset(other);
        return *this;
    }

    // Gives up this holder's reference; the release that leaves the count at
    // 0 runs the deleter and destroys the counter. The decrement reports the
    // new count itself, so of two releases racing on one counter exactly one
    // sees 0.
    void release() noexcept {
        if (mCounter) {
            if (mCounter->decrementRefCount() == 0) {
                if (mDeleter) mDeleter(mObject);
                mCounter->destroy();
            }
        }
        mCounter = nullptr;
        mObject = nullptr;
    }

    T* get() const noexcept { return mObject; }
    T* operator->() const noexcept { return mObject; }
    T& operator*() const noexcept { return *mObject; }
    operator T*() const noexcept { return mObject; }

    // Looks at the count only, not at the object pointer.
    explicit operator bool() const noexcept { return mCounter && mCounter->getRefCount() != 0; }

    // Empty when the object is not a U. The result keeps this holder's
    // deleter, which takes the object as a T; the engine's classes derive
    // singly, so the object has the same address seen as a U.
    template <class U>
    ZTSharedPtr<U> dynamicCast() const noexcept {
        if (U* cast = dynamic_cast<U*>(mObject)) return ZTSharedPtr<U>(*this, cast);
        return ZTSharedPtr<U>();
    }

    // Destroys an object of this library through its (virtual) destructor
    // and gives its storage back through the class's deallocation.
    static void privateDeleter(void* object) noexcept { delete static_cast<T*>(object); }

    // Read access for tests and diagnostics.
    const ZTRefCounted* counter() const noexcept { return mCounter; }
    Deleter deleter() const noexcept { return mDeleter; }

private:
    template <class U>
    friend class ZTSharedPtr;

    void acquire(const T* object) noexcept {
        if (object) {
            if (!mCounter) mCounter = ZTRefCounted::create();
            if (!mCounter) return;
            mCounter->incrementRefCount();
        }
        mObject = const_cast<T*>(object);
    }

    void reset(const ZTSharedPtr& other) noexcept {
        if (mObject == other.mObject) return;
        release();
        mDeleter = other.mDeleter;
        if (other.mCounter && other.mCounter->getRefCount() != 0) mCounter = other.mCounter;
        acquire(other.mObject);
    }

    T* mObject = nullptr;
    ZTRefCounted* mCounter = nullptr;
    Deleter mDeleter = &privateDeleter;
};

}  // namespace Velmora::Zentara::Foundation
