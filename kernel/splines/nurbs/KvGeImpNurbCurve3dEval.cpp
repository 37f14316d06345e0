// Evaluation of the NURBS curve: span location, the evaluator cache, de Boor
// and Taylor-form points and derivatives, and evaluation records.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/splines/nurbs/KvGeEvalDataNurbCrv.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"

namespace {

// Evaluates the curve and its derivatives at a parameter. The parameter is wrapped into the
// period, a lookup parameter inside a real span is derived from it, and that span is loaded into
// an evaluator, which then gives the point by de Boor's scheme or from a power form built on
// demand. The evaluator stays in mEvaluator between calls, so const methods change shared state;
// evaluation records carry an evaluator of their own instead.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const KvGePoint3d kNaNPoint(kNaN, kNaN, kNaN);
const KvGeVector3d kNaNVector(kNaN, kNaN, kNaN);

}  // namespace

// ------------------------------------------------------------- parameters

double KvGeImpNurbCurve3d::wrapParam(double t) const {
    if (!isPeriodicForm() || mKnots.length() < 2 || !std::isfinite(t)) return t;
    const double lo = mKnots.startParam();
    const double hi = mKnots.endParam();
    const double period = hi - lo;
    if (!(period > 0.0)) return t;
    const double eps = 2.220446049250313e-16;
    // Parameters a few rounding errors outside the range are left alone, so a value computed as
    // the end does not jump to the start.
    const double top = hi + 5.0 * eps * std::fabs(hi);
    const double bottom = lo - 5.0 * eps * std::fabs(lo);
    if (t <= top && t >= bottom) return t;
    // Many periods away, one period at a time would take forever (or never
    // end, once a period no longer changes t).
    if (t > top + period || t < bottom - period) {
        // fmod keeps the sign of its first argument, hence the correction below. On [0, 1], t =
        // -3.25 gives -0.25 and then 0.75.
        t = lo + std::fmod(t - lo, period);
        if (t < lo) t += period;
    }
    for (int i = 0; t > top && i < 4; ++i) t -= period;
    for (int i = 0; t < bottom && i < 4; ++i) t += period;
    return t;
}

double KvGeImpNurbCurve3d::spanParam(double t) const {
    const int n = mKnots.length();
    if (n < 2) return t;
    // The knot range, read directly: this runs on every evaluation.
    const bool periodic = isPeriodicForm();
    // A periodic curve uses its whole knot range; an open one runs from knot mDegree to knot n -
    // mDegree - 1. The clamps keep both indices valid when there are too few knots.
    const double lo = mKnots[periodic ? 0 : std::min(mDegree, n - 1)];
    const double hi = mKnots[periodic ? n - 1 : std::max(n - mDegree - 1, 0)];
    if (t >= lo && t < hi) return t;
    // The step off an end stays inside the end span itself, however short.
    if (t < lo) {
        // Repeated knots equal to lo are passed over to find the first span with a length.
        int i = periodic ? 0 : std::clamp(mDegree, 0, n - 1);
        while (i < n && !(mKnots[i] > lo)) ++i;
        if (i >= n) return lo;
        const double next = mKnots[i];
        const double b = lo + std::min(1e-8, (next - lo) / 2.0);
        // For a large lo the step can vanish in rounding: at 1e9 adding 1e-8 changes nothing, so
        // the middle of the span is taken.
        return b == lo ? (lo + next) / 2.0 : b;
    }
    if (t >= hi) {
        int i = periodic ? n - 1 : std::clamp(n - mDegree - 1, 0, n - 1);
        while (i >= 0 && !(mKnots[i] < hi)) --i;
        if (i < 0) return hi;
        const double previous = mKnots[i];
        // t == hi lands here as well, since the range is half-open: on a single span [0, 1], t = 1
        // becomes 1 - 1e-8.
        const double b = hi - std::min(1e-8, (hi - previous) / 2.0);
        return b == hi ? (hi + previous) / 2.0 : b;
    }
    // Reached only when a comparison involved NaN.
    return t;
}

int KvGeImpNurbCurve3d::knotSpan(double t) const {
    // KvGeKnotVector::findSpan's answer, by a branch-free search: the last
    // index in order - 1 .. count - order whose knot is not above t.
    const int n = mKnots.length();
    // With order 1 the search covers all knot intervals, as a periodic curve has no end knots to
    // leave out.
    const int o = isPeriodicForm() ? 1 : order();
    if (n < 2 || o < 1) return -1;
    const int low = std::min(o - 1, n - 1);
    const int high = std::max(n - o, low);
    const double* k = mKnots.asArrayPtr();
    const int found = static_cast<int>(std::upper_bound(k + low, k + high + 1, t) - k) - 1;
    // For a cubic with knots 0 0 0 0 1 2 2 2 2 the search covers indices 3 to 5: t = 0.5 gives
    // span 3, while t = 2 gives span 5, which has no length. That is why evaluation looks up
    // spanParam's result rather than t. The last clamp keeps span + 1 a valid knot index.
    return std::clamp(std::clamp(found, low, high), 0, n - 2);
}

