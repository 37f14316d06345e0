// Where the NURBS curve is not smooth, its smooth pieces, the offsets and
// intersections that run on those pieces, and projection by its control
// points.
#include <algorithm>
#include <cmath>
#include <memory>

#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/intersect/KvGeIntersectionEngine.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeLibVersion.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/polyline/KvGeImpFitData3d.h"

// ------------------------------------------------------------------ breaks

void KvGeImpNurbCurve3d::breaks(KvGeDoubleArray& params, const KvGeTol& tol, bool g1) const {
    // The list is emptied before anything can return, so a curve without a definition yields no
    // breaks rather than the caller's old values. Breaks are appended in knot order, and
    // splitAtParams and intersectWith rely on that ascending order.
    params.setLogicalLength(0);
    if (!hasDefinition()) return;
    const int k = mKnots.length();
    const double knotTol = mKnots.tolerance();
    const double lower = startParam();
    const double upper = endParam();
    KvGeVector3dArray below;
    KvGeVector3dArray above;
    // Visits each distinct interior knot once by jumping over its repeats, and leaves out the
    // first and last groups. With knots 0,0,0,1,1,2,2,2 it starts at index 3, tests x = 1, then
    // jumps to 5 and stops. The max with 1 keeps the index moving even if a multiplicity comes
    // back as 0.
    for (int i = mKnots.multiplicityAt(0); i < k - mKnots.multiplicityAt(k - 1);
         i += std::max(mKnots.multiplicityAt(i), 1)) {
        // A cheap filter: only knots whose continuity is below 1 need the two one-sided
        // evaluations that follow.
        if (continuityAtKnot(i, kvGeGlobalTol) >= 1) continue;
        const double x = mKnots[i];
        // Only where the curve runs on both sides of the knot.
        if (!(x > lower + knotTol && x < upper - knotTol)) continue;
        // At a break the derivative has two values, so the curve is evaluated once from each side.
        // The points are kept too, because a jump in position counts as a break in both modes.
        const KvGePoint3d p = evaluateFromBelow(x, 1, below);
        const KvGePoint3d q = evaluateFromAbove(x, 1, above);
        if (below.length() < 1 || above.length() < 1) continue;
        const KvGeVector3d& d1 = below[0];
        const KvGeVector3d& d2 = above[0];
        bool broken = !p.isEqualTo(q, tol);
        // The G1 test compares direction only, the other also length: one-sided derivatives
        // (1,0,0) and (2,0,0) break C1 but not G1. A zero derivative has no direction to compare,
        // so for G1 it counts as broken.
        if (g1)
            broken = broken || d1.isZeroLength(kvGeGlobalTol) || d2.isZeroLength(kvGeGlobalTol) ||
                     !d1.isCodirectionalTo(d2, tol);
        else
            broken = broken || !d1.isEqualTo(d2, tol);
        if (broken) params.append(x);
    }
}

// Returns true only if at least one break was found; params is overwritten either way.
bool KvGeImpNurbCurve3d::findC1Breaks(KvGeDoubleArray& params, const KvGeTol& tol) const {
    breaks(params, tol, false);
    return !params.isEmpty();
}

bool KvGeImpNurbCurve3d::findG1Breaks(KvGeDoubleArray& params, const KvGeTol& tol) const {
    breaks(params, tol, true);
    return !params.isEmpty();
}

