// Sample-point lists: cells in insertion order, linked in list order.
#include "kernel/entities/sampling/KvGeSamplePointList.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "kernel/foundation/KvGeHookTable.h"
#include "kernel/foundation/NmIntVector.h"

// A negative k counts as 0. If the allocation fails, the dimension stays k with capacity 0, and a
// later insertion tries again through reset.
KvGeSamplePointList::KvGeSamplePointList(int k) noexcept : mDimension(std::max(k, 0)) {
    reallocate(kBlockCells, mDimension, false);
}

KvGeSamplePointList::KvGeSamplePointList(const NmVector& sample) noexcept {
    if (!reallocate(kBlockCells, sample.size(), false)) return;
    for (int i = 0; i < mDimension; ++i) mValues[i] = sample[i];
    mNext[0] = -1;
    mCount = 1;
    mTail = mCursor = 0;
}

KvGeSamplePointList::~KvGeSamplePointList() { release(); }

// Count, tail, cursor and dimension are left alone, because reallocate calls this in the middle of
// a growth and the samples live on in the new arrays.
void KvGeSamplePointList::release() noexcept {
    freeArray(mNext);
    freeArray(mValues);
    mNext = nullptr;
    mValues = nullptr;
    mCapacity = 0;
}

// Both new arrays are obtained before the old ones are freed, which is what lets a failure change
// nothing. With keep, the dimension must equal the current one, since the values are copied as one
// flat block.
bool KvGeSamplePointList::reallocate(int capacity, int dimension, bool keep) noexcept {
    if (capacity <= 0 || dimension < 0) return false;
    const auto cells = static_cast<std::size_t>(capacity);
    const std::size_t values = cells * static_cast<std::size_t>(dimension);
    auto* next = static_cast<int*>(allocateArrayNear(cells * sizeof(int), 0, cells, this));
    if (!next) return false;
    double* stored = nullptr;
    if (values > 0) {
        stored = static_cast<double*>(allocateArrayNear(values * sizeof(double), 0, values, this));
        if (!stored) {
            freeArray(next);
            return false;
        }
    }
    std::fill(next, next + cells, 0);
    std::fill(stored, stored + values, 0.0);
    if (keep && mNext) {
        std::copy(mNext, mNext + mCount, next);
        if (stored && mValues)
            std::copy(mValues, mValues + static_cast<std::size_t>(mCount) * dimension, stored);
    }
    release();
    mNext = next;
    mValues = stored;
    mCapacity = capacity;
    mDimension = dimension;
    return true;
}

// Values lie cell after cell: with dimension 6, cell 4 starts at value 24. The product is taken in
// ptrdiff_t so that it cannot overflow an int. The cell is not checked here, unlike in valuesAt.
double* KvGeSamplePointList::cellValues(int cell) noexcept {
    return mValues + static_cast<std::ptrdiff_t>(cell) * mDimension;
}

const double* KvGeSamplePointList::valuesAt(int cell) const noexcept {
    if (!holds(cell) || !mValues) return nullptr;
    return mValues + static_cast<std::ptrdiff_t>(cell) * mDimension;
}

// ----------------------------------------------------------------- insertion

bool KvGeSamplePointList::insertAfterCursor(const NmVector& sample) noexcept {
    if (!mNext && !reset(sample.size())) return false;
    if (sample.size() != mDimension) return false;
    // After the last sample the cursor stands nowhere: inserting there would
    // overwrite cell 0.
    if (mCursor == -1 ? mCount > 0 : !holds(mCursor)) return false;
    if (mCount == mCapacity &&
        (mCapacity > INT_MAX - kBlockCells || !reallocate(mCapacity + kBlockCells, mDimension, true)))
        return false;

    // A cursor of -1 can only mean an empty list by now, so the sample goes to cell 0; otherwise
    // it takes the first unused cell.
    const int cell = mCursor == -1 ? 0 : mCount;
    double* values = cellValues(cell);
    for (int i = 0; i < mDimension; ++i) values[i] = sample[i];
    if (mCursor == -1) {
        mNext[0] = -1;
        mTail = mCursor = 0;
        mCount = 1;
        return true;
    }
    // The new cell takes over the cursor's successor before the cursor is relinked; the other way
    // round it would point to itself and the rest would be lost. With 0 -> 1 -> 2 and the cursor
    // on 0, new cell 3 gives 0 -> 3 -> 1 -> 2.
    mNext[cell] = mNext[mCursor];
    mNext[mCursor] = cell;
    // A sample put in after the tail has inherited the end mark -1, so it is the new tail.
    if (mCursor == mTail) mTail = cell;
    mCursor = cell;
    ++mCount;
    return true;
}

