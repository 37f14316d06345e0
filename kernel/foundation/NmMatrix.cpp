/*
 * Provides storage, copying, element access by row, column and diagonal, and plain arithmetic for
 * a dense matrix whose elements sit in one row-major block. Constructors, copies and size changes
 * get their block through reallocate, which keeps the dimensions and the block in step: a failed
 * allocation yields a 0 x 0 matrix. Later loops are bounded by the dimensions, so they then do
 * nothing instead of touching a null block. Binary operators build their result in a fresh object
 * and return it.
 */
#include "kernel/foundation/NmMatrix.h"

#include <algorithm>
#include <utility>

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/NmStorage.h"

namespace {

// Element blocks carry the allocation tag of double storage.
constexpr std::int32_t kDoubleStorageTag = KvGeDoubleArray::allocTag();

}  // namespace

// Old elements are lost, even when the new block cannot be had; callers that need them must copy
// first. Negative dimensions count as 0, so (-2, 5) gives a 0 x 5 matrix with no block.
void NmMatrix::reallocate(int rows, int cols) noexcept {
    nmstorage::release(mData);
    mData = nullptr;
    mRows = std::max(rows, 0);
    mCols = std::max(cols, 0);
    if (count() == 0) return;
    mData = nmstorage::allocate<double>(count(), kDoubleStorageTag, this);
    // Zero dimensions make count() 0, which every element loop relies on when there is no block.
    if (!mData) mRows = mCols = 0;
}

NmMatrix::NmMatrix(int n) noexcept { reallocate(n, n); }

NmMatrix::NmMatrix(int rows, int cols) noexcept { reallocate(rows, cols); }

NmMatrix::NmMatrix(int n, double value) noexcept {
    reallocate(n, n);
    setToScaledIdentity(value);
}

NmMatrix::NmMatrix(const NmVector& diagonal) noexcept {
    reallocate(diagonal.size(), diagonal.size());
    setDiagonal(diagonal);
}

NmMatrix::NmMatrix(const NmMatrix& other) noexcept {
    reallocate(other.mRows, other.mCols);
    if (mData) std::copy_n(other.mData, count(), mData);
}

// The source is left 0 x 0 without a block, so its destructor does not release the block taken
// over here.
NmMatrix::NmMatrix(NmMatrix&& other) noexcept
    : mRows(std::exchange(other.mRows, 0)),
      mCols(std::exchange(other.mCols, 0)),
      mData(std::exchange(other.mData, nullptr)) {}

NmMatrix& NmMatrix::operator=(const NmMatrix& other) noexcept {
    if (this == &other) return *this;
    // Equal dimensions reuse the present block. After a failed reallocation mData is null and the
    // copy is skipped, leaving this matrix 0 x 0.
    if (mRows != other.mRows || mCols != other.mCols) reallocate(other.mRows, other.mCols);
    if (mData) std::copy_n(other.mData, count(), mData);
    return *this;
}

NmMatrix& NmMatrix::operator=(NmMatrix&& other) noexcept {
    if (this == &other) return *this;
    nmstorage::release(mData);
    mRows = std::exchange(other.mRows, 0);
    mCols = std::exchange(other.mCols, 0);
    mData = std::exchange(other.mData, nullptr);
    return *this;
}

NmMatrix::~NmMatrix() { nmstorage::release(mData); }

void NmMatrix::setSize(int rows, int cols) noexcept {
    if (rows != mRows || cols != mCols) reallocate(rows, cols);
    fill(0.0);
}

// i is not checked. The loop is bounded by result.size(), not mCols, so a result that came out
// shorter is not overrun.
NmVector NmMatrix::row(int i) const noexcept {
    NmVector result(mCols);
    for (int j = 0; j < result.size(); ++j) result[j] = get(i, j);
    return result;
}

NmVector NmMatrix::column(int j) const noexcept {
    NmVector result(mRows);
    for (int i = 0; i < result.size(); ++i) result[i] = get(i, j);
    return result;
}

void NmMatrix::setRow(int i, const NmVector& v) noexcept {
    if (i < 0 || i >= mRows || v.size() != mCols) return;
    for (int j = 0; j < mCols; ++j) at(i, j) = v[j];
}

void NmMatrix::setColumn(int j, const NmVector& v) noexcept {
    if (j < 0 || j >= mCols || v.size() != mRows) return;
    for (int i = 0; i < mRows; ++i) at(i, j) = v[i];
}

NmVector NmMatrix::diagonal() const noexcept {
    // A square matrix's diagonal; a non-square one gives its leading part.
    NmVector result(std::min(mRows, mCols));
    for (int i = 0; i < result.size(); ++i) result[i] = get(i, i);
    return result;
}

void NmMatrix::fill(double x) noexcept {
    if (mData) std::fill_n(mData, count(), x);
}

