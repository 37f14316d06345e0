// Tangency repair of the circular arcs of a planar composite: an arc meant to
// run smoothly into its neighbours but a hair off is moved back onto them.

#include <cmath>
#include <memory>
#include <numbers>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Normals turned by less than this at a joint: the joint was meant smooth,
// and what is left of the turn is noise to take out.
constexpr double kNearlySmooth = 1e-6;

KvGeImpInterval intervalOf(const KvGeImpCurve3d& curve) {
    KvGeImpInterval interval(1e-12);
    curve.getInterval(interval);
    return interval;
}

bool isCircularArc(const KvGeImpCurve3d* curve, const KvGeTol& tol) {
    return curve && curve->isKindOf(KvGeEntityType::kEllipArc3d, false) &&
           static_cast<const KvGeImpEllipArc3d*>(curve)->isCircular(tol);
}

bool isLinear(const KvGeImpCurve3d* curve) {
    return curve && curve->isKindOf(KvGeEntityType::kLinearEnt3d, false);
}

// Only lines and circles have the offsets and closest points the repair
// rests on; a missing neighbour asks nothing.
bool canNeighbour(const KvGeImpCurve3d* curve, const KvGeTol& tol) {
    return !curve || isLinear(curve) || isCircularArc(curve, tol);
}

// The parameter moved by whole turns to the one nearest `near`.
double turnNear(double t, double near) { return near + std::remainder(t - near, kTwoPi); }

// Point and unit tangent at t; false where there is no tangent.
bool tangentAt(const KvGeImpCurve3d& curve, double t, KvGePoint3d& point, KvGeVector3d& tangent) {
    KvGeVector3dArray derivatives;
    point = curve.evaluate(t, 1, derivatives);
    if (derivatives.length() < 1 || derivatives[0].isZeroLength()) return false;
    tangent = derivatives[0].normal(kvGeGlobalTol);
    return true;
}

// The end of the curve at a joint: its upper end, or its lower one.
bool jointEnd(const KvGeImpCurve3d& curve, bool upper, double& t) {
    const KvGeImpInterval range = intervalOf(curve);
    if (upper ? !range.isBoundedAbove() : !range.isBoundedBelow()) return false;
    t = upper ? range.upperBound() : range.lowerBound();
    return true;
}

// Whether the joint where `before` ends and `after` starts is smooth but for
// a hair: the joint points, or the points reached along the two in-plane
// normals, differ, yet the normals turn by less than kNearlySmooth, either
// way. The reach alone would miss an arc of that radius slid along its own
// circle, and then only for one of the two ways the plane normal can face.
bool needsRepair(const KvGeImpCurve3d& before, const KvGeImpCurve3d& after,
                 const KvGeVector3d& normal, double reach, const KvGeTol& tol) {
    double t1 = 0.0, t2 = 0.0;
    KvGePoint3d p1, p2;
    KvGeVector3d d1, d2;
    if (!jointEnd(before, true, t1) || !jointEnd(after, false, t2) ||
        !tangentAt(before, t1, p1, d1) || !tangentAt(after, t2, p2, d2))
        return false;
    const KvGeVector3d n1 = normal.crossProduct(d1).normal(kvGeGlobalTol);
    const KvGeVector3d n2 = normal.crossProduct(d2).normal(kvGeGlobalTol);
    if (p1.isEqualTo(p2, tol) && (p1 + reach * n1).isEqualTo(p2 + reach * n2, tol)) return false;
    double turn = n1.angleTo(n2, normal);
    if (turn > std::numbers::pi) turn -= kTwoPi;
    // A corner turned the other way is no less a corner.
    return std::fabs(turn) < kNearlySmooth;
}

// Where the repaired arc goes: its circle, its new end points and, when both
// ends were repaired, the parameters the neighbours are cut at.
struct ArcRepair {
    KvGePoint3d center;
    double radius = 0.0;
    KvGePoint3d start;
    KvGePoint3d end;
    bool cutsNeighbours = false;
    double previousCut = 0.0;
    double nextCut = 0.0;
};

