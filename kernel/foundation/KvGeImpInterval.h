#pragma once

#include <cmath>
#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"

class KvGeInterval;

// A parameter interval: each side bounded or not, and a tolerance that widens
// each bounded end (inclusively for containment and equality, strictly for
// touching). An unbounded side constrains nothing; its stored bound is kept
// but never tested.
class KvGeImpInterval : public KvGeHeapObject<KvGeImpInterval> {
public:
    // Unbounded on both sides.
    explicit KvGeImpInterval(double tol = 1e-12) noexcept : mTol(tol) {}
    KvGeImpInterval(double lower, double upper, double tol = 1e-12) noexcept
        : mLower(lower), mUpper(upper), mTol(tol), mFlags(kBoundedBelow | kBoundedAbove) {}
    // Bounded on one side only.
    KvGeImpInterval(bool boundedBelow, double bound, double tol = 1e-12) noexcept : mTol(tol) {
        set(boundedBelow, bound);
    }
    // Copies bounds, tolerance and bounded bits; the copy has no owner yet.
    KvGeImpInterval(const KvGeImpInterval& other) noexcept
        : mLower(other.mLower), mUpper(other.mUpper), mTol(other.mTol),
          mFlags(other.mFlags & kBoundedMask) {}
    // Copies the same; the owner stays.
    KvGeImpInterval& operator=(const KvGeImpInterval& other) noexcept {
        mLower = other.mLower;
        mUpper = other.mUpper;
        mTol = other.mTol;
        mFlags = static_cast<std::uint16_t>((mFlags & ~kBoundedMask) | (other.mFlags & kBoundedMask));
        return *this;
    }

    KvGeImpInterval& set(double lower, double upper) noexcept {
        mLower = lower;
        mUpper = upper;
        mFlags |= kBoundedBelow | kBoundedAbove;
        return *this;
    }
    KvGeImpInterval& set(bool boundedBelow, double bound) noexcept {
        if (boundedBelow) {
            mLower = mUpper = bound;
            mFlags = static_cast<std::uint16_t>((mFlags | kBoundedBelow) & ~kBoundedAbove);
        } else {
            mUpper = bound;
            mFlags = static_cast<std::uint16_t>((mFlags | kBoundedAbove) & ~kBoundedBelow);
        }
        return *this;
    }
    KvGeImpInterval& setLower(double lower) noexcept {
        mLower = lower;
        mFlags |= kBoundedBelow;
        return *this;
    }
    KvGeImpInterval& setUpper(double upper) noexcept {
        mUpper = upper;
        mFlags |= kBoundedAbove;
        return *this;
    }
    KvGeImpInterval& setUnbounded() noexcept {
        mFlags = static_cast<std::uint16_t>(mFlags & ~kBoundedMask);
        return *this;
    }
    KvGeImpInterval& setTolerance(double tol) noexcept {
        mTol = tol;
        return *this;
    }

    double tolerance() const noexcept { return mTol; }
    double lowerBound() const noexcept { return mLower; }
    double upperBound() const noexcept { return mUpper; }
    void getBounds(double& lower, double& upper) const noexcept {
        lower = mLower;
        upper = mUpper;
    }

    KvGeInterval* owner() const noexcept { return mOwner; }
    void setOwner(KvGeInterval* owner) noexcept { mOwner = owner; }
    // A handle that borrows this interval and is recorded as its owner.
    KvGeInterval asHandle() noexcept;

    bool isBoundedBelow() const noexcept { return (mFlags & kBoundedBelow) != 0; }
    bool isBoundedAbove() const noexcept { return (mFlags & kBoundedAbove) != 0; }
    bool isBounded() const noexcept { return (mFlags & kBoundedMask) == kBoundedMask; }
    bool isUnbounded() const noexcept { return !isBounded(); }
    bool isSingleton() const noexcept {
        return isBounded() && mUpper - mTol < mLower && mLower < mUpper + mTol;
    }
    double length() const noexcept {
        if (isSingleton()) return 0.0;
        return isBounded() ? mUpper - mLower : -1.0;
    }
    double boundValue() const noexcept {
        if (isBoundedAbove()) return mUpper;
        return isBoundedBelow() ? mLower : 0.0;
    }

    bool contains(double x) const noexcept {
        return (!isBoundedBelow() || x >= mLower - mTol) && (!isBoundedAbove() || x <= mUpper + mTol);
    }
    bool contains(const KvGeImpInterval& other) const noexcept;

