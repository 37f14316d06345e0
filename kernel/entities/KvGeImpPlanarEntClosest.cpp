// Closest points and intersections of planar entities. Every operation keeps
// to the envelope: a bounded entity is a parallelogram, a half-plane, a strip
// or a quadrant of its carrier plane, and its edges are the linear entities
// of setBoundaryLines.

#include <cmath>

#include "kernel/entities/KvGeImpLinearEnt3d.h"
#include "kernel/entities/KvGeImpPlanarEnt.h"
#include "kernel/entities/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/KvGeImpPointOnSurface.h"
#include "kernel/foundation/KvGeImpInterval.h"

namespace {

// The smallest normal double: a smaller denominator is taken for parallel.
constexpr double kSmallestNormal = 2.2250738585072014e-308;

// The edges of a planar entity in lines on the stack.
class Edges {
public:
    // The lines start out pointing at the storage, then setBoundaryLines works through them and
    // reports whether the entity has edges at all. The stored lines need no heap and live as long
    // as this object.
    explicit Edges(const KvGeImpPlanarEnt& plane)
        : mLines{&mStorage[0], &mStorage[1], &mStorage[2], &mStorage[3]},
          mAny(plane.setBoundaryLines(mLines)) {
        // Copied after the call above, so an edge set to null there is null among the curves too.
        for (int i = 0; i < 4; ++i) mCurves[i] = mLines[i];
    }
    // A copy would hold pointers into the storage of the object it was copied from.
    Edges(const Edges&) = delete;
    Edges& operator=(const Edges&) = delete;

    bool any() const noexcept { return mAny; }
    // Null where the edge does not exist.
    const KvGeImpLinearEnt3d* operator[](int i) const noexcept { return mLines[i]; }
    // The pointers reach into this object, so it must outlive their use.
    const KvGeImpSurface::BoundaryCurves& curves() const noexcept { return mCurves; }

private:
    KvGeImpLinearEnt3d mStorage[4];
    KvGeImpLinearEnt3d* mLines[4];
    KvGeImpSurface::BoundaryCurves mCurves = {};
    // Declared after mLines because members are initialised in this order and its initialiser
    // hands mLines to setBoundaryLines.
    bool mAny;
};

// A copy with the envelope dropped: the carrier plane.
KvGeImpPlanarEnt carrierOf(const KvGeImpPlanarEnt& plane) {
    KvGeImpPlanarEnt carrier(plane);
    // Only the copy loses its envelope; the entity passed in keeps its own.
    carrier.setUnbounded();
    return carrier;
}

}  // namespace

// ------------------------------------------------------------- surface part

KvGePoint3d KvGeImpPlanarEnt::closestBoundaryPointTo(const KvGePoint3d& point,
                                                     const KvGeTol& tol) const {
    // A named local, since the search reads the curves through pointers into it.
    const Edges edges(*this);
    return nearestBoundaryPointTo(point, edges.curves(), tol);
}

KvGePoint3d KvGeImpPlanarEnt::closestBoundaryPointToCurve(const KvGeImpCurve3d& curve,
                                                          KvGePoint3d& pointOnCurve,
                                                          const KvGeTol& tol) const {
    const Edges edges(*this);
    return nearestBoundaryPointToCurve(curve, edges.curves(), pointOnCurve, tol);
}

KvGePoint3d KvGeImpPlanarEnt::closestPointTo(const KvGePoint3d& point, const KvGeTol& tol) const {
    // The foot is the point moved back along the normal. For the plane z = 0 with normal (0, 0,
    // 1), the point (2, 3, 5) is 5 away and its foot is (2, 3, 0).
    const KvGePoint3d foot = point - normal() * signedDistanceTo(point);
    if (isInsideEnvelope(foot, tol)) return foot;
    // Passing the point instead of the foot picks the same edge point: the edges lie in the plane,
    // so the offset along the normal adds equally to every squared distance.
    return closestBoundaryPointTo(point, tol);
}