// Cuts the curve from front to back: each split yields a finished head, which goes to pieces, and
// a tail, which is split next. Params must ascend, since a value already passed would lie outside
// the remaining tail. On success the caller owns the pieces; false means nothing was cut and
// pieces is empty.
bool KvGeImpNurbCurve3d::splitAtParams(const KvGeDoubleArray& params, KvGePointerArray& pieces,
                                       const KvGeImpInterval* interval) const {
    pieces.setLogicalLength(0);
    std::unique_ptr<KvGeImpNurbCurve3d> copy;
    // The curve itself is const and must stay whole, so trimming to another interval or opening a
    // periodic form is done on a copy. Otherwise the first split can read directly from this
    // curve.
    if (interval && *interval != mInterval) {
        copy.reset(static_cast<KvGeImpNurbCurve3d*>(copyNear(this)));
        if (!copy) return false;
        copy->trimToParams(interval->lowerBound(), interval->upperBound());
    } else if (isPeriodicForm()) {
        copy.reset(static_cast<KvGeImpNurbCurve3d*>(copyNear(this)));
        if (!copy) return false;
        copy->convertToNonPeriodic();
    }
    const KvGeImpNurbCurve3d* working = copy ? copy.get() : this;
    const double tol = mKnots.tolerance();
    for (int i = 0; i < params.length(); ++i) {
        const double t = params[i];
        if (!(t >= working->startParam() - tol) || !(t < working->endParam() - tol)) break;
        // A cut at either end would leave a piece of no length. For a range of 0 to 4 and params
        // 0, 1, 4, the 0 is skipped, 1 is cut and 4 ends the loop, giving the pieces 0 to 1 and 1
        // to 4.
        if (t <= working->startParam() + tol) continue;
        KvGeImpCurve3d* first = nullptr;
        KvGeImpCurve3d* second = nullptr;
        working->split(t, first, second);
        // Both halves are owned here at once, so a split that gives only one half, or a failed
        // append, frees them on leaving the loop. The head is released only after the array has
        // taken it.
        std::unique_ptr<KvGeImpCurve3d> head(first);
        std::unique_ptr<KvGeImpCurve3d> tail(second);
        if (!head || !tail || pieces.append(head.get()) < 0) break;
        head.release();
        // The reset deletes the curve that was just split if it was a copy, so working must be
        // pointed at the new tail before it is used again.
        copy.reset(static_cast<KvGeImpNurbCurve3d*>(tail.release()));
        working = copy.get();
    }
    if (pieces.isEmpty()) return false;
    // What remains after the last cut is the final piece. If a later split failed, this is the
    // still uncut remainder, so the pieces together still cover the range.
    if (pieces.append(copy.get()) >= 0) copy.release();
    return true;
}

// Splits at the G1 breaks, found with the global tolerance. False means there was nothing to
// split, and then both output arrays are empty. Each new piece gets a flag of 1.
bool KvGeImpNurbCurve3d::explode(KvGePointerArray& curves, KvGeIntArray& newFlags) const {
    curves.setLogicalLength(0);
    newFlags.setLogicalLength(0);
    KvGeDoubleArray params;
    if (!findG1Breaks(params, kvGeGlobalTol) || !splitAtParams(params, curves, nullptr))
        return false;
    for (int i = 0; i < curves.length(); ++i) newFlags.append(1);
    return true;
}

// ---------------------------------------------------- offset, intersection

namespace {

// How far a piece that ends at a cusp stops short of it, in parts of the
// piece's parameter length: the tangent there has no direction to search by.
constexpr double kCuspClearance = 1e-5;

// Inserts t into the ascending list unless a value within tol is there.
void insertSorted(KvGeDoubleArray& values, double t, double tol) {
    // Stops at the first value not clearly below t, which is both the only candidate for a match
    // and the place to insert. With values 1, 3 and t = 2 it stops at index 1 and gives 1, 2, 3;
    // with t equal to 3 the list stays as it is.
    int i = 0;
    while (i < values.length() && values[i] < t - tol) ++i;
    if (i < values.length() && std::fabs(values[i] - t) <= tol) return;
    values.insertAt(i, t);
}

bool isListed(const KvGeDoubleArray& values, double t, double tol) {
    for (int i = 0; i < values.length(); ++i)
        if (std::fabs(values[i] - t) <= tol) return true;
    return false;
}

}  // namespace

// Lists the interior knots where the derivative vanishes on at least one side. Unlike breaks, it
// does not filter by continuity first, so it also finds knots where the curve is formally smooth
// but stands still. That is why intersectWith merges the two lists.
void KvGeImpNurbCurve3d::cuspKnots(KvGeDoubleArray& params, const KvGeTol& tol) const {
    params.setLogicalLength(0);
    if (!hasDefinition()) return;
    const double knotTol = mKnots.tolerance();
    const double lower = startParam();
    const double upper = endParam();
    KvGeVector3dArray below;
    KvGeVector3dArray above;
    for (int i = 0; i < mKnots.length(); i += std::max(mKnots.multiplicityAt(i), 1)) {
        const double x = mKnots[i];
        if (!(x > lower + knotTol && x < upper - knotTol)) continue;
        // Either side standing still leaves the piece on that side without
        // a tangent at its end.
        evaluateFromBelow(x, 1, below);
        evaluateFromAbove(x, 1, above);
        if ((below.length() > 0 && below[0].isZeroLength(tol)) ||
            (above.length() > 0 && above[0].isZeroLength(tol)))
            params.append(x);
    }
}

