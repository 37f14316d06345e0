/*
 * Gives curve classes default answers built on a few virtual operations they supply or override.
 * Point queries run from evalPoint through evaluate to a scratch point on the curve, and the
 * end-point queries feed the bounds from getInterval into that same path. The bound block and the
 * public closest point first ask whether the curve has collapsed to a position or segment, and
 * turn to the general virtual methods only when that shortcut does not apply. Nothing is stored
 * here between calls, so an override of evaluate or getInterval changes the dependent answers at
 * once.
 */
#include "kernel/entities/curve/KvGeImpCurve3d.h"

#include <memory>

#include "kernel/entities/curve/KvGeCurve3d.h"
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/extension/KvGeExtensionEntries.h"

// ------------------------------------------------------ entity interface

bool KvGeImpCurve3d::isKindOf(int code, bool asPublic) const {
    // Just one of the two codes matches at this level: a curve with a negative type code answers a
    // public query as kCurve2d, but an internal one as kCurve3d.
    const int own =
        asPublic && entityType() < 0 ? KvGeEntityType::kCurve2d : KvGeEntityType::kCurve3d;
    return code == own || KvGeImpEntity3d::isKindOf(code, asPublic);
}

bool KvGeImpCurve3d::isOn(const KvGePoint3d& p, const KvGeTol& tol) const {
    // The parameter is found and dropped, so an override of isOnWithParam also decides this
    // answer.
    double t = 0.0;
    return isOnWithParam(p, t, tol);
}

// ---------------------------------------------------------- conversions

void KvGeImpCurve3d::convertTo2d() {}

void KvGeImpCurve3d::convertTo3d() {}

// ------------------------------------------------------------ intervals

void KvGeImpCurve3d::getIntervalAndEndPoints(KvGeImpInterval& interval, KvGePoint3d& start,
                                             KvGePoint3d& end) const {
    getInterval(interval);
    const bool below = interval.isBoundedBelow();
    const bool above = interval.isBoundedAbove();
    if (below) start = evalPoint(interval.lowerBound());
    if (above) end = evalPoint(interval.upperBound());
    // At most one of these two copies runs, and its source was evaluated just above, so neither
    // spreads a point that was never set.
    if (below && !above) end = start;
    if (above && !below) start = end;
}

// The result must be tested before the point is taken as a start: on a curve bounded only above,
// the answer is false, yet point has been overwritten with the end point.
bool KvGeImpCurve3d::hasStartPoint(KvGePoint3d& point) const {
    KvGeImpInterval interval;
    KvGePoint3d end;
    getIntervalAndEndPoints(interval, point, end);
    return interval.isBoundedBelow();
}

bool KvGeImpCurve3d::hasEndPoint(KvGePoint3d& point) const {
    KvGeImpInterval interval;
    KvGePoint3d start;
    getIntervalAndEndPoints(interval, start, point);
    return interval.isBoundedAbove();
}

// ------------------------------------------------------------ projection

KvGeImpEntity3d* KvGeImpCurve3d::project(const KvGeImpPlanarEnt&, const KvGeVector3d&,
                                         const KvGeTol&) const {
    return nullptr;
}

// ---------------------------------------------------------------- pieces

bool KvGeImpCurve3d::explode(KvGePointerArray& curves, KvGeIntArray& indices) const {
    // Both outputs are emptied even though the answer is false, so a caller reusing its arrays
    // finds no pieces from an earlier call.
    curves.setLogicalLength(0);
    indices.setLogicalLength(0);
    return false;
}

bool KvGeImpCurve3d::hasSameCarrier(const KvGeImpCurve3d& curve, bool& sameDirection,
                                    const KvGeTol& tol) const {
    // Set before the comparison, so it is true even when the curves differ; it means something
    // only when the method returns true.
    sameDirection = true;
    return isEqualTo(curve, tol);
}

// ------------------------------------------------------------- evaluation

