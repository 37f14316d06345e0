/*
 * Implements the 2-D cubic spline handle on top of the 3-D NURBS implementation. Points and
 * derivatives are lifted to 3-D on the way in and dropped back to 2-D on the way out, so no spline
 * arithmetic is done here. The constructors that build a curve switch it to evaluation mode 1
 * before binding it to the handle. The accessors then reach it through one cast and fall back to a
 * neutral result when no implementation is bound.
 */
#include "kernel/splines/nurbs/KvGeCubicSplineCurve2d.h"

#include "kernel/entities/curve/KvGeCurve2d.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/nurbs/KvGeLiftArrays2d.h"

namespace {

// Returns its argument so that it can wrap the new expression inside a bind call. A null pointer
// passes through untouched, which leaves the null case to bind and to the checks in the accessors.
KvGeImpNurbCurve3d* inModeOne(KvGeImpNurbCurve3d* imp) noexcept {
    if (imp) imp->setEvaluationMode(1);
    return imp;
}

}  // namespace

KvGeCubicSplineCurve2d::KvGeCubicSplineCurve2d() noexcept {
    bind(inModeOne(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d()),
         KvGeEntityType::kCubicSplineCurve2d);
}

// The whole array is lifted first, because the implementation fits 3-D points only; the tolerance
// goes through unchanged.
KvGeCubicSplineCurve2d::KvGeCubicSplineCurve2d(const KvGePoint2dArray& fitPoints,
                                               const KvGeTol& fitTolerance) {
    bind(inModeOne(new (KvGeImpNurbCurve3d::allocTag(), this)
                       KvGeImpNurbCurve3d(kvGeLiftPoints(fitPoints), fitTolerance)),
         KvGeEntityType::kCubicSplineCurve2d);
}

KvGeCubicSplineCurve2d::KvGeCubicSplineCurve2d(const KvGePoint2dArray& fitPoints,
                                               const KvGeVector2d& startDeriv,
                                               const KvGeVector2d& endDeriv,
                                               const KvGeTol& fitTolerance) {
    // The end derivatives are lifted as vectors, alongside the points, so that all the fitting
    // input lies in the same space.
    bind(inModeOne(new (KvGeImpNurbCurve3d::allocTag(), this)
                       KvGeImpNurbCurve3d(kvGeLiftPoints(fitPoints), kvGeLift(startDeriv),
                                          kvGeLift(endDeriv), true, true, fitTolerance)),
         KvGeEntityType::kCubicSplineCurve2d);
}

KvGeCubicSplineCurve2d::KvGeCubicSplineCurve2d(const KvGeCurve2d& curve, double epsilon) {
    // A source handle without an implementation yields the same default curve as the default
    // constructor, and epsilon then plays no part. Otherwise the source is read as a general 3-D
    // curve, whatever its own type.
    bind(inModeOne(curve.impEntity()
                       ? new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(
                             *static_cast<const KvGeImpCurve3d*>(curve.impEntity()), epsilon)
                       : new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d()),
         KvGeEntityType::kCubicSplineCurve2d);
}

KvGeCubicSplineCurve2d::KvGeCubicSplineCurve2d(const KvGeKnotVector& knots,
                                               const KvGePoint2dArray& fitPoints,
                                               const KvGeVector2dArray& firstDerivs,
                                               bool isPeriodic) {
    // This signature has no tolerance parameter, so the global one is supplied.
    bind(inModeOne(new (KvGeImpNurbCurve3d::allocTag(), this)
                       KvGeImpNurbCurve3d(knots, kvGeLiftPoints(fitPoints),
                                          kvGeLiftVectors(firstDerivs), kvGeGlobalTol, isPeriodic)),
         KvGeEntityType::kCubicSplineCurve2d);
}

KvGeCubicSplineCurve2d& KvGeCubicSplineCurve2d::operator=(
    const KvGeCubicSplineCurve2d& other) noexcept {
    KvGeSplineEnt2d::operator=(other);
    return *this;
}

KvGeImpNurbCurve3d* KvGeCubicSplineCurve2d::nurbsImp() const noexcept {
    // The unchecked cast relies on the constructors above binding nothing but a
    // KvGeImpNurbCurve3d; a constructor that bound another type would break every accessor below.
    // Null stays null through the cast.
    return static_cast<KvGeImpNurbCurve3d*>(mImp);
}

int KvGeCubicSplineCurve2d::numFitPoints() const {
    return nurbsImp() ? nurbsImp()->numFitPoints() : 0;
}

KvGePoint2d KvGeCubicSplineCurve2d::fitPointAt(int index) const {
    KvGePoint3d point;
    // The index is handed on without a range check here. With no implementation the
    // default-constructed point is what gets dropped to 2-D and returned.
    if (nurbsImp()) nurbsImp()->fitPointAt(index, point);
    return kvGeDrop(point);
}

KvGeCubicSplineCurve2d& KvGeCubicSplineCurve2d::setFitPointAt(int index, const KvGePoint2d& point) {
    if (nurbsImp()) nurbsImp()->setFitPointAt(index, kvGeLift(point));
    return *this;
}

KvGeVector2d KvGeCubicSplineCurve2d::firstDerivAt(int index) const {
    KvGeVector3d vector;
    if (nurbsImp()) nurbsImp()->fitTangentAt(index, vector);
    return kvGeDrop(vector);
}

KvGeCubicSplineCurve2d& KvGeCubicSplineCurve2d::setFirstDerivAt(int index,
                                                                const KvGeVector2d& deriv) {
    // Without an implementation the call changes nothing, yet still returns the handle, so chained
    // calls keep working.
    if (nurbsImp()) nurbsImp()->setFitTangentAt(index, kvGeLift(deriv));
    return *this;
}
