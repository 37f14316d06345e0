/*
 * Tests the handles that wrap implementation entities: who deletes the implementation, what
 * copying and assigning leave behind, and how motions given to a handle reach the entity.
 * Ownership reads 37 for a handle that deletes its implementation and -37 for one that borrows it.
 * Handle and implementation point at each other, and whichever dies first must clear the other's
 * pointer. TestEntity::live() counts the implementations in existence, which lets a test tell a
 * clone from a shared object and a deletion from a leak.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/kernel/entities/EntityTestObjects.h"
#include "kernel/entities/core/KvGeEntity2d.h"
#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::TestEntity;
using kvtest::TestObject;
using Own = KvGeHandleOwnership;

// The result belongs to nobody yet: pass it to an owning handle or delete it in the test, or the
// live counts of later tests will be off.
TestEntity* entity(int code, const KvGePoint3d& p = KvGePoint3d()) {
    return new (TestEntity::allocTag(), nullptr) TestEntity(code, p);
}

// The downcast holds because the implementations in these tests are made by entity() or cloned
// from such objects. An empty handle gives null.
TestEntity* impOf(const KvGeEntity3d& h) { return static_cast<TestEntity*>(h.impEntity()); }
TestEntity* impOf(const KvGeEntity2d& h) { return static_cast<TestEntity*>(h.impEntity()); }

// The tolerance absorbs rounding: a quarter turn computed from pi / 2 leaves a cosine near 6e-17
// instead of zero.
void expectNear(const KvGePoint3d& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

// -------------------------------------------------------------- ownership

TEST(Handles, OwningHandleDeletesItsImplementation) {
    {
        KvGeEntity3d h(entity(KvGeEntityType::kLine3d), Own::kOwnsImp);
        EXPECT_EQ(h.ownership(), 37);
        EXPECT_EQ(h.type(), 19);
        // Passing false asks for the attached handle without making one; true would create it on
        // demand.
        EXPECT_EQ(h.impEntity()->entity3d(false), &h);
        EXPECT_EQ(TestEntity::live(), 1);
    }
    EXPECT_EQ(TestEntity::live(), 0);

    // An empty handle counts as owning even though it has nothing to delete.
    KvGeEntity3d empty;
    EXPECT_EQ(empty.impEntity(), nullptr);
    EXPECT_EQ(empty.ownership(), 37);
    EXPECT_EQ(empty.GetImplementationEntity(), nullptr);
}

TEST(Handles, BorrowingHandleLeavesItsImplementationAlone) {
    TestEntity* imp = entity(KvGeEntityType::kRay3d, {1, 2, 3});
    {
        KvGeEntity3d h(imp, Own::kBorrowsImp);
        EXPECT_EQ(h.ownership(), -37);
        EXPECT_EQ(imp->entity3d(false), &h);
        // Null for a borrower, although impEntity() would return the implementation.
        EXPECT_EQ(h.GetImplementationEntity(), nullptr);
    }
    EXPECT_EQ(TestEntity::live(), 1);
    EXPECT_EQ(imp->point.y, 2.0);
    EXPECT_EQ(imp->entity3d(false), nullptr) << "no pointer to the dead handle is kept";
    {
        // The same implementation can serve a 2-D handle once the 3-D one has gone and cleared its
        // pointer.
        KvGeEntity2d h(imp, Own::kBorrowsImp);
        EXPECT_EQ(imp->entity2d(false), &h);
    }
    EXPECT_EQ(imp->entity2d(false), nullptr);
    delete imp;
}

TEST(Handles, BorrowerOutlivedByItsImplementationLetsGo) {
    TestEntity* imp = entity(KvGeEntityType::kLine3d);
    KvGeEntity3d borrower(imp, Own::kBorrowsImp);
    // The dying implementation empties the handle that borrows it. From then on the type is -1 and
    // no kind matches, and the handle's own destructor has nothing left to reach.
    delete imp;
    EXPECT_EQ(borrower.impEntity(), nullptr);
    EXPECT_EQ(borrower.type(), -1);
    EXPECT_FALSE(borrower.isKindOf(KvGeEntityType::kEntity3d));
}

TEST(Handles, CopiesHoldPrivateClonesWithTheStoredCode) {
    KvGeEntity3d bounded(entity(KvGeEntityType::kBoundedPlane, {1, 1, 1}), Own::kOwnsImp);
    KvGeEntity3d copy(bounded);
    EXPECT_NE(copy.impEntity(), bounded.impEntity());
    EXPECT_EQ(copy.ownership(), 37);
    EXPECT_EQ(copy.type(), 9);
    EXPECT_EQ(copy.impEntity()->entity3d(false), &copy);
    EXPECT_TRUE(copy == bounded);
    // Writing to the clone must not show in the original, which keeps x = 1. The changed point is
    // also enough to make the two handles unequal.
    impOf(copy)->point.x = 5;
    EXPECT_EQ(impOf(bounded)->point.x, 1.0);
    EXPECT_TRUE(copy != bounded);

    KvGeEntity3d* heapCopy = bounded.copy();
    ASSERT_NE(heapCopy, nullptr);
    EXPECT_EQ(heapCopy->ownership(), 37);
    EXPECT_EQ(heapCopy->type(), 9);
    EXPECT_EQ(heapCopy->impEntity()->entity3d(false), heapCopy);
    delete heapCopy;

    KvGeEntity2d line(entity(KvGeEntityType::kLine2d), Own::kOwnsImp);
    KvGeEntity2d line2(line);
    // The clone must carry the negative code. Had it been stored as +18, the copied 2-D handle
    // would no longer pass for a 2-D entity.
    EXPECT_EQ(line2.impEntity()->entityType(), -18);
    EXPECT_EQ(line2.type(), 18);
    EXPECT_TRUE(line2.isKindOf(KvGeEntityType::kEntity2d));
    KvGeEntity2d* line3 = line.copy();
    ASSERT_NE(line3, nullptr);
    EXPECT_EQ(line3->impEntity()->entityType(), -18);
    delete line3;
    // The four are those of bounded, copy, line and line2; both heap copies have taken theirs with
    // them.
    EXPECT_EQ(TestEntity::live(), 4);
}

// ------------------------------------------------------------- assignment

TEST(HandleAssignment, OwningFromOwning) {
    KvGeEntity3d target(entity(KvGeEntityType::kLine3d, {1, 0, 0}), Own::kOwnsImp);
    KvGeEntity3d source(entity(KvGeEntityType::kRay3d, {2, 0, 0}), Own::kOwnsImp);
    target = source;
    EXPECT_EQ(TestEntity::live(), 2) << "the old implementation went";
    EXPECT_NE(target.impEntity(), source.impEntity());
    EXPECT_EQ(target.type(), 27);
    EXPECT_EQ(impOf(target)->point.x, 2.0);
    EXPECT_EQ(target.impEntity()->entity3d(false), &target);
}

// The source borrows the very implementation the target owns and deletes.
TEST(HandleAssignment, OwningFromABorrowerOfTheSameImplementation) {
    KvGeEntity3d owner(entity(KvGeEntityType::kLine3d, {3, 0, 0}), Own::kOwnsImp);
    KvGeEntity3d borrower(owner.impEntity(), Own::kBorrowsImp);
    // The clone has to be taken before the old implementation is deleted, because the source reads
    // from that very object. Deleting first would copy from freed memory.
    owner = borrower;
    EXPECT_EQ(owner.ownership(), 37);
    ASSERT_NE(owner.impEntity(), nullptr);
    EXPECT_EQ(impOf(owner)->point.x, 3.0);
    EXPECT_EQ(owner.type(), 19);
    // One clone replaced one original. The borrower was emptied when the original died.
    EXPECT_EQ(TestEntity::live(), 1);
    EXPECT_EQ(borrower.impEntity(), nullptr) << "its implementation is gone";
}

TEST(HandleAssignment, BorrowingFromOwning) {
    TestEntity* kept = entity(KvGeEntityType::kLine3d, {1, 0, 0});
    {
        KvGeEntity3d target(kept, Own::kBorrowsImp);
        KvGeEntity3d source(entity(KvGeEntityType::kLineSeg3d, {4, 0, 0}), Own::kOwnsImp);
        target = source;
        // Assignment turns a borrower into an owner: it lets go of what it borrowed and holds its
        // own clone of the source.
        EXPECT_EQ(target.ownership(), 37);
        EXPECT_EQ(target.type(), 23);
        // Three are alive: the one let go, the source's own and the clone in the target.
        EXPECT_EQ(TestEntity::live(), 3);
        EXPECT_EQ(kept->entity3d(false), nullptr);
    }
    // The scope took both owners with their implementations. The one formerly borrowed is left
    // with its value unchanged, and deleting it stays the test's job.
    EXPECT_EQ(TestEntity::live(), 1);
    EXPECT_EQ(kept->point.x, 1.0);
    delete kept;
}

TEST(HandleAssignment, BorrowingFromABorrowerOfTheSameImplementation) {
    KvGeEntity2d owner(entity(KvGeEntityType::kRay2d, {5, 0, 0}), Own::kOwnsImp);
    KvGeEntity2d a(owner.impEntity(), Own::kBorrowsImp);
    KvGeEntity2d b(owner.impEntity(), Own::kBorrowsImp);
    // Both sides borrow one implementation, yet the target still ends up with a separate clone,
    // with the 2-D sign kept as -26.
    a = b;
    EXPECT_EQ(a.ownership(), 37);
    EXPECT_NE(a.impEntity(), owner.impEntity());
    EXPECT_EQ(a.type(), 26);
    EXPECT_EQ(a.impEntity()->entityType(), -26);
    EXPECT_EQ(TestEntity::live(), 2);
}

TEST(HandleAssignment, ToItself) {
    KvGeEntity3d owner(entity(KvGeEntityType::kLine3d), Own::kOwnsImp);
    KvGeImpEntity3d* before = owner.impEntity();
    KvGeEntity3d& self = owner;
    // An owner assigned to itself must skip the usual clone and delete, so the pointer stays the
    // same.
    owner = self;
    EXPECT_EQ(owner.impEntity(), before) << "an owner keeps what it has";

    KvGeEntity3d borrower(before, Own::kBorrowsImp);
    KvGeEntity3d& same = borrower;
    // Self-assignment does have an effect on a borrower: it leaves the shared implementation and
    // becomes an owner, which brings the live count to two.
    borrower = same;
    EXPECT_EQ(borrower.ownership(), 37) << "a borrower gets its own clone";
    EXPECT_NE(borrower.impEntity(), before);
    EXPECT_EQ(TestEntity::live(), 2);
}

// ------------------------------------------------------------ lazy handles

TEST(LazyHandles, MadeOnceRememberedAndDeletedWithTheImplementation) {
    TestEntity* imp = entity(KvGeEntityType::kLine3d);
    EXPECT_EQ(imp->entity3d(false), nullptr);
    KvGeEntity3d* h = imp->entity3d(true);
    ASSERT_NE(h, nullptr);
    // The lazy handle only borrows, since here the implementation deletes the handle. If it owned
    // as well, each would try to delete the other.
    EXPECT_EQ(h->ownership(), -37);
    EXPECT_EQ(h->impEntity(), imp);
    EXPECT_EQ(h->type(), 19);
    EXPECT_EQ(imp->entity3d(true), h);
    EXPECT_EQ(imp->entity2d(true), nullptr) << "a 3-D handle never passes for a 2-D one";
    delete imp;  // the lazy handle goes with it: the leak check would say otherwise

    TestEntity* flat = entity(KvGeEntityType::kLine3d);
    KvGeEntity2d* h2 = flat->entity2d(true);
    ASSERT_NE(h2, nullptr);
    // Asking for a 2-D handle just makes the stored code negative. It stays 19, the 3-D line code,
    // and is not mapped to the 2-D line code 18.
    EXPECT_EQ(flat->entityType(), -19);
    EXPECT_TRUE(flat->isKindOf(KvGeEntityType::kEntity2d, true));
    EXPECT_EQ(h2->type(), 19);
    EXPECT_EQ(flat->entity2d(false), h2);
    EXPECT_EQ(flat->entity3d(true), nullptr);
    delete flat;
}

TEST(LazyHandles, ReplacedByAHandleAttachingLater) {
    TestEntity* imp = entity(KvGeEntityType::kLine3d);
    ASSERT_NE(imp->entity3d(true), nullptr);
    {
        // An implementation remembers one handle at a time, so the local one takes the place of
        // the lazy one.
        KvGeEntity3d local(imp, Own::kBorrowsImp);
        EXPECT_EQ(imp->entity3d(false), &local);
    }
    // Null here means that the lazy handle does not come back after its replacement dies; the next
    // request with true makes a new one.
    EXPECT_EQ(imp->entity3d(false), nullptr);
    EXPECT_NE(imp->entity3d(true), nullptr);
    delete imp;
}

TEST(LazyHandles, FailedAllocationYieldsNull) {
    TestEntity* imp = entity(KvGeEntityType::kLine3d);
    {
        // Both requests fail inside this block. Neither failure is remembered, and the failed 2-D
        // request does not keep the 3-D one from succeeding afterwards.
        kvtest::FailAllocations fail;
        EXPECT_EQ(imp->entity3d(true), nullptr);
        EXPECT_EQ(imp->entity2d(true), nullptr);
    }
    EXPECT_NE(imp->entity3d(true), nullptr) << "tried again next time";
    delete imp;
}

TEST(Handles, FailedCloneLeavesAnEmptyHandle) {
    KvGeEntity3d source(entity(KvGeEntityType::kLine3d), Own::kOwnsImp);
    KvGeEntity3d target(entity(KvGeEntityType::kRay3d), Own::kOwnsImp);
    {
        kvtest::FailAllocations fail;
        // The handle itself sits on the stack, so the failing allocation is the one for the clone.
        KvGeEntity3d copy(source);
        EXPECT_EQ(copy.impEntity(), nullptr);
        EXPECT_EQ(copy.type(), -1);
        EXPECT_FALSE(copy == source);
        // A motion on an empty handle has to do nothing instead of following the null pointer.
        copy.translateBy(KvGeVector3d(1, 0, 0));
        // The target loses its old implementation even though no clone could be made, so a failed
        // assignment ends in an empty handle and not in the former value.
        target = source;
        EXPECT_EQ(target.impEntity(), nullptr);
        EXPECT_EQ(source.copy(), nullptr);
        KvGeEntity3d fromEmpty(copy);
        EXPECT_EQ(fromEmpty.impEntity(), nullptr);
    }
    // Just the source's implementation is left: the one the target held was deleted.
    EXPECT_EQ(TestEntity::live(), 1);
}

// ------------------------------------------------------------- forwarders

TEST(HandleForwarders, ThreeDimensionalMotions) {
    KvGeEntity3d h(entity(KvGeEntityType::kLine3d, {1, 0, 0}), Own::kOwnsImp);
    h.rotateBy(std::numbers::pi / 2, KvGeVector3d::kZAxis, KvGePoint3d::kOrigin);
    expectNear(impOf(h)->point, 0, 1, 0);
    h.translateBy(KvGeVector3d(1, 2, 3));
    expectNear(impOf(h)->point, 1, 3, 3);
    // Scaling by 2 about (1, 1, 1) doubles the distance from that point: x stays 1, while y and z
    // go from 3 to 1 + 2 * 2 = 5.
    h.scaleBy(2.0, KvGePoint3d(1, 1, 1));
    expectNear(impOf(h)->point, 1, 5, 5);
    EXPECT_TRUE(h.isOn(KvGePoint3d(1, 5, 5), kvGeGlobalTol));
    EXPECT_FALSE(h.isOn(KvGePoint3d(1, 5, 5.1), kvGeGlobalTol));

    // Equality under the global point tolerance, 1e-10.
    KvGeEntity3d near(entity(KvGeEntityType::kLine3d, impOf(h)->point), Own::kOwnsImp);
    // An offset of 5e-11 is within 1e-10 and still equal. The next step raises it to about
    // 1.05e-9, which is unequal by default but equal under the explicit 1e-8.
    impOf(near)->point.x += 5e-11;
    EXPECT_TRUE(near == h);
    impOf(near)->point.x += 1e-9;
    EXPECT_TRUE(near != h);
    EXPECT_TRUE(near.isEqualTo(h, KvGeTol(1e-8, 1e-8)));
}

TEST(HandleForwarders, TransformationReachesDependants) {
    KvGeEntity3d h(entity(KvGeEntityType::kLine3d), Own::kOwnsImp);
    auto* cache = new TestObject(72);
    ASSERT_TRUE(h.impEntity()->addLink(cache, "Curve_SampleData"));
    // The link now keeps the object alive, so it can be read after the transformation and needs no
    // delete here.
    ASSERT_FALSE(cache->deleteIfUnkept());
    const KvGeMatrix3d move = KvGeMatrix3d::translation(KvGeVector3d(0, 0, 7));
    h.transformBy(move);
    // Exactly one notice must arrive, carrying the same matrix that moved the entity.
    EXPECT_EQ(cache->transformed, 1);
    EXPECT_EQ(cache->lastTransform.entry[2][3], 7.0);
    EXPECT_EQ(impOf(h)->point.z, 7.0);
    // The cache waits on the entity and goes with it when the handle dies.
}

TEST(HandleForwarders, TwoDimensionalArgumentsLieInThePlaneZ0) {
    KvGeEntity2d h(entity(KvGeEntityType::kLineSeg2d, {1, 0, 0}), Own::kOwnsImp);
    // A quarter turn about (1, 1) takes the offset (0, -1) to (1, 0), so (1, 0) lands on (2, 1).
    h.rotateBy(std::numbers::pi / 2, KvGePoint2d(1, 1));
    expectNear(impOf(h)->point, 2, 1, 0);
    h.translateBy(KvGeVector2d(-1, 2));
    expectNear(impOf(h)->point, 1, 3, 0);
    EXPECT_EQ(impOf(h)->lastTransform.entry[2][3], 0.0);
    // From (1, 3), scaling by 3 about (1, 1) gives y = 1 + 3 * 2 = 7 and leaves x alone.
    h.scaleBy(3.0, KvGePoint2d(1, 1));
    expectNear(impOf(h)->point, 1, 7, 0);
    EXPECT_TRUE(h.isOn(KvGePoint2d(1, 7), kvGeGlobalTol));
    EXPECT_FALSE(h.isOn(KvGePoint2d(1, 7.001), kvGeGlobalTol));
}

// A 2-D transformation becomes the 4x4 matrix that scales z like the x axis.
TEST(HandleForwarders, TwoDimensionalTransformationLiftedTo4x4) {
    struct Case {
        KvGeMatrix2d m;
        double expected[4][4];
    };
    // The x and y axes scale differently, 3 against 1, so the expected z scale of 3 shows which
    // axis it follows. The third row and column of the 2-D matrix move to the fourth of the 4x4:
    // the shift (1, 2) goes to the last column, and 0.5 and 0.25 to the bottom row.
    KvGeMatrix2d stretch;
    stretch.entry[0][0] = 3;
    stretch.entry[0][2] = 1;
    stretch.entry[1][2] = 2;
    stretch.entry[2][0] = 0.5;
    stretch.entry[2][1] = 0.25;
    const double c = std::cos(0.3), s = std::sin(0.3);
    const Case cases[] = {
        {KvGeMatrix2d::scaling(2.0, KvGePoint2d(0, 0)),
         {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}},
        {KvGeMatrix2d::rotation(0.3, KvGePoint2d(0, 0)),
         {{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {stretch, {{3, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 3, 0}, {0.5, 0.25, 0, 1}}},
    };
    for (const Case& k : cases) {
        // A new handle for each matrix, so no case starts from an entity that an earlier one has
        // moved.
        KvGeEntity2d h(entity(KvGeEntityType::kLine2d), Own::kOwnsImp);
        h.transformBy(k.m);
        const KvGeMatrix3d& got = impOf(h)->lastTransform;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(got.entry[i][j], k.expected[i][j], 1e-15) << i << "," << j;
        // Compared without tolerance, so the rotation has to give exactly 1 and not a value that
        // is off by rounding.
        EXPECT_EQ(got.entry[2][2], k.expected[2][2]) << "z scale is exact";
    }
}

}  // namespace