void NmMatrix::setDiagonal(const NmVector& v) noexcept {
    fill(0.0);
    // The shortest of the three lengths limits the writes: two values in a 3 x 3 matrix leave
    // element (2, 2) at 0.
    const int n = std::min({mRows, mCols, v.size()});
    for (int i = 0; i < n; ++i) at(i, i) = v[i];
}

void NmMatrix::setToScaledIdentity(double x) noexcept {
    fill(0.0);
    const int n = std::min(mRows, mCols);
    for (int i = 0; i < n; ++i) at(i, i) = x;
}

// An index outside the leading square leaves the plain identity. Applied to a column vector,
// coordinate a becomes c*x_a - s*x_b and b becomes s*x_a + c*x_b, so c = 0, s = 1 takes (1, 0) to
// (0, 1).
void NmMatrix::setRotation(int a, int b, double c, double s) noexcept {
    setToScaledIdentity(1.0);
    const int n = std::min(mRows, mCols);
    if (a < 0 || b < 0 || a >= n || b >= n) return;
    at(a, a) = c;
    at(b, b) = c;
    at(a, b) = -s;
    at(b, a) = s;
}

NmMatrix NmMatrix::transposed() const noexcept {
    NmMatrix result(mCols, mRows);
    for (int i = 0; i < result.mRows; ++i)
        for (int j = 0; j < result.mCols; ++j) result.at(i, j) = get(j, i);
    return result;
}

// Square matrices swap each pair once, since j stays below i; running j over the full row would
// swap everything back. Other shapes need a second block because the row length changes.
void NmMatrix::transposeInPlace() noexcept {
    if (isSquare()) {
        for (int i = 0; i < mRows; ++i)
            for (int j = 0; j < i; ++j) std::swap(at(i, j), at(j, i));
        return;
    }
    *this = transposed();
}

NmVector operator*(const NmMatrix& m, const NmVector& v) noexcept {
    NmVector result(m.mRows);
    // Missing elements of v count as 0: a 2 x 3 matrix times a vector of 2 ignores its third
    // column.
    const int n = std::min(m.mCols, v.size());
    for (int i = 0; i < result.size(); ++i) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += m.get(i, j) * v[j];
        result[i] = sum;
    }
    return result;
}

NmVector operator*(const NmVector& v, const NmMatrix& m) noexcept {
    NmVector result(m.mCols);
    const int n = std::min(m.mRows, v.size());
    for (int j = 0; j < result.size(); ++j) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += v[i] * m.get(i, j);
        result[j] = sum;
    }
    return result;
}

NmMatrix operator*(const NmMatrix& a, const NmMatrix& b) noexcept {
    NmMatrix result(a.mRows, b.mCols);
    // Only the inner dimension is cut to the shorter side; the result keeps a's rows and b's
    // columns.
    const int n = std::min(a.mCols, b.mRows);
    for (int i = 0; i < result.mRows; ++i)
        for (int j = 0; j < result.mCols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k) sum += a.get(i, k) * b.get(k, j);
            result.at(i, j) = sum;
        }
    return result;
}

NmMatrix operator*(double x, const NmMatrix& m) noexcept {
    NmMatrix result(m);
    result *= x;
    return result;
}

// If the copy of a cannot be had, result is 0 x 0 and the addition runs over no elements.
NmMatrix operator+(const NmMatrix& a, const NmMatrix& b) noexcept {
    NmMatrix result(a);
    result += b;
    return result;
}

NmMatrix operator-(const NmMatrix& a, const NmMatrix& b) noexcept {
    NmMatrix result(a);
    result -= b;
    return result;
}

NmMatrix& NmMatrix::operator*=(double x) noexcept {
    for (std::size_t k = 0; k < count(); ++k) mData[k] *= x;
    return *this;
}

NmMatrix& NmMatrix::operator/=(double x) noexcept {
    for (std::size_t k = 0; k < count(); ++k) mData[k] /= x;
    return *this;
}

NmMatrix& NmMatrix::operator+=(const NmMatrix& b) noexcept {
    // Elements pair up by position in the block, so element (i, j) meets (i, j) only when both
    // matrices have the same column count.
    const std::size_t n = std::min(count(), b.count());
    for (std::size_t k = 0; k < n; ++k) mData[k] += b.mData[k];
    return *this;
}

NmMatrix& NmMatrix::operator-=(const NmMatrix& b) noexcept {
    const std::size_t n = std::min(count(), b.count());
    for (std::size_t k = 0; k < n; ++k) mData[k] -= b.mData[k];
    return *this;
}

// The product is complete in its own block before the assignment replaces this one, so b may be
// this same matrix.
NmMatrix& NmMatrix::operator*=(const NmMatrix& b) noexcept {
    *this = *this * b;
    return *this;
}