KvGePoint3d KvGeImpPlanarEnt::closestPointToCurve(const KvGeImpCurve3d& curve,
                                                  KvGePoint3d& pointOnCurve,
                                                  const KvGeTol& tol) const {
    const bool bounded = isBounded();
    // The carrier gives an end's foot even outside the envelope, so the loop below can test that
    // foot by itself.
    const KvGeImpPlanarEnt carrier = carrierOf(*this);

    if (curve.isKindOf(KvGeEntityType::kLinearEnt3d, false)) {
        const auto& line = static_cast<const KvGeImpLinearEnt3d&>(curve);
        KvGePoint3d crossing;
        // A crossing has distance 0, so nothing can be nearer and both results are the same point.
        // A local takes it because intersectWith may write its point and still return false.
        if (intersectWith(line, crossing, tol)) {
            pointOnCurve = crossing;
            return crossing;
        }
        KvGeImpInterval range(1e-12);
        line.getInterval(range);
        // With no crossing, a line without ends can only be parallel to an unbounded plane. Under
        // a bounded envelope it may merely pass outside, so that case goes on to the edges.
        if (!range.isBoundedBelow() && !range.isBoundedAbove() && !bounded) {
            // A line parallel to the plane: every point of it is as near.
            pointOnCurve = line.pointOnLine();
            return closestPointTo(pointOnCurve, tol);
        }
        // Unbounded, the carrier takes the first end whatever its distance.
        KvGePoint3d result;
        double best = 0.0;
        // When a straight line misses a bounded entity, a nearest pair lies on an edge or at an
        // end of the line. The edges give the distance that the ends must beat.
        if (bounded) {
            result = closestBoundaryPointToCurve(curve, pointOnCurve, tol);
            best = result.distanceTo(pointOnCurve);
        }
        // The line's ends, each against its foot on the carrier.
        KvGePoint3d ends[2];
        // Counts the ends that exist. A ray has one, which lands in ends[0] whether it is the
        // start or the end.
        int count = 0;
        if (range.isBoundedBelow()) ends[count++] = line.startPoint();
        if (range.isBoundedAbove()) ends[count++] = line.endPoint();
        for (int i = 0; i < count; ++i) {
            const KvGePoint3d foot = carrier.closestPointTo(ends[i], tol);
            const double distance = foot.distanceTo(ends[i]);
            // On an unbounded plane a segment from z = 4 to z = 1 over z = 0 first sets best to 4,
            // then the second end wins with 1. The strict comparison keeps the earlier result on a
            // tie, and a foot outside the envelope never counts.
            if (((i == 0 && !bounded) || best > distance) && isInsideEnvelope(foot, tol)) {
                result = foot;
                pointOnCurve = ends[i];
                best = distance;
            }
        }
        return result;
    }

    return KvGeImpSurface::closestPointToCurve(curve, pointOnCurve, tol);
}

void KvGeImpPlanarEnt::closestPointsToSurface(const KvGeImpSurface& surface,
                                              KvGeImpPointOnSurface& onOther,
                                              KvGeImpPointOnSurface& onThis,
                                              const KvGeTol& tol) const {
    KvGePoint3d otherPoint;
    // Both points are found first; each surface then works out the parameters of its own point and
    // binds them together.
    const KvGePoint3d thisPoint = closestPointToSurface(surface, otherPoint, tol);
    bindPointOnSurface(onThis, paramOf(thisPoint, tol), thisPoint);
    surface.bindPointOnSurface(onOther, surface.paramOf(otherPoint, tol), otherPoint);
}

void KvGeImpPlanarEnt::closestPointsToCurve(const KvGeImpCurve3d& curve,
                                            KvGeImpPointOnCurve3d& onCurve,
                                            KvGeImpPointOnSurface& onThis,
                                            const KvGeTol& tol) const {
    KvGePoint3d curvePoint;
    const KvGePoint3d thisPoint = closestPointToCurve(curve, curvePoint, tol);
    bindPointOnSurface(onThis, paramOf(thisPoint, tol), thisPoint);
    // The curve is set before the point, because the parameter that follows belongs to this curve.
    onCurve.setCurve(&curve);
    onCurve.presetPoint(curve.paramOf(curvePoint, kvGeGlobalTol), curvePoint);
}

void KvGeImpPlanarEnt::closestPointOnSurface(const KvGePoint3d& point,
                                             KvGeImpPointOnSurface& pointOnSurface,
                                             const KvGeTol& tol) const {
    const KvGePoint3d closest = closestPointTo(point, tol);
    bindPointOnSurface(pointOnSurface, paramOf(closest, tol), closest);
}

// ------------------------------------------------------------- intersections

bool KvGeImpPlanarEnt::intersectWith(const KvGeImpLinearEnt3d& line, KvGePoint3d& point,
                                     const KvGeTol& tol) const {
    // A line within the surface counts as parallel too, so it reports no crossing.
    if (isParallelTo(line, tol)) return false;
    // The length of n does not matter: it stands in both parts of the quotient below and cancels.
    const KvGeVector3d n = mUAxis.crossProduct(mVAxis);
    const KvGeVector3d d = line.direction();
    const KvGePoint3d p0 = line.pointOnLine();
    const double den = n.dotProduct(d);
    if (std::fabs(den) <= kSmallestNormal) return false;
    // With n = (0, 0, 2), the origin in the plane, p0 = (1, 1, 4) and d = (0, 0, -1), the quotient
    // is -8 / -2 = 4 and the point is (1, 1, 0).
    point = p0 + d * (n.dotProduct(mOrigin - p0) / den);
    // So far the point belongs to the endless line and the carrier plane. It counts only within
    // the line's own range and the envelope, but it stays written when the answer is false.
    return line.isOnParam(line.paramOf(point, tol), tol) && isInsideEnvelope(point, tol);
}

