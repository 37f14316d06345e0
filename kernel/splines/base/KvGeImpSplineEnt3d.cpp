/*
 * Keeps a spline's knots, control points, flag word and active interval, and answers geometric
 * queries from them, relying on the derived class for degree and evaluation. End points come from
 * evaluating at the interval's bounds, while knotRangeStart and knotRangeEnd give the full range
 * the knots allow; closedness, interval resets and bounds compare the two. Linear and planar
 * answers are cached in the flags, so a change that can alter them has to call
 * invalidateShapeCache. Edits to knots and control points notify only after the data has changed.
 */
#include "kernel/splines/base/KvGeImpSplineEnt3d.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPosition3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeFit.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"

// ----------------------------------------------------------- construction

KvGeImpSplineEnt3d::KvGeImpSplineEnt3d() noexcept : mInterval(0.0, 0.0, 1e-12) {
    setEntityType(KvGeEntityType::kSplineEnt3d);
}

// Delegates for the type code and the [0, 0] interval; with no knots yet, knotRangeStart and
// knotRangeEnd return 0 as well.
KvGeImpSplineEnt3d::KvGeImpSplineEnt3d(const KvGePoint3dArray& controlPoints) noexcept
    : KvGeImpSplineEnt3d() {
    mControlPoints = controlPoints;
}

// Does not delegate to the default constructor, so mInterval keeps its in-class initializer
// instead of [0, 0]. The knot range depends on the virtual order(), which cannot be asked of the
// derived class during base construction.
KvGeImpSplineEnt3d::KvGeImpSplineEnt3d(const KvGeKnotVector& knots,
                                       const KvGePoint3dArray& controlPoints,
                                       bool isPeriodic) noexcept
    : mFlags(static_cast<std::uint16_t>(kPeriodicKnown | (isPeriodic ? kPeriodic : 0))) {
    setEntityType(KvGeEntityType::kSplineEnt3d);
    mKnots = knots;
    mControlPoints = controlPoints;
}

KvGeImpSplineEnt3d::KvGeImpSplineEnt3d(const KvGeImpSplineEnt3d& other) noexcept
    : KvGeImpCurve3d(other), mKnots(other.mKnots), mControlPoints(other.mControlPoints),
      mFlags(other.mFlags), mInterval(other.mInterval) {}

KvGeImpSplineEnt3d& KvGeImpSplineEnt3d::operator=(const KvGeImpSplineEnt3d& other) noexcept {
    if (this == &other) return *this;
    copyBase(other);
    mKnots = other.mKnots;
    mControlPoints = other.mControlPoints;
    // The flags carry the cached shape answers, which stay valid because the control points they
    // describe were copied too.
    mFlags = other.mFlags;
    mInterval = other.mInterval;
    return *this;
}

// ------------------------------------------------------------ own queries

double KvGeImpSplineEnt3d::knotAt(int i) const noexcept {
    return i >= 0 && i < mKnots.length() ? mKnots[i] : 0.0;
}

void KvGeImpSplineEnt3d::setKnotAt(int i, double value) {
    if (i < 0 || i >= mKnots.length()) return;
    // The shape caches are kept: linearity and planarity are fitted to control points, and knots
    // play no part in them.
    mKnots[i] = value;
    notifyModified();
}

void KvGeImpSplineEnt3d::markPeriodic() {
    mFlags |= kPeriodic | kPeriodicKnown;
    notifyModified();
}

void KvGeImpSplineEnt3d::markNonPeriodic() {
    mFlags = static_cast<std::uint16_t>((mFlags & ~kPeriodic) | kPeriodicKnown);
    notifyModified();
}

// ------------------------------------------------------- entity interface

bool KvGeImpSplineEnt3d::isKindOf(int code, bool asPublic) const {
    // A negative stored code marks a 2-D handle, so the public answer is then the 2-D spline code.
    // With asPublic false the 3-D code matches whichever handle is served.
    const int own = asPublic && entityType() < 0 ? KvGeEntityType::kSplineEnt2d
                                                 : KvGeEntityType::kSplineEnt3d;
    return code == own || KvGeImpCurve3d::isKindOf(code, asPublic);
}

