/*
 * Checks that the public curve handles in 3D and 2D build and edit the same NURBS data as direct
 * use of KvGeImpNurbCurve3d. The usual pattern makes one curve through a handle and one directly,
 * applies equal calls to both, reaches into the handle with impOf and compares the results with
 * same. The 2D handles also hold the 3D implementation, so they are checked through their plane
 * coordinates and type codes. The operations test is one long sequence: later expectations, such
 * as the final degree, depend on the edits before them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/entities/arcs/KvGeEllipArc2d.h"
#include "kernel/entities/arcs/KvGeEllipArc3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGeVector2dArray.h"
#include "kernel/splines/nurbs/KvGeCubicSplineCurve2d.h"
#include "kernel/splines/nurbs/KvGeCubicSplineCurve3d.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/nurbs/KvGeNurbCurve2d.h"
#include "kernel/splines/nurbs/KvGeNurbCurve3d.h"
#include "kernel/splines/polyline/KvGeImpFitData3d.h"
#include "kernel/splines/polyline/KvGePolyline2d.h"
#include "kernel/splines/polyline/KvGePolyline3d.h"
#include "tests/kernel/splines/SplineTestSupport.h"

using namespace kvtest;

namespace {

KvGePoint2dArray points2d(std::initializer_list<KvGePoint2d> list) {
    KvGePoint2dArray points;
    for (const KvGePoint2d& p : list) points.append(p);
    return points;
}

const KvGeImpNurbCurve3d& impOf(const KvGeEntity3d& handle) {
    // The cast is unchecked, so the handle must really hold a NURBS implementation. The reference
    // does not extend the handle's life: with a temporary handle it may be used only within the
    // same full expression, as in the calls to same below.
    return *static_cast<const KvGeImpNurbCurve3d*>(handle.impEntity());
}

// The target type is the 3D class here too, because a 2D handle keeps its curve in that
// implementation.
const KvGeImpNurbCurve3d& impOf(const KvGeEntity2d& handle) {
    return *static_cast<const KvGeImpNurbCurve3d*>(handle.impEntity());
}

// The handle's curve and the implementation built directly agree.
::testing::AssertionResult same(const KvGeImpNurbCurve3d& a, const KvGeImpNurbCurve3d& b) {
    // Counts and degree are compared first, since curves with different definitions can trace the
    // same points, for example after a knot insertion. Knot and weight values are not compared one
    // by one; they show through the sampled points.
    if (a.numKnots() != b.numKnots() || a.numControlPoints() != b.numControlPoints() ||
        a.degree() != b.degree())
        return ::testing::AssertionFailure() << "definitions differ";
    for (int i = 0; i <= 20; ++i) {
        // b is evaluated at the parameters of a, so a differing parametrisation counts as a
        // difference too.
        const double t = a.startParam() + (a.endParam() - a.startParam()) * i / 20.0;
        if (a.evalPoint(t).distanceTo(b.evalPoint(t)) > 1e-12)
            return ::testing::AssertionFailure() << "points differ at " << t;
    }
    return ::testing::AssertionSuccess();
}

// Used both as fit points and as control points. As control points of a cubic, the five need 5 + 3
// + 1 = 9 knots.
const KvGePoint3dArray kFit = pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {6, 1, 0}});

}  // namespace

TEST(NurbsHandles, ConstructorsForwardToTheImplementation) {
    const KvGeKnotVector knots = knotsOf({0, 0, 0, 0, 1, 2, 2, 2, 2});
    KvGeDoubleArray weights;
    // One weight for each of the five control points.
    for (double w : {1.0, 2.0, 1.0, 0.5, 1.0}) weights.append(w);
    const KvGeVector3d ts(1, 1, 0), te(1, -1, 0);
    KvGeVector3dArray tangents;
    // One tangent for each fit point, running from (1, 0, 0) to (1, 0.4, 0), so that a mixed-up
    // order would change the curve.
    for (int i = 0; i < kFit.length(); ++i) tangents.append(KvGeVector3d(1, 0.1 * i, 0));

    // Both temporaries live until the end of the full expression, so the references passed to same
    // stay valid during the comparison.
    EXPECT_TRUE(same(impOf(KvGeNurbCurve3d()), KvGeImpNurbCurve3d()));
    EXPECT_TRUE(
        same(impOf(KvGeNurbCurve3d(3, knots, kFit)), KvGeImpNurbCurve3d(3, knots, kFit, false)));
    EXPECT_TRUE(same(impOf(KvGeNurbCurve3d(3, knots, kFit, weights)),
                     KvGeImpNurbCurve3d(3, knots, kFit, weights, false)));
    // No tolerance is passed to the handle; the result has to match a direct fit made with
    // kvGeGlobalTol.
    EXPECT_TRUE(same(impOf(KvGeNurbCurve3d(kFit)), KvGeImpNurbCurve3d(kFit, kvGeGlobalTol)));
    EXPECT_TRUE(same(impOf(KvGeNurbCurve3d(kFit, tangents)),
                     KvGeImpNurbCurve3d(kFit, tangents, kvGeGlobalTol, false)));
    // The two flags say whether the start and end tangents count as given; here only the start
    // does.
    EXPECT_TRUE(same(impOf(KvGeNurbCurve3d(kFit, ts, te, true, false)),
                     KvGeImpNurbCurve3d(kFit, ts, te, true, false, kvGeGlobalTol)));
    EXPECT_TRUE(same(impOf(KvGeNurbCurve3d(3, KvGePolyline3d(kFit))),
                     KvGeImpNurbCurve3d(3, KvGeImpPolyline3d(kFit), false)));
    const KvGeEllipArc3d arc(KvGePoint3d(1, 1, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2,
                             1, 0.2, 2.5);
    const KvGeNurbCurve3d fromArc(arc);
    EXPECT_TRUE(near(fromArc.startPoint(), arc.startPoint(), 1e-12));
    EXPECT_TRUE(near(fromArc.endPoint(), arc.endPoint(), 1e-12));
    const KvGeNurbCurve3d fromSegment(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(0, 3, 4)));
    // The segment from the origin to (0, 3, 4) has length 5, and the end parameter equals that
    // length.
    EXPECT_DOUBLE_EQ(fromSegment.endParam(), 5.0);
    EXPECT_EQ(fromSegment.type(), 42);

    // Cubic splines evaluate in mode 1; a NURBS made the same way in mode 0.
    const KvGeCubicSplineCurve3d spline(kFit);
    EXPECT_EQ(spline.type(), 44);
    EXPECT_EQ(impOf(spline).evaluationMode(), 1);
    EXPECT_EQ(KvGeNurbCurve3d(kFit).evaluationMode(), 0);
    EXPECT_TRUE(same(impOf(spline), KvGeImpNurbCurve3d(kFit, kvGeGlobalTol)));
    // The spline handle takes no flags: both tangents count as given, hence true, true on the
    // direct side.
    EXPECT_TRUE(same(impOf(KvGeCubicSplineCurve3d(kFit, ts, te)),
                     KvGeImpNurbCurve3d(kFit, ts, te, true, true, kvGeGlobalTol)));
    // These are parameters of the fit points, one for each, and not a full clamped knot vector.
    // The uneven step from 2 to 4 would reveal parameters that were computed afresh.
    const KvGeKnotVector params = knotsOf({0, 1, 2, 4, 5});
    EXPECT_TRUE(same(impOf(KvGeCubicSplineCurve3d(params, kFit, tangents)),
                     KvGeImpNurbCurve3d(params, kFit, tangents, kvGeGlobalTol, false)));
    const KvGeCubicSplineCurve3d fromCurve(KvGeNurbCurve3d(3, knots, kFit), 1e-6);
    // Converting a cubic NURBS keeps its definition; what changes is the evaluation mode, checked
    // next.
    EXPECT_TRUE(same(impOf(fromCurve), KvGeImpNurbCurve3d(3, knots, kFit, false)));
    EXPECT_EQ(impOf(fromCurve).evaluationMode(), 1);
    // Copies keep the stored code.
    const KvGeCubicSplineCurve3d copied(spline);
    EXPECT_EQ(copied.impEntity()->entityType(), 44);
}

TEST(NurbsHandles, OperationsForwardToTheImplementation) {
    KvGeNurbCurve3d handle(kFit);
    KvGeImpNurbCurve3d direct(kFit, kvGeGlobalTol);
    EXPECT_EQ(handle.numFitPoints(), 5);
    KvGePoint3d p;
    ASSERT_TRUE(handle.fitPointAt(2, p));
    EXPECT_TRUE(near(p, kFit[2], 0.0));
    // The three edits together change one point. The insertion at 1 shifts the old point 2 to
    // index 3, the set replaces it with (2, 3, 0), and the removal at 1 takes the inserted point
    // out again.
    EXPECT_TRUE(handle.insertFitPointAt(1, KvGePoint3d(0.5, 1, 0)));
    direct.insertFitPointAt(1, KvGePoint3d(0.5, 1, 0));
    EXPECT_TRUE(handle.setFitPointAt(3, KvGePoint3d(2, 3, 0)));
    direct.setFitPointAt(3, KvGePoint3d(2, 3, 0));
    EXPECT_TRUE(handle.removeFitPointAt(1));
    direct.removeFitPointAt(1);
    EXPECT_TRUE(same(impOf(handle), direct));
    EXPECT_TRUE(handle.setFitTangents(KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), true, false));
    direct.setFitTangents(KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), true, false);
    KvGeVector3d start, end;
    // The flags start opposite to the expected results, so a call that left them untouched would
    // fail.
    bool startGiven = false, endGiven = true;
    ASSERT_TRUE(handle.getFitTangents(start, end, startGiven, endGiven));
    EXPECT_TRUE(startGiven);
    EXPECT_FALSE(endGiven);
    EXPECT_TRUE(handle.setFitTolerance(KvGeTol(1e-3, 1e-3)));
    direct.setFitTolerance(KvGeTol(1e-3, 1e-3));
    KvGeTol tol;
    ASSERT_TRUE(handle.getFitTolerance(tol));
    EXPECT_EQ(tol.pointTolerance(), 1e-3);
    EXPECT_TRUE(same(impOf(handle), direct));
    KvGePoint3dArray fit;
    bool given = false;
    ASSERT_TRUE(handle.getFitData(fit, tol, given, start, end));
    // Five again, as one insertion and one removal cancel out.
    EXPECT_EQ(fit.length(), 5);
    // This overload takes the degree; the one with tangents below takes none and goes back to a
    // cubic.
    handle.setFitData(4, kFit);
    EXPECT_EQ(handle.degree(), 4);
    handle.setFitData(kFit, KvGeVector3d(1, 0, 0), KvGeVector3d(1, 0, 0));
    EXPECT_EQ(handle.degree(), 3);
    EXPECT_TRUE(handle.removeFitData());
    EXPECT_EQ(handle.numFitPoints(), 0);

    // Knots, weights and forms.
    KvGeNurbCurve3d curve(3, knotsOf({0, 0, 0, 0, 1, 2, 2, 2, 2}), kFit);
    KvGeImpNurbCurve3d same3(3, knotsOf({0, 0, 0, 0, 1, 2, 2, 2, 2}), kFit, false);
    // The edits return the handle, so they can be chained. The weight is set last because
    // inserting knots and raising the degree change the control points, and index 2 has to mean a
    // point of the final curve.
    curve.insertKnot(0.5).ensureKnot(1.5).raiseDegree(1).setWeightAt(2, 3.0);
    // The implementation takes the number of insertions explicitly; the handle's calls without it
    // have to match a count of 1.
    same3.insertKnot(0.5, 1).ensureKnot(1.5, 1).raiseDegree(1).setWeightAt(2, 3.0);
    EXPECT_TRUE(same(impOf(curve), same3));
    EXPECT_EQ(curve.numWeights(), same3.numWeights());
    EXPECT_DOUBLE_EQ(curve.weightAt(2), 3.0);
    // Set on the handle only. The comparison below still holds, because same does not look at the
    // evaluation mode.
    curve.setEvaluationMode(1);
    EXPECT_EQ(curve.evaluationMode(), 1);
    curve.trimToParams(0.25, 1.75);
    same3.trimToParams(0.25, 1.75);
    EXPECT_TRUE(same(impOf(curve), same3));
    KvGeDoubleArray breaks;
    // The cubic had simple interior knots, so it was twice continuously differentiable. Raising
    // the degree and trimming keep that, so neither kind of break can be found.
    EXPECT_EQ(curve.findC1Breaks(breaks), 0);
    EXPECT_EQ(curve.findG1Breaks(breaks), 0);
    curve.convertToRational(2.0).closeCurve();
    // Two statements are needed here, because the implementation's convertToRational returns a
    // success flag and not the curve.
    same3.convertToRational(2.0);
    same3.closeCurve();
    EXPECT_TRUE(same(impOf(curve), same3));
    // From here on only the handle is edited, so it is no longer compared with same3.
    curve.convertToPeriodic();
    EXPECT_TRUE(impOf(curve).isPeriodicForm());
    curve.convertToNonPeriodic().openCurve();
    EXPECT_FALSE(impOf(curve).isPeriodicForm());
    // The first control point is the current end of the curve, so tail has to be built after
    // openCurve has moved that end. The two then meet without a gap.
    KvGeNurbCurve3d tail(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}),
                         pointsOf({curve.endPoint(), {9, 9, 0}, {10, 9, 0}, {11, 8, 0}}));
    const int before = curve.numControlPoints();
    curve.appendCurve(tail);
    EXPECT_GT(curve.numControlPoints(), before);
    // A clamped curve ends at its last control point, here that of tail.
    EXPECT_TRUE(near(curve.endPoint(), KvGePoint3d(11, 8, 0), 1e-10));
    int degree = 0;
    bool rational = false, periodic = true;
    KvGeKnotVector knots(kvGeKnotTolerance);
    KvGePoint3dArray points;
    KvGeDoubleArray weights;
    curve.getDefinitionData(degree, rational, periodic, knots, points, weights);
    // The cubic became degree 4 through raiseDegree(1) above, and the cubic tail is raised to
    // match when appended.
    EXPECT_EQ(degree, 4);
    EXPECT_TRUE(rational);
    EXPECT_FALSE(periodic);
    EXPECT_EQ(points.length(), curve.numControlPoints());

    // Cubic spline operations.
    KvGeCubicSplineCurve3d spline(kFit);
    EXPECT_EQ(spline.numFitPoints(), 5);
    // Unlike the NURBS handle, which returns a flag and fills an argument, the spline handle
    // returns the point itself. An index out of range, such as 9 with five points, yields a
    // default point.
    EXPECT_TRUE(near(spline.fitPointAt(4), kFit[4], 0.0));
    EXPECT_TRUE(near(spline.fitPointAt(9), KvGePoint3d(), 0.0));
    spline.setFitPointAt(2, KvGePoint3d(3, 3, 0));
    EXPECT_TRUE(near(spline.fitPointAt(2), KvGePoint3d(3, 3, 0), 0.0));
    // The parameter is read from the fit data after the edit, so it belongs to the refitted curve.
    // The curve must pass through the moved point there.
    EXPECT_TRUE(near(spline.pointAtParameter(impOf(spline).fitData()->knotAt(2)),
                     KvGePoint3d(3, 3, 0), 1e-12));
    KvGeVector3dArray derivs;
    for (int i = 0; i < kFit.length(); ++i) derivs.append(KvGeVector3d(1, 0, 0));
    // The parameters 0 to 4 put fit point 1 at parameter 1, which is why the derivative is
    // evaluated at 1.0 below. Both the stored value and the curve itself have to show the change.
    KvGeCubicSplineCurve3d hermite(knotsOf({0, 1, 2, 3, 4}), kFit, derivs);
    hermite.setFirstDerivAt(1, KvGeVector3d(0, 1, 0));
    EXPECT_TRUE(near(hermite.firstDerivAt(1), KvGeVector3d(0, 1, 0), 0.0));
    KvGeVector3dArray d;
    hermite.evaluate(1.0, 1, d);
    EXPECT_TRUE(near(d[0], KvGeVector3d(0, 1, 0), 1e-11));
}

TEST(NurbsHandles, TwoDimensionalHandlesWorkInThePlane) {
    const KvGeNurbCurve2d unit;
    EXPECT_EQ(unit.type(), 36);
    // In 2D the implementation stores the handle's type code negated, 36 against -36 here and 38
    // against -38 for the spline. The 3D spline's code is the same on both sides.
    EXPECT_EQ(unit.impEntity()->entityType(), -36);
    int degree = 0;
    bool rational = true, periodic = true;
    KvGeKnotVector knots(kvGeKnotTolerance);
    KvGePoint2dArray points;
    KvGeDoubleArray weights;
    unit.getDefinitionData(degree, rational, periodic, knots, points, weights);
    EXPECT_EQ(degree, 1);
    ASSERT_EQ(points.length(), 2);
    // The default curve is a straight piece of degree 1 with its second control point at (1, 0).
    EXPECT_EQ(points[1].x, 1.0);
    EXPECT_EQ(points[1].y, 0.0);

    const KvGePoint2dArray fit = points2d({{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    KvGeNurbCurve2d curve(fit);
    EXPECT_EQ(curve.numFitPoints(), 4);
    KvGePoint2d p;
    ASSERT_TRUE(curve.fitPointAt(1, p));
    EXPECT_EQ(p.y, 2.0);
    // A zero start tangent is no tangent: only the end tangent is given.
    ASSERT_TRUE(curve.setFitTangents(KvGeVector2d(0, 0), KvGeVector2d(0, -1)));
    KvGeVector3d start, end;
    bool startGiven = true, endGiven = false;
    // Read from the implementation, which works with 3D vectors, hence the KvGeVector3d arguments.
    impOf(curve).getFitTangents(start, end, startGiven, endGiven);
    EXPECT_FALSE(startGiven);
    EXPECT_TRUE(endGiven);

    const KvGeNurbCurve2d open(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}), fit);
    open.getDefinitionData(degree, rational, periodic, knots, points, weights);
    ASSERT_EQ(points.length(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(points[i].isEqualTo(fit[i]));
    // Plane points are stored with z = 0.
    EXPECT_EQ(impOf(open).controlPointAt(2).z, 0.0);

    const KvGeNurbCurve2d fromArc(
        KvGeEllipArc2d(KvGePoint2d(1, 1), KvGeVector2d(1, 0), KvGeVector2d(0, 1), 2, 1));
    EXPECT_EQ(fromArc.impEntity()->entityType(), -36);
    // With centre (1, 1) and radius 2 along x, the full ellipse starts at x = 1 + 2 = 3.
    EXPECT_NEAR(fromArc.startPoint().x, 3.0, 1e-12);
    const KvGeNurbCurve2d fromSegment(KvGeLineSeg2d(KvGePoint2d(0, 0), KvGePoint2d(3, 4)));
    // The 3-4-5 triangle gives length 5, again the end parameter.
    EXPECT_DOUBLE_EQ(fromSegment.endParam(), 5.0);
    const KvGeNurbCurve2d fromPolyline(2, KvGePolyline2d(fit));
    EXPECT_EQ(fromPolyline.degree(), 2);

    const KvGeCubicSplineCurve2d spline(fit);
    EXPECT_EQ(spline.type(), 38);
    EXPECT_EQ(spline.impEntity()->entityType(), -38);
    // Evaluation mode 1 holds for the plane spline just as for the 3D one.
    EXPECT_EQ(impOf(spline).evaluationMode(), 1);
    EXPECT_EQ(spline.fitPointAt(3).x, 4.0);
    EXPECT_EQ(spline.numFitPoints(), 4);
}
