/*
 * Checks the dense vector and matrix classes for their values, their shapes and their use of heap
 * memory. Expected contents are written as literal lists and compared exactly, which works because
 * the inputs are small numbers with predictable results. Storage is observed from outside through
 * AllocationCounter, whose live count shows when a block is taken, handed over or released. The
 * last test makes allocation fail and expects empty objects in place of errors, while vectors of
 * up to four elements go on working.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "tests/kernel/foundation/NmTestValues.h"
#include "kernel/foundation/NmMatrix.h"
#include "kernel/foundation/NmVector.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::mat;
using kvtest::vec;

// The size is asserted first so that the loop cannot index past the end. A failed ASSERT leaves
// only this helper, and the calling test carries on.
void expectVector(const NmVector& v, std::initializer_list<double> expected) {
    ASSERT_EQ(v.size(), static_cast<int>(expected.size()));
    int i = 0;
    for (double e : expected) EXPECT_EQ(v[i++], e) << "element " << i - 1;
}

// The list is read row by row and must hold rows * cols values, since the pointer advances without
// a check of its own.
void expectMatrix(const NmMatrix& m, int rows, int cols, std::initializer_list<double> expected) {
    ASSERT_EQ(m.rows(), rows);
    ASSERT_EQ(m.cols(), cols);
    const double* p = expected.begin();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) EXPECT_EQ(m.get(i, j), *p++) << "(" << i << ", " << j << ")";
}

TEST(NmVector, ShortVectorsLiveInline) {
    const long before = kvtest::AllocationCounter::total();
    NmVector four(4, 2.5);
    EXPECT_EQ(kvtest::AllocationCounter::total(), before);
    NmVector five(5);
    // Five elements are one more than fit inline, so this vector takes the single live block.
    EXPECT_EQ(kvtest::AllocationCounter::live(), 1);
    expectVector(five, {0, 0, 0, 0, 0});

    // Copies and moves own their storage, inline or not.
    NmVector copy(four);
    // Changing the source after the copy shows that the two do not share elements.
    four[0] = 9.0;
    expectVector(copy, {2.5, 2.5, 2.5, 2.5});
    NmVector moved(std::move(copy));
    moved[1] = 1.0;
    expectVector(moved, {2.5, 1.0, 2.5, 2.5});
    NmVector movedLong(std::move(five));
    // Still one block: the move hands over the existing one instead of allocating a second.
    // Assigning a four-element vector next lets the target return to inline storage and release
    // it.
    EXPECT_EQ(kvtest::AllocationCounter::live(), 1);
    movedLong = four;
    EXPECT_EQ(kvtest::AllocationCounter::live(), 0);
    expectVector(movedLong, {9.0, 2.5, 2.5, 2.5});
}

TEST(NmVector, SetSizeAndResize) {
    NmVector three = vec({1, 2, 3});
    // An inline vector is cleared even when its size stays the same, unlike the six-element one
    // below. Callers cannot count on either outcome without knowing where the elements live.
    three.setSize(3);
    expectVector(three, {0, 0, 0});
    NmVector six = vec({1, 2, 3, 4, 5, 6});
    six.setSize(6);  // same size on the heap: kept
    expectVector(six, {1, 2, 3, 4, 5, 6});

    NmVector grow = vec({1, 2, 3});
    // Unlike setSize, resize keeps the leading elements and fills the new ones with zero. Going
    // from 3 to 12 moves inline values to the heap; shrinking to 2 brings them back and frees the
    // block.
    grow.resize(12);
    ASSERT_EQ(grow.size(), 12);
    EXPECT_EQ(grow[0], 1.0);
    EXPECT_EQ(grow[2], 3.0);
    EXPECT_EQ(grow[11], 0.0);
    grow.resize(2);
    expectVector(grow, {1, 2});
    EXPECT_EQ(kvtest::AllocationCounter::live(), 1) << "only six holds a block";

    // assign may read from the vector's own elements.
    NmVector self = vec({1, 2, 3, 4, 5, 6, 7});
    // The source is the tail of the vector being overwritten, so its elements have to be read
    // before the old storage is released.
    self.assign(3, &self[4]);
    expectVector(self, {5, 6, 7});
}

TEST(NmVector, Arithmetic) {
    const NmVector v = vec({1, -2, 3});
    const NmVector w = vec({4, 5, -6});
    expectVector(v + w, {5, 3, -3});
    expectVector(v - w, {-3, -7, 9});
    expectVector(2.0 * v, {2, -4, 6});
    expectVector(v / 2.0, {0.5, -1, 1.5});
    expectVector(-v, {-1, 2, -3});
    EXPECT_EQ(v.dotProduct(w), 4.0 - 10.0 - 18.0);
    // An empty left operand gives 0 even though the lengths differ.
    EXPECT_EQ(NmVector().dotProduct(w), 0.0);
    EXPECT_EQ(w.maxAbs(), 6.0);
    EXPECT_EQ(w.max(), 5.0);
    EXPECT_EQ(w.min(), -6.0);
    expectVector(v.apply([](double x) { return x * x; }), {1, 4, 9});
}

TEST(NmVector, Comparisons) {
    const NmVector v = vec({1, 2, 3});
    // Equality has an absolute tolerance: differences of 1e-13 and 5e-13 pass, while 2e-12 does
    // not.
    EXPECT_TRUE(v.isEqualTo(vec({1 + 1e-13, 2, 3 - 1e-13})));
    EXPECT_FALSE(v.isEqualTo(vec({1, 2 + 2e-12, 3})));
    EXPECT_TRUE(NmVector(3, 4.0).isEqualTo(4.0 + 5e-13));
    EXPECT_FALSE(vec({4, 4 + 2e-12}).isEqualTo(4.0));
    // One differing element is enough for inequality, although the first element equals 4. The
    // ordering tests need all elements to agree: 2 < 2 in the middle makes isLessThan fail below.
    EXPECT_TRUE(vec({4, 4 + 2e-12}).isNotEqualTo(4.0));
    EXPECT_TRUE(v.isLessThan(vec({2, 3, 4})));
    EXPECT_FALSE(v.isLessThan(vec({2, 2, 4})));
    EXPECT_TRUE(v.isLessOrEqual(vec({2, 2, 4})));
    EXPECT_TRUE(v.isGreaterThan(0.5));
    EXPECT_FALSE(v.isGreaterOrEqual(2.0));
    EXPECT_FALSE(v.isEqualTo(vec({1, 2})));  // too short to compare
    const NmVector empty;
    // With no elements on the left there is nothing to contradict the comparison, so it holds
    // whatever the length on the right, and isNotEqualTo is false.
    EXPECT_TRUE(empty.isEqualTo(v));
    EXPECT_TRUE(empty.isLessThan(v));
    EXPECT_TRUE(empty.isGreaterThan(1.0));
    EXPECT_FALSE(empty.isNotEqualTo(v));
    EXPECT_FALSE(empty.isNotEqualTo(1.0));
}

TEST(NmMatrix, ShapesAndAssignment) {
    NmMatrix target(3, 3);
    target = mat(2, 3, {1, 2, 3, 4, 5, 6});
    expectMatrix(target, 2, 3, {1, 2, 3, 4, 5, 6});
    // An empty shape keeps its column count but holds no memory, so the block of the earlier 2 by
    // 3 contents must be gone.
    target = NmMatrix(0, 4);
    EXPECT_EQ(target.rows(), 0);
    EXPECT_EQ(target.cols(), 4);
    EXPECT_EQ(kvtest::AllocationCounter::live(), 0);

    expectMatrix(NmMatrix(2, 3.0), 2, 2, {3, 0, 0, 3});
    expectMatrix(NmMatrix(vec({1, 2})), 2, 2, {1, 0, 0, 2});
    NmMatrix m = mat(2, 3, {1, 2, 3, 4, 5, 6});
    expectMatrix(m.transposed(), 3, 2, {1, 4, 2, 5, 3, 6});
    m.transposeInPlace();
    expectMatrix(m, 3, 2, {1, 4, 2, 5, 3, 6});
    NmMatrix sq = mat(2, 2, {1, 2, 3, 4});
    sq.transposeInPlace();
    expectMatrix(sq, 2, 2, {1, 3, 2, 4});
    // The shape is already 3 by 2, yet the elements are cleared. This differs from a heap vector,
    // which keeps its values when set to the same size.
    m.setSize(3, 2);
    expectMatrix(m, 3, 2, {0, 0, 0, 0, 0, 0});
}

TEST(NmMatrix, RowsColumnsAndDiagonals) {
    NmMatrix m = mat(2, 3, {1, 2, 3, 4, 5, 6});
    expectVector(m.row(1), {4, 5, 6});
    expectVector(m.column(2), {3, 6});
    m.setRow(0, vec({7, 8, 9}));
    m.setColumn(1, vec({0, -1}));
    expectMatrix(m, 2, 3, {7, 0, 9, 4, -1, 6});
    // Out of range or the wrong length: unchanged.
    m.setColumn(3, vec({1, 1}));
    m.setColumn(0, vec({1}));
    m.setRow(-1, vec({1, 1, 1}));
    m.setRow(1, vec({1, 1}));
    expectMatrix(m, 2, 3, {7, 0, 9, 4, -1, 6});

    NmMatrix r(3);
    // The cosine goes to (0,0) and (2,2), the sine to (2,0) and its negative to (0,2).
    r.setRotation(0, 2, 0.6, 0.8);
    expectMatrix(r, 3, 3, {0.6, 0, -0.8, 0, 1, 0, 0.8, 0, 0.6});
    // Setting the diagonal also clears the rest: the 0.8 and -0.8 left by the rotation become 0.
    r.setDiagonal(vec({1, 2, 3}));
    expectMatrix(r, 3, 3, {1, 0, 0, 0, 2, 0, 0, 0, 3});
    expectVector(r.diagonal(), {1, 2, 3});
    r.setToScaledIdentity(-2.0);
    expectMatrix(r, 3, 3, {-2, 0, 0, 0, -2, 0, 0, 0, -2});
}

TEST(NmMatrix, Products) {
    const NmMatrix a = mat(2, 3, {1, 2, 3, 4, 5, 6});
    const NmMatrix b = mat(3, 2, {1, 0, 0, 1, 1, 1});
    // The first row gives 1*1 + 2*0 + 3*1 = 4 and 1*0 + 2*1 + 3*1 = 5.
    expectMatrix(a * b, 2, 2, {4, 5, 10, 11});
    expectVector(a * vec({1, 1, 1}), {6, 15});
    expectVector(vec({1, -1}) * a, {-3, -3, -3});
    expectMatrix(2.0 * a - a, 2, 3, {1, 2, 3, 4, 5, 6});
    expectMatrix(a + a, 2, 3, {2, 4, 6, 8, 10, 12});
    NmMatrix sq = mat(2, 2, {1, 2, 3, 4});
    // The factor is applied on the right and so swaps columns; on the left it would swap rows and
    // give 3, 4, 1, 2.
    sq *= mat(2, 2, {0, 1, 1, 0});
    expectMatrix(sq, 2, 2, {2, 1, 4, 3});
    sq /= 2.0;
    expectMatrix(sq, 2, 2, {1, 0.5, 2, 1.5});
}

TEST(NmVectorMatrix, FailedAllocationLeavesThemEmpty) {
    // Both operands need heap blocks and must be built before allocation starts to fail.
    const NmVector longVector(8, 1.0);
    const NmMatrix square(3, 1.0);
    kvtest::FailAllocations fail;
    EXPECT_EQ(NmVector(4, 1.0).size(), 4) << "inline room needs no block";
    EXPECT_EQ(NmVector(5).size(), 0);
    EXPECT_EQ(NmVector(longVector).size(), 0);
    NmVector grown(3, 1.0);
    grown.resize(20);
    // A failed resize does not fall back to the old contents: the three elements are lost and the
    // size is 0.
    EXPECT_EQ(grown.size(), 0);
    EXPECT_EQ((longVector + longVector).size(), 0);

    const NmMatrix copy(square);
    EXPECT_EQ(copy.rows(), 0);
    EXPECT_EQ(copy.cols(), 0);
    NmMatrix resized;
    resized.setSize(4, 2);
    EXPECT_EQ(resized.rows(), 0);
    EXPECT_EQ((square * square).rows(), 0);
    EXPECT_EQ(square.transposed().cols(), 0);
    EXPECT_EQ((square * longVector).size(), 3) << "three results fit inline";
    EXPECT_EQ(square.row(0).size(), 3);
}

}  // namespace
