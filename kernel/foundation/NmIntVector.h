#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"

// Dense int32 vector of the numerical layer: LU row permutations, index and
// flag vectors. Elements always live in a located block next to the vector.
// When a block cannot be had the vector is left empty (size 0).
//
// Operations between two vectors run over this vector's size; a shorter
// other operand is read only as far as it reaches (its missing elements make
// a comparison false and leave arithmetic elements unchanged). Arithmetic
// wraps on overflow.
class NmIntVector : public KvGeHeapObject<NmIntVector> {
public:
    NmIntVector() noexcept = default;
    explicit NmIntVector(int n) noexcept;
    NmIntVector(int n, int value) noexcept;
    NmIntVector(int n, const int* values) noexcept;
    NmIntVector(const NmIntVector& other) noexcept;
    NmIntVector(NmIntVector&& other) noexcept;
    NmIntVector& operator=(const NmIntVector& other) noexcept;
    NmIntVector& operator=(NmIntVector&& other) noexcept;
    ~NmIntVector();

    int size() const noexcept { return mSize; }
    // Reallocates only when n differs; in every case all elements become 0.
    void setSize(int n) noexcept;
    void fill(int value) noexcept;

    // No range check.
    int& operator[](int i) noexcept { return mData[i]; }
    int operator[](int i) const noexcept { return mData[i]; }

    NmIntVector& operator+=(const NmIntVector& w) noexcept;
    NmIntVector& operator-=(const NmIntVector& w) noexcept;
    NmIntVector& operator*=(int k) noexcept;
    NmIntVector& negate() noexcept;

    friend NmIntVector operator+(const NmIntVector& v, const NmIntVector& w) noexcept;
    friend NmIntVector operator-(const NmIntVector& v, const NmIntVector& w) noexcept;
    friend NmIntVector operator*(int k, const NmIntVector& v) noexcept;
    // Truncates toward zero; a division by 0 gives the empty vector.
    friend NmIntVector operator/(const NmIntVector& v, int k) noexcept;

    // All-quantified over this vector: v < w and v >= w can both be false, and
    // an empty v satisfies every relation except !=.
    friend bool operator==(const NmIntVector& v, const NmIntVector& w) noexcept;
    friend bool operator!=(const NmIntVector& v, const NmIntVector& w) noexcept;
    friend bool operator<(const NmIntVector& v, const NmIntVector& w) noexcept;
    friend bool operator<=(const NmIntVector& v, const NmIntVector& w) noexcept;
    friend bool operator>(const NmIntVector& v, const NmIntVector& w) noexcept;
    friend bool operator>=(const NmIntVector& v, const NmIntVector& w) noexcept;
    friend bool operator==(const NmIntVector& v, int k) noexcept;
    friend bool operator!=(const NmIntVector& v, int k) noexcept;
    friend bool operator<(const NmIntVector& v, int k) noexcept;
    friend bool operator<=(const NmIntVector& v, int k) noexcept;
    friend bool operator>(const NmIntVector& v, int k) noexcept;
    friend bool operator>=(const NmIntVector& v, int k) noexcept;

private:
    void reallocate(int n) noexcept;
    template <class Relation>
    bool allPairs(const NmIntVector& w, Relation relation) const noexcept;
    template <class Relation>
    bool allElements(int k, Relation relation) const noexcept;

    std::int32_t mSize = 0;
    std::int32_t* mData = nullptr;
};
