/*
 * Checks how the line, ray and segment handles pass curve calls to their implementation and bring
 * the answers back in their own dimension. The 2-D handles drop z on the way out, and their
 * implementation carries the negated type code, such as -26 under a handle of type 26. Conversions
 * and degenerate answers come as new entities that the caller deletes, whereas linearity is
 * written into a line the caller supplies.
 */
#include <gtest/gtest.h>

#include "tests/kernel/entities/linear/LineTestSupport.h"
#include "kernel/entities/curve/KvGeCurve2d.h"
#include "kernel/entities/curve/KvGeCurve3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/points/KvGePointEnt3d.h"
#include "kernel/entities/linear/KvGeRay2d.h"
#include "kernel/entities/linear/KvGeRay3d.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeVector2dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::imp;

TEST(CurveHandles, IntervalsMayChangeOnlyOnTheSidesAlreadyBounded) {
    KvGeLine3d line;
    // An unbounded line refuses a bounded interval and keeps both sides open.
    EXPECT_FALSE(line.setInterval(KvGeInterval(0.0, 2.0)));
    KvGeInterval range;
    line.getInterval(range);
    EXPECT_FALSE(range.isBoundedBelow() || range.isBoundedAbove());

    KvGeLineSeg3d segment;
    EXPECT_TRUE(segment.setInterval(KvGeInterval(2.0, 5.0)));
    EXPECT_EQ(segment.type(), 23);
    EXPECT_EQ(segment.startPoint(), KvGePoint3d(2, 0, 0));
    // A segment needs both sides bounded, so the one-sided interval is refused. With no argument
    // the call below brings the end back to (1, 0, 0).
    EXPECT_FALSE(segment.setInterval(KvGeInterval(true, 3.0)));
    segment.setInterval();
    EXPECT_EQ(segment.endPoint(), KvGePoint3d(1, 0, 0));

    KvGeRay2d ray(KvGePoint2d(1, 2), KvGeVector2d(1, 0));
    KvGePoint2d start(9, 9), end(9, 9);
    // Only a bounded side writes its point: the ray has no end, so end keeps the (9, 9) it came
    // with.
    ray.getInterval(range, start, end);
    EXPECT_EQ(start, KvGePoint2d(1, 2));
    EXPECT_EQ(end, KvGePoint2d(9, 9));
}

TEST(CurveHandles, EvaluationForwardsAndDropsZ) {
    const KvGeRay2d ray(KvGePoint2d(1, 2), KvGeVector2d(3, -1));
    EXPECT_EQ(ray.pointAtParameter(2.0), KvGePoint2d(7, 0));
    KvGeVector2dArray derivatives;
    EXPECT_EQ(ray.evaluate(1.0, 2, derivatives), KvGePoint2d(4, 1));
    ASSERT_EQ(derivatives.length(), 2);
    EXPECT_EQ(derivatives[0], KvGeVector2d(3, -1));
    EXPECT_EQ(derivatives[1], KvGeVector2d());
    // (10, -1) is (1, 2) plus 3 times (3, -1). The origin projects behind the ray's start, so the
    // distance below is measured to the start point.
    EXPECT_EQ(ray.paramOf(KvGePoint2d(10, -1)), 3.0);
    EXPECT_DOUBLE_EQ(ray.distanceTo(KvGePoint2d(0, 0)), KvGePoint2d(0, 0).distanceTo(KvGePoint2d(1, 2)));

    const KvGeLine3d line(KvGePoint3d(0, 0, 1), KvGeVector3d(0, 2, 0));
    KvGeVector3dArray spatial;
    EXPECT_EQ(line.evaluate(0.5, 1, spatial), KvGePoint3d(0, 1, 1));
    ASSERT_EQ(spatial.length(), 1);
    EXPECT_EQ(spatial[0], KvGeVector3d(0, 2, 0));
    EXPECT_DOUBLE_EQ(line.length(0.0, 3.0), 6.0);
    // The line runs at speed 2, so length 4 is 2 in parameter: 1 + 2 forwards, 1 - 2 backwards.
    EXPECT_DOUBLE_EQ(line.paramAtLength(1.0, 4.0), 3.0);
    EXPECT_DOUBLE_EQ(line.paramAtLength(1.0, 4.0, false), -1.0);
    EXPECT_EQ(line.closestPointTo(KvGePoint3d(5, 5, 5)), KvGePoint3d(0, 5, 1));
    EXPECT_DOUBLE_EQ(line.distanceTo(KvGePoint3d(3, 7, 5)), 5.0);
}

