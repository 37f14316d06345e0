#include "kernel/foundation/NmPolynomial.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/foundation/NmFunc.h"

// One node of a Sturm chain; it owns its member.
struct NmSturmNode : public KvGeHeapObject<NmSturmNode> {
    NmPolynomial* member = nullptr;
    NmSturmNode* next = nullptr;
};

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

// Coefficients and remainders at or below this are taken as zero by the root finders.
constexpr double kRootTolerance = 1e-12;

// Decimal digits of a double: a count whose evaluation lost this many is noise.
constexpr int kDigitsLost = 15;

// Reported by floorLog10 for values beyond every finite exponent, so that a
// sum involving them counts as having lost all its digits.
constexpr int kNonFiniteLog = 400;

// Retries of one split point when its count loses precision.
constexpr int kIsolationRetries = 64;

// Enough halvings to close any bracket of doubles, with room for Newton steps.
constexpr int kBracketIterations = 4 * 64;

// Scales the coefficients by the power of two that brings the largest into
// [1, 2): exactly, and with neither a root nor a sign changed, so that the
// tolerances below judge every polynomial alike, whatever its scale.
void scaleToUnit(NmPolynomial& p) noexcept {
    const double largest = p.maxAbsCoefficient();
    if (!(largest > 0.0) || !std::isfinite(largest)) return;
    const int exponent = std::ilogb(largest);
    for (int i = 0; i <= p.degree(); ++i) p.coefficient(i) = std::scalbn(p.coefficient(i), -exponent);
}

// The degree without the leading coefficients that would only put roots
// beyond 1 / kRootTolerance: cn is negligible against c(n-k) when below
// kRootTolerance^k of it. At unit size that is the trim at kRootTolerance
// wherever the other coefficients are of unit size too, and, unlike it, it
// holds at any scale.
int degreeWithoutFarRoots(const NmPolynomial& p) noexcept {
    int n = p.degree();
    while (n > 0) {
        const double lead = std::fabs(p.coefficient(n));
        bool negligible = !(lead > 0.0);
        double share = 1.0;
        for (int k = 1; k <= n && !negligible && share > 0.0; ++k) {
            share *= kRootTolerance;
            negligible = lead <= share * std::fabs(p.coefficient(n - k));
        }
        if (!negligible) break;
        --n;
    }
    return n;
}

// Largest of abs(ci) for i < n over abs(cn), for the first n + 1 coefficients.
double rootBoundOf(const NmVector& c, int n) {
    if (n < 0) return 0.0;
    double numerator = 0.0;
    for (int i = 0; i < n; ++i) numerator = std::max(numerator, std::fabs(c[i]));
    return numerator / std::fabs(c[n]);
}

}  // namespace

// --- Construction ---------------------------------------------------------

NmPolynomial::NmPolynomial() noexcept : mCoef(1, 1.0) {}

NmPolynomial::NmPolynomial(int degree) noexcept { allocate(degree); }

NmPolynomial::NmPolynomial(double c) noexcept : mCoef(1, c) {}

NmPolynomial::NmPolynomial(const NmVector& v) noexcept : mDegree(v.size() - 1), mCoef(v) {
    if (mCoef.size() != v.size()) mDegree = -1;
}

NmPolynomial::NmPolynomial(const NmPolynomial& other) noexcept
    : mDegree(other.mDegree), mCoef(other.mCoef) {
    if (mCoef.size() != other.mCoef.size()) mDegree = -1;
}

NmPolynomial& NmPolynomial::operator=(const NmPolynomial& other) noexcept {
    releaseChain();
    if (this == &other) return *this;
    mCoef = other.mCoef;
    mDegree = mCoef.size() == other.mCoef.size() ? other.mDegree : -1;
    return *this;
}

NmPolynomial& NmPolynomial::operator=(double c) noexcept {
    releaseChain();
    mCoef.resize(1);  // one element always fits inside the vector
    mCoef[0] = c;
    mDegree = 0;
    return *this;
}

NmPolynomial::~NmPolynomial() { releaseChain(); }

bool NmPolynomial::allocate(int n) noexcept {
    mDegree = n;
    if (n < 0) {
        mCoef.setSize(0);
        return true;
    }
    mCoef.setSize(n + 1);
    if (mCoef.size() != n + 1) {
        mDegree = -1;
        return false;
    }
    mCoef.fill(0.0);
    return true;
}

