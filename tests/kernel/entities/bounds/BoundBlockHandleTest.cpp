/*
 * Exercises the 3-D and 2-D bound block handles, which both sit on the implementation class
 * KvGeImpBoundBlock3d. The 3-D handle holds it as type 62; the 2-D handle holds it as type -61 and
 * keeps the z components and the third direction at zero. The tests fill a block through a
 * constructor or set, change it by extending, swelling, assigning or rotating, and read it back
 * through get, getMinMaxPoints, contains and isDisjoint. Where the handle can't show a rule, impOf
 * reaches the implementation behind it. The last test covers handles whose implementation could
 * not be allocated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/kernel/entities/bounds/BoundBlockTestSupport.h"
#include "tests/kernel/entities/EntityTestObjects.h"
#include "kernel/entities/bounds/KvGeBoundBlock2d.h"
#include "kernel/entities/bounds/KvGeBoundBlock3d.h"
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using Imp = KvGeImpBoundBlock3d;

// The cast is unchecked and relies on bound block handles holding this class; a null
// implementation stays null.
Imp* impOf(const KvGeBoundBlock3d& h) { return static_cast<Imp*>(h.impEntity()); }
Imp* impOf(const KvGeBoundBlock2d& h) { return static_cast<Imp*>(h.impEntity()); }

// Comparison is exact, which suits the small integers and halves used here; -0.0 still equals 0.0.
void expectEq(const KvGePoint3d& p, double x, double y, double z) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
}
void expectEq(const KvGeVector3d& v, double x, double y, double z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}
void expectEq(const KvGePoint2d& p, double x, double y) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
}
void expectEq(const KvGeVector2d& v, double x, double y) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
}

// ------------------------------------------------------------------ 3-D

TEST(BoundBlock3dHandle, ConstructorsOwnANewBlockOfType62) {
    KvGeBoundBlock3d empty;
    // The nines show that get and getMinMaxPoints really write the zeros of an empty block.
    KvGePoint3d base(9, 9, 9), lo(9, 9, 9), hi(9, 9, 9);
    KvGeVector3d d1(9, 9, 9), d2, d3;
    empty.get(base, d1, d2, d3);
    expectEq(base, 0, 0, 0);
    expectEq(d1, 0, 0, 0);
    expectEq(d2, 0, 0, 0);
    expectEq(d3, 0, 0, 0);
    empty.getMinMaxPoints(lo, hi);
    expectEq(lo, 0, 0, 0);
    expectEq(hi, 0, 0, 0);
    EXPECT_FALSE(empty.isBox());

    KvGeBoundBlock3d block({1, 2, 3}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3});
    EXPECT_FALSE(block.isBox()) << "axis-parallel directions do not make a box";
    for (const KvGeBoundBlock3d* h : {&empty, &block}) {
        EXPECT_EQ(h->ownership(), KvGeHandleOwnership::kOwnsImp);
        EXPECT_EQ(h->impEntity()->entityType(), 62);
        // Handle and implementation agree on 62 here, whereas the 2-D handle reports the
        // implementation's type without its sign.
        EXPECT_EQ(h->type(), 62);
        EXPECT_TRUE(h->isKindOf(KvGeEntityType::kBoundBlock3d));
        EXPECT_FALSE(h->isKindOf(KvGeEntityType::kBoundBlock2d));
        EXPECT_TRUE(h->isKindOf(KvGeEntityType::kEntity3d));
        // The implementation refers back to the very handle that owns it.
        EXPECT_EQ(h->impEntity()->entity3d(false), h);
        EXPECT_EQ(h->GetImplementationEntity(), nullptr);
    }
}

TEST(BoundBlock3dHandle, SetFormsAndCornerBounds) {
    KvGeBoundBlock3d block;
    // The corners are mixed on purpose: y runs from 5 to 2. The base takes the smaller value per
    // axis, (1, 2, 0), and the directions are the differences 2, 3 and 4.
    block.set({1, 5, 0}, {3, 2, 4});
    KvGePoint3d base, lo, hi;
    KvGeVector3d d1, d2, d3;
    block.get(base, d1, d2, d3);
    expectEq(base, 1, 2, 0);
    expectEq(d1, 2, 0, 0);
    expectEq(d2, 0, 3, 0);
    expectEq(d3, 0, 0, 4);
    EXPECT_TRUE(block.isBox());
    block.getMinMaxPoints(lo, hi);
    expectEq(lo, 1, 2, 0);
    expectEq(hi, 3, 5, 4);

    block.set({0, 0, 0}, {-1, 2, 0}, {3, -1, 0}, {0, 1, -2});
    EXPECT_FALSE(block.isBox());
    block.getMinMaxPoints(lo, hi);
    // Per axis the negative components add up to the low limit and the positive ones to the high
    // limit: the y components 2, -1, 1 give -1 and 2 + 1 = 3.
    expectEq(lo, -1, -1, -2);
    expectEq(hi, 3, 3, 0);
    EXPECT_FALSE(block.contains({-1, -1, -2})) << "the per-axis extremes are no corner";
    // This is the centre: half of the summed directions (2, 2, -2).
    EXPECT_TRUE(block.contains({1, 1, -1}));
    // The flag changes alone; d1 is read back below as the slanted (-1, 2, 0).
    block.setIsBox(true);
    EXPECT_TRUE(block.isBox());
    block.get(base, d1, d2, d3);
    expectEq(d1, -1, 2, 0);
}

TEST(BoundBlock3dHandle, ForwardsTestsExtendAndSwell) {
    KvGeBoundBlock3d a({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2});
    KvGeBoundBlock3d b({3, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_TRUE(a.isDisjoint(b));
    EXPECT_TRUE(b.isDisjoint(a));
    EXPECT_FALSE(a.contains({2.5, 0.5, 0.5}));
    a.extend({2.5, 0.5, 0.5});
    EXPECT_TRUE(a.contains({2.5, 0.5, 0.5}));
    // After the extension a reaches 2.5 along x, leaving 0.5 to b, which starts at 3. Swelling by
    // 0.6 has to close that gap and pass 3.05.
    a.expandBy(0.6);
    EXPECT_FALSE(a.isDisjoint(b));
    EXPECT_TRUE(a.contains({3.05, 1, 1}));
}

// The block's dependants stay linked to the very implementation and hear of
// the change; a copy is independent of its source.
TEST(BoundBlock3dHandle, AssignmentCopiesIntoTheHeldBlock) {
    KvGeBoundBlock3d target({1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    KvGeBoundBlock3d source;
    source.set({-1, -2, -3}, {4, 5, 6});
    Imp* held = impOf(target);
    // Stands for an entity built on the block, linked to the implementation and not to the handle;
    // replacing the implementation on assignment would cut this link.
    auto* dependant = new kvtest::TestObject(15);
    ASSERT_TRUE(dependant->addLink(held, "ExactOffsetCurve_Curve"));

    // The reference binds to the result of the assignment, so operator= has to return the target
    // itself for the next check to pass.
    KvGeBoundBlock3d& same = target = source;
    EXPECT_EQ(&same, &target);
    EXPECT_EQ(impOf(target), held);
    EXPECT_NE(impOf(target), impOf(source));
    EXPECT_TRUE(dependant->hasLink(held, "ExactOffsetCurve_Curve"));
    // One assignment gives one notice.
    EXPECT_EQ(dependant->modified, 1);
    EXPECT_TRUE(target.isEqualTo(source, KvGeTol(0, 0)));
    EXPECT_TRUE(target.isBox());
    // The back link still names target: contents are copied, the owner is not.
    EXPECT_EQ(held->entity3d(false), &target);

    KvGeBoundBlock3d copy(source);
    EXPECT_NE(impOf(copy), impOf(source));
    EXPECT_EQ(copy.impEntity()->entityType(), 62);
    // Changing the copy must leave the source's limits where they were, which the check of lo
    // confirms.
    copy.set({0, 0, 0}, {1, 1, 1});
    KvGePoint3d lo, hi;
    source.getMinMaxPoints(lo, hi);
    expectEq(lo, -1, -2, -3);
    // Goes while target still holds the block it is linked to.
    delete dependant;
}

TEST(BoundBlock3dHandle, RotationKeepsTheBoxAroundTheRotatedCorners) {
    KvGeBoundBlock3d box;
    box.set({0, 0, 0}, {3, 1, 1});
    const KvGeMatrix3d m =
        KvGeMatrix3d::rotation(std::numbers::pi / 4, KvGeVector3d::kZAxis, KvGePoint3d::kOrigin);
    box.transformBy(m);
    KvGePoint3d lo, hi;
    box.getMinMaxPoints(lo, hi);
    // The corner (3, 0, 0) turns to (2.12, 2.12, 0); two diagonal corners
    // alone would end at x = 1.41.
    const double s = std::sqrt(0.5);
    // A corner (x, y) turns to (s(x - y), s(x + y)). So x is largest at (3, 0) with 3s and
    // smallest at (0, 1) with -s, while y runs from 0 at the origin to 4s at (3, 1). All corners
    // are needed, not just two opposite ones.
    EXPECT_NEAR(hi.x, 3 * s, 1e-12);
    EXPECT_NEAR(lo.x, -s, 1e-12);
    EXPECT_NEAR(hi.y, 4 * s, 1e-12);
    EXPECT_NEAR(lo.y, 0.0, 1e-12);
}

// ------------------------------------------------------------------ 2-D

TEST(BoundBlock2dHandle, ConstructorsAttachNegatedType61) {
    KvGeBoundBlock2d empty;
    KvGeBoundBlock2d box({3, 1}, {1, 4});
    KvGeBoundBlock2d parallelogram({1, 1}, {2, 1}, {-1, 2});
    KvGeBoundBlock2d copy(parallelogram);
    for (const KvGeBoundBlock2d* h : {&empty, &box, &parallelogram, &copy}) {
        EXPECT_EQ(h->ownership(), KvGeHandleOwnership::kOwnsImp);
        // The negative sign marks the planar use of the shared implementation class; isKindOf and
        // type go by the positive 61.
        EXPECT_EQ(h->impEntity()->entityType(), -61);
        EXPECT_EQ(h->type(), 61);
        EXPECT_TRUE(h->isKindOf(KvGeEntityType::kBoundBlock2d));
        EXPECT_FALSE(h->isKindOf(KvGeEntityType::kBoundBlock3d));
        EXPECT_TRUE(h->isKindOf(KvGeEntityType::kEntity2d));
        EXPECT_FALSE(h->isKindOf(KvGeEntityType::kEntity3d));
        EXPECT_EQ(h->impEntity()->entity2d(false), h);
    }
    EXPECT_NE(impOf(copy), impOf(parallelogram));
    EXPECT_TRUE(box.isBox());
    EXPECT_FALSE(parallelogram.isBox());

    KvGePoint2d base, lo, hi;
    KvGeVector2d d1, d2;
    // The corners (3, 1) and (1, 4) are sorted per axis to the base (1, 1) with sides 2 and 3.
    box.get(base, d1, d2);
    expectEq(base, 1, 1);
    expectEq(d1, 2, 0);
    expectEq(d2, 0, 3);
    parallelogram.get(base, d1, d2);
    expectEq(base, 1, 1);
    expectEq(d1, 2, 1);
    expectEq(d2, -1, 2);
    parallelogram.getMinMaxPoints(lo, hi);
    // The directions (2, 1) and (-1, 2) from (1, 1) reach x from 1 - 1 = 0 to 1 + 2 = 3, and y
    // from 1 to 1 + 1 + 2 = 4.
    expectEq(lo, 0, 1);
    expectEq(hi, 3, 4);
    KvGePoint3d base3;
    KvGeVector3d e1, e2, e3;
    // Read in 3-D, the planar block has to show an empty third direction and lie at z = 0.
    impOf(parallelogram)->get(base3, e1, e2, e3);
    expectEq(e3, 0, 0, 0);
    EXPECT_EQ(base3.z, 0.0);
}

TEST(BoundBlock2dHandle, SetContainsAndDisjoint) {
    KvGeBoundBlock2d block;
    block.set({0, 0}, {2, 0}, {1, 1});
    EXPECT_FALSE(block.isBox());
    KvGePoint2d base;
    KvGeVector2d d1, d2;
    block.get(base, d1, d2);
    expectEq(d1, 2, 0);
    expectEq(d2, 1, 1);
    kvtest::RandomValues random(17);
    for (int k = 0; k < 40; ++k) {
        const double a = random.uniform(0, 1), b = random.uniform(0, 1);
        // a (2, 0) + b (1, 1) with both factors between 0 and 1 is a point of the parallelogram.
        EXPECT_TRUE(block.contains({2 * a + b, b}));
    }
    for (const KvGePoint2d p :
         {KvGePoint2d(0, 0), KvGePoint2d(2, 0), KvGePoint2d(1, 1), KvGePoint2d(3, 1)})
        EXPECT_TRUE(block.contains(p));
    // Just outside the slanted sides and the bottom.
    EXPECT_FALSE(block.contains({0.5, 0.5 + 1e-6}));
    // The right side is the line x = 2 + y, which passes through (2.5, 0.5); 1e-6 below that point
    // is already outside.
    EXPECT_FALSE(block.contains({2.5, 0.5 - 1e-6}));
    EXPECT_FALSE(block.contains({1, -1e-6}));

    KvGeBoundBlock2d box({-1, -1}, {0.5, 0.5});
    // The limits themselves belong to the box, while 1e-9 beyond one does not.
    EXPECT_TRUE(box.contains({0.5, -1}));
    EXPECT_FALSE(box.contains({0.5 + 1e-9, 0}));
    EXPECT_FALSE(box.isDisjoint(block));
    // The ranges of both shapes overlap in x (0 to 0.2) and in y (0.5 to 1), so comparing limits
    // would not part them. The slanted side x = y does: at y = 0.5 it stands at 0.5, right of the
    // box's end at 0.2.
    box.set({-1, 0.5}, {0.2, 2});
    EXPECT_TRUE(box.isDisjoint(block)) << "left of the slanted side";
    EXPECT_TRUE(block.isDisjoint(box));
}

TEST(BoundBlock2dHandle, DisjointnessAgreesWithSeparatingAxes) {
    kvtest::RandomValues random(99);
    int disjoint = 0, overlapping = 0;
    for (int k = 0; k < 300; ++k) {
        // The same geometry is kept twice: in plain blocks for the reference answer and in the
        // handles under test.
        kvtest::Block blocks[2];
        KvGeBoundBlock2d handles[2];
        for (int i = 0; i < 2; ++i) {
            kvtest::Block& b = blocks[i];
            b.base.set(random.uniform(-3, 3), random.uniform(-3, 3), 0);
            b.isBox = random.uniform(0, 1) < 0.3;
            if (b.isBox) {
                b.d[0].set(random.uniform(0.2, 3), 0, 0);
                b.d[1].set(0, random.uniform(0.2, 3), 0);
                // A box goes in as two corners, which sets the box flag; the other branch passes
                // directions and leaves it clear.
                handles[i].set({b.base.x, b.base.y}, {b.base.x + b.d[0].x, b.base.y + b.d[1].y});
            } else {
                for (int j = 0; j < 2; ++j) {
                    const double angle = random.uniform(0, 2 * std::numbers::pi);
                    const double length = random.uniform(0.5, 2.5);
                    b.d[j].set(length * std::cos(angle), length * std::sin(angle), 0);
                }
                handles[i].set({b.base.x, b.base.y}, {b.d[0].x, b.d[0].y}, {b.d[1].x, b.d[1].y});
            }
        }
        const bool ab = handles[0].isDisjoint(handles[1]);
        // The order of the two blocks must not matter, even for the near-touching pairs that are
        // left out below.
        EXPECT_EQ(ab, handles[1].isDisjoint(handles[0])) << k;
        const double gap = kvtest::separation(blocks[0], blocks[1], true);
        // Nearly parallel edges make a thin parallelogram: only clear cases count.
        if (gap > 1e-6) {
            EXPECT_TRUE(ab) << k;
            ++disjoint;
        } else if (gap < -1e-6) {
            EXPECT_FALSE(ab) << k;
            ++overlapping;
        }
    }
    // Both answers have to occur often enough, or the comparison would prove little.
    EXPECT_GT(disjoint, 30);
    EXPECT_GT(overlapping, 30);
}

TEST(BoundBlock2dHandle, ExtendAndSwellStayInThePlane) {
    // Collinear directions: the point off their line needs a direction that
    // only the dropped third slot could hold.
    KvGeBoundBlock2d block({0, 0}, {1, 0}, {2, 0});
    block.extend({0.5, 1});
    EXPECT_TRUE(block.contains({0.5, 1}));
    // The old block covered x from 0 to 1 + 2 = 3. Freeing a direction for the new point must not
    // lose either collinear length.
    for (const KvGePoint2d p : {KvGePoint2d(0, 0), KvGePoint2d(3, 0)})
        EXPECT_TRUE(block.contains(p));

    KvGeBoundBlock2d segment({0, 0}, {2, 0}, {0, 0});
    // The second direction is zero, so swelling has to give the segment a width of its own, 0.1 to
    // either side.
    segment.expandBy(0.1);
    EXPECT_TRUE(segment.contains({1, 0.09}));
    EXPECT_TRUE(segment.contains({1, -0.09}));
    EXPECT_FALSE(segment.contains({1, 0.11}));

    KvGeBoundBlock2d box({0, 0}, {1, 1});
    box.expandBy(0.5);
    KvGePoint2d lo, hi;
    // Each side moves out by 0.5, so the unit square becomes 2 wide.
    box.getMinMaxPoints(lo, hi);
    expectEq(lo, -0.5, -0.5);
    expectEq(hi, 1.5, 1.5);
    // However a block grew, its implementation has to remain flat.
    for (const KvGeBoundBlock2d* h : {&block, &segment, &box}) {
        KvGePoint3d base;
        KvGeVector3d d1, d2, d3;
        impOf(*h)->get(base, d1, d2, d3);
        EXPECT_EQ(base.z, 0.0);
        EXPECT_EQ(d1.z, 0.0);
        EXPECT_EQ(d2.z, 0.0);
        expectEq(d3, 0, 0, 0);
    }
}

TEST(BoundBlock2dHandle, AssignmentCopiesIntoTheHeldBlock) {
    KvGeBoundBlock2d target({0, 0}, {1, 1});
    KvGeBoundBlock2d source({5, 5}, {1, 0}, {0, 1});
    Imp* held = impOf(target);
    auto* dependant = new kvtest::TestObject(15);
    ASSERT_TRUE(dependant->addLink(held, "ExactOffsetCurve_Curve"));
    target = source;
    EXPECT_EQ(impOf(target), held);
    EXPECT_EQ(dependant->modified, 1);
    EXPECT_EQ(held->entityType(), -61);
    // The box flag comes over with the contents: the source was built from directions, so it is no
    // box although they are axis-parallel.
    EXPECT_FALSE(target.isBox());
    KvGePoint2d base;
    KvGeVector2d d1, d2;
    target.get(base, d1, d2);
    expectEq(base, 5, 5);
    source.set({0, 0}, {9, 9});
    target.get(base, d1, d2);
    expectEq(base, 5, 5);  // the source's later changes stay its own
    delete dependant;
}

TEST(BoundBlock2dHandle, RotationKeepsTheBoxAroundTheRotatedCorners) {
    KvGeBoundBlock2d box({0, 0}, {3, 1});
    box.rotateBy(std::numbers::pi / 6, {0, 0});
    // An independent rotation of the original corners supplies the points that the rotated box has
    // to cover.
    const KvGeMatrix3d m =
        KvGeMatrix3d::rotation(std::numbers::pi / 6, KvGeVector3d::kZAxis, KvGePoint3d::kOrigin);
    for (const KvGePoint3d c :
         {KvGePoint3d(0, 0, 0), KvGePoint3d(3, 0, 0), KvGePoint3d(0, 1, 0), KvGePoint3d(3, 1, 0)}) {
        const KvGePoint3d image = m * c;
        KvGePoint2d lo, hi;
        box.getMinMaxPoints(lo, hi);
        EXPECT_GE(image.x, lo.x - 1e-12);
        EXPECT_LE(image.x, hi.x + 1e-12);
        EXPECT_GE(image.y, lo.y - 1e-12);
        EXPECT_LE(image.y, hi.y + 1e-12);
    }
    // The result is a larger axis-parallel box around the turned one, not a turned parallelogram.
    EXPECT_TRUE(box.isBox());
}

// ------------------------------------------------------------ no memory

TEST(BoundBlockHandles, FailedAllocationLeavesAnInertHandle) {
    // No allocation may succeed from here on, so the constructors leave a null implementation
    // behind.
    kvtest::FailAllocations guard(0);
    KvGeBoundBlock3d block({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    KvGeBoundBlock2d flat;
    ASSERT_EQ(block.impEntity(), nullptr);
    ASSERT_EQ(flat.impEntity(), nullptr);
    EXPECT_FALSE(block.contains({0.5, 0.5, 0.5}));
    EXPECT_FALSE(block.isBox());
    // The calls are chained, so each one has to return its handle even when there is nothing to
    // change.
    block.set({0, 0, 0}, {1, 1, 1}).extend({2, 2, 2}).expandBy(1);
    flat.set({0, 0}, {1, 1});
    KvGePoint3d lo(7, 7, 7), hi;
    block.getMinMaxPoints(lo, hi);
    EXPECT_EQ(lo.x, 7.0) << "outputs untouched";
    KvGeBoundBlock3d other;
    // Assignment between two handles without implementation must neither fail nor create one.
    block = other;
    EXPECT_EQ(block.impEntity(), nullptr);
}

}  // namespace
