#include "kernel/foundation/NmVector.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/NmElementwise.h"
#include "kernel/foundation/NmStorage.h"

namespace {

// Element blocks carry the allocation tag of double storage.
constexpr std::int32_t kDoubleStorageTag = KvGeDoubleArray::allocTag();

constexpr double kEqualTolerance = 1e-12;

}  // namespace

void NmVector::releaseHeap() noexcept {
    if (onHeap()) nmstorage::release(mData);
}

void NmVector::takeFrom(NmVector& other) noexcept {
    mSize = other.mSize;
    if (other.onHeap()) {
        mData = other.mData;
    } else {
        std::copy_n(other.mInline, kInlineSize, mInline);
        mData = mSize > 0 ? mInline : nullptr;
    }
    other.mSize = 0;
    other.mData = nullptr;
}

NmVector::NmVector(int n) noexcept { setSize(n); }

NmVector::NmVector(int n, double value) noexcept { setSize(n, value); }

NmVector::NmVector(int n, const double* src) noexcept { assign(n, src); }

NmVector::NmVector(const NmVector& other) noexcept {
    setSize(other.mSize);
    std::copy_n(other.mData, mSize, mData);
}

NmVector::NmVector(NmVector&& other) noexcept { takeFrom(other); }

NmVector& NmVector::operator=(const NmVector& other) noexcept {
    if (this == &other) return *this;
    setSize(other.mSize);
    std::copy_n(other.mData, mSize, mData);
    return *this;
}

NmVector& NmVector::operator=(NmVector&& other) noexcept {
    if (this == &other) return *this;
    releaseHeap();
    takeFrom(other);
    return *this;
}

NmVector::~NmVector() { releaseHeap(); }

void NmVector::setSize(int n) noexcept {
    std::fill_n(mInline, kInlineSize, 0.0);
    if (n < 0) n = 0;
    if (n == mSize) return;
    releaseHeap();
    mSize = n;
    if (n == 0) {
        mData = nullptr;
    } else if (n <= kInlineSize) {
        mData = mInline;
    } else {
        mData = nmstorage::allocate<double>(static_cast<std::size_t>(n), kDoubleStorageTag, this);
        if (!mData) mSize = 0;
    }
}

void NmVector::setSize(int n, double value) noexcept {
    setSize(n);
    fill(value);
}

void NmVector::assign(int n, const double* src) noexcept {
    if (n < 0) n = 0;
    if (n == mSize && src == mData) return;
    // src may point into this vector's own storage: read it before letting go.
    if (n <= kInlineSize) {
        double staged[kInlineSize] = {0.0, 0.0, 0.0, 0.0};
        std::copy_n(src, n, staged);
        releaseHeap();
        std::copy_n(staged, kInlineSize, mInline);
        mSize = n;
        mData = n > 0 ? mInline : nullptr;
        return;
    }
    if (n == mSize) {
        std::copy(src, src + n, mData);  // forward copy: a source in this block starts at or after it
        return;
    }
    double* block = nmstorage::allocate<double>(static_cast<std::size_t>(n), kDoubleStorageTag, this);
    if (block) std::copy_n(src, n, block);
    releaseHeap();
    std::fill_n(mInline, kInlineSize, 0.0);
    mData = block;
    mSize = block ? n : 0;
}

void NmVector::resize(int n) noexcept {
    if (n < 0) n = 0;
    if (n == mSize) return;
    double* target = nullptr;
    if (n > kInlineSize) {
        target = nmstorage::allocate<double>(static_cast<std::size_t>(n), kDoubleStorageTag, this);
        if (!target) {
            releaseHeap();
            mSize = 0;
            mData = nullptr;
            return;
        }
    } else if (n > 0) {
        target = mInline;
    }
    const int kept = std::min(mSize, n);
    if (target != mData && target) std::copy_n(mData, kept, target);
    if (target == mInline) std::fill(mInline + kept, mInline + kInlineSize, 0.0);
    releaseHeap();
    mData = target;
    mSize = n;
}

void NmVector::fill(double x) noexcept { std::fill_n(mData, mSize, x); }

NmVector& NmVector::negate() noexcept {
    for (int i = 0; i < mSize; ++i) mData[i] = -mData[i];
    return *this;
}

NmVector NmVector::operator-() const noexcept {
    NmVector result(*this);
    result.negate();
    return result;
}