// ---------------------------------------------------------------- evaluator

KvGeEvalDataNurbCrv* KvGeImpNurbCurve3d::createEvaluator() const {
    const bool rational = isRational();
    auto* evaluator = new (KvGeEvalDataNurbCrv::allocTag(), this)
        KvGeEvalDataNurbCrv(rational ? 4 : 3, order(), isPeriodicForm(), rational);
    // An invalid evaluator is turned into null here, so callers have one failure to test for.
    if (evaluator && !evaluator->isValid()) {
        delete evaluator;
        evaluator = nullptr;
    }
    return evaluator;
}

// Must accompany a change of knots, points or weights: spanEvaluator reuses a loaded span without
// comparing it with the definition.
void KvGeImpNurbCurve3d::dropEvaluator() const noexcept {
    KvGeEvalDataNurbCrv* evaluator = mEvaluator;
    mEvaluator = nullptr;
    delete evaluator;
}

void KvGeImpNurbCurve3d::setEvaluationMode(int mode) {
    if (mode != 0 && mode != 1) return;
    if (mode != mEvalMode) {
        // A cached evaluator survives a mode change only if it fits a non-rational curve of the
        // present order; even then its span is cleared, so stale span data are not carried into
        // the new mode.
        if (mEvaluator &&
            (mEvaluator->order() != order() || isRational() || mEvaluator->dimension() != 3))
            dropEvaluator();
        if (mEvaluator) mEvaluator->clearSpan();
    }
    mEvalMode = static_cast<std::uint8_t>(mode);
}

bool KvGeImpNurbCurve3d::loadSpanAt(double t, KvGeEvalDataNurbCrv& evaluator) const {
    if (!hasDefinition() || !std::isfinite(t)) return false;
    t = wrapParam(t);
    const int s = knotSpan(t);
    if (s < 0) return false;
    loadSpanIndex(s, evaluator);
    return true;
}

void KvGeImpNurbCurve3d::loadSpanIndex(int span, KvGeEvalDataNurbCrv& evaluator) const {
    evaluator.setSpan(span, mKnots[span], mKnots[span + 1]);
    // The first control point index is span - mDegree, which is negative in the early spans of a
    // periodic curve: span 0 of a cubic starts at -3.
    evaluator.loadSpan(mKnots, mControlPoints, mWeights, span - mDegree, mKnots.length() - 1);
}

bool KvGeImpNurbCurve3d::loadSpanBelow(double t, KvGeEvalDataNurbCrv& evaluator) const {
    if (!loadSpanAt(t, evaluator)) return false;
    t = wrapParam(t);
    int s = evaluator.span();
    const double tol = mKnots.tolerance();
    if (std::fabs(t - mKnots[s]) < tol) {
        // Stepping back by the multiplicity skips the zero-length spans between equal knots. With
        // cubic knots 0 0 0 0 1 1 2 2 2 2 and t = 1, span 5 steps back by 2 to span 3, which is
        // [0, 1]. At the curve's start there is nothing below, and the span already loaded stays.
        const int below = s - mKnots.multiplicityAt(s);
        const int lowest = isPeriodicForm() ? 0 : mDegree;
        if (below >= lowest) loadSpanIndex(below, evaluator);
    }
    return true;
}

bool KvGeImpNurbCurve3d::loadSpanAbove(double t, KvGeEvalDataNurbCrv& evaluator) const {
    if (!loadSpanAt(t, evaluator)) return false;
    t = wrapParam(t);
    const int s = evaluator.span();
    const double tol = mKnots.tolerance();
    // A t just short of the upper knot is treated as lying on it, so the lookup is repeated a
    // tolerance further on. Exactly on an interior knot, the first lookup has already chosen the
    // upper side.
    if (std::fabs(t - mKnots[s + 1]) < tol) return loadSpanAt(t + tol, evaluator);
    return true;
}

KvGeEvalDataNurbCrv* KvGeImpNurbCurve3d::locateSpan(double t) const {
    if (!hasDefinition()) return nullptr;
    const bool rational = isRational();
    // Order, dimension and periodicity are fixed when an evaluator is created, so a mismatch means
    // a new one. The curve keeps ownership of the returned pointer, which is good until the next
    // dropEvaluator.
    if (mEvaluator &&
        (mEvaluator->order() != order() || mEvaluator->dimension() != (rational ? 4 : 3) ||
         mEvaluator->isPeriodic() != isPeriodicForm()))
        dropEvaluator();
    if (!mEvaluator) mEvaluator = createEvaluator();
    if (!mEvaluator || !loadSpanAt(t, *mEvaluator)) return nullptr;
    return mEvaluator;
}

// --------------------------------------------------------------- evaluation

KvGeEvalDataNurbCrv* KvGeImpNurbCurve3d::spanEvaluator(double& t, double& b) const {
    // The caller gets two parameters back: t, wrapped, is where to evaluate, and b, which differs
    // from it at or beyond the ends, picks the span.
    t = wrapParam(t);
    b = spanParam(t);
    // The span already loaded serves as long as the lookup parameter is in it.
    if (mEvaluator && mEvaluator->holds(b)) return mEvaluator;
    return locateSpan(b);
}

