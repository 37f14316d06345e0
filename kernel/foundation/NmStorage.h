#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "kernel/foundation/KvGeHookTable.h"

// Element storage of the dense vectors and matrices: a located array block
// next to its owner, elements zeroed. Null for no elements or when the block
// cannot be had; the owner then makes itself empty.
namespace nmstorage {

template <class T>
T* allocate(std::size_t count, std::int32_t tag, const void* owner) noexcept {
    if (count == 0 || count > std::numeric_limits<std::size_t>::max() / sizeof(T)) return nullptr;
    void* block = allocateArrayNear(count * sizeof(T), tag, count, owner);
    if (!block) return nullptr;
    T* elements = static_cast<T*>(block);
    std::uninitialized_value_construct_n(elements, count);
    return elements;
}

inline void release(void* block) noexcept {
    if (block) freeArray(block);
}

}  // namespace nmstorage
