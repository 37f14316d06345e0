/*
 * Wraps a KvGeImpPolyline3d in a public handle. Each public constructor here binds a new one, made
 * from points, knots or a curve's samples, and the accessors pass their calls on to it through
 * polylineImp. Without an implementation they report no points, return a default point and ignore
 * changes.
 */
#include "kernel/splines/polyline/KvGePolyline3d.h"

#include "kernel/splines/polyline/KvGeImpPolyline3d.h"

KvGePolyline3d::KvGePolyline3d() noexcept {
    bind(new (KvGeImpPolyline3d::allocTag(), this) KvGeImpPolyline3d());
}

KvGePolyline3d::KvGePolyline3d(const KvGePoint3dArray& points) noexcept {
    bind(new (KvGeImpPolyline3d::allocTag(), this) KvGeImpPolyline3d(points, false));
}

KvGePolyline3d::KvGePolyline3d(const KvGeKnotVector& knots, const KvGePoint3dArray& points) noexcept {
    bind(new (KvGeImpPolyline3d::allocTag(), this) KvGeImpPolyline3d(knots, points));
}

KvGePolyline3d::KvGePolyline3d(const KvGeCurve3d& curve, double approxEps) {
    const auto* source = static_cast<const KvGeImpCurve3d*>(curve.impEntity());
    // A curve without an implementation has nothing to sample, so the handle gets an empty
    // polyline instead.
    if (source)
        bind(new (KvGeImpPolyline3d::allocTag(), this) KvGeImpPolyline3d(*source, approxEps));
    else
        bind(new (KvGeImpPolyline3d::allocTag(), this) KvGeImpPolyline3d());
}

// The handle takes imp over, so the caller must not delete it.
KvGePolyline3d::KvGePolyline3d(KvGeImpPolyline3d* imp) noexcept { bind(imp); }

KvGePolyline3d& KvGePolyline3d::operator=(const KvGePolyline3d& other) noexcept {
    KvGeSplineEnt3d::operator=(other);
    return *this;
}

KvGeImpPolyline3d* KvGePolyline3d::polylineImp() const noexcept {
    // Unchecked cast: derived handles must bind a KvGeImpPolyline3d or a class derived from it.
    return static_cast<KvGeImpPolyline3d*>(mImp);
}

int KvGePolyline3d::numPoints() const { return polylineImp() ? polylineImp()->numControlPoints() : 0; }

KvGePoint3d KvGePolyline3d::pointAt(int index) const {
    return polylineImp() ? polylineImp()->controlPointAt(index) : KvGePoint3d();
}

KvGePolyline3d& KvGePolyline3d::setPointAt(int index, const KvGePoint3d& point) {
    if (polylineImp()) polylineImp()->setPointAt(index, point);
    return *this;
}
