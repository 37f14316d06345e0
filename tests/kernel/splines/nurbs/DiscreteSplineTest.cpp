/*
 * Builds discrete splines from NURBS curves and a chord tolerance, and measures their tessellated
 * points against the exact curve. The curves() table feeds the accuracy and the transformation
 * tests, while the step test uses curves of its own whose span counts can be followed by hand.
 * Closest-point queries on the exact curve act as the reference, so a wrong step count or a stale
 * curve shows up as a distance. setTolerance may recompute the steps, and it is tried both before
 * and after a transformation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/splines/nurbs/KvGeImpDiscreteSpline3d.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "tests/kernel/splines/NurbsTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"
#include "tests/support/KvGeRandomValues.h"

using namespace kvtest;

namespace {

// Each call builds the curves afresh, so a test can use them freely without affecting another. The
// knot count has to be points + degree + 1: 5 + 3 + 1 = 9 for the cubics and 7 + 5 + 1 = 13 for
// the quintic.
std::vector<NamedNurbs> curves() {
    std::vector<NamedNurbs> table = basicNurbsTable();
    table.push_back(
        {"heavy rational", std::make_unique<KvGeImpNurbCurve3d>(
                               3, knotsOf({0, 0, 0, 0, 1, 2, 2, 2, 2}),
                               pointsOf({{0, 0, 0}, {1, 3, 0}, {3, 3, 1}, {4, 0, 0}, {6, 1, 0}}),
                               [] {
                                   // One weight for each control point, in the same order. The
                                   // ratio of 6 to 0.3 draws the curve strongly toward the second
                                   // point and makes its speed very uneven in the parameter.
                                   KvGeDoubleArray w;
                                   for (double x : {1.0, 6.0, 0.3, 2.0, 1.0}) w.append(x);
                                   return w;
                               }(),
                               false)});
    table.push_back(
        {"quintic",
         std::make_unique<KvGeImpNurbCurve3d>(
             5, knotsOf({0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 3, 3, 3}),
             pointsOf(
                 {{0, 0, 0}, {1, 3, 0}, {2, -1, 1}, {3, 2, 2}, {4, 0, 0}, {5, 1, -1}, {6, 3, 0}}),
             false)});
    // Long spans: a parameter range far above 1.
    table.push_back(
        {"long spans",
         std::make_unique<KvGeImpNurbCurve3d>(
             3, knotsOf({0, 0, 0, 0, 40, 100, 100, 100, 100}),
             pointsOf({{0, 0, 0}, {10, 30, 0}, {40, -20, 0}, {70, 30, 5}, {100, 0, 0}}), false)});
    return table;
}

}  // namespace

TEST(DiscreteSpline, TessellationStaysWithinTheChordToleranceOfTheCurve) {
    for (NamedNurbs& named : curves()) {
        const KvGeImpNurbCurve3d& curve = *named.curve;
        for (double tol : {1e-2, 1e-4}) {
            SCOPED_TRACE(named.name + " " + std::to_string(tol));
            const KvGeImpDiscreteSpline3d spline(curve, tol);
            EXPECT_EQ(spline.type(false), 43);
            KvGePoint3dArray points;
            const int count = spline.tessellate(points);
            EXPECT_EQ(count, spline.numTessellationPoints());
            EXPECT_EQ(count, points.length());
            ASSERT_GE(count, 2);
            EXPECT_TRUE(near(points.first(), curve.startPoint(), 1e-12));
            EXPECT_TRUE(near(points.last(), curve.endPoint(), 1e-12));
            KvGeImpPointOnCurve3d onCurve;
            for (int i = 0; i + 1 < count; ++i) {
                curve.closestPointOnCurve(points[i], onCurve, kvGeGlobalTol);
                // Vertices must lie on the curve itself, far closer than the chord tolerance,
                // which is for the chords between them.
                EXPECT_LE(onCurve.point().distanceTo(points[i]), 1e-8) << i;
                // The gap between a short arc and its chord is largest near the middle, so one
                // sample there stands for the whole chord.
                const KvGePoint3d middle = points[i] + 0.5 * (points[i + 1] - points[i]);
                curve.closestPointOnCurve(middle, onCurve, kvGeGlobalTol);
                EXPECT_LE(onCurve.point().distanceTo(middle), tol) << i;
            }
            // The polyline through it has these vertices.
            const KvGeImpPolyline3d polyline(spline);
            EXPECT_EQ(polyline.numControlPoints(), count);
            EXPECT_TRUE(near(polyline.endPoint(), points.last(), 0.0));
            // The range 0 to 0 takes in the first span alone; its n steps have n + 1 vertices,
            // both ends included.
            const KvGeImpPolyline3d head(spline, 0, 0);
            EXPECT_EQ(head.numControlPoints(), spline.stepCount(0) + 1);
        }
    }
}

TEST(DiscreteSpline, StepsFollowTheTolerance) {
    // Degree 1: one step per span, the breakpoints themselves.
    const KvGeImpNurbCurve3d broken(1, knotsOf({0, 0, 1, 3, 4, 4}),
                                    pointsOf({{0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {4, 2, 0}}), false);
    const KvGeImpDiscreteSpline3d flat(broken, 1e-6);
    // The distinct knots 0, 1, 3, 4 bound three spans; with one step each that gives four points,
    // however tight the tolerance.
    EXPECT_EQ(flat.numSpans(), 3);
    EXPECT_EQ(flat.numTessellationPoints(), 4);

    KvGeImpDiscreteSpline3d spline(*makeCubicNurbs(), 1e-3);
    std::vector<int> before;
    for (int i = 0; i < spline.numSpans(); ++i) before.push_back(spline.stepCount(i));
    // Loosening by half is expected to leave each span's steps as they were.
    spline.setTolerance(1.5e-3);
    for (int i = 0; i < spline.numSpans(); ++i) EXPECT_EQ(spline.stepCount(i), before[i]);
    // Chord error falls with the square of the step length, so a quarter of the first tolerance
    // asks for roughly twice the steps. The checks demand less: no span may lose steps and the
    // total must grow.
    spline.setTolerance(0.25e-3);
    int more = 0;
    for (int i = 0; i < spline.numSpans(); ++i) {
        EXPECT_GE(spline.stepCount(i), before[i]);
        more += spline.stepCount(i) - before[i];
    }
    EXPECT_GT(more, 0);
    // Evaluating by parameter is expected to give exactly a default point, so positions have to
    // come from tessellate().
    EXPECT_TRUE(near(spline.evalPoint(1.0), KvGePoint3d(), 0.0));
}

TEST(DiscreteSpline, TransformedTessellationIsTheTransformedCurves) {
    // The generator lives outside the loop, so successive curves draw successive matrices from it.
    RandomValues random(2);
    for (NamedNurbs& named : curves()) {
        SCOPED_TRACE(named.name);
        const KvGeMatrix3d m = random.affine();
        KvGeImpDiscreteSpline3d spline(*named.curve, 1e-3);
        KvGePoint3dArray before;
        spline.tessellate(before);
        spline.transformBy(m);
        KvGePoint3dArray after;
        // An affine map may stretch or shear, yet the transformation must keep the number of
        // points, so that old and new vertices can be compared one to one.
        ASSERT_EQ(spline.tessellate(after), before.length());
        for (int i = 0; i < before.length(); ++i) {
            KvGePoint3d expected = before[i];
            expected.transformBy(m);
            EXPECT_TRUE(near(after[i], expected, 1e-9)) << i;
        }
        // Recomputed steps still describe the transformed curve.
        KvGeImpNurbCurve3d moved(*named.curve);
        moved.transformBy(m);
        // Ten times tighter than at construction, this asks for new steps after the move. Were
        // they computed from the curve as it was before, the points would lie off the separately
        // transformed copy.
        spline.setTolerance(1e-4);
        spline.tessellate(after);
        KvGeImpPointOnCurve3d onCurve;
        // Testing each seventh point, from the first on, limits the number of closest-point
        // searches.
        for (int i = 0; i < after.length(); i += 7) {
            moved.closestPointOnCurve(after[i], onCurve, kvGeGlobalTol);
            EXPECT_LE(onCurve.point().distanceTo(after[i]), 1e-8) << i;
        }
    }
}
