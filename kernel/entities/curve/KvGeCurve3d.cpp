/*
 * Carries out the calls on a 3-D curve handle by passing them to the KvGeImpCurve3d behind it. A
 * handle may have no implementation, so the methods test for null first and then answer with a
 * neutral value, such as false, 0.0 or a null pointer, instead of dereferencing it. Argument
 * handles are unwrapped by the impOf overloads and need the same test. Raw implementations that
 * come back as new geometry are wrapped through KvGeHandleCore::adopt, with this handle passed
 * along, before the caller receives them.
 */
#include "kernel/entities/curve/KvGeCurve3d.h"

#include "kernel/entities/bounds/KvGeBoundBlock3d.h"
#include "kernel/entities/curve/KvGeCurve2d.h"
#include "kernel/entities/core/KvGeHandleCore.h"
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/entities/points/KvGePointOnCurve3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"

namespace {

// The cast is unchecked and relies on a curve handle holding a curve implementation. A null passes
// through as null, so callers test the result before they dereference it. The pointer is non-const
// even though the handle is const.
KvGeImpCurve3d* impOf(const KvGeCurve3d& curve) noexcept {
    return static_cast<KvGeImpCurve3d*>(curve.impEntity());
}

// Output points are filled through this pointer, so a point handle without an implementation
// cannot receive a result.
KvGeImpPointOnCurve3d* impOf(const KvGePointOnCurve3d& point) noexcept {
    return static_cast<KvGeImpPointOnCurve3d*>(point.impEntity());
}

}  // namespace

KvGeCurve3d::KvGeCurve3d(KvGeImpCurve3d* imp) noexcept
    : KvGeEntity3d(imp, KvGeHandleOwnership::kOwnsImp) {}

KvGeCurve3d::KvGeCurve3d(KvGeImpCurve3d* imp, KvGeHandleOwnership ownership) noexcept
    : KvGeEntity3d(imp, ownership) {}

// The base assignment does all the work because this class has no fields; the override exists to
// return the derived type.
KvGeCurve3d& KvGeCurve3d::operator=(const KvGeCurve3d& other) noexcept {
    KvGeEntity3d::operator=(other);
    return *this;
}

// Null for an empty handle. Free functions cannot call this protected accessor, which is why the
// impOf helpers go through the public impEntity().
KvGeImpCurve3d* KvGeCurve3d::curveImp() const noexcept {
    return static_cast<KvGeImpCurve3d*>(mImp);
}

// The short-circuit leaves value unwritten when the handle is empty, so read it only after a true
// answer.
bool KvGeCurve3d::area(double start, double end, double& value, const KvGeTol& tol) const {
    return curveImp() && curveImp()->area(start, end, value, tol);
}

// ------------------------------------------------------- closest points

KvGePoint3d KvGeCurve3d::closestPointToCurve(const KvGeCurve3d& curve, KvGePoint3d& pointOnCurve,
                                             const KvGeTol& tol) const {
    // With either handle empty, a default-constructed point is returned and pointOnCurve keeps its
    // old contents.
    if (!curveImp() || !impOf(curve)) return KvGePoint3d();
    return curveImp()->closestPointToCurve(*impOf(curve), pointOnCurve, tol);
}

KvGePoint3d KvGeCurve3d::closestPointTo(const KvGePoint3d& point, const KvGeTol& tol) const {
    return curveImp() ? curveImp()->publicClosestPointTo(point, tol) : KvGePoint3d();
}

void KvGeCurve3d::closestPointsToCurve(const KvGeCurve3d& curve, KvGePointOnCurve3d& pointOnThis,
                                       KvGePointOnCurve3d& pointOnOther,
                                       const KvGeTol& tol) const {
    // All four implementations are dereferenced below, so one missing is enough to return early.
    // The two output points then stay as they were.
    if (!curveImp() || !impOf(curve) || !impOf(pointOnThis) || !impOf(pointOnOther)) return;
    curveImp()->closestPointsToCurve(*impOf(curve), *impOf(pointOnThis), *impOf(pointOnOther), tol);
}

void KvGeCurve3d::closestPointOnCurve(const KvGePoint3d& point, KvGePointOnCurve3d& pointOnCurve,
                                      const KvGeTol& tol) const {
    if (!curveImp() || !impOf(pointOnCurve)) return;
    curveImp()->closestPointOnCurve(point, *impOf(pointOnCurve), tol);
}

