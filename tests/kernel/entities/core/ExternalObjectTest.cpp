// The external representations that entities keep, with the stand-in
// extension library ("present") and without it ("absent"), and the holder's
// own behaviour, which needs no library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/kernel/entities/EntityTestObjects.h"
#include "tests/kernel/entities/surface/SurfaceTestSurfaces.h"
#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/entities/core/KvGeImpExternalObject.h"
#include "kernel/entities/points/KvGeImpPointOnSurface.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/extension/KvGeExtensionBridge.h"
#include "kernel/extension/KvGeExtensionEntries.h"
#include "kernel/extension/KvGeExtensionNames.h"
#include "tests/support/KvGeTestHooks.h"
#include "tests/kernel/extension/ExtensionTestModule.h"

namespace {

using kvgextest::ExternalObject;
using kvtest::TestEntity;
using kvtest::TestSegment;
using kvtest::TestTorus;

constexpr const char* kRelation = KvGeImpExternalObject::kEntityRelation;

// When the variable is unset the answer is false for both names, so both library fixtures skip and
// just the holder tests run. The null check keeps strcmp from reading a null pointer.
bool moduleCaseIs(const char* which) {
    const char* value = std::getenv("VLMZT_EXTENSION_CASE");
    return value != nullptr && std::strcmp(value, which) == 0;
}

// A curve whose representation comes from the library's curve entry.
class ExternalCurve : public TestSegment {
public:
    ExternalCurve() : TestSegment(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1)) {}
    void* createExternalObject() override {
        // The entry only keeps the address it is given.
        static const KvGeEntity3d handle;
        // The handle is static because its address outlives the call inside the representation. It
        // is not this curve's own handle, so the curve tests compare the kind of the result and
        // not its source.
        return kvGeExtCreateCurveForPolyline(handle, nullptr);
    }
};

// Looks up the holder without making one, unlike externalObject(), and gives null when the entity
// has none. The cast relies on this relation leading to holders.
const KvGeImpExternalObject* holderOf(const KvGeImpEntity3d& entity) {
    const DependencyLink* link = entity.firstLink(kRelation);
    return link ? static_cast<const KvGeImpExternalObject*>(link->second()) : nullptr;
}

// ------------------------------------------------------ the holder itself

TEST(ExternalObjectHolder, KindSeventySevenOnly) {
    // The surface kind describes what is held, not the holder itself, so the holder must not pass
    // for a surface.
    const KvGeImpExternalObject holder(nullptr, KvGeEntityType::kSurface);
    for (bool asPublic : {false, true}) {
        EXPECT_EQ(holder.type(asPublic), KvGeEntityType::kExternalObject);
        EXPECT_TRUE(holder.isKindOf(KvGeEntityType::kExternalObject, asPublic));
        EXPECT_TRUE(holder.isKindOf(KvGeEntityType::kObject, asPublic));
        EXPECT_FALSE(holder.isKindOf(KvGeEntityType::kSurface, asPublic));
        EXPECT_FALSE(holder.isKindOf(KvGeEntityType::kEntity3d, asPublic));
        EXPECT_FALSE(holder.isKindOf(KvGeEntityType::kCurve3d, asPublic));
    }
}

TEST(ExternalObjectHolder, EntityOfNoKnownKindKeepsANullCurveHolder) {
    // A position is neither a curve nor a surface, so there is nothing to create. The null answer
    // is stored all the same, in a holder marked as a curve.
    TestEntity entity(KvGeEntityType::kPosition3d);
    EXPECT_EQ(entity.externalObject(), nullptr);
    const KvGeImpExternalObject* holder = holderOf(entity);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->externalKind(), KvGeEntityType::kCurve3d);
    EXPECT_EQ(holder->externalPtr(), nullptr);
    // Kept, and asked for again from the cache.
    EXPECT_EQ(entity.externalObject(), nullptr);
    // Still one link and the same holder: a null answer is remembered just like a real one.
    EXPECT_EQ(entity.countLinksAsFirst(kRelation), 1);
    EXPECT_EQ(holderOf(entity), holder);
}

