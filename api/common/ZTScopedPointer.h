#pragma once

#include <utility>

#include "platform/engine/ZTSharedPtr.h"
#include "platform/runtime/Exceptions.h"

namespace Velmora::Zentara::Managed {

// The one native handle of a managed wrapper: owns a heap holder of the
// engine object. Without a holder (disposed, or its allocation failed) the
// wrapper's engine object counts as missing; so does a holder without object.
template <class T>
class ZTScopedPointer final {
public:
    using Holder = Foundation::ZTSharedPtr<T>;

    ZTScopedPointer() noexcept : pPtr(new Holder()) {}
    ~ZTScopedPointer() { destroyHolder(); }

    ZTScopedPointer(const ZTScopedPointer&) = delete;
    ZTScopedPointer& operator=(const ZTScopedPointer&) = delete;
    ZTScopedPointer(ZTScopedPointer&& other) noexcept : pPtr(std::exchange(other.pPtr, nullptr)) {}
    ZTScopedPointer& operator=(ZTScopedPointer&& other) noexcept {
        if (this != &other) {
            destroyHolder();
            pPtr = std::exchange(other.pPtr, nullptr);
        }
        return *this;
    }

    // Releases the engine reference; a second call does nothing.
    void Dispose() noexcept { destroyHolder(); }

    // Holds one more reference to the argument's object. The copy is made
    // before the previous holder goes, so assigning the held holder to
    // itself changes nothing.
    ZTScopedPointer& operator=(const Holder& holder) noexcept {
        Holder* copy = new Holder(holder);
        destroyHolder();
        pPtr = copy;
        return *this;
    }

    // Takes the first reference to a new object. When no holder can be
    // allocated the object is destroyed rather than leaked. Assigning the
    // object already held changes nothing: releasing first would destroy it.
    ZTScopedPointer& operator=(T* object) noexcept {
        if (object && pPtr && pPtr->get() == object) return *this;
        destroyHolder();
        pPtr = new Holder(object);
        if (!pPtr && object) Holder::privateDeleter(object);
        return *this;
    }

    // The engine object; without a holder this is the runtime's null-reference error.
    T* operator->() const {
        if (!pPtr) throw Runtime::NullReferenceException();
        return pPtr->get();
    }

    // The held holder, or null.
    Holder* Get() const noexcept { return pPtr; }

private:
    void destroyHolder() noexcept {
        if (pPtr) {
            pPtr->release();
            delete pPtr;
            pPtr = nullptr;
        }
    }

    Holder* pPtr;
};

}  // namespace Velmora::Zentara::Managed
