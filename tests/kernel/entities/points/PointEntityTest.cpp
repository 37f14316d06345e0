/*
 * Checks the implementation classes of positions and points on curves: which type codes an object
 * answers to, and how a position moves, compares, clones and reports changes. A 2d object here is
 * the 3d class given a 2d code through attach2d, so several cases build the same class twice and
 * differ just in that code. Notices are observed through a LocalObject linked as a dependent
 * before the change, with transforms and modifications counted separately.
 */
#include <gtest/gtest.h>

#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/EntityTestObjects.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPosition3d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::TestHelix;
using kvtest::LocalObject;

constexpr const char* kDependsOn = "PointOnCurve3d_Curve3d";  // first depends on second

// ---------------------------------------------------------- kinds and types

TEST(PointEntityKinds, KindAndTypeTable) {
    KvGeImpPosition3d position3d(1, 2, 3);
    KvGeImpPosition3d position2d(1, 2, 0);
    // attach2d changes the code and not the class: afterwards the public type is 4 while the kind
    // type stays 5.
    position2d.attach2d(nullptr, KvGeEntityType::kPosition2d);
    TestHelix helix(1.0, 0.5, KvGeImpInterval(0.0, 1.0));
    KvGeImpPointOnCurve3d onCurve3d(&helix, 0.5);
    KvGeImpPointOnCurve3d onCurve2d;
    onCurve2d.attach2d(nullptr, KvGeEntityType::kPointOnCurve2d);
    TestHelix curve2d(1.0, 0.0, KvGeImpInterval(0.0, 1.0));
    curve2d.attach2d(nullptr, KvGeEntityType::kCurve2d);

    struct Row {
        const KvGeImpEntity3d* object;
        const char* name;
        int publicType, kindType;
        // Codes answered true, each asked both as public and as kind code;
        // a code listed in only one sense is false in the other.
        std::initializer_list<int> bothSenses, publicOnly, kindOnly;
    };
    // Reading the second row: code 67 holds in both senses, code 4 holds as a public code alone,
    // and code 5 as a kind code alone, because the object is still implemented by the 3d class.
    const Row rows[] = {
        {&position3d, "position 3d", 5, 5, {5, 3, 1, 67}, {}, {}},
        {&position2d, "position 2d", 4, 5, {67}, {4, 2, 0}, {5, 3, 1}},
        {&onCurve3d, "point on curve 3d", 7, 7, {7, 3, 1, 67}, {}, {}},
        {&onCurve2d, "point on curve 2d", 6, 7, {67}, {6, 2, 0}, {7, 3, 1}},
        {&helix, "curve 3d", 15, 15, {15, 1, 67}, {}, {}},
        {&curve2d, "curve 2d", 14, 15, {67}, {14, 0}, {15, 1}},
    };
    // Codes 8, 19 and 21 appear in no row, so they check that isKindOf also refuses what it should
    // not claim.
    const int probes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 15, 19, 21, 67};
    for (const Row& row : rows) {
        EXPECT_EQ(row.object->type(true), row.publicType) << row.name;
        EXPECT_EQ(row.object->type(false), row.kindType) << row.name;
        for (int code : probes) {
            auto listed = [code](std::initializer_list<int> codes) {
                for (int c : codes)
                    if (c == code) return true;
                return false;
            };
            const bool both = listed(row.bothSenses);
            EXPECT_EQ(row.object->isKindOf(code, true), both || listed(row.publicOnly))
                << row.name << " public " << code;
            EXPECT_EQ(row.object->isKindOf(code, false), both || listed(row.kindOnly))
                << row.name << " kind " << code;
        }
    }
}

// ------------------------------------------------------------------ positions

TEST(Position, TranslationMovesThePointAndNotifiesItsMatrix) {
    KvGeImpPosition3d position(1, 2, 3);
    LocalObject watcher;
    // The link must be in place before the first move, or the counts below would start too late.
    ASSERT_TRUE(watcher.addLink(&position, kDependsOn));

    position.translateBy(KvGeVector3d(1, 0, 0));
    EXPECT_EQ(position.point(), KvGePoint3d(2, 2, 3));
    EXPECT_EQ(watcher.transformed, 1);
    EXPECT_TRUE(watcher.lastTransform.isEqualTo(KvGeMatrix3d::translation(KvGeVector3d(1, 0, 0))));

    // A quarter turn about the z axis takes (2, 2, 3) to (-2, 2, 3). The result is compared within
    // a tolerance because the cosine of M_PI / 2 is not exactly zero in floating point.
    const KvGeMatrix3d rotation =
        KvGeMatrix3d::rotation(M_PI / 2, KvGeVector3d(0, 0, 1), KvGePoint3d());
    position.transformBy(rotation);
    EXPECT_TRUE(position.point().isEqualTo(KvGePoint3d(-2, 2, 3)));
    EXPECT_EQ(watcher.transformed, 2);
    EXPECT_TRUE(watcher.lastTransform.isEqualTo(rotation));

    position.set(4, 5, 6);
    EXPECT_EQ(position.point(), KvGePoint3d(4, 5, 6));
    // The count is 1 and not 3: the two moves above reached the watcher as transforms, and set
    // alone counts as a modification.
    EXPECT_EQ(watcher.modified, 1);
}