TEST(ExternalObjectHolder, EveryChangeOfTheEntityDropsIt) {
    struct Case {
        const char* name;
        void (*change)(TestEntity&);
    };
    // Lambdas without captures convert to plain function pointers, so each row can carry its own
    // change. A changed interval counts here, whereas entries holding interval bound blocks
    // survive it.
    const Case cases[] = {
        {"modified", [](TestEntity& e) { e.notifyModified(); }},
        {"transformed", [](TestEntity& e) { e.transformBy(KvGeMatrix3d::translation(KvGeVector3d(1, 0, 0))); }},
        {"interval changed", [](TestEntity& e) { e.notifyIntervalChanged(); }},
    };
    for (const Case& c : cases) {
        TestEntity entity(KvGeEntityType::kPosition3d);
        // Called for its side effect of hanging a holder on the entity; the returned pointer is
        // null and not needed.
        entity.externalObject();
        ASSERT_NE(holderOf(entity), nullptr) << c.name;
        c.change(entity);
        EXPECT_EQ(holderOf(entity), nullptr) << c.name;
        // The link has to go along with the holder, or the entity would keep a link to a deleted
        // object.
        EXPECT_EQ(entity.headLink(), nullptr) << c.name;
        entity.externalObject();
        EXPECT_NE(holderOf(entity), nullptr) << c.name;
    }
}

TEST(ExternalObjectHolder, GoesWithItsEntity) {
    // The count is compared with its earlier value rather than with zero, since other live
    // allocations may exist in the process.
    const long before = kvtest::AllocationCounter::live();
    auto* entity = new TestEntity(KvGeEntityType::kPosition3d);
    entity->externalObject();
    ASSERT_NE(holderOf(*entity), nullptr);
    delete entity;
    // The holder, the link and the link lists went with it.
    EXPECT_EQ(kvtest::AllocationCounter::live(), before);
}

TEST(ExternalObjectHolder, PointsOnSurfacesSurviveTheirHoldersDeparture) {
    TestTorus torus(3.0, 1.0);
    KvGeImpPointOnSurface pos(&torus, KvGePoint2d(0, 0));
    EXPECT_EQ(pos.externalObject(), nullptr);
    EXPECT_EQ(holderOf(pos)->externalKind(), KvGeEntityType::kCurve3d);
    // Moving the point drops its holder while the link to the torus has to stay; removing the
    // wrong link would lose the surface checked below.
    pos.setParameter(KvGePoint2d(1, 1));
    EXPECT_EQ(holderOf(pos), nullptr);
    EXPECT_EQ(pos.surface(), &torus);
}

// ------------------------------------------------------- with the library

class ExternalObjectPresent : public testing::Test {
protected:
    // Without the right case the test skips before any lookup, leaving the three pointers null.
    // The closing reset gives every test zeroed counters and the normal bindings.
    void SetUp() override {
        if (!moduleCaseIs("present")) GTEST_SKIP() << "needs the extension module on the library path";
        reset = reinterpret_cast<kvgextest::ResetFn*>(lookUp(kvgextest::kResetName));
        ASSERT_NE(reset, nullptr) << "extension module not loaded";
        state = reinterpret_cast<kvgextest::StateFn*>(lookUp(kvgextest::kStateName))();
        bind = reinterpret_cast<kvgextest::BindFn*>(lookUp(kvgextest::kBindName));
        reset();
    }
    void TearDown() override {
        // TearDown also runs after SetUp has skipped or failed, when reset may still be null.
        if (reset != nullptr) reset();
    }

    static void* lookUp(const char* name) { return kvGeExtensionProcAddress(nullptr, name); }

    kvgextest::ResetFn* reset = nullptr;
    // Points at the module's own counters, so reading through it after a call shows the current
    // values.
    kvgextest::State* state = nullptr;
    kvgextest::BindFn* bind = nullptr;
};

// First in the file: the surface site must not have found its entry yet.
TEST_F(ExternalObjectPresent, NullIsKeptUntilTheEntityChanges) {
    TestTorus torus(3.0, 1.0);
    // Binding the name to null hides the surface entry, so the first request finds nothing to
    // call.
    ASSERT_TRUE(bind(KvGeExtensionName::kCreateExternalSurface, nullptr));
    void* first = torus.externalObject();
    // An entry that was found once is remembered for the process, and hiding it afterwards has no
    // effect. The test can then prove nothing and skips.
    if (first != nullptr) GTEST_SKIP() << "the surface entry was found by an earlier test of this process";
    reset();
    // The library is back, but the entity's answer is kept.
    EXPECT_EQ(torus.externalObject(), nullptr);
    // No creation was even tried: the cached null answered before the entry was looked up.
    EXPECT_EQ(state->surfacesCreated, 0);

    // The shape change drops the holder with its null, so the next request searches again and now
    // finds the entry.
    torus.setShapeValue(0, 4.0);
    EXPECT_EQ(state->surfacesDeleted, 0);  // there was nothing to release
    EXPECT_NE(torus.externalObject(), nullptr);
    EXPECT_EQ(state->surfacesCreated, 1);
}