TEST(CurveHandles, DegenerateCurvesAnswerAsTheirPoint) {
    const KvGeLineSeg3d dot(KvGePoint3d(1, 2, 3), KvGePoint3d(1, 2, 3));
    int kind = 0;
    EXPECT_TRUE(dot.isDegenerate(kind));
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(dot.closestPointTo(KvGePoint3d(-9, 4, 4)), KvGePoint3d(1, 2, 3));
    KvGeEntity3d* entity = nullptr;
    EXPECT_TRUE(dot.isDegenerate(entity));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->type(), 5);
    EXPECT_EQ(entity->ownership(), 37);
    EXPECT_TRUE(entity->isOn(KvGePoint3d(1, 2, 3), kvGeGlobalTol));
    delete entity;

    const KvGeRay2d flat(KvGePoint2d(4, 4), KvGeVector2d());
    KvGeEntity2d* position = nullptr;
    EXPECT_TRUE(flat.isDegenerate(position));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->type(), 4);
    EXPECT_EQ(position->impEntity()->entityType(), -4);
    delete position;
    EXPECT_EQ(flat.closestPointTo(KvGePoint2d(0, 0)), KvGePoint2d(4, 4));

    const KvGeLine3d line;
    // entity still holds the address deleted above, so the null has to be written by the call even
    // when it answers false.
    EXPECT_FALSE(line.isDegenerate(entity));
    EXPECT_EQ(entity, nullptr);
}

TEST(CurveHandles, ConversionsCopyIntoTheOtherDimension) {
    KvGeRay3d ray(KvGePoint3d(1, 2, 3), KvGeVector3d(1, 1, 1));
    KvGeCurve2d* flat = ray.convertTo2d();
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->type(), 26);
    EXPECT_EQ(flat->impEntity()->entityType(), -26);
    EXPECT_EQ(flat->pointAtParameter(1.0), KvGePoint2d(2, 3));
    // The new implementation leads back to its new handle, not to the ray's.
    EXPECT_EQ(flat->impEntity()->entity2d(false), flat);
    // The copy is its own.
    ray.set(KvGePoint3d(), KvGeVector3d(0, 0, 1));
    EXPECT_EQ(flat->pointAtParameter(1.0), KvGePoint2d(2, 3));

    KvGeCurve3d* back = flat->convertTo3d();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->type(), 27);
    EXPECT_EQ(back->impEntity()->entityType(), 27);
    EXPECT_EQ(back->pointAtParameter(1.0), KvGePoint3d(2, 3, 0));
    delete back;
    delete flat;

    // Comes after the conversions that must succeed; with allocation failing, convertTo2d answers
    // null.
    kvtest::FailAllocations failing(1);
    EXPECT_EQ(ray.convertTo2d(), nullptr);
}

TEST(CurveHandles, LinearityFillsTheGivenLine) {
    const KvGeLineSeg2d segment(KvGePoint2d(1, 1), KvGePoint2d(3, 2));
    KvGeLine2d line(KvGePoint2d(-5, -5), KvGeVector2d(0, 1));
    EXPECT_TRUE(segment.isLinear(line));
    EXPECT_EQ(line.pointOnLine(), KvGePoint2d(1, 1));
    // The direction is end minus start, (3, 2) - (1, 1), and is not brought to unit length.
    EXPECT_EQ(imp(line).directionVector(), KvGeVector3d(2, 1, 0));
    EXPECT_EQ(line.type(), 18);

    const KvGeRay3d ray(KvGePoint3d(1, 1, 1), KvGeVector3d(0, 5, 0));
    KvGeLine3d carrier;
    EXPECT_TRUE(ray.isLinear(carrier));
    EXPECT_EQ(imp(carrier).directionVector(), KvGeVector3d(0, 5, 0));
    // The carrier is the whole line, though the ray itself begins at (1, 1, 1).
    EXPECT_FALSE(imp(carrier).interval().isBoundedBelow());
    double period = 0.0;
    EXPECT_FALSE(ray.isPeriodic(period));
    EXPECT_FALSE(ray.isClosed());
}

}  // namespace
