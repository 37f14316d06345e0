/*
 * Implements an integer vector that owns one storage block, with element-wise arithmetic and
 * comparisons. Sizing goes through reallocate, which leaves size 0 and a null pointer when no
 * block is had; the fills, copies and loops run on the resulting size and so do nothing then.
 * Callers detect a failed allocation by comparing sizes. Arithmetic wraps modulo 2^32, and
 * comparisons hand their relation to shared element-wise helpers.
 */
#include "kernel/foundation/NmIntVector.h"

#include <algorithm>
#include <utility>

#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/NmElementwise.h"
#include "kernel/foundation/NmStorage.h"

namespace {

// Two's-complement wrap instead of signed overflow.
std::int32_t wrapped(std::uint32_t bits) noexcept { return static_cast<std::int32_t>(bits); }
// 2147483647 + 1 gives -2147483648.
std::int32_t add(std::int32_t a, std::int32_t b) noexcept {
    return wrapped(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t subtract(std::int32_t a, std::int32_t b) noexcept {
    return wrapped(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
// Keeps the low 32 bits: 65536 * 65536 gives 0.
std::int32_t multiply(std::int32_t a, std::int32_t b) noexcept {
    return wrapped(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// The smallest value, -2147483648, has no positive counterpart and maps to itself.
std::int32_t negated(std::int32_t a) noexcept { return wrapped(0u - static_cast<std::uint32_t>(a)); }

}  // namespace

// The old block goes first, so the content is lost even if the new allocation fails; callers that
// need values write them afterwards.
void NmIntVector::reallocate(int n) noexcept {
    nmstorage::release(mData);
    mData = nullptr;
    if (n > 0)
        mData = nmstorage::allocate<std::int32_t>(static_cast<std::size_t>(n),
                                                  KvGeIntArray::allocTag(), this);
    mSize = mData ? n : 0;
}

// Writes no element values itself, unlike setSize, which zeroes them.
NmIntVector::NmIntVector(int n) noexcept { reallocate(n); }

NmIntVector::NmIntVector(int n, int value) noexcept {
    reallocate(n);
    fill(value);
}

// values must hold at least n elements when n is positive.
NmIntVector::NmIntVector(int n, const int* values) noexcept {
    reallocate(n);
    std::copy_n(values, mSize, mData);
}

NmIntVector::NmIntVector(const NmIntVector& other) noexcept {
    reallocate(other.mSize);
    std::copy_n(other.mData, mSize, mData);
}

// The source is left empty, so its destructor does not release the block taken over here.
NmIntVector::NmIntVector(NmIntVector&& other) noexcept
    : mSize(std::exchange(other.mSize, 0)), mData(std::exchange(other.mData, nullptr)) {}

// Reuses the block when the sizes match. If a new one cannot be had, this vector ends up empty
// rather than keeping its old content.
NmIntVector& NmIntVector::operator=(const NmIntVector& other) noexcept {
    if (this == &other) return *this;
    if (mSize != other.mSize) reallocate(other.mSize);
    std::copy_n(other.mData, mSize, mData);
    return *this;
}

NmIntVector& NmIntVector::operator=(NmIntVector&& other) noexcept {
    // Without this test a self-move would release the block and then store the stale pointer
    // again.
    if (this == &other) return *this;
    nmstorage::release(mData);
    mSize = std::exchange(other.mSize, 0);
    mData = std::exchange(other.mData, nullptr);
    return *this;
}

NmIntVector::~NmIntVector() { nmstorage::release(mData); }

// Zeroes the elements even when the size stays the same, so no content survives the call.
void NmIntVector::setSize(int n) noexcept {
    if (n != mSize) reallocate(n);
    fill(0);
}

void NmIntVector::fill(int value) noexcept { std::fill_n(mData, mSize, value); }

// Works over the shorter length; elements of this vector beyond w keep their values.
NmIntVector& NmIntVector::operator+=(const NmIntVector& w) noexcept {
    const int n = std::min(mSize, w.mSize);
    for (int i = 0; i < n; ++i) mData[i] = add(mData[i], w.mData[i]);
    return *this;
}

NmIntVector& NmIntVector::operator-=(const NmIntVector& w) noexcept {
    const int n = std::min(mSize, w.mSize);
    for (int i = 0; i < n; ++i) mData[i] = subtract(mData[i], w.mData[i]);
    return *this;
}

NmIntVector& NmIntVector::operator*=(int k) noexcept {
    for (int i = 0; i < mSize; ++i) mData[i] = multiply(mData[i], k);
    return *this;
}

NmIntVector& NmIntVector::negate() noexcept {
    for (int i = 0; i < mSize; ++i) mData[i] = negated(mData[i]);
    return *this;
}

// The result takes its length from v: (1, 2, 3) + (10, 20) gives (11, 22, 3), while swapping the
// operands gives (11, 22).
NmIntVector operator+(const NmIntVector& v, const NmIntVector& w) noexcept {
    NmIntVector result(v);
    result += w;
    return result;
}

NmIntVector operator-(const NmIntVector& v, const NmIntVector& w) noexcept {
    NmIntVector result(v);
    result -= w;
    return result;
}

NmIntVector operator*(int k, const NmIntVector& v) noexcept {
    NmIntVector result(v);
    result *= k;
    return result;
}

NmIntVector operator/(const NmIntVector& v, int k) noexcept {
    // Division by zero yields an empty vector, which a caller can tell from a quotient by its size
    // if v is not empty.
    if (k == 0) return NmIntVector();
    // Dividing the smallest value by -1 overflows, so -1 takes the wrapping negation instead.
    // Other divisors truncate toward zero: -7 / 2 gives -3.
    NmIntVector result(v.mSize);
    for (int i = 0; i < result.mSize; ++i)
        result.mData[i] = k == -1 ? negated(v.mData[i]) : v.mData[i] / k;
    return result;
}

template <class Relation>
bool NmIntVector::allPairs(const NmIntVector& w, Relation relation) const noexcept {
    return nmelementwise::allPairs(mData, mSize, w.mData, w.mSize, relation);
}

template <class Relation>
bool NmIntVector::allElements(int k, Relation relation) const noexcept {
    // The braces make the compiler reject a narrowing conversion of k.
    return nmelementwise::allElements(mData, mSize, std::int32_t{k}, relation);
}

bool operator==(const NmIntVector& v, const NmIntVector& w) noexcept {
    return v.allPairs(w, [](int a, int b) { return a == b; });
}
// Negates == instead of passing its own relation, so the two operators give opposite answers for
// the same operands.
bool operator!=(const NmIntVector& v, const NmIntVector& w) noexcept { return !(v == w); }
bool operator<(const NmIntVector& v, const NmIntVector& w) noexcept {
    return v.allPairs(w, [](int a, int b) { return a < b; });
}
bool operator<=(const NmIntVector& v, const NmIntVector& w) noexcept {
    return v.allPairs(w, [](int a, int b) { return a <= b; });
}
bool operator>(const NmIntVector& v, const NmIntVector& w) noexcept {
    return v.allPairs(w, [](int a, int b) { return a > b; });
}
bool operator>=(const NmIntVector& v, const NmIntVector& w) noexcept {
    return v.allPairs(w, [](int a, int b) { return a >= b; });
}

bool operator==(const NmIntVector& v, int k) noexcept {
    return v.allElements(k, [](int a, int b) { return a == b; });
}
bool operator!=(const NmIntVector& v, int k) noexcept { return !(v == k); }
bool operator<(const NmIntVector& v, int k) noexcept {
    return v.allElements(k, [](int a, int b) { return a < b; });
}
bool operator<=(const NmIntVector& v, int k) noexcept {
    return v.allElements(k, [](int a, int b) { return a <= b; });
}
bool operator>(const NmIntVector& v, int k) noexcept {
    return v.allElements(k, [](int a, int b) { return a > b; });
}
bool operator>=(const NmIntVector& v, int k) noexcept {
    return v.allElements(k, [](int a, int b) { return a >= b; });
}