bool KvGeImpSplineEnt3d::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    // The kind test is what makes the static_cast below valid. The interval and flags take no part
    // in the comparison, so the same data trimmed differently still compares equal.
    if (other.type(true) != type(true) || !other.isKindOf(KvGeEntityType::kSplineEnt3d, false))
        return false;
    const auto& that = static_cast<const KvGeImpSplineEnt3d&>(other);
    const int n = mControlPoints.length();
    if (that.mControlPoints.length() != n) return false;
    for (int i = 0; i < n; ++i)
        if (!mControlPoints[i].isEqualTo(that.mControlPoints[i], tol)) return false;
    return mKnots.isEqualTo(that.mKnots);
}

KvGeImpEntity3d& KvGeImpSplineEnt3d::transformBy(const KvGeMatrix3d& xform) {
    for (int i = 0; i < mControlPoints.length(); ++i) mControlPoints[i].transformBy(xform);
    invalidateShapeCache();
    notifyTransformed(xform);
    return *this;
}

KvGeImpEntity3d& KvGeImpSplineEnt3d::translateBy(const KvGeVector3d& v) {
    // A translation keeps the distances between points, so the cached shape answers hold and are
    // not dropped as in transformBy.
    for (int i = 0; i < mControlPoints.length(); ++i) mControlPoints[i] += v;
    notifyTransformed(KvGeMatrix3d::translation(v));
    return *this;
}

// ------------------------------------------------------------- intervals

void KvGeImpSplineEnt3d::getIntervalAndEndPoints(KvGeImpInterval& interval, KvGePoint3d& start,
                                                 KvGePoint3d& end) const {
    start = startPoint();
    end = endPoint();
    getInterval(interval);
}

void KvGeImpSplineEnt3d::getInterval(KvGeImpInterval& interval, bool widenBelow,
                                     bool widenAbove) const {
    interval = mInterval;
    // For a cubic with knots 0,0,0,0,1,2,2,2,2 trimmed to [0.5, 1.5], widenBelow alone yields [0,
    // 1.5].
    if (widenBelow) interval.setLower(knotRangeStart());
    if (widenAbove) interval.setUpper(knotRangeEnd());
}

void KvGeImpSplineEnt3d::resetInterval() { resetIntervalToKnots(); }

void KvGeImpSplineEnt3d::resetIntervalToKnots() {
    setInterval(KvGeImpInterval(knotRangeStart(), knotRangeEnd(), 1e-12), true);
}

void KvGeImpSplineEnt3d::setInterval(const KvGeImpInterval& interval, bool notify) {
    // This test must run while the periodic flag is still set, since knotRangeStart and
    // knotRangeEnd return the outermost knots only then. Dropping periodicity notifies modified
    // even when notify is false.
    if ((mFlags & kPeriodic) != 0 &&
        (!interval.isEqualAtLower(knotRangeStart()) || !interval.isEqualAtUpper(knotRangeEnd())))
        markNonPeriodic();
    mInterval = interval;
    if (notify) notifyIntervalChanged();
}

void KvGeImpSplineEnt3d::reverseParam() {
    if (!mKnots.isEmpty()) {
        // Reversal maps a parameter t to sum - t, so the bounds swap roles. With knots from 0 to
        // 10, the interval [2, 5] becomes [5, 8].
        const double sum = mKnots.startParam() + mKnots.endParam();
        mKnots.reverse();
        // The same stretch of the curve, now run the other way.
        if (mInterval.isBounded()) {
            const double lower = mInterval.lowerBound();
            const double upper = mInterval.upperBound();
            mInterval.set(sum - upper, sum - lower);
        }
    }
    mControlPoints.reverse();
    notifyModified();
}

// ------------------------------------------------------------- predicates

bool KvGeImpSplineEnt3d::isClosed(const KvGeTol& tol) const {
    // Coinciding end points settle it at once. The checks after this line compare the outer
    // control points instead, which needs the whole knot range and full end multiplicity.
    if (startPoint().isEqualTo(endPoint(), tol)) return true;
    const int n = mKnots.length();
    if (n == 0 || mControlPoints.isEmpty()) return false;
    if (mInterval != KvGeImpInterval(knotRangeStart(), knotRangeEnd(), 1e-12)) return false;
    const int o = order();
    // With multiplicity equal to the order, the curve starts at its first control point, so
    // comparing control points is meaningful. The far end is excused from this for a periodic
    // curve.
    if (mKnots.multiplicityAt(0) < o) return false;
    if ((mFlags & kPeriodic) == 0 && mKnots.multiplicityAt(n - 1) < o) return false;
    return mControlPoints.first().isEqualTo(mControlPoints.last(), tol);
}

