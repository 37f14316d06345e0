/*
 * Defines the kernel's 3-D vector as a plain value of three doubles, with component arithmetic
 * inline and constexpr and the heavier geometry only declared. Comparisons work within a KvGeTol,
 * taken from kvGeGlobalTol unless the caller passes one, and treat its vector tolerance as an
 * absolute distance. Methods that return a reference change this vector and allow chaining; those
 * that return a value leave it alone. Overloads with a KvGeCondition report degenerate operands
 * through it instead of computing with them.
 */
#pragma once

#include "kernel/foundation/KvGeCondition.h"
#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeTol.h"

// Forward declarations are enough, because these types appear here only in declarations; code that
// calls such a method with a matrix or 2-D vector by value must include their headers itself.
class KvGeMatrix3d;
class KvGePlanarEnt;
class KvGeVector2d;

// 3-D vector: three doubles and nothing else, copied bitwise.
class KvGeVector3d : public KvGeHeapObject<KvGeVector3d> {
public:
    // Gives the zero vector through the member initialisers below.
    constexpr KvGeVector3d() noexcept = default;
    constexpr KvGeVector3d(double xx, double yy, double zz) noexcept : x(xx), y(yy), z(zz) {}
    // vx·u + vy·v with the plane's stored axes.
    KvGeVector3d(const KvGePlanarEnt& plane, const KvGeVector2d& v);

    constexpr KvGeVector3d& set(double xx, double yy, double zz) noexcept {
        x = xx;
        y = yy;
        z = zz;
        return *this;
    }
    KvGeVector3d& set(const KvGePlanarEnt& plane, const KvGeVector2d& v);

