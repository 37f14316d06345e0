#include <algorithm>
#include <cmath>
#include <numbers>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/intersect/KvGeIntersectionConfiguration.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Below this the arc's plane counts as parallel to the cutting plane.
constexpr double kParallelExtent = 1e-15;
// Above this closeness of the ellipse to the plane, its nearest point is
// tested for a touch before any crossing is sought.
constexpr double kNearTouch = 0.99;

// Up to two points, appended in order.
struct PointPair {
    KvGePoint3d points[2];
    int count = 0;
    void add(const KvGePoint3d& p) {
        if (count < 2) points[count++] = p;
    }
};

// Exactly in the plane z = 0, where the 2-D handles keep everything.
bool isFlat(const KvGePoint3d& p) noexcept { return p.z == 0.0; }
bool isFlat(const KvGeVector3d& v) noexcept { return v.z == 0.0; }

void writeOut(const PointPair& found, int& count, KvGePoint3d& p1, KvGePoint3d& p2) {
    count = found.count;
    if (found.count > 0) p1 = found.points[0];
    if (found.count > 1) p2 = found.points[1];
}

}  // namespace

// ------------------------------------------------------------ plane

bool KvGeImpEllipArc3d::intersectPlane(const KvGeImpPlanarEnt& plane, int& count, KvGePoint3d& p1,
                                       KvGePoint3d& p2, bool& contact, const KvGeTol& tol) const {
    const KvGeVector3d N = plane.normal();
    const KvGePoint3d& O = plane.pointOnPlane();
    const KvGeVector3d A = mMajorRadius * mMajorAxis;
    const KvGeVector3d B = mMinorRadius * mMinorAxis;
    const double dA = N.dotProduct(A);
    const double dB = N.dotProduct(B);
    const double g = N.dotProduct(mCenter - O);
    const double rho = std::sqrt(dA * dA + dB * dB);
    if (rho < kParallelExtent) return false;

    // The arc's points on the plane satisfy l cos + h sin = -u, u >= 0.
    const double t = g < 0.0 ? -rho : rho;
    const double u = g / t;
    const double l = dA / t;
    const double h = dB / t;
    const auto liesOnPlane = [&](const KvGePoint3d& x) {
        return x.isEqualTo(x + N.dotProduct(O - x) * N, tol);
    };

    // Close to the plane the ellipse may only touch it, at its point nearest
    // the plane, where the two crossings have merged.
    bool touching = false;
    KvGePoint3d candidates[2];
    if (u > kNearTouch) {
        const KvGePoint3d nearest = mCenter - l * A - h * B;
        touching = liesOnPlane(nearest);
        candidates[0] = candidates[1] = nearest;
    }
    if (!touching) {
        const double v = u <= 1.0 ? std::sqrt(1.0 - u * u) : 0.0;
        const double w = std::fmin(u, 1.0);
        candidates[0] = mCenter + (-l * w + v * h) * A + (-h * w - v * l) * B;
        candidates[1] = mCenter + (-l * w - v * h) * A + (-h * w + v * l) * B;
    }

    PointPair found;
    for (const KvGePoint3d& x : candidates) {
        if (!isWithinInterval(x, tol)) continue;
        if (u <= 1.0 ? !plane.isInsideEnvelope(x, tol) : !plane.isOn(x, tol)) continue;
        found.add(x);
    }
    contact = found.count > 0 && candidates[0].isEqualTo(candidates[1], tol);
    if (contact) found.count = 1;
    writeOut(found, count, p1, p2);
    if (!touching || count > 0) return count > 0;

    // The ellipse touches the plane off the arc; an end of the arc may still
    // lie on it.
    for (const KvGePoint3d& end : {startPoint(), endPoint()}) {
        if (end.isEqualTo(plane.closestPointTo(end, kvGeGlobalTol), tol)) {
            p1 = end;
            count = 1;
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------- line

bool KvGeImpEllipArc3d::intersectLine(const KvGeImpLinearEnt3d& line, int& count, KvGePoint3d& p1,
                                      KvGePoint3d& p2, bool& contact, const KvGeTol& tol) const {
    const KvGePoint3d& Q0 = line.pointOnLine();
    const KvGeVector3d D = line.direction();
    const bool flat = isFlat(Q0) && isFlat(D) && isFlat(mCenter) && isFlat(mMajorAxis) &&
                      isFlat(mMinorAxis);

    // A plane that holds the line and cuts the arc's plane along it.
    KvGeVector3d cutNormal;
    if (flat) {
        cutNormal = KvGeVector3d(-D.y, D.x, 0.0);
    } else if (normal().isParallelTo(D, tol)) {
        // Along the axis the line pierces the arc's plane in one point; the
        // plane through it and the centre holds what can be met. The axis
        // itself meets nothing.
        if (KvGeImpLinearEnt3d(Q0, D, false, false).isOn(mCenter, tol)) return false;
        cutNormal = D.crossProduct(Q0 - mCenter);
    } else {
        cutNormal = D.crossProduct(normal());
    }
    if (cutNormal.isZeroLength(kvGeGlobalTol)) return false;
    const KvGeImpPlanarEnt cut(Q0, cutNormal);

    PointPair candidates;
    bool touching = false;
    intersectPlane(cut, candidates.count, candidates.points[0], candidates.points[1], touching,
                   tol);
    // A loose tolerance may have merged two crossings into one touch: the
    // strict one tells them apart again.
    if (touching && tol.pointTolerance() > kvGeGlobalTol.pointTolerance()) {
        PointPair strict;
        touching = false;
        intersectPlane(cut, strict.count, strict.points[0], strict.points[1], touching,
                       kvGeGlobalTol);
        if (strict.count > candidates.count) candidates = strict;
    }
    contact = touching;

    PointPair found;
    for (int i = 0; i < candidates.count; ++i) {
        const KvGePoint3d& x = candidates.points[i];
        if (flat ? callIsWithinInterval(line, x, tol) : line.isOn(x, tol)) found.add(x);
    }
    writeOut(found, count, p1, p2);
    return count > 0;
}

// ----------------------------------------------------------- circle

bool KvGeImpEllipArc3d::intersectCircle(const KvGeImpEllipArc3d& other, int& count,
                                        KvGePoint3d& p1, KvGePoint3d& p2, bool& contact,
                                        const KvGeTol& tol) const {
    const bool flat = isFlat(mCenter) && isFlat(other.mCenter) && isFlat(mMajorAxis) &&
                      isFlat(mMinorAxis) && isFlat(other.mMajorAxis) && isFlat(other.mMinorAxis);
    count = 0;
    const double tolP = tol.pointTolerance();
    if ((mMajorRadius < tolP && mMinorRadius < tolP) ||
        (other.mMajorRadius < tolP && other.mMinorRadius < tolP))
        return false;

    PointPair found;
    if (mCenter.isEqualTo(other.mCenter, tol)) {
        // Circles about one centre meet only when of one radius: on one
        // carrier, or where their planes cut.
        contact = false;
        if (!(mCenter + mMajorRadius * mMajorAxis)
                 .isEqualTo(mCenter + other.mMajorRadius * mMajorAxis, tol))
            return false;
        KvGeIntersectionRecord shared;
        KvGeImpPlanarEnt common;
        if (coincidentOverlaps(other, shared, tol)) {
            for (int i = 0; i < shared.numPoints(); ++i) found.add(shared.point(i));
        } else if (!flat && !isCoplanarWith(other, common, tol)) {
            KvGeImpPlanarEnt own;
            KvGeImpPlanarEnt theirs;
            KvGeImpLinearEnt3d meet;
            if (getPlane(own).intersectWith(other.getPlane(theirs), meet, tol)) {
                const KvGeVector3d u = meet.direction();
                for (const KvGePoint3d& x : {mCenter + mMajorRadius * u, mCenter - mMajorRadius * u})
                    if (isWithinInterval(x, tol) && other.isOn(x, tol)) found.add(x);
            }
        }
        writeOut(found, count, p1, p2);
        return count > 0;
    }

    // The radical plane of the two spheres holds both circles' common points.
    const KvGeVector3d c = 2.0 * (other.mCenter - mCenter);
    const KvGeVector3d C = mCenter - KvGePoint3d::kOrigin;
    const KvGeVector3d C2 = other.mCenter - KvGePoint3d::kOrigin;
    const double d = C.dotProduct(C) - C2.dotProduct(C2) + other.mMajorRadius * other.mMajorRadius -
                     mMajorRadius * mMajorRadius;
    const KvGeImpPlanarEnt radical(c.x, c.y, c.z, d);

    PointPair candidates;
    bool touching = false;
    intersectPlane(radical, candidates.count, candidates.points[0], candidates.points[1],
                   touching, tol);
    contact = touching;
    for (int i = 0; i < candidates.count; ++i) {
        const KvGePoint3d& x = candidates.points[i];
        if (flat ? callIsWithinInterval(other, x, tol) : other.isOn(x, tol)) found.add(x);
    }
    writeOut(found, count, p1, p2);
    if (candidates.count == 0) return false;
    if (touching && count == 0) {
        // The touch lies off the other arc; one of its ends may still be there.
        for (const KvGePoint3d& end : {other.startPoint(), other.endPoint()}) {
            if (end.isEqualTo(radical.closestPointTo(end, kvGeGlobalTol), tol)) {
                p1 = end;
                count = 1;
                return true;
            }
        }
    }
    return count > 0;
}

// ----------------------------------------------------- curve against curve

void KvGeImpEllipArc3d::recordMeetings(const KvGeImpCurve3d& other, const KvGePoint3d* points,
                                       int count, const KvGeVector3d& planeNormal,
                                       KvGeIntersectionRecord& record, const KvGeTol& tol) const {
    KvGeImpPlanarEnt common;
    const bool coplanar = isCoplanarWith(other, common, tol);
    KvGeVector3dArray own(0, 2);
    KvGeVector3dArray theirs(0, 2);
    for (int i = 0; i < count; ++i) {
        const KvGePoint3d& x = points[i];
        const double t1 = paramOf(x, kvGeGlobalTol);
        const double t2 = other.paramOf(x, kvGeGlobalTol);
        int code1 = KvGeIntersectionCode::kNotCoplanar;
        int code2 = KvGeIntersectionCode::kNotCoplanar;
        if (coplanar) {
            evaluate(t1, 2, own);
            other.evaluate(t2, 2, theirs);
            if (own.length() < 2 || theirs.length() < 2) {
                code1 = code2 = KvGeIntersectionCode::kUndetermined;
            } else {
                KvGeIntersectionCode::configurationCodes(own[0], own[1], theirs[0], theirs[1],
                                                         planeNormal, tol, code1, code2);
            }
        }
        record.addPoint(x, t1, t2, code1, code2, tol.pointTolerance());
    }
}

bool KvGeImpEllipArc3d::intersectWith(const KvGeImpCurve3d& curve, const KvGeVector3d& planeNormal,
                                      KvGeIntersectionRecord& record, const KvGeTol& tol) const {
    record.clear();
    KvGePoint3d points[2];
    int count = 0;
    bool contact = false;
    if (curve.isKindOf(KvGeEntityType::kLinearEnt3d, false)) {
        const bool found = intersectLine(static_cast<const KvGeImpLinearEnt3d&>(curve), count,
                                         points[0], points[1], contact, tol);
        recordMeetings(curve, points, count, planeNormal, record, tol);
        return found;
    }
    const bool arc = curve.isKindOf(KvGeEntityType::kEllipArc3d, false);
    const auto* other = arc ? static_cast<const KvGeImpEllipArc3d*>(&curve) : nullptr;
    if (!other || !isCircular(tol) || !other->isCircular(tol)) {
        // No closed form: the other curve's class, or the general search once
        // it has come back here.
        if (record.isSwapped()) return KvGeImpCurve3d::intersectWith(curve, planeNormal, record, tol);
        record.toggleSwapped();
        const bool found = curve.intersectWith(*this, planeNormal, record, tol);
        record.toggleSwapped();
        return found;
    }
    // Circles about one centre share pieces of one carrier; when they share
    // nothing, their planes may still cut them in two points.
    if (mCenter.isEqualTo(other->mCenter, tol) && coincidentOverlaps(*other, record, tol))
        return true;
    record.clear();
    const bool found = intersectCircle(*other, count, points[0], points[1], contact, tol);
    recordMeetings(curve, points, count, planeNormal, record, tol);
    return found;
}

bool KvGeImpEllipArc3d::intersectRanges(const KvGeImpInterval& range1,
                                        const KvGeImpInterval& range2, const KvGeVector3d&,
                                        KvGeIntersectionRecord& record, const KvGeTol& tol) const {
    record.clear();
    // An ellipse never crosses itself: two of its ranges meet only where
    // they share a piece or an end, which the coincident-piece search finds
    // between two copies over the ranges. A copy keeps the parameters, so
    // what it records holds for this arc. A side without bound is the arc's.
    KvGeImpInterval own(1e-12);
    getInterval(own);
    const auto over = [&own](const KvGeImpInterval& r) {
        return KvGeImpInterval(r.isBoundedBelow() ? r.lowerBound() : own.lowerBound(),
                               r.isBoundedAbove() ? r.upperBound() : own.upperBound());
    };
    KvGeImpEllipArc3d first(*this);
    KvGeImpEllipArc3d second(*this);
    first.setInterval(over(range1), false);
    second.setInterval(over(range2), false);
    return first.coincidentOverlaps(second, record, tol);
}

// ------------------------------------------------------ offset crossings

bool KvGeImpEllipArc3d::selfIntersections(KvGeIntersectionRecord& record,
                                          const KvGeVector3d& planeNormal, double offsetDistance,
                                          const KvGeTol& tol) const {
    record.clear();
    if (isCircular(tol)) return false;
    // Only an offset towards the centre folds over itself.
    if (planeNormal.crossProduct(mMinorAxis).dotProduct(mMajorAxis) * offsetDistance >= 0.0)
        return false;
    const double d = std::fabs(offsetDistance);
    const double R = mMajorRadius;
    const double r = mMinorRadius;

    // Pairs of angles on the ellipse whose offset points coincide.
    double pairs[4][2];
    int pairCount = 0;
    const auto addPair = [&](double v, double w) {
        pairs[pairCount][0] = v;
        pairs[pairCount][1] = w;
        ++pairCount;
    };
    // Symmetric about the major axis.
    if ((mCenter + (d - r) * mMinorAxis).isEqualTo(mCenter - (d - r) * mMinorAxis, tol)) {
        addPair(kPi / 2.0, 3.0 * kPi / 2.0);
    } else {
        const double c = (r * r - d * d) / (R * R - r * r);
        const double k = c > 0.0 ? std::sqrt(c) * R / r : 1.0;
        if (k < 1.0) {
            const double alpha = std::acos(k);
            addPair(kTwoPi - alpha, alpha);
            addPair(kPi - alpha, kPi + alpha);
        }
    }
    // Symmetric about the minor axis.
    if ((mCenter + (d - R) * mMajorAxis).isEqualTo(mCenter - (d - R) * mMajorAxis, tol)) {
        addPair(0.0, kPi);
    } else {
        const double c = (d * d - R * R) / (R * R - r * r);
        const double k = c > 0.0 ? std::sqrt(c) * r / R : 1.0;
        if (k < 1.0) {
            const double beta = std::asin(k);
            addPair(beta, kPi - beta);
            addPair(kPi + beta, kTwoPi - beta);
        }
    }

    // A single pair is where the offset just closes on itself.
    const bool touch = pairCount < 2;
    const int code1 = touch ? KvGeIntersectionCode::kTangentBendsMore
                            : KvGeIntersectionCode::kCrossingFromRight;
    const int code2 = touch ? KvGeIntersectionCode::kTangentBendsMore
                            : KvGeIntersectionCode::kCrossingFromLeft;
    const KvGeVector3d n = normal();
    KvGeVector3dArray derivatives(0, 1);
    for (int i = 0; i < pairCount; ++i) {
        // The pairs are angles; the parameters run from the offset.
        double v = pairs[i][0] - mAngleOffset;
        double w = pairs[i][1] - mAngleOffset;
        const KvGePoint3d p = evaluate(v, 1, derivatives);
        if (derivatives.length() < 1) continue;
        const KvGePoint3d x = p + d * n.crossProduct(derivatives[0]).normal(kvGeGlobalTol);
        const KvGePoint3d y = evalPoint(w);
        if (!isWithinInterval(p, tol) || !isWithinInterval(y, tol) || p.isEqualTo(y, tol))
            continue;
        wrapIntoInterval(v);
        wrapIntoInterval(w);
        record.addPoint(x, v, w, code1, code2, tol.pointTolerance());
    }
    return record.numPoints() > 0;
}

// --------------------------------------------------- along a direction

bool KvGeImpEllipArc3d::projIntersectWithLine(const KvGeImpLinearEnt3d& line,
                                              const KvGeVector3d& direction, int& count,
                                              KvGePoint3d& onArc1, KvGePoint3d& onArc2,
                                              KvGePoint3d& onLine1, KvGePoint3d& onLine2,
                                              const KvGeTol& tol) const {
    const KvGeVector3d D = line.direction();
    const KvGePoint3d& Q0 = line.pointOnLine();
    count = 0;
    bool contact = false;
    if (D.isParallelTo(direction, kvGeGlobalTol)) {
        // Seen along itself the line is one point: the arc meets its carrier.
        KvGeImpLinearEnt3d carrier;
        line.getLine(carrier);
        intersectLine(carrier, count, onArc1, onArc2, contact, tol);
        if (count > 0) onLine1 = Q0;
        if (count > 1) onLine2 = Q0;
        return count > 0;
    }

    // The sheet the line sweeps along the direction cuts the arc's plane in
    // the line on which the arc's candidates lie.
    const KvGeImpPlanarEnt sheet(Q0, D.crossProduct(direction));
    KvGeImpPlanarEnt own;
    KvGeImpLinearEnt3d meet;
    if (!sheet.intersectWith(getPlane(own), meet, tol)) return false;
    if (!intersectLine(meet, count, onArc1, onArc2, contact, tol) || count == 0) return false;

    if (count == 2 && !KvGeImpLinearEnt3d(onArc2, direction, false, false)
                           .intersectWith(line, onLine2, tol))
        count = 1;
    if (!KvGeImpLinearEnt3d(onArc1, direction, false, false).intersectWith(line, onLine1, tol)) {
        if (count == 2) {
            onArc1 = onArc2;
            onLine1 = onLine2;
        }
        --count;
    }
    return count > 0;
}

// ---------------------------------------------------------- one carrier

bool KvGeImpEllipArc3d::hasSameCarrier(const KvGeImpCurve3d& curve, bool& sameDirection,
                                       const KvGeTol& tol) const {
    if (!curve.isKindOf(KvGeEntityType::kEllipArc3d, false)) return false;
    const auto& other = static_cast<const KvGeImpEllipArc3d&>(curve);
    if (!mCenter.isEqualTo(other.mCenter, tol)) return false;
    const KvGePoint3d s = mCenter + mMajorRadius * mMajorAxis;
    bool same = false;
    if (isCircular(tol)) {
        same = other.isCircular(tol) &&
               (other.mCenter + other.mMajorRadius * mMajorAxis).isEqualTo(s, tol) &&
               normal().isParallelTo(other.normal(), tol);
    } else {
        // The other's axes may point either way along this one's.
        KvGeVector3d a = other.mMajorRadius * other.mMajorAxis;
        KvGeVector3d b = other.mMinorRadius * other.mMinorAxis;
        if (a.dotProduct(mMajorAxis) < 0.0) a.negate();
        if (b.dotProduct(mMinorAxis) < 0.0) b.negate();
        same = s.isEqualTo(other.mCenter + a, tol) &&
               (mCenter + mMinorRadius * mMinorAxis).isEqualTo(other.mCenter + b, tol);
    }
    if (same) sameDirection = normal().dotProduct(other.normal()) > 0.0;
    return same;
}