TEST_F(ExternalObjectPresent, OneRepresentationUntilTheEntityChanges) {
    TestTorus torus(3.0, 1.0);
    void* made = torus.externalObject();
    ASSERT_NE(made, nullptr);
    const auto* external = static_cast<const ExternalObject*>(made);
    EXPECT_EQ(external->kind, KvGeEntityType::kSurface);
    EXPECT_EQ(external->source, &torus);
    // The second request returns the same pointer and the creation count stays at one, so the
    // answer came from the holder.
    EXPECT_EQ(torus.externalObject(), made);
    EXPECT_EQ(state->surfacesCreated, 1);
    EXPECT_EQ(holderOf(torus)->externalKind(), KvGeEntityType::kSurface);

    struct Change {
        const char* name;
        void (*apply)(TestTorus&);
    };
    const Change changes[] = {
        {"shape", [](TestTorus& t) { t.setShapeValue(1, 0.5); }},
        {"transform", [](TestTorus& t) { t.transformBy(KvGeMatrix3d::translation(KvGeVector3d(0, 1, 0))); }},
        {"envelope", [](TestTorus& t) { t.setEnvelope(KvGeImpInterval(0.0, 1.0), KvGeImpInterval(0.0, 1.0)); }},
        {"orientation", [](TestTorus& t) { t.reverseNormal(); }},
    };
    // Counts the representations made so far. Each change must release the current one at once but
    // create nothing until the next request: after the first change 1 is deleted and 1 created,
    // after the request 2 are created. The four changes end with 5 created and 4 deleted.
    long created = 1;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply(torus);
        EXPECT_EQ(state->surfacesDeleted, created);
        EXPECT_EQ(state->surfacesCreated, created);
        void* again = torus.externalObject();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(torus.externalObject(), again);
        EXPECT_EQ(state->surfacesCreated, ++created);
    }
    // The holder's kind selects the release function, so a surface must never reach the one for
    // curves.
    EXPECT_EQ(state->curvesDeleted, 0);
}

TEST_F(ExternalObjectPresent, PlanesAskTheSurfaceEntryOnce) {
    KvGePlane plane(KvGePoint3d(1, 2, 3), KvGeVector3d(0, 0, 1));
    // The reference is taken once and used to the end, which requires the plane's changes to alter
    // its implementation in place and not replace it.
    KvGeImpEntity3d& imp = *plane.impEntity();
    void* made = imp.externalObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<const ExternalObject*>(made)->source, &imp);
    EXPECT_EQ(imp.externalObject(), made);
    EXPECT_EQ(state->surfacesCreated, 1);

    plane.transformBy(KvGeMatrix3d::rotation(0.3, KvGeVector3d(1, 0, 0), KvGePoint3d()));
    EXPECT_EQ(state->surfacesDeleted, 1);
    void* second = imp.externalObject();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(state->surfacesCreated, 2);
    // Resetting the geometry through the handle counts as a change just as the transformation did,
    // so the second representation is released too.
    plane.set(KvGePoint3d(), KvGeVector3d(1, 0, 0));
    EXPECT_EQ(state->surfacesDeleted, 2);
}

// Covers an entity deleted from the heap and one leaving its scope. Two creations against two
// deletions show one release for each representation.
TEST_F(ExternalObjectPresent, DestroyingTheEntityReleasesItsRepresentation) {
    auto* heap = new TestTorus(3.0, 1.0);
    ASSERT_NE(heap->externalObject(), nullptr);
    delete heap;
    EXPECT_EQ(state->surfacesDeleted, 1);
    {
        TestTorus local(3.0, 1.0);
        ASSERT_NE(local.externalObject(), nullptr);
    }
    EXPECT_EQ(state->surfacesDeleted, 2);
    EXPECT_EQ(state->surfacesCreated, 2);
}

TEST_F(ExternalObjectPresent, CurvesReleaseThroughTheCurveEntry) {
    ExternalCurve curve;
    void* made = curve.externalObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<const ExternalObject*>(made)->kind, KvGeEntityType::kCurve3d);
    EXPECT_EQ(holderOf(curve)->externalKind(), KvGeEntityType::kCurve3d);
    // Changing the curve releases its representation through the curve function, leaving the
    // surface counter at zero.
    curve.setCoefficient(0, 0.5);
    EXPECT_EQ(state->curvesDeleted, 1);
    EXPECT_EQ(state->surfacesDeleted, 0);
    EXPECT_NE(curve.externalObject(), nullptr);
    EXPECT_EQ(state->curvesCreated, 2);
}

