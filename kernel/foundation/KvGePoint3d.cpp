/*
 * Transforms 3-D points and relates them to planes. Rotation, scaling and mirroring act on the
 * offset from a fixed point and add it back, and the plane functions convert between plane
 * coordinates and space or project along a direction.
 */
#include "kernel/foundation/KvGePoint3d.h"

#include <cmath>

#include "kernel/entities/surface/KvGePlanarEnt.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeVector2d.h"

double KvGePoint3d::distanceTo(const KvGePoint3d& p) const noexcept {
    return std::sqrt(squaredDistanceTo(p));
}

KvGePoint3d& KvGePoint3d::transformBy(const KvGeMatrix3d& m) noexcept {
    return setToProduct(m, *this);
}

KvGePoint3d& KvGePoint3d::rotateBy(double angle, const KvGeVector3d& axis,
                                   const KvGePoint3d& centre) noexcept {
    KvGeVector3d d = *this - centre;
    d.rotateBy(angle, axis);
    return setToSum(centre, d);
}

KvGePoint3d& KvGePoint3d::scaleBy(double factor, const KvGePoint3d& centre) noexcept {
    const KvGeVector3d d = *this - centre;
    return setToSum(centre, factor * d);
}

KvGePoint3d operator*(const KvGeMatrix3d& m, const KvGePoint3d& p) noexcept {
    KvGePoint3d r;
    return r.setToProduct(m, p);
}

// ------------------------------------------------------------------ planes

KvGePoint3d::KvGePoint3d(const KvGePlanarEnt& plane, const KvGePoint2d& p) { set(plane, p); }

// Uses the plane's u and v as they are, so p counts in units of their lengths.
KvGePoint3d& KvGePoint3d::set(const KvGePlanarEnt& plane, const KvGePoint2d& p) {
    KvGePoint3d origin;
    KvGeVector3d u;
    KvGeVector3d v;
    plane.get(origin, u, v);
    return *this = origin + u * p.x + v * p.y;
}

KvGePoint2d KvGePoint3d::convert2d(const KvGePlanarEnt& plane) const {
    KvGePoint3d origin;
    KvGeVector3d u;
    KvGeVector3d v;
    plane.get(origin, u, v);
    // The coordinates of the way from the plane's origin.
    const KvGeVector2d c = (*this - origin).convert2d(plane);
    return KvGePoint2d(c.x, c.y);
}

// Projecting along the normal gives the nearest point of the plane.
KvGePoint3d KvGePoint3d::orthoProject(const KvGePlanarEnt& plane) const {
    return project(plane, plane.normal());
}

KvGePoint3d KvGePoint3d::project(const KvGePlanarEnt& plane,
                                 const KvGeVector3d& direction) const {
    const KvGeVector3d n = plane.normal();
    // Along a direction in the plane there is no foot: the point stays.
    if (n.isPerpendicularTo(direction, kvGeGlobalTol)) return *this;
    // The length and sign of direction cancel out. For the plane z = 0, direction (0, 0, -2) and
    // point (1, 1, 4), t is 4 / -2 = -2 and the result is (1, 1, 0).
    const double t = (*this - plane.pointOnPlane()).dotProduct(n) / direction.dotProduct(n);
    return *this - direction * t;
}

KvGePoint3d& KvGePoint3d::mirror(const KvGePlanarEnt& plane) {
    const KvGePoint3d p0 = plane.pointOnPlane();
    // A vector has no position, so the offset from a point of the plane is mirrored and p0 then
    // restores the location.
    KvGeVector3d d = *this - p0;
    d.mirror(plane.normal());
    return *this = p0 + d;
}
