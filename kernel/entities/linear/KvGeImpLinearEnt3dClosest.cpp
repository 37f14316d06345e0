// Closest points, crossings, overlaps and projected intersections of linear
// entities. Every answer is checked against both intervals; where the answer
// of the carriers falls outside, the ends decide.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/foundation/KvGeLibVersion.h"
#include "kernel/foundation/KvGeTol.h"

namespace {

// The other curve as a linear entity, or null.
const KvGeImpLinearEnt3d* asLinear(const KvGeImpCurve3d& curve) {
    return curve.isKindOf(KvGeEntityType::kLinearEnt3d, false)
               ? static_cast<const KvGeImpLinearEnt3d*>(&curve)
               : nullptr;
}

}  // namespace

// ------------------------------------------------------------ to a point

double KvGeImpLinearEnt3d::closestParamTo(const KvGePoint3d& p,
                                          KvGePoint3d& closest) const noexcept {
    const double dd = mDirection.dotProduct(mDirection);
    if (std::fabs(dd) <= DBL_MIN) {
        closest = mOrigin;
        return 0.0;
    }
    double t = (p - mOrigin).dotProduct(mDirection) / dd;
    if (mInterval.isBoundedBelow()) t = std::max(mInterval.lowerBound(), t);
    if (mInterval.isBoundedAbove()) t = std::min(mInterval.upperBound(), t);
    closest = evalPoint(t);
    return t;
}

KvGePoint3d KvGeImpLinearEnt3d::closestPointTo(const KvGePoint3d& point, const KvGeTol&) const {
    KvGePoint3d closest;
    closestParamTo(point, closest);
    return closest;
}

void KvGeImpLinearEnt3d::closestPointOnCurve(const KvGePoint3d& point,
                                             KvGeImpPointOnCurve3d& pointOnCurve,
                                             const KvGeTol&) const {
    KvGePoint3d closest;
    const double t = closestParamTo(point, closest);
    pointOnCurve.setCurve(this);
    presetPointOnCurve(pointOnCurve, t, closest);
}

bool KvGeImpLinearEnt3d::footOfPerpendicular(const KvGePoint3d& point,
                                             KvGeImpPointOnCurve3d& pointOnCurve,
                                             const KvGeTol& tol) const {
    KvGePoint3d closest;
    const double t = closestParamTo(point, closest);
    // Clamped to an end, the closest point is a foot only when the point
    // lies on the perpendicular there.
    const KvGeVector3d v = point - closest;
    if (!v.isZeroLength(tol) && !v.isPerpendicularTo(mDirection, tol)) return false;
    presetPointOnCurve(pointOnCurve, t, closest);
    return true;
}

void KvGeImpLinearEnt3d::projClosestPointOnCurve(const KvGePoint3d& point,
                                                 const KvGeVector3d& direction,
                                                 KvGeImpPointOnCurve3d& pointOnCurve,
                                                 const KvGeTol& tol) const {
    // Seen along no direction at all the distance is the plain one.
    if (direction.isZeroLength(kvGeGlobalTol)) {
        closestPointOnCurve(point, pointOnCurve, tol);
        return;
    }
    const KvGeImpLinearEnt3d sight(point, direction, false, false);
    KvGeImpPointOnCurve3d onSight;
    closestPointsToCurve(sight, pointOnCurve, onSight, tol);
}

// ------------------------------------------------------------ to a curve

KvGePoint3d KvGeImpLinearEnt3d::closestPointToCurve(const KvGeImpCurve3d& curve,
                                                    KvGePoint3d& pointOnOther,
                                                    const KvGeTol& tol) const {
    KvGePoint3d onThis;
    if (const KvGeImpLinearEnt3d* line = asLinear(curve)) {
        closestPointsToLinear(onThis, *line, pointOnOther, tol);
        return onThis;
    }
    pointOnOther = curve.closestPointToCurve(*this, onThis, tol);
    return onThis;
}

