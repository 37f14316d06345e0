/*
 * Answers 2-D curve queries by forwarding them to a 3-D curve implementation that works in the
 * plane z = 0. Points going in are lifted, and points and vectors coming back lose their z;
 * parameters, lengths and intervals pass unchanged. Methods test for the implementation first and,
 * without one, return a default value or false. Where the implementation yields new curves or
 * entities, these come back as raw implementation pointers and are wrapped in 2-D handles through
 * KvGeHandleCore::adopt before the caller sees them.
 */
#include "kernel/entities/curve/KvGeCurve2d.h"

#include <algorithm>

#include "kernel/entities/bounds/KvGeBoundBlock2d.h"
#include "kernel/entities/curve/KvGeCurve3d.h"
#include "kernel/entities/core/KvGeHandleCore.h"
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/core/KvGeLift2d.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/points/KvGePointOnCurve2d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeVector2dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"

namespace {


// The cast is unchecked: it relies on a 2-D curve handle holding nothing but a curve
// implementation. The result may be null, so callers test it before use.
KvGeImpCurve3d* impOf(const KvGeCurve2d& curve) noexcept {
    return static_cast<KvGeImpCurve3d*>(curve.impEntity());
}

KvGeImpPointOnCurve3d* impOf(const KvGePointOnCurve2d& point) noexcept {
    return static_cast<KvGeImpPointOnCurve3d*>(point.impEntity());
}

}  // namespace

KvGeCurve2d::KvGeCurve2d(KvGeImpCurve3d* imp) noexcept
    : KvGeEntity2d(imp, KvGeHandleOwnership::kOwnsImp) {}

KvGeCurve2d& KvGeCurve2d::operator=(const KvGeCurve2d& other) noexcept {
    KvGeEntity2d::operator=(other);
    return *this;
}

KvGeImpCurve3d* KvGeCurve2d::curveImp() const noexcept {
    return static_cast<KvGeImpCurve3d*>(mImp);
}

bool KvGeCurve2d::area(double start, double end, double& value, const KvGeTol& tol) const {
    return curveImp() && curveImp()->area(start, end, value, tol);
}

// ------------------------------------------------------- closest points

KvGePoint2d KvGeCurve2d::closestPointToCurve(const KvGeCurve2d& curve, KvGePoint2d& pointOnCurve,
                                             const KvGeTol& tol) const {
    // Either curve may lack an implementation; the result is then a default point and pointOnCurve
    // keeps its old value.
    if (!curveImp() || !impOf(curve)) return KvGePoint2d();
    KvGePoint3d onOther;
    const KvGePoint3d onThis = curveImp()->closestPointToCurve(*impOf(curve), onOther, tol);
    pointOnCurve = kvGeDrop(onOther);
    return kvGeDrop(onThis);
}

KvGePoint2d KvGeCurve2d::closestPointTo(const KvGePoint2d& point, const KvGeTol& tol) const {
    if (!curveImp()) return KvGePoint2d();
    return kvGeDrop(curveImp()->publicClosestPointTo(kvGeLift(point), tol));
}

void KvGeCurve2d::closestPointsToCurve(const KvGeCurve2d& curve, KvGePointOnCurve2d& pointOnThis,
                                       KvGePointOnCurve2d& pointOnOther,
                                       const KvGeTol& tol) const {
    // The answers are written straight into the implementations of the two point handles, so both
    // must already have one; otherwise nothing is computed and both stay as they were.
    if (!curveImp() || !impOf(curve) || !impOf(pointOnThis) || !impOf(pointOnOther)) return;
    curveImp()->closestPointsToCurve(*impOf(curve), *impOf(pointOnThis), *impOf(pointOnOther), tol);
}

void KvGeCurve2d::closestPointOnCurve(const KvGePoint2d& point, KvGePointOnCurve2d& pointOnCurve,
                                      const KvGeTol& tol) const {
    if (!curveImp() || !impOf(pointOnCurve)) return;
    curveImp()->closestPointOnCurve(kvGeLift(point), *impOf(pointOnCurve), tol);
}

void KvGeCurve2d::closestPointsInRanges(const KvGeCurve2d& curve, KvGePointOnCurve2d& pointOnThis,
                                        KvGePointOnCurve2d& pointOnOther,
                                        const KvGeInterval* rangeOfThis,
                                        const KvGeInterval* rangeOfOther,
                                        const KvGeTol& tol) const {
    if (!curveImp() || !impOf(curve) || !impOf(pointOnThis) || !impOf(pointOnOther)) return;
    // A range is optional: a null pointer, and equally an interval handle whose implementation is
    // null, reaches the search as a null interval.
    curveImp()->closestPointsNewton(*impOf(curve), *impOf(pointOnThis), *impOf(pointOnOther),
                                    rangeOfThis ? rangeOfThis->impInterval() : nullptr,
                                    rangeOfOther ? rangeOfOther->impInterval() : nullptr, tol);
}

