/*
 * Holds the points, parameters, tangents and tolerance a spline is fitted through, and can gather
 * them by sampling a curve with adaptive steps. Tangents share one list: the start tangent is its
 * first entry and the end tangent its last, while two flags say whether those ends are given.
 * Edits that drop or add points must keep that list in step and rebuild the knots. Point clean-up
 * and closing work under a temporarily tightened fit tolerance and put the caller's value back at
 * the end.
 */
#include "kernel/splines/polyline/KvGeImpFitData3d.h"

#include <algorithm>
#include <cmath>

#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeMatrix3d.h"

// ----------------------------------------------------------- construction

KvGeImpFitData3d::KvGeImpFitData3d() noexcept = default;

KvGeImpFitData3d::KvGeImpFitData3d(const KvGeImpFitData3d& other) noexcept
    : KvGeImpPolyline3d(other), mFitTolerance(other.mFitTolerance), mTangents(other.mTangents),
      mStartTangentGiven(other.mStartTangentGiven), mEndTangentGiven(other.mEndTangentGiven) {}

KvGeImpFitData3d::KvGeImpFitData3d(const KvGePoint3dArray& fitPoints,
                                   const KvGeVector3dArray& tangents, const KvGeTol& fitTolerance,
                                   bool isPeriodic) noexcept
    : KvGeImpPolyline3d(fitPoints, isPeriodic), mFitTolerance(fitTolerance), mTangents(tangents),
      mStartTangentGiven(true), mEndTangentGiven(true) {}

KvGeImpFitData3d::KvGeImpFitData3d(const KvGePoint3dArray& fitPoints, const KvGeTol& fitTolerance,
                                   bool isPeriodic) noexcept
    : KvGeImpPolyline3d(fitPoints, isPeriodic), mFitTolerance(fitTolerance) {}

// The list holds zero, one or two vectors. With just one, that vector is both first and last
// entry, and the flags alone tell which end it belongs to.
KvGeImpFitData3d::KvGeImpFitData3d(const KvGePoint3dArray& fitPoints,
                                   const KvGeVector3d& startTangent,
                                   const KvGeVector3d& endTangent, bool startTangentGiven,
                                   bool endTangentGiven, const KvGeTol& fitTolerance) noexcept
    : KvGeImpPolyline3d(fitPoints, false), mFitTolerance(fitTolerance),
      mStartTangentGiven(startTangentGiven), mEndTangentGiven(endTangentGiven) {
    if (startTangentGiven) mTangents.append(startTangent);
    if (endTangentGiven) mTangents.append(endTangent);
}

KvGeImpFitData3d::KvGeImpFitData3d(const KvGeKnotVector& knots, const KvGePoint3dArray& fitPoints,
                                   const KvGeVector3dArray& tangents, const KvGeTol& fitTolerance,
                                   bool isPeriodic) noexcept
    : KvGeImpPolyline3d(knots, fitPoints), mFitTolerance(fitTolerance), mTangents(tangents),
      // Without tangents no end has one: closing the data later gives both
      // ends the one it derives, as a start and an end tangent.
      mStartTangentGiven(!tangents.isEmpty()), mEndTangentGiven(!tangents.isEmpty()) {
    // The base constructor used here takes knots and points but no periodic argument, so the flag
    // is added afterwards.
    if (isPeriodic) mFlags |= kPeriodic;
}

KvGeImpFitData3d::KvGeImpFitData3d(const KvGeImpCurve3d& curve, double epsilon) {
    sample(curve, epsilon);
}

KvGeImpFitData3d& KvGeImpFitData3d::operator=(const KvGeImpFitData3d& other) {
    if (this == &other) return *this;
    KvGeImpSplineEnt3d::operator=(other);
    mFitTolerance = other.mFitTolerance;
    mTangents = other.mTangents;
    mStartTangentGiven = other.mStartTangentGiven;
    mEndTangentGiven = other.mEndTangentGiven;
    notifyModified();
    return *this;
}

