/*
 * Wraps a KvGeImpInterval in a handle that forwards each call to it after a null check. Values
 * come back as results or through references, and operations producing intervals write into
 * handles the caller supplies, which must already have an interval of their own. Copying a handle
 * copies the interval, so two owning handles do not share changes, whereas a borrowing handle
 * changes the embedded interval directly. The free comparison operators reach the implementation
 * through impInterval.
 */
#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeImpInterval.h"

// Public handle over a parameter interval: owns its implementation, or
// borrows one that a curve embeds (see KvGeImpInterval::asHandle).
//
// When the implementation cannot be allocated the handle holds none: its
// queries then answer false (lengths -1, bounds 0) and its setters do nothing.
class KvGeInterval : public KvGeHeapObject<KvGeInterval> {
public:
    // Unbounded on both sides; the explicit keyword keeps a plain number from silently turning
    // into an interval through its tolerance.
    explicit KvGeInterval(double tol = 1e-12) noexcept;
    KvGeInterval(double lower, double upper, double tol = 1e-12) noexcept;
    KvGeInterval(bool boundedBelow, double bound, double tol = 1e-12) noexcept;
    // An owning handle of a copy of the other's interval.
    KvGeInterval(const KvGeInterval& other) noexcept;
    ~KvGeInterval();
    // Gives up its own interval (deleting it when owned) and owns a copy of
    // the other's.
    KvGeInterval& operator=(const KvGeInterval& other) noexcept;

    // The interval this handle stands for, or null.
    KvGeImpInterval* impInterval() noexcept { return mImp; }
    // Passes constness on: a const handle does not let its interval be changed through this
    // pointer.
    const KvGeImpInterval* impInterval() const noexcept { return mImp; }

    KvGeInterval& set(double lower, double upper) noexcept {
        if (mImp) mImp->set(lower, upper);
        return *this;
    }
    // Bounds one side and opens the other: set(true, 2.0) means everything from 2 upwards.
    KvGeInterval& set(bool boundedBelow, double bound) noexcept {
        if (mImp) mImp->set(boundedBelow, bound);
        return *this;
    }
    KvGeInterval& setLower(double lower) noexcept {
        if (mImp) mImp->setLower(lower);
        return *this;
    }
    KvGeInterval& setUpper(double upper) noexcept {
        if (mImp) mImp->setUpper(upper);
        return *this;
    }
    KvGeInterval& setUnbounded() noexcept {
        if (mImp) mImp->setUnbounded();
        return *this;
    }
    KvGeInterval& setTolerance(double tol) noexcept {
        if (mImp) mImp->setTolerance(tol);
        return *this;
    }

    double tolerance() const noexcept { return mImp ? mImp->tolerance() : 0.0; }
    double lowerBound() const noexcept { return mImp ? mImp->lowerBound() : 0.0; }
    // The stored number is returned even if that side is open, so check isBoundedAbove before
    // relying on it.
    double upperBound() const noexcept { return mImp ? mImp->upperBound() : 0.0; }
    void getBounds(double& lower, double& upper) const noexcept {
        if (mImp)
            mImp->getBounds(lower, upper);
        else
            lower = upper = 0.0;
    }

    bool isBoundedBelow() const noexcept { return mImp && mImp->isBoundedBelow(); }
    bool isBoundedAbove() const noexcept { return mImp && mImp->isBoundedAbove(); }
    bool isBounded() const noexcept { return mImp && mImp->isBounded(); }
    // True as soon as one side is open. Without an interval both this and isBounded are false, so
    // neither can stand for the negation of the other.
    bool isUnbounded() const noexcept { return mImp && mImp->isUnbounded(); }
    bool isSingleton() const noexcept { return mImp && mImp->isSingleton(); }
    // Also -1 when a side is open, and 0 when the ends lie within the tolerance of each other.
    double length() const noexcept { return mImp ? mImp->length() : -1.0; }
    // The upper bound is preferred; the lower one is returned only if the upper side is open, and
    // 0 if both are.
    double boundValue() const noexcept { return mImp ? mImp->boundValue() : 0.0; }

    bool contains(double x) const noexcept { return mImp && mImp->contains(x); }
    bool contains(const KvGeInterval& other) const noexcept {
        return mImp && other.mImp && mImp->contains(*other.mImp);
    }
    bool isEqualAtLower(double x) const noexcept { return mImp && mImp->isEqualAtLower(x); }
    bool isEqualAtUpper(double x) const noexcept { return mImp && mImp->isEqualAtUpper(x); }
    // The tolerance used is that of the left handle, so swapping the operands can change the
    // answer when the tolerances differ.
    bool hasEqualLowerEnd(const KvGeInterval& other) const noexcept {
        return mImp && other.mImp && mImp->hasEqualLowerEnd(*other.mImp);
    }
    bool hasEqualUpperEnd(const KvGeInterval& other) const noexcept {
        return mImp && other.mImp && mImp->hasEqualUpperEnd(*other.mImp);
    }
    // A handle without an interval equals nothing, not even itself, and != is then true.
    bool operator==(const KvGeInterval& other) const noexcept {
        return mImp && other.mImp && *mImp == *other.mImp;
    }
    bool operator!=(const KvGeInterval& other) const noexcept { return !(*this == other); }
    bool meetsAtUpper(const KvGeInterval& other) const noexcept {
        return mImp && other.mImp && mImp->meetsAtUpper(*other.mImp);
    }
    // False here does not prove an overlap, since it is also the answer when either interval is
    // absent.
    bool isDisjoint(const KvGeInterval& other) const noexcept {
        return mImp && other.mImp && mImp->isDisjoint(*other.mImp);
    }

