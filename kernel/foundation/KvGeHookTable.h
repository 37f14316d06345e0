#pragma once

#include <cstddef>
#include <cstdint>

class KvGeVector3d;

// Every block of kernel memory, and the kernel's choice of a perpendicular
// vector, goes through this table. Allocation entries return null on failure
// and never throw.
struct KvGeHookTable {
    void (*errorHandler)();
    void (*perpendicularVector)(const KvGeVector3d& source, KvGeVector3d& result);
    void* (*allocate)(std::size_t bytes);
    void* (*allocateArray)(std::size_t bytes);
    void (*deallocate)(void* block);
    void (*deallocateArray)(void* block);
    void* (*allocateNear)(std::size_t bytes, std::int32_t tag, const void* neighbour);
    void* (*allocateArrayNear)(std::size_t bytes, std::int32_t tag, std::size_t count,
                               const void* neighbour);
    void (*reserved8)();
    void (*reserved9)();
    bool (*reserved10)();

    // The entries the library is loaded with.
    static KvGeHookTable defaults() noexcept;
};

extern constinit KvGeHookTable kvGeHooks;

// Storage of the growable arrays, dense vectors and matrices: array blocks
// obtained through entry 7 and given back through entry 5.
void* allocateArrayNear(std::size_t bytes, std::int32_t tag, std::size_t count,
                        const void* neighbour) noexcept;
void freeArray(void* block) noexcept;
