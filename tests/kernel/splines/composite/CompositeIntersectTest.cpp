// Intersections of composite curves and of the curves built on them: a
// meeting at a joint is told once, for the composite as a whole, as a
// curve without the joint would be told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "tests/kernel/splines/DerivedTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"

namespace {

using Composite = KvGeImpCompositeCurve3d;
using kvtest::compositeOf;
using kvtest::near;
using kvtest::newArc;
using kvtest::newSegment;
namespace Code = KvGeIntersectionCode;

constexpr double kPi = std::numbers::pi;
const KvGeVector3d kUp(0, 0, 1);

std::unique_ptr<KvGeImpCurve3d> own(KvGeImpCurve3d* curve) {
    return std::unique_ptr<KvGeImpCurve3d>(curve);
}

// Every point of the record lies on both curves at its parameters.
void expectOnBoth(const KvGeIntersectionRecord& r, const KvGeImpCurve3d& a,
                  const KvGeImpCurve3d& b) {
    for (int i = 0; i < r.numPoints(); ++i) {
        double u = 0.0, w = 0.0;
        r.parameters(i, u, w);
        EXPECT_TRUE(near(a.evalPoint(u), r.point(i), 1e-9)) << i;
        EXPECT_TRUE(near(b.evalPoint(w), r.point(i), 1e-9)) << i;
    }
}

struct JointCase {
    const char* name;
    // The composite's corner at the origin, between an arm from `in` and an
    // arm to `out`; the smooth curve that meets the x axis the same way.
    KvGePoint3d in, out;
    std::function<KvGeImpCurve3d*()> smooth;
};

TEST(CompositeIntersect, AMeetingAtAJointIsToldOnceAsASmoothCurveWouldBe) {
    const JointCase cases[] = {
        {"crossing downwards", {-1, 1, 0}, {1, -2, 0}, [] { return newSegment({-1, 1, 0}, {1, -1, 0}); }},
        {"crossing upwards", {-1, -2, 0}, {2, 1, 0}, [] { return newSegment({-1, -1, 0}, {1, 1, 0}); }},
        {"touching from above", {-1, 1, 0}, {1, 2, 0}, [] { return newArc({0, 1, 0}, 1, -kPi, 0); }},
        {"touching from below", {1, -1, 0}, {-1, -2, 0}, [] { return newArc({0, -1, 0}, 1, 0, kPi); }},
    };
    const auto axis = own(newSegment({-3, 0, 0}, {3, 0, 0}));
    for (const JointCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto corner = compositeOf({newSegment(c.in, {0, 0, 0}), newSegment({0, 0, 0}, c.out)});
        const auto smooth = own(c.smooth());
        KvGeIntersectionRecord expected, found, swapped;
        smooth->intersectWith(*axis, kUp, expected, kvGeGlobalTol);
        ASSERT_EQ(expected.numPoints(), 1);
        int e1 = 0, e2 = 0;
        expected.codes(0, e1, e2);

        EXPECT_TRUE(corner->intersectWith(*axis, kUp, found, kvGeGlobalTol));
        ASSERT_EQ(found.numPoints(), 1);
        EXPECT_TRUE(near(found.point(0), {0, 0, 0}));
        int c1 = 0, c2 = 0;
        found.codes(0, c1, c2);
        EXPECT_EQ(c1, e1);
        EXPECT_EQ(c2, e2);
        expectOnBoth(found, *corner, *axis);

        // Seen from the other curve the pair is turned round.
        EXPECT_TRUE(axis->intersectWith(*corner, kUp, swapped, kvGeGlobalTol));
        ASSERT_EQ(swapped.numPoints(), 1);
        int s1 = 0, s2 = 0;
        swapped.codes(0, s1, s2);
        EXPECT_EQ(s1, c2);
        EXPECT_EQ(s2, c1);
        expectOnBoth(swapped, *axis, *corner);
    }
}

TEST(CompositeIntersect, TwoCompositesCrossingAtAJointOfEach) {
    // Two corners at the origin, one crossing the other there.
    const auto a = compositeOf({newSegment({-1, 1, 0}, {0, 0, 0}), newSegment({0, 0, 0}, {1, -2, 0})});
    const auto b = compositeOf({newSegment({-2, -1, 0}, {0, 0, 0}), newSegment({0, 0, 0}, {1, 2, 0})});
    KvGeIntersectionRecord r;
    EXPECT_TRUE(a->intersectWith(*b, kUp, r, kvGeGlobalTol));
    ASSERT_EQ(r.numPoints(), 1);
    int c1 = 0, c2 = 0;
    r.codes(0, c1, c2);
    EXPECT_EQ(c1 + c2, Code::kCrossingFromRight + Code::kCrossingFromLeft);
    expectOnBoth(r, *a, *b);
}

struct VertexCase {
    const char* name;
    // A corner of the composite and a vertex of the polyline, both at the
    // origin.
    KvGePoint3d in, out, polyIn, polyOut;
};

TEST(CompositeIntersect, ACornerOnAPolylineVertexIsToldForTheWholeVertex) {
    // The polyline's vertex is a joint of its own: the corner must be told
    // against both of its spans, as against the composite of those spans,
    // and not against whichever span its vertex parameter evaluates on.
    const VertexCase cases[] = {
        {"crossing", {-1, 1, 0}, {1, 2, 0}, {-2, 0, 0}, {1, 3, 0}},
        // Both arms lie left of the polyline, the incoming one though below
        // the line of its outgoing span.
        {"touching", {-1, -2, 0}, {1, 1, 0}, {-1, -3, 0}, {2, 0, 0}},
    };
    for (const VertexCase& c : cases) {
        SCOPED_TRACE(c.name);
        const KvGePoint3d origin(0, 0, 0);
        const auto corner = compositeOf({newSegment(c.in, origin), newSegment(origin, c.out)});
        const auto spans = compositeOf({newSegment(c.polyIn, origin), newSegment(origin, c.polyOut)});
        KvGePoint3dArray points = kvtest::pointsOf({c.polyIn, origin, c.polyOut});
        const KvGeImpPolyline3d polyline(kvtest::knotsOf({0, 1, 2}), points);

        KvGeIntersectionRecord expected, found, swapped;
        ASSERT_TRUE(corner->intersectWith(*spans, kUp, expected, kvGeGlobalTol));
        ASSERT_EQ(expected.numPoints(), 1);
        int e1 = 0, e2 = 0;
        expected.codes(0, e1, e2);

        EXPECT_TRUE(corner->intersectWith(polyline, kUp, found, kvGeGlobalTol));
        ASSERT_EQ(found.numPoints(), 1);
        EXPECT_TRUE(near(found.point(0), origin));
        expectOnBoth(found, *corner, polyline);
        int c1 = 0, c2 = 0;
        found.codes(0, c1, c2);
        EXPECT_EQ(c1, e1);
        EXPECT_EQ(c2, e2);

        EXPECT_TRUE(polyline.intersectWith(*corner, kUp, swapped, kvGeGlobalTol));
        ASSERT_EQ(swapped.numPoints(), 1);
        int s1 = 0, s2 = 0;
        swapped.codes(0, s1, s2);
        EXPECT_EQ(s1, c2);
        EXPECT_EQ(s2, c1);
    }
}

TEST(CompositeIntersect, AClosedCompositeMeetsItselfOnlyWhereItCrosses) {
    const auto square = compositeOf({newSegment({0, 0, 0}, {1, 0, 0}), newSegment({1, 0, 0}, {1, 1, 0}),
                                     newSegment({1, 1, 0}, {0, 1, 0}), newSegment({0, 1, 0}, {0, 0, 0})});
    KvGeIntersectionRecord r;
    EXPECT_FALSE(square->selfIntersections(r, kUp, 0.0, kvGeGlobalTol));
    EXPECT_EQ(r.numPoints(), 0);

    // A component through the joint where the loop closes crosses it once.
    const auto through = compositeOf({newSegment({0, 0, 0}, {2, 0, 0}), newSegment({2, 0, 0}, {-1, -1, 0}),
                                      newSegment({-1, -1, 0}, {1, 1, 0}), newSegment({1, 1, 0}, {0, 2, 0}),
                                      newSegment({0, 2, 0}, {0, 0, 0})});
    EXPECT_TRUE(through->selfIntersections(r, kUp, 0.0, kvGeGlobalTol));
    ASSERT_EQ(r.numPoints(), 1);
    EXPECT_TRUE(near(r.point(0), {0, 0, 0}));
    expectOnBoth(r, *through, *through);
    int c1 = 0, c2 = 0;
    r.codes(0, c1, c2);
    EXPECT_EQ(c1 + c2, Code::kCrossingFromRight + Code::kCrossingFromLeft);

    // A bow tie crosses itself once, inside its second component.
    const auto bow = compositeOf({newSegment({0, 0, 0}, {2, 2, 0}), newSegment({2, 2, 0}, {2, 0, 0}),
                                  newSegment({2, 0, 0}, {0, 2, 0}), newSegment({0, 2, 0}, {0, 0, 0})});
    EXPECT_TRUE(bow->selfIntersections(r, kUp, 0.0, kvGeGlobalTol));
    ASSERT_EQ(r.numPoints(), 1);
    EXPECT_TRUE(near(r.point(0), {1, 1, 0}));
    expectOnBoth(r, *bow, *bow);
}

using kvtest::polygon;

// A self-intersection record in the parameters of the polygon started at
// corner 0, each pair in ascending order: a closed curve met with itself
// may store a pair either way round.
struct SelfHits {
    struct Hit {
        KvGePoint3d point;
        double u = 0.0, w = 0.0;
        int codeU = 0, codeW = 0;
    };
    struct Overlap {
        double uLo = 0.0, uHi = 0.0, wLo = 0.0, wHi = 0.0;
        bool sameDirection = true;
    };
    std::vector<Hit> hits;
    std::vector<Overlap> overlaps;
};

SelfHits selfHitsFromCornerZero(const Composite& base, const Composite& rotated, int first) {
    const KvGeImpInterval range = kvtest::intervalOf(base);
    const double lo = range.lowerBound(), period = range.upperBound() - lo;
    const double shift = base.localToGlobalParam(kvtest::intervalOf(*base.curveAt(first)).lowerBound(),
                                                 first) -
                         kvtest::intervalOf(rotated).lowerBound();
    const auto onBase = [&](double u) {
        double t = std::fmod(u + shift - lo, period);
        if (t < 0.0) t += period;
        if (period - t < 1e-9) t = 0.0;
        return lo + t;
    };
    KvGeIntersectionRecord r;
    rotated.selfIntersections(r, kUp, 0.0, kvGeGlobalTol);
    SelfHits found;
    for (int i = 0; i < r.numPoints(); ++i) {
        SelfHits::Hit h;
        h.point = r.point(i);
        r.parameters(i, h.u, h.w);
        r.codes(i, h.codeU, h.codeW);
        h.u = onBase(h.u);
        h.w = onBase(h.w);
        if (h.w < h.u) {
            std::swap(h.u, h.w);
            std::swap(h.codeU, h.codeW);
        }
        found.hits.push_back(h);
    }
    for (int i = 0; i < r.numOverlaps(); ++i) {
        KvGeImpInterval ru(1e-12), rw(1e-12);
        KvGePoint3d start, end;
        SelfHits::Overlap o;
        r.overlap(i, ru, rw, start, end, o.sameDirection);
        o.uLo = onBase(ru.lowerBound());
        o.uHi = o.uLo + ru.length();
        o.wLo = onBase(rw.lowerBound());
        o.wHi = o.wLo + rw.length();
        if (o.wLo < o.uLo) {
            std::swap(o.uLo, o.wLo);
            std::swap(o.uHi, o.wHi);
        }
        found.overlaps.push_back(o);
    }
    std::sort(found.hits.begin(), found.hits.end(),
              [](const SelfHits::Hit& a, const SelfHits::Hit& b) { return a.u < b.u - 1e-9; });
    std::sort(found.overlaps.begin(), found.overlaps.end(),
              [](const SelfHits::Overlap& a, const SelfHits::Overlap& b) { return a.uLo < b.uLo - 1e-9; });
    return found;
}

TEST(CompositeIntersect, AClosedCompositeMeetsItselfAlikeFromEveryStart) {
    struct StartCase {
        const char* name;
        std::vector<KvGePoint3d> corners;
        int points, overlaps;
    };
    // Each runs a side down and back up again; the turn lies on a third
    // side, or on a corner of two sides.
    const StartCase cases[] = {
        // The turn touches the bottom side; the seam's top end meets two
        // corners.
        {"sewn squares",
         {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
         2, 1},
        {"spike out", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 4, 0}, {2, 6, 0}, {2, 4, 0}, {0, 4, 0}}, 1, 1},
        {"spike in", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 4, 0}, {2, 2, 0}, {2, 4, 0}, {0, 4, 0}}, 1, 1},
    };
    for (const StartCase& c : cases) {
        const auto base = polygon(c.corners, 0);
        const SelfHits expected = selfHitsFromCornerZero(*base, *base, 0);
        ASSERT_EQ(static_cast<int>(expected.hits.size()), c.points) << c.name;
        ASSERT_EQ(static_cast<int>(expected.overlaps.size()), c.overlaps) << c.name;
        for (int first = 0; first < static_cast<int>(c.corners.size()); ++first) {
            SCOPED_TRACE(testing::Message() << c.name << " from corner " << first);
            const auto rotated = polygon(c.corners, first);
            const SelfHits found = selfHitsFromCornerZero(*base, *rotated, first);
            ASSERT_EQ(found.hits.size(), expected.hits.size());
            for (std::size_t i = 0; i < found.hits.size(); ++i) {
                const SelfHits::Hit& f = found.hits[i];
                const SelfHits::Hit& e = expected.hits[i];
                EXPECT_TRUE(near(base->evalPoint(f.u), f.point, 1e-9)) << i;
                EXPECT_TRUE(near(base->evalPoint(f.w), f.point, 1e-9)) << i;
                EXPECT_NEAR(f.u, e.u, 1e-9) << i;
                EXPECT_NEAR(f.w, e.w, 1e-9) << i;
                EXPECT_EQ(f.codeU, e.codeU) << i;
                EXPECT_EQ(f.codeW, e.codeW) << i;
            }
            ASSERT_EQ(found.overlaps.size(), expected.overlaps.size());
            for (std::size_t i = 0; i < found.overlaps.size(); ++i) {
                const SelfHits::Overlap& f = found.overlaps[i];
                const SelfHits::Overlap& e = expected.overlaps[i];
                EXPECT_NEAR(f.uLo, e.uLo, 1e-9) << i;
                EXPECT_NEAR(f.uHi, e.uHi, 1e-9) << i;
                EXPECT_NEAR(f.wLo, e.wLo, 1e-9) << i;
                EXPECT_NEAR(f.wHi, e.wHi, 1e-9) << i;
                EXPECT_EQ(f.sameDirection, e.sameDirection) << i;
            }
        }
    }
    // The turn on the bottom side is a touch, seen from either pass; an
    // overlap code there would take the seam's overlap with itself for one
    // with the bottom side.
    const auto sewn = polygon(cases[0].corners, 0);
    const SelfHits turn = selfHitsFromCornerZero(*sewn, *sewn, 0);
    ASSERT_TRUE(near(turn.hits[0].point, {2, 0, 0}));
    EXPECT_EQ(turn.hits[0].codeU + turn.hits[0].codeW, Code::kTangentBendsLess + Code::kTangentBendsMore);
    EXPECT_EQ(turn.hits[1].codeU, Code::kOverlapAfterFromRight);
    EXPECT_EQ(turn.hits[1].codeW, Code::kOverlapBeforeToRight);
}

