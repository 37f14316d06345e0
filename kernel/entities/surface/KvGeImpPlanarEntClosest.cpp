// Closest points and intersections of planar entities. Every operation keeps
// to the envelope: a bounded entity is a parallelogram, a half-plane, a strip
// or a quadrant of its carrier plane, and its edges are the linear entities
// of setBoundaryLines.

#include <cmath>
#include <memory>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPointOnSurface.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/NmFunc.h"

namespace {

// The smallest normal double: a smaller denominator is taken for parallel.
constexpr double kSmallestNormal = 2.2250738585072014e-308;

// The edges of a planar entity in lines on the stack.
class Edges {
public:
    explicit Edges(const KvGeImpPlanarEnt& plane)
        : mLines{&mStorage[0], &mStorage[1], &mStorage[2], &mStorage[3]},
          mAny(plane.setBoundaryLines(mLines)) {
        for (int i = 0; i < 4; ++i) mCurves[i] = mLines[i];
    }
    Edges(const Edges&) = delete;
    Edges& operator=(const Edges&) = delete;

    bool any() const noexcept { return mAny; }
    // Null where the edge does not exist.
    const KvGeImpLinearEnt3d* operator[](int i) const noexcept { return mLines[i]; }
    const KvGeImpSurface::BoundaryCurves& curves() const noexcept { return mCurves; }

private:
    KvGeImpLinearEnt3d mStorage[4];
    KvGeImpLinearEnt3d* mLines[4];
    KvGeImpSurface::BoundaryCurves mCurves = {};
    bool mAny;
};

// Signed height of a curve's point above a plane, for the one-variable searches.
struct CurveHeight {
    const KvGeImpCurve3d* curve;
    KvGePoint3d origin;
    KvGeVector3d normal;

    static double signedAt(void* data, double t) {
        const auto* h = static_cast<const CurveHeight*>(data);
        return h->normal.dotProduct(h->curve->evalPoint(t) - h->origin);
    }
    static double absoluteAt(void* data, double t) { return std::fabs(signedAt(data, t)); }
};

// A copy with the envelope dropped: the carrier plane.
KvGeImpPlanarEnt carrierOf(const KvGeImpPlanarEnt& plane) {
    KvGeImpPlanarEnt carrier(plane);
    carrier.setUnbounded();
    return carrier;
}

}  // namespace

// ------------------------------------------------------------- surface part

KvGePoint3d KvGeImpPlanarEnt::closestBoundaryPointTo(const KvGePoint3d& point,
                                                     const KvGeTol& tol) const {
    const Edges edges(*this);
    return nearestBoundaryPointTo(point, edges.curves(), tol);
}

KvGePoint3d KvGeImpPlanarEnt::closestBoundaryPointToCurve(const KvGeImpCurve3d& curve,
                                                          KvGePoint3d& pointOnCurve,
                                                          const KvGeTol& tol) const {
    const Edges edges(*this);
    return nearestBoundaryPointToCurve(curve, edges.curves(), pointOnCurve, tol);
}

KvGePoint3d KvGeImpPlanarEnt::closestPointToSurface(const KvGeImpSurface& surface,
                                                    KvGePoint3d& pointOnOther,
                                                    const KvGeTol& tol) const {
    if (!surface.isKindOf(KvGeEntityType::kPlanarEnt, true))
        return KvGeImpSurface::closestPointToSurface(surface, pointOnOther, tol);
    KvGePoint3d thisPoint;
    closestPointToPlanarEnt(static_cast<const KvGeImpPlanarEnt&>(surface), thisPoint, pointOnOther,
                            tol);
    return thisPoint;
}

KvGePoint3d KvGeImpPlanarEnt::closestPointTo(const KvGePoint3d& point, const KvGeTol& tol) const {
    const KvGePoint3d foot = point - normal() * signedDistanceTo(point);
    if (isInsideEnvelope(foot, tol)) return foot;
    return closestBoundaryPointTo(point, tol);
}

