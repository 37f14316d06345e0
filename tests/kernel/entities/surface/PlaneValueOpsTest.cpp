// Points, vectors and matrices taken relative to a plane.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/kernel/entities/surface/PlaneTestSupport.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using kvtest::RandomValues;
using kvtest::expectNear;
using kvtest::obliquePlane;

// Checks all sixteen entries, so a translation or a disturbed bottom row fails as well as a wrong
// rotation part.
void expectIdentity(const KvGeMatrix3d& m, double tol) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.entry[i][j], i == j ? 1.0 : 0.0, tol);
}

// ------------------------------------------------------------ plane coordinates

TEST(PlaneCoordinates, ConvertingToThePlaneAndBackIsTheIdentity) {
    RandomValues rnd(3);
    for (int trial = 0; trial < 100; ++trial) {
        const KvGePlane plane = obliquePlane(rnd);
        const KvGePoint2d uv(rnd.uniform(-5, 5), rnd.uniform(-5, 5));
        // The axes are oblique and of unequal length, so converting back means solving for u and
        // v, not taking dot products. With axes (2, 0, 0) and (1, 1, 0) from the world origin, (3,
        // 1, 0) must give (1, 1).
        const KvGePoint2d back = KvGePoint3d(plane, uv).convert2d(plane);
        EXPECT_NEAR(back.x, uv.x, 1e-12);
        EXPECT_NEAR(back.y, uv.y, 1e-12);

        const KvGeVector2d dv(rnd.uniform(-5, 5), rnd.uniform(-5, 5));
        // A vector uses the axes but not the origin. A conversion that subtracted the origin would
        // pass for points and fail here.
        const KvGeVector2d dback = KvGeVector3d(plane, dv).convert2d(plane);
        EXPECT_NEAR(dback.x, dv.x, 1e-12);
        EXPECT_NEAR(dback.y, dv.y, 1e-12);

        // Off the plane, the round trip lands on the foot of the point.
        const KvGePoint3d p = rnd.point();
        KvGePoint3d q;
        // Converting to plane coordinates drops the height above the plane, so going back can only
        // reach the foot of the perpendicular.
        q.set(plane, p.convert2d(plane));
        expectNear(q, p.orthoProject(plane), 1e-10);
    }
}

TEST(PlaneCoordinates, AngleOnPlaneIsMeasuredFromTheFirstAxis) {
    RandomValues rnd(5);
    for (int trial = 0; trial < 50; ++trial) {
        const KvGePlane plane = obliquePlane(rnd);
        KvGePoint3d origin;
        KvGeVector3d axis1;
        KvGeVector3d axis2;
        // The orthonormal frame is needed here: combining the raw axes with cosine and sine would
        // distort the angle, as they are neither perpendicular nor of equal length.
        plane.getCoordSystem(origin, axis1, axis2);
        // Angles run through the full turn, so 4.0 must come back as 4.0 and not as a negative
        // angle. Staying 0.01 clear of both ends avoids the jump, where rounding could turn a
        // value near 0 into one near 2π.
        const double angle = rnd.uniform(0.01, 2.0 * std::numbers::pi - 0.01);
        const double len = rnd.uniform(0.5, 4.0);
        // A component along the normal does not count.
        const KvGeVector3d v = (axis1 * std::cos(angle) + axis2 * std::sin(angle)) * len +
                               plane.normal() * rnd.uniform(-3, 3);
        EXPECT_NEAR(v.angleOnPlane(plane), angle, 1e-12);
    }
}

// ------------------------------------------------------------------ projections

