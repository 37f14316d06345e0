/*
 * Checks cylinders and projections against geometry worked out in the tests themselves. The
 * nearest point on a cylinder is compared with a grid of sampled surface points, and a transformed
 * cylinder with the transformed answers of its untouched copy. Projections are checked at known
 * planes, edges and corners of their view volumes, and then by sending points through the
 * projection and its inverse. Tolerances are tight where a result is nearly exact and wider where
 * the mapping itself loses digits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/foundation/KvGeMatrix3d.h"
#include "platform/engine/ZTCylinder.h"
#include "platform/engine/ZTProjection.h"
#include "platform/engine/ZTSharedPtr.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using namespace Velmora::Zentara::Foundation;
using V = ZTVector3T<double>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Two overloads do the same work because the projection and the cylinder use different point
// types. Each coordinate is checked by itself, so a failure names the one that is off.
void expectNear(const V& a, const V& b, double tol, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

void expectNear(const KvGePoint3d& a, const KvGePoint3d& b, double tol, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(EngineCylinder, SettersRefuseWhatIsNoCylinder) {
    // The axis of length 4 is stored as (0, 0, 1). No height is given, so it stays 0, which stands
    // for a cylinder without ends.
    ZTCylinder c(2.0, {1, 2, 3}, {0, 0, 4});
    EXPECT_EQ(c.getRadius(), 2.0);
    EXPECT_EQ(c.getAxisOfSymmetry(), KvGeVector3d(0, 0, 1)) << "kept as a unit vector";
    EXPECT_FALSE(c.isBounded());

    const double badLengths[] = {-1.0, kNaN, kInf};
    // A negative, NaN or infinite length makes the setter return false and leaves the old value in
    // place, which the checks after the refused axes confirm.
    for (double v : badLengths) {
        EXPECT_FALSE(c.setRadius(v)) << v;
        EXPECT_FALSE(c.setHeight(v)) << v;
    }
    EXPECT_FALSE(c.setAxisOfSymmetry({0, 0, 0}));
    EXPECT_FALSE(c.setAxisOfSymmetry({kNaN, 0, 1}));
    EXPECT_EQ(c.getRadius(), 2.0);
    EXPECT_EQ(c.getHeight(), 0.0);
    EXPECT_EQ(c.getAxisOfSymmetry(), KvGeVector3d(0, 0, 1));

    EXPECT_TRUE(c.setHeight(5.0));
    EXPECT_TRUE(c.isBounded());
    // The axis (3, 4, 0) has length 5 and becomes about (0.6, 0.8, 0). These are rounded values,
    // hence the tolerance on the length.
    EXPECT_TRUE(c.setAxisOfSymmetry({3, 4, 0}));
    EXPECT_NEAR(c.getAxisOfSymmetry().length(), 1.0, 1e-15);
    // A radius of zero is accepted; only negative and non-finite values are turned down.
    EXPECT_TRUE(c.setRadius(0.0));

    // A constructor has no result to report a refusal with, so the bad radius falls back to 0 and
    // the zero axis to the z direction.
    const ZTCylinder refused(-3.0, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(refused.getRadius(), 0.0);
    EXPECT_EQ(refused.getAxisOfSymmetry(), KvGeVector3d(0, 0, 1));
}

// The closest point lies on the surface and no sampled surface point is nearer.
TEST(EngineCylinder, ClosestPointIsTheNearestPointOfTheSurface) {
    kvtest::RandomValues rnd(3);
    // Height 0 tests the endless surface, height 4 the closed one with its two end discs.
    for (double height : {0.0, 4.0}) {
        ZTCylinder c(1.5, {1, -1, 2}, {1, 2, 2});
        c.setHeight(height);
        // The axis and two directions across it form a frame, in which u * cos t + w * sin t runs
        // once around the cylinder.
        const KvGeVector3d a = c.getAxisOfSymmetry();
        const KvGeVector3d u = a.perpendicularVector();
        const KvGeVector3d w = a.crossProduct(u);
        for (int k = 0; k < 40; ++k) {
            // The first 20 points are drawn without regard to the cylinder; the other 20 are
            // offsets from its origin, which favours places in or near it.
            const KvGePoint3d p = k < 20 ? rnd.point(5.0) : c.getOrigin() + rnd.vector(1.8);
            const KvGePoint3d q = c.getClosestPointTo(p);
            const KvGeVector3d d = q - c.getOrigin();
            // Splits the offset from the origin into its length along the axis and the distance
            // from the axis, so the surface test works for a tilted cylinder.
            const double along = d.dotProduct(a);
            const double radial = (d - a * along).length();
            const bool onSide = std::fabs(radial - 1.5) < 1e-9;
            // With a height, a point may also lie on one of the end discs, at 0 or at the full
            // height along the axis. Without one there are no discs to land on.
            const bool onDisc = height > 0.0 && radial <= 1.5 + 1e-9 &&
                                (std::fabs(along) < 1e-9 || std::fabs(along - height) < 1e-9);
            EXPECT_TRUE(onSide || onDisc) << k;
            if (height > 0.0) {
                EXPECT_GE(along, -1e-9);
                EXPECT_LE(along, height + 1e-9);
            }
            const double best = p.distanceTo(q);
            // Samples 24 directions at 21 heights. With height 4 the steps are 0.2 from 0 to 4;
            // the endless cylinder is sampled from -10 to 10 in steps of 1.
            for (int s = 0; s < 24; ++s) {
                const double t = 2 * 3.141592653589793 * s / 24;
                const KvGeVector3d dir = u * std::cos(t) + w * std::sin(t);
                const double span = height > 0.0 ? height : 20.0;
                for (int h = 0; h <= 20; ++h) {
                    const double z = height > 0.0 ? span * h / 20 : -10.0 + span * h / 20;
                    const KvGePoint3d side = c.getOrigin() + a * z + dir * 1.5;
                    // No sample may be nearer than the answer. The samples need not hit the true
                    // nearest point, so this bounds the answer from one side, and the earlier
                    // check that it lies on the surface does the rest.
                    EXPECT_LE(best, p.distanceTo(side) + 1e-12);
                }
                if (height > 0.0) {
                    // Rings of radius 0, 0.25 and so on up to 1.5 cover the disc at the origin and
                    // its twin at the full height.
                    for (int r = 0; r <= 6; ++r) {
                        const KvGePoint3d disc = c.getOrigin() + dir * (1.5 * r / 6);
                        EXPECT_LE(best, p.distanceTo(disc) + 1e-12);
                        EXPECT_LE(best, p.distanceTo(disc + a * height) + 1e-12);
                    }
                }
            }
        }
    }
    // A point on the axis still gets a point at the radius.
    const ZTCylinder c(2.0, {0, 0, 0}, {0, 0, 1});
    // Seen from the axis, every direction is equally near, so only the radius and the height of
    // the answer are fixed, not its direction.
    const KvGePoint3d q = c.getClosestPointTo({0, 0, 7});
    EXPECT_NEAR(std::hypot(q.x, q.y), 2.0, 1e-15);
    EXPECT_EQ(q.z, 7.0);
}

// Under a rotation with uniform scale, the closest point moves with the cylinder.
TEST(EngineCylinder, TransformByCarriesTheWholeCylinder) {
    kvtest::RandomValues rnd(5);
    KvGeMatrix3d m = KvGeMatrix3d::rotation(0.8, {1, 1, 0}, {2, 0, 1});
    // The product applies the rotation first and the scaling second. The scale of 2.5 turns radius
    // 1 into 2.5 and height 3 into 7.5, while the axis has to stay a unit vector.
    m = KvGeMatrix3d::scaling(2.5, {0, 1, 0}) * m;
    ZTCylinder c(1.0, {0, 0, 1}, {0, 1, 1});
    c.setHeight(3.0);
    // transformBy changes the cylinder in place and returns the same object, so the copy has to be
    // taken first.
    const ZTCylinder before = c;
    EXPECT_EQ(&c.transformBy(m), &c);
    EXPECT_NEAR(c.getRadius(), 2.5, 1e-14);
    EXPECT_NEAR(c.getHeight(), 7.5, 1e-14);
    EXPECT_NEAR(c.getAxisOfSymmetry().length(), 1.0, 1e-15);
    for (int k = 0; k < 10; ++k) {
        const KvGePoint3d p = rnd.point(4.0);
        expectNear(c.getClosestPointTo(m * p), m * before.getClosestPointTo(p), 1e-12);
    }
}

TEST(EngineCylinder, HolderDestroysItThroughTheVirtualDestructor) {
    ZTSharedPtr<ZTCylinder> holder(new ZTCylinder(1.0, {0, 0, 0}, {1, 0, 0}));
    ASSERT_TRUE(holder);
    holder.release();  // the leak check of the test main sees the storage return
}

TEST(EngineProjection, PerspectiveMapsTheFrustumOntoTheCube) {
    ZTProjection p;
    // The arguments are half the vertical opening in degrees, the ratio of width to height, and
    // the near and far distances. The view looks along negative z, so depth 1 maps to z = -1 and
    // depth 100 to z = 1.
    p.setPerspective(30.0, 2.0, 1.0, 100.0);
    expectNear(p.transformPoint({0, 0, -1}), V(0, 0, -1), 1e-14, "near plane");
    expectNear(p.transformPoint({0, 0, -100}), V(0, 0, 1), 1e-12, "far plane");
    // Half the vertical opening: the top plane rises by tan(30°) per unit of depth.
    const double t = std::tan(30.0 * 3.141592653589793 / 180.0);
    // At depth 10 the top edge is at 10 * tan 30°, about 5.77, and with ratio 2 the right edge is
    // at about 11.55. Projected z is not linear in depth, so the expected z is taken from the
    // centre point at the same depth.
    expectNear(p.transformPoint({0, 10 * t, -10}), V(0, 1, p.transformPoint({0, 0, -10}).z), 1e-14);
    expectNear(p.transformPoint({20 * t, 0, -10}), V(1, 0, p.transformPoint({0, 0, -10}).z), 1e-14);
}

TEST(EngineProjection, OrthographicMapsTheBoxOntoTheCube) {
    ZTProjection p;
    // The box spans x from -4 to 2, y from -1 to 3 and depth from 0.5 to 10 along negative z. Its
    // middle is (-1, 1, -5.25), which has to land on the origin.
    p.setOrthographic(-4, 2, -1, 3, 0.5, 10);
    expectNear(p.transformPoint({-4, -1, -0.5}), V(-1, -1, -1), 1e-15);
    expectNear(p.transformPoint({2, 3, -10}), V(1, 1, 1), 1e-15);
    expectNear(p.transformPoint({-1, 1, -5.25}), V(0, 0, 0), 1e-15);
}

TEST(EngineProjection, InverseUndoesTheProjection) {
    kvtest::RandomValues rnd(9);
    ZTProjection perspective;
    perspective.setPerspective(25.0, 1.5, 0.1, 1000.0);
    ZTProjection ortho;
    ortho.setOrthographic(-300, 300, -200, 200, 1, 5000);
    for (const ZTProjection* p : {&perspective, &ortho}) {
        const ZTProjection inverse = p->getInverse();
        for (int k = 0; k < 10; ++k) {
            // The z values stay negative and between the near and far planes of both projections,
            // well away from depth 0, where a perspective division has no result.
            const V q(rnd.uniform(-50, 50), rnd.uniform(-50, 50), rnd.uniform(-900, -1));
            const V back = inverse.transformPoint(p->transformPoint(q));
            // A perspective projection crowds far depths close to 1, so the way back loses digits
            // as depth grows. At z = -900 the tolerance is about 9e-7.
            expectNear(back, q, 1e-9 * (1 + std::fabs(q.z)));
        }
    }
    // Copies are independent values.
    ZTProjection copy = perspective;
    copy.setOrthographic(-1, 1, -1, 1, 1, 2);
    // The near plane at 0.1 still maps to -1, which it would not if the copy shared its matrix
    // with the original.
    expectNear(perspective.transformPoint({0, 0, -0.1}), V(0, 0, -1), 1e-12);
}

}  // namespace
