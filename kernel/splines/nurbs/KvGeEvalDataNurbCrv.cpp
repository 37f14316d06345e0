/*
 * Evaluates one knot span of a NURBS curve. loadSpan copies the span's control values and local
 * knots into a single block; points then come either from the de Boor recurrence or from a
 * polynomial about a centre, which toPowerForm builds by divided differences. The two share the
 * triangular table, so deBoor marks the power form invalid, while deBoorPointAt works on a local
 * copy and disturbs neither. Rational curves are carried as four homogeneous coordinates and
 * divided by the weight last. The power functions do not test mPowerValid, except
 * taylorCoefficients, so toPowerForm has to follow loadSpan before they are called.
 */
#include "kernel/splines/nurbs/KvGeEvalDataNurbCrv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeHookTable.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGePoint3dArray.h"

namespace {

// Order is degree plus 1, so 26 here. The constructor allocates nothing for a larger order, and
// the fixed work arrays below take their size from this value.
constexpr int kMaxOrder = kvGeNurbsMaxDegree + 1;

// After step i, b equals C(n - k + i, i), a whole number, so the division leaves no fraction. For
// n = 4, k = 2 it runs 1, 3, 6.
double binomial(int n, int k) noexcept {
    double b = 1.0;
    for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
    return b;
}

// The quotient rule: the curve's point and derivatives 0..n from those of
// its homogeneous coordinates (x, y, z and the weight in a[j][3]).
void quotientRule(const double* const a[], int n, KvGeVector3d out[]) noexcept {
    // The weight at the parameter must not be zero. n may be at most 3, because the factors below
    // cover three derivatives only.
    const double w = a[0][3];
    for (int j = 0; j <= n; ++j) {
        KvGeVector3d c(a[j][0], a[j][1], a[j][2]);
        // The factors are the binomials of Leibniz's rule for a = w C. For j = 3 the three lines
        // subtract 3 w' C'', 3 w'' C' and w''' C. Lower orders must be finished first, since
        // out[j] is built from them.
        if (j >= 1) c -= a[1][3] * out[j - 1] * static_cast<double>(j);
        if (j >= 2) c -= a[2][3] * out[j - 2] * static_cast<double>(j == 2 ? 1 : 3);
        if (j >= 3) c -= a[3][3] * out[0];
        out[j] = c / w;
    }
}

}  // namespace

KvGeEvalDataNurbCrv::KvGeEvalDataNurbCrv(int dimension, int order, bool isPeriodic,
                                         bool isRational) noexcept
    : mDimension(dimension), mOrder(order), mPeriodic(isPeriodic), mRational(isRational) {
    // A refused dimension or order returns with mBlock still null, so isValid reports false and
    // the evaluators fall back to zeros or a default point.
    if ((dimension != 3 && dimension != 4) || order < 1 || order > kMaxOrder) return;
    const int d = dimension;
    // This sum must match the pointer steps below term by term. For dimension 3 and order 4 it is
    // 48 for the table, 30 for the coefficient vectors (4 + 3 + 2 + 1 of them, three wide), 12
    // derivative values, 8 knots and 16 control values: 114 doubles.
    std::size_t count = static_cast<std::size_t>(d) * order * order;
    for (int j = 0; j < 4 && j < order; ++j) count += static_cast<std::size_t>(order - j) * d;
    count += 4 * static_cast<std::size_t>(d) + 2 * static_cast<std::size_t>(order) +
             4 * static_cast<std::size_t>(order);
    auto* block = static_cast<double*>(allocateArrayNear(count * sizeof(double), 0, count, this));
    if (!block) return;
    std::memset(block, 0, count * sizeof(double));
    mBlock = block;
    double* next = block;
    mTable = next;
    next += static_cast<std::size_t>(d) * order * order;
    // Derivative j of a polynomial of degree p has order - j coefficients. Orders that would
    // vanish get no storage and keep a null pointer.
    for (int j = 0; j < 4 && j < order; ++j) {
        mCoefficients[j] = next;
        next += static_cast<std::size_t>(order - j) * d;
    }
    for (int j = 0; j < 4; ++j) {
        mDerivativeValues[j] = next;
        next += d;
    }
    mKnots = next;
    next += 2 * static_cast<std::size_t>(order);
    mControls = next;
}

