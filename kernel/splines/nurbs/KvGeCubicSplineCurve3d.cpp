/*
 * Implements the 3-D cubic spline handle as a thin layer over the NURBS implementation. Each
 * constructor that builds a curve goes through the same three steps: create it, set its evaluation
 * mode, bind it, and then attach the handle under the cubic spline type. Fit points and tangents
 * afterwards pass straight to the implementation, with neutral results when there is none.
 */
#include "kernel/splines/nurbs/KvGeCubicSplineCurve3d.h"

#include "kernel/entities/curve/KvGeCurve3d.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"

namespace {

// Cubic splines evaluate from their Taylor forms.
KvGeImpNurbCurve3d* inModeOne(KvGeImpNurbCurve3d* imp) noexcept {
    // Null is let through so that the result of the allocation can be wrapped directly in a bind
    // call.
    if (imp) imp->setEvaluationMode(1);
    return imp;
}

}  // namespace

KvGeCubicSplineCurve3d::KvGeCubicSplineCurve3d() noexcept {
    bind(inModeOne(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d()));
    // Attaching goes through mImp, so it has to follow bind, and it is skipped when no
    // implementation was bound. The type passed here is the cubic spline one rather than that of a
    // general NURBS curve.
    if (mImp) mImp->attach(this, KvGeEntityType::kCubicSplineCurve3d);
}

KvGeCubicSplineCurve3d::KvGeCubicSplineCurve3d(const KvGePoint3dArray& fitPoints,
                                               const KvGeTol& fitTolerance) {
    bind(inModeOne(new (KvGeImpNurbCurve3d::allocTag(), this)
                       KvGeImpNurbCurve3d(fitPoints, fitTolerance)));
    if (mImp) mImp->attach(this, KvGeEntityType::kCubicSplineCurve3d);
}

KvGeCubicSplineCurve3d::KvGeCubicSplineCurve3d(const KvGePoint3dArray& fitPoints,
                                               const KvGeVector3d& startDeriv,
                                               const KvGeVector3d& endDeriv,
                                               const KvGeTol& fitTolerance) {
    // Unlike the constructor above, this one gives the fit a derivative at each end of the curve.
    bind(inModeOne(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(
        fitPoints, startDeriv, endDeriv, true, true, fitTolerance)));
    if (mImp) mImp->attach(this, KvGeEntityType::kCubicSplineCurve3d);
}

KvGeCubicSplineCurve3d::KvGeCubicSplineCurve3d(const KvGeCurve3d& curve, double epsilon) {
    // A source without an implementation gives a default curve instead of a dereferenced null, and
    // epsilon is then unused.
    bind(inModeOne(curve.impEntity()
                       ? new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(
                             *static_cast<const KvGeImpCurve3d*>(curve.impEntity()), epsilon)
                       : new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d()));
    if (mImp) mImp->attach(this, KvGeEntityType::kCubicSplineCurve3d);
}

KvGeCubicSplineCurve3d::KvGeCubicSplineCurve3d(const KvGeKnotVector& knots,
                                               const KvGePoint3dArray& fitPoints,
                                               const KvGeVector3dArray& firstDerivs,
                                               bool isPeriodic) {
    // The caller supplies knots, points and derivatives together but no tolerance, so the global
    // one is used.
    bind(inModeOne(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(
        knots, fitPoints, firstDerivs, kvGeGlobalTol, isPeriodic)));
    if (mImp) mImp->attach(this, KvGeEntityType::kCubicSplineCurve3d);
}

KvGeCubicSplineCurve3d& KvGeCubicSplineCurve3d::operator=(
    const KvGeCubicSplineCurve3d& other) noexcept {
    // The base does all the work, as no state is assigned here.
    KvGeSplineEnt3d::operator=(other);
    return *this;
}

KvGeImpNurbCurve3d* KvGeCubicSplineCurve3d::nurbsImp() const noexcept {
    // Valid because the constructors here bind only this implementation type; a null pointer stays
    // null.
    return static_cast<KvGeImpNurbCurve3d*>(mImp);
}

int KvGeCubicSplineCurve3d::numFitPoints() const {
    return nurbsImp() ? nurbsImp()->numFitPoints() : 0;
}

KvGePoint3d KvGeCubicSplineCurve3d::fitPointAt(int index) const {
    KvGePoint3d point;
    // The point is filled in through the reference argument. When nothing is bound it keeps its
    // default-constructed value, so the result alone doesn't tell a missing curve from a real
    // point there; numFitPoints gives 0 in that case.
    if (nurbsImp()) nurbsImp()->fitPointAt(index, point);
    return point;
}

KvGeCubicSplineCurve3d& KvGeCubicSplineCurve3d::setFitPointAt(int index, const KvGePoint3d& point) {
    if (nurbsImp()) nurbsImp()->setFitPointAt(index, point);
    return *this;
}

KvGeVector3d KvGeCubicSplineCurve3d::firstDerivAt(int index) const {
    KvGeVector3d vector;
    if (nurbsImp()) nurbsImp()->fitTangentAt(index, vector);
    return vector;
}

KvGeCubicSplineCurve3d& KvGeCubicSplineCurve3d::setFirstDerivAt(int index,
                                                                const KvGeVector3d& deriv) {
    // The derivative is stored as the fit tangent at this index, the same value firstDerivAt asks
    // for. Without an implementation it is discarded silently.
    if (nurbsImp()) nurbsImp()->setFitTangentAt(index, deriv);
    return *this;
}