void KvGeCurve3d::closestPointsInRanges(const KvGeCurve3d& curve, KvGePointOnCurve3d& pointOnThis,
                                        KvGePointOnCurve3d& pointOnOther,
                                        const KvGeInterval* rangeOfThis,
                                        const KvGeInterval* rangeOfOther,
                                        const KvGeTol& tol) const {
    if (!curveImp() || !impOf(curve) || !impOf(pointOnThis) || !impOf(pointOnOther)) return;
    // The interval handles are unwrapped too. A null range is passed on as null, and a range whose
    // impInterval() is null ends up the same way, so both mean that no restriction was given.
    curveImp()->closestPointsNewton(*impOf(curve), *impOf(pointOnThis), *impOf(pointOnOther),
                                    rangeOfThis ? rangeOfThis->impInterval() : nullptr,
                                    rangeOfOther ? rangeOfOther->impInterval() : nullptr, tol);
}

void KvGeCurve3d::closestPointInRange(const KvGePoint3d& point, KvGePointOnCurve3d& pointOnCurve,
                                      const KvGeInterval* range, const KvGeTol& tol) const {
    if (!curveImp() || !impOf(pointOnCurve)) return;
    curveImp()->closestPointCore(point, *impOf(pointOnCurve), range ? range->impInterval() : nullptr,
                                 tol);
}

bool KvGeCurve3d::footOfPerpendicular(const KvGePoint3d& point, KvGePointOnCurve3d& pointOnCurve,
                                      const KvGeTol& tol) const {
    // The target is unwrapped once because it is tested, perhaps bound to a curve, and then passed
    // on.
    KvGeImpPointOnCurve3d* target = impOf(pointOnCurve);
    if (!curveImp() || !target) return false;
    // Binding must come before the search, which works from the parameter held by the target. A
    // point already bound to some curve keeps that binding, and a binding made here remains even
    // when the search answers false.
    if (!target->curve()) target->setCurve(curveImp());
    return curveImp()->footOfPerpendicular(point, *target, tol);
}

KvGePoint3d KvGeCurve3d::projClosestPointToCurve(const KvGeCurve3d& curve,
                                                 const KvGeVector3d& direction,
                                                 KvGePoint3d& pointOnCurve,
                                                 const KvGeTol& tol) const {
    // The direction is handed over as given, without being normalised or tested for zero length
    // here.
    if (!curveImp() || !impOf(curve)) return KvGePoint3d();
    return curveImp()->projClosestPointToCurve(*impOf(curve), direction, pointOnCurve, tol);
}

KvGePoint3d KvGeCurve3d::projClosestPointTo(const KvGePoint3d& point,
                                            const KvGeVector3d& direction,
                                            const KvGeTol& tol) const {
    return curveImp() ? curveImp()->projClosestPointTo(point, direction, tol) : KvGePoint3d();
}

void KvGeCurve3d::projClosestPointsToCurve(const KvGeCurve3d& curve,
                                           const KvGeVector3d& direction,
                                           KvGePointOnCurve3d& pointOnThis,
                                           KvGePointOnCurve3d& pointOnOther,
                                           const KvGeTol& tol) const {
    if (!curveImp() || !impOf(curve) || !impOf(pointOnThis) || !impOf(pointOnOther)) return;
    curveImp()->projClosestPointsToCurve(*impOf(curve), direction, *impOf(pointOnThis),
                                         *impOf(pointOnOther), tol);
}

void KvGeCurve3d::projClosestPointOnCurve(const KvGePoint3d& point,
                                          const KvGeVector3d& direction,
                                          KvGePointOnCurve3d& pointOnCurve,
                                          const KvGeTol& tol) const {
    if (!curveImp() || !impOf(pointOnCurve)) return;
    curveImp()->projClosestPointOnCurve(point, direction, *impOf(pointOnCurve), tol);
}

double KvGeCurve3d::distanceToCurve(const KvGeCurve3d& curve, const KvGeTol& tol) const {
    // Since an empty handle also gives 0.0, a zero result alone does not prove that the curves
    // touch.
    if (!curveImp() || !impOf(curve)) return 0.0;
    return curveImp()->distanceToCurve(*impOf(curve), tol);
}

double KvGeCurve3d::distanceTo(const KvGePoint3d& point, const KvGeTol& tol) const {
    return curveImp() ? curveImp()->distanceTo(point, tol) : 0.0;
}

// ------------------------------------------------------------ evaluation

