/*
 * Connects a 3-D handle to a point-on-curve implementation that it creates near itself and
 * attaches under the 3-D type code. The forms of point and deriv without a parameter evaluate
 * where the point stands; those with a parameter move it, and those with a curve relink it before
 * that. The moves persist, so later calls without a parameter see them. With a null
 * implementation, queries give default values and setters do nothing.
 */
#include "kernel/entities/points/KvGePointOnCurve3d.h"

#include "kernel/entities/curve/KvGeCurve3d.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"

namespace {

const KvGeImpCurve3d* impOf(const KvGeCurve3d& curve) noexcept {
    return static_cast<const KvGeImpCurve3d*>(curve.impEntity());
}

}  // namespace

KvGePointOnCurve3d::KvGePointOnCurve3d() noexcept {
    auto* imp = new (KvGeImpPointOnCurve3d::allocTag(), this) KvGeImpPointOnCurve3d();
    mImp = imp;
    // A null result of the new-expression leaves mImp null, so there is nothing to attach and the
    // methods below take their fallbacks.
    if (imp) imp->attach(this, KvGeEntityType::kPointOnCurve3d);
}

KvGePointOnCurve3d::KvGePointOnCurve3d(const KvGeCurve3d& curve) {
    auto* imp = new (KvGeImpPointOnCurve3d::allocTag(), this) KvGeImpPointOnCurve3d(impOf(curve));
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kPointOnCurve3d);
}

KvGePointOnCurve3d::KvGePointOnCurve3d(const KvGeCurve3d& curve, double param) {
    auto* imp =
        new (KvGeImpPointOnCurve3d::allocTag(), this) KvGeImpPointOnCurve3d(impOf(curve), param);
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kPointOnCurve3d);
}

KvGePointOnCurve3d& KvGePointOnCurve3d::operator=(const KvGePointOnCurve3d& other) noexcept {
    KvGePointEnt3d::operator=(other);
    return *this;
}

KvGeImpPointOnCurve3d* KvGePointOnCurve3d::onCurveImp() const noexcept {
    return static_cast<KvGeImpPointOnCurve3d*>(mImp);
}

const KvGeCurve3d* KvGePointOnCurve3d::curve() const {
    if (!onCurveImp() || !onCurveImp()->curve()) return nullptr;
    // Asking for the handle may make a borrowing one: bookkeeping only.
    auto* curve = const_cast<KvGeImpCurve3d*>(onCurveImp()->curve());
    // The 3-D handles are polymorphic, so the cast checks the handle's real class; the 2-D
    // counterpart has no virtual table and must cast unchecked.
    return dynamic_cast<const KvGeCurve3d*>(curve->entity3d(true));
}

double KvGePointOnCurve3d::parameter() const {
    return onCurveImp() ? onCurveImp()->parameter() : 0.0;
}

KvGePoint3d KvGePointOnCurve3d::point() const {
    return onCurveImp() ? onCurveImp()->point() : KvGePoint3d();
}

KvGePoint3d KvGePointOnCurve3d::point(double param) {
    return onCurveImp() ? onCurveImp()->pointAtParameter(param) : KvGePoint3d();
}

KvGePoint3d KvGePointOnCurve3d::point(const KvGeCurve3d& curve, double param) {
    if (!onCurveImp()) return KvGePoint3d();
    // The curve goes first: pointAtParameter evaluates on whichever curve is linked at that
    // moment.
    onCurveImp()->setCurve(impOf(curve));
    return onCurveImp()->pointAtParameter(param);
}

KvGeVector3d KvGePointOnCurve3d::deriv(int order) const {
    return onCurveImp() ? onCurveImp()->derivative(order) : KvGeVector3d();
}

KvGeVector3d KvGePointOnCurve3d::deriv(int order, double param) {
    return onCurveImp() ? onCurveImp()->derivativeAtParameter(order, param) : KvGeVector3d();
}

KvGeVector3d KvGePointOnCurve3d::deriv(int order, const KvGeCurve3d& curve, double param) {
    if (!onCurveImp()) return KvGeVector3d();
    // The link outlasts the call, so curve() and parameter() afterwards describe this curve and
    // param.
    onCurveImp()->setCurve(impOf(curve));
    return onCurveImp()->derivativeAtParameter(order, param);
}

KvGePointOnCurve3d& KvGePointOnCurve3d::setCurve(const KvGeCurve3d& curve) {
    // Only the curve's implementation is passed on; curve() later asks that implementation for its
    // handle instead of remembering the one given here.
    if (onCurveImp()) onCurveImp()->setCurve(impOf(curve));
    return *this;
}

KvGePointOnCurve3d& KvGePointOnCurve3d::setParameter(double param) {
    if (onCurveImp()) onCurveImp()->setParameter(param);
    return *this;
}