void NmPolynomial::setDegree(int n) noexcept {
    releaseChain();
    mCoef.resize(n + 1);
    mDegree = (n < 0 || mCoef.size() == n + 1) ? n : -1;
}

void NmPolynomial::releaseChain() noexcept {
    NmSturmNode* node = mChain;
    mChain = nullptr;
    while (node) {
        NmSturmNode* next = node->next;
        delete node->member;
        delete node;
        node = next;
    }
}

int NmPolynomial::effectiveDegree() const noexcept {
    int n = mDegree;
    while (n > 0 && mCoef[n] == 0.0) --n;
    return n;
}

// --- Arithmetic -----------------------------------------------------------

NmPolynomial operator+(const NmPolynomial& a, const NmPolynomial& b) noexcept {
    const int n = std::max(a.mDegree, b.mDegree);
    NmPolynomial r(n);
    if (r.mDegree != n) return r;
    for (int i = 0; i <= n; ++i) {
        if (i <= a.mDegree && i <= b.mDegree)
            r.mCoef[i] = a.mCoef[i] + b.mCoef[i];
        else
            r.mCoef[i] = i <= a.mDegree ? a.mCoef[i] : b.mCoef[i];
    }
    return r;
}

NmPolynomial operator-(const NmPolynomial& a, const NmPolynomial& b) noexcept {
    const int n = std::max(a.mDegree, b.mDegree);
    NmPolynomial r(n);
    if (r.mDegree != n) return r;
    for (int i = 0; i <= n; ++i) {
        if (i <= a.mDegree && i <= b.mDegree)
            r.mCoef[i] = a.mCoef[i] - b.mCoef[i];
        else
            r.mCoef[i] = i <= a.mDegree ? a.mCoef[i] : -b.mCoef[i];
    }
    return r;
}

NmPolynomial operator*(const NmPolynomial& a, const NmPolynomial& b) noexcept {
    // A factor without coefficients is the zero function.
    if (a.mDegree < 0 || b.mDegree < 0) return NmPolynomial(-1);
    NmPolynomial r(a.mDegree + b.mDegree);
    if (r.mDegree < 0) return r;
    for (int i = 0; i <= a.mDegree; ++i)
        for (int j = 0; j <= b.mDegree; ++j) r.mCoef[i + j] += a.mCoef[i] * b.mCoef[j];
    return r;
}

NmPolynomial operator/(const NmPolynomial& a, const NmPolynomial& b) noexcept {
    NmPolynomial quotient;
    NmPolynomial remainder;
    a.divide(b, quotient, remainder);
    return quotient;
}

NmPolynomial NmPolynomial::operator-() const noexcept {
    NmVector v(mCoef);
    v.negate();
    return NmPolynomial(v);
}

NmPolynomial operator*(double s, const NmPolynomial& a) noexcept {
    NmVector v(a.mCoef);
    v *= s;
    return NmPolynomial(v);
}

NmPolynomial operator/(const NmPolynomial& a, double s) noexcept {
    NmVector v(a.mCoef);
    v /= s;
    return NmPolynomial(v);
}

NmPolynomial& NmPolynomial::operator+=(const NmPolynomial& b) noexcept {
    releaseChain();
    *this = *this + b;
    return *this;
}

NmPolynomial& NmPolynomial::operator-=(const NmPolynomial& b) noexcept {
    releaseChain();
    *this = *this - b;
    return *this;
}

NmPolynomial& NmPolynomial::operator*=(const NmPolynomial& b) noexcept {
    releaseChain();
    *this = *this * b;
    return *this;
}

NmPolynomial& NmPolynomial::operator/=(const NmPolynomial& b) noexcept {
    releaseChain();
    *this = *this / b;
    return *this;
}

NmPolynomial& NmPolynomial::operator*=(double s) noexcept {
    if (s == 0.0 || !std::isfinite(s)) releaseChain();
    for (int i = 0; i <= mDegree; ++i) mCoef[i] *= s;
    return *this;
}

NmPolynomial& NmPolynomial::operator/=(double s) noexcept {
    if (s == 0.0 || !std::isfinite(s)) releaseChain();
    for (int i = 0; i <= mDegree; ++i) mCoef[i] /= s;
    return *this;
}

