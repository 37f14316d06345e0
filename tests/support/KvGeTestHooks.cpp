/*
 * Swaps entries of the global kvGeHooks table for functions that count, refuse or cap allocations
 * and pass the rest to a saved copy of the table. Table entries are plain functions with no object
 * to carry state, so the saved tables and counts live at namespace scope. At most one object of
 * each class may be live at a time: a second would save the first one's entries as its base, and
 * they would then call themselves. Objects of different classes may nest if they are destroyed in
 * reverse order, since each puts back the table it found.
 */
#include "tests/support/KvGeTestHooks.h"

#include <mutex>
#include <unordered_set>

namespace kvtest {
namespace {

// Entries under the counter: the table that was current when it was installed.
KvGeHookTable gCountedBase;
// Guards both the pointer gLive and the set behind it.
std::mutex gLiveMutex;
std::unordered_set<void*>* gLive = nullptr;
std::atomic<long> gTotal{0};

// A null block is a refused allocation and enters neither count.
void* remember(void* block) {
    if (block) {
        std::lock_guard lock(gLiveMutex);
        if (gLive) gLive->insert(block);
        gTotal.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

// Erasing an address the set does not hold changes nothing, so a block older than the counter can
// be returned without upsetting live().
void forget(void* block) {
    if (!block) return;
    std::lock_guard lock(gLiveMutex);
    if (gLive) gLive->erase(block);
}

// Above zero while this thread is inside a located entry's base call. It is per thread, so plain
// allocations on other threads are still counted meanwhile.
thread_local int tNearDepth = 0;

void* countedAllocate(std::size_t n) {
    void* block = gCountedBase.allocate(n);
    return tNearDepth > 0 ? block : remember(block);
}
void* countedAllocateArray(std::size_t n) { return remember(gCountedBase.allocateArray(n)); }
void countedDeallocate(void* p) {
    // Must come before the release: once freed, the address could go to another thread, and a late
    // erase would drop that new block's entry.
    forget(p);
    gCountedBase.deallocate(p);
}
void countedDeallocateArray(void* p) {
    forget(p);
    gCountedBase.deallocateArray(p);
}
// The default located entries call entry 2 again; such a block is counted once.

void* countedAllocateNear(std::size_t n, std::int32_t tag, const void* near) {
    ++tNearDepth;
    void* block = gCountedBase.allocateNear(n, tag, near);
    --tNearDepth;
    return remember(block);
}
void* countedAllocateArrayNear(std::size_t n, std::int32_t tag, std::size_t count,
                               const void* near) {
    ++tNearDepth;
    void* block = gCountedBase.allocateArrayNear(n, tag, count, near);
    --tNearDepth;
    return remember(block);
}

// Entries under a failure injector.
KvGeHookTable gFailBase;
std::atomic<long> gAllowed{0};
std::atomic<long> gFailures{0};

bool mayAllocate() {
    // fetch_sub yields the value before the subtraction: with 2 allowed, the calls see 2, 1, 0, so
    // the third is the first to fail.
    if (gAllowed.fetch_sub(1, std::memory_order_relaxed) > 0) return true;
    gFailures.fetch_add(1, std::memory_order_relaxed);
    return false;
}

bool mayAllocateBytes(std::size_t) { return mayAllocate(); }

// Entries under a ceiling.
KvGeHookTable gCeilingBase;
std::atomic<std::size_t> gCeiling{0};
std::atomic<std::size_t> gLargest{0};

bool underCeiling(std::size_t n) {
    std::size_t seen = gLargest.load(std::memory_order_relaxed);
    // A failed exchange reloads `seen`, so the loop ends once n is stored or another thread has
    // stored at least as much. Refused sizes are recorded too.
    while (n > seen && !gLargest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
    }
    return n <= gCeiling.load(std::memory_order_relaxed);
}

// Allocation entries that ask `allow` first and then pass to `base`.
template <KvGeHookTable* base, bool (*allow)(std::size_t)>
struct Gated {
    static void* allocate(std::size_t n) { return allow(n) ? base->allocate(n) : nullptr; }
    static void* allocateArray(std::size_t n) {
        return allow(n) ? base->allocateArray(n) : nullptr;
    }
    static void* allocateNear(std::size_t n, std::int32_t tag, const void* near) {
        return allow(n) ? base->allocateNear(n, tag, near) : nullptr;
    }
    static void* allocateArrayNear(std::size_t n, std::int32_t tag, std::size_t count,
                                   const void* near) {
        return allow(n) ? base->allocateArrayNear(n, tag, count, near) : nullptr;
    }
    // The table is copied before its entries change. Deallocation entries stay as they are,
    // because every block handed out comes from the base.
    static void install() {
        *base = kvGeHooks;
        kvGeHooks.allocate = &allocate;
        kvGeHooks.allocateArray = &allocateArray;
        kvGeHooks.allocateNear = &allocateNear;
        kvGeHooks.allocateArrayNear = &allocateArrayNear;
    }
};

}  // namespace

AllocationCounter::AllocationCounter() {
    gCountedBase = kvGeHooks;
    {
        std::lock_guard lock(gLiveMutex);
        gLive = new std::unordered_set<void*>();
    }
    gTotal.store(0);
    kvGeHooks.allocate = &countedAllocate;
    kvGeHooks.allocateArray = &countedAllocateArray;
    kvGeHooks.deallocate = &countedDeallocate;
    kvGeHooks.deallocateArray = &countedDeallocateArray;
    kvGeHooks.allocateNear = &countedAllocateNear;
    kvGeHooks.allocateArrayNear = &countedAllocateArrayNear;
}

AllocationCounter::~AllocationCounter() {
    // Restored before the set goes, so later calls through the table bypass the counter;
    // ~HookGuard then assigns the same table again.
    kvGeHooks = mSaved;
    std::lock_guard lock(gLiveMutex);
    delete gLive;
    gLive = nullptr;
}

long AllocationCounter::live() noexcept {
    std::lock_guard lock(gLiveMutex);
    return gLive ? static_cast<long>(gLive->size()) : 0;
}

long AllocationCounter::total() noexcept { return gTotal.load(); }

FailAllocations::FailAllocations(long allowed) {
    gAllowed.store(allowed);
    gFailures.store(0);
    Gated<&gFailBase, &mayAllocateBytes>::install();
}

// ~HookGuard restores the table; failures() keeps its value until the next injector is built.
FailAllocations::~FailAllocations() = default;

long FailAllocations::failures() noexcept { return gFailures.load(); }

AllocationCeiling::AllocationCeiling(std::size_t bytes) {
    gCeiling.store(bytes);
    gLargest.store(0);
    Gated<&gCeilingBase, &underCeiling>::install();
}

AllocationCeiling::~AllocationCeiling() = default;

std::size_t AllocationCeiling::largest() noexcept { return gLargest.load(); }

}  // namespace kvtest
