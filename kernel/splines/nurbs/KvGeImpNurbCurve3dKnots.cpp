// Knot operations of the NURBS curve that keep its shape (insertion,
// removal, degree elevation) and those that cut it (splitting, trimming),
// and the derivative curve.
#include <algorithm>
#include <cmath>
#include <memory>

#include "kernel/splines/nurbs/KvGeEvalDataNurbCrv.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/polyline/KvGeImpFitData3d.h"

namespace {

// Number of knots within tol of t.
int copiesOf(const KvGeKnotVector& knots, double t, double tol) noexcept {
    int count = 0;
    for (int i = 0; i < knots.length(); ++i)
        if (std::fabs(knots[i] - t) < tol) ++count;
    return count;
}

KvGePoint3d blend(const KvGePoint3d& a, const KvGePoint3d& b, double alpha) noexcept {
    return KvGePoint3d((1.0 - alpha) * a.x + alpha * b.x, (1.0 - alpha) * a.y + alpha * b.y,
                       (1.0 - alpha) * a.z + alpha * b.z);
}

}  // namespace

// ------------------------------------------------------------- insertion

void KvGeImpNurbCurve3d::insertKnotOnce(double t, int s) {
    // Boehm's insertion; s must be the span holding t. The points after index s - p up to s become
    // blends of neighbours, those before stay and those behind move up one. For degree 2 on 0 0 0
    // 1 1 1 with t = 0.5 and s = 2 the result is P0, the midpoints of P0 P1 and of P1 P2, and P2.
    // Points are stored times their weight, so points and weights blend by the same alpha.
    const int p = mDegree;
    const int n = mControlPoints.length();
    const bool rational = isRational();
    KvGePoint3dArray points(n + 1);
    KvGeDoubleArray weights(n + 1);
    points.setLogicalLength(n + 1);
    weights.setLogicalLength(rational ? n + 1 : 0);
    if (points.length() != n + 1 || (rational && weights.length() != n + 1)) return;

    if (!isPeriodicForm()) {
        const auto alphaAt = [&](int j) {
            const double den = mKnots[j + p] - mKnots[j];
            // Where p + 1 stored knots coincide the denominator is zero, and alpha 0 takes the
            // lower neighbour unchanged.
            return den > 0.0 ? (t - mKnots[j]) / den : 0.0;
        };
        for (int j = 0; j <= n; ++j) {
            if (j <= s - p) {
                points[j] = mControlPoints[j];
                if (rational) weights[j] = mWeights[j];
            } else if (j <= s) {
                const double alpha = alphaAt(j);
                points[j] = blend(mControlPoints[j - 1], mControlPoints[j], alpha);
                if (rational) weights[j] = (1.0 - alpha) * mWeights[j - 1] + alpha * mWeights[j];
            } else {
                points[j] = mControlPoints[j - 1];
                if (rational) weights[j] = mWeights[j - 1];
            }
        }
    } else {
        // The periodic sequence is extended both ways, the knots by whole
        // periods and the points modulo m; blends that fall before index 0
        // belong at the top of the new period.
        const int m = n - 1;
        const int last = mKnots.length() - 1;
        const auto knot = [&](int j) { return KvGeEvalDataNurbCrv::periodicKnot(mKnots, last, j); };
        // Adding m and reducing again corrects the negative remainders of C++: with m = 4, index
        // -1 must give 3.
        const auto wrap = [&](int j) { return ((j % m) + m) % m; };
        const auto blended = [&](int j, KvGePoint3d& point, double& weight) {
            const double den = knot(j + p) - knot(j);
            const double alpha = den > 0.0 ? (t - knot(j)) / den : 0.0;
            point = blend(mControlPoints[wrap(j - 1)], mControlPoints[wrap(j)], alpha);
            weight =
                rational ? (1.0 - alpha) * mWeights[wrap(j - 1)] + alpha * mWeights[wrap(j)] : 1.0;
        };
        for (int j = 0; j <= m; ++j) {
            double weight = 1.0;
            if (j <= s - p) {
                points[j] = mControlPoints[j];
                weight = rational ? mWeights[j] : 1.0;
            } else if (j <= s) {
                blended(j, points[j], weight);
            } else {
                points[j] = mControlPoints[j - 1];
                weight = rational ? mWeights[j - 1] : 1.0;
            }
            if (rational) weights[j] = weight;
        }
        // Runs after the main loop because it overwrites slots which that loop filled with plain
        // copies. With p = 3, m = 4 and s = 1, the blend for j = -1 lands at index 4, the last of
        // the new period's 5 distinct points.
        for (int j = s - p + 1; j < 0; ++j) {
            double weight = 1.0;
            blended(j, points[j + m + 1], weight);
            if (rational) weights[j + m + 1] = weight;
        }
        points[m + 1] = points[0];
        if (rational) weights[m + 1] = weights[0];
    }
    // The blends above read the old knots, so the new one goes in only now. If the vector did not
    // grow, the old points are kept and the curve is as before.
    const int before = mKnots.length();
    mKnots.insertAt(s + 1, t);
    if (mKnots.length() != before + 1) return;
    mControlPoints = points;
    if (rational) mWeights = weights;
    // Storage that ran out half way leaves no curve rather than a broken one.
    if (!hasDefinition())
        store(p, KvGeKnotVector(mKnots.tolerance()), KvGePoint3dArray(), nullptr, false);
}