KvGePoint3d KvGeCurve3d::pointAtParameter(double param) const {
    return curveImp() ? curveImp()->evalPoint(param) : KvGePoint3d();
}

// The derivatives array is not touched when the handle is empty, so its length is no sign of
// success.
KvGePoint3d KvGeCurve3d::evaluate(double param, int n, KvGeVector3dArray& derivatives) const {
    return curveImp() ? curveImp()->evaluate(param, n, derivatives) : KvGePoint3d();
}

// The implementation fills curves with raw implementation pointers, and this method then replaces
// them in place with public handles, so the caller never has to deal with implementations. The
// replacement runs whatever the implementation answered, and that answer is returned unchanged at
// the end.
bool KvGeCurve3d::explode(KvGePointerArray& curves, KvGeIntArray& isNew) const {
    if (!curveImp()) return false;
    const bool exploded = curveImp()->explode(curves, isNew);
    for (int i = 0; i < curves.length(); ++i) {
        auto* piece = static_cast<KvGeImpCurve3d*>(curves[i]);
        // A null slot stays null, which keeps the indices of curves and isNew aligned.
        if (!piece) continue;
        // A piece without a matching flag counts as existing. With three pieces and isNew holding
        // just {1}, slot 0 is fresh, while slots 1 and 2 fail the length test and are not given
        // new owning handles.
        const bool fresh = i < isNew.length() && isNew[i] != 0;
        // The flag decides ownership: a fresh piece gets a new owning handle, while an existing
        // one answers with the handle that stands for it. Wrapping an existing piece as fresh
        // would give it a second owner. Both branches are cast to void* because the array stores
        // untyped pointers.
        curves[i] = fresh ? static_cast<void*>(KvGeHandleCore::adopt<KvGeCurve3d>(piece, this))
                          : static_cast<void*>(piece->entity3d(true));
    }
    return exploded;
}

// ------------------------------------------------------------- intervals

void KvGeCurve3d::getInterval(KvGeInterval& range) const {
    // The interval handle needs an implementation as well, since the result is written into it. If
    // either is missing, range is unchanged.
    if (curveImp() && range.impInterval()) curveImp()->getInterval(*range.impInterval());
}

void KvGeCurve3d::getInterval(KvGeInterval& range, KvGePoint3d& start, KvGePoint3d& end) const {
    if (curveImp() && range.impInterval())
        curveImp()->getIntervalAndEndPoints(*range.impInterval(), start, end);
}

bool KvGeCurve3d::hasStartPoint(KvGePoint3d& start) const {
    return curveImp() && curveImp()->hasStartPoint(start);
}

bool KvGeCurve3d::hasEndPoint(KvGePoint3d& end) const {
    return curveImp() && curveImp()->hasEndPoint(end);
}

// Returns the handle even when it is empty, so a chained call still works.
KvGeCurve3d& KvGeCurve3d::setInterval() {
    if (curveImp()) curveImp()->resetInterval();
    return *this;
}

bool KvGeCurve3d::setInterval(const KvGeInterval& range) {
    // False has three causes: an empty curve handle, a range without an implementation, or a range
    // the implementation rejects.
    return curveImp() && range.impInterval() && curveImp()->publicSetInterval(*range.impInterval());
}

KvGeCurve3d& KvGeCurve3d::reverseParameter() {
    if (curveImp()) curveImp()->reverseParam();
    return *this;
}

// ------------------------------------------------------------ predicates

bool KvGeCurve3d::isClosed(const KvGeTol& tol) const {
    return curveImp() && curveImp()->isClosed(tol);
}

bool KvGeCurve3d::isDegenerate(KvGeEntity3d*& entity, const KvGeTol& tol) const {
    // Cleared before the early return, so the caller never sees an old pointer after a false
    // answer.
    entity = nullptr;
    if (!curveImp()) return false;
    KvGeImpEntity3d* degenerate = nullptr;
    const bool result = curveImp()->isDegenerateEntity(degenerate, tol);
    // This runs even when no degenerate form was written, so adopt has to turn a null
    // implementation into a null handle. Ownership is stated explicitly for the plain entity
    // handle, whereas the KvGeCurve3d adoptions in this file leave it out.
    entity = KvGeHandleCore::adopt<KvGeEntity3d>(degenerate, this, KvGeHandleOwnership::kOwnsImp);
    return result;
}

bool KvGeCurve3d::isDegenerate(int& kind, const KvGeTol& tol) const {
    return curveImp() && curveImp()->isDegenerateKind(kind, tol);
}

