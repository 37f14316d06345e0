/*
 * Exercises polylines through their public handles: 2-D, 3-D, and 3-D augmented with first and
 * second derivative vectors. A handle answers from an implementation object reached through
 * impEntity(), so the tests check the handle's answers and the type code stored beneath them. They
 * build a handle from points, from knots and points or from a curve, read it back, edit it through
 * setters that return the handle, then copy or assign it to see that the implementation is cloned.
 * SampledHelixHandle supplies the curve that the sampled and augmented polylines follow.
 */
#include <gtest/gtest.h>

#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/splines/polyline/KvGeAugPolyline3d.h"
#include "kernel/splines/polyline/KvGeImpAugPolyline3d.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "kernel/splines/polyline/KvGePolyline2d.h"
#include "kernel/splines/polyline/KvGePolyline3d.h"
#include "tests/kernel/splines/SplineTestSupport.h"
#include "tests/support/KvGeTestHooks.h"

using namespace kvtest;

namespace {

KvGePoint2dArray points2d(std::initializer_list<KvGePoint2d> list) {
    KvGePoint2dArray points;
    for (const KvGePoint2d& p : list) points.append(p);
    return points;
}

// A curve handle owning a helix that samples itself evenly.
class SampledHelixHandle : public KvGeCurve3d {
public:
    SampledHelixHandle() {
        auto* imp = new (SampledHelix::allocTag(), this)
            SampledHelix(1.0, 0.5, KvGeImpInterval(0.0, 4.0));
        mImp = imp;
        // The allocation may give null, so the link back to the handle is made only when there is
        // an object to attach.
        if (imp) imp->attach(this, KvGeEntityType::kCurve3d);
    }
};

}  // namespace

TEST(PolylineHandle, TwoDimensionalPolyline) {
    KvGePolyline2d line(points2d({{0, 0}, {3, 0}, {3, 4}}));
    EXPECT_EQ(line.type(), 34);
    // The handle reports 34 while the implementation stores -34: the minus sign marks a 2-D entity
    // held in a 3-D implementation. The 3-D polyline below stores its 40 unsigned.
    EXPECT_EQ(line.impEntity()->entityType(), -34);
    EXPECT_EQ(line.numPoints(), 3);
    EXPECT_EQ(line.pointAt(2).x, 3.0);
    EXPECT_EQ(line.pointAt(2).y, 4.0);
    // Without given knots the parameters are chord lengths: the sides 3 and 4 give knots 0, 3 and
    // 7.
    EXPECT_EQ(line.endParam(), 7.0);
    EXPECT_EQ(line.degree(), 1);
    // The order is expected to equal the degree here, not degree plus one.
    EXPECT_EQ(line.order(), 1);
    EXPECT_TRUE(line.hasFitData());
    EXPECT_FALSE(line.isRational());
    EXPECT_EQ(line.numControlPoints(), 3);
    EXPECT_EQ(line.endPoint().y, 4.0);
    // Parameter 5 is 2 past knot 3, and the second side climbs from y = 0 at unit speed, so y is
    // 2.
    EXPECT_EQ(line.pointAtParameter(5.0).y, 2.0);

    // Moving a point keeps the old parameters.
    line.setPointAt(2, KvGePoint2d(3, 10));
    // With the last vertex at (3, 10) fresh chord lengths would end at 13; the knot staying at 7
    // shows that they were not computed again.
    EXPECT_EQ(line.knotAt(2), 7.0);
    EXPECT_EQ(line.pointAt(2).y, 10.0);
    EXPECT_EQ(line.impEntity()->entityType(), -34);

    KvGePolyline2d square(points2d({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}));
    EXPECT_TRUE(square.encloses(KvGePolyline2d(points2d({{1, 1}, {2, 1}, {1, 2}}))));
    // One vertex at x = 5, beyond the square's side at x = 4, is enough for the answer to be no.
    EXPECT_FALSE(square.encloses(KvGePolyline2d(points2d({{1, 1}, {5, 1}, {1, 2}}))));

    // Copies and assignment hold clones with the stored code.
    const KvGePolyline2d copy(line);
    EXPECT_NE(copy.impEntity(), line.impEntity());
    EXPECT_EQ(copy.impEntity()->entityType(), -34);
    KvGePolyline2d assigned;
    EXPECT_EQ(assigned.numPoints(), 0);
    assigned = line;
    EXPECT_EQ(assigned.numPoints(), 3);
    EXPECT_EQ(assigned.impEntity()->entityType(), -34);
    assigned.transformBy(KvGeMatrix2d::translation(KvGeVector2d(1, 0)));
    EXPECT_EQ(assigned.pointAt(0).x, 1.0);

    // Given knots take the place of chord lengths, so the same three points now end at 2 and not
    // at 7.
    const KvGePolyline2d withKnots(knotsOf({0, 1, 2}), points2d({{0, 0}, {3, 0}, {3, 4}}));
    EXPECT_EQ(withKnots.endParam(), 2.0);
    EXPECT_EQ(withKnots.controlPointAt(1).x, 3.0);
}

