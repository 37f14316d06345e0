#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeMatrix3d;
class KvGePlanarEnt;
class KvGePoint2d;

// 3-D point: three doubles and nothing else, copied bitwise.
class KvGePoint3d : public KvGeHeapObject<KvGePoint3d> {
public:
    constexpr KvGePoint3d() noexcept = default;
    constexpr KvGePoint3d(double xx, double yy, double zz) noexcept : x(xx), y(yy), z(zz) {}
    // origin + px·u + py·v with the plane's stored origin and axes.
    KvGePoint3d(const KvGePlanarEnt& plane, const KvGePoint2d& p);

    constexpr KvGePoint3d& set(double xx, double yy, double zz) noexcept {
        x = xx;
        y = yy;
        z = zz;
        return *this;
    }
    KvGePoint3d& set(const KvGePlanarEnt& plane, const KvGePoint2d& p);

    // No range check: 0 is x, 1 is y, anything else z.
    constexpr double& operator[](unsigned i) noexcept { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr double operator[](unsigned i) const noexcept {
        return i == 0 ? x : (i == 1 ? y : z);
    }

    constexpr KvGePoint3d operator+(const KvGeVector3d& v) const noexcept {
        return {x + v.x, y + v.y, z + v.z};
    }
    constexpr KvGePoint3d operator-(const KvGeVector3d& v) const noexcept {
        return {x - v.x, y - v.y, z - v.z};
    }
    // The vector from p to this point.
    constexpr KvGeVector3d operator-(const KvGePoint3d& p) const noexcept {
        return {x - p.x, y - p.y, z - p.z};
    }
    constexpr KvGePoint3d& operator+=(const KvGeVector3d& v) noexcept {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr KvGePoint3d& setToSum(const KvGePoint3d& p, const KvGeVector3d& v) noexcept {
        x = p.x + v.x;
        y = p.y + v.y;
        z = p.z + v.z;
        return *this;
    }
    constexpr KvGePoint3d operator*(double s) const noexcept { return {x * s, y * s, z * s}; }
    constexpr KvGePoint3d& operator*=(double s) noexcept {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr KvGePoint3d operator/(double s) const noexcept { return {x / s, y / s, z / s}; }
    constexpr KvGePoint3d& operator/=(double s) noexcept {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    constexpr KvGeVector3d toVector() const noexcept { return {x, y, z}; }
    double distanceTo(const KvGePoint3d& p) const noexcept;
    constexpr double squaredDistanceTo(const KvGePoint3d& p) const noexcept {
        const double dx = x - p.x;
        const double dy = y - p.y;
        const double dz = z - p.z;
        return dx * dx + dy * dy + dz * dz;
    }
    constexpr bool isEqualTo(const KvGePoint3d& p,
                             const KvGeTol& tol = kvGeGlobalTol) const noexcept {
        return squaredDistanceTo(p) <= tol.pointTolerance() * tol.pointTolerance();
    }
    constexpr bool operator==(const KvGePoint3d& p) const noexcept { return isEqualTo(p); }
    constexpr bool operator!=(const KvGePoint3d& p) const noexcept { return !isEqualTo(p); }

    // Homogeneous transform; safe when p is this point. Inline, with the
    // matrix (KvGeMatrix3d.h): loops over many points call it.
    inline KvGePoint3d& setToProduct(const KvGeMatrix3d& m, const KvGePoint3d& p) noexcept;
    KvGePoint3d& transformBy(const KvGeMatrix3d& m) noexcept;

    KvGePoint2d convert2d(const KvGePlanarEnt& plane) const;
    KvGePoint3d orthoProject(const KvGePlanarEnt& plane) const;
    KvGePoint3d project(const KvGePlanarEnt& plane, const KvGeVector3d& direction) const;
    KvGePoint3d& mirror(const KvGePlanarEnt& plane);
    KvGePoint3d& rotateBy(double angle, const KvGeVector3d& axis,
                          const KvGePoint3d& centre) noexcept;
    KvGePoint3d& scaleBy(double factor, const KvGePoint3d& centre) noexcept;

    static const KvGePoint3d kOrigin;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline constexpr KvGePoint3d KvGePoint3d::kOrigin{0.0, 0.0, 0.0};

KvGePoint3d operator*(const KvGeMatrix3d& m, const KvGePoint3d& p) noexcept;

// The layout is shared with callers that read these values as plain doubles.
static_assert(sizeof(KvGePoint3d) == 3 * sizeof(double));

// The matrix, for the inline point transform, wherever points are used.
#include "kernel/foundation/KvGeMatrix3d.h"