bool KvGeCurve3d::isLinear(KvGeLine3d& line, const KvGeTol& tol) const {
    // The line's own implementation is filled in place, so the caller's handle stays the same
    // object and takes on the new geometry.
    auto* lineImp = static_cast<KvGeImpLinearEnt3d*>(line.impEntity());
    return curveImp() && lineImp && curveImp()->isLinear(*lineImp, tol);
}

bool KvGeCurve3d::isOn(const KvGePoint3d& point, const KvGeTol& tol) const {
    return curveImp() && curveImp()->isOn(point, tol);
}

bool KvGeCurve3d::isOn(const KvGePoint3d& point, double& param, const KvGeTol& tol) const {
    return curveImp() && curveImp()->isOnWithParam(point, param, tol);
}

// Tests a parameter rather than a point; the three isOn overloads lead to three differently named
// implementation methods.
bool KvGeCurve3d::isOn(double param, const KvGeTol& tol) const {
    return curveImp() && curveImp()->isOnParam(param, tol);
}

bool KvGeCurve3d::isPeriodic(double& period) const {
    return curveImp() && curveImp()->isPeriodic(period);
}

double KvGeCurve3d::length(double from, double to, double tol) const {
    return curveImp() ? curveImp()->length(from, to, tol) : 0.0;
}

// An empty handle returns datum, as if no distance had been travelled: a call with datum 2.0 and
// length 5.0 gives 2.0, not 0.0.
double KvGeCurve3d::paramAtLength(double datum, double length, bool forward, double tol) const {
    return curveImp() ? curveImp()->paramAtLength(datum, length, forward, tol) : datum;
}

// 0.0 may be a real parameter as well as the answer of an empty handle, so the result cannot tell
// the two apart.
double KvGeCurve3d::paramOf(const KvGePoint3d& point, const KvGeTol& tol) const {
    return curveImp() ? curveImp()->paramOf(point, tol) : 0.0;
}

// --------------------------------------------------------------- pieces

void KvGeCurve3d::samplePoints(int count, KvGePoint3dArray& points) const {
    if (curveImp()) curveImp()->evenSamples(count, points);
}

void KvGeCurve3d::samplePoints(double from, double to, double approxEps,
                               KvGePoint3dArray& points, KvGeDoubleArray& params) const {
    if (!curveImp()) return;
    // The implementation's sampler needs a point on a curve to work with. This one lives only for
    // the call, so no point of the caller's is disturbed.
    KvGeImpPointOnCurve3d scratch;
    curveImp()->samplePoints(from, to, approxEps, scratch, points, params, nullptr, nullptr);
}