    bool isEqualAtLower(double x) const noexcept {
        return isBoundedBelow() && std::fabs(mLower - x) <= mTol;
    }
    bool isEqualAtUpper(double x) const noexcept {
        return isBoundedAbove() && std::fabs(mUpper - x) <= mTol;
    }
    bool hasEqualLowerEnd(const KvGeImpInterval& other) const noexcept {
        if (!isBoundedBelow() || !other.isBoundedBelow())
            return !isBoundedBelow() && !other.isBoundedBelow();
        return std::fabs(mLower - other.mLower) <= mTol;
    }
    bool hasEqualUpperEnd(const KvGeImpInterval& other) const noexcept {
        if (!isBoundedAbove() || !other.isBoundedAbove())
            return !isBoundedAbove() && !other.isBoundedAbove();
        return std::fabs(mUpper - other.mUpper) <= mTol;
    }
    bool operator==(const KvGeImpInterval& other) const noexcept {
        return hasEqualUpperEnd(other) && hasEqualLowerEnd(other);
    }
    bool operator!=(const KvGeImpInterval& other) const noexcept { return !(*this == other); }

    // This ends where other begins, within the tolerance (strictly).
    bool meetsAtUpper(const KvGeImpInterval& other) const noexcept {
        return isBoundedAbove() && other.isBoundedBelow() &&
               std::fabs(mUpper - other.mLower) < mTol;
    }
    bool isDisjoint(const KvGeImpInterval& other) const noexcept;
    bool isOverlapping(const KvGeImpInterval& other) const noexcept { return !isDisjoint(other); }

    // The results go into intervals of the caller, which may be this or other.
    bool intersectWith(const KvGeImpInterval& other, KvGeImpInterval& result) const noexcept;
    void getHull(const KvGeImpInterval& other, KvGeImpInterval& result) const noexcept;
    KvGeImpInterval& hullWith(const KvGeImpInterval& other) noexcept;
    KvGeImpInterval& extendTo(double x) noexcept;
    int subtract(const KvGeImpInterval& other, KvGeImpInterval& result1,
                 KvGeImpInterval& result2) const noexcept;
    bool split(double x, KvGeImpInterval& result1, KvGeImpInterval& result2) const noexcept;
    bool overlapAtUpper(const KvGeImpInterval& other, KvGeImpInterval& result) const noexcept;

    // Moves value by whole periods into the interval. False, with the value
    // unchanged, for a period that is not finite and positive or a value
    // that is not finite; true and unchanged when the interval is unbounded.
    bool wrapPeriodic(double period, double& value) const noexcept;

private:
    static constexpr std::uint16_t kBoundedAbove = 1;
    static constexpr std::uint16_t kBoundedBelow = 2;
    static constexpr std::uint16_t kBoundedMask = kBoundedAbove | kBoundedBelow;

    // Every field but the owner: a result keeps the handle that wraps it.
    void copyValues(const KvGeImpInterval& other) noexcept {
        mLower = other.mLower;
        mUpper = other.mUpper;
        mTol = other.mTol;
        mFlags = other.mFlags;
    }

    double mLower = 0.0;
    double mUpper = 0.0;
    double mTol;
    std::uint16_t mFlags = 0;
    KvGeInterval* mOwner = nullptr;
};

// Orderings: each interval's own tolerance widens its own bounds.
inline bool operator<(const KvGeImpInterval& i, double x) noexcept {
    return i.isBoundedAbove() && x > i.upperBound() + i.tolerance();
}
inline bool operator<(double x, const KvGeImpInterval& i) noexcept {
    return i.isBoundedBelow() && x < i.lowerBound() - i.tolerance();
}
inline bool operator<(const KvGeImpInterval& a, const KvGeImpInterval& b) noexcept {
    return a.isBoundedAbove() && b.isBoundedBelow() && a.upperBound() < b.lowerBound() - b.tolerance();
}
inline bool operator>(const KvGeImpInterval& i, double x) noexcept { return x < i; }
inline bool operator>(double x, const KvGeImpInterval& i) noexcept { return i < x; }
inline bool operator>(const KvGeImpInterval& a, const KvGeImpInterval& b) noexcept { return b < a; }
inline bool operator<=(const KvGeImpInterval& i, double x) noexcept {
    return i < x || i.isEqualAtUpper(x);
}
inline bool operator<=(double x, const KvGeImpInterval& i) noexcept {
    return x < i || i.isEqualAtLower(x);
}
inline bool operator<=(const KvGeImpInterval& a, const KvGeImpInterval& b) noexcept {
    return a < b || a.meetsAtUpper(b);
}
inline bool operator>=(double x, const KvGeImpInterval& i) noexcept { return i <= x; }
inline bool operator>=(const KvGeImpInterval& i, double x) noexcept { return x <= i; }
inline bool operator>=(const KvGeImpInterval& a, const KvGeImpInterval& b) noexcept { return b <= a; }

inline bool KvGeImpInterval::isDisjoint(const KvGeImpInterval& other) const noexcept {
    return other < *this || *this < other;
}
