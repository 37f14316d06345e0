/*
 * Tests the cache entry that pairs a bound block with the parameter interval it covers. A
 * free-standing entry is first checked for its kind codes, its setters and its copies. The other
 * tests hang entries on a helix through a dependency link and then change the helix; the link
 * count tells whether the entries were left in place, moved or dropped. A pointer to a linked
 * entry may be followed only while that count shows the entry is still there, so the counts are
 * asserted before the contents are read.
 */
#include <gtest/gtest.h>

#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/entities/bounds/KvGeIntervalBoundBlock.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"

namespace {

using kvtest::TestHelix;
using kvtest::near;

constexpr const char* kRelation = "Curve_IntervalBoundBlock";

// The second and third sides have the dot product 0.5, so this block is skewed, unlike the
// axis-aligned boxes built from two corners below.
KvGeImpBoundBlock3d slab() {
    return KvGeImpBoundBlock3d(KvGePoint3d(1, 2, 3), KvGeVector3d(2, 0, 0), KvGeVector3d(0, 1, 1),
                               KvGeVector3d(0, 0, 0.5));
}

// Compares the base point and the three sides in order within a tolerance. The same region
// described from another corner would count as different.
void expectSameBlock(const KvGeImpBoundBlock3d& a, const KvGeImpBoundBlock3d& b) {
    KvGePoint3d base[2];
    KvGeVector3d d[2][3];
    a.get(base[0], d[0][0], d[0][1], d[0][2]);
    b.get(base[1], d[1][0], d[1][1], d[1][2]);
    EXPECT_TRUE(near(base[0], base[1]));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(d[0][i], d[1][i])) << i;
    EXPECT_EQ(a.isBox(), b.isBox());
}

// An entry hung on a helix the way the curve base caches its blocks.
KvGeIntervalBoundBlock* cache(TestHelix& curve, const KvGeImpBoundBlock3d& block,
                              const KvGeImpInterval& interval) {
    auto* entry = new (KvGeIntervalBoundBlock::allocTag(), &curve) KvGeIntervalBoundBlock(block, interval);
    EXPECT_NE(entry, nullptr);
    EXPECT_TRUE(curve.addLink(entry, kRelation));
    // A false result means the entry still exists, so the pointer returned below is good until the
    // curve drops its link.
    EXPECT_FALSE(entry->deleteIfUnkept()) << "the link keeps it";
    return entry;
}

TEST(IntervalBoundBlock, KindAndContents) {
    // An interval owned by a handle: the entry's copy has no owner.
    KvGeImpInterval interval(0.5, 2.0);
    KvGeInterval handle = interval.asHandle();
    // The source must really have an owner, or the null owner checked on the entry's copy would
    // prove nothing.
    ASSERT_NE(interval.owner(), nullptr);
    KvGeIntervalBoundBlock entry(slab(), interval);
    EXPECT_EQ(entry.type(false), KvGeEntityType::kIntervalBoundBlock);
    EXPECT_EQ(entry.type(true), 75);
    // Only its own code 75 and the root object code 67 match. Sample data (72), the 3-D bound
    // block (62), the 3-D curve (15) and the 2-D entity (0) are refused.
    for (int code : {75, 67, 72, 62, 15, 0}) {
        for (bool asPublic : {false, true})
            EXPECT_EQ(entry.isKindOf(code, asPublic), code == 75 || code == 67) << code;
    }
    expectSameBlock(entry.getBoundBlock(), slab());
    EXPECT_TRUE(entry.getInterval() == interval);
    EXPECT_EQ(entry.getInterval().owner(), nullptr);

    // Copies carry the contents and nothing else.
    TestHelix helix(1.0, 0.2, KvGeImpInterval(0.0, 3.0));
    // Passing the helix to copyNear must not tie the copy to it, which the null headLink below
    // confirms.
    KvGeImpObject* copies[] = {entry.copy(), entry.copyNear(&helix)};
    for (KvGeImpObject* copy : copies) {
        ASSERT_NE(copy, nullptr);
        auto* other = dynamic_cast<KvGeIntervalBoundBlock*>(copy);
        ASSERT_NE(other, nullptr);
        expectSameBlock(other->getBoundBlock(), slab());
        EXPECT_TRUE(other->getInterval() == interval);
        EXPECT_EQ(other->headLink(), nullptr);
        delete copy;
    }

    const KvGeImpBoundBlock3d box(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1));
    entry.set(box, KvGeImpInterval(true, 4.0));
    expectSameBlock(entry.getBoundBlock(), box);
    EXPECT_TRUE(entry.getInterval() == KvGeImpInterval(true, 4.0));
    // The interval goes in first and is read after the block setter, so a block setter that
    // disturbed the interval would show.
    entry.setInterval(interval);
    entry.setBoundBlock(slab());
    EXPECT_TRUE(entry.getInterval() == interval);
    expectSameBlock(entry.getBoundBlock(), slab());
}

