/*
 * Runs the crossings of an arc with a line, another arc or a plane on the implementations behind
 * the handles. Each 3-D form clears the count, tests its pointers, casts them and calls the
 * geometry; each 2-D form wraps its 3-D namesake in inPlane. The casts are unchecked, so the
 * caller must pass implementations of the expected kinds in the expected order.
 */
#include "kernel/entities/arcs/KvGeArcCrossingForms.h"

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/core/KvGeLift2d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"

namespace {

const KvGeImpEllipArc3d* arcOf(const KvGeImpEntity3d* imp) noexcept {
    return static_cast<const KvGeImpEllipArc3d*>(imp);
}

const KvGeImpLinearEnt3d* lineOf(const KvGeImpEntity3d* imp) noexcept {
    return static_cast<const KvGeImpLinearEnt3d*>(imp);
}

// A 3-D crossing run for 2-D points.
template <class Crossing>
bool inPlane(Crossing crossing, int& count, KvGePoint2d& p1, KvGePoint2d& p2) {
    // The incoming values are lifted too, so a point that is not found survives the round trip:
    // (7, 8) goes in as (7, 8, 0) and comes back as (7, 8).
    KvGePoint3d q1 = kvGeLift(p1);
    KvGePoint3d q2 = kvGeLift(p2);
    const bool found = crossing(count, q1, q2);
    p1 = kvGeDrop(q1);
    p2 = kvGeDrop(q2);
    return found;
}

}  // namespace

namespace KvGeArcCrossingForms {

bool withLine(const KvGeImpEntity3d* arc, const KvGeImpEntity3d* line, int& count,
              KvGePoint3d& p1, KvGePoint3d& p2, const KvGeTol& tol) {
    // Cleared ahead of the null tests, so a missing implementation leaves 0 and not the caller's
    // old count.
    count = 0;
    // intersectLine needs somewhere to report this; the callers of this form do not get it.
    bool contact = false;
    return arc && line && arcOf(arc)->intersectLine(*lineOf(line), count, p1, p2, contact, tol);
}

bool withLine(const KvGeImpEntity3d* arc, const KvGeImpEntity3d* line, int& count,
              KvGePoint2d& p1, KvGePoint2d& p2, const KvGeTol& tol) {
    return inPlane([&](int& n, KvGePoint3d& q1, KvGePoint3d& q2) {
        // The 3-D points select the 3-D overload, so this does not call itself.
        return withLine(arc, line, n, q1, q2, tol);
    }, count, p1, p2);
}

bool withCircle(const KvGeImpEntity3d* arc, const KvGeImpEntity3d* other, int& count,
                KvGePoint3d& p1, KvGePoint3d& p2, const KvGeTol& tol) {
    count = 0;
    bool contact = false;
    return arc && other && arcOf(arc)->intersectCircle(*arcOf(other), count, p1, p2, contact, tol);
}

bool withCircle(const KvGeImpEntity3d* arc, const KvGeImpEntity3d* other, int& count,
                KvGePoint2d& p1, KvGePoint2d& p2, const KvGeTol& tol) {
    return inPlane([&](int& n, KvGePoint3d& q1, KvGePoint3d& q2) {
        return withCircle(arc, other, n, q1, q2, tol);
    }, count, p1, p2);
}

bool withPlane(const KvGeImpEntity3d* arc, const KvGeImpEntity3d* plane, int& count,
               KvGePoint3d& p1, KvGePoint3d& p2, const KvGeTol& tol) {
    count = 0;
    // The roles turn round here: the plane's implementation does the work and the arc is its
    // argument.
    return arc && plane &&
           static_cast<const KvGeImpPlanarEnt*>(plane)->intersectWith(*arcOf(arc), count, p1, p2,
                                                                      tol);
}

bool seenAlong(const KvGeImpEntity3d* arc, const KvGeImpEntity3d* line,
               const KvGeVector3d& direction, int& count, KvGePoint3d& onArc1,
               KvGePoint3d& onArc2, KvGePoint3d& onLine1, KvGePoint3d& onLine2,
               const KvGeTol& tol) {
    count = 0;
    return arc && line &&
           arcOf(arc)->projIntersectWithLine(*lineOf(line), direction, count, onArc1, onArc2,
                                             onLine1, onLine2, tol);
}

}  // namespace KvGeArcCrossingForms