// On an empty list the tail is -1, which is the cursor value insertAfterCursor needs to fill cell
// 0.
bool KvGeSamplePointList::append(const NmVector& sample) noexcept {
    mCursor = mTail;
    return insertAfterCursor(sample);
}

bool KvGeSamplePointList::insertList(const KvGeSamplePointList& other) noexcept {
    const int n = other.mCount;
    if (n == 0) return true;
    if (mNext && other.mDimension != mDimension) return false;
    if (mCursor == -1 ? mCount > 0 : !holds(mCursor)) return false;
    // The other list's order is taken first: it may be this very list, whose
    // links change as the samples go in.
    NmIntVector order(n);
    if (order.size() != n) return false;
    // The walk can start at cell 0 because the first sample never sits anywhere else.
    int cell = 0;
    for (int i = 0; i < n; ++i) {
        order[i] = cell;
        cell = other.mNext[cell];
    }
    if (!mNext && !reset(other.mDimension)) return false;
    // Room for all of them at once, so that nothing goes in half.
    const int needed = mCount + n;
    if (needed > mCapacity) {
        if (needed > INT_MAX - kBlockCells) return false;
        // Rounds up to whole blocks: 250 samples plus 10 need 260 cells, so (260 + 255) / 256 = 2
        // blocks, 512 cells.
        const int blocks = (needed + kBlockCells - 1) / kBlockCells;
        if (!reallocate(blocks * kBlockCells, mDimension, true)) return false;
    }
    NmVector sample(mDimension);
    if (sample.size() != mDimension) return false;
    for (int i = 0; i < n; ++i) {
        // Neither call can fail here: dimension, cursor and capacity were settled above. Each
        // insertion moves the cursor on, which keeps the other list's order.
        other.readAt(order[i], sample);
        insertAfterCursor(sample);
    }
    return true;
}

bool KvGeSamplePointList::appendList(const KvGeSamplePointList& other) noexcept {
    mCursor = mTail;
    return insertList(other);
}

// ---------------------------------------------------------------- traversal

void KvGeSamplePointList::advance() noexcept { mCursor = next(mCursor); }

// Only the cell's direct successor is compared, so this holds one step past the cell and not
// further on. For the last cell the link is -1, which matches the cursor after it has run off the
// end.
bool KvGeSamplePointList::hasPassed(int cell) const noexcept {
    return !holds(cell) || mNext[cell] == mCursor;
}

// With cell -1 this asks whether the cursor stands on the last sample.
bool KvGeSamplePointList::isNextAfterCursor(int cell) const noexcept {
    return holds(mCursor) && mNext[mCursor] == cell;
}

int KvGeSamplePointList::countBetween(int a, int b) const noexcept {
    if (!holds(a) || !holds(b)) return 0;
    int k = 1;
    for (int cell = a; cell != b; ++k) {
        cell = mNext[cell];
        // Running off the end means b lies before a. The bound on k also ends the walk after as
        // many steps as there are samples.
        if (cell < 0 || k >= mCount) return 0;
    }
    return k;
}

int KvGeSamplePointList::middle(int a, int b) const noexcept {
    // Nine samples give 10 / 2 - 1 = 4 steps, the fifth sample; two give 3 / 2 - 1 = 0, so a
    // itself. An unconnected pair counts 0 and gives -1, which also returns a.
    const int steps = (countBetween(a, b) + 1) / 2 - 1;
    int cell = a;
    for (int i = 0; i < steps; ++i) cell = mNext[cell];
    return cell;
}

bool KvGeSamplePointList::readAt(int cell, NmVector& out) const noexcept {
    if (!holds(cell)) return false;
    if (out.size() != mDimension) {
        out.setSize(mDimension);
        if (out.size() != mDimension) return false;
    }
    const double* values = valuesAt(cell);
    for (int i = 0; i < mDimension; ++i) out[i] = values[i];
    return true;
}

// ------------------------------------------------------------ whole list