NmPolynomial& NmPolynomial::negate() noexcept {
    for (int i = 0; i <= mDegree; ++i) mCoef[i] = -mCoef[i];
    return *this;
}

// --- Evaluation -----------------------------------------------------------

double NmPolynomial::evaluate(double x) const noexcept {
    if (mDegree < 0) return 0.0;
    double value = mCoef[mDegree];
    for (int i = mDegree - 1; i >= 0; --i) value = value * x + mCoef[i];
    return value;
}

void NmPolynomial::evaluateWithDerivative(double x, double& value, double& slope) const noexcept {
    value = 0.0;
    slope = 0.0;
    if (mDegree < 0) return;
    value = mCoef[mDegree];
    for (int i = mDegree - 1; i >= 0; --i) {
        slope = x * slope + value;
        value = x * value + mCoef[i];
    }
}

std::array<double, 3> NmPolynomial::evaluateDerivatives(double x) const noexcept {
    if (mDegree < 0) return {0.0, 0.0, 0.0};
    double value = mCoef[mDegree];
    double slope = 0.0;
    double half = 0.0;
    for (int i = mDegree - 1; i >= 0; --i) {
        half = x * half + slope;
        slope = x * slope + value;
        value = x * value + mCoef[i];
    }
    return {value, slope, 2.0 * half};
}

double NmPolynomial::evaluateSplit(double x) const noexcept {
    double positive = 0.0;
    double negative = 0.0;
    double power = 1.0;
    for (int i = 0; i <= mDegree; ++i) {
        const double term = mCoef[i] * power;
        if (term > 0.0)
            positive += term;
        else
            negative += term;
        power = power * x;
    }
    return positive - std::fabs(negative);
}

double NmPolynomial::splitMagnitude(double x) const noexcept {
    double sum = 0.0;
    double power = 1.0;
    for (int i = 0; i <= mDegree; ++i) {
        sum += std::fabs(mCoef[i] * power);
        power = power * x;
    }
    return sum;
}

double NmPolynomial::evaluateDerivativeHorner(double x) const noexcept {
    // Horner's rule on the coefficients (i + 1) c(i+1) of P', without building it.
    if (mDegree <= 0) return 0.0;
    double value = static_cast<double>(mDegree) * mCoef[mDegree];
    for (int i = mDegree - 1; i >= 1; --i) value = value * x + static_cast<double>(i) * mCoef[i];
    return value;
}

// --- Transformation -------------------------------------------------------

NmPolynomial NmPolynomial::derivative() const noexcept {
    if (mDegree <= 0) return NmPolynomial(0.0);
    NmPolynomial d(mDegree - 1);
    if (d.mDegree < 0) return d;
    for (int i = 0; i < mDegree; ++i) d.mCoef[i] = static_cast<double>(i + 1) * mCoef[i + 1];
    return d;
}

NmPolynomial& NmPolynomial::divide(const NmPolynomial& divisor, NmPolynomial& quotient,
                                   NmPolynomial& remainder) const noexcept {
    const int n = mDegree;
    const int m = divisor.mDegree;
    if (m < 0 || n < m) {
        // Nothing to divide by, or nothing to divide: all of P is remainder.
        NmPolynomial q(m < 0 ? -1 : n - m);
        NmPolynomial r(*this);
        quotient = q;
        remainder = r;
        return quotient;
    }
    NmPolynomial work(*this);
    NmPolynomial q(n - m);
    bool ok = work.mDegree == n && q.mDegree == n - m;
    if (ok) {
        const double lead = divisor.mCoef[m];
        for (int k = n - m; k >= 0; --k) {
            const double qk = work.mCoef[k + m] / lead;
            q.mCoef[k] = qk;
            for (int j = k + m - 1; j >= k; --j)
                work.mCoef[j] = work.mCoef[j] - qk * divisor.mCoef[j - k];
        }
        work.mCoef.resize(m);
        work.mDegree = m - 1;
        ok = work.mCoef.size() == m;
    }
    if (!ok) {
        q = NmPolynomial(-1);
        work = NmPolynomial(-1);
    }
    // The outputs may be this polynomial or the divisor: assign last.
    quotient = q;
    remainder = work;
    return quotient;
}

