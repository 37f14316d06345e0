// Storage forms of the NURBS curve: periodic and open, closed and opened,
// rational, joined and reversed.
#include <algorithm>
#include <cmath>

#include "kernel/splines/nurbs/KvGeEvalDataNurbCrv.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/polyline/KvGeImpFitData3d.h"

// Works from a clamped open curve: closes it if needed, drops the repeated end knots, repeats the
// first control point at the end and has reduceKnot thin the seam. With degree 3 and knots 0 0 0 0
// 1 2 2 2 2 (5 points), 3 knots go and one point comes, giving 0 0 0 0 1 2 with 6 points; thinning
// leaves 0 0 0 1 2 with 5. In periodic form there are thus as many points as knots, the last point
// repeating the first.
KvGeImpNurbCurve3d& KvGeImpNurbCurve3d::convertToPeriodic() {
    if (!hasDefinition()) return *this;
    if (startParam() != knotRangeStart() || endParam() != knotRangeEnd()) trimToKnotRange();
    if (isPeriodicForm()) return *this;
    dropEvaluator();
    trimToKnotRange();
    if (!isClosed(kvGeGlobalTol)) closeCurve();
    // Storing a curve that would not close as periodic would tear its ends
    // together.
    if (!hasDefinition() || isPeriodicForm() || !isClosed(kvGeGlobalTol)) return *this;
    const int p = mDegree;
    // The clamped end knots past the first are the period's seam again.
    mKnots.setLogicalLength(mKnots.length() - p);
    mControlPoints.append(mControlPoints.first());
    if (isRational()) mWeights.append(mWeights.first());
    setFlags(static_cast<std::uint16_t>(mFlags | kPeriodic | kPeriodicKnown));
    dropEvaluator();
    if (!hasDefinition()) {
        store(p, KvGeKnotVector(mKnots.tolerance()), KvGePoint3dArray(), nullptr, false);
        return *this;
    }
    // The periodic flag must be set by now, since reduceKnot then renews the closing point from
    // the new first one.
    reduceKnot(mKnots.startParam(), kvGeGlobalTol);
    notifyModified();
    resetIntervalToKnots();
    return *this;
}

// Raising the start knot to full multiplicity splits the seam; the end knot, present once, then
// gets its p missing copies and the repeated closing point goes. Knots 0 0 0 1 2 with 5 points
// become 0 0 0 0 1 2 2 2 2, again with 5.
KvGeImpNurbCurve3d& KvGeImpNurbCurve3d::convertToNonPeriodic() {
    if (!isPeriodicForm() || !hasDefinition()) return *this;
    dropEvaluator();
    const int p = mDegree;
    insertKnot(mKnots.startParam(), order());
    const double last = mKnots.endParam();
    mKnots.insertAt(mKnots.length(), last, p);
    if (!mControlPoints.isEmpty()) mControlPoints.removeAt(mControlPoints.length() - 1);
    if (isRational() && !mWeights.isEmpty()) mWeights.removeAt(mWeights.length() - 1);
    setFlags(static_cast<std::uint16_t>((mFlags & ~kPeriodic) | kPeriodicKnown));
    dropEvaluator();
    notifyModified();
    return *this;
}

KvGeImpNurbCurve3d& KvGeImpNurbCurve3d::closeCurve() {
    if (!hasDefinition() || isClosed(kvGeGlobalTol)) return *this;
    dropEvaluator();
    trimToKnotRange();
    if (mFitData) {
        if (!mFitData->isClosed(kvGeGlobalTol)) {
            mFitData->makeClosed();
            interpolateFitData();
            notifyModified();
        }
        return *this;
    }
    KvGeVector3d endDerivative[1];
    KvGeVector3d startDerivative[1];
    const KvGePoint3d end = evalDerivs(knotRangeEnd(), 1, endDerivative, nullptr);
    const KvGePoint3d start = evalDerivs(knotRangeStart(), 1, startDerivative, nullptr);
    const double gap = end.distanceTo(start);
    if (gap < 100.0 * kvGeGlobalTol.pointTolerance()) {
        if (!mControlPoints.isEmpty()) {
            const double w = isRational() ? mWeights.last() : 1.0;
            // Points are stored multiplied by their weight, so the start position is scaled by the
            // last point's own weight.
            mControlPoints.last() = euclideanAt(0) * w;
        }
        dropEvaluator();
        notifyModified();
        return *this;
    }
    if (mDegree == 2) raiseDegree(1);
    // The bridge takes position and first derivative from both ends, and its parameter length
    // equals the distance it has to cover.
    KvGeImpNurbCurve3d bridge(end, endDerivative[0], start, startDerivative[0], 0.0, gap);
    if (mDegree > 3) bridge.raiseDegree(mDegree - 3);
    appendCurve(bridge);
    notifyModified();
    return *this;
}

