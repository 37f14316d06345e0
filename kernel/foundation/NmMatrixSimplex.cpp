// Simplex pivots on a tableau: feasibility of linear equalities and
// inequalities, and the variant that maximises an objective row.
#include <cmath>
#include <utility>

#include "kernel/foundation/NmFunc.h"
#include "kernel/foundation/NmMatrix.h"

namespace {

using NmSimplexLabel::isMovable;
using NmSimplexLabel::kEquality;
using NmSimplexLabel::kRetired;

// The movable column whose entry in row i is largest in magnitude, or -1;
// that magnitude goes out (-1 for none).
int largestMovable(const NmMatrix& t, int i, const NmIntVector& colLabels, double& size) {
    int best = -1;
    size = -1.0;
    for (int j = 0; j < t.cols(); ++j) {
        if (!isMovable(colLabels[j])) continue;
        const double entry = std::fabs(t.get(i, j));
        if (entry > size) {
            size = entry;
            best = j;
        }
    }
    return best;
}

// The movable column with the lowest entry of row r below 1, or -1; that
// entry goes out (1 for none).
int steepestMovable(const NmMatrix& t, int r, const NmIntVector& colLabels, double& steepest) {
    int c = -1;
    steepest = 1.0;
    for (int j = 0; j < t.cols(); ++j) {
        if (isMovable(colLabels[j]) && t.get(r, j) < steepest) {
            steepest = t.get(r, j);
            c = j;
        }
    }
    return c;
}

// The entry with the smallest value below `lowest` among those whose label
// may move; -1, `lowest` unchanged, when there is none.
int lowestMovable(const NmVector& values, const NmIntVector& labels, int count,
                  double& lowest) noexcept {
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (isMovable(labels[i]) && values[i] < lowest) {
            lowest = values[i];
            index = i;
        }
    }
    return index;
}

}  // namespace

bool NmMatrix::tableauMatches(const NmVector& rhs, const NmIntVector& rowLabels,
                              const NmIntVector& colLabels) const noexcept {
    return rhs.size() == mRows && rowLabels.size() == mRows && colLabels.size() == mCols;
}

void NmMatrix::pivot(NmVector& rhs, NmIntVector& rowLabels, NmIntVector& colLabels, int r,
                     int c) noexcept {
    if (!tableauMatches(rhs, rowLabels, colLabels) || r < 0 || r >= mRows || c < 0 || c >= mCols)
        return;
    const double a = get(r, c);
    if (a == 0.0) return;  // no exchange through a zero
    std::swap(rowLabels[r], colLabels[c]);
    at(r, c) = 1.0 / a;
    for (int i = 0; i < mRows; ++i) {
        if (i == r) continue;
        for (int j = 0; j < mCols; ++j)
            if (j != c) at(i, j) -= get(i, c) * get(r, j) / a;
    }
    for (int i = 0; i < mRows; ++i) {
        if (i == r) continue;
        const double t = get(i, c);
        at(i, c) = -t / a;
        rhs[i] -= t * rhs[r] / a;
    }
    rhs[r] /= a;
    for (int j = 0; j < mCols; ++j)
        if (j != c) at(r, j) /= a;
}

NmSimplexResult NmMatrix::simplexEqualities(NmVector& rhs, NmIntVector& rowLabels,
                                            NmIntVector& colLabels, double tol) noexcept {
    if (!tableauMatches(rhs, rowLabels, colLabels)) return NmSimplexResult::kGaveUp;
    for (int i = 0; i < mRows; ++i) {
        if (rowLabels[i] != kEquality) continue;
        double bestSize = 0.0;
        const int best = largestMovable(*this, i, colLabels, bestSize);
        if (best >= 0 && bestSize >= tol && bestSize > 0.0) {
            pivot(rhs, rowLabels, colLabels, i, best);
        } else if (std::fabs(rhs[i]) < tol) {
            rowLabels[i] = kRetired;
        } else {
            // sum_j T(i, j) x_j = rhs_i with x >= 0 is impossible only when no
            // entry has the sign of rhs_i; a tiny entry of that sign might still
            // reach it with a huge x.
            bool proof = rhs[i] > 0.0 || rhs[i] < 0.0;
            for (int j = 0; j < mCols; ++j)
                if (isMovable(colLabels[j]) &&
                    !(rhs[i] > 0.0 ? get(i, j) <= 0.0 : get(i, j) >= 0.0))
                    proof = false;
            return proof ? NmSimplexResult::kInfeasible : NmSimplexResult::kGaveUp;
        }
    }
    return NmSimplexResult::kFeasible;
}

