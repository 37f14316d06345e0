// The offset of a composite curve: the chain of its components' offsets,
// with the gaps and overlaps at the joints closed by fillers.

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPosition3d.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// How a convex joint is closed; a concave one always gets an invalid arc.
enum KvGeOffsetJoint : int {
    // Any value other than the two below also gives an arc, and the arc is the fallback when an
    // extension or a chamfer finds no intersection.
    kJointArc = 0,
    kJointChamfer = 1,
    kJointExtend = 2,
};

KvGeImpInterval intervalOf(const KvGeImpCurve3d& curve) {
    KvGeImpInterval interval(1e-12);
    curve.getInterval(interval);
    return interval;
}

// A range of one offset piece, by the index of that piece.
struct OffsetRange {
    // Both ends are parameters of the new composite. The piece index counts fillers too, so two
    // pieces with a filler between them are 2 apart.
    double start = 0.0;
    double end = 0.0;
    int piece = 0;
};

}  // namespace

// Works from the original components rather than their offsets: the tangents at the joint give the
// directions to the two offset ends, and the way the chain turns tells an overlap from a gap. A
// filler goes to the end of pieces, so for an inner joint the call must come after the previous
// piece is appended and before the next one is. False means either that nothing needed filling or
// that no filler could be made.
bool KvGeImpCompositeCurve3d::fillOffsetJoint(double distance, const KvGeVector3d& normal,
                                              const KvGeImpCurve3d& previous,
                                              const KvGeImpCurve3d& next,
                                              KvGeImpCurve3d& previousPiece,
                                              KvGeImpCurve3d& nextPiece, int jointType,
                                              const KvGeTol& tol, KvGePointerArray& pieces,
                                              KvGePointerArray& invalidArcs) const {
    const double at = intervalOf(previous).upperBound();
    const double from = intervalOf(next).lowerBound();
    KvGeImpPointOnCurve3d onPrevious(&previous, at);
    KvGeImpPointOnCurve3d onNext(&next, from);
    // The joint point comes from previous alone, so next is taken to start at the same place.
    const KvGePoint3d p = onPrevious.point();
    const KvGeVector3d t1 = onPrevious.derivative(1);
    const KvGeVector3d t2 = onNext.derivative(1);
    // Without tangents there is no side to fill.
    if (t1.isZeroLength() || t2.isZeroLength()) return false;
    // The sign of the distance goes into side, which flips both directions below; the radius r can
    // then stay positive.
    const KvGeVector3d side = distance * normal;
    // With distance 1, normal (0,0,1) and t1 = (1,0,0), u1 is (0,1,0): a positive distance offsets
    // to the left of the direction of travel.
    const KvGeVector3d u1 = side.crossProduct(t1).normal(kvGeGlobalTol);
    const KvGeVector3d u2 = side.crossProduct(t2).normal(kvGeGlobalTol);
    const double r = std::fabs(distance);
    // Measured about -side, a right turn from (1,0,0) to (0,-1,0) at distance 1 takes u1 = (0,1,0)
    // to u2 = (1,0,0) through a quarter turn, while the matching left turn gives three quarters.
    const double a = u1.angleTo(u2, -side);
    const KvGePoint3d e1 = p + r * u1;
    const KvGePoint3d e2 = p + r * u2;
    // At a smooth joint the offset ends already meet, and a filler would have no length.
    if (e1.isEqualTo(e2, tol)) return false;

    // Positive when next heads towards the offset side, so that the offsets cross. In the example
    // at distance 1, the left turn gives 1 and the right turn gives -1.
    double s = u1.dotProduct(t2);
    if (u1.isPerpendicularTo(t2, tol)) {
        // Tangent directions in line: the bend decides the side.
        const KvGeVector3d c1 = onPrevious.derivative(2);
        // At a cusp t2 runs against t1 and s is about 0, so it tells nothing. The second
        // derivative of previous is tried first, and that of next only if the first one is zero.
        s = !c1.isZeroLength() ? c1.dotProduct(u2) : onNext.derivative(2).dotProduct(u1);
    }
    const KvGeVector3d minor = t1.normal(kvGeGlobalTol);

    if (s >= 0.0) {
        // Concave: the pieces overlap, and the arc that joins them loops
        // back; it is kept apart as invalid.
        double sweep = kTwoPi - a;
        // An angle of a full turn would leave an arc without extent, so it becomes a whole circle.
        if (sweep == 0.0) sweep = kTwoPi;
        // The minor axis is reversed to turn towards u2 the short way. In the left turn above, a
        // is three quarters of a turn, so the arc sweeps one quarter from (0,1,0) to (-1,0,0).
        auto* arc = new (KvGeImpEllipArc3d::allocTag(), this)
            KvGeImpEllipArc3d(p, u1, -minor, r, r, 0.0, sweep);
        if (!arc) return false;
        setPieceType(arc, KvGeEntityType::kCircArc3d, KvGeEntityType::kCircArc2d);
        if (pieces.append(arc) < 0) {
            delete arc;
            return false;
        }
        // A second reference only: pieces remains the owner, and offset uses this list to mark the
        // arc on the result.
        invalidArcs.append(arc);
        return true;
    }

    // Saved before any intersection is tried, so that a chamfer that fails halfway can be undone.
    const KvGeImpInterval previousRange = intervalOf(previousPiece);
    const double previousEnd = previousRange.upperBound();
    const double nextStart = intervalOf(nextPiece).lowerBound();
    // When the two pieces meet by themselves no filler is added; otherwise control falls through
    // to the arc.
    if (jointType == kJointExtend &&
        previousPiece.intersectsCurve(nextPiece, previousEnd, nextStart, normal, tol))
        return true;
    if (jointType == kJointChamfer) {
        // The chamfer line touches the would-be arc at its middle, at distance r from the joint
        // along the bisector of u1 and u2.
        KvGeVector3d b = (u1 + u2).normal(kvGeGlobalTol);
        // Opposite directions cancel out and have no bisector; the end tangent of previous then
        // points out of the gap.
        if (b.isZeroLength()) b = minor;
        const KvGeVector3d across = u1.crossProduct(u2);
        // Perpendicular to the bisector and running from e1 towards e2. For u1 = (0,1,0) and u2 =
        // (1,0,0) it points along (1,-1,0). Parallel directions have no cross product, so the line
        // through both ends is used.
        const KvGeVector3d along = across.isZeroLength() ? e2 - e1 : across.crossProduct(b);
        std::unique_ptr<KvGeImpLinearEnt3d> chamfer(new (KvGeImpLinearEnt3d::allocTag(), this)
                                                        KvGeImpLinearEnt3d(p + r * b, along,
                                                                           false, false));
        constexpr double kNoBound = std::numeric_limits<double>::max();
        if (chamfer && previousPiece.intersectsCurve(*chamfer, previousEnd, kNoBound, normal, tol)) {
            // Read after the first intersection, so the second one works with the start the line
            // has by then.
            const double chamferStart = chamfer->interval().lowerBound();
            if (chamfer->intersectsCurve(nextPiece, chamferStart, nextStart, normal, tol)) {
                setPieceType(chamfer.get(), KvGeEntityType::kLineSeg3d,
                             KvGeEntityType::kLineSeg2d);
                if (pieces.append(chamfer.get()) >= 0) {
                    // Ownership passes to pieces only once the append has succeeded; until then
                    // the smart pointer deletes the line on the way to the arc.
                    chamfer.release();
                    return true;
                }
            }
            // The arc below starts at the original offset end e1, so the previous piece has to get
            // its own range back first.
            previousPiece.setInterval(previousRange, true);
        }
    }
    // Convex: the pieces part, and an arc about the joint closes the gap.
    auto* arc =
        new (KvGeImpEllipArc3d::allocTag(), this) KvGeImpEllipArc3d(p, u1, minor, r, r, 0.0, a);
    if (!arc) return false;
    setPieceType(arc, KvGeEntityType::kCircArc3d, KvGeEntityType::kCircArc2d);
    if (pieces.append(arc) < 0) {
        delete arc;
        return false;
    }
    return true;
}

