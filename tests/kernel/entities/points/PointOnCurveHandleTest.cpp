/*
 * Exercises the public handles for points on curves, in 2d and 3d, and the growing array of 2d
 * ones. A handle owns an implementation that refers to a curve without owning it, and calls that
 * take a curve or a parameter store it before evaluating, so later reads depend on earlier calls.
 * Copies get their own implementation but share the curve. The array tests check that its elements
 * stay valid handles when storage is moved, cut or cannot be obtained.
 */
#include <gtest/gtest.h>

#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/points/KvGePointOnCurve2d.h"
#include "kernel/entities/points/KvGePointOnCurve2dArray.h"
#include "kernel/entities/points/KvGePointOnCurve3d.h"
#include "kernel/entities/linear/KvGeRay3d.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

TEST(PointOnCurveHandles, CurveIsTheHandleStandingForIt) {
    KvGePointOnCurve3d point;
    EXPECT_EQ(point.type(), 7);
    EXPECT_EQ(point.curve(), nullptr);
    EXPECT_EQ(point.point(), KvGePoint3d());

    // Parameters run from 0 at the start to 1 at the end, so 0.5 gives (2, 1, 1) and the first
    // derivative is end minus start, (2, 0, 0).
    const KvGeLineSeg3d segment(KvGePoint3d(1, 1, 1), KvGePoint3d(3, 1, 1));
    point.setCurve(segment).setParameter(0.5);
    EXPECT_EQ(point.curve(), &segment);
    EXPECT_EQ(point.curve(), &segment);
    EXPECT_EQ(point.parameter(), 0.5);
    EXPECT_EQ(point.point(), KvGePoint3d(2, 1, 1));
    EXPECT_EQ(point.deriv(1), KvGeVector3d(2, 0, 0));
    EXPECT_EQ(point.deriv(2), KvGeVector3d());
    EXPECT_EQ(point.point(1.0), KvGePoint3d(3, 1, 1));
    EXPECT_EQ(point.deriv(1, -1.0), KvGeVector3d(2, 0, 0));
    // The derivative call above stored its parameter, and -1 is kept as given although it lies
    // outside the segment's 0 to 1.
    EXPECT_EQ(point.parameter(), -1.0);

    // Reading through another curve rebinds the point.
    const KvGeRay3d ray(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 3));
    EXPECT_EQ(point.point(ray, 2.0), KvGePoint3d(0, 0, 6));
    EXPECT_EQ(point.curve(), &ray);
    // Naming the segment binds the point back to it, so the derivative is the segment's and not
    // the ray's (0, 0, 3).
    EXPECT_EQ(point.deriv(1, segment, 0.0), KvGeVector3d(2, 0, 0));
    EXPECT_EQ(point.curve(), &segment);

    const KvGePointOnCurve3d onRay(ray, 1.0);
    EXPECT_EQ(onRay.point(), KvGePoint3d(0, 0, 3));
    KvGePointOnCurve3d copy(onRay);
    // The copy has an implementation of its own, yet refers to the same ray handle.
    EXPECT_NE(copy.impEntity(), onRay.impEntity());
    EXPECT_EQ(copy.curve(), &ray);
    EXPECT_EQ(copy.point(), KvGePoint3d(0, 0, 3));
    point = onRay;
    EXPECT_EQ(point.curve(), &ray);
    EXPECT_EQ(point.parameter(), 1.0);
}

TEST(PointOnCurveHandles, ACurveWithoutAHandleGetsABorrowingCurveHandle) {
    const KvGeLineSeg3d segment(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0));
    // Copying the implementation alone yields a curve that no handle stands for, owned by this
    // test until the delete below.
    auto* bare = static_cast<KvGeImpCurve3d*>(segment.impEntity()->copy());
    ASSERT_NE(bare, nullptr);
    {
        KvGePointOnCurve3d point;
        // The handle's setCurve takes a curve handle, so the bare curve has to be bound through
        // the implementation.
        static_cast<KvGeImpPointOnCurve3d*>(point.impEntity())->setCurve(bare);
        const KvGeCurve3d* handle = point.curve();
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->impEntity(), bare);
        EXPECT_EQ(handle->type(), 23);
        EXPECT_EQ(point.curve(), handle);  // made once, then remembered
    }
    // The point's scope has closed by now, so nothing still refers to the curve or to the handle
    // made for it.
    delete bare;  // takes its borrowing handle with it
}

