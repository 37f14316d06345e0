// An ellipse flattened to a minor radius of 0 stands for the segment it has
// become, not for its coinciding end points.
#include <gtest/gtest.h>

#include "tests/kernel/entities/EntityTestGeometry.h"
#include "kernel/entities/arcs/KvGeEllipArc3d.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/bounds/KvGeBoundBlock3d.h"
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/foundation/KvGeImpInterval.h"

namespace {

using kvtest::near;

TEST(FlatEllipse, ClosestPointsAndBlocksCoverTheWholeSegment) {
    // The full ellipse starts and ends at (3, 1, 1) and reaches (-1, 1, 1).
    const KvGePoint3d c(1, 1, 1);
    const KvGeEllipArc3d flat(c, KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.0, 0.0);
    int kind = 0;
    ASSERT_TRUE(flat.isDegenerate(kind));
    EXPECT_EQ(kind, KvGeEntityType::kLineSeg3d);
    for (const double x : {-3.0, -0.5, 0.0, 2.5, 4.0}) {
        const KvGePoint3d q(x, 2, 1);
        EXPECT_TRUE(near(flat.closestPointTo(q), KvGePoint3d(std::fmax(-1.0, std::fmin(3.0, x)), 1, 1),
                         1e-12))
            << x;
    }

    KvGePoint3d lo, hi;
    flat.boundBlock().getMinMaxPoints(lo, hi);
    EXPECT_TRUE(near(lo, KvGePoint3d(-1, 1, 1), 1e-12));
    EXPECT_TRUE(near(hi, KvGePoint3d(3, 1, 1), 1e-12));
    // Over three quarters from the start: from (3, 1, 1) round to (1, 1, 1),
    // reaching x = -1 on the way.
    const auto* imp = static_cast<const KvGeImpEllipArc3d*>(flat.impEntity());
    KvGeImpBoundBlock3d block;
    imp->boundBlock(block, 3, KvGeImpInterval(0.0, 4.71238898038469), false);
    block.getMinMaxPoints(lo, hi);
    EXPECT_NEAR(lo.x, -1 - 1e-8, 1e-12);
    EXPECT_NEAR(hi.x, 3 + 1e-8, 1e-12);
}

}  // namespace
