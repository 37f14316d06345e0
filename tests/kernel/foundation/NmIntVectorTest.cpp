/*
 * Checks an integer vector's construction, arithmetic, comparisons and behaviour when memory runs
 * out. The helpers make and expectElements turn brace lists into vectors and into
 * element-by-element checks. Some tests also read counters of allocations, so the vectors alive at
 * that point are part of what they check.
 */
#include <gtest/gtest.h>

#include <climits>

#include "kernel/foundation/NmIntVector.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

NmIntVector make(std::initializer_list<int> values) {
    return NmIntVector(static_cast<int>(values.size()), values.begin());
}

void expectElements(const NmIntVector& v, std::initializer_list<int> expected) {
    // Stops the helper before it indexes past the end of v; the calling test carries on.
    ASSERT_EQ(v.size(), static_cast<int>(expected.size()));
    int i = 0;
    for (int e : expected) EXPECT_EQ(v[i++], e) << "element " << i - 1;
}

TEST(NmIntVector, ConstructionCopyAndSize) {
    expectElements(NmIntVector(), {});
    expectElements(NmIntVector(3), {0, 0, 0});
    expectElements(NmIntVector(2, 7), {7, 7});
    NmIntVector v = make({4, -5, 6});
    const NmIntVector copy(v);
    // Writing to v after the copy shows that the two do not share their elements.
    v[0] = 9;
    expectElements(copy, {4, -5, 6});

    NmIntVector target(5, 1);
    target = copy;
    expectElements(target, {4, -5, 6});
    const NmIntVector& alias = target;
    target = alias;
    expectElements(target, {4, -5, 6});

    // Same size: zeroed in place, no new block.
    const long before = kvtest::AllocationCounter::total();
    target.setSize(3);
    expectElements(target, {0, 0, 0});
    EXPECT_EQ(kvtest::AllocationCounter::total(), before);
    target.setSize(0);
    EXPECT_EQ(target.size(), 0);
    // Setting the size to 0 released target's block, and the temporaries are gone.
    EXPECT_EQ(kvtest::AllocationCounter::live(), 2);  // v and copy
}

TEST(NmIntVector, Arithmetic) {
    const NmIntVector v = make({1, 5, -7});
    const NmIntVector w = make({2, 6, 3});
    expectElements(v + w, {3, 11, -4});
    expectElements(v - w, {-1, -1, -10});
    expectElements(3 * v, {3, 15, -21});
    expectElements(NmIntVector(3, 7) / 2, {3, 3, 3});
    // Division truncates towards zero, so -7 / 2 gives -3 and not -4.
    expectElements(NmIntVector(1, -7) / 2, {-3});
    NmIntVector n(v);
    expectElements(n.negate(), {-1, -5, 7});
    // A shorter operand leaves the remaining elements alone.
    NmIntVector longer = make({1, 1, 1, 1});
    longer += w;
    expectElements(longer, {3, 7, 4, 1});
    // The undefined cases get defined answers.
    EXPECT_EQ((v / 0).size(), 0);
    // The true quotient, 2147483648, does not fit in an int, so the result wraps back to INT_MIN.
    expectElements(NmIntVector(1, INT_MIN) / -1, {INT_MIN});
    NmIntVector big(1, INT_MAX);
    big += NmIntVector(1, 1);
    expectElements(big, {INT_MIN});
}

TEST(NmIntVector, ComparisonsAreAllQuantified) {
    const NmIntVector a = make({1, 5});
    EXPECT_TRUE(a < make({2, 6}));
    EXPECT_FALSE(a < make({2, 5}));
    // Not the opposite of the line above: 5 < 5 fails one relation and 1 >= 2 fails the other, so
    // both are false.
    EXPECT_FALSE(a >= make({2, 5}));
    EXPECT_TRUE(a <= make({2, 5}));
    EXPECT_TRUE(a == make({1, 5}));
    // Unlike the other relations, != is the negation of ==, so one differing element is enough.
    EXPECT_TRUE(a != make({1, 4}));
    EXPECT_TRUE(a > 0);
    EXPECT_FALSE(a > 1);
    EXPECT_TRUE(a >= 1);
    EXPECT_TRUE(a != 1);
    EXPECT_TRUE(NmIntVector(3, 4) == 4);
    // An operand too short cannot satisfy the relation for every element.
    EXPECT_FALSE(a == make({1}));
    EXPECT_TRUE(a != make({1}));

    const NmIntVector empty;
    const NmIntVector w = make({-3, 8});
    // A relation over no elements holds, even against a longer operand, and != is therefore false.
    EXPECT_TRUE(empty == w);
    EXPECT_TRUE(empty < w);
    EXPECT_TRUE(empty <= w);
    EXPECT_TRUE(empty > w);
    EXPECT_TRUE(empty >= w);
    EXPECT_FALSE(empty != w);
    EXPECT_TRUE(empty == 5);
    EXPECT_TRUE(empty < 5);
    EXPECT_FALSE(empty != 5);
}

TEST(NmIntVector, FailedAllocationLeavesItEmpty) {
    // Built while allocations still work, so there is something to copy from.
    NmIntVector kept(4, 2);
    kvtest::FailAllocations fail;
    EXPECT_EQ(NmIntVector(6).size(), 0);
    EXPECT_EQ(NmIntVector(6, 1).size(), 0);
    const NmIntVector copy(kept);
    EXPECT_EQ(copy.size(), 0);
    NmIntVector other(kept);
    other = kept;  // sizes differ: needs a block
    EXPECT_EQ(other.size(), 0);
    // A failed resize gives up the four old elements too.
    kept.setSize(9);
    EXPECT_EQ(kept.size(), 0);
    EXPECT_EQ((kept + kept).size(), 0);
}

}  // namespace
