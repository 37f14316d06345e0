/*
 * Evaluates the point, normal and partial derivatives of a surface at a stored (u, v), and
 * converts between parameter directions and tangent vectors. Queries read a record that is filled
 * on demand: ensure has the surface fill the point and partials, while the normal comes from
 * evalNormal. The forms taking a surface bind it and pass on to the forms taking a parameter,
 * which store it and evaluate, so both change this object and notify its dependants. A link to the
 * surface brings its notices here, to drop derived data or let go of a deleted surface.
 */
#include "kernel/entities/points/KvGeImpPointOnSurface.h"

#include "kernel/entities/surface/KvGeImpSurface.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"

namespace {

// Links are bookkeeping on the surface, not a change of its geometry.
KvGeImpSurface* linkable(const KvGeImpSurface* surface) noexcept {
    return const_cast<KvGeImpSurface*>(surface);
}

}  // namespace

KvGeImpPointOnSurface::KvGeImpPointOnSurface() noexcept {
    setEntityType(KvGeEntityType::kPointOnSurface);
}

KvGeImpPointOnSurface::KvGeImpPointOnSurface(const KvGeImpSurface* surface)
    : KvGeImpPointOnSurface() {
    setSurface(surface);
}

KvGeImpPointOnSurface::KvGeImpPointOnSurface(const KvGeImpSurface* surface, const KvGePoint2d& uv)
    : KvGeImpPointOnSurface() {
    setSurface(surface);
    setParameter(uv);
}

KvGeImpPointOnSurface::KvGeImpPointOnSurface(const KvGeImpPointOnSurface& other)
    : KvGeImpPointEnt3d(other) {
    // The surface is bound before the record is copied, since setSurface drops the transform and
    // evaluator data and would discard the copied transform.
    setSurface(other.mSurface);
    copyRecordFrom(other);
}

KvGeImpPointOnSurface::~KvGeImpPointOnSurface() {
    mRecord.dropTransform();
    mRecord.dropEvaluatorData();
    // When deleted from the heap the links are already gone, and the surface
    // with them if it only waited for this link: mSurface is then not touched.
    if (mSurface && hasLink(mSurface, kSurfaceRelation))
        removeLink(linkable(mSurface), kSurfaceRelation);
}

KvGeImpPointOnSurface& KvGeImpPointOnSurface::operator=(const KvGeImpPointOnSurface& other) {
    // Dropping first would lose the very transform that is to be copied.
    if (this == &other) return *this;
    copyBase(other);
    // setSurface returns early when both points share a surface, so the old transform and
    // evaluator data have to be dropped here as well.
    mRecord.dropTransform();
    mRecord.dropEvaluatorData();
    setSurface(other.mSurface);
    copyRecordFrom(other);
    notifyModified();
    return *this;
}

void KvGeImpPointOnSurface::copyRecordFrom(const KvGeImpPointOnSurface& other) {
    mRecord.copyValuesFrom(other.mRecord);
    mRecord.copyTransformFrom(other.mRecord, this);
}

// ------------------------------------------------------------ binding

void KvGeImpPointOnSurface::setSurface(const KvGeImpSurface* surface) {
    // The early return keeps the accumulated transform, so binding the same surface again does not
    // bring back the untransformed evaluation.
    if (surface == mSurface) return;
    if (mSurface) removeLink(linkable(mSurface), kSurfaceRelation);
    // Without its link a surface could be changed or deleted unseen.
    mSurface = surface && addLink(linkable(surface), kSurfaceRelation) ? surface : nullptr;
    mRecord.dropTransform();
    mRecord.dropEvaluatorData();
    notifyModified();
}

void KvGeImpPointOnSurface::setParameter(const KvGePoint2d& uv) {
    mRecord.setParameter(uv);
    // The stored values belong to the previous (u, v), so they are marked stale before dependants
    // are told.
    invalidate();
    notifyModified();
}

void KvGeImpPointOnSurface::presetPoint(const KvGePoint2d& uv, const KvGePoint3d& point) {
    setParameter(uv);
    // The point has to be stored after setParameter, which clears the valid bits; in the other
    // order the known point would be marked stale again.
    mRecord.setPoint(point);
}

// ---------------------------------------------------------- evaluation

void KvGeImpPointOnSurface::ensure(int order, std::uint16_t bit) const {
    // The bit names the value wanted and the order says how far to fill when it is missing:
    // uDerivative(1) passes kSu with order 1, so a record holding just the point is filled again.
    // The caller must have checked mSurface.
    if (!(mRecord.validMask() & bit)) mSurface->fillEvalRecord(order, mRecord, false);
}

KvGePoint3d KvGeImpPointOnSurface::point() const {
    if (!mSurface) return KvGePoint3d();
    ensure(0, SurfaceEvalRecord::kPoint);
    return mRecord.point();
}