// Walks the curve from s0 to s1, recording parameter, point and first derivative after each
// accepted step. The step grows when the last deviation h was far below epsilon and shrinks while
// h is above it. The fourth roots reflect that the error of a cubic Hermite segment goes with the
// fourth power of the step.
void KvGeImpFitData3d::sample(const KvGeImpCurve3d& curve, double epsilon) {
    KvGeImpInterval range(1e-12);
    curve.getInterval(range);
    const double s0 = range.lowerBound();
    const double s1 = range.upperBound();
    // Without a positive tolerance or a bounded range no step would end.
    if (!(epsilon > 0.0) || !range.isBounded() || !std::isfinite(s0) || !std::isfinite(s1) ||
        !(s1 > s0))
        return;
    double period = 0.0;
    const bool periodic = curve.isPeriodic(period);
    KvGeImpPointOnCurve3d onCurve(&curve);
    const auto at = [&](double t, KvGePoint3d& p, KvGeVector3d& d) {
        // The order matters: derivative(1) takes no parameter and reads at the position this call
        // sets.
        p = onCurve.pointAtParameter(t);
        d = onCurve.derivative(1);
    };
    const auto record = [&](double t, const KvGePoint3d& p, const KvGeVector3d& d) {
        mKnots.append(t);
        mControlPoints.append(p);
        mTangents.append(d);
    };

    KvGePoint3d p0, p1, q, scratch;
    KvGeVector3d t0, t1, da, d2a;
    at(s0, p0, t0);
    record(s0, p0, t0);

    // First derivatives at s0, s0 + a and s0 + 2a give a second difference c, from which the first
    // step is estimated. With a range of 10, a is 0.1; for epsilon 0.01 and c = 0.0024 the step is
    // the fourth root of 24 * 0.01 * 0.01 / 0.0024, which is 1. A c below epsilon * a * a, zero
    // included, skips the division and tries the range less a, here 9.9.
    const double a = (s1 - s0) / 100.0;
    at(s0 + a, scratch, da);
    at(s0 + 2.0 * a, scratch, d2a);
    const double c = (t0 - 2.0 * da + d2a).length();
    double d = c < epsilon * a * a ? s1 - s0 - a : std::pow(24.0 * epsilon * a * a / c, 0.25);
    double f = s0;
    double h = 1.0;
    bool first = true;
    while (f < s1) {
        // Adapts to the previous step's deviation. At h = epsilon / 8 the factor is the fourth
        // root of 16, so the step doubles; from epsilon / 6 up to epsilon it is left alone. The
        // starting value h = 1 keeps the first estimate unchanged unless epsilon is above 6.
        if (h < epsilon / 50.0)
            d = 2.0 * d;
        else if (h < epsilon / 6.0)
            d = d * std::pow(2.0 * epsilon / h, 0.25);
        // The step is cut to end at s1. On a periodic curve a first step cut this way spans the
        // whole period, so first stays true and the chord test below cannot accept it merely
        // because its ends coincide.
        if (f + d > s1) {
            d = s1 - f;
            if (!periodic) first = false;
        } else {
            first = false;
        }
        double w = 0.0;
        // Compares the curve at mid-step with the chord's midpoint and with the midpoint of the
        // cubic Hermite segment, and keeps the smaller distance, so a step passes when either one
        // is close enough. The Hermite midpoint is the chord's plus d / 8 times the tangent
        // difference: with d = 2 and a difference of (0, 4, 0) it lies 1 away in y. It reads d at
        // the time of the call and must run again after each change of d.
        const auto measure = [&]() {
            at(f + d, p1, t1);
            const KvGePoint3d m = p0 + 0.5 * (p1 - p0);
            const KvGePoint3d hermite = m + (d / 8.0) * (t0 - t1);
            q = onCurve.pointAtParameter(f + d / 2.0);
            h = std::min(q.distanceTo(m), q.distanceTo(hermite));
            w = p1.distanceTo(p0);
        };
        measure();
        // The factor is below 1 whenever h exceeds epsilon: h = 8 * epsilon gives the fourth root
        // of 1/16 and halves the step. The count bounds the loop on curves whose deviation does
        // not settle.
        for (int shrink = 0; h > epsilon && shrink < 200; ++shrink) {
            // A chord no longer than epsilon is accepted whatever h says, as further halving would
            // only add crowded points.
            if (!first && w <= epsilon) break;
            d = d * std::pow(epsilon / (2.0 * h), 0.25);
            measure();
            first = false;
        }
        // A step that no longer moves the parameter would never end.
        if (!(f + d > f)) break;
        f = f + d;
        record(f, p1, t1);
        // The end of this step is the start of the next, which saves evaluating it twice.
        p0 = p1;
        t0 = t1;
        first = false;
    }
    // Reached with a remainder when the loop stopped early; the end of the range is then recorded
    // directly.
    if (s1 - f > epsilon) {
        at(s1, p1, t1);
        record(s1, p1, t1);
    }
    mStartTangentGiven = mEndTangentGiven = true;
    if (periodic) {
        mFlags |= kPeriodic;
        // Two samples of a periodic curve are its start and the same place one period later, which
        // describe no shape. The second is moved to the middle of the range and a copy of the
        // start closes the list: a range of 0 to 10 ends with knots 0, 5, 10.
        if (mControlPoints.length() == 2) {
            const double mid = (s0 + s1) / 2.0;
            KvGePoint3d pm;
            KvGeVector3d tm;
            at(mid, pm, tm);
            mKnots[1] = mid;
            mControlPoints[1] = pm;
            mTangents[1] = tm;
            record(s1, mControlPoints[0], mTangents[0]);
        } else {
            // Evaluation at the two ends of the period may differ by rounding; copying makes the
            // closure exact.
            mControlPoints.last() = mControlPoints.first();
            mTangents.last() = mTangents.first();
        }
    }
    fitIntervalToKnots();
}

