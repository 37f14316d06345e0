/*
 * Manages the storage of a growable array of point-on-curve handles. Every slot up to the physical
 * length holds a constructed handle, while the logical length counts those in use, so filling a
 * slot is an assignment and freeing destroys the full physical count. Growing or resizing to a
 * nonzero size builds the new block before giving up the old one.
 */
#include "kernel/entities/points/KvGePointOnCurve2dArray.h"

#include <algorithm>

#include "kernel/foundation/KvGeHookTable.h"

namespace {

// Limits the part of a growth step that follows the current size; a larger grow length still
// applies in full.
constexpr int kGrowthCap = 4096;

}  // namespace

KvGePointOnCurve2dArray::KvGePointOnCurve2dArray(int physicalLength, int growLength)
    : mGrowLength(growLength) {
    if (physicalLength > 0) reallocate(physicalLength);
}

KvGePointOnCurve2dArray::~KvGePointOnCurve2dArray() { release(); }

KvGePointOnCurve2d* KvGePointOnCurve2dArray::allocStorage(int n, const void* owner) {
    void* block = allocateArrayNear(static_cast<std::size_t>(n) * sizeof(KvGePointOnCurve2d),
                                    KvGePointOnCurve2dArray::allocTag(),
                                    static_cast<std::size_t>(n), owner);
    auto* elements = static_cast<KvGePointOnCurve2d*>(block);
    if (elements)
        for (int i = 0; i < n; ++i) ::new (static_cast<void*>(elements + i)) KvGePointOnCurve2d();
    return elements;
}

void KvGePointOnCurve2dArray::freeStorage(KvGePointOnCurve2d* storage, int n) noexcept {
    if (!storage) return;
    for (int i = 0; i < n; ++i) storage[i].~KvGePointOnCurve2d();
    freeArray(storage);
}

void KvGePointOnCurve2dArray::release() noexcept {
    freeStorage(mData, mPhysicalLength);
    mData = nullptr;
    mPhysicalLength = 0;
    mLogicalLength = 0;
}

bool KvGePointOnCurve2dArray::reallocate(int n) {
    KvGePointOnCurve2d* fresh = allocStorage(n, this);
    if (!fresh) return false;
    const int kept = std::min(n, mLogicalLength);
    // Assigned, not copied bytewise: each implementation must learn its new
    // handle.
    for (int i = 0; i < kept; ++i) fresh[i] = mData[i];
    // The old block goes only after its handles are assigned across. On the first allocation it is
    // null and kept is 0.
    freeStorage(mData, mPhysicalLength);
    mData = fresh;
    mPhysicalLength = n;
    mLogicalLength = kept;
    return true;
}

KvGePointOnCurve2dArray& KvGePointOnCurve2dArray::setPhysicalLength(int n) {
    if (n < 0) n = 0;
    if (n == mPhysicalLength) return *this;
    if (n == 0 || !reallocate(n)) release();
    return *this;
}

KvGePointOnCurve2dArray& KvGePointOnCurve2dArray::setLogicalLength(int n) {
    if (n > mPhysicalLength) {
        // Adds the larger of the grow length and the capped current size: with grow length 8, 10
        // slots become 20 and 10000 become 14096.
        const int grown = mPhysicalLength + std::max(mGrowLength, std::min(mPhysicalLength, kGrowthCap));
        if (!reallocate(std::max(n, grown))) return *this;
    }
    // Shrinking only lowers the count; the handles past it stay constructed.
    mLogicalLength = std::max(n, 0);
    return *this;
}

KvGePointOnCurve2dArray& KvGePointOnCurve2dArray::insertAt(int index,
                                                           const KvGePointOnCurve2d& value) {
    if (index < 0 || index > mLogicalLength) return *this;
    // value may be an element of this array.
    const KvGePointOnCurve2d copy(value);
    if (mLogicalLength >= mPhysicalLength) {
        const int grown =
            mPhysicalLength + std::max(mGrowLength, std::min(mLogicalLength, kGrowthCap));
        // An empty array with grow length 0 gets grown = 0 and stops here, unchanged.
        if (grown <= mLogicalLength || !reallocate(grown)) return *this;
    }
    // Runs from the end so that no element is overwritten before it has moved: with length 3 and
    // index 1, slot 2 goes to 3, then slot 1 to 2.
    for (int i = mLogicalLength; i > index; --i) mData[i] = mData[i - 1];
    mData[index] = copy;
    ++mLogicalLength;
    return *this;
}

int KvGePointOnCurve2dArray::append(const KvGePointOnCurve2d& value) {
    const int before = mLogicalLength;
    insertAt(before, value);
    // insertAt returns no status, so success is read from the length.
    return mLogicalLength > before ? before : -1;
}