// The other array pointers all lead into mBlock, so this one release covers them.
KvGeEvalDataNurbCrv::~KvGeEvalDataNurbCrv() { freeArray(mBlock); }

// ------------------------------------------------------------------ span

void KvGeEvalDataNurbCrv::loadSpan(const KvGeKnotVector& knots, const KvGePoint3dArray& points,
                                   const KvGeDoubleArray& weights, int firstIndex,
                                   int lastKnotIndex) noexcept {
    // Whatever was derived from the previous span is dropped before the early returns, so a load
    // that stops there still cannot leave an old power form marked valid.
    mPowerValid = false;
    mCachedParameter = kNoParameter;
    mCachedCount = -1;
    if (!mBlock) return;
    const int p = mOrder - 1;
    const int n = points.length();
    const int nk = knots.length();
    if (n == 0 || nk == 0) return;
    const bool weighted = mDimension == 4 && weights.length() == n;
    // At least 1, so that the remainder taken for a periodic curve never divides by zero.
    const int distinct = std::max(lastKnotIndex, 1);
    for (int c = 0; c <= p; ++c) {
        int j = firstIndex + c;
        // The remainder of a negative number is negative in C++, hence the second step: with
        // distinct = 5 and j = -2 it gives -2, then 3.
        if (mPeriodic) j = ((j % distinct) + distinct) % distinct;
        j = std::clamp(j, 0, n - 1);
        // Four wide whatever the dimension: the recurrence then runs on
        // pairs of coordinates at once. The table's row 0 is filled from
        // here only when a scheme on the table needs it.
        const KvGePoint3d& q = points[j];
        double* control = mControls + 4 * c;
        control[0] = q.x;
        control[1] = q.y;
        control[2] = q.z;
        // Coordinates are copied as they come, with no multiplication by the weight, although the
        // evaluators divide by it. With weights, the points are therefore taken to be homogeneous
        // already.
        control[3] = mDimension == 4 && weighted ? weights[j] : 1.0;
    }
    // Row 0 still shows the previous span's values; clearing the flag makes fillRow0 copy the new
    // ones when the table is next used.
    mRowLoaded = false;
    const int last = std::clamp(lastKnotIndex, 0, nk - 1);
    // The span itself lies between local knots p and p + 1. The recurrences reach up to index 2p,
    // and the array has room for 2p + 2.
    for (int c = 0; c <= 2 * p; ++c) {
        const int j = firstIndex + c;
        mKnots[c] =
            mPeriodic && last > 0 ? periodicKnot(knots, last, j) : knots[std::clamp(j, 0, nk - 1)];
    }
}

// Requires last > 0, which loadSpan checks; otherwise the loops would not end. With knots 0, 1, 2,
// 3 and last = 3 the period is 3, so j = -1 reads knot 2 and gives 2 - 3 = -1, and j = 5 gives 2 +
// 3 = 5.
double KvGeEvalDataNurbCrv::periodicKnot(const KvGeKnotVector& knots, int last, int j) noexcept {
    const double period = knots[last] - knots[0];
    double shift = 0.0;
    while (j < 0) {
        j += last;
        shift -= period;
    }
    while (j > last) {
        j -= last;
        shift += period;
    }
    return knots[j] + shift;
}

void KvGeEvalDataNurbCrv::fillRow0() noexcept {
    if (mRowLoaded || !mBlock) return;
    for (int c = 0; c < mOrder; ++c)
        for (int k = 0; k < mDimension; ++k) tableAt(k, 0, c) = mControls[4 * c + k];
    mRowLoaded = true;
}

// --------------------------------------------------------------- de Boor

void KvGeEvalDataNurbCrv::deBoor(int fromRow, double t) noexcept {
    // Rows above 0 are about to lose the divided differences that toPowerForm left there. For the
    // same reason fromRow may exceed 0 only if the rows up to it were made by this recurrence at
    // the same t.
    mPowerValid = false;
    if (!mBlock) return;
    fillRow0();
    const int p = mOrder - 1;
    for (int r = std::max(fromRow, 0) + 1; r <= p; ++r) {
        // Row r has entries from column r on, so a cubic fills three, then two, then one, and the
        // point ends at row p, column p.
        for (int c = r; c <= p; ++c) {
            const double den = mKnots[c + p + 1 - r] - mKnots[c];
            // Coincident knots give alpha 0, so the entry takes its left neighbour's value instead
            // of dividing by zero.
            const double alpha = den != 0.0 ? (t - mKnots[c]) / den : 0.0;
            for (int k = 0; k < mDimension; ++k)
                tableAt(k, r, c) =
                    (1.0 - alpha) * tableAt(k, r - 1, c - 1) + alpha * tableAt(k, r - 1, c);
        }
    }
}