KvGePoint3d KvGeImpCurve3d::evaluate(double t, int n, KvGeVector3dArray& derivatives) const {
    KvGeImpPointOnCurve3d onThis(this, t);
    // Emptying the array first puts order 1 at index 0. With n = 2 the array ends with two
    // entries, and with n = 5 it ends with three; zero or a negative n leaves it empty.
    derivatives.setLogicalLength(0);
    // The record holds orders 1 to 3 only.
    const int orders = n < CurveEvalRecord::kMaxOrder ? n : CurveEvalRecord::kMaxOrder;
    for (int order = 1; order <= orders; ++order) derivatives.append(onThis.derivative(order));
    return onThis.point();
}

KvGePoint3d KvGeImpCurve3d::evalPoint(double t) const {
    KvGeVector3dArray scratch;
    // Order 0 asks for no derivatives, and the call is virtual, so a class that replaces evaluate
    // gets a matching evalPoint.
    return evaluate(t, 0, scratch);
}

namespace {

// The smallest power-of-two multiple of 1e-20 that moves t in that direction.
double stepOff(double t, double sign) noexcept {
    // A fixed step would be lost to rounding at large t, hence the doubling. At t = 0 the first
    // try already works; at t = 1 going down, 1e-20 doubles 13 times to about 8.2e-17, and the
    // result is the next double below 1.
    double b = 1e-20;
    while (t + sign * b == t) b = b + b;
    return t + sign * b;
}

}  // namespace

KvGePoint3d KvGeImpCurve3d::evaluateFromBelow(double t, int n,
                                              KvGeVector3dArray& derivatives) const {
    // The stepped parameter is not clamped to the interval, so at the lower bound it falls just
    // outside.
    return evaluate(stepOff(t, -1.0), n, derivatives);
}

KvGePoint3d KvGeImpCurve3d::evaluateFromAbove(double t, int n,
                                              KvGeVector3dArray& derivatives) const {
    return evaluate(stepOff(t, 1.0), n, derivatives);
}

// ---------------------------------------------------------------- helpers

namespace {

// The ends of the segment a curve degenerate to one stands for: those of its
// degenerate entity. A flattened closed curve starts and ends at one point,
// which is no end of the segment it has become.
bool degenerateSegmentEnds(const KvGeImpCurve3d& curve, KvGePoint3d& start, KvGePoint3d& end) {
    KvGeImpEntity3d* made = nullptr;
    if (!curve.isDegenerateEntity(made, kvGeGlobalTol) || !made) return false;
    // The entity is new and belongs to this function; holding it here releases it on each return
    // below, after the ends have been copied out.
    const std::unique_ptr<KvGeImpEntity3d> entity(made);
    // This test guards the cast below: a curve collapsed to a position yields an entity without
    // segment ends, and the function answers false.
    if (!entity->isKindOf(KvGeEntityType::kLinearEnt3d, false)) return false;
    const auto& segment = static_cast<const KvGeImpLinearEnt3d&>(*entity);
    start = segment.startPoint();
    end = segment.endPoint();
    return true;
}

bool isSegmentKind(int kind) noexcept {
    return kind == KvGeEntityType::kLineSeg3d || kind == KvGeEntityType::kLineSeg2d;
}

}  // namespace

void KvGeImpCurve3d::setPieceType(KvGeImpCurve3d* piece, int code3d, int code2d) const noexcept {
    // Callers pass both codes as positive numbers, the sign being applied here from this curve's
    // own type; a null piece is ignored.
    if (piece) piece->setEntityType(entityType() < 0 ? -code2d : code3d);
}

