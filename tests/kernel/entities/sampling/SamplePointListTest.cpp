/*
 * Checks a list whose samples sit in numbered cells while links give their order. A new sample
 * takes the next free cell and is linked in behind the cursor, so cell numbers and list order
 * drift apart. The helpers keep the two views separate: one reads a sample by its cell, the others
 * walk the links from cell 0. The tests then cover cursor moves, growth in steps of 256 samples,
 * insertion of whole lists, matrix maps, resets, and calls that fail and must leave the list as it
 * was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernel/entities/sampling/KvGeSamplePointList.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using Vec = std::vector<double>;

NmVector nm(const Vec& v) { return NmVector(static_cast<int>(v.size()), v.data()); }

// Takes a cell number, not a position in the list: after insertions in the middle, cell 3 need not
// be the fourth sample.
Vec at(const KvGeSamplePointList& list, int cell) {
    NmVector out;
    EXPECT_TRUE(list.readAt(cell, out)) << cell;
    Vec v(out.size());
    for (int i = 0; i < out.size(); ++i) v[i] = out[i];
    return v;
}

// The first values of the samples in list order, and their cells.
std::vector<int> cells(const KvGeSamplePointList& list) {
    std::vector<int> out;
    // Cell 0 stays the head because samples only go in behind a cursor. An empty list starts at
    // -1, so the loop body does not run.
    for (int cell = list.count() ? 0 : -1; cell >= 0; cell = list.next(cell)) out.push_back(cell);
    return out;
}
Vec firsts(const KvGeSamplePointList& list) {
    Vec out;
    for (int cell : cells(list)) out.push_back(list.valuesAt(cell)[0]);
    return out;
}

TEST(SamplePointList, InsertionLinksAfterTheCursor) {
    KvGeSamplePointList list;
    EXPECT_EQ(list.capacity(), 0);
    EXPECT_EQ(list.tail(), -1);
    ASSERT_TRUE(list.append(nm({0, 10})));
    // A list built without a size takes it from its first sample.
    EXPECT_EQ(list.dimension(), 2);
    EXPECT_EQ(list.capacity(), 256);
    ASSERT_TRUE(list.append(nm({4, 14})));
    // Between the two: after the first sample.
    list.setCursor(0);
    ASSERT_TRUE(list.insertAfterCursor(nm({2, 12})));
    EXPECT_EQ(list.cursor(), 2);
    // The cursor has moved on to the new cell 2, so this sample lands behind {2, 12} without
    // another setCursor.
    ASSERT_TRUE(list.insertAfterCursor(nm({3, 13})));
    list.setCursor(0);
    ASSERT_TRUE(list.insertAfterCursor(nm({1, 11})));
    // The chain grows from 0-1 to 0-2-1, then 0-2-3-1, then 0-4-2-3-1.
    EXPECT_EQ(cells(list), (std::vector<int>{0, 4, 2, 3, 1}));
    EXPECT_EQ(firsts(list), (Vec{0, 1, 2, 3, 4}));
    // The tail is the cell that ends the chain, not the newest one: cell 1 was filled second, and
    // the later samples went in ahead of it.
    EXPECT_EQ(list.tail(), 1);
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(at(list, 3), (Vec{3, 13}));

    // Both ends count, and the walk follows the links: 0, 4, 2, 3, 1 makes five.
    EXPECT_EQ(list.countBetween(0, 1), 5);
    EXPECT_EQ(list.countBetween(2, 2), 1);
    EXPECT_EQ(list.countBetween(1, 0), 0) << "the last does not lead back";
    // For n samples the middle is number (n - 1) / 2, counted from zero: index 2 of five here,
    // index 0 of two and index 1 of four below.
    EXPECT_EQ(list.middle(0, 1), 2);
    EXPECT_EQ(list.middle(0, 4), 0) << "of two samples, the first";
    EXPECT_EQ(list.middle(4, 1), 2) << "of four, the second";
    EXPECT_EQ(list.middle(4, 3), 2);

    // A loop over a stretch stops once the cursor has passed its last cell.
    Vec seen;
    // The cursor visits 4, 2 and 3. At cell 3 the stretch is not yet passed, so its last sample is
    // still seen; at cell 1 the loop ends.
    for (list.setCursor(4); !list.hasPassed(3); list.advance()) seen.push_back(list.valuesAt(list.cursor())[0]);
    EXPECT_EQ(seen, (Vec{1, 2, 3}));
    list.setCursor(2);
    EXPECT_TRUE(list.isNextAfterCursor(3));
    EXPECT_FALSE(list.isNextAfterCursor(1));

    // Refused: a sample of another size, and a cursor past the end, which
    // would overwrite cell 0.
    EXPECT_FALSE(list.insertAfterCursor(nm({1, 2, 3})));
    list.setCursor(1);
    list.advance();
    EXPECT_EQ(list.cursor(), -1);
    EXPECT_FALSE(list.insertAfterCursor(nm({9, 9})));
    EXPECT_EQ(firsts(list), (Vec{0, 1, 2, 3, 4}));
    // With the cursor off the end, any stretch counts as passed, even for a cell that was never
    // filled. This keeps a loop from running on when it does not meet its last cell.
    EXPECT_TRUE(list.hasPassed(77));
}

TEST(SamplePointList, GrowthKeepsEveryLink) {
    KvGeSamplePointList list(3);
    EXPECT_EQ(list.capacity(), 256);
    // Each new sample goes right after the first, so the list runs backwards
    // through the cells.
    list.append(nm({0, 0, 0}));
    for (int k = 1; k <= 600; ++k) {
        list.setCursor(0);
        ASSERT_TRUE(list.insertAfterCursor(nm({double(k), 0, -double(k)})));
        // Cell 0 plus 256 insertions make 257 samples, one more than the first block holds.
        if (k == 256) {
            EXPECT_EQ(list.capacity(), 512);
        }
    }
    EXPECT_EQ(list.capacity(), 768);
    const std::vector<int> order = cells(list);
    ASSERT_EQ(order.size(), 601u);
    for (int k = 1; k <= 600; ++k) {
        // Sample k sits in cell k, and the newest follows cell 0, so position 1 holds cell 600 and
        // position 600 holds cell 1. The third value is minus the cell number, which shows that
        // values moved along with their links.
        EXPECT_EQ(order[k], 601 - k);
        EXPECT_EQ(at(list, order[k])[2], -(601.0 - k));
    }
    EXPECT_EQ(list.tail(), 1);
}

TEST(SamplePointList, WholeListsGoInInTheirOrder) {
    KvGeSamplePointList a(nm({0, 0}));
    a.append(nm({9, 9}));
    KvGeSamplePointList b(nm({5, 5}));
    b.append(nm({7, 7}));
    b.setCursor(0);
    // The cells of b now hold 5, 7, 6 while its links read 5, 6, 7, so a copy made in cell order
    // would show up below.
    b.insertAfterCursor(nm({6, 6}));
    a.setCursor(0);
    ASSERT_TRUE(a.insertList(b));
    EXPECT_EQ(firsts(a), (Vec{0, 5, 6, 7, 9}));
    ASSERT_TRUE(a.appendList(b));
    EXPECT_EQ(firsts(a), (Vec{0, 5, 6, 7, 9, 5, 6, 7}));
    // Into itself: its order as it was before.
    b.setCursor(b.tail());
    // The copies land behind the samples being read, so a walk that followed the links as they
    // change would keep meeting its own copies.
    ASSERT_TRUE(b.insertList(b));
    EXPECT_EQ(firsts(b), (Vec{5, 6, 7, 5, 6, 7}));
    KvGeSamplePointList c(3);
    EXPECT_FALSE(c.insertList(b)) << "another size";
    EXPECT_EQ(c.count(), 0);
}

TEST(SamplePointList, TransformationsOfEverySample) {
    KvGeSamplePointList list(nm({1, 2, 10, 20}));
    list.append(nm({3, 4, 30, 40}));
    // (p, p') -> (A p + b, A p') with A of 3 x 2: the samples grow to 6 values.
    NmMatrix a(3, 2);
    a.at(0, 0) = 1;
    a.at(1, 1) = 2;
    a.at(2, 0) = 1;
    a.at(2, 1) = 1;
    // For the first sample, p = (1, 2) gives A p = (1, 4, 3), and b makes it (101, 204, 303). The
    // second half (10, 20) gives (10, 40, 30) without b, as a direction would.
    ASSERT_TRUE(list.transformSamples(a, nm({100, 200, 300})));
    EXPECT_EQ(list.dimension(), 6);
    EXPECT_EQ(at(list, 0), (Vec{101, 204, 303, 10, 40, 30}));
    EXPECT_EQ(at(list, 1), (Vec{103, 208, 307, 30, 80, 70}));
    ASSERT_TRUE(list.translateBy(nm({1, 1, 1, 1, 1, 1})));
    EXPECT_EQ(at(list, 1), (Vec{104, 209, 308, 31, 81, 71}));
    // A plain matrix over all values, down to two.
    NmMatrix pick(2, 6);
    pick.at(0, 0) = 1;
    pick.at(1, 5) = -1;
    // Row 0 picks value 0 and row 1 negates value 5, so (102, ..., 31) becomes (102, -31).
    ASSERT_TRUE(list.transformBy(pick));
    EXPECT_EQ(list.dimension(), 2);
    EXPECT_EQ(at(list, 0), (Vec{102, -31}));
    // Capacity counts samples, not numbers, so going from 4 to 6 to 2 values leaves it alone.
    EXPECT_EQ(list.capacity(), 256);
    // An odd sample size holds no (p, p') pairs.
    KvGeSamplePointList odd(nm({1, 2, 3}));
    EXPECT_FALSE(odd.transformSamples(a, nm({0, 0, 0})));
}

TEST(SamplePointList, ResettingAndReplacing) {
    KvGeSamplePointList list(nm({1, 2}));
    list.append(nm({3, 4}));
    // Clearing drops the samples and the cursor but keeps the sample size and the storage; reset
    // below also changes the size.
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.dimension(), 2);
    EXPECT_EQ(list.capacity(), 256);
    EXPECT_EQ(list.cursor(), -1);
    ASSERT_TRUE(list.append(nm({5, 6})));
    EXPECT_EQ(at(list, 0), (Vec{5, 6}));
    ASSERT_TRUE(list.reset(4));
    EXPECT_EQ(list.dimension(), 4);
    EXPECT_EQ(list.count(), 0);
    NmVector none;
    EXPECT_FALSE(list.readAt(0, none));

    list.append(nm({1, 1, 1, 1}));
    list.append(nm({2, 2, 2, 2}));
    list.setCursor(1);
    ASSERT_TRUE(list.replaceAtCursor(nm({7, 7, 7, 7})));
    EXPECT_EQ(at(list, 1), (Vec{7, 7, 7, 7}));
    EXPECT_FALSE(list.replaceAtCursor(nm({7, 7})));

    KvGeSamplePointList bare;
    // An empty vector on an empty list is accepted and adds nothing.
    EXPECT_TRUE(bare.replaceAtCursor(NmVector()));
    EXPECT_EQ(bare.count(), 0);
    // With no sample to replace, the call adds one, sets the size to 3 and puts the cursor on it.
    ASSERT_TRUE(bare.replaceAtCursor(nm({8, 9, 10})));
    EXPECT_EQ(bare.count(), 1);
    EXPECT_EQ(bare.cursor(), 0);
    EXPECT_EQ(at(bare, 0), (Vec{8, 9, 10}));
}

TEST(SamplePointList, StorageThatCannotBeHadChangesNothing) {
    KvGeSamplePointList list(2);
    // Fills the first block to its last cell, so that the next append must ask for storage.
    for (int k = 0; k < 256; ++k) ASSERT_TRUE(list.append(nm({double(k), 0})));
    NmMatrix up(3, 2);
    {
        kvtest::FailAllocations none(0);
        EXPECT_FALSE(list.append(nm({256, 0})));
        EXPECT_FALSE(list.transformBy(up));
        KvGeSamplePointList empty(2);
        EXPECT_EQ(empty.capacity(), 0);
        EXPECT_FALSE(empty.append(nm({1, 1})));
    }
    EXPECT_EQ(list.count(), 256);
    EXPECT_EQ(list.dimension(), 2);
    EXPECT_EQ(firsts(list).back(), 255.0);
    // The append that failed inside the block now succeeds, so the failure left the count and
    // links fit for use.
    ASSERT_TRUE(list.append(nm({256, 0})));
    EXPECT_EQ(list.capacity(), 512);
}

}  // namespace
