// Dense solvers of the numerical layer beside floors written here: plain
// loops on raw arrays solving the same system of the same order. Both sides
// keep their working storage from one pass to the next and copy the system
// into it, so the ratio is that of the solve itself. The kernel is timed
// only once its answer agrees with the floor's.
#include "bench/BenchRatios.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>

#include "kernel/foundation/NmMatrix.h"

namespace {

// Builds seeded random systems and symmetric matrices, solves each once outside the timed loop to
// hold the kernel against a plain routine, and then times repeated copy-and-solve passes. The
// kernel and floor benchmarks of a group build their input separately through the same generator,
// so they see identical numbers. The solvers overwrite their input, which is why a pristine copy
// is kept beside the working one. Raw matrices are row-major with stride n, and this constant
// bounds the orders that may be registered for the linear systems.
constexpr int kMaxOrder = 32;

// Element (i, j) lies at a[i * n + j], packed by the actual order and not by kMaxOrder, so a
// system of order 3 uses only the first 9 entries of a and 3 of b. The rest is left unset and must
// not be read.
struct System {
    int n = 0;
    double a[kMaxOrder * kMaxOrder];
    double b[kMaxOrder];
};

// Diagonally dominant (so no pivoting surprises) or, with spd, A + A^T + n I.
System makeSystem(int n, bool spd) {
    // The seed depends on n alone, so every call for one order draws the same sequence, in the
    // kernel's benchmark as in the floor's.
    std::mt19937_64 rng(1234 + n);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    System s;
    s.n = n;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) s.a[i * n + j] = u(rng);
        s.b[i] = u(rng);
    }
    // The upper triangle is mirrored over the lower one after all draws are done, so b is the same
    // with and without spd.
    if (spd) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j) s.a[i * n + j] = s.a[j * n + i];
    }
    // Each diagonal entry ends up between n - 1 and n + 1, while the other n - 1 entries of its
    // row add up to at most n - 1 in magnitude. For n = 3 that is at least 2 against at most 2.
    // With the symmetric fill this is also what makes the matrix fit for Cholesky.
    for (int i = 0; i < n; ++i) s.a[i * n + i] += n;
    return s;
}

// Copies element by element through at(), so nothing here depends on how NmMatrix lays out its
// storage.
NmMatrix toMatrix(const System& s) {
    NmMatrix m(s.n);
    for (int i = 0; i < s.n; ++i)
        for (int j = 0; j < s.n; ++j) m.at(i, j) = s.a[i * s.n + j];
    return m;
}

NmVector toVector(const System& s) { return NmVector(s.n, s.b); }

// Textbook Gaussian elimination with partial pivoting, in place.
void plainGaussSolve(double* a, double* b, int n) {
    // For rows (2 1), (4 3) and b = (3, 7), the rows are swapped, f = 2 / 4 = 0.5, and the second
    // row becomes -0.5 with right side -0.5. Back substitution then gives x1 = 1 and x0 = (7 - 3)
    // / 4 = 1. No pivot is tested for zero, so the matrix must be nonsingular.
    for (int k = 0; k < n; ++k) {
        int p = k;
        for (int i = k + 1; i < n; ++i)
            if (std::fabs(a[i * n + k]) > std::fabs(a[p * n + k])) p = i;
        if (p != k) {
            // The right side has to follow the row swap. Columns left of k are swapped too, though
            // they are no longer read.
            for (int j = 0; j < n; ++j) std::swap(a[k * n + j], a[p * n + j]);
            std::swap(b[k], b[p]);
        }
        for (int i = k + 1; i < n; ++i) {
            const double f = a[i * n + k] / a[k * n + k];
            // Starting at k + 1 leaves the old value in column k instead of a zero. That is
            // enough, because the back substitution reads only the diagonal and what lies right of
            // it.
            for (int j = k + 1; j < n; ++j) a[i * n + j] -= f * a[k * n + j];
            b[i] -= f * b[k];
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int j = i + 1; j < n; ++j) s -= a[i * n + j] * b[j];
        b[i] = s / a[i * n + i];
    }
}

