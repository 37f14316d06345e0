/*
 * Stores a polyline sampled from a curve together with first and second derivatives at its
 * vertices. The derivative arrays are caches: readers and the derivative setters go through
 * completeD1 or completeD2, which fill an empty array by evaluating the source curve at the knots.
 * That works only while the knots are still parameters of the source, so whatever changes the
 * parametrization must complete the arrays first. Splitting builds two polylines that carry their
 * own first derivatives and no source. Notices from a linked curve end in deletion of the object
 * or in a transformation of its stored samples.
 */
#include "kernel/splines/polyline/KvGeImpAugPolyline3d.h"

#include <algorithm>
#include <memory>

#include "kernel/entities/core/KvGeDependencyLink.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/core/KvGeLinkDescriptor.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"

namespace {

// The code a piece made for a 2-D curve stores, negated.
constexpr int kAugPolyline2d = 35;

// The relation name tells the sampled curve's link apart from other links the object may have. A
// null link counts as no relation, so both notice handlers then do nothing.
bool underCurveRelation(const DependencyLink* link) noexcept {
    return link && link->descriptor()->hasName(KvGeImpAugPolyline3d::kCurveRelation);
}

}  // namespace

// ----------------------------------------------------------- construction

KvGeImpAugPolyline3d::KvGeImpAugPolyline3d() noexcept {
    setEntityType(KvGeEntityType::kAugPolyline3d);
}

// Arrays not asked for are passed as null and stay empty. With numDerivs 0, for instance, the
// first call of d1At evaluates the curve at all knots, which is why the curve's address is kept in
// mSource.
KvGeImpAugPolyline3d::KvGeImpAugPolyline3d(const KvGeImpCurve3d& curve, double from, double to,
                                           double tol, int numDerivs)
    : mSource(&curve), mTolerance(tol) {
    setEntityType(KvGeEntityType::kAugPolyline3d);
    KvGeImpPointOnCurve3d onCurve;
    KvGeDoubleArray params;
    curve.samplePoints(from, to, tol, onCurve, mControlPoints, params,
                       numDerivs >= 1 ? &mD1 : nullptr, numDerivs >= 2 ? &mD2 : nullptr);
    // The sample parameters become the knots unchanged. completeD1 and completeD2 depend on this,
    // since they hand the knots back to the source as parameters.
    mKnots = params;
    fitIntervalToKnots();
}

// No source is set here, so an empty vector list stays empty and d1At then gives zero vectors.
KvGeImpAugPolyline3d::KvGeImpAugPolyline3d(const KvGePoint3dArray& points,
                                           const KvGeVector3dArray& vectors) noexcept
    : KvGeImpPolyline3d(points, false) {
    mD1 = vectors;
    setEntityType(KvGeEntityType::kAugPolyline3d);
}

KvGeImpAugPolyline3d::KvGeImpAugPolyline3d(const KvGeKnotVector& knots,
                                           const KvGePoint3dArray& points,
                                           const KvGeVector3dArray& vectors) noexcept
    : KvGeImpPolyline3d(knots, points) {
    mD1 = vectors;
    setEntityType(KvGeEntityType::kAugPolyline3d);
}

// The copy shares the source pointer, so arrays still empty in it are filled from the same curve.
// That curve must therefore outlive the copy's first derivative request as well.
KvGeImpAugPolyline3d::KvGeImpAugPolyline3d(const KvGeImpAugPolyline3d& other) noexcept
    : KvGeImpPolyline3d(other), mD1(other.mD1), mD2(other.mD2), mSource(other.mSource),
      mTolerance(other.mTolerance) {}

KvGeImpAugPolyline3d& KvGeImpAugPolyline3d::operator=(const KvGeImpAugPolyline3d& other) {
    if (this == &other) return *this;
    KvGeImpSplineEnt3d::operator=(other);
    mD1 = other.mD1;
    mD2 = other.mD2;
    mTolerance = other.mTolerance;
    notifyModified();
    return *this;
}

// -------------------------------------------------------------- derivatives

void KvGeImpAugPolyline3d::completeD1() const {
    // A filled array is never refreshed from the source, so values written by setD1At are kept.
    if (!mD1.isEmpty() || !mSource) return;
    KvGeImpPointOnCurve3d onSource(mSource);
    for (int i = 0; i < mKnots.length(); ++i)
        mD1.append(onSource.derivativeAtParameter(1, mKnots[i]));
}

