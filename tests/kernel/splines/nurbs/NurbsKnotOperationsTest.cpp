/*
 * Applies knot insertion and reduction, degree raising, splitting, joining and trimming to a table
 * of curves and checks that the shape and its parameters stay as they were. The measure is gap,
 * which compares two curves at equal parameters, so the same shape run at another speed counts as
 * changed. Tests that go through the table edit copies, which leaves the reference curve
 * untouched. The last test compares derivative curves with direct evaluation and rebuilds curves
 * from their exported definition.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "tests/kernel/splines/NurbsTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"

using namespace kvtest;

namespace {

// Open and periodic, polynomial and rational, with a repeated interior knot.
std::vector<NamedNurbs> curves() {
    // The derivative test picks the quintic by its index 4, so a row added before it, here or in
    // the basic table, would make that test read another curve.
    std::vector<NamedNurbs> table = basicNurbsTable();
    auto circle = makeRationalCircleNurbs(1.0);
    circle->convertToPeriodic();
    table.push_back({"periodic rational circle", std::move(circle)});
    // Nine control points of degree 5 need 9 + 5 + 1 = 15 knots. The double knot at 2 leaves 5 - 2
    // = 3 continuous derivatives there, so the orders 1 to 3 tested below have a single value at
    // each parameter.
    table.push_back(
        {"quintic, double knot", std::make_unique<KvGeImpNurbCurve3d>(
                                     5, knotsOf({0, 0, 0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3, 3, 3}),
                                     pointsOf({{0, 0, 0},
                                               {1, 3, 0},
                                               {2, -1, 1},
                                               {3, 2, 2},
                                               {4, 0, 0},
                                               {5, 1, -1},
                                               {6, 3, 0},
                                               {7, 0, 1},
                                               {8, 1, 0}}),
                                     false)});
    return table;
}

// Largest distance between the curves at dense parameters of [a, b].
double gap(const KvGeImpNurbCurve3d& x, const KvGeImpNurbCurve3d& y, double a, double b) {
    double worst = 0.0;
    // Both ends are sampled. The result is a lower bound on the true gap, as the largest distance
    // may fall between two samples.
    for (int i = 0; i <= 500; ++i) {
        const double t = a + (b - a) * i / 500.0;
        worst = std::max(worst, x.evalPoint(t).distanceTo(y.evalPoint(t)));
    }
    return worst;
}

double gap(const KvGeImpNurbCurve3d& x, const KvGeImpNurbCurve3d& y) {
    // The range is that of x, so the order of the arguments counts: a piece goes first and the
    // whole curve second.
    return gap(x, y, x.startParam(), x.endParam());
}

}  // namespace

TEST(NurbsKnotOperations, ShapeKeepingOperationsLeaveEveryPointInPlace) {
    using Edit = std::function<void(KvGeImpNurbCurve3d&)>;
    // The parameters are fractions of the end parameter, which puts them inside a range that
    // starts at 0. For the quintic on [0, 3], 0.37 * 3 = 1.11 falls within a span, 0.5 * 3 = 1.5
    // is inserted order() = 6 times, and knotAt(5 + 1) = 1 is the first interior knot.
    const std::vector<std::pair<std::string, Edit>> edits = {
        {"insert a simple knot",
         [](KvGeImpNurbCurve3d& c) { c.insertKnot(0.37 * c.endParam(), 1); }},
        {"insert a knot twice",
         [](KvGeImpNurbCurve3d& c) { c.insertKnot(0.61 * c.endParam(), 2); }},
        {"insert a knot to full multiplicity",
         [](KvGeImpNurbCurve3d& c) { c.insertKnot(0.5 * c.endParam(), c.order()); }},
        {"insert an existing knot",
         [](KvGeImpNurbCurve3d& c) { c.insertKnot(c.knotAt(c.degree() + 1), 1); }},
        {"insert at the periodic seam",
         [](KvGeImpNurbCurve3d& c) { c.insertKnot(c.startParam(), 1); }},
        {"ensure a knot", [](KvGeImpNurbCurve3d& c) { c.ensureKnot(0.2 * c.endParam(), 2); }},
        {"raise the degree by 1", [](KvGeImpNurbCurve3d& c) { c.raiseDegree(1); }},
        {"raise the degree by 3", [](KvGeImpNurbCurve3d& c) { c.raiseDegree(3); }},
        {"insert then reduce",
         [](KvGeImpNurbCurve3d& c) {
             // Held in a variable so that reduceKnot is given the very value that was inserted.
             const double t = 0.43 * c.endParam();
             c.insertKnot(t, 1);
             c.reduceKnot(t, kvGeGlobalTol);
         }},
    };
    for (NamedNurbs& named : curves()) {
        for (const auto& [what, edit] : edits) {
            SCOPED_TRACE(named.name + ": " + what);
            // A fresh copy for each edit; otherwise knots and rounding errors would pile up from
            // one edit to the next and the reference would change along with them.
            KvGeImpNurbCurve3d edited(*named.curve);
            edit(edited);
            EXPECT_LE(gap(*named.curve, edited), 1e-11);
            // An edit that turned a periodic curve into an open one could leave each point in
            // place, so gap alone would not show it.
            EXPECT_EQ(edited.isPeriodicForm(), named.curve->isPeriodicForm());
        }
    }
    // Numbers: a full-multiplicity insertion adds `order` knots once, then none.
    auto cubic = makeCubicNurbs();
    // The cubic has order 4, so four copies at 3.3 are full multiplicity and the second call finds
    // nothing to add. Control points number the knots less the order, hence (knots + 4) - 4 =
    // knots.
    const int knots = cubic->numKnots();
    cubic->insertKnot(3.3, 4);
    EXPECT_EQ(cubic->numKnots(), knots + 4);
    cubic->insertKnot(3.3, 4);
    EXPECT_EQ(cubic->numKnots(), knots + 4);
    EXPECT_EQ(cubic->numControlPoints(), knots);
    // ... and a knot inserted then reduced again is gone again.
    cubic->reduceKnot(3.3, kvGeGlobalTol);
    // One call takes out a single copy: the four knots at 3.3 become three.
    EXPECT_EQ(cubic->numKnots(), knots + 3);
    // A degree-1 segment raised once runs through the same points.
    KvGeImpNurbCurve3d segment;
    // The default curve is a segment of degree 1 along x at unit speed, which is why the point at
    // 0.3 is (0.3, 0, 0) after raising too.
    segment.raiseDegree(1);
    EXPECT_EQ(segment.degree(), 2);
    EXPECT_TRUE(near(segment.evalPoint(0.3), KvGePoint3d(0.3, 0, 0), 1e-15));
    // A NaN parameter inserts nothing: the segment, now of degree 2, still has its 2 * (2 + 1) = 6
    // knots.
    EXPECT_FALSE(segment.insertKnot(std::nan(""), 1).numKnots() != 6);
}

TEST(NurbsKnotOperations, SplitPiecesCoverTheCurveAndRejoinIntoIt) {
    for (NamedNurbs& named : curves()) {
        SCOPED_TRACE(named.name);
        const KvGeImpNurbCurve3d& curve = *named.curve;
        const double lo = curve.startParam();
        const double hi = curve.endParam();
        for (double f : {0.13, 0.5, 0.72}) {
            // For the quintic on [0, 3] the three parameters are 0.39, 1.5 and 2.16, one in each
            // span.
            const double t = lo + f * (hi - lo);
            KvGeImpCurve3d* a = nullptr;
            KvGeImpCurve3d* b = nullptr;
            curve.split(t, a, b);
            // The pieces come back through raw pointers and belong to the caller. They go into
            // unique_ptr before the assertion, so a failure there does not leak one of them.
            std::unique_ptr<KvGeImpCurve3d> first(a), second(b);
            ASSERT_TRUE(first && second);
            // These casts are not checked at run time; they rely on split returning pieces of the
            // curve's own class.
            auto& left = static_cast<KvGeImpNurbCurve3d&>(*first);
            auto& right = static_cast<KvGeImpNurbCurve3d&>(*second);
            EXPECT_EQ(left.type(false), 42);
            // The pieces keep the parameters of the whole, [lo, t] and [t, hi], instead of
            // starting again at 0. This is what lets gap compare them with the curve directly.
            EXPECT_DOUBLE_EQ(left.startParam(), lo);
            EXPECT_DOUBLE_EQ(left.endParam(), t);
            EXPECT_DOUBLE_EQ(right.startParam(), t);
            EXPECT_DOUBLE_EQ(right.endParam(), hi);
            EXPECT_LE(gap(left, curve), 1e-11);
            EXPECT_LE(gap(right, curve), 1e-11);
            // Joined again: the original curve, over its whole interval.
            KvGeImpNurbCurve3d joined(left);
            joined.appendCurve(right);
            EXPECT_DOUBLE_EQ(joined.startParam(), lo);
            EXPECT_NEAR(joined.endParam(), hi, 1e-12);
            // The range is given outright because the end of the joined curve may differ from hi
            // by rounding.
            EXPECT_LE(gap(joined, curve, lo, hi), 1e-11);
        }
        // No piece at or beyond the ends.
        KvGeImpCurve3d* a = nullptr;
        // Both pointers start null and have to stay null, since a refused split makes no piece.
        KvGeImpCurve3d* b = nullptr;
        curve.split(lo, a, b);
        EXPECT_TRUE(a == nullptr && b == nullptr);
        curve.split(std::nan(""), a, b);
        EXPECT_TRUE(a == nullptr && b == nullptr);
    }
}

TEST(NurbsKnotOperations, TrimKeepsThePartBetweenTheParameters) {
    for (NamedNurbs& named : curves()) {
        SCOPED_TRACE(named.name);
        const KvGeImpNurbCurve3d& curve = *named.curve;
        const double lo = curve.startParam();
        const double hi = curve.endParam();
        const double a = lo + 0.21 * (hi - lo);
        const double b = lo + 0.83 * (hi - lo);
        KvGeImpNurbCurve3d trimmed(curve);
        trimmed.trimToParams(a, b);
        // A part cut out of a periodic curve is an open curve.
        EXPECT_FALSE(trimmed.isPeriodicForm());
        EXPECT_NEAR(trimmed.startParam(), a, 1e-12);
        EXPECT_NEAR(trimmed.endParam(), b, 1e-12);
        // The knots themselves are cut back to a; it is not only the interval over them that
        // narrows.
        EXPECT_NEAR(trimmed.knotRangeStart(), a, 1e-12);
        EXPECT_LE(gap(trimmed, curve), 1e-11);
        // Beyond the range of an open curve nothing is cut: only the interval
        // is set (a periodic one wraps them into its period).
        if (!curve.isPeriodicForm()) {
            KvGeImpNurbCurve3d whole(curve);
            whole.trimToParams(lo - 5.0, hi + 5.0);
            EXPECT_EQ(whole.numKnots(), curve.numKnots());
            // Asked to start at lo - 5, the curve still starts at lo.
            EXPECT_DOUBLE_EQ(whole.startParam(), lo);
        }
        // Only the start: the end stays.
        KvGeImpNurbCurve3d tail(curve);
        // On a periodic curve hi is the same place as the start, so this also checks that it is
        // taken as the end and not wrapped back to lo.
        tail.trimToParams(a, hi);
        EXPECT_NEAR(tail.endParam(), hi, 1e-12);
        EXPECT_LE(gap(tail, curve), 1e-11);
    }
}

TEST(NurbsKnotOperations, DerivativeCurvesAndDefinitionExport) {
    // The table is a temporary. Moving the pointer out of row 4 keeps the curve alive after the
    // table is gone.
    const auto quintic = std::move(curves()[4].curve);
    for (int order = 1; order <= 3; ++order) {
        KvGeImpNurbCurve3d derived;
        ASSERT_TRUE(quintic->derivativeCurve(order, derived));
        EXPECT_EQ(derived.degree(), 5 - order);
        for (int i = 0; i <= 50; ++i) {
            const double t = 3.0 * i / 50.0;
            KvGeVector3dArray d;
            quintic->evaluate(t, order, d);
            // The derivative curve gives a point where evaluate gives a vector, so the vector is
            // added to the origin first. The tolerance grows with the length of the derivative,
            // because rounding does too.
            EXPECT_TRUE(near(derived.evalPoint(t), KvGePoint3d() + d[order - 1],
                             1e-9 * (1 + d[order - 1].length())))
                << order << " " << t;
        }
    }
    // Beyond the degree the derivative is the zero curve.
    KvGeImpNurbCurve3d zero;
    // Four derivatives of a cubic are one more than its degree; this succeeds with a curve that is
    // exactly zero and is not refused.
    ASSERT_TRUE(makeCubicNurbs()->derivativeCurve(4, zero));
    EXPECT_TRUE(near(zero.evalPoint(2.0), KvGePoint3d(), 0.0));
    // A rational curve's derivative is no NURBS of lower degree.
    KvGeImpNurbCurve3d untouched;
    // A refusal leaves the output alone: it still has the degree 1 of a default curve.
    EXPECT_FALSE(makeRationalCircleNurbs()->derivativeCurve(1, untouched));
    EXPECT_EQ(untouched.degree(), 1);

    // The export of every curve, fed back with its periodic flag, gives it back.
    for (NamedNurbs& named : curves()) {
        SCOPED_TRACE(named.name);
        int degree = 0;
        bool rational = false;
        bool periodic = false;
        KvGeKnotVector knots(kvGeKnotTolerance);
        KvGePoint3dArray points;
        KvGeDoubleArray weights;
        named.curve->getDefinitionData(degree, rational, periodic, knots, points, weights);
        EXPECT_EQ(periodic, named.curve->isPeriodicForm());
        EXPECT_EQ(rational, named.curve->isRational());
        // The weights go only to the rational constructor; for a polynomial curve they are left
        // aside.
        const KvGeImpNurbCurve3d back =
            rational ? KvGeImpNurbCurve3d(degree, knots, points, weights, periodic)
                     : KvGeImpNurbCurve3d(degree, knots, points, periodic);
        EXPECT_EQ(back.isPeriodicForm(), periodic);
        EXPECT_LE(gap(back, *named.curve), 1e-11);
    }
}
