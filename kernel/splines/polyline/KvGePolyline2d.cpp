/*
 * Gives 2-D callers a polyline that is held and computed as a 3-D one. The constructors here lift
 * their points and bind a new KvGeImpPolyline3d under the 2-D type; the accessors reach it through
 * polylineImp, lifting what goes in and dropping what comes out. A handle without an
 * implementation answers with defaults and ignores changes.
 */
#include "kernel/splines/polyline/KvGePolyline2d.h"

#include "kernel/entities/core/KvGeLift2d.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"

KvGePolyline2d::KvGePolyline2d() noexcept {
    bind(new (KvGeImpPolyline3d::allocTag(), this) KvGeImpPolyline3d(),
         KvGeEntityType::kPolyline2d);
}

KvGePolyline2d::KvGePolyline2d(const KvGePoint2dArray& points) noexcept {
    KvGePoint3dArray lifted;
    points.toPoint3dArray(lifted);
    bind(new (KvGeImpPolyline3d::allocTag(), this) KvGeImpPolyline3d(lifted, false),
         KvGeEntityType::kPolyline2d);
}

KvGePolyline2d::KvGePolyline2d(const KvGeKnotVector& knots, const KvGePoint2dArray& points) noexcept {
    KvGePoint3dArray lifted;
    points.toPoint3dArray(lifted);
    bind(new (KvGeImpPolyline3d::allocTag(), this) KvGeImpPolyline3d(knots, lifted),
         KvGeEntityType::kPolyline2d);
}

KvGePolyline2d::KvGePolyline2d(const KvGeCurve2d& curve, double approxEps) {
    // The 2-D curve's implementation is a 3-D curve as well, so it can be sampled without lifting.
    // If there is none, the handle gets an empty polyline.
    const auto* source = static_cast<const KvGeImpCurve3d*>(curve.impEntity());
    if (source)
        bind(new (KvGeImpPolyline3d::allocTag(), this) KvGeImpPolyline3d(*source, approxEps),
             KvGeEntityType::kPolyline2d);
    else
        bind(new (KvGeImpPolyline3d::allocTag(), this) KvGeImpPolyline3d(),
             KvGeEntityType::kPolyline2d);
}

KvGePolyline2d& KvGePolyline2d::operator=(const KvGePolyline2d& other) noexcept {
    KvGeSplineEnt2d::operator=(other);
    return *this;
}

KvGeImpPolyline3d* KvGePolyline2d::polylineImp() const noexcept {
    // The cast is unchecked, so whatever is bound to this handle must be a KvGeImpPolyline3d.
    return static_cast<KvGeImpPolyline3d*>(mImp);
}

int KvGePolyline2d::numPoints() const { return polylineImp() ? polylineImp()->numControlPoints() : 0; }

KvGePoint2d KvGePolyline2d::pointAt(int index) const {
    return polylineImp() ? kvGeDrop(polylineImp()->controlPointAt(index)) : KvGePoint2d();
}

KvGePolyline2d& KvGePolyline2d::setPointAt(int index, const KvGePoint2d& point) {
    if (polylineImp()) polylineImp()->setPointAt(index, kvGeLift(point));
    return *this;
}

bool KvGePolyline2d::encloses(const KvGePolyline2d& other, const KvGeTol& tol) const {
    const KvGeImpPolyline3d* probe = other.polylineImp();
    // False also when either handle has no implementation.
    return polylineImp() && probe && polylineImp()->encloses(*probe, tol);
}