void KvGeImpAugPolyline3d::completeD2() const {
    if (!mD2.isEmpty() || !mSource) return;
    // Decided once before the loop: the first append makes mD1 non-empty, and a test inside the
    // loop would stop filling it after one vector.
    const bool fillD1 = mD1.isEmpty();
    KvGeImpPointOnCurve3d onSource(mSource);
    for (int i = 0; i < mKnots.length(); ++i) {
        // Positioning the evaluator once per knot serves both derivative calls below.
        onSource.setParameter(mKnots[i]);
        if (fillD1) mD1.append(onSource.derivative(1));
        mD2.append(onSource.derivative(2));
    }
}

// Both arrays must be complete before the base class reverses the knots, because the source is not
// reversed and would afterwards be read at the wrong parameters. Replacing t by -t changes the
// sign of the first derivative and, applied twice, leaves the second as it was: (1, 0, 0) becomes
// (-1, 0, 0) in mD1, while mD2 only changes order.
void KvGeImpAugPolyline3d::reverseParam() {
    completeD1();
    completeD2();
    mD1.reverse();
    for (int i = 0; i < mD1.length(); ++i) mD1[i] = -mD1[i];
    mD2.reverse();
    KvGeImpPolyline3d::reverseParam();
}

void KvGeImpAugPolyline3d::getD1Vectors(KvGeVector3dArray& out) const {
    completeD1();
    out = mD1;
}

KvGeVector3d KvGeImpAugPolyline3d::d1At(int i) const {
    completeD1();
    return i >= 0 && i < mD1.length() ? mD1[i] : KvGeVector3d();
}

void KvGeImpAugPolyline3d::getD2Vectors(KvGeVector3dArray& out) const {
    completeD2();
    out = mD2;
}

KvGeVector3d KvGeImpAugPolyline3d::d2At(int i) const {
    completeD2();
    return i >= 0 && i < mD2.length() ? mD2[i] : KvGeVector3d();
}

void KvGeImpAugPolyline3d::setPointAt(int i, const KvGePoint3d& point) {
    if (i < 0 || i >= mControlPoints.length()) return;
    mControlPoints[i] = point;
    invalidateShapeCache();
    notifyModified();
}

void KvGeImpAugPolyline3d::setD1At(int i, const KvGeVector3d& vector) {
    // Completing first gives the index check a full array to work on. Without it a write to a
    // polyline whose derivatives were not yet requested would be dropped.
    completeD1();
    if (i < 0 || i >= mD1.length()) return;
    mD1[i] = vector;
    notifyModified();
}

void KvGeImpAugPolyline3d::setD2At(int i, const KvGeVector3d& vector) {
    // This may fill mD1 as well, since completeD2 fills both arrays when both are empty.
    completeD2();
    if (i < 0 || i >= mD2.length()) return;
    mD2[i] = vector;
    notifyModified();
}

// Records the value and notifies; the vertices are not sampled again.
void KvGeImpAugPolyline3d::setApproxTolerance(double tol) {
    mTolerance = tol;
    notifyModified();
}

// ------------------------------------------------------- entity interface

bool KvGeImpAugPolyline3d::isKindOf(int code, bool asPublic) const {
    return code == type(asPublic) || KvGeImpPolyline3d::isKindOf(code, asPublic);
}

int KvGeImpAugPolyline3d::type(bool asPublic) const {
    return asPublic ? publicType() : KvGeEntityType::kAugPolyline3d;
}

KvGeImpObject* KvGeImpAugPolyline3d::copyNear(const void* neighbour) const {
    return new (KvGeImpAugPolyline3d::allocTag(), neighbour) KvGeImpAugPolyline3d(*this);
}

KvGeImpObject* KvGeImpAugPolyline3d::copy() const { return new KvGeImpAugPolyline3d(*this); }

bool KvGeImpAugPolyline3d::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    if (other.type(true) != type(true) ||
        !other.isKindOf(KvGeEntityType::kAugPolyline3d, false))
        return false;
    // The kind check above is what makes this cast valid.
    const auto& that = static_cast<const KvGeImpAugPolyline3d&>(other);
    const int n = mControlPoints.length();
    if (that.mControlPoints.length() != n || that.mD1.length() != mD1.length()) return false;
    for (int i = 0; i < n; ++i)
        if (!mControlPoints[i].isEqualTo(that.mControlPoints[i], tol)) return false;
    for (int i = 0; i < mD1.length(); ++i)
        if (!mD1[i].isEqualTo(that.mD1[i], tol)) return false;
    return true;
}

KvGeImpEntity3d& KvGeImpAugPolyline3d::transformBy(const KvGeMatrix3d& xform) {
    for (int i = 0; i < mD1.length(); ++i) mD1[i].transformBy(xform);
    for (int i = 0; i < mD2.length(); ++i) mD2[i].transformBy(xform);
    return KvGeImpPolyline3d::transformBy(xform);
}