// -------------------------------------------------------------- resetting

void KvGeImpFitData3d::set(const KvGePoint3dArray& fitPoints, const KvGeTol& fitTolerance,
                           bool isPeriodic) {
    mControlPoints = fitPoints;
    mFitTolerance = fitTolerance;
    // Must follow the point assignment, because the knots are derived from the new points, and
    // precede fitIntervalToKnots, which reads the knots.
    writeChordKnots(mControlPoints, mKnots);
    setFlags(isPeriodic ? static_cast<std::uint16_t>(kRationalKnown | kPeriodicKnown | kPeriodic)
                        : kRationalKnown);
    fitIntervalToKnots();
    // A negative stored code marks 2-D data, and its sign is carried over to the polyline code set
    // here.
    setEntityType(entityType() < 0 ? -KvGeEntityType::kPolyline2d : KvGeEntityType::kPolyline3d);
    notifyModified();
}

void KvGeImpFitData3d::set(const KvGePoint3dArray& fitPoints, const KvGeVector3dArray& tangents,
                           const KvGeTol& fitTolerance, bool isPeriodic) {
    // The overload called next does not touch the tangent list, so the vectors stored here
    // survive, and the one notification is sent when everything is in place.
    mTangents = tangents;
    set(fitPoints, fitTolerance, isPeriodic);
}

void KvGeImpFitData3d::set(const KvGeKnotVector& knots, const KvGePoint3dArray& fitPoints,
                           const KvGeTol& fitTolerance, bool isPeriodic) {
    mKnots = knots;
    mControlPoints = fitPoints;
    mFitTolerance = fitTolerance;
    setFlags(isPeriodic ? static_cast<std::uint16_t>(kRationalKnown | kPeriodicKnown | kPeriodic)
                        : kRationalKnown);
    fitIntervalToKnots();
    setEntityType(entityType() < 0 ? -KvGeEntityType::kPolyline2d : KvGeEntityType::kPolyline3d);
    notifyModified();
}

// ---------------------------------------------------------------- tangents

KvGeVector3d KvGeImpFitData3d::tangentAt(int i) const noexcept {
    return i >= 0 && i < mTangents.length() ? mTangents[i] : KvGeVector3d();
}

void KvGeImpFitData3d::setTangentAt(int i, const KvGeVector3d& vector) noexcept {
    if (i >= 0 && i < mTangents.length()) mTangents[i] = vector;
}

bool KvGeImpFitData3d::startTangent(KvGeVector3d& out) const noexcept {
    // Both tests are needed: the constructor taking a tangent list sets the flags even when that
    // list is empty.
    if (!mStartTangentGiven || mTangents.isEmpty()) return false;
    out = mTangents.first();
    return true;
}

bool KvGeImpFitData3d::endTangent(KvGeVector3d& out) const noexcept {
    if (!mEndTangentGiven || mTangents.isEmpty()) return false;
    out = mTangents.last();
    return true;
}

// An absent start tangent is inserted at the front so that an existing end tangent stays last: a
// list holding just the end tangent E becomes S, E.
void KvGeImpFitData3d::setStartTangent(const KvGeVector3d& vector) noexcept {
    if (mStartTangentGiven && !mTangents.isEmpty()) {
        mTangents.first() = vector;
        return;
    }
    mStartTangentGiven = true;
    mTangents.insertAt(0, vector);
}

void KvGeImpFitData3d::setEndTangent(const KvGeVector3d& vector) noexcept {
    if (mEndTangentGiven && !mTangents.isEmpty()) {
        mTangents.last() = vector;
        return;
    }
    mEndTangentGiven = true;
    mTangents.append(vector);
}