void KvGeCurve2d::closestPointInRange(const KvGePoint2d& point, KvGePointOnCurve2d& pointOnCurve,
                                      const KvGeInterval* range, const KvGeTol& tol) const {
    if (!curveImp() || !impOf(pointOnCurve)) return;
    curveImp()->closestPointCore(kvGeLift(point), *impOf(pointOnCurve),
                                 range ? range->impInterval() : nullptr, tol);
}

bool KvGeCurve2d::footOfPerpendicular(const KvGePoint2d& point, KvGePointOnCurve2d& pointOnCurve,
                                      const KvGeTol& tol) const {
    if (!curveImp() || !impOf(pointOnCurve)) return false;
    return curveImp()->footOfPerpendicular(kvGeLift(point), *impOf(pointOnCurve), tol);
}

double KvGeCurve2d::distanceToCurve(const KvGeCurve2d& curve, const KvGeTol& tol) const {
    // 0.0 is also the answer when an implementation is missing, so a caller that must tell this
    // from curves that touch has to check beforehand.
    if (!curveImp() || !impOf(curve)) return 0.0;
    return curveImp()->distanceToCurve(*impOf(curve), tol);
}

double KvGeCurve2d::distanceTo(const KvGePoint2d& point, const KvGeTol& tol) const {
    return curveImp() ? curveImp()->distanceTo(kvGeLift(point), tol) : 0.0;
}

// ------------------------------------------------------------ evaluation

KvGePoint2d KvGeCurve2d::pointAtParameter(double param) const {
    return curveImp() ? kvGeDrop(curveImp()->evalPoint(param)) : KvGePoint2d();
}

KvGePoint2d KvGeCurve2d::evaluate(double param, int n, KvGeVector2dArray& derivatives) const {
    if (!curveImp()) return KvGePoint2d();
    // The implementation fills a 3-D array, which cannot be the caller's 2-D one, so the
    // derivatives are gathered here and copied over without z.
    KvGeVector3dArray spatial;
    const KvGePoint3d p = curveImp()->evaluate(param, n, spatial);
    derivatives.setLogicalLength(spatial.length());
    // Bounded by all three lengths, so that no array is read or written past its end, even if
    // derivatives could not grow. With n = 3 and two vectors returned, two are copied.
    const int count = std::min(std::min(n, spatial.length()), derivatives.length());
    for (int i = 0; i < count; ++i) derivatives[i].set(spatial[i].x, spatial[i].y);
    return kvGeDrop(p);
}

bool KvGeCurve2d::explode(KvGePointerArray& curves, KvGeIntArray& isNew) const {
    if (!curveImp()) return false;
    const bool exploded = curveImp()->explode(curves, isNew);
    // The array comes back holding implementation pointers and is rewritten in place with 2-D
    // handles, whatever the value of exploded. After this loop its entries must no longer be cast
    // to implementations.
    for (int i = 0; i < curves.length(); ++i) {
        auto* piece = static_cast<KvGeImpCurve3d*>(curves[i]);
        if (!piece) continue;
        // A piece without an entry in isNew counts as not new.
        const bool fresh = i < isNew.length() && isNew[i] != 0;
        // A new piece has no handle yet and gets one here. A piece that already existed is asked
        // for its own handle through entity2d, since adopting it would put a second handle on the
        // same implementation.
        curves[i] = fresh ? static_cast<void*>(KvGeHandleCore::adopt<KvGeCurve2d>(piece, this))
                          : static_cast<void*>(piece->entity2d(true));
    }
    return exploded;
}

// ------------------------------------------------------------- intervals

void KvGeCurve2d::getInterval(KvGeInterval& range) const {
    if (curveImp() && range.impInterval()) curveImp()->getInterval(*range.impInterval());
}

void KvGeCurve2d::getInterval(KvGeInterval& range, KvGePoint2d& start, KvGePoint2d& end) const {
    KvGeImpInterval* interval = range.impInterval();
    if (!curveImp() || !interval) return;
    KvGePoint3d s, e;
    curveImp()->getIntervalAndEndPoints(*interval, s, e);
    // An end point is handed over only where the interval is bounded. For a ray bounded below
    // only, start is written and end keeps the caller's value, so the caller should consult the
    // interval before using either.
    if (interval->isBoundedBelow()) start = kvGeDrop(s);
    if (interval->isBoundedAbove()) end = kvGeDrop(e);
}