void KvGeImpLinearEnt3d::closestPointsToCurve(const KvGeImpCurve3d& curve,
                                              KvGeImpPointOnCurve3d& onThis,
                                              KvGeImpPointOnCurve3d& onOther,
                                              const KvGeTol& tol) const {
    onThis.setCurve(this);
    onOther.setCurve(&curve);
    if (const KvGeImpLinearEnt3d* line = asLinear(curve)) {
        KvGePoint3d x, y;
        closestPointsToLinear(x, *line, y, tol);
        presetPointOnCurve(onThis, paramOf(x, tol), x);
        line->presetPointOnCurve(onOther, line->paramOf(y, tol), y);
        return;
    }
    curve.closestPointsToCurve(*this, onOther, onThis, tol);
}

KvGePoint3d KvGeImpLinearEnt3d::closestPointsToLinear(KvGePoint3d& pointOnThis,
                                                      const KvGeImpLinearEnt3d& other,
                                                      KvGePoint3d& pointOnOther,
                                                      const KvGeTol& tol) const {
    const bool solved = KvGeLibVersion::current() >= KvGeLibVersion::kVersion3_5
                            ? closestPointsBySolve(pointOnThis, other, pointOnOther)
                            : closestPointsByPlanes(pointOnThis, other, pointOnOther);
    if (solved) return pointOnThis;
    // Parallel, or the common perpendicular falls outside: an end decides.
    double onThis = 0.0;
    double onOther = 0.0;
    if (closestEndPoints(other, pointOnThis, pointOnOther, onThis, onOther, tol))
        return pointOnThis;
    // Two parallel carriers: every point is as near as any other.
    pointOnThis = mOrigin;
    pointOnOther = other.closestPointTo(mOrigin, kvGeGlobalTol);
    return pointOnThis;
}

bool KvGeImpLinearEnt3d::closestPointsByPlanes(KvGePoint3d& pointOnThis,
                                               const KvGeImpLinearEnt3d& other,
                                               KvGePoint3d& pointOnOther) const {
    const KvGeVector3d& p = mDirection;
    const KvGeVector3d& r = other.mDirection;
    const KvGeVector3d n = p.crossProduct(r);
    if (n.isZeroLength(kvGeGlobalTol) || p.isParallelTo(r, kvGeGlobalTol)) return false;
    const KvGeImpLinearEnt3d thisCarrier(mOrigin, p, false, false);
    const KvGeImpLinearEnt3d otherCarrier(other.mOrigin, r, false, false);
    // Each plane holds one carrier and the common perpendicular; it cuts the
    // other carrier at the perpendicular's foot.
    const KvGeVector3d s = r.crossProduct(n);
    if (s.isZeroLength(kvGeGlobalTol)) return false;
    const KvGeImpPlanarEnt throughOther(other.mOrigin, s);
    if (!throughOther.intersectWith(thisCarrier, pointOnThis, kvGeGlobalTol)) return false;
    const KvGeVector3d t = p.crossProduct(n);
    if (t.isZeroLength(kvGeGlobalTol)) return false;
    const KvGeImpPlanarEnt throughThis(mOrigin, t);
    if (!throughThis.intersectWith(otherCarrier, pointOnOther, kvGeGlobalTol)) return false;
    return isWithinInterval(pointOnThis, kvGeGlobalTol) &&
           other.isWithinInterval(pointOnOther, kvGeGlobalTol);
}

bool KvGeImpLinearEnt3d::closestPointsBySolve(KvGePoint3d& pointOnThis,
                                              const KvGeImpLinearEnt3d& other,
                                              KvGePoint3d& pointOnOther) const {
    const KvGeVector3d& p = mDirection;
    const KvGeVector3d& r = other.mDirection;
    const KvGeVector3d w = other.mOrigin - mOrigin;
    const double a = w.dotProduct(p);
    const double b = w.dotProduct(r);
    const double c = r.dotProduct(r);
    const double e = p.dotProduct(p);
    const double f = p.dotProduct(r);
    // The determinant of the normal equations, against which a numerator
    // 1e16 times larger means parallel carriers.
    const double h = f * f - e * c;
    const double limit = std::fabs(h) * 1e16;
    const double u = f * b - c * a;
    if (!(limit > std::fabs(u))) return false;
    const double v = e * b - f * a;
    if (!(limit > std::fabs(v))) return false;
    pointOnThis = mOrigin + (u / h) * p;
    pointOnOther = other.mOrigin + (v / h) * r;
    return isWithinInterval(pointOnThis, kvGeGlobalTol) &&
           other.isWithinInterval(pointOnOther, kvGeGlobalTol);
}

