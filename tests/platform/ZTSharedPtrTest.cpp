/*
 * Checks ZTSharedPtr, a counted holder made of an object pointer, a separate ZTRefCounted counter
 * and a deleter. Probe objects raise a static count when destroyed, which lets the tests tell
 * exactly when an object dies. Copies, assignments and casts share one counter, and the release
 * that brings it to zero destroys the object and the counter. The remaining tests cover holders
 * with no object, a counter that cannot be allocated, and releases racing on several threads.
 */
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/ZTRefCounted.h"
#include "platform/engine/ZTSharedPtr.h"
#include "tests/support/KvGeTestHooks.h"
#include "tests/support/ZTProbeObjects.h"

namespace {

using Velmora::Zentara::Foundation::ZTRefCounted;
using Velmora::Zentara::Foundation::ZTSharedPtr;
using zttest::OtherChild;
using zttest::Probe;
using zttest::ProbeChild;

class SharedPtrTest : public testing::Test {
protected:
    // The count of destroyed probes is static and outlives a test, so it starts from zero each
    // time.
    void SetUp() override { Probe::destroyed = 0; }
};

// A holder may have no counter at all, after a release for example; that reads as zero instead of
// following a null pointer.
std::uint64_t countOf(const ZTSharedPtr<Probe>& h) {
    return h.counter() ? h.counter()->getRefCount() : 0;
}

TEST_F(SharedPtrTest, CounterDecrementReportsTheNewCountAndStopsAtZero) {
    ZTRefCounted* c = ZTRefCounted::create();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getRefCount(), 0u);
    EXPECT_EQ(c->incrementRefCount(), 1u);
    EXPECT_EQ(c->incrementRefCount(), 2u);
    EXPECT_EQ(c->decrementRefCount(), 1u);
    EXPECT_EQ(c->decrementRefCount(), 0u);
    // A decrement at zero stays at zero. Wrapping round would make a dead object look heavily
    // shared.
    EXPECT_EQ(c->decrementRefCount(), 0u);
    c->destroy();
}

// One object shared by copies, assignment, aliasing and casts: after each
// step the count is the number of holders, and the deleter runs once, at the end.
TEST_F(SharedPtrTest, CountFollowsEveryHolderAndTheDeleterRunsOnce) {
    auto* shared = new ProbeChild;
    ZTSharedPtr<Probe> h1(shared);
    ZTSharedPtr<Probe> h2, hb;
    ZTSharedPtr<ProbeChild> alias;
    ZTSharedPtr<OtherChild> wrong;
    // This raw pointer is not a holder, so it is usable only while some holder still keeps the
    // object.
    const ZTRefCounted* counter = h1.counter();
    ASSERT_NE(counter, nullptr);

    struct Step {
        std::string what;
        std::function<void()> action;
        std::uint64_t count;  // of the shared object, while it lives
        int destroyed;
    };
    // The steps build on each other and cannot be reordered. h1, h2 and alias make 3; the failed
    // cast adds none; assigning h2 to hb destroys the second object and makes 4. Each release then
    // takes one away, and a repeated release takes nothing.
    const std::vector<Step> steps = {
        {"copy", [&] { h2 = ZTSharedPtr<Probe>(h1); }, 2, 0},
        {"assign the object already held", [&] { h2 = h1; }, 2, 0},
        {"self-assignment", [&] { h1 = *&h1; }, 2, 0},
        {"cast to its class", [&] { alias = h1.dynamicCast<ProbeChild>(); }, 3, 0},
        {"cast to another class", [&] { wrong = h1.dynamicCast<OtherChild>(); }, 3, 0},
        {"holder of a second object", [&] { hb = ZTSharedPtr<Probe>(new Probe); }, 3, 0},
        {"assign over the second object's last holder", [&] { hb = h2; }, 4, 1},
        {"release the first holder", [&] { h1.release(); }, 3, 1},
        {"release twice", [&] { h1.release(); }, 3, 1},
        {"release the copy", [&] { h2.release(); }, 2, 1},
        {"release the cast", [&] { alias.release(); }, 1, 1},
        {"release the last holder", [&] { hb.release(); }, 0, 2},
    };
    for (const Step& s : steps) {
        s.action();
        SCOPED_TRACE(s.what);
        EXPECT_EQ(Probe::destroyed, s.destroyed);
        // After the last release the counter is gone too, so it must not be read in that step.
        if (s.count > 0) {
            EXPECT_EQ(counter->getRefCount(), s.count);
        }
    }
    EXPECT_EQ(alias.get(), nullptr);
    EXPECT_EQ(wrong.get(), nullptr);
    EXPECT_EQ(wrong.counter(), nullptr);
}

