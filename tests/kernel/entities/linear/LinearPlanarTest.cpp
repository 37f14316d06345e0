/*
 * Checks linear entities, bounded or not, against planes and boxes: projection, planes through and
 * across them, bound blocks and parameter ranges. Expected values come from hand-computed points
 * or from the helper `projected`, which derives a projection independently of the entity code. A
 * projection hands back a new heap entity whose kind depends on the direction, so the tests check
 * for null and type before casting, and delete the image when done. Direction vectors are mostly
 * not of unit length, because parameters are measured in multiples of them.
 */
#include <gtest/gtest.h>

#include "kernel/entities/bounds/KvGeBoundBlock2d.h"
#include "kernel/entities/bounds/KvGeBoundBlock3d.h"
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPosition3d.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/entities/linear/KvGeRay3d.h"
#include "kernel/foundation/KvGeInterval.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using Line = KvGeImpLinearEnt3d;

::testing::AssertionResult near(const KvGePoint3d& a, const KvGePoint3d& b, double tol = 1e-10) {
    // A NaN distance compares false and so ends in the failure branch, with both points printed.
    if (a.distanceTo(b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// A point projected onto the plane along a direction, the long way round.
KvGePoint3d projected(const KvGePoint3d& p, const KvGeImpPlanarEnt& plane,
                      const KvGeVector3d& direction) {
    const KvGeVector3d n = plane.normal();
    // The quotient is how many times `direction` fits between the plane and p. The normal's length
    // cancels out and the direction's is compensated, so neither needs to be a unit vector, but
    // the direction must not lie in the plane or the divisor is zero. For p = (1, 2, 3), the plane
    // z = 0 and direction (-2, -2, -2) it is 3 / -2 = -1.5, giving (-2, -1, 0).
    return p - direction * ((p - plane.pointOnPlane()).dotProduct(n) / direction.dotProduct(n));
}

TEST(LinearProjection, ABoundedEntityKeepsItsParameterRange) {
    const KvGeImpPlanarEnt plane(KvGePoint3d(0, 0, 1), KvGeVector3d(1, 1, 3));
    // Oblique to the plane, with a product of 3.25 with the normal, and not parallel to the
    // source's direction, so the image stays a linear entity instead of shrinking to a point.
    const KvGeVector3d along(0.5, -0.25, 1);
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        // Kind 0 is unbounded, kind 1 is bounded below only and kind 2 at both ends.
        const bool below = kind > 0, above = kind == 2;
        Line source(KvGePoint3d(1, 2, 3), KvGeVector3d(2, -1, 0.5), below, above);
        // The bounds 2 and 5 differ from the 0 and 1 of a plain segment, so a projection that
        // restarted the parameter at the image's first point would be caught.
        KvGeImpInterval range(1e-12);
        if (below) range.setLower(2.0);
        if (above) range.setUpper(5.0);
        source.setInterval(range, false);

        KvGeImpEntity3d* image = source.project(plane, along, kvGeGlobalTol);
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->isKindOf(KvGeEntityType::kLinearEnt3d, false));
        const auto* line = static_cast<const Line*>(image);
        EXPECT_EQ(line->entityType(), source.entityType());
        EXPECT_TRUE(line->interval() == source.interval());
        EXPECT_EQ(line->interval().isBoundedBelow(), below);
        EXPECT_EQ(line->interval().isBoundedAbove(), above);
        // Every point of the image is the projection of the source's point at
        // the same parameter, and lies in the plane.
        for (double t : {2.0, 3.5, 5.0}) {
            // Projection is affine: it sends origin + t * direction to the projected origin + t *
            // the projected direction, which is why t can carry over unchanged. The samples are
            // both ends of the full range and its middle.
            const KvGePoint3d p = line->evalPoint(t);
            EXPECT_TRUE(near(p, projected(source.evalPoint(t), plane, along)));
            EXPECT_NEAR(plane.signedDistanceTo(p), 0.0, 1e-12);
        }
        // An end point exists only where the interval is bounded above.
        if (above) {
            EXPECT_TRUE(near(line->endPoint(), projected(source.endPoint(), plane, along)));
        }
        delete image;
    }
}

TEST(LinearProjection, SeenAlongItsDirectionAnEntityIsAPoint) {
    const KvGeImpPlanarEnt plane(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1));
    const Line source(KvGePoint3d(1, 2, 3), KvGeVector3d(1, 1, 1), true, true);
    // Opposite in sense to the source and twice as long, so the parallel test must ignore both
    // sign and length. The source's points all fall on (1, 2, 3) - 3 * (1, 1, 1) = (-2, -1, 0).
    KvGeImpEntity3d* image = source.project(plane, KvGeVector3d(-2, -2, -2), kvGeGlobalTol);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->entityType(), 5);
    EXPECT_TRUE(near(static_cast<KvGeImpPosition3d*>(image)->point(), KvGePoint3d(-2, -1, 0)));
    delete image;

    // Along a direction in the plane nothing moves.
    image = source.project(plane, KvGeVector3d(1, 0, 0), kvGeGlobalTol);
    ASSERT_NE(image, nullptr);
    // The direction has no component along the normal, so there is no point of the plane to reach,
    // and the result equals the source though that is not in the plane. It is still a separate
    // object: the source is on the stack and the image is deleted.
    EXPECT_TRUE(static_cast<Line*>(image)->isEqualTo(source, kvGeGlobalTol));
    delete image;
}

