/*
 * Checks the replaceable function table kvGeHooks: the default perpendicular-vector rule, the
 * class operators new and delete as seen by an allocation counter, the null results of failed
 * allocations, and the located allocators' reliance on the plain entry. The table is shared global
 * state, so the test that replaces an entry keeps a HookGuard in scope while it does so.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/KvGeTestHooks.h"
#include "kernel/foundation/KvGeHookTable.h"
#include "kernel/foundation/KvGeVector3d.h"

namespace {

struct PerpCase {
    KvGeVector3d source;
    KvGeVector3d expected;
};

// The default rule, unnormalised, including the signed zeros of its negations.
TEST(HookTable, DefaultPerpendicularVector) {
    const PerpCase cases[] = {
        {{0.01, 0.01, 1.0}, {1.0, 0.0, -0.01}},
        {{0.015625, 0.0, 1.0}, {-0.0, 0.015625, 0.0}},  // exactly 1/64: not below it
        {{0.0, 0.0, 0.0}, {-0.0, 0.0, 0.0}},
        {{0.0, 0.0, 1e-13}, {-0.0, 0.0, 0.0}},  // candidate is zero-length
        {{0.0, 0.0, 1.0}, {1.0, 0.0, -0.0}},
        {{1.0, 0.0, 0.0}, {-0.0, 1.0, 0.0}},
    };
    for (const auto& c : cases) {
        KvGeVector3d r;
        kvGeHooks.perpendicularVector(c.source, r);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.z, c.expected.z);
        // -0.0 == 0.0, so the comparisons above cannot see the sign of a zero.
        EXPECT_EQ(std::signbit(r.x), std::signbit(c.expected.x));
        EXPECT_EQ(std::signbit(r.y), std::signbit(c.expected.y));
        EXPECT_EQ(std::signbit(r.z), std::signbit(c.expected.z));
        // Exact on purpose: the first case gives 1.0 * 0.01 + 0.0 * 0.01 - 0.01 * 1.0, which
        // cancels without rounding.
        EXPECT_EQ(r.x * c.source.x + r.y * c.source.y + r.z * c.source.z, 0.0 * c.source.z)
            << "result is perpendicular";
    }
}

TEST(HookTable, ClassOperatorsGoThroughTheTable) {
    const long before = kvtest::AllocationCounter::total();
    auto* v = new KvGeVector3d(1, 2, 3);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(kvtest::AllocationCounter::live(), 1);
    delete v;
    auto* arr = new KvGeVector3d[4];
    auto* near = new (KvGeVector3d::allocTag(), arr) KvGeVector3d(4, 5, 6);
    EXPECT_EQ(kvtest::AllocationCounter::live(), 2);
    delete near;
    delete[] arr;
    EXPECT_EQ(kvtest::AllocationCounter::live(), 0);
    // Three allocations: v, the whole array as one block, and near.
    EXPECT_EQ(kvtest::AllocationCounter::total() - before, 3);
}

TEST(HookTable, FailedAllocationYieldsNullAndSkipsConstruction) {
    kvtest::FailAllocations fail;
    EXPECT_EQ(new KvGeVector3d(1, 2, 3), nullptr);
    EXPECT_EQ(new KvGeVector3d[8], nullptr);
    EXPECT_EQ(new (0, nullptr) KvGeVector3d, nullptr);
    EXPECT_EQ(allocateArrayNear(64, 0, 8, nullptr), nullptr);
    EXPECT_EQ(kvtest::FailAllocations::failures(), 4);
}

TEST(HookTable, LocatedDefaultsHonourAReplacedPlainEntry) {
    kvtest::HookGuard guard;
    // Static, so the lambda needs no capture and can convert to a plain function pointer.
    static int calls = 0;
    calls = 0;
    kvGeHooks.allocate = [](std::size_t n) -> void* {
        ++calls;
        // Calling kvGeHooks.allocate here would re-enter this lambda without end.
        return KvGeHookTable::defaults().allocate(n);
    };
    void* a = kvGeHooks.allocateNear(16, 7, nullptr);
    void* b = allocateArrayNear(32, 0, 2, &calls);
    EXPECT_EQ(calls, 2);
    kvGeHooks.deallocate(a);
    freeArray(b);
    freeArray(nullptr);  // harmless
}

}  // namespace
