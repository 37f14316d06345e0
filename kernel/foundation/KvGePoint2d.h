/*
 * Keeps points apart from vectors through its operators: the difference of two points is a vector,
 * and a point moves only by adding or subtracting a vector. Equality goes by distance within a
 * tolerance, while the assertions at the end pin the memory layout to two consecutive doubles.
 */
#pragma once

#include <cmath>
#include <cstddef>
#include <type_traits>

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector2d.h"

class KvGeMatrix2d;
class KvGeLinearEnt2d;

// 2-D point: two doubles and nothing else.
class KvGePoint2d : public KvGeHeapObject<KvGePoint2d> {
public:
    constexpr KvGePoint2d() noexcept = default;
    constexpr KvGePoint2d(double xx, double yy) noexcept : x(xx), y(yy) {}

    constexpr KvGePoint2d& set(double xx, double yy) noexcept {
        x = xx;
        y = yy;
        return *this;
    }

    constexpr KvGePoint2d operator+(const KvGeVector2d& v) const noexcept {
        return KvGePoint2d(x + v.x, y + v.y);
    }
    constexpr KvGePoint2d operator-(const KvGeVector2d& v) const noexcept {
        return KvGePoint2d(x - v.x, y - v.y);
    }
    constexpr KvGeVector2d operator-(const KvGePoint2d& q) const noexcept {
        return KvGeVector2d(x - q.x, y - q.y);
    }
    // Changes this point in place, whereas operator+ returns a new one.
    constexpr KvGePoint2d& operator+=(const KvGeVector2d& v) noexcept {
        x += v.x;
        y += v.y;
        return *this;
    }
    // Each coordinate is read before it is written and depends on no other, so p may be this
    // point.
    constexpr KvGePoint2d& setToSum(const KvGePoint2d& p, const KvGeVector2d& v) noexcept {
        x = p.x + v.x;
        y = p.y + v.y;
        return *this;
    }
    // There is no check for zero; a zero divisor gives non-finite coordinates.
    constexpr KvGePoint2d& operator/=(double s) noexcept {
        x /= s;
        y /= s;
        return *this;
    }
    constexpr KvGeVector2d asVector() const noexcept { return KvGeVector2d(x, y); }

    // Leaves out the square root, which comparisons do not need.
    constexpr double distanceSquaredTo(const KvGePoint2d& q) const noexcept {
        const double dx = x - q.x;
        const double dy = y - q.y;
        return dx * dx + dy * dy;
    }
    double distanceTo(const KvGePoint2d& q) const noexcept { return std::sqrt(distanceSquaredTo(q)); }

    // Compares squares, so (0, 0) and (3, 4) with squared distance 25 are equal only for a
    // tolerance of at least 5. The limit itself counts as equal, and a NaN coordinate never does.
    constexpr bool isEqualTo(const KvGePoint2d& q, const KvGeTol& tol = kvGeGlobalTol) const noexcept {
        return distanceSquaredTo(q) <= tol.pointTolerance() * tol.pointTolerance();
    }

    // Full transformation, projective division only for a non-affine last row;
    // p may be this point.
    KvGePoint2d& setToProduct(const KvGeMatrix2d& m, const KvGePoint2d& p) noexcept;
    KvGePoint2d& transformBy(const KvGeMatrix2d& m) noexcept;

    // Counterclockwise about center.
    KvGePoint2d& rotateBy(double angle, const KvGePoint2d& center) noexcept;
    KvGePoint2d& scaleBy(double factor, const KvGePoint2d& center) noexcept;
    // Reflection in a line; defined together with the linear entities.
    KvGePoint2d& mirror(const KvGeLinearEnt2d& line) noexcept;

    static const KvGePoint2d kOrigin;

    // The initialisers make a default-constructed point the origin.
    double x = 0.0;
    double y = 0.0;
};

inline constexpr KvGePoint2d KvGePoint2d::kOrigin{0.0, 0.0};

// Equality within a tolerance is not transitive: a may equal b and b equal c while a and c differ.
// It is therefore unsuited to hashing or strict ordering.
constexpr bool operator==(const KvGePoint2d& a, const KvGePoint2d& b) noexcept {
    return a.isEqualTo(b, kvGeGlobalTol);
}
constexpr bool operator!=(const KvGePoint2d& a, const KvGePoint2d& b) noexcept {
    return !a.isEqualTo(b, kvGeGlobalTol);
}

// The layout is shared with callers that read these values as plain doubles.
static_assert(sizeof(KvGePoint2d) == 2 * sizeof(double));
// Rules out virtual functions here and in the base, and makes the offsetof check below well
// defined.
static_assert(std::is_standard_layout_v<KvGePoint2d>);
// Allows points to be copied as raw bytes.
static_assert(std::is_trivially_copyable_v<KvGePoint2d>);
static_assert(offsetof(KvGePoint2d, x) == 0 && offsetof(KvGePoint2d, y) == sizeof(double));