// ------------------------------------------------------------ crossings

bool KvGeImpLinearEnt3d::crossingPoint(const KvGeImpLinearEnt3d& other, KvGePoint3d& point,
                                       const KvGeTol& tol) const {
    const KvGeVector3d& p = mDirection;
    const KvGeVector3d& r = other.mDirection;
    // Solved in the two coordinates across the largest component of p x r,
    // where the carriers are farthest from parallel.
    const unsigned k = p.crossProduct(r).largestComponentIndex();
    const unsigned e = (k + 1) % 3;
    const unsigned g = (e + 1) % 3;
    const double denominator = p[g] * r[e] - r[g] * p[e];
    if (denominator == 0.0) return false;
    const double s =
        ((mOrigin[e] - other.mOrigin[e]) * p[g] - (mOrigin[g] - other.mOrigin[g]) * p[e]) /
        denominator;
    const KvGePoint3d z = other.mOrigin + s * r;
    if (!other.isWithinInterval(z, tol)) return false;
    // In the plane z = 0 the point lies on both carriers by construction;
    // elsewhere it may not, when the carriers are skew.
    const bool flat = mOrigin.z == 0.0 && other.mOrigin.z == 0.0 && p.z == 0.0 && r.z == 0.0;
    if (flat ? !isWithinInterval(z, tol) : !isOn(z, tol)) return false;
    point = z;
    return true;
}

bool KvGeImpLinearEnt3d::intersectWith(const KvGeImpLinearEnt3d& other, KvGePoint3d& point,
                                       const KvGeTol& tol) const {
    if (!isParallelTo(other, tol)) return crossingPoint(other, point, tol);
    // Colinear entities meet in a point only where they touch at an end.
    KvGeIntersectionRecord record;
    if (!coincidentOverlaps(other, record, tol) || record.numPoints() == 0) return false;
    point = record.point(0);
    return true;
}

bool KvGeImpLinearEnt3d::intersectWith(const KvGeImpCurve3d& curve, const KvGeVector3d& planeNormal,
                                       KvGeIntersectionRecord& record, const KvGeTol& tol) const {
    record.clear();
    if (const KvGeImpLinearEnt3d* line = asLinear(curve)) {
        if (isParallelTo(*line, tol)) return coincidentOverlaps(*line, record, tol);
        KvGePoint3d z;
        if (!crossingPoint(*line, z, tol)) return false;
        // The codes tell from which side, seen along the normal, the other
        // entity crosses this one.
        const bool fromRight =
            mDirection.crossProduct(line->mDirection).dotProduct(planeNormal) > 0.0;
        const int onThis = fromRight ? KvGeIntersectionCode::kCrossingFromRight
                                     : KvGeIntersectionCode::kCrossingFromLeft;
        const int onLine = fromRight ? KvGeIntersectionCode::kCrossingFromLeft
                                     : KvGeIntersectionCode::kCrossingFromRight;
        record.addPoint(z, paramOf(z, tol), line->paramOf(z, tol), onThis, onLine,
                        tol.pointTolerance());
        return true;
    }
    // A delegated call comes back here with the roles already exchanged.
    if (record.isSwapped()) return KvGeImpCurve3d::intersectWith(curve, planeNormal, record, tol);
    record.toggleSwapped();
    const bool found = curve.intersectWith(*this, planeNormal, record, tol);
    record.toggleSwapped();
    return found;
}

