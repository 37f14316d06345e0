/*
 * Keeps a knot vector as an array of doubles with a tolerance that decides when two knots count as
 * one. The binary searches in searchSpan and insert, and the range methods that take the first and
 * last knot as the extremes, expect the knots in non-decreasing order; setting them does not sort.
 * findSpan and split build on searchSpan, while append builds on setRange. Methods that grow an
 * array compare its length with the one requested afterwards, since that is how a failed
 * allocation shows.
 */
#include "kernel/foundation/KvGeKnotVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/foundation/KvGeInterval.h"

KvGeKnotVector::KvGeKnotVector(double tol) noexcept : mTol(tol) {}

KvGeKnotVector::KvGeKnotVector(int size, int growLength, double tol) noexcept : mTol(tol) {
    mKnots.setPhysicalLength(size);
    mKnots.setGrowLength(growLength);
}

KvGeKnotVector::KvGeKnotVector(int count, const double knots[], double tol) noexcept : mTol(tol) {
    set(count, knots, tol);
}

KvGeKnotVector::KvGeKnotVector(const KvGeDoubleArray& knots, double tol) noexcept : mTol(tol) {
    mKnots = knots;
}

KvGeKnotVector::KvGeKnotVector(const KvGeKnotVector& other) noexcept : mTol(other.mTol) {
    mKnots = other.mKnots;
}

namespace {

// The knots from i on that lie strictly within tol of knot i.
int runFrom(const KvGeDoubleArray& k, int i, double tol) noexcept {
    // For a positive tolerance a finite knot counts itself, so the run is at least 1 and the loops
    // that step by it move on.
    int j = i;
    while (j < k.length() && std::fabs(k[j] - k[i]) < tol) ++j;
    return j - i;
}

}  // namespace

// Changes the multiplicity of every group by raise. With raise 1, {0, 0, 1, 1} becomes {0, 0, 0,
// 1, 1, 1}; with -1, {0, 0, 1, 2, 2} becomes {0, 2}, as the single 1 disappears.
KvGeKnotVector::KvGeKnotVector(int raise, const KvGeKnotVector& other) noexcept : mTol(other.mTol) {
    // Without a positive tolerance no knot has a multiplicity and the copy
    // could not advance.
    if (!(mTol > 0.0)) return;
    const KvGeDoubleArray& k = other.mKnots;
    const int n = k.length();

    // Each group is the run of knots within tolerance of its first one, so
    // knots chained closer than the tolerance still all find a group. Such
    // chains also make more groups than distinct knots: the length is
    // counted, not derived.
    long long total = 0;
    for (int i = 0; i < n;) {
        const int run = runFrom(k, i, mTol);
        // A group cannot shrink below nothing; the copy loop below likewise runs zero times for a
        // negative count, so both passes agree on the length.
        total += std::max(raise + run, 0);
        i += run;
    }
    if (total > 0x7fffffff) return;
    mKnots.setLogicalLength(static_cast<int>(total));
    if (mKnots.length() != total) return;

    int out = 0;
    for (int i = 0; i < n;) {
        const int run = runFrom(k, i, mTol);
        // Each copy takes the value of the group's first knot, so small differences within a group
        // vanish.
        for (int c = 0; c < raise + run; ++c) mKnots[out++] = k[i];
        i += run;
    }
}

KvGeKnotVector& KvGeKnotVector::operator=(const KvGeKnotVector& other) noexcept {
    if (this != &other) {
        mKnots = other.mKnots;
        mTol = other.mTol;
    }
    return *this;
}

// Replaces the knots only; the tolerance stays.
KvGeKnotVector& KvGeKnotVector::operator=(const KvGeDoubleArray& knots) noexcept {
    mKnots = knots;
    return *this;
}

KvGeKnotVector& KvGeKnotVector::set(int count, const double knots[], double tol) noexcept {
    mTol = tol;
    // A negative count or null pointer gives an empty vector, though the new tolerance is still
    // taken.
    if (count < 0 || !knots) count = 0;
    mKnots.setLogicalLength(0);
    mKnots.setLogicalLength(count);
    // The knots may be this vector's own, which stay in place when they fit.
    if (mKnots.length() != count)
        mKnots.setLogicalLength(0);
    else if (count > 0)
        std::memmove(mKnots.asArrayPtr(), knots, static_cast<std::size_t>(count) * sizeof(double));
    return *this;
}

bool KvGeKnotVector::contains(double x) const noexcept {
    return !isEmpty() && x >= mKnots.first() - mTol && x <= mKnots.last() + mTol;
}

// Scans every knot, so it does not depend on their order. A knot exactly at the tolerance does not
// match.
bool KvGeKnotVector::isOn(double x) const noexcept {
    const int n = length();
    for (int i = 0; i < n; ++i)
        if (std::fabs(mKnots[i] - x) < mTol) return true;
    return false;
}

// Compares position by position with this vector's tolerance. The negated test makes a NaN count
// as a difference.
bool KvGeKnotVector::isEqualTo(const KvGeKnotVector& other) const noexcept {
    const int n = length();
    if (n != other.length()) return false;
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(mKnots[i] - other.mKnots[i]) <= mTol)) return false;
    return true;
}