TEST(IntervalBoundBlock, ModificationDeletesTheCurvesEntries) {
    TestHelix helix(1.0, 0.2, KvGeImpInterval(0.0, 3.0));
    cache(helix, slab(), KvGeImpInterval(0.0, 1.0));
    cache(helix, slab(), KvGeImpInterval(1.0, 3.0));
    EXPECT_EQ(helix.countLinksAsFirst(kRelation), 2);
    // Interval changes leave them.
    helix.setInterval(KvGeImpInterval(0.0, 4.0), true);
    EXPECT_EQ(helix.countLinksAsFirst(kRelation), 2);
    // Changing a coefficient alters the shape, so both blocks are out of date and both entries go
    // at once.
    helix.setCoefficient(0, 2.0);
    EXPECT_EQ(helix.countLinksAsFirst(kRelation), 0);

    // The curve's own end takes its entries with it.
    auto* doomed = new TestHelix(1.0, 0.2, KvGeImpInterval(0.0, 3.0));
    cache(*doomed, slab(), KvGeImpInterval(0.0, 1.0));
    delete doomed;
}

TEST(IntervalBoundBlock, TransformationMovesTheBlock) {
    TestHelix helix(1.0, 0.2, KvGeImpInterval(0.0, 3.0));
    const KvGeImpBoundBlock3d box(KvGePoint3d(-1, -1, 0), KvGePoint3d(1, 1, 0.6));
    KvGeIntervalBoundBlock* general = cache(helix, slab(), KvGeImpInterval(0.0, 1.0));
    KvGeIntervalBoundBlock* boxed = cache(helix, box, KvGeImpInterval(0.0, 3.0));
    const KvGeMatrix3d m = kvtest::placement();
    helix.transformBy(m);
    ASSERT_EQ(helix.countLinksAsFirst(kRelation), 2);
    // The expected result comes from transforming the bare block, so the entry has to move its
    // block exactly as the block would move itself.
    KvGeImpBoundBlock3d expected = slab();
    expected.transformBy(m);
    expectSameBlock(general->getBoundBlock(), expected);
    expected = box;
    expected.transformBy(m);
    expectSameBlock(boxed->getBoundBlock(), expected);
    // The interval lies in the curve's parameter space, which a motion in space leaves alone.
    EXPECT_TRUE(general->getInterval() == KvGeImpInterval(0.0, 1.0));
    // The box still holds the transformed corners of the old one.
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick x, y and z: i = 5 is binary 101 and gives the corner (1, -1,
        // 0.6).
        const KvGePoint3d corner(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 0.6 : 0);
        EXPECT_TRUE(boxed->getBoundBlock().contains(m * corner, 1e-12)) << i;
    }

    // A projective matrix the block cannot follow drops the entries.
    KvGeMatrix3d projective;
    // A nonzero element in the bottom row makes the homogeneous divisor depend on x, so parallel
    // edges need not stay parallel.
    projective(3, 0) = 0.1;
    helix.transformBy(projective);
    EXPECT_EQ(helix.countLinksAsFirst(kRelation), 0);
}

TEST(IntervalBoundBlock, NoticesOfOtherRelationsAreIgnored) {
    TestHelix helix(1.0, 0.2, KvGeImpInterval(0.0, 3.0));
    auto* entry = new (KvGeIntervalBoundBlock::allocTag(), &helix)
        KvGeIntervalBoundBlock(slab(), KvGeImpInterval(0.0, 1.0));
    // A relation that carries the curve's notices, but not the entry's own.
    ASSERT_TRUE(helix.addLink(entry, "Entity_ExternalObj"));
    EXPECT_FALSE(entry->deleteIfUnkept());
    helix.setCoefficient(0, 2.0);
    helix.transformBy(kvtest::placement());
    // Asserted before the entry is read: had either change deleted it, the pointer would dangle.
    // The unmoved slab then shows that the transformation was ignored too.
    ASSERT_EQ(helix.countLinksAsFirst("Entity_ExternalObj"), 1);
    expectSameBlock(entry->getBoundBlock(), slab());
}

}  // namespace
