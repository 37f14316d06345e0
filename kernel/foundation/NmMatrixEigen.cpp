// Symmetric eigenproblem: Householder tridiagonalisation and implicit-shift QL.
#include <cmath>

#include "kernel/foundation/NmFunc.h"
#include "kernel/foundation/NmMatrix.h"

namespace {

// A row whose leading part sums to less than this needs no reflection.
constexpr double kNegligibleRow = 1e-12;

}  // namespace

// The order is fixed: the reduction leaves the diagonal, the off-diagonal and its transformation,
// which the QL step turns into eigenvalues and eigenvectors. Empty eigenvalues after a false
// return for a non-empty square matrix mean that working storage failed, not convergence.
bool NmMatrix::symmetricEigen(NmVector& eigenvalues) noexcept {
    if (!isSquare()) return false;
    const int n = mRows;
    if (eigenvalues.size() != n) eigenvalues.setSize(n);
    NmVector e(n);
    if (eigenvalues.size() != n || e.size() != n) {
        eigenvalues.setSize(0);
        return false;
    }
    tridiagonalize(eigenvalues, e);
    return tridiagonalQL(eigenvalues, e);
}

// Works from the last row up, reading only the lower triangle; the upper one serves as scratch
// space. Afterwards e[i] couples rows i - 1 and i, and e[0] is 0.
void NmMatrix::tridiagonalize(NmVector& d, NmVector& e) noexcept {
    const int n = mRows;
    if (!isSquare() || d.size() < n || e.size() < n || n == 0) return;
    for (int i = n - 1; i > 0; --i) {
        const int l = i - 1;
        double h = 0.0;
        double scale = 0.0;
        if (l > 0)
            for (int k = 0; k <= l; ++k) scale += std::fabs(get(i, k));
        // h stays 0 here, and d[i] = 0 later tells the accumulation to skip this row.
        if (l == 0 || scale < kNegligibleRow) {
            e[i] = get(i, l);
        } else {
            for (int k = 0; k <= l; ++k) {
                // Scaling keeps the squares summed in h from overflowing or underflowing.
                at(i, k) /= scale;
                h += get(i, k) * get(i, k);
            }
            double f = get(i, l);
            // g takes the sign opposite to f so that f - g cannot cancel. For the row part (3, 4),
            // scale is 7, f = 4/7 and g = -5/7, giving e[i] = -5; h becomes 45/49, half the
            // squared length of the reflection vector.
            double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
            e[i] = scale * g;
            h -= f * g;
            at(i, l) = f - g;
            f = 0.0;
            // Builds the product of the leading block with the reflection vector, divided by h, in
            // e[0..l], whose final values are only set by later rows. Column i keeps the vector
            // over h for the accumulation.
            for (int j = 0; j <= l; ++j) {
                at(j, i) = get(i, j) / h;
                g = 0.0;
                for (int k = 0; k <= j; ++k) g += get(j, k) * get(i, k);
                for (int k = j + 1; k <= l; ++k) g += get(k, j) * get(i, k);
                e[j] = g / h;
                f += e[j] * get(i, j);
            }
            const double hh = f / (h + h);
            for (int j = 0; j <= l; ++j) {
                f = get(i, j);
                g = e[j] - hh * f;
                e[j] = g;
                for (int k = 0; k <= j; ++k) at(j, k) -= (f * e[k] + g * get(i, k));
            }
        }
        d[i] = h;
    }
    d[0] = 0.0;
    e[0] = 0.0;
    // Accumulate the reflections into the orthogonal transformation.
    for (int i = 0; i < n; ++i) {
        // d[i] still holds h from the reduction. The leading i x i block is already the
        // transformation of the earlier rows, so i must ascend.
        if (d[i] != 0.0) {
            for (int j = 0; j < i; ++j) {
                double g = 0.0;
                for (int k = 0; k < i; ++k) g += get(i, k) * get(k, j);
                for (int k = 0; k < i; ++k) at(k, j) -= g * get(k, i);
            }
        }
        // The true diagonal element must be read before row and column i are reset to the
        // identity.
        d[i] = get(i, i);
        at(i, i) = 1.0;
        for (int j = 0; j < i; ++j) at(j, i) = at(i, j) = 0.0;
    }
}

bool NmMatrix::tridiagonalQL(NmVector& d, NmVector& e) noexcept {
    const int n = mRows;
    if (!isSquare() || d.size() < n || e.size() < n) return false;
    if (n == 0) return true;
    // Moves the off-diagonal down so that e[i] couples i and i + 1.
    for (int i = 1; i < n; ++i) e[i - 1] = e[i];
    e[n - 1] = 0.0;
    for (int l = 0; l < n; ++l) {
        int iterations = 0;
        for (;;) {
            int m = l;
            for (; m < n - 1; ++m) {
                const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
                // Negligible means too small to change the sum in double arithmetic, as 1e-17 is
                // beside 1.
                if (std::fabs(e[m]) + dd == dd) break;
            }
            if (m == l) break;
            if (iterations == kNmMaxIterations) return false;
            ++iterations;
            // e[l] is nonzero here, or the search would have stopped at m == l. The shift is the
            // eigenvalue of the leading 2 x 2 block nearer d[l]: for diagonal (2, 2) and e[l] = 1
            // it is 1.
            double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
            double r = std::sqrt(g * g + 1.0);
            g = d[m] - d[l] + e[l] / (g >= 0.0 ? g + r : g - r);
            double s = 1.0;
            double c = 1.0;
            double p = 0.0;
            bool deflated = false;
            for (int i = m - 1; i >= l; --i) {
                const double f = s * e[i];
                const double b = c * e[i];
                r = std::sqrt(f * f + g * g);
                e[i + 1] = r;
                if (r == 0.0) {
                    // Underflow: the split is found, start this eigenvalue over.
                    d[i + 1] -= p;
                    e[m] = 0.0;
                    deflated = true;
                    break;
                }
                s = f / r;
                c = g / r;
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2.0 * c * b;
                p = s * r;
                d[i + 1] = g + p;
                g = c * r - b;
                // The same rotation is applied to columns i and i + 1, keeping the eigenvectors in
                // step with d.
                for (int k = 0; k < n; ++k) {
                    const double t = get(k, i + 1);
                    at(k, i + 1) = s * get(k, i) + c * t;
                    at(k, i) = c * get(k, i) - s * t;
                }
            }
            if (deflated) continue;
            d[l] -= p;
            e[l] = g;
            // The sweep's first rotation wrote e[m], so it is cleared to keep the block split
            // there.
            e[m] = 0.0;
        }
    }
    return true;
}
