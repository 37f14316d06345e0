#pragma once

#include <atomic>

#include "kernel/foundation/KvGeHeapObject.h"

namespace zttest {

// Engine-style objects that count their destructions, for the holder tests.
struct Probe : KvGeHeapObject<Probe> {
    static inline std::atomic<int> destroyed{0};
    virtual ~Probe() { destroyed.fetch_add(1, std::memory_order_relaxed); }
    int value = 0;
};
struct ProbeChild : Probe {};
struct OtherChild : Probe {};

}  // namespace zttest