    // No range check: 0 is x, 1 is y, anything else z.
    constexpr double& operator[](unsigned i) noexcept { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr double operator[](unsigned i) const noexcept {
        return i == 0 ? x : (i == 1 ? y : z);
    }

    constexpr KvGeVector3d operator+(const KvGeVector3d& v) const noexcept {
        return {x + v.x, y + v.y, z + v.z};
    }
    constexpr KvGeVector3d operator-(const KvGeVector3d& v) const noexcept {
        return {x - v.x, y - v.y, z - v.z};
    }
    constexpr KvGeVector3d& operator+=(const KvGeVector3d& v) noexcept {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr KvGeVector3d& operator-=(const KvGeVector3d& v) noexcept {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    // Sign flips, so zeros become negative zeros.
    constexpr KvGeVector3d operator-() const noexcept { return {-x, -y, -z}; }
    constexpr KvGeVector3d& negate() noexcept {
        x = -x;
        y = -y;
        z = -z;
        return *this;
    }
    constexpr KvGeVector3d operator*(double s) const noexcept { return {x * s, y * s, z * s}; }
    constexpr KvGeVector3d& operator*=(double s) noexcept {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // A true division for each component, not a product with 1/s.
    constexpr KvGeVector3d operator/(double s) const noexcept { return {x / s, y / s, z / s}; }

    constexpr double dotProduct(const KvGeVector3d& v) const noexcept {
        return x * v.x + y * v.y + z * v.z;
    }
    // Right-handed: the x axis crossed with the y axis gives the z axis. Swapping the operands
    // flips the sign, which the oriented angleTo depends on.
    constexpr KvGeVector3d crossProduct(const KvGeVector3d& v) const noexcept {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    double length() const noexcept;
    // Squares are not rescaled, so a component beyond about 1.3e154 overflows to infinity, here
    // and in length().
    constexpr double squaredLength() const noexcept { return x * x + y * y + z * z; }
    // Index of the largest absolute component; ties go to the lower index.
    unsigned largestComponentIndex() const noexcept;

    // A copy scaled to unit length, or an unchanged copy when the length is within the tolerance.
    KvGeVector3d normal(const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    KvGeVector3d& normalize(const KvGeTol& tol = kvGeGlobalTol) noexcept;
    // Leaves a vector within the tolerance unchanged and sets kCondZeroThis; otherwise the status
    // is kCondOk.
    KvGeVector3d& normalize(const KvGeTol& tol, KvGeCondition& status) noexcept;

    constexpr bool isEqualTo(const KvGeVector3d& v,
                             const KvGeTol& tol = kvGeGlobalTol) const noexcept {
        const double dx = x - v.x;
        const double dy = y - v.y;
        const double dz = z - v.z;
        // Compares squares to avoid a root; a distance equal to the tolerance still counts as
        // equal. A not-a-number component makes the result false.
        return dx * dx + dy * dy + dz * dz <= tol.vectorTolerance() * tol.vectorTolerance();
    }
    // Equality within the global tolerance is not transitive: with a tolerance of 0.1, the x
    // values 0, 0.08 and 0.16 match their neighbours but not each other end to end. That rules it
    // out as a key comparison for hashing or sorting.
    constexpr bool operator==(const KvGeVector3d& v) const noexcept { return isEqualTo(v); }
    constexpr bool operator!=(const KvGeVector3d& v) const noexcept { return !isEqualTo(v); }

    constexpr bool isZeroLength(const KvGeTol& tol = kvGeGlobalTol) const noexcept {
        // Inclusive, in step with normalize, which scales only vectors strictly longer than the
        // tolerance.
        return squaredLength() <= tol.vectorTolerance() * tol.vectorTolerance();
    }
    bool isUnitLength(const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    // Accepts the same and the opposite direction; isCodirectionalTo accepts only the same.
    bool isParallelTo(const KvGeVector3d& v, const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    // The status forms return false on a zero-length operand, with kCondZeroThis or kCondZeroArg1
    // telling which one. A false result with kCondOk is a real answer about the directions.
    bool isParallelTo(const KvGeVector3d& v, const KvGeTol& tol,
                      KvGeCondition& status) const noexcept;
    bool isCodirectionalTo(const KvGeVector3d& v,
                           const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool isCodirectionalTo(const KvGeVector3d& v, const KvGeTol& tol,
                           KvGeCondition& status) const noexcept;
    bool isPerpendicularTo(const KvGeVector3d& v,
                           const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool isPerpendicularTo(const KvGeVector3d& v, const KvGeTol& tol,
                           KvGeCondition& status) const noexcept;

    // In [0, pi].
    double angleTo(const KvGeVector3d& v, bool useArcTangent = false) const noexcept;
    // In [0, 2pi), counted positive about the reference vector.
    double angleTo(const KvGeVector3d& v, const KvGeVector3d& reference,
                   bool useArcTangent = false) const noexcept;
    double angleOnPlane(const KvGePlanarEnt& plane) const;

    // A unit vector perpendicular to this one, chosen by the hook table.
    KvGeVector3d perpendicularVector() const;

    // Drops the component along the normal, which need not be of unit length but must not be zero.
    KvGeVector3d orthoProject(const KvGeVector3d& normal) const noexcept;
    // Returns this vector unchanged with kCondZeroArg1 when the normal has zero length.
    KvGeVector3d orthoProject(const KvGeVector3d& normal, const KvGeTol& tol,
                              KvGeCondition& status) const noexcept;
    // Projects along the direction rather than along the normal; the two must not be
    // perpendicular, as their dot product is the divisor.
    KvGeVector3d project(const KvGeVector3d& normal, const KvGeVector3d& direction) const noexcept;
    // Returns this vector unchanged on failure: kCondZeroArg1 for the normal, kCondZeroArg2 for
    // the direction, kCondPerpendicularArgs when the direction lies in the plane.
    KvGeVector3d project(const KvGeVector3d& normal, const KvGeVector3d& direction,
                         const KvGeTol& tol, KvGeCondition& status) const noexcept;
    // Reflection in the plane through the origin with this unit normal.
    KvGeVector3d& mirror(const KvGeVector3d& unitNormal) noexcept;
    // Right-handed rotation about an axis through the origin.
    KvGeVector3d& rotateBy(double angle, const KvGeVector3d& axis) noexcept;
    // Returns the rotation as a matrix and, unlike rotateBy, does not turn this vector.
    KvGeMatrix3d rotateTo(const KvGeVector3d& target, const KvGeVector3d& axis) const;

    // Linear part of the matrix only; safe when v is this vector.
    KvGeVector3d& setToProduct(const KvGeMatrix3d& m, const KvGeVector3d& v) noexcept;
    KvGeVector3d& transformBy(const KvGeMatrix3d& m) noexcept;

    // Coefficients along the plane's axes, which may be oblique but not parallel; a component off
    // the plane is lost.
    KvGeVector2d convert2d(const KvGePlanarEnt& plane) const;
    KvGeMatrix3d translationMatrix() const noexcept;

    // Only declared here, because the class is still incomplete at this point and cannot yet have
    // constexpr members of its own type.
    static const KvGeVector3d kZero;
    static const KvGeVector3d kXAxis;
    static const KvGeVector3d kYAxis;
    static const KvGeVector3d kZAxis;

    // The order x, y, z is part of the shared layout. Another data member or a virtual function
    // would break the size check at the end.
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Inline, so that every source file including this header shares one definition.
inline constexpr KvGeVector3d KvGeVector3d::kZero{0.0, 0.0, 0.0};
inline constexpr KvGeVector3d KvGeVector3d::kXAxis{1.0, 0.0, 0.0};
inline constexpr KvGeVector3d KvGeVector3d::kYAxis{0.0, 1.0, 0.0};
inline constexpr KvGeVector3d KvGeVector3d::kZAxis{0.0, 0.0, 1.0};

// A free function, since a double on the left cannot have member operators.
constexpr KvGeVector3d operator*(double s, const KvGeVector3d& v) noexcept {
    return {s * v.x, s * v.y, s * v.z};
}
KvGeVector3d operator*(const KvGeMatrix3d& m, const KvGeVector3d& v) noexcept;

// The layout is shared with callers that read these values as plain doubles.
static_assert(sizeof(KvGeVector3d) == 3 * sizeof(double));
