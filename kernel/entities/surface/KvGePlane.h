#pragma once

#include "kernel/entities/surface/KvGePlanarEnt.h"

class KvGeLine3d;
class KvGeLineSeg3d;

// Public unbounded plane, type 25. Each constructor makes its own planar
// implementation next to the handle; copies and assignments hold a clone.
class KvGePlane : public KvGePlanarEnt {
public:
    // The XY plane through the origin.
    KvGePlane() noexcept;
    // a·x + b·y + c·z + d = 0.
    KvGePlane(double a, double b, double c, double d) noexcept;
    KvGePlane(const KvGePoint3d& point, const KvGeVector3d& normal) noexcept;
    KvGePlane(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
              const KvGeVector3d& vAxis) noexcept;
    KvGePlane(const KvGePoint3d& pntU, const KvGePoint3d& origin,
              const KvGePoint3d& pntV) noexcept;
    KvGePlane(const KvGePlane& src) noexcept = default;
    KvGePlane& operator=(const KvGePlane& src) noexcept = default;
    ~KvGePlane() override = default;

    KvGePlane& set(double a, double b, double c, double d);
    KvGePlane& set(const KvGePoint3d& point, const KvGeVector3d& normal);
    KvGePlane& set(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
                   const KvGeVector3d& vAxis);
    KvGePlane& set(const KvGePoint3d& pntU, const KvGePoint3d& origin, const KvGePoint3d& pntV);

    // Positive on the side the normal points to.
    double signedDistanceTo(const KvGePoint3d& p) const;

    using KvGePlanarEnt::intersectWith;
    // Where this plane meets the other entity, written into the given handle:
    // a line, or the ray or segment that the other's envelope leaves.
    bool intersectWith(const KvGePlanarEnt& other, KvGeLine3d& line,
                       const KvGeTol& tol = kvGeGlobalTol) const;
    bool intersectWith(const KvGePlanarEnt& other, KvGeLineSeg3d& segment,
                       const KvGeTol& tol = kvGeGlobalTol) const;

    // Built at load; they end their links at unload.
    static const KvGePlane kXYPlane;
    static const KvGePlane kYZPlane;
    static const KvGePlane kZXPlane;

private:
    // Takes over a new implementation (null when its allocation failed).
    void adopt(KvGeImpPlanarEnt* imp) noexcept;
};