bool KvGeCurve2d::hasStartPoint(KvGePoint2d& start) const {
    KvGePoint3d p;
    // The point goes to a local first, so start changes only when the curve really has a start
    // point.
    if (!curveImp() || !curveImp()->hasStartPoint(p)) return false;
    start = kvGeDrop(p);
    return true;
}

bool KvGeCurve2d::hasEndPoint(KvGePoint2d& end) const {
    KvGePoint3d p;
    if (!curveImp() || !curveImp()->hasEndPoint(p)) return false;
    end = kvGeDrop(p);
    return true;
}

KvGeCurve2d& KvGeCurve2d::setInterval() {
    if (curveImp()) curveImp()->resetInterval();
    return *this;
}

bool KvGeCurve2d::setInterval(const KvGeInterval& range) {
    return curveImp() && range.impInterval() && curveImp()->publicSetInterval(*range.impInterval());
}

KvGeCurve2d& KvGeCurve2d::reverseParameter() {
    if (curveImp()) curveImp()->reverseParam();
    return *this;
}

// ------------------------------------------------------------ predicates

bool KvGeCurve2d::isClosed(const KvGeTol& tol) const {
    return curveImp() && curveImp()->isClosed(tol);
}

bool KvGeCurve2d::isDegenerate(KvGeEntity2d*& entity, const KvGeTol& tol) const {
    // Cleared first, so the caller never reads a stale pointer when there is no implementation.
    entity = nullptr;
    if (!curveImp()) return false;
    KvGeImpEntity3d* degenerate = nullptr;
    const bool result = curveImp()->isDegenerateEntity(degenerate, tol);
    // Done whatever result is, with the new handle owning the implementation it wraps.
    entity = KvGeHandleCore::adopt<KvGeEntity2d>(degenerate, this, KvGeHandleOwnership::kOwnsImp);
    return result;
}

bool KvGeCurve2d::isDegenerate(int& kind, const KvGeTol& tol) const {
    return curveImp() && curveImp()->isDegenerateKind(kind, tol);
}

bool KvGeCurve2d::isLinear(KvGeLine2d& line, const KvGeTol& tol) const {
    if (!curveImp()) return false;
    // A local 3-D line lends its implementation as the place where the carrier line is written;
    // line itself is touched only on success.
    KvGeLine3d spatial;
    auto* carrier = static_cast<KvGeImpLinearEnt3d*>(spatial.impEntity());
    if (!carrier || !curveImp()->isLinear(*carrier, tol)) return false;
    // Both are references into the local line's implementation, so they must be copied into line
    // before spatial goes out of scope.
    const KvGePoint3d& p = carrier->pointOnLine();
    const KvGeVector3d& d = carrier->directionVector();
    line.set(KvGePoint2d(p.x, p.y), KvGeVector2d(d.x, d.y));
    return true;
}

bool KvGeCurve2d::isOn(const KvGePoint2d& point, const KvGeTol& tol) const {
    return curveImp() && curveImp()->isOn(kvGeLift(point), tol);
}

bool KvGeCurve2d::isOn(const KvGePoint2d& point, double& param, const KvGeTol& tol) const {
    return curveImp() && curveImp()->isOnWithParam(kvGeLift(point), param, tol);
}

bool KvGeCurve2d::isOn(double param, const KvGeTol& tol) const {
    return curveImp() && curveImp()->isOnParam(param, tol);
}

bool KvGeCurve2d::isPeriodic(double& period) const {
    return curveImp() && curveImp()->isPeriodic(period);
}

double KvGeCurve2d::length(double from, double to, double tol) const {
    return curveImp() ? curveImp()->length(from, to, tol) : 0.0;
}

double KvGeCurve2d::paramAtLength(double datum, double length, bool forward, double tol) const {
    // Without an implementation the start parameter comes back unchanged, as if no length had been
    // travelled.
    return curveImp() ? curveImp()->paramAtLength(datum, length, forward, tol) : datum;
}

double KvGeCurve2d::paramOf(const KvGePoint2d& point, const KvGeTol& tol) const {
    return curveImp() ? curveImp()->paramOf(kvGeLift(point), tol) : 0.0;
}

// --------------------------------------------------------------- pieces

void KvGeCurve2d::samplePoints(int count, KvGePoint2dArray& points) const {
    if (!curveImp()) return;
    KvGePoint3dArray spatial;
    curveImp()->evenSamples(count, spatial);
    points.setLogicalLength(spatial.length());
    // The loop runs to the length points really has, not the one asked for, so a failed resize
    // writes nothing out of bounds.
    for (int i = 0; i < points.length(); ++i) points[i] = kvGeDrop(spatial[i]);
}

