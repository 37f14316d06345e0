// 4x4 matrix product, inverse and point transform, each beside a floor: a
// raw loop over plain double arrays doing the same arithmetic.
#include "bench/BenchRatios.h"

#include <cmath>
#include <random>
#include <utility>

#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3d.h"

namespace {

// Each benchmark steps through this many matrices and wraps round, so successive iterations work
// on different input.
constexpr int kCount = 256;

struct Data {
    KvGeMatrix3d affine[kCount];
    KvGeMatrix3d projective[kCount];
    KvGePoint3d points[kCount];

    Data() {
        std::mt19937_64 engine(7);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (int n = 0; n < kCount; ++n) {
            // Only the upper three rows are written; the bottom row stays as the matrix's
            // constructor left it.
            for (int i = 0; i < 3; ++i) {
                // The added 2 puts the diagonal between 1 and 3 while the other entries stay
                // between -1 and 1, which favours matrices that invert well.
                for (int j = 0; j < 4; ++j) affine[n](i, j) = u(engine) + (i == j ? 2.0 : 0.0);
            }
            projective[n] = affine[n];
            // Overwrites the copied bottom row with three small entries and a corner between 1.75
            // and 2.25, so the short cuts for an affine matrix do not apply.
            for (int j = 0; j < 3; ++j) projective[n](3, j) = 0.25 * u(engine);
            projective[n](3, 3) = 2.0 + 0.25 * u(engine);
            points[n].set(u(engine), u(engine), u(engine));
        }
    }
};

const Data& data() {
    static const Data d;
    return d;
}

// The same matrices as plain arrays for the baselines.
struct Raw {
    double affine[kCount][4][4];
    double projective[kCount][4][4];
    double points[kCount][3];

    Raw() {
        // Copies from the kernel's data instead of drawing again, so both sides of a pair work on
        // the same numbers. The first call to raw() therefore builds data() as well.
        const Data& d = data();
        for (int n = 0; n < kCount; ++n) {
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    affine[n][i][j] = d.affine[n](i, j);
                    projective[n][i][j] = d.projective[n](i, j);
                }
            }
            points[n][0] = d.points[n].x;
            points[n][1] = d.points[n].y;
            points[n][2] = d.points[n].z;
        }
    }
};

const Raw& raw() {
    static const Raw r;
    return r;
}

void Matrix3dProduct(benchmark::State& state) {
    const Data& d = data();
    KvGeMatrix3d r;
    int n = 0;
    for (auto _ : state) {
        // Multiplies each matrix by its successor; at n = 255 the partner is matrix 0.
        r.setToProduct(d.projective[n], d.projective[(n + 1) % kCount]);
        benchmark::DoNotOptimize(r);
        n = (n + 1) % kCount;
    }
}

void BaselineProduct(benchmark::State& state) {
    const Raw& m = raw();
    double r[4][4];
    int n = 0;
    for (auto _ : state) {
        const double(&a)[4][4] = m.projective[n];
        const double(&b)[4][4] = m.projective[(n + 1) % kCount];
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                // All four terms are summed for each entry, with no short cut for a bottom row of
                // 0 0 0 1.
                r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] +
                          a[i][3] * b[3][j];
            }
        }
        benchmark::DoNotOptimize(r);
        n = (n + 1) % kCount;
    }
}

void Matrix3dInverseAffine(benchmark::State& state) {
    const Data& d = data();
    int n = 0;
    for (auto _ : state) {
        KvGeMatrix3d r = d.affine[n].inverse();
        benchmark::DoNotOptimize(r);
        n = (n + 1) % kCount;
    }
}

void BaselineInverseAffine(benchmark::State& state) {
    const Raw& m = raw();
    double r[4][4];
    int n = 0;
    for (auto _ : state) {
        const double(&e)[4][4] = m.affine[n];
        // Expanded along the first column of the upper 3x3 block, which has to be invertible,
        // since its reciprocal scales every entry below.
        const double det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                           e[1][0] * (e[0][1] * e[2][2] - e[0][2] * e[2][1]) +
                           e[2][0] * (e[0][1] * e[1][2] - e[0][2] * e[1][1]);
        const double f = 1.0 / det;
        // Each entry is a cofactor of the transposed position, with its sign folded into the order
        // of the two products.
        r[0][0] = f * (e[1][1] * e[2][2] - e[1][2] * e[2][1]);
        r[0][1] = f * (e[0][2] * e[2][1] - e[0][1] * e[2][2]);
        r[0][2] = f * (e[0][1] * e[1][2] - e[0][2] * e[1][1]);
        r[1][0] = f * (e[1][2] * e[2][0] - e[1][0] * e[2][2]);
        r[1][1] = f * (e[0][0] * e[2][2] - e[0][2] * e[2][0]);
        r[1][2] = f * (e[0][2] * e[1][0] - e[0][0] * e[1][2]);
        r[2][0] = f * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
        r[2][1] = f * (e[0][1] * e[2][0] - e[0][0] * e[2][1]);
        r[2][2] = f * (e[0][0] * e[1][1] - e[0][1] * e[1][0]);
        for (int i = 0; i < 3; ++i) {
            // The new translation is the old one sent through the inverted block and negated. With
            // 2 on the diagonal and a translation of (4, 0, 0), r[0][0] is 0.5 and r[0][3] is -2.
            r[i][3] = -(r[i][0] * e[0][3] + r[i][1] * e[1][3] + r[i][2] * e[2][3]);
        }
        r[3][0] = r[3][1] = r[3][2] = 0.0;
        r[3][3] = 1.0;
        benchmark::DoNotOptimize(r);
        n = (n + 1) % kCount;
    }
}