// Counts outwards from knot i in both directions, always against knot i itself: in {0, 1, 1, 1,
// 2}, index 2 finds two going up and one going down, so 3. A tolerance of 0 gives 0, because the
// comparison is strict.
int KvGeKnotVector::multiplicityAt(int i) const noexcept {
    const int n = length();
    if (i < 0 || i >= n) return 0;
    const double k = mKnots[i];
    int count = 0;
    for (int j = i; j < n && std::fabs(mKnots[j] - k) < mTol; ++j) ++count;
    for (int j = i - 1; j >= 0 && std::fabs(mKnots[j] - k) < mTol; --j) ++count;
    return count;
}

// Counts the steps wider than the tolerance: {0, 0, 1, 2, 2} has 2.
int KvGeKnotVector::numIntervals() const noexcept {
    const int n = length();
    int count = 0;
    for (int i = 1; i < n; ++i)
        if (std::fabs(mKnots[i] - mKnots[i - 1]) > mTol) ++count;
    return count;
}

void KvGeKnotVector::getDistinctKnots(KvGeDoubleArray& out) const noexcept {
    const int n = length();
    // Sized for the case that all knots differ, then cut to the number kept.
    out.setLogicalLength(n);
    if (out.length() != n) {
        out.setLogicalLength(0);
        return;
    }
    if (n == 0) return;
    int kept = 0;
    out[kept++] = mKnots[0];
    // Compares with the neighbour in the source, not the last knot kept. With tolerance 0.1, {0,
    // 0.08, 0.16} yields only 0, in step with numIntervals.
    for (int i = 1; i < n; ++i)
        if (std::fabs(mKnots[i] - mKnots[i - 1]) > mTol) out[kept++] = mKnots[i];
    out.setLogicalLength(kept);
}

// Finds the last knot not above x, provided x is not below the knot at low. In {0, 0, 1, 2, 2}
// over 0 to 4, x = 1 gives 2 and x = 0 gives 1, the later of the equal knots. For x below the
// starting knot the index can be low - 1, so callers must allow for it.
int KvGeKnotVector::searchSpan(int low, int high, double x) const noexcept {
    int mid = (low + high) / 2;
    while (low < high) {
        if (mKnots[mid] > x) {
            high = mid - 1;
        } else {
            low = mid + 1;
            // mid was below high, so low is still within the range and can be read.
            if (x < mKnots[low]) return mid;
        }
        mid = (low + high) / 2;
    }
    return mid;
}

// Order 4 with {0, 0, 0, 0, 1, 1, 1, 1} searches indices 3 to 4; x = 0.5 gives span 3 and the
// interval [0, 1]. The clamp keeps span + 1 a valid index. On -1 the interval is untouched.
int KvGeKnotVector::findSpan(int order, double x, KvGeInterval& interval) const noexcept {
    const int n = length();
    if (n < 2 || order < 1) return -1;
    // The end spans take what lies beyond the knots.
    const int span = std::clamp(searchSpan(order - 1, n - order, x), 0, n - 2);
    interval.set(mKnots[span], mKnots[span + 1]);
    return span;
}

KvGeKnotVector& KvGeKnotVector::append(KvGeKnotVector& other, double ratio) noexcept {
    // Both operands are rescaled below, so appending a vector to itself needs a separate copy; if
    // the copy fails, nothing changes.
    if (&other == this) {
        KvGeKnotVector copy(*this);
        if (copy.length() == length()) append(copy, ratio);
        return *this;
    }
    if (other.isEmpty()) return *this;
    if (isEmpty()) {
        mKnots = other.mKnots;
        return *this;
    }
    // Room first, so that a failed growth leaves both vectors as they were.
    const int n = length();
    const int m = other.length();
    if (m - 1 > 0x7fffffff - n) return *this;
    // Growing and shrinking back reserves the room before any knot is moved.
    mKnots.setLogicalLength(n + m - 1);
    if (mKnots.length() != n + m - 1) return *this;
    mKnots.setLogicalLength(n);

    const double l1 = mKnots.last() - mKnots.first();
    const double l2 = other.mKnots.last() - other.mKnots.first();
    if (ratio == 0.0) {
        // A ratio of 0 keeps both lengths and only shifts other to start where this one ends.
        // Other stays changed for the caller.
        other.setRange(mKnots.last(), mKnots.last() + l2);
    } else {
        // The total length is kept and divided as ratio to 1. {0, 2} and {0, 4} with ratio 2 give
        // s = 2, so they become {0, 4} and {4, 6}, joined as {0, 4, 6}. A ratio of -1 divides by
        // zero and is turned away before either vector changes.
        const double s = (l1 + l2) / (ratio + 1.0);
        if (!std::isfinite(s)) return *this;
        setRange(mKnots.first(), mKnots.first() + s * ratio);
        // Must follow the scaling of this vector, whose new last knot is where other begins.
        other.setRange(mKnots.last(), mKnots.last() + s);
    }
    // The shared knot is kept once.
    mKnots.removeAt(n - 1);
    mKnots.append(other.mKnots);
    return *this;
}

