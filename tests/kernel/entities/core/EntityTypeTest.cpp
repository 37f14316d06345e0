/*
 * Pins the numeric type codes at compile time and checks how kind tests answer at run time, first
 * for a bare object, then for an entity, then through handles. An entity stores one signed code:
 * its magnitude is the public type and a negative sign marks a 2-D handle. Kind questions come in
 * a public form, which follows that sign, and an implementation form, which does not. Attaching a
 * handle is what sets the sign, so the last test reads the stored code after each attachment.
 */
#include <gtest/gtest.h>

#include "tests/kernel/entities/EntityTestObjects.h"
#include "kernel/entities/core/KvGeEntity2d.h"
#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/entities/core/KvGeEntityType.h"

namespace {

using kvtest::TestEntity;
using kvtest::TestObject;

// The codes are written to files ahead of every entity: they must never move.
using T = KvGeEntityType;
// These checks run in the compiler, so a renumbered constant stops the build before a test can
// run.
static_assert(T::kEntity2d == 0 && T::kEntity3d == 1);
static_assert(T::kPointEnt2d == 2 && T::kPointEnt3d == 3);
static_assert(T::kPosition2d == 4 && T::kPosition3d == 5);
static_assert(T::kPointOnCurve2d == 6 && T::kPointOnCurve3d == 7);
static_assert(T::kPointOnSurface == 8);
static_assert(T::kBoundedPlane == 9);
static_assert(T::kCircArc2d == 10 && T::kCircArc3d == 11);
static_assert(T::kCurve2d == 14 && T::kCurve3d == 15);
static_assert(T::kEllipArc2d == 16 && T::kEllipArc3d == 17);
static_assert(T::kLine2d == 18 && T::kLine3d == 19);
static_assert(T::kLinearEnt2d == 20 && T::kLinearEnt3d == 21);
static_assert(T::kLineSeg2d == 22 && T::kLineSeg3d == 23);
static_assert(T::kPlanarEnt == 24);
static_assert(T::kPlane == 25);
static_assert(T::kRay2d == 26 && T::kRay3d == 27);
static_assert(T::kSurface == 28);
static_assert(T::kSphere == 29);
static_assert(T::kCylinder == 30);
static_assert(T::kTorus == 31);
static_assert(T::kCone == 32);
// The spline family keeps its 2-D and 3-D codes six apart (33 and 39, 34 and 40, 36 and 42, 38 and
// 44), so one code cannot be derived from the other by adding one.
static_assert(T::kSplineEnt2d == 33 && T::kSplineEnt3d == 39);
static_assert(T::kPolyline2d == 34 && T::kPolyline3d == 40);
static_assert(T::kAugPolyline3d == 41);
static_assert(T::kNurbCurve2d == 36 && T::kNurbCurve3d == 42);
static_assert(T::kDiscreteSpline3d == 43);
static_assert(T::kCubicSplineCurve2d == 38 && T::kCubicSplineCurve3d == 44);
static_assert(T::kCompositeCurve2d == 46 && T::kCompositeCurve3d == 47);
static_assert(T::kExternalSurface == 48);
static_assert(T::kNurbSurface == 49);
static_assert(T::kOffsetSurface == 51);
// The one pair here whose 2-D code is the larger.
static_assert(T::kExternalCurve2d == 55 && T::kExternalCurve3d == 54);
static_assert(T::kCurveCurveInt2d == 59 && T::kCurveCurveInt3d == 60);
static_assert(T::kBoundBlock2d == 61 && T::kBoundBlock3d == 62);
static_assert(T::kOffsetCurve2d == 63 && T::kOffsetCurve3d == 64);
static_assert(T::kObject == 67);
static_assert(T::kCurveSampleData == 72);
static_assert(T::kEllipCone == 73);
static_assert(T::kIntervalBoundBlock == 75);
static_assert(T::kExternalObject == 77);
static_assert(T::kCurveSurfaceInt == 78);
static_assert(T::kSurfaceSurfaceInt == 79);

// One question to isKindOf with its expected answer; asPublic chooses between the public view and
// that of the implementation.
struct KindCase {
    int code;
    bool asPublic;
    bool expected;
};

void expectKinds(const KvGeImpObject& object, std::initializer_list<KindCase> cases,
                 const char* what) {
    for (const KindCase& c : cases)
        EXPECT_EQ(object.isKindOf(c.code, c.asPublic), c.expected)
            << what << ": code " << c.code << (c.asPublic ? " public" : " implementation");
}

// Every level asks its base once its own codes do not match; the root answers 67.
TEST(EntityType, KindTestsOfTheRootLevel) {
    // Code 75 is refused although it also names a plain object kind: siblings share the root 67
    // and nothing else. Code 1 fails because a bare object is no entity.
    TestObject cache(KvGeEntityType::kCurveSampleData);
    EXPECT_EQ(cache.type(false), 72);
    EXPECT_EQ(cache.type(true), 72);
    expectKinds(cache,
                {{72, false, true}, {72, true, true}, {67, false, true}, {67, true, true},
                 {1, false, false}, {1, true, false}, {0, true, false}, {75, false, false}},
                "object");
}

// The entity level in both signs of the stored code; the sign alone says
// whether the implementation serves a 2-D handle.
TEST(EntityType, KindTestsOfTheEntityLevelInBothSigns) {
    TestEntity line3d(KvGeEntityType::kLine3d);
    EXPECT_EQ(line3d.type(true), 19);
    // The implementation reports the general 3-D entity code, whatever public kind it stores. That
    // is why code 19 fails in the implementation form below.
    EXPECT_EQ(line3d.type(false), 1);
    expectKinds(line3d,
                {{1, true, true}, {1, false, true}, {0, true, false}, {0, false, false},
                 {67, true, true}, {67, false, true}, {19, false, false}},
                "3-D entity");

    // With a negative code the public form answers to 0 and not to 1, while the implementation
    // form still answers to 1: the object behind a 2-D handle remains a 3-D entity.
    TestEntity line2d(-KvGeEntityType::kLine2d);
    EXPECT_EQ(line2d.entityType(), -18);
    EXPECT_EQ(line2d.type(true), 18) << "the public code comes back without its sign";
    expectKinds(line2d,
                {{0, true, true}, {1, true, false}, {1, false, true}, {0, false, false},
                 {67, true, true}, {67, false, true}},
                "2-D entity");
}

// Attaching decides the sign: a 2-D handle stores -|code|.
TEST(EntityType, AttachingSetsTheSignOfTheStoredCode) {
    auto* imp = new TestEntity(KvGeEntityType::kCircArc3d);
    KvGeEntity2d arc2d(imp, KvGeHandleOwnership::kOwnsImp);
    imp->attach2d(&arc2d, KvGeEntityType::kCircArc2d);
    EXPECT_EQ(imp->entityType(), -10);
    // Passing a code that is already negative must not flip it back to +10; the magnitude is taken
    // first and then negated.
    imp->attach2d(&arc2d, -KvGeEntityType::kCircArc2d);
    EXPECT_EQ(imp->entityType(), -10);
    EXPECT_EQ(arc2d.type(), 10);
    EXPECT_TRUE(arc2d.isKindOf(KvGeEntityType::kEntity2d));
    EXPECT_FALSE(arc2d.isKindOf(KvGeEntityType::kEntity3d));

    // The 3-D handle attaches in its constructor and leaves the stored 11 positive.
    auto* imp3 = new TestEntity(KvGeEntityType::kCircArc3d);
    KvGeEntity3d arc3d(imp3, KvGeHandleOwnership::kOwnsImp);
    EXPECT_EQ(imp3->entityType(), 11);
    EXPECT_TRUE(arc3d.isKindOf(KvGeEntityType::kEntity3d));
    EXPECT_FALSE(arc3d.isKindOf(KvGeEntityType::kEntity2d));
    EXPECT_TRUE(arc3d.isKindOf(KvGeEntityType::kObject));
}

}  // namespace
