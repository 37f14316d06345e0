#pragma once

#include "kernel/foundation/NmIntVector.h"
#include "kernel/foundation/NmMatrix.h"
#include "kernel/foundation/NmSimplexLabels.h"
#include "kernel/foundation/NmVector.h"

// A feasibility problem T x = rhs, x >= 0, for the simplex search: the first
// rows are equalities, then one "x_j <= 1" row for each of the first
// `bounded` columns. The caller fills the equality rows.
class NmSimplexTableau {
public:
    NmSimplexTableau(int equalities, int bounded, int cols) noexcept
        : mT(equalities + bounded, cols), mRhs(equalities + bounded),
          mRowLabels(equalities + bounded), mColLabels(cols, NmSimplexLabel::kNonNegative) {
        const int rows = equalities + bounded;
        mUsable = mT.rows() == rows && mT.cols() == cols && mRhs.size() == rows &&
                  mRowLabels.size() == rows && mColLabels.size() == cols;
        if (!mUsable) return;
        for (int i = 0; i < rows; ++i)
            mRowLabels[i] = i < equalities ? NmSimplexLabel::kEquality : NmSimplexLabel::kSlack;
        for (int j = 0; j < bounded; ++j) {
            mT.at(equalities + j, j) = 1.0;
            mRhs[equalities + j] = 1.0;
        }
    }
    bool usable() const noexcept { return mUsable; }
    double& at(int i, int j) noexcept { return mT.at(i, j); }
    double& rhs(int i) noexcept { return mRhs[i]; }
    // Storage that could not be had leaves the question undecided.
    NmSimplexResult solve(double tol) noexcept {
        if (!mUsable) return NmSimplexResult::kGaveUp;
        return mT.simplex(mRhs, mRowLabels, mColLabels, tol);
    }

private:
    NmMatrix mT;
    NmVector mRhs;
    NmIntVector mRowLabels;
    NmIntVector mColLabels;
    bool mUsable = false;
};