TEST(CompositeIntersect, InvalidArcsTakeNoPart) {
    // The inside offset of an L: its concave filler arc crosses nothing
    // that counts; the two offset lines cross once.
    const auto corner = compositeOf({newSegment({0, 0, 0}, {2, 0, 0}), newSegment({2, 0, 0}, {2, 2, 0})});
    std::unique_ptr<KvGeImpEntity3d> raw(corner->offset(1.0, kUp, nullptr, nullptr, 0, kvGeGlobalTol));
    ASSERT_NE(raw, nullptr);
    const auto& offset = static_cast<const Composite&>(*raw);
    KvGeIntersectionRecord r;
    EXPECT_TRUE(offset.selfIntersections(r, kUp, 0.0, kvGeGlobalTol));
    ASSERT_EQ(r.numPoints(), 1);
    EXPECT_TRUE(near(r.point(0), {1, 1, 0}));
}

TEST(CompositeIntersect, APolylineAnswersInItsOwnParameters) {
    KvGePoint3dArray points = kvtest::pointsOf({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, -1, 0}});
    const KvGeImpPolyline3d polyline(kvtest::knotsOf({0, 1, 2, 3, 4}), points);
    const auto line = own(newSegment({-1, 1, 0}, {3, 1, 0}));
    KvGeIntersectionRecord r;
    EXPECT_TRUE(polyline.intersectWith(*line, kUp, r, kvGeGlobalTol));
    EXPECT_EQ(r.numPoints(), 2);
    expectOnBoth(r, polyline, *line);
    // The last span crosses the first; the vertices are no crossings.
    EXPECT_TRUE(polyline.selfIntersections(r, kUp, 0.0, kvGeGlobalTol));
    ASSERT_EQ(r.numPoints(), 1);
    EXPECT_TRUE(near(r.point(0), {2.0 / 3.0, 0, 0}));
    expectOnBoth(r, polyline, polyline);
}

