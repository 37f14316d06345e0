// The entity factory: which codes it makes in which dimension, what it
// makes, where it puts it, and that it never hands out half a handle.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "kernel/entities/arcs/KvGeCircArc2d.h"
#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/entities/core/KvGeImpEntity3d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/points/KvGePointOnCurve3d.h"
#include "kernel/io/KvGeEntityFactory.h"
#include "kernel/io/KvGeFileIOX.h"
#include "tests/kernel/io/FilerTestEntities.h"
#include "tests/kernel/io/RecordingFiler.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using Type = KvGeEntityType;

// Both the test of the kinds and the failing allocation test run from these two sets. A kind added
// to the factory has to be entered here, or the first of them finds a handle where it expects
// null.
const std::set<int> kKernelCodes2d = {
    Type::kPosition2d,  Type::kPointOnCurve2d,      Type::kCircArc2d,         Type::kEllipArc2d,
    Type::kLine2d,      Type::kLineSeg2d,           Type::kRay2d,             Type::kPolyline2d,
    Type::kNurbCurve2d, Type::kCubicSplineCurve2d,  Type::kCompositeCurve2d,  Type::kCurveCurveInt2d,
    Type::kBoundBlock2d, Type::kOffsetCurve2d};
const std::set<int> kKernelCodes3d = {
    Type::kPosition3d,      Type::kPointOnCurve3d,     Type::kPointOnSurface,    Type::kBoundedPlane,
    Type::kCircArc3d,       Type::kEllipArc3d,         Type::kLine3d,            Type::kLineSeg3d,
    Type::kPlane,           Type::kRay3d,              Type::kPolyline3d,        Type::kAugPolyline3d,
    Type::kNurbCurve3d,     Type::kCubicSplineCurve3d, Type::kCompositeCurve3d,  Type::kCurveCurveInt3d,
    Type::kBoundBlock3d,    Type::kOffsetCurve3d};

// Every code from -2 to 80: the kernel's own kinds come back as owning
// handles of their code, everything else (abstract and internal kinds, the
// other dimension's codes, codes of no kind) as null. The extension's kinds
// are left to the suites that control the library.
TEST(EntityFactory, MakesExactlyItsKinds) {
    // Skipped for the 3-D factory only. The 2-D factory is still asked for these codes and must
    // answer null.
    const std::set<int> extension = {Type::kSphere, Type::kCylinder, Type::kTorus, Type::kCone,
                                     Type::kExternalSurface, Type::kNurbSurface, Type::kOffsetSurface,
                                     Type::kExternalCurve3d, Type::kEllipCone};
    for (std::int32_t code = -2; code <= 80; ++code) {
        SCOPED_TRACE(code);
        // The factory returns a raw pointer that the caller owns, so it goes straight into a
        // unique_ptr.
        const std::unique_ptr<KvGeEntity2d> made2d(kvGeCreateEntity2d(code, nullptr));
        if (kKernelCodes2d.count(code)) {
            // An ASSERT, because the lines below dereference the handle.
            ASSERT_NE(made2d, nullptr);
            EXPECT_EQ(made2d->type(), code);
            EXPECT_EQ(made2d->ownership(), KvGeHandleOwnership::kOwnsImp);
            // 2-D implementations carry the negated code while their handle reports the positive
            // one. In 3-D, handle and implementation agree.
            EXPECT_EQ(made2d->impEntity()->entityType(), -code);
        } else {
            EXPECT_EQ(made2d, nullptr);
        }
        // Has to come after the 2-D checks, or those would be skipped for the extension's codes as
        // well.
        if (extension.count(code)) continue;
        const std::unique_ptr<KvGeEntity3d> made3d(kvGeCreateEntity3d(code, nullptr));
        if (kKernelCodes3d.count(code)) {
            ASSERT_NE(made3d, nullptr);
            EXPECT_EQ(made3d->type(), code);
            EXPECT_EQ(made3d->ownership(), KvGeHandleOwnership::kOwnsImp);
            EXPECT_EQ(made3d->impEntity()->entityType(), code);
        } else {
            EXPECT_EQ(made3d, nullptr);
        }
    }
}

TEST(EntityFactory, DefaultLineIsTheXAxis) {
    const std::int32_t code = Type::kLine3d;
    const std::unique_ptr<KvGeEntity3d> made(kvGeCreateEntity3d(code, nullptr));
    // The cast gives null both for a null handle and for one of another class, so the single
    // assertion below covers the two failures.
    const auto* line = dynamic_cast<const KvGeLine3d*>(made.get());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isEqualTo(KvGeLine3d::kXAxis, kvGeGlobalTol));
    // The same line can be described from many base points, so the origin is checked on its own.
    EXPECT_TRUE(line->pointOnLine().isEqualTo(KvGePoint3d::kOrigin));
}