    bool intersectWith(const KvGeInterval& other, KvGeInterval& result) const noexcept {
        return mImp && other.mImp && result.mImp && mImp->intersectWith(*other.mImp, *result.mImp);
    }
    // Without all three intervals result stays unchanged, and the caller gets no sign of it.
    void getHull(const KvGeInterval& other, KvGeInterval& result) const noexcept {
        if (mImp && other.mImp && result.mImp) mImp->getHull(*other.mImp, *result.mImp);
    }
    // Returns how many results were filled, from 0 to 2, starting with result1. Zero means that
    // nothing remains or that an interval is absent; result2 must have one even when a single
    // piece is expected.
    int subtract(const KvGeInterval& other, KvGeInterval& result1,
                 KvGeInterval& result2) const noexcept {
        if (!mImp || !other.mImp || !result1.mImp || !result2.mImp) return 0;
        return mImp->subtract(*other.mImp, *result1.mImp, *result2.mImp);
    }
    bool overlapAtUpper(const KvGeInterval& other, KvGeInterval& result) const noexcept {
        return mImp && other.mImp && result.mImp && mImp->overlapAtUpper(*other.mImp, *result.mImp);
    }
    // With no interval value is left alone and the answer is false, unlike an unbounded interval,
    // which answers true.
    bool wrapPeriodic(double period, double& value) const noexcept {
        return mImp && mImp->wrapPeriodic(period, value);
    }

private:
    // asHandle needs the private Borrow tag and constructor.
    friend class KvGeImpInterval;
    // release tests only the sign: positive is deleted, negative is left alone, and 0 goes with a
    // null pointer.
    static constexpr std::int32_t kOwned = 37;
    static constexpr std::int32_t kBorrowed = -37;

    // The borrowing form made by KvGeImpInterval::asHandle.
    struct Borrow {};
    // Takes no copy, so imp must outlive every use of this handle apart from its destruction,
    // which does not touch a borrowed interval.
    KvGeInterval(KvGeImpInterval& imp, Borrow) noexcept;

    // Expects the handle to hold nothing it owns, as the former pointer is simply overwritten.
    void adopt(KvGeImpInterval* imp) noexcept;
    void release() noexcept;

    KvGeImpInterval* mImp = nullptr;
    std::int32_t mOwnership = 0;
};

// Orderings of the handles, as those of their intervals; a handle without an
// interval is in no order.
inline bool operator<(const KvGeInterval& i, double x) noexcept {
    return i.impInterval() && *i.impInterval() < x;
}
inline bool operator<(double x, const KvGeInterval& i) noexcept {
    return i.impInterval() && x < *i.impInterval();
}
inline bool operator<(const KvGeInterval& a, const KvGeInterval& b) noexcept {
    return a.impInterval() && b.impInterval() && *a.impInterval() < *b.impInterval();
}
// The > and >= forms swap the operands of < and <=, so the rule for a missing interval carries
// over.
inline bool operator>(const KvGeInterval& i, double x) noexcept { return x < i; }
inline bool operator>(double x, const KvGeInterval& i) noexcept { return i < x; }
inline bool operator>(const KvGeInterval& a, const KvGeInterval& b) noexcept { return b < a; }
// Below x, or ending at x within the tolerance. This is not the negation of >: for [0, 5] and 3
// both are false, since 3 lies inside.
inline bool operator<=(const KvGeInterval& i, double x) noexcept {
    return i.impInterval() && *i.impInterval() <= x;
}
inline bool operator<=(double x, const KvGeInterval& i) noexcept {
    return i.impInterval() && x <= *i.impInterval();
}
// Touching is tested strictly, so with zero tolerances [0, 1] <= [1, 2] is false.
inline bool operator<=(const KvGeInterval& a, const KvGeInterval& b) noexcept {
    return a.impInterval() && b.impInterval() && *a.impInterval() <= *b.impInterval();
}
inline bool operator>=(double x, const KvGeInterval& i) noexcept { return i <= x; }
inline bool operator>=(const KvGeInterval& i, double x) noexcept { return x <= i; }
inline bool operator>=(const KvGeInterval& a, const KvGeInterval& b) noexcept { return b <= a; }
