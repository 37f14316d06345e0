#pragma once

#include "kernel/foundation/KvGeHeapObject.h"

// Dense double vector of the numerical layer. Up to four elements live inside
// the object, so the many short vectors of the solvers allocate nothing;
// longer ones take a located block next to the vector. When a block cannot be
// had the vector is left empty (size 0).
//
// Operations on two vectors run over this vector's size; a shorter other
// operand is read only as far as it reaches (its missing elements make a
// comparison false and leave arithmetic elements unchanged).
class NmVector : public KvGeHeapObject<NmVector> {
public:
    NmVector() noexcept = default;
    explicit NmVector(int n) noexcept;
    NmVector(int n, double value) noexcept;
    NmVector(int n, const double* src) noexcept;
    NmVector(const NmVector& other) noexcept;
    NmVector(NmVector&& other) noexcept;
    NmVector& operator=(const NmVector& other) noexcept;
    NmVector& operator=(NmVector&& other) noexcept;
    ~NmVector();

    // All elements 0; a longer vector whose size does not change keeps its
    // elements (only the inline room is cleared).
    void setSize(int n) noexcept;
    void setSize(int n, double value) noexcept;
    void assign(int n, const double* src) noexcept;
    // Keeps the first min(old, new) elements; new elements are 0.
    void resize(int n) noexcept;

    int size() const noexcept { return mSize; }
    // No range check.
    double& operator[](int i) noexcept { return mData[i]; }
    double operator[](int i) const noexcept { return mData[i]; }
    double valueAt(int i) const noexcept { return mData[i]; }

    void fill(double x) noexcept;
    NmVector& negate() noexcept;
    NmVector operator-() const noexcept;
    NmVector& operator+=(const NmVector& w) noexcept;
    NmVector& operator-=(const NmVector& w) noexcept;
    NmVector& operator*=(double x) noexcept;
    NmVector& operator/=(double x) noexcept;
    friend NmVector operator+(const NmVector& v, const NmVector& w) noexcept;
    friend NmVector operator-(const NmVector& v, const NmVector& w) noexcept;
    friend NmVector operator*(double x, const NmVector& v) noexcept;
    friend NmVector operator/(const NmVector& v, double x) noexcept;

    double dotProduct(const NmVector& w) const noexcept;
    // Of a non-empty vector; 0 for an empty one.
    double maxAbs() const noexcept;
    double max() const noexcept;
    double min() const noexcept;

    NmVector apply(double (*fn)(double)) const noexcept;
    NmVector& applyInPlace(double (*fn)(double)) noexcept;

    // Element-wise within 1e-12, or the relation for every element; an empty
    // vector satisfies each of them except isNotEqualTo.
    bool isEqualTo(const NmVector& w) const noexcept;
    bool isEqualTo(double x) const noexcept;
    bool isNotEqualTo(const NmVector& w) const noexcept;
    bool isNotEqualTo(double x) const noexcept;
    bool isLessThan(const NmVector& w) const noexcept;
    bool isLessThan(double x) const noexcept;
    bool isLessOrEqual(const NmVector& w) const noexcept;
    bool isLessOrEqual(double x) const noexcept;
    bool isGreaterThan(const NmVector& w) const noexcept;
    bool isGreaterThan(double x) const noexcept;
    bool isGreaterOrEqual(const NmVector& w) const noexcept;
    bool isGreaterOrEqual(double x) const noexcept;

    // Elements held inside the object.
    static constexpr int kInlineSize = 4;

private:
    bool onHeap() const noexcept { return mSize > kInlineSize; }
    void releaseHeap() noexcept;
    // Takes over the other's elements and leaves it empty; this vector holds
    // no block of its own.
    void takeFrom(NmVector& other) noexcept;
    template <class Relation>
    bool allPairs(const NmVector& w, Relation relation) const noexcept;
    template <class Relation>
    bool allElements(double x, Relation relation) const noexcept;

    int mSize = 0;
    double* mData = nullptr;
    double mInline[kInlineSize] = {0.0, 0.0, 0.0, 0.0};
};