// Only reads the last table entry, so deBoor must have run for the wanted parameter first.
void KvGeEvalDataNurbCrv::deBoorPoint(KvGePoint3d& point, double* weightOut) const noexcept {
    if (!mBlock) {
        point = KvGePoint3d();
        if (weightOut) *weightOut = 1.0;
        return;
    }
    const int p = mOrder - 1;
    point.set(tableAt(0, p, p), tableAt(1, p, p), tableAt(2, p, p));
    double w = 1.0;
    if (mDimension == 4) {
        w = tableAt(3, p, p);
        point.set(point.x / w, point.y / w, point.z / w);
    }
    if (weightOut) *weightOut = w;
}

// Works on mControls rather than the table, so row 0 need not be filled. The fourth coordinate is
// interpolated even when not rational, which keeps the inner loop at a fixed four; its result is
// then ignored.
template <bool Rational>
void KvGeEvalDataNurbCrv::deBoorPointIn(double t, KvGePoint3d& point,
                                        double* weightOut) const noexcept {
    const int p = mOrder - 1;
    double d[kMaxOrder][4];
    for (int c = 0; c <= p; ++c)
        for (int k = 0; k < 4; ++k) d[c][k] = mControls[c * 4 + k];
    // Right to left, so that each level overwrites only what it has used.
    for (int r = 1; r <= p; ++r) {
        for (int c = p; c >= r; --c) {
            const double den = mKnots[c + p + 1 - r] - mKnots[c];
            const double alpha = den != 0.0 ? (t - mKnots[c]) / den : 0.0;
            for (int k = 0; k < 4; ++k) d[c][k] = (1.0 - alpha) * d[c - 1][k] + alpha * d[c][k];
        }
    }
    if constexpr (Rational) {
        const double w = d[p][3];
        if (weightOut) *weightOut = w;
        point.set(d[p][0] / w, d[p][1] / w, d[p][2] / w);
    } else {
        if (weightOut) *weightOut = 1.0;
        point.set(d[p][0], d[p][1], d[p][2]);
    }
}

// The choice goes by mDimension, not mRational. A curve of dimension 4 loaded without weights has
// weights of 1, so the division changes nothing.
void KvGeEvalDataNurbCrv::deBoorPointAt(double t, KvGePoint3d& point,
                                        double* weightOut) const noexcept {
    if (!mBlock) {
        point = KvGePoint3d();
        if (weightOut) *weightOut = 1.0;
    } else if (mDimension == 4) {
        deBoorPointIn<true>(t, point, weightOut);
    } else {
        deBoorPointIn<false>(t, point, weightOut);
    }
}

// ----------------------------------------------------------- Taylor form

