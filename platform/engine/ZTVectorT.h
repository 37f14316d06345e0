/*
 * Small value types for two, three and four components, zero by default and with public members.
 * Equality goes through ZTMath with a tolerance for floating components, so two vectors that
 * compare equal may still differ in their bits.
 */
#pragma once

#include <cstdint>
#include <type_traits>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTMath.h"

namespace Velmora::Zentara::Foundation {

namespace detail {

// Component equality of the engine's vectors: within 1e-05 for floating
// components, exact for integral ones.
template <class T>
bool componentsEqual(T a, T b) noexcept {
    // Chosen at compile time, so integral types never instantiate the tolerance call. Tolerant
    // equality is not transitive: 1.0 equals 1.000008 and that equals 1.000016, yet the first and
    // last differ by more than 1e-05. Do not use it to group values or as the equality of a hashed
    // key.
    if constexpr (std::is_floating_point_v<T>) {
        return ZTMath::equals(a, b, T(1e-05));
    } else {
        return a == b;
    }
}

}  // namespace detail

template <class T>
class ZTVector2T : public KvGeHeapObject<ZTVector2T<T>> {
public:
    constexpr ZTVector2T() noexcept = default;
    constexpr ZTVector2T(T xx, T yy) noexcept : x(xx), y(yy) {}

    friend bool operator==(const ZTVector2T& a, const ZTVector2T& b) noexcept {
        return detail::componentsEqual(a.x, b.x) && detail::componentsEqual(a.y, b.y);
    }

    T x{};
    T y{};
};

template <class T>
class ZTVector3T : public KvGeHeapObject<ZTVector3T<T>> {
public:
    constexpr ZTVector3T() noexcept = default;
    constexpr ZTVector3T(T xx, T yy, T zz) noexcept : x(xx), y(yy), z(zz) {}

    // The tolerance applies to each component on its own, not to the distance between the points.
    bool equals(const ZTVector3T& other, T tolerance) const noexcept {
        return ZTMath::equals(x, other.x, tolerance) && ZTMath::equals(y, other.y, tolerance) &&
               ZTMath::equals(z, other.z, tolerance);
    }
    friend bool operator==(const ZTVector3T& a, const ZTVector3T& b) noexcept {
        // Goes through equals rather than componentsEqual; for an integral T the tolerance
        // converts to 0.
        return a.equals(b, T(1e-05));
    }

    T x{};
    T y{};
    T z{};
};

// For unsigned char the four components are red, green, blue and alpha.
template <class T>
class ZTVector4T : public KvGeHeapObject<ZTVector4T<T>> {
public:
    constexpr ZTVector4T() noexcept = default;
    constexpr ZTVector4T(T c0, T c1, T c2, T c3) noexcept : x(c0), y(c1), z(c2), w(c3) {}

    // Index 0 to 3.
    T& operator[](std::int32_t i) noexcept { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    // Must pick components exactly as the overload above does. An index other than 0, 1 or 2
    // reaches w.
    const T& operator[](std::int32_t i) const noexcept {
        return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
    }

    friend bool operator==(const ZTVector4T& a, const ZTVector4T& b) noexcept {
        return detail::componentsEqual(a.x, b.x) && detail::componentsEqual(a.y, b.y) &&
               detail::componentsEqual(a.z, b.z) && detail::componentsEqual(a.w, b.w);
    }

    T x{};
    T y{};
    T z{};
    T w{};
};

}  // namespace Velmora::Zentara::Foundation