TEST(PlaneProjection, FootLiesOnThePlaneWithItsResidualAlongTheNormal) {
    RandomValues rnd(19);
    for (int trial = 0; trial < 100; ++trial) {
        const KvGePlane plane = obliquePlane(rnd);
        const KvGePoint3d p = rnd.point();
        const KvGePoint3d foot = p.orthoProject(plane);
        EXPECT_NEAR(plane.signedDistanceTo(foot), 0.0, 1e-12);
        const KvGeVector3d residual = p - foot;
        EXPECT_NEAR(residual.crossProduct(plane.normal()).length(), 0.0, 1e-12);
        // This fixes the sign as well as the size: the distance is positive on the side the normal
        // points to and negative on the other.
        EXPECT_NEAR(residual.dotProduct(plane.normal()), plane.signedDistanceTo(p), 1e-12);
    }
}

TEST(PlaneProjection, AlongADirection) {
    RandomValues rnd(23);
    for (int trial = 0; trial < 100; ++trial) {
        const KvGePlane plane = obliquePlane(rnd);
        KvGeVector3d d;
        // Directions nearly in the plane are drawn again. The point travels its height divided by
        // this cosine, so at 0.1 the path is already ten times the height and rounding errors grow
        // with it.
        do d = rnd.direction();
        while (std::fabs(d.normal().dotProduct(plane.normal())) < 0.1);
        const KvGePoint3d p = rnd.point();
        const KvGePoint3d q = p.project(plane, d);
        EXPECT_NEAR(plane.signedDistanceTo(q), 0.0, 1e-10);
        // A zero cross product means that the point moved only along d, while the check above
        // shows that it arrived on the plane.
        EXPECT_NEAR((p - q).crossProduct(d).length(), 0.0, 1e-10);
        // The matrix builder does the same projection.
        expectNear(KvGeMatrix3d::projection(plane, d) * p, q, 1e-10);
    }
    // Along a direction lying in the plane the point stays where it is.
    const KvGePoint3d p(1, 2, 3);
    // The direction never meets the plane, so there is no projection to return. The result keeps
    // its height of 3, and a caller cannot assume that a projected point lies on the plane.
    EXPECT_EQ(p.project(KvGePlane::kXYPlane, KvGeVector3d(1, 1, 0)), p);
    EXPECT_EQ(KvGeMatrix3d::projection(KvGePlane::kXYPlane, KvGeVector3d(1, 1, 0)),
              KvGeMatrix3d::kIdentity);
}

// -------------------------------------------------------------------- mirroring

TEST(PlaneMirror, PointsAndMatricesReflectAndTwiceIsTheIdentity) {
    RandomValues rnd(29);
    for (int trial = 0; trial < 100; ++trial) {
        const KvGePlane plane = obliquePlane(rnd);
        const KvGePoint3d p = rnd.point();
        KvGePoint3d image = p;
        image.mirror(plane);
        // The plane bisects the point and its image at right angles.
        const KvGePoint3d middle = p + (image - p) * 0.5;
        EXPECT_NEAR(plane.signedDistanceTo(middle), 0.0, 1e-12);
        EXPECT_NEAR((image - p).crossProduct(plane.normal()).length(), 0.0, 1e-12);
        // Together with the perpendicular step tested above, opposite signed distances leave only
        // one possible image.
        EXPECT_NEAR(plane.signedDistanceTo(image), -plane.signedDistanceTo(p), 1e-12);

        const KvGeMatrix3d m = KvGeMatrix3d::mirroring(plane);
        expectNear(m * p, image, 1e-12);
        // A reflection turns a right-handed frame into a left-handed one and keeps lengths, so its
        // determinant is -1.
        EXPECT_NEAR(m.det(), -1.0, 1e-12);
        expectIdentity(m * m, 1e-12);
        image.mirror(plane);
        expectNear(image, p, 1e-12);
    }
}

// ---------------------------------------------------------------- plane frames