KvGeKnotVector& KvGeKnotVector::insert(double x) noexcept {
    // After every knot not above x: the ordered position, also beyond the ends.
    int low = 0;
    int high = length();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (x < mKnots[mid])
            high = mid;
        else
            low = mid + 1;
    }
    // Equal knots stay in front: adding 1 to {0, 1, 1, 2} places it at index 3.
    mKnots.insertAt(low, x);
    return *this;
}

// Puts count copies of x before index i, or at the end when i equals the length. The caller
// answers for the order; invalid arguments change nothing.
KvGeKnotVector& KvGeKnotVector::insertAt(int i, double x, int count) noexcept {
    const int n = length();
    if (i < 0 || i > n || count <= 0 || count > 0x7fffffff - n) return *this;
    mKnots.setLogicalLength(n + count);
    if (mKnots.length() != n + count) return *this;
    double* k = mKnots.asArrayPtr();
    std::memmove(k + i + count, k + i, static_cast<std::size_t>(n - i) * sizeof(double));
    std::fill(k + i, k + i + count, x);
    return *this;
}

KvGeKnotVector& KvGeKnotVector::reverse() noexcept {
    const int n = length();
    if (n == 0) return *this;
    const double a = mKnots.first();
    const double b = mKnots.last();
    mKnots.reverse();
    // Mirroring keeps the range and restores ascending order: {0, 1, 4} is reversed to {4, 1, 0}
    // and then becomes {0, 3, 4}.
    for (int i = 0; i < n; ++i) mKnots[i] = a + b - mKnots[i];
    return *this;
}

KvGeKnotVector& KvGeKnotVector::setRange(double a, double b) noexcept {
    const int n = length();
    if (n == 0) return *this;
    // Saved because the loops overwrite the first knot while the later ones still need its old
    // value. {2, 3, 6} set to 0 and 8 has scale 2 and becomes {0, 2, 8}.
    const double k0 = mKnots.first();
    const double scale = (b - a) / (mKnots.last() - k0);
    // A vector of one repeated knot has no range to scale; it is moved to a.
    if (!std::isfinite(scale)) {
        for (int i = 0; i < n; ++i) mKnots[i] = mKnots[i] - k0 + a;
        return *this;
    }
    for (int i = 0; i < n; ++i) mKnots[i] = (mKnots[i] - k0) * scale + a;
    return *this;
}

int KvGeKnotVector::split(double x, KvGeKnotVector& head, int headPad, KvGeKnotVector& tail,
                          int tailPad) const noexcept {
    const int n = length();
    if (n < 2 || &head == &tail || headPad < 0 || tailPad < 0) return -1;
    // x may equal the first knot but not the last, so a knot above x exists at m + 1. The negated
    // form also rejects NaN.
    if (!(x >= mKnots.first() && x < mKnots.last())) return -1;
    // Filling head or tail would overwrite the knots still to be read, so the work moves to a
    // copy.
    if (&head == this || &tail == this) {
        const KvGeKnotVector copy(*this);
        return copy.length() == n ? copy.split(x, head, headPad, tail, tailPad) : -1;
    }

    const int m = searchSpan(0, n - 1, x);
    int h = m + 1;
    // A knot at the cut is dropped with all its repeats, and the padding takes its place. {0, 0,
    // 1, 2, 2} cut at 1 with both pads 2 has m = 2, h = 2 and t = 2, giving {0, 0, 1, 1} and {1,
    // 1, 2, 2}.
    if (x - mKnots[m] <= mTol) h -= multiplicityAt(m);
    int t = n - 1 - m;
    if (mKnots[m + 1] - x <= mTol) t -= multiplicityAt(m + 1);
    // Knots closer than the tolerance on both sides of the cut leave nothing
    // for the head.
    if (h < 0) return -1;
    t = std::max(t, 0);

    // Added in 64 bits, so that a large pad cannot overflow before the check.
    const long long headLength = static_cast<long long>(h) + headPad;
    const long long tailLength = static_cast<long long>(t) + tailPad;
    if (headLength > 0x7fffffff || tailLength > 0x7fffffff) return -1;
    head.mKnots.setLogicalLength(static_cast<int>(headLength));
    tail.mKnots.setLogicalLength(static_cast<int>(tailLength));
    // If either part could not be sized, both are emptied rather than leaving one half-made.
    if (head.length() != headLength || tail.length() != tailLength) {
        head.mKnots.setLogicalLength(0);
        tail.mKnots.setLogicalLength(0);
        return -1;
    }
    double* hk = head.mKnots.asArrayPtr();
    double* tk = tail.mKnots.asArrayPtr();
    const double* k = mKnots.asArrayPtr();
    KvGeDoubleArray::copyElements(hk, k, h);
    std::fill(hk + h, hk + headLength, x);
    std::fill(tk, tk + tailPad, x);
    KvGeDoubleArray::copyElements(tk + tailPad, k + n - t, t);
    return m;
}