KvGePoint3d KvGeImpNurbCurve3d::evalPointAt(double t, double* weightOut) const {
    if (weightOut) *weightOut = 1.0;
    if (!std::isfinite(t)) return kNaNPoint;
    double b = 0.0;
    KvGeEvalDataNurbCrv* evaluator = spanEvaluator(t, b);
    if (!evaluator) return KvGePoint3d();
    KvGePoint3d point;
    // De Boor is used only where t itself lies in the range. At the end or outside it, the end
    // span's power form is evaluated at the true t, so t = 1 on [0, 1] is not replaced by 1 -
    // 1e-8.
    if (mEvalMode == 0 && t == b) {
        evaluator->deBoorPointAt(t, point, weightOut);
        return point;
    }
    if (!evaluator->isPowerFormValid()) evaluator->toPowerForm(b, mKnots.tolerance());
    evaluator->powerPoint(t, point, weightOut);
    return point;
}

KvGePoint3d KvGeImpNurbCurve3d::evalDerivs(double t, int count, KvGeVector3d* derivatives,
                                           double* weightOut) const {
    count = std::clamp(count, 0, 3);
    if (weightOut) *weightOut = 1.0;
    if (!std::isfinite(t)) {
        for (int j = 0; j < count; ++j) derivatives[j] = kNaNVector;
        return kNaNPoint;
    }
    // Set before the lookup, so that the caller's array holds defined values even if no evaluator
    // can be had.
    for (int j = 0; j < count; ++j) derivatives[j] = KvGeVector3d();
    double b = 0.0;
    KvGeEvalDataNurbCrv* evaluator = spanEvaluator(t, b);
    if (!evaluator) return KvGePoint3d();
    if (!evaluator->isPowerFormValid()) evaluator->toPowerForm(b, mKnots.tolerance());
    KvGePoint3d point;
    evaluator->evalPowerDerivs(t, count, point, derivatives, weightOut);
    return point;
}

KvGePoint3d KvGeImpNurbCurve3d::evalPoint(double t) const { return evalPointAt(t, nullptr); }

KvGePoint3d KvGeImpNurbCurve3d::evaluate(double t, int n, KvGeVector3dArray& derivatives) const {
    const int count = std::clamp(n, 0, CurveEvalRecord::kMaxOrder);
    derivatives.setLogicalLength(count);
    // The array may fail to grow; the point is then still returned, with no derivatives.
    if (derivatives.length() != count) {
        derivatives.setLogicalLength(0);
        return evalPointAt(t, nullptr);
    }
    return evalDerivs(t, count, derivatives.asArrayPtr(), nullptr);
}

void KvGeImpNurbCurve3d::fillEvalRecord(int order, CurveEvalRecord& record, bool) const {
    const int n = std::clamp(order, 0, CurveEvalRecord::kMaxOrder);
    // Order 0 stores a point and higher orders a derivative; a call fills in just the one order
    // asked for.
    const auto put = [&](const KvGeVector3d& value) {
        if (n == 0)
            record.setPoint(KvGePoint3d(value.x, value.y, value.z));
        else
            record.setDerivative(n, value);
    };
    double t = record.parameter();
    if (!std::isfinite(t)) {
        put(kNaNVector);
        return;
    }
    t = wrapParam(t);
    const bool rational = isRational();
    // The record may hold data of another kind or from a curve of another shape; both are dropped
    // and replaced.
    auto* evaluator = dynamic_cast<KvGeEvalDataNurbCrv*>(record.evaluatorData());
    if (record.evaluatorData() && (!evaluator || evaluator->order() != this->order() ||
                                   evaluator->dimension() != (rational ? 4 : 3) ||
                                   evaluator->isPeriodic() != isPeriodicForm())) {
        record.dropEvaluatorData();
        evaluator = nullptr;
    }
    if (!evaluator && hasDefinition()) {
        evaluator = createEvaluator();
        if (evaluator) record.setEvaluatorData(evaluator);
    }
    KvGeVector3d value;
    const double b = spanParam(t);
    if (evaluator && (evaluator->holds(b) || loadSpanAt(b, *evaluator))) {
        if (!evaluator->isPowerFormValid()) evaluator->toPowerForm(b, mKnots.tolerance());
        value = evaluator->recordDerivative(n, t);
    } else {
        // No cache to be had: the values are still right, only not kept.
        KvGeVector3d derivatives[3];
        const KvGePoint3d point = evalDerivs(t, n, derivatives, nullptr);
        value = n == 0 ? point - KvGePoint3d() : derivatives[n - 1];
    }
    if (const KvGeMatrix3d* xform = record.transform()) {
        // Order 0 is transformed as a point, because a translation moves points but must not alter
        // derivatives.
        if (n == 0) {
            KvGePoint3d point(value.x, value.y, value.z);
            point.transformBy(*xform);
            value = point - KvGePoint3d();
        } else {
            value.transformBy(*xform);
        }
    }
    put(value);
}
