/*
 * Builds planes and redefines them in place, and lets the fitting routines deliver their result as
 * a plane. Each constructor allocates a planar implementation and passes it to adopt, which links
 * it to the handle; the set overloads then rewrite that same implementation and do nothing when it
 * is null. Plane intersections go through the base class's intersectInto, and the fits reach the
 * plane only through its public set.
 */
#include "kernel/entities/surface/KvGePlane.h"

#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/foundation/KvGeFit.h"
#include "kernel/foundation/KvGePoint3dArray.h"

// The pointer is stored even when null, which is the state the other methods test for. Attaching
// tells the implementation which handle it belongs to and that its public type is a plane, so it
// must follow every successful allocation.
void KvGePlane::adopt(KvGeImpPlanarEnt* imp) noexcept {
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kPlane);
}

KvGePlane::KvGePlane() noexcept {
    // When the allocation yields null, the new expression skips the constructor and passes null
    // on, so a failed allocation leaves an empty handle and no exception leaves this noexcept
    // constructor.
    adopt(new (KvGeImpPlanarEnt::allocTag(), this) KvGeImpPlanarEnt());
}

KvGePlane::KvGePlane(double a, double b, double c, double d) noexcept {
    adopt(new (KvGeImpPlanarEnt::allocTag(), this) KvGeImpPlanarEnt(a, b, c, d));
}

KvGePlane::KvGePlane(const KvGePoint3d& point, const KvGeVector3d& normal) noexcept {
    adopt(new (KvGeImpPlanarEnt::allocTag(), this) KvGeImpPlanarEnt(point, normal));
}

KvGePlane::KvGePlane(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
                     const KvGeVector3d& vAxis) noexcept {
    adopt(new (KvGeImpPlanarEnt::allocTag(), this) KvGeImpPlanarEnt(origin, uAxis, vAxis, false));
}

KvGePlane::KvGePlane(const KvGePoint3d& pntU, const KvGePoint3d& origin,
                     const KvGePoint3d& pntV) noexcept {
    adopt(new (KvGeImpPlanarEnt::allocTag(), this) KvGeImpPlanarEnt(pntU, origin, pntV, false));
}

// Like the other set overloads, this keeps the implementation object and replaces its geometry,
// then returns the handle for chaining even if there was nothing to change.
KvGePlane& KvGePlane::set(double a, double b, double c, double d) {
    if (KvGeImpPlanarEnt* imp = planarImp()) imp->set(a, b, c, d);
    return *this;
}

KvGePlane& KvGePlane::set(const KvGePoint3d& point, const KvGeVector3d& normal) {
    if (KvGeImpPlanarEnt* imp = planarImp()) imp->set(point, normal);
    return *this;
}

KvGePlane& KvGePlane::set(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
                          const KvGeVector3d& vAxis) {
    if (KvGeImpPlanarEnt* imp = planarImp()) imp->set(origin, uAxis, vAxis, false);
    return *this;
}

KvGePlane& KvGePlane::set(const KvGePoint3d& pntU, const KvGePoint3d& origin,
                          const KvGePoint3d& pntV) {
    if (KvGeImpPlanarEnt* imp = planarImp()) imp->set(pntU, origin, pntV, false);
    return *this;
}

double KvGePlane::signedDistanceTo(const KvGePoint3d& p) const {
    const KvGeImpPlanarEnt* imp = planarImp();
    return imp ? imp->signedDistanceTo(p) : 0.0;
}

// The two overloads differ only in the handle type they accept. Both handles convert to the linear
// base that intersectInto takes, and its result tells whether the line or segment was written.
bool KvGePlane::intersectWith(const KvGePlanarEnt& other, KvGeLine3d& line,
                              const KvGeTol& tol) const {
    return intersectInto(other, line, tol);
}

bool KvGePlane::intersectWith(const KvGePlanarEnt& other, KvGeLineSeg3d& segment,
                              const KvGeTol& tol) const {
    return intersectInto(other, segment, tol);
}

// ------------------------------------------------------- fits into planes

namespace {

// The fit leaves its outputs alone when it finds no axes; a zero normal
// then tells the plane to stay as it is.
template <class Fit>
bool fitInto(KvGePlane& plane, Fit fit) noexcept {
    KvGePoint3d point;
    KvGeVector3d normal;
    const bool flat = fit(point, normal);
    // The plane is updated on the strength of the normal, not of the returned flag. A fit that
    // reports false but did find a normal therefore still moves the plane.
    if (!normal.isZeroLength()) plane.set(point, normal);
    return flat;
}

}  // namespace

bool KvGeFit::fitPlane(const KvGePoint3dArray& points, KvGePlane& plane, double tol) noexcept {
    // The inner call passes a point and a normal, so it resolves to the overload that computes the
    // fit and does not recurse into this one. The weighted version works the same way.
    return fitInto(plane, [&](KvGePoint3d& point, KvGeVector3d& normal) {
        return fitPlane(points, point, normal, tol);
    });
}

bool KvGeFit::fitPlaneWeighted(const KvGePoint3dArray& points, const KvGeDoubleArray& weights,
                               KvGePlane& plane, double tol) noexcept {
    return fitInto(plane, [&](KvGePoint3d& point, KvGeVector3d& normal) {
        return fitPlaneWeighted(points, weights, point, normal, tol);
    });
}

bool KvGePoint3dArray::fitPlane(KvGePlane& plane, double tol) const noexcept {
    return KvGeFit::fitPlane(*this, plane, tol);
}
