#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeHookTable.h"

// The kernel's growable array: a block of plain values copied bytewise, its
// storage obtained next to the array object through the located array entry
// of the hook table. Growth doubles up to 64 KiB of elements and then adds
// 64 KiB at a time; a failed allocation never raises.
//
// Derived is the named array class (KvGeDoubleArray, ...), so that every
// operation returns the caller's own type and each name keeps its own
// allocation tag and extra operations.
template <class T, class Derived>
class KvGeArray : public KvGeHeapObject<Derived> {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved bytewise");

public:
    using ElementType = T;

    // 65536 / element size, rounded down.
    static constexpr int kGrowthCap = static_cast<int>(65536 / sizeof(T));

    KvGeArray() noexcept = default;

    explicit KvGeArray(int physicalLength, int growLength = 8) noexcept : mGrowLength(growLength) {
        if (physicalLength > 0) {
            mData = allocStorage(physicalLength, this);
            if (mData) mPhysicalLength = physicalLength;
        }
    }

    // A copy holds exactly the other's elements (and its grow length); when
    // the storage cannot be had the copy is empty.
    KvGeArray(const KvGeArray& other) noexcept : mGrowLength(other.mGrowLength) {
        if (other.mLogicalLength > 0) {
            mData = allocStorage(other.mLogicalLength, this);
            if (mData) {
                mPhysicalLength = mLogicalLength = other.mLogicalLength;
                copyElements(mData, other.mData, mLogicalLength);
            }
        }
    }

    // Storage is reused when large enough and never shrunk; the grow length
    // stays. When new storage cannot be had the array is left empty.
    Derived& operator=(const KvGeArray& other) noexcept {
        if (this == &other) return self();
        const int n = other.mLogicalLength;
        if (mPhysicalLength < n) {
            release();
            T* fresh = allocStorage(n, this);
            if (!fresh) return self();
            mData = fresh;
            mPhysicalLength = n;
        }
        mLogicalLength = n;
        copyElements(mData, other.mData, n);
        return self();
    }

    int length() const noexcept { return mLogicalLength; }
    int logicalLength() const noexcept { return mLogicalLength; }
    int physicalLength() const noexcept { return mPhysicalLength; }
    int growLength() const noexcept { return mGrowLength; }
    bool isEmpty() const noexcept { return mLogicalLength == 0; }

    Derived& setGrowLength(int n) noexcept {
        mGrowLength = n;
        return self();
    }

    T& operator[](int i) noexcept { return mData[i]; }
    const T& operator[](int i) const noexcept { return mData[i]; }
    T& at(int i) noexcept { return mData[i]; }
    const T& at(int i) const noexcept { return mData[i]; }
    T& first() noexcept { return mData[0]; }
    const T& first() const noexcept { return mData[0]; }
    T& last() noexcept { return mData[mLogicalLength - 1]; }
    const T& last() const noexcept { return mData[mLogicalLength - 1]; }
    T* asArrayPtr() noexcept { return mData; }
    const T* asArrayPtr() const noexcept { return mData; }

    // Index of the new element, or -1 when the array could not grow (it is
    // then unchanged).
    int append(const T& value) noexcept {
        const int before = mLogicalLength;
        insertAt(before, value);
        return mLogicalLength > before ? before : -1;
    }

    // Appends every element of other, growing to exactly the new length when
    // needed; unchanged when that storage cannot be had.
    Derived& append(const KvGeArray& other) noexcept {
        const int count = other.mLogicalLength;
        if (count <= 0) return self();
        const long long needed = static_cast<long long>(mLogicalLength) + count;
        if (needed > INT_MAX) return self();
        if (mPhysicalLength < needed && !reallocate(static_cast<int>(needed))) return self();
        // Read other's pointer only now: other may be this array.
        copyElements(mData + mLogicalLength, other.mData, count);
        mLogicalLength = static_cast<int>(needed);
        return self();
    }

    // index in [0, length]; anything else changes nothing. When the array is
    // full and cannot grow it is left unchanged.
    Derived& insertAt(int index, const T& value) noexcept {
        if (index < 0 || index > mLogicalLength) return self();
        const T copy = value;  // value may live in this array's storage
        if (mLogicalLength >= mPhysicalLength) {
            const int grown = grownLength(mLogicalLength, 1);
            if (grown <= mLogicalLength || !reallocate(grown)) return self();
        }
        if (index != mLogicalLength)
            std::memmove(static_cast<void*>(mData + index + 1), mData + index,
                         static_cast<std::size_t>(mLogicalLength - index) * sizeof(T));
        mData[index] = copy;
        ++mLogicalLength;
        return self();
    }

