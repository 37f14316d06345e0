/*
 * Checks offset curve handles, in space and in the plane, against points worked out by hand on
 * segments and a circle. Within a test the setters and transforms act on one handle and their
 * effects add up, so each expectation rests on the calls before it. Base and offset are also
 * destroyed in either order, to show that neither needs the other handle alive.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kernel/entities/arcs/KvGeEllipArc3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/splines/offset/KvGeOffsetCurve2d.h"
#include "kernel/splines/offset/KvGeOffsetCurve3d.h"
#include "tests/kernel/splines/SplineTestSupport.h"

namespace {

using kvtest::near;

TEST(OffsetHandle, ItForwardsEveryCall) {
    auto base = std::make_unique<KvGeLineSeg3d>(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0));
    // The normal is given with length 2 but reads back as a unit vector, so it sets only the
    // direction. The shift runs along normal x tangent: (0, 0, 1) x (1, 0, 0) is +y, which takes
    // the midpoint (1, 0, 0) to (1, 1.5, 0).
    KvGeOffsetCurve3d offset(*base, KvGeVector3d(0, 0, 2), 1.5);
    EXPECT_EQ(offset.type(), KvGeEntityType::kOffsetCurve3d);
    EXPECT_EQ(offset.curve(), base.get());
    EXPECT_TRUE(offset.normal().isEqualTo(KvGeVector3d(0, 0, 1)));
    EXPECT_EQ(offset.offsetDistance(), 1.5);
    EXPECT_TRUE(offset.paramDirection());
    EXPECT_TRUE(offset.transformation().isEqualTo(KvGeMatrix3d::kIdentity));
    EXPECT_TRUE(near(offset.pointAtParameter(0.5), KvGePoint3d(1, 1.5, 0)));

    // The two sign changes cancel: the flipped normal points the shift to -y and the distance -1
    // turns it back to +y.
    offset.setOffsetDistance(-1.0).setNormal(KvGeVector3d(0, 0, -1));
    EXPECT_TRUE(near(offset.pointAtParameter(0.5), KvGePoint3d(1, 1, 0)));
    offset.reverseParameter();
    EXPECT_FALSE(offset.paramDirection());
    offset.translateBy(KvGeVector3d(0, 0, 4));
    EXPECT_TRUE(offset.transformation().isEqualTo(KvGeMatrix3d::translation(KvGeVector3d(0, 0, 4))));

    // A new base: its own parametrisation, no transform, and the normal
    // kept, the unit circle lying across it.
    const KvGeEllipArc3d circle;
    offset.setCurve(circle).setOffsetDistance(0.5);
    EXPECT_EQ(offset.curve(), &circle);
    EXPECT_TRUE(offset.paramDirection());
    EXPECT_TRUE(offset.transformation().isEqualTo(KvGeMatrix3d::kIdentity));
    EXPECT_TRUE(offset.normal().isEqualTo(KvGeVector3d(0, 0, -1)));
    // At parameter 0 the tangent is +y, and (0, 0, -1) x (0, 1, 0) is +x, so 0.5 leads outward
    // from radius 1 to 1.5.
    EXPECT_TRUE(near(offset.pointAtParameter(0.0), KvGePoint3d(1.5, 0, 0)));
}

TEST(OffsetHandle, BaseAndOffsetOutliveEachOther) {
    auto base = std::make_unique<KvGeLineSeg3d>(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0));
    auto offset = std::make_unique<KvGeOffsetCurve3d>(*base, KvGeVector3d(0, 0, 1), 1.0);
    offset.reset();
    EXPECT_TRUE(near(base->pointAtParameter(1.0), KvGePoint3d(2, 0, 0)));
    offset = std::make_unique<KvGeOffsetCurve3d>(*base, KvGeVector3d(0, 0, 1), 1.0);
    // The base's address is gone from here on, so only the kind of curve() can be checked.
    base.reset();
    EXPECT_TRUE(near(offset->pointAtParameter(1.0), KvGePoint3d(2, 1, 0)));
    ASSERT_NE(offset->curve(), nullptr);
    EXPECT_TRUE(offset->curve()->isKindOf(KvGeEntityType::kLineSeg3d));
}

TEST(OffsetHandle, TheFlatOffsetGoesLeftAndKeepsThePlanarPartOfItsTransform) {
    const KvGeLineSeg2d base(KvGePoint2d(0, 0), KvGePoint2d(0, 2));
    KvGeOffsetCurve2d offset(base, 0.5);
    EXPECT_EQ(offset.type(), KvGeEntityType::kOffsetCurve2d);
    EXPECT_EQ(offset.curve(), &base);
    const KvGePoint2d p = offset.pointAtParameter(0.5);
    EXPECT_NEAR(p.x, -0.5, 1e-15) << "left of travel along +y";
    EXPECT_NEAR(p.y, 1.0, 1e-15);

    auto* imp = static_cast<KvGeImpCurve3d*>(offset.impEntity());
    imp->transformBy(KvGeMatrix3d::translation(KvGeVector3d(1, 2, 3)));
    const KvGeMatrix2d flat = offset.transformation();
    EXPECT_TRUE(flat.isEqualTo(KvGeMatrix2d::translation(KvGeVector2d(1, 2))));
    // The distance is set before the base, to show that setCurve keeps it.
    offset.setOffsetDistance(2.0).setCurve(base);
    EXPECT_EQ(offset.offsetDistance(), 2.0);
    EXPECT_TRUE(offset.paramDirection());
}

}  // namespace