// Offsets the components in order, puts fillers between neighbours and builds one composite from
// the list. The result is null on failure, a position when nothing but a point is left, and
// otherwise a composite. Valid ranges are reported only if both arrays are given.
KvGeImpEntity3d* KvGeImpCompositeCurve3d::offset(double distance, const KvGeVector3d& planeNormal,
                                                 KvGeDoubleArray* validStarts,
                                                 KvGeDoubleArray* validEnds, int jointType,
                                                 const KvGeTol& tol) const {
    const int n = numCurves();
    if (!std::isfinite(distance) || n == 0) return nullptr;
    const bool withRanges = validStarts && validEnds;
    if (withRanges) {
        validStarts->setLogicalLength(0);
        validEnds->setLogicalLength(0);
    }
    // Every piece made here is owned by this list until the new composite
    // holds it.
    KvGePointerArray pieces;
    KvGePointerArray invalidArcs;
    // Used for failures before the composite takes over; it returns null so that callers can
    // return it directly.
    const auto dropAll = [&pieces]() {
        for (int i = 0; i < pieces.length(); ++i) delete static_cast<KvGeImpEntity3d*>(pieces[i]);
        return nullptr;
    };
    KvGeDoubleArray rangeStarts, rangeEnds;
    KvGeIntArray rangePieces;
    bool degenerate = false;
    KvGePoint3d lastPoint;
    KvGeImpCurve3d* previousPiece = nullptr;
    KvGeImpCurve3d* firstPiece = nullptr;

    for (int i = 0; i < n; ++i) {
        KvGeDoubleArray starts, ends;
        KvGeImpEntity3d* made =
            curveAt(i)->offset(distance, planeNormal, withRanges ? &starts : nullptr,
                               withRanges ? &ends : nullptr, jointType, tol);
        if (!made) return dropAll();
        if (!made->isKindOf(KvGeEntityType::kCurve3d, false)) {
            // Shrunk onto a point: nothing to chain, and no joint with it.
            if (made->isKindOf(KvGeEntityType::kPointEnt3d, false)) {
                // Only the last such point is remembered, and it matters only if no curve is left
                // at all.
                lastPoint = static_cast<const KvGeImpPointEnt3d*>(made)->point();
                degenerate = true;
            }
            delete made;
            // Cleared so that the next component gets no filler against a piece that does not
            // exist.
            previousPiece = nullptr;
            continue;
        }
        auto* piece = static_cast<KvGeImpCurve3d*>(made);
        if (previousPiece)
            fillOffsetJoint(distance, planeNormal, *curveAt(i - 1), *curveAt(i), *previousPiece,
                            *piece, jointType, tol, pieces, invalidArcs);
        const int index = pieces.append(piece);
        if (index < 0) {
            delete piece;
            return dropAll();
        }
        // The ranges are still in the piece's own parameters here; they can be converted only once
        // the composite exists.
        for (int k = 0; k < starts.length() && k < ends.length(); ++k) {
            rangeStarts.append(starts[k]);
            rangeEnds.append(ends[k]);
            rangePieces.append(index);
        }
        // Stays null if the first component collapsed, which also rules out a filler across the
        // closing seam.
        if (i == 0) firstPiece = piece;
        previousPiece = piece;
    }
    KvGePoint3d start, end;
    // One component closes its own seam; a chain is closed across its ends.
    if (n > 1 && firstPiece && previousPiece && previousPiece != firstPiece &&
        curveAt(n - 1)->hasEndPoint(end) && curveAt(0)->hasStartPoint(start) &&
        end.isEqualTo(start))
        fillOffsetJoint(distance, planeNormal, *curveAt(n - 1), *curveAt(0), *previousPiece,
                        *firstPiece, jointType, tol, pieces, invalidArcs);

    if (pieces.isEmpty()) {
        // No curve and no point either means that there is nothing to return.
        if (!degenerate) return nullptr;
        auto* position = new (KvGeImpPosition3d::allocTag(), this) KvGeImpPosition3d(lastPoint);
        if (position && entityType() < 0) position->attach2d(nullptr, KvGeEntityType::kPosition2d);
        return position;
    }

    auto* result = new (KvGeImpCompositeCurve3d::allocTag(), this)
        KvGeImpCompositeCurve3d(pieces, true);
    // Every piece, or every component of a piece that is a composite, must
    // be held: an offset with a piece missing is no offset.
    int expected = 0;
    // A line, an arc and a composite of three components make 5 expected curves.
    for (int i = 0; i < pieces.length(); ++i) {
        const auto* piece = static_cast<const KvGeImpCurve3d*>(pieces[i]);
        expected += piece->isKindOf(KvGeEntityType::kCompositeCurve3d, false)
                        ? static_cast<const KvGeImpCompositeCurve3d*>(piece)->numCurves()
                        : 1;
    }
    if (result && result->numCurves() != expected) {
        delete result;
        result = nullptr;
    }
    if (!result) return dropAll();
    setPieceType(result, KvGeEntityType::kCompositeCurve3d, KvGeEntityType::kCompositeCurve2d);
    result->addLink(const_cast<KvGeImpCompositeCurve3d*>(this),
                    KvGeImpOffsetCurve3d::kBaseRelation);
    // The arcs are already in the chain; this second relation lets them be told apart as invalid.
    for (int i = 0; i < invalidArcs.length(); ++i)
        result->keep(static_cast<KvGeImpCurve3d*>(invalidArcs[i]), kInvalidArcRelation);

    // Has to run before the pieces are released below, because the mapping still reads them,
    // including composites that were only exploded into the result.
    if (withRanges) {
        // A piece's parameter on the new composite, through the composite the
        // piece was when it was exploded into it.
        const auto onResult = [result](const KvGeImpCurve3d* piece, double u) {
            int k = result->mComponents.indexOf(piece);
            if (k >= 0) return result->localToGlobalParam(u, k);
            if (piece->isKindOf(KvGeEntityType::kCompositeCurve3d, false)) {
                const auto* inner = static_cast<const KvGeImpCompositeCurve3d*>(piece);
                int j = 0;
                // Two steps: from the inner composite to its component j, then from that
                // component's place in the result to the result's parameter.
                const double v = inner->globalToLocalParam(u, j);
                k = j >= 0 ? result->mComponents.indexOf(inner->curveAt(j)) : -1;
                if (k >= 0) return result->localToGlobalParam(v, k);
            }
            return u;
        };
        bool open = false;
        OffsetRange merged;
        for (int r = 0; r < rangeStarts.length(); ++r) {
            const auto* piece = static_cast<const KvGeImpCurve3d*>(pieces[rangePieces[r]]);
            OffsetRange next;
            next.start = onResult(piece, rangeStarts[r]);
            next.end = onResult(piece, rangeEnds[r]);
            next.piece = rangePieces[r];
            // Ranges that meet across a joint without a filler are one.
            if (open && next.piece - merged.piece <= 1 &&
                result->evalPoint(merged.end).isEqualTo(result->evalPoint(next.start), tol)) {
                // The merged range takes over the index of the later piece, so a run of several
                // meeting pieces can keep growing.
                merged.end = next.end;
                merged.piece = next.piece;
                continue;
            }
            if (open) {
                validStarts->append(merged.start);
                validEnds->append(merged.end);
            }
            merged = next;
            open = true;
        }
        // The loop stores a range only when the next one fails to join it, so the last one is
        // still pending.
        if (open) {
            validStarts->append(merged.start);
            validEnds->append(merged.end);
        }
    }
    // Held by the new composite's links from now on, or by nobody.
    for (int i = 0; i < pieces.length(); ++i)
        static_cast<KvGeImpEntity3d*>(pieces[i])->deleteIfUnkept();
    return result;
}