void KvGeCurve2d::samplePoints(double from, double to, double approxEps,
                               KvGePoint2dArray& points, KvGeDoubleArray& params) const {
    if (!curveImp()) return;
    // A point-on-curve for the implementation to work with during the sampling; it is dropped on
    // return. Parameters need no conversion, so params is filled directly, unlike the points.
    KvGeImpPointOnCurve3d scratch;
    KvGePoint3dArray spatial;
    curveImp()->samplePoints(from, to, approxEps, scratch, spatial, params, nullptr, nullptr);
    points.setLogicalLength(spatial.length());
    for (int i = 0; i < points.length(); ++i) points[i] = kvGeDrop(spatial[i]);
}

void KvGeCurve2d::split(double param, KvGeCurve2d*& piece1, KvGeCurve2d*& piece2) const {
    // Both are null unless the split supplies a piece, so each must be tested on its own.
    piece1 = piece2 = nullptr;
    if (!curveImp()) return;
    KvGeImpCurve3d* first = nullptr;
    KvGeImpCurve3d* second = nullptr;
    curveImp()->split(param, first, second);
    piece1 = KvGeHandleCore::adopt<KvGeCurve2d>(first, this);
    piece2 = KvGeHandleCore::adopt<KvGeCurve2d>(second, this);
}

KvGeCurve3d* KvGeCurve2d::convertTo3d() const {
    if (!curveImp()) return nullptr;
    // The conversion alters the object it is called on, so it is applied to a copy and this curve
    // stays 2-D.
    auto* copy = static_cast<KvGeImpCurve3d*>(curveImp()->copy());
    auto* handle = KvGeHandleCore::adopt<KvGeCurve3d>(copy, this);
    // copy() gives null when the allocation fails, so copy is touched only once a handle has been
    // made for it.
    if (handle) copy->convertTo3d();
    return handle;
}

// ----------------------------------------------------------------- blocks

namespace {

KvGeImpBoundBlock3d* impOf(const KvGeBoundBlock2d& block) noexcept {
    return static_cast<KvGeImpBoundBlock3d*>(block.impEntity());
}

}  // namespace

KvGeBoundBlock2d KvGeCurve2d::boundBlock(const KvGeInterval& range) const {
    KvGeBoundBlock2d result;
    // The last argument is the only difference from orthoBoundBlock, which passes true. If an
    // implementation is missing, the block is returned as its default constructor left it.
    if (curveImp() && impOf(result) && range.impInterval())
        curveImp()->boundBlock(*impOf(result), 2, *range.impInterval(), false);
    return result;
}

KvGeBoundBlock2d KvGeCurve2d::boundBlock() const {
    KvGeBoundBlock2d result;
    if (curveImp() && impOf(result)) curveImp()->boundBlockOfCurve(*impOf(result), 2, false);
    return result;
}

KvGeBoundBlock2d KvGeCurve2d::orthoBoundBlock(const KvGeInterval& range) const {
    KvGeBoundBlock2d result;
    if (curveImp() && impOf(result) && range.impInterval())
        curveImp()->boundBlock(*impOf(result), 2, *range.impInterval(), true);
    return result;
}

KvGeBoundBlock2d KvGeCurve2d::orthoBoundBlock() const {
    KvGeBoundBlock2d result;
    if (curveImp() && impOf(result)) curveImp()->boundBlockOfCurve(*impOf(result), 2, true);
    return result;
}

int KvGeCurve2d::trimmedOffset(double distance, KvGePointerArray& curves, int extensionType,
                               const KvGeTol& tol) const {
    // Emptied before the test, so that a return of 0 comes with an empty array.
    curves.setLogicalLength(0);
    if (!curveImp()) return 0;
    KvGePointerArray loops;
    // The plane normal is the z axis, because the curve lies in z = 0. The call's own result is
    // not used; what counts is the content of loops.
    curveImp()->trimmedOffset(distance, KvGeVector3d(0.0, 0.0, 1.0), loops, extensionType, tol);
    // loops holds implementations and curves receives their handles. A loop for which no handle
    // could be made is left out, so with three loops and one failure the method returns 2.
    for (int i = 0; i < loops.length(); ++i)
        if (auto* handle =
                KvGeHandleCore::adopt<KvGeCurve2d>(static_cast<KvGeImpCurve3d*>(loops[i]), this))
            curves.append(handle);
    return curves.length();
}
