/*
 * Checks the linear solvers of NmMatrix: LU, Cholesky, least squares, inversion and determinant.
 * RandomSystems builds matrices of known condition from orthogonal factors, a right-hand side is
 * computed from a chosen solution, and expectSolved compares the answer with both. The
 * decompositions work in place and the solvers replace the right-hand side by the solution, so the
 * tests keep the originals and pass copies. The later tests cover singular input, tolerances and
 * refused allocations, where a failure has to be reported and, for solve and invert, the data left
 * alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>

#include "tests/kernel/foundation/NmTestValues.h"
#include "kernel/foundation/NmMatrix.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::mat;
using kvtest::vec;

constexpr double kEps = std::numeric_limits<double>::epsilon();

// Euclidean length, whereas the matrix overload below uses row sums; the bounds in expectSolved
// multiply the two kinds together.
double norm(const NmVector& v) { return std::sqrt(v.dotProduct(v)); }

// Largest row sum of magnitudes.
double norm(const NmMatrix& m) {
    double best = 0.0;
    for (int i = 0; i < m.rows(); ++i) {
        double sum = 0.0;
        for (int j = 0; j < m.cols(); ++j) sum += std::fabs(m.get(i, j));
        best = std::max(best, sum);
    }
    return best;
}

// All draws come from one seeded engine, so adding, removing or moving a call changes every later
// matrix and vector of the same test.
class RandomSystems {
public:
    explicit RandomSystems(unsigned seed) : mRng(seed) {}

    double normal() { return mNormal(mRng); }

    NmVector vector(int n) {
        NmVector v(n);
        for (int i = 0; i < n; ++i) v[i] = normal();
        return v;
    }

    // Product of a few Householder reflections: orthogonal to rounding.
    NmMatrix orthogonal(int n) {
        NmMatrix q(n, 1.0);
        for (int r = 0; r < 3; ++r) {
            const NmVector v = vector(n);
            NmMatrix h(n, 1.0);
            const double vv = v.dotProduct(v);
            // Turns h into I - 2 v v^T / (v^T v). For v = (1, 1) that is {0, -1; -1, 0}, which is
            // its own inverse and orthogonal.
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) h.at(i, j) -= 2.0 * v[i] * v[j] / vv;
            q = q * h;
        }
        return q;
    }

    // rows x cols with singular values spread geometrically from 1 to 1/condition.
    NmMatrix withCondition(int rows, int cols, double condition) {
        const int k = std::min(rows, cols);
        NmMatrix sigma(rows, cols);
        // With a single singular value k - 1 would be zero, so that case is set to 1 directly. For
        // k = 3 and condition 1e4 the values are 1, 1e-2 and 1e-4.
        for (int i = 0; i < k; ++i)
            sigma.at(i, i) = k == 1 ? 1.0 : std::pow(condition, -static_cast<double>(i) / (k - 1));
        // Orthogonal factors on either side leave the singular values of sigma as they are.
        return orthogonal(rows) * sigma * orthogonal(cols);
    }

    // Symmetric positive definite with eigenvalues from 1 to 1/condition.
    NmMatrix spd(int n, double condition) {
        // The same q must stand on both sides: with two different factors the product would have
        // the singular values of d but would be neither symmetric nor sure to have these
        // eigenvalues.
        const NmMatrix q = orthogonal(n);
        NmMatrix d(n);
        for (int i = 0; i < n; ++i)
            d.at(i, i) = n == 1 ? 1.0 : std::pow(condition, -static_cast<double>(i) / (n - 1));
        return q * d * q.transposed();
    }

private:
    std::mt19937_64 mRng;
    std::normal_distribution<double> mNormal;
};

struct Conditioned {
    int n;
    double condition;
};

const Conditioned kSquareCases[] = {{1, 1.0},  {2, 10.0},   {3, 1e3},   {4, 1e6},
                                    {6, 1e2},  {8, 1e10},   {12, 1e4},  {20, 1e8},
                                    {5, 1e12}, {30, 1e3}};

// A backward-stable solve leaves a residual of rounding size whatever the
// condition; the error in x grows with the condition.
void expectSolved(const NmMatrix& a, const NmVector& x, const NmVector& b, const NmVector& exact,
                  double condition) {
    const int n = a.cols();
    const NmVector residual = a * x - b;
    // The bound has no condition in it, so a solver that loses accuracy on ill-conditioned input
    // fails here even if the next check lets it through.
    EXPECT_LE(norm(residual), 50.0 * n * kEps * norm(a) * norm(x));
    // For n = 5 and condition 1e12 this allows a relative error of about 0.06, so on the hardest
    // cases the residual is the sharper test.
    EXPECT_LE(norm(x - exact), 50.0 * n * condition * kEps * norm(exact));
}

TEST(NmMatrixSolve, LuSolvesConditionedSystems) {
    RandomSystems random(20240611);
    for (const auto& c : kSquareCases) {
        SCOPED_TRACE(testing::Message() << "n = " << c.n << ", condition " << c.condition);
        const NmMatrix a = random.withCondition(c.n, c.n, c.condition);
        const NmVector exact = random.vector(c.n);
        const NmVector b = a * exact;

        // The factors replace the matrix, while expectSolved still needs the original a for the
        // residual.
        NmMatrix factors(a);
        NmIntVector pivots;
        ASSERT_TRUE(factors.luDecompose(pivots));
        NmVector x(b);
        // x goes in as the right-hand side and comes out as the solution.
        factors.luBackSubstitute(x, pivots);
        expectSolved(a, x, b, exact, c.condition);

        // The combined call must meet the same bounds as the two separate steps. Its tolerance of
        // 1e-14 lies below the smallest singular value in the table, 1e-12.
        NmMatrix work(a);
        NmVector y(b);
        ASSERT_TRUE(work.solve(y, 1e-14));
        expectSolved(a, y, b, exact, c.condition);
    }
}

TEST(NmMatrixSolve, CholeskySolvesConditionedSystems) {
    RandomSystems random(77);
    for (const auto& c : kSquareCases) {
        SCOPED_TRACE(testing::Message() << "n = " << c.n << ", condition " << c.condition);
        const NmMatrix a = random.spd(c.n, c.condition);
        const NmVector exact = random.vector(c.n);
        const NmVector b = a * exact;
        NmMatrix factors(a);
        NmVector x(b);
        // Zero means success; a non-zero return reports a failed factorisation, as the indefinite
        // matrix further down shows.
        ASSERT_EQ(factors.choleskySolve(x, 0.0), 0);
        expectSolved(a, x, b, exact, c.condition);
    }
}

TEST(NmMatrixSolve, LeastSquaresOfOverdeterminedSystems) {
    // b = A x* + a part orthogonal to A's columns, so x* is the least-squares
    // solution; the normal equations square the condition.
    RandomSystems random(5);
    const struct {
        int rows, cols;
        double condition;
    } cases[] = {{3, 2, 1.0}, {6, 3, 10.0}, {10, 4, 1e3}, {25, 6, 1e5}, {8, 8, 1e4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols << ", condition " << c.condition);
        // u is kept by name because its columns from c.cols on, which a does not use, supply the
        // orthogonal part of b.
        const NmMatrix u = random.orthogonal(c.rows);
        NmMatrix sigma(c.rows, c.cols);
        for (int i = 0; i < c.cols; ++i)
            sigma.at(i, i) = c.cols == 1 ? 1.0 : std::pow(c.condition, -double(i) / (c.cols - 1));
        const NmMatrix a = u * sigma * random.orthogonal(c.cols);
        const NmVector exact = random.vector(c.cols);
        NmVector b = a * exact;
        // Adding these columns leaves A^T b unchanged, so the least-squares solution is still
        // exact although b is no longer in the range of a. For the 8 x 8 case the loop does not
        // run and the system is an ordinary square one.
        for (int k = c.cols; k < c.rows; ++k) {
            const double w = random.normal();
            for (int i = 0; i < c.rows; ++i) b[i] += w * u.get(i, k);
        }
        // For the 25 x 6 case with condition 1e5 this is about 2.8e-3 times the length of the
        // solution.
        const double bound = 50.0 * c.rows * c.condition * c.condition * kEps * norm(exact);

        NmMatrix work(a);
        NmVector x(b);
        // The tolerance is practically zero, so that the small pivots which a squared condition
        // brings are not rejected.
        ASSERT_TRUE(work.solve(x, 1e-300));
        // The vector changes length in the call, from one entry per row to one per unknown.
        ASSERT_EQ(x.size(), c.cols);
        EXPECT_LE(norm(x - exact), bound);

        NmMatrix again(a);
        NmVector y(b);
        // There is no status to test here, so the length of y stands in for it.
        again.solveLeastSquares(y, 1e-300);
        ASSERT_EQ(y.size(), c.cols);
        EXPECT_LE(norm(y - exact), bound);
    }
}

TEST(NmMatrixSolve, SmallSystemsWithKnownAnswers) {
    // 3 x 2: the least-squares line through (0, 1), (1, 2), (2, 4) is y = 1.5 x + 5/6.
    NmMatrix tall = mat(3, 2, {0, 1, 1, 1, 2, 1});
    // The normal equations are {5, 3; 3, 3} (m, c) = (10, 7), with determinant 6: m = (30 - 21) /
    // 6 = 1.5 and c = (35 - 30) / 6 = 5/6.
    NmVector b = vec({1, 2, 4});
    ASSERT_TRUE(tall.solve(b, 1e-12));
    ASSERT_EQ(b.size(), 2);
    EXPECT_NEAR(b[0], 1.5, 1e-14);
    EXPECT_NEAR(b[1], 5.0 / 6.0, 1e-14);

    // 2 x 3: the minimum-norm solution lies in the row space.
    NmMatrix wide = mat(2, 3, {1, 0, 1, 0, 1, 1});
    // The three conditions checked below fix the answer to (1/3, 4/3, 5/3), and the vector grows
    // from two entries to three to hold it.
    NmVector c = vec({2, 3});
    ASSERT_TRUE(wide.solve(c, 1e-12));
    ASSERT_EQ(c.size(), 3);
    EXPECT_NEAR(c[0] + c[2], 2.0, 1e-14);
    EXPECT_NEAR(c[1] + c[2], 3.0, 1e-14);
    EXPECT_NEAR(c[0] + c[1] - c[2], 0.0, 1e-14) << "orthogonal to the null space (1, 1, -1)";

    // Singular: the minimum-norm least-squares answer.
    NmMatrix ones = mat(2, 2, {1, 1, 1, 1});
    // Every point on x + y = 2 solves this system; (1, 1) is the one nearest the origin.
    NmVector d = vec({2, 2});
    ones.solveLeastSquares(d, 1e-10);
    ASSERT_EQ(d.size(), 2);
    EXPECT_NEAR(d[0], 1.0, 1e-14);
    EXPECT_NEAR(d[1], 1.0, 1e-14);

    NmMatrix spd = mat(2, 2, {4, 2, 2, 3});
    NmVector e = vec({2, 1});
    EXPECT_EQ(spd.choleskySolve(e, 0.0), 0);
    EXPECT_NEAR(e[0], 0.5, 1e-15);
    EXPECT_NEAR(e[1], 0.0, 1e-15);
    NmMatrix indefinite = mat(2, 2, {1, 2, 2, 1});
    NmVector f = vec({1, 1});
    // The first pivot is 1 and the second is 1 - 2 * 2 = -3, so the factorisation stops at step 2
    // and returns that number.
    EXPECT_EQ(indefinite.choleskySolve(f, 0.0), 2);
}

TEST(NmMatrixSolve, PivotsAndDeterminant) {
    NmMatrix swap = mat(2, 2, {0, 1, 1, 0});
    NmIntVector pivots;
    ASSERT_TRUE(swap.luDecompose(pivots));
    ASSERT_EQ(pivots.size(), 2);
    // Entry k is the row exchanged with row k. Column 0 has its pivot in row 1, and after that
    // exchange row 1 stays where it is.
    EXPECT_EQ(pivots[0], 1);
    EXPECT_EQ(pivots[1], 1);
    // One row exchange flips the sign of the product of the pivots, 1 * 1, to -1.
    EXPECT_EQ(mat(2, 2, {0, 1, 1, 0}).determinant(1e-12), -1.0);
    // A matrix that is not square gives zero rather than an error.
    EXPECT_EQ(NmMatrix(2, 3).determinant(1e-12), 0.0);
    // Expanding along the first row gives 2 * (3 * 4) + 1 * (1 * 1) = 25.
    EXPECT_NEAR(mat(3, 3, {2, 0, 1, 1, 3, 0, 0, 1, 4}).determinant(1e-12), 25.0, 1e-13);
}

TEST(NmMatrixSolve, InverseTimesMatrixIsIdentity) {
    RandomSystems random(9);
    for (const auto& c : {Conditioned{3, 10.0}, Conditioned{7, 1e4}, Conditioned{15, 1e7}}) {
        const NmMatrix a = random.withCondition(c.n, c.n, c.condition);
        NmMatrix inverse(a);
        // Starts as false so that the call has to set it; the singular test starts from true for
        // the same reason.
        bool inverted = false;
        inverse.invert(1e-14, &inverted);
        ASSERT_TRUE(inverted);
        const NmMatrix product = inverse * a;
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j)
                EXPECT_NEAR(product.get(i, j), i == j ? 1.0 : 0.0, 50.0 * c.n * c.condition * kEps);
    }
}

// Singular in exact arithmetic, so every decomposition must say so.
const struct Singular {
    const char* name;
    int n;
    // Row by row, n * n values; square() reads exactly that many without checking the length.
    std::initializer_list<double> elements;
} kSingular[] = {
    {"consecutive integers", 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"consecutive integers, tiny", 3, {1e-8, 2e-8, 3e-8, 4e-8, 5e-8, 6e-8, 7e-8, 8e-8, 9e-8}},
    {"consecutive integers, huge", 3, {1e8, 2e8, 3e8, 4e8, 5e8, 6e8, 7e8, 8e8, 9e8}},
    {"row 3 = 2 row 1 - row 2", 3, {0.1, 0.7, 0.3, 1.9, -0.4, 2.5, -1.7, 1.8, -1.9}},
    {"equal columns", 4, {1, 5, 2, 5, 3, 1, 4, 1, 2, 2, 7, 2, 9, 6, 1, 6}},
    {"rank 2 of 5", 5, {2,  -1, 3,  0, 1,  4,  -2, 6,  0,  2,  1, 1,  0,
                        1,  1,  3,  0, 3,  1,  2,  -1, 2, -3, 1,  0}},
};

// Gives a fresh matrix for each call under test, since a decomposition, even a failed one, may
// have changed the one it worked on.
NmMatrix square(const Singular& s) {
    NmMatrix m(s.n);
    const double* p = s.elements.begin();
    for (int i = 0; i < s.n; ++i)
        for (int j = 0; j < s.n; ++j) m.at(i, j) = *p++;
    return m;
}

TEST(NmMatrixSolve, SingularMatricesAreReported) {
    // The same matrix appears at sizes 1e-8, 1 and 1e8, so a fixed absolute threshold for small
    // pivots could not pass all three.
    for (const auto& s : kSingular) {
        SCOPED_TRACE(s.name);
        NmMatrix a = square(s);
        NmIntVector pivots;
        EXPECT_FALSE(a.luDecompose(pivots));
        NmMatrix b = square(s);
        // Even with a tolerance of zero, a last pivot that is just rounding noise has to count as
        // singular.
        EXPECT_FALSE(b.luDecomposeTol(pivots, 0.0));
        EXPECT_EQ(square(s).determinant(0.0), 0.0);
        NmVector rhs(s.n, 1.0);
        EXPECT_FALSE(square(s).solve(rhs, 0.0));

        // Inversion reports it and leaves the matrix alone.
        NmMatrix c = square(s);
        bool inverted = true;
        c.invert(0.0, &inverted);
        EXPECT_FALSE(inverted);
        const NmMatrix original = square(s);
        for (int i = 0; i < s.n; ++i)
            for (int j = 0; j < s.n; ++j) EXPECT_EQ(c.get(i, j), original.get(i, j));
    }
}

TEST(NmMatrixSolve, NearSingularWithinTolerance) {
    // Passes the exact test, but its last pivot (1e-14) is below the tolerance.
    const NmMatrix near = mat(2, 2, {1, 1, 1, 1 + 1e-14});
    // Eliminating the first column leaves 1e-14 as the second pivot. That is some 45 times the
    // rounding unit, enough for luDecompose but not for a tolerance of 1e-12.
    NmMatrix a(near);
    NmIntVector pivots;
    EXPECT_TRUE(a.luDecompose(pivots));
    NmMatrix b(near);
    EXPECT_FALSE(b.luDecomposeTol(pivots, 1e-12));
    EXPECT_EQ(pivots[0], 0);
    // The -1 marks the step that found no usable pivot, and the substitutions below recognise it.
    EXPECT_EQ(pivots[1], -1);
    NmVector rhs = vec({1, 2});
    EXPECT_FALSE(NmMatrix(near).solve(rhs, 1e-12));

    // Substitution with the pivots of a failed decomposition does nothing.
    NmVector untouched = vec({1, 2});
    // Mind the argument order: luSolve takes the pivots first, luBackSubstitute takes the vector
    // first.
    b.luSolve(pivots, untouched);
    b.luBackSubstitute(untouched, pivots);
    EXPECT_EQ(untouched[0], 1.0);
    EXPECT_EQ(untouched[1], 2.0);

    // A zero row fails the row test and leaves the matrix as it was.
    NmMatrix zeroRow = mat(2, 2, {1, 2, 1e-13, -1e-13});
    EXPECT_FALSE(zeroRow.luDecompose(pivots));
    EXPECT_EQ(zeroRow.get(0, 0), 1.0);
    EXPECT_EQ(zeroRow.get(1, 1), -1e-13);

    // Small but well conditioned is not singular.
    NmMatrix tiny(4, 1e-9);
    // The determinant is 1e-36, yet the entries are all of similar size relative to each other, so
    // a test on absolute size would wrongly refuse this matrix.
    tiny.at(0, 3) = 3e-10;
    EXPECT_TRUE(tiny.luDecompose(pivots));
}

TEST(NmMatrixSolve, FailedAllocationGivesFailureNeverAWrongAnswer) {
    RandomSystems random(3);
    const NmMatrix a = random.withCondition(6, 6, 10.0);
    const NmMatrix tall = random.withCondition(8, 6, 10.0);
    const NmVector b = random.vector(6);
    const NmVector b8 = random.vector(8);
    NmVector expected(b8);
    // The reference answer is computed while allocation still works; the loop compares with it.
    ASSERT_TRUE(NmMatrix(tall).solve(expected, 1e-12));
    // Refuse every block after the first few, at each point in turn.
    for (long allowed = 0; allowed < 6; ++allowed) {
        SCOPED_TRACE(allowed);
        NmVector x(b);
        NmVector y(b8);
        NmMatrix work(a);
        NmMatrix tallWork(tall);
        NmMatrix lsq(a);
        NmMatrix invertible(a);
        // Declared after the copies so that they are complete, and kept for the rest of the pass,
        // so the three solvers below all run under the same guard.
        kvtest::FailAllocations fail(allowed);

        if (work.solve(x, 1e-12)) {
            EXPECT_LE(norm(a * x - b), 1e-12);
        } else {
            // The first entry stands for the whole vector: a failed solve must not have started to
            // overwrite it.
            EXPECT_EQ(x[0], b[0]);
        }
        if (tallWork.solve(y, 1e-12)) {
            EXPECT_LE(norm(y - expected), 1e-12);
        } else {
            EXPECT_EQ(y.size(), 8) << "a failed solve leaves b as it was";
        }
        // lsq is square and regular: solved, or empty when storage ran out.
        NmVector z(b);
        // The copy z is itself made under the guard and may already be empty; an empty result is
        // accepted as a failure either way.
        lsq.solveLeastSquares(z, 1e-12);
        if (z.size() != 0) {
            EXPECT_LE(norm(a * z - b), 1e-12);
        }
        bool inverted = false;
        invertible.invert(1e-12, &inverted);
        if (inverted) {
            EXPECT_LE(norm(invertible * a - NmMatrix(6, 1.0)), 1e-12);
        } else {
            // One off-diagonal entry serves as a sample to show that a failed inversion left the
            // matrix alone.
            EXPECT_EQ(invertible.get(2, 3), a.get(2, 3));
        }
    }
}

}  // namespace