    // An index at or beyond the last position removes the last element.
    Derived& removeAt(int index) noexcept {
        if (index < 0) return self();
        if (index < mLogicalLength - 1)
            std::memmove(static_cast<void*>(mData + index), mData + index + 1,
                         static_cast<std::size_t>(mLogicalLength - 1 - index) * sizeof(T));
        if (mLogicalLength > 0) --mLogicalLength;
        return self();
    }

    // Removes elements first..last inclusive; a last at or beyond the final
    // index cuts the array to length first.
    Derived& removeSubArray(int first, int last) noexcept {
        if (first < 0 || first >= mLogicalLength || last < first) return self();
        if (last >= mLogicalLength - 1) {
            mLogicalLength = first;
            return self();
        }
        std::memmove(static_cast<void*>(mData + first), mData + last + 1,
                     static_cast<std::size_t>(mLogicalLength - 1 - last) * sizeof(T));
        mLogicalLength -= last - first + 1;
        return self();
    }

    Derived& reverse() noexcept {
        for (int i = 0, j = mLogicalLength - 1; i < j; ++i, --j) std::swap(mData[i], mData[j]);
        return self();
    }

    // Storage of exactly n elements (n < 0 counts as 0), keeping the first
    // min(n, length). When it cannot be had the array is emptied.
    Derived& setPhysicalLength(int n) noexcept {
        if (n < 0) n = 0;
        if (n == mPhysicalLength) return self();
        if (n == 0 || !reallocate(n)) release();
        return self();
    }

    // Grows by the growth rule when n exceeds the storage; a negative n gives
    // length 0. Elements beyond the old length are not set. When the storage
    // cannot grow the array is left unchanged.
    Derived& setLogicalLength(int n) noexcept {
        if (n > mPhysicalLength && !reallocate(std::max(grownLength(mPhysicalLength, 0), n)))
            return self();
        mLogicalLength = std::max(n, 0);
        return self();
    }

    // Storage management shared by every named array.
    static T* allocStorage(int n, const void* owner) noexcept {
        void* block = allocateArrayNear(static_cast<std::size_t>(n) * sizeof(T),
                                        KvGeHeapObject<Derived>::allocTag(),
                                        static_cast<std::size_t>(n), owner);
        T* elements = static_cast<T*>(block);
        if constexpr (std::is_class_v<T>) {
            // Points and vectors start at the origin.
            if (elements)
                for (int i = 0; i < n; ++i) ::new (static_cast<void*>(elements + i)) T();
        }
        return elements;
    }
    static void freeStorage(T* storage) noexcept {
        if (storage) freeArray(storage);
    }
    static void copyElements(T* destination, const T* source, int n) noexcept {
        if (n > 0)
            std::memcpy(static_cast<void*>(destination), source,
                        static_cast<std::size_t>(n) * sizeof(T));
    }

protected:
    // Only the named arrays are objects of their own.
    ~KvGeArray() { freeStorage(mData); }

private:
    Derived& self() noexcept { return static_cast<Derived&>(*this); }

    // The next physical length after `from`: at least `from` + 1 when
    // minimum is 1, so that a grow length of 0 or less still makes room.
    int grownLength(int from, int minimum) const noexcept {
        long long step = std::max<long long>(mGrowLength, std::min(from, kGrowthCap));
        step = std::max<long long>(step, minimum);
        return static_cast<int>(std::min<long long>(static_cast<long long>(from) + step, INT_MAX));
    }

    // Moves the contents into storage of n > 0 elements; false, and nothing
    // changed, when that storage cannot be had.
    bool reallocate(int n) noexcept {
        if (n <= 0) return false;
        T* fresh = allocStorage(n, this);
        if (!fresh) return false;
        const int kept = std::min(n, mLogicalLength);
        copyElements(fresh, mData, kept);
        freeStorage(mData);
        mData = fresh;
        mPhysicalLength = n;
        mLogicalLength = kept;
        return true;
    }

    void release() noexcept {
        freeStorage(mData);
        mData = nullptr;
        mPhysicalLength = 0;
        mLogicalLength = 0;
    }

    T* mData = nullptr;
    int mPhysicalLength = 0;
    int mLogicalLength = 0;
    int mGrowLength = 8;
};