KvGeImpEntity3d* KvGeImpNurbCurve3d::offset(double distance, const KvGeVector3d& planeNormal,
                                            KvGeDoubleArray* validStarts,
                                            KvGeDoubleArray* validEnds, int option,
                                            const KvGeTol& tol) const {
    KvGePointerArray pieces;
    KvGeIntArray owned;
    // A curve without G1 breaks gives no pieces, so the general offset handles it whole and
    // nothing has to be freed here.
    if (!explode(pieces, owned))
        return KvGeImpCurve3d::offset(distance, planeNormal, validStarts, validEnds, option, tol);

    // The smooth pieces are offset one by one, with fillers at the corners.
    KvGeImpEntity3d* result = nullptr;
    auto* chain =
        new (KvGeImpCompositeCurve3d::allocTag(), this) KvGeImpCompositeCurve3d(pieces, false);
    if (chain) {
        setPieceType(chain, KvGeEntityType::kCompositeCurve3d, KvGeEntityType::kCompositeCurve2d);
        result = chain->offset(distance, planeNormal, validStarts, validEnds, option, tol);
        // The offset keeps the chain as its base when it is a curve.
        chain->deleteIfUnkept();
    }
    // Then the pieces, which the chain or the offset's own curves may hold:
    // with the chain let go first, a failed offset frees them here and now.
    for (int i = 0; i < pieces.length(); ++i)
        static_cast<KvGeImpCurve3d*>(pieces[i])->deleteIfUnkept();
    return result;
}

bool KvGeImpNurbCurve3d::intersectWith(const KvGeImpCurve3d& curve,
                                       const KvGeVector3d& planeNormal,
                                       KvGeIntersectionRecord& record, const KvGeTol& tol) const {
    const double knotTol = mKnots.tolerance();
    KvGeDoubleArray cuts;
    KvGeDoubleArray cusps;
    findC1Breaks(cuts, tol);
    cuspKnots(cusps, tol);
    // A cusp is often a C1 break as well. Inserting within the knot tolerance keeps one entry for
    // both, so no piece of nearly zero length arises between them.
    for (int i = 0; i < cusps.length(); ++i) insertSorted(cuts, cusps[i], knotTol);
    if (cuts.isEmpty()) return KvGeImpCurve3d::intersectWith(curve, planeNormal, record, tol);

    // The general search assumes a smooth curve: each smooth piece is
    // searched on its own, and a crossing at a break, which both pieces
    // beside it find, is kept once.
    record.clear();
    const double lower = startParam();
    const double upper = endParam();
    // The cuts become piece limits by adding the ends of the range: for a range of 0 to 3 with
    // cuts 1 and 2 the bounds are 0, 1, 2, 3, which makes three pieces.
    KvGeDoubleArray bounds;
    if (std::fabs(cuts.first() - lower) > knotTol) bounds.append(lower);
    bounds.append(cuts);
    if (std::fabs(cuts.last() - upper) > knotTol) bounds.append(upper);

    bool found = false;
    for (int i = 0; i + 1 < bounds.length(); ++i) {
        double a = bounds[i];
        double b = bounds[i + 1];
        // The gap scales with the piece. For a piece from 2 to 4 with a cusp at 2, it is 1e-5
        // times 2, so the search starts at 2.00002. It is computed before a and b move, so both
        // ends get the same gap.
        const double clearance = kCuspClearance * (b - a);
        if (isListed(cusps, a, knotTol)) a += clearance;
        if (isListed(cusps, b, knotTol)) b -= clearance;
        const std::unique_ptr<KvGeImpNurbCurve3d> piece(
            static_cast<KvGeImpNurbCurve3d*>(copyNear(this)));
        if (!piece) continue;
        piece->setInterval(KvGeImpInterval(a, b, mInterval.tolerance()), true);
        KvGeIntersectionRecord hits;
        // The base class version is named explicitly. A plain virtual call would enter this
        // override again for the piece instead of running the general search.
        if (!piece->KvGeImpCurve3d::intersectWith(curve, planeNormal, hits, tol)) continue;
        found = true;
        for (int k = 0; k < hits.numPoints(); ++k) {
            double u = 0.0;
            double w = 0.0;
            int code1 = 0;
            int code2 = 0;
            hits.parameters(k, u, w);
            hits.codes(k, code1, code2);
            const KvGePoint3d p = hits.point(k);
            // Points are compared with those already gathered from earlier pieces, and the
            // parameters are compared along with the position.
            if (!isIntersectionRecorded(p, u, w, record, tol))
                record.addPoint(p, u, w, code1, code2, tol.pointTolerance());
        }
    }
    // Runs after the pieces, so that the record already holds their crossings when the cusps are
    // tested.
    if (!cusps.isEmpty() && recordCuspsOn(curve, cusps, planeNormal, record, tol)) found = true;
    return found;
}