KvGeImpNurbCurve3d& KvGeImpNurbCurve3d::openCurve() {
    trimToKnotRange();
    if (!hasDefinition() || !isClosed(kvGeGlobalTol)) return *this;
    dropEvaluator();
    if (isPeriodicForm()) convertToNonPeriodic();
    // The breakpoint before the end: for 0 0 0 0 1 2 2 2 2 and order 4, index 9 - 4 - 1 = 4 gives
    // 1, so the last span is cut off. A single span gives the start itself and stays whole.
    const double x = mKnots[mKnots.length() - order() - 1];
    if (mInterval.lowerBound() != x) trimToParams(startParam(), x);
    return *this;
}

// Scaling points and weights by one factor leaves the shape alone, so on a curve that is already
// rational this merely rescales; appendCurve relies on that.
bool KvGeImpNurbCurve3d::convertToRational(double weight) {
    if (!std::isfinite(weight) || !(weight > 0.0)) return false;
    const int n = mControlPoints.length();
    if (isRational() && mWeights.length() == n) {
        for (int i = 0; i < n; ++i) {
            mWeights[i] *= weight;
            mControlPoints[i] *= weight;
        }
    } else {
        mWeights.setLogicalLength(n);
        if (mWeights.length() != n) return false;
        for (int i = 0; i < n; ++i) mWeights[i] = weight;
        if (weight != 1.0)
            for (int i = 0; i < n; ++i) mControlPoints[i] *= weight;
    }
    setFlags(static_cast<std::uint16_t>(mFlags | kRational | kRationalKnown));
    dropEvaluator();
    notifyModified();
    return true;
}

KvGeImpNurbCurve3d& KvGeImpNurbCurve3d::appendCurve(const KvGeImpNurbCurve3d& other) {
    if (!hasDefinition() || !other.hasDefinition() || &other == this) return *this;
    KvGeImpNurbCurve3d tail(other);
    tail.removeFitData();
    if (isPeriodicForm()) convertToNonPeriodic();
    if (tail.isPeriodicForm()) tail.convertToNonPeriodic();
    if (endParam() < knotRangeEnd()) trimToParams(knotRangeStart(), endParam());
    if (tail.startParam() > tail.knotRangeStart())
        tail.trimToParams(tail.startParam(), tail.knotRangeEnd());
    if (!hasDefinition() || !tail.hasDefinition()) return *this;
    // The joint's weights must agree for its two control points to merge.
    double w1 = 1.0;
    double w2 = 1.0;
    const double b = mKnots[mKnots.length() - mDegree - 1];
    const double c = tail.mKnots[tail.mDegree];
    if (isRational()) evalPointAt(b, &w1);
    if (tail.isRational()) tail.evalPointAt(c, &w2);
    if (isRational() && tail.isRational()) {
        // With w1 = 2 and w2 = 0.5 the tail is scaled by 4 and so starts at weight 2.
        if (w1 != w2) tail.convertToRational(w1 / w2);
    } else if (isRational()) {
        tail.convertToRational(w1);
    } else if (tail.isRational()) {
        convertToRational(w2);
    }
    if (tail.mDegree < mDegree) tail.raiseDegree(mDegree - tail.mDegree);
    if (mDegree < tail.mDegree) raiseDegree(tail.mDegree - mDegree);
    if (tail.mDegree != mDegree || !hasDefinition() || !tail.hasDefinition()) return *this;

    const double o = mKnots.endParam();
    const double s = tail.mKnots.startParam();
    // The tail's leading p + 1 knots are left out because the head's end copies serve for them.
    // Cubics on 0 0 0 0 1 1 1 1 and 5 5 5 5 7 7 7 7 join as 0 0 0 0 1 1 1 1 3 3 3 3 with 8 points.
    for (int i = mDegree + 1; i < tail.mKnots.length(); ++i)
        mKnots.append(tail.mKnots[i] + (o - s));
    mControlPoints.append(tail.mControlPoints);
    if (isRational()) mWeights.append(tail.mWeights);
    delete mFitData;
    mFitData = nullptr;
    dropEvaluator();
    if (!hasDefinition()) {
        store(mDegree, KvGeKnotVector(mKnots.tolerance()), KvGePoint3dArray(), nullptr, false);
        return *this;
    }
    // Merges the doubled joint point if the ends meet within tolerance; otherwise the knot keeps
    // full multiplicity and the curve jumps there.
    reduceKnot(o, kvGeGlobalTol);
    resetIntervalToKnots();
    notifyModified();
    return *this;
}

void KvGeImpNurbCurve3d::reverseParam() {
    if (!hasDefinition()) return;
    const bool periodic = isPeriodicForm();
    if (periodic) convertToNonPeriodic();
    const double k0 = knotRangeStart();
    const double k1 = knotRangeEnd();
    const bool bounded = mInterval.isBounded();
    const double u0 = mInterval.lowerBound();
    const double u1 = mInterval.upperBound();
    mKnots.reverse();
    mControlPoints.reverse();
    if (isRational()) mWeights.reverse();
    dropEvaluator();
    if (periodic) {
        convertToPeriodic();
    } else if (bounded) {
        // Mirrors the interval within the knot range: 2 to 5 in a range of 0 to 10 becomes 5 to 8.
        setInterval(KvGeImpInterval(k0 + k1 - u1, k0 + k1 - u0, 1e-12), true);
    }
    dropEvaluator();
    notifyModified();
}
