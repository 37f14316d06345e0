/*
 * Evaluates the point, derivatives and curvature of a curve at a stored parameter, with a record
 * that is filled on demand. The setters bind the curve or store the parameter and notify
 * dependants; the queries then go through ensure, which asks the curve to fill the record when the
 * wanted value is not current. The forms that take a parameter or a curve move this object first
 * and evaluate afterwards, so they change its state. A link to the curve brings its notices here,
 * and these drop what was derived from it.
 */
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"

#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"

namespace {

// Links are bookkeeping on the curve, not a change of its geometry.
KvGeImpCurve3d* linkable(const KvGeImpCurve3d* curve) noexcept {
    return const_cast<KvGeImpCurve3d*>(curve);
}

}  // namespace

KvGeImpPointOnCurve3d::KvGeImpPointOnCurve3d() noexcept {
    setEntityType(KvGeEntityType::kPointOnCurve3d);
}

KvGeImpPointOnCurve3d::KvGeImpPointOnCurve3d(const KvGeImpCurve3d* curve)
    : KvGeImpPointOnCurve3d() {
    setCurve(curve);
}

KvGeImpPointOnCurve3d::KvGeImpPointOnCurve3d(const KvGeImpCurve3d* curve, double t)
    : KvGeImpPointOnCurve3d() {
    setCurve(curve);
    setParameter(t);
}

KvGeImpPointOnCurve3d::KvGeImpPointOnCurve3d(const KvGeImpPointOnCurve3d& other)
    : KvGeImpPointEnt3d(other) {
    // The curve is bound before the record is copied, since setCurve drops the transform and
    // evaluator data and would discard the copied transform.
    setCurve(other.mCurve);
    copyRecordFrom(other);
}

KvGeImpPointOnCurve3d::~KvGeImpPointOnCurve3d() {
    mRecord.dropTransform();
    mRecord.dropEvaluatorData();
    // When deleted from the heap the links are already gone, and the curve
    // with them if it only waited for this link: mCurve is then not touched.
    if (mCurve && hasLink(mCurve, kCurveRelation)) removeLink(linkable(mCurve), kCurveRelation);
}

KvGeImpPointOnCurve3d& KvGeImpPointOnCurve3d::operator=(const KvGeImpPointOnCurve3d& other) {
    // Dropping first would lose the very transform that is to be copied.
    if (this == &other) return *this;
    copyBase(other);
    // setCurve returns early when both points share a curve, so the old transform and evaluator
    // data have to be dropped here as well.
    mRecord.dropTransform();
    mRecord.dropEvaluatorData();
    setCurve(other.mCurve);
    copyRecordFrom(other);
    notifyModified();
    return *this;
}

void KvGeImpPointOnCurve3d::copyRecordFrom(const KvGeImpPointOnCurve3d& other) {
    mRecord.copyValuesFrom(other.mRecord);
    mRecord.copyTransformFrom(other.mRecord, this);
}

// ------------------------------------------------------------ binding

void KvGeImpPointOnCurve3d::setCurve(const KvGeImpCurve3d* curve) {
    // Rebinding the current curve is no reset: the accumulated transform stays and no notice goes
    // out.
    if (curve == mCurve) return;
    if (mCurve) removeLink(linkable(mCurve), kCurveRelation);
    // Without its link a curve could be changed or deleted unseen.
    mCurve = curve && addLink(linkable(curve), kCurveRelation) ? curve : nullptr;
    mRecord.dropTransform();
    mRecord.dropEvaluatorData();
    notifyModified();
}

void KvGeImpPointOnCurve3d::setParameter(double t) {
    mRecord.setParameter(t);
    // The old values belong to the previous parameter, so they are marked stale before dependants
    // are told.
    invalidate();
    notifyModified();
}

void KvGeImpPointOnCurve3d::presetPoint(double t, const KvGePoint3d& point) {
    setParameter(t);
    // The point has to be stored after setParameter, which clears the valid bits; in the other
    // order the known point would be marked stale again.
    mRecord.setPoint(point);
}

// ---------------------------------------------------------- evaluation

void KvGeImpPointOnCurve3d::ensure(int order) const {
    // The point has its own validity test, while derivatives are tested by order. The caller must
    // have checked mCurve, which is dereferenced here without a test.
    const bool current = order == 0 ? mRecord.isPointValid() : mRecord.isValid(order);
    if (!current) mCurve->fillEvalRecord(order, mRecord, false);
}

KvGePoint3d KvGeImpPointOnCurve3d::point() const {
    if (!mCurve) return KvGePoint3d();
    ensure(0);
    return mRecord.point();
}

KvGePoint3d KvGeImpPointOnCurve3d::pointAtParameter(double t) {
    if (!mCurve) return KvGePoint3d();
    setParameter(t);
    return point();
}

KvGePoint3d KvGeImpPointOnCurve3d::pointAt(const KvGeImpCurve3d* curve, double t) {
    // With a null curve this detaches the point, still stores t and returns the default point.
    setCurve(curve);
    setParameter(t);
    return point();
}

KvGeVector3d KvGeImpPointOnCurve3d::derivative(int order) const {
    if (!mCurve || order < 1 || order > CurveEvalRecord::kMaxOrder) return KvGeVector3d();
    ensure(order);
    return mRecord.derivative(order);
}

