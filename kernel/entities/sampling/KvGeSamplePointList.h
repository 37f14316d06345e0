#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/NmMatrix.h"
#include "kernel/foundation/NmVector.h"

// Samples of `dimension` values each, linked in list order. The first sample
// is always in cell 0; the others sit in cells 1 .. count - 1 in the order
// they were inserted and are linked in after the cursor, so list order and
// cell order differ. Samples are never removed one by one.
//
// Storage grows by 256 cells at a time. When it cannot be had the operation
// answers false and leaves the list as it was.
class KvGeSamplePointList : public KvGeHeapObject<KvGeSamplePointList> {
public:
    static constexpr int kBlockCells = 256;

    KvGeSamplePointList() noexcept = default;
    // 256 zeroed cells of k values, no sample.
    explicit KvGeSamplePointList(int k) noexcept;
    // 256 cells, the sample in cell 0.
    explicit KvGeSamplePointList(const NmVector& sample) noexcept;
    KvGeSamplePointList(const KvGeSamplePointList&) = delete;
    KvGeSamplePointList& operator=(const KvGeSamplePointList&) = delete;
    ~KvGeSamplePointList();

    // Links the sample in after the cursor, which moves to it. A list
    // without storage takes the sample's size. False for a sample of another
    // size, for a cursor that stands nowhere on a list that has samples, and
    // when storage cannot be had.
    bool insertAfterCursor(const NmVector& sample) noexcept;
    bool append(const NmVector& sample) noexcept;
    // Every sample of the other list in its list order, after the cursor.
    bool insertList(const KvGeSamplePointList& other) noexcept;
    bool appendList(const KvGeSamplePointList& other) noexcept;

    void advance() noexcept;
    void setCursor(int cell) noexcept { mCursor = cell; }
    int cursor() const noexcept { return mCursor; }
    int tail() const noexcept { return mTail; }
    int count() const noexcept { return mCount; }
    int dimension() const noexcept { return mDimension; }
    int capacity() const noexcept { return mCapacity; }
    // The cell after this one, -1 after the last (and for a cell holding no
    // sample).
    int next(int cell) const noexcept { return holds(cell) ? mNext[cell] : -1; }
    // The values of the sample in the cell, or null when it holds none.
    const double* valuesAt(int cell) const noexcept;

    // Has the cursor stepped past the cell? Loops that step the cursor from a
    // first cell stop on this at the last one. True for a cell holding no
    // sample, so that no such loop runs away.
    bool hasPassed(int cell) const noexcept;
    bool isNextAfterCursor(int cell) const noexcept;
    // Samples from a to b inclusive along the list; 0 when b does not follow a.
    int countBetween(int a, int b) const noexcept;
    // The cell (k + 1)/2 - 1 links on from a, k = countBetween(a, b); a itself
    // when that is not positive.
    int middle(int a, int b) const noexcept;
    // Copies the sample, sizing the output to the dimension; false, the
    // output untouched, for a cell holding no sample.
    bool readAt(int cell, NmVector& out) const noexcept;
    bool readAtCursor(NmVector& out) const noexcept { return readAt(mCursor, out); }

    // Every sample becomes m times it; the dimension becomes m's row count.
    bool transformBy(const NmMatrix& m) noexcept;
    bool translateBy(const NmVector& v) noexcept;
    // With A of k x d and b of k values, each sample (p, p') of 2d values
    // becomes (A p + b, A p') of 2k values.
    bool transformSamples(const NmMatrix& a, const NmVector& b) noexcept;

    // Empty, with samples of k values and (when k changes, or there is no
    // storage) 256 fresh cells.
    bool reset(int k) noexcept;
    // Empty; dimension and storage kept.
    void clear() noexcept;
    // The sample under the cursor becomes this one; a list without storage
    // takes it as its only sample (nothing for an empty sample).
    bool replaceAtCursor(const NmVector& sample) noexcept;

private:
    bool holds(int cell) const noexcept { return cell >= 0 && cell < mCount; }
    double* cellValues(int cell) noexcept;
    // Both arrays for `capacity` cells of `dimension` values, zeroed, the old
    // cells copied; false, nothing changed, when they cannot be had.
    bool reallocate(int capacity, int dimension, bool keep) noexcept;
    void release() noexcept;
    // Every sample becomes f(old values, new values); the value array is
    // replaced when the dimension changes.
    template <class Map>
    bool remap(int dimension, Map map) noexcept;

    int mDimension = 0;
    int* mNext = nullptr;
    double* mValues = nullptr;
    int mTail = -1;
    int mCursor = -1;
    int mCount = 0;
    int mCapacity = 0;
};