NmSimplexResult NmMatrix::simplex(NmVector& rhs, NmIntVector& rowLabels, NmIntVector& colLabels,
                                  double tol) noexcept {
    const NmSimplexResult equalities = simplexEqualities(rhs, rowLabels, colLabels, tol);
    if (equalities != NmSimplexResult::kFeasible) return equalities;
    // The state after the last pivot the budget allows is judged too.
    const long budget = 2L * mRows * mCols;
    for (long step = 0;; ++step) {
        // The most negative basic variable that must be non-negative.
        double lowest = 1.0;
        const int r = lowestMovable(rhs, rowLabels, mRows, lowest);
        if (r < 0 || lowest > -tol || lowest >= 0.0) return NmSimplexResult::kFeasible;
        // The column that raises it fastest; no ratio test.
        double steepest = 0.0;
        const int c = steepestMovable(*this, r, colLabels, steepest);
        if (c < 0 || !(steepest <= -tol) || !(steepest < 0.0)) {
            // y_r = rhs_r - sum_j T(r, j) x_j < 0 for every x >= 0 when no entry is
            // negative; an entry just short of -tol leaves the question open.
            bool proof = true;
            for (int j = 0; j < mCols; ++j)
                if (isMovable(colLabels[j]) && !(get(r, j) >= 0.0)) proof = false;
            return proof ? NmSimplexResult::kInfeasible : NmSimplexResult::kGaveUp;
        }
        if (step == budget) return NmSimplexResult::kGaveUp;
        pivot(rhs, rowLabels, colLabels, r, c);
    }
}

void NmMatrix::pivotWithObjective(NmVector& rhs, NmIntVector& rowLabels, NmIntVector& rowIds,
                                  NmVector& objective, NmIntVector& colLabels, NmIntVector& colIds,
                                  double& value, int r, int c) noexcept {
    if (!tableauMatches(rhs, rowLabels, colLabels) || rowIds.size() != mRows ||
        colIds.size() != mCols || objective.size() != mCols || r < 0 || r >= mRows || c < 0 ||
        c >= mCols)
        return;
    const double a = get(r, c);
    if (a == 0.0) return;
    std::swap(rowIds[r], colIds[c]);
    pivot(rhs, rowLabels, colLabels, r, c);
    const double oc = objective[c];
    for (int j = 0; j < mCols; ++j)
        if (j != c) objective[j] -= oc * get(r, j);
    value -= oc * rhs[r];
    objective[c] = -oc / a;
}

bool NmMatrix::simplexEqualitiesWithObjective(NmVector& rhs, NmIntVector& rowLabels,
                                              NmIntVector& rowIds, NmVector& objective,
                                              NmIntVector& colLabels, NmIntVector& colIds,
                                              double& value, double tol) noexcept {
    if (!tableauMatches(rhs, rowLabels, colLabels)) return false;
    for (int i = 0; i < mRows; ++i) {
        if (rowLabels[i] != kEquality) continue;
        double bestSize = 0.0;
        const int best = largestMovable(*this, i, colLabels, bestSize);
        if (best >= 0 && bestSize >= tol && bestSize > 0.0)
            pivotWithObjective(rhs, rowLabels, rowIds, objective, colLabels, colIds, value, i, best);
        else if (rhs[i] < tol)
            rowLabels[i] = kRetired;
        else
            return false;
    }
    return true;
}

bool NmMatrix::simplexFeasibleWithObjective(NmVector& rhs, NmIntVector& rowLabels,
                                            NmIntVector& rowIds, NmVector& objective,
                                            NmIntVector& colLabels, NmIntVector& colIds,
                                            double& value, double tol) noexcept {
    if (!tableauMatches(rhs, rowLabels, colLabels)) return false;
    for (int step = 0; step < kNmMaxIterations; ++step) {
        int r = -1;
        double lowest = 0.0;
        for (int i = 0; i < mRows; ++i) {
            if (rhs[i] < lowest) {
                lowest = rhs[i];
                r = i;
            }
        }
        if (r < 0 || !(lowest <= -tol)) return true;
        double steepest = 0.0;
        const int c = steepestMovable(*this, r, colLabels, steepest);
        if (c < 0 || !(steepest <= -tol) || !(steepest < 0.0)) return false;
        pivotWithObjective(rhs, rowLabels, rowIds, objective, colLabels, colIds, value, r, c);
    }
    return false;
}

bool NmMatrix::simplexOptimize(NmVector& rhs, NmIntVector& rowLabels, NmIntVector& rowIds,
                               NmVector& objective, NmIntVector& colLabels, NmIntVector& colIds,
                               double& value, double tol) noexcept {
    if (!tableauMatches(rhs, rowLabels, colLabels) || objective.size() != mCols) return false;
    for (int step = 0; step < kNmMaxIterations; ++step) {
        if (!simplexFeasibleWithObjective(rhs, rowLabels, rowIds, objective, colLabels, colIds,
                                          value, tol))
            return false;
        double mostNegative = 0.0;
        const int c = lowestMovable(objective, colLabels, mCols, mostNegative);
        if (c < 0 || !(mostNegative <= -tol)) return true;  // no improving column: optimal
        int r = -1;
        double largest = 0.0;
        for (int i = 0; i < mRows; ++i) {
            if (get(i, c) > largest) {
                largest = get(i, c);
                r = i;
            }
        }
        if (r < 0 || largest < tol) return false;  // unbounded
        pivotWithObjective(rhs, rowLabels, rowIds, objective, colLabels, colIds, value, r, c);
    }
    return false;
}