// The neighbour offset by the radius toward the old centre, over its whole
// carrier (a line unbounded, a circle a full turn), so that a contact a hair
// beyond the neighbour's end is still found. Null when it has none: `failed`
// tells a failure from a neighbour that shrinks onto a point.
std::unique_ptr<KvGeImpCurve3d> carrierOffset(const KvGeImpCurve3d& neighbour, bool atUpperEnd,
                                              const KvGePoint3d& oldCenter, double radius,
                                              const KvGeVector3d& normal, const KvGeTol& tol,
                                              bool& failed) {
    double t = 0.0;
    KvGePoint3d p;
    KvGeVector3d tangent;
    if (!jointEnd(neighbour, atUpperEnd, t) || !tangentAt(neighbour, t, p, tangent)) {
        failed = true;
        return nullptr;
    }
    // Offsets move along normal x tangent.
    const KvGeVector3d side = normal.crossProduct(tangent);
    const double distance = (oldCenter - p).dotProduct(side) >= 0.0 ? radius : -radius;
    KvGeImpEntity3d* made = neighbour.offset(distance, normal, nullptr, nullptr, 0, tol);
    if (!made) {
        failed = true;
        return nullptr;
    }
    if (!made->isKindOf(KvGeEntityType::kCurve3d, false)) {
        delete made;
        return nullptr;
    }
    std::unique_ptr<KvGeImpCurve3d> offset(static_cast<KvGeImpCurve3d*>(made));
    KvGeImpInterval wide(1e-12);
    offset->getInterval(wide, true, true);
    offset->setInterval(wide, false);
    return offset;
}

// A circle neighbour's contact parameter, on the turn of the joint it is cut at.
double cutParameter(const KvGeImpCurve3d& neighbour, double t, bool atUpperEnd,
                    const KvGeTol& tol) {
    if (!isCircularArc(&neighbour, tol)) return t;
    const KvGeImpInterval range = intervalOf(neighbour);
    return turnNear(t, atUpperEnd ? range.upperBound() : range.lowerBound());
}

// Both ends: the circle of the arc's radius touching both neighbours, its
// centre where their offsets toward the old centre meet (the meeting nearest
// the old centre). Offsets that do not meet in a point leave the circle on
// the neighbours' closest points, half their distance across.
bool touchBoth(const KvGeImpEllipArc3d& arc, const KvGeImpCurve3d& previous,
               const KvGeImpCurve3d& next, const KvGeVector3d& normal, const KvGeTol& tol,
               ArcRepair& repair) {
    const KvGePoint3d oldCenter = arc.center();
    const double radius = arc.majorRadius();
    bool failed = false;
    const auto previousOffset =
        carrierOffset(previous, true, oldCenter, radius, normal, tol, failed);
    const auto nextOffset = carrierOffset(next, false, oldCenter, radius, normal, tol, failed);
    if (failed) return false;

    int nearest = -1;
    KvGeIntersectionRecord record;
    if (previousOffset && nextOffset &&
        previousOffset->intersectWith(*nextOffset, KvGeVector3d(), record, tol)) {
        for (int k = 0; k < record.numPoints(); ++k)
            if (nearest < 0 || record.point(k).distanceTo(oldCenter) <
                                   record.point(nearest).distanceTo(oldCenter))
                nearest = k;
    }
    double onPrevious = 0.0, onNext = 0.0;
    if (nearest >= 0) {
        repair.center = record.point(nearest);
        repair.radius = radius;
        record.parameters(nearest, onPrevious, onNext);
    } else {
        KvGePoint3d a, b;
        if (isLinear(&previous) && isLinear(&next) &&
            static_cast<const KvGeImpLinearEnt3d&>(previous).isParallelTo(
                static_cast<const KvGeImpLinearEnt3d&>(next), tol)) {
            // Parallel lines are as close everywhere: the pair across the old
            // centre is the one the arc was meant to join.
            onPrevious = previous.paramOf(oldCenter, tol);
            onNext = next.paramOf(oldCenter, tol);
            a = previous.evalPoint(onPrevious);
            b = next.evalPoint(onNext);
        } else {
            KvGeImpPointOnCurve3d onA, onB;
            previous.closestPointsToCurve(next, onA, onB, tol);
            onPrevious = onA.parameter();
            onNext = onB.parameter();
            a = onA.point();
            b = onB.point();
        }
        repair.center = a + 0.5 * (b - a);
        repair.radius = 0.5 * a.distanceTo(b);
    }
    repair.previousCut = cutParameter(previous, onPrevious, true, tol);
    repair.nextCut = cutParameter(next, onNext, false, tol);
    repair.start = previous.evalPoint(repair.previousCut);
    repair.end = next.evalPoint(repair.nextCut);
    repair.cutsNeighbours = true;
    if (!(repair.radius > tol.pointTolerance()) || !std::isfinite(repair.radius)) return false;

    // Only a circle that touches both where they are cut is a repair: a pair
    // of closest points at the neighbours' far ends, or a meeting the
    // intersection could not record, is none.
    const auto touches = [&](const KvGeImpCurve3d& curve, double t, const KvGePoint3d& contact) {
        KvGePoint3d p;
        KvGeVector3d tangent;
        if (!tangentAt(curve, t, p, tangent)) return false;
        const KvGeVector3d radial = contact - repair.center;
        return std::fabs(radial.length() - repair.radius) <= tol.pointTolerance() &&
               std::fabs(radial.normal(kvGeGlobalTol).dotProduct(tangent)) < kNearlySmooth;
    };
    return touches(previous, repair.previousCut, repair.start) &&
           touches(next, repair.nextCut, repair.end);
}