TEST(PolylineHandle, ThreeDimensionalPolylineAndItsKnots) {
    KvGePolyline3d line(pointsOf({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}));
    EXPECT_EQ(line.type(), 40);
    EXPECT_EQ(line.impEntity()->entityType(), 40);
    EXPECT_EQ(line.numKnots(), 3);
    // The knot vector is the implementation's own.
    const KvGeKnotVector& knots = line.knots();
    // The reference was taken before this edit, so reading 2.5 through it shows that setKnotAt
    // writes into that same vector. The calls chain because a setter returns the handle.
    line.setKnotAt(1, 2.5).setControlPointAt(1, KvGePoint3d(2.5, 0, 0));
    EXPECT_EQ(knots[1], 2.5);
    EXPECT_TRUE(near(line.controlPointAt(1), KvGePoint3d(2.5, 0, 0)));
    EXPECT_EQ(line.continuityAtKnot(1), -1);
    EXPECT_TRUE(near(line.startPoint(), KvGePoint3d()));
    EXPECT_EQ(line.startParam(), 0.0);

    const KvGePolyline3d withKnots(knotsOf({1, 2, 3}), pointsOf({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}));
    EXPECT_EQ(withKnots.startParam(), 1.0);
    EXPECT_EQ(withKnots.endParam(), 3.0);

    const SampledHelixHandle helix;
    const KvGePolyline3d sampled(helix, 1e-3);
    // 65 points make 64 spans, so index 64 is the last one and must fall on the helix's end
    // parameter, 4.
    EXPECT_EQ(sampled.numPoints(), 65);
    EXPECT_TRUE(near(sampled.pointAt(64), helix.pointAtParameter(4.0)));

    // A handle with no implementation answers neutral values.
    kvtest::FailAllocations none;
    // The guard is in force to the end of the test, so the implementation cannot be allocated.
    // Getters and the chained setter must still work on the null pointer.
    KvGePolyline3d nothing(pointsOf({}));
    EXPECT_EQ(nothing.impEntity(), nullptr);
    EXPECT_EQ(nothing.numPoints(), 0);
    EXPECT_EQ(nothing.knots().length(), 0);
    EXPECT_EQ(nothing.setPointAt(0, KvGePoint3d()).numPoints(), 0);
}

TEST(PolylineHandle, AugmentedPolyline) {
    const SampledHelixHandle helix;
    // The helix runs over 0 to 4, and the augmented polyline takes just the stretch from 1 to 3.
    KvGeAugPolyline3d aug(helix, 1.0, 3.0, 1e-3);
    EXPECT_EQ(aug.type(), 41);
    EXPECT_EQ(aug.approxTolerance(), 1e-3);
    EXPECT_EQ(aug.numPoints(), 65);
    KvGeImpPointOnCurve3d onHelix(static_cast<const KvGeImpCurve3d*>(helix.impEntity()));
    // The first, an inner and the last sample are compared with derivatives taken from the helix
    // itself at the same knot, which ties the stored vectors to the curve's own parameter.
    for (int i : {0, 17, 64}) {
        const double u = aug.knotAt(i);
        EXPECT_TRUE(near(aug.pointAt(i), helix.pointAtParameter(u)));
        EXPECT_TRUE(near(aug.vectorAt(i), onHelix.derivativeAtParameter(1, u)));
        EXPECT_TRUE(near(aug.d2At(i), onHelix.derivativeAtParameter(2, u)));
    }
    KvGeVector3dArray d1, d2;
    aug.getD1Vectors(d1);
    aug.getD2Vectors(d2);
    EXPECT_EQ(d1.length(), 65);
    EXPECT_EQ(d2.length(), 65);

    aug.setVectorAt(1, KvGeVector3d(1, 2, 3)).setD2At(1, KvGeVector3d(4, 5, 6));
    aug.setPointAt(1, KvGePoint3d(7, 8, 9)).setApproxTolerance(0.25);
    // The values are read back after the three setters have run, so a setter that overwrote its
    // neighbour's data would show here.
    EXPECT_TRUE(near(aug.vectorAt(1), KvGeVector3d(1, 2, 3)));
    EXPECT_TRUE(near(aug.d2At(1), KvGeVector3d(4, 5, 6)));
    EXPECT_TRUE(near(aug.pointAt(1), KvGePoint3d(7, 8, 9)));
    EXPECT_EQ(aug.approxTolerance(), 0.25);

    KvGePoint3dArray points;
    aug.getPoints(points);
    EXPECT_EQ(points.length(), 65);

    KvGeVector3dArray vectors;
    vectors.append(KvGeVector3d(1, 0, 0));
    vectors.append(KvGeVector3d(0, 1, 0));
    const KvGeAugPolyline3d fromData(pointsOf({{0, 0, 0}, {1, 0, 0}}), vectors);
    EXPECT_EQ(fromData.type(), 41);
    EXPECT_TRUE(near(fromData.vectorAt(1), KvGeVector3d(0, 1, 0)));
    // The single chord has length 1, so an end parameter of 2 can come only from the given knots.
    const KvGeAugPolyline3d withKnots(knotsOf({0, 2}), pointsOf({{0, 0, 0}, {1, 0, 0}}), vectors);
    EXPECT_EQ(withKnots.endParam(), 2.0);
    const KvGeAugPolyline3d empty;
    EXPECT_EQ(empty.numPoints(), 0);
    EXPECT_EQ(empty.type(), 41);

    KvGeAugPolyline3d assigned;
    assigned = fromData;
    EXPECT_TRUE(assigned.isEqualTo(fromData, kvGeGlobalTol));
    EXPECT_NE(assigned.impEntity(), fromData.impEntity());
}
