#include <gtest/gtest.h>

#include "tests/kernel/entities/EntityTestObjects.h"
#include "kernel/entities/core/KvGeEntity2d.h"
#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/entities/core/KvGeEntityType.h"

namespace {

using kvtest::TestEntity;
using kvtest::TestObject;

// The codes are written to files ahead of every entity: they must never move.
TEST(EntityType, CodesOfEveryKind) {
    struct Row {
        int code2d;  // -1: the kind has no 2-D form
        int code3d;
        int expected2d;
        int expected3d;
    };
    using T = KvGeEntityType;
    const Row rows[] = {
        {T::kEntity2d, T::kEntity3d, 0, 1},
        {T::kPointEnt2d, T::kPointEnt3d, 2, 3},
        {T::kPosition2d, T::kPosition3d, 4, 5},
        {T::kPointOnCurve2d, T::kPointOnCurve3d, 6, 7},
        {-1, T::kPointOnSurface, -1, 8},
        {-1, T::kBoundedPlane, -1, 9},
        {T::kCircArc2d, T::kCircArc3d, 10, 11},
        {T::kCurve2d, T::kCurve3d, 14, 15},
        {T::kEllipArc2d, T::kEllipArc3d, 16, 17},
        {T::kLine2d, T::kLine3d, 18, 19},
        {T::kLinearEnt2d, T::kLinearEnt3d, 20, 21},
        {T::kLineSeg2d, T::kLineSeg3d, 22, 23},
        {-1, T::kPlanarEnt, -1, 24},
        {-1, T::kPlane, -1, 25},
        {T::kRay2d, T::kRay3d, 26, 27},
        {-1, T::kSurface, -1, 28},
        {-1, T::kSphere, -1, 29},
        {-1, T::kCylinder, -1, 30},
        {-1, T::kTorus, -1, 31},
        {-1, T::kCone, -1, 32},
        {T::kSplineEnt2d, T::kSplineEnt3d, 33, 39},
        {T::kPolyline2d, T::kPolyline3d, 34, 40},
        {-1, T::kAugPolyline3d, -1, 41},
        {T::kNurbCurve2d, T::kNurbCurve3d, 36, 42},
        {-1, T::kDiscreteSpline3d, -1, 43},
        {T::kCubicSplineCurve2d, T::kCubicSplineCurve3d, 38, 44},
        {T::kCompositeCurve2d, T::kCompositeCurve3d, 46, 47},
        {-1, T::kExternalSurface, -1, 48},
        {-1, T::kNurbSurface, -1, 49},
        {-1, T::kOffsetSurface, -1, 51},
        {T::kExternalCurve2d, T::kExternalCurve3d, 55, 54},
        {T::kCurveCurveInt2d, T::kCurveCurveInt3d, 59, 60},
        {T::kBoundBlock2d, T::kBoundBlock3d, 61, 62},
        {T::kOffsetCurve2d, T::kOffsetCurve3d, 63, 64},
        {-1, T::kObject, -1, 67},
        {-1, T::kCurveSampleData, -1, 72},
        {-1, T::kEllipCone, -1, 73},
        {-1, T::kIntervalBoundBlock, -1, 75},
        {-1, T::kExternalObject, -1, 77},
        {-1, T::kCurveSurfaceInt, -1, 78},
        {-1, T::kSurfaceSurfaceInt, -1, 79},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.code2d, r.expected2d);
        EXPECT_EQ(r.code3d, r.expected3d);
    }
}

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
    EXPECT_EQ(line3d.type(false), 1);
    expectKinds(line3d,
                {{1, true, true}, {1, false, true}, {0, true, false}, {0, false, false},
                 {67, true, true}, {67, false, true}, {19, false, false}},
                "3-D entity");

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
    imp->attach2d(&arc2d, -KvGeEntityType::kCircArc2d);
    EXPECT_EQ(imp->entityType(), -10);
    EXPECT_EQ(arc2d.type(), 10);
    EXPECT_TRUE(arc2d.isKindOf(KvGeEntityType::kEntity2d));
    EXPECT_FALSE(arc2d.isKindOf(KvGeEntityType::kEntity3d));

    auto* imp3 = new TestEntity(KvGeEntityType::kCircArc3d);
    KvGeEntity3d arc3d(imp3, KvGeHandleOwnership::kOwnsImp);
    EXPECT_EQ(imp3->entityType(), 11);
    EXPECT_TRUE(arc3d.isKindOf(KvGeEntityType::kEntity3d));
    EXPECT_FALSE(arc3d.isKindOf(KvGeEntityType::kEntity2d));
    EXPECT_TRUE(arc3d.isKindOf(KvGeEntityType::kObject));
}

}  // namespace