KvGePoint3d KvGeImpPlanarEnt::closestPointToCurve(const KvGeImpCurve3d& curve,
                                                  KvGePoint3d& pointOnCurve,
                                                  const KvGeTol& tol) const {
    const bool bounded = isBounded();
    const KvGeImpPlanarEnt carrier = carrierOf(*this);

    if (curve.isKindOf(KvGeEntityType::kLinearEnt3d, false)) {
        const auto& line = static_cast<const KvGeImpLinearEnt3d&>(curve);
        KvGePoint3d crossing;
        if (intersectWith(line, crossing, tol)) {
            pointOnCurve = crossing;
            return crossing;
        }
        KvGeImpInterval range(1e-12);
        line.getInterval(range);
        if (!range.isBoundedBelow() && !range.isBoundedAbove() && !bounded) {
            // A line parallel to the plane: every point of it is as near.
            pointOnCurve = line.pointOnLine();
            return closestPointTo(pointOnCurve, tol);
        }
        // Unbounded, the carrier takes the first end whatever its distance.
        KvGePoint3d result;
        double best = 0.0;
        if (bounded) {
            result = closestBoundaryPointToCurve(curve, pointOnCurve, tol);
            best = result.distanceTo(pointOnCurve);
        }
        // The line's ends, each against its foot on the carrier.
        KvGePoint3d ends[2];
        int count = 0;
        if (range.isBoundedBelow()) ends[count++] = line.startPoint();
        if (range.isBoundedAbove()) ends[count++] = line.endPoint();
        for (int i = 0; i < count; ++i) {
            const KvGePoint3d foot = carrier.closestPointTo(ends[i], tol);
            const double distance = foot.distanceTo(ends[i]);
            if (((i == 0 && !bounded) || best > distance) && isInsideEnvelope(foot, tol)) {
                result = foot;
                pointOnCurve = ends[i];
                best = distance;
            }
        }
        return result;
    }

    if (curve.isKindOf(KvGeEntityType::kEllipArc3d, false)) {
        KvGeImpPlanarEnt arcPlane;
        curve.isPlanar(arcPlane, tol);
        if (arcPlane.isParallelTo(*this, tol)) {
            if (!bounded) {
                KvGeImpInterval range(1e-12);
                curve.getInterval(range);
                pointOnCurve = curve.evalPoint(range.boundValue());
                return closestPointTo(pointOnCurve, tol);
            }
            // Every point of the arc is as high above the plane: one standing
            // above the region is nearest. When neither end does, the arc can
            // only reach over the region across an edge, where the edges find it.
            const auto& arc = static_cast<const KvGeImpEllipArc3d&>(curve);
            for (const KvGePoint3d& end : {arc.endPoint(), arc.startPoint()}) {
                const KvGePoint3d foot = end - normal() * signedDistanceTo(end);
                if (isInsideEnvelope(foot, tol)) {
                    pointOnCurve = end;
                    return foot;
                }
            }
            return closestBoundaryPointToCurve(curve, pointOnCurve, tol);
        }
        KvGeImpLinearEnt3d meet;
        if (carrier.intersectWith(arcPlane, meet, tol)) {
            // The arc's point nearest to the line where the two planes meet.
            meet.closestPointToCurve(curve, pointOnCurve, tol);
            const KvGePoint3d foot = pointOnCurve - normal() * signedDistanceTo(pointOnCurve);
            if (isInsideEnvelope(foot, tol)) return foot;
        }
        return closestBoundaryPointToCurve(curve, pointOnCurve, tol);
    }

    return closestPointToGeneralCurve(curve, pointOnCurve, tol);
}

// The surface base's routine would come back here through closestPointsToCurve,
// so a curve of no closed form is searched directly: its first crossing of the
// region, else the least height over the region, else the nearest edge.
KvGePoint3d KvGeImpPlanarEnt::closestPointToGeneralCurve(const KvGeImpCurve3d& curve,
                                                         KvGePoint3d& pointOnCurve,
                                                         const KvGeTol& tol) const {
    constexpr int kSamples = 64;
    constexpr double kFar = 1e6;  // stands for an unbounded side of the curve
    KvGeImpInterval range(1e-12);
    curve.getInterval(range);
    const double lo = range.isBoundedBelow() ? range.lowerBound() : -kFar;
    const double hi = range.isBoundedAbove() ? range.upperBound() : kFar;

    CurveHeight height{&curve, pointOnPlane(), normal()};
    const NmFunc signedHeight(&height, &CurveHeight::signedAt, lo, hi);
    const NmFunc absoluteHeight(&height, &CurveHeight::absoluteAt, lo, hi);
    const double step = (hi - lo) / kSamples;
    auto parameterAt = [&](int i) { return i == kSamples ? hi : lo + i * step; };

    bool found = false;
    double best = 0.0;
    KvGePoint3d result;
    auto offer = [&](const KvGePoint3d& onCurve, const KvGePoint3d& onThis) {
        const double distance = onCurve.distanceTo(onThis);
        if (!found || distance < best) {
            found = true;
            best = distance;
            pointOnCurve = onCurve;
            result = onThis;
        }
    };
    auto footOf = [&](const KvGePoint3d& p) { return p - normal() * signedDistanceTo(p); };

    int lowest = -1;
    double lowestHeight = 0.0;
    double previous = signedHeight.evaluate(lo);
    for (int i = 0; i <= kSamples; ++i) {
        const double t = parameterAt(i);
        const double h = i == 0 ? previous : signedHeight.evaluate(t);
        const KvGePoint3d p = curve.evalPoint(t);
        if (isInsideEnvelope(footOf(p), tol) && (lowest < 0 || std::fabs(h) < lowestHeight)) {
            lowest = i;
            lowestHeight = std::fabs(h);
        }
        if (i > 0 && (previous < 0.0) != (h < 0.0)) {
            double root = t;
            if (signedHeight.findRoot(root, parameterAt(i - 1), t, tol.pointTolerance())) {
                const KvGePoint3d crossing = curve.evalPoint(root);
                const KvGePoint3d foot = footOf(crossing);
                if (isInsideEnvelope(foot, tol)) {
                    pointOnCurve = crossing;
                    return foot;
                }
            }
        }
        previous = h;
    }
    if (lowest >= 0) {
        double a = parameterAt(lowest > 0 ? lowest - 1 : 0);
        double b = parameterAt(lowest < kSamples ? lowest + 1 : kSamples);
        double m = parameterAt(lowest);
        double fm = lowestHeight;
        const KvGePoint3d sampled = curve.evalPoint(m);
        offer(sampled, footOf(sampled));
        if (a < m && m < b && absoluteHeight.refineMinimum(a, m, b, fm, tol.pointTolerance())) {
            const KvGePoint3d refined = curve.evalPoint(m);
            const KvGePoint3d foot = footOf(refined);
            if (isInsideEnvelope(foot, tol)) offer(refined, foot);
        }
    }
    if (isBounded()) {
        KvGePoint3d onCurve;
        const KvGePoint3d onEdge = closestBoundaryPointToCurve(curve, onCurve, tol);
        offer(onCurve, onEdge);
    }
    return result;
}