TEST(LinearProjection, HandlesProjectIntoNewOwningHandles) {
    const KvGePlane plane(KvGePoint3d(0, 0, 2), KvGeVector3d(0, 0, 1));
    const KvGeLineSeg3d segment(KvGePoint3d(0, 0, 0), KvGePoint3d(3, 4, 5));
    KvGeEntity3d* image = segment.orthoProject(plane);
    ASSERT_NE(image, nullptr);
    // The static type is only the common entity base, so the dynamic cast tells a projected curve
    // from a projected point. The orthogonal projection onto z = 2 replaces just the z coordinate,
    // taking (3, 4, 5) to (3, 4, 2).
    auto* curve = dynamic_cast<KvGeCurve3d*>(image);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->type(), 23);
    EXPECT_EQ(curve->ownership(), 37);
    KvGePoint3d start, end;
    EXPECT_TRUE(curve->hasStartPoint(start));
    EXPECT_TRUE(curve->hasEndPoint(end));
    EXPECT_TRUE(near(start, KvGePoint3d(0, 0, 2)));
    EXPECT_TRUE(near(end, KvGePoint3d(3, 4, 2)));
    delete image;

    // Parallel to the plane's normal, so the image is the single point (1, 1, 2) and the cast to a
    // curve must give null.
    const KvGeLine3d vertical(KvGePoint3d(1, 1, 7), KvGeVector3d(0, 0, 3));
    image = vertical.orthoProject(plane);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(dynamic_cast<KvGeCurve3d*>(image), nullptr);
    EXPECT_EQ(image->type(), 5);
    EXPECT_TRUE(image->isOn(KvGePoint3d(1, 1, 2), kvGeGlobalTol));
    delete image;
}

// ---------------------------------------------------------------- planes