NmPolynomial NmPolynomial::deflate(double r, double& remainder) const noexcept {
    // The running value of synthetic division is Horner's rule at r.
    remainder = evaluate(r);
    if (mDegree <= 0) return NmPolynomial(-1);
    NmPolynomial q(mDegree - 1);
    if (q.mDegree < 0) return q;
    q.mCoef[mDegree - 1] = mCoef[mDegree];
    for (int i = mDegree - 1; i >= 1; --i) q.mCoef[i - 1] = r * q.mCoef[i] + mCoef[i];
    return q;
}

void NmPolynomial::reverse() noexcept {
    releaseChain();
    for (int i = 0, j = mDegree; i < j; ++i, --j) std::swap(mCoef[i], mCoef[j]);
}

void NmPolynomial::trim(double tol) noexcept {
    releaseChain();
    if (mDegree < 0) return;
    int n = mDegree;
    while (n > 0 && !(std::fabs(mCoef[n]) > tol)) --n;
    mDegree = n;
}

double NmPolynomial::rootBound() const noexcept { return rootBoundOf(mCoef, mDegree); }

double NmPolynomial::maxAbsCoefficient() const noexcept {
    double best = 0.0;
    for (int i = 0; i <= mDegree; ++i) best = std::max(best, std::fabs(mCoef[i]));
    return best;
}

