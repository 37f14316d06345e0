/*
 * Tests the managed cylinder and projection classes, which wrap engine objects. The value tests
 * set properties or start from a camera and compare with known numbers or with an engine object;
 * projections are compared by the points they map. The failure tests bring objects into a state
 * without engine object, by disposal, by a move or by making creation fail, and then expect the
 * listed members to raise the null-reference error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "api/common/ZTCylinder.h"
#include "api/common/ZTProjection.h"
#include "kernel/foundation/KvGeHookTable.h"
#include "tests/support/KvGeTestHooks.h"
#include "tests/support/ZTManagedNullChecks.h"
#include "tests/support/ZTManagedValueChecks.h"
#include "tests/support/ZTTestCultures.h"

namespace {

using zttest::expectNear;

using zttest::expectNullReference;

using kvtest::FailObjectsOf;

using namespace Velmora::Zentara::Managed;
namespace Foundation = Velmora::Zentara::Foundation;
namespace Model = Velmora::Kestrion::Model;
using Runtime::Ref;
using Runtime::String;

TEST(ZTCylinder, PropertiesForwardToTheEngine) {
    // The axis is given with length 2 and must come back as a unit vector. No height is set, so
    // the cylinder starts unbounded.
    ZTCylinder c(2.5, {1, 2, 3}, {0, 0, 2});
    expectNear(c.get_Origin(), {1, 2, 3}, 0.0);
    expectNear(c.get_AxisOfSymmetry(), {0, 0, 1}, 0.0);
    EXPECT_EQ(c.get_Radius(), 2.5);
    EXPECT_FALSE(c.IsBounded());
    c.set_Height(4);
    c.set_Origin({-1, 0, 0});
    c.set_AxisOfSymmetry({1, 0, 0});
    EXPECT_TRUE(c.IsBounded());
    EXPECT_EQ(c.get_Height(), 4.0);
    expectNear(c.get_Origin(), {-1, 0, 0}, 0.0);
    // Refused values raise nothing and change nothing.
    c.set_Radius(-1);
    c.set_AxisOfSymmetry({0, 0, 0});
    EXPECT_EQ(c.get_Radius(), 2.5);
    expectNear(c.get_AxisOfSymmetry(), {1, 0, 0}, 0.0);
    // (1, 5, 0) lies 5 away from the x axis, along which the cylinder now runs, so it is pulled in
    // to the radius, 2.5.
    expectNear(c.GetClosestPointTo({1, 5, 0}), {1, 2.5, 0}, 1e-15);

    const ZTCylinder byDefault;
    EXPECT_EQ(byDefault.get_Radius(), 0.0);
    EXPECT_FALSE(byDefault.IsBounded());
}

TEST(ZTCylinder, TransformByChangesThisCylinderAndReturnsIt) {
    ZTCylinder c(1.0, {0, 0, 0}, {0, 0, 1});
    // The uniform scale of 3 must turn radius 1 into 3 and height 2 into 6.
    c.set_Height(2.0);
    ZTTransform t;
    t.set_translation({5, 0, 0});
    t.set_scale({3, 3, 3});
    t.set_rotation({0, 0, 0});
    // Comparing addresses proves that the result is the same object and not a changed copy.
    EXPECT_EQ(&c.TransformBy(t), &c);
    expectNear(c.get_Origin(), {5, 0, 0}, 1e-15);
    EXPECT_NEAR(c.get_Radius(), 3.0, 1e-14);
    EXPECT_NEAR(c.get_Height(), 6.0, 1e-14);
    expectNear(t.get_scale(), {3, 3, 3}, 0.0);
}

TEST(ZTCylinder, EngineCopiesCarryTheFourValues) {
    Foundation::ZTCylinder engine(1.5, {1, 1, 1}, {0, 1, 0});
    engine.setHeight(7);
    const ZTCylinder c(engine);
    const Foundation::ZTCylinder copy = c.ToOrVixObject();
    EXPECT_EQ(copy.getRadius(), 1.5);
    EXPECT_EQ(copy.getHeight(), 7.0);
    EXPECT_EQ(copy.getOrigin(), KvGePoint3d(1, 1, 1));
    EXPECT_EQ(copy.getAxisOfSymmetry(), KvGeVector3d(0, 1, 0));
    EXPECT_TRUE(copy.isBounded());
}

TEST(ZTCylinder, TextInBothCultures) {
    ZTCylinder c(2.5, {0, 0, 0}, {0, 0, 1});
    // Points use four fixed decimals, while radius and height drop trailing zeros; an unbounded
    // cylinder prints height 0.
    EXPECT_EQ(c.ToString(), String(u"Origin:  (0.0000, 0.0000, 0.0000).\n"
                                   u"Radius:  2.5.\n"
                                   u"Axis of Symmetry:  (0.0000, 0.0000, 1.0000).\n"
                                   u"Height:  0"));
    c.set_Height(1.25);
    // 0.00005 lies half way at four decimals and must round away from zero to 0.0001.
    c.set_Origin({-1.5, 2, 0.00005});
    Runtime::CultureGuard guard(zttest::commaCulture());
    EXPECT_EQ(c.ToString(), String(u"Origin:  (-1,5000, 2,0000, 0,0001).\n"
                                   u"Radius:  2,5.\n"
                                   u"Axis of Symmetry:  (0,0000, 0,0000, 1,0000).\n"
                                   u"Height:  1,25"));
}

// Every member, on a cylinder without engine object.
void expectEveryCylinderMemberRaises(ZTCylinder& c) {
    ZTTransform t;
    expectNullReference([&] { c.get_Origin(); }, "get_Origin");
    expectNullReference([&] { c.set_Origin({}); }, "set_Origin");
    expectNullReference([&] { c.get_AxisOfSymmetry(); }, "get_AxisOfSymmetry");
    expectNullReference([&] { c.set_AxisOfSymmetry({}); }, "set_AxisOfSymmetry");
    expectNullReference([&] { c.get_Radius(); }, "get_Radius");
    expectNullReference([&] { c.set_Radius(1); }, "set_Radius");
    expectNullReference([&] { c.get_Height(); }, "get_Height");
    expectNullReference([&] { c.set_Height(1); }, "set_Height");
    expectNullReference([&] { c.IsBounded(); }, "IsBounded");
    expectNullReference([&] { c.TransformBy(t); }, "TransformBy");
    expectNullReference([&] { c.GetClosestPointTo({}); }, "GetClosestPointTo");
    expectNullReference([&] { c.ToOrVixObject(); }, "ToOrVixObject");
    expectNullReference([&] { c.ToString(); }, "ToString");
}

TEST(ZTCylinder, WithoutEngineObjectEveryMemberRaises) {
    ZTCylinder disposed(1.0, {0, 0, 0}, {0, 0, 1});
    disposed.Dispose();
    // A second Dispose must do nothing; an error raised here would fail the test.
    disposed.Dispose();
    expectEveryCylinderMemberRaises(disposed);

    ZTCylinder moved;
    ZTCylinder target(std::move(moved));
    // Using moved after the move is intended: its engine object has gone to target, which still
    // answers radius 0.
    expectEveryCylinderMemberRaises(moved);
    EXPECT_EQ(target.get_Radius(), 0.0);

    // No holder at all, or a holder without cylinder.
    std::vector<ZTCylinder> failed;
    {
        // The constructor must not throw when its allocation fails; the lack shows later, when a
        // member is called.
        kvtest::FailAllocations guard(0);
        failed.emplace_back();
    }
    {
        FailObjectsOf<Foundation::ZTCylinder> guard;
        failed.emplace_back(1.0, ZTVector3d(), ZTVector3d(0, 0, 1));
    }
    // Both guards have ended, so the errors come from the state of the objects and not from
    // failing allocations.
    for (ZTCylinder& c : failed) expectEveryCylinderMemberRaises(c);
}

Ref<Model::KestrionCamera> camera(Model::KestrionProjection projection, double height, double width,
                                  double focus, bool valid = true) {
    Model::KestrionCamera::Settings s;
    s.isValid = valid;
    s.projection = projection;
    s.viewHeight = height;
    s.viewWidth = width;
    s.focusDistance = focus;
    s.nearClip = 0.5;
    s.farClip = 200;
    return Runtime::makeRef<Model::KestrionCamera>(s);
}

// The two projections agree on a spread of points in front of the eye.
void expectSameProjection(const ZTProjection& a, const Foundation::ZTProjection& b,
                          const char* what) {
    // Nine points; y is fixed but not zero so that vertical scaling is compared too, and z runs
    // from the near distance 0.5 to 150, short of the far distance 200.
    for (double x : {-3.0, 0.0, 2.0}) {
        for (double z : {-0.5, -7.0, -150.0}) {
            const ZTVector3d p(x, 1.5, z);
            expectNear(a.TransformPoint(p), ZTVector3d(b.transformPoint(p.ToOrVixObject())), 1e-12,
                       what);
        }
    }
}

TEST(ZTProjection, CameraBecomesPerspectiveOrOrthographic) {
    using Model::KestrionProjection;
    struct Case {
        const char* what;
        Ref<Model::KestrionCamera> camera;
        double angle, ratio;  // for a perspective camera
    };
    // The expected angle is atan((height / 2) / focus) and the ratio is width / height: 10, 20 and
    // 5 give atan(1) = 45 degrees and 2.
    const Case perspective[] = {
        {"half the opening, not doubled", camera(KestrionProjection::Perspective, 10, 20, 5), 45,
         2},
        {"atan 0.5", camera(KestrionProjection::Perspective, 1, 1, 1), 26.56505117707799, 1},
    };
    for (const Case& c : perspective) {
        Foundation::ZTProjection expected;
        expected.setPerspective(c.angle, c.ratio, 0.5, 200);
        expectSameProjection(ZTProjection(c.camera), expected, c.what);
    }
    // A kind other than Perspective, the cast values 2 and -1 included, must give an orthographic
    // projection.
    for (auto kind : {KestrionProjection::Orthographic, static_cast<KestrionProjection>(2),
                      static_cast<KestrionProjection>(-1)}) {
        Foundation::ZTProjection expected;
        // Width 20 and height 6, spread evenly about the axis, give -10 to 10 and -3 to 3; the
        // focus distance 5 plays no part.
        expected.setOrthographic(-10, 10, -3, 3, 0.5, 200);
        expectSameProjection(ZTProjection(camera(kind, 6, 20, 5)), expected, "orthographic");
    }
    // A zero focus distance opens to 90 degrees and still reaches the engine.
    const ZTProjection wide(camera(KestrionProjection::Perspective, 2, 2, 0));
    Foundation::ZTProjection expected;
    // Half the height over a zero distance is infinite, and its arctangent is 90 degrees; width
    // over height is 1.
    expected.setPerspective(90, 1, 0.5, 200);
    expectSameProjection(wide, expected, "zero focus distance");
}

TEST(ZTProjection, MissingOrInvalidCameraRaisesItsText) {
    for (const auto& c : {Ref<Model::KestrionCamera>(),
                          camera(Model::KestrionProjection::Perspective, 1, 1, 1, false)}) {
        try {
            ZTProjection p(c);
            ADD_FAILURE() << "accepted";
        } catch (const Runtime::NullReferenceException& e) {
            EXPECT_EQ(e.get_Message(), String(u"Kestrion CameraInfo is null or invalid."));
        }
    }
}

TEST(ZTProjection, CopiesAreIndependent) {
    auto original = Runtime::makeRef<ZTProjection>();
    original->SetPerspective(30, 1.5, 1, 100);
    ZTProjection copy(original);
    // Changing the copy would show in original if the two shared one engine projection.
    copy.SetOrthographic(-1, 1, -1, 1, 1, 2);
    Foundation::ZTProjection expected;
    expected.setPerspective(30, 1.5, 1, 100);
    expectSameProjection(*original, expected, "original unchanged");
    expectSameProjection(ZTProjection(*original->ToOrVixObject()), expected, "engine copy");

    // ToOrVixObject shares the engine projection: one more reference.
    const auto shared = original->ToOrVixObject();
    // One reference belongs to original and one to shared; the temporary from the comparison above
    // was released at the end of its statement.
    EXPECT_EQ(shared.counter()->getRefCount(), 2u);
    EXPECT_THROW(ZTProjection{Ref<ZTProjection>()}, Runtime::NullReferenceException);
}

TEST(ZTProjection, InverseIsANewProjection) {
    ZTProjection p;
    p.SetPerspective(20, 1.25, 0.1, 500);
    const Ref<ZTProjection> inverse = p.GetInverse();
    // The point lies between the near distance 0.1 and the far distance 500, and the round trip is
    // tested in both orders.
    const ZTVector3d q(3, -2, -40);
    expectNear(inverse->TransformPoint(p.TransformPoint(q)), q, 1e-10);
    expectNear(p.TransformPoint(inverse->TransformPoint({0.1, 0.2, 0.3})), {0.1, 0.2, 0.3}, 1e-12);
}

void expectEveryProjectionMemberRaises(ZTProjection& p) {
    expectNullReference([&] { p.SetOrthographic(-1, 1, -1, 1, 1, 2); }, "SetOrthographic");
    expectNullReference([&] { p.SetPerspective(30, 1, 1, 2); }, "SetPerspective");
    expectNullReference([&] { p.TransformPoint({}); }, "TransformPoint");
    expectNullReference([&] { p.GetInverse(); }, "GetInverse");
    expectNullReference([&] { p.ToOrVixObject(); }, "ToOrVixObject");
}

TEST(ZTProjection, WithoutEngineObjectEveryMemberRaises) {
    auto disposed = Runtime::makeRef<ZTProjection>();
    disposed->Dispose();
    disposed->Dispose();
    expectEveryProjectionMemberRaises(*disposed);
    // Copying needs the source's engine projection, so here the constructor itself has to raise.
    expectNullReference([&] { ZTProjection copy(disposed); }, "copy of a disposed projection");

    std::vector<ZTProjection> failed;
    {
        kvtest::FailAllocations guard(0);
        failed.emplace_back();
    }
    {
        FailObjectsOf<Foundation::ZTProjection> guard;
        failed.emplace_back();
        failed.emplace_back(Foundation::ZTProjection());
    }
    for (ZTProjection& p : failed) expectEveryProjectionMemberRaises(p);

    // A camera projection whose engine object cannot be made.
    const auto perspective = camera(Model::KestrionProjection::Perspective, 1, 1, 1);
    // The camera is made before this guard, which lasts to the end of the test, so code added
    // below would run with engine projections failing.
    FailObjectsOf<Foundation::ZTProjection> guard;
    // Unlike the default constructor above, this one must raise at once when it has no engine
    // projection to set up.
    expectNullReference([&] { ZTProjection p(perspective); }, "camera without engine projection");
}

}  // namespace