KvGePoint3d KvGeImpPointOnSurface::pointAtParameter(const KvGePoint2d& uv) {
    if (!mSurface) return KvGePoint3d();
    setParameter(uv);
    return point();
}

KvGePoint3d KvGeImpPointOnSurface::pointAt(const KvGeImpSurface* surface, const KvGePoint2d& uv) {
    setSurface(surface);
    // If the surface is null or its link could not be made, mSurface is null by now and the call
    // returns the default point.
    return pointAtParameter(uv);
}

KvGeVector3d KvGeImpPointOnSurface::normal() const {
    if (!mSurface) return KvGeVector3d();
    // The normal has its own validity test and its own evaluator, so it does not go through
    // ensure.
    if (!mRecord.isNormalValid()) mSurface->evalNormal(mRecord);
    return mRecord.normal();
}

KvGeVector3d KvGeImpPointOnSurface::normalAtParameter(const KvGePoint2d& uv) {
    if (!mSurface) return KvGeVector3d();
    setParameter(uv);
    // setParameter has just cleared the valid bits, so a validity test would be pointless here.
    return mSurface->evalNormal(mRecord);
}

KvGeVector3d KvGeImpPointOnSurface::normalAt(const KvGeImpSurface* surface, const KvGePoint2d& uv) {
    setSurface(surface);
    return normalAtParameter(uv);
}

KvGeVector3d KvGeImpPointOnSurface::uDerivative(int order) const {
    // The order is checked first because the choice of bit below takes everything other than 1 as
    // second order.
    if (!mSurface || (order != 1 && order != 2)) return KvGeVector3d();
    ensure(order, order == 1 ? SurfaceEvalRecord::kSu : SurfaceEvalRecord::kSuu);
    return mRecord.uDerivative(order);
}

KvGeVector3d KvGeImpPointOnSurface::vDerivative(int order) const {
    if (!mSurface || (order != 1 && order != 2)) return KvGeVector3d();
    ensure(order, order == 1 ? SurfaceEvalRecord::kSv : SurfaceEvalRecord::kSvv);
    return mRecord.vDerivative(order);
}

KvGeVector3d KvGeImpPointOnSurface::uDerivativeAtParameter(int order, const KvGePoint2d& uv) {
    if (!mSurface) return KvGeVector3d();
    setParameter(uv);
    return uDerivative(order);
}

KvGeVector3d KvGeImpPointOnSurface::vDerivativeAtParameter(int order, const KvGePoint2d& uv) {
    if (!mSurface) return KvGeVector3d();
    setParameter(uv);
    return vDerivative(order);
}

KvGeVector3d KvGeImpPointOnSurface::uDerivativeAt(int order, const KvGeImpSurface* surface,
                                                  const KvGePoint2d& uv) {
    setSurface(surface);
    return uDerivativeAtParameter(order, uv);
}

KvGeVector3d KvGeImpPointOnSurface::vDerivativeAt(int order, const KvGeImpSurface* surface,
                                                  const KvGePoint2d& uv) {
    setSurface(surface);
    return vDerivativeAtParameter(order, uv);
}

KvGeVector3d KvGeImpPointOnSurface::mixedPartial() const {
    if (!mSurface) return KvGeVector3d();
    // The mixed partial is a second-order value, so the fill has to reach order 2.
    ensure(2, SurfaceEvalRecord::kSuv);
    return mRecord.mixedPartial();
}

KvGeVector3d KvGeImpPointOnSurface::mixedPartialAtParameter(const KvGePoint2d& uv) {
    if (!mSurface) return KvGeVector3d();
    setParameter(uv);
    return mixedPartial();
}

KvGeVector3d KvGeImpPointOnSurface::mixedPartialAt(const KvGeImpSurface* surface,
                                                   const KvGePoint2d& uv) {
    setSurface(surface);
    return mixedPartialAtParameter(uv);
}

KvGeVector3d KvGeImpPointOnSurface::tangentVector(const KvGeVector2d& dudv) const {
    // With Su = (1, 0, 0), Sv = (0, 2, 0) and dudv = (3, 1) the tangent is (3, 2, 0). Without a
    // surface both partials are zero, and so is the result.
    return uDerivative(1) * dudv.x + vDerivative(1) * dudv.y;
}

KvGeVector3d KvGeImpPointOnSurface::tangentVectorAtParameter(const KvGeVector2d& dudv,
                                                             const KvGePoint2d& uv) {
    if (!mSurface) return KvGeVector3d();
    setParameter(uv);
    return tangentVector(dudv);
}

KvGeVector3d KvGeImpPointOnSurface::tangentVectorAt(const KvGeVector2d& dudv,
                                                    const KvGeImpSurface* surface,
                                                    const KvGePoint2d& uv) {
    setSurface(surface);
    return tangentVectorAtParameter(dudv, uv);
}

