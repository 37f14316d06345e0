#pragma once

#include <cstdint>

#include "kernel/entities/points/KvGePointOnCurve2d.h"
#include "kernel/foundation/KvGeHeapObject.h"

// Growable array of 2-D point-on-curve handles, each owning its own
// implementation. Elements move by assignment, so every implementation keeps
// pointing at the handle that holds it. Storage comes through the located
// array allocation next to the array; a failed allocation never raises.
class KvGePointOnCurve2dArray : public KvGeHeapObject<KvGePointOnCurve2dArray> {
public:
    KvGePointOnCurve2dArray() noexcept = default;
    explicit KvGePointOnCurve2dArray(int physicalLength, int growLength = 8);
    KvGePointOnCurve2dArray(const KvGePointOnCurve2dArray&) = delete;
    KvGePointOnCurve2dArray& operator=(const KvGePointOnCurve2dArray&) = delete;
    ~KvGePointOnCurve2dArray();

    int length() const noexcept { return mLogicalLength; }
    int logicalLength() const noexcept { return mLogicalLength; }
    int physicalLength() const noexcept { return mPhysicalLength; }
    int growLength() const noexcept { return mGrowLength; }
    bool isEmpty() const noexcept { return mLogicalLength == 0; }
    KvGePointOnCurve2dArray& setGrowLength(int n) noexcept {
        mGrowLength = n;
        return *this;
    }

    KvGePointOnCurve2d& operator[](int i) noexcept { return mData[i]; }
    const KvGePointOnCurve2d& operator[](int i) const noexcept { return mData[i]; }

    // Grows the storage when n exceeds it; a negative n gives length 0. When
    // the storage cannot grow the length is left as it was.
    KvGePointOnCurve2dArray& setLogicalLength(int n);
    // Storage of exactly n elements keeping the first min(n, length); n = 0
    // or a failed allocation leaves none.
    KvGePointOnCurve2dArray& setPhysicalLength(int n);
    // index in [0, length]; unchanged when the array cannot grow.
    KvGePointOnCurve2dArray& insertAt(int index, const KvGePointOnCurve2d& value);
    // Index of the new element, or -1 when the array could not grow.
    int append(const KvGePointOnCurve2d& value);

private:
    // New storage of n default handles holding the first elements; false,
    // with nothing changed, when it cannot be had.
    bool reallocate(int n);
    void release() noexcept;
    static KvGePointOnCurve2d* allocStorage(int n, const void* owner);
    static void freeStorage(KvGePointOnCurve2d* storage, int n) noexcept;

    KvGePointOnCurve2d* mData = nullptr;
    std::int32_t mPhysicalLength = 0;
    std::int32_t mLogicalLength = 0;
    std::int32_t mGrowLength = 8;
};
