/*
 * Compares the evaluation of KvGeImpNurbCurve3d with ReferenceSpline, a separate evaluator, over a
 * table of open, rational, unclamped and periodic curves. cases() builds each curve together with
 * its reference, and parameters() picks the places where a wrong span would show: the knots and
 * the doubles right beside them. Points and derivatives are checked in evaluation modes 0 and 1,
 * and again through point-on-curve records. The remaining tests cover wrapping over the period,
 * parameters that are not finite and very short end spans.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "tests/kernel/splines/NurbsTestCurves.h"
#include "tests/support/KvGeRandomValues.h"

using namespace kvtest;

namespace {

struct Case {
    std::string name;
    ReferenceSpline reference;
    std::unique_ptr<KvGeImpNurbCurve3d> curve;
    // A periodic curve takes a parameter below its range from the end of
    // the period, where the reference is asked.
    double period = 0.0;
    // One period is enough, since parameters() goes below the range by a single double. With a
    // start of 0 and a period of 6 that tiny negative value plus 6 rounds to 6, the end of the
    // reference's range.
    double referenceParam(double t) const {
        return period > 0.0 && t < reference.rangeStart() ? t + period : t;
    }
};

KvGeKnotVector knotVector(const std::vector<double>& values) {
    KvGeKnotVector knots(kvGeKnotTolerance);
    for (double k : values) knots.append(k);
    return knots;
}

KvGePoint3dArray pointArray(const std::vector<KvGePoint3d>& values) {
    KvGePoint3dArray points;
    for (const KvGePoint3d& p : values) points.append(p);
    return points;
}

// An open curve built from the reference's own definition.
Case openCase(std::string name, ReferenceSpline reference) {
    Case c{std::move(name), std::move(reference), nullptr, 0.0};
    // The argument has been moved from by now, so the curve must be built from the copy held in
    // the case.
    const ReferenceSpline& r = c.reference;
    if (r.weights.empty()) {
        c.curve.reset(
            new KvGeImpNurbCurve3d(r.degree, knotVector(r.knots), pointArray(r.points), false));
    } else {
        KvGeDoubleArray weights;
        for (double w : r.weights) weights.append(w);
        c.curve.reset(new KvGeImpNurbCurve3d(r.degree, knotVector(r.knots), pointArray(r.points),
                                             weights, false));
    }
    return c;
}

// A random clamped curve with interior knots repeated up to the degree.
ReferenceSpline randomClamped(int degree, bool rational, RandomValues& random) {
    ReferenceSpline r;
    r.degree = degree;
    std::vector<double> interior;
    double k = 0.0;
    for (int span = 0; span < 5; ++span) {
        // Steps of at least 0.3 keep the distinct knots well apart, so no two spans run together.
        k += random.uniform(0.3, 1.7);
        // The third knot is repeated as often as the degree, where only the position stays
        // continuous, and the fourth one time less. For degree 3 the copies are 1, 1, 3, 2 and 1,
        // so 8 interior knots; with 4 at each end that is 16 knots and 16 - 3 - 1 = 12 points. For
        // degree 1 the maximum keeps the fourth knot from vanishing.
        const int copies = span == 2 ? degree : (span == 3 ? std::max(1, degree - 1) : 1);
        for (int c = 0; c < copies; ++c) interior.push_back(k);
    }
    const double end = k + random.uniform(0.3, 1.7);
    for (int i = 0; i <= degree; ++i) r.knots.push_back(0.0);
    for (double x : interior) r.knots.push_back(x);
    for (int i = 0; i <= degree; ++i) r.knots.push_back(end);
    const int n = static_cast<int>(r.knots.size()) - degree - 1;
    for (int i = 0; i < n; ++i) {
        r.points.push_back(random.point(5.0));
        if (rational) r.weights.push_back(random.uniform(0.3, 3.0));
    }
    return r;
}

std::vector<Case> cases() {
    std::vector<Case> table;
    // One generator feeds the rows in turn, so a random row put in before others changes the
    // curves of those after it.
    RandomValues random(7);
    for (int degree = 1; degree <= 7; ++degree)
        table.push_back(openCase("clamped degree " + std::to_string(degree),
                                 randomClamped(degree, false, random)));
    table.push_back(openCase("rational degree 3", randomClamped(3, true, random)));
    table.push_back(openCase("rational degree 5", randomClamped(5, true, random)));

    // Unclamped knots: the curve is clamped onto [k_p, k_(K-p-1)] and keeps
    // its shape there.
    ReferenceSpline unclamped;
    unclamped.degree = 2;
    // Eight knots fit 5 points of degree 2, and the range is [k_2, k_5] = [2, 5].
    unclamped.knots = {0, 1, 2, 3, 4, 5, 6, 7};
    unclamped.points = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 2}, {6, 1, 0}};
    table.push_back(openCase("unclamped quadratic", unclamped));

    // The rational circle of the test support.
    Case circle{"rational circle", {}, makeRationalCircleNurbs(2.0), 0.0};
    // The reference is filled from what the curve reads back: Euclidean points with their weights
    // beside them, not the stored products.
    circle.reference.degree = 2;
    for (int i = 0; i < circle.curve->numKnots(); ++i)
        circle.reference.knots.push_back(circle.curve->knotAt(i));
    for (int i = 0; i < circle.curve->numControlPoints(); ++i) {
        circle.reference.points.push_back(circle.curve->controlPointAt(i));
        circle.reference.weights.push_back(circle.curve->weightAt(i));
    }
    table.push_back(std::move(circle));

    // Periodic input (n distinct points, n + 1 knots); the reference is the
    // open curve that repeats the first p points and extends the knots by
    // the period on both sides.
    const int p = 3;
    const std::vector<double> k = {0.0, 1.0, 1.5, 3.0, 4.0, 5.5, 6.0};
    const std::vector<KvGePoint3d> q = {{0, 0, 0}, {2, 1, 0}, {4, 0, 1},
                                        {5, 3, 0}, {3, 5, 1}, {0, 4, 0}};
    const int n = static_cast<int>(q.size());
    const double period = k[n] - k[0];
    ReferenceSpline periodic;
    periodic.degree = p;
    // The three knots before the range are 3 - 6 = -3, 4 - 6 = -2 and 5.5 - 6 = -0.5; the three
    // after it are 7, 7.5 and 9. That makes 13 knots, which matches 6 + 3 points of degree 3, and
    // the range stays [0, 6].
    for (int i = p; i >= 1; --i) periodic.knots.push_back(k[n - i] - period);
    for (double x : k) periodic.knots.push_back(x);
    for (int i = 1; i <= p; ++i) periodic.knots.push_back(k[i] + period);
    periodic.points = q;
    for (int i = 0; i < p; ++i) periodic.points.push_back(q[i]);
    Case closed{"periodic cubic", periodic, nullptr, period};
    closed.curve.reset(new KvGeImpNurbCurve3d(p, knotVector(k), pointArray(q), true));
    table.push_back(std::move(closed));
    return table;
}

// Every distinct knot of the range, the doubles just off it on both sides,
// and points between.
std::vector<double> parameters(const ReferenceSpline& r) {
    std::vector<double> ts;
    const double lo = r.rangeStart();
    const double hi = r.rangeEnd();
    for (double k : r.knots) {
        if (k < lo || k > hi || (!ts.empty() && k == ts.back())) continue;
        ts.push_back(k);
        // The far values only give the direction of the step. One double to either side of a knot
        // belongs to different spans, and at a repeated knot the derivatives may jump between
        // them.
        ts.push_back(std::nextafter(k, -1e300));
        ts.push_back(std::nextafter(k, 1e300));
    }
    for (int i = 1; i < 40; ++i) ts.push_back(lo + (hi - lo) * i / 40.0);
    return ts;
}

}  // namespace

TEST(NurbsEvaluation, PointsAndDerivativesAgreeWithCoxDeBoorInBothModes) {
    for (Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // A refused definition leaves an empty curve that still answers calls, so this stops the
        // test before it compares such answers.
        ASSERT_EQ(c.curve->numKnots() > 0, true);
        const std::vector<double> ts = parameters(c.reference);
        // The largest size of each order over all parameters is gathered first. The bounds below
        // are relative to it, so a point or derivative that happens to be near zero is not held to
        // an impossible bound.
        double scale[4] = {0, 0, 0, 0};
        for (double t : ts) {
            const std::vector<KvGeVector3d> ref = c.reference.evaluate(c.referenceParam(t), 3);
            for (int k = 0; k < 4; ++k) scale[k] = std::max(scale[k], ref[k].length());
        }
        // Beyond the degree a polynomial curve's derivatives vanish exactly;
        // the reference holds only rounding there.
        const bool polynomial = c.reference.weights.empty();
        EXPECT_NEAR(c.curve->startParam(), c.reference.rangeStart(), 1e-15);
        EXPECT_NEAR(c.curve->endParam(), c.reference.rangeEnd(), 1e-15);
        for (int mode = 0; mode <= 1; ++mode) {
            // The mode is switched on the same curve, so mode 1 also has to work after the curve
            // has already been evaluated in mode 0.
            c.curve->setEvaluationMode(mode);
            for (double t : ts) {
                const std::vector<KvGeVector3d> ref = c.reference.evaluate(c.referenceParam(t), 3);
                const KvGePoint3d expected = KvGePoint3d() + ref[0];
                EXPECT_LE(c.curve->evalPoint(t).distanceTo(expected), 1e-12 * scale[0])
                    << "mode " << mode << " t " << t;
                KvGeVector3dArray d;
                const KvGePoint3d p = c.curve->evaluate(t, 3, d);
                ASSERT_EQ(d.length(), 3);
                EXPECT_LE(p.distanceTo(expected), 1e-12 * scale[0]) << "t " << t;
                for (int k = 1; k <= 3; ++k) {
                    // A line's second and third derivatives must be exactly 0. Rational curves are
                    // left out, because the quotient has derivatives beyond the degree.
                    if (polynomial && k > c.reference.degree)
                        EXPECT_EQ(d[k - 1].length(), 0.0) << "t " << t << " order " << k;
                    else
                        EXPECT_LE((d[k - 1] - ref[k]).length(), 1e-12 * scale[k])
                            << "mode " << mode << " t " << t << " order " << k;
                }
            }
        }
    }
}

TEST(NurbsEvaluation, PointsOnTheCurveReadTheSameValuesThroughTheirRecords) {
    for (Case& c : cases()) {
        SCOPED_TRACE(c.name);
        RandomValues random(3);
        const KvGeMatrix3d frame = random.affine();
        KvGeImpPointOnCurve3d plain(c.curve.get());
        KvGeImpPointOnCurve3d moved(c.curve.get());
        // The transform belongs to this record and not to the curve: plain reads the same curve
        // and must keep giving untransformed values. It is set before the parameters, so it also
        // has to outlast each setParameter().
        moved.transformBy(frame);
        const double lo = c.reference.rangeStart();
        const double hi = c.reference.rangeEnd();
        for (int i = 0; i <= 12; ++i) {
            const double t = lo + (hi - lo) * i / 12.0;
            const std::vector<KvGeVector3d> ref = c.reference.evaluate(t, 3);
            // The added 1 keeps the bound above zero where the curve passes through the origin.
            const double size = ref[0].length() + 1.0;
            plain.setParameter(t);
            moved.setParameter(t);
            EXPECT_LE(plain.point().distanceTo(KvGePoint3d() + ref[0]), 1e-11 * size);
            KvGePoint3d image = KvGePoint3d() + ref[0];
            image.transformBy(frame);
            EXPECT_LE(moved.point().distanceTo(image), 1e-10 * size);
            for (int k = 1; k <= 3; ++k) {
                const double reach = 1e-10 * (ref[k].length() + 1.0);
                EXPECT_LE((plain.derivative(k) - ref[k]).length(), reach) << k;
                KvGeVector3d v = ref[k];
                v.transformBy(frame);
                // The bound is ten times wider than for the plain record, since the affine map can
                // enlarge rounding errors along with the vector.
                EXPECT_LE((moved.derivative(k) - v).length(), 10.0 * reach) << k;
            }
        }
    }
}

TEST(NurbsEvaluation, RationalCircleLiesOnItsCircle) {
    const auto circle = makeRationalCircleNurbs(3.0);
    for (int mode = 0; mode <= 1; ++mode) {
        circle->setEvaluationMode(mode);
        for (int i = 0; i <= 1000; ++i) {
            const double t =
                circle->startParam() + (circle->endParam() - circle->startParam()) * i / 1000.0;
            // The bound is 1.2e-14, a few dozen rounding steps at a radius of 3, so a mere
            // approximation of the circle would fail.
            EXPECT_NEAR(circle->evalPoint(t).distanceTo(KvGePoint3d()), 3.0, 3e-15 * 4);
        }
    }
    KvGeVector3dArray d;
    const KvGePoint3d start = circle->evaluate(circle->startParam(), 1, d);
    // On a circle about the origin the first derivative is perpendicular to the radius.
    EXPECT_NEAR((start - KvGePoint3d()).dotProduct(d[0]), 0.0, 1e-12);
}

TEST(NurbsEvaluation, PeriodicCurveRepeatsEveryPeriodAndWrapsFarParameters) {
    const std::vector<double> k = {0.0, 1.0, 1.5, 3.0, 4.0, 5.5, 6.0};
    const KvGePoint3dArray q =
        pointArray({{0, 0, 0}, {2, 1, 0}, {4, 0, 1}, {5, 3, 0}, {3, 5, 1}, {0, 4, 0}});
    KvGeImpNurbCurve3d curve(3, knotVector(k), q, true);
    double period = 0.0;
    ASSERT_TRUE(curve.isPeriodic(period));
    EXPECT_DOUBLE_EQ(period, 6.0);
    // The list holds the start of the range and a value just before the seam, where a wrong
    // reduction would land on the wrong side.
    for (double t : {0.0, 0.7, 2.9, 5.99}) {
        EXPECT_LE(curve.evalPoint(t + period).distanceTo(curve.evalPoint(t)), 1e-12);
        EXPECT_LE(curve.evalPoint(t - 3 * period).distanceTo(curve.evalPoint(t)), 1e-12);
    }
    // Far away a period no longer changes t: reduced at once, not stepped.
    const KvGePoint3d far = curve.evalPoint(1e300);
    EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.y) && std::isfinite(far.z));
    // Doubles of this size lie 1024 apart, so adding a period of 6 changes nothing here either;
    // this covers the negative side.
    EXPECT_TRUE(std::isfinite(curve.evalPoint(-7.3e18).x));
}

TEST(NurbsEvaluation, ParametersThatAreNotFiniteAreRefused) {
    const auto cubic = makeCubicNurbs();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double t : {nan, inf, -inf}) {
        EXPECT_TRUE(std::isnan(cubic->evalPoint(t).x));
        KvGeVector3dArray d;
        EXPECT_TRUE(std::isnan(cubic->evaluate(t, 2, d).y));
        // The array still gets the requested length, filled with NaN, so a caller may index it
        // without first checking the point.
        ASSERT_EQ(d.length(), 2);
        EXPECT_TRUE(std::isnan(d[1].z));
        KvGeImpPointOnCurve3d onCurve(cubic.get(), t);
        EXPECT_TRUE(std::isnan(onCurve.point().x));
        EXPECT_TRUE(std::isnan(cubic->length(0.0, t, 1e-10)));
    }
    // The curve still evaluates as before.
    EXPECT_LE(cubic->evalPoint(0.0).distanceTo(KvGePoint3d(0, 0, 0)), 1e-15);
}

TEST(NurbsEvaluation, RangeEndsStayInTheirOwnSpansHoweverShort) {
    // End spans far shorter than the step off the range ends: the end points
    // are still the end control points, not a neighbour span's extension.
    KvGeKnotVector knots(1e-12);
    for (double k :
         {0.0, 0.0, 0.0, 0.0, 1e-9, 1.0, 1.0 + 3e-10, 1.0 + 3e-10, 1.0 + 3e-10, 1.0 + 3e-10})
        knots.append(k);
    const KvGePoint3dArray points =
        pointArray({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 3, 0}, {4, 0, 1}, {5, 1, 0}});
    KvGeImpNurbCurve3d curve(3, knots, points, false);
    // All ten knots must have been kept; otherwise the short spans under test would be gone.
    ASSERT_EQ(curve.numKnots(), 10);
    for (int mode = 0; mode <= 1; ++mode) {
        curve.setEvaluationMode(mode);
        // The end knots are repeated four times, so a cubic starts and ends exactly on its first
        // and last control points.
        EXPECT_LE(curve.evalPoint(curve.startParam()).distanceTo(points[0]), 1e-9);
        EXPECT_LE(curve.evalPoint(curve.endParam()).distanceTo(points[5]), 1e-9);
    }
}