// The defaults of the kinds made of other curves: a composite of the unit
// segment along x, the zero offset of the x axis (3-D: in the plane of z).
TEST(EntityFactory, DefaultCompositesAndOffsets) {
    const std::unique_ptr<KvGeEntity3d> composite(kvGeCreateEntity3d(Type::kCompositeCurve3d, nullptr));
    KvGePointerArray curves;
    // The array hands back untyped pointers, hence the cast to the 3-D entity type before
    // comparing. The length is asserted first so that curves[0] exists.
    static_cast<const KvGeCompositeCurve3d&>(*composite).getCurveList(curves);
    ASSERT_EQ(curves.length(), 1);
    EXPECT_TRUE(static_cast<const KvGeEntity3d*>(curves[0])->isEqualTo(
        KvGeLineSeg3d(KvGePoint3d(0.0, 0.0, 0.0), KvGePoint3d(1.0, 0.0, 0.0)), kvGeGlobalTol));

    const std::unique_ptr<KvGeEntity3d> made3d(kvGeCreateEntity3d(Type::kOffsetCurve3d, nullptr));
    const auto& offset3d = static_cast<const KvGeOffsetCurve3d&>(*made3d);
    EXPECT_EQ(offset3d.offsetDistance(), 0.0);
    EXPECT_EQ(offset3d.normal(), KvGeVector3d::kZAxis);
    ASSERT_NE(offset3d.curve(), nullptr);
    EXPECT_TRUE(offset3d.curve()->isEqualTo(KvGeLine3d::kXAxis, kvGeGlobalTol));
    // An axis of its own, not the global one.
    EXPECT_NE(offset3d.curve()->impEntity(), KvGeLine3d::kXAxis.impEntity());

    const std::unique_ptr<KvGeEntity2d> made2d(kvGeCreateEntity2d(Type::kOffsetCurve2d, nullptr));
    const auto& offset2d = static_cast<const KvGeOffsetCurve2d&>(*made2d);
    EXPECT_EQ(offset2d.offsetDistance(), 0.0);
    ASSERT_NE(offset2d.curve(), nullptr);
    EXPECT_TRUE(offset2d.curve()->isEqualTo(KvGeLine2d::kXAxis, kvGeGlobalTol));
}

// A clone of every sample kind: of the source's kind, its own
// implementation, equal to the source, and written alike.
template <class Entity, class Clone>
void expectClones(const std::vector<kvtest::FilerSample<Entity>>& samples, Clone clone) {
    // The clone function is passed in so that one body serves both dimensions. The trace names the
    // sample, since a failure inside the loop would not otherwise show which kind it concerns.
    for (const auto& s : samples) {
        SCOPED_TRACE(s.name);
        const std::unique_ptr<Entity> copy(clone(*s.entity));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->type(), s.entity->type());
        // Sharing the source's implementation would pass the equality test below but let a change
        // to one handle show in the other.
        EXPECT_NE(copy->impEntity(), s.entity->impEntity());
        EXPECT_TRUE(copy->isEqualTo(*s.entity, kvGeGlobalTol));
        kvtest::RecordingFiler original;
        kvtest::RecordingFiler cloned;
        // Both are written for the same library version, so a difference in the logs can come only
        // from the entities. The logs are compared by length; the geometry is compared by
        // isEqualTo above.
        EXPECT_EQ(KvGeFileIOX::writeEntity(&original, *s.entity, KvGeLibVersion::kVersion3_2), Kvex::kOk);
        EXPECT_EQ(KvGeFileIOX::writeEntity(&cloned, *copy, KvGeLibVersion::kVersion3_2), Kvex::kOk);
        EXPECT_EQ(original.log.size(), cloned.log.size());
    }
}

TEST(EntityFactory, ClonesEveryKind) {
    expectClones(kvtest::filerSamples3d(), [](const KvGeEntity3d& e) { return kvGeCloneEntity3d(e, nullptr); });
    expectClones(kvtest::filerSamples2d(), [](const KvGeEntity2d& e) { return kvGeCloneEntity2d(e, nullptr); });
}

// Records where the located hook was asked to put each block.
class NeighbourLog : public kvtest::HookGuard {
public:
    NeighbourLog() {
        // The table must be saved before its entry is replaced. Saved afterwards, it would hold
        // the logging hook, which would then call itself without end.
        sBase = kvGeHooks;
        // The log is static and outlives each instance, so requests from an earlier use have to be
        // dropped.
        sNeighbours.clear();
        // The lambda captures nothing, so the log and the saved table live in static members where
        // it can reach them. It records the request first and then forwards it unchanged, which
        // keeps the log in the order of the requests.
        kvGeHooks.allocateNear = [](std::size_t bytes, std::int32_t tag, const void* neighbour) {
            sNeighbours.push_back({tag, neighbour});
            return sBase.allocateNear(bytes, tag, neighbour);
        };
    }
    struct Request {
        std::int32_t tag;
        const void* neighbour;
    };
    static inline std::vector<Request> sNeighbours;

private:
    static inline KvGeHookTable sBase;
};

