/*
 * Checks a plane that carries two descriptions of itself, origin with normal and axes on one side
 * and the coefficients A to D on the other, which agree after construction but part once a setter
 * changes one of them. The tests pin down which description each conversion reads. The second half
 * covers the bounding block: its box and parallelepiped forms, its independence from the kernel
 * block it was built from, and the errors raised after Dispose or a failed allocation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "api/common/ZTBoundBlock3d.h"
#include "api/common/ZTPlane.h"
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"
#include "tests/support/ZTManagedNullChecks.h"
#include "tests/support/ZTManagedValueChecks.h"

namespace {

using zttest::expectNear;

using zttest::expectNullReference;

using namespace Velmora::Zentara::Managed;
namespace Model = Velmora::Kestrion::Model;
using Runtime::Ref;
using Runtime::String;

// The argument order fixes the sign: (0, 0, 1) with (1, 0, 0) gives (0, 1, 0), and swapping them
// gives the opposite.
ZTVector3d cross(const ZTVector3d& a, const ZTVector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// What every constructor promises: the two descriptions of one plane agree.
void expectConsistent(const ZTPlane& p, const char* what) {
    const ZTVector3d n = p.get_Normal();
    EXPECT_NEAR(n.Length(), 1.0, 1e-14) << what;
    expectNear({p.get_A(), p.get_B(), p.get_C()}, n, 0.0, what);
    // The plane is n . p + D = 0, so putting in the origin for p gives D: normal (0, 0, 1) and
    // origin (0, 0, 2) make -2.
    EXPECT_NEAR(p.get_D(), -n.Dot(p.get_Origin()), 1e-12) << what;
    EXPECT_NEAR(p.get_UAxis().Length(), 1.0, 1e-14) << what;
    EXPECT_NEAR(p.get_UAxis().Dot(n), 0.0, 1e-14) << what;
    expectNear(p.get_VAxis(), cross(n, p.get_UAxis()), 1e-14, what);
}

// Judges the position by D alone, so planes whose origins are different points of the same plane
// still count as equal.
void expectSamePlane(const ZTPlane& a, const ZTPlane& b, double tol, const char* what) {
    expectNear(a.get_Normal(), b.get_Normal(), tol, what);
    EXPECT_NEAR(a.get_D(), b.get_D(), tol) << what;
}

// ------------------------------------------------------------------ ZTPlane

TEST(ZTPlane, CoefficientsComeBackNormalised) {
    // 2z - 4 = 0 is divided by the length 2 of its normal and becomes z - 2 = 0. With no origin
    // given, the origin is the plane's point nearest to zero, -D times the normal.
    const ZTPlane p(0, 0, 2, -4);
    expectNear(p.get_Normal(), {0, 0, 1}, 0.0);
    expectNear(p.get_Origin(), {0, 0, 2}, 0.0);
    EXPECT_EQ(p.get_A(), 0.0);
    EXPECT_EQ(p.get_B(), 0.0);
    EXPECT_EQ(p.get_C(), 1.0);
    EXPECT_EQ(p.get_D(), -2.0);
    expectConsistent(p, "coefficients");

    // A given origin is kept as it is, although the plane's point nearest to zero would be (0, 0,
    // 3).
    const ZTPlane q({1, 2, 3}, {0, 0, 5});
    expectNear(q.get_Normal(), {0, 0, 1}, 0.0);
    expectNear(q.get_Origin(), {1, 2, 3}, 0.0);
    expectConsistent(q, "origin and normal");

    // A default plane has a zero U axis, so expectConsistent, which wants unit length, cannot be
    // used on it.
    const ZTPlane zero;
    expectNear(zero.get_Origin(), {0, 0, 0}, 0.0);
    expectNear(zero.get_UAxis(), {0, 0, 0}, 0.0);
    EXPECT_EQ(zero.get_A() + zero.get_B() + zero.get_C() + zero.get_D(), 0.0);
}

TEST(ZTPlane, SkewAxesGiveAPerpendicularVAxisInThePlane) {
    // The second axis leans: (2, 0, 0) cross (1, 1, 0) is (0, 0, 2), which sets the normal's
    // direction, and normal cross U then turns V to (0, 1, 0).
    const ZTPlane p({1, 0, 0}, {2, 0, 0}, {1, 1, 0});
    expectNear(p.get_Origin(), {1, 0, 0}, 0.0);
    expectNear(p.get_UAxis(), {1, 0, 0}, 0.0);
    expectNear(p.get_VAxis(), {0, 1, 0}, 1e-15);
    expectNear(p.get_Normal(), {0, 0, 1}, 1e-15);
    expectConsistent(p, "skew axes");
}

TEST(ZTPlane, EachConversionReadsItsOwnDescription) {
    ZTPlane p(0, 0, 2, -4);
    // The setter leaves the coefficients at z = 2. The kernel plane is built from the
    // coefficients, the host plane from origin and normal, so the two results now differ.
    p.set_Origin({0, 0, 10});
    const KvGePlane kernel = p.ToOrVixObject();
    EXPECT_NEAR(kernel.signedDistanceTo({5, 5, 2}), 0.0, 1e-15) << "still z = 2";
    const Ref<Model::KestrionPlane> host = p.ToKestrionObject();
    EXPECT_EQ(host->get_Origin()->get_Z(), 10.0);
    EXPECT_EQ(host->get_Normal()->get_Z(), 1.0);

    p.set_A(1);
    p.set_C(0);
    p.set_D(-3);
    EXPECT_NEAR(p.ToOrVixObject().signedDistanceTo({3, 7, 7}), 0.0, 1e-15) << "now x = 3";
    expectNear(ZTPlane(p.ToOrVixObject()).get_Normal(), {1, 0, 0}, 0.0);
    // 2y + 2 = 0 is y = -1. Refilling replaces both descriptions, so the consistency check holds
    // again after the separate edits above.
    p.FromKvGePlane(KvGePlane(0, 2, 0, 2));
    expectNear(p.get_Origin(), {0, -1, 0}, 0.0);
    expectConsistent(p, "refilled");
}

TEST(ZTPlane, RoundTripsThroughKernelAndHost) {
    kvtest::RandomValues random(43);
    for (int i = 0; i < 200; ++i) {
        const KvGeVector3d n = random.direction();
        const ZTPlane byCoefficients(n.x, n.y, n.z, random.uniform(-10, 10));
        expectConsistent(byCoefficients, "by coefficients");

        const ZTPlane throughKernel(byCoefficients.ToOrVixObject());
        expectSamePlane(throughKernel, byCoefficients, 1e-14, "kernel");
        expectNear(throughKernel.get_Origin(), byCoefficients.get_Origin(), 1e-13, "kernel");

        const ZTPlane byPoint(ZTVector3d(random.point()), ZTVector3d(random.direction()));
        const ZTPlane throughHost(byPoint.ToKestrionObject());
        expectNear(throughHost.get_Origin(), byPoint.get_Origin(), 0.0, "host");
        expectNear(throughHost.get_Normal(), byPoint.get_Normal(), 1e-15, "host");
        // Going through the coefficients loses the chosen origin, so only normal and D can be
        // compared.
        expectSamePlane(ZTPlane(byPoint.get_A(), byPoint.get_B(), byPoint.get_C(), byPoint.get_D()),
                        byPoint, 1e-13, "point and normal to coefficients");

        const ZTPlane byAxes(ZTVector3d(random.point()), ZTVector3d(random.direction()),
                             ZTVector3d(random.direction()));
        expectConsistent(byAxes, "by axes");
        expectNear(ZTPlane(byAxes.get_Origin(), byAxes.get_Normal()).get_Normal(),
                   byAxes.get_Normal(), 1e-15, "axes to point and normal");
    }
}

TEST(ZTPlane, MissingOrInvalidHostPlaneIsTheNullObjectError) {
    const auto origin = Runtime::makeRef<Model::KestrionPoint>(1, 2, 3);
    // No plane at all, a normal of zero length, and no normal: whatever the factory returns for
    // the last two, the constructor must answer all three with the same message.
    const Ref<Model::KestrionPlane> cases[] = {
        Ref<Model::KestrionPlane>(),
        Model::KestrionPlane::FromNormalAndOrigin(Runtime::makeRef<Model::KestrionPoint>(0, 0, 0),
                                                  origin),
        Model::KestrionPlane::FromNormalAndOrigin(Ref<Model::KestrionPoint>(), origin),
    };
    for (const auto& host : cases) {
        try {
            ZTPlane p(host);
            ADD_FAILURE() << "raised nothing";
        } catch (const Runtime::NullReferenceException& e) {
            EXPECT_EQ(e.get_Message(), String(u"Kestrion Plane object is null or invalid."));
        }
    }
}

// ------------------------------------------------------------ ZTBoundBlock3d

TEST(ZTBoundBlock3d, NewBlockIsThePointAtTheOrigin) {
    ZTBoundBlock3d b;
    ZTVector3d min(9, 9, 9), max(9, 9, 9);
    b.GetMinMaxPoints(min, max);
    expectNear(min, {0, 0, 0}, 0.0);
    expectNear(max, {0, 0, 0}, 0.0);
}

TEST(ZTBoundBlock3d, BoxAndParallelepipedForms) {
    ZTBoundBlock3d b;
    // The corners come in reverse order; the block sorts them, so the base is the smaller corner
    // and the edges are positive.
    b.Set(ZTVector3d(1, 2, 3), ZTVector3d(0, 0, 0));
    ZTVector3d base, d1, d2, d3, min, max;
    b.Get(base, d1, d2, d3);
    expectNear(base, {0, 0, 0}, 0.0);
    expectNear(d1, {1, 0, 0}, 0.0);
    expectNear(d2, {0, 2, 0}, 0.0);
    expectNear(d3, {0, 0, 3}, 0.0);
    b.GetMinMaxPoints(min, max);
    expectNear(min, {0, 0, 0}, 0.0);
    expectNear(max, {1, 2, 3}, 0.0);

    // Edges given one by one are kept unsorted, even with negative components, so the base need
    // not be the minimum corner.
    const ZTVector3d o(1, -1, 2), e1(1, 1, 0), e2(-1, 2, 0), e3(0.5, 0, -3);
    b.Set(o, e1, e2, e3);
    b.Get(base, d1, d2, d3);
    expectNear(base, o, 0.0);
    expectNear(d1, e1, 0.0);
    expectNear(d2, e2, 0.0);
    expectNear(d3, e3, 0.0);
    // The extremes over the eight corners.
    ZTVector3d lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
    // The three bits of k choose which edges are added: k = 5 takes e1 and e3 and reaches (2.5, 0,
    // -1). Over all eight corners the box runs from (0, -1, -1) to (2.5, 2, 2).
    for (int k = 0; k < 8; ++k) {
        const ZTVector3d c =
            o + double(k & 1) * e1 + double((k >> 1) & 1) * e2 + double((k >> 2) & 1) * e3;
        lo = ZTVector3d::Min(lo, c);
        hi = ZTVector3d::Max(hi, c);
    }
    b.GetMinMaxPoints(min, max);
    expectNear(min, lo, 1e-15);
    expectNear(max, hi, 1e-15);

    const ZTBoundBlock3d same(o, e1, e2, e3);
    same.GetMinMaxPoints(min, max);
    expectNear(max, hi, 1e-15);
}

TEST(ZTBoundBlock3d, CopiesTheKernelBlock) {
    KvGeBoundBlock3d kernel(KvGePoint3d(1, 1, 1), KvGeVector3d(2, 0, 0), KvGeVector3d(0, 2, 0),
                            KvGeVector3d(0, 0, 2));
    ZTBoundBlock3d b(kernel);
    // Changing the source afterwards proves the copy: a shared block would now answer 0 to 5
    // instead of 1 to 3.
    kernel.set(KvGePoint3d(0, 0, 0), KvGePoint3d(5, 5, 5));
    ZTVector3d min, max;
    b.GetMinMaxPoints(min, max);
    expectNear(min, {1, 1, 1}, 0.0);
    expectNear(max, {3, 3, 3}, 0.0);
}

void expectEveryMemberRaises(ZTBoundBlock3d& b) {
    ZTVector3d v;
    expectNullReference([&] { b.GetMinMaxPoints(v, v); }, "GetMinMaxPoints");
    expectNullReference([&] { b.Get(v, v, v, v); }, "Get");
    expectNullReference([&] { b.Set(v, v, v, v); }, "Set four");
    expectNullReference([&] { b.Set(v, v); }, "Set two");
}

TEST(ZTBoundBlock3d, WithoutBlockEveryMemberRaisesTheNullReferenceError) {
    ZTBoundBlock3d disposed;
    disposed.Dispose();
    disposed.Dispose();
    expectEveryMemberRaises(disposed);

    // Blocks of the handle's size fail: the holder holds no handle.
    {
        kvtest::HookGuard guard;
        // A lambda without captures cannot reach an ordinary local variable, so the saved table is
        // static. Other sizes go through it, because calling kvGeHooks.allocate inside the hook
        // would recurse.
        static KvGeHookTable base;
        base = kvGeHooks;
        kvGeHooks.allocate = [](std::size_t bytes) {
            return bytes == sizeof(KvGeBoundBlock3d) ? nullptr : base.allocate(bytes);
        };
        ZTBoundBlock3d noHandle;
        expectEveryMemberRaises(noHandle);
    }
    // The handle is there but its own block could not be made.
    {
        kvtest::HookGuard guard;
        static KvGeHookTable base;
        base = kvGeHooks;
        kvGeHooks.allocateNear = [](std::size_t bytes, std::int32_t tag, const void* near) {
            return bytes == sizeof(KvGeImpBoundBlock3d) ? nullptr
                                                        : base.allocateNear(bytes, tag, near);
        };
        // Construction itself must not raise; the missing block shows only when a member is used.
        ZTBoundBlock3d noBlock(ZTVector3d(0, 0, 0), ZTVector3d(1, 0, 0), ZTVector3d(0, 1, 0),
                               ZTVector3d(0, 0, 1));
        expectEveryMemberRaises(noBlock);
    }
}

}  // namespace