void KvGeImpFitData3d::clearStartTangent() noexcept {
    // Without this test a list holding just an end tangent would lose it, since that is then the
    // first entry.
    if (!mStartTangentGiven) return;
    mStartTangentGiven = false;
    mTangents.removeAt(0);
}

void KvGeImpFitData3d::clearEndTangent() noexcept {
    if (!mEndTangentGiven) return;
    mEndTangentGiven = false;
    if (!mTangents.isEmpty()) mTangents.removeAt(mTangents.length() - 1);
}

// Periodic data with 5 points passes with 5 tangents or with 4, the closing point sharing the
// first one's. Two points with a start and an end tangent pass as well.
bool KvGeImpFitData3d::hasTangentPerPoint() const noexcept {
    const int n = mControlPoints.length();
    const int t = mTangents.length();
    return t == n || ((mFlags & kPeriodic) != 0 && n == t + 1);
}

bool KvGeImpFitData3d::canRelax() const noexcept {
    // More than two points are required because an interior point must exist to be moved.
    return mFitTolerance.pointTolerance() > kvGeGlobalTol.pointTolerance() &&
           mControlPoints.length() > 2;
}

void KvGeImpFitData3d::effectiveTolerance(KvGeTol& out) const noexcept {
    out = KvGeTol(std::min(mFitTolerance.pointTolerance(), kvGeGlobalTol.pointTolerance()),
                  std::min(mFitTolerance.vectorTolerance(), kvGeGlobalTol.vectorTolerance()));
}

// ------------------------------------------------------------ point edits

void KvGeImpFitData3d::removeCoincidentPoints() {
    // The fit tolerance is replaced until the end of the method, so a return added in between
    // would have to restore it.
    const KvGeTol saved = mFitTolerance;
    KvGeTol tol;
    effectiveTolerance(tol);
    mFitTolerance = tol;
    // Periodicity is part of what the fit is asked for, not of the points.
    const std::uint16_t periodic = static_cast<std::uint16_t>(mFlags & (kPeriodic | kPeriodicKnown));
    const int n = mControlPoints.length();
    if (!hasTangentPerPoint()) {
        removeCloseVertices(tol);
        // Puts back the periodic bits saved above, whatever the vertex removal did to the flags.
        mFlags |= periodic;
    } else if (n > 0) {
        const double p = tol.pointTolerance();
        const double v = tol.vectorTolerance();
        const int nt = mTangents.length();
        const auto sameTangent = [&](int i, int j) {
            // A point without a tangent never counts as a repeat. In a periodic list that omits
            // the closing tangent, the closing point is therefore always kept.
            return i < nt && j < nt && (mTangents[i] - mTangents[j]).length() <= v;
        };
        // Compacts both arrays in place. Points are compared with the last kept one, not with
        // their neighbour, so a run of tiny steps is not dropped as a whole: at 0, 0.6p and 1.2p
        // the third point is kept.
        int kept = 1;
        for (int i = 1; i < n - 1; ++i) {
            if (mControlPoints[i].distanceTo(mControlPoints[kept - 1]) <= p &&
                sameTangent(i, kept - 1))
                continue;
            mControlPoints[kept] = mControlPoints[i];
            if (i < nt) mTangents[kept] = mTangents[i];
            ++kept;
        }
        // The last point is handled apart so that the end stays exact. If it repeats the last kept
        // point it overwrites that one instead of being dropped: A, A, B, B leaves A and the final
        // B.
        if (n > 1) {
            const int last = n - 1;
            int slot = kept;
            if (mControlPoints[last].distanceTo(mControlPoints[kept - 1]) <= p &&
                sameTangent(last, kept - 1))
                slot = kept - 1;
            mControlPoints[slot] = mControlPoints[last];
            if (last < nt) mTangents[slot] = mTangents[last];
            kept = slot + 1;
        }
        mControlPoints.setLogicalLength(kept);
        // Keeps the relation the list came in with: 5 points with 4 tangents that lose two points
        // end as 3 and 2.
        mTangents.setLogicalLength(nt == n ? kept : std::max(kept - 1, 0));
        // The knots still belong to the old set of points and must be made anew.
        rebuildKnots(true);
    }
    mFitTolerance = saved;
}

