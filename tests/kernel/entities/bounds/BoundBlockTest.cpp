/*
 * Exercises KvGeImpBoundBlock3d, a base point with three direction vectors and a box flag that
 * changes how they are read: unset, they span a parallelepiped; set, the block is the
 * axis-parallel box between the base and the base plus their sum. Most tests build an Imp directly
 * or from a plain Block through makeImp, run one operation, and read the result back through
 * stored or probe it with contains. The expected values come from hand-computed numbers, from the
 * corner geometry of Block, or from an independent separation measure. Random inputs use fixed
 * seeds, and two tests cut off memory to check the fallback answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tests/kernel/entities/bounds/BoundBlockTestSupport.h"
#include "tests/kernel/entities/EntityTestObjects.h"
#include "kernel/entities/bounds/KvGeBoundBlockN.h"
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::Block;
using Imp = KvGeImpBoundBlock3d;

// Tolerance handed to contains and isDisjoint. General blocks honour it, while boxes compare
// exactly and ignore it, so tests that probe the faces of a box have to allow for that.
constexpr double kTol = 1e-10;

// Copies the raw directions and the flag rather than the point set, so two blocks that cover the
// same points can still give different results here. Tests of the storage layout depend on that.
Block stored(const Imp& imp) {
    Block b;
    imp.get(b.base, b.d[0], b.d[1], b.d[2]);
    b.isBox = imp.isBox();
    return b;
}

// A tolerance of 0.0 is legal and demands equal components, because EXPECT_NEAR accepts a
// difference equal to its bound.
void expectNear(const KvGeVector3d& v, const KvGeVector3d& w, double tol, const std::string& what) {
    EXPECT_NEAR(v.x, w.x, tol) << what;
    EXPECT_NEAR(v.y, w.y, tol) << what;
    EXPECT_NEAR(v.z, w.z, tol) << what;
}

void expectNear(const KvGePoint3d& p, const KvGePoint3d& q, double tol, const std::string& what) {
    expectNear(p.toVector(), q.toVector(), tol, what);
}

// Every corner of `inner` lies in the block.
void expectHoldsCorners(const Imp& block, const Block& inner, const std::string& what) {
    // The eight corners are enough to show that the whole of inner is covered, since a block is
    // convex and holds everything between its corners.
    KvGePoint3d c[8];
    inner.corners(c);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(block.contains(c[i], kTol)) << what << " corner " << i;
}

// ---------------------------------------------------------- stored forms

TEST(BoundBlockForms, GetReturnsTheStoredFormOfEachSetter) {
    // Each make runs on a default-constructed block, so the empty lambda of the first row checks
    // the default constructor itself: a general block with zero base and zero directions.
    struct Case {
        const char* name;
        std::function<void(Imp&)> make;
        bool isBox;
        KvGePoint3d base;
        KvGeVector3d d1, d2, d3;
    };
    const Case cases[] = {
        {"default", [](Imp&) {}, false, {0, 0, 0}, {}, {}, {}},
        {"set two corners",
         [](Imp& b) {
             // The corners are given in mixed order and get sorted per coordinate: x 1..3, y 0..5,
             // z 2..4. That yields base (1, 0, 2) and one axis-parallel edge per direction, of
             // lengths 2, 5 and 2.
             b.set({1, 5, 2}, {3, 0, 4});
         },
         true,
         {1, 0, 2},
         {2, 0, 0},
         {0, 5, 0},
         {0, 0, 2}},
        {"set base and axis-parallel directions",
         [](Imp& b) {
             b.set({1, 2, 3}, {4, 0, 0}, {0, 5, 0}, {0, 0, 6});
         },
         false,
         {1, 2, 3},
         {4, 0, 0},
         {0, 5, 0},
         {0, 0, 6}},
        {"extend of a box keeps the diagonal",
         [](Imp& b) {
             // Only x grows, from 1..3 to 1..4. The extended box is stored with its whole diagonal
             // (3, 5, 2) in the first direction and zeros in the others, which covers the same
             // points as three separate edges because a box is read through the sum of its
             // directions.
             b.set({1, 5, 2}, {3, 0, 4}).extend({4, 1, 3});
         },
         true,
         {1, 0, 2},
         {3, 5, 2},
         {},
         {}},
        {"extend of a block off its span appends the point, last direction first",
         [](Imp& b) {
             // The zero third direction leaves the block flat in z = 0, so (0, 0, 2) lies off its
             // span and becomes a new edge. The two old edges come back swapped, so a direction
             // does not keep its index across extend.
             b.set({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}).extend({0, 0, 2});
         },
         false,
         {0, 0, 0},
         {0, 1, 0},
         {1, 0, 0},
         {0, 0, 2}},
        {"extend of a block within its span stretches and moves back",
         [](Imp& b) {
             // In units of the directions the point sits at (-0.5, 0.5, 3). The first falls below
             // 0, so the base moves to x = -1 and that edge grows from 2 to 3; the last exceeds 1,
             // so the z edge grows to 3. The order of the directions is reversed as well.
             b.set({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}).extend({-1, 0.5, 3});
         },
         false,
         {-1, 0, 0},
         {0, 0, 3},
         {0, 1, 0},
         {3, 0, 0}},
        {"expandBy of a unit box",
         [](Imp& b) {
             // Both faces across an axis move out by 0.5, so each edge grows from 1 to 2.
             b.set({0, 0, 0}, {1, 1, 1}).expandBy(0.5);
         },
         true,
         {-0.5, -0.5, -0.5},
         {2, 0, 0},
         {0, 2, 0},
         {0, 0, 2}},
        {"from an n-dimensional box",
         [](Imp& b) {
             KvGeBoundBlockN volume;
             const double a[3] = {4, -1, 2};
             const double c[3] = {1, 3, 2};
             // The two corners are again unsorted: the minimum is (1, -1, 2) and the extent (3, 4,
             // 0), stored in the diagonal form. The zero z extent is kept, giving a flat box.
             volume.setBox(3, a, c);
             b.setFromBoundBlockN(volume);
         },
         true,
         {1, -1, 2},
         {3, 4, 0},
         {},
         {}},
    };
    for (const Case& c : cases) {
        Imp block;
        c.make(block);
        const Block got = stored(block);
        EXPECT_EQ(got.isBox, c.isBox) << c.name;
        // Not exact, because some rows reach their values through arithmetic, yet tight enough
        // that a swapped or missing direction cannot pass.
        expectNear(got.base, c.base, 1e-14, c.name);
        expectNear(got.d[0], c.d1, 1e-14, c.name);
        expectNear(got.d[1], c.d2, 1e-14, c.name);
        expectNear(got.d[2], c.d3, 1e-14, c.name);
        EXPECT_EQ(block.entityType(), KvGeEntityType::kBoundBlock3d) << c.name;
    }
}

TEST(BoundBlockForms, MinMaxPointsRangeOverAllEightCorners) {
    Imp box({1, 5, 2}, {3, 0, 4});
    KvGePoint3d lo, hi;
    box.getMinMaxPoints(lo, hi);
    expectNear(lo, {1, 0, 2}, 0.0, "box min");
    expectNear(hi, {3, 5, 4}, 0.0, "box max");
    // Switches the same box to the diagonal form, so the second round checks that the extremes do
    // not depend on how the extents are spread over the directions.
    box.extend({4, 1, 3});
    box.getMinMaxPoints(lo, hi);
    expectNear(lo, {1, 0, 2}, 0.0, "diagonal form min");
    expectNear(hi, {4, 5, 4}, 0.0, "diagonal form max");

    // Negative components: the extremes are not base and base + d1 + d2 + d3.
    Imp skew({0, 0, 0}, {2, -1, 0}, {-1, 3, 0}, {0, 1, -2});
    // The negative and positive components of each coordinate are summed apart: x gives -1 and 2,
    // y gives -1 and 3 + 1 = 4, z gives -2 and 0. Base plus all directions would be (1, 3, -2),
    // which is neither extreme.
    skew.getMinMaxPoints(lo, hi);
    expectNear(lo, {-1, -1, -2}, 0.0, "skew min");
    expectNear(hi, {2, 4, 0}, 0.0, "skew max");
}

TEST(BoundBlockForms, SetIsBoxChangesTheFlagAlone) {
    Imp block({0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 1});
    // Inside the slanted block at 0.75 of d1 and 0.25 of d2: x = 0.75 - 0.25 = 0.5 and y = 0.75 +
    // 0.25 = 1.
    ASSERT_TRUE(block.contains({0.5, 1, 0.5}, kTol));
    block.setIsBox(true);
    const Block got = stored(block);
    expectNear(got.d[0], {1, 1, 0}, 0.0, "d1 untouched");
    expectNear(got.d[1], {-1, 1, 0}, 0.0, "d2 untouched");
    // Now the axis box between base and base + d1 + d2 + d3 = (0, 2, 1).
    EXPECT_TRUE(block.contains({0, 1, 0.5}, kTol));
    // The x components of d1 and d2 cancel, so the box has no width in x and the point at x = 0.5
    // is now outside, although no direction has changed.
    EXPECT_FALSE(block.contains({0.5, 1, 0.5}, kTol));
}

TEST(BoundBlockForms, EqualityTellsTheStoredFormsApart) {
    Imp a({0, 0, 0}, {1, 1, 1});
    Imp b({1, 1, 1}, {0, 0, 0});
    EXPECT_TRUE(a.isEqualTo(b, kvGeGlobalTol));
    // The point is already inside, but extend still rewrites the box into its diagonal form.
    // Equality compares the stored directions, so a and b now differ.
    b.extend({0.5, 0.5, 0.5});
    EXPECT_FALSE(a.isEqualTo(b, kvGeGlobalTol)) << "same set of points, other directions";
    Imp general({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_FALSE(a.isEqualTo(general, kvGeGlobalTol)) << "the flag differs";
    // This entity carries the type code of a bound block without being one, so equality must not
    // rest on the code alone before it reads block data.
    kvtest::TestEntity other(KvGeEntityType::kBoundBlock3d);
    EXPECT_FALSE(general.isEqualTo(other, kvGeGlobalTol)) << "not a bound block";
}

// ----------------------------------------------------------- containment

// Blocks of each form; the 2-D ones are checked through their handle.
std::vector<Block> sampleBlocks() {
    std::vector<Block> blocks;
    Block box;
    box.base = {-1, 2, 0.5};
    box.d[0] = {3, 0, 0};
    box.d[1] = {0, 0.5, 0};
    box.d[2] = {0, 0, 2};
    box.isBox = true;
    blocks.push_back(box);
    // Same point set as the box above, with the edges 3, 0.5 and 2 folded into one diagonal, so
    // both storage forms go through every containment check.
    Block diagonal = box;
    diagonal.d[0] = {3, 0.5, 2};
    diagonal.d[1] = diagonal.d[2] = {};
    blocks.push_back(diagonal);
    kvtest::RandomValues random(7);
    for (int i = 0; i < 4; ++i) {
        Block skew;
        skew.base = random.point(5);
        for (KvGeVector3d& d : skew.d) d = random.direction() * random.uniform(0.5, 4.0);
        blocks.push_back(skew);
    }
    return blocks;
}

Imp makeImp(const Block& b) {
    // The constructor with four arguments produces a general block, so the flag has to be set
    // afterwards. Since setIsBox leaves the directions alone, a diagonal form arrives in the Imp
    // unchanged.
    Imp imp(b.base, b.d[0], b.d[1], b.d[2]);
    imp.setIsBox(b.isBox);
    return imp;
}

TEST(BoundBlockContainment, ConvexCombinationsOfTheCornersAreInside) {
    kvtest::RandomValues random(11);
    for (const Block& b : sampleBlocks()) {
        const Imp imp = makeImp(b);
        expectHoldsCorners(imp, b, b.isBox ? "box" : "block");
        KvGePoint3d c[8];
        b.corners(c);
        for (int k = 0; k < 50; ++k) {
            double w[8], sum = 0.0;
            // Weights divided by their sum are non-negative and add up to 1, which keeps p within
            // the convex hull of the corners, and so within the block.
            for (double& x : w) sum += (x = random.uniform(0.0, 1.0));
            KvGeVector3d p;
            for (int i = 0; i < 8; ++i) p += (w[i] / sum) * c[i].toVector();
            EXPECT_TRUE(imp.contains(KvGePoint3d(p.x, p.y, p.z), kTol));
        }
    }
}

TEST(BoundBlockContainment, PointsJustOutsideAFaceAreNot) {
    for (const Block& b : sampleBlocks()) {
        const Imp imp = makeImp(b);
        KvGeVector3d e[3];
        b.edges(e);
        for (int axis = 0; axis < 3; ++axis) {
            // Outward unit normal of the far face across edge `axis`.
            KvGeVector3d normal = e[(axis + 1) % 3].crossProduct(e[(axis + 2) % 3]).normal();
            // The sign of the cross product depends on the handedness of the edges. Flipping it to
            // agree with the edge makes it point out of the far face, and its negative out of the
            // near one.
            if (normal.dotProduct(e[axis]) < 0) normal.negate();
            // The two other parameters stay at 0.5, so both probes start from the middle of a face
            // and a small step along the normal crosses that face alone.
            double far[3] = {0.5, 0.5, 0.5};
            double near[3] = {0.5, 0.5, 0.5};
            far[axis] = 1.0;
            near[axis] = 0.0;
            const KvGePoint3d high = b.at(far[0], far[1], far[2]);
            const KvGePoint3d low = b.at(near[0], near[1], near[2]);
            EXPECT_TRUE(imp.contains(high, kTol));
            EXPECT_TRUE(imp.contains(low, kTol));
            // A box is tested without tolerance, even a large one.
            const double gap = b.isBox ? 1e-9 : 1e-6;
            // For a box the tolerance of 1.0 dwarfs the gap of 1e-9, so a box test that used it
            // would accept the point and fail here. For a general block the gap of 1e-6 is well
            // above kTol, so the expected answer is clear.
            const double tol = b.isBox ? 1.0 : kTol;
            EXPECT_FALSE(imp.contains(high + gap * normal, tol)) << "axis " << axis;
            EXPECT_FALSE(imp.contains(low - gap * normal, tol)) << "axis " << axis;
        }
    }
}

// ---------------------------------------------------------- disjointness

Block randomBlock(kvtest::RandomValues& random, bool planar) {
    Block b;
    b.base = random.point(2);
    b.isBox = random.uniform(0, 1) < 0.3;
    for (KvGeVector3d& d : b.d) d = random.direction() * random.uniform(0.5, 2.5);
    // Replaces the slanted directions with axis-parallel edges of at least 0.2, so a random box
    // has volume in all three coordinates.
    if (b.isBox) {
        b.d[0] = {random.uniform(0.2, 3), 0, 0};
        b.d[1] = {0, random.uniform(0.2, 3), 0};
        b.d[2] = {0, 0, random.uniform(0.2, 3)};
    }
    // Flattens the block into z = 0 and drops the third direction, leaving a parallelogram or a
    // rectangle.
    if (planar) {
        b.base.z = 0;
        b.d[0].z = b.d[1].z = 0;
        b.d[2] = {};
    }
    return b;
}

TEST(BoundBlockDisjointness, SymmetricAndAgreesWithSeparatingAxesAndSampling) {
    kvtest::RandomValues random(20240611u);
    int disjoint = 0;
    int overlapping = 0;
    for (int k = 0; k < 400; ++k) {
        const Block a = randomBlock(random, false);
        const Block b = randomBlock(random, false);
        const Imp ia = makeImp(a);
        const Imp ib = makeImp(b);
        // Both orders are asked because the answer must not depend on which block is the receiver.
        const bool ab = ia.isDisjoint(ib, kTol);
        EXPECT_EQ(ab, ib.isDisjoint(ia, kTol)) << "pair " << k;
        // A reference computed outside the class: positive for separated blocks, negative for
        // overlapping ones. Pairs within 1e-6 of touching are left unjudged, since rounding could
        // tip them either way.
        const double gap = kvtest::separation(a, b, false);
        if (gap > 1e-6) {
            EXPECT_TRUE(ab) << "pair " << k << " separated by " << gap;
            ++disjoint;
        } else if (gap < -1e-6) {
            EXPECT_FALSE(ab) << "pair " << k << " overlapping by " << -gap;
            ++overlapping;
        }
        // A sample of one inside the other proves a common point.
        for (int s = 0; s < 20 && ab; ++s) {
            // Runs for pairs reported disjoint, including the near-touching ones the reference
            // skips. One point of a found inside b would refute the answer.
            const KvGePoint3d p =
                a.at(random.uniform(0, 1), random.uniform(0, 1), random.uniform(0, 1));
            EXPECT_FALSE(ib.contains(p, kTol)) << "pair " << k;
        }
    }
    // Guards against an empty success: if the generator drifted towards one kind of pair, the
    // branches above would hardly test the other. The message prints the opposite count to show
    // the split.
    EXPECT_GT(disjoint, 50) << overlapping;
    EXPECT_GT(overlapping, 50) << disjoint;
}

TEST(BoundBlockDisjointness, BoxesTouchingInOneCoordinateAreNotDisjoint) {
    Imp a({0, 0, 0}, {1, 1, 1});
    Imp b({1, 0.5, 0.5}, {2, 2, 2});
    EXPECT_FALSE(a.isDisjoint(b, kTol));
    // The gap of 1e-12 is smaller than kTol, yet the boxes count as disjoint, while sharing x = 1
    // exactly does not.
    b.set({1 + 1e-12, 0.5, 0.5}, {2, 2, 2});
    EXPECT_TRUE(a.isDisjoint(b, kTol)) << "no tolerance between boxes";
}

// An undecided test, here for want of memory, never prunes: overlapping blocks
// stay not disjoint and inside points stay contained at every failure point.
TEST(BoundBlockDisjointness, NoPruningWhenTheTestCannotBeDecided) {
    // The corner (1, 1, 1) of b lies inside a at parameters 0.375, 0.25 and 0.5, so the two
    // overlap. The asserts below confirm both answers with memory available before any allocation
    // is made to fail.
    const Imp a({0, 0, 0}, {2, 0, 0}, {1, 2, 0}, {0, 1, 2});
    const Imp b({1, 1, 1}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 1});
    const Imp far({10, 10, 10}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    ASSERT_FALSE(a.isDisjoint(b, kTol));
    ASSERT_TRUE(a.isDisjoint(far, kTol));
    for (long allowed = 0; allowed < 40; ++allowed) {
        kvtest::FailAllocations guard(allowed);
        EXPECT_FALSE(a.isDisjoint(b, kTol)) << allowed;
        // This is the centre of a, half of each direction added up, so reporting it as outside
        // would be wrong at any tolerance.
        EXPECT_TRUE(a.contains({1.5, 1.5, 1}, kTol)) << allowed;
        (void)a.isDisjoint(far, kTol);  // either answer is sound
    }
}

// ------------------------------------------------------------- transforms

TEST(BoundBlockTransforms, RotatedBoxHoldsItsTransformedCorners) {
    Imp box({0, 0, 0}, {2, 1, 0.5});
    // The corners have to be taken now, because transformBy overwrites the block in place.
    Block before = stored(box);
    const KvGeMatrix3d m =
        KvGeMatrix3d::rotation(std::numbers::pi / 6, KvGeVector3d(1, 2, 3), KvGePoint3d(1, 1, 1));
    box.transformBy(m);
    EXPECT_TRUE(box.isBox());
    KvGePoint3d lo, hi;
    box.getMinMaxPoints(lo, hi);
    KvGePoint3d c[8];
    before.corners(c);
    // Starts the reference extent from a real image corner, so no artificial starting value can
    // leak into the minimum or maximum.
    KvGePoint3d tightLo = m * c[0];
    KvGePoint3d tightHi = tightLo;
    for (int i = 0; i < 8; ++i) {
        const KvGePoint3d image = m * c[i];
        for (unsigned k = 0; k < 3; ++k) {
            EXPECT_GE(image[k], lo[k] - 1e-12) << "corner " << i;
            EXPECT_LE(image[k], hi[k] + 1e-12) << "corner " << i;
            tightLo[k] = std::fmin(tightLo[k], image[k]);
            tightHi[k] = std::fmax(tightHi[k], image[k]);
        }
        // Pulled in by a hair, since the box stores its extents.
        const KvGePoint3d centre = lo + 0.5 * (hi - lo);
        EXPECT_TRUE(box.contains(image + 1e-9 * (centre - image), kTol)) << "corner " << i;
    }
    // Containing the corners would also hold for an oversized box. Comparing with the extremes of
    // the eight images shows that the new box is the smallest axis-parallel one around them.
    expectNear(lo, tightLo, 1e-12, "tight minimum");
    expectNear(hi, tightHi, 1e-12, "tight maximum");
}

TEST(BoundBlockTransforms, GeneralBlockMapsExactlyAndTellsItsDependants) {
    auto* block = new Imp({1, 2, 3}, {1, 0, 0}, {0, 2, 0}, {1, 1, 1});
    auto* dependant = new kvtest::TestObject(15);
    // The link registers the dependant with the block, and this is how a later transformBy reaches
    // it.
    ASSERT_TRUE(dependant->addLink(block, "ExactOffsetCurve_Curve"));
    kvtest::RandomValues random(3);
    const KvGeMatrix3d m = random.affine();
    block->transformBy(m);
    const Block got = stored(*block);
    // Zero tolerance: the block must apply the matrix with the same arithmetic as the products
    // written here.
    expectNear(got.base, m * KvGePoint3d(1, 2, 3), 0.0, "base");
    expectNear(got.d[0], m * KvGeVector3d(1, 0, 0), 0.0, "d1");
    expectNear(got.d[2], m * KvGeVector3d(1, 1, 1), 0.0, "d3");
    EXPECT_EQ(dependant->transformed, 1);
    EXPECT_TRUE(dependant->lastTransform.isEqualTo(m));

    // Turns the same linked block into a box. Neither this set nor the following transform may
    // reach the dependant, so its transformed count stays at 1 and its modified count at 0.
    block->set({0, 0, 0}, {1, 1, 1});
    block->transformBy(m);
    EXPECT_EQ(dependant->transformed, 1) << "a box changes silently";
    EXPECT_EQ(dependant->modified, 0);
    // The dependant goes first, while the block its link refers to still exists.
    delete dependant;
    delete block;
}

TEST(BoundBlockTransforms, ProjectiveOrDegenerateMatricesLeaveTheBlock) {
    KvGeMatrix3d projective;
    // A non-zero entry in the bottom row makes the divisor vary with z, so the map is not affine
    // and parallel edges need not stay parallel. Even 1e-6 has to be refused.
    projective.entry[3][2] = 1e-6;
    KvGeMatrix3d degenerate;
    degenerate.entry[3][3] = 0.0;
    for (const KvGeMatrix3d& m : {projective, degenerate}) {
        for (bool box : {true, false}) {
            Imp block({1, 2, 3}, {1, 0, 0}, {0, 2, 0}, {1, 1, 1});
            // Runs the same data through both readings, since boxes and general blocks are
            // transformed differently and each must refuse the matrix.
            block.setIsBox(box);
            const Imp before(block);
            block.transformBy(m);
            // A zero tolerance asks for the block to be untouched, not merely close to its old
            // state.
            EXPECT_TRUE(block.isEqualTo(before, KvGeTol(0, 0)));
        }
    }
}

// ------------------------------------------------------- extend and swell

TEST(BoundBlockExtend, CoplanarDirectionsTakeThePointWithoutAFourthEdge) {
    // Three directions in z = 0: a point off that plane asks for a fourth edge.
    for (const KvGePoint3d p :
         {KvGePoint3d(0.5, 0.5, 2), KvGePoint3d(3, -2, 0), KvGePoint3d(0.2, 0.3, 0)}) {
        // All three directions are in use although they span just a plane, so there is no free
        // slot for a new edge. The points cover the cases off the plane, in the plane but outside,
        // and already inside.
        Imp block({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
        const Block before = stored(block);
        block.extend(p);
        EXPECT_TRUE(block.contains(p, kTol));
        expectHoldsCorners(block, before, "old corners");
    }
    // Two parallel directions and a third: the same through the line.
    Imp block({1, 1, 1}, {1, 1, 0}, {2, 2, 0}, {0, 0, 1});
    const Block before = stored(block);
    block.extend({0, 3, 0});
    EXPECT_TRUE(block.contains({0, 3, 0}, kTol));
    expectHoldsCorners(block, before, "old corners");
}

TEST(BoundBlockExtend, KeepsTheBlockAndThePointWhenMemoryRunsOut) {
    for (long allowed = 0; allowed < 12; ++allowed) {
        Imp block({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {});
        const Block before = stored(block);
        {
            // The guard is confined to this inner scope, so the checks that follow run with memory
            // restored and judge the result of extend alone.
            kvtest::FailAllocations guard(allowed);
            block.extend({0.5, 2, 3});
        }
        // Which block results may depend on where memory ran out. The promise is just that it
        // covers the old corners and the new point.
        EXPECT_TRUE(block.contains({0.5, 2, 3}, kTol)) << allowed;
        expectHoldsCorners(block, before, "old corners");
    }
}

TEST(BoundBlockSwell, SwellsEveryFaceAndCompletesFlatBlocks) {
    // All directions zero: the cube of side 2x around the base.
    Imp point({1, 2, 3}, {}, {}, {});
    // With no direction to follow, the cube is aligned with the axes: 0.25 either side of (1, 2,
    // 3), side 0.5.
    point.expandBy(0.25);
    KvGePoint3d lo, hi;
    point.getMinMaxPoints(lo, hi);
    expectNear(lo, {0.75, 1.75, 2.75}, 1e-15, "cube min");
    expectNear(hi, {1.25, 2.25, 3.25}, 1e-15, "cube max");

    // A segment becomes a block of thickness 2x across it.
    Imp segment({0, 0, 0}, {2, 0, 0}, {}, {});
    segment.expandBy(0.1);
    // The probes stay less than 0.1 from the segment's line, so they are inside however the added
    // square cross-section is turned about it. Along x the block reaches from -0.1 to 2.1, which
    // is why 2.11 falls outside.
    for (const KvGePoint3d p : {KvGePoint3d(1, 0.09, 0), KvGePoint3d(1, 0, -0.09),
                                KvGePoint3d(-0.09, 0, 0), KvGePoint3d(2.09, 0.05, 0.05)})
        EXPECT_TRUE(segment.contains(p, kTol));
    EXPECT_FALSE(segment.contains({2.11, 0, 0}, kTol));

    // A box kept in the diagonal form swells along the axes like any box.
    Imp box({0, 0, 0}, {1, 2, 3});
    // An interior point leaves the extents alone and merely changes the storage to the diagonal
    // (1, 2, 3). Swelling along that diagonal as if it were an edge would give a wrong shape.
    box.extend({0.5, 0.5, 0.5});
    box.expandBy(0.25);
    EXPECT_TRUE(box.isBox());
    box.getMinMaxPoints(lo, hi);
    expectNear(lo, {-0.25, -0.25, -0.25}, 1e-15, "box min");
    expectNear(hi, {1.25, 2.25, 3.25}, 1e-15, "box max");
}

TEST(BoundBlockSwell, UnitFrameIsCompletedToAnOrthonormalFrame) {
    struct Case {
        KvGeVector3d d1, d2, d3;
    };
    // The non-zero directions in each row are perpendicular to one another. The checks below need
    // that, because the units must follow the given directions and still be orthogonal.
    const Case cases[] = {
        {{}, {0, 2, 0}, {}},
        {{1, 1, 0}, {}, {0, 0, 3}},
        {{}, {}, {}},
        {{1, 2, 3}, {}, {}},
    };
    for (const Case& c : cases) {
        const Imp block({0, 0, 0}, c.d1, c.d2, c.d3);
        KvGeVector3d u[3];
        double l[3];
        block.unitFrame(u[0], u[1], u[2], l[0], l[1], l[2]);
        const KvGeVector3d d[3] = {c.d1, c.d2, c.d3};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(l[i], d[i].length(), 1e-15);
            EXPECT_NEAR(u[i].length(), 1.0, 1e-12);
            // A zero direction has length 0 and fixes no unit, so its vector is free as long as it
            // completes the frame.
            if (l[i] > 0) expectNear(u[i] * l[i], d[i], 1e-12, "unit along its direction");
            for (int j = i + 1; j < 3; ++j) EXPECT_NEAR(u[i].dotProduct(u[j]), 0.0, 1e-12);
        }
    }
}

// -------------------------------------------------------------- point sets

TEST(BoundBlockPointSet, OrientedBlockHoldsEveryPoint) {
    kvtest::RandomValues random(5);
    // The cloud measures about 8 by 2 by 0.4 before it is rotated and shifted. Such different
    // extents keep the principal axes well apart and out of line with the coordinate axes.
    const KvGeMatrix3d frame = KvGeMatrix3d::rotation(0.7, KvGeVector3d(1, -2, 0.5), KvGePoint3d());
    KvGePoint3dArray points;
    for (int i = 0; i < 60; ++i)
        points.append(frame * KvGePoint3d(random.uniform(-4, 4), random.uniform(-1, 1),
                                          random.uniform(-0.2, 0.2)) +
                      KvGeVector3d(3, 2, 1));
    const Imp block(points, 1e-10);
    EXPECT_FALSE(block.isBox());
    // Looser than the 1e-10 used to build the block, which leaves room for rounding in points that
    // lie on its faces.
    for (int i = 0; i < points.length(); ++i) EXPECT_TRUE(block.contains(points[i], 1e-9)) << i;
    // The directions are the principal axes, mutually perpendicular.
    const Block b = stored(block);
    EXPECT_NEAR(b.d[0].dotProduct(b.d[1]), 0.0, 1e-9);
    EXPECT_NEAR(b.d[1].dotProduct(b.d[2]), 0.0, 1e-9);
}

TEST(BoundBlockPointSet, ThinAxesAddNoDirection) {
    KvGePoint3dArray line;
    // The largest value is not last, so the extent of 3 has to come from the range of the points
    // rather than from the two ends of the list.
    for (double x : {0.0, 1.0, 3.0, 2.5}) line.append({x, 0, 0});
    const Imp block(line, 1e-10);
    const Block b = stored(block);
    // The sign of a principal axis is arbitrary: the direction may run from 0 to 3 or back, with
    // the base at the matching end. The minimum and maximum checked below are the same in both
    // cases.
    EXPECT_NEAR(std::fabs(b.d[0].x), 3.0, 1e-12);
    EXPECT_NEAR(b.d[0].y, 0.0, 1e-12);
    EXPECT_NEAR(b.d[0].z, 0.0, 1e-12);
    EXPECT_EQ(b.d[1].squaredLength(), 0.0);
    EXPECT_EQ(b.d[2].squaredLength(), 0.0);
    KvGePoint3d lo, hi;
    block.getMinMaxPoints(lo, hi);
    expectNear(lo, {0, 0, 0}, 1e-12, "line min");
    expectNear(hi, {3, 0, 0}, 1e-12, "line max");
}

TEST(BoundBlockPointSet, EmptySetLeavesTheBlock) {
    Imp block({1, 2, 3}, {4, 5, 6});
    const Imp before(block);
    block.setToPointSet(KvGePoint3dArray(), 1e-10);
    EXPECT_TRUE(block.isEqualTo(before, KvGeTol(0, 0)));
    const Block b = stored(block);
    // Averaging over no points would divide zero by zero, so this checks that no NaN has reached
    // the base.
    EXPECT_FALSE(std::isnan(b.base.x));
}

// ------------------------------------------------------------------ kinds

TEST(BoundBlockKinds, CodesAndKindsInBothDimensions) {
    Imp block;
    EXPECT_EQ(block.entityType(), 62);
    // The argument selects the view: true asks for the kind the entity currently stands for, false
    // for the kind of the class. They agree until a 2-D handle is attached.
    EXPECT_EQ(block.type(true), 62);
    EXPECT_EQ(block.type(false), 62);
    EXPECT_TRUE(block.isKindOf(62, true));
    EXPECT_FALSE(block.isKindOf(61, true));
    EXPECT_TRUE(block.isKindOf(KvGeEntityType::kEntity3d, true));
    EXPECT_TRUE(block.isKindOf(KvGeEntityType::kObject, false));

    // From here the block stands in for a 2-D one. The entity code becomes the negated 2-D kind,
    // -61, and the view with true moves to 61 and the 2-D branch, while the class kind stays 62.
    block.attach2d(nullptr, KvGeEntityType::kBoundBlock2d);
    EXPECT_EQ(block.entityType(), -61);
    EXPECT_EQ(block.type(true), 61);
    EXPECT_EQ(block.type(false), 62);
    EXPECT_TRUE(block.isKindOf(61, true));
    EXPECT_FALSE(block.isKindOf(62, true));
    EXPECT_TRUE(block.isKindOf(62, false)) << "the class kind is the same";
    EXPECT_FALSE(block.isKindOf(61, false));
    EXPECT_TRUE(block.isKindOf(KvGeEntityType::kEntity2d, true));
    EXPECT_FALSE(block.isKindOf(KvGeEntityType::kEntity3d, true));

    // Copies keep the code; the other constructors always start at 62.
    const Imp copy(block);
    EXPECT_EQ(copy.entityType(), -61);
    KvGeImpObject* clone = block.copy();
    ASSERT_NE(clone, nullptr);
    // The clone comes back as a base pointer, so a cast is needed to read the code. The caller
    // owns the clone and deletes it.
    EXPECT_EQ(static_cast<Imp*>(clone)->entityType(), -61);
    delete clone;
}

}  // namespace
