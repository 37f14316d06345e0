/*
 * Checks length, parameter at length, closest point and point-on-curve queries against answers
 * found another way: circumferences, fine polylines and dense sampling. The sampling helpers use
 * only evalPoint and the parameter range, so an error in a measure is not repeated in its
 * reference. The answers of paramAtLength are fed back into length, so that test relies on the
 * length test holding. Two tests pick a curve from the table by its index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "tests/kernel/splines/NurbsTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"
#include "tests/support/KvGeRandomValues.h"

using namespace kvtest;

namespace {

const double kPi = std::acos(-1.0);

std::vector<NamedNurbs> curves() {
    // The tests rely on row 2 being periodic and row 3 being the trimmed cubic, so new rows belong
    // after these.
    std::vector<NamedNurbs> table = basicNurbsTable();
    // A trimmed curve answers for its interval only.
    auto trimmed = makeCubicNurbs();
    // Only the interval narrows. The curve can still be evaluated outside it, which the
    // point-on-curve test uses at 4.7.
    trimmed->setInterval(KvGeImpInterval(0.5, 4.0, 1e-12), true);
    table.push_back({"cubic on [0.5, 4]", std::move(trimmed)});
    return table;
}

// The length of a fine polyline over [a, b].
double chordLength(const KvGeImpNurbCurve3d& c, double a, double b, int n = 200000) {
    // A chord is never longer than its arc, so the sum approaches the length from below as n
    // grows. Each point is kept as the start of the next chord, which saves evaluating it twice.
    double sum = 0.0;
    KvGePoint3d previous = c.evalPoint(a);
    for (int i = 1; i <= n; ++i) {
        const KvGePoint3d p = c.evalPoint(a + (b - a) * i / n);
        sum += p.distanceTo(previous);
        previous = p;
    }
    return sum;
}

// The nearest point by dense sampling and golden-section refinement around
// the best sample: the answer closestPointOnCurve must not beat.
double nearestBySampling(const KvGeImpNurbCurve3d& c, const KvGePoint3d& q) {
    const double a = c.startParam();
    const double b = c.endParam();
    const int n = 4000;
    int best = 0;
    double bestDistance = 1e300;
    for (int i = 0; i <= n; ++i) {
        const double d = c.evalPoint(a + (b - a) * i / n).distanceTo(q);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    // The bracket reaches one sample to either side of the best and is held to the interval: best
    // = 0 gives just the first 1/4000 of it.
    double lo = a + (b - a) * std::max(best - 1, 0) / n;
    double hi = a + (b - a) * std::min(best + 1, n) / n;
    // About 0.618, the factor by which each step shrinks the bracket. The 200 steps go far past
    // what a double can resolve, so the loop needs no stopping test.
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i < 200; ++i) {
        const double x1 = hi - g * (hi - lo);
        const double x2 = lo + g * (hi - lo);
        // Drops the part beyond the farther probe, which is right as long as the distance has a
        // single low inside the bracket.
        if (c.evalPoint(x1).distanceTo(q) < c.evalPoint(x2).distanceTo(q))
            hi = x2;
        else
            lo = x1;
    }
    // Taking the smaller value means that the refinement cannot worsen the sampled answer. Both
    // are distances to points of the curve, so apart from rounding the result is never below the
    // true minimum.
    return std::min(bestDistance, c.evalPoint((lo + hi) / 2).distanceTo(q));
}

}  // namespace

TEST(NurbsMeasures, LengthsAgreeWithCircumferenceAndFinePolylines) {
    for (double r : {0.5, 2.0, 30.0}) {
        const auto circle = makeRationalCircleNurbs(r);
        // The tolerances scale with the radius: for r = 30 a length of about 188.5 has to be right
        // to 3e-11.
        EXPECT_NEAR(circle->length(circle->startParam(), circle->endParam(), 1e-14 * r),
                    2.0 * kPi * r, 1e-12 * r);
    }
    for (NamedNurbs& named : curves()) {
        SCOPED_TRACE(named.name);
        const KvGeImpNurbCurve3d& c = *named.curve;
        // The uneven insets keep both parameters inside the interval; the trimmed cubic is
        // measured from 0.6 to 3.7.
        const double a = c.startParam() + 0.1;
        const double b = c.endParam() - 0.3;
        const double l = c.length(a, b, 1e-12);
        EXPECT_NEAR(l, chordLength(c, a, b), 1e-8 * l);
        // Length is signed: measuring from b back to a gives the negative.
        EXPECT_DOUBLE_EQ(c.length(b, a, 1e-12), -l);
    }
    // A periodic curve measures across its seam and over whole periods.
    const auto periodicCurve = std::move(curves()[2].curve);
    const KvGeImpNurbCurve3d& periodic = *periodicCurve;
    // The period is 6. Going from 4 to 10 crosses the seam at 6 once, and 13 - 1 = 12 is two
    // periods, so where the measuring starts makes no difference.
    const double whole = periodic.length(0.0, 6.0, 1e-12);
    EXPECT_NEAR(periodic.length(4.0, 10.0, 1e-12), whole, 1e-9);
    EXPECT_NEAR(periodic.length(1.0, 13.0, 1e-12), 2.0 * whole, 1e-9);
    // Rational end spans with tiny end weights take adaptive pieces from
    // their ends.
    const KvGeImpNurbCurve3d spiked(
        2, knotsOf({0, 0, 0, 1, 2, 2, 2}), pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}),
        [] {
            // One weight for each control point. With 0.05 next to 1.0 the curve leaves its start
            // at a speed of 2 * (1.0 / 0.05) * |(1, 2, 0)|, about 89, against 2 at the middle
            // knot, which makes the length hard to integrate evenly.
            KvGeDoubleArray w;
            for (double x : {0.05, 1.0, 1.0, 0.05}) w.append(x);
            return w;
        }(),
        false);
    const double spikedLength = spiked.length(0.0, 2.0, 1e-10);
    EXPECT_NEAR(spikedLength, chordLength(spiked, 0.0, 2.0, 400000), 1e-7 * spikedLength);
}

TEST(NurbsMeasures, ParameterAtLengthInvertsLength) {
    for (NamedNurbs& named : curves()) {
        SCOPED_TRACE(named.name);
        const KvGeImpNurbCurve3d& c = *named.curve;
        const double datum = c.startParam() + 0.37 * (c.endParam() - c.startParam());
        const double ahead = c.length(datum, c.endParam(), 1e-12);
        const double behind = c.length(c.startParam(), datum, 1e-12);
        for (double f : {0.05, 0.5, 0.95}) {
            const double t = c.paramAtLength(datum, f * ahead, true, 1e-12);
            EXPECT_NEAR(c.length(datum, t, 1e-12), f * ahead, 1e-9);
            // With false the length is laid off backwards, so s comes before the datum and is the
            // first argument of length below.
            const double s = c.paramAtLength(datum, f * behind, false, 1e-12);
            EXPECT_NEAR(c.length(s, datum, 1e-12), f * behind, 1e-9);
        }
        double period = 0.0;
        // On an open curve the whole remaining length lands on the end itself, and a longer one
        // has no answer and gives 0.0. A periodic curve can go round again, so it is left out.
        if (!c.isPeriodic(period)) {
            EXPECT_DOUBLE_EQ(c.paramAtLength(datum, ahead, true, 1e-8), c.endParam());
            EXPECT_EQ(c.paramAtLength(datum, ahead + 1.0, true, 1e-8), 0.0);
        }
    }
    // Unit speed: one Newton step lands on t0 + L.
    KvGeImpNurbCurve3d line(1, knotsOf({0, 0, 5, 5}), pointsOf({{0, 0, 0}, {5, 0, 0}}), false);
    EXPECT_NEAR(line.paramAtLength(1.0, 2.5, true, 1e-10), 3.5, 1e-12);
}

TEST(NurbsMeasures, ClosestPointsAgreeWithDenseSamplingAndTakeTheEnds) {
    // Made once for the whole table, so the query points run on from curve to curve and reordering
    // the rows changes which points a curve gets.
    RandomValues random(5);
    for (NamedNurbs& named : curves()) {
        SCOPED_TRACE(named.name);
        const KvGeImpNurbCurve3d& c = *named.curve;
        KvGeImpPointOnCurve3d onCurve;
        for (int i = 0; i < 40; ++i) {
            const KvGePoint3d q = random.point(8.0);
            c.closestPointOnCurve(q, onCurve, kvGeGlobalTol);
            const double t = onCurve.parameter();
            EXPECT_GE(t, c.startParam() - 1e-12);
            EXPECT_LE(t, c.endParam() + 1e-12);
            // Worked out from the returned parameter, so that the parameter is tested and not just
            // the returned point.
            const double found = c.evalPoint(t).distanceTo(q);
            EXPECT_LE(found, nearestBySampling(c, q) + 1e-9) << i;
            // Away from the ends the nearest point is the foot of a perpendicular, so the offset
            // has no part along the unit tangent. At an end this need not hold, hence the margins.
            if (t > c.startParam() + 1e-6 && t < c.endParam() - 1e-6) {
                KvGeVector3dArray d;
                const KvGePoint3d p = c.evaluate(t, 1, d);
                EXPECT_NEAR((p - q).dotProduct(d[0].normal()), 0.0, 1e-7);
            }
        }
        // Beyond an end of an open curve, the end.
        if (!c.isClosed(kvGeGlobalTol)) {
            KvGeVector3dArray d;
            const KvGePoint3d start = c.evaluate(c.startParam(), 1, d);
            c.closestPointOnCurve(start - 3.0 * d[0], onCurve, kvGeGlobalTol);
            EXPECT_NEAR(onCurve.parameter(), c.startParam(), 1e-9);
            // This fills d again, so the step beyond the end follows the tangent there and not the
            // one at the start.
            const KvGePoint3d end = c.evaluate(c.endParam(), 1, d);
            c.closestPointOnCurve(end + 0.5 * d[0], onCurve, kvGeGlobalTol);
            EXPECT_NEAR(onCurve.parameter(), c.endParam(), 1e-9);
        }
        // On the curve, its own parameter.
        const double t0 = c.startParam() + 0.61 * (c.endParam() - c.startParam());
        c.closestPointOnCurve(c.evalPoint(t0), onCurve, kvGeGlobalTol);
        EXPECT_TRUE(near(onCurve.point(), c.evalPoint(t0), 1e-10));
    }
}

TEST(NurbsMeasures, PointOnCurveTestTellsPointsOnFromPointsOff) {
    for (NamedNurbs& named : curves()) {
        SCOPED_TRACE(named.name);
        const KvGeImpNurbCurve3d& c = *named.curve;
        for (int i = 0; i <= 20; ++i) {
            const double t = c.startParam() + (c.endParam() - c.startParam()) * i / 20.0;
            KvGeVector3dArray d;
            const KvGePoint3d p = c.evaluate(t, 1, d);
            double found = -1.0;
            ASSERT_TRUE(c.isOnWithParam(p, found, kvGeGlobalTol)) << t;
            // Compared as points, not parameters: on a closed curve the start and the end share
            // one place, and either parameter is a right answer.
            EXPECT_TRUE(near(c.evalPoint(found), p, 1e-10));
            EXPECT_TRUE(c.isOn(p, kvGeGlobalTol));
            // 1e-6 off, across the tangent.
            KvGeVector3d across = d[0].crossProduct(KvGeVector3d(0.3, -0.2, 1.0)).normal();
            // A marker value: when the answer is no, the output parameter must not be written.
            double untouched = -7.0;
            // The offset is square to the tangent, so it takes the point off the curve by its full
            // 1e-6 instead of sliding along it.
            EXPECT_FALSE(c.isOnWithParam(p + 1e-6 * across, untouched, kvGeGlobalTol)) << t;
            EXPECT_EQ(untouched, -7.0);
        }
    }
    // The trimmed curve does not hold the points of its knot range outside
    // its interval.
    const auto trimmedCurve = std::move(curves()[3].curve);
    const KvGeImpNurbCurve3d& trimmed = *trimmedCurve;
    double t = 0.0;
    // 4.7 lies past the end of the interval at 4, yet evalPoint still gives a point there; the
    // query has to go by the interval.
    EXPECT_FALSE(trimmed.isOnWithParam(trimmed.evalPoint(4.7), t, kvGeGlobalTol));
}
