/*
 * Exercises symmetricEigen, which overwrites a symmetric matrix with its eigenvectors as columns,
 * fills a vector with the eigenvalues and returns false when it cannot. Since the input is
 * overwritten, the random tests decompose a copy v and hand the untouched a, with v and lambda, to
 * expectEigenDecomposition. Eigenvalue order and eigenvector sign are left open there, so
 * comparisons with known values sort first or look up the smaller one; the diagonal case alone
 * pins the order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "kernel/foundation/NmMatrix.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

double maxAbs(const NmMatrix& m) {
    double best = 0.0;
    for (int i = 0; i < m.rows(); ++i)
        for (int j = 0; j < m.cols(); ++j) best = std::max(best, std::fabs(m.get(i, j)));
    return best;
}

// A V = V diag(lambda) and V^T V = I, to rounding relative to the matrix's size.
void expectEigenDecomposition(const NmMatrix& a, const NmMatrix& v, const NmVector& lambda) {
    const int n = a.rows();
    ASSERT_EQ(lambda.size(), n);
    ASSERT_EQ(v.rows(), n);
    ASSERT_EQ(v.cols(), n);
    // The floor keeps the bound below above zero when a is the zero matrix.
    const double scale = std::max(maxAbs(a), std::numeric_limits<double>::min());
    const NmMatrix av = a * v;
    const NmMatrix vl = v * NmMatrix(lambda);
    // The residual grows with the entries of a, hence the scale: for n = 3 and a largest entry of
    // 1e8 the bound is about 1.3e-6.
    EXPECT_LE(maxAbs(av - vl), 20.0 * n * kEps * scale);
    const NmMatrix vtv = v.transposed() * v;
    // No scale here, because the columns of v have unit length whatever the size of a.
    EXPECT_LE(maxAbs(vtv - NmMatrix(n, 1.0)), 20.0 * n * kEps);
}

NmMatrix randomSymmetric(std::mt19937_64& rng, int n, double magnitude) {
    std::normal_distribution<double> normal;
    NmMatrix a(n);
    // One draw fills both mirrored entries, so the matrix is symmetric to the last bit.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) a.at(i, j) = a.at(j, i) = magnitude * normal(rng);
    return a;
}

TEST(NmMatrixEigen, RandomSymmetricMatrices) {
    std::mt19937_64 rng(42);
    for (int n : {1, 2, 3, 4, 5, 8, 13, 30}) {
        for (double magnitude : {1.0, 1e-6, 1e8}) {
            SCOPED_TRACE(testing::Message() << "n = " << n << ", magnitude " << magnitude);
            const NmMatrix a = randomSymmetric(rng, n, magnitude);
            NmMatrix v(a);
            NmVector lambda;
            ASSERT_TRUE(v.symmetricEigen(lambda));
            expectEigenDecomposition(a, v, lambda);
        }
    }
}

TEST(NmMatrixEigen, RepeatedAndSeparatedEigenvalues) {
    std::mt19937_64 rng(7);
    const std::vector<std::vector<double>> spectra = {
        {1, 1, 2}, {3, 3, 3, -1}, {0, 0, 0, 0, 5}, {1e-9, 1, 1e9}, {-2, 2, -2, 2, 0, 7}};
    for (const auto& spectrum : spectra) {
        const int n = static_cast<int>(spectrum.size());
        // Q diag Q^T with Q from the eigenvectors of a random symmetric matrix.
        NmMatrix q = randomSymmetric(rng, n, 1.0);
        // Just the eigenvectors left in q matter here: they form the orthogonal matrix that
        // carries the chosen spectrum.
        NmVector ignored;
        ASSERT_TRUE(q.symmetricEigen(ignored));
        const NmMatrix a = q * NmMatrix(NmVector(n, spectrum.data())) * q.transposed();
        NmMatrix v(a);
        NmVector lambda;
        ASSERT_TRUE(v.symmetricEigen(lambda));
        expectEigenDecomposition(a, v, lambda);
        std::vector<double> found(n), wanted(spectrum);
        for (int i = 0; i < n; ++i) found[i] = lambda[i];
        std::sort(found.begin(), found.end());
        std::sort(wanted.begin(), wanted.end());
        // The error is measured against the largest entry. For {1e-9, 1, 1e9} the allowance is up
        // to about 3e-5, so the smallest eigenvalue is checked absolutely, not to relative
        // precision.
        for (int i = 0; i < n; ++i) EXPECT_NEAR(found[i], wanted[i], 1e-14 * maxAbs(a) * n);
    }
}

TEST(NmMatrixEigen, SmallClosedForms) {
    // A diagonal matrix is its own decomposition.
    NmMatrix d(3);
    d.at(0, 0) = 4;
    d.at(1, 1) = -1;
    d.at(2, 2) = 2.5;
    NmVector lambda;
    ASSERT_TRUE(d.symmetricEigen(lambda));
    // Exact comparison: a diagonal input must come back unrounded and in its diagonal order.
    EXPECT_EQ(lambda[0], 4.0);
    EXPECT_EQ(lambda[1], -1.0);
    EXPECT_EQ(lambda[2], 2.5);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(d.get(i, j), i == j ? 1.0 : 0.0);

    NmMatrix m(2, 2.0);
    m.at(0, 1) = m.at(1, 0) = 1.0;
    ASSERT_TRUE(m.symmetricEigen(lambda));
    // The 2 x 2 matrix has eigenvalues 2 - 1 and 2 + 1, in either order.
    const int low = lambda[0] < lambda[1] ? 0 : 1;
    EXPECT_NEAR(lambda[low], 1.0, 1e-15);
    EXPECT_NEAR(lambda[1 - low], 3.0, 1e-15);
    const double r = std::sqrt(0.5);
    EXPECT_NEAR(std::fabs(m.get(0, low)), r, 1e-15);
    EXPECT_NEAR(m.get(0, low) + m.get(1, low), 0.0, 1e-15);  // along (1, -1)
    EXPECT_NEAR(m.get(0, 1 - low) - m.get(1, 1 - low), 0.0, 1e-15);  // along (1, 1)
}

TEST(NmMatrixEigen, UnusableInputIsReported) {
    NmMatrix a(3, 1.0);
    a.at(1, 2) = a.at(2, 1) = std::numeric_limits<double>::quiet_NaN();
    NmVector lambda;
    EXPECT_FALSE(a.symmetricEigen(lambda));
    NmMatrix rect(2, 3);
    EXPECT_FALSE(rect.symmetricEigen(lambda));
}

TEST(NmMatrixEigen, FailedAllocationIsReported) {
    std::mt19937_64 rng(1);
    NmMatrix a = randomSymmetric(rng, 6, 1.0);
    // Comes after a has its storage, so that the refusal hits the decomposition and not the
    // set-up.
    kvtest::FailAllocations fail;
    NmVector lambda;
    EXPECT_FALSE(a.symmetricEigen(lambda));
    EXPECT_EQ(lambda.size(), 0);
}

}  // namespace