// One end: the neighbour stays, and the centre moves onto its normal at the
// joint, to where the circle through the joint passes through the arc's
// other, fixed end as well.
bool touchOne(const KvGeImpEllipArc3d& arc, const KvGeImpCurve3d& neighbour, bool atArcStart,
              const KvGeVector3d& normal, const KvGeTol& tol, ArcRepair& repair) {
    double t = 0.0;
    KvGePoint3d joint;
    KvGeVector3d tangent;
    if (!jointEnd(neighbour, atArcStart, t) || !tangentAt(neighbour, t, joint, tangent))
        return false;
    const KvGeVector3d across = normal.crossProduct(tangent).normal(kvGeGlobalTol);
    const KvGePoint3d fixed = atArcStart ? arc.endPoint() : arc.startPoint();
    const KvGeVector3d chord = fixed - joint;
    // A fixed end on the neighbour's tangent has no circle through it.
    const double across2 = 2.0 * across.dotProduct(chord);
    if (!(std::fabs(across2) > tol.pointTolerance())) return false;
    repair.center = joint + (chord.dotProduct(chord) / across2) * across;
    repair.radius = repair.center.distanceTo(fixed);
    if (!std::isfinite(repair.radius) || !(repair.radius > tol.pointTolerance())) return false;
    repair.start = atArcStart ? joint : fixed;
    repair.end = atArcStart ? fixed : joint;
    return true;
}

// Puts the copy on the repaired circle, its interval from the new start to
// the new end, each on the turn of the old one.
bool reshape(KvGeImpEllipArc3d& arc, const ArcRepair& repair, const KvGeTol& tol) {
    const double oldStart = arc.startParam();
    const double oldEnd = arc.endParam();
    arc.setCenter(repair.center);
    arc.setRadii(repair.radius, repair.radius);
    const double start = turnNear(arc.paramOf(repair.start, tol), oldStart);
    const double end = turnNear(arc.paramOf(repair.end, tol), oldEnd);
    if (!(end > start)) return false;
    arc.setInterval(KvGeImpInterval(start, end, 1e-12), false);
    return arc.startPoint().isEqualTo(repair.start, tol) &&
           arc.endPoint().isEqualTo(repair.end, tol);
}

// A cut that leaves the neighbour a piece of some length.
bool keepsLength(const KvGeImpCurve3d& curve, const KvGeImpInterval& range, const KvGeTol& tol) {
    if (!range.isBoundedBelow() || !range.isBoundedAbove()) return true;
    return range.lowerBound() < range.upperBound() &&
           !curve.evalPoint(range.lowerBound()).isEqualTo(curve.evalPoint(range.upperBound()), tol);
}

// Bounds flags of a saved interval.
constexpr double kBelow = 1.0;
constexpr double kAbove = 2.0;

}  // namespace