// Factors a into L L^T column by column, writing L over the lower triangle and never reading the
// upper one, then solves with L and L^T. For rows (4 2), (2 5) and b = (8, 12), L is 2, 1, 2. The
// forward pass gives (4, 4) and the backward pass x = (1, 2).
void plainCholeskySolve(double* a, double* b, int n) {
    for (int j = 0; j < n; ++j) {
        double d = a[j * n + j];
        for (int k = 0; k < j; ++k) d -= a[j * n + k] * a[j * n + k];
        // The matrix must be positive definite: otherwise d can reach zero or go negative, and the
        // root or the divisions by it spoil the answer.
        d = std::sqrt(d);
        a[j * n + j] = d;
        for (int i = j + 1; i < n; ++i) {
            double s = a[i * n + j];
            for (int k = 0; k < j; ++k) s -= a[i * n + k] * a[j * n + k];
            a[i * n + j] = s / d;
        }
    }
    for (int i = 0; i < n; ++i) {
        double s = b[i];
        for (int k = 0; k < i; ++k) s -= a[i * n + k] * b[k];
        b[i] = s / a[i * n + i];
    }
    // L^T is not stored, so its row i is read as column i of L, which is why the indices are a[k *
    // n + i] here.
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int k = i + 1; k < n; ++k) s -= a[k * n + i] * b[k];
        b[i] = s / a[i * n + i];
    }
}

// The floor's solution of the system, to check the kernel's against.
template <void (*Solve)(double*, double*, int)>
bool agrees(const System& s, const NmVector& x) {
    // Solve destroys its arguments, so it runs on a copy and the caller's system stays intact for
    // the timed passes.
    System work = s;
    Solve(work.a, work.b, s.n);
    if (x.size() != s.n) return false;
    for (int i = 0; i < s.n; ++i) {
        // The tolerance is absolute near zero and relative for large values: 4e-12 for a component
        // of 3. Writing the test as a negated <= also rejects NaN, which a plain > would let
        // through.
        if (!(std::fabs(x[i] - work.b[i]) <= 1e-12 * (1.0 + std::fabs(work.b[i])))) return false;
    }
    return true;
}

void BM_LuSolve_Kernel(benchmark::State& state) {
    const System s = makeSystem(static_cast<int>(state.range(0)), false);
    const NmMatrix a = toMatrix(s);
    const NmVector b = toVector(s);
    NmMatrix work(a);
    NmVector x(b);
    NmIntVector pivots;
    // SkipWithError does not return. The function runs on, but an error set before the timed loop
    // makes that loop run no passes.
    if (!work.luDecompose(pivots)) state.SkipWithError("the system is singular");
    work.luBackSubstitute(x, pivots);
    if (!agrees<plainGaussSolve>(s, x)) state.SkipWithError("the kernel and the floor disagree");
    for (auto _ : state) {
        // The factorization works in place, so both operands are restored before each pass. The
        // result of luDecompose was checked above for this same matrix.
        work = a;
        x = b;
        work.luDecompose(pivots);
        work.luBackSubstitute(x, pivots);
        // Reading a result through DoNotOptimize keeps the compiler from dropping the solve as
        // unused.
        benchmark::DoNotOptimize(x[0]);
    }
}

void BM_LuSolve_PlainGauss(benchmark::State& state) {
    const System s = makeSystem(static_cast<int>(state.range(0)), false);
    const int n = s.n;
    System work = s;  // scratch, refilled each pass
    double* a = work.a;
    double* b = work.b;
    for (auto _ : state) {
        // Copies just the n * n and n entries in use. Assigning the whole System would move 1056
        // doubles even for order 3, where 12 are enough.
        std::copy_n(s.a, n * n, a);
        std::copy_n(s.b, n, b);
        plainGaussSolve(a, b, n);
        benchmark::DoNotOptimize(b[0]);
    }
}

void BM_CholeskySolve_Kernel(benchmark::State& state) {
    const System s = makeSystem(static_cast<int>(state.range(0)), true);
    const NmMatrix a = toMatrix(s);
    const NmVector b = toVector(s);
    NmMatrix work(a);
    NmVector x(b);
    // Zero is taken as success here, unlike luDecompose, whose result is tested as true.
    if (work.choleskySolve(x, 0.0) != 0) state.SkipWithError("the system is not definite");
    if (!agrees<plainCholeskySolve>(s, x)) state.SkipWithError("the kernel and the floor disagree");
    for (auto _ : state) {
        work = a;
        x = b;
        benchmark::DoNotOptimize(work.choleskySolve(x, 0.0));
        benchmark::DoNotOptimize(x[0]);
    }
}

void BM_CholeskySolve_Plain(benchmark::State& state) {
    const System s = makeSystem(static_cast<int>(state.range(0)), true);
    const int n = s.n;
    System work = s;  // scratch, refilled each pass
    double* a = work.a;
    double* b = work.b;
    for (auto _ : state) {
        std::copy_n(s.a, n * n, a);
        std::copy_n(s.b, n, b);
        plainCholeskySolve(a, b, n);
        benchmark::DoNotOptimize(b[0]);
    }
}

