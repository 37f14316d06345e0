#pragma once

// The labels of a simplex tableau's rows and columns, each the kind of the
// variable it stands for, and the outcome of a feasibility search. A pivot
// swaps the labels of its row and column. Write them qualified:
// NmSimplexLabel::kEquality.
namespace NmSimplexLabel {

// kEquality must be zero: an equality row, or an equality variable that has
// left the basis and never enters again. kSlack and kNonNegative are free to
// enter and leave the basis, and the search treats the two alike; callers give
// their own variables kNonNegative, so that they can find them after the
// pivots, and the slacks of inequality rows kSlack. kRetired marks an equality
// row found to read 0 = 0.
enum : int { kEquality = 0, kSlack = 1, kRetired = 2, kNonNegative = 3 };

constexpr bool isMovable(int label) noexcept { return label == kSlack || label == kNonNegative; }

}  // namespace NmSimplexLabel

// Outcome of a simplex feasibility search. Only kInfeasible is a proof that no
// point exists; kGaveUp means the search ended undecided (pivot budget spent,
// or the only moves left were on entries too small to trust), so a caller that
// prunes on infeasibility must keep the candidate.
enum class NmSimplexResult { kFeasible, kInfeasible, kGaveUp };