void KvGeImpCurve3d::boundBlockOfCurve(KvGeImpBoundBlock3d& result, int dimension,
                                       bool oriented) const {
    int kind = 0;
    if (isDegenerateKind(kind, kvGeGlobalTol)) {
        KvGePoint3d start, end;
        // The segment's own ends are tried first because a flattened closed curve has coinciding
        // end points, which would shrink the box to one point.
        if (isSegmentKind(kind) && degenerateSegmentEnds(*this, start, end)) {
            result.set(start, end);
            return;
        }
        const bool hasStart = hasStartPoint(start);
        const bool hasEnd = hasEndPoint(end);
        // With a single bounded side both corners are the same point, so the box has no extent.
        if (hasStart || hasEnd) result.set(hasStart ? start : end, hasEnd ? end : start);
        return;
    }
    KvGeImpInterval interval(1e-12);
    getInterval(interval);
    boundBlock(result, dimension, interval, oriented);
}

KvGePoint3d KvGeImpCurve3d::publicClosestPointTo(const KvGePoint3d& point,
                                                 const KvGeTol& tol) const {
    int kind = 0;
    // Degeneracy is judged by the global tolerance; the caller's tol reaches only the
    // closest-point search itself.
    if (isDegenerateKind(kind, kvGeGlobalTol)) {
        if (kind == KvGeEntityType::kPosition3d || kind == KvGeEntityType::kPosition2d) {
            KvGeImpInterval interval(1e-12);
            getInterval(interval);
            // A collapsed curve has the same point at every parameter, within tolerance, so one
            // parameter is enough and the query point plays no part.
            return evalPoint(interval.boundValue());
        }
        if (isSegmentKind(kind)) {
            KvGePoint3d start, end;
            if (!degenerateSegmentEnds(*this, start, end)) {
                // The results can be ignored when one side is bounded: both calls then deliver
                // that side's point, and the segment shrinks to it.
                hasStartPoint(start);
                hasEndPoint(end);
            }
            return KvGeImpLinearEnt3d(start, end, true, true).closestPointTo(point, tol);
        }
    }
    // Any other degenerate kind still has an ordinary closest point.
    return closestPointTo(point, tol);
}

// Only boundedness is compared, not the values. A curve over [0, unbounded) accepts [2, unbounded)
// but refuses [2, 5], and a refusal leaves the curve unchanged.
bool KvGeImpCurve3d::publicSetInterval(const KvGeImpInterval& interval) {
    KvGeImpInterval current(1e-12);
    getInterval(current);
    // Bounding an unbounded side, or the reverse, would change the kind.
    if (interval.isBoundedBelow() != current.isBoundedBelow() ||
        interval.isBoundedAbove() != current.isBoundedAbove())
        return false;
    setInterval(interval, true);
    return true;
}

void KvGeImpCurve3d::presetPointOnCurve(KvGeImpPointOnCurve3d& pointOnCurve, double t,
                                        const KvGePoint3d& point) const {
    // The pair is stored as given, with no check here that the point lies at t; the caller must
    // pass a matching pair.
    pointOnCurve.presetPoint(t, point);
}

// C++ lets a derived class reach a protected member only through its own type, so calls on an
// arbitrary other curve go through this static member of the base. Dispatch stays virtual, and the
// other curve's override runs.
bool KvGeImpCurve3d::callIsWithinInterval(const KvGeImpCurve3d& other, const KvGePoint3d& point,
                                          const KvGeTol& tol) {
    return other.isWithinInterval(point, tol);
}

void KvGeImpCurve3d::callProjectPointAlong(const KvGeImpCurve3d& other,
                                           const KvGeImpPointOnCurve3d& source,
                                           const KvGeImpPlanarEnt& plane,
                                           const KvGeVector3d& direction,
                                           KvGeImpPointOnCurve3d& pointOnCurve,
                                           const KvGeTol& tol) {
    other.projectPointAlong(source, plane, direction, pointOnCurve, tol);
}

void KvGeImpCurve3d::deleteExternalCurve(void* representation) {
    kvGeExtDeleteCurve(representation);
}

KvGeEntity3d* KvGeImpCurve3d::newBorrowingHandle() {
    // The handle borrows this curve instead of owning it, so the curve must outlive the handle.
    return new (KvGeCurve3d::allocTag(), this) KvGeCurve3d(this, KvGeHandleOwnership::kBorrowsImp);
}
