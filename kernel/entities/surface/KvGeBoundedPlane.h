#pragma once

#include "kernel/entities/surface/KvGePlanarEnt.h"

class KvGeLine3d;
class KvGeLineSeg3d;
class KvGePlane;

// Public bounded plane, type 9: the parallelogram origin + s·uAxis + t·vAxis
// for s and t in [0, 1]. The axes are kept as given, not normalised.
class KvGeBoundedPlane : public KvGePlanarEnt {
public:
    // The unit square of the XY plane.
    KvGeBoundedPlane() noexcept;
    // uAxis = p1 − origin, vAxis = p2 − origin.
    KvGeBoundedPlane(const KvGePoint3d& p1, const KvGePoint3d& origin,
                     const KvGePoint3d& p2) noexcept;
    KvGeBoundedPlane(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
                     const KvGeVector3d& vAxis) noexcept;
    KvGeBoundedPlane(const KvGeBoundedPlane& src) noexcept = default;
    KvGeBoundedPlane& operator=(const KvGeBoundedPlane& src) noexcept = default;
    ~KvGeBoundedPlane() override = default;

    KvGeBoundedPlane& set(const KvGePoint3d& p1, const KvGePoint3d& origin,
                          const KvGePoint3d& p2);
    KvGeBoundedPlane& set(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
                          const KvGeVector3d& vAxis);

    using KvGePlanarEnt::intersectWith;
    // Where this parallelogram meets the plane: a segment, written into a
    // line handle.
    bool intersectWith(const KvGePlane& plane, KvGeLine3d& line,
                       const KvGeTol& tol = kvGeGlobalTol) const;
    // The segment the two parallelograms share.
    bool intersectWith(const KvGeBoundedPlane& other, KvGeLineSeg3d& segment,
                       const KvGeTol& tol = kvGeGlobalTol) const;

private:
    void adopt(KvGeImpPlanarEnt* imp) noexcept;
};