// Adds up to count copies but stops at the order: on a cubic, a knot present twice takes at most 2
// more.
KvGeImpNurbCurve3d& KvGeImpNurbCurve3d::insertKnot(double t, int count) {
    if (!std::isfinite(t) || count <= 0 || !hasDefinition()) return *this;
    dropEvaluator();
    t = wrapParam(t);
    const double tol = mKnots.tolerance();
    if (isPeriodicForm()) {
        // In periodic form the end knot is the start knot one period on, so an insertion at the
        // seam is made at the start.
        if (t > mKnots.endParam() - tol) t = mKnots.startParam();
    } else if (t < knotRangeStart() - tol || t > knotRangeEnd() + tol) {
        // Beyond the range a knot would only unsort the vector.
        return *this;
    }
    int s = knotSpan(t);
    if (s < 0) return *this;
    // A value within tolerance of a knot is that knot.
    if (std::fabs(t - mKnots[s]) < tol)
        t = mKnots[s];
    else if (s + 1 < mKnots.length() && std::fabs(t - mKnots[s + 1]) < tol)
        t = mKnots[s + 1];
    const int have = copiesOf(mKnots, t, tol);
    const int r = std::min(count, order() - have);
    for (int i = 0; i < r; ++i) {
        // An insertion moves the span of t up, so the index is looked up afresh each time.
        s = knotSpan(t);
        if (s < 0) break;
        const int before = mKnots.length();
        insertKnotOnce(t, s);
        if (mKnots.length() == before) break;
    }
    dropEvaluator();
    return *this;
}

// Counts the copies present and inserts the difference, so a repeated call changes nothing. The
// value is wrapped before counting, as a seam knot would otherwise be counted at the wrong end.
KvGeImpNurbCurve3d& KvGeImpNurbCurve3d::ensureKnot(double t, int multiplicity) {
    if (!std::isfinite(t) || !hasDefinition()) return *this;
    t = wrapParam(t);
    const double tol = mKnots.tolerance();
    if (isPeriodicForm() && t > mKnots.endParam() - tol) t = mKnots.startParam();
    const int have = copiesOf(mKnots, t, tol);
    if (have < multiplicity) insertKnot(t, multiplicity - have);
    return *this;
}

