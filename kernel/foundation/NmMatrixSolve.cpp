// LU and Cholesky decompositions, their substitutions, and the solvers built on them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>

#include "kernel/foundation/NmMatrix.h"

namespace {

// Row test of luDecompose: a row with nothing above this is treated as zero.
constexpr double kZeroRow = 1e-12;

// A Crout entry is the difference between an element and a sum of products.
// When it is no larger than the rounding error that difference can carry
// (a few units in the last place per term, relative to the magnitudes that
// went into it) it is noise: it is set to exactly 0, so that later columns do
// not inherit it, and a column left with nothing but such entries has no pivot.
constexpr double kNoisePerTerm = 8.0 * std::numeric_limits<double>::epsilon();

// The small orders the geometry solves get loops of a bound known when
// compiling, laid out flat; the operations and their order are those of any
// other order. Order 0 stands for an order known only at run time.
#define KVGE_FLAT _Pragma("GCC unroll 4")
template <int Order>
int orderOf(int n) noexcept {
    return Order > 0 ? Order : n;
}

template <class Solve>
auto bySize(int n, const Solve& solve) noexcept {
    if (n == 3) return solve(std::integral_constant<int, 3>());
    if (n == 4) return solve(std::integral_constant<int, 4>());
    return solve(std::integral_constant<int, 0>());
}

// a is square of the order, row-major; pivots has that many entries.
template <int Order>
int croutColumnsOf(double* const a, const int order, NmIntVector& pivots,
                   const double tol) noexcept {
    const int n = orderOf<Order>(order);
    const std::size_t stride = static_cast<std::size_t>(n);
    KVGE_FLAT for (int k = 0; k < n; ++k) {
        const double noise = kNoisePerTerm * (k + 1);
        const double* const columnK = a + k;  // columnK[m * stride] is a(m, k)
        KVGE_FLAT for (int i = 0; i < k; ++i) {
            double* const rowI = a + static_cast<std::size_t>(i) * stride;
            double sum = rowI[k];
            double magnitude = std::fabs(sum);
            KVGE_FLAT for (int m = 0; m < i; ++m) {
                const double term = rowI[m] * columnK[m * stride];
                sum -= term;
                magnitude += std::fabs(term);
            }
            if (std::fabs(sum) <= noise * magnitude) sum = 0.0;
            rowI[k] = sum / rowI[i];
        }
        int p = k;
        double largest = 0.0;
        KVGE_FLAT for (int i = k; i < n; ++i) {
            double* const rowI = a + static_cast<std::size_t>(i) * stride;
            double sum = rowI[k];
            double magnitude = std::fabs(sum);
            KVGE_FLAT for (int m = 0; m < k; ++m) {
                const double term = rowI[m] * columnK[m * stride];
                sum -= term;
                magnitude += std::fabs(term);
            }
            if (std::fabs(sum) <= noise * magnitude) sum = 0.0;
            rowI[k] = sum;
            if (std::fabs(sum) > largest) {
                largest = std::fabs(sum);
                p = i;
            }
        }
        if (!(largest > 0.0) || largest < tol) return k;
        pivots[k] = p;
        if (p != k) {
            double* const rowP = a + static_cast<std::size_t>(p) * stride;
            double* const rowK = a + static_cast<std::size_t>(k) * stride;
            KVGE_FLAT for (int j = 0; j < n; ++j) std::swap(rowP[j], rowK[j]);
        }
    }
    return n;
}

// The largest magnitude of some row is not above kZeroRow.
template <int Order>
bool hasZeroRow(const double* const a, const int order) noexcept {
    const int n = orderOf<Order>(order);
    KVGE_FLAT for (int i = 0; i < n; ++i) {
        double largest = 0.0;
        KVGE_FLAT for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(a[i * n + j]));
        if (!(largest > kZeroRow)) return true;
    }
    return false;
}

// The forward and backward passes of both substitutions; with `skipLeading`
// the forward sums start at the first non-zero of the permuted right-hand side.
template <int Order>
void substituteOf(const double* const a, const int order, const NmIntVector& pivots, NmVector& b,
                  const bool skipLeading) noexcept {
    const int n = orderOf<Order>(order);
    int first = skipLeading ? -1 : 0;
    KVGE_FLAT for (int i = 0; i < n; ++i) {
        const int p = pivots[i];
        double sum = b[p];
        b[p] = b[i];
        if (first >= 0) {
            KVGE_FLAT for (int j = first; j < i; ++j) sum -= a[i * n + j] * b[j];
        } else if (sum != 0.0) {
            first = i;
        }
        b[i] = sum / a[i * n + i];
    }
    KVGE_FLAT for (int i = n - 2; i >= 0; --i) {
        double sum = b[i];
        KVGE_FLAT for (int j = i + 1; j < n; ++j) sum -= a[i * n + j] * b[j];
        b[i] = sum;
    }
}