TEST(Position, AssignmentTakesCodeAndPointAndNotifies) {
    KvGeImpPosition3d target(1, 1, 1);
    KvGeImpPosition3d source(7, 8, 0);
    source.attach2d(nullptr, KvGeEntityType::kPosition2d);
    LocalObject watcher;
    ASSERT_TRUE(watcher.addLink(&target, kDependsOn));

    // The target starts as a 3d position, so the 2d code it has afterwards can only come from the
    // source. A 2d code is stored negated, hence -4 for public type 4.
    target = source;
    EXPECT_EQ(target.point(), KvGePoint3d(7, 8, 0));
    EXPECT_EQ(target.entityType(), -4);
    EXPECT_EQ(watcher.modified, 1);
}

TEST(Position, EqualityNeedsTheSamePublicCode) {
    KvGeImpPosition3d a(1, 2, 0);
    KvGeImpPosition3d b(1, 2, 0);
    EXPECT_TRUE(a.isEqualTo(b, kvGeGlobalTol));
    b.attach2d(nullptr, KvGeEntityType::kPosition2d);
    EXPECT_FALSE(a.isEqualTo(b, kvGeGlobalTol));
    EXPECT_FALSE(b.isEqualTo(a, kvGeGlobalTol));

    // A point on a curve at the same point is another kind.
    TestHelix helix(1.0, 0.0, KvGeImpInterval(0.0, 1.0));
    // With radius 1 and no rise, parameter 0 gives (1, 0, 0), the coordinates of atStart. The
    // kinds are then the only difference, and both directions are asked because each side runs its
    // own isEqualTo.
    KvGeImpPointOnCurve3d onCurve(&helix, 0.0);
    KvGeImpPosition3d atStart(1, 0, 0);
    EXPECT_FALSE(atStart.isEqualTo(onCurve, kvGeGlobalTol));
    EXPECT_FALSE(onCurve.isEqualTo(atStart, kvGeGlobalTol));
}

TEST(Position, IsOnWithinThePointTolerance) {
    KvGeImpPosition3d position(1, 2, 3);
    // The global point tolerance lies between the two offsets: 1e-11 passes and 1e-9 does not,
    // until a tolerance of 1e-8 is passed in.
    EXPECT_TRUE(position.isOn(KvGePoint3d(1, 2, 3 + 1e-11), kvGeGlobalTol));
    EXPECT_FALSE(position.isOn(KvGePoint3d(1, 2, 3 + 1e-9), kvGeGlobalTol));
    EXPECT_TRUE(position.isOn(KvGePoint3d(1, 2, 3 + 1e-9), KvGeTol(1e-8, 1e-12)));
    // Through the point-entity base as well.
    const KvGeImpPointEnt3d& base = position;
    // The qualified name switches off virtual dispatch, so this runs the base class's own isOn and
    // not an override.
    EXPECT_TRUE(base.KvGeImpPointEnt3d::isOn(KvGePoint3d(1, 2, 3 + 1e-11), kvGeGlobalTol));
    EXPECT_FALSE(base.KvGeImpPointEnt3d::isOn(KvGePoint3d(1, 2, 3 + 1e-9), kvGeGlobalTol));
}

TEST(Position, ClonesKeepCodeAndPointAndFailCleanly) {
    KvGeImpPosition3d position(3, 4, 0);
    position.attach2d(nullptr, KvGeEntityType::kPosition2d);
    // Both clones are made before the first pass of the loop, and the caller owns them, so each
    // pass deletes its own.
    for (KvGeImpObject* clone : {position.copy(), position.copyNear(&position)}) {
        ASSERT_NE(clone, nullptr);
        auto* copy = static_cast<KvGeImpPosition3d*>(clone);
        EXPECT_EQ(copy->entityType(), -4);
        EXPECT_TRUE(copy->isEqualTo(position, kvGeGlobalTol));
        delete copy;
    }
    // Allocation fails from here to the end of the test. Both ways of cloning must report that as
    // null and must not throw.
    kvtest::FailAllocations failing;
    EXPECT_EQ(position.copy(), nullptr);
    EXPECT_EQ(position.copyNear(&position), nullptr);
}

}  // namespace
