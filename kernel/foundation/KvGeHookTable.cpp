/*
 * Holds the one global table of replaceable functions, kvGeHooks, filled with defaults based on
 * malloc and free. allocateArrayNear and freeArray forward to whatever entries 7 and 5 hold at the
 * moment of the call. The default entries 6 and 7 go back through the table to entry 2, so
 * replacing that one entry redirects them too.
 */
#include "kernel/foundation/KvGeHookTable.h"

#include <cmath>
#include <cstdlib>

#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"

namespace {

void defaultErrorHandler() {}

// Near the z axis (x, y both below 1/64) turn about y, otherwise about z.
void defaultPerpendicularVector(const KvGeVector3d& source, KvGeVector3d& result) {
    // Either result is at right angles to the source, as (x, y, z) times (z, 0, -x) sums to 0. (0,
    // 0, 1) gives (1, 0, 0) here, and (1, 0, 0) gives (0, 1, 0) below. The length is not
    // normalised, and a zero source yields a zero vector.
    if (std::fabs(source.x) < 0.015625 && std::fabs(source.y) < 0.015625) {
        const KvGeVector3d candidate(source.z, 0.0, -source.x);
        if (!candidate.isZeroLength(KvGeTol())) {
            result = candidate;
            return;
        }
    }
    result = KvGeVector3d(-source.y, source.x, 0.0);
}

void* defaultAllocate(std::size_t bytes) { return std::malloc(bytes); }
void* defaultAllocateArray(std::size_t bytes) { return std::malloc(bytes); }
void defaultDeallocate(void* block) { std::free(block); }
void defaultDeallocateArray(void* block) { std::free(block); }

// The located defaults fetch entry 2 at each call, so a replaced entry 2 is honoured.
void* defaultAllocateNear(std::size_t bytes, std::int32_t, const void*) {
    return kvGeHooks.allocate(bytes);
}
// freeArray returns these blocks through entry 5, so a replaced entry 2 must hand out blocks that
// entry 5 can free.
void* defaultAllocateArrayNear(std::size_t bytes, std::int32_t, std::size_t, const void*) {
    return kvGeHooks.allocate(bytes);
}

void defaultReserved() {}
bool defaultReserved10() { return true; }

}  // namespace

KvGeHookTable KvGeHookTable::defaults() noexcept {
    return KvGeHookTable{&defaultErrorHandler,  &defaultPerpendicularVector,
                         &defaultAllocate,      &defaultAllocateArray,
                         &defaultDeallocate,    &defaultDeallocateArray,
                         &defaultAllocateNear,  &defaultAllocateArrayNear,
                         &defaultReserved,      &defaultReserved,
                         &defaultReserved10};
}

// Constant initialisation fills the table before any static object's constructor can ask for
// memory.
constinit KvGeHookTable kvGeHooks{&defaultErrorHandler,  &defaultPerpendicularVector,
                                  &defaultAllocate,      &defaultAllocateArray,
                                  &defaultDeallocate,    &defaultDeallocateArray,
                                  &defaultAllocateNear,  &defaultAllocateArrayNear,
                                  &defaultReserved,      &defaultReserved,
                                  &defaultReserved10};

void* allocateArrayNear(std::size_t bytes, std::int32_t tag, std::size_t count,
                        const void* neighbour) noexcept {
    return kvGeHooks.allocateArrayNear(bytes, tag, count, neighbour);
}

void freeArray(void* block) noexcept { kvGeHooks.deallocateArray(block); }