void KvGeCurve3d::split(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const {
    // Both outputs are cleared first, so an empty handle yields two nulls.
    piece1 = piece2 = nullptr;
    if (!curveImp()) return;
    // These start as null because a split may produce a piece on one side alone; the side left
    // unwritten then goes through adopt as null and comes out as a null handle.
    KvGeImpCurve3d* first = nullptr;
    KvGeImpCurve3d* second = nullptr;
    curveImp()->split(param, first, second);
    piece1 = KvGeHandleCore::adopt<KvGeCurve3d>(first, this);
    piece2 = KvGeHandleCore::adopt<KvGeCurve3d>(second, this);
}

// The work is done on a copy, so this curve stays 3-D and unchanged. The copy is converted after a
// handle has been made for it, and the test on handle also keeps a null copy from being
// dereferenced.
KvGeCurve2d* KvGeCurve3d::convertTo2d() const {
    if (!curveImp()) return nullptr;
    auto* copy = static_cast<KvGeImpCurve3d*>(curveImp()->copy());
    auto* handle = KvGeHandleCore::adopt<KvGeCurve2d>(copy, this);
    if (handle) copy->convertTo2d();
    return handle;
}

// ----------------------------------------------------- blocks and planes

namespace {

// These overloads join the impOf functions above, since unnamed namespaces in one source file are
// the same namespace. The argument type selects the cast.
KvGeImpBoundBlock3d* impOf(const KvGeBoundBlock3d& block) noexcept {
    return static_cast<KvGeImpBoundBlock3d*>(block.impEntity());
}

KvGeImpPlanarEnt* impOf(const KvGePlane& plane) noexcept {
    return static_cast<KvGeImpPlanarEnt*>(plane.impEntity());
}

}  // namespace

// The block is filled through its implementation and then returned by value. If the curve, the
// block or the range has no implementation, the block comes back as it was default-constructed.
// The last argument, false here, is what separates this from orthoBoundBlock.
KvGeBoundBlock3d KvGeCurve3d::boundBlock(const KvGeInterval& range) const {
    KvGeBoundBlock3d result;
    if (curveImp() && impOf(result) && range.impInterval())
        curveImp()->boundBlock(*impOf(result), 3, *range.impInterval(), false);
    return result;
}

KvGeBoundBlock3d KvGeCurve3d::boundBlock() const {
    KvGeBoundBlock3d result;
    // No range is passed: this implementation method works from the curve's own interval, so no
    // KvGeInterval has to be fetched first.
    if (curveImp() && impOf(result)) curveImp()->boundBlockOfCurve(*impOf(result), 3, false);
    return result;
}

// Same path as boundBlock over a range, with the last argument true so that the block stays
// oriented.
KvGeBoundBlock3d KvGeCurve3d::orthoBoundBlock(const KvGeInterval& range) const {
    KvGeBoundBlock3d result;
    if (curveImp() && impOf(result) && range.impInterval())
        curveImp()->boundBlock(*impOf(result), 3, *range.impInterval(), true);
    return result;
}

KvGeBoundBlock3d KvGeCurve3d::orthoBoundBlock() const {
    KvGeBoundBlock3d result;
    if (curveImp() && impOf(result)) curveImp()->boundBlockOfCurve(*impOf(result), 3, true);
    return result;
}

bool KvGeCurve3d::isCoplanarWith(const KvGeCurve3d& curve, KvGePlane& plane,
                                 const KvGeTol& tol) const {
    // plane is an output filled in place, so it needs an implementation just as the two curves do.
    // It is left alone when any of the three is missing.
    return curveImp() && impOf(curve) && impOf(plane) &&
           curveImp()->isCoplanarWith(*impOf(curve), *impOf(plane), tol);
}

bool KvGeCurve3d::isPlanar(KvGePlane& plane, const KvGeTol& tol) const {
    return curveImp() && impOf(plane) && curveImp()->isPlanar(*impOf(plane), tol);
}

KvGeEntity3d* KvGeCurve3d::project(const KvGePlane& plane, const KvGeVector3d& direction,
                                   const KvGeTol& tol) const {
    if (!curveImp() || !impOf(plane)) return nullptr;
    // The image arrives as a general entity because a projection can change its kind: a segment
    // projected along its own direction shrinks to a point. The kind is therefore tested before
    // the cast to a curve.
    KvGeImpEntity3d* image = curveImp()->project(*impOf(plane), direction, tol);
    if (!image) return nullptr;
    // A curve comes back in a curve handle, a point in a plain one.
    if (image->isKindOf(KvGeEntityType::kCurve3d, false))
        return KvGeHandleCore::adopt<KvGeCurve3d>(static_cast<KvGeImpCurve3d*>(image), this);
    return KvGeHandleCore::adopt<KvGeEntity3d>(image, this, KvGeHandleOwnership::kOwnsImp);
}

// The direction is the plane's own normal, so for the plane z = 0 the point (1, 2, 3) lands on (1,
// 2, 0).
KvGeEntity3d* KvGeCurve3d::orthoProject(const KvGePlane& plane, const KvGeTol& tol) const {
    return project(plane, plane.normal(), tol);
}

int KvGeCurve3d::trimmedOffset(double distance, const KvGeVector3d& planeNormal,
                               KvGePointerArray& curves, int extensionType,
                               const KvGeTol& tol) const {
    // Earlier entries are dropped even if the handle is empty. The handles they pointed to are not
    // deleted here, so the caller must have dealt with them before reusing the array.
    curves.setLogicalLength(0);
    if (!curveImp()) return 0;
    // Raw implementations are collected in a separate array, so the caller's array never holds
    // anything but finished handles.
    KvGePointerArray loops;
    curveImp()->trimmedOffset(distance, planeNormal, loops, extensionType, tol);
    for (int i = 0; i < loops.length(); ++i)
        if (auto* handle =
                KvGeHandleCore::adopt<KvGeCurve3d>(static_cast<KvGeImpCurve3d*>(loops[i]), this))
            curves.append(handle);
    // This counts handles, not loops: if three loops come back and one yields no handle, two are
    // appended and 2 is returned.
    return curves.length();
}
