#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "kernel/foundation/KvGeHookTable.h"

// Base of every class the kernel (and the engine stand-in) allocates. Its
// class-scope operators go through kvGeHooks and are non-throwing, so a `new`
// of a derived class yields null and skips the constructor when the hook
// fails. The process-wide operator new is deliberately left alone.
//
// The template parameter only keeps the empty bases of a class and of its
// first member distinct, so that the empty-base layout costs nothing.
template <class Derived>
class KvGeHeapObject {
public:
    // Every class's allocation tag is 0.
    static constexpr std::int32_t allocTag() noexcept { return 0; }

    static void* operator new(std::size_t bytes) noexcept { return kvGeHooks.allocate(bytes); }
    static void* operator new[](std::size_t bytes) noexcept {
        return kvGeHooks.allocateArray(bytes);
    }
    static void operator delete(void* block) noexcept { kvGeHooks.deallocate(block); }
    static void operator delete[](void* block) noexcept { kvGeHooks.deallocateArray(block); }

    // Located forms: next to a neighbour object, with an allocation tag.
    static void* operator new(std::size_t bytes, std::int32_t tag, const void* neighbour) noexcept {
        return kvGeHooks.allocateNear(bytes, tag, neighbour);
    }
    static void operator delete(void* block, std::int32_t, const void*) noexcept {
        kvGeHooks.deallocate(block);
    }
    static void* operator new[](std::size_t bytes, std::int32_t tag, std::size_t count,
                                const void* neighbour) noexcept {
        return kvGeHooks.allocateArrayNear(bytes, tag, count, neighbour);
    }
    static void operator delete[](void* block, std::int32_t, std::size_t, const void*) noexcept {
        kvGeHooks.deallocateArray(block);
    }

    // Construction in storage the caller already holds.
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

protected:
    KvGeHeapObject() = default;
    ~KvGeHeapObject() = default;
};
