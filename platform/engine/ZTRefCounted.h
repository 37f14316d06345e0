#pragma once

#include <atomic>
#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"

namespace Velmora::Zentara::Foundation {

// The count shared by every holder of one engine object. Releases may come
// from several threads at once, so each change is one atomic step that
// reports the count it produced.
class ZTRefCounted : public KvGeHeapObject<ZTRefCounted> {
public:
    // A new counter at 0, or null when it cannot be allocated.
    static ZTRefCounted* create() noexcept { return new ZTRefCounted(); }

    std::uint64_t incrementRefCount() noexcept {
        return mCount.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    // The new count; a count already at 0 stays there, so a counter that
    // never counted an object is destroyed by its release like any other.
    // Acquire-release, so that the release reaching 0 sees every write the
    // other holders made to the object before letting go.
    std::uint64_t decrementRefCount() noexcept {
        std::uint64_t count = mCount.load(std::memory_order_relaxed);
        while (count != 0 &&
               !mCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel,
                                             std::memory_order_relaxed)) {
        }
        return count == 0 ? 0 : count - 1;
    }

    std::uint64_t getRefCount() const noexcept { return mCount.load(std::memory_order_acquire); }

    // Called once, by the release that brought the count to 0.
    void destroy() noexcept { delete this; }

    ZTRefCounted& operator=(const ZTRefCounted& other) noexcept {
        mCount.store(other.getRefCount(), std::memory_order_relaxed);
        return *this;
    }

private:
    ZTRefCounted() noexcept = default;
    ZTRefCounted(const ZTRefCounted&) = delete;
    ~ZTRefCounted() = default;

    std::atomic<std::uint64_t> mCount{0};
};

}  // namespace Velmora::Zentara::Foundation