NmVector& NmVector::operator+=(const NmVector& w) noexcept {
    const int n = std::min(mSize, w.mSize);
    for (int i = 0; i < n; ++i) mData[i] += w.mData[i];
    return *this;
}

NmVector& NmVector::operator-=(const NmVector& w) noexcept {
    const int n = std::min(mSize, w.mSize);
    for (int i = 0; i < n; ++i) mData[i] -= w.mData[i];
    return *this;
}

NmVector& NmVector::operator*=(double x) noexcept {
    for (int i = 0; i < mSize; ++i) mData[i] *= x;
    return *this;
}

NmVector& NmVector::operator/=(double x) noexcept {
    for (int i = 0; i < mSize; ++i) mData[i] /= x;
    return *this;
}

NmVector operator+(const NmVector& v, const NmVector& w) noexcept {
    NmVector result(v);
    result += w;
    return result;
}

NmVector operator-(const NmVector& v, const NmVector& w) noexcept {
    NmVector result(v);
    result -= w;
    return result;
}

NmVector operator*(double x, const NmVector& v) noexcept {
    NmVector result(v);
    result *= x;
    return result;
}

NmVector operator/(const NmVector& v, double x) noexcept {
    NmVector result(v);
    result /= x;
    return result;
}

double NmVector::dotProduct(const NmVector& w) const noexcept {
    const int n = std::min(mSize, w.mSize);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += mData[i] * w.mData[i];
    return sum;
}

double NmVector::maxAbs() const noexcept {
    if (mSize == 0) return 0.0;
    double best = std::fabs(mData[0]);
    for (int i = 1; i < mSize; ++i) best = std::max(best, std::fabs(mData[i]));
    return best;
}

double NmVector::max() const noexcept {
    if (mSize == 0) return 0.0;
    double best = mData[0];
    for (int i = 1; i < mSize; ++i) best = std::max(best, mData[i]);
    return best;
}

double NmVector::min() const noexcept {
    if (mSize == 0) return 0.0;
    double best = mData[0];
    for (int i = 1; i < mSize; ++i) best = std::min(best, mData[i]);
    return best;
}

NmVector NmVector::apply(double (*fn)(double)) const noexcept {
    NmVector result(*this);
    result.applyInPlace(fn);
    return result;
}

NmVector& NmVector::applyInPlace(double (*fn)(double)) noexcept {
    for (int i = 0; i < mSize; ++i) mData[i] = fn(mData[i]);
    return *this;
}

template <class Relation>
bool NmVector::allPairs(const NmVector& w, Relation relation) const noexcept {
    return nmelementwise::allPairs(mData, mSize, w.mData, w.mSize, relation);
}

template <class Relation>
bool NmVector::allElements(double x, Relation relation) const noexcept {
    return nmelementwise::allElements(mData, mSize, x, relation);
}

namespace {
bool near(double a, double b) { return std::fabs(a - b) <= kEqualTolerance; }
}  // namespace

bool NmVector::isEqualTo(const NmVector& w) const noexcept { return allPairs(w, near); }
bool NmVector::isEqualTo(double x) const noexcept { return allElements(x, near); }
bool NmVector::isNotEqualTo(const NmVector& w) const noexcept {
    return mSize > 0 && !isEqualTo(w);
}
bool NmVector::isNotEqualTo(double x) const noexcept { return mSize > 0 && !isEqualTo(x); }

bool NmVector::isLessThan(const NmVector& w) const noexcept {
    return allPairs(w, [](double a, double b) { return a < b; });
}
bool NmVector::isLessThan(double x) const noexcept {
    return allElements(x, [](double a, double b) { return a < b; });
}
bool NmVector::isLessOrEqual(const NmVector& w) const noexcept {
    return allPairs(w, [](double a, double b) { return a <= b; });
}
bool NmVector::isLessOrEqual(double x) const noexcept {
    return allElements(x, [](double a, double b) { return a <= b; });
}
bool NmVector::isGreaterThan(const NmVector& w) const noexcept {
    return allPairs(w, [](double a, double b) { return a > b; });
}
bool NmVector::isGreaterThan(double x) const noexcept {
    return allElements(x, [](double a, double b) { return a > b; });
}
bool NmVector::isGreaterOrEqual(const NmVector& w) const noexcept {
    return allPairs(w, [](double a, double b) { return a >= b; });
}
bool NmVector::isGreaterOrEqual(double x) const noexcept {
    return allElements(x, [](double a, double b) { return a >= b; });
}
