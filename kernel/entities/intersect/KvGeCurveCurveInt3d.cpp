/*
 * Gives 3-D callers access to the curve intersection held by the implementation object, which each
 * constructor below creates and attaches. Arguments are unwrapped from handles to implementations
 * on the way in, and curves are wrapped again on the way out. Queries are const here but may start
 * the computation behind them, whose result then serves later queries until something changes.
 * Because creation can leave mImp null, calls test for it first and fall back to zero, the origin,
 * false or no action, except that the tolerance falls back to the global one and the overlap
 * direction to true.
 */
#include "kernel/entities/intersect/KvGeCurveCurveInt3d.h"

#include "kernel/entities/curve/KvGeCurve3d.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/intersect/KvGeImpCurveCurveInt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGePointOnCurve3d.h"
#include "kernel/foundation/KvGeInterval.h"

namespace {

// Gives the curve object itself, not a copy. The intersection keeps this pointer and listens for
// the curve's notices, so changing or deleting the curve later reaches it.
KvGeImpCurve3d* impOf(const KvGeCurve3d& curve) noexcept {
    return static_cast<KvGeImpCurve3d*>(curve.impEntity());
}

// A handle whose interval could not be had stands for an unbounded one.
KvGeImpInterval impOf(const KvGeInterval& range) noexcept {
    // Returned by value, so the caller's interval may change or go away without affecting the
    // intersection.
    return range.impInterval() ? *range.impInterval() : KvGeImpInterval(1e-12);
}

// The checked cast gives null for an entity that is not a curve handle, so callers must test the
// result even when the intersection has a curve.
const KvGeCurve3d* handleOf(KvGeImpCurve3d* curve) {
    // Asking for the handle may make a borrowing one: bookkeeping only.
    return curve ? dynamic_cast<const KvGeCurve3d*>(curve->entity3d(true)) : nullptr;
}

}  // namespace

KvGeCurveCurveInt3d::KvGeCurveCurveInt3d() noexcept {
    // Allocated with this handle's address as neighbour; the result is stored before the test so
    // that a failure shows later as a null mImp.
    auto* imp = new (KvGeImpCurveCurveInt3d::allocTag(), this) KvGeImpCurveCurveInt3d;
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kCurveCurveInt3d);
}

KvGeCurveCurveInt3d::KvGeCurveCurveInt3d(const KvGeCurve3d& curve1, const KvGeCurve3d& curve2,
                                         const KvGeInterval& range1, const KvGeInterval& range2,
                                         const KvGeVector3d& planeNormal, const KvGeTol& tol) {
    // The curves come first, then their ranges in the same order; the ranges take the place of the
    // curves' current intervals.
    auto* imp = new (KvGeImpCurveCurveInt3d::allocTag(), this) KvGeImpCurveCurveInt3d(
        impOf(curve1), impOf(curve2), impOf(range1), impOf(range2), planeNormal, tol);
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kCurveCurveInt3d);
}

KvGeCurveCurveInt3d::KvGeCurveCurveInt3d(const KvGeCurve3d& curve1, const KvGeCurve3d& curve2,
                                         const KvGeVector3d& planeNormal, const KvGeTol& tol) {
    // A zero normal is allowed: the implementation then derives one from the plane the curves
    // share.
    auto* imp = new (KvGeImpCurveCurveInt3d::allocTag(), this)
        KvGeImpCurveCurveInt3d(impOf(curve1), impOf(curve2), planeNormal, tol);
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kCurveCurveInt3d);
}

KvGeCurveCurveInt3d& KvGeCurveCurveInt3d::operator=(const KvGeCurveCurveInt3d& other) noexcept {
    // This class has no fields of its own to copy beyond the base's.
    KvGeEntity3d::operator=(other);
    return *this;
}

KvGeImpCurveCurveInt3d* KvGeCurveCurveInt3d::intImp() const noexcept {
    // No check is made at run time, so an implementation of another class must not be put in mImp.
    return static_cast<KvGeImpCurveCurveInt3d*>(mImp);
}

const KvGeCurve3d* KvGeCurveCurveInt3d::curve1() const {
    return intImp() ? handleOf(intImp()->curve1()) : nullptr;
}

const KvGeCurve3d* KvGeCurveCurveInt3d::curve2() const {
    return intImp() ? handleOf(intImp()->curve2()) : nullptr;
}

void KvGeCurveCurveInt3d::getRanges(KvGeInterval& range1, KvGeInterval& range2) const {
    // Both intervals must be able to take a value before either is changed, so the caller gets a
    // full pair or none.
    if (!intImp() || !range1.impInterval() || !range2.impInterval()) return;
    intImp()->getRanges(*range1.impInterval(), *range2.impInterval());
}