// Cholesky of the leading order n of a matrix of `stride` columns, then both
// substitutions; 0, or the 1-based row whose pivot is not above tol.
template <int Order>
int choleskyOf(double* const a, const int order, const std::size_t stride, NmVector& b,
               const double tol) noexcept {
    const int n = orderOf<Order>(order);
    KVGE_FLAT for (int i = 0; i < n; ++i) {
        double* const rowI = a + static_cast<std::size_t>(i) * stride;
        KVGE_FLAT for (int j = i; j < n; ++j) {
            double* const rowJ = a + static_cast<std::size_t>(j) * stride;
            double c = rowI[j];
            KVGE_FLAT for (int k = 0; k < i; ++k) c -= rowJ[k] * rowI[k];
            if (j == i) {
                if (!(c > tol)) return i + 1;
                rowI[i] = std::sqrt(c);
            } else {
                rowJ[i] = c / rowI[i];
            }
        }
    }
    KVGE_FLAT for (int i = 0; i < n; ++i) {
        const double* const rowI = a + static_cast<std::size_t>(i) * stride;
        double sum = b[i];
        KVGE_FLAT for (int k = 0; k < i; ++k) sum -= rowI[k] * b[k];
        b[i] = sum / rowI[i];
    }
    KVGE_FLAT for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        KVGE_FLAT for (int k = i + 1; k < n; ++k) sum -=
            a[static_cast<std::size_t>(k) * stride + i] * b[k];
        b[i] = sum / a[static_cast<std::size_t>(i) * stride + i];
    }
    return 0;
}

}  // namespace

int NmMatrix::croutColumns(NmIntVector& pivots, double tol) noexcept {
    return bySize(mRows, [&](auto order) {
        return croutColumnsOf<decltype(order)::value>(mData, mRows, pivots, tol);
    });
}

bool NmMatrix::luDecompose(NmIntVector& pivots) noexcept {
    if (!isSquare()) return false;
    const int n = mRows;
    if (n == 0) {
        pivots.setSize(0);
        return true;
    }
    if (bySize(n, [&](auto order) { return hasZeroRow<decltype(order)::value>(mData, n); })) {
        return false;
    }
    pivots.setSize(n);
    if (pivots.size() != n) return false;
    const int failed = croutColumns(pivots, 0.0);
    for (int k = failed; k < n; ++k) pivots[k] = -1;
    return failed == n;
}

bool NmMatrix::luDecomposeTol(NmIntVector& pivots, double tol) noexcept {
    if (!isSquare() || mRows == 0) return false;
    const int n = mRows;
    pivots.setSize(n);
    if (pivots.size() != n) return false;
    pivots.fill(-1);
    return croutColumns(pivots, tol) == n;
}

bool NmMatrix::pivotsUsable(const NmIntVector& pivots, const NmVector& b) const noexcept {
    const int n = mRows;
    if (!isSquare() || n == 0 || pivots.size() != n || b.size() < n) return false;
    // A failed decomposition leaves -1 behind; it must never become an index.
    for (int k = 0; k < n; ++k)
        if (pivots[k] < k || pivots[k] >= n) return false;
    return true;
}

void NmMatrix::luBackSubstitute(NmVector& b, const NmIntVector& pivots) const noexcept {
    if (!pivotsUsable(pivots, b)) return;
    // Leading zeros of the permuted right-hand side contribute nothing.
    bySize(mRows, [&](auto order) {
        substituteOf<decltype(order)::value>(mData, mRows, pivots, b, true);
    });
}

void NmMatrix::luSolve(const NmIntVector& pivots, NmVector& b) const noexcept {
    if (!pivotsUsable(pivots, b)) return;
    bySize(mRows, [&](auto order) {
        substituteOf<decltype(order)::value>(mData, mRows, pivots, b, false);
    });
}

NmMatrix NmMatrix::columnGram() const noexcept {
    NmMatrix g(mCols, mCols);
    for (int i = 0; i < g.mRows; ++i)
        for (int j = 0; j < g.mCols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < mRows; ++k) sum += get(k, i) * get(k, j);
            g.at(i, j) = sum;
        }
    return g;
}