void KvGeImpPlanarEnt::closestPointsToSurface(const KvGeImpSurface& surface,
                                              KvGeImpPointOnSurface& onOther,
                                              KvGeImpPointOnSurface& onThis,
                                              const KvGeTol& tol) const {
    KvGePoint3d otherPoint;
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
    if (isParallelTo(line, tol)) return false;
    const KvGeVector3d n = mUAxis.crossProduct(mVAxis);
    const KvGeVector3d d = line.direction();
    const KvGePoint3d p0 = line.pointOnLine();
    const double den = n.dotProduct(d);
    if (std::fabs(den) <= kSmallestNormal) return false;
    point = p0 + d * (n.dotProduct(mOrigin - p0) / den);
    return line.isOnParam(line.paramOf(point, tol), tol) && isInsideEnvelope(point, tol);
}

bool KvGeImpPlanarEnt::intersectWith(const KvGeImpPlanarEnt& other, KvGeImpLinearEnt3d& line,
                                     const KvGeTol& tol) const {
    if (isParallelTo(other, tol)) return false;
    const bool thisBounded = isBounded();
    const bool otherBounded = other.isBounded();

    if (!thisBounded && !otherBounded) {
        const KvGeVector3d n = normal();
        const KvGeVector3d d = n.crossProduct(other.normal());
        // A line of this plane across the meeting line finds a point of it.
        const KvGeImpLinearEnt3d across(mOrigin, n.crossProduct(d), false, false);
        KvGePoint3d p;
        if (!other.intersectWith(across, p, tol)) return false;
        line.set(p, d, false, false);
        return true;
    }
    if (thisBounded != otherBounded)
        return thisBounded ? intersectBoundedWith(*this, other, line, tol)
                           : intersectBoundedWith(other, *this, line, tol);

    // Both bounded: the part inside the other, overlapped with the part
    // inside this one.
    KvGeImpLinearEnt3d insideOther;
    KvGeImpLinearEnt3d insideThis;
    if (!intersectBoundedWith(other, carrierOf(*this), insideOther, tol) ||
        !intersectBoundedWith(*this, carrierOf(other), insideThis, tol))
        return false;
    KvGeImpLinearEnt3d* made = nullptr;
    const bool overlapping = insideOther.overlap(insideThis, made, tol);
    const std::unique_ptr<KvGeImpLinearEnt3d> common(made);
    if (!overlapping || !common) return false;
    // Set rather than assigned, so that the given line keeps the code of
    // the handle it serves.
    const KvGeImpInterval& range = common->interval();
    line.set(common->pointOnLine(), common->directionVector(), range.isBoundedBelow(),
             range.isBoundedAbove());
    line.setInterval(range, false);
    return true;
}

bool KvGeImpPlanarEnt::intersectWith(const KvGeImpEllipArc3d& arc, int& count, KvGePoint3d& p1,
                                     KvGePoint3d& p2, const KvGeTol& tol) const {
    // The arc meets the carrier on the line where the two planes cut; the
    // envelope then picks what lies within it.
    count = 0;
    KvGeImpPlanarEnt arcPlane;
    KvGeImpLinearEnt3d meet;
    if (!carrierOf(*this).intersectWith(arc.getPlane(arcPlane), meet, tol)) return false;
    int found = 0;
    bool contact = false;
    if (!arc.intersectLine(meet, found, p1, p2, contact, tol)) return false;
    const bool first = isOn(p1, tol);
    const bool second = found > 1 && isOn(p2, tol);
    if (!first && second) p1 = p2;
    count = (first ? 1 : 0) + (second ? 1 : 0);
    return count > 0;
}