bool KvGeImpSplineEnt3d::isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol& tol) const {
    return isPlanarThrough(mControlPoints, plane, tol);
}

bool KvGeImpSplineEnt3d::isLinear(KvGeImpLinearEnt3d& line, const KvGeTol& tol) const {
    return isLinearThrough(mControlPoints, line, tol);
}

bool KvGeImpSplineEnt3d::isPlanarThrough(const KvGePoint3dArray& points, KvGeImpPlanarEnt& plane,
                                         const KvGeTol& tol) const {
    // Only a stored "no" is answered from the cache, leaving plane untouched. A stored "yes" is
    // fitted again, because the caller also needs the plane itself.
    if ((mFlags & kPlanarTested) != 0 && (mFlags & kPlanar) == 0) return false;
    mFlags |= kPlanarTested;
    KvGePoint3d point;
    KvGeVector3d normal;
    const bool planar = KvGeFit::fitPlane(points, point, normal, tol.pointTolerance());
    // The plane is written whenever the fit produced a normal, even if the answer turns out to be
    // false; callers should read it only after true.
    if (!normal.isZeroLength()) plane.set(point, normal);
    if (planar)
        mFlags |= kPlanar;
    else
        mFlags = static_cast<std::uint16_t>(mFlags & ~kPlanar);
    return planar;
}

bool KvGeImpSplineEnt3d::isLinearThrough(const KvGePoint3dArray& points, KvGeImpLinearEnt3d& line,
                                         const KvGeTol& tol) const {
    // Same caching as isPlanarThrough: a known "no" returns early, and a known "yes" is refitted
    // to fill in line.
    if ((mFlags & kLinearTested) != 0 && (mFlags & kLinear) == 0) return false;
    mFlags |= kLinearTested;
    KvGePoint3d point;
    KvGeVector3d direction;
    const bool linear = KvGeFit::fitLine3d(points, point, direction, tol.pointTolerance());
    if (!direction.isZeroLength()) line.set(point, direction, false, false);
    if (linear)
        mFlags |= kLinear;
    else
        mFlags = static_cast<std::uint16_t>(mFlags & ~kLinear);
    return linear;
}

bool KvGeImpSplineEnt3d::isPeriodic(double& period) const {
    if ((mFlags & kPeriodic) == 0) return false;
    // setInterval clears the flag for a partial interval, so the active interval of a periodic
    // curve set that way spans the whole knot range.
    period = endParam() - startParam();
    return true;
}

bool KvGeImpSplineEnt3d::isDegenerateEntity(KvGeImpEntity3d*& entity, const KvGeTol& tol) const {
    entity = nullptr;
    // Without knots or control points nothing can be evaluated, so the curve counts as degenerate
    // and is reported as a copy of itself. The caller owns whatever entity receives.
    if (mKnots.isEmpty() || mControlPoints.isEmpty()) {
        entity = static_cast<KvGeImpEntity3d*>(copy());
        return entity != nullptr;
    }
    const KvGePoint3d start = evalPoint(mInterval.lowerBound());
    const KvGePoint3d end = evalPoint(mInterval.upperBound());
    const double span = mKnots.endParam() - mKnots.startParam();
    std::unique_ptr<KvGeImpEntity3d> result;
    // A closed curve has coinciding ends too, so the interval must also be shorter than 1e-4 of
    // the knot span: below 0.001 for knots from 0 to 10.
    if (mInterval.upperBound() - mInterval.lowerBound() < 1e-4 * span &&
        start.isEqualTo(end, tol)) {
        std::unique_ptr<KvGeImpPosition3d> position(
            new (KvGeImpPosition3d::allocTag(), this) KvGeImpPosition3d(start));
        // Recorded as serving a 2-D handle until a handle takes it.
        if (position && entityType() < 0) position->attach2d(nullptr, KvGeEntityType::kPosition2d);
        result = std::move(position);
    }
    // A vanishing derivative takes precedence: reset frees a position made above and puts a copy
    // of the curve in its place.
    if (vanishesAtAKnot(tol)) result.reset(static_cast<KvGeImpEntity3d*>(copy()));
    entity = result.release();
    return entity != nullptr;
}

