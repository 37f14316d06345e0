/*
 * Checks offset curves, which hold a base curve, a normal N and a distance d, and place each point
 * at the base point plus d along N x t, t being the unit tangent. The tests build bases from
 * segments, arcs, ellipses, polylines and composites, then compare the offset with the base, with
 * finite differences or with a second offset built another way. Later tests cover the ranges where
 * an offset runs backwards, exploding, splitting, degenerate shapes and the fate of a deleted
 * base. Tests that start from kvtest::ellipseOffset() rely on it being the ellipse of newEllipse()
 * offset by -0.5 about +z.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPosition3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "tests/kernel/splines/DerivedTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"

namespace {

using kvtest::intervalOf;
using Offset = KvGeImpOffsetCurve3d;
using kvtest::near;
using kvtest::newArc;
using kvtest::newSegment;

constexpr double kPi = std::numbers::pi;
const KvGeVector3d kUp(0, 0, 1);

// Runs counterclockwise seen from +z, so its inside is on the left and a positive distance about
// kUp moves inwards. The radii are 3 along x and 1 along y. The pointer is raw, so the caller must
// hand it on or delete it.
KvGeImpEllipArc3d* newEllipse() {
    return new KvGeImpEllipArc3d(KvGePoint3d(1, -1, 0), KvGeVector3d(1, 0, 0),
                                 KvGeVector3d(0, 1, 0), 3.0, 1.0);
}

// The base is made on demand because the test needs a fresh one for each distance it tries.
struct BaseCase {
    const char* name;
    std::function<KvGeImpCurve3d*()> make;
    // Parameters at which the base is smooth, as fractions of its interval.
    std::initializer_list<double> at;
};

// An initializer_list does not own its numbers. Their arrays live as long as kBases because the
// entries are brace-initialized in place; moving the entries into a vector would leave the lists
// dangling.
const BaseCase kBases[] = {
    {"segment", [] { return newSegment(KvGePoint3d(1, 2, 0), KvGePoint3d(4, -2, 0)); },
     {0.1, 0.5, 0.9}},
    {"circle", [] { return newArc(KvGePoint3d(-1, 0, 0), 2.0, 0.0, 2 * kPi); },
     {0.0, 0.3, 0.77}},
    {"ellipse", [] { return static_cast<KvGeImpCurve3d*>(newEllipse()); }, {0.05, 0.4, 0.8}},
    {"polyline",
     [] {
         // The tangent jumps at the corner (2, 0, 0), so neither the offset point nor its
         // derivatives are well defined there; the fractions keep clear of it.
         return static_cast<KvGeImpCurve3d*>(new KvGeImpPolyline3d(kvtest::pointsOf(
             {KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0), KvGePoint3d(2, 3, 0)})));
     },
     {0.2, 0.7}},
    {"composite", [] { return static_cast<KvGeImpCurve3d*>(kvtest::segmentAndArc().release()); },
     {0.3, 0.8}},
};

TEST(OffsetCurve, EveryPointLiesAtTheDistanceAcrossTheBaseTangent) {
    for (const BaseCase& c : kBases) {
        // One distance of each sign. The side test below multiplies by d, so a point on the right
        // for -0.4 also gives a positive product.
        for (double d : {0.25, -0.4}) {
            auto offset = kvtest::offsetOf(c.make(), kUp, d);
            const KvGeImpCurve3d& base = *offset->curve();
            const KvGeImpInterval range = intervalOf(*offset);
            for (double f : c.at) {
                // Fractions are scaled to the base's own range: 0.3 on the full circle becomes
                // about 1.885.
                const double t = range.lowerBound() + f * (range.upperBound() - range.lowerBound());
                KvGeVector3dArray bd, od;
                const KvGePoint3d b = base.evaluate(t, 1, bd);
                const KvGePoint3d p = offset->evaluate(t, 2, od);
                EXPECT_NEAR(p.distanceTo(b), std::fabs(d), 1e-12) << c.name << " " << t;
                EXPECT_NEAR((p - b).dotProduct(bd[0]), 0.0, 1e-12) << c.name << " " << t;
                // To the left of the tangent for a positive distance about +z.
                EXPECT_GT(kUp.crossProduct(bd[0]).dotProduct(p - b) * d, 0.0) << c.name;
                EXPECT_TRUE(near(offset->evalPoint(t), p));
                // Differences of evaluated points check the derivatives independently of the
                // formulas behind them. The second one loses more digits to rounding, hence its
                // looser tolerance.
                const kvtest::Differences fd = kvtest::differencesAt(*offset, t);
                EXPECT_TRUE(near(od[0], fd.first, 1e-8)) << c.name << " " << t;
                EXPECT_TRUE(near(od[1], fd.second, 1e-5)) << c.name << " " << t;
            }
        }
    }
}

// Uses a central difference of the second derivative with step h = 1e-4, so the divisor is 2h =
// 2e-4 and the truncation error shrinks with h squared.
TEST(OffsetCurve, TheThirdDerivativeIsThatOfTheSecond) {
    const auto offset = kvtest::ellipseOffset();
    KvGeImpPointOnCurve3d onCurve(offset.get(), 0.7);
    KvGeImpPointOnCurve3d below(offset.get(), 0.7 - 1e-4), above(offset.get(), 0.7 + 1e-4);
    EXPECT_TRUE(near(onCurve.derivative(3), (above.derivative(2) - below.derivative(2)) / 2e-4,
                     1e-5));
}

TEST(OffsetCurve, OffsetsOfOffsetsCollapseOntoTheBase) {
    auto inner = kvtest::offsetOf(newEllipse(), kUp, 0.2);
    const KvGeImpCurve3d* base = inner->curve();
    // With false as the last argument an offset of an offset refers to the innermost base and
    // merges the distances, here 0.2 + 0.3 = 0.5. With true it keeps the inner offset as its base.
    const Offset same(inner.get(), kUp, 0.3, false);
    // 0.3 about -z is -0.3 about +z, so the net is 0.2 - 0.3 = -0.1 about +z, stored as 0.1 about
    // the new normal -z.
    const Offset against(inner.get(), -kUp, 0.3, false);
    const Offset chained(inner.get(), kUp, 0.3, true);
    EXPECT_EQ(same.curve(), base);
    EXPECT_NEAR(same.offsetDistance(), 0.5, 1e-15);
    EXPECT_EQ(against.curve(), base);
    EXPECT_TRUE(against.normal().isEqualTo(-kUp));
    EXPECT_NEAR(against.offsetDistance(), 0.1, 1e-15) << "against the inner normal: subtracted";
    EXPECT_EQ(chained.curve(), inner.get());
    const Offset direct(const_cast<KvGeImpCurve3d*>(base), kUp, 0.5, true);
    for (double t : {0.0, 1.0, 2.5, 4.0}) {
        EXPECT_TRUE(near(same.evalPoint(t), direct.evalPoint(t))) << t;
        EXPECT_TRUE(near(chained.evalPoint(t), direct.evalPoint(t))) << t;
        const Offset net(const_cast<KvGeImpCurve3d*>(base), -kUp, 0.1, true);
        EXPECT_TRUE(near(against.evalPoint(t), net.evalPoint(t))) << t;
    }
    EXPECT_TRUE(same.isEqualTo(direct, kvGeGlobalTol));
    // Equality goes by the resulting curve, not by its construction: a chain of two offsets equals
    // a single one of 0.5.
    EXPECT_TRUE(chained.isEqualTo(direct, kvGeGlobalTol));
    EXPECT_FALSE(against.isEqualTo(direct, kvGeGlobalTol));
}

TEST(OffsetCurve, ATransformedOffsetIsTheOffsetOfTheTransformedBase) {
    // A rigid motion keeps lengths, so the expected curve can use the same distance, -0.5. A
    // scaling would need the distance scaled too.
    const KvGeMatrix3d move =
        KvGeMatrix3d::rotation(0.7, KvGeVector3d(1, 2, 2), KvGePoint3d(1, 0, 3)) *
        KvGeMatrix3d::translation(KvGeVector3d(0, 5, 1));
    auto offset = kvtest::ellipseOffset();
    const KvGePoint3d baseBefore = offset->curve()->evalPoint(1.0);
    offset->transformBy(move);
    EXPECT_TRUE(near(offset->curve()->evalPoint(1.0), baseBefore)) << "the base is not touched";
    // The offset keeps the motion itself and applies it to its results, which is how the base can
    // stay where it was.
    EXPECT_TRUE(offset->transformation().isEqualTo(move));

    auto* moved = newEllipse();
    moved->transformBy(move);
    KvGeVector3d normal = kUp;
    normal.transformBy(move);
    const auto expected = kvtest::offsetOf(moved, normal, -0.5);
    KvGeImpPointOnCurve3d onCurve(offset.get());
    for (double t : {0.2, 1.9, 3.3, 5.0}) {
        EXPECT_TRUE(near(offset->evalPoint(t), expected->evalPoint(t))) << t;
        KvGeVector3dArray d;
        expected->evaluate(t, 1, d);
        EXPECT_TRUE(near(onCurve.derivativeAtParameter(1, t), d[0])) << t;
    }
    KvGeImpPlanarEnt plane;
    ASSERT_TRUE(offset->isPlanar(plane, kvGeGlobalTol));
    EXPECT_TRUE(plane.normal().isParallelTo(normal));
}

TEST(OffsetCurve, ReversedItRunsBackAndTwiceRestoresIt) {
    auto offset = kvtest::ellipseOffset();
    // Trimmed before reversing, so that the mapping of the bounds is tested too. The curve in
    // before stays untrimmed and gives the same points at the same parameters.
    offset->setInterval(KvGeImpInterval(0.5, 2.0), false);
    const auto before = kvtest::ellipseOffset();
    offset->reverseParam();
    EXPECT_FALSE(offset->paramDirection());
    const KvGeImpInterval range = intervalOf(*offset);
    // Reversal maps t to 2 pi - t, which also swaps the bounds: the old upper bound 2.0 becomes
    // the new lower one.
    EXPECT_NEAR(range.lowerBound(), 2 * kPi - 2.0, 1e-12);
    EXPECT_NEAR(range.upperBound(), 2 * kPi - 0.5, 1e-12);
    for (double t : {0.5, 1.0, 2.0}) {
        EXPECT_TRUE(near(offset->evalPoint(2 * kPi - t), before->evalPoint(t))) << t;
        KvGeVector3dArray forward, backward;
        before->evaluate(t, 2, forward);
        offset->evaluate(2 * kPi - t, 2, backward);
        // The chain rule brings in a factor -1 per order, so the first derivative changes sign and
        // the second does not.
        EXPECT_TRUE(near(backward[0], -forward[0]));
        EXPECT_TRUE(near(backward[1], forward[1]));
    }
    offset->reverseParam();
    EXPECT_TRUE(offset->paramDirection());
    EXPECT_TRUE(intervalOf(*offset) == KvGeImpInterval(0.5, 2.0));
}

// The radius of curvature of the ellipse (3 cos u, sin u).
double curvatureRadius(double u) {
    // The squared speed is 9 s^2 + c^2 and the cross product of the first two derivatives is 3, so
    // the radius is speed^3 / 3. It runs from 1/3 at u = 0 to 9 at u = pi/2.
    const double s = std::sin(u), c = std::cos(u);
    return std::pow(9 * s * s + c * c, 1.5) / 3.0;
}

TEST(OffsetCusps, ACircleOffsetPastItsCentreIsInvertedThroughout) {
    const auto offset = kvtest::offsetOf(newArc(KvGePoint3d(), 2.0, 0.0, 2 * kPi), kUp, 3.0);
    KvGeDoubleArray starts, ends;
    // Despite the method's name, the ranges returned are those where the offset runs backwards.
    // Here 3.0 exceeds the radius 2, so the single range is the whole interval.
    offset->validIntervals(starts, ends, 21);
    ASSERT_EQ(starts.length(), 1);
    EXPECT_EQ(starts[0], 0.0);
    EXPECT_EQ(ends[0], 2 * kPi);
    // Toward the centre by less than the radius it never turns over.
    const auto inside = kvtest::offsetOf(newArc(KvGePoint3d(), 2.0, 0.0, 2 * kPi), kUp, 1.0);
    // The arrays still hold the range from the call before, so a length of 0 also shows that they
    // are cleared.
    inside->validIntervals(starts, ends, 21);
    EXPECT_EQ(starts.length(), 0);
}

TEST(OffsetCusps, OnAnEllipseTheyBoundWhereTheRadiusOfCurvatureIsTheDistance) {
    for (bool reversed : {false, true}) {
        auto offset = kvtest::offsetOf(newEllipse(), kUp, 0.6);
        if (reversed) offset->reverseParam();
        KvGeDoubleArray starts, ends;
        // The radius drops below 0.6 within about 0.247 of u = 0 and u = pi. The ranges are
        // therefore about [0, 0.247], [2.894, 3.389] and [6.036, 2 pi], the seam cutting one bend
        // in two.
        offset->validIntervals(starts, ends, 21);
        // Round both ends of the major axis, u = 0 (at the seam) and u = pi.
        ASSERT_EQ(starts.length(), 3) << reversed;
        ASSERT_EQ(ends.length(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_LT(starts[i], ends[i]);
            if (i > 0) {
                EXPECT_LT(ends[i - 1], starts[i]);
            }
            for (double bound : {starts[i], ends[i]}) {
                // A range cut off by the seam ends there because the interval does, not because
                // the radius equals the distance.
                if (bound == 0.0 || bound == 2 * kPi) continue;
                // The radius formula is in the ellipse's own parameter, so baseParam must undo the
                // reversal first.
                EXPECT_NEAR(curvatureRadius(offset->baseParam(bound)), 0.6, 1e-7) << bound;
            }
            EXPECT_LT(curvatureRadius(offset->baseParam((starts[i] + ends[i]) / 2)), 0.6);
        }
    }
}

TEST(OffsetCurve, ExplodingAnOffsetOfACompositeGivesAnOffsetPerComponent) {
    for (bool reversed : {false, true}) {
        auto offset = kvtest::offsetOf(kvtest::segmentAndArc().release(), kUp, 0.5);
        if (reversed) offset->reverseParam();
        KvGePointerArray pieces;
        KvGeIntArray isNew;
        ASSERT_TRUE(offset->explode(pieces, isNew));
        ASSERT_EQ(pieces.length(), 2);
        // The pieces are new objects, as isNew reports, and belong to the caller.
        std::unique_ptr<KvGeImpCurve3d> first(static_cast<KvGeImpCurve3d*>(pieces[0]));
        std::unique_ptr<KvGeImpCurve3d> second(static_cast<KvGeImpCurve3d*>(pieces[1]));
        EXPECT_EQ(isNew[0], 1);
        EXPECT_EQ(first->type(false), KvGeEntityType::kOffsetCurve3d);
        KvGeImpInterval ends(1e-12);
        KvGePoint3d s0, e0, s1, e1;
        first->getIntervalAndEndPoints(ends, s0, e0);
        second->getIntervalAndEndPoints(ends, s1, e1);
        KvGePoint3d start, end;
        offset->getIntervalAndEndPoints(ends, start, end);
        // The pieces must follow the offset's own direction: when it is reversed, the piece from
        // the arc comes first and starts at (4.5, 2, 0).
        EXPECT_TRUE(near(s0, start)) << reversed;
        EXPECT_TRUE(near(e0, s1)) << reversed;
        EXPECT_TRUE(near(e1, end)) << reversed;
        EXPECT_TRUE(near(start, reversed ? KvGePoint3d(4.5, 2, 0) : KvGePoint3d(0, 0.5, 0)));
    }
}

TEST(OffsetCurve, ShapeTestsFollowTheBase) {
    const auto offset = kvtest::ellipseOffset();
    EXPECT_TRUE(offset->isClosed(kvGeGlobalTol));
    double period = 0.0;
    EXPECT_TRUE(offset->isPeriodic(period));
    EXPECT_NEAR(period, 2 * kPi, 1e-15);

    const auto line = kvtest::offsetOf(newSegment(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0)),
                                       kUp, 1.5);
    KvGeImpLinearEnt3d carrier;
    ASSERT_TRUE(line->isLinear(carrier, kvGeGlobalTol));
    // The point lies beyond the segment's end at x = 2, so the carrier must be the unbounded line
    // y = 1.5.
    EXPECT_TRUE(carrier.isOn(KvGePoint3d(7, 1.5, 0), kvGeGlobalTol));
    EXPECT_NEAR(line->paramOf(KvGePoint3d(1, 1.5, 0), kvGeGlobalTol), 0.5, 1e-15);
    EXPECT_NEAR(line->length(0.0, 1.0, 1e-10), 2.0, 1e-12);

    // A circle shrunk onto its centre.
    const auto shrunk = kvtest::offsetOf(newArc(KvGePoint3d(1, 1, 0), 1.0, 0.0, kPi), kUp, 1.0);
    // Distance 1.0 inwards equals the radius, so each point lands on the centre (1, 1, 0).
    int kind = 0;
    ASSERT_TRUE(shrunk->isDegenerateKind(kind, kvGeGlobalTol));
    EXPECT_EQ(kind, KvGeEntityType::kPosition3d);
    KvGeImpEntity3d* entity = nullptr;
    ASSERT_TRUE(shrunk->isDegenerateEntity(entity, kvGeGlobalTol));
    // The entity is handed to the caller, who must delete it.
    std::unique_ptr<KvGeImpEntity3d> position(entity);
    EXPECT_TRUE(near(static_cast<KvGeImpPosition3d*>(entity)->point(), KvGePoint3d(1, 1, 0)));
    EXPECT_FALSE(offset->isDegenerateKind(kind, kvGeGlobalTol));
}

TEST(OffsetCurve, SplitPiecesMeetAndFurtherOffsetsAddUp) {
    const auto offset = kvtest::ellipseOffset();
    KvGeImpCurve3d *first = nullptr, *second = nullptr;
    // 10.0 lies outside [0, 2 pi], so there is nothing to split and no first piece.
    offset->split(10.0, first, second);
    EXPECT_EQ(first, nullptr);
    offset->split(2.0, first, second);
    std::unique_ptr<KvGeImpCurve3d> head(first), tail(second);
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(intervalOf(*head) == KvGeImpInterval(0.0, 2.0));
    EXPECT_TRUE(intervalOf(*tail) == KvGeImpInterval(2.0, 2 * kPi));
    EXPECT_TRUE(near(head->evalPoint(2.0), tail->evalPoint(2.0)));

    std::unique_ptr<KvGeImpEntity3d> further(
        offset->offset(0.25, -kUp, nullptr, nullptr, 0, kvGeGlobalTol));
    ASSERT_NE(further, nullptr);
    const auto* grown = static_cast<const KvGeImpCurve3d*>(further.get());
    // 0.25 about -z is -0.25 about +z, which adds to the -0.5 already there to give -0.75.
    const auto expected = kvtest::offsetOf(newEllipse(), kUp, -0.75);
    for (double t : {0.3, 2.2, 4.4}) EXPECT_TRUE(near(grown->evalPoint(t), expected->evalPoint(t)));
}

TEST(OffsetCurve, ABaseDeletedFromUnderItIsReplacedByACopy) {
    auto* ellipse = newEllipse();
    const Offset offset(ellipse, kUp, 0.5, true);
    const KvGePoint3d before = offset.evalPoint(1.0);
    // The offset does not own a base passed to its constructor, yet it must survive the base's
    // deletion by switching to its own copy. The point taken beforehand shows that the copy has
    // the same shape.
    delete ellipse;
    ASSERT_NE(offset.curve(), nullptr);
    EXPECT_NE(offset.curve(), ellipse);
    EXPECT_TRUE(near(offset.evalPoint(1.0), before));
}

}  // namespace
