/*
 * Answers questions about the intersection of two 2-D curves by passing them to the implementation
 * class that also serves 3-D curves. The constructors create that object, hand it the curves'
 * implementations with the z axis as plane normal, and attach it to this handle. Later calls
 * unwrap their arguments, forward them and turn the answer back into 2-D form. No result is held
 * here: the implementation computes on the first query that needs it and keeps what it found. If
 * it could not be allocated, mImp is null and calls give a neutral answer or do nothing.
 */
#include "kernel/entities/intersect/KvGeCurveCurveInt2d.h"

#include "kernel/entities/curve/KvGeCurve2d.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/intersect/KvGeImpCurveCurveInt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGePointOnCurve2d.h"
#include "kernel/entities/core/KvGeLift2d.h"
#include "kernel/foundation/KvGeInterval.h"

namespace {

// The handle is const but the curve it gives is not: the intersection sets the curve's interval
// while it computes and puts it back afterwards.
KvGeImpCurve3d* impOf(const KvGeCurve2d& curve) noexcept {
    return static_cast<KvGeImpCurve3d*>(curve.impEntity());
}

// 2-D curves are seen along the z axis.
const KvGeVector3d kPlaneNormal(0.0, 0.0, 1.0);

// A handle whose interval could not be had stands for an unbounded one.
KvGeImpInterval impOf(const KvGeInterval& range) noexcept {
    return range.impInterval() ? *range.impInterval() : KvGeImpInterval(1e-12);
}

// Turns a curve of the implementation back into a handle; null, as after a curve was deleted,
// stays null.
const KvGeCurve2d* handleOf(KvGeImpCurve3d* curve) {
    // 2-D handles share one layout and no virtual table: whichever handle
    // stands for a curve serves as its curve handle.
    return curve ? static_cast<const KvGeCurve2d*>(curve->entity2d(true)) : nullptr;
}

}  // namespace

KvGeCurveCurveInt2d::KvGeCurveCurveInt2d() noexcept {
    // Starts without curves, so both counts are 0 until set is called.
    auto* imp = new (KvGeImpCurveCurveInt3d::allocTag(), this) KvGeImpCurveCurveInt3d;
    mImp = imp;
    // The 2-D type code is what tells this use of the shared class from the use by
    // KvGeCurveCurveInt3d.
    if (imp) imp->attach2d(this, KvGeEntityType::kCurveCurveInt2d);
}

KvGeCurveCurveInt2d::KvGeCurveCurveInt2d(const KvGeCurve2d& curve1, const KvGeCurve2d& curve2,
                                         const KvGeInterval& range1, const KvGeInterval& range2,
                                         const KvGeTol& tol) {
    // A normal that is not zero is taken as given; with a zero one the implementation would look
    // for the curves' common plane.
    auto* imp = new (KvGeImpCurveCurveInt3d::allocTag(), this) KvGeImpCurveCurveInt3d(
        impOf(curve1), impOf(curve2), impOf(range1), impOf(range2), kPlaneNormal, tol);
    mImp = imp;
    if (imp) imp->attach2d(this, KvGeEntityType::kCurveCurveInt2d);
}

KvGeCurveCurveInt2d::KvGeCurveCurveInt2d(const KvGeCurve2d& curve1, const KvGeCurve2d& curve2,
                                         const KvGeTol& tol) {
    // Without ranges, the intervals the curves have at this moment are taken. A later change of a
    // curve's interval drops the results but leaves these ranges as they are.
    auto* imp = new (KvGeImpCurveCurveInt3d::allocTag(), this)
        KvGeImpCurveCurveInt3d(impOf(curve1), impOf(curve2), kPlaneNormal, tol);
    mImp = imp;
    if (imp) imp->attach2d(this, KvGeEntityType::kCurveCurveInt2d);
}

KvGeCurveCurveInt2d& KvGeCurveCurveInt2d::operator=(const KvGeCurveCurveInt2d& other) noexcept {
    // The handle adds no data to its base, so the base's assignment is the whole job.
    KvGeEntity2d::operator=(other);
    return *this;
}

KvGeImpCurveCurveInt3d* KvGeCurveCurveInt2d::intImp() const noexcept {
    // Unchecked cast: mImp must hold this class, as the constructors above store it. The pointer
    // is not const, so that const queries can start the computation.
    return static_cast<KvGeImpCurveCurveInt3d*>(mImp);
}

const KvGeCurve2d* KvGeCurveCurveInt2d::curve1() const {
    return intImp() ? handleOf(intImp()->curve1()) : nullptr;
}

const KvGeCurve2d* KvGeCurveCurveInt2d::curve2() const {
    return intImp() ? handleOf(intImp()->curve2()) : nullptr;
}

