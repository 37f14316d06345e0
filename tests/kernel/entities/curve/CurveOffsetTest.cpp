/*
 * Checks how a curve is offset sideways and how the result is finished into curves the caller may
 * keep. The first tests call offset, which gives one offset curve, a composite with a closing arc,
 * or null, plus paired arrays of parameter ranges to drop. Others call intersectsCurve, which
 * moves segment ends to their meeting point, and finishOffsetLoop, which swaps distance-0 views
 * for real curves. A null headLink on a source curve shows that no view still hangs on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"
#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/splines/DerivedTestCurves.h"

namespace {

using kvtest::intervalOf;
using kvtest::TestBezier;
using kvtest::TestHelix;

constexpr double kPi = std::numbers::pi;
const KvGeVector3d kUp(0, 0, 1);

TEST(CurveOffset, ASmoothClosedCurveOffsetsToOneClosedOffsetCurve) {
    // With pitch 0 the helix is a circle of period 2 pi, so its seam has no corner to close.
    const TestHelix circle(1.0, 0.0, KvGeImpInterval(0.0, 2 * kPi));
    KvGeDoubleArray starts, ends;
    std::unique_ptr<KvGeImpEntity3d> made(circle.offset(0.3, kUp, &starts, &ends, 0, kvGeGlobalTol));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->type(false), KvGeEntityType::kOffsetCurve3d);
    const auto& offset = static_cast<const KvGeImpOffsetCurve3d&>(*made);
    EXPECT_EQ(offset.curve(), &circle);
    EXPECT_EQ(circle.exactOffsetBase(), nullptr);
    EXPECT_TRUE(offset.isClosed(kvGeGlobalTol));
    EXPECT_EQ(starts.length(), 0);
    // The circle runs counterclockwise about kUp and a positive distance goes to the left of
    // travel, here inwards: 1.0 - 0.3 = 0.7.
    for (double t : {0.0, 1.0, 4.0})
        EXPECT_NEAR(offset.evalPoint(t).distanceTo(KvGePoint3d()), 0.7, 1e-12) << "toward the centre";
}

TEST(CurveOffset, ACornerAtTheSeamIsClosedWithAnArcThatIsDroppedWhenItLoopsBack) {
    // A loop out along +x and back in along -y: a right angle at the seam.
    const TestBezier loop(KvGePoint3d(0, 0, 0), KvGePoint3d(3, 0, 0), KvGePoint3d(0, 3, 0),
                          KvGePoint3d(0, 0, 0));
    // The end tangent is (0, -9, 0) and the start tangent (9, 0, 0), a left turn of 90 degrees at
    // the seam. The loop thus runs counterclockwise, and 0.5 offsets it inwards, -0.5 outwards.
    for (double distance : {-0.5, 0.5}) {
        KvGeDoubleArray starts, ends;
        std::unique_ptr<KvGeImpEntity3d> made(
            loop.offset(distance, kUp, &starts, &ends, 0, kvGeGlobalTol));
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->type(false), KvGeEntityType::kCompositeCurve3d) << distance;
        const auto& joined = static_cast<const KvGeImpCompositeCurve3d&>(*made);
        ASSERT_EQ(joined.numCurves(), 2);
        EXPECT_EQ(joined.curveAt(0)->type(false), KvGeEntityType::kOffsetCurve3d);
        const auto* arc = static_cast<const KvGeImpEllipArc3d*>(joined.curveAt(1));
        ASSERT_EQ(arc->type(true), KvGeEntityType::kCircArc3d);
        // On either side the arc is centred on the seam point, has the distance's magnitude as its
        // radius and sweeps the angle between the two tangents, pi / 2.
        EXPECT_TRUE(arc->center().isEqualTo(KvGePoint3d()));
        EXPECT_NEAR(arc->majorRadius(), 0.5, 1e-15);
        EXPECT_NEAR(arc->endParam() - arc->startParam(), kPi / 2.0, 1e-12);
        EXPECT_TRUE(joined.isClosed(kvGeGlobalTol)) << distance;
        // Toward the inside the offset's ends cross and the arc loops back:
        // its whole range is one to drop.
        const KvGeImpInterval range = intervalOf(joined);
        if (distance > 0.0) {
            // Other ranges may come first, so the last is the one compared: from the arc's start
            // to the composite's end.
            ASSERT_GE(starts.length(), 1);
            EXPECT_NEAR(starts.last(), joined.localToGlobalParam(0.0, 1), 1e-12);
            EXPECT_NEAR(ends.last(), range.upperBound(), 1e-12);
        } else {
            // Outside, the arc fills a real gap and has to stay, so no dropped range may reach
            // past its start. No ranges at all will do too.
            for (int i = 0; i < ends.length(); ++i)
                EXPECT_LE(ends[i], joined.localToGlobalParam(0.0, 1) + 1e-12);
        }
    }
}

TEST(CurveOffset, TwoSegmentsAreTrimmedToWhereTheyMeet) {
    // The first stops short of the corner, the second runs past it.
    KvGeImpLinearEnt3d first(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), true, true);
    // The lines meet at (2, 0, 0): the first is lengthened from x = 1 to x = 2, and the second
    // loses its half below y = 0.
    KvGeImpLinearEnt3d second(KvGePoint3d(2, -1, 0), KvGePoint3d(2, 1, 0), true, true);
    ASSERT_TRUE(first.intersectsCurve(second, 1.0, 1.0, kUp, kvGeGlobalTol));
    EXPECT_TRUE(first.endPoint().isEqualTo(KvGePoint3d(2, 0, 0)));
    EXPECT_TRUE(second.startPoint().isEqualTo(KvGePoint3d(2, 0, 0)));
    EXPECT_TRUE(second.endPoint().isEqualTo(KvGePoint3d(2, 1, 0)));
    // Nothing after the first's end and before the second's given bound.
    KvGeImpLinearEnt3d third(KvGePoint3d(2, 0, 0), KvGePoint3d(2, 1, 0), true, true);
    EXPECT_FALSE(first.intersectsCurve(third, 2.5, 0.5, kUp, kvGeGlobalTol));
    EXPECT_TRUE(first.endPoint().isEqualTo(KvGePoint3d(2, 0, 0)));
    EXPECT_TRUE(third.startPoint().isEqualTo(KvGePoint3d(2, 0, 0)));
}

TEST(CurveOffsetLoops, AViewOfACallersCurveIsHandedOutAsACopy) {
    KvGeImpLinearEnt3d callers(KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), true, true);
    // A zero normal and distance 0 make an offset curve that merely views its base over an
    // interval of its own. finishOffsetLoop takes the view over, so nothing here deletes it.
    auto* view = new KvGeImpOffsetCurve3d(&callers, KvGeVector3d(), 0.0, true);
    view->setInterval(KvGeImpInterval(0.25, 0.75), false);
    // The empty list names no curve as made along the way, so the base counts as the caller's and
    // may not be trimmed in place.
    std::unique_ptr<KvGeImpCurve3d> out(KvGeImpCurve3d::finishOffsetLoop(view, KvGePointerArray()));
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out.get(), static_cast<KvGeImpCurve3d*>(&callers));
    EXPECT_EQ(out->type(true), KvGeEntityType::kLineSeg3d);
    EXPECT_TRUE(intervalOf(*out) == KvGeImpInterval(0.25, 0.75));
    EXPECT_TRUE(intervalOf(callers) == KvGeImpInterval(0.0, 1.0)) << "the caller's curve stays";
    EXPECT_EQ(callers.headLink(), nullptr) << "the view is gone";

    // An offset there and back again views its base at distance 0 too.
    auto* there = new KvGeImpOffsetCurve3d(&callers, kUp, 0.5, true);
    auto* back = new KvGeImpOffsetCurve3d(there, kUp, -0.5, true);
    there->deleteIfUnkept();
    out.reset(KvGeImpCurve3d::finishOffsetLoop(back, KvGePointerArray()));
    EXPECT_EQ(out->type(true), KvGeEntityType::kLineSeg3d);
    EXPECT_EQ(callers.headLink(), nullptr);
}

TEST(CurveOffsetLoops, ACurveTheTrimmedOffsetMadeIsUsedItself) {
    auto* made = new KvGeImpLinearEnt3d(KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), true, true);
    auto* view = new KvGeImpOffsetCurve3d(made, KvGeVector3d(), 0.0, true);
    // Has to follow the view's construction: the view keeps the segment alive through this call,
    // and the segment is used again below.
    made->deleteIfUnkept();
    view->setInterval(KvGeImpInterval(0.25, 0.75), false);
    view->reverseParam();
    KvGePointerArray list;
    // Being listed marks the segment as made by the offset, so it may be trimmed itself and handed
    // out without a copy.
    list.append(made);
    std::unique_ptr<KvGeImpCurve3d> out(KvGeImpCurve3d::finishOffsetLoop(view, list));
    EXPECT_EQ(out.get(), static_cast<KvGeImpCurve3d*>(made));
    EXPECT_TRUE(intervalOf(*out) == KvGeImpInterval(0.25, 0.75));
}

TEST(CurveOffsetLoops, AChainOfViewsBecomesItsCurvesTurnedForward) {
    KvGeImpLinearEnt3d a(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), true, true);
    KvGeImpLinearEnt3d b(KvGePoint3d(1, 0, 0), KvGePoint3d(1, 1, 0), true, true);
    // Walked backwards: b's view first, then a's, each reversed.
    auto* onB = new KvGeImpOffsetCurve3d(&b, KvGeVector3d(), 0.0, true);
    auto* onA = new KvGeImpOffsetCurve3d(&a, KvGeVector3d(), 0.0, true);
    onB->reverseParam();
    onA->reverseParam();
    KvGePointerArray views;
    views.append(onB);
    views.append(onA);
    // The composite has to hold the views before they are given up below.
    auto* loop = new KvGeImpCompositeCurve3d(views, true);
    onB->deleteIfUnkept();
    onA->deleteIfUnkept();
    std::unique_ptr<KvGeImpCurve3d> out(KvGeImpCurve3d::finishOffsetLoop(loop, KvGePointerArray()));
    // The composite itself comes back with its order turned round: a's copy first, then b's.
    // Parameter 0 is then (0, 0, 0), and 2, the end of the second unit span, is (1, 1, 0).
    ASSERT_EQ(out.get(), static_cast<KvGeImpCurve3d*>(loop));
    ASSERT_EQ(loop->numCurves(), 2);
    EXPECT_TRUE(loop->curveAt(0)->isEqualTo(a, kvGeGlobalTol));
    EXPECT_TRUE(loop->curveAt(1)->isEqualTo(b, kvGeGlobalTol));
    EXPECT_NE(loop->curveAt(0), static_cast<KvGeImpCurve3d*>(&a));
    EXPECT_TRUE(loop->evalPoint(0.0).isEqualTo(KvGePoint3d(0, 0, 0)));
    EXPECT_TRUE(loop->evalPoint(2.0).isEqualTo(KvGePoint3d(1, 1, 0)));
    out.reset();
    EXPECT_EQ(a.headLink(), nullptr);
    EXPECT_EQ(b.headLink(), nullptr);
}

TEST(CurveOffset, DegenerateInputFailsAndLeavesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TestHelix helix(1.0, 0.5, KvGeImpInterval(0.0, 3.0));
    const KvGeImpLinearEnt3d point(KvGePoint3d(1, 1, 0), KvGePoint3d(1, 1, 0), true, true);
    // Runs parallel to kUp, so tangent and normal span no plane and give no sideways direction.
    const KvGeImpLinearEnt3d upright(KvGePoint3d(1, 1, 0), KvGePoint3d(1, 1, 3), true, true);
    const KvGeImpLinearEnt3d segment(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), true, true);
    KvGeImpEllipArc3d dot(KvGePoint3d(2, 0, 0), kUp, 0.0);
    dot.attach(nullptr, KvGeEntityType::kCircArc3d);
    // The minor radius is 0, so the ellipse collapses onto the x axis between -2 and 2.
    const KvGeImpEllipArc3d flat(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.0,
                                 0.0);
    const struct {
        const char* name;
        const KvGeImpCurve3d& curve;
        double distance;
    } cases[] = {
        {"helix by nan", helix, nan},          {"helix by infinity", helix, -inf},
        {"zero-length segment", point, 1.0},   {"segment by nan", segment, nan},
        {"segment along the normal", upright, 1.0},
        {"zero radius", dot, 0.5},             {"ellipse flat on its axis", flat, 0.5},
    };
    for (const auto& c : cases) {
        KvGeDoubleArray starts, ends;
        EXPECT_EQ(c.curve.offset(c.distance, kUp, &starts, &ends, 0, kvGeGlobalTol), nullptr)
            << c.name;
    }
}

}  // namespace
