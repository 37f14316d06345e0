#pragma once

#include <cmath>
#include <cstddef>
#include <type_traits>

#include "kernel/foundation/KvGeCondition.h"
#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeTol.h"

class KvGeMatrix2d;

// 2-D vector: two doubles and nothing else.
class KvGeVector2d : public KvGeHeapObject<KvGeVector2d> {
public:
    constexpr KvGeVector2d() noexcept = default;
    constexpr KvGeVector2d(double xx, double yy) noexcept : x(xx), y(yy) {}

    constexpr KvGeVector2d& set(double xx, double yy) noexcept {
        x = xx;
        y = yy;
        return *this;
    }

    // No range check: 0 is x, 1 is y.
    constexpr double operator[](unsigned i) const noexcept { return i == 0 ? x : y; }
    constexpr double& operator[](unsigned i) noexcept { return i == 0 ? x : y; }

    constexpr KvGeVector2d operator-(const KvGeVector2d& w) const noexcept {
        return KvGeVector2d(x - w.x, y - w.y);
    }
    // Sign flips: a zero component becomes negative zero.
    constexpr KvGeVector2d operator-() const noexcept { return KvGeVector2d(-x, -y); }
    constexpr KvGeVector2d& negate() noexcept {
        x = -x;
        y = -y;
        return *this;
    }

    constexpr double dotProduct(const KvGeVector2d& w) const noexcept { return x * w.x + y * w.y; }
    double length() const noexcept { return std::sqrt(x * x + y * y); }

    constexpr bool isEqualTo(const KvGeVector2d& w, const KvGeTol& tol = kvGeGlobalTol) const noexcept {
        const double dx = x - w.x;
        const double dy = y - w.y;
        return dx * dx + dy * dy <= tol.vectorTolerance() * tol.vectorTolerance();
    }
    constexpr bool isZeroLength(const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool isUnitLength(const KvGeTol& tol = kvGeGlobalTol) const noexcept;

    // Unit copy under the global tolerance; a zero-length vector comes back unchanged.
    KvGeVector2d normal() const noexcept;
    KvGeVector2d& normalize(const KvGeTol& tol = kvGeGlobalTol) noexcept;
    KvGeVector2d& normalize(const KvGeTol& tol, KvGeCondition& status) noexcept;

    // Direction angle in [0, 2pi).
    double angle() const noexcept;
    // Unsigned angle in [0, pi].
    double angleTo(const KvGeVector2d& w) const noexcept;
    // Counterclockwise angle from this vector to w, in [0, 2pi).
    double orientedAngleTo(const KvGeVector2d& w) const noexcept;

    bool isCodirectionalTo(const KvGeVector2d& w, const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool isCodirectionalTo(const KvGeVector2d& w, const KvGeTol& tol,
                           KvGeCondition& status) const noexcept;
    bool isParallelTo(const KvGeVector2d& w, const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool isParallelTo(const KvGeVector2d& w, const KvGeTol& tol, KvGeCondition& status) const noexcept;
    bool isPerpendicularTo(const KvGeVector2d& w, const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool isPerpendicularTo(const KvGeVector2d& w, const KvGeTol& tol,
                           KvGeCondition& status) const noexcept;

    // Counterclockwise.
    KvGeVector2d& rotateBy(double angle) noexcept;
    // Reflection in the line through the origin along the unit vector axis.
    KvGeVector2d& mirror(const KvGeVector2d& axis) noexcept;

    // The linear part of m applied to v; v may be this vector.
    KvGeVector2d& setToProduct(const KvGeMatrix2d& m, const KvGeVector2d& v) noexcept;
    KvGeVector2d& transformBy(const KvGeMatrix2d& m) noexcept;

    static const KvGeVector2d kZero;
    static const KvGeVector2d kXAxis;
    static const KvGeVector2d kYAxis;

    double x = 0.0;
    double y = 0.0;
};

inline constexpr KvGeVector2d KvGeVector2d::kZero{0.0, 0.0};
inline constexpr KvGeVector2d KvGeVector2d::kXAxis{1.0, 0.0};
inline constexpr KvGeVector2d KvGeVector2d::kYAxis{0.0, 1.0};

constexpr bool KvGeVector2d::isZeroLength(const KvGeTol& tol) const noexcept {
    return isEqualTo(kZero, tol);
}

constexpr KvGeVector2d operator*(double s, const KvGeVector2d& v) noexcept {
    return KvGeVector2d(s * v.x, s * v.y);
}

constexpr bool operator==(const KvGeVector2d& a, const KvGeVector2d& b) noexcept {
    return a.isEqualTo(b, kvGeGlobalTol);
}
constexpr bool operator!=(const KvGeVector2d& a, const KvGeVector2d& b) noexcept {
    return !a.isEqualTo(b, kvGeGlobalTol);
}

// The layout is shared with callers that read these values as plain doubles.
static_assert(sizeof(KvGeVector2d) == 2 * sizeof(double));
static_assert(std::is_standard_layout_v<KvGeVector2d>);
static_assert(std::is_trivially_copyable_v<KvGeVector2d>);
static_assert(offsetof(KvGeVector2d, x) == 0 && offsetof(KvGeVector2d, y) == sizeof(double));