void Matrix3dInverseGeneral(benchmark::State& state) {
    const Data& d = data();
    int n = 0;
    for (auto _ : state) {
        KvGeMatrix3d r = d.projective[n].inverse();
        benchmark::DoNotOptimize(r);
        n = (n + 1) % kCount;
    }
}

void BaselineInverseGeneral(benchmark::State& state) {
    const Raw& m = raw();
    int n = 0;
    for (auto _ : state) {
        // Elimination destroys its input, so it works on a copy; r starts as the identity and
        // receives the same row operations, which turn it into the inverse.
        double a[4][4], r[4][4];
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                a[i][j] = m.projective[n][i][j];
                r[i][j] = i == j ? 1.0 : 0.0;
            }
        }
        for (int k = 0; k < 4; ++k) {
            int p = k;
            for (int i = k + 1; i < 4; ++i) {
                // Picks the largest entry left in column k as pivot, which keeps the rounding
                // error down and avoids a zero pivot wherever another row offers something better.
                if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
            }
            if (p != k) {
                for (int j = 0; j < 4; ++j) {
                    std::swap(a[k][j], a[p][j]);
                    // Both halves must swap together, or the rows of r would no longer match those
                    // of a.
                    std::swap(r[k][j], r[p][j]);
                }
            }
            const double f = 1.0 / a[k][k];
            // Column k itself is never set to 1 or 0, because no later step computes with it; only
            // the columns to its right are scaled.
            for (int j = k + 1; j < 4; ++j) a[k][j] *= f;
            for (int j = 0; j < 4; ++j) r[k][j] *= f;
            for (int i = 0; i < 4; ++i) {
                const double g = a[i][k];
                // Rows above the pivot are cleared as well as those below, so no back substitution
                // follows. The pivot row is passed over, as are multipliers of 1e-10 or less.
                if (i == k || !(std::fabs(g) > 1e-10)) continue;
                for (int j = k + 1; j < 4; ++j) a[i][j] -= g * a[k][j];
                for (int j = 0; j < 4; ++j) r[i][j] -= g * r[k][j];
            }
        }
        benchmark::DoNotOptimize(r);
        n = (n + 1) % kCount;
    }
}

void Matrix3dTransformPoints(benchmark::State& state) {
    const Data& d = data();
    KvGePoint3d out[kCount];
    int n = 0;
    for (auto _ : state) {
        const KvGeMatrix3d& m = d.affine[n];
        // One iteration sends all 256 points through a single matrix, so its time covers 256
        // transforms; SetItemsProcessed counts them that way.
        for (int i = 0; i < kCount; ++i) out[i].setToProduct(m, d.points[i]);
        benchmark::DoNotOptimize(out);
        n = (n + 1) % kCount;
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BaselineTransformPoints(benchmark::State& state) {
    const Raw& m = raw();
    double out[kCount][3];
    int n = 0;
    for (auto _ : state) {
        const double(&e)[4][4] = m.affine[n];
        // Decided once per matrix, outside the point loop, by exact comparison; when it holds, the
        // points skip the division by w.
        const bool affine = e[3][0] == 0.0 && e[3][1] == 0.0 && e[3][2] == 0.0 && e[3][3] == 1.0;
        for (int i = 0; i < kCount; ++i) {
            const double* p = m.points[i];
            double x = e[0][0] * p[0] + e[0][1] * p[1] + e[0][2] * p[2] + e[0][3];
            double y = e[1][0] * p[0] + e[1][1] * p[1] + e[1][2] * p[2] + e[1][3];
            double z = e[2][0] * p[0] + e[2][1] * p[1] + e[2][2] * p[2] + e[2][3];
            if (!affine) {
                // One reciprocal and three products take the place of three divisions.
                const double w = 1.0 / (e[3][0] * p[0] + e[3][1] * p[1] + e[3][2] * p[2] + e[3][3]);
                x *= w;
                y *= w;
                z *= w;
            }
            out[i][0] = x;
            out[i][1] = y;
            out[i][2] = z;
        }
        benchmark::DoNotOptimize(out);
        n = (n + 1) % kCount;
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

}  // namespace

// The kernel run and its floor share the first name, which is what ties them together as a pair.
VLMZT_PAIRED("Matrix3dProduct", "kernel", Matrix3dProduct);
VLMZT_PAIRED("Matrix3dProduct", vlmztbench::kFloor, BaselineProduct);
VLMZT_PAIRED("Matrix3dInverseAffine", "kernel", Matrix3dInverseAffine);
VLMZT_PAIRED("Matrix3dInverseAffine", vlmztbench::kFloor, BaselineInverseAffine);
VLMZT_PAIRED("Matrix3dInverseGeneral", "kernel", Matrix3dInverseGeneral);
VLMZT_PAIRED("Matrix3dInverseGeneral", vlmztbench::kFloor, BaselineInverseGeneral);
VLMZT_PAIRED("TransformPoints", "kernel", Matrix3dTransformPoints);
VLMZT_PAIRED("TransformPoints", vlmztbench::kFloor, BaselineTransformPoints);
