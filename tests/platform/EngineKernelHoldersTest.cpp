/*
 * Checks that kernel geometry objects can live in the engine's buffer and shared pointer. Copying
 * a buffer has to give planes with implementations of their own, and the last shared pointer to a
 * block has to return all the storage that was taken for it.
 */
#include <gtest/gtest.h>

#include "kernel/entities/bounds/KvGeBoundBlock3d.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTSharedPtr.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using Velmora::Zentara::Foundation::ZTBuffer;
using Velmora::Zentara::Foundation::ZTSharedPtr;

// The multi-plane filter's list: every element is a plane of its own.
TEST(EngineKernelHolders, PlaneBuffersHoldIndependentPlanes) {
    ZTBuffer<KvGePlane> planes;
    // Plane i is z = i, so its signed distance from the origin is -i. That value identifies each
    // element after the buffer has grown and been copied.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(planes.append(KvGePlane(0, 0, 1, -double(i))));
    ZTBuffer<KvGePlane> copy;
    copy = planes;
    ASSERT_EQ(copy.getSize(), 9u);
    // Changed after the copy was made: copy[4] must still answer -4.
    planes[4].set(1, 0, 0, 0);
    for (std::uint32_t i = 0; i < 9; ++i) {
        EXPECT_NE(copy[i].impEntity(), planes[i].impEntity());
        EXPECT_NEAR(copy[i].signedDistanceTo({0, 0, 0}), -double(i), 1e-15) << "grown and copied";
    }
    // Clearing the source would leave the copy with dangling implementations if they were shared.
    // Its last plane, z = 8, must still work.
    planes.clear();
    EXPECT_NEAR(copy[8].signedDistanceTo({0, 0, 8}), 0.0, 1e-15);
}

TEST(EngineKernelHolders, SharedBoundBlocksGoBackThroughTheHooks) {
    // Taken before the block exists and compared after the inner scope, when the three pointers
    // are gone.
    const long before = kvtest::AllocationCounter::live();
    {
        ZTSharedPtr<KvGeBoundBlock3d> block(
            new KvGeBoundBlock3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0),
                                 KvGeVector3d(0, 0, 1)));
        const ZTSharedPtr<KvGeBoundBlock3d> other = block;
        EXPECT_EQ(block.counter()->getRefCount(), 2u);
        // Made after the count of 2 was checked, since the cast result is a further holder of the
        // same block.
        const ZTSharedPtr<KvGeEntity3d> seen = block.dynamicCast<KvGeEntity3d>();
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen.get(), static_cast<KvGeEntity3d*>(block.get()));
        EXPECT_TRUE(other->contains(KvGePoint3d(0.5, 0.5, 0.5)));
        EXPECT_GT(kvtest::AllocationCounter::live(), before);
    }
    EXPECT_EQ(kvtest::AllocationCounter::live(), before) << "block, implementation and counter";
}

}  // namespace
