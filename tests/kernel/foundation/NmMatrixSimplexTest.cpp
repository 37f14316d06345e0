#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <vector>

#include "kernel/foundation/NmMatrix.h"
#include "tests/support/KvGeTestHooks.h"

void PrintTo(NmSimplexResult r, std::ostream* os) {
    *os << (r == NmSimplexResult::kFeasible     ? "feasible"
            : r == NmSimplexResult::kInfeasible ? "infeasible"
                                                : "gave up");
}

namespace {

// Rows sum_j a_j x_j <= b (or == b when equality), over x >= 0.
struct Constraint {
    std::vector<double> a;
    double b;
    bool equality = false;
};

struct Outcome {
    NmSimplexResult result;
    std::vector<double> point;  // the simplex's point when feasible
};

constexpr double kTol = 1e-10;

// Runs the search once per variable with only that variable's column labelled
// kNonNegative (the others kSlack, which the search treats alike), so that the
// label shows where the variable ended up: in a column it is 0, in a row it
// reads that row's rhs.
Outcome run(const std::vector<Constraint>& system) {
    const int m = static_cast<int>(system.size());
    const int n = static_cast<int>(system.front().a.size());
    Outcome outcome{NmSimplexResult::kGaveUp, std::vector<double>(n, 0.0)};
    for (int tracked = 0; tracked < n; ++tracked) {
        NmMatrix t(m, n);
        NmVector rhs(m);
        NmIntVector rowLabels(m);
        NmIntVector colLabels(n, NmSimplexLabel::kSlack);
        colLabels[tracked] = NmSimplexLabel::kNonNegative;
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < n; ++j) t.at(i, j) = system[i].a[j];
            rhs[i] = system[i].b;
            rowLabels[i] =
                system[i].equality ? NmSimplexLabel::kEquality : NmSimplexLabel::kSlack;
        }
        const NmSimplexResult result = t.simplex(rhs, rowLabels, colLabels, kTol);
        if (tracked > 0) {
            EXPECT_EQ(result, outcome.result) << "the two non-negative labels behave alike";
        }
        outcome.result = result;
        for (int i = 0; i < m; ++i)
            if (rowLabels[i] == NmSimplexLabel::kNonNegative) outcome.point[tracked] = rhs[i];
    }
    return outcome;
}

double worstViolation(const std::vector<Constraint>& system, const std::vector<double>& x) {
    double worst = 0.0;
    for (double xi : x) worst = std::max(worst, -xi);
    for (const auto& c : system) {
        double lhs = 0.0;
        for (size_t j = 0; j < x.size(); ++j) lhs += c.a[j] * x[j];
        worst = std::max(worst, c.equality ? std::fabs(lhs - c.b) : lhs - c.b);
    }
    return worst;
}

// Ground truth for two variables: a non-empty region within x >= 0 has a
// vertex, so try every crossing of two boundary lines (the axes included).
double bestVertexViolation(const std::vector<Constraint>& system) {
    std::vector<Constraint> lines = system;
    lines.push_back({{1, 0}, 0});
    lines.push_back({{0, 1}, 0});
    double best = INFINITY;
    for (size_t p = 0; p < lines.size(); ++p)
        for (size_t q = p + 1; q < lines.size(); ++q) {
            const auto& u = lines[p];
            const auto& v = lines[q];
            const double det = u.a[0] * v.a[1] - u.a[1] * v.a[0];
            if (det == 0.0) continue;
            const std::vector<double> x = {(u.b * v.a[1] - u.a[1] * v.b) / det,
                                           (u.a[0] * v.b - u.b * v.a[0]) / det};
            best = std::min(best, worstViolation(system, x));
        }
    return best;
}

void expectFeasibleAt(const std::vector<Constraint>& system, const Outcome& o) {
    ASSERT_EQ(o.result, NmSimplexResult::kFeasible);
    EXPECT_LE(worstViolation(system, o.point), 1e-9);
}

TEST(NmMatrixSimplex, HandMadeSystems) {
    // x + y <= 1: feasible without a pivot.
    expectFeasibleAt({{{1, 1}, 1}}, run({{{1, 1}, 1}}));
    // x >= 0.25 and y >= 0.5 as -x <= -0.25, -y <= -0.5, within x + y <= 1.
    const std::vector<Constraint> corner = {{{-1, 0}, -0.25}, {{0, -1}, -0.5}, {{1, 1}, 1}};
    expectFeasibleAt(corner, run(corner));
    // x + y == 2 with x <= 1.5 and y <= 1.5.
    const std::vector<Constraint> band = {{{1, 1}, 2, true}, {{1, 0}, 1.5}, {{0, 1}, 1.5}};
    expectFeasibleAt(band, run(band));

    // x + y <= -1 cannot hold for x, y >= 0.
    EXPECT_EQ(run({{{1, 1}, -1}}).result, NmSimplexResult::kInfeasible);
    // x - y <= -1 and y - x <= -1 add up to 0 <= -2.
    EXPECT_EQ(run({{{1, -1}, -1}, {{-1, 1}, -1}}).result, NmSimplexResult::kInfeasible);
    // x + y == 2 with x <= 1 and y <= 0.5.
    EXPECT_EQ(run({{{1, 1}, 2, true}, {{1, 0}, 1}, {{0, 1}, 0.5}}).result,
              NmSimplexResult::kInfeasible);
    // -x - y == 1: no non-negative point reaches it.
    EXPECT_EQ(run({{{-1, -1}, 1, true}}).result, NmSimplexResult::kInfeasible);
    // 0 x == 0 is retired, 0 x == 1 cannot hold.
    EXPECT_EQ(run({{{0, 0}, 0, true}, {{1, 1}, 1}}).result, NmSimplexResult::kFeasible);
    EXPECT_EQ(run({{{0, 0}, 1, true}}).result, NmSimplexResult::kInfeasible);
}