void KvGeEvalDataNurbCrv::toPowerForm(double a, double zeroTolerance) noexcept {
    if (!mBlock) return;
    fillRow0();
    const int p = mOrder - 1;
    const int d = mDimension;
    // Divided differences: row r holds the r-th derivative's control values,
    // short of the factor p!/(p - r)!.
    for (int r = 1; r <= p; ++r) {
        for (int c = r; c <= p; ++c) {
            const double den = mKnots[c + p + 1 - r] - mKnots[c];
            // Written as a negated comparison so that a NaN difference also counts as zero.
            // zeroTolerance must be above 0, since an exact zero would pass a tolerance of 0 and
            // be divided by.
            const bool zero = !(std::fabs(den) >= zeroTolerance);
            for (int k = 0; k < d; ++k)
                tableAt(k, r, c) =
                    zero ? 0.0 : (tableAt(k, r - 1, c) - tableAt(k, r - 1, c - 1)) / den;
        }
    }
    // Row r evaluated at a by de Boor of degree p - r is C^(r)(a)(p - r)!/p!,
    // so c_r = C(p, r) times that value.
    double work[kMaxOrder];
    double* c0 = mCoefficients[0];
    // Take p = 2, local knots 0, 0, 0, 1, 1 and control values 0, 0, 1, which is t². At a = 0.5,
    // row 0 gives 0.25, row 1 holds 0 and 1 and gives 2 · 0.5 = 1, and row 2 gives 1. So the span
    // is 0.25 + s + s² with s = t - 0.5.
    for (int r = 0; r <= p; ++r) {
        const int q = p - r;
        const double scale = binomial(p, r);
        for (int k = 0; k < d; ++k) {
            for (int c = r; c <= p; ++c) work[c] = tableAt(k, r, c);
            for (int s = 1; s <= q; ++s) {
                for (int c = p; c >= r + s; --c) {
                    const double den = mKnots[c + q + 1 - s] - mKnots[c];
                    const double alpha = den != 0.0 ? (a - mKnots[c]) / den : 0.0;
                    work[c] = (1.0 - alpha) * work[c - 1] + alpha * work[c];
                }
            }
            c0[r * d + k] = scale * work[p];
        }
    }
    // Each vector is the derivative of the one before. For a cubic, c0..c3 leads to c1, 2 c2, 3
    // c3, then 2 c2, 6 c3, then 6 c3.
    for (int j = 1; j < 4 && j < mOrder; ++j) {
        const double* below = mCoefficients[j - 1];
        double* own = mCoefficients[j];
        for (int i = 0; i + j <= p; ++i)
            for (int k = 0; k < d; ++k) own[i * d + k] = (i + 1) * below[(i + 1) * d + k];
    }
    mCentre = a;
    mPowerValid = true;
    // The homogeneous values kept by recordDerivative came from the former polynomial, so they
    // must not answer for the new one.
    mCachedCount = -1;
    mCachedParameter = kNoParameter;
}

void KvGeEvalDataNurbCrv::horner(int j, double t, double* values) const noexcept {
    const int d = mDimension;
    // Orders above 3 have no kept vector and give zeros here even where the derivative is not
    // zero; powerDerivative handles those itself.
    if (j >= mOrder || j > 3 || !mBlock) {
        for (int k = 0; k < d; ++k) values[k] = 0.0;
        return;
    }
    const double s = t - mCentre;
    const double* c = mCoefficients[j];
    const int last = mOrder - 1 - j;
    for (int k = 0; k < d; ++k) values[k] = c[last * d + k];
    for (int i = last - 1; i >= 0; --i)
        for (int k = 0; k < d; ++k) values[k] = values[k] * s + c[i * d + k];
}

// The same Horner scheme as horner for order 0, with the dimension fixed at compile time.
template <int D>
void KvGeEvalDataNurbCrv::powerPointIn(double t, KvGePoint3d& point,
                                       double* weightOut) const noexcept {
    const double s = t - mCentre;
    const double* c = mCoefficients[0];
    const int p = mOrder - 1;
    double v[D];
    for (int k = 0; k < D; ++k) v[k] = c[p * D + k];
    for (int i = p - 1; i >= 0; --i)
        for (int k = 0; k < D; ++k) v[k] = v[k] * s + c[i * D + k];
    double w = 1.0;
    if constexpr (D == 4) w = v[3];
    if (weightOut) *weightOut = w;
    if constexpr (D == 4)
        point.set(v[0] / w, v[1] / w, v[2] / w);
    else
        point.set(v[0], v[1], v[2]);
}

void KvGeEvalDataNurbCrv::powerPoint(double t, KvGePoint3d& point,
                                     double* weightOut) const noexcept {
    if (!mBlock) {
        point = KvGePoint3d();
        if (weightOut) *weightOut = 1.0;
    } else if (mDimension == 4) {
        powerPointIn<4>(t, point, weightOut);
    } else {
        powerPointIn<3>(t, point, weightOut);
    }
}

// The result stays homogeneous: in dimension 4 the last value is the weight's derivative, and no
// quotient rule is applied. A negative n is read as 0.
void KvGeEvalDataNurbCrv::powerDerivative(double t, int n, double* values) const noexcept {
    const int d = mDimension;
    if (n <= 3 || n >= mOrder || !mBlock) {
        horner(n < 0 ? 0 : n, t, values);
        return;
    }
    // Beyond the kept vectors: sum j!/(j - n)! c_j s^(j - n) by Horner.
    const double s = t - mCentre;
    const double* c = mCoefficients[0];
    const int p = mOrder - 1;
    for (int k = 0; k < d; ++k) values[k] = 0.0;
    for (int j = p; j >= n; --j) {
        // The falling product is j!/(j - n)!; for j = 5 and n = 4 it is 5 · 4 · 3 · 2 = 120.
        double falling = 1.0;
        for (int i = 0; i < n; ++i) falling *= j - i;
        for (int k = 0; k < d; ++k) values[k] = values[k] * s + falling * c[j * d + k];
    }
}