TEST(EntityFactory, PlacesTheHandleNextToItsOwnerWithTagZero) {
    // Just an address to recognise in the log; it need not belong to an entity.
    const int owner = 0;
    // Declared before the handle, so the hook is in place when the handle is made and the handle
    // is destroyed before the log.
    const NeighbourLog log;
    const std::int32_t code = Type::kCircArc3d;
    const std::unique_ptr<KvGeEntity3d> made(kvGeCreateEntity3d(code, &owner));
    ASSERT_NE(made, nullptr);
    ASSERT_FALSE(NeighbourLog::sNeighbours.empty());
    // The first request is for the handle itself: it carries the owner given to the factory and
    // tag 0.
    EXPECT_EQ(NeighbourLog::sNeighbours.front().neighbour, &owner);
    EXPECT_EQ(NeighbourLog::sNeighbours.front().tag, 0);
    // The implementation goes next to the handle.
    ASSERT_GE(NeighbourLog::sNeighbours.size(), 2u);
    EXPECT_EQ(NeighbourLog::sNeighbours[1].neighbour, made.get());
}

TEST(EntityFactory, CloneOwnsACopy) {
    const KvGeCircArc2d source(KvGePoint2d(1.0, 2.0), 3.0, 0.0, 1.5, KvGeVector2d(1.0, 0.0), true);
    const std::unique_ptr<KvGeEntity2d> clone(kvGeCloneEntity2d(source, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->type(), Type::kCircArc2d);
    EXPECT_NE(clone->impEntity(), source.impEntity());
    EXPECT_TRUE(clone->isEqualTo(source, kvGeGlobalTol));
    auto& arc = static_cast<KvGeCircArc2d&>(*clone);
    // Changing the clone's radius from 3 to 5 must leave the source at 3, which proves that the
    // two share no geometry.
    arc.setRadius(5.0);
    EXPECT_EQ(source.radius(), 3.0);
    EXPECT_EQ(arc.radius(), 5.0);

    // Default constructed and given no curve: cloning must cope with a point that has nothing to
    // lie on.
    const KvGePointOnCurve3d onNothing;
    const std::unique_ptr<KvGeEntity3d> point(kvGeCloneEntity3d(onNothing, nullptr));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->type(), Type::kPointOnCurve3d);
}

// With the k-th allocation failing, for every k the making needs: either a
// whole handle, which writes as the default does, or null, and nothing left
// behind.
template <class Entity, class Create>
void expectWholeOrNull(const std::set<int>& codes, Create create) {
    for (std::int32_t code : codes) {
        // Made while allocations still work; it is the yardstick for what a whole handle of this
        // code writes.
        const std::unique_ptr<Entity> reference(create(code));
        ASSERT_NE(reference, nullptr);
        kvtest::RecordingFiler expected;
        // Kept rather than asserted to be kOk: a handle made under failure has to give the same
        // status as the default, whatever that is.
        const Kvex::ErrorStatus status =
            KvGeFileIOX::outFields(&expected, *reference, KvGeLibVersion::kVersion3_2);
        // Allows one more allocation each round until a round has no failures. If making a kind
        // takes two allocations, rounds 0 and 1 fail and round 2 ends the loop.
        for (long allowed = 0;; ++allowed) {
            SCOPED_TRACE(testing::Message() << code << " after " << allowed);
            std::unique_ptr<Entity> made;
            long failures = 0;
            {
                // The inner scope limits the failures to the making. Recording and writing below
                // need memory of their own, and the count is read while the guard is still alive.
                const kvtest::FailAllocations fail(allowed);
                made.reset(create(code));
                failures = kvtest::FailAllocations::failures();
            }
            // A handle may come back even from a round with failures; it then has to write the
            // same log as the reference. Null is accepted without further checks.
            if (made) {
                kvtest::RecordingFiler written;
                EXPECT_EQ(KvGeFileIOX::outFields(&written, *made, KvGeLibVersion::kVersion3_2), status);
                EXPECT_TRUE(written.log == expected.log);
            }
            if (failures == 0) break;
            // Stops a code whose rounds never become free of failures from looping for ever.
            ASSERT_LT(allowed, 100);
        }
    }
}

TEST(EntityFactory, FailedAllocationsGiveNull) {
    // The entity type is spelled out because it appears in no parameter of the template and cannot
    // be deduced.
    expectWholeOrNull<KvGeEntity3d>(kKernelCodes3d, [](std::int32_t c) { return kvGeCreateEntity3d(c, nullptr); });
    expectWholeOrNull<KvGeEntity2d>(kKernelCodes2d, [](std::int32_t c) { return kvGeCreateEntity2d(c, nullptr); });
    const KvGeCircArc2d source;
    // Rounds with 0 to 3 allocations allowed: a clone is either null or has an implementation,
    // never a bare handle.
    for (long allowed = 0; allowed < 4; ++allowed) {
        std::unique_ptr<KvGeEntity2d> clone;
        {
            const kvtest::FailAllocations fail(allowed);
            clone.reset(kvGeCloneEntity2d(source, nullptr));
        }
        if (clone) {
            EXPECT_NE(clone->impEntity(), nullptr);
        }
    }
}

}  // namespace
