#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeHookTable.h"

namespace Velmora::Zentara::Foundation {

// The engine's growable array {data, size, capacity} with 32-bit counts.
// Storage comes from the array entries of the allocation hooks; every slot
// of it is constructed while it is held and destroyed when it is freed.
//
// A failed allocation, or growth past the 32-bit limit, leaves the buffer as
// it was and the operation answers false; nothing is written past the
// storage. Growth sizes are computed in 64 bits and capped at the limit.
template <class T>
class ZTBuffer : public KvGeHeapObject<ZTBuffer<T>> {
public:
    using SizeType = std::uint32_t;
    static constexpr std::uint64_t kMaxCount = std::numeric_limits<SizeType>::max();
    using Comparator = bool (*)(const T& element, const T& value);

    ZTBuffer() noexcept = default;

    ZTBuffer(SizeType n, const T& value) {
        if (allocateExactly(n)) {
            for (SizeType i = 0; i < n; ++i) mData[i] = value;
            mSize = n;
        }
    }

    ZTBuffer(const T* source, std::uint64_t n) {
        if (n <= kMaxCount && allocateExactly(static_cast<SizeType>(n))) {
            for (SizeType i = 0; i < mCapacity; ++i) mData[i] = source[i];
            mSize = mCapacity;
        }
    }

    // Takes an array of n constructed elements obtained from newArray. A
    // count past the 32-bit limit is refused and the caller keeps the array.
    ZTBuffer(T*&& array, std::uint64_t n) noexcept {
        if (n > kMaxCount) return;
        if (n > 0) {
            mData = array;
            mSize = mCapacity = array ? static_cast<SizeType>(n) : 0;
        } else {
            freeStorage(array, 0);
        }
        array = nullptr;
    }

    ZTBuffer(const ZTBuffer& other) { *this = other; }

    ZTBuffer(ZTBuffer&& other) noexcept
        : mData(std::exchange(other.mData, nullptr)),
          mSize(std::exchange(other.mSize, 0)),
          mCapacity(std::exchange(other.mCapacity, 0)) {}

    ~ZTBuffer() { clear(); }

    // Storage for n elements, each value-initialised, from the same hooks
    // the buffer uses; null when it cannot be allocated.
    static T* newArray(SizeType n) noexcept {
        if (n == 0 || std::uint64_t(n) > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            return nullptr;
        }
        void* block = kvGeHooks.allocateArray(std::size_t(n) * sizeof(T));
        if (!block) return nullptr;
        T* slots = static_cast<T*>(block);
        for (SizeType i = 0; i < n; ++i) ::new (static_cast<void*>(slots + i)) T();
        return slots;
    }

    // Queries.
    T* getData() noexcept { return mData; }
    const T* getData() const noexcept { return mData; }
    T* begin() noexcept { return mData; }
    const T* begin() const noexcept { return mData; }
    T* end() noexcept { return mData + mSize; }
    const T* end() const noexcept { return mData + mSize; }
    SizeType getSize() const noexcept { return mSize; }
    SizeType getCapacity() const noexcept { return mCapacity; }
    bool isEmpty() const noexcept { return mSize == 0; }

    T& getAt(SizeType i) noexcept { return mData[i]; }
    const T& getAt(SizeType i) const noexcept { return mData[i]; }
    T& operator[](SizeType i) noexcept { return mData[i]; }
    const T& operator[](SizeType i) const noexcept { return mData[i]; }
    T& getFirst() noexcept { return mData[0]; }
    const T& getFirst() const noexcept { return mData[0]; }
    T& getLast() noexcept { return mData[mSize - 1]; }
    const T& getLast() const noexcept { return mData[mSize - 1]; }

    // Row `row` of the buffer read as rows of `width` elements; null past the last full row.
    T* getRowOf2DBufferAt(std::uint64_t row, std::uint64_t width) noexcept {
        if (width == 0 || row >= mSize / width) return nullptr;
        return mData + row * width;
    }
    const T* getRowOf2DBufferAt(std::uint64_t row, std::uint64_t width) const noexcept {
        if (width == 0 || row >= mSize / width) return nullptr;
        return mData + row * width;
    }

    SizeType findIndexOf(const T& value) const {
        for (SizeType i = 0; i < mSize; ++i) {
            if (mData[i] == value) return i;
        }
        return mSize;
    }

    bool contains(const T& value, Comparator comparator) const {
        for (SizeType i = 0; i < mSize; ++i) {
            if (comparator ? comparator(mData[i], value) : bool(mData[i] == value)) return true;
        }
        return false;
    }

    friend bool operator==(const ZTBuffer& a, const ZTBuffer& b) {
        if (a.mSize != b.mSize) return false;
        for (SizeType i = 0; i < a.mSize; ++i) {
            if (!(a.mData[i] == b.mData[i])) return false;
        }
        return true;
    }