TEST(LinearPlanes, PlanesThroughAndAcrossTheEntity) {
    kvtest::RandomValues random;
    const KvGeRay3d ray(random.point(), random.direction() * 3.0);
    KvGePlane plane;
    // Infinitely many planes contain a ray, so the test asks only for containment and not for a
    // particular normal.
    EXPECT_TRUE(ray.isPlanar(plane));
    EXPECT_TRUE(ray.isOn(plane));
    EXPECT_TRUE(ray.isParallelTo(plane));
    EXPECT_FALSE(ray.isPerpendicularTo(plane));

    const KvGePoint3d p = random.point();
    ray.getPerpPlane(p, plane);
    EXPECT_TRUE(near(plane.pointOnPlane(), p));
    EXPECT_TRUE(ray.isPerpendicularTo(plane));
    EXPECT_FALSE(ray.isOn(plane));
    KvGePoint3d crossing;
    // The random p may lie behind the ray's start, where the ray itself would miss the plane. The
    // unbounded line through it always crosses, as it runs along the plane's normal.
    EXPECT_TRUE(KvGeLine3d(ray.pointOnLine(), ray.direction()).intersectWith(plane, crossing));
    EXPECT_NEAR(plane.signedDistanceTo(crossing), 0.0, 1e-9);

    const KvGeLineSeg3d segment(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 2, 0));
    // The bisector passes through the midpoint (1, 1, 0) at right angles to the segment, so the
    // intersection below has to return that same point.
    segment.getBisector(plane);
    EXPECT_TRUE(near(plane.pointOnPlane(), KvGePoint3d(1, 1, 0)));
    EXPECT_TRUE(plane.normal().isCodirectionalTo(KvGeVector3d(1, 1, 0)));
    EXPECT_TRUE(segment.intersectWith(plane, crossing));
    EXPECT_TRUE(near(crossing, KvGePoint3d(1, 1, 0)));

    // A segment parallel to a plane but off it is not on it.
    const KvGePlane floor(KvGePoint3d(0, 0, 1), KvGeVector3d(0, 0, 1));
    EXPECT_TRUE(segment.isParallelTo(floor));
    EXPECT_FALSE(segment.isOn(floor));
    EXPECT_FALSE(segment.intersectWith(floor, crossing));
}

// ---------------------------------------------------------- bound blocks

TEST(LinearBoundBlocks, AnUnboundedLineSpansTheLargeParameters) {
    const Line line(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 2, 0), false, false);
    KvGeImpBoundBlock3d block;
    line.boundBlock(block, 3, line.interval(), false);
    KvGePoint3d lo, hi;
    block.getMinMaxPoints(lo, hi);
    // The unbounded ends are replaced by the parameters -1e12 and 1e12, giving x = -1e12 and y =
    // 2e12. Doubles near 1e12 are about 1e-4 apart, so the 1e-8 margin vanishes there; the flat z
    // extent of 2e-8 is what really shows it.
    EXPECT_DOUBLE_EQ(lo.x, -1e12 - 1e-8);
    EXPECT_DOUBLE_EQ(hi.y, 2e12 + 1e-8);
    EXPECT_DOUBLE_EQ(hi.z - lo.z, 2e-8);
    EXPECT_TRUE(block.isBox());

    // The interval passed in limits the block, not the line's own: it runs from (1, 2, 0) to (2,
    // 4, 0). The last argument now asks for a block along the line instead of an axis-aligned box.
    // The rejected points are at parameter 0.5, before the range, and 1e-7 off the line, beyond
    // the margin.
    line.boundBlock(block, 3, KvGeImpInterval(1.0, 2.0), true);
    EXPECT_FALSE(block.isBox());
    EXPECT_TRUE(block.contains(KvGePoint3d(1.5, 3, 0), 0.0));
    EXPECT_FALSE(block.contains(KvGePoint3d(0.5, 1, 0), 0.0));
    EXPECT_FALSE(block.contains(KvGePoint3d(1.5, 3, 1e-7), 0.0));
}