TEST_F(ExternalObjectPresent, CopiesOfAHolderHoldNothing) {
    TestTorus torus(3.0, 1.0);
    void* made = torus.externalObject();
    ASSERT_NE(made, nullptr);
    const KvGeImpExternalObject* holder = holderOf(torus);
    // A copy keeps the kind but not the pointer. If it kept both, deleting the copy would release
    // a representation that the torus still uses, and the torus would release it again later.
    auto* near = static_cast<KvGeImpExternalObject*>(holder->copyNear(holder));
    auto* plain = static_cast<KvGeImpExternalObject*>(holder->copy());
    for (KvGeImpExternalObject* copy : {near, plain}) {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, holder);
        EXPECT_EQ(copy->externalPtr(), nullptr);
        EXPECT_EQ(copy->externalKind(), KvGeEntityType::kSurface);
        EXPECT_EQ(copy->headLink(), nullptr);
        delete copy;
    }
    EXPECT_EQ(state->surfacesDeleted, 0);
    // The torus still has its representation after both copies are gone, and the change below
    // releases it exactly once.
    EXPECT_EQ(torus.externalObject(), made);
    torus.reverseNormal();
    EXPECT_EQ(state->surfacesDeleted, 1);
}

TEST_F(ExternalObjectPresent, RepresentationThatCannotBeKeptIsReleased) {
    TestTorus torus(3.0, 1.0);
    // The holder, then the link cannot be allocated.
    for (long allowed : {0L, 1L}) {
        SCOPED_TRACE(allowed);
        {
            // The failure mode ends with this block, so the checks that follow run with normal
            // allocation.
            kvtest::FailAllocations fail(allowed);
            EXPECT_EQ(torus.externalObject(), nullptr);
        }
        EXPECT_EQ(holderOf(torus), nullptr);
        EXPECT_EQ(state->surfacesCreated, allowed + 1);
        EXPECT_EQ(state->surfacesDeleted, allowed + 1);
    }
    // A failed attempt leaves no holder and so no remembered null, and the next request simply
    // tries again.
    EXPECT_NE(torus.externalObject(), nullptr);
    EXPECT_EQ(state->surfacesDeleted, 2);
}

// ---------------------------------------------------- without the library

class ExternalObjectAbsent : public testing::Test {
protected:
    void SetUp() override {
        if (!moduleCaseIs("absent")) GTEST_SKIP() << "needs the extension module out of reach";
    }
};

TEST_F(ExternalObjectAbsent, SurfacesAndCurvesGetNullAndLiveOn) {
    auto* torus = new TestTorus(3.0, 1.0);
    ExternalCurve curve;
    // The second round shows that dropping a holder of null and asking again works repeatedly.
    // Within a round, the second request to the torus is answered from its holder.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(torus->externalObject(), nullptr);
        EXPECT_EQ(torus->externalObject(), nullptr);
        EXPECT_EQ(curve.externalObject(), nullptr);
        ASSERT_NE(holderOf(*torus), nullptr);
        EXPECT_EQ(holderOf(*torus)->externalKind(), KvGeEntityType::kSurface);
        EXPECT_EQ(holderOf(curve)->externalKind(), KvGeEntityType::kCurve3d);
        torus->transformBy(KvGeMatrix3d::translation(KvGeVector3d(1, 2, 3)));
        curve.setCoefficient(0, 0.25);
        EXPECT_EQ(holderOf(*torus), nullptr);
        EXPECT_EQ(holderOf(curve), nullptr);
    }
    // Hangs one more null holder on the torus, so the deletion that follows also covers a holder
    // with nothing to release.
    EXPECT_EQ(torus->externalObject(), nullptr);
    delete torus;
    KvGePlane plane;
    EXPECT_EQ(plane.impEntity()->externalObject(), nullptr);
    plane.reverseNormal();
    EXPECT_EQ(plane.impEntity()->externalObject(), nullptr);
    // The release entries are missing too: nothing happens.
    KvGeImpSurface::deleteExternalSurface(&curve);
    // With no release entry to call, the pointer is left untouched. That is why the address of a
    // local curve can be passed here and the curve still be destroyed normally at the end of the
    // test.
    KvGeImpCurve3d::deleteExternalCurve(&curve);
}

}  // namespace