TEST(NmMatrixSimplex, UndecidedIsNotInfeasible) {
    // -1e-13 x <= -1 holds for x >= 1e13: the entry is below the tolerance,
    // so the search cannot move, but it must not claim there is no point.
    EXPECT_EQ(run({{{-1e-13}, -1}}).result, NmSimplexResult::kGaveUp);
    // The same for an equality that a tiny coefficient could still reach.
    EXPECT_EQ(run({{{1e-13, 0}, 1, true}}).result, NmSimplexResult::kGaveUp);
    // A wrongly shaped tableau is undecided, never infeasible.
    NmMatrix t(2, 2);
    NmVector rhs(1, -1.0);
    NmIntVector rows(2, NmSimplexLabel::kSlack);
    NmIntVector cols(2, NmSimplexLabel::kNonNegative);
    EXPECT_EQ(t.simplex(rhs, rows, cols, kTol), NmSimplexResult::kGaveUp);
    // No columns at all: decided without a single pivot.
    NmMatrix none(2, 0);
    NmVector positive(2, 1.0);
    NmIntVector noColumns;
    EXPECT_EQ(none.simplex(positive, rows, noColumns, kTol), NmSimplexResult::kFeasible);
    NmVector negative(2, -1.0);
    EXPECT_EQ(none.simplex(negative, rows, noColumns, kTol), NmSimplexResult::kInfeasible);
}

TEST(NmMatrixSimplex, RandomSystemsAgreeWithVertexEnumeration) {
    std::mt19937_64 rng(2718);
    std::uniform_int_distribution<int> coefficient(-4, 4);
    int decided = 0;
    int infeasible = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const int m = 1 + trial % 6;
        std::vector<Constraint> system;
        for (int i = 0; i < m; ++i)
            system.push_back({{double(coefficient(rng)), double(coefficient(rng))},
                              double(coefficient(rng)), i == 0 && trial % 4 == 0});
        const double truth = bestVertexViolation(system);
        const Outcome o = run(system);
        SCOPED_TRACE(trial);
        if (o.result == NmSimplexResult::kFeasible) {
            EXPECT_LE(truth, 1e-9);
            EXPECT_LE(worstViolation(system, o.point), 1e-9);
        } else if (o.result == NmSimplexResult::kInfeasible) {
            EXPECT_GT(truth, 1e-9);
            ++infeasible;
        }
        decided += o.result != NmSimplexResult::kGaveUp;
    }
    EXPECT_GT(decided, 2950);
    EXPECT_GT(infeasible, 1000);
}

TEST(NmMatrixSimplex, PivotExchangesOneVariable) {
    // y = 3 - 2 x0 - x1; exchanging y and x0 gives x0 = 1.5 - 0.5 y - 0.5 x1.
    NmMatrix t(1, 2);
    t.at(0, 0) = 2;
    t.at(0, 1) = 1;
    NmVector rhs(1, 3.0);
    NmIntVector rows(1, NmSimplexLabel::kSlack);
    NmIntVector cols(2, NmSimplexLabel::kNonNegative);
    cols[1] = NmSimplexLabel::kEquality;
    t.pivot(rhs, rows, cols, 0, 0);
    EXPECT_EQ(rhs[0], 1.5);
    EXPECT_EQ(t.get(0, 0), 0.5);
    EXPECT_EQ(t.get(0, 1), 0.5);
    EXPECT_EQ(rows[0], NmSimplexLabel::kNonNegative);
    EXPECT_EQ(cols[0], NmSimplexLabel::kSlack);
    EXPECT_EQ(cols[1], NmSimplexLabel::kEquality);
}

TEST(NmMatrixSimplex, ObjectiveVariantFindsTheOptimum) {
    // Maximise x + y subject to x + 2y <= 4, 3x + y <= 6: optimum 2.8 at (1.6, 1.2).
    NmMatrix t(2, 2);
    t.at(0, 0) = 1;
    t.at(0, 1) = 2;
    t.at(1, 0) = 3;
    t.at(1, 1) = 1;
    NmVector rhs(2);
    rhs[0] = 4;
    rhs[1] = 6;
    NmIntVector rowLabels(2, NmSimplexLabel::kSlack), rowIds(2);
    NmIntVector colLabels(2, NmSimplexLabel::kNonNegative), colIds(2);
    rowIds[0] = 10;
    rowIds[1] = 11;
    colIds[0] = 0;
    colIds[1] = 1;
    NmVector objective(2, -1.0);  // z = 0 - (-x - y)
    double value = 0.0;
    ASSERT_TRUE(t.simplexOptimize(rhs, rowLabels, rowIds, objective, colLabels, colIds, value,
                                  kTol));
    EXPECT_NEAR(value, 2.8, 1e-12);
    double x[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        if (rowIds[i] < 2) x[rowIds[i]] = rhs[i];
    EXPECT_NEAR(x[0], 1.6, 1e-12);
    EXPECT_NEAR(x[1], 1.2, 1e-12);
}

}  // namespace