void KvGeImpFitData3d::makeClosed() {
    if (mControlPoints.isEmpty()) return;
    const KvGeTol saved = mFitTolerance;
    KvGeTol tol;
    effectiveTolerance(tol);
    mFitTolerance = tol;
    if (!mControlPoints.first().isEqualTo(mControlPoints.last(), tol))
        mControlPoints.append(mControlPoints.first());
    // Counted after the closing point may have been added, because the index n - 2 below depends
    // on it.
    const int n = mControlPoints.length();
    KvGeVector3d tangent;
    // A given, non-zero start tangent is used for both ends. Otherwise the direction runs from the
    // point before the seam to the one after it: for the closed square (0,0), (1,0), (1,1), (0,1),
    // (0,0) that is (1,0) - (0,1) = (1,-1), then normalized. With n = 3 both indices are 1, the
    // difference is zero and normalizing is skipped.
    if (!startTangent(tangent) || tangent.isZeroLength(tol)) {
        // The chord across the closing point, when there is one.
        tangent = n >= 3 ? mControlPoints[1] - mControlPoints[n - 2] : KvGeVector3d();
        if (!tangent.isZeroLength(tol)) tangent.normalize(tol);
        setStartTangent(tangent);
    }
    setEndTangent(tangent);
    mFlags |= kPeriodic | kPeriodicKnown;
    rebuildKnots(true);
    mFitTolerance = saved;
}

void KvGeImpFitData3d::flattenToXY() {
    // Knots and interval are left alone, so each fit point keeps its parameter.
    for (int i = 0; i < mControlPoints.length(); ++i) mControlPoints[i].z = 0.0;
    for (int i = 0; i < mTangents.length(); ++i) mTangents[i].z = 0.0;
    invalidateShapeCache();
    notifyModified();
}

// ------------------------------------------------------- entity interface

KvGeImpObject* KvGeImpFitData3d::copyNear(const void* neighbour) const {
    return new (KvGeImpFitData3d::allocTag(), neighbour) KvGeImpFitData3d(*this);
}

KvGeImpObject* KvGeImpFitData3d::copy() const { return new KvGeImpFitData3d(*this); }

bool KvGeImpFitData3d::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    // The type code is the plain polyline's, so it cannot identify fit data; the cast does. The
    // caller's tol applies to the tangents, while the polyline part is compared within the global
    // tolerance and the fit tolerances must match exactly.
    const auto* that = dynamic_cast<const KvGeImpFitData3d*>(&other);
    if (!that || that->type(true) != type(true) ||
        !KvGeImpPolyline3d::isEqualTo(other, kvGeGlobalTol))
        return false;
    if (that->mFitTolerance.pointTolerance() != mFitTolerance.pointTolerance() ||
        that->mFitTolerance.vectorTolerance() != mFitTolerance.vectorTolerance())
        return false;
    if (that->mTangents.length() != mTangents.length() ||
        that->mStartTangentGiven != mStartTangentGiven ||
        that->mEndTangentGiven != mEndTangentGiven)
        return false;
    for (int i = 0; i < mTangents.length(); ++i)
        if (!mTangents[i].isEqualTo(that->mTangents[i], tol)) return false;
    return true;
}

KvGeImpEntity3d& KvGeImpFitData3d::transformBy(const KvGeMatrix3d& xform) {
    for (int i = 0; i < mTangents.length(); ++i) mTangents[i].transformBy(xform);
    return KvGeImpPolyline3d::transformBy(xform);
}

KvGeImpEntity3d& KvGeImpFitData3d::translateBy(const KvGeVector3d& v) {
    // Tangents are directions and do not change under a translation.
    return KvGeImpPolyline3d::translateBy(v);
}

int KvGeImpFitData3d::fitPointAt(const KvGePoint3d& p, const KvGeTol& tol) const noexcept {
    // The lowest index wins, so on closed data the seam is reported as the first fit point and
    // isOnWithParam gives its start parameter.
    for (int i = 0; i < mControlPoints.length(); ++i)
        if (mControlPoints[i].isEqualTo(p, tol)) return i;
    return -1;
}

bool KvGeImpFitData3d::isOn(const KvGePoint3d& p, const KvGeTol& tol) const {
    return fitPointAt(p, tol) >= 0;
}

bool KvGeImpFitData3d::isOnWithParam(const KvGePoint3d& point, double& t,
                                     const KvGeTol& tol) const {
    const int i = fitPointAt(point, tol);
    if (i < 0) return false;
    // If no knot exists for the point, t is left untouched although the result is still true.
    if (i < mKnots.length()) t = mKnots[i];
    return true;
}