TEST(CompositeIntersect, OffsetCurvesMeetWhereTheyLie) {
    // A view of the segment-and-arc composite and the true offset of an
    // ellipse, each met by a line.
    const auto chain = kvtest::segmentAndArc();
    KvGeImpOffsetCurve3d view(chain.get(), KvGeVector3d(), 0.0, true);
    view.setInterval(KvGeImpInterval(1.0, 4.0, 1e-12), false);
    const auto across = own(newSegment({2, -1, 0}, {2, 1, 0}));
    KvGeIntersectionRecord r;
    EXPECT_TRUE(view.intersectWith(*across, kUp, r, kvGeGlobalTol));
    ASSERT_EQ(r.numPoints(), 1);
    expectOnBoth(r, view, *across);

    const auto ring = kvtest::ellipseOffset();
    const auto diameter = own(newSegment({-5, -1, 0}, {7, -1, 0}));
    EXPECT_TRUE(ring->intersectWith(*diameter, kUp, r, kvGeGlobalTol));
    ASSERT_EQ(r.numPoints(), 2);
    expectOnBoth(r, *ring, *diameter);
    // Outward by 0.5 from radii 3 and 1: the offset crosses the axis 3.5
    // from the centre.
    EXPECT_NEAR(std::fabs(r.point(0).x - 1.0), 3.5, 1e-9);
}

TEST(CompositeIntersect, AnOffsetPastTheCurvatureCrossesItself) {
    // The ellipse with radii 3 and 1 offset inward by 0.5 turns over at
    // both ends of its major axis: two swallowtails, each crossing itself.
    auto* ellipse = new KvGeImpEllipArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0),
                                          KvGeVector3d(0, 1, 0), 3.0, 1.0);
    const auto inward = kvtest::offsetOf(ellipse, kUp, 0.5);
    KvGeIntersectionRecord r;
    EXPECT_TRUE(inward->selfIntersections(r, kUp, 0.0, kvGeGlobalTol));
    ASSERT_EQ(r.numPoints(), 2);
    expectOnBoth(r, *inward, *inward);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(r.point(i).y, 0.0, 1e-9);
    // The same search asked of the ellipse at the distance.
    KvGeIntersectionRecord direct;
    EXPECT_TRUE(ellipse->selfIntersections(direct, kUp, 0.5, kvGeGlobalTol));
    EXPECT_EQ(direct.numPoints(), 2);
}

}  // namespace