bool KvGeImpNurbCurve3d::recordCuspsOn(const KvGeImpCurve3d& curve, const KvGeDoubleArray& cusps,
                                       const KvGeVector3d& planeNormal,
                                       KvGeIntersectionRecord& record, const KvGeTol& tol) const {
    // The pieces stop short of a cusp, so a meeting at its very point falls
    // between them: each cusp is tested on the other curve apart.
    KvGeImpPlanarEnt plane;
    const bool coplanar = isCoplanarWith(curve, plane, tol);
    KvGeImpInterval otherRange(1e-12);
    curve.getInterval(otherRange);
    const KvGeRangeSeam seam = rangeSeamOf(*this, mInterval, tol);
    const KvGeRangeSeam otherSeam = rangeSeamOf(curve, otherRange, tol);
    KvGeImpPointOnCurve3d onThis(this);
    KvGeImpPointOnCurve3d onOther(&curve);
    bool found = false;
    for (int i = 0; i < cusps.length(); ++i) {
        const KvGePoint3d p = evalPoint(cusps[i]);
        double w = 0.0;
        // Most cusps do not touch the other curve; one that does also yields w, its parameter
        // there, which the record needs beside the cusp's own parameter.
        if (!curve.isOnWithParam(p, w, tol)) continue;
        // Evaluated at the cusp, the curve heads the way it goes on.
        if (recordCandidate(p, cusps[i], w, onThis, onOther, coplanar, planeNormal, seam,
                            otherSeam, record, tol, tol.pointTolerance()))
            found = true;
    }
    return found;
}

// -------------------------------------------------------------- projection

KvGePoint3d KvGeImpNurbCurve3d::extremePointAlong(const KvGePoint3d& point,
                                                  const KvGeVector3d& lineDirection,
                                                  const KvGeVector3d& projectionDirection,
                                                  const KvGeMatrix3d& matrix) const {
    // Finds the point of this unprojected curve that belongs to an approximate end of its image,
    // refines it and maps it through matrix. Callers pass a point in the image, so distances are
    // measured across the projection direction, ignoring any offset along it.
    const KvGeVector3d v = projectionDirection.normal();
    KvGeImpBoundBlock3d block;
    boundBlock(block, 3, mInterval, false);
    KvGePoint3d low, high;
    block.getMinMaxPoints(low, high);
    // The sampling step is one hundredth of the bounding box diagonal, so it follows the size of
    // the curve.
    const double step = 0.01 * low.distanceTo(high);
    KvGeImpPointOnCurve3d onCurve;
    KvGePoint3dArray samples;
    KvGeDoubleArray params;
    samplePoints(startParam(), endParam(), step, onCurve, samples, params, nullptr, nullptr);
    KvGePoint3d result = point;
    if (samples.isEmpty()) return result.transformBy(matrix);
    int nearest = 0;
    double best = -1.0;
    for (int i = 0; i < samples.length(); ++i) {
        const KvGeVector3d w = samples[i] - point;
        // Removing the part of w along v leaves the distance from the sample to the line through
        // point in the projection direction. With v = (0,0,1) and w = (3,4,9) it is 5, whatever
        // the height.
        const double off = (w - w.dotProduct(v) * v).length();
        if (best < 0.0 || off < best) {
            best = off;
            nearest = i;
        }
    }
    result = samples[nearest];
    // Only an inner sample is refined. At an end of the curve the extreme need not have a
    // vanishing derivative, so the end sample is taken as it is.
    if (nearest > 0 && nearest + 1 < samples.length()) {
        double g = params[nearest];
        KvGeVector3d derivatives[2];
        for (int step = 0; step < 100; ++step) {
            const KvGePoint3d c = evalDerivs(g, 2, derivatives, nullptr);
            const double h = derivatives[0].dotProduct(lineDirection);
            const double l = derivatives[1].dotProduct(lineDirection);
            if (std::fabs(l) < 1e-6) break;
            // A Newton step towards the parameter where the first derivative has no component
            // along the line. Only half is applied, to damp overshoot: h = 0.2 and l = -2 give m =
            // 0.1 and move g by 0.05. If l is nearly zero or 100 rounds do not settle, the nearest
            // sample remains the result.
            const double m = -h / l;
            if (std::fabs(m) < 1e-8) {
                result = c;
                break;
            }
            g += 0.5 * m;
        }
    }
    return result.transformBy(matrix);
}