// Both roles of a group need the same list of arguments, since a ratio is formed only between
// equal ones. No order may exceed kMaxOrder.
VLMZT_PAIRED("LuSolve", "kernel", BM_LuSolve_Kernel)->Arg(3)->Arg(4)->Arg(8)->Arg(16)->Arg(32);
VLMZT_PAIRED("LuSolve", vlmztbench::kFloor, BM_LuSolve_PlainGauss)
    ->Arg(3)->Arg(4)->Arg(8)->Arg(16)->Arg(32);
VLMZT_PAIRED("CholeskySolve", "kernel", BM_CholeskySolve_Kernel)
    ->Arg(3)->Arg(4)->Arg(8)->Arg(16)->Arg(32);
VLMZT_PAIRED("CholeskySolve", vlmztbench::kFloor, BM_CholeskySolve_Plain)
    ->Arg(3)->Arg(4)->Arg(8)->Arg(16)->Arg(32);

// --- Symmetric eigenproblems ------------------------------------------------

// A covariance-like symmetric matrix of order n, row-major.
void makeSymmetric(int n, double* a) {
    // Draws the lower triangle with its diagonal and mirrors each value as it goes. Diagonal
    // entries fall between 1 and 3, the others between -1 and 1.
    std::mt19937_64 rng(99 + n);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) a[i * n + j] = a[j * n + i] = u(rng) + (i == j ? 2.0 : 0.0);
}

// 3x3 closed form: eigenvalues from the trigonometric solution of the
// characteristic cubic, eigenvectors as cross products of rows of A - lambda I.
void closedFormEigen3(const double* a, double* values, double* vectors) {
    const double p1 = a[1] * a[1] + a[2] * a[2] + a[5] * a[5];
    // Shifting by the mean eigenvalue q and scaling by p turns A into B, whose eigenvalues are 2
    // cos of three angles. For diag(1, 2, 3), q = 2, p = 0.577 and det B = 0, so phi is 30 degrees
    // and the values come out as 3, 2, 1. p must not be zero, so a multiple of the identity is
    // outside the domain.
    const double q = (a[0] + a[4] + a[8]) / 3.0;
    const double p2 = (a[0] - q) * (a[0] - q) + (a[4] - q) * (a[4] - q) + (a[8] - q) * (a[8] - q) +
                      2.0 * p1;
    const double p = std::sqrt(p2 / 6.0);
    double b[9];
    for (int k = 0; k < 9; ++k) b[k] = (a[k] - (k % 4 == 0 ? q : 0.0)) / p;
    const double detB = b[0] * (b[4] * b[8] - b[5] * b[7]) - b[1] * (b[3] * b[8] - b[5] * b[6]) +
                        b[2] * (b[3] * b[7] - b[4] * b[6]);
    // Rounding can push half the determinant slightly beyond 1 in magnitude, where acos would
    // return NaN.
    const double r = std::clamp(detB / 2.0, -1.0, 1.0);
    const double phi = std::acos(r) / 3.0;
    values[0] = q + 2.0 * p * std::cos(phi);
    values[2] = q + 2.0 * p * std::cos(phi + 2.0 * std::numbers::pi / 3.0);
    // The trace is 3q, so the middle eigenvalue is what the largest and smallest leave of it.
    values[1] = 3.0 * q - values[0] - values[2];
    // An eigenvector is orthogonal to the rows of A - lambda I, so the cross product of two of
    // them gives its direction. This needs the first two rows to be independent. Vector k is
    // stored as column k, matching values[k].
    for (int k = 0; k < 3; ++k) {
        const double r0[3] = {a[0] - values[k], a[1], a[2]};
        const double r1[3] = {a[3], a[4] - values[k], a[5]};
        double v[3] = {r0[1] * r1[2] - r0[2] * r1[1], r0[2] * r1[0] - r0[0] * r1[2],
                       r0[0] * r1[1] - r0[1] * r1[0]};
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i) vectors[i * 3 + k] = v[i] / len;
    }
}