template <int D>
void KvGeEvalDataNurbCrv::hornerWithDerivatives(double t, int count,
                                                double (*values)[4]) const noexcept {
    // One pass over c_0..c_p: accumulator j ends as the j-th derivative / j!.
    const double s = t - mCentre;
    const double* c = mCoefficients[0];
    const int p = mOrder - 1;
    double v[4][D] = {};
    for (int i = p; i >= 0; --i) {
        // Runs from the highest order down because accumulator j needs accumulator j - 1 as it
        // stood before this coefficient. For c0 + c1 s + c2 s² the results are the value, c1 + 2
        // c2 s, and c2, which the factorial 2 turns into the second derivative.
        for (int j = count; j >= 1; --j)
            for (int k = 0; k < D; ++k) v[j][k] = v[j][k] * s + v[j - 1][k];
        for (int k = 0; k < D; ++k) v[0][k] = v[0][k] * s + c[i * D + k];
    }
    static constexpr double kFactorial[4] = {1.0, 1.0, 2.0, 6.0};
    for (int j = 0; j <= count; ++j)
        for (int k = 0; k < D; ++k) values[j][k] = kFactorial[j] * v[j][k];
}

void KvGeEvalDataNurbCrv::evalPowerDerivs(double t, int count, KvGePoint3d& point,
                                          KvGeVector3d* derivatives,
                                          double* weightOut) const noexcept {
    // The local arrays and the factorial table end at order 3, so a larger count is cut and
    // derivatives beyond the third are not written.
    count = std::clamp(count, 0, 3);
    double values[4][4];
    if (!mBlock) {
        point = KvGePoint3d();
        for (int j = 1; j <= count; ++j) derivatives[j - 1] = KvGeVector3d();
        if (weightOut) *weightOut = 1.0;
        return;
    }
    if (mDimension == 4)
        hornerWithDerivatives<4>(t, count, values);
    else
        hornerWithDerivatives<3>(t, count, values);
    if (mDimension == 4) {
        const double* rows[4] = {values[0], values[1], values[2], values[3]};
        KvGeVector3d out[4];
        quotientRule(rows, count, out);
        point.set(out[0].x, out[0].y, out[0].z);
        for (int j = 1; j <= count; ++j) derivatives[j - 1] = out[j];
        if (weightOut) *weightOut = values[0][3];
        return;
    }
    point.set(values[0][0], values[0][1], values[0][2]);
    for (int j = 1; j <= count; ++j)
        derivatives[j - 1].set(values[j][0], values[j][1], values[j][2]);
    if (weightOut) *weightOut = 1.0;
}

KvGeVector3d KvGeEvalDataNurbCrv::recordDerivative(int n, double t) noexcept {
    n = std::clamp(n, 0, 3);
    if (!mBlock) return KvGeVector3d();
    if (mDimension != 4) {
        double v[4];
        horner(n, t, v);
        return KvGeVector3d(v[0], v[1], v[2]);
    }
    // The homogeneous values of every order up to n are needed; keep them
    // for the next order asked at the same parameter.
    if (t != mCachedParameter) {
        mCachedParameter = t;
        mCachedCount = -1;
    }
    // Only orders not yet held are computed. Asking for derivative 2 and then 3 at the same t runs
    // horner for orders 0 to 2 first and for order 3 alone afterwards.
    for (int j = mCachedCount + 1; j <= n; ++j) horner(j, t, mDerivativeValues[j]);
    mCachedCount = std::max(mCachedCount, n);
    const double* rows[4] = {mDerivativeValues[0], mDerivativeValues[1], mDerivativeValues[2],
                             mDerivativeValues[3]};
    KvGeVector3d out[4];
    quotientRule(rows, n, out);
    return out[n];
}