KvGeImpEntity3d* KvGeImpNurbCurve3d::project(const KvGeImpPlanarEnt& plane,
                                             const KvGeVector3d& direction,
                                             const KvGeTol& tol) const {
    std::unique_ptr<KvGeImpNurbCurve3d> image(static_cast<KvGeImpNurbCurve3d*>(copyNear(this)));
    if (!image || !hasDefinition()) return image.release();
    const KvGePlane carrier(plane.pointOnPlane(), plane.normal());
    const KvGeMatrix3d projection = KvGeMatrix3d::projection(carrier, direction);
    image->transformBy(projection);

    // Collapsed into a line: the segment between its extreme points.
    KvGeImpLinearEnt3d line;
    if (image->isLinear(line, tol)) {
        const KvGePoint3d origin = line.pointOnLine();
        const KvGeVector3d u = line.direction().normal();
        double lowest = 0.0;
        double highest = 0.0;
        KvGePoint3d a, b;
        // The control points bound the curve but need not lie on it. An unweighted quadratic with
        // coordinates 0, 10, 4 along the line gives a highest of 10, while the curve itself
        // reaches only 6.25. So a and b are first guesses, corrected by extremePointAlong below.
        for (int i = 0; i < image->numControlPoints(); ++i) {
            const KvGePoint3d p = image->euclideanAt(i);
            const double c = (p - origin).dotProduct(u);
            if (i == 0 || c < lowest) {
                lowest = c;
                a = origin + c * u;
            }
            if (i == 0 || c > highest) {
                highest = c;
                b = origin + c * u;
            }
        }
        if (a.distanceTo(b) > tol.pointTolerance()) {
            const KvGePoint3d first = image->euclideanAt(0);
            // The segment should start at the end nearer the curve's first control point, so that
            // it keeps the curve's sense as far as possible. This must precede along, which is
            // taken from a to b.
            if (b.distanceTo(first) < a.distanceTo(first)) std::swap(a, b);
            const KvGeVector3d along = (b - a).normal();
            a = extremePointAlong(a, along, direction, projection);
            b = extremePointAlong(b, along, direction, projection);
            auto* segment =
                new (KvGeImpLinearEnt3d::allocTag(), this) KvGeImpLinearEnt3d(a, b, true, true);
            setPieceType(segment, KvGeEntityType::kLineSeg3d, KvGeEntityType::kLineSeg2d);
            return segment;
        }
    }

    // Coincident control points would leave the image without a tangent
    // there: one of each pair is moved a little apart.
    int kind = 0;
    if (image->isDegenerateKind(kind, tol)) {
        const bool newer = kvGeAlgorithmVersion.get() >= KvGeLibVersion(227, 0, 0, 0);
        KvGePoint3dArray& points = image->mControlPoints;
        const int n = points.length();
        for (int i = 1; i < n; ++i) {
            if (!image->euclideanAt(i).isEqualTo(image->euclideanAt(i - 1), tol)) continue;
            int moved = -1;
            int toward = -1;
            // Chooses the point to move so that the first and last control points stay put: the
            // pair 0 and 1 moves 1 towards 2, and any later pair moves its earlier point back
            // towards the one before it. With only two points there is none to move.
            if (i == 1 && n > 2) {
                moved = 1;
                toward = 2;
            } else if (i >= 2) {
                moved = i - 1;
                toward = i - 2;
            }
            if (moved < 0) continue;
            const KvGeVector3d difference = image->euclideanAt(toward) - image->euclideanAt(moved);
            const double distance = difference.length();
            // Stored control points carry their weight, while difference is between Euclidean
            // points, so the shift is multiplied by the weight to move the real point by share
            // times difference.
            const double w = image->isRational() ? image->mWeights[moved] : 1.0;
            double share = 0.4;
            // From library version 227 on, the shift is a fixed 1e-6 where there is room: at
            // distance 0.002 the share is 0.0005. Closer points move half the way. Older versions
            // move 40 percent of the distance, here 0.0008, and keep doing so to reproduce their
            // results.
            if (newer) share = distance > 1e-6 ? 1e-6 / distance : 0.5;
            points[moved] += (w * share) * difference;
        }
        // The points were changed in place through a reference, so the evaluator is dropped before
        // the image is evaluated again.
        image->dropEvaluator();
    }
    return image.release();
}