TEST_F(SharedPtrTest, CastKeepsTheSourceDeleterAndObject) {
    ZTSharedPtr<Probe> h(new ProbeChild);
    ZTSharedPtr<ProbeChild> c = h.dynamicCast<ProbeChild>();
    EXPECT_EQ(static_cast<Probe*>(c.get()), h.get());
    EXPECT_EQ(c.counter(), h.counter());
    EXPECT_EQ(c.deleter(), h.deleter());
    // The object was handed over as a Probe, and the cast holder keeps that deleter, so whichever
    // holder goes last destroys it in the same way.
    EXPECT_EQ(c.deleter(), &ZTSharedPtr<Probe>::privateDeleter);
    const ZTSharedPtr<Probe>& constant = h;
    EXPECT_EQ(constant.dynamicCast<ProbeChild>().get(), c.get());
    ZTSharedPtr<ProbeChild> empty = ZTSharedPtr<Probe>().dynamicCast<ProbeChild>();
    // With no object there is no deleter to carry over, and the result has that of its own class.
    EXPECT_EQ(empty.deleter(), &ZTSharedPtr<ProbeChild>::privateDeleter);
}

TEST_F(SharedPtrTest, DormantHolderCountsNothing) {
    // Built from a null pointer, the holder still gets a counter, standing at 0, unlike a
    // default-built one.
    ZTSharedPtr<Probe> dormant(nullptr);
    ASSERT_NE(dormant.counter(), nullptr);
    EXPECT_EQ(dormant.counter()->getRefCount(), 0u);
    EXPECT_FALSE(dormant);
    ZTSharedPtr<Probe> copy(dormant);
    // A count of zero is not shared: the copy becomes plainly empty and does not take the first
    // count on a counter it does not own.
    EXPECT_EQ(copy.counter(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);

    ZTSharedPtr<Probe> counted(new Probe);
    EXPECT_TRUE(counted);
    counted = dormant;  // the old object goes; nothing is shared
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_EQ(counted.counter(), nullptr);

    dormant.release();  // destroys its counter; no object is touched
    EXPECT_EQ(dormant.counter(), nullptr);
    EXPECT_EQ(Probe::destroyed, 1);
}

TEST_F(SharedPtrTest, BoolLooksAtTheCountOnly) {
    ZTSharedPtr<Probe> empty;
    EXPECT_FALSE(empty);
    ZTSharedPtr<Probe> h(new Probe);
    EXPECT_TRUE(h);
    EXPECT_EQ(countOf(h), 1u);
}

// Without a counter the holder cannot own the object, so it is destroyed at once.
TEST_F(SharedPtrTest, CounterAllocationFailureDestroysTheObject) {
    Probe* p = new Probe;
    ASSERT_NE(p, nullptr);
    {
        // The probe is created before allocations start to fail, so the failure hits only the
        // counter.
        kvtest::FailAllocations fail(0);
        ZTSharedPtr<Probe> h(p);
        EXPECT_EQ(h.get(), nullptr);
        EXPECT_EQ(h.counter(), nullptr);
        EXPECT_FALSE(h);
        EXPECT_EQ(Probe::destroyed, 1);
    }
    EXPECT_EQ(kvtest::AllocationCounter::live(), 0);
}

// Releases racing on one counter (a finaliser and a caller, say) must see
// the count reach zero exactly once.
TEST_F(SharedPtrTest, ConcurrentReleasesDestroyExactlyOnce) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    // A faulty interleaving would turn up only now and then, so the race is run many times.
    for (int round = 0; round < kRounds; ++round) {
        Probe::destroyed = 0;
        std::vector<ZTSharedPtr<Probe>> copies;
        {
            // The root holder ends with this scope, leaving the eight copies as the only holders
            // when the threads start.
            ZTSharedPtr<Probe> root(new Probe);
            copies.assign(kThreads, root);
        }
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Each thread uses only its own element of the vector; what they share is the
                // counter. The extra copies raise it to 16 before the latch opens, and 16 releases
                // then compete.
                ZTSharedPtr<Probe> extra(copies[t]);  // copy and release in the race too
                start.arrive_and_wait();
                extra.release();
                copies[t].release();
            });
        }
        // All threads must have ended before the result is read and before the latch and the
        // copies go out of scope.
        for (auto& th : threads) th.join();
        ASSERT_EQ(Probe::destroyed, 1) << "round " << round;
    }
}

}  // namespace
