#pragma once

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeHeapObject.h"

class KvGeInterval;

// The kernel-wide default knot tolerance.
inline constexpr double kvGeKnotTolerance = 1e-9;

// The knots of a B-spline and the tolerance within which two knots are one.
// The order of the knots is the caller's business; the searches and splits
// assume them non-decreasing.
class KvGeKnotVector : public KvGeHeapObject<KvGeKnotVector> {
public:
    explicit KvGeKnotVector(double tol) noexcept;
    KvGeKnotVector(int size, int growLength, double tol) noexcept;
    KvGeKnotVector(int count, const double knots[], double tol) noexcept;
    KvGeKnotVector(const KvGeDoubleArray& knots, double tol) noexcept;
    // A copy of other with every distinct knot's multiplicity raised by
    // `raise`. Empty when other's tolerance is not positive.
    KvGeKnotVector(int raise, const KvGeKnotVector& other) noexcept;
    KvGeKnotVector(const KvGeKnotVector& other) noexcept;
    ~KvGeKnotVector() = default;

    KvGeKnotVector& operator=(const KvGeKnotVector& other) noexcept;
    // The knots only; the tolerance stays.
    KvGeKnotVector& operator=(const KvGeDoubleArray& knots) noexcept;
    KvGeKnotVector& set(int count, const double knots[], double tol) noexcept;

    int length() const noexcept { return mKnots.length(); }
    int logicalLength() const noexcept { return mKnots.logicalLength(); }
    int physicalLength() const noexcept { return mKnots.physicalLength(); }
    int growLength() const noexcept { return mKnots.growLength(); }
    KvGeKnotVector& setLogicalLength(int n) noexcept {
        mKnots.setLogicalLength(n);
        return *this;
    }
    KvGeKnotVector& setPhysicalLength(int n) noexcept {
        mKnots.setPhysicalLength(n);
        return *this;
    }
    KvGeKnotVector& setGrowLength(int n) noexcept {
        mKnots.setGrowLength(n);
        return *this;
    }
    bool isEmpty() const noexcept { return mKnots.isEmpty(); }
    double& operator[](int i) noexcept { return mKnots[i]; }
    double operator[](int i) const noexcept { return mKnots[i]; }
    double* asArrayPtr() noexcept { return mKnots.asArrayPtr(); }
    const double* asArrayPtr() const noexcept { return mKnots.asArrayPtr(); }
    // First and last knot; 0 for an empty vector.
    double startParam() const noexcept { return isEmpty() ? 0.0 : mKnots.first(); }
    double endParam() const noexcept { return isEmpty() ? 0.0 : mKnots.last(); }
    double tolerance() const noexcept { return mTol; }
    KvGeKnotVector& setTolerance(double tol) noexcept {
        mTol = tol;
        return *this;
    }

    bool contains(double x) const noexcept;
    bool isOn(double x) const noexcept;
    bool isEqualTo(const KvGeKnotVector& other) const noexcept;
    int multiplicityAt(int i) const noexcept;
    int numIntervals() const noexcept;
    void getDistinctKnots(KvGeDoubleArray& out) const noexcept;
    // The span of x for a spline of the given order, and its interval; -1,
    // with the interval untouched, for fewer than two knots or an order
    // below 1.
    int findSpan(int order, double x, KvGeInterval& interval) const noexcept;

    // Index of the new knot, or -1 when the vector could not grow.
    int append(double x) noexcept { return mKnots.append(x); }
    KvGeKnotVector& append(const KvGeDoubleArray& knots) noexcept {
        mKnots.append(knots);
        return *this;
    }
    // Joins other after this vector, the shared knot kept once; other is
    // rescaled in place. The two ranges share the total length in the
    // proportion ratio : 1, or other keeps its length when ratio is 0.
    KvGeKnotVector& append(KvGeKnotVector& other, double ratio) noexcept;
    // Inserts x once at its ordered position, after knots equal to it.
    KvGeKnotVector& insert(double x) noexcept;
    KvGeKnotVector& insertAt(int i, double x, int count = 1) noexcept;
    KvGeKnotVector& removeAt(int i) noexcept {
        mKnots.removeAt(i);
        return *this;
    }
    KvGeKnotVector& removeSubArray(int first, int last) noexcept {
        mKnots.removeSubArray(first, last);
        return *this;
    }
    KvGeKnotVector& reverse() noexcept;
    KvGeKnotVector& setRange(double a, double b) noexcept;
    // Cuts the knots at x in [k0, last knot) into head and tail, with headPad
    // and tailPad copies of x at the cut; returns the span of x, or -1 with
    // head and tail untouched when the cut is not possible.
    int split(double x, KvGeKnotVector& head, int headPad, KvGeKnotVector& tail,
              int tailPad) const noexcept;

private:
    // Binary search of the span indices low..high, unclamped.
    int searchSpan(int low, int high, double x) const noexcept;

    KvGeDoubleArray mKnots{0, 8};
    double mTol;
};