KvGeVector3d KvGeImpPointOnCurve3d::derivativeAtParameter(int order, double t) {
    if (!mCurve) return KvGeVector3d();
    setParameter(t);
    return derivative(order);
}

KvGeVector3d KvGeImpPointOnCurve3d::derivativeAt(int order, const KvGeImpCurve3d* curve,
                                                 double t) {
    setCurve(curve);
    setParameter(t);
    return derivative(order);
}

bool KvGeImpPointOnCurve3d::hasZeroFirstDerivative(const KvGeTol& tol) const {
    return derivative(1).isZeroLength(tol);
}

bool KvGeImpPointOnCurve3d::curvature(double& k) const {
    // A detached point ends here too, because its first derivative is the zero vector. The test
    // also keeps the cube of the speed below from being zero.
    if (hasZeroFirstDerivative(kvGeGlobalTol)) return false;
    const KvGeVector3d d1 = derivative(1);
    const KvGeVector3d d2 = derivative(2);
    const double speed = d1.length();
    // The curvature is |d1 x d2| / |d1|^3, which does not depend on the parametrisation. On a
    // circle of radius 2 with d1 = (0, 2, 0) and d2 = (-2, 0, 0) it is 4 / 8 = 0.5.
    k = d1.crossProduct(d2).length() / (speed * speed * speed);
    return true;
}

bool KvGeImpPointOnCurve3d::curvatureVector(double& k, KvGeVector3d& v) const {
    // This also rules out a zero d1, by whose squared length the projection below divides; on
    // failure v is left untouched.
    if (!curvature(k)) return false;
    const KvGeVector3d d1 = derivative(1);
    const KvGeVector3d d2 = derivative(2);
    // Takes from d2 its projection on d1. For d1 = (2, 0, 0) and d2 = (3, 4, 0) the factor is 6 /
    // 4 = 1.5 and v = (0, 4, 0), while k is 8 / 8 = 1.
    v = d2 - d1 * (d1.dotProduct(d2) / d1.squaredLength());
    return true;
}

bool KvGeImpPointOnCurve3d::curvatureAtParameter(double t, double& k) {
    // The new parameter stays in place even when the result is false.
    setParameter(t);
    return curvature(k);
}

bool KvGeImpPointOnCurve3d::curvatureVectorAtParameter(double t, double& k, KvGeVector3d& v) {
    setParameter(t);
    return curvatureVector(k, v);
}

// ------------------------------------------------------------ caches

void KvGeImpPointOnCurve3d::invalidate() noexcept { mRecord.clearValid(); }

// ------------------------------------------------------ entity interface

bool KvGeImpPointOnCurve3d::isKindOf(int code, bool asPublic) const {
    // A public query is matched against the public code, an internal one against the 3-D code
    // whichever handle is served; isEqualTo relies on the latter.
    if (code == (asPublic ? type(true) : KvGeEntityType::kPointOnCurve3d)) return true;
    return KvGeImpPointEnt3d::isKindOf(code, asPublic);
}

int KvGeImpPointOnCurve3d::type(bool asPublic) const {
    return asPublic ? publicType() : KvGeEntityType::kPointOnCurve3d;
}

KvGeImpObject* KvGeImpPointOnCurve3d::copyNear(const void* neighbour) const {
    return new (KvGeImpPointOnCurve3d::allocTag(), neighbour) KvGeImpPointOnCurve3d(*this);
}

KvGeImpObject* KvGeImpPointOnCurve3d::copy() const { return new KvGeImpPointOnCurve3d(*this); }

bool KvGeImpPointOnCurve3d::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    // The public codes keep 2-D and 3-D points apart, and the internal kind test makes the cast
    // below valid.
    if (other.type(true) != type(true) || !other.isKindOf(KvGeEntityType::kPointOnCurve3d, false))
        return false;
    const auto& that = static_cast<const KvGeImpPointOnCurve3d&>(other);
    // Two detached points pass this test and go on to compare transforms and default points.
    if (mCurve != that.mCurve &&
        (!mCurve || !that.mCurve || !mCurve->isEqualTo(*that.mCurve, tol)))
        return false;
    if (!mRecord.hasSameTransformAs(that.mRecord)) return false;
    return point().isEqualTo(that.point(), tol);
}

KvGeImpEntity3d& KvGeImpPointOnCurve3d::transformBy(const KvGeMatrix3d& xform) {
    // Nothing is changed, and nobody told, when the transform cannot be kept.
    if (!mRecord.accumulateTransform(xform, this)) return *this;
    notifyTransformed(xform);
    return *this;
}

// ------------------------------------------------------------- notices

void KvGeImpPointOnCurve3d::onPartnerModified(const DependencyLink*) {
    // The evaluator data was derived from the curve as it was before the change.
    mRecord.dropEvaluatorData();
}

void KvGeImpPointOnCurve3d::onPartnerDeleted(const DependencyLink* link) {
    // The link goes with the curve.
    if (link && link->second() == mCurve) {
        // With mCurve null, neither later queries nor the destructor reach for the deleted curve.
        mCurve = nullptr;
        invalidate();
    }
}
