/*
 * Follows reference counts and the number of destroyed probes to check when a scoped pointer
 * shares, replaces or releases its object, and what is left when an allocation fails. The fixture
 * sets the destroyed count to zero before each test, so the expected counts are absolute.
 */
#include <gtest/gtest.h>

#include "api/common/ZTScopedPointer.h"
#include "tests/support/KvGeTestHooks.h"
#include "tests/support/ZTProbeObjects.h"

namespace {

using Velmora::Zentara::Foundation::ZTSharedPtr;
using Velmora::Zentara::Managed::ZTScopedPointer;
using zttest::Probe;

class ScopedPointerTest : public testing::Test {
protected:
    void SetUp() override { Probe::destroyed = 0; }
};

// There are two levels of empty: no holder, as after Dispose, or a live holder without an object.
bool missing(const ZTScopedPointer<Probe>& sp) { return !sp.Get() || !sp.Get()->get(); }

TEST_F(ScopedPointerTest, LifecycleFromARawPointer) {
    ZTScopedPointer<Probe> sp;
    ASSERT_NE(sp.Get(), nullptr) << "live, holding an empty holder";
    EXPECT_TRUE(missing(sp));

    Probe* p = new Probe;
    sp = p;
    EXPECT_EQ(sp.operator->(), p);
    EXPECT_EQ(sp.Get()->counter()->getRefCount(), 1u);
    // Assigning the held pointer again must not start a second count, or the object would be
    // destroyed twice.
    sp = p;  // the object already held
    EXPECT_EQ(sp.Get()->counter()->getRefCount(), 1u);
    EXPECT_EQ(Probe::destroyed, 0);

    sp = new Probe;  // replacing the last reference destroys the old object
    EXPECT_EQ(Probe::destroyed, 1);
    sp.Dispose();
    EXPECT_EQ(Probe::destroyed, 2);
    EXPECT_EQ(sp.Get(), nullptr);
    sp.Dispose();
    EXPECT_EQ(Probe::destroyed, 2);
    EXPECT_THROW(sp.operator->(), Runtime::NullReferenceException);
}

TEST_F(ScopedPointerTest, SharesAHolderAndOutlivesNothing) {
    ZTSharedPtr<Probe> engine(new Probe);
    {
        ZTScopedPointer<Probe> sp;
        sp = engine;
        EXPECT_EQ(engine.counter()->getRefCount(), 2u);
        sp = *sp.Get();  // its own holder
        EXPECT_EQ(engine.counter()->getRefCount(), 2u);
        EXPECT_EQ(sp->value, 0);

        // Moving hands over the reference, so the count stays at 2 and the source is left without
        // a holder.
        ZTScopedPointer<Probe> moved(std::move(sp));
        EXPECT_EQ(sp.Get(), nullptr);
        EXPECT_EQ(engine.counter()->getRefCount(), 2u);
        moved.Dispose();
        EXPECT_EQ(engine.counter()->getRefCount(), 1u);
        EXPECT_EQ(Probe::destroyed, 0) << "others still share it";
    }
    EXPECT_EQ(engine.counter()->getRefCount(), 1u);
}

TEST_F(ScopedPointerTest, FailedHolderAllocation) {
    {
        kvtest::FailAllocations fail(0);
        ZTScopedPointer<Probe> sp;
        EXPECT_EQ(sp.Get(), nullptr);
        EXPECT_TRUE(missing(sp));
    }
    // A new object whose holder (or its counter) cannot be allocated is
    // destroyed with its deleter instead of leaking.
    for (long allowed : {0L, 1L}) {
        // The pointer and the probe are made before failures start, so allowed counts only what
        // the assignment allocates.
        ZTScopedPointer<Probe> sp;
        Probe* p = new Probe;
        Probe::destroyed = 0;
        {
            kvtest::FailAllocations fail(allowed);
            sp = p;
        }
        EXPECT_EQ(Probe::destroyed, 1) << allowed;
        EXPECT_TRUE(missing(sp)) << allowed;
    }
    EXPECT_EQ(kvtest::AllocationCounter::live(), 0);
}

}  // namespace
