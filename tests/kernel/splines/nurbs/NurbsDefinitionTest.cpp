/*
 * Checks how KvGeImpNurbCurve3d takes in, stores and hands back its definition. Bad definitions
 * must be refused both at construction and on an edit, good ones must read back through the
 * accessors, and curves built from segments, arcs, polylines, samples or end tangents must keep
 * the shape they came from. Later tests check that transforms commute with evaluation and that a
 * long run of operations survives failing allocations. No state passes from one test to the next,
 * and deviation() compares two curves at equal parameters, not merely as shapes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/splines/nurbs/KvGeEvalDataNurbCrv.h"
#include "kernel/splines/nurbs/KvGeImpDiscreteSpline3d.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "tests/kernel/splines/NurbsTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"

using namespace kvtest;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The largest distance between two curves over dense parameters of the
// first's interval, the second asked at the same parameters.
double deviation(const KvGeImpCurve3d& a, const KvGeImpCurve3d& b, int samples = 400) {
    KvGeImpInterval range(1e-12);
    a.getInterval(range);
    double worst = 0.0;
    // The count includes samples itself, so both ends of the interval are compared. Two curves of
    // one shape but with different parameters still give a large result, so a small one vouches
    // for the parametrization as well.
    for (int i = 0; i <= samples; ++i) {
        const double t =
            range.lowerBound() + (range.upperBound() - range.lowerBound()) * i / samples;
        worst = std::max(worst, a.evalPoint(t).distanceTo(b.evalPoint(t)));
    }
    return worst;
}

}  // namespace

TEST(NurbsDefinition, RefusesDefinitionsThatDoNotValidate) {
    const KvGePoint3dArray four = pointsOf({{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}});
    const KvGeKnotVector clamped = knotsOf({0, 0, 0, 0, 1, 1, 1, 1});
    // These are the same eight values as in clamped, so the tolerance of 0 is the only thing that
    // can get this vector refused.
    KvGeKnotVector noTolerance(0.0);
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) noTolerance.append(k);
    struct Bad {
        const char* name;
        int degree;
        KvGeKnotVector knots;
        KvGePoint3dArray points;
        // Empty weights select the constructor without weights below, and a null weights pointer
        // in set().
        KvGeDoubleArray weights;
        bool periodic;
    };
    // Four points of degree 3 need 4 + 3 + 1 = 8 knots, which is what clamped holds; the row with
    // too few has 7. The degree 0 row has 4 + 0 + 1 = 5 knots, so its count fits and the degree
    // alone is at fault. The last row has the 5 knots that 4 distinct periodic points need, but
    // they span 1 - 1 = 0, which leaves no period.
    const std::vector<Bad> table = {
        {"degree 0", 0, knotsOf({0, 0, 0, 1, 1}), four, {}, false},
        {"degree above the cap", kvGeNurbsMaxDegree + 1, clamped, four, {}, false},
        {"knot not a number", 3, knotsOf({0, 0, 0, 0, kNaN, 1, 1, 1}), four, {}, false},
        {"infinite knot", 3, knotsOf({0, 0, 0, 0, 1, 1, 1, INFINITY}), four, {}, false},
        {"decreasing knots", 3, knotsOf({0, 0, 0, 0, 1, 1, 0.5, 1}), four, {}, false},
        {"too few knots", 3, knotsOf({0, 0, 0, 1, 1, 1, 1}), four, {}, false},
        {"equal counts, not periodic", 3, knotsOf({0, 1, 2, 3}), four, {}, false},
        {"empty range", 3, knotsOf({0, 0, 0, 0, 0, 0, 0, 0}), four, {}, false},
        {"weights short", 3, clamped, four, doublesOf({1, 1, 1}), false},
        {"zero weight", 3, clamped, four, doublesOf({1, 0, 1, 1}), false},
        {"negative weight", 3, clamped, four, doublesOf({1, -2, 1, 1}), false},
        {"weight not a number", 3, clamped, four, doublesOf({1, kNaN, 1, 1}), false},
        {"point not a number",
         3,
         clamped,
         pointsOf({{0, 0, 0}, {kNaN, 0, 0}, {1, 0, 0}, {2, 0, 0}}),
         {},
         false},
        {"no knot tolerance", 3, noTolerance, four, {}, false},
        {"periodic without a period", 3, knotsOf({1, 1, 1, 1, 1}), four, {}, true},
    };
    const auto original = makeCubicNurbs();
    for (const Bad& bad : table) {
        SCOPED_TRACE(bad.name);
        const KvGeImpNurbCurve3d made =
            bad.weights.isEmpty()
                ? KvGeImpNurbCurve3d(bad.degree, bad.knots, bad.points, bad.periodic)
                : KvGeImpNurbCurve3d(bad.degree, bad.knots, bad.points, bad.weights, bad.periodic);
        // A constructor has no result to return, so a refusal shows as a curve without knots and
        // control points.
        EXPECT_EQ(made.numKnots(), 0);
        EXPECT_EQ(made.numControlPoints(), 0);
        // Evaluation of the empty curve is harmless.
        EXPECT_TRUE(std::isfinite(made.evalPoint(0.5).x));

        // An edit that is refused must leave the former definition whole, so set() has to validate
        // before it overwrites anything. Each row edits a fresh copy, which keeps one row from
        // hiding the damage of another.
        KvGeImpNurbCurve3d edited(*original);
        EXPECT_FALSE(edited.set(bad.degree, bad.knots, bad.points,
                                bad.weights.isEmpty() ? nullptr : &bad.weights, bad.periodic));
        EXPECT_TRUE(edited.isEqualTo(*original, kvGeGlobalTol));
    }
    // Edits of single values are refused the same way.
    KvGeImpNurbCurve3d edited(*original);
    // The control point and knot setters are called for their effect alone; the comparison at the
    // end of the test is what shows that they changed nothing.
    edited.setControlPointAt(2, KvGePoint3d(kNaN, 0, 0));
    edited.setKnotAt(4, kNaN);
    // The value is finite, so this is refused for its order: knot 4 would rise above the knots
    // that follow it.
    edited.setKnotAt(4, 7.0);
    EXPECT_FALSE(edited.setWeightAt(1, 0.0));
    EXPECT_FALSE(edited.setWeightAt(1, -1.0));
    EXPECT_TRUE(edited.isEqualTo(*original, kvGeGlobalTol));
}

TEST(NurbsDefinition, StorageFormsAndIndexMapping) {
    // The default curve: a unit segment.
    const KvGeImpNurbCurve3d unit;
    EXPECT_EQ(unit.degree(), 1);
    EXPECT_EQ(unit.type(true), 42);
    EXPECT_TRUE(near(unit.evalPoint(0.25), KvGePoint3d(0.25, 0, 0)));

    // Rational: stored homogeneous, read back Euclidean; flagged rational even
    // with weights of 1.
    const KvGePoint3dArray four = pointsOf({{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}});
    // Point 1 is (1, 1, 0) with weight 2, so it is stored as (2, 2, 0). controlPointAt() divides
    // the weight out again, while controlPoints() hands back the stored product.
    const KvGeImpNurbCurve3d weighted(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}), four,
                                      doublesOf({1, 2, 0.5, 1}), false);
    EXPECT_TRUE(weighted.isRational());
    EXPECT_TRUE(near(weighted.controlPointAt(1), four[1], 1e-15));
    EXPECT_TRUE(near(weighted.controlPoints()[1], KvGePoint3d(2, 2, 0), 1e-15));
    EXPECT_DOUBLE_EQ(weighted.weightAt(2), 0.5);
    // Being rational follows from weights having been given, not from their values.
    EXPECT_TRUE(KvGeImpNurbCurve3d(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}), four,
                                   doublesOf({1, 1, 1, 1}), false)
                    .isRational());

    // Periodic input: 4 distinct points, 5 knots; the period is the knot span.
    KvGeImpNurbCurve3d periodic(3, knotsOf({0, 1, 2, 3, 4}), four, true);
    double period = 0.0;
    ASSERT_TRUE(periodic.isPeriodic(period));
    EXPECT_DOUBLE_EQ(period, 4.0);
    // With m = 4 the stored points 0 to 3 are distinct and stored point 4 repeats stored point 0.
    // Public indices 0 and 4 therefore both read stored point 3, and public index 2 reads stored
    // point 1.
    const int n = periodic.numControlPoints();
    EXPECT_EQ(n, 5) << "m distinct points and a copy of the first";
    EXPECT_TRUE(near(periodic.controlPoints()[n - 1], periodic.controlPoints()[0], 0.0));
    // Public index 0 and n-1 both read the last distinct point, i the stored i-1.
    EXPECT_TRUE(near(periodic.controlPointAt(0), periodic.controlPoints()[n - 2], 0.0));
    EXPECT_TRUE(near(periodic.controlPointAt(n - 1), periodic.controlPoints()[n - 2], 0.0));
    EXPECT_TRUE(near(periodic.controlPointAt(2), periodic.controlPoints()[1], 0.0));

    // Editing public point 1 moves stored point 0 and its closing copy.
    periodic.setControlPointAt(1, KvGePoint3d(9, 9, 9));
    // Both stored places have to change together. If only one did, the ends would no longer meet
    // and the curve would lose its periodic form.
    EXPECT_TRUE(near(periodic.controlPoints()[0], KvGePoint3d(9, 9, 9), 0.0));
    EXPECT_TRUE(near(periodic.controlPoints()[n - 1], KvGePoint3d(9, 9, 9), 0.0));
    EXPECT_TRUE(periodic.isPeriodicForm());

    // Copies start in mode 0 without an evaluator of their own.
    KvGeImpNurbCurve3d fast(*makeCubicNurbs());
    // The source is put into mode 1 first, so a 0 read from the copy cannot be a mode carried
    // over.
    fast.setEvaluationMode(1);
    EXPECT_EQ(KvGeImpNurbCurve3d(fast).evaluationMode(), 0);
}

TEST(NurbsDefinition, CurvesFromOtherCurvesKeepTheirShape) {
    // A Bezier curve of degree n - 1 over [0, 1].
    const KvGePoint3dArray hull = pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}});
    const KvGeImpNurbCurve3d bezier(hull);
    EXPECT_EQ(bezier.degree(), 3);
    // The Bernstein weights at 0.5 are 1/8, 3/8, 3/8 and 1/8, so x = (0 + 3 + 9 + 4) / 8 = 2 and y
    // = (6 + 6) / 8 = 1.5.
    EXPECT_TRUE(near(bezier.evalPoint(0.5), KvGePoint3d(2, 1.5, 0)));

    // A segment: degree 1 over [0, L].
    const KvGeImpLinearEnt3d segment(KvGePoint3d(1, 1, 1), KvGePoint3d(4, 5, 1), true, true);
    const KvGeImpNurbCurve3d line(segment);
    // The segment runs by (3, 4, 0), so L = 5 and the parameter 2.5 falls on its midpoint.
    EXPECT_DOUBLE_EQ(line.endParam(), 5.0);
    EXPECT_TRUE(near(line.evalPoint(2.5), KvGePoint3d(2.5, 3, 1)));

    // A polyline: its parameters with the end knots doubled.
    const KvGeImpPolyline3d polyline(pointsOf({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}));
    const KvGeImpNurbCurve3d broken(polyline);
    // Three vertices of degree 1 need 3 + 1 + 1 = 5 knots.
    EXPECT_EQ(broken.numKnots(), 5);
    EXPECT_LE(deviation(polyline, broken), 1e-12);

    // Arcs: one quarter per segment, on the ellipse at the arc's angles.
    struct ArcCase {
        double sweep;
        int points;
    };
    const double pi = std::acos(-1.0);
    // A sweep cut into s quarters gives 2s + 1 control points, neighbours sharing the point where
    // they meet. A sweep of pi / 2 takes one quarter and 3 points; 1e-9 more already needs a
    // second one and 5 points. The rows sit on and just past such limits, where a rounding slip in
    // the quarter count would show.
    for (const ArcCase& c : std::vector<ArcCase>{
             {pi / 2, 3}, {pi / 2 + 1e-9, 5}, {pi, 5}, {3 * pi / 2 + 1e-9, 9}, {2 * pi, 9}}) {
        const KvGeImpEllipArc3d arc(KvGePoint3d(1, 2, 3), KvGeVector3d(0, 1, 0),
                                    KvGeVector3d(0, 0, 1), 3.0, 2.0, 0.3, 0.3 + c.sweep);
        const KvGeImpNurbCurve3d nurbs(arc);
        EXPECT_EQ(nurbs.numControlPoints(), c.points) << c.sweep;
        EXPECT_TRUE(near(nurbs.startPoint(), arc.startPoint(), 1e-12));
        EXPECT_TRUE(near(nurbs.endPoint(), arc.endPoint(), 1e-12));
        for (int i = 0; i <= 50; ++i) {
            // Inside a quarter a rational quadratic does not run at the arc's own angular speed,
            // so points at equal parameters need not agree. The ellipse's equation is tested
            // instead, and only the ends are compared with the arc directly.
            const KvGePoint3d p = nurbs.evalPoint(nurbs.startParam() +
                                                  (nurbs.endParam() - nurbs.startParam()) * i / 50);
            // On the ellipse: ((y - 2)/3)^2 + ((z - 3)/2)^2 = 1 in its plane x = 1.
            EXPECT_NEAR(p.x, 1.0, 1e-12);
            EXPECT_NEAR(std::pow((p.y - 2) / 3, 2) + std::pow((p.z - 3) / 2, 2), 1.0, 1e-12);
        }
    }

    // Any other curve: a cubic through samples within the tolerance.
    const SampledHelix helix(2.0, 0.5, KvGeImpInterval(0.0, 6.0, 1e-12));
    const KvGeImpNurbCurve3d sampled(helix, 1e-4);
    EXPECT_FALSE(sampled.hasFitData());
    EXPECT_EQ(sampled.degree(), 3);
    EXPECT_TRUE(near(sampled.startPoint(), helix.evalPoint(0.0), 1e-9));
    EXPECT_TRUE(near(sampled.endPoint(), helix.evalPoint(6.0), 1e-9));
    for (int i = 0; i <= 100; ++i) {
        const KvGePoint3d p = sampled.evalPoint(
            sampled.startParam() + (sampled.endParam() - sampled.startParam()) * i / 100);
        // Only the distance from the helix axis is measured, since the fitted curve need not share
        // the helix's parameters. The bound is ten times the tolerance asked for.
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-3);
    }
    // A NURBS is copied.
    const auto cubic = makeCubicNurbs();
    // The bound is 0, not the 1e-3 passed in: a NURBS source must be taken over exactly and not
    // sampled again.
    EXPECT_LE(deviation(*cubic, KvGeImpNurbCurve3d(*cubic, 1e-3)), 0.0);
}

TEST(NurbsDefinition, HermiteBridgeMeetsItsEndsAlongItsTangents) {
    struct Bridge {
        KvGeVector3d t0, t1;
        double reach;  // the inner control points' distance along the tangents
    };
    // Tangents pointing away from each other stretch the legs to 4.
    for (const Bridge& b :
         std::vector<Bridge>{{{1, 0, 0}, {1, 0, 0}, 0.64}, {{-1, 0, 0}, {-1, 0, 0}, 4.0}}) {
        const KvGeImpNurbCurve3d bridge(KvGePoint3d(0, 0, 0), b.t0, KvGePoint3d(3, 0, 0), b.t1, 1.0,
                                        2.0);
        EXPECT_DOUBLE_EQ(bridge.startParam(), 1.0);
        EXPECT_TRUE(near(bridge.startPoint(), KvGePoint3d(0, 0, 0), 1e-15));
        EXPECT_TRUE(near(bridge.endPoint(), KvGePoint3d(3, 0, 0), 1e-15));
        // In the first row the expected leg is 0.64 * 1.5 = 0.96, shorter than the chord of 3. In
        // the second row the reach is used unscaled, so the leg is 4 and longer than the chord.
        // The curve is not periodic, so public indices 0 and 1 are the first two stored points.
        EXPECT_NEAR(bridge.controlPointAt(1).distanceTo(bridge.controlPointAt(0)),
                    b.reach * (b.reach == 4.0 ? 1.0 : 1.5), 1e-12);
    }
}

TEST(NurbsDefinition, TransformsCommuteWithEvaluation) {
    RandomValues random(11);
    for (const auto& curve : {makeCubicNurbs(), makeRationalCircleNurbs(1.5)}) {
        for (const KvGeMatrix3d& m : {random.affine(), random.affine()}) {
            // The rational circle matters here because its points are stored multiplied by their
            // weights. A map p -> Ap + t has to turn the stored wp into A(wp) + wt; adding a plain
            // t would move points of unequal weight by unequal amounts.
            KvGeImpNurbCurve3d moved(*curve);
            moved.transformBy(m);
            for (int i = 0; i <= 30; ++i) {
                // Parameters are taken from the untouched curve and used for both, so the
                // transform must leave the knots alone.
                const double t =
                    curve->startParam() + (curve->endParam() - curve->startParam()) * i / 30;
                KvGePoint3d expected = curve->evalPoint(t);
                expected.transformBy(m);
                EXPECT_TRUE(near(moved.evalPoint(t), expected, 1e-11));
            }
        }
        KvGeImpNurbCurve3d shifted(*curve);
        // A translation has its own entry point, so it is checked apart from the matrix, with the
        // same need to scale the offset by each weight.
        shifted.translateBy(KvGeVector3d(1, -2, 3));
        EXPECT_TRUE(
            near(shifted.evalPoint(0.7), curve->evalPoint(0.7) + KvGeVector3d(1, -2, 3), 1e-12));
    }
}

TEST(NurbsDefinition, FailedAllocationsLeaveUsableCurves) {
    // Every allocation of a sequence of operations fails in turn: the curve
    // may come out empty or shorter, but every call stays safe and nothing
    // leaks (the test main counts the blocks).
    const KvGePoint3dArray fit = pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}, {6, 1, 0}});
    // Starting at 1 lets the loop begin. It ends with the first run in which no allocation failed,
    // which means that the whole sequence has been covered.
    long failures = 1;
    for (long allowed = 0; failures > 0 && allowed < 2000; ++allowed) {
        FailAllocations fail(allowed);
        // Results of the calls below are ignored, because any of them may have failed. Each later
        // call thus gets whatever state the failed one left behind, and that is the point of
        // running them on the same curve.
        KvGeImpNurbCurve3d curve(fit, KvGeTol(1e-3, 1e-3));
        curve.evalPoint(1.0);
        KvGeVector3dArray d;
        curve.evaluate(2.0, 2, d);
        curve.insertKnot(1.5, 2);
        curve.raiseDegree(1);
        // Both start as null because split() may give up before it sets them; deleting a null
        // pointer does nothing, so the two deletes hold either way.
        KvGeImpCurve3d* a = nullptr;
        KvGeImpCurve3d* b = nullptr;
        curve.split(0.5 * curve.endParam(), a, b);
        delete a;
        delete b;
        curve.trimToParams(0.5, 3.0);
        curve.closeCurve();
        curve.convertToPeriodic();
        KvGeImpPointOnCurve3d onCurve;
        curve.closestPointOnCurve(KvGePoint3d(2, 2, 2), onCurve, kvGeGlobalTol);
        curve.length(curve.startParam(), curve.endParam(), 1e-8);
        double t = 0.0;
        curve.isOnWithParam(curve.evalPoint(1.0), t, kvGeGlobalTol);
        curve.reverseParam();
        curve.convertToNonPeriodic();
        KvGeImpNurbCurve3d other(2, KvGeImpPolyline3d(fit), true);
        other.convertToNonPeriodic();
        curve.appendCurve(other);
        KvGeImpNurbCurve3d derived;
        curve.derivativeCurve(2, derived);
        int degree = 0;
        bool rational = false, periodic = false;
        KvGeKnotVector knots(kvGeKnotTolerance);
        KvGePoint3dArray points;
        KvGeDoubleArray weights;
        other.getDefinitionData(degree, rational, periodic, knots, points, weights);
        const KvGeImpDiscreteSpline3d spline(curve, 1e-3);
        const KvGeImpPolyline3d tessellation(spline);
        KvGeDoubleArray params;
        curve.samplePoints(curve.startParam(), curve.endParam(), 1e-3, onCurve, points, params,
                           nullptr, nullptr);
        // Read after the last operation and while the hook is still in scope, so the count covers
        // the whole sequence.
        failures = FailAllocations::failures();
    }
    // The loop also stops at 2000 allowed allocations. Without this check a sequence that grew
    // past that limit would pass without having been tried to its end.
    EXPECT_EQ(failures, 0) << "the sequence was not run to its end without failures";
}
