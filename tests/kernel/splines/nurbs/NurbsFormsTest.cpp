/*
 * Checks that changing the form of a NURBS curve (periodic or open, closed or opened, rational,
 * joined, reversed) moves its points only where the operation is meant to. The operations change a
 * curve in place, so most checks keep an untouched curve beside the edited one and compare the two
 * by sampling. gap serves where both curves share a parametrisation, and distanceBetween where
 * only the shapes can be expected to agree. Expected ranges, counts and multiplicities follow from
 * the small knot vectors written in the tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/polyline/KvGeImpFitData3d.h"
#include "tests/kernel/splines/NurbsTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"

using namespace kvtest;

namespace {

// Compares at equal parameters over the range of x, both ends included, so y has to be defined
// there but may extend further. A curve of the right shape with shifted parameters therefore still
// shows a gap.
double gap(const KvGeImpNurbCurve3d& x, const KvGeImpNurbCurve3d& y) {
    double worst = 0.0;
    for (int i = 0; i <= 500; ++i) {
        const double t = x.startParam() + (x.endParam() - x.startParam()) * i / 500.0;
        worst = std::max(worst, x.evalPoint(t).distanceTo(y.evalPoint(t)));
    }
    return worst;
}

// Largest distance from points of x to the curve y.
double distanceBetween(const KvGeImpNurbCurve3d& x, const KvGeImpNurbCurve3d& y) {
    double worst = 0.0;
    KvGeImpPointOnCurve3d onY;
    for (int i = 0; i <= 200; ++i) {
        const KvGePoint3d p =
            x.evalPoint(x.startParam() + (x.endParam() - x.startParam()) * i / 200.0);
        // The search runs one way, from x to y. Parts of y far from x add nothing, which lets a
        // short piece be tested against a longer chain containing it.
        y.closestPointOnCurve(p, onY, kvGeGlobalTol);
        worst = std::max(worst, onY.point().distanceTo(p));
    }
    return worst;
}

// A closed clamped cubic: its first and last control points coincide.
std::unique_ptr<KvGeImpNurbCurve3d> closedCubic() {
    // Degree 3 with 7 control points needs 7 + 3 + 1 = 11 knots. The range is 0 to 4, in four
    // spans of length 1.
    return std::make_unique<KvGeImpNurbCurve3d>(
        3, knotsOf({0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}),
        pointsOf({{0, 0, 0}, {2, -1, 0}, {4, 1, 1}, {3, 4, 0}, {0, 4, -1}, {-2, 2, 0}, {0, 0, 0}}),
        false);
}

// order counts from 1: the array starts with the first derivative, so order 1 reads d[0]. Order 0
// would index before the array.
KvGeVector3d derivative(const KvGeImpNurbCurve3d& c, double t, int order) {
    KvGeVector3dArray d;
    c.evaluate(t, order, d);
    return d[order - 1];
}

}  // namespace

TEST(NurbsForms, PeriodicAndOpenFormsHoldTheSameCurve) {
    const auto reference = closedCubic();
    KvGeImpNurbCurve3d curve(*reference);
    curve.convertToPeriodic();
    ASSERT_TRUE(curve.isPeriodicForm());
    const int n = curve.numControlPoints();
    EXPECT_TRUE(near(curve.controlPoints()[n - 1], curve.controlPoints()[0], 0.0));
    // The periodic form holds as many knots as control points, while the clamped form needs degree
    // + 1 more, such as 11 knots for 7 points.
    EXPECT_EQ(curve.numKnots(), n);
    EXPECT_LE(gap(curve, *reference), 1e-12);

    curve.convertToNonPeriodic();
    EXPECT_FALSE(curve.isPeriodicForm());
    // Multiplicity 4, which is degree + 1, at both ends means the curve is clamped again.
    EXPECT_EQ(curve.knots().multiplicityAt(0), 4);
    EXPECT_EQ(curve.knots().multiplicityAt(curve.numKnots() - 1), 4);
    EXPECT_LE(gap(curve, *reference), 1e-12);

    // Closing the ends of an open curve onto each other makes it periodic.
    KvGeImpNurbCurve3d edited(*makeCubicNurbs());
    edited.setControlPointAt(edited.numControlPoints() - 1, edited.controlPointAt(0));
    EXPECT_TRUE(edited.isPeriodicForm());
    // A periodic curve given a part of its range stops being periodic and
    // keeps its points there.
    KvGeImpNurbCurve3d part(*reference);
    part.convertToPeriodic();
    part.setInterval(KvGeImpInterval(1.0, 3.0, 1e-12), true);
    EXPECT_FALSE(part.isPeriodicForm());
    // Only parameters 1 to 3 are sampled, since gap takes its range from part. Swapping the
    // arguments would evaluate part outside its interval.
    EXPECT_LE(gap(part, *reference), 1e-12);
}

TEST(NurbsForms, ClosingSnapsOrBridgesTheEnds) {
    // Ends 1 apart: raised to a cubic and bridged by a Hermite cubic of
    // parameter length 1.
    KvGeImpNurbCurve3d quadratic(2, knotsOf({0, 0, 0, 1, 2, 2, 2}),
                                 pointsOf({{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {1, 0, 0}}), false);
    // The copy has to be taken before closeCurve, which rewrites the curve in place.
    const KvGeImpNurbCurve3d original(quadratic);
    quadratic.closeCurve();
    EXPECT_EQ(quadratic.degree(), 3);
    EXPECT_TRUE(quadratic.isClosed(kvGeGlobalTol));
    // The old range 0 to 2 plus the bridge of length 1 gives 3.
    EXPECT_NEAR(quadratic.endParam() - quadratic.startParam(), 3.0, 1e-12);
    for (int i = 0; i <= 40; ++i) {
        // Sampling stops at 2, where the original ends. The bridge beyond it has nothing to be
        // compared with.
        const double t = 2.0 * i / 40.0;
        EXPECT_TRUE(near(quadratic.evalPoint(t), original.evalPoint(t), 1e-12));
    }

    // Ends 1e-9 apart: the last control point moves onto the first.
    KvGeImpNurbCurve3d nearly(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}),
                              pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {1e-9, 0, 0}}), false);
    nearly.closeCurve();
    // Still four control points, so no bridge was added.
    EXPECT_EQ(nearly.numControlPoints(), 4);
    EXPECT_TRUE(near(nearly.controlPointAt(3), KvGePoint3d(0, 0, 0), 0.0));
    EXPECT_TRUE(near(nearly.endPoint(), KvGePoint3d(0, 0, 0), 1e-15));

    // With fit data the fit points are closed and the curve refitted: a
    // periodic cubic through them, smooth across the seam.
    const KvGePoint3dArray fit = pointsOf({{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 1}, {-1, 1, 0}});
    KvGeImpNurbCurve3d fitted(fit, kvGeGlobalTol);
    fitted.closeCurve();
    EXPECT_TRUE(fitted.isPeriodicForm());
    EXPECT_TRUE(near(fitted.startPoint(), fitted.endPoint(), 1e-12));
    // Equal first derivatives at both ends show that the seam has no corner and no jump in speed.
    // Coinciding end points alone would not show this.
    EXPECT_TRUE(near(derivative(fitted, fitted.startParam(), 1),
                     derivative(fitted, fitted.endParam(), 1), 1e-10));
    for (int i = 0; i < fit.length(); ++i) {
        double t = 0.0;
        // Refitting may give the fit points new parameters, so each point is searched for on the
        // curve. The parameter found in t is not used.
        EXPECT_TRUE(fitted.isOnWithParam(fit[i], t, kvGeGlobalTol)) << i;
    }

    // Opening drops the last span.
    KvGeImpNurbCurve3d opened(*closedCubic());
    opened.openCurve();
    // The spans of closedCubic are 1 long, so dropping the last takes the end from 4 to 3.
    EXPECT_NEAR(opened.endParam(), 3.0, 1e-12);
    EXPECT_FALSE(opened.isClosed(kvGeGlobalTol));
}

TEST(NurbsForms, RationalFormsAndJoinsKeepTheShape) {
    KvGeImpNurbCurve3d cubic(*makeCubicNurbs());
    ASSERT_TRUE(cubic.convertToRational(1.0));
    EXPECT_TRUE(cubic.isRational());
    EXPECT_DOUBLE_EQ(cubic.weightAt(3), 1.0);
    EXPECT_LE(gap(cubic, *makeCubicNurbs()), 1e-15);
    auto circle = makeRationalCircleNurbs();
    KvGeImpNurbCurve3d heavier(*circle);
    // The circle is rational already. A factor common to all weights cancels between numerator and
    // denominator, so the points must stay put.
    heavier.convertToRational(2.5);
    EXPECT_LE(gap(heavier, *circle), 1e-14);
    // A zero weight is refused and reported through the return value.
    EXPECT_FALSE(heavier.convertToRational(0.0));

    // Two cubics meeting end to start: one control point fewer, a joint of
    // multiplicity 3, and both shapes one after the other.
    const KvGeImpNurbCurve3d first(
        3, knotsOf({0, 0, 0, 0, 1, 2, 2, 2, 2}),
        pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}}), false);
    const KvGeImpNurbCurve3d second(3, knotsOf({5, 5, 5, 5, 6, 6, 6, 6}),
                                    pointsOf({{4, 0, 0}, {5, -1, 0}, {6, -1, 1}, {7, 0, 0}}),
                                    false);
    KvGeImpNurbCurve3d joined(first);
    joined.appendCurve(second);
    // 5 + 4 control points, less the one shared at the joint, make 8.
    EXPECT_EQ(joined.numControlPoints(), 8);
    // The joined knots are 0 four times, 1, 2 three times and 3 four times, so index 5 is the
    // first knot of the joint.
    EXPECT_EQ(joined.knots().multiplicityAt(5), 3);
    // second runs from 5 to 6 and is shifted to follow on at 2, so its parameter 5 + s becomes 2 +
    // s in the joined curve.
    EXPECT_NEAR(joined.endParam(), 3.0, 1e-12);
    for (int i = 0; i <= 20; ++i) {
        EXPECT_TRUE(near(joined.evalPoint(2.0 * i / 20), first.evalPoint(2.0 * i / 20), 1e-12));
        EXPECT_TRUE(
            near(joined.evalPoint(2.0 + i / 20.0), second.evalPoint(5.0 + i / 20.0), 1e-12));
    }
    // A quadratic rational arc joined to a cubic: degree and weights are
    // matched, the shapes kept.
    KvGeImpNurbCurve3d arc(*circle);
    // acos(-1.0) is pi, so the arc keeps parameters 0 to pi/2. The cubic appended to it starts at
    // (0, 2, 0).
    arc.trimToParams(0.0, std::acos(-1.0) / 2);
    KvGeImpNurbCurve3d mixed(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}),
                             pointsOf({{0, 2, 0}, {-1, 2, 0}, {-2, 1, 0}, {-2, 0, 0}}), false);
    KvGeImpNurbCurve3d chain(arc);
    chain.appendCurve(mixed);
    EXPECT_EQ(chain.degree(), 3);
    EXPECT_TRUE(chain.isRational());
    // Nearest distances are used because this check concerns shape, not parameters. Each piece is
    // measured against the chain, since the chain also holds points far from that piece.
    EXPECT_LE(distanceBetween(arc, chain), 1e-10);
    EXPECT_LE(distanceBetween(mixed, chain), 1e-10);
}

TEST(NurbsForms, ReversalRunsTheSameCurveBackwards) {
    std::vector<std::unique_ptr<KvGeImpNurbCurve3d>> table;
    table.push_back(makeCubicNurbs());
    table.push_back(makeRationalCircleNurbs());
    table.push_back(closedCubic());
    table.back()->convertToPeriodic();
    for (const auto& curve : table) {
        KvGeImpNurbCurve3d reversed(*curve);
        reversed.reverseParam();
        EXPECT_EQ(reversed.isPeriodicForm(), curve->isPeriodicForm());
        // Reversal keeps the range and maps t to start + end - t. On the range 0 to 4, the point
        // at 1 is found at 3 afterwards.
        const double sum = curve->startParam() + curve->endParam();
        for (int i = 0; i <= 50; ++i) {
            const double t =
                curve->startParam() + (curve->endParam() - curve->startParam()) * i / 50.0;
            EXPECT_TRUE(near(reversed.evalPoint(sum - t), curve->evalPoint(t), 1e-12));
        }
        // A second reversal has to restore the parametrisation as well as the shape.
        reversed.reverseParam();
        EXPECT_LE(gap(reversed, *curve), 1e-12);
        EXPECT_DOUBLE_EQ(reversed.startParam(), curve->startParam());
    }
    // The interval is mirrored in the knot range.
    KvGeImpNurbCurve3d part(
        3, knotsOf({0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}),
        pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}, {6, 0, 0}}),
        false);
    // The knots span 0 to 4, so the interval 1 to 2 becomes 4 - 2 = 2 to 4 - 1 = 3. Mirroring
    // within the interval itself would have left it at 1 to 2.
    part.setInterval(KvGeImpInterval(1.0, 2.0, 1e-12), true);
    part.reverseParam();
    EXPECT_DOUBLE_EQ(part.startParam(), 2.0);
    EXPECT_DOUBLE_EQ(part.endParam(), 3.0);
}