// Cuts the segment that contains u and gives both pieces the interpolated point as a shared end.
// With knots 0, 1, 3, 4 and u = 2, i is 1 and t is 0.5, so the head gets knots 0, 1, 2 and the
// tail 2, 3, 4. Both outputs stay null unless both pieces were made.
void KvGeImpAugPolyline3d::split(double u, KvGeImpCurve3d*& first,
                                 KvGeImpCurve3d*& second) const {
    first = second = nullptr;
    const int n = mControlPoints.length();
    if (n < 2 || mKnots.length() != n) return;
    const double knotTol = mKnots.tolerance();
    // No empty piece: a split at or beyond an end gives none.
    if (!(u > mKnots.startParam() + knotTol && u < mKnots.endParam() - knotTol)) return;
    KvGeImpInterval scratch(1e-12);
    KvGeInterval span = scratch.asHandle();
    // The clamp keeps i + 1 a valid index for the reads below: with four vertices i lies between 0
    // and 2.
    const int i = std::clamp(mKnots.findSpan(order(), u, span), 0, n - 2);
    const double dk = mKnots[i + 1] - mKnots[i];
    // Repeated knots give a zero-length span; t = 0 then avoids the division and takes the span's
    // first vertex.
    const double t = dk > 0.0 ? (u - mKnots[i]) / dk : 0.0;
    const KvGePoint3d p = mControlPoints[i] + t * (mControlPoints[i + 1] - mControlPoints[i]);
    completeD1();
    // A polyline built from a vector list of another length has no derivative for some vertex. The
    // pieces then get none, rather than a list out of step with their points.
    const bool withD1 = mD1.length() == n;

    KvGePoint3dArray headPoints(i + 2), tailPoints(n - i);
    KvGeVector3dArray headD1, tailD1;
    // The head takes vertices 0 to i plus the cut, i + 2 in all; the tail takes the cut plus
    // vertices i + 1 to n - 1, which is n - i.
    KvGeKnotVector headKnots(i + 2, 8, knotTol), tailKnots(n - i, 8, knotTol);
    for (int j = 0; j <= i; ++j) {
        headPoints.append(mControlPoints[j]);
        headKnots.append(mKnots[j]);
        if (withD1) headD1.append(mD1[j]);
    }
    headPoints.append(p);
    headKnots.append(u);
    tailPoints.append(p);
    tailKnots.append(u);
    if (withD1) {
        const KvGeVector3d d = mD1[i] + t * (mD1[i + 1] - mD1[i]);
        headD1.append(d);
        tailD1.append(d);
    }
    for (int j = i + 1; j < n; ++j) {
        tailPoints.append(mControlPoints[j]);
        tailKnots.append(mKnots[j]);
        if (withD1) tailD1.append(mD1[j]);
    }
    // The pieces have neither source nor second derivatives, so d2At on them gives the zero
    // vector.
    std::unique_ptr<KvGeImpAugPolyline3d> head(
        new (allocTag(), this) KvGeImpAugPolyline3d(headKnots, headPoints, headD1));
    std::unique_ptr<KvGeImpAugPolyline3d> tail(
        new (allocTag(), this) KvGeImpAugPolyline3d(tailKnots, tailPoints, tailD1));
    // If one piece is missing, its partner is freed by the unique_ptr and the caller still sees
    // two nulls.
    if (!head || !tail) return;
    setPieceType(head.get(), KvGeEntityType::kAugPolyline3d, kAugPolyline2d);
    setPieceType(tail.get(), KvGeEntityType::kAugPolyline3d, kAugPolyline2d);
    first = head.release();
    second = tail.release();
}

// ----------------------------------------------------------------- notices

void KvGeImpAugPolyline3d::onPartnerModified(const DependencyLink* link) {
    // The object is gone after this call, so it must have been created with new, and the notifier
    // must not use it again.
    if (underCurveRelation(link)) delete this;
}

void KvGeImpAugPolyline3d::onPartnerTransformed(const DependencyLink* link,
                                                const KvGeMatrix3d& xform) {
    if (!underCurveRelation(link)) return;
    // Samples spread by a strong scaling no longer meet the chord tolerance.
    if (xform.scale() > 1.1) {
        delete this;
        return;
    }
    // A scale of 1.05 reaches this point, a scale of 2 does not. Knots stay as they are, as the
    // samples keep their parameters.
    for (int i = 0; i < mControlPoints.length(); ++i) mControlPoints[i].transformBy(xform);
    for (int i = 0; i < mD1.length(); ++i) mD1[i].transformBy(xform);
    for (int i = 0; i < mD2.length(); ++i) mD2[i].transformBy(xform);
    invalidateShapeCache();
}
