/*
 * Wraps a polyline with derivative vectors at its vertices as a thin handle that does no geometry
 * itself. Constructors start the base with a null implementation, then bind a newly made one;
 * later calls reach it through augImp() and forward their arguments unchanged. Without an
 * implementation, getters return a default value or leave the output array alone, and setters do
 * nothing.
 */
#include "kernel/splines/polyline/KvGeAugPolyline3d.h"

#include "kernel/splines/polyline/KvGeImpAugPolyline3d.h"

// The cast gives the null a type, so the base constructor taking an implementation pointer is
// chosen; the body then binds the real object.
KvGeAugPolyline3d::KvGeAugPolyline3d() noexcept
    : KvGePolyline3d(static_cast<KvGeImpPolyline3d*>(nullptr)) {
    bind(new (KvGeImpAugPolyline3d::allocTag(), this) KvGeImpAugPolyline3d());
}

KvGeAugPolyline3d::KvGeAugPolyline3d(const KvGePoint3dArray& points,
                                     const KvGeVector3dArray& vectors) noexcept
    : KvGePolyline3d(static_cast<KvGeImpPolyline3d*>(nullptr)) {
    bind(new (KvGeImpAugPolyline3d::allocTag(), this) KvGeImpAugPolyline3d(points, vectors));
}

KvGeAugPolyline3d::KvGeAugPolyline3d(const KvGeKnotVector& knots, const KvGePoint3dArray& points,
                                     const KvGeVector3dArray& vectors) noexcept
    : KvGePolyline3d(static_cast<KvGeImpPolyline3d*>(nullptr)) {
    bind(new (KvGeImpAugPolyline3d::allocTag(), this)
             KvGeImpAugPolyline3d(knots, points, vectors));
}

KvGeAugPolyline3d::KvGeAugPolyline3d(const KvGeCurve3d& curve, double from, double to,
                                     double approxEps)
    : KvGePolyline3d(static_cast<KvGeImpPolyline3d*>(nullptr)) {
    const auto* source = static_cast<const KvGeImpCurve3d*>(curve.impEntity());
    // A curve without an implementation cannot be sampled, so from, to and approxEps are ignored
    // and the handle gets a default-built polyline.
    if (source)
        bind(new (KvGeImpAugPolyline3d::allocTag(), this)
                 KvGeImpAugPolyline3d(*source, from, to, approxEps, 2));
    else
        bind(new (KvGeImpAugPolyline3d::allocTag(), this) KvGeImpAugPolyline3d());
}

KvGeAugPolyline3d& KvGeAugPolyline3d::operator=(const KvGeAugPolyline3d& other) noexcept {
    KvGePolyline3d::operator=(other);
    return *this;
}

// The cast is unchecked: mImp must be null or point to a KvGeImpAugPolyline3d. Null stays null,
// which the callers test for.
KvGeImpAugPolyline3d* KvGeAugPolyline3d::augImp() const noexcept {
    return static_cast<KvGeImpAugPolyline3d*>(mImp);
}

double KvGeAugPolyline3d::approxTolerance() const {
    return augImp() ? augImp()->approxTolerance() : 0.0;
}

KvGeAugPolyline3d& KvGeAugPolyline3d::setApproxTolerance(double approxEps) {
    if (augImp()) augImp()->setApproxTolerance(approxEps);
    return *this;
}

// With no implementation the array keeps its earlier contents, so it is not cleared here.
void KvGeAugPolyline3d::getPoints(KvGePoint3dArray& points) const {
    if (augImp()) augImp()->getPoints(points);
}

KvGePoint3d KvGeAugPolyline3d::pointAt(int index) const {
    return augImp() ? augImp()->pointAt(index) : KvGePoint3d();
}

// The index is passed on without a range check here.
KvGeAugPolyline3d& KvGeAugPolyline3d::setPointAt(int index, const KvGePoint3d& point) {
    if (augImp()) augImp()->setPointAt(index, point);
    return *this;
}

void KvGeAugPolyline3d::getD1Vectors(KvGeVector3dArray& vectors) const {
    if (augImp()) augImp()->getD1Vectors(vectors);
}

KvGeVector3d KvGeAugPolyline3d::vectorAt(int index) const {
    return augImp() ? augImp()->d1At(index) : KvGeVector3d();
}

KvGeAugPolyline3d& KvGeAugPolyline3d::setVectorAt(int index, const KvGeVector3d& vector) {
    if (augImp()) augImp()->setD1At(index, vector);
    return *this;
}

void KvGeAugPolyline3d::getD2Vectors(KvGeVector3dArray& vectors) const {
    if (augImp()) augImp()->getD2Vectors(vectors);
}

KvGeVector3d KvGeAugPolyline3d::d2At(int index) const {
    return augImp() ? augImp()->d2At(index) : KvGeVector3d();
}

KvGeAugPolyline3d& KvGeAugPolyline3d::setD2At(int index, const KvGeVector3d& vector) {
    if (augImp()) augImp()->setD2At(index, vector);
    return *this;
}