// Strips copies above the order, then one more if the curve does not jump at t. A knot with fewer
// copies than the order is left alone, so the multiplicity never drops below the degree here.
KvGeImpNurbCurve3d& KvGeImpNurbCurve3d::reduceKnot(double t, const KvGeTol& tol) {
    if (!std::isfinite(t) || !hasDefinition() || !mKnots.isOn(t)) return *this;
    dropEvaluator();
    t = wrapParam(t);
    const double knotTol = mKnots.tolerance();
    const int o = order();
    const int p = mDegree;
    const bool periodic = isPeriodicForm();
    const auto removePoint = [&](int i) {
        if (periodic && i < 0) i += distinctPoints();
        if (i < 0 || i >= mControlPoints.length()) return;
        mControlPoints.removeAt(i);
        if (isRational()) mWeights.removeAt(i);
    };
    // Looking just past t yields the last of its copies, from which the removals below count back.
    int s = knotSpan(t + knotTol);
    if (s < 0) return *this;
    int m = mKnots.multiplicityAt(s);
    // Copies beyond the order carry only basis functions without support.
    for (; m > o; --m) {
        mKnots.removeAt(s);
        removePoint(s - p - 1);
        --s;
    }
    if (m == o) {
        dropEvaluator();
        KvGeVector3dArray none;
        const KvGePoint3d below = evaluateFromBelow(t, 0, none);
        const KvGePoint3d above = evaluateFromAbove(t, 0, none);
        // At order-fold multiplicity the curve is two pieces, each with its own end point; if
        // these coincide, one is superfluous. For cubics joined on 0 0 0 0 1 1 1 1 3 3 3 3, s is 7
        // and point 4, the start of the second piece, goes. Only positions are compared, so the
        // weights on both sides have to agree beforehand, as appendCurve arranges.
        if (below.isEqualTo(above, tol)) {
            mKnots.removeAt(s);
            removePoint(s - p);
        }
    }
    dropEvaluator();
    if (periodic && !mControlPoints.isEmpty()) {
        // The removal may have taken the first point, whose repeat closes the sequence.
        mControlPoints.last() = mControlPoints.first();
        if (isRational() && !mWeights.isEmpty()) mWeights.last() = mWeights.first();
    }
    return *this;
}

// -------------------------------------------------------- degree elevation

void KvGeImpNurbCurve3d::raiseOpenDegree(int by) {
    // Expects an open curve. The result is built in local arrays and stored last, so an early
    // return leaves the curve as it was.
    const int p = mDegree;
    const int q = p + by;
    const KvGeKnotVector raised(by, mKnots);
    const int count = raised.length() - q - 1;
    const bool rational = isRational();
    const int d = rational ? 4 : 3;
    KvGePoint3dArray points(count);
    KvGeDoubleArray weights(count);
    if (count <= 0) return;
    // Each new control point is the blossom, at its q knots, of the
    // polynomial of any span in its support: that span's Taylor form about
    // its middle gives it through the elementary symmetric functions.
    double coefficients[4][kvGeNurbsMaxDegree + 1];
    double centre = 0.0;
    bool loaded = false;
    double binomials[kvGeNurbsMaxDegree + 2];
    binomials[0] = 1.0;
    for (int r = 1; r <= q; ++r) binomials[r] = binomials[r - 1] * (q - r + 1) / r;
    for (int j = 0; j < count; ++j) {
        int span = -1;
        for (int offset = 0; offset <= q && span < 0; ++offset) {
            for (int side = 0; side < 2 && span < 0; ++side) {
                // Tries spans outwards from the middle of the support, for q = 4 in the order j +
                // 2, j + 1, j + 3, j, j + 4, until one has length; an empty span has no polynomial
                // to read.
                const int i = j + q / 2 + (side == 0 ? offset : -offset - 1);
                if (i >= j && i <= j + q && i + 1 < raised.length() && raised[i] < raised[i + 1])
                    span = i;
            }
        }
        if (span < 0) return;
        const double mid = (raised[span] + raised[span + 1]) / 2.0;
        // Neighbouring control points can land on the same span, whose coefficients are then
        // reused.
        if (!loaded || mid != centre) {
            KvGeEvalDataNurbCrv* evaluator = locateSpan(mid);
            if (!evaluator) return;
            evaluator->toPowerForm(mid, mKnots.tolerance());
            for (int k = 0; k < d; ++k)
                for (int r = 0; r <= p; ++r) coefficients[k][r] = evaluator->powerCoefficient(r, k);
            centre = mid;
            loaded = true;
        }
        double symmetric[kvGeNurbsMaxDegree + 2] = {1.0};
        for (int l = 1; l <= q; ++l) {
            const double u = raised[j + l] - centre;
            // Going down in r lets each u enter a product only once. Terms above p are not needed,
            // as the polynomial has none.
            for (int r = std::min(l, p); r >= 1; --r) symmetric[r] += symmetric[r - 1] * u;
        }
        double value[4] = {0.0, 0.0, 0.0, 0.0};
        // The blossom of the r-th power is the r-th symmetric function over the binomial of q and
        // r. Raising x = t on 0 to 1 to degree 2 has centre 0.5, constant 0.5 and slope 1. For j =
        // 1 the knots 0 and 1 give offsets -0.5 and 0.5, sum 0, hence 0.5; for j = 0 both offsets
        // are -0.5, and 0.5 - 1 / 2 gives 0.
        for (int k = 0; k < d; ++k)
            for (int r = 0; r <= p; ++r)
                value[k] += coefficients[k][r] * symmetric[r] / binomials[r];
        points.append(KvGePoint3d(value[0], value[1], value[2]));
        if (rational) weights.append(value[3]);
    }
    if (points.length() != count || (rational && weights.length() != count)) return;
    storeHomogeneous(q, raised, points, rational ? weights : KvGeDoubleArray(), false);
}

