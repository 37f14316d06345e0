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
#include "tests/support/KvGeTestHooks.h"

namespace {

using Type = KvGeEntityType;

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
    const std::set<int> extension = {Type::kSphere, Type::kCylinder, Type::kTorus, Type::kCone,
                                     Type::kExternalSurface, Type::kNurbSurface, Type::kOffsetSurface,
                                     Type::kExternalCurve3d, Type::kEllipCone};
    for (std::int32_t code = -2; code <= 80; ++code) {
        SCOPED_TRACE(code);
        const std::unique_ptr<KvGeEntity2d> made2d(kvGeCreateEntity2d(code, nullptr));
        if (kKernelCodes2d.count(code)) {
            ASSERT_NE(made2d, nullptr);
            EXPECT_EQ(made2d->type(), code);
            EXPECT_EQ(made2d->ownership(), KvGeHandleOwnership::kOwnsImp);
            EXPECT_EQ(made2d->impEntity()->entityType(), -code);
        } else {
            EXPECT_EQ(made2d, nullptr);
        }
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
    const auto* line = dynamic_cast<const KvGeLine3d*>(made.get());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isEqualTo(KvGeLine3d::kXAxis, kvGeGlobalTol));
    EXPECT_TRUE(line->pointOnLine().isEqualTo(KvGePoint3d::kOrigin));
}

// Records where the located hook was asked to put each block.
class NeighbourLog : public kvtest::HookGuard {
public:
    NeighbourLog() {
        sBase = kvGeHooks;
        sNeighbours.clear();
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
    const int owner = 0;
    const NeighbourLog log;
    const std::int32_t code = Type::kCircArc3d;
    const std::unique_ptr<KvGeEntity3d> made(kvGeCreateEntity3d(code, &owner));
    ASSERT_NE(made, nullptr);
    ASSERT_FALSE(NeighbourLog::sNeighbours.empty());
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
    arc.setRadius(5.0);
    EXPECT_EQ(source.radius(), 3.0);
    EXPECT_EQ(arc.radius(), 5.0);

    const KvGePointOnCurve3d onNothing;
    const std::unique_ptr<KvGeEntity3d> point(kvGeCloneEntity3d(onNothing, nullptr));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->type(), Type::kPointOnCurve3d);
}

// With the k-th allocation failing, for every k the making needs: either a
// whole handle or null, and nothing left behind.
TEST(EntityFactory, FailedAllocationsGiveNull) {
    for (std::int32_t code : kKernelCodes3d) {
        for (long allowed = 0; allowed < 8; ++allowed) {
            SCOPED_TRACE(testing::Message() << code << " after " << allowed);
            std::unique_ptr<KvGeEntity3d> made;
            {
                const kvtest::FailAllocations fail(allowed);
                made.reset(kvGeCreateEntity3d(code, nullptr));
            }
            if (made) {
                EXPECT_NE(made->impEntity(), nullptr);
            }
        }
    }
    const KvGeCircArc2d source;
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