    // Changes.
    bool append(const T& value) {
        if (mSize == mCapacity) {
            if (mCapacity == kMaxCount) return false;
            const T copy = value;  // value may live in the storage about to be replaced
            if (!reserve(doubled())) return false;
            mData[mSize++] = copy;
            return true;
        }
        mData[mSize++] = value;
        return true;
    }

    // The source must not lie inside this buffer.
    bool append(const T* source, SizeType n) {
        const std::uint64_t needed = std::uint64_t(mSize) + n;
        if (needed > kMaxCount) return false;
        if (needed > mCapacity && !reserve(capped(2 * needed))) return false;
        for (SizeType i = 0; i < n; ++i) mData[mSize + i] = source[i];
        mSize = static_cast<SizeType>(needed);
        return true;
    }

    bool insertAt(SizeType i, const T& value) {
        if (i == mSize) return append(value);
        if (mSize == kMaxCount) return false;
        const T copy = value;  // value may be an element that is about to move
        if (mSize == mCapacity && !reserve(doubled())) return false;
        for (SizeType k = mSize; k > i; --k) mData[k] = mData[k - 1];
        mData[i] = copy;
        ++mSize;
        return true;
    }

    void setAt(SizeType i, const T& value) { mData[i] = value; }

    void removeAt(SizeType i) {
        for (SizeType k = i + 1; k < mSize; ++k) mData[k - 1] = mData[k];
        --mSize;
    }

    void removeFastAt(SizeType i) {
        mData[i] = mData[mSize - 1];
        --mSize;
    }

    void remove(const T& value) {
        const SizeType i = findIndexOf(value);
        if (i < mSize) removeAt(i);
    }

    void removeFast(const T& value) {
        const SizeType i = findIndexOf(value);
        if (i < mSize) removeFastAt(i);
    }

    void removeAll(const T& value) {
        const T copy = value;  // value may be one of the elements being removed
        for (SizeType i = findIndexOf(copy); i < mSize; i = findIndexOf(copy)) removeAt(i);
    }

    // Grows the storage to exactly n elements; never shrinks it.
    bool reserve(SizeType n) {
        if (n <= mCapacity) return true;
        T* storage = newArray(n);
        if (!storage) return false;
        for (SizeType i = 0; i < mSize; ++i) storage[i] = mData[i];
        freeStorage(mData, mCapacity);
        mData = storage;
        mCapacity = n;
        return true;
    }

    bool resize(SizeType n) {
        if (mSize < n && !reserve(n)) return false;
        mSize = n;
        return true;
    }

    bool resize(SizeType n, const T& value) {
        const T copy = value;
        const SizeType old = mSize;
        if (!resize(n)) return false;
        for (SizeType i = old; i < n; ++i) mData[i] = copy;
        return true;
    }

    void reset() noexcept { mSize = 0; }

    void clear() noexcept {
        freeStorage(mData, mCapacity);
        mData = nullptr;
        mSize = 0;
        mCapacity = 0;
    }

    // Leaves this buffer unchanged when the storage cannot be grown.
    ZTBuffer& operator=(const ZTBuffer& other) {
        if (this == &other) return *this;
        if (mCapacity < other.mSize && !reserve(other.mSize)) return *this;
        for (SizeType i = 0; i < other.mSize; ++i) mData[i] = other.mData[i];
        mSize = other.mSize;
        return *this;
    }

    ZTBuffer& operator=(ZTBuffer&& other) noexcept {
        if (this != &other) {
            clear();
            mData = std::exchange(other.mData, nullptr);
            mSize = std::exchange(other.mSize, 0);
            mCapacity = std::exchange(other.mCapacity, 0);
        }
        return *this;
    }

    void swap(ZTBuffer& other) noexcept {
        std::swap(mData, other.mData);
        std::swap(mSize, other.mSize);
        std::swap(mCapacity, other.mCapacity);
    }

private:
    static SizeType capped(std::uint64_t n) noexcept {
        return static_cast<SizeType>(n < kMaxCount ? n : kMaxCount);
    }

    // The capacity for a single insertion into full storage below the limit.
    SizeType doubled() const noexcept {
        return mCapacity == 0 ? 1 : capped(2 * std::uint64_t(mCapacity));
    }

    bool allocateExactly(SizeType n) noexcept {
        if (n == 0) return true;
        mData = newArray(n);
        if (!mData) return false;
        mCapacity = n;
        return true;
    }

    static void freeStorage(T* storage, SizeType capacity) noexcept {
        if (!storage) return;
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (SizeType i = 0; i < capacity; ++i) storage[i].~T();
        }
        kvGeHooks.deallocateArray(storage);
    }

    T* mData = nullptr;
    SizeType mSize = 0;
    SizeType mCapacity = 0;
};

}  // namespace Velmora::Zentara::Foundation