// A result above kvGeNurbsMaxDegree is refused by leaving the curve unchanged, which appendCurve
// detects by comparing degrees. The elevation itself handles open knots, so a periodic curve goes
// through open form and back.
KvGeImpNurbCurve3d& KvGeImpNurbCurve3d::raiseDegree(int by) {
    if (by <= 0 || !hasDefinition() || mDegree + by > kvGeNurbsMaxDegree) return *this;
    // Elevation keeps the parametrisation, so the old interval is still valid for an open curve.
    const KvGeImpInterval interval = mInterval;
    const bool periodic = isPeriodicForm();
    if (periodic) convertToNonPeriodic();
    raiseOpenDegree(by);
    if (periodic)
        convertToPeriodic();
    else
        mInterval = interval;
    dropEvaluator();
    notifyModified();
    return *this;
}

// ------------------------------------------------------------------ cuts

void KvGeImpNurbCurve3d::split(double t, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const {
    // Both pointers stay null unless both pieces come out complete; the caller then owns the pair.
    // The cutting is done on a copy, so this curve keeps its knots.
    first = second = nullptr;
    if (!std::isfinite(t) || !hasDefinition()) return;
    t = wrapParam(t);
    const double tol = mKnots.tolerance();
    const double lower = startParam();
    const double upper = endParam();
    // No empty piece: a cut at or beyond an end of the interval gives none.
    if (!(t > lower + tol && t < upper - tol)) return;

    KvGeImpNurbCurve3d work(mDegree, isRational());
    work.storeHomogeneous(mDegree, mKnots, mControlPoints, mWeights, isPeriodicForm());
    if (work.isPeriodicForm()) work.convertToNonPeriodic();
    // With p copies of the knot the curve passes through a control point at the cut, and both
    // pieces use it. A cubic on 0 0 0 0 1 1 1 1 cut at 0.5 has a = 4, b = 6 and 7 points: the left
    // piece takes points 0 to 3, the right one 3 to 6.
    work.ensureKnot(t, mDegree);
    const KvGeKnotVector& k = work.mKnots;
    int a = -1;
    int b = -1;
    for (int i = 0; i < k.length(); ++i) {
        if (std::fabs(k[i] - t) < tol) {
            if (a < 0) a = i;
            b = i;
        }
    }
    if (a < 0) return;
    const double cut = k[a];
    const int p = mDegree;
    const bool rational = isRational();
    KvGeKnotVector leftKnots(kvGeKnotTolerance);
    KvGeKnotVector rightKnots(kvGeKnotTolerance);
    KvGePoint3dArray leftPoints, rightPoints;
    KvGeDoubleArray leftWeights, rightWeights;
    for (int i = 0; i < a; ++i) leftKnots.append(k[i]);
    // Both pieces get p + 1 copies of the cut, however many the working curve has, so that each is
    // clamped there.
    for (int i = 0; i <= p; ++i) leftKnots.append(cut);
    for (int i = 0; i <= p; ++i) rightKnots.append(cut);
    for (int i = b + 1; i < k.length(); ++i) rightKnots.append(k[i]);
    const int n = work.mControlPoints.length();
    for (int i = 0; i < a && i < n; ++i) {
        leftPoints.append(work.mControlPoints[i]);
        if (rational) leftWeights.append(work.mWeights[i]);
    }
    // If the knot already had p + 1 copies, b - p equals a: no point is shared, and a jump at the
    // cut survives as two different ends.
    for (int i = std::max(b - p, 0); i < n; ++i) {
        rightPoints.append(work.mControlPoints[i]);
        if (rational) rightWeights.append(work.mWeights[i]);
    }
    std::unique_ptr<KvGeImpNurbCurve3d> head(new (allocTag(), this)
                                                 KvGeImpNurbCurve3d(p, rational));
    std::unique_ptr<KvGeImpNurbCurve3d> tail(new (allocTag(), this)
                                                 KvGeImpNurbCurve3d(p, rational));
    if (!head || !tail) return;
    head->storeHomogeneous(p, leftKnots, leftPoints, leftWeights, false);
    tail->storeHomogeneous(p, rightKnots, rightPoints, rightWeights, false);
    if (!head->hasDefinition() || !tail->hasDefinition()) return;
    // The pieces cover this curve's interval and meet at the cut.
    head->mInterval.set(std::max(lower, head->knotRangeStart()), cut);
    tail->mInterval.set(cut, std::min(upper, tail->knotRangeEnd()));
    setPieceType(head.get(), KvGeEntityType::kNurbCurve3d, KvGeEntityType::kNurbCurve2d);
    setPieceType(tail.get(), KvGeEntityType::kNurbCurve3d, KvGeEntityType::kNurbCurve2d);
    // Handed over only once both are finished; until then an early return frees them.
    first = head.release();
    second = tail.release();
}

// Both values are clamped to the knot range. If both fall on its ends, only the interval is set
// and knots, periodic form and fit data stay; otherwise the knots and points outside are removed.
// A range that is empty or reversed after clamping changes nothing.
KvGeImpNurbCurve3d& KvGeImpNurbCurve3d::trimToParams(double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b) || !hasDefinition()) return *this;
    a = wrapParam(a);
    b = wrapParam(b);
    const double tol = mKnots.tolerance();
    const double g = knotRangeStart();
    const double h = knotRangeEnd();
    bool startAtRange = false;
    bool endAtRange = false;
    if (a < g) {
        a = g;
        startAtRange = true;
    } else {
        startAtRange = std::fabs(g - a) < tol;
    }
    if (b > h) {
        b = h;
        endAtRange = true;
    } else {
        endAtRange = std::fabs(h - b) < tol;
    }
    if (!(a < b)) return *this;
    if (startAtRange && endAtRange) {
        setInterval(KvGeImpInterval(a, b, 1e-12), true);
        return *this;
    }
    // A piece of a period repeats nothing.
    if (isPeriodicForm()) convertToNonPeriodic();
    const int o = order();
    if (!startAtRange) {
        // Order-fold copies of a part the curve completely, so what lies before can go. A cubic on
        // 0 0 0 0 1 1 1 1 trimmed to start at 0.5 has its last copy of 0.5 at s = 7, and indexes 0
        // to 3 are taken from knots and points alike.
        ensureKnot(a, o);
        const int s = knotSpan(a + tol);
        if (s - o >= 0) {
            mKnots.removeSubArray(0, s - o);
            mControlPoints.removeSubArray(0, s - o);
            if (isRational()) mWeights.removeSubArray(0, s - o);
        }
    }
    if (!endAtRange) {
        // Comes after the start cut, so the indexes refer to the shortened vector. Keeping s + 1
        // knots calls for s + 1 - o points.
        ensureKnot(b, o);
        int s = knotSpan(b - tol);
        // The last copy of b ends the kept knots.
        while (s + 1 < mKnots.length() && std::fabs(mKnots[s + 1] - b) < tol) ++s;
        if (s + 1 < mKnots.length()) {
            mKnots.setLogicalLength(s + 1);
            mControlPoints.setLogicalLength(std::max(s + 1 - o, 0));
            if (isRational()) mWeights.setLogicalLength(std::max(s + 1 - o, 0));
        }
    }
    // The fit data describes the uncut curve and would no longer match.
    delete mFitData;
    mFitData = nullptr;
    dropEvaluator();
    resetIntervalToKnots();
    notifyModified();
    return *this;
}