template <class Map>
bool KvGeSamplePointList::remap(int dimension, Map map) noexcept {
    if (dimension < 0) return false;
    // Without storage there are no samples to map, and only the dimension is recorded.
    if (!mNext) {
        mDimension = dimension;
        return true;
    }
    // The map reads from this copy, since at an unchanged dimension it writes over the very values
    // it is computing from.
    NmVector old(mDimension);
    if (old.size() != mDimension) return false;
    if (dimension == mDimension) {
        for (int cell = 0; cell < mCount; ++cell) {
            double* values = cellValues(cell);
            for (int i = 0; i < mDimension; ++i) old[i] = values[i];
            map(old, values);
        }
        return true;
    }
    // Sized by capacity, not count, so that the link array still matches. Cells keep their
    // numbers, and links, cursor and tail stay valid.
    const std::size_t total = static_cast<std::size_t>(mCapacity) * dimension;
    double* stored = nullptr;
    if (total > 0) {
        stored = static_cast<double*>(allocateArrayNear(total * sizeof(double), 0, total, this));
        if (!stored) return false;
        std::fill(stored, stored + total, 0.0);
    }
    for (int cell = 0; cell < mCount; ++cell) {
        const double* values = cellValues(cell);
        for (int i = 0; i < mDimension; ++i) old[i] = values[i];
        map(old, stored + static_cast<std::ptrdiff_t>(cell) * dimension);
    }
    freeArray(mValues);
    mValues = stored;
    mDimension = dimension;
    return true;
}

bool KvGeSamplePointList::transformBy(const NmMatrix& m) noexcept {
    const int rows = m.rows();
    // Surplus matrix columns are ignored, and sample values beyond the last column contribute
    // nothing.
    const int cols = std::min(m.cols(), mDimension);
    return remap(rows, [&](const NmVector& old, double* out) {
        for (int i = 0; i < rows; ++i) {
            double sum = 0.0;
            for (int j = 0; j < cols; ++j) sum += m.get(i, j) * old[j];
            out[i] = sum;
        }
    });
}

bool KvGeSamplePointList::translateBy(const NmVector& v) noexcept {
    // Where v is shorter than a sample, the remaining values stay unchanged; surplus values of v
    // are ignored.
    const int n = std::min(v.size(), mDimension);
    return remap(mDimension, [&](const NmVector& old, double* out) {
        for (int i = 0; i < mDimension; ++i) out[i] = i < n ? old[i] + v[i] : old[i];
    });
}

bool KvGeSamplePointList::transformSamples(const NmMatrix& a, const NmVector& b) noexcept {
    // A sample is a point half followed by a derivative half of equal length, so an odd dimension
    // cannot be split.
    if (mDimension % 2 != 0) return false;
    const int d = mDimension / 2;
    const int k = a.rows();
    const int cols = std::min(a.cols(), d);
    return remap(2 * k, [&](const NmVector& old, double* out) {
        for (int i = 0; i < k; ++i) {
            // The shift b enters the point only, because a derivative is a direction that
            // translation does not change. Going from d = 3 to k = 2, old values 0-2 and 3-5
            // become new values 0-1 and 2-3.
            double point = i < b.size() ? b[i] : 0.0;
            double derivative = 0.0;
            for (int j = 0; j < cols; ++j) {
                point += a.get(i, j) * old[j];
                derivative += a.get(i, j) * old[d + j];
            }
            out[i] = point;
            out[k + i] = derivative;
        }
    });
}

// ------------------------------------------------------------- resetting

bool KvGeSamplePointList::reset(int k) noexcept {
    if (k < 0) return false;
    // At an unchanged dimension the storage is reused, including any blocks it has grown by.
    if ((k != mDimension || !mNext) && !reallocate(kBlockCells, k, false)) return false;
    // Still needed after a reallocation, which does not touch the count, tail or cursor.
    clear();
    return true;
}

void KvGeSamplePointList::clear() noexcept {
    if (mNext) std::fill(mNext, mNext + mCapacity, 0);
    if (mValues)
        std::fill(mValues, mValues + static_cast<std::size_t>(mCapacity) * mDimension, 0.0);
    mCount = 0;
    // Tail and cursor at -1 with a count of 0 form the empty state in which the next insertion
    // fills cell 0.
    mTail = mCursor = -1;
}

bool KvGeSamplePointList::replaceAtCursor(const NmVector& sample) noexcept {
    if (!mNext) {
        if (sample.size() == 0) return true;
        return reset(sample.size()) && insertAfterCursor(sample);
    }
    // An empty list that has storage is refused here, as its cursor is on no sample. Otherwise
    // only values change, and the links and cursor stay.
    if (!holds(mCursor) || sample.size() != mDimension) return false;
    double* values = cellValues(mCursor);
    for (int i = 0; i < mDimension; ++i) values[i] = sample[i];
    return true;
}
