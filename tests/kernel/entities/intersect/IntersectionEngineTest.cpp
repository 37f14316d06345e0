#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/intersect/KvGeIntersectionEngine.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/sampling/KvGeCurveSampleData.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/intersect/IntersectTestCurves.h"

namespace {

using kvtest::Ellipse;
using kvtest::Meeting;
using kvtest::TestBezier;
using kvtest::TestHelix;
namespace Code = KvGeIntersectionCode;

constexpr double kTwoPi = 2.0 * M_PI;
const KvGeTol kTol;
const KvGeVector3d kUp(0.0, 0.0, 1.0);

KvGeImpInterval whole(const KvGeImpCurve3d& c) {
    KvGeImpInterval r(1e-12);
    c.getInterval(r);
    return r;
}

bool engine(const KvGeImpCurve3d& c1, const KvGeImpCurve3d& c2, KvGeIntersectionRecord& record,
            const KvGeVector3d& normal = kUp) {
    return intersectCurvePair(c1, c2, whole(c1), whole(c2), normal, record, kTol);
}

KvGeVector3d tangent(const KvGeImpCurve3d& c, double t) {
    KvGeVector3dArray d;
    c.evaluate(t, 1, d);
    return d[0];
}

KvGeVector3d secondDerivative(const KvGeImpCurve3d& c, double t) {
    KvGeVector3dArray d;
    c.evaluate(t, 2, d);
    return d[1];
}

// At a contact: whether the subject bends more or less than the other
// towards the left of the subject's tangent, both as curvatures.
int contactCode(const KvGeImpCurve3d& subject, double s, const KvGeImpCurve3d& other, double t) {
    const KvGeVector3d ts = tangent(subject, s), to = tangent(other, t);
    const KvGeVector3d left = kUp.crossProduct(ts).normal();
    const double ks = secondDerivative(subject, s).dotProduct(left) / ts.dotProduct(ts);
    const double ko = secondDerivative(other, t).dotProduct(left) / to.dotProduct(to);
    if (std::fabs(ks - ko) <= 1e-6) return Code::kUndetermined;
    return ks > ko ? Code::kTangentBendsMore : Code::kTangentBendsLess;
}

struct PairCase {
    const char* name;
    Ellipse e1;
    double s1, f1;
    Ellipse e2;
    double s2, f2;
    int crossings, contacts;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

const double kCut = std::acos(-std::sqrt(0.2));  // a crossing of the 2:1 and 1:2 ellipses

// Ellipses placed off the axes where the case allows; the expected counts
// only guard the reference itself.
const PairCase kPairs[] = {
    {"apart", {0, 0, 1, 1, 0}, 0, kTwoPi, {5, 0.5, 1.5, 1, 0.3}, 0, kTwoPi, 0, 0},
    {"one crossing in range 2", {0, 0, 1, 1, 0}, 0, kTwoPi, {1, 0, 1, 1, 0}, 0, M_PI, 1, 0},
    {"two crossings", {0.3, -0.2, 2, 1, 0.4}, 0, kTwoPi, {2.1, 0.7, 1, 1, 0}, 0, kTwoPi, 2, 0},
    // Flat arcs of two ellipses cross twice 0.07 apart: one search from the
    // nearly straight pieces finds only one.
    {"two crossings close together",
     {0.12584898799849964, 0.56091721675163808, 1.723271384682693, 0.3362910957567366,
      0.13642720809703943},
     0,
     kTwoPi,
     {-0.60453265380247623, -0.35079293433490033, 0.88466258064793846, 0.46494676189286654,
      0.33655066109272613},
     0,
     kTwoPi,
     2,
     0},
    {"four crossings", {1, 2, 2, 1, 0.25}, 0, kTwoPi, {1, 2, 1, 2, 0.25}, 0, kTwoPi, 4, 0},
    {"range 1 cuts one crossing off", {0, 0, 2, 1, 0}, 0, 4.5, {0, 0, 1, 2, 0}, 0, kTwoPi, 3, 0},
    {"range 1 ends past a crossing",
     {0, 0, 2, 1, 0},
     kCut - 0.5,
     kCut + 0.001,
     {0, 0, 1, 2, 0},
     0,
     kTwoPi,
     1,
     0},
    {"both ranges cut", {0, 0, 2, 1, 0}, 0.5, 5.0, {0, 0, 1, 2, 0}, 1.0, 4.0, 2, 0},
    {"outer contact", {0, 0, 1, 1, 0}, 0, kTwoPi, {2, 0, 1, 1, 0}, 0, kTwoPi, 0, 1},
    {"inner contact", {0.5, 0.5, 2, 2, 0}, 0, kTwoPi, {1.5, 0.5, 1, 1, 0}, 0, kTwoPi, 0, 1},
    {"contact at two points", {-1, 1, 2, 1, 0.6}, 0, kTwoPi, {-1, 1, 2, 2, 0}, 0, kTwoPi, 0, 2},
    {"contact and two crossings",
     {0, 0, 2, 1, 0},
     0,
     kTwoPi,
     {0, -0.5, 1.5, 1.5, 0},
     0,
     kTwoPi,
     2,
     1},
};

class CoplanarEllipses : public ::testing::TestWithParam<PairCase> {};

TEST_P(CoplanarEllipses, MeetWhereTheReferenceDoes) {
    const PairCase& c = GetParam();
    const std::vector<Meeting> reference =
        kvtest::ellipseMeetings(c.e1, c.s1, c.f1, c.e2, c.s2, c.f2);
    int crossings = 0, contacts = 0;
    for (const Meeting& m : reference) (m.contact ? contacts : crossings)++;
    ASSERT_EQ(crossings, c.crossings) << "reference";
    ASSERT_EQ(contacts, c.contacts) << "reference";

    const KvGeImpEllipArc3d a1 = c.e1.arc(c.s1, c.f1), a2 = c.e2.arc(c.s2, c.f2);
    KvGeIntersectionRecord record, swapped;
    EXPECT_EQ(engine(a1, a2, record), !reference.empty());
    engine(a2, a1, swapped);
    ASSERT_EQ(record.numPoints(), static_cast<int>(reference.size()));
    ASSERT_EQ(swapped.numPoints(), record.numPoints());

    std::vector<int> hits(reference.size(), 0);
    for (int i = 0; i < record.numPoints(); ++i) {
        double u, w;
        record.parameters(i, u, w);
        const KvGePoint3d p = record.point(i);
        // On both curves, within the tolerance the search was given.
        EXPECT_LE(a1.evalPoint(u).distanceTo(p), 2 * kTol.pointTolerance()) << i;
        EXPECT_LE(a2.evalPoint(w).distanceTo(p), 2 * kTol.pointTolerance()) << i;
        EXPECT_DOUBLE_EQ(record.pointTolerance(i), kTol.pointTolerance());
        int code1, code2;
        record.codes(i, code1, code2);

        int match = -1;
        for (std::size_t k = 0; k < reference.size(); ++k)
            if (p.distanceTo(reference[k].point) < (reference[k].contact ? 1e-5 : 1e-8))
                match = static_cast<int>(k);
        ASSERT_GE(match, 0) << "(" << p.x << ", " << p.y << ") is no meeting";
        ++hits[static_cast<std::size_t>(match)];
        if (reference[static_cast<std::size_t>(match)].contact) {
            // Each code is told with the other curve as subject.
            EXPECT_EQ(code1, contactCode(a2, w, a1, u));
            EXPECT_EQ(code2, contactCode(a1, u, a2, w));
        } else {
            // Curve 2 turning left off curve 1 comes from curve 1's right.
            const bool fromRight = tangent(a1, u).crossProduct(tangent(a2, w)).z > 0.0;
            EXPECT_EQ(code1, fromRight ? Code::kCrossingFromRight : Code::kCrossingFromLeft);
            EXPECT_EQ(code2, fromRight ? Code::kCrossingFromLeft : Code::kCrossingFromRight);
        }

        // Swapped curves: the same point with parameters and codes swapped.
        EXPECT_GE(kvtest::mirroredCount(swapped, p, u, w, code1, code2, 1e-5, 1e-4), 1) << i;
    }
    for (std::size_t k = 0; k < hits.size(); ++k) EXPECT_EQ(hits[k], 1) << "meeting " << k;
}

INSTANTIATE_TEST_SUITE_P(Table, CoplanarEllipses, ::testing::ValuesIn(kPairs),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(IntersectionEngine, ContactCodesFollowTheSecondCurveAsSubject) {
    // Circles of radius 2 and 1, touching inside at (2, 0), both running
    // anticlockwise. Curve 1's code is told with curve 2 as subject: the
    // small circle bends more, so the large one gets kTangentBendsMore.
    const KvGeImpEllipArc3d large(KvGePoint3d(0, 0, 0), kUp, 2.0);
    const KvGeImpEllipArc3d small(KvGePoint3d(1, 0, 0), kUp, 1.0);
    KvGeIntersectionRecord record;
    ASSERT_TRUE(engine(large, small, record));
    ASSERT_EQ(record.numPoints(), 1);
    EXPECT_TRUE(kvtest::near(record.point(0), KvGePoint3d(2, 0, 0), 1e-5));
    int code1, code2;
    record.codes(0, code1, code2);
    EXPECT_EQ(code1, Code::kTangentBendsMore);
    EXPECT_EQ(code2, Code::kTangentBendsLess);
}

TEST(IntersectionEngine, ObliquePlaneGivesTheRotatedPoints) {
    const KvGeMatrix3d tilt = kvtest::placement();
    for (const PairCase& c : kPairs) {
        KvGeImpEllipArc3d a1 = c.e1.arc(c.s1, c.f1), a2 = c.e2.arc(c.s2, c.f2);
        KvGeIntersectionRecord flat, tilted;
        engine(a1, a2, flat);
        a1.transformBy(tilt);
        a2.transformBy(tilt);
        engine(a1, a2, tilted, tilt * kUp);
        ASSERT_EQ(tilted.numPoints(), flat.numPoints()) << c.name;
        for (int i = 0; i < flat.numPoints(); ++i) {
            double u, w, tu, tw;
            flat.parameters(i, u, w);
            tilted.parameters(i, tu, tw);
            EXPECT_NEAR(tu, u, 1e-4) << c.name;
            EXPECT_NEAR(tw, w, 1e-4) << c.name;
            EXPECT_TRUE(kvtest::near(tilted.point(i), tilt * flat.point(i), 1e-5)) << c.name;
            int f1, f2, t1, t2;
            flat.codes(i, f1, f2);
            tilted.codes(i, t1, t2);
            EXPECT_EQ(t1, f1) << c.name;
            EXPECT_EQ(t2, f2) << c.name;
        }
    }
}

TEST(IntersectionEngine, KeptSampleDataServesLaterCallsAndOtherFrames) {
    // Caches kept on the curves are refined by one call and reused by the
    // next, in the XY plane and, re-expressed, in a tilted one.
    const PairCase& c = *std::find_if(std::begin(kPairs), std::end(kPairs), [](const PairCase& p) {
        return std::string(p.name) == "four crossings";
    });
    KvGeImpEllipArc3d a1 = c.e1.arc(c.s1, c.f1), a2 = c.e2.arc(c.s2, c.f2);
    KvGeIntersectionRecord fresh;
    engine(a1, a2, fresh);
    const KvGeSetKeepSampleData keep;
    for (int round = 0; round < 2; ++round) {
        KvGeIntersectionRecord kept;
        engine(a1, a2, kept);
        EXPECT_EQ(a1.countLinksAsFirst(KvGeCurveSampleData::kCurveRelation), 1);
        ASSERT_EQ(kept.numPoints(), fresh.numPoints());
        for (int i = 0; i < kept.numPoints(); ++i)
            EXPECT_TRUE(kvtest::near(kept.point(i), fresh.point(i), 1e-9)) << round << " " << i;
    }
    // A line out of the plane moves the search into three dimensions, where
    // the kept samples are re-expressed.
    const KvGePoint3d p = a1.evalPoint(1.0);
    const KvGeImpLinearEnt3d steep(p, KvGeVector3d(1, 1, 1), false, false);
    KvGeIntersectionRecord spatial;
    engine(a1, steep, spatial);
    ASSERT_EQ(spatial.numPoints(), 1);
    EXPECT_TRUE(kvtest::near(spatial.point(0), p, 1e-9));
}

TEST(IntersectionEngine, InterleavedHelicesMeetNowhereWithoutNewton) {
    // Two helices of one axis, half a turn apart: their volumes overlap
    // until the spans are small, but no pair ever needs a search.
    TestHelix h1(1.0, 0.3, KvGeImpInterval(0.0, 4.0 * M_PI));
    TestHelix h2(1.0, 0.3, KvGeImpInterval(0.0, 4.0 * M_PI));
    h2.transformBy(KvGeMatrix3d::rotation(M_PI, kUp, KvGePoint3d()));
    const std::uint64_t before = intersectionNewtonSearches();
    KvGeIntersectionRecord record;
    EXPECT_FALSE(engine(h1, h2, record));
    EXPECT_EQ(record.numPoints(), 0);
    EXPECT_EQ(intersectionNewtonSearches(), before);
}

TEST(IntersectionEngine, SkewPiecesGiveOnePointCodedNotCoplanar) {
    TestBezier b1(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 1), KvGePoint3d(2, -1, 0),
                  KvGePoint3d(3, 1, 2));
    // Through b1's point at 0.37, across it and out of its plane.
    const KvGePoint3d p = b1.evalPoint(0.37);
    const KvGeVector3d v(-1, 1, -2), bend(0.3, 0.4, 0.1);
    TestBezier b2(p - v, p - v / 3 + bend, p + v / 3 - bend, p + v);
    KvGeIntersectionRecord record;
    ASSERT_TRUE(engine(b1, b2, record));
    ASSERT_EQ(record.numPoints(), 1);
    double u, w;
    record.parameters(0, u, w);
    EXPECT_NEAR(u, 0.37, 1e-8);
    EXPECT_NEAR(w, 0.5, 1e-8);
    int code1, code2;
    record.codes(0, code1, code2);
    EXPECT_EQ(code1, Code::kNotCoplanar);
    EXPECT_EQ(code2, Code::kNotCoplanar);
}

TEST(IntersectionEngine, SparselySampledHelixLosesNoCrossing) {
    // Four turns bounded by nine samples at first: every horizontal circle
    // through a point of the helix meets it exactly there, whichever
    // stretch between samples the point falls in.
    const double pitch = 0.05;
    TestHelix helix(1.0, pitch, KvGeImpInterval(0.0, 8.0 * M_PI));
    for (int k = 0; k < 24; ++k) {
        const double t = 0.13 + k * (8.0 * M_PI - 0.26) / 23;
        const KvGeImpEllipArc3d ring(KvGePoint3d(0, 0, pitch * t), kUp, 1.0);
        KvGeIntersectionRecord record;
        engine(helix, ring, record);
        ASSERT_EQ(record.numPoints(), 1) << "t = " << t;
        double u, w;
        record.parameters(0, u, w);
        EXPECT_NEAR(u, t, 1e-8);
        EXPECT_TRUE(kvtest::near(record.point(0), helix.evalPoint(t), 1e-8));
    }
}

TEST(IntersectionEngine, LinearSecondCurveIsTheSegmentOverRange2) {
    const KvGeImpEllipArc3d circle(KvGePoint3d(1, 1, 0), kUp, 2.0);
    // The line through the centre along x meets the circle at x = -1 and 3.
    const KvGeImpLinearEnt3d line(KvGePoint3d(1, 1, 0), KvGeVector3d(1, 0, 0), false, false);
    const struct {
        KvGeImpInterval range2;
        std::vector<double> xs;
    } cases[] = {
        {KvGeImpInterval(1e-12), {-1, 3}},  {KvGeImpInterval(0.0, 5.0), {3}},
        {KvGeImpInterval(-2.5, 0.5), {-1}}, {KvGeImpInterval(-1.5, 1.5), {}},
        {KvGeImpInterval(true, 0.0), {3}},
    };
    for (const auto& c : cases) {
        KvGeIntersectionRecord record;
        intersectCurvePair(circle, line, whole(circle), c.range2, kUp, record, kTol);
        ASSERT_EQ(record.numPoints(), static_cast<int>(c.xs.size()));
        for (int i = 0; i < record.numPoints(); ++i) {
            double u, w;
            record.parameters(i, u, w);
            bool expected = false;
            for (double x : c.xs) expected = expected || std::fabs(record.point(i).x - x) < 1e-9;
            EXPECT_TRUE(expected) << record.point(i).x;
            EXPECT_TRUE(kvtest::near(line.evalPoint(w), record.point(i), 1e-9));
            int code1, code2;
            record.codes(i, code1, code2);
            EXPECT_NE(code1, code2);
        }
    }
}

KvGeImpPolyline3d polyline(std::initializer_list<KvGePoint3d> vertices) {
    KvGePoint3dArray points;
    for (const KvGePoint3d& p : vertices) points.append(p);
    return KvGeImpPolyline3d(points);
}

TEST(IntersectionEngine, CornersThatStayWideEndTheSplitting) {
    // A corner keeps its cone wide however small its span: the searches end
    // by depth and by the span's width, and find the touching corner once.
    const KvGeImpPolyline3d vee = polyline({{-1, 1, 0}, {0, 0, 0}, {1, 1, 0}});
    const KvGeImpPolyline3d hat = polyline({{-1, -1, 0}, {0, 0, 0}, {1, -1, 0}});
    const KvGeImpLinearEnt3d floor(KvGePoint3d(-2, 0, 0), KvGePoint3d(2, 0, 0), true, true);
    for (const KvGeImpCurve3d* other :
         {static_cast<const KvGeImpCurve3d*>(&floor), static_cast<const KvGeImpCurve3d*>(&hat)}) {
        KvGeIntersectionRecord record;
        ASSERT_TRUE(engine(vee, *other, record));
        ASSERT_EQ(record.numPoints(), 1);
        EXPECT_TRUE(kvtest::near(record.point(0), KvGePoint3d(0, 0, 0), 1e-9));
        double u, w;
        record.parameters(0, u, w);
        EXPECT_NEAR(u, std::sqrt(2.0), 1e-9);
    }
}

TEST(IntersectionEngine, StraightPiecesWideForTheirCornersAreBoundCloser) {
    // A polyline's straight piece holds the next piece's tangent at its end,
    // which widens its volume; its cone stays a line. Splitting only the
    // ellipse where searches fail would never shrink that volume: tens of
    // thousands of searches instead of a few dozen.
    const KvGeImpEllipArc3d ellipse = Ellipse{0.3, -0.2, 2.0, 1.0, 0.4}.arc(0, kTwoPi);
    const KvGeImpPolyline3d zigzag =
        polyline({{-2.5, -1.3, 0}, {-1.1, 1.6, 0}, {0.2, -1.7, 0}, {1.3, 1.5, 0}, {2.6, -0.9, 0}});
    for (const bool swapped : {false, true}) {
        const std::uint64_t before = intersectionNewtonSearches();
        KvGeIntersectionRecord record;
        swapped ? engine(zigzag, ellipse, record) : engine(ellipse, zigzag, record);
        EXPECT_EQ(record.numPoints(), 6);
        EXPECT_LT(intersectionNewtonSearches() - before, 200u) << swapped;
    }
}

TEST(IntersectionEngine, SamplesThatAreNoNumbersEndTheSearch) {
    // Nowhere a number: no volume can be fitted, nothing is found, and the
    // search ends at once rather than splitting what it cannot bound.
    const kvtest::UndefinedHelix nowhere(true, KvGeImpInterval(-1.0, 3.0));
    const KvGeImpEllipArc3d ring(KvGePoint3d(0, 0, 1), kUp, 1.0);
    KvGeIntersectionRecord record;
    EXPECT_FALSE(engine(nowhere, ring, record));
    // One sample short of a number: the crossing elsewhere is still found.
    const kvtest::UndefinedHelix atZero(false, KvGeImpInterval(-1.0, 3.0));
    ASSERT_TRUE(engine(atZero, ring, record));
    ASSERT_EQ(record.numPoints(), 1);
    double u, w;
    record.parameters(0, u, w);
    EXPECT_NEAR(u, 2.0, 1e-8);
}

TEST(IntersectionEngine, ConfigurationUsesTheSecondDerivativeWhereACurveStops) {
    // A cusp of the Bezier at 0.5 (first derivative zero there) on a line
    // across it: the crossing is told by the second derivative.
    TestBezier cusp(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0), KvGePoint3d(0, 1, 0),
                    KvGePoint3d(1, 0, 0));
    KvGeImpPointOnCurve3d onCusp(&cusp);
    onCusp.setParameter(0.5);
    ASSERT_TRUE(onCusp.derivative(1).isZeroLength());
    const KvGeImpLinearEnt3d across(onCusp.point(), KvGeVector3d(1, 0, 0), false, false);
    KvGeImpPointOnCurve3d onLine(&across, 0.0);
    const KvGeVector3d d2 = onCusp.derivative(2);
    const int expected = d2.crossProduct(KvGeVector3d(1, 0, 0)).z > 0.0 ? Code::kCrossingFromLeft
                                                                        : Code::kCrossingFromRight;
    EXPECT_EQ(intersectionConfiguration(onCusp, onLine, kUp, kTol), expected);
    // Along the cusp's own direction it cannot be told.
    const KvGeImpLinearEnt3d along(onCusp.point(), d2, false, false);
    KvGeImpPointOnCurve3d onAlong(&along, 0.0);
    EXPECT_EQ(intersectionConfiguration(onCusp, onAlong, kUp, kTol), Code::kUndetermined);
}

}  // namespace
