/*
 * Checks the public handles KvGeSurface, KvGePointOnSurface, KvGePosition3d and KvGePosition2d,
 * which forward to an implementation object that they own or borrow. Most cases evaluate through a
 * handle and compare with a KvGeImpPointOnSurface on the same implementation, or with values
 * worked out by hand. Others follow ownership and links: copies get their own implementation, a
 * point on a surface stays linked to the surface handle it was given, and setting another surface
 * notifies whoever watches the point. A handle whose implementation is absent or could not be
 * allocated has to answer with zero values and accept every setter without effect.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/EntityTestObjects.h"
#include "tests/kernel/entities/surface/SurfaceTestSurfaces.h"
#include "kernel/entities/points/KvGeImpPointOnSurface.h"
#include "kernel/entities/points/KvGeImpPosition3d.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/entities/points/KvGePointOnSurface.h"
#include "kernel/entities/points/KvGePosition3d.h"
#include "kernel/entities/surface/KvGeSurface.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::TestBilinear;
using kvtest::TestObject;
using kvtest::TestTorus;
using kvtest::near;
using kvtest::placement;

constexpr double kTight = 1e-12;

// A surface handle owning a torus of radii 3 and 1, tilted and moved.
KvGeSurface torusHandle() {
    // The handle takes over the new torus and deletes it, so callers must not delete what
    // impEntity() returns.
    auto* torus = new TestTorus(3.0, 1.0);
    torus->transformBy(placement());
    return KvGeSurface(torus, KvGeHandleOwnership::kOwnsImp);
}

// The cast is unchecked: pass only handles whose implementation really is a TestTorus, such as
// those from torusHandle().
const TestTorus& torusOf(const KvGeSurface& s) { return static_cast<const TestTorus&>(*s.impEntity()); }

// ----------------------------------------------------------- surface handle

TEST(SurfaceHandle, EvaluationWithDerivativesInTheirOrder) {
    const KvGeSurface s = torusHandle();
    const KvGePoint2d uv(0.7, -1.1);
    // Works on the same implementation as the handle, so any difference comes from the handle's
    // own packing of the results.
    KvGeImpPointOnSurface pos(static_cast<const KvGeImpSurface*>(s.impEntity()), uv);

    KvGeVector3dArray d;
    KvGeVector3d normal;
    EXPECT_TRUE(near(s.evalPoint(uv, 2, d, normal), pos.point(), kTight));
    // Order 2 gives five entries, all u derivatives first, then v, then the mixed one. ASSERT
    // guards the indexing below.
    ASSERT_EQ(d.length(), 5);
    EXPECT_TRUE(near(d[0], pos.uDerivative(1), kTight));
    EXPECT_TRUE(near(d[1], pos.uDerivative(2), kTight));
    EXPECT_TRUE(near(d[2], pos.vDerivative(1), kTight));
    EXPECT_TRUE(near(d[3], pos.vDerivative(2), kTight));
    EXPECT_TRUE(near(d[4], pos.mixedPartial(), kTight));
    EXPECT_TRUE(near(normal, pos.normal(), kTight));
    EXPECT_NEAR(normal.length(), 1.0, kTight);

    // The same array is reused, so it must shrink from five entries to two. The first v derivative
    // is now at index 1, not 2: its place depends on the order asked for.
    EXPECT_TRUE(near(s.evalPoint(uv, 1, d), pos.point(), kTight));
    ASSERT_EQ(d.length(), 2);
    EXPECT_TRUE(near(d[0], pos.uDerivative(1), kTight));
    EXPECT_TRUE(near(d[1], pos.vDerivative(1), kTight));

    // Order 0 asks for the point alone and has to empty the array that the previous call filled.
    EXPECT_TRUE(near(s.evalPoint(uv, 0, d), pos.point(), kTight));
    EXPECT_EQ(d.length(), 0);
    EXPECT_TRUE(near(s.evalPoint(uv), pos.point(), kTight));
    // Orders above 2 are those of 2.
    s.evalPoint(uv, 7, d);
    EXPECT_EQ(d.length(), 5);
}

TEST(SurfaceHandle, EvaluationWithDerivativesOfAPlaneLikePatch) {
    const KvGeVector3d a(2, 0, 1), b(1, 1, 0);
    const KvGeSurface s(new TestBilinear(KvGePoint3d(1, 2, 3), a, b), KvGeHandleOwnership::kOwnsImp);
    KvGeVector3dArray d;
    KvGeVector3d normal;
    // By hand: (1, 2, 3) + 0.5 * (2, 0, 1) + 0.5 * (1, 1, 0) = (2.5, 2.5, 3.5).
    EXPECT_TRUE(near(s.evalPoint(KvGePoint2d(0.5, 0.5), 2, d, normal), KvGePoint3d(2.5, 2.5, 3.5), kTight));
    ASSERT_EQ(d.length(), 5);
    EXPECT_EQ(d[0], a);
    // The patch is linear in u and in v and here has no twist, so the second and mixed derivatives
    // are exactly zero yet still take up their places in the array.
    EXPECT_EQ(d[1], KvGeVector3d());
    EXPECT_EQ(d[2], b);
    EXPECT_EQ(d[3], KvGeVector3d());
    EXPECT_EQ(d[4], KvGeVector3d());
    // The cross product a x b is (-1, 1, 2); the handle returns it scaled to length 1, so the
    // order of u and v fixes the side.
    EXPECT_TRUE(near(normal, a.crossProduct(b).normal(), kTight));
}

TEST(SurfaceHandle, ForwardsQueriesToTheImplementation) {
    KvGeSurface s = torusHandle();
    EXPECT_EQ(s.type(), KvGeEntityType::kTorus);
    EXPECT_TRUE(s.isKindOf(KvGeEntityType::kSurface));
    EXPECT_FALSE(s.isKindOf(KvGeEntityType::kCurve3d));

    const KvGePoint3d p = s.evalPoint(KvGePoint2d(1.0, 2.0));
    EXPECT_TRUE(s.isOn(p));
    KvGePoint2d uv;
    EXPECT_TRUE(s.isOn(p, uv));
    EXPECT_NEAR(uv.x, 1.0, kTight);
    EXPECT_NEAR(uv.y, 2.0, kTight);
    EXPECT_NEAR(s.paramOf(p).y, 2.0, kTight);
    EXPECT_TRUE(near(s.closestPointTo(p), p, kTight));
    EXPECT_NEAR(s.distanceTo(p), 0.0, kTight);

    KvGePointOnSurface foot;
    s.closestPointOnSurface(p, foot);
    // The result must be linked to this very handle, not just to its implementation, so the
    // addresses are compared.
    EXPECT_EQ(foot.surface(), &s);
    EXPECT_TRUE(near(foot.point(), p, kTight));

    KvGeInterval u, v;
    s.getEnvelope(u, v);
    EXPECT_EQ(u.lowerBound(), 0.0);
    EXPECT_EQ(v.upperBound(), 2.0 * M_PI);
    EXPECT_TRUE(s.isClosedInU());
    EXPECT_TRUE(s.isClosedInV());
    // Changes the envelope behind the handle's back. The closedness answers follow at once, so the
    // handle must ask the implementation each time rather than remember an earlier answer.
    const_cast<TestTorus&>(torusOf(s)).setEnvelope(KvGeImpInterval(0.0, 1.0),
                                                   KvGeImpInterval(0.0, 2.0 * M_PI));
    EXPECT_FALSE(s.isClosedInU());
    EXPECT_TRUE(s.isClosedInV());

    EXPECT_FALSE(s.isNormalReversed());
    // The reference returned is the handle itself, which allows calls to be chained.
    EXPECT_EQ(&s.reverseNormal(), &s);
    EXPECT_TRUE(s.isNormalReversed());
    s.reverseNormal();
    EXPECT_FALSE(s.isNormalReversed());
}

TEST(SurfaceHandle, CopiesOwnAClone) {
    const KvGeSurface s = torusHandle();
    KvGeSurface copy(s);
    ASSERT_NE(copy.impEntity(), nullptr);
    // Different addresses show that the copy holds a clone; if it shared the implementation,
    // reversing the copy below would reverse s too.
    EXPECT_NE(copy.impEntity(), s.impEntity());
    EXPECT_EQ(copy.type(), KvGeEntityType::kTorus);
    EXPECT_TRUE(copy.isEqualTo(s, kvGeGlobalTol));
    copy.reverseNormal();
    EXPECT_FALSE(s.isNormalReversed());

    // Starts without an implementation, so the assignment has to create one instead of overwriting
    // one.
    KvGeSurface assigned;
    assigned = s;
    EXPECT_TRUE(near(assigned.evalPoint(KvGePoint2d(1, 1)), s.evalPoint(KvGePoint2d(1, 1)), 0.0));
}

TEST(SurfaceHandle, WithoutImplementationAnswersNothing) {
    KvGeSurface s;
    KvGeVector3dArray d;
    // Something to remove: the array must come back empty even though there is no surface to
    // evaluate.
    d.append(KvGeVector3d(1, 1, 1));
    KvGeVector3d normal(1, 2, 3);
    EXPECT_EQ(s.evalPoint(KvGePoint2d(1, 1), 2, d, normal), KvGePoint3d());
    EXPECT_EQ(d.length(), 0);
    EXPECT_FALSE(s.isOn(KvGePoint3d()));
    EXPECT_FALSE(s.isClosedInU());
    EXPECT_FALSE(s.isNormalReversed());
    EXPECT_EQ(s.closestPointTo(KvGePoint3d(1, 2, 3)), KvGePoint3d());
    s.reverseNormal();
    // Bounds that are easy to recognise: without an implementation getEnvelope leaves its
    // arguments as they were, so u still ends at 2.
    KvGeInterval u(1.0, 2.0), v(3.0, 4.0);
    s.getEnvelope(u, v);
    EXPECT_EQ(u.upperBound(), 2.0);
}

TEST(SurfaceHandle, PlaneEvaluationGivesFiveDerivativesTheSecondZero) {
    const KvGeVector3d u(2, 0, 0), v(1, 1, 0);
    const KvGePlane plane(KvGePoint3d(1, 2, 3), u, v);
    // The calls go through the base class reference, so a plane has to honour the same evaluation
    // contract as any other surface handle.
    const KvGeSurface& s = plane;
    KvGeVector3dArray d;
    KvGeVector3d normal;
    // By hand: (1, 2, 3) + 2 * (2, 0, 0) - (1, 1, 0) = (4, 1, 3). The numbers are small integers,
    // so exact comparison is fine.
    EXPECT_EQ(s.evalPoint(KvGePoint2d(2, -1), 2, d, normal), KvGePoint3d(4, 1, 3));
    ASSERT_EQ(d.length(), 5);
    EXPECT_EQ(d[0], u);
    EXPECT_EQ(d[1], KvGeVector3d());
    EXPECT_EQ(d[2], v);
    EXPECT_EQ(d[3], KvGeVector3d());
    EXPECT_EQ(d[4], KvGeVector3d());
    EXPECT_TRUE(near(normal, KvGeVector3d(0, 0, 1), kTight));
    // At order 1 only the two first derivatives remain, as for the torus.
    s.evalPoint(KvGePoint2d(2, -1), 1, d);
    EXPECT_EQ(d.length(), 2);
    EXPECT_FALSE(s.isClosedInU());
    EXPECT_FALSE(s.isClosedInV());
}

// -------------------------------------------------- point-on-surface handle

TEST(PointOnSurfaceHandle, DefaultLiesOnTheXYPlane) {
    KvGePointOnSurface pos;
    // The default is linked to the shared constant plane itself and not to a copy, hence the
    // comparison of addresses.
    EXPECT_EQ(pos.surface(), &KvGePlane::kXYPlane);
    EXPECT_EQ(pos.parameter(), KvGePoint2d());
    const KvGePoint3d p = pos.point(KvGePoint2d(2, 3));
    EXPECT_EQ(p.z, 0.0);
    EXPECT_TRUE(KvGePlane::kXYPlane.isOn(p));
    // Either sign would pass here; the length is checked separately because being parallel says
    // nothing about it.
    EXPECT_TRUE(pos.normal().isParallelTo(KvGeVector3d(0, 0, 1)));
    EXPECT_NEAR(pos.normal().length(), 1.0, kTight);
}

TEST(PointOnSurfaceHandle, OnAPlaneTheParametersAreAffine) {
    const KvGeVector3d a(2, 0, 1), b(1, 1, 0);
    const KvGePlane plane(KvGePoint3d(1, 2, 3), a, b);
    KvGePointOnSurface pos(plane, KvGePoint2d(2, 3));
    EXPECT_TRUE(near(pos.point(), KvGePoint3d(1, 2, 3) + a * 2.0 + b * 3.0, kTight));
    EXPECT_EQ(pos.uDeriv(1), a);
    EXPECT_EQ(pos.vDeriv(1), b);
    // The vector is 4 along u and -1 along v. Since a and b are neither of unit length nor
    // perpendicular, plain dot products with them would not give back (4, -1).
    const KvGeVector2d back = pos.inverseTangent(a * 4.0 - b);
    EXPECT_NEAR(back.x, 4.0, kTight);
    EXPECT_NEAR(back.y, -1.0, kTight);
    EXPECT_EQ(pos.tangent(KvGeVector2d(1, 0)), pos.uDeriv(1));
}

TEST(PointOnSurfaceHandle, EvaluatesThroughItsImplementation) {
    const KvGeSurface s = torusHandle();
    KvGePointOnSurface pos(s, KvGePoint2d(0.3, 2.0));
    EXPECT_EQ(pos.type(), KvGeEntityType::kPointOnSurface);
    EXPECT_TRUE(pos.isKindOf(KvGeEntityType::kPointOnSurface));
    EXPECT_TRUE(pos.isKindOf(KvGeEntityType::kPointEnt3d));
    EXPECT_FALSE(pos.isKindOf(KvGeEntityType::kPointOnCurve3d));
    EXPECT_EQ(pos.parameter(), KvGePoint2d(0.3, 2.0));

    // An independent point on the same implementation and at the same parameter. Both run the same
    // computation, so the comparisons below allow no difference at all.
    KvGeImpPointOnSurface reference(static_cast<const KvGeImpSurface*>(s.impEntity()),
                                    KvGePoint2d(0.3, 2.0));
    EXPECT_TRUE(near(pos.point(), reference.point(), 0.0));
    EXPECT_TRUE(near(pos.uDeriv(1), reference.uDerivative(1), 0.0));
    EXPECT_TRUE(near(pos.vDeriv(2), reference.vDerivative(2), 0.0));
    EXPECT_TRUE(near(pos.mixedPartial(), reference.mixedPartial(), 0.0));
    EXPECT_TRUE(near(pos.normal(), reference.normal(), 0.0));

    const KvGePoint2d uv(1.5, -0.5);
    reference.setParameter(uv);
    EXPECT_TRUE(near(pos.point(uv), reference.point(), 0.0));
    // The overloads that take a parameter also move the point: after point(uv) the stored
    // parameter is uv, not the one given at construction.
    EXPECT_EQ(pos.parameter(), uv);
    EXPECT_TRUE(near(pos.uDeriv(2, uv), reference.uDerivative(2), 0.0));
    EXPECT_TRUE(near(pos.vDeriv(1, uv), reference.vDerivative(1), 0.0));
    EXPECT_TRUE(near(pos.mixedPartial(uv), reference.mixedPartial(), 0.0));
    EXPECT_TRUE(near(pos.normal(uv), reference.normal(), 0.0));
    // With (1, 2) the tangent is the u derivative plus twice the v derivative. The sum may round
    // differently from the test's own, hence kTight.
    EXPECT_TRUE(near(pos.tangent(KvGeVector2d(1, 2), uv),
                     reference.uDerivative(1) + reference.vDerivative(1) * 2.0, kTight));
}

TEST(PointOnSurfaceHandle, InverseTangentUndoesTangent) {
    const KvGeSurface s = torusHandle();
    KvGePointOnSurface pos(s, KvGePoint2d(0.3, 2.0));
    // One step purely along u, one purely along v and one mixed with a negative part, so swapped
    // or mis-signed components would show.
    for (const KvGeVector2d dudv : {KvGeVector2d(1, 0), KvGeVector2d(0, 1), KvGeVector2d(-2.5, 0.75)}) {
        const KvGeVector2d back = pos.inverseTangent(pos.tangent(dudv));
        EXPECT_NEAR(back.x, dudv.x, kTight);
        EXPECT_NEAR(back.y, dudv.y, kTight);
    }
    const KvGePoint2d uv(-1.0, 0.2);
    const KvGeVector3d t = pos.tangent(KvGeVector2d(0.5, 0.25), uv);
    const KvGeVector2d back = pos.inverseTangent(t, uv);
    EXPECT_NEAR(back.x, 0.5, kTight);
    EXPECT_NEAR(back.y, 0.25, kTight);
}

TEST(PointOnSurfaceHandle, SurfaceFormsRelinkFirst) {
    const KvGeSurface torus(new TestTorus(3.0, 1.0), KvGeHandleOwnership::kOwnsImp);
    const KvGeVector3d a(1, 0, 0), b(0, 1, 0);
    const KvGeSurface plane(new TestBilinear(KvGePoint3d(0, 0, 5), a, b), KvGeHandleOwnership::kOwnsImp);
    // Without a parameter given, the point starts at (0, 0).
    KvGePointOnSurface pos(torus);
    EXPECT_EQ(pos.parameter(), KvGePoint2d());
    EXPECT_EQ(pos.surface(), &torus);

    // The plane starts at (0, 0, 5) with unit axes, so (2, 3) maps to (2, 3, 5). The call leaves
    // pos linked to the plane, as the next line checks.
    EXPECT_EQ(pos.point(plane, KvGePoint2d(2, 3)), KvGePoint3d(2, 3, 5));
    EXPECT_EQ(pos.surface(), &plane);
    // At (0, 0) the point is 3 + 1 = 4 from the torus axis, so the u derivative is 4 long and
    // points along y.
    EXPECT_EQ(pos.uDeriv(1, torus, KvGePoint2d(0, 0)), KvGeVector3d(0, 4, 0));
    EXPECT_EQ(pos.surface(), &torus);
    EXPECT_EQ(pos.vDeriv(1, plane, KvGePoint2d(0, 0)), b);
    EXPECT_EQ(pos.mixedPartial(plane, KvGePoint2d(1, 1)), KvGeVector3d());
    EXPECT_TRUE(near(pos.normal(plane, KvGePoint2d(1, 1)), KvGeVector3d(0, 0, 1), kTight));
    EXPECT_EQ(pos.tangent(KvGeVector2d(2, 3), plane, KvGePoint2d(1, 1)), KvGeVector3d(2, 3, 0));
    // The part along the normal, 7 in z, has no counterpart in the parameters and is dropped,
    // which leaves (4, -1).
    const KvGeVector2d back = pos.inverseTangent(KvGeVector3d(4, -1, 7), plane, KvGePoint2d(1, 1));
    EXPECT_EQ(back, KvGeVector2d(4, -1));
    EXPECT_EQ(&pos.setParameter(KvGePoint2d(1, 2)), &pos);
    // Only the parameter was set, so the point still uses the plane from the last relinking and
    // gives z = 5.
    EXPECT_EQ(pos.point(), KvGePoint3d(1, 2, 5));
}

TEST(PointOnSurfaceHandle, SameSurfaceAgainChangesNothing) {
    const KvGeSurface s = torusHandle();
    KvGePointOnSurface pos(s, KvGePoint2d(0.3, 2.0));
    TestObject watcher(72);
    ASSERT_TRUE(watcher.addLink(pos.impEntity(), "PointOnSurface_Surface"));
    // Evaluates once so that the result is already stored; the fill count read next is the
    // baseline for the checks that follow.
    pos.point();
    const int fills = torusOf(s).fills;
    EXPECT_EQ(&pos.setSurface(s), &pos);
    EXPECT_EQ(watcher.modified, 0);
    pos.point();
    // An unchanged count means that the stored evaluation survived setSurface with the same
    // surface. Had the link been renewed, point() would have filled it again.
    EXPECT_EQ(torusOf(s).fills, fills);

    // Equal in shape but a different object: identity decides, so this one does relink and notify.
    const KvGeSurface other = torusHandle();
    pos.setSurface(other);
    EXPECT_EQ(watcher.modified, 1);
    EXPECT_EQ(pos.surface(), &other);
    watcher.removeLink(pos.impEntity(), "PointOnSurface_Surface");
}

TEST(PointOnSurfaceHandle, SurfaceWithoutHandleGetsOneBorrowingHandle) {
    // The torus lives on the stack, so the handles around it must borrow; an owning handle would
    // try to delete it.
    TestTorus torus(3.0, 1.0);
    KvGeImpPointOnSurface* imp = nullptr;
    {
        KvGeSurface owner(&torus, KvGeHandleOwnership::kBorrowsImp);
        KvGePointOnSurface pos(owner);
        imp = static_cast<KvGeImpPointOnSurface*>(pos.impEntity());
        EXPECT_EQ(imp->surface(), &torus);
    }
    // The earlier handle went out of scope with the block, so the torus no longer has one. This
    // handle has no implementation, and the point made from it therefore has no surface.
    KvGeSurface plain;
    KvGePointOnSurface pos(plain);
    EXPECT_EQ(pos.surface(), nullptr);
    // Links the torus at implementation level, past the handle, so that surface() finds a surface
    // for which no handle exists.
    static_cast<KvGeImpPointOnSurface*>(pos.impEntity())->setSurface(&torus);

    const KvGeSurface* handle = pos.surface();
    ASSERT_NE(handle, nullptr);
    // A second call must return the same handle, so it is made once and then kept.
    EXPECT_EQ(pos.surface(), handle);
    EXPECT_EQ(handle->impEntity(), &torus);
    EXPECT_EQ(handle->ownership(), KvGeHandleOwnership::kBorrowsImp);
    EXPECT_EQ(handle->type(), KvGeEntityType::kTorus);
    // The handle works like any other: at (0, 0) the torus point is 3 + 1 = 4 along x.
    EXPECT_TRUE(near(handle->evalPoint(KvGePoint2d(0, 0)), KvGePoint3d(4, 0, 0), kTight));
}

TEST(PointOnSurfaceHandle, CopiesCloneTheImplementation) {
    const KvGeSurface s = torusHandle();
    KvGePointOnSurface pos(s, KvGePoint2d(0.3, 2.0));
    KvGePointOnSurface copy(pos);
    EXPECT_NE(copy.impEntity(), pos.impEntity());
    // The point's implementation is cloned but the surface is not: both points refer to the same
    // handle s.
    EXPECT_EQ(copy.surface(), &s);
    EXPECT_EQ(copy.parameter(), pos.parameter());
    EXPECT_EQ(copy.point(), pos.point());
    // Moving the copy must leave the original's parameter alone, which it could not do if they
    // shared an implementation.
    copy.setParameter(KvGePoint2d(1, 1));
    EXPECT_EQ(pos.parameter(), KvGePoint2d(0.3, 2.0));

    KvGePointOnSurface assigned(s);
    assigned = pos;
    EXPECT_EQ(assigned.parameter(), pos.parameter());
    EXPECT_EQ(assigned.type(), KvGeEntityType::kPointOnSurface);
}

TEST(PointOnSurfaceHandle, FailedImplementationLeavesAnEmptyHandle) {
    const KvGeSurface s = torusHandle();
    // Placed after the surface is built, because from here on the allocation for the point's
    // implementation fails. The constructor must cope and leave a null implementation behind.
    kvtest::FailAllocations fail(0);
    KvGePointOnSurface pos(s, KvGePoint2d(1, 1));
    EXPECT_EQ(pos.impEntity(), nullptr);
    EXPECT_EQ(pos.point(), KvGePoint3d());
    EXPECT_EQ(pos.normal(KvGePoint2d(1, 1)), KvGeVector3d());
    EXPECT_EQ(pos.surface(), nullptr);
    // With nothing to link, the call does nothing but still returns the handle, so chained calls
    // keep working.
    EXPECT_EQ(&pos.setSurface(s), &pos);
}

// ---------------------------------------------------------------- positions

TEST(PositionHandle, ThreeDimensionalPositions) {
    const KvGePosition3d origin;
    EXPECT_EQ(origin.point(), KvGePoint3d());
    EXPECT_EQ(origin.type(), KvGeEntityType::kPosition3d);
    EXPECT_TRUE(origin.isKindOf(KvGeEntityType::kPosition3d));
    EXPECT_TRUE(origin.isKindOf(KvGeEntityType::kPointEnt3d));
    // Position types of the two dimensions are kept apart, although both handles rest on the same
    // kind of implementation, as the next test shows.
    EXPECT_FALSE(origin.isKindOf(KvGeEntityType::kPosition2d));
    EXPECT_FALSE(origin.isKindOf(KvGeEntityType::kPointEnt2d));
    EXPECT_EQ(origin.impEntity()->entityType(), KvGeEntityType::kPosition3d);

    KvGePosition3d p(KvGePoint3d(1, 2, 3));
    EXPECT_EQ(p.point(), KvGePoint3d(1, 2, 3));
    EXPECT_EQ(KvGePosition3d(4, 5, 6).point(), KvGePoint3d(4, 5, 6));

    TestObject watcher(72);
    // Watches the implementation rather than the handle, as that is the object which reports
    // changes. The link is removed below while both objects still exist.
    ASSERT_TRUE(watcher.addLink(p.impEntity(), "PointOnSurface_Surface"));
    EXPECT_EQ(&p.set(7, 8, 9), &p);
    EXPECT_EQ(p.point(), KvGePoint3d(7, 8, 9));
    p.set(KvGePoint3d(0, 1, 0));
    // Both forms of set, by coordinates and by point, report one change each.
    EXPECT_EQ(watcher.modified, 2);
    watcher.removeLink(p.impEntity(), "PointOnSurface_Surface");

    KvGePosition3d copy(p);
    EXPECT_NE(copy.impEntity(), p.impEntity());
    copy.set(5, 5, 5);
    EXPECT_EQ(p.point(), KvGePoint3d(0, 1, 0));
    // Assigning to a position that already has a value replaces the value and leaves p untouched.
    copy = p;
    EXPECT_EQ(copy.point(), KvGePoint3d(0, 1, 0));
    EXPECT_TRUE(copy == p);
}

TEST(PositionHandle, TwoDimensionalPositionsLieInThePlaneZZero) {
    KvGePosition2d p(3, 4);
    EXPECT_EQ(p.point(), KvGePoint2d(3, 4));
    // Storage is three-dimensional: the implementation holds (3, 4, 0) and the handle returns only
    // x and y.
    EXPECT_EQ(static_cast<const KvGeImpPointEnt3d*>(p.impEntity())->point(), KvGePoint3d(3, 4, 0));
    EXPECT_EQ(p.type(), KvGeEntityType::kPosition2d);
    // The implementation marks its two-dimensional use by the negated type code, while type(false)
    // still reports the 3d position it is built from. The handle has to turn this into
    // kPosition2d.
    EXPECT_EQ(p.impEntity()->entityType(), -KvGeEntityType::kPosition2d);
    EXPECT_EQ(p.impEntity()->type(false), KvGeEntityType::kPosition3d);
    EXPECT_TRUE(p.isKindOf(KvGeEntityType::kPosition2d));
    EXPECT_TRUE(p.isKindOf(KvGeEntityType::kPointEnt2d));
    EXPECT_FALSE(p.isKindOf(KvGeEntityType::kPosition3d));
    EXPECT_FALSE(p.isKindOf(KvGeEntityType::kPointEnt3d));

    EXPECT_EQ(&p.set(KvGePoint2d(-1, 2)), &p);
    // After a change z must still be 0, so it is read from the implementation, where the 2d handle
    // could not show it.
    EXPECT_EQ(static_cast<const KvGeImpPointEnt3d*>(p.impEntity())->point(), KvGePoint3d(-1, 2, 0));
    p.set(5, 6);
    EXPECT_EQ(p.point(), KvGePoint2d(5, 6));
    EXPECT_EQ(KvGePosition2d().point(), KvGePoint2d());
    EXPECT_EQ(KvGePosition2d(KvGePoint2d(1, 1)).point(), KvGePoint2d(1, 1));

    KvGePosition2d copy(p);
    EXPECT_NE(copy.impEntity(), p.impEntity());
    EXPECT_EQ(copy.point(), KvGePoint2d(5, 6));
    // The clone keeps the two-dimensional mark; without it the copy would present itself as a 3d
    // position.
    EXPECT_EQ(copy.type(), KvGeEntityType::kPosition2d);
}

TEST(PositionHandle, FailedImplementationLeavesAnEmptyHandle) {
    // Stays in force to the end of the test, so the 3d and the 2d position both end up without an
    // implementation.
    kvtest::FailAllocations fail(0);
    KvGePosition3d p(1, 2, 3);
    EXPECT_EQ(p.impEntity(), nullptr);
    EXPECT_EQ(p.point(), KvGePoint3d());
    EXPECT_EQ(&p.set(1, 1, 1), &p);
    KvGePosition2d q(1, 2);
    EXPECT_EQ(q.point(), KvGePoint2d());
    // There is nothing to compare afterwards: the call passes if it returns without touching the
    // missing implementation.
    q.set(3, 4);
}

}  // namespace