bool KvGeImpPlanarEnt::intersectBoundedWith(const KvGeImpPlanarEnt& bounded,
                                            const KvGeImpPlanarEnt& unbounded,
                                            KvGeImpLinearEnt3d& line, const KvGeTol& tol) {
    KvGeImpLinearEnt3d whole;
    if (!unbounded.intersectWith(carrierOf(bounded), whole, tol)) return false;
    const KvGeVector3d dir = whole.direction();
    const KvGeVector3d n = bounded.mUAxis.crossProduct(bounded.mVAxis);

    // Where the line crosses the edges, and whether it enters the region
    // there: the edges run anticlockwise about n, so the region lies to
    // their left.
    const Edges edges(bounded);
    KvGePoint3d hits[4];
    bool entering[4] = {};
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        const KvGeImpLinearEnt3d* edge = edges[i];
        KvGePoint3d q;
        if (!edge || !whole.intersectWith(*edge, q, tol)) continue;
        hits[count] = q;
        entering[count] = edge->direction().crossProduct(dir).dotProduct(n) > 0.0;
        ++count;
    }
    // A corner is hit through both its edges: once if the line goes through
    // the region there, not at all if it only touches the corner.
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (!hits[j].isEqualTo(hits[i], tol)) continue;
            if (entering[j] != entering[i]) return false;
            for (int k = j + 1; k < count; ++k) {
                hits[k - 1] = hits[k];
                entering[k - 1] = entering[k];
            }
            --count;
            break;
        }
    }
    if (count == 2) {
        line.set(hits[0], hits[1], true, true);
        return true;
    }
    if (count == 1) {
        line.set(hits[0], entering[0] ? dir : -dir, true, false);
        return true;
    }
    return false;
}

KvGePoint3d KvGeImpPlanarEnt::regionPoint() const noexcept {
    // (0, 0) moved onto each bound it breaks: a point of the region whatever
    // the envelope.
    double u = 0.0;
    double v = 0.0;
    if ((mEnvelopeFlags & kULowerBounded) && u < mULower) u = mULower;
    if ((mEnvelopeFlags & kUUpperBounded) && u > mUUpper) u = mUUpper;
    if ((mEnvelopeFlags & kVLowerBounded) && v < mVLower) v = mVLower;
    if ((mEnvelopeFlags & kVUpperBounded) && v > mVUpper) v = mVUpper;
    return evalPoint(u, v);
}

void KvGeImpPlanarEnt::closestPointToPlanarEnt(const KvGeImpPlanarEnt& other,
                                               KvGePoint3d& thisPoint, KvGePoint3d& otherPoint,
                                               const KvGeTol& tol) const {
    if (!isBounded()) {
        if (isParallelTo(other, tol)) {
            otherPoint = other.regionPoint();
            thisPoint = closestPointTo(otherPoint, tol);
        } else if (other.isBounded()) {
            other.closestPointToPlanarEnt(*this, otherPoint, thisPoint, tol);
        } else {
            KvGeImpLinearEnt3d meet;
            intersectWith(other, meet, tol);
            thisPoint = otherPoint = meet.pointOnLine();
        }
        return;
    }
    if (!other.isBounded() && other.isParallelTo(*this, tol)) {
        thisPoint = regionPoint();
        otherPoint = other.closestPointTo(thisPoint, tol);
        return;
    }
    // The nearest pair lies on an edge of one of the two.
    bool found = false;
    double best = 0.0;
    const auto consider = [&](const KvGePoint3d& a, const KvGePoint3d& b) {
        const double distance = a.distanceTo(b);
        if (found && !(distance < best)) return;
        found = true;
        best = distance;
        thisPoint = a;
        otherPoint = b;
    };
    const Edges thisEdges(*this);
    for (int i = 0; i < 4; ++i) {
        if (!thisEdges[i]) continue;
        KvGePoint3d onEdge;
        const KvGePoint3d onOther = other.closestPointToCurve(*thisEdges[i], onEdge, tol);
        consider(onEdge, onOther);
    }
    if (other.isBounded()) {
        const Edges otherEdges(other);
        for (int i = 0; i < 4; ++i) {
            if (!otherEdges[i]) continue;
            KvGePoint3d onEdge;
            const KvGePoint3d onThis = closestPointToCurve(*otherEdges[i], onEdge, tol);
            consider(onThis, onEdge);
        }
    }
}