bool KvGeImpLinearEnt3d::intersectRanges(const KvGeImpInterval&, const KvGeImpInterval&,
                                         const KvGeVector3d&, KvGeIntersectionRecord& record,
                                         const KvGeTol&) const {
    record.clear();
    return false;
}

bool KvGeImpLinearEnt3d::selfIntersections(KvGeIntersectionRecord& record, const KvGeVector3d&,
                                           double, const KvGeTol&) const {
    record.clear();
    return false;
}

// ------------------------------------------------------------- overlaps

bool KvGeImpLinearEnt3d::overlap(const KvGeImpLinearEnt3d& other, KvGeImpLinearEnt3d*& result,
                                 const KvGeTol& tol) const {
    result = nullptr;
    KvGeIntersectionRecord record;
    coincidentOverlaps(other, record, tol);
    if (record.numOverlaps() == 0) return false;
    KvGeImpInterval onThis(1e-12);
    KvGeImpInterval onOther(1e-12);
    KvGePoint3d first, last;
    bool sameDirection = true;
    record.overlap(0, onThis, onOther, first, last, sameDirection);
    auto* common = static_cast<KvGeImpLinearEnt3d*>(copyNear(this));
    if (!common) return false;
    common->setInterval(onThis, true);
    result = common;
    return true;
}

// --------------------------------------------------- along a direction

bool KvGeImpLinearEnt3d::projIntersectWith(const KvGeImpLinearEnt3d& other,
                                           const KvGeVector3d& direction, KvGePoint3d& pointOnThis,
                                           KvGePoint3d& pointOnOther, const KvGeTol& tol) const {
    const KvGeVector3d& p = mDirection;
    const KvGeVector3d& r = other.mDirection;
    KvGePoint3d z;
    // Seen along its own direction an entity is a point: the other must
    // meet its carrier.
    if (p.isParallelTo(direction, kvGeGlobalTol)) {
        const KvGeImpLinearEnt3d carrier(mOrigin, p, false, false);
        if (!carrier.intersectWith(other, z, tol)) return false;
        pointOnThis = mOrigin;
        pointOnOther = z;
        return true;
    }
    if (r.isParallelTo(direction, kvGeGlobalTol)) {
        const KvGeImpLinearEnt3d carrier(other.mOrigin, r, false, false);
        if (!intersectWith(carrier, z, tol)) return false;
        pointOnThis = z;
        pointOnOther = other.mOrigin;
        return true;
    }

    // The sheet swept by the other entity along the direction.
    const KvGeVector3d m = r.crossProduct(direction);
    const KvGeImpPlanarEnt sheet(other.mOrigin, m);
    if (sheet.intersectWith(*this, z, tol)) {
        const KvGeImpLinearEnt3d sight(z, direction, false, false);
        KvGePoint3d w;
        if (!sight.intersectWith(other, w, tol)) return false;
        pointOnThis = z;
        pointOnOther = w;
        return true;
    }
    if (!isOn(sheet, tol)) return false;

    // Both are seen on one line: they meet there only where two ends touch,
    // the start of one at the end of the other when they run the same way,
    // like ends when they run opposite ways. Each pair of bounded ends is
    // tried, in that order.
    const bool sameSense = m.dotProduct(p.crossProduct(direction)) > 0.0;
    const bool thisSides[2] = {mInterval.isBoundedBelow(), mInterval.isBoundedAbove()};
    const bool otherSides[2] = {other.mInterval.isBoundedBelow(), other.mInterval.isBoundedAbove()};
    for (int thisSide = 0; thisSide < 2; ++thisSide) {
        const int otherSide = sameSense ? 1 - thisSide : thisSide;
        if (!thisSides[thisSide] || !otherSides[otherSide]) continue;
        const KvGePoint3d a = thisSide == 0 ? startPoint() : endPoint();
        const KvGePoint3d b = otherSide == 0 ? other.startPoint() : other.endPoint();
        const KvGeImpLinearEnt3d sight(a, direction, false, false);
        if (!sight.isOn(b, tol)) continue;
        pointOnThis = a;
        pointOnOther = b;
        return true;
    }
    return false;
}