KvGeVector2d KvGeImpPointOnSurface::parameterVector(const KvGeVector3d& w) const {
    // Solves the 2 x 2 normal equations a du + f dv = p and f du + c dv = q. The part of w normal
    // to the surface drops out in the dot products, so w need not be tangent.
    const KvGeVector3d su = uDerivative(1);
    const KvGeVector3d sv = vDerivative(1);
    const double a = su.dotProduct(su);
    const double f = su.dotProduct(sv);
    const double c = sv.dotProduct(sv);
    const double p = w.dotProduct(su);
    const double q = w.dotProduct(sv);
    const double g = c * a - f * f;
    // g is the determinant of the system: positive for independent partials, zero for parallel
    // ones, though rounding may push it below zero. With Su = (2, 0, 0), Sv = (1, 1, 0) and w =
    // (5, 1, 7), a = 4, f = 2, c = 2, p = 10, q = 6 and g = 4, which gives (du, dv) = (2, 1) and
    // the tangent (5, 1, 0).
    if (g > 0.0) return KvGeVector2d((p * c - q * f) / g, (q * a - p * f) / g);
    // Parallel partials span one direction only: of the (du, dv) that match
    // w best there, the shortest is (p, q) / (a + c); none for zero partials.
    const double s = a + c;
    // With Su = (1, 0, 0), Sv = (2, 0, 0) and w = (5, 0, 0), p = 5, q = 10 and s = 5, so the
    // result is (1, 2), whose tangent is w again.
    if (s > 0.0) return KvGeVector2d(p / s, q / s);
    // A detached point ends here as well, since both its partials are zero vectors.
    return KvGeVector2d();
}

KvGeVector2d KvGeImpPointOnSurface::parameterVectorAtParameter(const KvGeVector3d& w,
                                                               const KvGePoint2d& uv) {
    if (!mSurface) return KvGeVector2d();
    setParameter(uv);
    return parameterVector(w);
}

KvGeVector2d KvGeImpPointOnSurface::parameterVectorAt(const KvGeVector3d& w,
                                                      const KvGeImpSurface* surface,
                                                      const KvGePoint2d& uv) {
    setSurface(surface);
    return parameterVectorAtParameter(w, uv);
}

// ------------------------------------------------------------ caches

void KvGeImpPointOnSurface::invalidate() noexcept { mRecord.clearValid(); }

// ------------------------------------------------------ entity interface

bool KvGeImpPointOnSurface::isKindOf(int code, bool asPublic) const {
    // The same code answers public and internal queries; asPublic matters just to the base.
    return code == KvGeEntityType::kPointOnSurface || KvGeImpPointEnt3d::isKindOf(code, asPublic);
}

int KvGeImpPointOnSurface::type(bool) const { return KvGeEntityType::kPointOnSurface; }

KvGeImpObject* KvGeImpPointOnSurface::copyNear(const void* neighbour) const {
    return new (KvGeImpPointOnSurface::allocTag(), neighbour) KvGeImpPointOnSurface(*this);
}

KvGeImpObject* KvGeImpPointOnSurface::copy() const { return new KvGeImpPointOnSurface(*this); }

bool KvGeImpPointOnSurface::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    // The internal kind test makes the cast below valid.
    if (other.type(true) != type(true) || !other.isKindOf(KvGeEntityType::kPointOnSurface, false))
        return false;
    const auto& that = static_cast<const KvGeImpPointOnSurface&>(other);
    // Different surface objects may still match by geometry; a bound point never equals a detached
    // one.
    if (mSurface != that.mSurface &&
        (!mSurface || !that.mSurface || !mSurface->isEqualTo(*that.mSurface, tol)))
        return false;
    if (!mRecord.hasSameTransformAs(that.mRecord)) return false;
    // Points with different parameters can be equal, as at the pole of a sphere, where every
    // longitude gives the same point.
    return point().isEqualTo(that.point(), tol);
}

KvGeImpEntity3d& KvGeImpPointOnSurface::transformBy(const KvGeMatrix3d& xform) {
    // Nothing is changed, and nobody told, when the transform cannot be kept.
    if (!mRecord.accumulateTransform(xform, this)) return *this;
    notifyTransformed(xform);
    return *this;
}

// ------------------------------------------------------------- notices

void KvGeImpPointOnSurface::onPartnerModified(const DependencyLink*) {
    // The evaluator data was derived from the surface as it was before the change.
    mRecord.dropEvaluatorData();
}

void KvGeImpPointOnSurface::onPartnerDeleted(const DependencyLink* link) {
    // The link goes with the surface.
    if (link && link->first() == this && link->second() == mSurface &&
        link->descriptor()->hasName(kSurfaceRelation)) {
        // With mSurface null, neither later queries nor the destructor reach for the deleted
        // surface.
        mSurface = nullptr;
        invalidate();
    }
}