TEST(PointOnCurveHandles, TheDefault2dPointLiesOnTheXAxis) {
    KvGePointOnCurve2d point;
    EXPECT_EQ(point.type(), 6);
    EXPECT_EQ(point.impEntity()->entityType(), -6);
    // Unlike the 3d default, which has no curve, the 2d default is bound from the start and can be
    // evaluated at once.
    EXPECT_EQ(point.curve(), &KvGeLine2d::kXAxis);
    EXPECT_EQ(point.point(2.5), KvGePoint2d(2.5, 0));

    const KvGeLineSeg2d segment(KvGePoint2d(0, 1), KvGePoint2d(0, 3));
    EXPECT_EQ(point.point(segment, 0.5), KvGePoint2d(0, 2));
    EXPECT_EQ(point.curve(), &segment);
    EXPECT_EQ(point.deriv(1), KvGeVector2d(0, 2));
    EXPECT_EQ(point.deriv(1, KvGeLine2d::kYAxis, 7.0), KvGeVector2d(0, 1));
    // The derivative call above left both the y axis and parameter 7 in the point, which is why a
    // plain read gives (0, 7).
    EXPECT_EQ(point.point(), KvGePoint2d(0, 7));
    EXPECT_EQ(point.setCurve(segment).setParameter(1.0).point(), KvGePoint2d(0, 3));

    const KvGePointOnCurve2d onSegment(segment, 0.25);
    // A quarter of the way from y = 1 to y = 3 is 1 + 0.25 * 2 = 1.5.
    EXPECT_EQ(onSegment.point(), KvGePoint2d(0, 1.5));
    EXPECT_EQ(onSegment.parameter(), 0.25);
}

TEST(PointOnCurveHandles, KindsOfThePointImplementations) {
    const KvGePointOnCurve2d flat;
    EXPECT_TRUE(flat.impEntity()->isKindOf(2, true));
    EXPECT_FALSE(flat.impEntity()->isKindOf(3, true));
    // The 2d point is implemented by the 3d class, so code 3 is refused as a public code but
    // accepted as a kind code.
    EXPECT_TRUE(flat.impEntity()->isKindOf(3, false));
    EXPECT_TRUE(flat.isKindOf(6));
    const KvGePointOnCurve3d spatial;
    EXPECT_TRUE(spatial.isKindOf(3));
    EXPECT_TRUE(spatial.isKindOf(7));
    EXPECT_FALSE(spatial.isKindOf(2));

    // The codes survive copies and assignments in both dimensions.
    KvGePointOnCurve2d flatCopy(flat);
    // Starts on a different curve and parameter, so the assignment has real state to replace.
    KvGePointOnCurve2d flatAssigned(KvGeLine2d::kYAxis, 1.0);
    flatAssigned = flatCopy;
    for (const KvGePointOnCurve2d* p : {&flatCopy, &flatAssigned}) {
        EXPECT_EQ(p->type(), 6);
        EXPECT_EQ(p->impEntity()->entityType(), -6);
    }
    KvGePointOnCurve3d spatialCopy(spatial);
    KvGePointOnCurve3d spatialAssigned(KvGeLine3d::kZAxis);
    spatialAssigned = spatialCopy;
    for (const KvGePointOnCurve3d* p : {&spatialCopy, &spatialAssigned}) {
        EXPECT_EQ(p->type(), 7);
        EXPECT_EQ(p->impEntity()->entityType(), 7);
    }
    // Assigning from a detached point also detaches the target, which was bound to the z axis.
    EXPECT_EQ(spatialAssigned.curve(), nullptr);
}

