/*
 * Narrows candidate intersections of two curves down to usable ones. Two filters compact
 * caller-owned arrays in place, dropping candidates that fail either curve's interval test. A
 * separate Newton step sharpens one pair of parameters and reports a point between the two curves.
 * The steps share no state, so the caller decides their order.
 */
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/intersect/KvGeNewtonIntersect.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/NmVector.h"

namespace {

// A linear entity's unbounded side, taken this far out.
constexpr double kSegmentReach = 1e10;

// The first d coordinates of a point.
NmVector coordinates(const KvGePoint3d& p, int d) {
    NmVector v(d);
    for (int i = 0; i < d && i < v.size(); ++i) v[i] = p[static_cast<unsigned>(i)];
    return v;
}

}  // namespace

// A pair survives only if both its points pass. The base's isWithinInterval is isOn, so there a
// point off the curve is dropped too.
void KvGeImpCurve3d::keepPairsWithinIntervals(const KvGeImpCurve3d& other, int& count,
                                              KvGePoint3d* onThis, KvGePoint3d* onOther,
                                              const KvGeTol& tol) const {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (!isWithinInterval(onThis[i], tol) || !other.isWithinInterval(onOther[i], tol))
            continue;
        // kept never exceeds i, so no unread pair is overwritten, and the survivors keep their
        // order.
        onThis[kept] = onThis[i];
        onOther[kept] = onOther[i];
        ++kept;
    }
    count = kept;
}

// Here one point must pass on both curves; entries past the new count are left stale.
void KvGeImpCurve3d::keepPointsWithinIntervals(const KvGeImpCurve3d& other, int& count,
                                               KvGePoint3d* points, const KvGeTol& tol) const {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (!isWithinInterval(points[i], tol) || !other.isWithinInterval(points[i], tol))
            continue;
        points[kept++] = points[i];
    }
    count = kept;
}

// t1 and t2 bring the starting guess and, like midpoint, change only on success.
bool KvGeImpCurve3d::refineIntersection(const KvGeImpCurve3d& other, double& t1, double& t2,
                                        int dimension, KvGePoint3d& midpoint,
                                        const KvGeTol& tol) const {
    KvGeImpPointOnCurve3d onThis(this);
    KvGeImpPointOnCurve3d onOther(&other);
    KvGeNewtonRequest request;
    request.first = &onThis;
    request.second = &onOther;
    request.dimension = dimension;
    request.tolerance = tol.pointTolerance();
    getInterval(request.range1);
    other.getInterval(request.range2);

    NmVector t(2);
    if (t.size() != 2) return false;
    t[0] = t1;
    t[1] = t2;
    // A straight other is searched as a segment, whose parameter runs over
    // [0, 1]; its own parameter is affine in that one.
    const bool linear = other.isKindOf(KvGeEntityType::kLinearEnt3d, false);
    double a = 0.0;
    double b = 1.0;
    // Declared outside the branch because request holds their addresses until the solve.
    NmVector segmentStart;
    NmVector segmentEnd;
    if (linear) {
        const KvGeImpInterval& r = request.range2;
        a = r.isBoundedBelow() ? r.lowerBound() : -kSegmentReach;
        b = r.isBoundedAbove() ? r.upperBound() : kSegmentReach;
        segmentStart = coordinates(other.evalPoint(a), dimension);
        segmentEnd = coordinates(other.evalPoint(b), dimension);
        request.segmentMode = true;
        request.segmentStart = &segmentStart;
        request.segmentEnd = &segmentEnd;
        request.second = nullptr;
        // With [a, b] = [2, 6], t2 = 3 starts at 0.25; a solution of 0.5 maps back to 4. A
        // zero-length range starts at 0 instead of dividing by zero.
        t[1] = b != a ? (t2 - a) / (b - a) : 0.0;
    }
    if (!newtonIntersectFirstOrder(request, t)) return false;

    t1 = t[0];
    t2 = linear ? a + t[1] * (b - a) : t[1];
    const KvGePoint3d p = evalPoint(t1);
    const KvGePoint3d q = other.evalPoint(t2);
    // The two points may still differ slightly, so the result lies halfway.
    midpoint = p + (q - p) / 2.0;
    return true;
}