// -------------------------------------------------------------- diagnostics

bool KvGeImpNurbCurve3d::fitDataMatchesCurve() const {
    // Checks whether the stored fit data still describes this curve: each fit point must lie at
    // its parameter, and both end conditions must hold.
    if (!mFitData) return false;
    const KvGePoint3dArray& points = mFitData->controlPoints();
    const KvGeKnotVector& params = mFitData->knots();
    for (int i = 0; i < points.length() && i < params.length(); ++i)
        if (!points[i].isEqualTo(evalPoint(params[i]))) return false;
    KvGeVector3d derivatives[2];
    KvGeVector3d tangent;
    evalDerivs(startParam(), 2, derivatives, nullptr);
    // Where no start tangent is stored, the natural end condition is expected instead, that is, a
    // second derivative of zero. The end of the curve is tested the same way.
    if (mFitData->startTangent(tangent) ? !tangent.isEqualTo(derivatives[0])
                                        : !derivatives[1].isZeroLength())
        return false;
    evalDerivs(endParam(), 2, derivatives, nullptr);
    return mFitData->endTangent(tangent) ? tangent.isEqualTo(derivatives[0])
                                         : derivatives[1].isZeroLength();
}

// Decides from the control points alone: a span lies in the convex hull of its control points when
// weights are positive, so if these are within tolerance of a line, the span is too. spanInterval
// and line may already be changed when the result is false.
bool KvGeImpNurbCurve3d::isSpanLinear(double t, KvGeImpInterval& spanInterval,
                                      KvGeImpLinearEnt3d& line, const KvGeTol& tol) const {
    if (!hasDefinition() || !std::isfinite(t)) return false;
    const int s = knotSpan(wrapParam(t));
    if (s < 0) return false;
    spanInterval.set(mKnots[s], mKnots[s + 1]);
    const int distinct = distinctPoints();
    const auto point = [&](int i) {
        // The double remainder also wraps negative indices: with 5 distinct points, -1 becomes 4.
        if (isPeriodicForm()) i = ((i % distinct) + distinct) % distinct;
        return euclideanAt(std::clamp(i, 0, mControlPoints.length() - 1));
    };
    // A span depends on as many control points as the order, ending at index s. For order 4 and s
    // = 5 these are 2 to 5: the outer two define the line and the loop measures 3 and 4.
    const KvGePoint3d first = point(s - order() + 1);
    const KvGePoint3d last = point(s);
    // Coincident outer points give no direction for the line, so such a span is reported as not
    // linear.
    if (first.isEqualTo(last, tol)) return false;
    line.set(first, last, false, false);
    const KvGeVector3d u = (last - first).normal();
    for (int i = s - order() + 2; i < s; ++i) {
        const KvGeVector3d w = point(i) - first;
        if ((w - w.dotProduct(u) * u).length() > tol.pointTolerance()) return false;
    }
    return true;
}