NmMatrix NmMatrix::rowGram() const noexcept {
    NmMatrix g(mRows, mRows);
    for (int i = 0; i < g.mRows; ++i)
        for (int j = 0; j < g.mCols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < mCols; ++k) sum += get(i, k) * get(j, k);
            g.at(i, j) = sum;
        }
    return g;
}

bool NmMatrix::solve(NmVector& b, double tol) noexcept {
    if (mRows == 0 || mCols == 0 || b.size() != mRows) return false;
    if (isSquare()) {
        NmIntVector pivots;
        if (!luDecomposeTol(pivots, tol)) return false;
        luSolve(pivots, b);
        return true;
    }
    if (mRows < mCols) {
        // Minimum norm: x = A^T y with (A A^T) y = b.
        NmMatrix g = rowGram();
        if (!g.solve(b, tol)) return false;
        b = b * *this;
        return b.size() == mCols;
    }
    // Least squares: (A^T A) x = A^T b.
    NmMatrix g = columnGram();
    NmVector c = b * *this;
    if (c.size() != mCols || !g.solve(c, tol)) return false;
    b = std::move(c);
    return true;
}

void NmMatrix::solveLeastSquares(NmVector& b, double tol) noexcept {
    if (b.size() != mRows) {
        b.setSize(0);
        return;
    }
    if (mRows == 0 || mCols == 0) {
        b.setSize(mCols);
        return;
    }
    if (mRows < mCols) {
        NmMatrix g = rowGram();
        if (g.rows() != mRows) {
            b.setSize(0);
            return;
        }
        g.solveLeastSquares(b, tol);
        if (b.size() != mRows) return;
        b = b * *this;
        if (b.size() != mCols) b.setSize(0);
        return;
    }
    if (mRows > mCols) {
        NmMatrix g = columnGram();
        b = b * *this;
        if (g.rows() != mCols || b.size() != mCols) {
            b.setSize(0);
            return;
        }
        g.solveLeastSquares(b, tol);
        return;
    }

    const int n = mRows;
    const NmMatrix original(*this);
    NmIntVector pivots;
    if (luDecomposeTol(pivots, tol)) {
        luSolve(pivots, b);
        return;
    }
    if (original.rows() != n) {
        b.setSize(0);
        return;
    }
    // Singular within tol: minimum-norm solution of the normal equations,
    // dropping the eigen directions whose eigenvalue is not above tol.
    const NmVector r = b * original;
    *this = original.columnGram();
    NmVector lambda;
    symmetricEigen(lambda);  // a slow eigenvalue still leaves usable vectors
    if (r.size() != n || lambda.size() != n || mRows != n) {
        b.setSize(0);
        return;
    }
    b.setSize(n);
    for (int i = 0; i < n; ++i) {
        if (!(lambda[i] > tol)) continue;
        double projection = 0.0;
        for (int k = 0; k < n; ++k) projection += get(k, i) * r[k];
        const double coefficient = projection / lambda[i];
        for (int k = 0; k < n; ++k) b[k] += coefficient * get(k, i);
    }
}

NmMatrix& NmMatrix::invert(double tol, bool* inverted) noexcept {
    if (inverted) *inverted = false;
    if (!isSquare()) return *this;
    const int n = mRows;
    if (n == 0) {
        if (inverted) *inverted = true;
        return *this;
    }
    NmMatrix factors(*this);
    NmIntVector pivots;
    NmVector unit(n);
    if (factors.rows() != n || unit.size() != n || !factors.luDecomposeTol(pivots, tol))
        return *this;  // singular within tol, or no room: left as it was
    for (int i = 0; i < n; ++i) {
        unit.fill(0.0);
        unit[i] = 1.0;
        factors.luSolve(pivots, unit);
        for (int k = 0; k < n; ++k) at(k, i) = unit[k];
    }
    if (inverted) *inverted = true;
    return *this;
}

double NmMatrix::determinant(double tol) noexcept {
    NmIntVector pivots;
    if (!isSquare() || !luDecomposeTol(pivots, tol)) return 0.0;
    double product = 1.0;
    for (int k = 0; k < mRows; ++k) {
        product *= get(k, k);
        if (pivots[k] > k) product = -product;
    }
    return product;
}

int NmMatrix::choleskySolve(NmVector& b, double tol) noexcept {
    const int n = b.size();
    if (n == 0) return 0;
    if (mRows < n || mCols < n) return 1;
    const std::size_t stride = static_cast<std::size_t>(mCols);
    return bySize(n, [&](auto order) {
        return choleskyOf<decltype(order)::value>(mData, n, stride, b, tol);
    });
}
