// The curve base's intersections: the role exchange that lets the other
// curve's class answer first, the coincident-piece search, then the
// general engine; and self-intersections, of the curve or of its exact
// offset, with the seam of a closed curve left out.

#include <cmath>
#include <memory>

#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/intersect/KvGeIntersectionEngine.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/intersect/KvGeSelfIntersection.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"

namespace {

// How near the ends of the interval the seam's pair lies.
constexpr double kSeamParameter = 0.001;

// The self-intersections over the curve's interval; a closed curve meets
// itself at its seam, which is no crossing.
bool selfIntersectionsOf(const KvGeImpCurve3d& curve, const KvGeVector3d& planeNormal,
                         KvGeIntersectionRecord& record, const KvGeTol& tol) {
    KvGeImpInterval range(1e-12);
    KvGePoint3d start, end;
    curve.getIntervalAndEndPoints(range, start, end);
    selfIntersectCurve(curve, range, planeNormal, record, tol);
    if (range.isBounded() && start.isEqualTo(end, tol)) {
        const double lo = range.lowerBound(), hi = range.upperBound();
        const KvGePoint3d seam = curve.evalPoint(lo);
        for (int i = 0; i < record.numPoints(); ++i) {
            double u = 0.0, w = 0.0;
            record.parameters(i, u, w);
            if (record.point(i).isEqualTo(seam, tol) && std::fabs(u - lo) <= kSeamParameter &&
                std::fabs(w - hi) <= kSeamParameter) {
                record.removeIntersection(i);
                break;
            }
        }
    }
    // What is left, not what the search found: a seam alone is no answer.
    return record.numPoints() > 0;
}

}  // namespace

bool KvGeImpCurve3d::intersectWith(const KvGeImpCurve3d& curve, const KvGeVector3d& planeNormal,
                                   KvGeIntersectionRecord& record, const KvGeTol& tol) const {
    if (!record.isSwapped()) {
        // The other curve's class answers first; one with only this default
        // comes back here with the roles exchanged.
        record.toggleSwapped();
        const bool found = curve.intersectWith(*this, planeNormal, record, tol);
        record.toggleSwapped();
        return found;
    }
    if (coincidentOverlaps(curve, record, tol)) return true;
    KvGeImpInterval range1(1e-12), range2(1e-12);
    getInterval(range1);
    curve.getInterval(range2);
    return intersectCurvePair(*this, curve, range1, range2, planeNormal, record, tol);
}

bool KvGeImpCurve3d::intersectRanges(const KvGeImpInterval& range1, const KvGeImpInterval& range2,
                                     const KvGeVector3d& planeNormal,
                                     KvGeIntersectionRecord& record, const KvGeTol& tol) const {
    return intersectCurvePair(*this, *this, range1, range2, planeNormal, record, tol);
}

bool KvGeImpCurve3d::selfIntersections(KvGeIntersectionRecord& record,
                                       const KvGeVector3d& planeNormal, double offsetDistance,
                                       const KvGeTol& tol) const {
    record.clear();
    if (offsetDistance == 0.0) return selfIntersectionsOf(*this, planeNormal, record, tol);
    // The search runs on the exact offset itself; asking the offset would
    // come back here.
    std::unique_ptr<KvGeImpOffsetCurve3d> offset(
        new (KvGeImpOffsetCurve3d::allocTag(), this)
            KvGeImpOffsetCurve3d(const_cast<KvGeImpCurve3d*>(this), planeNormal, offsetDistance,
                                 true));
    if (!offset || !offset->curve()) return false;
    return selfIntersectionsOf(*offset, planeNormal, record, tol);
}
