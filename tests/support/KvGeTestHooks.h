#pragma once

#include <atomic>
#include <cstddef>

#include "kernel/foundation/KvGeHookTable.h"

namespace kvtest {

// Restores the whole hook table when it goes out of scope.
class HookGuard {
public:
    HookGuard() noexcept : mSaved(kvGeHooks) {}
    ~HookGuard() { kvGeHooks = mSaved; }
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;

protected:
    KvGeHookTable mSaved;
};

// Counts the blocks that the kernel's hooks hand out and take back. The test
// main installs one around every test and fails the test if blocks remain.
class AllocationCounter : public HookGuard {
public:
    AllocationCounter();
    ~AllocationCounter();
    // Blocks handed out through this counter and not yet returned.
    static long live() noexcept;
    // Blocks handed out since the counter was installed.
    static long total() noexcept;
};

// Makes kernel allocations fail once `allowed` more have succeeded.
class FailAllocations : public HookGuard {
public:
    explicit FailAllocations(long allowed = 0);
    ~FailAllocations();
    static long failures() noexcept;
};

// Refuses blocks of T's size only, so that a wrapper gets its holder but no
// engine object in it.
template <class T>
class FailObjectsOf : public HookGuard {
public:
    FailObjectsOf() {
        sBase = kvGeHooks;
        kvGeHooks.allocate = &allocate;
    }

private:
    static void* allocate(std::size_t bytes) {
        return bytes == sizeof(T) ? nullptr : sBase.allocate(bytes);
    }
    static inline KvGeHookTable sBase;
};

// Refuses kernel allocations of more than `bytes`, and keeps the largest
// size asked for, so that a test sees what a reader would have sized from
// a count without waiting for it.
class AllocationCeiling : public HookGuard {
public:
    explicit AllocationCeiling(std::size_t bytes);
    ~AllocationCeiling();
    static std::size_t largest() noexcept;
};

}  // namespace kvtest
