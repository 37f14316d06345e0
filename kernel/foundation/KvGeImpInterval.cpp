/*
 * Implements the set operations on parameter intervals: containment, intersection, hull,
 * difference, cutting, overlap and periodic wrapping. Each side is worked on only when its flag
 * marks it bounded, and comparisons of ends allow for the tolerance of the interval the method is
 * called on. Results are computed from values read beforehand or from a local copy, because a
 * result may be one of the operands. A result's owner is left as it was.
 */
#include "kernel/foundation/KvGeImpInterval.h"

#include <cmath>

bool KvGeImpInterval::contains(const KvGeImpInterval& other) const noexcept {
    // With both sides open everything fits, even an unbounded interval. Past this line at least
    // one side is bounded, which is why an unbounded other ends at the final false.
    if (!isBoundedBelow() && !isBoundedAbove()) return true;
    const bool below = other.isBoundedBelow();
    const bool above = other.isBoundedAbove();
    if (below && above) return contains(other.mUpper) && contains(other.mLower);
    // A half-bounded interval reaches to infinity on its open side.
    if (above) return !isBoundedBelow() && contains(other.mUpper);
    if (below) return !isBoundedAbove() && contains(other.mLower);
    return false;
}

bool KvGeImpInterval::intersectWith(const KvGeImpInterval& other,
                                    KvGeImpInterval& result) const noexcept {
    const bool below = isBoundedBelow() || other.isBoundedBelow();
    const bool above = isBoundedAbove() || other.isBoundedAbove();
    // When neither interval is bounded on this side the value picked here is meaningless, but the
    // flag then stays clear and it is not stored.
    double lower = isBoundedBelow() ? mLower : other.mLower;
    if (other.isBoundedBelow() && other.mLower > lower) lower = other.mLower;
    double upper = isBoundedAbove() ? mUpper : other.mUpper;
    if (other.isBoundedAbove() && other.mUpper < upper) upper = other.mUpper;
    const double tol = mTol;  // result may be this

    result.mFlags = static_cast<std::uint16_t>((result.mFlags & ~kBoundedMask) |
                                               (below ? kBoundedBelow : 0) |
                                               (above ? kBoundedAbove : 0));
    // The result is written even when the answer is false: [0, 1] with [2, 3] stores lower 2 and
    // upper 1, then fails 2 <= 1 + tol. The result keeps its own tolerance.
    if (below) result.mLower = lower;
    if (above) result.mUpper = upper;

    // With one side open the final test would accept a NaN bound, so it is caught here.
    if ((below && std::isnan(lower)) || (above && std::isnan(upper))) return false;
    return !(below && above) || lower <= upper + tol;
}

void KvGeImpInterval::getHull(const KvGeImpInterval& other, KvGeImpInterval& result) const noexcept {
    KvGeImpInterval hull(*this);
    hull.mFlags = mFlags;
    // Working on a local copy keeps other intact when it is also the result. The result takes over
    // this interval's tolerance.
    hull.hullWith(other);
    result.copyValues(hull);
}

KvGeImpInterval& KvGeImpInterval::hullWith(const KvGeImpInterval& other) noexcept {
    if (isBoundedBelow() && other.isBoundedBelow()) {
        if (other.mLower < mLower) mLower = other.mLower;
    } else {
        // The hull is open wherever either operand is open. Otherwise it spans any gap: [0, 1] and
        // [3, 4] give [0, 4].
        mFlags = static_cast<std::uint16_t>(mFlags & ~kBoundedBelow);
    }
    if (isBoundedAbove() && other.isBoundedAbove()) {
        if (other.mUpper > mUpper) mUpper = other.mUpper;
    } else {
        mFlags = static_cast<std::uint16_t>(mFlags & ~kBoundedAbove);
    }
    return *this;
}

KvGeImpInterval& KvGeImpInterval::extendTo(double x) noexcept {
    // An open side already covers x and needs no change; a NaN fails both comparisons and changes
    // nothing.
    if (isBoundedBelow() && x < mLower) mLower = x;
    if (isBoundedAbove() && x > mUpper) mUpper = x;
    return *this;
}