bool KvGeImpSplineEnt3d::vanishesAtAKnot(const KvGeTol& tol) const {
    KvGeVector3dArray derivatives;
    for (int i = 0; i < mKnots.length(); ++i) {
        evaluate(mKnots[i], 1, derivatives);
        if (derivatives.length() >= 1 && derivatives[0].isZeroLength(tol)) return true;
    }
    return false;
}

bool KvGeImpSplineEnt3d::isDegenerateKind(int& kind, const KvGeTol& tol) const {
    KvGeImpEntity3d* made = nullptr;
    const bool degenerate = isDegenerateEntity(made, tol);
    // Takes ownership of the entity, which is needed only for its type code, so it is freed on
    // both return paths. On false, kind is left unchanged.
    const std::unique_ptr<KvGeImpEntity3d> entity(made);
    if (!degenerate) return false;
    kind = entity->type(true);
    return true;
}

// ----------------------------------------------------------- bound blocks

KvGeImpBoundBlock3d& KvGeImpSplineEnt3d::boundBlock(KvGeImpBoundBlock3d& result, int dimension,
                                                    const KvGeImpInterval& range,
                                                    bool oriented) const {
    KvGeImpCurve3d::boundBlock(result, dimension, range, oriented);
    const int n = mControlPoints.length();
    if (oriented || n == 0) return result;

    // The control points that shape the curve's own interval bound it too.
    const double knotTol = mKnots.tolerance();
    // Order 1 puts the range at knots 0 and n - 1 in the knotRangeStart and knotRangeEnd formulas,
    // matching the full range a periodic curve uses.
    const int spanOrder = (mFlags & kPeriodic) != 0 ? 1 : order();
    int first = 0;
    int last = n;
    KvGeImpInterval scratch(1e-12);
    KvGeInterval span = scratch.asHandle();
    // A span is shaped by degree + 1 consecutive control points ending at the span's index. If a
    // cubic's start and end both fall in span 5, first is 2 and last is 6, so points 2 to 5 are
    // used. An untrimmed end keeps all points on its side.
    if (startParam() > knotRangeStart() + knotTol)
        first = std::max(0, mKnots.findSpan(spanOrder, startParam(), span) - degree());
    if (endParam() < knotRangeEnd() - knotTol)
        last = std::min(n, mKnots.findSpan(spanOrder, endParam(), span) + 1);
    if (last <= first) return result;
    KvGePoint3d lo = mControlPoints[first];
    KvGePoint3d hi = lo;
    for (int i = first + 1; i < last; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], mControlPoints[i][k]);
            hi[k] = std::max(hi[k], mControlPoints[i][k]);
        }

    // Widened before the intersection so that differences below 1e-8 between the two boxes do not
    // clip the result.
    result.expandBy(1e-8);
    KvGePoint3d baseLo, baseHi;
    result.getMinMaxPoints(baseLo, baseHi);
    // Intersects the boxes by taking the larger minimum and the smaller maximum on each axis.
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::max(lo[k], baseLo[k]);
        hi[k] = std::min(hi[k], baseHi[k]);
    }
    return result.set(lo, hi);
}

// ---------------------------------------------------------------- sampling