int NmPolynomial::sign(double v) noexcept { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

int NmPolynomial::floorLog10(double v) noexcept {
    if (v == 0.0) return -16;
    if (!std::isfinite(v)) return kNonFiniteLog;
    return static_cast<int>(std::floor(std::log(std::fabs(v)) / std::log(10.0)));
}

int NmPolynomial::lostDigitsOfSum(double a, double b) noexcept {
    if (!std::isfinite(a) || !std::isfinite(b)) return kNonFiniteLog;
    const double big = std::max(std::fabs(a), std::fabs(b));
    const double small = std::min(std::fabs(a), std::fabs(b));
    return floorLog10(big) - floorLog10(big - small);
}

int NmPolynomial::lostDigits(double x) const noexcept {
    double acc = 0.0;
    int lost = 0;
    for (int i = mDegree; i >= 0; --i) {
        const double t = acc * x;
        if (sign(t) != sign(mCoef[i])) lost = std::max(lost, lostDigitsOfSum(t, mCoef[i]));
        acc = t + mCoef[i];
    }
    return lost;
}

void NmPolynomial::bernsteinRange(double a, double b, double& low, double& high) const noexcept {
    const int n = mDegree;
    if (n < 0) {
        low = 0.0;
        high = 0.0;
        return;
    }
    // One block for the row of Pascal's triangle and the Bernstein coefficients.
    NmVector work(2 * (n + 1));
    if (work.size() != 2 * (n + 1)) {
        low = -std::numeric_limits<double>::infinity();
        high = std::numeric_limits<double>::infinity();
        return;
    }
    double* row = &work[0];
    double* beta = &work[n + 1];
    double scale = 1.0;
    for (int i = 0; i <= n; ++i) {
        row[i] = 1.0;
        for (int j = i - 1; j >= 1; --j) row[j] = row[j] + row[j - 1];

        // P^(i)(a), with the coefficients of the i-th derivative formed in the
        // order repeated differentiation forms them.
        double value = 0.0;
        for (int k = n; k >= i; --k) {
            double c = mCoef[k];
            for (int q = k; q > k - i; --q) c = static_cast<double>(q) * c;
            value = k == n ? c : value * a + c;
        }
        if (i > 0) scale = scale * ((b - a) / static_cast<double>(n - (i - 1)));

        double acc = value * scale;
        double s = 1.0;
        for (int j = i - 1; j >= 0; --j) {
            acc = acc + s * row[j] * beta[j];
            s = -s;
        }
        beta[i] = acc;
    }
    low = beta[0];
    high = beta[0];
    for (int i = 1; i <= n; ++i) {
        low = std::min(low, beta[i]);
        high = std::max(high, beta[i]);
    }
}

// --- Sturm sequences ------------------------------------------------------

NmPolynomial NmPolynomial::buildSturmChain(double tol) noexcept {
    releaseChain();
    const int n = effectiveDegree();
    if (n <= 0) return *this;

    // Leading coefficients that are exactly zero are not part of the polynomial.
    NmPolynomial p0(*this);
    p0.mDegree = std::min(p0.mDegree, n);
    scaleToUnit(p0);
    NmPolynomial p1 = p0.derivative();
    scaleToUnit(p1);
    bool ok = p0.mDegree == n && p1.mDegree == n - 1;

    NmSturmNode* tail = nullptr;
    auto append = [&](const NmPolynomial& p) {
        auto* node = new (NmSturmNode::allocTag(), this) NmSturmNode;
        if (!node) return false;
        if (tail)
            tail->next = node;
        else
            mChain = node;
        tail = node;
        node->member = new (NmPolynomial::allocTag(), node) NmPolynomial(p);
        return node->member && node->member->mDegree == p.mDegree;
    };
    ok = ok && append(p0) && append(p1);

    NmPolynomial factor(-1);
    bool vanished = false;
    NmSturmNode* older = mChain;
    // Rounding noise carried by the two latest members, relative to their
    // largest coefficient: every division adds its own and passes theirs on.
    double olderNoise = kEpsilon;
    double newerNoise = kEpsilon;
    for (int i = 2; ok && i <= n; ++i) {
        const NmPolynomial& dividend = *older->member;
        const NmPolynomial& divisor = *older->next->member;
        NmPolynomial quotient;
        NmPolynomial s;
        dividend.divide(divisor, quotient, s);
        const int m = divisor.mDegree;
        if (s.mDegree != m - 1) {
            ok = false;
            break;
        }
        s.negate();
        // The remainder has vanished when it is rounding noise of the terms
        // it was formed from, the dividend and the quotient times the divisor.
        const double dividendSize = dividend.maxAbsCoefficient();
        const double carriedSize = quotient.maxAbsCoefficient() * divisor.maxAbsCoefficient();
        const double size = std::max(dividendSize, carriedSize);
        const double noise = olderNoise * dividendSize + newerNoise * carriedSize +
                             kEpsilon * static_cast<double>(dividend.mDegree + 1) * size;
        const double small = std::max(tol * size, noise);
        bool allSmall = true;
        for (int j = 0; j < m; ++j) allSmall = allSmall && std::fabs(s.mCoef[j]) < small;
        if (allSmall) {
            // P and P' share the factor g: dividing it out makes every
            // multiple root count once.
            factor = divisor;
            ok = factor.mDegree == m;
            for (NmSturmNode* node = mChain; ok && node; node = node->next) {
                *node->member = *node->member / factor;
                ok = node->member->mDegree >= 0;
            }
            vanished = true;
            break;
        }
        s.trim(small);
        olderNoise = newerNoise;
        newerNoise = noise / s.maxAbsCoefficient();
        scaleToUnit(s);
        ok = append(s);
        older = older->next;
    }
    if (!ok) {
        releaseChain();
        return NmPolynomial(-1);
    }
    if (vanished) return factor;
    if (n == 1) return NmPolynomial();
    return *tail->member;
}

int NmPolynomial::sturmVariations(double x, double zeroTol) const noexcept {
    int count = 0;
    double last = 0.0;
    bool checked = false;
    for (const NmSturmNode* node = mChain; node; node = node->next) {
        const double v = node->member->evaluate(x);
        if (!(std::fabs(v) >= zeroTol)) {
            // A member that vanishes at x is left out of the count, as the
            // theorem counts; only a zero that cancellation made is suspect.
            if (!checked) {
                int lost = 0;
                for (const NmSturmNode* later = node; later; later = later->next)
                    lost = std::max(lost, later->member->lostDigits(x));
                if (lost >= kDigitsLost) return -1;
                checked = true;
            }
            continue;
        }
        if (last == 0.0) {
            last = v;
        } else if (v * last < 0.0) {
            ++count;
            last = v;
        }
    }
    return count;
}

int NmPolynomial::countRoots(int side, double x) noexcept {
    if (effectiveDegree() <= 0) return 0;
    if (!mChain) {
        buildSturmChain(kRootTolerance);
        if (!mChain) return -1;
    }
    int vPlus = 0;
    int vMinus = 0;
    int plusBefore = 0;
    int minusBefore = 0;
    for (const NmSturmNode* node = mChain; node; node = node->next) {
        const NmPolynomial& p = *node->member;
        const int plus = sign(p.mCoef[p.mDegree]);
        const int minus = p.mDegree % 2 == 0 ? plus : -plus;
        if (node != mChain) {
            if (plus != plusBefore) ++vPlus;
            if (minus != minusBefore) ++vMinus;
        }
        plusBefore = plus;
        minusBefore = minus;
    }
    if (side == 0) return vMinus - vPlus;
    const int v = sturmVariations(x, kRootTolerance);
    if (v < 0) return -1;
    return side < 0 ? vMinus - v : v - vPlus;
}

int NmPolynomial::countRootsIn(double a, double b, double tol) noexcept {
    if (!mChain) {
        buildSturmChain(tol);
        if (!mChain && effectiveDegree() > 0) return -1;
    }
    const int va = sturmVariations(a, tol);
    const int vb = sturmVariations(b, tol);
    if (va < 0 || vb < 0) return -1;
    return va - vb;
}

int NmPolynomial::isolateRoots(NmVector& low, NmVector& high, double tol) noexcept {
    auto fail = [&] {
        releaseChain();
        low.setSize(0);
        high.setSize(0);
        return -1;
    };
    const int n = effectiveDegree();
    if (n <= 0) {
        low.setSize(0);
        high.setSize(0);
        return 0;
    }
    if (!mChain) {
        buildSturmChain(tol);
        if (!mChain) return fail();
    }
    const int k = countRoots(0);
    if (k < 0) return fail();
    low.setSize(k);
    high.setSize(k);
    if (low.size() != k || high.size() != k) return fail();
    if (k == 0) return 0;

    const double bound = rootBoundOf(mCoef, n) + 1.0;
    int found = 0;
    const bool ok = isolateStep(-bound, bound, k, static_cast<double>(n) * tol, low, high, found);
    releaseChain();
    if (!ok || found != k) return fail();
    return k;
}

bool NmPolynomial::isolateStep(double a, double b, int k, double zeroTol, NmVector& low,
                               NmVector& high, int& found) noexcept {
    auto emit = [&](double lo, double hi) {
        if (found >= low.size()) return false;
        low[found] = lo;
        high[found] = hi;
        ++found;
        return true;
    };
    if (k == 1) return emit(a, b);
    const double retryStep = std::sqrt(0.5);
    for (;;) {
        double g = 0.0;
        for (;;) {
            double m = (a + b) / 2.0;
            // Roots closer than the spacing of doubles cannot be told apart.
            if (!(m > a && m < b)) return false;
            int c = countRootsIn(a, m, zeroTol);
            for (int retry = 0; c < 0; ++retry) {
                if (retry == kIsolationRetries) return false;
                g = g + retryStep;
                if (g > 1.0) g = g - 1.0;
                m = (1.0 - g) * a + g * b;
                c = (m > a && m < b) ? countRootsIn(a, m, zeroTol) : -1;
            }
            if (c > k) return false;  // counts that disagree cannot be split
            if (c == 0) {
                a = m;
                continue;
            }
            if (c == k) {
                b = m;
                continue;
            }
            if (!isolateStep(a, m, c, zeroTol, low, high, found)) return false;
            k = k - c;
            a = m;
            if (k == 1) return emit(a, b);
            break;
        }
    }
}

// --- Real roots -----------------------------------------------------------

bool NmPolynomial::polishRoot(double& x) const noexcept {
    double prevX = x + 1.0;
    double prevF = 0.0;
    double prevD = 0.0;
    for (int iteration = 0; iteration < kNmMaxIterations; ++iteration) {
        const double f = evaluateSplit(x);
        const double d = evaluateDerivativeHorner(x);
        if (!std::isfinite(f) || !std::isfinite(d)) return false;
        if (std::fabs(f) < 1e-36 || (iteration > 0 && x == prevX) || f * prevF < 0.0 ||
            d * prevD < 0.0)
            return true;
        // A value that is already rounding noise is a root to working
        // precision: a step taken from it, on the nearly flat slope of a
        // multiple root, would throw x off the root.
        if (std::fabs(f) <= 4.0 * static_cast<double>(mDegree + 1) * kEpsilon * splitMagnitude(x))
            return true;
        if (d == 0.0) return false;
        prevX = x;
        prevF = f;
        prevD = d;
        x = x - f / d;
    }
    return false;
}

namespace {

// Sign change of P bracketed by lo and hi (values flo, fhi of opposite signs):
// Newton steps kept inside the bracket, bisection otherwise, until the
// bracket closes in double precision. Returns the end with the smaller |P|.
double closeBracket(const NmPolynomial& p, double lo, double flo, double hi, double fhi) {
    if (lo > hi) {
        std::swap(lo, hi);
        std::swap(flo, fhi);
    }
    for (int iteration = 0; iteration < kBracketIterations; ++iteration) {
        const double best = std::fabs(flo) <= std::fabs(fhi) ? lo : hi;
        double value = 0.0;
        double slope = 0.0;
        p.evaluateWithDerivative(best, value, slope);
        double m = best - value / slope;
        if (!(m > lo && m < hi)) m = lo + (hi - lo) / 2.0;
        if (!(m > lo && m < hi)) break;
        const double fm = p.evaluate(m);
        if (fm == 0.0) return m;
        if ((fm < 0.0) == (flo < 0.0)) {
            lo = m;
            flo = fm;
        } else {
            hi = m;
            fhi = fm;
        }
    }
    return std::fabs(flo) <= std::fabs(fhi) ? lo : hi;
}

}  // namespace

bool NmPolynomial::newtonFromOutside(double& x) const noexcept {
    double prevX = x + 1.0;
    double step = 0.0;
    double prevF = 0.0;
    double prevD = 0.0;
    double prevPoint = x;  // where prevF and prevD were taken
    double h = 4.0 * std::fabs(x);
    double e = 1.0;
    int mode = 0;  // 0 free, 1 accelerated, 2 plain after a restart
    bool plainStep = true;
    // Outside the radius that holds every root a long step passes no root;
    // within it a double step is the longest that cannot pass two of them
    // unseen.
    double radius = 0.0;
    for (int k = 1; k <= mDegree; ++k)
        radius = std::max(radius, std::pow(std::fabs(mCoef[mDegree - k] / mCoef[mDegree]),
                                           1.0 / static_cast<double>(k)));
    radius = 2.0 * radius;
    auto accelerated = [&](double o) {
        double room = 0.0;
        if (o > 0.0 && prevX < -radius) room = -radius - prevX;
        if (o < 0.0 && prevX > radius) room = prevX - radius;
        return o * std::min(e, std::max(2.0, room / std::fabs(o)));
    };
    for (int iteration = 0; iteration < kNmMaxIterations; ++iteration) {
        double f = 0.0;
        double d = 0.0;
        evaluateWithDerivative(x, f, d);
        double point = x;
        // Overflow is no convergence, and x + 1 equals x beyond 2^53: the
        // stagnation tests wait for a first step.
        if (!std::isfinite(f) || !std::isfinite(d)) return false;
        if ((iteration > 0 && (x == prevX || f == prevF)) || std::fabs(f) < 1e-36) return true;

        const double base = prevX - step;
        auto restart = [&] {
            f = prevF;
            d = prevD;
            point = prevPoint;
            mode = 2;
            x = base;
            prevX = base;
        };
        if (f * prevF < 0.0) {
            // A plain Newton step that crossed the root brackets it: close the
            // bracket rather than report the far side of a long step.
            if (mode == 2 || plainStep) {
                x = closeBracket(*this, prevPoint, prevF, point, f);
                return true;
            }
            restart();
        } else {
            prevX = x;
        }
        if (d * prevD < 0.0) {
            // After a plain step a restart would only replay it, landing
            // where prevF was taken and passing for converged there.
            if (mode == 2 || plainStep) return std::fabs(f) < 1e-24;
            restart();
        }
        if (d == 0.0) return false;
        prevF = f;
        prevD = d;
        prevPoint = point;
        const double o = -f / d;
        if (o == 0.0) return true;
        plainStep = true;
        if (mode == 0) {
            const double r = 1.0 - std::fabs(o / h);
            if (r == 0.0) {
                e = 1.0;
                step = o;
            } else {
                e = 1.0 / r;
                if (e > 1.5) {
                    e = 0.9 * e;
                    step = accelerated(o);
                    mode = 1;
                    plainStep = false;
                } else {
                    step = o;
                }
            }
        } else if (mode == 1) {
            step = accelerated(o);
            plainStep = false;
        } else {
            step = o;
        }
        x = prevX + step;
        h = o;
    }
    return false;
}

int NmPolynomial::findEndRoots(double& left, double& right) const noexcept {
    if (mDegree <= 0) return 0;
    const double bound = rootBound() + 1.0;
    left = -bound;
    right = bound;
    int flags = 0;
    if (newtonFromOutside(left)) flags |= 1;
    if (mDegree != 1 && newtonFromOutside(right)) flags |= 2;
    return flags;
}

int NmPolynomial::realRoots(NmVector& roots) const noexcept {
    roots.setSize(0);
    // The searches and the polish run on P brought to unit size: their
    // thresholds are absolute, the roots are not.
    NmPolynomial unit(*this);
    if (unit.mDegree != mDegree) return 0;
    scaleToUnit(unit);
    NmPolynomial w(unit);
    if (w.mDegree != mDegree) return 0;
    w.mDegree = degreeWithoutFarRoots(w);
    if (w.mDegree <= 0) return 0;

    NmVector found(std::max(mDegree, 1));
    if (found.size() != std::max(mDegree, 1)) return 0;
    int count = 0;
    if (w.mDegree == 1) {
        found[count++] = -w.mCoef[0] / w.mCoef[1];
    } else if (mDegree == 2) {
        const double h = w.mCoef[1] * 0.5 / w.mCoef[2];
        const double q = w.mCoef[0] / w.mCoef[2];
        const double disc = h * h - q;
        if (disc < -kRootTolerance) return 0;
        if (disc < kRootTolerance) {
            found[count++] = -h;
        } else {
            const double s = std::sqrt(disc);
            if (h > 0.0) {
                found[count++] = -s - h;
                found[count++] = -q / (s + h);
            } else {
                found[count++] = q / (s - h);
                found[count++] = s - h;
            }
        }
    } else {
        bool flagged = true;
        while (flagged && count < mDegree && w.mDegree > 0) {
            double left = 0.0;
            double right = 0.0;
            const int flags = w.findEndRoots(left, right);
            flagged = flags != 0;
            // Both searches end on the same root when it is the only real one
            // (or a multiple one): take it once; a multiple root comes back
            // from the deflated polynomial.
            const bool sameRoot =
                (flags & 3) == 3 &&
                !(right - left > 1e-6 * std::max({1.0, std::fabs(left), std::fabs(right)}));
            double remainder = 0.0;
            if ((flags & 1) && count < found.size()) {
                found[count++] = left;
                w = w.deflate(left, remainder);
                if (w.mDegree < 0) return 0;
            }
            if ((flags & 2) && !sameRoot && count < found.size() && w.mDegree > 0) {
                found[count++] = right;
                w = w.deflate(right, remainder);
                if (w.mDegree < 0) return 0;
            }
        }
        if (!flagged && w.mDegree > 0) {
            // Both searches stalled on complex roots that guard the two ends:
            // the Sturm chain of what is left still isolates its real roots.
            NmVector low;
            NmVector high;
            const int k = w.isolateRoots(low, high, kRootTolerance);
            // Where a root of even multiplicity touches zero without a sign
            // change, the square-free part of what is left crosses it.
            NmPolynomial simple(-1);
            bool divided = false;
            for (int j = 0; j < k && count < found.size(); ++j) {
                const NmPolynomial* crossing = &w;
                double fLow = w.evaluate(low[j]);
                double fHigh = w.evaluate(high[j]);
                if (fHigh != 0.0 && !(fLow * fHigh < 0.0)) {
                    if (!divided) {
                        NmPolynomial chained(w);
                        const NmPolynomial factor = chained.buildSturmChain(kRootTolerance);
                        if (factor.mDegree >= 0) simple = w / factor;
                        divided = true;
                    }
                    if (simple.mDegree < 0) continue;
                    crossing = &simple;
                    fLow = simple.evaluate(low[j]);
                    fHigh = simple.evaluate(high[j]);
                }
                if (fHigh == 0.0)
                    found[count++] = high[j];
                else if (fLow * fHigh < 0.0)
                    found[count++] = closeBracket(*crossing, low[j], fLow, high[j], fHigh);
            }
        }
    }
    for (int i = 0; i < count; ++i)
        if (!unit.polishRoot(found[i])) return 0;
    roots.resize(count);
    if (roots.size() != count) return 0;
    for (int i = 0; i < count; ++i) roots[i] = found[i];
    return count;
}