int KvGeImpInterval::subtract(const KvGeImpInterval& other, KvGeImpInterval& result1,
                              KvGeImpInterval& result2) const noexcept {
    // Nothing is removed when the two merely touch. This path also copies this interval's
    // tolerance, while the pieces set further down keep the tolerance of their result.
    if (isDisjoint(other) || meetsAtUpper(other) || other.meetsAtUpper(*this)) {
        result1.copyValues(*this);
        return 1;
    }
    if (*this == other) return 0;

    // Work out both pieces before writing: a result may be this or other.
    struct Piece {
        bool bothSides;
        bool boundedBelow;
        double a, b;
    };
    Piece pieces[2];
    int count = 0;
    // The part below other exists only if other starts inside this one and not at its lower end.
    // [0, 10] less [3, 4] gives [0, 3] and [4, 10]; less [-5, 4] it gives only [4, 10], which then
    // goes into result1. If other covers this interval, the count is 0.
    if (other.isBoundedBelow() && contains(other.mLower) && !isEqualAtLower(other.mLower)) {
        pieces[count++] = isBoundedBelow() ? Piece{true, false, mLower, other.mLower}
                                           : Piece{false, false, other.mLower, 0.0};
    }
    if (other.isBoundedAbove() && contains(other.mUpper) && !isEqualAtUpper(other.mUpper)) {
        pieces[count++] = isBoundedAbove() ? Piece{true, false, other.mUpper, mUpper}
                                           : Piece{false, true, other.mUpper, 0.0};
    }
    KvGeImpInterval* results[2] = {&result1, &result2};
    for (int i = 0; i < count; ++i) {
        if (pieces[i].bothSides)
            results[i]->set(pieces[i].a, pieces[i].b);
        else
            results[i]->set(pieces[i].boundedBelow, pieces[i].a);
    }
    return count;
}

bool KvGeImpInterval::split(double x, KvGeImpInterval& result1,
                            KvGeImpInterval& result2) const noexcept {
    if (!contains(x)) return false;
    // result1 may be this interval, so both halves are taken from a copy. The copy constructor
    // keeps only the bounded bits, hence the separate flag assignment.
    KvGeImpInterval whole(*this);
    whole.mFlags = mFlags;
    result1.copyValues(whole);
    result1.setUpper(x);
    result2.copyValues(whole);
    result2.setLower(x);
    return true;
}

bool KvGeImpInterval::overlapAtUpper(const KvGeImpInterval& other,
                                     KvGeImpInterval& result) const noexcept {
    if (isDisjoint(other) || isSingleton() || other.isSingleton()) return false;
    if (!isBoundedAbove() || !other.isBoundedBelow()) return false;
    if (!contains(other.mLower) || hasEqualLowerEnd(other) || meetsAtUpper(other)) return false;
    // Other must run on past this upper end: [0, 5] with [3, 9] gives [3, 5], but with [3, 4] the
    // answer is false and result is untouched.
    if (other.isBoundedAbove() && !(other.mUpper > mUpper + mTol)) return false;
    result.set(other.mLower, mUpper);
    return true;
}

bool KvGeImpInterval::wrapPeriodic(double period, double& value) const noexcept {
    if (!isBounded()) return true;
    if (!(period > 0.0) || !std::isfinite(period) || !std::isfinite(value)) return false;
    const double lo = mLower - mTol;
    const double hi = mUpper + mTol;
    double v = value;

    // The number of periods at once; the quotient may be one off after
    // rounding, so the neighbouring counts are tried.
    if (lo > v) {
        // For [0, 10], period 10 and value -23, the quotient 2.3 rounds up to 3 periods and the
        // value becomes 7.
        const double k = std::ceil((lo - v) / period);
        if (!std::isfinite(k)) return false;
        double moved = v + k * period;
        if (moved < lo)
            moved = v + (k + 1.0) * period;
        else if (k > 1.0 && v + (k - 1.0) * period >= lo)
            moved = v + (k - 1.0) * period;
        v = moved;
    }
    // Not an else branch: in an interval shorter than the period, raising the value may carry it
    // past the upper end.
    if (v > hi) {
        const double k = std::ceil((v - hi) / period);
        if (!std::isfinite(k)) return false;
        double moved = v - k * period;
        if (moved > hi)
            moved = v - (k + 1.0) * period;
        else if (k > 1.0 && v - (k - 1.0) * period <= hi)
            moved = v - (k - 1.0) * period;
        v = moved;
    }
    if (!std::isfinite(v)) return false;
    // The moved value is stored even if it fits nowhere: [0, 1] with period 5 turns 3 into -2 and
    // returns false.
    value = v;
    return v >= lo;
}