// Cyclic Jacobi rotations on a raw array until the off-diagonal vanishes.
void plainJacobiEigen(double* a, double* v, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) v[i * n + j] = i == j ? 1.0 : 0.0;
    for (int sweep = 0; sweep < 50; ++sweep) {
        double off = 0.0;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) off += a[i * n + j] * a[i * n + j];
        // off sums the squares above the diagonal, so this absolute bound corresponds to entries
        // of about 1e-15. The sweep count caps the work if it is never reached.
        if (off < 1e-30) break;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) {
                const double apq = a[p * n + q];
                if (apq == 0.0) continue;
                const double theta = (a[q * n + q] - a[p * n + p]) / (2.0 * apq);
                // Takes the smaller of the two rotations that zero a[p][q], with |t| at most 1.
                // For equal diagonals of 2 and apq = 1, theta = 0, t = 1 and c = s = 0.707, and
                // the diagonal becomes 1 and 3.
                const double t = (theta >= 0.0 ? 1.0 : -1.0) /
                                 (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                // Columns are rotated first, then rows, which together apply the rotation from
                // both sides and keep a symmetric. Both old values are read before either is
                // overwritten.
                for (int k = 0; k < n; ++k) {
                    const double akp = a[k * n + p];
                    const double akq = a[k * n + q];
                    a[k * n + p] = c * akp - s * akq;
                    a[k * n + q] = s * akp + c * akq;
                }
                for (int k = 0; k < n; ++k) {
                    const double apk = a[p * n + k];
                    const double aqk = a[q * n + k];
                    a[p * n + k] = c * apk - s * aqk;
                    a[q * n + k] = s * apk + c * aqk;
                }
                // The same column rotation accumulates in v, so column p of v belongs to the
                // eigenvalue left at a[p][p].
                for (int k = 0; k < n; ++k) {
                    const double vkp = v[k * n + p];
                    const double vkq = v[k * n + q];
                    v[k * n + p] = c * vkp - s * vkq;
                    v[k * n + q] = s * vkp + c * vkq;
                }
            }
    }
}

template <int N>
void BM_SymmetricEigen_Kernel(benchmark::State& state) {
    double raw[N * N];
    makeSymmetric(N, raw);
    NmMatrix a(N);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) a.at(i, j) = raw[i * N + j];
    NmMatrix work(a);
    NmVector values;
    double jacobi[N * N], vectors[N * N];
    std::copy(raw, raw + N * N, jacobi);
    plainJacobiEigen(jacobi, vectors, N);
    if (!work.symmetricEigen(values) || values.size() != N) state.SkipWithError("no eigenvalues");
    double mine[N], theirs[N];
    for (int i = 0; i < N; ++i) {
        mine[i] = values[i];
        theirs[i] = jacobi[i * N + i];
    }
    // Jacobi leaves its eigenvalues on the diagonal in no set order, so both lists are sorted
    // before they are compared pair by pair. Only values are checked, not vectors.
    std::sort(mine, mine + N);
    std::sort(theirs, theirs + N);
    for (int i = 0; i < N; ++i) {
        if (!(std::fabs(mine[i] - theirs[i]) <= 1e-10)) {
            state.SkipWithError("the kernel and the floor disagree");
        }
    }
    for (auto _ : state) {
        work = a;
        benchmark::DoNotOptimize(work.symmetricEigen(values));
        benchmark::DoNotOptimize(values[0]);
    }
}

void BM_SymmetricEigen3_ClosedForm(benchmark::State& state) {
    double a[9];
    makeSymmetric(3, a);
    for (auto _ : state) {
        double values[3];
        double vectors[9];
        // Makes the compiler treat the input as possibly changed, so the closed form is computed
        // again in each pass and not once ahead of the loop.
        benchmark::DoNotOptimize(a);
        closedFormEigen3(a, values, vectors);
        benchmark::DoNotOptimize(values);
        benchmark::DoNotOptimize(vectors);
    }
}

template <int N>
void BM_SymmetricEigen_PlainJacobi(benchmark::State& state) {
    double a[N * N];
    makeSymmetric(N, a);
    for (auto _ : state) {
        double work[N * N];
        double vectors[N * N];
        // Jacobi reduces its input to a near-diagonal matrix. Without a fresh copy, later passes
        // would find nothing left to rotate.
        std::copy(a, a + N * N, work);
        plainJacobiEigen(work, vectors, N);
        benchmark::DoNotOptimize(work);
        benchmark::DoNotOptimize(vectors);
    }
}

// The floor is plain cyclic Jacobi; the 3x3 closed form is shown beside it.
VLMZT_PAIRED("SymmetricEigen3", "kernel", BM_SymmetricEigen_Kernel<3>);
// Each registration needs a source line of its own, because the macro builds the variable's name
// from __LINE__.
VLMZT_PAIRED("SymmetricEigen3", "closed-form", BM_SymmetricEigen3_ClosedForm);
VLMZT_PAIRED("SymmetricEigen3", vlmztbench::kFloor, BM_SymmetricEigen_PlainJacobi<3>);
VLMZT_PAIRED("SymmetricEigen4", "kernel", BM_SymmetricEigen_Kernel<4>);
VLMZT_PAIRED("SymmetricEigen4", vlmztbench::kFloor, BM_SymmetricEigen_PlainJacobi<4>);

}  // namespace