KvGeImpNurbCurve3d& KvGeImpNurbCurve3d::trimToKnotRange() {
    if (!hasDefinition()) return *this;
    if (startParam() != knotRangeStart()) trimToParams(startParam(), knotRangeEnd());
    if (endParam() != knotRangeEnd()) trimToParams(knotRangeStart(), endParam());
    return *this;
}

// ------------------------------------------------------- derivative curve

bool KvGeImpNurbCurve3d::derivativeCurve(int n, KvGeImpNurbCurve3d& result) const {
    // Builds the first derivative as a curve and calls itself on that with n - 1. Rational curves
    // are refused because the derivative of a quotient is not given by differences of control
    // points.
    if (n < 0 || isRational() || !hasDefinition()) return false;
    if (n == 0) {
        result = *this;
        return true;
    }
    const double lo = knotRangeStart();
    const double hi = knotRangeEnd();
    // Beyond the degree the derivative vanishes; a degree 1 curve with two zero points keeps the
    // parameter range.
    if (n > mDegree) {
        KvGePoint3dArray zeros;
        zeros.append(KvGePoint3d());
        zeros.append(KvGePoint3d());
        KvGeKnotVector knots(mKnots.tolerance());
        knots.append(lo);
        knots.append(lo);
        knots.append(hi);
        knots.append(hi);
        return result.set(1, knots, zeros, nullptr, false);
    }
    const int p = mDegree;
    const int k = mKnots.length();
    KvGeKnotVector knots(mKnots.tolerance());
    KvGePoint3dArray points;
    bool periodic = isPeriodicForm();
    if (p == 1) {
        // A piecewise constant derivative: degree 1 with each value held over
        // its span between doubled breakpoints.
        KvGeImpNurbCurve3d open(*this);
        if (periodic) open.convertToNonPeriodic();
        const KvGeKnotVector& u = open.mKnots;
        const KvGePoint3dArray& q = open.mControlPoints;
        // For values 0, 2, 3 on knots 0 0 1 2 2 the slopes are 2 and 1, giving points 2 2 1 1 on
        // knots 0 0 1 1 2 2. Empty spans have no slope and are skipped.
        for (int i = 0; i + 1 < q.length(); ++i) {
            const double den = u[i + 2] - u[i + 1];
            if (!(den > 0.0)) continue;
            const KvGeVector3d v = (q[i + 1] - q[i]) / den;
            if (knots.isEmpty()) {
                knots.append(u[i + 1]);
                knots.append(u[i + 1]);
            }
            points.append(KvGePoint3d() + v);
            points.append(KvGePoint3d() + v);
            knots.append(u[i + 2]);
            knots.append(u[i + 2]);
        }
        periodic = false;
    } else if (!periodic) {
        // The outermost knots go, and each point is p times a difference of neighbours over the
        // knots between them. A quadratic on 0 0 0 1 1 1 becomes 2(P1 - P0) and 2(P2 - P1) on 0 0
        // 1 1.
        for (int i = 1; i + 1 < k; ++i) knots.append(mKnots[i]);
        for (int i = 0; i + 1 < mControlPoints.length(); ++i) {
            const double den = mKnots[i + p + 1] - mKnots[i + 1];
            const KvGeVector3d diff = mControlPoints[i + 1] - mControlPoints[i];
            points.append(KvGePoint3d() + (den > 0.0 ? diff * (p / den) : KvGeVector3d()));
        }
    } else {
        const int last = k - 1;
        const auto knot = [&](int j) { return KvGeEvalDataNurbCrv::periodicKnot(mKnots, last, j); };
        knots = mKnots;
        for (int i = 0; i + 1 < k; ++i) {
            // The knots stay as they are here, so the differences look back instead of ahead.
            // Index 0 pairs with k - 2, the last distinct point, because k - 1 repeats the first.
            const int before = i == 0 ? k - 2 : i - 1;
            const double den = knot(i + p) - knot(i);
            const KvGeVector3d diff = mControlPoints[i] - mControlPoints[before];
            points.append(KvGePoint3d() + (den > 0.0 ? diff * (p / den) : KvGeVector3d()));
        }
        points.append(points.first());
    }
    KvGeImpNurbCurve3d first(p == 1 ? 1 : p - 1, false);
    if (!first.set(p == 1 ? 1 : p - 1, knots, points, nullptr, periodic)) return false;
    return first.derivativeCurve(n - 1, result);
}
