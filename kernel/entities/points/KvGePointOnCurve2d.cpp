/*
 * Lets a 2-D handle work on a 3-D point-on-curve implementation. The constructors share one
 * builder, which creates the implementation near the handle and attaches it as a 2-D entity.
 * Queries and setters then forward to it, taking the implementation out of a curve argument on the
 * way in and dropping points and vectors to 2-D on the way out. Without an implementation, queries
 * return zero values or null and setters do nothing.
 */
#include "kernel/entities/points/KvGePointOnCurve2d.h"

#include "kernel/entities/curve/KvGeCurve2d.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/core/KvGeLift2d.h"
#include "kernel/entities/linear/KvGeLine2d.h"

namespace {

const KvGeImpCurve3d* impOf(const KvGeCurve2d& curve) noexcept {
    return static_cast<const KvGeImpCurve3d*>(curve.impEntity());
}

}  // namespace

// A null curve selects the x axis line. A null param selects the constructor without a parameter,
// so a given parameter of 0.0 is still told apart from none.
void KvGePointOnCurve2d::build(const KvGeCurve2d* curve, const double* param) {
    const KvGeImpCurve3d* carrier = curve ? impOf(*curve) : impOf(KvGeLine2d::kXAxis);
    auto* imp = param ? new (KvGeImpPointOnCurve3d::allocTag(), this)
                            KvGeImpPointOnCurve3d(carrier, *param)
                      : new (KvGeImpPointOnCurve3d::allocTag(), this)
                            KvGeImpPointOnCurve3d(carrier);
    mImp = imp;
    // The new-expression can give null, and the handle then stays empty. The 2-D code has to be
    // passed because the implementation class also serves 3-D handles.
    if (imp) imp->attach2d(this, KvGeEntityType::kPointOnCurve2d);
}

KvGePointOnCurve2d::KvGePointOnCurve2d() { build(nullptr, nullptr); }

KvGePointOnCurve2d::KvGePointOnCurve2d(const KvGeCurve2d& curve) { build(&curve, nullptr); }

KvGePointOnCurve2d::KvGePointOnCurve2d(const KvGeCurve2d& curve, double param) {
    build(&curve, &param);
}

KvGePointOnCurve2d& KvGePointOnCurve2d::operator=(const KvGePointOnCurve2d& other) noexcept {
    KvGePointEnt2d::operator=(other);
    return *this;
}

// The unchecked cast relies on mImp coming from build or from another handle of this type.
KvGeImpPointOnCurve3d* KvGePointOnCurve2d::onCurveImp() const noexcept {
    return static_cast<KvGeImpPointOnCurve3d*>(mImp);
}

const KvGeCurve2d* KvGePointOnCurve2d::curve() const {
    if (!onCurveImp() || !onCurveImp()->curve()) return nullptr;
    auto* curve = const_cast<KvGeImpCurve3d*>(onCurveImp()->curve());
    // 2-D handles share one layout and no virtual table: whichever handle
    // stands for a curve serves as its curve handle.
    return static_cast<const KvGeCurve2d*>(curve->entity2d(true));
}

double KvGePointOnCurve2d::parameter() const {
    return onCurveImp() ? onCurveImp()->parameter() : 0.0;
}

// Not virtual: a call through KvGePointEnt2d reaches the base version, which drops z itself.
KvGePoint2d KvGePointOnCurve2d::point() const {
    return onCurveImp() ? kvGeDrop(onCurveImp()->point()) : KvGePoint2d();
}

KvGePoint2d KvGePointOnCurve2d::point(double param) {
    return onCurveImp() ? kvGeDrop(onCurveImp()->pointAtParameter(param)) : KvGePoint2d();
}

KvGePoint2d KvGePointOnCurve2d::point(const KvGeCurve2d& curve, double param) {
    return onCurveImp() ? kvGeDrop(onCurveImp()->pointAt(impOf(curve), param)) : KvGePoint2d();
}

KvGeVector2d KvGePointOnCurve2d::deriv(int order) const {
    return onCurveImp() ? kvGeDrop(onCurveImp()->derivative(order)) : KvGeVector2d();
}

KvGeVector2d KvGePointOnCurve2d::deriv(int order, double param) {
    if (!onCurveImp()) return KvGeVector2d();
    return kvGeDrop(onCurveImp()->derivativeAtParameter(order, param));
}

KvGeVector2d KvGePointOnCurve2d::deriv(int order, const KvGeCurve2d& curve, double param) {
    return onCurveImp() ? kvGeDrop(onCurveImp()->derivativeAt(order, impOf(curve), param))
                        : KvGeVector2d();
}

KvGePointOnCurve2d& KvGePointOnCurve2d::setCurve(const KvGeCurve2d& curve) {
    if (onCurveImp()) onCurveImp()->setCurve(impOf(curve));
    return *this;
}

KvGePointOnCurve2d& KvGePointOnCurve2d::setParameter(double param) {
    if (onCurveImp()) onCurveImp()->setParameter(param);
    return *this;
}