TEST(LinearBoundBlocks, HandlesGiveTheBlockOfTheirInterval) {
    // x falls while y rises, so the corners cannot simply be the start and end points.
    const KvGeLineSeg3d segment(KvGePoint3d(1, 2, 3), KvGePoint3d(-1, 4, 3));
    KvGePoint3d lo, hi;
    segment.boundBlock().getMinMaxPoints(lo, hi);
    EXPECT_TRUE(near(lo, KvGePoint3d(-1 - 1e-8, 2 - 1e-8, 3 - 1e-8), 1e-15));
    EXPECT_TRUE(near(hi, KvGePoint3d(1 + 1e-8, 4 + 1e-8, 3 + 1e-8), 1e-15));
    EXPECT_TRUE(segment.boundBlock(KvGeInterval(0.0, 0.5)).contains(KvGePoint3d(0, 3, 3)));
    // At 0.4 the segment has only reached (0.2, 2.8, 3), short of the point (0, 3, 3) that it
    // passes at 0.5.
    EXPECT_FALSE(segment.boundBlock(KvGeInterval(0.0, 0.4)).contains(KvGePoint3d(0, 3, 3)));
    EXPECT_FALSE(segment.orthoBoundBlock().isBox());

    // A point-like segment is the box through its end points.
    const KvGeLineSeg3d dot(KvGePoint3d(1, 1, 1), KvGePoint3d(1, 1, 1));
    dot.boundBlock().getMinMaxPoints(lo, hi);
    // Compared exactly: the 1e-8 margin is not added in this case.
    EXPECT_EQ(lo, KvGePoint3d(1, 1, 1));
    EXPECT_EQ(hi, KvGePoint3d(1, 1, 1));

    const KvGeLineSeg2d flat(KvGePoint2d(0, 0), KvGePoint2d(2, 1));
    const KvGeBoundBlock2d block = flat.boundBlock();
    EXPECT_EQ(block.type(), 61);
    EXPECT_TRUE(block.contains(KvGePoint2d(1, 0.5)));
    EXPECT_FALSE(block.contains(KvGePoint2d(3, 0.5)));
}

TEST(LinearBoundBlocks, ParameterRangeOfABlockCoversItsCorners) {
    const Line line(KvGePoint3d(0, 0, 0), KvGeVector3d(2, 0, 0), false, false);
    const KvGeImpBoundBlock3d block(KvGePoint3d(1, -1, -1), KvGePoint3d(5, 1, 1));
    const KvGeImpInterval range = line.paramRangeOf(block);
    // The direction is 2 along x, so the parameter is x / 2 and the faces x = 1 and x = 5 give 0.5
    // and 2.5. The y and z extents do not matter, being perpendicular to the line.
    EXPECT_EQ(range.lowerBound(), 0.5);
    EXPECT_EQ(range.upperBound(), 2.5);

    // Clamped to the entity's own interval.
    const Line ray(KvGePoint3d(0, 0, 0), KvGeVector3d(2, 0, 0), true, false);
    const KvGeImpBoundBlock3d behind(KvGePoint3d(-5, -1, -1), KvGePoint3d(1, 1, 1));
    const KvGeImpInterval clamped = ray.paramRangeOf(behind);
    // Unclamped, the corners would give -2.5 to 0.5; the ray starts at 0.
    EXPECT_EQ(clamped.lowerBound(), 0.0);
    EXPECT_EQ(clamped.upperBound(), 0.5);
}

TEST(LinearPointsOnCurves, PointsOfTheProjectionTakeTheSourceParameter) {
    const Line source(KvGePoint3d(1, 2, 3), KvGeVector3d(1, 0, 1), false, false);
    const KvGeImpPlanarEnt plane;
    KvGeImpEntity3d* image = source.project(plane, KvGeVector3d(0, 0, 1), kvGeGlobalTol);
    ASSERT_NE(image, nullptr);
    const auto* line = static_cast<const Line*>(image);
    KvGeImpPointOnCurve3d from(&source, 1.25);
    KvGeImpPointOnCurve3d onImage;
    // The using-declaration in a derived struct makes the inherited static function callable from
    // the test.
    struct Access : Line {
        using Line::callProjectPointAlong;
    };
    Access::callProjectPointAlong(*line, from, plane, KvGeVector3d(0, 0, 1), onImage,
                                  kvGeGlobalTol);
    EXPECT_EQ(onImage.curve(), line);
    EXPECT_EQ(onImage.parameter(), 1.25);
    // At 1.25 the source is at (2.25, 2, 4.25), and projecting along z onto the default plane
    // brings z to 0.
    EXPECT_TRUE(near(onImage.point(), KvGePoint3d(2.25, 2, 0)));
    // Detached first, since `onImage` outlives the curve deleted next and would keep a dangling
    // pointer.
    onImage.setCurve(nullptr);
    delete image;
}

}  // namespace