TEST(PointOnCurveHandles, APointOnACurveOutlivedByNothingLeavesNothing) {
    // The inner scope closes before the second reading, so the destructors of the handles have run
    // by then. Locals go in reverse order, the point before the line it refers to.
    const long before = kvtest::AllocationCounter::live();
    {
        KvGeLine3d line(KvGePoint3d(1, 0, 0), KvGeVector3d(0, 1, 0));
        KvGePointOnCurve3d point(line, 4.0);
        EXPECT_EQ(point.point(), KvGePoint3d(1, 4, 0));
        KvGePointOnCurve2d flat;
        EXPECT_EQ(flat.point(), KvGePoint2d());
    }
    EXPECT_EQ(kvtest::AllocationCounter::live(), before);
}

// ------------------------------------------------------------------ array

TEST(PointOnCurveArray, AppendedHandlesKeepTheirPointsAsTheArrayGrows) {
    const KvGeLine2d line(KvGePoint2d(0, 1), KvGeVector2d(1, 0));
    KvGePointOnCurve2dArray points;
    EXPECT_EQ(points.growLength(), 8);
    // append returns the index of the new element. Five elements fit in the first block of 8, and
    // the ninth one forces the growth to 16.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(points.append(KvGePointOnCurve2d(line, i)), i);
    EXPECT_EQ(points.physicalLength(), 8);
    EXPECT_EQ(points.logicalLength(), 5);
    for (int i = 5; i < 12; ++i) points.append(KvGePointOnCurve2d(line, i));
    EXPECT_EQ(points.physicalLength(), 16);
    points.insertAt(3, KvGePointOnCurve2d(line, 99.0));
    ASSERT_EQ(points.length(), 13);
    EXPECT_EQ(points[3].point(), KvGePoint2d(99, 1));
    for (int i = 0; i < 13; ++i) {
        // Slots before 3 are unmoved, slot 3 holds the inserted 99, and later slots are shifted by
        // one: slot 4 holds the point with parameter 3.
        const double expected = i < 3 ? i : (i == 3 ? 99 : i - 1);
        EXPECT_EQ(points[i].point(), KvGePoint2d(expected, 1));
        // Each implementation points back at the handle that holds it.
        EXPECT_EQ(points[i].impEntity()->entity2d(false), &points[i]);
    }
    // An element inserted from the array itself.
    points.insertAt(0, points[12]);
    EXPECT_EQ(points[0].point(), KvGePoint2d(11, 1));

    // Cutting the storage to 4 drops the elements beyond it. The order is now 11, 0, 1, 2, so slot
    // 3 holds parameter 2.
    points.setPhysicalLength(4);
    EXPECT_EQ(points.length(), 4);
    EXPECT_EQ(points[3].point(), KvGePoint2d(2, 1));
    points.setLogicalLength(6);
    // Six elements do not fit in 4, and one step of the grow length gives 4 + 8 = 12. The two new
    // slots hold default points, bound to the x axis.
    EXPECT_EQ(points.physicalLength(), 12);
    EXPECT_EQ(points[5].curve(), &KvGeLine2d::kXAxis);
    // A negative length is taken as zero.
    points.setLogicalLength(-3);
    EXPECT_EQ(points.length(), 0);
    points.setPhysicalLength(0);
    EXPECT_EQ(points.physicalLength(), 0);
}

TEST(PointOnCurveArray, AFailedGrowthLeavesTheArrayAsItWas) {
    KvGePointOnCurve2dArray points;
    // Eight elements fill the first block exactly, so the next append has to allocate.
    for (int i = 0; i < 8; ++i) points.append(KvGePointOnCurve2d());
    {
        kvtest::FailAllocations failing;
        EXPECT_EQ(points.append(KvGePointOnCurve2d()), -1);
        // A failed setLogicalLength reports nothing; the unchanged lengths below are the sign that
        // it gave up.
        points.setLogicalLength(20);
    }
    EXPECT_EQ(points.length(), 8);
    EXPECT_EQ(points.physicalLength(), 8);
    EXPECT_EQ(points[7].point(1.5), KvGePoint2d(1.5, 0));
    {
        kvtest::FailAllocations failing;
        // Shrinking needs a new block too. When that fails the old contents are not kept, unlike a
        // failed growth: both lengths drop to 0.
        points.setPhysicalLength(2);
    }
    EXPECT_EQ(points.physicalLength(), 0);
    EXPECT_EQ(points.length(), 0);
}

}  // namespace