void KvGeImpSplineEnt3d::samplePoints(double from, double to, double chordTol,
                                      KvGeImpPointOnCurve3d& pointOnCurve,
                                      KvGePoint3dArray& points, KvGeDoubleArray& parameters,
                                      KvGeVector3dArray* firstDerivatives,
                                      KvGeVector3dArray* secondDerivatives) const {
    // Degree 1 needs no subdivision, since its chords lie on the curve; chordTol is therefore used
    // only by the base.
    if (degree() != 1) {
        KvGeImpCurve3d::samplePoints(from, to, chordTol, pointOnCurve, points, parameters,
                                     firstDerivatives, secondDerivatives);
        return;
    }
    pointOnCurve.setCurve(this);
    points.setLogicalLength(0);
    parameters.setLogicalLength(0);
    if (firstDerivatives) firstDerivatives->setLogicalLength(0);
    if (secondDerivatives) secondDerivatives->setLogicalLength(0);
    // Appends to all requested arrays together, so index k refers to the same sample in each of
    // them.
    const auto take = [&](double t, const KvGePoint3d& point) {
        points.append(point);
        parameters.append(t);
        if (firstDerivatives) firstDerivatives->append(pointOnCurve.derivativeAtParameter(1, t));
        if (secondDerivatives) secondDerivatives->append(pointOnCurve.derivativeAtParameter(2, t));
    };
    take(from, pointOnCurve.pointAtParameter(from));

    // Control point j of a degree-1 spline sits at knot j + offset, the
    // offset being the end knots beyond one per control point.
    const int nk = mKnots.length();
    const int nc = mControlPoints.length();
    // With knots 0,0,1,2,2 and 3 control points, offset is 1, so control point 1 belongs to knot
    // index 2, at parameter 1. Sampling from 0 to 2 then gives parameters 0, 1 and 2.
    const int offset = (nk - nc) / 2;
    const double knotTol = mKnots.tolerance();
    int i = 0;
    while (i < nk && !(mKnots[i] > from)) ++i;
    for (; i < nk; ++i) {
        const int j = i - offset;
        if (j < 0) continue;
        if (j >= nc || !(mKnots[i] < to - knotTol)) break;
        // Skips a vertex that repeats the previous sample, avoiding zero-length segments. The
        // point taken at from guarantees that last() has something to return.
        if (mControlPoints[j].isEqualTo(points.last())) continue;
        take(mKnots[i], mControlPoints[j]);
    }
    // When to equals from, the single sample already taken is the whole result.
    if (to > from) {
        const KvGePoint3d end = pointOnCurve.pointAtParameter(to);
        if (!end.isEqualTo(points.last())) take(to, end);
    }
}

// ------------------------------------------------------------ spline slots

int KvGeImpSplineEnt3d::order() const { return degree() + 1; }

// A cubic has order 4, so a simple knot gives 2 and a knot of multiplicity 4 gives -1, a possible
// break. An index outside the knots gives the degree.
int KvGeImpSplineEnt3d::continuityAtKnot(int index, const KvGeTol& tol) const {
    const int o = order();
    if (index < 0 || index >= mKnots.length()) return o - 1;
    auto& knots = const_cast<KvGeKnotVector&>(mKnots);
    const double saved = knots.tolerance();
    // The multiplicity count reads the vector's own tolerance, so it is swapped for the call and
    // put back. An early return between the two setTolerance calls would leave the knots changed.
    knots.setTolerance(tol.pointTolerance() / o);
    const int m = knots.multiplicityAt(index);
    knots.setTolerance(saved);
    return o - 1 - m;
}

double KvGeImpSplineEnt3d::startParam() const { return mInterval.lowerBound(); }

double KvGeImpSplineEnt3d::endParam() const { return mInterval.upperBound(); }

KvGePoint3d KvGeImpSplineEnt3d::startPoint() const { return evalPoint(startParam()); }

KvGePoint3d KvGeImpSplineEnt3d::endPoint() const { return evalPoint(endParam()); }

// A non-periodic range runs from knot order - 1 to knot n - order. For order 4 and knots
// 0,0,0,0,1,2,2,2,2 those are indices 3 and 5, giving 0 to 2. Clamping keeps the index valid when
// there are fewer knots than the order requires.
double KvGeImpSplineEnt3d::knotRangeStart() const {
    const int n = mKnots.length();
    if (n == 0) return 0.0;
    const int o = order();
    if ((mFlags & kPeriodic) != 0 || o < 1) return mKnots[0];
    return mKnots[std::clamp(o - 1, 0, n - 1)];
}

double KvGeImpSplineEnt3d::knotRangeEnd() const {
    const int n = mKnots.length();
    if (n == 0) return 0.0;
    const int o = order();
    if ((mFlags & kPeriodic) != 0 || o < 1) return mKnots[n - 1];
    return mKnots[std::clamp(n - o, 0, n - 1)];
}

KvGePoint3d KvGeImpSplineEnt3d::controlPointAt(int i) const {
    return i >= 0 && i < mControlPoints.length() ? mControlPoints[i] : KvGePoint3d();
}

void KvGeImpSplineEnt3d::setControlPointAt(int i, const KvGePoint3d& point) {
    if (i < 0 || i >= mControlPoints.length()) return;
    mControlPoints[i] = point;
    invalidateShapeCache();
    notifyModified();
}
