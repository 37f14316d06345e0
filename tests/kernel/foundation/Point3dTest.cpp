/*
 * Checks the 3D point type: tolerant equality, arithmetic with vectors, and rotation and scaling
 * about a centre. Equality of points is itself tolerant, so EXPECT_EQ on two points accepts a
 * small difference, whereas on plain doubles it is exact. The random cases test what a
 * transformation must preserve, and a fixed case at the end settles the direction of rotation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "tests/support/KvGeRandomValues.h"

namespace {


TEST(Point3d, EqualityIsInclusiveAtThePointTolerance) {
    const double tol = kvGeGlobalTol.pointTolerance();
    const KvGePoint3d p(0.0, 0.0, 0.0);
    EXPECT_TRUE(p == KvGePoint3d(tol, 0.0, 0.0));
    EXPECT_TRUE(p.isEqualTo(KvGePoint3d(0.0, -tol, 0.0)));
    EXPECT_TRUE(p != KvGePoint3d(0.0, 0.0, std::nextafter(tol, 1.0)));
    // A point 1e-11 off is equal under the point tolerance, though a vector of
    // that length is not zero under the vector tolerance.
    EXPECT_TRUE(p == KvGePoint3d(1e-11, 0.0, 0.0));
    // Subtracting two points gives a vector, and from there the tighter vector tolerance applies.
    EXPECT_FALSE((KvGePoint3d(1e-11, 0.0, 0.0) - p).isZeroLength());

    const KvGeTol loose(0.5, 1e-12);
    EXPECT_TRUE(KvGePoint3d(1.0, 1.0, 1.0).isEqualTo(KvGePoint3d(1.0, 1.5, 1.0), loose));
    // The tolerance bounds the distance and not each coordinate: offsets of 0.3 on three axes are
    // each below 0.5, but together they make about 0.52.
    EXPECT_FALSE(KvGePoint3d(1.0, 1.0, 1.0).isEqualTo(KvGePoint3d(1.3, 1.3, 1.3), loose));
}

TEST(Point3d, NotANumberIsEqualToNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const KvGePoint3d bad(0.0, 0.0, nan);
    EXPECT_FALSE(bad == bad);
    EXPECT_TRUE(bad != bad);
    // Even an enormous tolerance must not help, because a comparison with a not-a-number distance
    // is false.
    EXPECT_FALSE(bad.isEqualTo(KvGePoint3d::kOrigin, KvGeTol(1e300, 1e300)));
}

TEST(Point3d, PointAndVectorArithmetic) {
    KvGePoint3d p(1.0, 2.0, 3.0);
    const KvGeVector3d v(0.5, -1.0, 4.0);
    EXPECT_EQ((p + v) - p, v);
    EXPECT_EQ((p + v) - v, p);
    KvGePoint3d q;
    q.setToSum(p, v);
    EXPECT_EQ(q, p + v);
    p += v;
    EXPECT_EQ(p, q);
    p /= 2.0;
    EXPECT_EQ(p, KvGePoint3d(0.75, 0.5, 3.5));
    EXPECT_EQ(p * 4.0, KvGePoint3d(3.0, 2.0, 14.0));
    EXPECT_EQ(KvGePoint3d(0.1, 0.0, 0.0) / 3.0, KvGePoint3d(0.1 / 3.0, 0.0, 0.0));
    p[2] = -1.0;
    EXPECT_EQ(p.toVector(), KvGeVector3d(0.75, 0.5, -1.0));
    // The offsets 2, 3 and 6 give 4 + 9 + 36 = 49, so both distances are whole numbers and can be
    // compared exactly.
    EXPECT_EQ(KvGePoint3d(1, 2, 3).distanceTo(KvGePoint3d(3, 5, 9)), 7.0);
    EXPECT_EQ(KvGePoint3d(1, 2, 3).squaredDistanceTo(KvGePoint3d(3, 5, 9)), 49.0);
    EXPECT_EQ(KvGePoint3d().x + KvGePoint3d().y + KvGePoint3d().z, 0.0);
}

TEST(Point3d, RotationAndScalingAboutACentre) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 200; ++i) {
        const KvGePoint3d p = rnd.point(), c = rnd.point();
        const KvGeVector3d axis = rnd.direction();
        const double angle = rnd.angle();
        KvGePoint3d r = p;
        r.rotateBy(angle, axis, c);
        EXPECT_NEAR(r.distanceTo(c), p.distanceTo(c), 1e-12);
        // A rotation keeps the height along the axis as well as the distance to the centre. The
        // axis is normalised here so that the dot product measures that height as a length.
        EXPECT_NEAR((r - c).dotProduct(axis.normal()), (p - c).dotProduct(axis.normal()), 1e-12);
        r.rotateBy(-angle, axis, c);
        EXPECT_TRUE(r.isEqualTo(p, KvGeTol(1e-12, 1e-12)));

        const double f = rnd.uniform(-3.0, 3.0);
        KvGePoint3d s = p;
        s.scaleBy(f, c);
        EXPECT_NEAR(s.distanceTo(c), std::fabs(f) * p.distanceTo(c), 1e-12);
        // The distance check above cannot see the sign of f, so the offset vectors are compared
        // too.
        EXPECT_TRUE((s - c).isEqualTo((p - c) * f, KvGeTol(1e-10, 1e-12)));
    }
    // The offset (1, 0, -5) turns to (0, 1, -5), which gives (1, 2, 0). This fixes the sense of
    // rotation, which the random checks would accept either way round.
    KvGePoint3d centre(1.0, 1.0, 5.0), q(2.0, 1.0, 0.0);
    q.rotateBy(3.141592653589793 / 2.0, KvGeVector3d::kZAxis, centre);
    EXPECT_EQ(q, KvGePoint3d(1.0, 2.0, 0.0));
}

}  // namespace
