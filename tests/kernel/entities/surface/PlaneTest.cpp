/*
 * Exercises the public plane handles KvGePlane and KvGeBoundedPlane together with
 * KvGeImpPlanarEnt, the implementation object they hold. Random trials build a plane, act on it
 * and compare the outcome with vector algebra worked out in the test, while fixed cases pin exact
 * values and edge behaviour. Tests work through the handles where the public result matters and
 * reach the implementation through impOf, or build it directly, to see envelopes, orientation,
 * evaluation records and change notices. Later groups cover bounded regions and their edge curves,
 * fits to point sets, and the notices sent to linked dependants.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/entities/EntityTestObjects.h"
#include "tests/kernel/entities/surface/PlaneTestSupport.h"
#include "kernel/entities/surface/KvGeBoundedPlane.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/entities/surface/KvGeSurfaceEvalRecord.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeFit.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::RandomValues;
using kvtest::TestObject;
using kvtest::expectNear;
using kvtest::impOf;
using kvtest::obliquePlane;

// Coefficients of a·x + b·y + c·z + d = 0. With a unit normal n and a point p of the plane, d is
// -n·p, so the plane z = 2 facing up has d = -2.
struct Coefficients {
    double a, b, c, d;
};

Coefficients coefficientsOf(const KvGePlanarEnt& plane) {
    Coefficients k{};
    plane.getCoefficients(k.a, k.b, k.c, k.d);
    return k;
}

// The comparison is sensitive to sign: (0, 0, 1, -2) and (0, 0, -1, 2) hold the same points, yet
// they fail here because the normals are opposite. Expected values must have a unit normal, since
// getCoefficients reports a normalized equation.
void expectSameEquation(const KvGePlanarEnt& plane, const Coefficients& want, double tol = 1e-12) {
    const Coefficients k = coefficientsOf(plane);
    EXPECT_NEAR(k.a, want.a, tol);
    EXPECT_NEAR(k.b, want.b, tol);
    EXPECT_NEAR(k.c, want.c, tol);
    EXPECT_NEAR(k.d, want.d, tol);
}

// ----------------------------------------------------------------- construction

TEST(Plane, EveryConstructorAgreesWithTheEquation) {
    RandomValues rnd(7);
    for (int trial = 0; trial < 50; ++trial) {
        const KvGeVector3d n = rnd.direction();
        const double len = n.length();
        const double d = rnd.uniform(-5.0, 5.0);
        // Dividing all four numbers by the normal's length keeps the same points and gives the
        // normalized form that getCoefficients returns.
        const Coefficients want{n.x / len, n.y / len, n.z / len, d / len};

        // The factor stays positive on purpose: a negative one would describe the same points but
        // turn the normal round and fail the comparison.
        const double k = rnd.uniform(0.1, 20.0);
        expectSameEquation(KvGePlane(k * n.x, k * n.y, k * n.z, k * d), want);

        // A point of a·x + b·y + c·z + d = 0 and two in-plane directions whose
        // cross product runs along (a, b, c).
        const KvGePoint3d onPlane = KvGePoint3d::kOrigin - n * (d / (len * len)) +
                                    n.perpendicularVector() * rnd.uniform(-3.0, 3.0);
        const KvGeVector3d e1 = n.perpendicularVector() * rnd.uniform(0.5, 2.0);
        // With e2 along n × e1 and e1 perpendicular to n, e1 × e2 equals n times a positive
        // number, so planes spanned by e1 and e2 must face the same way as n.
        const KvGeVector3d e2 = n.crossProduct(e1) * rnd.uniform(0.5, 2.0);
        expectSameEquation(KvGePlane(onPlane, n * k), want);
        // The middle argument is the origin and the outer two are the ends of the first and second
        // axes. Swapping the outer points would reverse the normal.
        expectSameEquation(KvGePlane(onPlane + e1, onPlane, onPlane + e2), want);
        // Adding 0.7 of e1 to the second axis makes the pair oblique without changing the cross
        // product, because e1 × e1 is zero. The equation must therefore stay the same.
        expectSameEquation(KvGePlane(onPlane, e1, e2 + e1 * 0.7), want);

        // One object goes through both setters, so the second call also shows that nothing of the
        // previous definition is left behind.
        KvGePlane reset;
        expectSameEquation(reset.set(onPlane, n), want);
        expectSameEquation(reset.set(k * n.x, k * n.y, k * n.z, k * d), want);
    }
}

TEST(Plane, ScaledEquationAndPointNormalGiveTheSamePlane) {
    // 2z - 4 = 0 reduces to z - 2 = 0, that is (0, 0, 1, -2). The point (0, 0, 2) with a normal of
    // length 5 gives the same numbers, as only the direction of the normal counts.
    const KvGePlane fromEquation(0.0, 0.0, 2.0, -4.0);
    const KvGePlane fromPoint(KvGePoint3d(0, 0, 2), KvGeVector3d(0, 0, 5));
    for (const KvGePlane* plane : {&fromEquation, &fromPoint}) {
        expectSameEquation(*plane, {0.0, 0.0, 1.0, -2.0});
        expectNear(plane->normal(), KvGeVector3d(0, 0, 1));
    }
    // An equation names no point, so one has to be derived; here it is the foot of the world
    // origin, (0, 0, 2).
    expectNear(fromEquation.pointOnPlane(), KvGePoint3d(0, 0, 2));
    EXPECT_TRUE(fromEquation.isCoplanarTo(fromPoint));
}

TEST(Plane, ObliqueAxesAreKeptAndTheirFrameIsOrthonormal) {
    // The axes differ in length and meet at 45 degrees, which separates the two queries below:
    // getCoordSystem returns an orthonormal frame, while get returns the axes as given.
    const KvGePlane plane(KvGePoint3d::kOrigin, KvGeVector3d(2, 0, 0), KvGeVector3d(1, 1, 0));
    KvGePoint3d origin;
    KvGeVector3d axis1;
    KvGeVector3d axis2;
    plane.getCoordSystem(origin, axis1, axis2);
    expectNear(axis1, KvGeVector3d(1, 0, 0));
    expectNear(axis2, KvGeVector3d(0, 1, 0));
    KvGeVector3d u;
    KvGeVector3d v;
    plane.get(origin, u, v);
    EXPECT_EQ(u, KvGeVector3d(2, 0, 0));
    EXPECT_EQ(v, KvGeVector3d(1, 1, 0));
    KvGePoint3d pntU;
    KvGePoint3d pntV;
    // The three-point form returns origin + u, origin and origin + v, in the same order as the
    // three-point constructor takes them.
    plane.get(pntU, origin, pntV);
    EXPECT_EQ(pntU, KvGePoint3d(2, 0, 0));
    EXPECT_EQ(pntV, KvGePoint3d(1, 1, 0));

    // Affine coordinates, whatever the height above the plane.
    const KvGePoint2d uv = impOf(plane).paramOf(KvGePoint3d(3, 1, 5), kvGeGlobalTol);
    // Solving u·(2, 0) + v·(1, 1) = (3, 1) gives v = 1 from the second coordinate and then u = 1.
    // Plain dot products with the axes would give 6 and 4, so the obliqueness has to be accounted
    // for.
    EXPECT_NEAR(uv.x, 1.0, 1e-15);
    EXPECT_NEAR(uv.y, 1.0, 1e-15);
}

TEST(Plane, ReversedNormalStillFollowsTheGivenDirection) {
    KvGeImpPlanarEnt plane;
    // The reversed state outlasts the setters that follow. Those given a normal, an equation or
    // three points must still end up facing the requested way, and the last call shows that the
    // state was in force all along.
    plane.reverseNormal();
    const KvGeVector3d n(1, 2, 3);
    const KvGePoint3d a(1, 0, 0), o(0, 0, 0), b(0, 1, 1);
    plane.set(KvGePoint3d(1, 1, 1), n);
    expectNear(plane.normal(), n.normal());
    plane.set(1.0, 2.0, 3.0, 4.0);
    expectNear(plane.normal(), n.normal());
    plane.set(a, o, b, false);
    // a - o = (1, 0, 0) and b - o = (0, 1, 1) have the cross product (0, -1, 1), and the normal
    // must follow it despite the reversal.
    expectNear(plane.normal(), (a - o).crossProduct(b - o).normal());
    // Axes given outright are stored as they are.
    plane.set(o, a - o, b - o, false);
    // With explicit axes there is no compensation: the stored pair still has the cross product (0,
    // -1, 1), and the reversed state turns the normal to the direction of (0, 1, -1).
    expectNear(plane.normal(), -(a - o).crossProduct(b - o).normal());
}

TEST(Plane, CopiesOwnTheirImplementation) {
    const KvGePlane source(1.0, 0.0, 0.0, -3.0);
    KvGePlane copy(source);
    // Different implementation pointers are the basis of value semantics. If the handles shared
    // one object, the set on the copy would also change the source.
    EXPECT_NE(copy.impEntity(), source.impEntity());
    copy.set(0.0, 1.0, 0.0, 0.0);
    expectSameEquation(source, {1.0, 0.0, 0.0, -3.0});

    KvGePlane assigned;
    assigned = source;
    EXPECT_NE(assigned.impEntity(), source.impEntity());
    EXPECT_EQ(assigned, source);
}

TEST(Plane, ArraysOfPlanesAssignAndReleaseCleanly) {
    const KvGePlane sources[3] = {KvGePlane(1, 0, 0, 1), KvGePlane(0, 1, 0, 2),
                                  KvGePlane(0, 0, 1, 3)};
    auto* planes = new KvGePlane[3];
    ASSERT_NE(planes, nullptr);
    // Each element already holds a default plane when it is assigned to, so this takes the path
    // that replaces existing contents rather than the copy constructor.
    for (int i = 0; i < 3; ++i) planes[i] = sources[i];
    for (int i = 0; i < 3; ++i) EXPECT_EQ(planes[i], sources[i]);
    delete[] planes;
    // The sources must outlive the array's elements unharmed; an implementation shared by
    // assignment would have been released by the delete[] above.
    expectSameEquation(sources[2], {0.0, 0.0, 1.0, 3.0});
}

TEST(Plane, LoadTimePlanesAreTheCoordinatePlanes) {
    const struct {
        const KvGePlane* plane;
        KvGeVector3d normal;
    } cases[] = {
        {&KvGePlane::kXYPlane, KvGeVector3d::kZAxis},
        {&KvGePlane::kYZPlane, KvGeVector3d::kXAxis},
        {&KvGePlane::kZXPlane, KvGeVector3d::kYAxis},
    };
    // The names give the axis order, which fixes the normal by the right-hand rule: Z × X is +Y,
    // so the ZX plane faces along +Y and not -Y.
    for (const auto& c : cases) {
        EXPECT_EQ(c.plane->type(), 25);
        EXPECT_EQ(c.plane->pointOnPlane(), KvGePoint3d::kOrigin);
        expectNear(c.plane->normal(), c.normal);
    }
}

TEST(Plane, FailedAllocationLeavesAnInertHandle) {
    // Built before allocations start to fail, so this plane has an implementation, unlike the one
    // constructed further down.
    KvGePlane made(0.0, 0.0, 1.0, -1.0);
    kvtest::FailAllocations fail(0);
    // Mirroring needs a plane of its own; without one nothing moves.
    made.mirror(KvGePlane::kXYPlane);
    // A successful mirroring in the XY plane would have moved z = 1 to z = -1 and turned the
    // normal down. The unchanged equation shows that the failure leaves no half-done state.
    expectSameEquation(made, {0.0, 0.0, 1.0, -1.0});

    KvGePlane plane(0.0, 0.0, 1.0, 0.0);
    // Construction does not report the failure except through a null implementation. Setters then
    // do nothing, and queries answer with a zero vector, zero distance or false.
    EXPECT_EQ(plane.impEntity(), nullptr);
    plane.set(KvGePoint3d(1, 2, 3), KvGeVector3d(0, 1, 0));
    EXPECT_EQ(plane.normal(), KvGeVector3d::kZero);
    EXPECT_EQ(plane.signedDistanceTo(KvGePoint3d(1, 1, 1)), 0.0);
    EXPECT_FALSE(plane.isParallelTo(KvGePlane::kXYPlane));
    KvGeBoundedPlane bounded;
    EXPECT_EQ(bounded.impEntity(), nullptr);
}

// ------------------------------------------------------------------- type codes

TEST(Plane, TypeCodesAndKinds) {
    const KvGePlane plane;
    const KvGeBoundedPlane bounded;
    EXPECT_EQ(plane.type(), 25);
    EXPECT_EQ(bounded.type(), 9);
    EXPECT_EQ(KvGeBoundedPlane(bounded).type(), 9);
    // Asked with false, the implementation gives the planar code 24 for both kinds; the public
    // codes 25 and 9 tell unbounded from bounded.
    EXPECT_EQ(impOf(plane).type(false), 24);
    EXPECT_EQ(impOf(bounded).type(false), 24);

    // Each row gives a code and the answer expected from the plane and from the bounded plane.
    // Neither kind counts as the other: 25 is refused by the bounded plane and 9 by the unbounded
    // one, while 24 is accepted by both.
    const struct {
        int code;
        bool plane, bounded;
    } kinds[] = {
        {25, true, false}, {9, false, true},  {24, true, true},  {28, true, true},
        {1, true, true},   {67, true, true},  {0, false, false}, {19, false, false},
        {21, false, false}, {8, false, false},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(plane.isKindOf(k.code), k.plane) << k.code;
        EXPECT_EQ(bounded.isKindOf(k.code), k.bounded) << k.code;
    }
    // Implementation queries know the planar kind, not the public codes.
    EXPECT_TRUE(impOf(plane).isKindOf(24, false));
    EXPECT_FALSE(impOf(plane).isKindOf(25, false));
    EXPECT_FALSE(impOf(bounded).isKindOf(9, false));
}

// --------------------------------------------------------------- transformations

TEST(Plane, TransformThenInverseGivesTheSamePlane) {
    RandomValues rnd(11);
    for (int trial = 0; trial < 40; ++trial) {
        const KvGePlane plane = obliquePlane(rnd);
        const KvGeMatrix3d m = rnd.affine();
        KvGePlane image(plane);
        image.transformBy(m);

        // Points of the plane go to points of the image.
        const KvGePoint2d uv(rnd.uniform(-4, 4), rnd.uniform(-4, 4));
        // The point is built from plane coordinates and so lies on the original plane; its image
        // under m must then have no distance from the transformed plane.
        const KvGePoint3d p(plane, uv);
        EXPECT_NEAR(image.signedDistanceTo(m * p), 0.0, 1e-10);
        // Under a matrix with a negative determinant the cross product of the transformed axes
        // falls on the opposite side from the image of the old normal. The reversed state makes up
        // for that, so it must be set for exactly those matrices.
        EXPECT_EQ(impOf(image).isNormalReversed(), m.det() < 0.0);

        // The inverse has a determinant of the same sign, so a reversal made by the first step is
        // undone by the second: with det -2 the state goes on, and with det -0.5 it goes off
        // again.
        image.transformBy(m.inverse());
        EXPECT_TRUE(image.isEqualTo(plane, KvGeTol(1e-9, 1e-9)));
        EXPECT_FALSE(impOf(image).isNormalReversed());
    }
}

TEST(Plane, MirroringReflectsTheNormalAndTwiceIsTheIdentity) {
    RandomValues rnd(13);
    for (int trial = 0; trial < 40; ++trial) {
        const KvGePlane plane = obliquePlane(rnd);
        const KvGePlane mirror(rnd.point(), rnd.direction());
        KvGePlane image(plane);
        image.mirror(mirror);

        KvGeVector3d reflected = plane.normal();
        reflected.mirror(mirror.normal());
        // The sign matters here. Comparing the normals directly, rather than testing for parallel
        // planes, catches an image that has the right points but faces the wrong way.
        expectNear(image.normal(), reflected, 1e-12);
        KvGePoint3d p = plane.pointOnPlane();
        // Mirroring the point changes p itself and hands it on, so the distance is measured from
        // the reflected point.
        EXPECT_NEAR(image.signedDistanceTo(p.mirror(mirror)), 0.0, 1e-10);

        image.mirror(mirror);
        EXPECT_TRUE(image.isEqualTo(plane, KvGeTol(1e-9, 1e-9)));
    }
    // In a parallel plane the normal turns right round.
    KvGePlane plane(KvGePoint3d(0, 0, 1), KvGeVector3d(0, 0, 1));
    plane.mirror(KvGePlane::kXYPlane);
    expectNear(plane.normal(), KvGeVector3d(0, 0, -1));
    expectNear(plane.pointOnPlane(), KvGePoint3d(0, 0, -1));
}

TEST(Plane, TranslationMovesOnlyTheOrigin) {
    // The second axis has length 2 so that any normalizing of the axes during the move would show.
    KvGePlane plane(KvGePoint3d(1, 1, 1), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 2, 0));
    plane.translateBy(KvGeVector3d(0, 0, 3));
    KvGePoint3d origin;
    KvGeVector3d u;
    KvGeVector3d v;
    plane.get(origin, u, v);
    EXPECT_EQ(origin, KvGePoint3d(1, 1, 4));
    EXPECT_EQ(u, KvGeVector3d(1, 0, 0));
    EXPECT_EQ(v, KvGeVector3d(0, 2, 0));
}

// ------------------------------------------------------------- planar relations

TEST(Plane, ParallelPerpendicularAndCoplanar) {
    // base is z = 1 facing up, flipped is z = 1 facing down, above is z = 2 and wall is x = 0.
    // Parallel and coplanar must ignore which way a normal points, so flipped passes both.
    const KvGePlane base(0.0, 0.0, 1.0, -1.0);
    const KvGePlane flipped(KvGePoint3d(5, 5, 1), KvGeVector3d(0, 0, -3));
    const KvGePlane above(0.0, 0.0, 1.0, -2.0);
    const KvGePlane wall(1.0, 0.0, 0.0, 0.0);
    EXPECT_TRUE(base.isParallelTo(flipped));
    EXPECT_TRUE(base.isCoplanarTo(flipped));
    EXPECT_TRUE(base.isParallelTo(above));
    EXPECT_FALSE(base.isCoplanarTo(above));
    EXPECT_FALSE(base.isParallelTo(wall));
    EXPECT_TRUE(base.isPerpendicularTo(wall));
    EXPECT_FALSE(base.isPerpendicularTo(above));
    // A bounded plane is coplanar with its carrier wherever its region lies.
    const KvGeBoundedPlane square(KvGePoint3d(7, 7, 1), KvGeVector3d(1, 0, 0),
                                  KvGeVector3d(0, 1, 0));
    EXPECT_TRUE(square.isCoplanarTo(base));
}

// --------------------------------------------------------------- bounded planes

TEST(BoundedPlane, DefaultIsTheUnitSquare) {
    const KvGeBoundedPlane square;
    KvGeImpInterval u;
    KvGeImpInterval v;
    // The envelope is the range of the parameters u and v over which the surface exists. The
    // default runs from 0 to 1 in both, along the X and Y axes from the world origin.
    impOf(square).getEnvelope(u, v);
    EXPECT_TRUE(u.isBounded());
    EXPECT_TRUE(v.isBounded());
    EXPECT_EQ(u.lowerBound(), 0.0);
    EXPECT_EQ(u.upperBound(), 1.0);
    EXPECT_EQ(v.lowerBound(), 0.0);
    EXPECT_EQ(v.upperBound(), 1.0);
    EXPECT_EQ(impOf(square).evalPoint(0.5, 0.5), KvGePoint3d(0.5, 0.5, 0.0));
    expectNear(square.normal(), KvGeVector3d(0, 0, 1));
}

TEST(BoundedPlane, ConstructorsAndSettersKeepTheUnitEnvelope) {
    const KvGePoint3d p1(3, 1, 0), origin(1, 1, 0), p2(1, 2, 2);
    KvGeBoundedPlane fromPoints(p1, origin, p2);
    KvGeBoundedPlane fromAxes(origin, p1 - origin, p2 - origin);
    EXPECT_EQ(fromPoints, fromAxes);
    for (KvGeBoundedPlane* plane : {&fromPoints, &fromAxes}) {
        EXPECT_EQ(plane->type(), 9);
        KvGePoint3d o;
        KvGeVector3d u;
        KvGeVector3d v;
        plane->get(o, u, v);
        // The axes keep their full lengths, here (2, 0, 0) and (0, 1, 2). With an envelope of 0 to
        // 1 those lengths are the size of the parallelogram, so normalizing them would shrink the
        // region.
        EXPECT_EQ(u, p1 - origin);
        EXPECT_EQ(v, p2 - origin);
    }
    fromPoints.set(KvGePoint3d(0, 0, 1), KvGeVector3d(2, 0, 0), KvGeVector3d(0, 2, 0));
    fromAxes.set(KvGePoint3d(2, 0, 1), KvGePoint3d(0, 0, 1), KvGePoint3d(0, 2, 1));
    // The points (2, 0, 1), (0, 0, 1) and (0, 2, 1) give the axes (2, 0, 0) and (0, 2, 0), the
    // same as those passed to the other setter.
    EXPECT_EQ(fromPoints, fromAxes);
    EXPECT_EQ(fromPoints.type(), 9);
    // All the bound flags must still be set after a setter has replaced the frame; losing one
    // would open a side of the region.
    EXPECT_EQ(impOf(fromPoints).envelopeFlags(), KvGeImpPlanarEnt::kEnvelopeBits);
}

TEST(BoundedPlane, FourEdgesFormOneClosedLoop) {
    RandomValues rnd(17);
    for (int trial = 0; trial < 20; ++trial) {
        const KvGePlane carrier = obliquePlane(rnd);
        KvGePoint3d origin;
        KvGeVector3d uAxis;
        KvGeVector3d vAxis;
        carrier.get(origin, uAxis, vAxis);
        KvGeImpPlanarEnt plane(origin, uAxis, vAxis, true);
        // The lower bounds are at most 0 and the upper ones at least 0.5, so every edge has a real
        // length and the turn test below never meets a zero vector.
        const double u0 = rnd.uniform(-2, 0), u1 = rnd.uniform(0.5, 2);
        const double v0 = rnd.uniform(-2, 0), v1 = rnd.uniform(0.5, 2);
        plane.setEnvelope(KvGeImpInterval(u0, u1), KvGeImpInterval(v0, v1));

        KvGeImpSurface::BoundaryCurves curves = {};
        ASSERT_TRUE(plane.getBoundaryCurves(curves));
        KvGePoint3d starts[4];
        KvGePoint3d ends[4];
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(curves[i], nullptr);
            // The static_cast is not checked at run time; the type code tested next is what shows
            // that the curve is a bounded straight edge.
            auto* edge = static_cast<KvGeImpLinearEnt3d*>(curves[i]);
            EXPECT_EQ(edge->type(true), 23);
            starts[i] = edge->startPoint();
            ends[i] = edge->endPoint();
            EXPECT_NEAR(plane.signedDistanceTo(edge->midPoint()), 0.0, 1e-10);
        }
        // Corners in loop order: edge 0 runs along v0, edge 1 along u1, edge 2 back along v1 and
        // edge 3 back along u0. Edge i must start at corner i.
        const KvGePoint3d corners[4] = {plane.evalPoint(u0, v0), plane.evalPoint(u1, v0),
                                        plane.evalPoint(u1, v1), plane.evalPoint(u0, v1)};
        const KvGeVector3d n = uAxis.crossProduct(vAxis);
        for (int i = 0; i < 4; ++i) {
            expectNear(starts[i], corners[i], 1e-10);
            expectNear(ends[i], starts[(i + 1) % 4], 1e-10);
            // Each turn is to the left about uAxis × vAxis.
            const KvGeVector3d here = ends[i] - starts[i];
            const KvGeVector3d next = ends[(i + 1) % 4] - starts[(i + 1) % 4];
            // For edges 0 and 1 the product is a positive multiple of uAxis × vAxis, and for edges
            // 1 and 2 it is vAxis × -uAxis, again the same direction. A clockwise loop would give
            // negative values.
            EXPECT_GT(here.crossProduct(next).dotProduct(n), 0.0);
        }
        // The curves belong to the caller once they are returned, so each one has to be deleted
        // here.
        for (KvGeImpCurve3d* curve : curves) delete curve;
    }
}

TEST(BoundedPlane, OnlyTheBoundedSidesHaveEdges) {
    KvGeImpPlanarEnt plane;
    KvGeImpSurface::BoundaryCurves curves = {};
    // An unbounded plane has no edges: the call returns false and leaves every slot null.
    EXPECT_FALSE(plane.getBoundaryCurves(curves));
    for (KvGeImpCurve3d* curve : curves) EXPECT_EQ(curve, nullptr);

    // A half-plane v >= 1: one edge, the line v = 1 running along u.
    plane.setEnvelope(KvGeImpInterval(), KvGeImpInterval(true, 1.0));
    ASSERT_TRUE(plane.getBoundaryCurves(curves));
    // Slots are fixed by side, not filled in sequence: slot 0 is the lower v side, as in the
    // closed loop, and the three open sides stay null.
    ASSERT_NE(curves[0], nullptr);
    EXPECT_EQ(curves[1], nullptr);
    EXPECT_EQ(curves[2], nullptr);
    EXPECT_EQ(curves[3], nullptr);
    auto* edge = static_cast<KvGeImpLinearEnt3d*>(curves[0]);
    // With u unbounded the edge is a whole line, so its code is 19 and not the 23 reported for
    // edges with two ends.
    EXPECT_EQ(edge->type(true), 19);
    EXPECT_EQ(edge->pointOnLine(), KvGePoint3d(0, 1, 0));
    EXPECT_EQ(edge->direction(), KvGeVector3d(1, 0, 0));
    delete edge;
}

TEST(BoundedPlane, EnvelopeToleratesPointsJustOutside) {
    // Unit axes make the parameters equal to x and y, so each case can be read directly. The rows
    // place the tolerance between the two overshoots: 1e-11 counts as inside, 1e-9 as outside.
    const KvGeImpPlanarEnt square(KvGePoint3d(1, 0, 0), KvGePoint3d::kOrigin,
                                  KvGePoint3d(0, 1, 0), true);
    const struct {
        KvGePoint3d p;
        bool inside;
    } cases[] = {
        {{0.5, 0.5, 0}, true},     {{1.0, 1.0, 0}, true},      {{1.0 + 1e-11, 0.5, 0}, true},
        {{0.5, -1e-11, 0}, true},  {{1.0 + 1e-9, 0.5, 0}, false}, {{0.5, 1.5, 0}, false},
        {{-0.2, -0.2, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(square.isInsideEnvelope(c.p, kvGeGlobalTol), c.inside) << c.p.x << ", " << c.p.y;
    EXPECT_TRUE(KvGeImpPlanarEnt().isInsideEnvelope(KvGePoint3d(1e9, -1e9, 0), kvGeGlobalTol));
}

TEST(BoundedPlane, AssignmentCarriesTheEnvelope) {
    KvGeImpPlanarEnt target;
    KvGeImpPlanarEnt source(KvGePoint3d(1, 2, 3), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0),
                            true);
    // The u range is closed, -1 to 2, while v starts at 0.5 and has no upper end. Mixing the two
    // shows that every bound and its presence are carried over, not just a bounded flag.
    source.setEnvelope(KvGeImpInterval(-1.0, 2.0), KvGeImpInterval(true, 0.5));
    target = source;
    EXPECT_TRUE(target.isEqualTo(source, kvGeGlobalTol));
    EXPECT_EQ(target.type(true), 9);
    KvGeImpInterval u;
    KvGeImpInterval v;
    target.getEnvelope(u, v);
    EXPECT_TRUE(u.isBounded());
    EXPECT_EQ(u.lowerBound(), -1.0);
    EXPECT_EQ(u.upperBound(), 2.0);
    EXPECT_TRUE(v.isBoundedBelow());
    EXPECT_FALSE(v.isBoundedAbove());
    EXPECT_EQ(v.lowerBound(), 0.5);

    // And back to unbounded: equal again, not merely the same frame.
    target = KvGeImpPlanarEnt(KvGePoint3d(1, 2, 3), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0),
                              false);
    EXPECT_FALSE(target.isBounded());
    // The origin and axes are the same as those of the source, so only the envelope can make the
    // two differ.
    EXPECT_FALSE(target.isEqualTo(source, kvGeGlobalTol));
}

TEST(BoundedPlane, EqualityWeighsEnvelopeOrientationAndFrame) {
    const KvGeImpPlanarEnt square(true);
    KvGeImpPlanarEnt other(true);
    EXPECT_TRUE(square.isEqualTo(other, kvGeGlobalTol));
    other.setUnbounded();
    EXPECT_FALSE(square.isEqualTo(other, kvGeGlobalTol));
    KvGeImpPlanarEnt reversed(true);
    reversed.reverseNormal();
    EXPECT_FALSE(square.isEqualTo(reversed, kvGeGlobalTol));
    KvGeImpPlanarEnt moved(true);
    moved.translateBy(KvGeVector3d(0, 0, 1e-6));
    EXPECT_FALSE(square.isEqualTo(moved, kvGeGlobalTol));
    // The shift changes the origin alone, by 1e-6. That is too much for the global tolerance but
    // within 1e-5, while the second tolerance can stay tight because the axes are unchanged.
    EXPECT_TRUE(square.isEqualTo(moved, KvGeTol(1e-5, 1e-12)));
}

// ------------------------------------------------------------------- evaluation

TEST(Plane, EvaluationRecordCarriesTheTransformedFrame) {
    const KvGeImpPlanarEnt plane(KvGePoint3d(1, 2, 3), KvGeVector3d(2, 0, 0), KvGeVector3d(1, 1, 0),
                                 false);
    const KvGeMatrix3d m = KvGeMatrix3d::rotation(0.7, KvGeVector3d(1, 2, 2), KvGePoint3d(0, 1, 0));
    for (const bool transformed : {false, true}) {
        SurfaceEvalRecord record;
        // The matrix is allocated for the record and not deleted in this test, so it passes to the
        // record. The second pass must match the first with the rotation applied to every result.
        if (transformed) record.setTransform(new KvGeMatrix3d(m));
        const KvGeMatrix3d& xf = transformed ? m : KvGeMatrix3d::kIdentity;
        record.setParameter(KvGePoint2d(2.0, -3.0));
        plane.fillEvalRecord(2, record, false);
        ASSERT_NE(record.evaluatorData(), nullptr);
        // The untransformed point is (1, 2, 3) + 2·(2, 0, 0) - 3·(1, 1, 0) = (2, -1, 3).
        expectNear(record.point(), xf * plane.evalPoint(2.0, -3.0), 1e-12);
        EXPECT_TRUE(record.isUDerivativeValid(1));
        expectNear(record.uDerivative(1), xf * KvGeVector3d(2, 0, 0), 1e-12);
        expectNear(record.vDerivative(1), xf * KvGeVector3d(1, 1, 0), 1e-12);
        // A plane is linear in u and v, so its second derivatives are exactly zero whatever the
        // transform.
        EXPECT_EQ(record.uDerivative(2), KvGeVector3d::kZero);
        EXPECT_EQ(record.vDerivative(2), KvGeVector3d::kZero);
        EXPECT_TRUE(record.isMixedPartialValid());
        // evalNormal works from the filled record and stores its answer there, which is why the
        // normal is tested for validity only after this call.
        expectNear(plane.evalNormal(record), xf * KvGeVector3d(0, 0, 1), 1e-12);
        EXPECT_TRUE(record.isNormalValid());
    }
}

TEST(Plane, EvaluationWithoutStorageForTheCache) {
    const KvGeImpPlanarEnt plane(KvGePoint3d(1, 2, 3), KvGeVector3d(2, 0, 0), KvGeVector3d(0, 1, 0),
                                 false);
    SurfaceEvalRecord record;
    record.setParameter(KvGePoint2d(1.0, 1.0));
    // The record is set up first, so the failing allocation is the one for the evaluator's cached
    // data. Evaluation must then give the same results without it: (1, 2, 3) + (2, 0, 0) + (0, 1,
    // 0) = (3, 3, 3).
    kvtest::FailAllocations fail(0);
    plane.fillEvalRecord(1, record, false);
    EXPECT_EQ(record.evaluatorData(), nullptr);
    EXPECT_EQ(record.point(), KvGePoint3d(3, 3, 3));
    EXPECT_EQ(record.vDerivative(1), KvGeVector3d(0, 1, 0));
    EXPECT_EQ(plane.evalNormal(record), KvGeVector3d(0, 0, 1));
}

// ------------------------------------------------------------------------- fits

TEST(PlaneFit, PointsOfOnePlaneFitIt) {
    RandomValues rnd(41);
    const KvGePlane truth = obliquePlane(rnd);
    KvGePoint3dArray points;
    for (int i = 0; i < 12; ++i)
        points.append(KvGePoint3d(truth, KvGePoint2d(rnd.uniform(-3, 3), rnd.uniform(-3, 3))));
    KvGePlane fitted;
    EXPECT_TRUE(points.fitPlane(fitted, 1e-9));
    // Coplanarity is the right test because the fit can recover neither the origin nor the axes of
    // the original plane from its points.
    EXPECT_TRUE(fitted.isCoplanarTo(truth, KvGeTol(1e-9, 1e-9)));

    KvGeDoubleArray weights;
    for (int i = 0; i < points.length(); ++i) weights.append(1.0);
    KvGePlane weighted;
    EXPECT_TRUE(KvGeFit::fitPlaneWeighted(points, weights, weighted, 1e-9));
    // Equal weights must not shift the result, so the weighted fit has to agree with the plain
    // one.
    EXPECT_EQ(weighted, fitted);
}

TEST(PlaneFit, AStrayPointFailsTheTestButTheFitStands) {
    KvGePoint3dArray points;
    for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 1), KvGePoint3d(1, 0, 1), KvGePoint3d(1, 1, 1),
                                 KvGePoint3d(0, 1, 1)})
        points.append(p);
    // Starts as the plane x = 0, far from the answer z = 1, so an output left untouched would be
    // noticed.
    KvGePlane plane(1.0, 0.0, 0.0, 0.0);
    EXPECT_TRUE(KvGeFit::fitPlane(points, plane, 0.0));
    EXPECT_TRUE(plane.isCoplanarTo(KvGePlane(0.0, 0.0, 1.0, -1.0)));

    points.append(KvGePoint3d(0.5, 0.5, 1.5));
    // The stray point stands over the middle of the square, so symmetry keeps the best normal
    // along Z. At the mean height of 1.1 the stray would still be 0.4 away, beyond the allowed
    // 0.1, hence false.
    EXPECT_FALSE(points.fitPlane(plane, 0.1));
    EXPECT_TRUE(plane.normal().isParallelTo(KvGeVector3d::kZAxis));
}

TEST(PlaneFit, NoPointsLeaveThePlaneAlone) {
    KvGePlane plane(1.0, 0.0, 0.0, -2.0);
    // With nothing to fit, the call returns false and must not write to its output, so the
    // caller's plane keeps its equation.
    EXPECT_FALSE(KvGePoint3dArray().fitPlane(plane, 1.0));
    expectSameEquation(plane, {1.0, 0.0, 0.0, -2.0});
}

// ---------------------------------------------------------------------- notices

TEST(Plane, ChangesAreAnnouncedToDependants) {
    KvGeImpPlanarEnt plane(true);
    auto* dependant = new TestObject(8);
    // Without the link no notice would arrive and the counts below would mean nothing, so the test
    // stops here if it cannot be made.
    ASSERT_TRUE(dependant->addLink(&plane, "PointOnSurface_Surface"));
    plane.set(KvGePoint3d::kOrigin, KvGeVector3d(0, 0, 1));
    plane.set(1.0, 1.0, 1.0, 1.0);
    plane.setUnbounded();
    plane = KvGeImpPlanarEnt(true);
    // Two redefinitions, the removal of the bounds and the assignment each send one modified
    // notice, which makes four. A change of envelope or a transformation is counted separately
    // below.
    EXPECT_EQ(dependant->modified, 4);
    plane.setEnvelope(KvGeImpInterval(0.0, 2.0), KvGeImpInterval());
    EXPECT_EQ(dependant->intervalChanged, 1);
    plane.transformBy(KvGeMatrix3d::scaling(2.0, KvGePoint3d::kOrigin));
    plane.translateBy(KvGeVector3d(1, 0, 0));
    EXPECT_EQ(dependant->transformed, 2);
    // A translation is announced as its equivalent matrix, so dependants handle moves and general
    // transformations alike.
    EXPECT_EQ(dependant->lastTransform, KvGeMatrix3d::translation(KvGeVector3d(1, 0, 0)));
    // The dependant goes first, while the plane it is linked to still exists.
    delete dependant;
}

}  // namespace
