/*
 * Checks the evaluation and default operations of the curve base on a helix whose points can be
 * written down by hand: at parameter t it stands at (r cos t, r sin t, c t). The tests cover
 * derivatives, one-sided limits, end points, carrier comparison, piece types and offset links.
 * Output arguments are filled with stale values before many calls, so that a value left alone can
 * be told from one that was written. Links between curves are shared state, so the tests count
 * them or take them off again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"

namespace {

using kvtest::TestBezier;
using kvtest::TestHelix;
using kvtest::near;

// ------------------------------------------------------------- evaluation

TEST(CurveEvaluate, PointAndDerivativesThroughAScratchPoint) {
    const double r = 1.5, c = 0.25;
    TestHelix helix(r, c, KvGeImpInterval(-5.0, 5.0));
    KvGeVector3dArray derivatives;
    // A stale entry, so that the length of 0 after an order 0 call shows the array is emptied and
    // not merely left without additions.
    derivatives.append(KvGeVector3d(7, 7, 7));

    KvGePoint3d p = helix.evaluate(0.8, 0, derivatives);
    EXPECT_EQ(derivatives.length(), 0);
    EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-15);
    EXPECT_NEAR(p.z, c * 0.8, 1e-15);
    EXPECT_EQ(helix.evalPoint(0.8), p);

    KvGeImpPointOnCurve3d reference(&helix, 0.8);
    p = helix.evaluate(0.8, 3, derivatives);
    ASSERT_EQ(derivatives.length(), 3);
    EXPECT_EQ(p, reference.point());
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(derivatives[n - 1], reference.derivative(n)) << n;

    // The record holds orders up to 3; asking for more gives those three.
    helix.evaluate(0.8, 5, derivatives);
    EXPECT_EQ(derivatives.length(), 3);
    // The one link counted belongs to reference, which is still alive; the points made inside the
    // evaluate calls have taken theirs off again.
    EXPECT_EQ(helix.countLinksAsSecond("PointOnCurve3d_Curve3d"), 1) << "scratch points leave no link";
}

TEST(CurveEvaluate, OneSidedLimitsStepOffByTheSmallestEffectiveAmount) {
    TestHelix helix(1.0, 1.0, KvGeImpInterval());
    struct Case {
        double t;
        bool below;
        double evaluatedAt;
    };
    // The step is the next double, except at zero, where it is 1e-20. The spacing of doubles
    // halves below 1.0, so the step up is 2^-52 but the step down only 2^-53. Below -3.0 means
    // towards -4.0, a larger magnitude.
    const Case cases[] = {
        {0.0, true, -1e-20},
        {0.0, false, 1e-20},
        {1.0, false, 1.0 + 0x1p-52},
        {1.0, true, std::nextafter(1.0, 0.0)},
        {1e10, false, std::nextafter(1e10, 2e10)},
        {-3.0, true, std::nextafter(-3.0, -4.0)},
    };
    for (const Case& c : cases) {
        KvGeVector3dArray derivatives;
        const KvGePoint3d p = c.below ? helix.evaluateFromBelow(c.t, 2, derivatives)
                                      : helix.evaluateFromAbove(c.t, 2, derivatives);
        EXPECT_EQ(helix.lastParameter, c.evaluatedAt) << c.t << (c.below ? " below" : " above");
        EXPECT_EQ(p, helix.evalPoint(c.evaluatedAt));
        EXPECT_EQ(derivatives.length(), 2);
    }
}

TEST(CurveEvaluate, EndPointsFollowTheBoundedSides) {
    TestHelix helix(1.0, 1.0, KvGeImpInterval());
    const KvGePoint3d unset(99, 99, 99);
    struct Case {
        const char* name;
        KvGeImpInterval interval;
        KvGePoint3d start, end;
        bool hasStart, hasEnd;
    };
    // With one bounded side both points come from it: bounded below at pi, start and end are (-1,
    // 0, pi). With no bounded side the outputs keep their 99s.
    const Case cases[] = {
        {"bounded", KvGeImpInterval(0.0, M_PI / 2), KvGePoint3d(1, 0, 0),
         KvGePoint3d(0, 1, M_PI / 2), true, true},
        {"below only", KvGeImpInterval(true, M_PI), KvGePoint3d(-1, 0, M_PI),
         KvGePoint3d(-1, 0, M_PI), true, false},
        {"above only", KvGeImpInterval(false, -M_PI / 2), KvGePoint3d(0, -1, -M_PI / 2),
         KvGePoint3d(0, -1, -M_PI / 2), false, true},
        {"unbounded", KvGeImpInterval(), unset, unset, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        helix.setInterval(c.interval, false);
        KvGeImpInterval interval(0.0, 0.0);
        KvGePoint3d start = unset, end = unset;
        helix.getIntervalAndEndPoints(interval, start, end);
        EXPECT_TRUE(interval == c.interval);
        EXPECT_TRUE(near(start, c.start, 1e-15));
        EXPECT_TRUE(near(end, c.end, 1e-15));

        KvGePoint3d point = unset;
        EXPECT_EQ(helix.hasStartPoint(point), c.hasStart);
        EXPECT_TRUE(near(point, c.start, 1e-15));
        point = unset;
        EXPECT_EQ(helix.hasEndPoint(point), c.hasEnd);
        // Holds even where hasEndPoint answers false: a curve bounded on the other side still
        // writes that side's point, so callers must go by the result and not by a changed point.
        EXPECT_TRUE(near(point, c.end, 1e-15));
    }
}

// ------------------------------------------------------ small defaults

TEST(CurveDefaults, SameCarrierIsEqualityExplodeIsNothing) {
    TestHelix helix(1.0, 0.5, KvGeImpInterval(0.0, 3.0));
    TestHelix twin(helix);
    TestHelix wider(1.0, 0.5, KvGeImpInterval(0.0, 4.0));
    bool sameDirection = false;
    EXPECT_TRUE(helix.hasSameCarrier(twin, sameDirection, kvGeGlobalTol));
    EXPECT_TRUE(sameDirection);
    // Cleared again to show that the direction is set to true even when the carriers differ.
    sameDirection = false;
    EXPECT_FALSE(helix.hasSameCarrier(wider, sameDirection, kvGeGlobalTol));
    EXPECT_TRUE(sameDirection);

    KvGePointerArray curves;
    KvGeIntArray indices;
    // Both arrays start filled because a refused explode still has to empty them.
    curves.append(&helix);
    indices.append(3);
    EXPECT_FALSE(helix.explode(curves, indices));
    EXPECT_EQ(curves.length(), 0);
    EXPECT_EQ(indices.length(), 0);
}

TEST(CurveDefaults, PiecesTakeTheDimensionOfTheirMaker) {
    TestHelix maker(1.0, 0.0, KvGeImpInterval(0.0, 1.0));
    TestBezier piece(KvGePoint3d(), KvGePoint3d(1, 0, 0), KvGePoint3d(2, 0, 0), KvGePoint3d(3, 0, 0));
    maker.setPieceType(&piece, KvGeEntityType::kOffsetCurve3d, KvGeEntityType::kOffsetCurve2d);
    EXPECT_EQ(piece.entityType(), 64);
    // From here the maker counts as two-dimensional, so the next call takes the second code of the
    // pair instead of the first.
    maker.attach2d(nullptr, KvGeEntityType::kCurve2d);
    maker.setPieceType(&piece, KvGeEntityType::kCircArc3d, KvGeEntityType::kCircArc2d);
    EXPECT_EQ(piece.entityType(), -10);
    EXPECT_EQ(piece.type(true), 10);
    // A null piece has to be tolerated; the check is that the call returns.
    maker.setPieceType(nullptr, 47, 46);
}

TEST(CurveDefaults, ExactOffsetBaseIsTheCurveItOffsets) {
    TestHelix base(1.0, 0.0, KvGeImpInterval(0.0, 1.0));
    TestHelix offset(2.0, 0.0, KvGeImpInterval(0.0, 1.0));
    TestHelix unrelated(3.0, 0.0, KvGeImpInterval(0.0, 1.0));
    EXPECT_EQ(offset.exactOffsetBase(), nullptr);
    ASSERT_TRUE(offset.addLink(&base, "ExactOffsetCurve_Curve"));
    // A link of another name in which offset is the second object, so the lookup must go by both
    // the link's name and the side.
    ASSERT_TRUE(unrelated.addLink(&offset, "Curve_SampleData"));
    EXPECT_EQ(offset.exactOffsetBase(), &base);
    EXPECT_EQ(base.exactOffsetBase(), nullptr) << "only the first object of the link is an offset";
    // The links join objects on the stack, so they are taken off while both ends still exist.
    offset.removeLink(&base, "ExactOffsetCurve_Curve");
    unrelated.removeLink(&offset, "Curve_SampleData");
}

}  // namespace
