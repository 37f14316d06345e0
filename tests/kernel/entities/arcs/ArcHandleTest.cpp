/*
 * Exercises the 2-D and 3-D arc handles through their public calls and, where a handle's stored
 * type code or ownership matters, through the implementation object it holds. Each test builds its
 * own handles, changes them with setters and compares the result with positions and angles worked
 * out by hand. Values that a handle should merely pass on are compared exactly, computed ones
 * within a tolerance. The allocation test differs in that its guard has to exist before the
 * handles it affects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/kernel/entities/EntityTestGeometry.h"
#include "kernel/entities/arcs/KvGeCircArc2d.h"
#include "kernel/entities/arcs/KvGeCircArc3d.h"
#include "kernel/entities/arcs/KvGeEllipArc2d.h"
#include "kernel/entities/arcs/KvGeEllipArc3d.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/points/KvGePointOnCurve2d.h"
#include "kernel/entities/points/KvGePointOnCurve2dArray.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeInterval.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::near;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The cast is unchecked and the pointer is dereferenced at once, so the handle must hold an arc
// and must not be empty. The reference is borrowed from the handle and dies with it.
const KvGeImpEllipArc3d& impOf(const KvGeEntity3d& h) {
    return *static_cast<const KvGeImpEllipArc3d*>(h.impEntity());
}
// The 2-D handles hold the same 3-D implementation class, which is why both overloads cast to one
// type.
const KvGeImpEllipArc3d& impOf(const KvGeEntity2d& h) {
    return *static_cast<const KvGeImpEllipArc3d*>(h.impEntity());
}

::testing::AssertionResult near2(const KvGePoint2d& a, const KvGePoint2d& b, double tol = 1e-12) {
    // Lifts both points to z = 0 so that the 3-D comparison serves the 2-D handles too.
    return near(KvGePoint3d(a.x, a.y, 0), KvGePoint3d(b.x, b.y, 0), tol);
}

// Every constructor stores its handle's code; copies and assignment keep it.
TEST(ArcHandles, CodesThroughConstructionCopyAssignmentAndSet) {
    const KvGeCircArc3d circ3(KvGePoint3d(1, 2, 3), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0),
                              2.0, 0.0, kPi);
    const KvGeCircArc2d circ2(KvGePoint2d(1, 1), 2.0);
    const KvGeEllipArc3d ellip3(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 1);
    const KvGeEllipArc2d ellip2(KvGePoint2d(), KvGeVector2d(1, 0), KvGeVector2d(0, 1), 2, 1);
    // Both dimensions share one implementation class, so the stored code is what tells them apart:
    // positive for these 3-D arcs, negative for the 2-D ones.
    EXPECT_EQ(impOf(circ3).entityType(), 11);
    EXPECT_EQ(impOf(circ2).entityType(), -10);
    EXPECT_EQ(impOf(ellip3).entityType(), 17);
    EXPECT_EQ(impOf(ellip2).entityType(), -16);
    // The temporary handle lives until the end of the full expression, long enough for the
    // reference from impOf to be read.
    EXPECT_EQ(impOf(KvGeCircArc3d()).entityType(), 11);
    EXPECT_EQ(impOf(KvGeCircArc2d()).entityType(), -10);
    EXPECT_EQ(impOf(KvGeEllipArc3d()).entityType(), 17);
    EXPECT_EQ(impOf(KvGeEllipArc2d()).entityType(), -16);

    const KvGeCircArc3d copy3(circ3);
    EXPECT_EQ(impOf(copy3).entityType(), 11);
    // The copy must own another implementation object; with a shared one, a setter on either
    // handle would change both.
    EXPECT_NE(copy3.impEntity(), circ3.impEntity());
    // A default handle already has code -10, so the code alone would not show that the assignment
    // copied anything. The centre (1, 1) does.
    KvGeCircArc2d assigned2;
    assigned2 = circ2;
    EXPECT_EQ(impOf(assigned2).entityType(), -10);
    EXPECT_TRUE(near2(assigned2.center(), KvGePoint2d(1, 1)));
    KvGeEllipArc2d e2(ellip2);
    e2.set(KvGePoint2d(), KvGeVector2d(0, 1), KvGeVector2d(-1, 0), 3, 1, 0, 1);
    EXPECT_EQ(impOf(e2).entityType(), -16);

    // An elliptical arc made or set from a circular one: its geometry, the
    // elliptical code.
    const KvGeEllipArc3d fromCirc(circ3);
    // The source carries code 11, so taking over its implementation unchanged would give the wrong
    // code here.
    EXPECT_EQ(impOf(fromCirc).entityType(), 17);
    EXPECT_TRUE(near(fromCirc.startPoint(), circ3.startPoint()));
    EXPECT_TRUE(near(fromCirc.endPoint(), circ3.endPoint()));
    // Compared exactly, because the end angle is carried over and not recomputed.
    EXPECT_EQ(fromCirc.endAng(), circ3.endAngle());
    const KvGeEllipArc2d fromCirc2(circ2);
    EXPECT_EQ(impOf(fromCirc2).entityType(), -16);
    KvGeEllipArc3d set3;
    set3.set(circ3);
    EXPECT_EQ(impOf(set3).entityType(), 17);
    EXPECT_TRUE(near(set3.center(), circ3.center()));
    EXPECT_EQ(set3.endAng(), kPi);
}

TEST(ArcHandles, CircularArc3dAccessorsAndSetters) {
    const KvGePoint3d c(1, 2, 3);
    KvGeCircArc3d arc(c, KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 2.0, 0.0, kPi);
    EXPECT_TRUE(near(arc.startPoint(), c + KvGeVector3d(2, 0, 0)));
    EXPECT_TRUE(near(arc.endPoint(), c + KvGeVector3d(-2, 0, 0)));
    // At a quarter turn the arc points along normal x reference = z x x = y, hence 2 along y from
    // the centre.
    EXPECT_TRUE(near(arc.pointAtParameter(kPi / 2), c + KvGeVector3d(0, 2, 0)));
    EXPECT_EQ(arc.radius(), 2.0);
    EXPECT_TRUE(near(arc.normal(), KvGeVector3d(0, 0, 1)));
    EXPECT_TRUE(near(arc.refVec(), KvGeVector3d(1, 0, 0)));
    // The point lies below the chord of this upper half circle, yet counts as inside: the full
    // circle decides, not the swept part. Its distance from the centre is about 0.71, under the
    // radius 2.
    EXPECT_TRUE(arc.isInside(c + KvGeVector3d(0.5, -0.5, 0)));

    // Each setter returns the handle, so they chain. With the reference vector now along y, the
    // start is 3 along y from the new centre.
    arc.setRadius(3.0).setCenter(KvGePoint3d()).setAxes(KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0));
    EXPECT_TRUE(near(arc.startPoint(), KvGePoint3d(0, 3, 0)));
    EXPECT_TRUE(near(arc.normal(), KvGeVector3d(1, 0, 0)));
    // An end below the start is raised by a full turn, so the sweep stays positive: 0.25 becomes
    // about 6.53.
    arc.setAngles(0.5, 0.25);
    EXPECT_DOUBLE_EQ(arc.endAngle(), 0.25 + kTwoPi);
    // This form takes no angles and restores the full circle, dropping the range set above. The
    // normal of length 2 comes back as a unit vector from the plane below.
    arc.set(KvGePoint3d(0, 0, 1), KvGeVector3d(0, 0, 2), 1.5);
    EXPECT_EQ(arc.radius(), 1.5);
    EXPECT_TRUE(arc.isClosed());

    KvGePlane plane;
    arc.getPlane(plane);
    EXPECT_TRUE(near(plane.normal(), KvGeVector3d(0, 0, 1)));
    EXPECT_TRUE(near(plane.pointOnPlane(), KvGePoint3d(0, 0, 1)));
}

TEST(ArcHandles, StatusOfTheTangent) {
    const KvGeCircArc3d arc(KvGePoint3d(), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 1.0, 0.0,
                            kPi);
    KvGeLine3d line;
    int status = -1;
    // This point is also off the arc's plane and on its axis, but the status reports the distance,
    // so that test takes precedence.
    EXPECT_FALSE(arc.tangent(KvGePoint3d(0, 0, -1e67), line, kvGeGlobalTol, status));
    EXPECT_EQ(status, KvGeArcStatus::kPointTooFarOut);
    EXPECT_FALSE(arc.tangent(KvGePoint3d(0, 0.5, 0), line, kvGeGlobalTol, status));
    EXPECT_EQ(status, KvGeArcStatus::kPointInsideCircle);
    // On the arc: the tangent there.
    EXPECT_TRUE(arc.tangent(KvGePoint3d(0, 1, 0), line, kvGeGlobalTol, status));
    EXPECT_EQ(status, KvGeArcStatus::kOk);
    // isParallelTo accepts either sense, so the direction in which the tangent line runs is left
    // open.
    EXPECT_TRUE(line.direction().isParallelTo(KvGeVector3d(1, 0, 0)));
    // On the circle beyond the arc: no tangent of the arc passes there.
    EXPECT_FALSE(arc.tangent(KvGePoint3d(0, -1, 0), line, kvGeGlobalTol, status));
    EXPECT_EQ(status, KvGeArcStatus::kNoTangentThroughPoint);
    EXPECT_TRUE(arc.tangent(KvGePoint3d(0, 1, 0), line));
    EXPECT_TRUE(near(line.pointOnLine(), KvGePoint3d(0, 1, 0)));

    const KvGeCircArc2d flat;
    KvGeLine2d line2;
    EXPECT_FALSE(flat.tangent(KvGePoint2d(0, 0.5), line2, kvGeGlobalTol, status));
    EXPECT_EQ(status, KvGeArcStatus::kPointInsideCircle);
    EXPECT_FALSE(flat.tangent(KvGePoint2d(1e67, 0), line2, kvGeGlobalTol, status));
    EXPECT_EQ(status, KvGeArcStatus::kPointTooFarOut);
}

TEST(ArcHandles, CircularArc2dSenseAndComplement) {
    KvGeCircArc2d arc(KvGePoint2d(1, 1), 2.0, 0.0, kPi / 2, KvGeVector2d(1, 0), false);
    EXPECT_FALSE(arc.isClockwise());
    EXPECT_TRUE(near2(arc.startPoint(), KvGePoint2d(3, 1)));
    EXPECT_TRUE(near2(arc.endPoint(), KvGePoint2d(1, 3)));
    // The complement keeps both ends and reverses the sense, which is the one way to reach the
    // same end over the rest of the circle.
    arc.takeComplement();
    EXPECT_TRUE(arc.isClockwise());
    // The other three quarters, from the same start to the same end.
    EXPECT_TRUE(near2(arc.startPoint(), KvGePoint2d(3, 1)));
    EXPECT_TRUE(near2(arc.endPoint(), KvGePoint2d(1, 3)));
    // The whole circumference is 4 pi and the removed quarter is pi long, which leaves 3 pi.
    EXPECT_NEAR(arc.length(impOf(arc).startParam(), impOf(arc).endParam()), 3 * kPi, 1e-12);
    EXPECT_TRUE(arc.isOn(KvGePoint2d(-1, 1)));
    // The middle of the original quarter: still on the circle, but no longer on the arc.
    EXPECT_FALSE(arc.isOn(KvGePoint2d(1 + std::sqrt(2.0), 1 + std::sqrt(2.0))));

    const KvGeCircArc2d clockwise(KvGePoint2d(), 1.0, 0.0, kPi / 2, KvGeVector2d(1, 0), true);
    // Angles are measured in the arc's own sense, so a clockwise quarter from (1, 0) ends at (0,
    // -1), not at (0, 1).
    EXPECT_TRUE(near2(clockwise.endPoint(), KvGePoint2d(0, -1)));
    // The reference vector turns, the sense stays.
    KvGeCircArc2d turned(clockwise);
    turned.setRefVec(KvGeVector2d(0, 1));
    EXPECT_TRUE(turned.isClockwise());
    EXPECT_TRUE(near2(turned.startPoint(), KvGePoint2d(0, 1)));
    // The set call with just a centre and a radius overrides everything before it, including the
    // clockwise sense and the quarter range.
    turned.setRadius(2).setCenter(KvGePoint2d(1, 0)).set(KvGePoint2d(), 3.0);
    EXPECT_FALSE(turned.isClockwise());
    EXPECT_EQ(turned.endAngle(), kTwoPi);
}

TEST(ArcHandles, EllipticalArcs) {
    KvGeEllipArc2d arc(KvGePoint2d(1, 1), KvGeVector2d(1, 0), KvGeVector2d(0, 1), 2, 1);
    EXPECT_EQ(arc.startAng(), 0.0);
    EXPECT_EQ(arc.endAng(), kTwoPi);
    EXPECT_TRUE(near2(arc.startPoint(), KvGePoint2d(3, 1)));
    EXPECT_TRUE(near2(arc.endPoint(), KvGePoint2d(3, 1)));
    EXPECT_FALSE(arc.isCircular());
    EXPECT_TRUE(KvGeEllipArc2d().isCircular());
    EXPECT_FALSE(arc.isClockWise());
    // No sense is passed in: the minor axis lies a quarter turn clockwise from the major one, and
    // that makes the arc clockwise.
    EXPECT_TRUE(KvGeEllipArc2d(KvGePoint2d(), KvGeVector2d(1, 0), KvGeVector2d(0, -1), 1, 1)
                    .isClockWise());
    // A negative radius is stored as its magnitude with the axis reversed. Since -3 * (1, 0) = 3 *
    // (-1, 0), the points stay where the signed radius puts them.
    arc.setMajorRadius(-3);
    EXPECT_EQ(arc.majorRadius(), 3.0);
    EXPECT_TRUE(near2(KvGePoint2d(arc.majorAxis().x, arc.majorAxis().y), KvGePoint2d(-1, 0)));
    arc.setMinorRadius(0.5).setAngles(5, 1);
    EXPECT_DOUBLE_EQ(arc.endAng(), 1 + kTwoPi);
    EXPECT_TRUE(arc.isInside(KvGePoint2d(1, 1.2)));

    KvGeEllipArc3d e3(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 1, 5, 1);
    EXPECT_DOUBLE_EQ(e3.endAng(), 1 + kTwoPi);
    // The axes are given with lengths 2 and 3 but are normalised, so the radii stay 2 and 1.
    // Parameter 0 gives (1, 0, 0) + 2 * y = (1, 2, 0); an unnormalised axis would give (1, 4, 0).
    e3.setAxes(KvGeVector3d(0, 2, 0), KvGeVector3d(0, 0, 3)).setCenter(KvGePoint3d(1, 0, 0));
    EXPECT_TRUE(near(e3.normal(), KvGeVector3d(1, 0, 0)));
    EXPECT_TRUE(near(e3.pointAtParameter(0), KvGePoint3d(1, 2, 0)));
    // A copy of the handle is its own arc.
    KvGeEllipArc3d copy(e3);
    copy.setMajorRadius(5);
    EXPECT_EQ(e3.majorRadius(), 2.0);
}

TEST(ArcHandles, CurveOperationsReachTheClosedForms) {
    const KvGeCircArc3d arc(KvGePoint3d(), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 2.0, 0.0,
                            kPi);
    EXPECT_NEAR(arc.length(0, kPi), 2 * kPi, 1e-12);
    EXPECT_TRUE(near(arc.closestPointTo(KvGePoint3d(0, 5, 1)), KvGePoint3d(0, 2, 0), 1e-12));
    // A flat ellipse answers for its segment.
    const KvGeEllipArc3d flat(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 0, 0,
                              kPi / 2);
    // With minor radius 0 the quarter collapses to the segment from (2, 0, 0) to the origin, and
    // (1, 5, 0) drops straight onto it.
    EXPECT_TRUE(near(flat.closestPointTo(KvGePoint3d(1, 5, 0)), KvGePoint3d(1, 0, 0), 1e-12));
    KvGeEntity3d* degenerate = nullptr;
    // On success the caller receives a new entity and must delete it. The null check is an ASSERT
    // because the next line dereferences the pointer.
    EXPECT_TRUE(flat.isDegenerate(degenerate));
    ASSERT_NE(degenerate, nullptr);
    EXPECT_EQ(degenerate->type(), 23);
    delete degenerate;

    // A 2-D copy is its own arc with the 2-D code.
    KvGeCurve2d* flat2 = arc.convertTo2d();
    ASSERT_NE(flat2, nullptr);
    EXPECT_EQ(impOf(*flat2).entityType(), -10);
    EXPECT_NE(flat2->impEntity(), arc.impEntity());
    delete flat2;

    KvGeInterval range;
    arc.getInterval(range);
    EXPECT_EQ(range.upperBound(), kPi);
}

TEST(ArcHandles, AFailedAllocationLeavesAnEmptyHandle) {
    // Declared before the handles so that their allocations fall under it, and alive until the
    // test ends. impOf must not be used here, since it would dereference null.
    kvtest::FailAllocations guard(0);
    const KvGeCircArc3d circ3;
    const KvGeCircArc2d circ2(KvGePoint2d(), 1.0);
    const KvGeEllipArc3d ellip3;
    const KvGeEllipArc2d ellip2;
    EXPECT_EQ(circ3.impEntity(), nullptr);
    EXPECT_EQ(circ2.impEntity(), nullptr);
    // An accessor on an empty handle answers 0 instead of reaching through the null pointer.
    EXPECT_EQ(ellip3.majorRadius(), 0.0);
    EXPECT_EQ(ellip2.impEntity(), nullptr);
    EXPECT_EQ(circ3.radius(), 0.0);
}

TEST(ArcHandles, FilletsBetweenTwoLines) {
    const KvGeLine2d xAxis(KvGePoint2d(), KvGeVector2d(1, 0));
    const KvGeLine2d yAxis(KvGePoint2d(), KvGeVector2d(0, 1));
    KvGeCircArc2d arc;
    // Points beyond the contacts: the quarter between them.
    ASSERT_TRUE(arc.setFillet(1.0, xAxis, KvGePoint2d(5, 0), yAxis, KvGePoint2d(0, 5)));
    EXPECT_TRUE(near2(arc.center(), KvGePoint2d(1, 1)));
    // The start is 1 to the left of the centre (1, 1), at (0, 1); a counterclockwise quarter from
    // there passes the corner side and ends at (1, 0).
    EXPECT_TRUE(near2(KvGePoint2d(arc.refVec().x, arc.refVec().y), KvGePoint2d(-1, 0)));
    EXPECT_FALSE(arc.isClockwise());
    EXPECT_TRUE(near2(arc.startPoint(), KvGePoint2d(0, 1)));
    EXPECT_TRUE(near2(arc.endPoint(), KvGePoint2d(1, 0)));
    EXPECT_NEAR(arc.endAngle() - arc.startAngle(), kPi / 2, 1e-12);
    // Points short of them: the other three quarters.
    ASSERT_TRUE(arc.setFillet(1.0, xAxis, KvGePoint2d(0.5, 0), yAxis, KvGePoint2d(0, 0.5)));
    // The ends have swapped: counterclockwise about (1, 1) from (1, 0), at -90 degrees, to (0, 1),
    // at 180 degrees, is 270 degrees.
    EXPECT_NEAR(arc.endAngle() - arc.startAngle(), 1.5 * kPi, 1e-12);
    EXPECT_TRUE(near2(arc.startPoint(), KvGePoint2d(1, 0)));
    EXPECT_TRUE(near2(arc.endPoint(), KvGePoint2d(0, 1)));
    // Mixed sides, or parallel lines: nothing.
    EXPECT_FALSE(arc.setFillet(1.0, xAxis, KvGePoint2d(0.5, 0), yAxis, KvGePoint2d(0, 5)));
    // The lines are 3 apart, so a circle touching both would need radius 1.5, not 1.
    const KvGeLine2d parallel(KvGePoint2d(0, 3), KvGeVector2d(1, 0));
    EXPECT_FALSE(arc.setFillet(1.0, xAxis, KvGePoint2d(1, 0), parallel, KvGePoint2d(1, 3)));
}

TEST(ArcHandles, PointsOfContactOfTangents) {
    const KvGeCircArc2d circle(KvGePoint2d(), 1.0);
    KvGePointOnCurve2dArray points;
    // The contacts are (0.5, 0.866) and (0.5, -0.866), a sixth of a turn either side of the x
    // axis.
    ASSERT_TRUE(circle.tangent(KvGePoint2d(2, 0), points));
    ASSERT_EQ(points.length(), 2);
    for (int i = 0; i < points.length(); ++i) {
        const KvGePoint2d touch = points[i].point();
        // The radius to the contact is perpendicular to the line from the point.
        EXPECT_NEAR((touch - KvGePoint2d()).dotProduct(touch - KvGePoint2d(2, 0)), 0.0, 1e-12);
        EXPECT_NEAR(touch.distanceTo(KvGePoint2d()), 1.0, 1e-12);
    }
    // Only the contact on the upper half circle.
    const KvGeCircArc2d upper(KvGePoint2d(), 1.0, 0.0, kPi, KvGeVector2d(1, 0), false);
    // The array still holds two contacts from the call above; a length of 1 shows that old entries
    // are dropped.
    ASSERT_TRUE(upper.tangent(KvGePoint2d(2, 0), points));
    ASSERT_EQ(points.length(), 1);
    EXPECT_GT(points[0].point().y, 0.0);
    // A point inside the circle has no tangent, and the failing call also empties the array.
    EXPECT_FALSE(circle.tangent(KvGePoint2d(0.5, 0), points));
    EXPECT_EQ(points.length(), 0);

    // Common tangents of two apart circles: four, with contacts on each.
    const KvGeCircArc2d other(KvGePoint2d(4, 0), 1.0);
    KvGePointOnCurve2dArray onThis, onOther;
    // The centres are 4 apart and the radii add up to 2, so there are two outer and two crossing
    // tangents. Equal indices in the two arrays belong to the same line, which the loop relies on.
    ASSERT_TRUE(circle.tangent(other, onThis, onOther));
    ASSERT_EQ(onThis.length(), 4);
    ASSERT_EQ(onOther.length(), 4);
    for (int i = 0; i < 4; ++i) {
        const KvGePoint2d a = onThis[i].point();
        const KvGePoint2d b = onOther[i].point();
        EXPECT_NEAR((a - KvGePoint2d()).dotProduct(b - a), 0.0, 1e-12);
        EXPECT_NEAR((b - KvGePoint2d(4, 0)).dotProduct(b - a), 0.0, 1e-12);
    }
}

}  // namespace