// The bound is the largest over single coordinates, not the length of the vector, and for a
// rational span it concerns the homogeneous coordinates, weight included. It needs a valid power
// form.
double KvGeEvalDataNurbCrv::secondDerivBound(double h) const noexcept {
    if (!mBlock || mOrder < 3) return 0.0;
    const int d = mDimension;
    const double* c = mCoefficients[0];
    double bound = 0.0;
    for (int k = 0; k < d; ++k) {
        const double c2 = c[2 * d + k];
        const double c3 = mOrder > 3 ? c[3 * d + k] : 0.0;
        const double c4 = mOrder > 4 ? c[4 * d + k] : 0.0;
        double b = 0.0;
        if (mOrder == 3) {
            b = 2.0 * std::fabs(c2);
        } else if (mOrder == 4) {
            // The second derivative of a cubic is linear in s, so its largest magnitude lies at
            // one end of the interval.
            b = std::max(std::fabs(2.0 * c2), std::fabs(6.0 * c3 * h + 2.0 * c2));
        } else if (mOrder == 5) {
            const double a2 = 12.0 * c4;
            const double a1 = 6.0 * c3;
            b = std::max(std::fabs(a2 * h * h + a1 * h + 2.0 * c2), std::fabs(2.0 * c2));
            // The slopes at 0 and h differ in sign, so the parabola's vertex lies between them and
            // can exceed both ends. With c2 = 0, c3 = -2, c4 = 1 and h = 1 both ends give 0, but
            // the vertex at s = 0.5 gives -3, so the bound is 3.
            if (std::fabs(a2) > 1e-14 && (2.0 * a2 * h + a1) * a1 < 0.0)
                b = std::max(b, std::fabs(2.0 * c2 - a1 * a1 / (4.0 * a2)));
        } else {
            // Higher orders: the triangle inequality over the terms of
            // sum m(m - 1) c_m s^(m - 2) on [0, h].
            double power = 1.0;
            for (int m = 2; m < mOrder; ++m) {
                b += m * (m - 1) * std::fabs(c[m * d + k]) * power;
                power *= std::fabs(h);
            }
        }
        bound = std::max(bound, b);
    }
    return bound;
}

void KvGeEvalDataNurbCrv::taylorCoefficients(double t, double* out) noexcept {
    if (!mBlock) return;
    // This may move the centre to t, so later callers find the power form about t and not about
    // the former centre.
    if (!(mPowerValid && mCentre == t)) toPowerForm(t, 1e-8);
    const int p = mOrder - 1;
    const int d = mDimension;
    const int size = differenceTableSize(p);
    const double* c = mCoefficients[0];
    for (int k = 0; k < d; ++k) {
        int index = 0;
        for (int j = 1; j <= p; ++j) {
            // A j-th difference cancels powers below j, so m starts at j. For p = 3 a block holds
            // m = 1, 2, 3, then 2, 3, then 3: six values.
            for (int m = j; m <= p; ++m) {
                double sum = 0.0;
                double sign = 1.0;
                for (int i = 0; i <= j; ++i) {
                    // Sums the j-th difference of s^m at step 1. For j = 2, m = 3 it is 8 - 2 + 0
                    // = 6, matching (2h)³ - 2h³ = 6h³.
                    sum += sign * binomial(j, i) * std::pow(static_cast<double>(j - i), m);
                    sign = -sign;
                }
                out[k * size + index++] = c[m * d + k] * sum;
            }
        }
    }
}

// ------------------------------------------------------- basis functions

void KvGeEvalDataNurbCrv::basisValues(double t, double* values) const noexcept {
    // Uses only the local knots, so neither the table nor a power form is needed, but a span must
    // be loaded.
    const int p = mOrder - 1;
    if (!mBlock) {
        for (int i = 0; i <= p; ++i) values[i] = 0.0;
        return;
    }
    double left[kMaxOrder];
    double right[kMaxOrder];
    values[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - mKnots[p + 1 - j];
        right[j] = mKnots[p + j] - t;
        // saved carries the part of the previous function that belongs to the next one, so the
        // values are updated in place. For degree 1 with t a quarter into the span, they become
        // 0.75 and 0.25.
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[r + 1] + left[j - r];
            const double temp = den != 0.0 ? values[r] / den : 0.0;
            values[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        values[j] = saved;
    }
}

double KvGeEvalDataNurbCrv::basisValue(int i, double t) const noexcept {
    if (i < 0 || i >= mOrder) return 0.0;
    double values[kMaxOrder];
    // The whole set is computed to return one value, so basisValues is cheaper when several are
    // wanted at the same t.
    basisValues(t, values);
    return values[i];
}