bool KvGeImpCompositeCurve3d::repairArcTangency(KvGeImpCompositeCurve3d& composite, double scale,
                                                const KvGeTol& tol) {
    const int n = composite.numCurves();
    if (n < 2) return false;
    KvGeImpPlanarEnt plane;
    if (!composite.isPlanar(plane, tol)) return false;
    const KvGeVector3d normal = plane.normal().normal(kvGeGlobalTol);
    if (normal.isZeroLength()) return false;
    const double reach = std::fmax(std::fabs(scale), 1.0);
    const bool closed = composite.isClosed(tol);

    // All the room the repair needs is had first: once a neighbour is cut,
    // nothing may fail that the cut could not be taken back from.
    KvGePointerArray list = composite.mComponents;
    KvGePointerArray copies(n);
    KvGePointerArray cut(2 * n);
    KvGeDoubleArray cutBounds(6 * n);
    if (list.length() != n || copies.physicalLength() < n || cut.physicalLength() < 2 * n ||
        cutBounds.physicalLength() < 6 * n)
        return false;
    const auto save = [&](KvGeImpCurve3d* curve) {
        if (copies.contains(curve) || cut.contains(curve)) return;
        const KvGeImpInterval range = intervalOf(*curve);
        cut.append(curve);
        cutBounds.append(range.lowerBound());
        cutBounds.append(range.upperBound());
        cutBounds.append((range.isBoundedBelow() ? kBelow : 0.0) +
                         (range.isBoundedAbove() ? kAbove : 0.0));
    };
    const auto at = [&list](int i) { return static_cast<KvGeImpCurve3d*>(list[i]); };

    for (int i = 0; i < n; ++i) {
        KvGeImpCurve3d* arc = at(i);
        if (!isCircularArc(arc, tol)) continue;
        KvGeImpCurve3d* previous = i > 0 ? at(i - 1) : closed ? at(n - 1) : nullptr;
        KvGeImpCurve3d* next = i + 1 < n ? at(i + 1) : closed ? at(0) : nullptr;
        if (!canNeighbour(previous, tol) || !canNeighbour(next, tol)) continue;
        const bool atStart = previous && needsRepair(*previous, *arc, normal, reach, tol);
        const bool atEnd = next && needsRepair(*arc, *next, normal, reach, tol);
        if (!atStart && !atEnd) continue;

        const auto& shape = static_cast<const KvGeImpEllipArc3d&>(*arc);
        ArcRepair repair;
        const bool found = atStart && atEnd ? touchBoth(shape, *previous, *next, normal, tol, repair)
                           : atStart        ? touchOne(shape, *previous, true, normal, tol, repair)
                                            : touchOne(shape, *next, false, normal, tol, repair);
        if (!found) continue;
        std::unique_ptr<KvGeImpEllipArc3d> moved(
            static_cast<KvGeImpEllipArc3d*>(arc->copyNear(&composite)));
        if (!moved || !reshape(*moved, repair, tol)) continue;

        KvGeImpInterval previousCut(1e-12), nextCut(1e-12);
        if (repair.cutsNeighbours) {
            previousCut = intervalOf(*previous);
            previousCut.setUpper(repair.previousCut);
            // Two components closed on themselves: one neighbour cut at both ends.
            nextCut = next == previous ? previousCut : intervalOf(*next);
            nextCut.setLower(repair.nextCut);
            if (!keepsLength(*previous, previousCut, tol) || !keepsLength(*next, nextCut, tol))
                continue;
        }
        // Held before anything is cut, so that setting the list again has
        // nothing left to allocate for it.
        if (!composite.keep(moved.get(), kComponentRelation)) continue;
        if (repair.cutsNeighbours) {
            save(previous);
            save(next);
            if (next != previous) previous->setInterval(previousCut, true);
            next->setInterval(nextCut, true);
        }
        list[i] = moved.get();
        copies.append(moved.release());
    }
    if (copies.isEmpty()) return false;

    composite.setCurveList(list, false);
    bool taken = composite.numCurves() == n;
    for (int i = 0; taken && i < n; ++i) taken = composite.mComponents[i] == list[i];
    if (!taken) {
        // The list could not be set: the neighbours get their old ends back
        // and the copies go.
        for (int k = 0; k < cut.length(); ++k) {
            KvGeImpInterval range(1e-12);
            const double flags = cutBounds[3 * k + 2];
            if (flags == kBelow + kAbove)
                range.set(cutBounds[3 * k], cutBounds[3 * k + 1]);
            else if (flags == kBelow)
                range.set(true, cutBounds[3 * k]);
            else if (flags == kAbove)
                range.set(false, cutBounds[3 * k + 1]);
            static_cast<KvGeImpCurve3d*>(cut[k])->setInterval(range, true);
        }
        for (int k = 0; k < copies.length(); ++k) {
            auto* copy = static_cast<KvGeImpCurve3d*>(copies[k]);
            if (composite.mComponents.contains(copy)) continue;
            composite.removeLink(copy, kComponentRelation);
            delete copy;
        }
        return false;
    }
    // Held by the composite's links from now on.
    for (int k = 0; k < copies.length(); ++k)
        static_cast<KvGeImpCurve3d*>(copies[k])->deleteIfUnkept();
    return true;
}
