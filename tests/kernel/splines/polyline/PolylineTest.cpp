/*
 * Tests the polyline implementation directly, from evaluation, membership, length and area to
 * closest points, splitting, vertex edits, degeneracy and sampling from a curve. Expected values
 * are worked by hand on small shapes such as corner(), or found by separate means such as dense
 * sampling, summed chord lengths or the shoelace formula. Two parameterizations recur:
 * chord-length knots, where parameter and length agree, and given knots, where they do not. Some
 * tests make allocations fail inside a narrow scope and judge the result after it closes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/splines/composite/KvGeCompCrvEvalData.h"
#include "kernel/splines/polyline/KvGeImpAugPolyline3d.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "kernel/splines/polyline/KvGePolylineEvalData.h"
#include "tests/kernel/splines/SplineTestSupport.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"

using namespace kvtest;

namespace {

// Vertices (0,0,0), (3,0,0), (3,4,0): knots 0, 3, 7.
KvGeImpPolyline3d corner() {
    return KvGeImpPolyline3d(pointsOf({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}));
}

KvGePoint3dArray randomVertices(RandomValues& random, int n) {
    KvGePoint3dArray points;
    for (int i = 0; i < n; ++i) points.append(random.point(5.0));
    return points;
}

// Dense samples of a curve over its interval; every knot of a polyline is
// among them, so that its vertices are too.
std::vector<KvGePoint3d> denseSamples(const KvGeImpCurve3d& curve, int perPiece) {
    KvGeImpInterval range(1e-12);
    curve.getInterval(range);
    std::vector<double> breaks = {range.lowerBound()};
    // The kind check guards the downcast. Interior knots become breaks here, while the two ends
    // come from the interval.
    if (curve.isKindOf(KvGeEntityType::kPolyline3d, false)) {
        const auto& line = static_cast<const KvGeImpPolyline3d&>(curve);
        for (int i = 1; i + 1 < line.numKnots(); ++i) breaks.push_back(line.knotAt(i));
    }
    breaks.push_back(range.upperBound());
    std::vector<KvGePoint3d> samples;
    // A piece is sampled at both of its ends, so an inner break appears twice, which does no harm
    // to a minimum. With 300 steps a polyline of five spans gives 5 * 301 = 1505 samples.
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i)
        for (int j = 0; j <= perPiece; ++j)
            samples.push_back(
                curve.evalPoint(breaks[i] + (breaks[i + 1] - breaks[i]) * j / perPiece));
    return samples;
}

// Squared distances are compared and one root is taken at the end. Samples lie on the curves, so
// the result can exceed the true distance but not fall below it, apart from rounding.
double bruteDistance(const KvGeImpCurve3d& a, const KvGeImpCurve3d& b) {
    const std::vector<KvGePoint3d> as = denseSamples(a, 300);
    const std::vector<KvGePoint3d> bs = denseSamples(b, 300);
    double best = INFINITY;
    for (const KvGePoint3d& p : as)
        for (const KvGePoint3d& q : bs) best = std::fmin(best, p.squaredDistanceTo(q));
    return std::sqrt(best);
}

// Vertices of a zig-zag with the knots 0 .. 6, not its chord lengths.
KvGeImpPolyline3d zigzagOnIntegerKnots() {
    return KvGeImpPolyline3d(knotsOf({0, 1, 2, 3, 4, 5, 6}),
                             pointsOf({{0, 0, 0},
                                       {1, 3, 0},
                                       {2, 0, 1},
                                       {4, 2, 1},
                                       {5, -1, 0},
                                       {9, 0, 0},
                                       {9, 2, 2}}));
}

}  // namespace

TEST(Polyline, ChordKnotsAndEvaluation) {
    const KvGeImpPolyline3d line = corner();
    ASSERT_EQ(line.numKnots(), 3);
    EXPECT_EQ(line.knotAt(0), 0.0);
    EXPECT_EQ(line.knotAt(1), 3.0);
    EXPECT_EQ(line.knotAt(2), 7.0);
    EXPECT_EQ(line.startParam(), 0.0);
    EXPECT_EQ(line.endParam(), 7.0);
    EXPECT_EQ(line.flags(), KvGeImpSplineEnt3d::kRationalKnown);

    KvGeVector3dArray d;
    // Parameter 5 is 2 past knot 3, giving (3, 2, 0). The first derivative is the chord (0, 4, 0)
    // over the knot difference 4, and the higher ones vanish on a straight span.
    EXPECT_TRUE(near(line.evaluate(5.0, 3, d), KvGePoint3d(3, 2, 0)));
    ASSERT_EQ(d.length(), 3);
    EXPECT_TRUE(near(d[0], KvGeVector3d(0, 1, 0)));
    EXPECT_TRUE(near(d[1], KvGeVector3d()));
    EXPECT_TRUE(near(d[2], KvGeVector3d()));
    // Beyond the ends the end spans go on.
    EXPECT_TRUE(near(line.evalPoint(-1.0), KvGePoint3d(-1, 0, 0)));
    EXPECT_TRUE(near(line.evalPoint(8.0), KvGePoint3d(3, 5, 0)));
    // Nine derivatives are asked for and three come back, so callers must go by the array's length
    // and not by the order they requested.
    EXPECT_EQ(line.evaluate(1.0, 9, d).x, 1.0);
    EXPECT_EQ(d.length(), 3);

    // Through a point on the polyline, transformed by the point's transform.
    KvGeImpPointOnCurve3d onCurve(&line, 5.0);
    // The translation lifts the point by 1 in z and leaves the derivative, being a vector,
    // unchanged.
    onCurve.transformBy(KvGeMatrix3d::translation(KvGeVector3d(0, 0, 1)));
    EXPECT_TRUE(near(onCurve.point(), KvGePoint3d(3, 2, 1)));
    EXPECT_TRUE(near(onCurve.derivative(1), KvGeVector3d(0, 1, 0)));
}

TEST(Polyline, EvaluatesWithoutACacheWhenNoneCanBeHad) {
    const KvGeImpPolyline3d line = corner();
    CurveEvalRecord record;
    record.setParameter(5.0);
    // The shift by 1 in x turns the polyline's (3, 2, 0) at parameter 5 into (4, 2, 0), the value
    // expected with and without a cache.
    record.setTransform(new KvGeMatrix3d(KvGeMatrix3d::translation(KvGeVector3d(1, 0, 0))));
    {
        // The scope covers just the filling of the record, so the cache is what cannot be
        // allocated; the point must then be computed without it.
        FailAllocations none;
        line.fillEvalRecord(3, record, false);
    }
    EXPECT_EQ(record.evaluatorData(), nullptr);
    EXPECT_TRUE(near(record.point(), KvGePoint3d(4, 2, 0)));
    EXPECT_TRUE(near(record.derivative(1), KvGeVector3d(0, 1, 0)));
    // With a cache, the transformed copy is kept in it.
    line.fillEvalRecord(3, record, false);
    ASSERT_NE(record.evaluatorData(), nullptr);
    EXPECT_TRUE(near(record.point(), KvGePoint3d(4, 2, 0)));
    auto* cache = static_cast<KvGePolylineEvalData*>(record.evaluatorData());
    // The pointer refers to a member of the same object, so a plain memberwise copy of the cache
    // would leave it pointing into the old one.
    EXPECT_EQ(cache->curve, &cache->copy);
    // Parameter 5 falls in the second span, whose knots 3 and 7 are remembered.
    EXPECT_EQ(cache->lastSpan.lowerBound(), 3.0);
    EXPECT_EQ(cache->lastSpan.upperBound(), 7.0);
    record.dropTransform();
}

TEST(Polyline, PointsLieOnSegmentsAndKnotsMapToVertices) {
    RandomValues random(11);
    for (int trial = 0; trial < 10; ++trial) {
        // The trials run from 2 vertices, a single span, up to 11.
        const KvGePoint3dArray v = randomVertices(random, 2 + trial);
        const KvGeImpPolyline3d line(v);
        double total = 0.0;
        for (int i = 0; i < v.length(); ++i) {
            EXPECT_TRUE(near(line.evalPoint(line.knotAt(i)), v[i])) << i;
            // The inverse direction: a vertex must be found at its own knot and not merely
            // somewhere on the polyline.
            EXPECT_NEAR(line.paramOf(v[i], kvGeGlobalTol), line.knotAt(i), 1e-9) << i;
            if (i > 0) total += v[i].distanceTo(v[i - 1]);
        }
        EXPECT_NEAR(line.endParam(), total, 1e-12);
        for (int k = 0; k < 20; ++k) {
            const double t = random.uniform(0.0, line.endParam());
            const KvGePoint3d p = line.evalPoint(t);
            EXPECT_TRUE(line.isOn(p, KvGeTol(1e-9, 1e-9)));
            // The start value lies outside the parameter range, so a call that reported success
            // without writing the parameter would fail the comparison.
            double back = -5.0;
            ASSERT_TRUE(line.isOnWithParam(p, back, KvGeTol(1e-9, 1e-9)));
            EXPECT_NEAR(back, t, 1e-8);
            // Chord-length parameters run at unit speed.
            KvGeVector3dArray d;
            line.evaluate(t, 1, d);
            EXPECT_NEAR(d[0].length(), 1.0, 1e-12);
        }
    }
}

TEST(Polyline, MembershipOfPointsOffThePolyline) {
    const KvGeImpPolyline3d line = corner();
    // The point is 1 up the second span, which starts at knot 3, hence 4.
    EXPECT_EQ(line.paramOf(KvGePoint3d(3, 1, 0), kvGeGlobalTol), 4.0);
    // A point off the polyline is answered with -1. Given knots could include that value as a real
    // parameter; isOnWithParam reports success separately.
    EXPECT_EQ(line.paramOf(KvGePoint3d(1, 1, 0), kvGeGlobalTol), -1.0);
    // Evaluation carries the last span on to this very point at parameter 8, but membership stops
    // at the end vertex.
    EXPECT_FALSE(line.isOn(KvGePoint3d(3, 5, 0), kvGeGlobalTol));
    EXPECT_TRUE(line.isOn(KvGePoint3d(3, 4, 0), kvGeGlobalTol));
    EXPECT_TRUE(line.isOnParam(7.0, kvGeGlobalTol));
    EXPECT_FALSE(line.isOnParam(7.1, kvGeGlobalTol));
    // One vertex has the single knot 0, so 0 must replace the -1 put into t beforehand.
    const KvGeImpPolyline3d single(pointsOf({{1, 1, 1}}));
    double t = -1.0;
    EXPECT_TRUE(single.isOnWithParam(KvGePoint3d(1, 1, 1), t, kvGeGlobalTol));
    EXPECT_EQ(t, 0.0);
    EXPECT_FALSE(single.isOn(KvGePoint3d(1, 1, 2), kvGeGlobalTol));
    // With no vertices there is nothing to be on, even for the origin.
    EXPECT_FALSE(KvGeImpPolyline3d().isOn(KvGePoint3d(), kvGeGlobalTol));
}

TEST(Polyline, LengthIsTheSumOfSegments) {
    RandomValues random(5);
    for (int trial = 0; trial < 4; ++trial) {
        const KvGeImpPolyline3d line(randomVertices(random, 3 + trial));
        // With chord-length knots the length between two parameters is simply their difference,
        // which gives the expected values here.
        EXPECT_NEAR(line.length(0.0, line.endParam(), 1e-10), line.endParam(),
                    1e-8 * line.endParam());
        EXPECT_NEAR(line.length(line.knotAt(1), line.knotAt(2), 1e-10),
                    line.knotAt(2) - line.knotAt(1), 1e-8 * line.endParam());
    }
}

// The length over a range is the sum of the parts of the pieces it covers,
// whatever the knots; the parameter at a length inverts it.
TEST(Polyline, LengthAndParameterAtLengthOnAnyKnots) {
    // The spans are one unit of parameter long but differ in length, so code that took parameters
    // for lengths would fail here.
    const KvGeImpPolyline3d line = zigzagOnIntegerKnots();
    KvGePoint3dArray v;
    line.vertices(v);
    // Entry i becomes the length from the start to knot i, which on integer knots is also the
    // length at parameter i.
    std::vector<double> cumulative = {0.0};
    for (int i = 0; i + 1 < v.length(); ++i)
        cumulative.push_back(cumulative.back() + v[i].distanceTo(v[i + 1]));
    // The length from knot 0 to t, piece by piece.
    const auto along = [&](double t) {
        // The clamp to 5 keeps t = 6 on the last piece, as piece 5 with a full fraction of 1.
        // Unclamped, i would be 6 and v[7] would be read past the seven vertices.
        const int i = std::min(static_cast<int>(std::floor(t)), 5);
        return cumulative[i] + (t - i) * v[i].distanceTo(v[i + 1]);
    };
    EXPECT_NEAR(line.length(0.0, 5.5, 1e-10), along(5.5), 1e-12);
    // The ranges cover the whole polyline, cuts at one end and at both, part of a single span, a
    // short stretch across knot 5, and an empty range.
    const double ranges[][2] = {{0, 6}, {0, 5.5}, {1.25, 3.75}, {2, 2.5}, {4.9, 5.1}, {3, 3}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << r[0] << " to " << r[1]);
        const double expected = along(r[1]) - along(r[0]);
        EXPECT_NEAR(line.length(r[0], r[1], 1e-10), expected, 1e-12);
        // Length is signed: swapping the limits negates it.
        EXPECT_NEAR(line.length(r[1], r[0], 1e-10), -expected, 1e-12);
        EXPECT_NEAR(line.paramAtLength(r[0], expected, true, 1e-10), r[1], 1e-12);
        // There are two ways to walk backward from r[1] to r[0]: a positive length with the flag
        // false, or, as on the next line, a negative length with the flag true.
        EXPECT_NEAR(line.paramAtLength(r[1], expected, false, 1e-10), r[0], 1e-12);
        EXPECT_NEAR(line.paramAtLength(r[1], -expected, true, 1e-10), r[0], 1e-12);
    }
    EXPECT_NEAR(line.paramAtLength(0.0, along(5.5), true, 1e-10), 5.5, 1e-12);
    // Beyond the end of the interval: its end.
    EXPECT_EQ(line.paramAtLength(1.0, 1e3, true, 1e-10), 6.0);
    // Walking backward past the start stops at the start, 0.
    EXPECT_EQ(line.paramAtLength(1.0, 1e3, false, 1e-10), 0.0);
}

// The area between a piece and its chord is the polygon's in its plane,
// exactly, whichever way round the piece is given.
TEST(Polyline, AreaIsThePolygonsInItsPlane) {
    // The sides (2, 0, 2) and (0, 3, 0) are at right angles with lengths 2 * sqrt(2) and 3, so the
    // area is 3 * sqrt(2). The triangle lies in none of the coordinate planes.
    const KvGeImpPolyline3d triangle(pointsOf({{0, 0, 0}, {2, 0, 2}, {0, 3, 0}, {0, 0, 0}}));
    double area = 0.0;
    ASSERT_TRUE(triangle.area(0.0, triangle.endParam(), area, kvGeGlobalTol));
    EXPECT_NEAR(std::fabs(area), 3.0 * std::sqrt(2.0), 1e-12);
    double swapped = 0.0;
    ASSERT_TRUE(triangle.area(triangle.endParam(), 0.0, swapped, kvGeGlobalTol));
    // Unlike length, area keeps its sign when the limits are swapped, and the two results are
    // compared exactly.
    EXPECT_EQ(swapped, area);

    // A pentagon in the xy plane, tilted and moved: the area of an open piece
    // is that of the polygon its chord closes, by the shoelace formula.
    const double xy[][2] = {{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}};
    KvGePoint3dArray v;
    const KvGeMatrix3d tilt = KvGeMatrix3d::translation(KvGeVector3d(1, -2, 3)) *
                              KvGeMatrix3d::rotation(0.9, KvGeVector3d(1, 2, -1), KvGePoint3d());
    for (const auto& p : xy) {
        KvGePoint3d q(p[0], p[1], 0.0);
        q.transformBy(tilt);
        v.append(q);
    }
    // Integer knots let the loop variable below serve both as the upper parameter and as the index
    // of the last vertex.
    const KvGeImpPolyline3d pentagon(knotsOf({0, 1, 2, 3, 4}), v);
    // The wrap from the last vertex to vertex 0 stands for the closing chord. For last = 2 the
    // points (0, 0), (4, 0), (5, 3) give twice = 0 + 12 + 0, an area of 6.
    const auto shoelace = [&](int last) {
        double twice = 0.0;
        for (int i = 0; i <= last; ++i) {
            const int j = i == last ? 0 : i + 1;
            twice += xy[i][0] * xy[j][1] - xy[j][0] * xy[i][1];
        }
        return std::fabs(twice) / 2.0;
    };
    for (int last = 2; last <= 4; ++last) {
        ASSERT_TRUE(pentagon.area(0.0, last, area, kvGeGlobalTol)) << last;
        EXPECT_NEAR(std::fabs(area), shoelace(last), 1e-12) << last;
    }
    // Off the interval or off a plane: no area.
    EXPECT_FALSE(pentagon.area(0.0, 4.5, area, kvGeGlobalTol));
    // The first three vertices lie in z = 0 and the fourth rises to z = 1, so no plane holds the
    // four.
    const KvGeImpPolyline3d skew(pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}));
    EXPECT_FALSE(skew.area(0.0, skew.endParam(), area, kvGeGlobalTol));
}

// The area density of a polyline jumps at every vertex: the general
// integration of the curve base meets its tolerance there or says it failed.
TEST(Polyline, TheGeneralAreaOfAKinkedCurveIsRightOrRefused) {
    const double exact = 3.0 * std::sqrt(2.0);
    // One triangle in three parameterizations: chord lengths, equal spans, and very uneven spans
    // of 0.3, 2.6 and 0.2. The area must not depend on which is used.
    const KvGeImpPolyline3d shapes[] = {
        KvGeImpPolyline3d(pointsOf({{0, 0, 0}, {2, 0, 2}, {0, 3, 0}, {0, 0, 0}})),
        KvGeImpPolyline3d(knotsOf({0, 1, 2, 3}), pointsOf({{0, 0, 0}, {2, 0, 2}, {0, 3, 0}, {0, 0, 0}})),
        KvGeImpPolyline3d(knotsOf({0, 0.3, 2.9, 3.1}),
                          pointsOf({{0, 0, 0}, {2, 0, 2}, {0, 3, 0}, {0, 0, 0}})),
    };
    for (const KvGeImpPolyline3d& triangle : shapes) {
        double area = 0.0;
        // The qualified call bypasses the polyline's own override and runs the base class
        // integration. A refusal passes, while an area that is returned must be right to 1e-8.
        if (triangle.KvGeImpCurve3d::area(0.0, triangle.endParam(), area, kvGeGlobalTol)) {
            EXPECT_NEAR(std::fabs(area), exact, 1e-8) << triangle.endParam();
        }
    }
}

// A zig-zag against curves whose nearest approach is at one of its vertices
// or along one of its pieces: the pair is as near as the densest sampling
// of both, either way round, and both points lie on their curves.
TEST(Polyline, ClosestPairsToCurvesFindVerticesAndPieces) {
    const KvGeImpPolyline3d zigzag(pointsOf(
        {{0, 0, 0}, {1, 1, 0.2}, {2, 0, 0}, {3, 1.1, -0.1}, {4, 0, 0}, {5, 1, 0.3}}));
    const KvGeImpPolyline3d nearby(
        pointsOf({{0.2, 1.6, 0.4}, {1.7, 1.3, -0.2}, {3.3, 1.5, 0.3}, {4.4, 1.25, 0.0}}));
    const KvGeImpPolyline3d corner(pointsOf({{2.0, -0.6, 0.0}, {3.0, 0.4, 1.2}, {4.1, -0.5, 0.1}}));
    const KvGeImpEllipArc3d circle(KvGePoint3d(2.6, 3.0, 0.5), KvGeVector3d(1, 0, 0),
                                   KvGeVector3d(0, 0.8, 0.6), 1.2, 1.2);
    const KvGeImpEllipArc3d ellipse(KvGePoint3d(1.0, -2.0, 0.0), KvGeVector3d(0.6, 0.8, 0),
                                    KvGeVector3d(-0.8, 0.6, 0), 1.5, 0.7, 0.3, 2.8);
    const TestHelix helix(0.8, 0.25, KvGeImpInterval(-3.0, 3.0));
    const KvGeImpLinearEnt3d segment(KvGePoint3d(-1, 2.5, 1), KvGePoint3d(6, 1.5, -1), true, true);
    // The pointers refer to the locals above, so the table must not outlive them.
    const struct {
        const char* name;
        const KvGeImpCurve3d* curve;
    } others[] = {{"nearby polyline", &nearby}, {"corner above", &corner},
                  {"circle", &circle},          {"ellipse arc", &ellipse},
                  {"helix", &helix},            {"segment", &segment}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        const double brute = bruteDistance(zigzag, *other.curve);
        for (const bool polylineFirst : {true, false}) {
            // Fresh result points are made for both orders, so an answer left over from the first
            // call cannot pass for the second.
            KvGeImpPointOnCurve3d onZigzag;
            KvGeImpPointOnCurve3d onOther;
            // The first result belongs to the curve the method is called on, so the two outputs
            // change places along with the curves.
            if (polylineFirst)
                zigzag.closestPointsToCurve(*other.curve, onZigzag, onOther, kvGeGlobalTol);
            else
                other.curve->closestPointsToCurve(zigzag, onOther, onZigzag, kvGeGlobalTol);
            // The results refer to the caller's own curves, not to copies, so those curves must
            // stay alive while the points are in use.
            ASSERT_EQ(onZigzag.curve(), &zigzag);
            ASSERT_EQ(onOther.curve(), other.curve);
            const KvGePoint3d p = onZigzag.point();
            const KvGePoint3d q = onOther.point();
            // The bounds are uneven on purpose. Sampling can miss the true minimum, so the answer
            // may beat it by up to 1e-4, but may be worse by no more than 1e-9.
            EXPECT_LE(p.distanceTo(q), brute + 1e-9) << polylineFirst;
            EXPECT_GE(p.distanceTo(q), brute - 1e-4) << polylineFirst;
            EXPECT_TRUE(near(zigzag.evalPoint(onZigzag.parameter()), p)) << polylineFirst;
            EXPECT_TRUE(near(other.curve->evalPoint(onOther.parameter()), q)) << polylineFirst;
        }
        EXPECT_NEAR(zigzag.distanceToCurve(*other.curve, kvGeGlobalTol), brute, 1e-4);
    }
}

TEST(Polyline, ClosestPointsAgainstBruteForce) {
    RandomValues random(3);
    for (int trial = 0; trial < 6; ++trial) {
        const KvGePoint3dArray v = randomVertices(random, 4 + trial);
        const KvGeImpPolyline3d line(v);
        for (int k = 0; k < 10; ++k) {
            const KvGePoint3d q = random.point(8.0);
            const KvGePoint3d expected = bruteClosest(v, q);
            const KvGePoint3d found = line.closestPointTo(q, kvGeGlobalTol);
            // Distances are compared and not points, since two places on the polyline can be
            // equally near and either is a right answer.
            EXPECT_NEAR(found.distanceTo(q), expected.distanceTo(q), 1e-7) << trial << " " << k;
            EXPECT_TRUE(line.isOn(found, KvGeTol(1e-7, 1e-7)));
        }
    }
}

TEST(Polyline, ProjectedClosestPoint) {
    const KvGeImpPolyline3d line = corner();
    // Seen along z, a point over the second span is at its foot.
    KvGeImpPointOnCurve3d onCurve;
    // The direction has length 2 and the point is at height 9, and neither may affect the result.
    // In the view along z the second span is 0.5 away and the first 1, so the foot is (3, 1, 0),
    // at parameter 3 + 1 = 4.
    line.projClosestPointOnCurve(KvGePoint3d(2.5, 1, 9), KvGeVector3d(0, 0, 2), onCurve,
                                 kvGeGlobalTol);
    EXPECT_EQ(onCurve.curve(), &line);
    EXPECT_NEAR(onCurve.parameter(), 4.0, 1e-12);
    EXPECT_TRUE(near(onCurve.point(), KvGePoint3d(3, 1, 0)));
    // Past a convex corner the vertex is nearest.
    EXPECT_TRUE(near(line.projClosestPointTo(KvGePoint3d(5, -1, -3), KvGeVector3d(0, 0, 1),
                                             kvGeGlobalTol),
                     KvGePoint3d(3, 0, 0)));
    // Along x the polyline is seen as its shadow on x = const.
    EXPECT_TRUE(near(line.projClosestPointTo(KvGePoint3d(-5, 2, 0), KvGeVector3d(1, 0, 0),
                                             kvGeGlobalTol),
                     KvGePoint3d(3, 2, 0)));
}

TEST(Polyline, SplitKeepsTheParameters) {
    const KvGeImpPolyline3d line = corner();
    // Starting from null lets the assertions below tell whether split wrote both results.
    KvGeImpCurve3d* first = nullptr;
    KvGeImpCurve3d* second = nullptr;
    line.split(5.0, first, second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* a = static_cast<KvGeImpPolyline3d*>(first);
    auto* b = static_cast<KvGeImpPolyline3d*>(second);
    EXPECT_EQ(a->entityType(), KvGeEntityType::kPolyline3d);
    EXPECT_TRUE(a->isEqualTo(KvGeImpPolyline3d(pointsOf({{0, 0, 0}, {3, 0, 0}, {3, 2, 0}})),
                             kvGeGlobalTol));
    // This piece keeps the knots 5 and 7, while the polyline it is compared with has 0 and 2.
    // Equality here therefore rests on the vertices, and the parameters need their own checks.
    EXPECT_TRUE(b->isEqualTo(KvGeImpPolyline3d(pointsOf({{3, 2, 0}, {3, 4, 0}})), kvGeGlobalTol));
    EXPECT_EQ(a->endParam(), 5.0);
    EXPECT_EQ(b->startParam(), 5.0);
    EXPECT_EQ(b->endParam(), 7.0);
    for (double t : {1.0, 4.0}) EXPECT_TRUE(near(a->evalPoint(t), line.evalPoint(t)));
    EXPECT_TRUE(near(b->evalPoint(6.0), line.evalPoint(6.0)));
    // The caller owns both pieces.
    delete first;
    delete second;
}

TEST(Polyline, SplitUnderFailingAllocationsGivesBothPiecesOrNone) {
    const KvGeImpPolyline3d line = corner();
    const KvGeImpAugPolyline3d aug(line, 0.0, 7.0, 1e-3, 1);
    const KvGeImpCurve3d* const curves[] = {&line, &aug};
    for (const KvGeImpCurve3d* curve : curves) {
        bool whole = false;
        // The number of allocations allowed goes up by one per round, which moves the failure
        // through the steps of split. The loop ends at the first round in which no allocation
        // failed.
        for (long allowed = 0; !whole && allowed < 100; ++allowed) {
            KvGeImpCurve3d* first = nullptr;
            KvGeImpCurve3d* second = nullptr;
            {
                FailAllocations fail(allowed);
                curve->split(5.0, first, second);
                // The count is read while the guard is still in force; zero failures mean that the
                // split ran whole.
                whole = FailAllocations::failures() == 0;
            }
            // Ownership is taken once the guard has gone, and before the checks, so the pieces are
            // freed even when an assertion leaves the test.
            const std::unique_ptr<KvGeImpCurve3d> head(first), tail(second);
            // One piece without the other would be a curve with a part missing, so after a failure
            // both pointers must agree on null.
            EXPECT_EQ(head == nullptr, tail == nullptr) << curve->type(false) << " " << allowed;
            if (!whole) continue;
            ASSERT_TRUE(head && tail);
            // The pieces keep the parameters: they meet at the split point and
            // run out to the ends.
            for (double t : {0.0, 5.0}) EXPECT_TRUE(near(head->evalPoint(t), curve->evalPoint(t)));
            for (double t : {5.0, 7.0}) EXPECT_TRUE(near(tail->evalPoint(t), curve->evalPoint(t)));
        }
        // Guards against the loop merely running out at 100 rounds without one complete split.
        EXPECT_TRUE(whole) << curve->type(false);
    }
}

TEST(Polyline, VertexEditsKeepKnotsAndIntervalInStep) {
    KvGeImpPolyline3d line = corner();
    // Index 3 equals the vertex count, so this appends. The new side from (3, 4) to (0, 4) adds 3
    // to the last knot, 7, and the interval, which covered the whole polyline, grows along.
    line.insertAt(3, KvGePoint3d(0, 4, 0));
    ASSERT_EQ(line.numKnots(), 4);
    EXPECT_EQ(line.knotAt(3), 10.0);
    EXPECT_EQ(line.endParam(), 10.0);
    // Without the first vertex the knots start again from 0: the remaining sides 4 and 3 give 0, 4
    // and 7.
    line.removeAt(0);
    EXPECT_EQ(line.knotAt(0), 0.0);
    EXPECT_EQ(line.knotAt(2), 7.0);
    EXPECT_EQ(line.endParam(), 7.0);
    // An interval of a part of the polyline stays as it was.
    line.setInterval(KvGeImpInterval(1.0, 2.0), false);
    // The new first side has length 1, so the knots become 0, 1, 5 and 8 while the partial
    // interval keeps its 1 and 2.
    line.insertAt(0, KvGePoint3d(3, -1, 0));
    EXPECT_EQ(line.startParam(), 1.0);
    EXPECT_EQ(line.endParam(), 2.0);
    // Moving a point leaves the knots alone.
    line.setPointAt(0, KvGePoint3d(3, -5, 0));
    EXPECT_EQ(line.knotAt(1), 1.0);
    // The point is the one already stored, but setVertexAt also recomputes the chord lengths: the
    // first side is now 5 long, so knot 1 moves from 1 to 5. Use setPointAt where the parameters
    // must survive.
    line.setVertexAt(0, KvGePoint3d(3, -5, 0));
    EXPECT_EQ(line.knotAt(1), 5.0);
    // Out of range edits change nothing.
    line.insertAt(99, KvGePoint3d());
    line.removeAt(-1);
    EXPECT_EQ(line.numControlPoints(), 4);
}

TEST(Polyline, RemovesCloseVertices) {
    KvGeImpPolyline3d line(pointsOf({{0, 0, 0}, {0.05, 0, 0}, {1, 0, 0}, {1.05, 0, 0}}));
    // Both ends are kept. At the start (0.05, 0, 0) gives way to the first vertex, but at the end
    // the inner (1, 0, 0) goes and the last vertex stays. The knots then follow the new chord.
    line.removeCloseVertices(KvGeTol(0.1, 0.1));
    ASSERT_EQ(line.numControlPoints(), 2);
    EXPECT_TRUE(near(line.controlPointAt(0), KvGePoint3d(0, 0, 0)));
    EXPECT_TRUE(near(line.controlPointAt(1), KvGePoint3d(1.05, 0, 0)));
    EXPECT_NEAR(line.knotAt(1), 1.05, 1e-15);
    EXPECT_NEAR(line.endParam(), 1.05, 1e-15);
    KvGeImpPolyline3d empty;
    // An empty polyline has no first or last vertex to keep, and the call must leave it empty.
    empty.removeCloseVertices(kvGeGlobalTol);
    EXPECT_EQ(empty.numControlPoints(), 0);
}

TEST(Polyline, EnclosesInTheXYPlane) {
    const KvGeImpPolyline3d square(pointsOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}}));
    KvGeImpPolyline3d triangle(pointsOf({{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}));
    EXPECT_TRUE(square.encloses(triangle, kvGeGlobalTol));
    // Moving one vertex to x = 5, outside the square, is enough to change the answer.
    triangle.setPointAt(1, KvGePoint3d(5, 1, 0));
    EXPECT_FALSE(square.encloses(triangle, kvGeGlobalTol));
    // A probe wholly outside has one parity too: outside.
    const KvGeImpPolyline3d outside(pointsOf({{5, 5, 0}, {6, 5, 0}}));
    EXPECT_FALSE(square.encloses(outside, kvGeGlobalTol));
    // Without the repeated first vertex the outline is open and encloses nothing, not even a point
    // well within its corners.
    const KvGeImpPolyline3d open(pointsOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}));
    EXPECT_FALSE(open.encloses(KvGeImpPolyline3d(pointsOf({{1, 1, 0}})), kvGeGlobalTol));
    // An empty probe has no vertex that could lie outside, so it counts as enclosed.
    EXPECT_TRUE(square.encloses(KvGeImpPolyline3d(), kvGeGlobalTol));
    // A closed probe's repeated last vertex is not counted twice, and the
    // probe's height does not matter.
    const KvGeImpPolyline3d ring(pointsOf({{1, 1, 5}, {3, 1, 5}, {3, 3, 5}, {1, 1, 5}}));
    EXPECT_TRUE(square.encloses(ring, kvGeGlobalTol));
    // Just inside the top edge.
    EXPECT_TRUE(square.encloses(KvGeImpPolyline3d(pointsOf({{2, 4 - 1e-3, 0}})), kvGeGlobalTol));
}

TEST(Polyline, BoundBlockCoversEveryVertex) {
    const KvGeImpPolyline3d line(pointsOf({{0, 0, 0}, {3, 0, 1}, {3, 4, -2}}));
    KvGeImpBoundBlock3d block;
    // The range 0 to 1.5 ends within the first span, yet the block is expected to reach z = -2 at
    // the third vertex: the range does not narrow it.
    line.boundBlock(block, 3, KvGeImpInterval(0.0, 1.5), false);
    EXPECT_TRUE(block.isBox());
    KvGePoint3d lo, hi;
    block.getMinMaxPoints(lo, hi);
    // The block is widened by 1e-8 on its sides, and the tolerance of 1e-12 is fine enough to see
    // that margin.
    EXPECT_TRUE(near(lo, KvGePoint3d(-1e-8, -1e-8, -2 - 1e-8), 1e-12));
    EXPECT_TRUE(near(hi, KvGePoint3d(3 + 1e-8, 4 + 1e-8, 1 + 1e-8), 1e-12));
    KvGeImpBoundBlock3d oriented;
    // The axes of an oriented block are not prescribed here, so the check is that it contains the
    // vertices and not where its corners are.
    line.boundBlock(oriented, 3, KvGeImpInterval(0.0, 1.5), true);
    for (int i = 0; i < line.numControlPoints(); ++i)
        EXPECT_TRUE(oriented.contains(line.controlPointAt(i), 1e-12)) << i;
}

TEST(Polyline, ProjectOntoAPlane) {
    const KvGeImpPolyline3d line(pointsOf({{0, 0, 1}, {3, 0, 2}, {3, 4, 3}}));
    const KvGeImpPlanarEnt plane;  // z = 0
    KvGeImpEntity3d* image = line.project(plane, KvGeVector3d(0, 0, 1), kvGeGlobalTol);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->isKindOf(KvGeEntityType::kPolyline3d, false));
    auto* flat = static_cast<KvGeImpPolyline3d*>(image);
    EXPECT_TRUE(flat->isEqualTo(corner(), kvGeGlobalTol));
    // The sides in space are sqrt(10) and sqrt(17) long, about 7.29 together. An end knot of 7
    // shows that the image takes its chord lengths from the projected vertices.
    EXPECT_EQ(flat->knotAt(2), 7.0);
    EXPECT_EQ(flat->endParam(), 7.0);
    // The image is a new object that belongs to the caller.
    delete image;
}

TEST(Polyline, TypeCodesCopiesAndClosedness) {
    KvGeImpPolyline3d line = corner();
    EXPECT_EQ(line.degree(), 1);
    EXPECT_EQ(line.order(), 1);
    EXPECT_EQ(line.continuityAtKnot(1, kvGeGlobalTol), -1);
    EXPECT_TRUE(line.hasFitData());
    // Attaching as 2-D with no handle changes the stored code to the negative one; the vertices
    // stay.
    line.attach2d(nullptr, KvGeEntityType::kPolyline2d);
    EXPECT_EQ(line.entityType(), -34);

    // Both ways of copying must carry the 2-D code along, not just the geometry.
    KvGeImpObject* copies[] = {line.copy(), line.copyNear(&line)};
    for (KvGeImpObject* object : copies) {
        ASSERT_NE(object, nullptr);
        auto* copy = static_cast<KvGeImpPolyline3d*>(object);
        EXPECT_EQ(copy->entityType(), -34);
        EXPECT_TRUE(copy->isEqualTo(line, kvGeGlobalTol));
        delete object;
    }
    // The vertices are the same, so the differing type code alone must make the two unequal.
    EXPECT_FALSE(line.isEqualTo(corner(), kvGeGlobalTol)) << "a 2-D and a 3-D polyline";

    // The ends are the end vertices, whatever the interval.
    KvGeImpPolyline3d loop(pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}), true);
    EXPECT_EQ(loop.flags(), 0x0602);
    double period = 0.0;
    EXPECT_TRUE(loop.isPeriodic(period));
    EXPECT_TRUE(loop.isClosed(kvGeGlobalTol));
    // Points at 0.5 and 1.5 differ, so ends taken from the interval would not both be the origin.
    loop.setInterval(KvGeImpInterval(0.5, 1.5), false);
    EXPECT_TRUE(near(loop.startPoint(), KvGePoint3d(0, 0, 0)));
    EXPECT_TRUE(near(loop.endPoint(), KvGePoint3d(0, 0, 0)));
    EXPECT_FALSE(corner().isClosed(kvGeGlobalTol));
}

TEST(Polyline, CoincidentVerticesKeepADirection) {
    // The chord-length knots are 0, 1, 1 and 3. The middle span has neither length nor width, and
    // dividing one by the other would give 0 / 0, so evaluation at knot 1 must use a span that has
    // width.
    const KvGeImpPolyline3d line(pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 2, 0}}));
    KvGeVector3dArray d;
    for (int i = 0; i < 4; ++i) {
        const KvGePoint3d p = line.evaluate(line.knotAt(i), 1, d);
        // A NaN would show up here as not finite; the next check rules out a zero direction.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(d[0].x)) << i;
        EXPECT_FALSE(d[0].isZeroLength()) << i;
    }
    EXPECT_TRUE(near(line.evalPoint(1.0), KvGePoint3d(1, 0, 0)));
    int kind = 0;
    EXPECT_FALSE(line.isDegenerateKind(kind, kvGeGlobalTol));
}

// The derivative evaluated at every knot: the knots' part of degeneracy.
bool vanishesAtSomeKnot(const KvGeImpPolyline3d& line) {
    KvGeVector3dArray d;
    for (int i = 0; i < line.numKnots(); ++i) {
        line.evaluate(line.knotAt(i), 1, d);
        // One vanishing derivative is enough, and the same tolerance is used as in the calls to
        // isDegenerateKind.
        if (d[0].isZeroLength(kvGeGlobalTol)) return true;
    }
    return false;
}

TEST(Polyline, DegenerateWhereTheDerivativeVanishesAtAKnot) {
    const KvGePoint3d p(1, 2, 3);
    // The knots 0, 1, 2 and 3 are set now, from vertices still one unit apart, and the move below
    // leaves them alone.
    KvGeImpPolyline3d moved(pointsOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}));
    moved.setPointAt(2, KvGePoint3d(1, 0, 0));  // a span with knots apart and no length
    struct Case {
        const char* what;
        KvGeImpPolyline3d line;
        bool degenerate;
    };
    // What counts is length over knot difference, not length alone. In the case with the long
    // stretch of knots, 1e-3 over about 1e20 is a derivative near 1e-23, which is zero within
    // tolerance. A knot repeated at one end is harmless while the other span still has width.
    const Case cases[] = {
        {"every vertex at one point", KvGeImpPolyline3d(pointsOf({p, p, p, p})), true},
        {"a single vertex", KvGeImpPolyline3d(pointsOf({p})), true},
        // Chord-length knots apart: the derivative has unit length.
        {"vertices apart within the tolerance",
         KvGeImpPolyline3d(pointsOf({p, p + KvGeVector3d(1e-12, 0, 0), p})), false},
        {"coincident vertices inside", KvGeImpPolyline3d(pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 0, 0},
                                                                   {1, 0, 0}, {1, 2, 0}})),
         false},
        {"coincident vertices at the end",
         KvGeImpPolyline3d(pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}})), false},
        {"a vertex moved onto the next", moved, true},
        {"one knot for every vertex",
         KvGeImpPolyline3d(knotsOf({2, 2, 2}), pointsOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})), true},
        {"the last knot repeated",
         KvGeImpPolyline3d(knotsOf({0, 1, 1}), pointsOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})), false},
        {"the first knot repeated",
         KvGeImpPolyline3d(knotsOf({0, 0, 1}), pointsOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})), false},
        {"a short span over a long stretch of knots",
         KvGeImpPolyline3d(knotsOf({0, 1, 1e20}), pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1e-3, 0}})),
         true},
        // No knot's search lands in the first span, which has no length.
        {"knots out of order",
         KvGeImpPolyline3d(knotsOf({1, 2, 0, 3, 4}),
                           pointsOf({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}})),
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The table is checked twice, by evaluating at the knots and by isDegenerateKind, so the
        // two must agree with each other as well as with the expected value.
        EXPECT_EQ(vanishesAtSomeKnot(k.line), k.degenerate);
        int kind = 0;
        EXPECT_EQ(k.line.isDegenerateKind(kind, kvGeGlobalTol), k.degenerate);
        // The kind is looked at just for the degenerate cases; for the others the test leaves its
        // value open.
        if (k.degenerate) {
            EXPECT_EQ(kind, KvGeEntityType::kPolyline3d);
        }
    }
    // A point still answers as the point it is.
    const KvGeImpPolyline3d& point = cases[0].line;
    // A polyline with its four vertices at one place must still answer queries, and the nearest
    // point is that place.
    EXPECT_TRUE(near(point.publicClosestPointTo(KvGePoint3d(5, 5, 5), kvGeGlobalTol), p));
    KvGeImpBoundBlock3d block;
    point.boundBlockOfCurve(block, 3, false);
    KvGePoint3d lo, hi;
    block.getMinMaxPoints(lo, hi);
    // The tolerance of zero asks for the exact point: this block has no margin, unlike the one
    // from boundBlock above.
    EXPECT_TRUE(near(lo, p, 0.0));
    EXPECT_TRUE(near(hi, p, 0.0));
}

TEST(Polyline, TransformThereAndBackAndReverseTwice) {
    RandomValues random(17);
    const KvGeImpPolyline3d original(randomVertices(random, 6));
    KvGeImpPolyline3d line = original;
    const KvGeMatrix3d m = random.affine();
    line.transformBy(m);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(near(line.controlPointAt(i), m * original.controlPointAt(i)));
    // Knots are not compared after the round trip; the looser 1e-9 leaves room for rounding in the
    // inverse.
    line.transformBy(m.inverse());
    EXPECT_TRUE(line.isEqualTo(original, KvGeTol(1e-9, 1e-9)));

    line.reverseParam();
    EXPECT_TRUE(near(line.startPoint(), original.endPoint()));
    // Reversal mirrors the knots: with six vertices, knot 1 of the reversed line is the end
    // parameter less the old knot 4.
    EXPECT_NEAR(line.knotAt(1), original.endParam() - original.knotAt(4), 1e-12);
    line.reverseParam();
    EXPECT_TRUE(line.isEqualTo(original, KvGeTol(1e-12, 1e-12)));
    // Two reversals must restore the knots too, which the comparison of the polylines does not by
    // itself show.
    EXPECT_TRUE(line.knots().isEqualTo(original.knots()));
}

TEST(Polyline, SampledFromACurve) {
    const SampledHelix helix(2.0, 0.5, KvGeImpInterval(0.0, 4.0));
    const KvGeImpPolyline3d line(helix, 0.01);
    ASSERT_EQ(line.numControlPoints(), 65);
    EXPECT_EQ(line.startParam(), 0.0);
    EXPECT_EQ(line.endParam(), 4.0);
    // The knots are the helix's own parameters, not chord lengths, so evaluating the helix at a
    // knot must give the vertex with the same index.
    for (int i = 0; i < 65; ++i)
        EXPECT_TRUE(near(line.controlPointAt(i), helix.evalPoint(line.knotAt(i)))) << i;
    // Sampling a part keeps the helix's parameters: the result runs from 1 to 2 and does not start
    // again at 0.
    const KvGeImpPolyline3d part(helix, KvGeImpInterval(1.0, 2.0), 0.01);
    EXPECT_EQ(part.startParam(), 1.0);
    EXPECT_EQ(part.endParam(), 2.0);
}

TEST(Polyline, CompositeEvaluatorCacheOwnsItsEntries) {
    // Points on components of any curve class, and gaps; the leak check
    // sees them go, and the components are let go with them.
    const KvGeImpPolyline3d line = corner();
    const KvGeImpAugPolyline3d aug(line, 0.0, 7.0, 1e-3, 1);
    auto* cache = new KvGeCompCrvEvalData;
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->entries.length(), 0);
    // The points go to the cache with plain new and are not deleted here, so freeing them is the
    // cache's task. A null entry stands for a gap and must be tolerated.
    cache->entries.append(new KvGeImpPointOnCurve3d(&line, 1.0));
    cache->entries.append(nullptr);
    cache->entries.append(new KvGeImpPointOnCurve3d(&aug, 2.0));
    // Deleting through the base pointer relies on a virtual destructor; without it the entries
    // would not be released.
    KvGeEvaluatorDataCurve* base = cache;
    delete base;
    // A point on a curve is linked to that curve while it lives, so an empty list shows that the
    // cache's points have let go of the polyline.
    EXPECT_EQ(line.headLink(), nullptr);
}