void KvGeCurveCurveInt2d::getRanges(KvGeInterval& range1, KvGeInterval& range2) const {
    // All or nothing: if one interval has no implementation, neither is written.
    if (!intImp() || !range1.impInterval() || !range2.impInterval()) return;
    intImp()->getRanges(*range1.impInterval(), *range2.impInterval());
}

KvGeCurveCurveInt2d& KvGeCurveCurveInt2d::set(const KvGeCurve2d& curve1,
                                              const KvGeCurve2d& curve2,
                                              const KvGeInterval& range1,
                                              const KvGeInterval& range2,
                                              const KvGeTol& tol) {
    // Without an implementation the curves are not taken, and later queries go on answering as for
    // an empty object.
    if (intImp())
        intImp()->set(impOf(curve1), impOf(curve2), impOf(range1), impOf(range2), kPlaneNormal,
                      tol);
    return *this;
}

KvGeCurveCurveInt2d& KvGeCurveCurveInt2d::set(const KvGeCurve2d& curve1,
                                              const KvGeCurve2d& curve2,
                                              const KvGeTol& tol) {
    if (intImp()) intImp()->set(impOf(curve1), impOf(curve2), kPlaneNormal, tol);
    return *this;
}

KvGeTol KvGeCurveCurveInt2d::tolerance() const {
    return intImp() ? intImp()->tolerance() : kvGeGlobalTol;
}

int KvGeCurveCurveInt2d::intersectionCount() const {
    return intImp() ? intImp()->intersectionCount() : 0;
}

KvGePoint2d KvGeCurveCurveInt2d::intersectionPoint(int i) const {
    // The implementation works in 3-D, so the z coordinate is dropped here. An index out of range
    // gives the origin, which could also be a real meeting: check intersectionCount first.
    return intImp() ? kvGeDrop(intImp()->intersectionPoint(i)) : KvGePoint2d();
}

void KvGeCurveCurveInt2d::intersectionParameters(int i, double& param1, double& param2) const {
    // An index out of range leaves both parameters as the caller set them.
    if (intImp()) intImp()->intersectionParameters(i, param1, param2);
}

void KvGeCurveCurveInt2d::intersectionConfigurations(int i, int& code1, int& code2) const {
    if (intImp()) intImp()->intersectionConfigurations(i, code1, code2);
}

double KvGeCurveCurveInt2d::intersectionTolerance(int i) const {
    return intImp() ? intImp()->intersectionTolerance(i) : 0.0;
}

bool KvGeCurveCurveInt2d::isTangentialIntersection(int i) const {
    return intImp() && intImp()->isTangential(i);
}

bool KvGeCurveCurveInt2d::isTransversalIntersection(int i) const {
    return intImp() && intImp()->isTransversal(i);
}

void KvGeCurveCurveInt2d::pointOnCurve1(int i, KvGePointOnCurve2d& pointOnCurve) const {
    // The point on curve must have its own implementation, which is changed in place; without one
    // the call does nothing.
    auto* poc = static_cast<KvGeImpPointOnCurve3d*>(pointOnCurve.impEntity());
    if (intImp() && poc) intImp()->getPointOnCurve1(i, *poc);
}

void KvGeCurveCurveInt2d::pointOnCurve2(int i, KvGePointOnCurve2d& pointOnCurve) const {
    auto* poc = static_cast<KvGeImpPointOnCurve3d*>(pointOnCurve.impEntity());
    if (intImp() && poc) intImp()->getPointOnCurve2(i, *poc);
}

int KvGeCurveCurveInt2d::overlapCount() const {
    return intImp() ? intImp()->overlapCount() : 0;
}

void KvGeCurveCurveInt2d::overlapRanges(int i, KvGeInterval& range1, KvGeInterval& range2) const {
    // Unlike getRanges, this serves the two intervals separately: one without an implementation is
    // skipped and the other still written.
    if (intImp()) intImp()->overlapRanges(i, range1.impInterval(), range2.impInterval());
}

bool KvGeCurveCurveInt2d::overlapDirection() const {
    // Without an implementation there is no overlap, and the answer is true as it is for an empty
    // result.
    return !intImp() || intImp()->firstOverlapSameDirection();
}

KvGeCurveCurveInt2d& KvGeCurveCurveInt2d::swapCurves() {
    if (intImp()) intImp()->swapCurves();
    return *this;
}

KvGeCurveCurveInt2d& KvGeCurveCurveInt2d::noOp1() {
    if (intImp()) intImp()->noOp1();
    return *this;
}

KvGeCurveCurveInt2d& KvGeCurveCurveInt2d::noOp2() {
    if (intImp()) intImp()->noOp2();
    return *this;
}
