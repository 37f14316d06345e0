/*
 * Checks fit data: points with knots, a fit tolerance, and tangents given per point, for one or
 * both ends, or not at all. The tangents form one list that is read by index and by end, so the
 * tests compare tangentAt and numTangents with startTangent and endTangent after each kind of
 * change. Some data are built from arrays and then cleaned, closed or transformed. Others are
 * sampled from a curve, where points and tangents are compared with the curve at the data's own
 * knots and the steps are measured against the tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/polyline/KvGeImpFitData3d.h"
#include "tests/kernel/splines/SplineTestSupport.h"
#include "tests/support/KvGeRandomValues.h"

using namespace kvtest;

namespace {

// Two unit legs at a right angle, so the chord-length knots are 0, 1, 2.
KvGePoint3dArray threePoints() { return pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}); }

// Keeps the order of the list; how many vectors it holds decides whether they stand for the points
// or just for the ends.
KvGeVector3dArray vectorsOf(std::initializer_list<KvGeVector3d> list) {
    KvGeVector3dArray vectors;
    for (const KvGeVector3d& v : list) vectors.append(v);
    return vectors;
}

}  // namespace

TEST(FitData, RoundTripsPointsTangentsAndTolerance) {
    const KvGeTol tol(1e-3, 1e-5);
    const KvGeVector3dArray tangents = vectorsOf({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const KvGeImpFitData3d data(threePoints(), tangents, tol, false);
    EXPECT_EQ(data.type(true), 40);
    ASSERT_EQ(data.numControlPoints(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(near(data.controlPointAt(i), threePoints()[i])) << i;
        EXPECT_TRUE(near(data.tangentAt(i), tangents[i])) << i;
    }
    EXPECT_EQ(data.knotAt(2), 2.0);
    EXPECT_EQ(data.tolerance().pointTolerance(), 1e-3);
    EXPECT_EQ(data.tolerance().vectorTolerance(), 1e-5);
    EXPECT_TRUE(data.startTangentGiven() && data.endTangentGiven());
    // Three tangents for three points: the first and last of them also answer as the end tangents.
    EXPECT_TRUE(data.hasTangentPerPoint());
    KvGeVector3dArray out;
    data.tangents(out);
    EXPECT_EQ(out.length(), 3);

    // Copies and assignment carry all of it.
    const KvGeImpFitData3d copy(data);
    EXPECT_TRUE(copy.isEqualTo(data, kvGeGlobalTol));
    KvGeImpFitData3d assigned;
    assigned = data;
    EXPECT_TRUE(assigned.isEqualTo(data, kvGeGlobalTol));
    // Returns a new object that the caller deletes.
    KvGeImpObject* clone = data.copyNear(&data);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(static_cast<KvGeImpFitData3d*>(clone)->isEqualTo(data, kvGeGlobalTol));
    delete clone;

    // Each part takes part in the equality.
    KvGeImpFitData3d other(data);
    other.setTangentAt(1, KvGeVector3d(1, 2, 0));
    EXPECT_FALSE(other.isEqualTo(data, kvGeGlobalTol));
    // Starts again from the original, so that the tolerance is the one difference in the next
    // check.
    other = data;
    other.setTolerance(KvGeTol(1e-3, 1e-6));
    EXPECT_FALSE(other.isEqualTo(data, kvGeGlobalTol));
    // The points agree, so a refusal has to come from something else. The check passes as soon as
    // one of the two directions refuses.
    EXPECT_FALSE(KvGeImpPolyline3d(threePoints()).isEqualTo(data, kvGeGlobalTol) &&
                 data.isEqualTo(KvGeImpPolyline3d(threePoints()), kvGeGlobalTol));
}

TEST(FitData, EndTangents) {
    // The two flags say which end tangents count: the start vector is zero and marked as not
    // given, the end one is given.
    KvGeImpFitData3d data(threePoints(), KvGeVector3d(), KvGeVector3d(0, 1, 0), false, true,
                          kvGeGlobalTol);
    KvGeVector3d v(9, 9, 9);
    EXPECT_FALSE(data.startTangent(v));
    // When there is no such tangent the argument is left as it was, which the 9s make visible.
    EXPECT_TRUE(near(v, KvGeVector3d(9, 9, 9)));
    ASSERT_TRUE(data.endTangent(v));
    EXPECT_TRUE(near(v, KvGeVector3d(0, 1, 0)));
    data.setStartTangent(KvGeVector3d(1, 0, 0));
    // The start tangent goes in front, so the end tangent given earlier is now at index 1.
    ASSERT_EQ(data.numTangents(), 2);
    EXPECT_TRUE(near(data.tangentAt(0), KvGeVector3d(1, 0, 0)));
    EXPECT_TRUE(near(data.tangentAt(1), KvGeVector3d(0, 1, 0)));
    data.setEndTangent(KvGeVector3d(0, 2, 0));
    // Setting an end that already has a tangent replaces it, and the count stays at 2.
    EXPECT_EQ(data.numTangents(), 2);
    EXPECT_TRUE(near(data.tangentAt(1), KvGeVector3d(0, 2, 0)));

    // A copy with only a start tangent keeps exactly that.
    data.clearEndTangent();
    // The second call must do nothing. If it simply dropped the last entry it would take the start
    // tangent, and the count below would be 0 instead of 1.
    data.clearEndTangent();
    ASSERT_EQ(data.numTangents(), 1);
    // One tangent alone does not tell which end it belongs to, so the copy has to carry the given
    // flags as well as the list.
    const KvGeImpFitData3d copy(data);
    EXPECT_TRUE(copy.startTangentGiven());
    EXPECT_FALSE(copy.endTangentGiven());
    EXPECT_FALSE(copy.endTangent(v));
    data.clearStartTangent();
    EXPECT_EQ(data.numTangents(), 0);
    // An index past the end yields the zero vector.
    EXPECT_TRUE(near(data.tangentAt(5), KvGeVector3d()));
}

TEST(FitData, RelaxationAndEffectiveTolerance) {
    EXPECT_TRUE(KvGeImpFitData3d(threePoints(), KvGeTol(1e-3, 1e-3), false).canRelax());
    // A point tolerance of 1e-10, the same value as the effective one below, leaves no room to
    // relax, and neither do two points, whatever the tolerance.
    EXPECT_FALSE(KvGeImpFitData3d(threePoints(), KvGeTol(1e-10, 1e-3), false).canRelax());
    EXPECT_FALSE(KvGeImpFitData3d(pointsOf({{0, 0, 0}, {1, 0, 0}}), KvGeTol(1e-3, 1e-3), false)
                     .canRelax());
    KvGeTol effective;
    KvGeImpFitData3d(threePoints(), KvGeTol(1e-3, 1e-14), false).effectiveTolerance(effective);
    // The effective tolerance only tightens here: the point part comes down from 1e-3 to 1e-10,
    // while the vector part, already finer at 1e-14, is not raised.
    EXPECT_EQ(effective.pointTolerance(), 1e-10);
    EXPECT_EQ(effective.vectorTolerance(), 1e-14);
}

TEST(FitData, RemovesCoincidentPoints) {
    // With a tangent per point, a repeated point turning the other way stays.
    KvGeImpFitData3d data(pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}),
                          vectorsOf({{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}}),
                          KvGeTol(1e-3, 1e-3), false);
    // Points 1, 2 and 3 coincide at (1, 0, 0). Point 2 has another tangent than point 1, so both
    // stay; point 3 repeats point 2 in place and tangent, so one of that pair goes. Its tangent
    // goes with it, which keeps the two lists at 4 each.
    data.removeCoincidentPoints();
    ASSERT_EQ(data.numControlPoints(), 4);
    ASSERT_EQ(data.numTangents(), 4);
    EXPECT_TRUE(near(data.tangentAt(2), KvGeVector3d(0, 1, 0)));
    EXPECT_TRUE(near(data.controlPointAt(3), KvGePoint3d(2, 0, 0)));
    // The remaining points have chords 1, 0 and 1, so the knots are 0, 1, 1, 2, with the repeated
    // knot where the direction changes.
    EXPECT_EQ(data.knotAt(3), 2.0);
    EXPECT_EQ(data.tolerance().pointTolerance(), 1e-3) << "the fit tolerance is restored";

    // Without, close points go under the effective tolerance (the global one).
    KvGeImpFitData3d plain(pointsOf({{0, 0, 0}, {1, 0, 0}, {1 + 1e-11, 0, 0}, {2, 0, 0}}),
                           KvGeTol(0.5, 1e-3), false);
    // The gap of 1e-11 is below the effective 1e-10, so one of the close pair goes and 3 points
    // remain.
    plain.removeCoincidentPoints();
    EXPECT_EQ(plain.numControlPoints(), 3);
}

TEST(FitData, MakeClosed) {
    KvGeImpFitData3d data(pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), kvGeGlobalTol,
                          false);
    // The last point is not the first, so closing appends a copy of the first: 5 points, with a
    // last chord of 1 and an end knot of 4.
    data.makeClosed();
    ASSERT_EQ(data.numControlPoints(), 5);
    EXPECT_TRUE(near(data.controlPointAt(4), KvGePoint3d(0, 0, 0)));
    // At the seam the square arrives along (0, -1, 0) and leaves along (1, 0, 0). The shared
    // tangent is the unit vector of their sum, (1, -1, 0) / sqrt(2).
    const KvGeVector3d expected = KvGeVector3d(1, -1, 0) / std::sqrt(2.0);
    KvGeVector3d start, end;
    ASSERT_TRUE(data.startTangent(start));
    ASSERT_TRUE(data.endTangent(end));
    EXPECT_TRUE(near(start, expected, 1e-12));
    EXPECT_TRUE(near(end, expected, 1e-12));
    double period = 0.0;
    EXPECT_TRUE(data.isPeriodic(period));
    EXPECT_EQ(data.knotAt(4), 4.0);
    EXPECT_EQ(data.endParam(), 4.0);
}

// Fit data given parameters but no tangents have no end tangent; closed,
// they get the derived one at both ends, as two tangents.
TEST(FitData, ParametersWithoutTangentsCloseWithTwo) {
    KvGeKnotVector params(1e-9);
    for (double k : {0.0, 1.0, 2.0, 3.0}) params.append(k);
    KvGeImpFitData3d data(params, pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), KvGeVector3dArray(),
                          kvGeGlobalTol, true);
    KvGeVector3d start, end;
    EXPECT_FALSE(data.startTangent(start));
    EXPECT_FALSE(data.endTangent(end));
    data.makeClosed();
    ASSERT_EQ(data.numTangents(), 2);
    ASSERT_TRUE(data.startTangent(start));
    ASSERT_TRUE(data.endTangent(end));
    EXPECT_TRUE(near(start, KvGeVector3d(1, -1, 0) / std::sqrt(2.0), 1e-12));
    // A tolerance of 0 asks for the very same vector at both ends, not merely a close one.
    EXPECT_TRUE(near(end, start, 0.0));
}

TEST(FitData, SamplesAStraightLineInThreeSteps) {
    // A segment at constant speed over [0, 1].
    const KvGeImpLinearEnt3d segment(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0), true, true);
    const KvGeImpFitData3d data(segment, 0.01);
    ASSERT_EQ(data.numControlPoints(), 3);
    EXPECT_EQ(data.knotAt(0), 0.0);
    // The middle sample sits close to the end, not at the half. Its point is (1.98, 0, 0), and the
    // margin just allows for rounding.
    EXPECT_NEAR(data.knotAt(1), 0.99, 1e-15);
    EXPECT_EQ(data.knotAt(2), 1.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(near(data.controlPointAt(i), segment.evalPoint(data.knotAt(i)))) << i;
        // The tangents are the derivatives by the parameter and are not normalized: the segment
        // covers length 2 over [0, 1].
        EXPECT_TRUE(near(data.tangentAt(i), KvGeVector3d(2, 0, 0))) << i;
    }
    EXPECT_TRUE(data.hasTangentPerPoint());
    // Nothing to sample without a tolerance.
    EXPECT_EQ(KvGeImpFitData3d(segment, 0.0).numControlPoints(), 0);
}

TEST(FitData, SamplesACurveWithinItsTolerance) {
    const TestHelix helix(1.0, 0.3, KvGeImpInterval(0.0, 6.0));
    const double eps = 1e-3;
    const KvGeImpFitData3d data(helix, eps);
    const int n = data.numControlPoints();
    ASSERT_GT(n, 10);
    ASSERT_EQ(data.numTangents(), n);
    EXPECT_EQ(data.knotAt(0), 0.0);
    EXPECT_NEAR(data.knotAt(n - 1), 6.0, 1e-12);
    KvGeImpPointOnCurve3d onHelix(&helix);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(near(data.controlPointAt(i), onHelix.pointAtParameter(data.knotAt(i))));
        // Reads at the parameter set by pointAtParameter in the line above, so the two checks must
        // stay in this order.
        EXPECT_TRUE(near(data.tangentAt(i), onHelix.derivative(1)));
        // The first sample has no step before it to measure.
        if (i == 0) continue;
        // At mid-step the chord or the cubic through the two ends stays
        // within the tolerance of the curve.
        const double d = data.knotAt(i) - data.knotAt(i - 1);
        const KvGePoint3d p0 = data.controlPointAt(i - 1), p1 = data.controlPointAt(i);
        const KvGePoint3d chordMid = p0 + 0.5 * (p1 - p0);
        // This is the cubic Hermite through both ends at its middle: the mean of the points plus d
        // / 8 times the difference of the tangents. It relies on the tangents being derivatives by
        // the same parameter as the knots.
        const KvGePoint3d cubicMid =
            chordMid + (d / 8.0) * (data.tangentAt(i - 1) - data.tangentAt(i));
        const KvGePoint3d q = onHelix.pointAtParameter(data.knotAt(i - 1) + d / 2.0);
        // It is enough that one of the two curves is close. The factor 1 + 1e-9 leaves room for
        // rounding in a step that uses up the whole tolerance.
        EXPECT_LE(std::fmin(q.distanceTo(chordMid), q.distanceTo(cubicMid)), eps * (1 + 1e-9))
            << i;
    }

    // A circle closes its samples on the first one.
    const TestHelix circle(1.0, 0.0, KvGeImpInterval(0.0, 2.0 * M_PI));
    const KvGeImpFitData3d closed(circle, 1e-3);
    double period = 0.0;
    EXPECT_TRUE(closed.isPeriodic(period));
    EXPECT_TRUE(near(closed.controlPointAt(closed.numControlPoints() - 1), closed.controlPointAt(0)));
}

TEST(FitData, TransformsAndMembership) {
    RandomValues random(23);
    const KvGeImpFitData3d original(threePoints(), vectorsOf({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                    kvGeGlobalTol, false);
    KvGeImpFitData3d data(original);
    const KvGeMatrix3d m = random.affine();
    data.transformBy(m);
    KvGeVector3d mapped(1, 1, 0);
    // A tangent is mapped as a vector, without the translation of m, which the later translateBy
    // check shows again: the points move by 5 in z and the tangents do not.
    mapped.transformBy(m);
    EXPECT_TRUE(near(data.tangentAt(1), mapped));
    data.transformBy(m.inverse());
    EXPECT_TRUE(data.isEqualTo(original, KvGeTol(1e-9, 1e-9)));
    data.translateBy(KvGeVector3d(0, 0, 5));
    EXPECT_TRUE(near(data.controlPointAt(2), KvGePoint3d(1, 1, 5)));
    EXPECT_TRUE(near(data.tangentAt(2), KvGeVector3d(0, 1, 0)));

    double t = -1.0;
    EXPECT_TRUE(data.isOnWithParam(KvGePoint3d(1, 0, 5), t, kvGeGlobalTol));
    // The parameter handed back is the knot of the matching point, here the second; t starts at -1
    // so that the write shows.
    EXPECT_EQ(t, 1.0);
    // The middle of the first chord is not on the data: membership looks at the points and not at
    // the segments between them.
    EXPECT_FALSE(data.isOn(KvGePoint3d(0.5, 0, 5), kvGeGlobalTol)) << "only the fit points";
    data.flattenToXY();
    EXPECT_TRUE(data.isOn(KvGePoint3d(1, 1, 0), kvGeGlobalTol));

    data.set(pointsOf({{0, 0, 0}, {0, 3, 0}}), KvGeTol(1e-4, 1e-4), true);
    // The whole flag word is compared, so a change in any bit shows up here.
    EXPECT_EQ(data.flags(), 0x0602);
    // The old points and knots are replaced together: the one chord of length 3 gives knots 0 and
    // 3.
    EXPECT_EQ(data.knotAt(1), 3.0);
    EXPECT_EQ(data.endParam(), 3.0);
}