KvGeCurveCurveInt3d& KvGeCurveCurveInt3d::set(const KvGeCurve3d& curve1,
                                              const KvGeCurve3d& curve2,
                                              const KvGeInterval& range1,
                                              const KvGeInterval& range2,
                                              const KvGeVector3d& planeNormal,
                                              const KvGeTol& tol) {
    // Replaces curves, ranges, normal and tolerance together; results of the former curves are
    // dropped.
    if (intImp())
        intImp()->set(impOf(curve1), impOf(curve2), impOf(range1), impOf(range2), planeNormal, tol);
    return *this;
}

KvGeCurveCurveInt3d& KvGeCurveCurveInt3d::set(const KvGeCurve3d& curve1,
                                              const KvGeCurve3d& curve2,
                                              const KvGeVector3d& planeNormal,
                                              const KvGeTol& tol) {
    if (intImp()) intImp()->set(impOf(curve1), impOf(curve2), planeNormal, tol);
    return *this;
}

KvGeVector3d KvGeCurveCurveInt3d::planeNormal() const {
    // Zero is also a real answer: curves that lie in no common plane keep a zero normal.
    return intImp() ? intImp()->planeNormal() : KvGeVector3d::kZero;
}

KvGeTol KvGeCurveCurveInt3d::tolerance() const {
    return intImp() ? intImp()->tolerance() : kvGeGlobalTol;
}

int KvGeCurveCurveInt3d::intersectionCount() const {
    return intImp() ? intImp()->intersectionCount() : 0;
}

KvGePoint3d KvGeCurveCurveInt3d::intersectionPoint(int i) const {
    // The origin also comes back for an index out of range, so it does not prove a meeting there.
    return intImp() ? intImp()->intersectionPoint(i) : KvGePoint3d::kOrigin;
}

void KvGeCurveCurveInt3d::intersectionParameters(int i, double& param1, double& param2) const {
    // Only an index within the count writes the two parameters; otherwise they keep the caller's
    // values.
    if (intImp()) intImp()->intersectionParameters(i, param1, param2);
}

void KvGeCurveCurveInt3d::intersectionConfigurations(int i, int& code1, int& code2) const {
    if (intImp()) intImp()->intersectionConfigurations(i, code1, code2);
}

double KvGeCurveCurveInt3d::intersectionTolerance(int i) const {
    return intImp() ? intImp()->intersectionTolerance(i) : 0.0;
}

bool KvGeCurveCurveInt3d::isTangentialIntersection(int i) const {
    // Judged by the code on curve 1 alone. False here does not mean a crossing: ask
    // isTransversalIntersection for that.
    return intImp() && intImp()->isTangential(i);
}

bool KvGeCurveCurveInt3d::isTransversalIntersection(int i) const {
    return intImp() && intImp()->isTransversal(i);
}

void KvGeCurveCurveInt3d::pointOnCurve1(int i, KvGePointOnCurve3d& pointOnCurve) const {
    // Changes the caller's point on curve through its implementation: first its curve, then its
    // parameter.
    auto* poc = static_cast<KvGeImpPointOnCurve3d*>(pointOnCurve.impEntity());
    if (intImp() && poc) intImp()->getPointOnCurve1(i, *poc);
}

void KvGeCurveCurveInt3d::pointOnCurve2(int i, KvGePointOnCurve3d& pointOnCurve) const {
    auto* poc = static_cast<KvGeImpPointOnCurve3d*>(pointOnCurve.impEntity());
    if (intImp() && poc) intImp()->getPointOnCurve2(i, *poc);
}

int KvGeCurveCurveInt3d::overlapCount() const {
    return intImp() ? intImp()->overlapCount() : 0;
}

void KvGeCurveCurveInt3d::overlapRanges(int i, KvGeInterval& range1, KvGeInterval& range2) const {
    // Null is a valid argument for either interval here and means that it is not wanted, so no
    // test is needed first.
    if (intImp()) intImp()->overlapRanges(i, range1.impInterval(), range2.impInterval());
}

bool KvGeCurveCurveInt3d::overlapDirection() const {
    // Later overlaps may run differently from the first; this answer says nothing of them.
    return !intImp() || intImp()->firstOverlapSameDirection();
}

KvGeCurveCurveInt3d& KvGeCurveCurveInt3d::swapCurves() {
    // Results already found are exchanged along with the curves, so no new computation follows
    // from the swap.
    if (intImp()) intImp()->swapCurves();
    return *this;
}

KvGeCurveCurveInt3d& KvGeCurveCurveInt3d::noOp1() {
    if (intImp()) intImp()->noOp1();
    return *this;
}

KvGeCurveCurveInt3d& KvGeCurveCurveInt3d::noOp2() {
    if (intImp()) intImp()->noOp2();
    return *this;
}
