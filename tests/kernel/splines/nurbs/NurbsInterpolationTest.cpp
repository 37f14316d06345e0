/*
 * Builds NURBS curves through lists of fit points and checks that they meet the points, the end
 * conditions and the smoothness that each way of building calls for. The parameter at which a
 * point is expected comes from the fit data, from given knots or from a polyline; the curve is
 * evaluated there and compared with the point. Relaxation, which shifts fit points by up to a
 * tolerance, is checked on the fit data alone and then through a curve. The last test edits one
 * curve in sequence, so its steps depend on the ones before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/polyline/KvGeImpFitData3d.h"
#include "tests/kernel/splines/NurbsTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"

using namespace kvtest;

namespace {

// The array filled by evaluate holds the first derivative at index 0, so order counts from 1; an
// order of 0 would read before the array.
KvGeVector3d derivative(const KvGeImpNurbCurve3d& curve, double t, int order) {
    KvGeVector3dArray d;
    curve.evaluate(t, order, d);
    return d[order - 1];
}

// Six points that do not lie in one plane, shared by the tests. The tangents and parameters given
// for them have one entry per point, and index 5 is used as the last point, so adding a point
// means changing those places too.
const KvGePoint3dArray kWave =
    pointsOf({{0, 0, 0}, {1, 2, 0}, {2.5, 2.5, 1}, {4, 0.5, 1}, {5, -1, 0}, {7, 0, -1}});

}  // namespace

TEST(NurbsInterpolation, CubicsPassThroughTheirFitPointsWithTheirEndConditions) {
    struct Case {
        std::string name;
        KvGePoint3dArray points;
        bool start, end;
    };
    // Both tangents are handed over in all eight cases and the two flags decide whether they
    // count. With a flag off the tangent must have no effect, which the zero second derivative at
    // that end shows.
    const KvGeVector3d ts(1, 1, 0);
    const KvGeVector3d te(0, -2, 1);
    const KvGePoint3dArray two = pointsOf({{0, 0, 0}, {3, 1, 0}});
    const std::vector<Case> table = {
        {"free ends", kWave, false, false},    {"start tangent", kWave, true, false},
        {"end tangent", kWave, false, true},   {"both tangents", kWave, true, true},
        {"two points", two, false, false},     {"two points, start", two, true, false},
        {"two points, end", two, false, true}, {"two points, both", two, true, true},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        const KvGeImpNurbCurve3d curve(c.points, ts, te, c.start, c.end, kvGeGlobalTol);
        // Stops the test here, because the next lines follow the fit data pointer.
        ASSERT_TRUE(curve.hasFitData());
        EXPECT_EQ(curve.evaluationMode(), 1);
        const KvGeKnotVector& t = curve.fitData()->knots();
        for (int i = 0; i < c.points.length(); ++i)
            EXPECT_TRUE(near(curve.evalPoint(t[i]), c.points[i], 1e-12)) << i;
        // Each end has one condition: the given first derivative where its flag is set, otherwise
        // a zero second derivative, the natural end. Together with the points these two conditions
        // settle the cubic.
        const double t0 = t.startParam();
        const double t1 = t.endParam();
        if (c.start)
            EXPECT_TRUE(near(derivative(curve, t0, 1), ts, 1e-11));
        else
            EXPECT_TRUE(near(derivative(curve, t0, 2), KvGeVector3d(), 1e-11));
        if (c.end)
            EXPECT_TRUE(near(derivative(curve, t1, 1), te, 1e-11));
        else
            EXPECT_TRUE(near(derivative(curve, t1, 2), KvGeVector3d(), 1e-11));
        // A cubic spline: C2 at every simple interior knot.
        for (int i = 1; i + 1 < t.length(); ++i) {
            // Entry 1 is the second derivative. It is taken from each side of the knot separately,
            // since a single evaluation at the knot gives one value and could not show a jump.
            KvGeVector3dArray below, above;
            curve.evaluateFromBelow(t[i], 2, below);
            curve.evaluateFromAbove(t[i], 2, above);
            EXPECT_TRUE(near(below[1], above[1], 1e-9)) << i;
        }
    }
    // Two points and no tangents: the segment at uniform speed.
    const KvGeImpNurbCurve3d straight(two, kvGeGlobalTol);
    // At uniform speed the inner control points of a cubic lie at the thirds of the segment: (3,
    // 1, 0) / 3 = (1, 1/3, 0), and twice that for the next.
    EXPECT_TRUE(near(straight.controlPointAt(1), KvGePoint3d(1, 1.0 / 3, 0), 1e-15));
    EXPECT_TRUE(near(straight.controlPointAt(2), KvGePoint3d(2, 2.0 / 3, 0), 1e-15));
    // Three points on a line: that segment.
    const KvGeImpNurbCurve3d onLine(pointsOf({{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}), kvGeGlobalTol);
    // Both ends are among the 21 samples. The given points have x = y = z, so a sideways swing of
    // the cubic shows as a difference between coordinates.
    for (int i = 0; i <= 20; ++i) {
        const KvGePoint3d p = onLine.evalPoint(onLine.startParam() +
                                               (onLine.endParam() - onLine.startParam()) * i / 20);
        EXPECT_NEAR(p.x, p.y, 1e-12);
        EXPECT_NEAR(p.y, p.z, 1e-12);
    }
}

TEST(NurbsInterpolation, HermiteFormsMatchATangentAtEveryPoint) {
    const KvGeVector3dArray tangents =
        vectorsOf({{1, 1, 0}, {1, 0, 0}, {1, -1, 0.5}, {1, -1, 0}, {0.5, 0, -1}, {1, 1, 0}});
    const KvGeImpNurbCurve3d open(kWave, tangents, kvGeGlobalTol, false);
    const KvGeKnotVector& t = open.fitData()->knots();
    for (int i = 0; i < kWave.length(); ++i) {
        EXPECT_TRUE(near(open.evalPoint(t[i]), kWave[i], 1e-12)) << i;
        EXPECT_TRUE(near(derivative(open, t[i], 1), tangents[i], 1e-11)) << i;
    }
    // A cubic is smooth to 3 less the multiplicity of the knot, here 3 - 2 = 1. Fixing the tangent
    // at each point uses up the freedom that would otherwise make the second derivative
    // continuous.
    EXPECT_EQ(open.continuityAtKnot(5, kvGeGlobalTol), 1) << "double interior knots";

    // Given parameters and derivatives.
    const KvGeKnotVector params = knotsOf({0, 1, 3, 4, 6, 7});
    // The curve has to keep the uneven parameters it is given, so the checks below evaluate at
    // params and not at knots read back from the fit data.
    const KvGeImpNurbCurve3d given(params, kWave, tangents, kvGeGlobalTol, false);
    for (int i = 0; i < kWave.length(); ++i) {
        EXPECT_TRUE(near(given.evalPoint(params[i]), kWave[i], 1e-12)) << i;
        EXPECT_TRUE(near(derivative(given, params[i], 1), tangents[i], 1e-11)) << i;
    }

    // Periodic: closed points, a tangent per distinct point; the seam is as
    // smooth as the rest (first derivative continuous).
    const KvGePoint3dArray ring =
        pointsOf({{2, 0, 0}, {0, 2, 0.5}, {-2, 0, 0}, {0, -2, -0.5}, {2, 0, 0}});
    const KvGeVector3dArray along = vectorsOf({{0, 3, 0}, {-3, 0, 0}, {0, -3, 0}, {3, 0, 0}});
    // The ring has five points but only four tangents: its last point repeats the first, and one
    // tangent serves both sides of the seam.
    const KvGeImpNurbCurve3d closed(ring, along, kvGeGlobalTol, true);
    double period = 0.0;
    ASSERT_TRUE(closed.isPeriodic(period));
    const KvGeKnotVector& u = closed.fitData()->knots();
    // Stops before i = 4, the repeated point, for which there is no tangent.
    for (int i = 0; i + 1 < ring.length(); ++i) {
        EXPECT_TRUE(near(closed.evalPoint(u[i]), ring[i], 1e-12)) << i;
        EXPECT_TRUE(near(derivative(closed, u[i], 1), along[i], 1e-11)) << i;
    }
    EXPECT_TRUE(near(closed.startPoint(), closed.endPoint(), 1e-12));
    // Equal end points alone would still allow a corner at the seam, so the tangents at both ends
    // are compared as well.
    EXPECT_TRUE(near(derivative(closed, closed.startParam(), 1),
                     derivative(closed, closed.endParam(), 1), 1e-11));
}

TEST(NurbsInterpolation, GlobalInterpolationOfEveryDegree) {
    // Degree 5 is the highest that six points can settle: it needs 5 + 1 = 6 control points and
    // leaves a single polynomial piece.
    for (int degree = 1; degree <= 5; ++degree) {
        SCOPED_TRACE(degree);
        const KvGeImpNurbCurve3d curve(degree, kWave, kvGeGlobalTol, false);
        EXPECT_EQ(curve.degree(), degree);
        ASSERT_TRUE(curve.hasFitData());
        const KvGeKnotVector& t = curve.fitData()->knots();
        for (int i = 0; i < kWave.length(); ++i)
            EXPECT_TRUE(near(curve.evalPoint(t[i]), kWave[i], 1e-11)) << i;
    }
    // Periodic: through the points, closing with its derivatives continuous
    // up to the degree less one.
    const KvGePoint3dArray ring = pointsOf(
        {{2, 0, 0}, {1, 2, 0.5}, {-1, 2, 0}, {-2, 0, -0.5}, {-1, -2, 0}, {1, -2, 0.5}, {2, 0, 0}});
    for (int degree = 2; degree <= 4; ++degree) {
        SCOPED_TRACE(degree);
        // The polyline supplies the parameters: the curve has to pass through point i at knot i.
        // The curve itself keeps no fit data to ask, as checked below.
        const KvGeImpPolyline3d polyline(ring);
        const KvGeImpNurbCurve3d curve(degree, polyline, true);
        ASSERT_TRUE(curve.isPeriodicForm());
        EXPECT_FALSE(curve.hasFitData());
        for (int i = 0; i < ring.length(); ++i)
            EXPECT_TRUE(near(curve.evalPoint(polyline.knotAt(i)), ring[i], 1e-11)) << i;
        // Entry k is the derivative of order k + 1. Degree 2 compares one derivative and degree 4
        // compares three; degree 1 would leave none, which is why the loop starts at 2.
        KvGeVector3dArray atStart, atEnd;
        curve.evaluate(curve.startParam(), degree - 1, atStart);
        curve.evaluate(curve.endParam(), degree - 1, atEnd);
        for (int k = 0; k < degree - 1; ++k) EXPECT_TRUE(near(atStart[k], atEnd[k], 1e-9)) << k;
    }
}

TEST(NurbsInterpolation, RelaxationMovesInteriorPointsAtMostTheTolerance) {
    const double r = 0.05;
    const KvGeImpFitData3d original(kWave, KvGeTol(r, 1e-6), false);
    KvGeImpFitData3d relaxed(original);
    relaxed.relax();
    // Relaxing spends the tolerance: both parts are zero afterwards, and the moved points count as
    // exact.
    EXPECT_EQ(relaxed.tolerance().pointTolerance(), 0.0);
    EXPECT_EQ(relaxed.tolerance().vectorTolerance(), 0.0);
    // The end points are not moved at all, hence the tolerance of 0.0.
    EXPECT_TRUE(near(relaxed.controlPointAt(0), kWave[0], 0.0));
    EXPECT_TRUE(near(relaxed.controlPointAt(5), kWave[5], 0.0));
    for (int i = 1; i + 1 < kWave.length(); ++i)
        // These points lie farther than r from the guiding Bezier: each moves r.
        EXPECT_NEAR(relaxed.controlPointAt(i).distanceTo(kWave[i]), r, 1e-12) << i;
    // The knots are worked out again from the moved points: knot 1 is the distance between the
    // first two of them, not between the points as given.
    EXPECT_NEAR(relaxed.knotAt(1), relaxed.controlPointAt(1).distanceTo(relaxed.controlPointAt(0)),
                1e-12);

    // Nothing to relax without a tolerance above the global one.
    KvGeImpFitData3d tight(kWave, kvGeGlobalTol, false);
    tight.relax();
    EXPECT_TRUE(near(tight.controlPointAt(2), kWave[2], 0.0));

    // A curve with a fit tolerance passes through the relaxed points, within
    // the tolerance of its own, which stay as given.
    const KvGeImpNurbCurve3d loose(kWave, KvGeTol(r, 1e-6));
    for (int i = 0; i < kWave.length(); ++i) {
        EXPECT_TRUE(near(loose.fitData()->controlPointAt(i), kWave[i], 0.0));
        KvGePoint3d fit;
        ASSERT_TRUE(loose.fitPointAt(i, fit));
        KvGeImpPointOnCurve3d onCurve;
        // The curve may miss a fit point by up to r, so the distance is measured to the closest
        // point on it. The extra 1e-9 leaves room for rounding in the search.
        loose.closestPointOnCurve(fit, onCurve, kvGeGlobalTol);
        EXPECT_LE(onCurve.point().distanceTo(fit), r + 1e-9) << i;
    }
}

TEST(NurbsInterpolation, FitDataEditsRecomputeTheCurve) {
    KvGeImpNurbCurve3d curve(kWave, kvGeGlobalTol);
    EXPECT_EQ(curve.numFitPoints(), 6);
    // From here each edit works on the outcome of the one before. The parameter of the moved point
    // is read from the fit data after the edit, because recomputing the curve may change it.
    ASSERT_TRUE(curve.setFitPointAt(2, KvGePoint3d(2.5, 4, 1)));
    EXPECT_TRUE(near(curve.evalPoint(curve.fitData()->knotAt(2)), KvGePoint3d(2.5, 4, 1), 1e-12));
    ASSERT_TRUE(curve.insertFitPointAt(1, KvGePoint3d(0.5, 1.5, 0)));
    EXPECT_EQ(curve.numFitPoints(), 7);
    // Only the start flag is set, so (0, 1, 0) is passed without effect and the end keeps its zero
    // second derivative.
    ASSERT_TRUE(curve.setFitTangents(KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), true, false));
    EXPECT_TRUE(near(derivative(curve, curve.startParam(), 1), KvGeVector3d(1, 0, 0), 1e-11));
    EXPECT_TRUE(near(derivative(curve, curve.endParam(), 2), KvGeVector3d(), 1e-11));
    ASSERT_TRUE(curve.removeFitPointAt(1));
    ASSERT_TRUE(curve.setFitData(4, kWave, kvGeGlobalTol));
    EXPECT_EQ(curve.degree(), 4);
    // Bad arguments are tried while the curve still has fit data; after the removal below, these
    // calls could fail for that reason instead.
    EXPECT_FALSE(curve.setFitData(0, kWave, kvGeGlobalTol));
    EXPECT_FALSE(curve.insertFitPointAt(99, KvGePoint3d()));
    // Without fit data there is nothing to edit, so even the index 0 is refused, and so is a
    // second removal.
    ASSERT_TRUE(curve.removeFitData());
    EXPECT_FALSE(curve.hasFitData());
    EXPECT_FALSE(curve.setFitPointAt(0, KvGePoint3d()));
    EXPECT_FALSE(curve.removeFitData());
}