TEST(PlaneFrames, PlaneToWorldAndBackAreInverse) {
    RandomValues rnd(31);
    for (int trial = 0; trial < 50; ++trial) {
        const KvGePlane plane = obliquePlane(rnd);
        const KvGeMatrix3d toWorld = KvGeMatrix3d::planeToWorld(plane);
        const KvGeMatrix3d toPlane = KvGeMatrix3d::worldToPlane(plane);
        expectIdentity(toWorld * toPlane, 1e-12);
        expectIdentity(toPlane * toWorld, 1e-12);
        // The matrix is rigid even though the plane's own axes are oblique, so it does not use
        // their lengths or angle. Coordinates from worldToPlane therefore differ in general from
        // those of convert2d on the same plane.
        EXPECT_TRUE(toWorld.isOrthogonal());
        EXPECT_NEAR(toWorld.det(), 1.0, 1e-12);
        // The XY plane goes onto the plane, the Z axis onto its normal.
        expectNear(toWorld * KvGePoint3d::kOrigin, plane.pointOnPlane(), 1e-12);
        expectNear(toWorld * KvGeVector3d::kZAxis, plane.normal(), 1e-12);
        const KvGePoint3d inXY(rnd.uniform(-3, 3), rnd.uniform(-3, 3), 0.0);
        EXPECT_NEAR(plane.signedDistanceTo(toWorld * inXY), 0.0, 1e-12);
    }
    KvGeMatrix3d m;
    m.setToPlaneToWorld(KvGePlane(KvGePoint3d(1, 2, 3), KvGeVector3d(0, 0, 4)));
    // A normal along +Z must select the world's own X and Y directions, leaving a pure translation
    // to the plane's point. The length 4 of the normal has no effect.
    EXPECT_EQ(m, KvGeMatrix3d::translation(KvGeVector3d(1, 2, 3)));
    m.setToWorldToPlane(KvGePlane(KvGePoint3d(1, 2, 3), KvGeVector3d(0, 0, 4)));
    EXPECT_EQ(m, KvGeMatrix3d::translation(KvGeVector3d(-1, -2, -3)));
}

TEST(PlaneFrames, TransformedPlaneEquationHoldsTheImages) {
    RandomValues rnd(37);
    for (int trial = 0; trial < 50; ++trial) {
        const KvGeMatrix3d m = rnd.affine();
        const KvGeVector3d n0 = rnd.direction().normal();
        const double d0 = rnd.uniform(-5, 5);
        // The normal and the distance are overwritten by the call, so working copies are passed
        // and n0 and d0 stay available for building test points.
        KvGeVector3d n = n0;
        double d = d0;
        KvGeMatrix2d map;
        m.transformPlaneEquation(n, d, map);
        EXPECT_NEAR(n.length(), 1.0, 1e-12);

        // A point at plane coordinates (s, t) of the old plane, and its image.
        const KvGeVector3d e1 = n0.perpendicularVector();
        const KvGeVector3d e2 = n0.crossProduct(e1);
        const double s = rnd.uniform(-3, 3), t = rnd.uniform(-3, 3);
        // The equation here reads n·x = d, with d on the right: the point starts from n0·d0. This
        // is the opposite sign of the d in a plane's four coefficients.
        const KvGePoint3d x = KvGePoint3d::kOrigin + n0 * d0 + e1 * s + e2 * t;
        const KvGePoint3d y = m * x;
        EXPECT_NEAR(y.toVector().dotProduct(n), d, 1e-10);

        // The 2-D map gives the image's coordinates along the new plane's axes.
        const KvGeVector3d f1 = n.perpendicularVector();
        const KvGeVector3d f2 = n.crossProduct(f1);
        KvGePoint2d st(s, t);
        st.transformBy(map);
        // Plane coordinates are measured from the foot of the world origin, so a dot product with
        // each axis is enough to read them from the image point.
        EXPECT_NEAR(st.x, y.toVector().dotProduct(f1), 1e-10);
        EXPECT_NEAR(st.y, y.toVector().dotProduct(f2), 1e-10);

        // The new normal keeps the side the old one pointed to.
        const KvGePoint3d ahead = m * (x + n0);
        // Negating both n and d would still satisfy the equation tested above. Only a point off
        // the plane shows the side, and it must hold for matrices that reverse handedness too.
        EXPECT_GT(ahead.toVector().dotProduct(n) - d, 0.0);
    }
}

}  // namespace
