/*
 * Gives callers a parallelogram in space and forwards the work to a KvGeImpPlanarEnt. Each
 * constructor defined here allocates that implementation in bounded mode and hands it to adopt,
 * which stores it and attaches the handle to it. The setters reach it again through planarImp, and
 * both intersections go through intersectInto.
 */
#include "kernel/entities/surface/KvGeBoundedPlane.h"

#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/surface/KvGePlane.h"

void KvGeBoundedPlane::adopt(KvGeImpPlanarEnt* imp) noexcept {
    // The pointer is stored even when the allocation gave null; attach is then skipped and the
    // handle has no implementation.
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kBoundedPlane);
}

KvGeBoundedPlane::KvGeBoundedPlane() noexcept {
    adopt(new (KvGeImpPlanarEnt::allocTag(), this) KvGeImpPlanarEnt(true));
}

KvGeBoundedPlane::KvGeBoundedPlane(const KvGePoint3d& p1, const KvGePoint3d& origin,
                                   const KvGePoint3d& p2) noexcept {
    adopt(new (KvGeImpPlanarEnt::allocTag(), this) KvGeImpPlanarEnt(p1, origin, p2, true));
}

KvGeBoundedPlane::KvGeBoundedPlane(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
                                   const KvGeVector3d& vAxis) noexcept {
    adopt(new (KvGeImpPlanarEnt::allocTag(), this) KvGeImpPlanarEnt(origin, uAxis, vAxis, true));
}

KvGeBoundedPlane& KvGeBoundedPlane::set(const KvGePoint3d& p1, const KvGePoint3d& origin,
                                        const KvGePoint3d& p2) {
    // Passing true resets the envelope to [0, 1] in both parameters, whatever it was before.
    // Without an implementation the call changes nothing.
    if (KvGeImpPlanarEnt* imp = planarImp()) imp->set(p1, origin, p2, true);
    return *this;
}

KvGeBoundedPlane& KvGeBoundedPlane::set(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
                                        const KvGeVector3d& vAxis) {
    if (KvGeImpPlanarEnt* imp = planarImp()) imp->set(origin, uAxis, vAxis, true);
    return *this;
}

bool KvGeBoundedPlane::intersectWith(const KvGePlane& plane, KvGeLine3d& line,
                                     const KvGeTol& tol) const {
    return intersectInto(plane, line, tol);
}

bool KvGeBoundedPlane::intersectWith(const KvGeBoundedPlane& other, KvGeLineSeg3d& segment,
                                     const KvGeTol& tol) const {
    return intersectInto(other, segment, tol);
}
