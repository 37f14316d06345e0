#include <gtest/gtest.h>

#include <memory>

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "tests/kernel/splines/NurbsTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"

using namespace kvtest;

TEST(NurbsBreaks, CornersAndKinksAreFoundAndCutAt) {
    // Degree 1 with a corner at the knot 1 and a straight knot at 2.
    const KvGeImpNurbCurve3d corner(1, knotsOf({0, 0, 1, 2, 3, 3}),
                                    pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}}), false);
    KvGeDoubleArray params;
    ASSERT_TRUE(corner.findG1Breaks(params, kvGeGlobalTol));
    ASSERT_EQ(params.length(), 1);
    EXPECT_EQ(params[0], 1.0);
    KvGePointerArray pieces;
    KvGeIntArray owned;
    ASSERT_TRUE(corner.explode(pieces, owned));
    ASSERT_EQ(pieces.length(), 2);
    ASSERT_EQ(owned.length(), 2);
    std::unique_ptr<KvGeImpCurve3d> first(static_cast<KvGeImpCurve3d*>(pieces[0]));
    std::unique_ptr<KvGeImpCurve3d> second(static_cast<KvGeImpCurve3d*>(pieces[1]));
    EXPECT_EQ(owned[0], 1);
    EXPECT_TRUE(near(first->evalPoint(0.5), KvGePoint3d(0.5, 0, 0)));
    EXPECT_TRUE(near(second->evalPoint(2.5), KvGePoint3d(1, 1.5, 0)));

    // A cubic with a triple interior knot whose sides share a direction but
    // not a speed: a C1 break, no G1 break.
    const KvGeImpNurbCurve3d kink(
        3, knotsOf({0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}),
        pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {5, 1, 0}, {6, 0, 0}, {7, 0, 0}}),
        false);
    ASSERT_TRUE(kink.findC1Breaks(params, KvGeTol(1e-9, 1e-9)));
    EXPECT_EQ(params.length(), 1);
    EXPECT_FALSE(kink.findG1Breaks(params, KvGeTol(1e-9, 1e-9)));
    EXPECT_FALSE(kink.explode(pieces, owned));
    EXPECT_EQ(pieces.length(), 0);

    // A smooth curve has neither.
    EXPECT_FALSE(makeCubicNurbs()->findC1Breaks(params, KvGeTol(1e-9, 1e-9)));

    // Cut at several parameters over a part of the interval: pieces that
    // follow one another over that part.
    KvGeDoubleArray cuts;
    for (double t : {1.0, 2.0, 3.0}) cuts.append(t);
    const auto cubic = makeCubicNurbs();
    const KvGeImpInterval part(0.5, 4.0, 1e-12);
    ASSERT_TRUE(cubic->splitAtParams(cuts, pieces, &part));
    ASSERT_EQ(pieces.length(), 4);
    double at = 0.5;
    for (int i = 0; i < pieces.length(); ++i) {
        std::unique_ptr<KvGeImpNurbCurve3d> piece(static_cast<KvGeImpNurbCurve3d*>(pieces[i]));
        EXPECT_NEAR(piece->startParam(), at, 1e-12);
        at = piece->endParam();
        for (int k = 0; k <= 10; ++k) {
            const double t =
                piece->startParam() + (piece->endParam() - piece->startParam()) * k / 10;
            EXPECT_TRUE(near(piece->evalPoint(t), cubic->evalPoint(t), 1e-11));
        }
    }
    EXPECT_NEAR(at, 4.0, 1e-12);
}

TEST(NurbsBreaks, ProjectionMapsControlPointsAndCollapsesToSegments) {
    // Along a general direction: the image of every point.
    const auto cubic = makeCubicNurbs();
    const KvGeImpPlanarEnt floor(KvGePoint3d(0, 0, -1), KvGeVector3d(0, 0, 1));
    const KvGeVector3d slant(0.3, -0.2, 1.0);
    std::unique_ptr<KvGeImpEntity3d> image(cubic->project(floor, slant, kvGeGlobalTol));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->type(false), 42);
    const auto& projected = static_cast<const KvGeImpNurbCurve3d&>(*image);
    for (int i = 0; i <= 20; ++i) {
        const double t = 5.0 * i / 20;
        const KvGePoint3d p = cubic->evalPoint(t);
        const KvGePoint3d expected = p - ((p.z + 1.0) / slant.z) * slant;
        EXPECT_TRUE(near(projected.evalPoint(t), expected, 1e-12));
    }

    // A circle in the XY plane seen edge-on along y onto the plane y = 5: a
    // segment between the circle's extreme points in x.
    const auto circle = makeRationalCircleNurbs(2.0);
    const KvGeImpPlanarEnt wall(KvGePoint3d(0, 5, 0), KvGeVector3d(0, 1, 0));
    std::unique_ptr<KvGeImpEntity3d> shadow(
        circle->project(wall, KvGeVector3d(0, 1, 0), kvGeGlobalTol));
    ASSERT_TRUE(shadow);
    ASSERT_EQ(shadow->type(false), KvGeEntityType::kLinearEnt3d);
    const auto& segment = static_cast<const KvGeImpLinearEnt3d&>(*shadow);
    const KvGePoint3d a = segment.startPoint();
    const KvGePoint3d b = segment.endPoint();
    EXPECT_NEAR(std::min(a.x, b.x), -2.0, 1e-9);
    EXPECT_NEAR(std::max(a.x, b.x), 2.0, 1e-9);
    EXPECT_NEAR(a.y, 5.0, 1e-12);
    EXPECT_NEAR(b.y, 5.0, 1e-12);
}
