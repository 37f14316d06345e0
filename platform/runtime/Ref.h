#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/runtime/Exceptions.h"

namespace Runtime {

// A reference to an object of a reference type. It may be null, and member
// access through a null reference raises the null-reference error instead of
// crashing, as the runtime does.
template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    explicit Ref(std::shared_ptr<T> object) noexcept : mObject(std::move(object)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) noexcept : mObject(other.shared()) {}

    T* operator->() const { return &**this; }
    T& operator*() const {
        if (!mObject) throw NullReferenceException();
        return *mObject;
    }

    T* get() const noexcept { return mObject.get(); }
    const std::shared_ptr<T>& shared() const noexcept { return mObject; }
    explicit operator bool() const noexcept { return static_cast<bool>(mObject); }

    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return !a.mObject; }
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) noexcept {
        return a.get() == b.get();
    }

private:
    std::shared_ptr<T> mObject;
};

// A new object of a reference type.
template <class T, class... Args>
Ref<T> makeRef(Args&&... args) {
    return Ref<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

// The runtime's checked cast: null when the object is not a U.
template <class U, class T>
Ref<U> refCast(const Ref<T>& ref) noexcept {
    return Ref<U>(std::dynamic_pointer_cast<U>(ref.shared()));
}

}  // namespace Runtime
