// Intersections of the offset curve. A view (distance 0) is met as the
// piece of its base it shows; a true offset is searched by the curve base;
// self-intersections always go to the innermost base at the summed
// distance, which is where the base's own algorithm knows the offset.

#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"

namespace {

// The base's parameter range of a range of the offset.
KvGeImpInterval baseRangeOf(const KvGeImpOffsetCurve3d& offset, const KvGeImpInterval& range) {
    const double a = offset.baseParam(range.lowerBound());
    const double b = offset.baseParam(range.upperBound());
    return KvGeImpInterval(a < b ? a : b, a < b ? b : a, 1e-12);
}

// Gives the base the range for the length of one query and takes it back.
class BaseRange {
public:
    BaseRange(const KvGeImpCurve3d& base, const KvGeImpInterval& range)
        : mBase(const_cast<KvGeImpCurve3d&>(base)) {
        mBase.getInterval(mSaved);
        mBase.setInterval(range, false);
    }
    ~BaseRange() { mBase.setInterval(mSaved, false); }
    BaseRange(const BaseRange&) = delete;
    BaseRange& operator=(const BaseRange&) = delete;

private:
    KvGeImpCurve3d& mBase;
    KvGeImpInterval mSaved{1e-12};
};

}  // namespace

bool KvGeImpOffsetCurve3d::intersectWith(const KvGeImpCurve3d& curve,
                                         const KvGeVector3d& planeNormal,
                                         KvGeIntersectionRecord& record,
                                         const KvGeTol& tol) const {
    const Chain chain = resolveChain();
    // A view seen through a transform would meet the other curve where the
    // base lies, not where the view does: the general search answers then.
    if (!chain.base || chain.distance != 0.0 ||
        !chain.transform.isEqualTo(KvGeMatrix3d::kIdentity) || !mInterval.isBounded())
        return KvGeImpCurve3d::intersectWith(curve, planeNormal, record, tol);
    KvGeIntersectionRecord found;
    {
        const BaseRange shown(*chain.base, baseRangeOf(*this, mInterval));
        chain.base->intersectWith(curve, planeNormal, found, tol);
    }
    record.clear();
    record.addPointsMapped(found, [this](double u) { return baseParam(u); },
                           [](double w) { return w; });
    for (int i = 0; i < found.numOverlaps(); ++i) {
        KvGeImpInterval r1(1e-12), r2(1e-12);
        KvGePoint3d p1, p2;
        bool same = true;
        found.overlap(i, r1, r2, p1, p2, same);
        if (chain.forward) {
            record.addOverlap(r1, r2, p1, p2, same);
        } else {
            // Backwards along the view: its range runs from the base's end.
            const KvGeImpInterval mine(baseParam(r1.upperBound()), baseParam(r1.lowerBound()),
                                       1e-12);
            record.addOverlap(mine, r2, p2, p1, !same);
        }
    }
    return record.numPoints() > 0 || record.numOverlaps() > 0;
}

bool KvGeImpOffsetCurve3d::selfIntersections(KvGeIntersectionRecord& record,
                                             const KvGeVector3d& planeNormal,
                                             double offsetDistance, const KvGeTol& tol) const {
    record.clear();
    const Chain chain = resolveChain();
    if (!chain.base || !mInterval.isBounded()) return false;
    const double distance = chain.normal.dotProduct(planeNormal) < 0.0
                                ? chain.distance - offsetDistance
                                : chain.distance + offsetDistance;
    KvGeIntersectionRecord found;
    {
        const BaseRange shown(*chain.base, baseRangeOf(*this, mInterval));
        chain.base->selfIntersections(found, chain.normal, distance, tol);
    }
    const bool identity = chain.transform.isEqualTo(KvGeMatrix3d::kIdentity);
    for (int i = 0; i < found.numPoints(); ++i) {
        double u = 0.0, w = 0.0;
        int c1 = 0, c2 = 0;
        found.parameters(i, u, w);
        found.codes(i, c1, c2);
        KvGePoint3d p = found.point(i);
        if (!identity) p.transformBy(chain.transform);
        u = baseParam(u);
        w = baseParam(w);
        // The earlier parameter first, as the search gives them.
        if (u <= w)
            record.addPoint(p, u, w, c1, c2, found.pointTolerance(i));
        else
            record.addPoint(p, w, u, c2, c1, found.pointTolerance(i));
    }
    return record.numPoints() > 0;
}
