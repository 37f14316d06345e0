// Pairs of curves that no class answers in closed form: asked with the roles
// exchanged, they come back to the curve base and the general engine, and
// read in the caller's roles. References owe nothing to the engine: the
// ellipses' trigonometric quadratic, and the closed forms of the polylines'
// straight pieces against arcs and against each other.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/intersect/IntersectTestCurves.h"

namespace {

using kvtest::Ellipse;
namespace Code = KvGeIntersectionCode;

constexpr double kTwoPi = 2.0 * M_PI;
// Every curve here lies in the XY plane, and left and right are told as seen from +z. The sign of
// a cross product's z further down relies on this, so a flipped normal would exchange the expected
// codes.
const KvGeVector3d kUp(0, 0, 1);

KvGeImpPolyline3d polyline(std::initializer_list<KvGePoint3d> vertices) {
    KvGePoint3dArray points;
    for (const KvGePoint3d& p : vertices) points.append(p);
    return KvGeImpPolyline3d(points);
}

// The polyline's straight pieces as segments.
std::vector<KvGeImpLinearEnt3d> piecesOf(const KvGeImpPolyline3d& p) {
    std::vector<KvGeImpLinearEnt3d> pieces;
    // Stops one short of the last vertex, so five vertices give four pieces, and none or one gives
    // no pieces. The two flags bound the segment at both its ends.
    for (int i = 0; i + 1 < p.numControlPoints(); ++i)
        pieces.emplace_back(p.controlPointAt(i), p.controlPointAt(i + 1), true, true);
    return pieces;
}

// Where each piece meets the other curve in closed form.
std::vector<KvGePoint3d> pieceMeetings(const KvGeImpPolyline3d& p, const KvGeImpCurve3d& other) {
    std::vector<KvGePoint3d> points;
    for (const KvGeImpLinearEnt3d& piece : piecesOf(p)) {
        // A fresh record for each piece, so that the loop below reads this piece's points alone.
        // Nothing here removes duplicates: a meeting on a shared vertex could be listed by both
        // neighbouring pieces.
        KvGeIntersectionRecord record;
        piece.intersectWith(other, kUp, record, kvGeGlobalTol);
        for (int i = 0; i < record.numPoints(); ++i) points.push_back(record.point(i));
    }
    return points;
}

std::vector<KvGePoint3d> ellipseMeetingPoints(const Ellipse& e1, const Ellipse& e2) {
    std::vector<KvGePoint3d> points;
    // Both ellipses are taken over a full turn. The reference merges points closer than 1e-6, so a
    // meeting where the turn starts and ends is listed once.
    for (const kvtest::Meeting& m : kvtest::ellipseMeetings(e1, 0, kTwoPi, e2, 0, kTwoPi))
        points.push_back(m.point);
    return points;
}

// The first derivative at t, not normalised; callers use only the sign of a cross product, which
// length does not change.
KvGeVector3d tangent(const KvGeImpCurve3d& c, double t) {
    KvGeVector3dArray d;
    c.evaluate(t, 1, d);
    return d[0];
}

struct PairCase {
    const char* name;
    std::shared_ptr<KvGeImpCurve3d> a, b;
    // Points alone, in no promised order: the test matches them by distance, never by index.
    std::vector<KvGePoint3d> expected;
};

std::vector<PairCase> pairs() {
    // Centre x and y, the two half axes, then the rotation in radians. In `tall` the second half
    // axis is the longer one, and `round` has equal ones, so it is a circle of radius 1.3 about
    // (1.2, 0.5).
    const Ellipse wide{0.3, -0.2, 2.0, 1.0, 0.4}, tall{0.1, 0.2, 0.8, 1.9, -0.3};
    const Ellipse round{1.2, 0.5, 1.3, 1.3, 0.0};
    auto ellipse = std::make_shared<KvGeImpEllipArc3d>(wide.arc(0, kTwoPi));
    auto other = std::make_shared<KvGeImpEllipArc3d>(tall.arc(0, kTwoPi));
    auto circle = std::make_shared<KvGeImpEllipArc3d>(round.arc(0, kTwoPi));
    // Vertices kept off the other curves, so that every meeting lies inside
    // a piece.
    auto zigzag = std::make_shared<KvGeImpPolyline3d>(
        polyline({{-2.5, -1.3, 0}, {-1.1, 1.6, 0}, {0.2, -1.7, 0}, {1.3, 1.5, 0}, {2.6, -0.9, 0}}));
    auto wave = std::make_shared<KvGeImpPolyline3d>(
        polyline({{-2.7, 0.4, 0}, {-1.4, -0.6, 0}, {0.1, 0.9, 0}, {1.1, -0.4, 0}, {2.4, 0.7, 0}}));
    auto segment = std::make_shared<KvGeImpLinearEnt3d>(KvGePoint3d(-2.4, -0.3, 0),
                                                        KvGePoint3d(2.2, 0.35, 0), true, true);
    // In the rows with a polyline the reference always starts from a polyline's pieces, whichever
    // curve stands first in the pair; only the order of a and b fixes the roles tested.
    return {
        {"ellipse and circle", ellipse, circle, ellipseMeetingPoints(wide, round)},
        {"two ellipses", ellipse, other, ellipseMeetingPoints(wide, tall)},
        {"ellipse and polyline", ellipse, zigzag, pieceMeetings(*zigzag, *ellipse)},
        {"circle and polyline", circle, zigzag, pieceMeetings(*zigzag, *circle)},
        {"ellipse and other polyline", other, wave, pieceMeetings(*wave, *other)},
        {"two polylines", zigzag, wave, pieceMeetings(*zigzag, *wave)},
        {"segment and polyline", segment, zigzag, pieceMeetings(*zigzag, *segment)},
    };
}

TEST(ExchangedRoles, PairsWithoutClosedFormMeetEachCrossingOnceInTheCallersRoles) {
    for (const PairCase& c : pairs()) {
        SCOPED_TRACE(c.name);
        // Guards the reference: with no expected points, an engine that found nothing would pass
        // the count checks. A failure here ends the whole test, later pairs included.
        ASSERT_GE(c.expected.size(), 2u) << "reference";
        const KvGeImpCurve3d& a = *c.a;
        const KvGeImpCurve3d& b = *c.b;
        KvGeIntersectionRecord record, swapped;
        EXPECT_TRUE(a.intersectWith(b, kUp, record, kvGeGlobalTol));
        EXPECT_TRUE(b.intersectWith(a, kUp, swapped, kvGeGlobalTol));
        // Both directions are asked, so whichever order is exchanged inside, neither record may
        // still be marked as swapped when it comes back.
        EXPECT_FALSE(record.isSwapped());
        EXPECT_FALSE(swapped.isSwapped());
        // Must hold before the matching below means anything: with equal counts, one hit on each
        // reference point makes the match one to one.
        ASSERT_EQ(record.numPoints(), static_cast<int>(c.expected.size()));
        ASSERT_EQ(swapped.numPoints(), record.numPoints());

        std::vector<int> hits(c.expected.size(), 0);
        for (int i = 0; i < record.numPoints(); ++i) {
            const KvGePoint3d p = record.point(i);
            double u, w;
            int code1, code2;
            record.parameters(i, u, w);
            record.codes(i, code1, code2);
            // u has to be a parameter of a and w one of b. Parameters left in exchanged order
            // would evaluate to other points and fail here.
            EXPECT_TRUE(kvtest::near(a.evalPoint(u), p, 1e-9)) << i;
            EXPECT_TRUE(kvtest::near(b.evalPoint(w), p, 1e-9)) << i;
            for (std::size_t k = 0; k < c.expected.size(); ++k)
                if (p.distanceTo(c.expected[k]) < 1e-8) ++hits[k];
            // Curve 2 turning left off curve 1 comes from curve 1's right.
            const bool fromRight = tangent(a, u).crossProduct(tangent(b, w)).z > 0.0;
            EXPECT_EQ(code1, fromRight ? Code::kCrossingFromRight : Code::kCrossingFromLeft) << i;
            // The opposite of code1, since the view changes with the curve: in the same example, a
            // seen along b runs from b's left to its right.
            EXPECT_EQ(code2, fromRight ? Code::kCrossingFromLeft : Code::kCrossingFromRight) << i;

            // Asked the other way round: the same point, parameters and
            // codes exchanged.
            EXPECT_EQ(kvtest::mirroredCount(swapped, p, u, w, code1, code2, 1e-8, 1e-7), 1) << i;
        }
        // A point found twice shows as 2. A stray point raises no count, but as the totals agree
        // it leaves some meeting at 0.
        for (std::size_t k = 0; k < hits.size(); ++k) EXPECT_EQ(hits[k], 1) << "meeting " << k;
    }
}

TEST(ExchangedRoles, RangesOfOneArcShareTheirCommonPieceOrEnd) {
    // An ellipse never crosses itself: its ranges meet where they overlap,
    // or touch at a common end.
    const KvGeImpEllipArc3d arc = Ellipse{0.5, -1.0, 2.0, 1.0, 0.7}.arc(-1.0, 5.0);
    const struct {
        KvGeImpInterval range1, range2;
        int points, overlaps;
        double lo, hi;  // the shared piece, or the end at lo
    } cases[] = {
        {KvGeImpInterval(-1.0, 2.0), KvGeImpInterval(1.0, 4.0), 0, 1, 1.0, 2.0},
        {KvGeImpInterval(0.0, 1.0), KvGeImpInterval(1.0, 3.0), 1, 0, 1.0, 1.0},
        {KvGeImpInterval(0.0, 1.0), KvGeImpInterval(2.0, 3.0), 0, 0, 0.0, 0.0},
        {KvGeImpInterval(0.5, 4.5), KvGeImpInterval(0.5, 4.5), 0, 1, 0.5, 4.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range1.lowerBound());
        KvGeIntersectionRecord record;
        // True is expected when anything is shared, be it a point or a piece; [0, 1] and [2, 3]
        // share nothing and must give false.
        EXPECT_EQ(arc.intersectRanges(c.range1, c.range2, kUp, record, kvGeGlobalTol),
                  c.points + c.overlaps > 0);
        ASSERT_EQ(record.numPoints(), c.points);
        ASSERT_EQ(record.numOverlaps(), c.overlaps);
        // [0, 1] and [1, 3] share only the parameter 1. Both ranges count along the same arc, so u
        // and w must both be 1, and the meeting is an end contact rather than a crossing.
        if (c.points == 1) {
            double u, w;
            record.parameters(0, u, w);
            EXPECT_NEAR(u, c.lo, 1e-12);
            EXPECT_NEAR(w, c.lo, 1e-12);
            EXPECT_TRUE(kvtest::near(record.point(0), arc.evalPoint(c.lo), 1e-12));
            int code1, code2;
            record.codes(0, code1, code2);
            EXPECT_EQ(code1, Code::kEndContact);
        }
        if (c.overlaps == 1) {
            KvGeImpInterval on1(1e-12), on2(1e-12);
            KvGePoint3d first, last;
            // Starts false, so the check below passes only if overlap() sets it. Two ranges of one
            // arc run in the same direction.
            bool same = false;
            record.overlap(0, on1, on2, first, last, same);
            EXPECT_TRUE(same);
            // The shared piece runs from the larger lower bound to the smaller upper one: [-1, 2]
            // and [1, 4] give [1, 2]. It has the same limits on both curves, as both are the one
            // arc.
            EXPECT_NEAR(on1.lowerBound(), c.lo, 1e-12);
            EXPECT_NEAR(on1.upperBound(), c.hi, 1e-12);
            EXPECT_NEAR(on2.lowerBound(), c.lo, 1e-12);
            EXPECT_NEAR(on2.upperBound(), c.hi, 1e-12);
            // The end points must follow the parameter order, first at lo and last at hi.
            EXPECT_TRUE(kvtest::near(first, arc.evalPoint(c.lo), 1e-12));
            EXPECT_TRUE(kvtest::near(last, arc.evalPoint(c.hi), 1e-12));
        }
    }
}

}  // namespace
