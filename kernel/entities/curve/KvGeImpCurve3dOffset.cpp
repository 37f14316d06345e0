// Offsets of the curve base: the exact offset curve, with an arc across the
// seam of a closed curve whose offset does not close.

#include <cmath>
#include <memory>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"

namespace {

// Boundaries searched for by the cusp finder of an offset.
constexpr int kOffsetMaxRoots = 21;

bool isFinite(const KvGeVector3d& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

KvGeImpEntity3d* KvGeImpCurve3d::offset(double distance, const KvGeVector3d& planeNormal,
                                        KvGeDoubleArray* validStarts, KvGeDoubleArray* validEnds,
                                        int, const KvGeTol& tol) const {
    // A curve shrunk to a point or a segment run back and forth has no
    // tangent to offset across everywhere.
    int kind = 0;
    if (!std::isfinite(distance) || !isFinite(planeNormal) || isDegenerateKind(kind, tol))
        return nullptr;
    auto* exact = new (KvGeImpOffsetCurve3d::allocTag(), this)
        KvGeImpOffsetCurve3d(const_cast<KvGeImpCurve3d*>(this), planeNormal, distance, true);
    if (!exact) return nullptr;
    setPieceType(exact, KvGeEntityType::kOffsetCurve3d, KvGeEntityType::kOffsetCurve2d);
    return makeOffsetCurve(exact, validStarts, validEnds, tol);
}

KvGeImpEntity3d* KvGeImpCurve3d::makeOffsetCurve(KvGeImpOffsetCurve3d* offsetCurve,
                                                 KvGeDoubleArray* validStarts,
                                                 KvGeDoubleArray* validEnds,
                                                 const KvGeTol& tol) const {
    std::unique_ptr<KvGeImpOffsetCurve3d> exact(offsetCurve);
    // Unlinked from its base the offset would outlive it unseen.
    if (!exact || !exact->curve()) return nullptr;
    const bool withRanges = validStarts && validEnds;
    if (withRanges) exact->validIntervals(*validStarts, *validEnds, kOffsetMaxRoots);
    if (!isClosed(tol) || exact->isClosed(tol)) return exact.release();

    // The seam is a corner: an arc about the seam point closes the offset.
    KvGeImpInterval range(1e-12);
    getInterval(range);
    const double lo = range.lowerBound();
    const double hi = range.upperBound();
    KvGeVector3dArray d;
    const KvGePoint3d c = evaluate(hi, 1, d);
    const KvGeVector3d p = exact->evalPoint(hi) - c;
    KvGeVector3d q = d.isEmpty() ? KvGeVector3d() : d[0];
    evaluate(lo, 1, d);
    const KvGeVector3d a = d.isEmpty() ? KvGeVector3d() : d[0];
    // The seam turns toward the offset's side: the offset's two ends cross
    // and the arc loops back between them.
    const bool overlapping = p.dotProduct(a) > 0.0;
    if (overlapping) q.negate();
    const double r = p.length();
    const KvGeVector3d w = exact->evalPoint(lo) - c;
    double theta = p.angleTo(w, p.crossProduct(q));
    if (theta == 0.0) theta = (p - w).length() / r;
    auto* seam = new (KvGeImpEllipArc3d::allocTag(), this) KvGeImpEllipArc3d(c, p, q, r, r, 0.0,
                                                                              theta);
    if (!seam) return nullptr;
    setPieceType(seam, KvGeEntityType::kCircArc3d, KvGeEntityType::kCircArc2d);
    KvGePointerArray pieces(2);
    pieces.append(exact.get());
    pieces.append(seam);
    auto* joined = new (KvGeImpCompositeCurve3d::allocTag(), this)
        KvGeImpCompositeCurve3d(pieces, false);
    if (!joined || joined->numCurves() != 2) {
        delete joined;
        delete seam;
        return nullptr;
    }
    setPieceType(joined, KvGeEntityType::kCompositeCurve3d, KvGeEntityType::kCompositeCurve2d);
    if (withRanges) {
        for (int i = 0; i < validStarts->length(); ++i) {
            (*validStarts)[i] = joined->localToGlobalParam((*validStarts)[i], 0);
            (*validEnds)[i] = joined->localToGlobalParam((*validEnds)[i], 0);
        }
        if (overlapping) {
            validStarts->append(joined->localToGlobalParam(0.0, 1));
            validEnds->append(joined->localToGlobalParam(theta, 1));
        }
    }
    // The composite's links alone keep them from now on.
    exact.release()->deleteIfUnkept();
    seam->deleteIfUnkept();
    return joined;
}

KvGeImpCurve3d* KvGeImpCurve3d::exactOffsetBase() const {
    constexpr const char* relation = KvGeImpOffsetCurve3d::kBaseRelation;
    for (DependencyLink* link = firstLink(relation); link; link = nextLink(link, relation))
        if (link->first() == this) return static_cast<KvGeImpCurve3d*>(link->second());
    return nullptr;
}

bool KvGeImpCurve3d::intersectsCurve(KvGeImpCurve3d&, double, double, const KvGeVector3d&,
                                     const KvGeTol&) {
    // Trimming to an intersection waits on the curve/curve intersection
    // object; until then no two curves are trimmed.
    return false;
}
