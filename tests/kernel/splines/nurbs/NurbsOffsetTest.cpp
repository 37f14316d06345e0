// Offsets of NURBS curves in the plane z = 0 about +z: every offset point
// is the base point moved by d along N x t, corners are closed by arcs about
// them, and the ranges where an offset runs backwards end where the radius
// of curvature is |d|.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/nurbs/KvGeNurbCurve2d.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"
#include "tests/kernel/splines/NurbsTestCurves.h"
#include "tests/kernel/splines/DerivedTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using namespace kvtest;

const KvGeVector3d kUp(0, 0, 1);

KvGeVector3d unitTangent(const KvGeImpCurve3d& curve, double t) {
    KvGeVector3dArray d;
    curve.evaluate(t, 1, d);
    return d[0].normal();
}

// Signed curvature about +z.
double curvature(const KvGeImpCurve3d& curve, double t) {
    KvGeVector3dArray d;
    curve.evaluate(t, 2, d);
    const double speed = d[0].length();
    return d[0].crossProduct(d[1]).dotProduct(kUp) / (speed * speed * speed);
}

// A planar cubic with tight bends both ways, the tightest on the knot 3.5.
std::unique_ptr<KvGeImpNurbCurve3d> bendy() {
    return std::make_unique<KvGeImpNurbCurve3d>(
        3, knotsOf({0, 0, 0, 0, 1, 2, 3.5, 5, 5, 5, 5}),
        pointsOf({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {4, 3, 0}, {5, 0, 0}, {6, 2, 0}, {8, 1, 0}}),
        false);
}

// A planar periodic cubic over [0, 6] whose right-hand bend runs across
// its seam and whose left-hand one across the knot 5.5.
std::unique_ptr<KvGeImpNurbCurve3d> planarPeriodic() {
    return std::make_unique<KvGeImpNurbCurve3d>(
        3, knotsOf({0, 1, 1.5, 3, 4, 5.5, 6}),
        pointsOf({{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {5, 3, 0}, {3, 5, 0}, {0, 4, 0}}), true);
}

// At base parameter u the offset point is the base point moved by d along
// N x t: at |d| from it, square to the tangent, on the side of d's sign.
void expectOffsetAt(const KvGeImpCurve3d& base, double u, const KvGePoint3d& p, double d) {
    const KvGeVector3d r = p - base.evalPoint(u);
    EXPECT_NEAR(r.length(), std::fabs(d), 1e-12 * (1.0 + std::fabs(d))) << "u = " << u;
    EXPECT_TRUE(near(r, d * kUp.crossProduct(unitTangent(base, u)), 1e-11)) << "u = " << u;
}

TEST(NurbsOffset, ASmoothCurveOffsetsExactly) {
    struct Case {
        std::string name;
        std::unique_ptr<KvGeImpNurbCurve3d> curve;
        double distance;
    };
    std::vector<Case> cases;
    cases.push_back({"bendy cubic to the left", bendy(), 0.1});
    cases.push_back({"bendy cubic to the right", bendy(), -0.1});
    cases.push_back({"rational circle outwards", makeRationalCircleNurbs(2.0), -0.5});
    cases.push_back({"rational circle inwards", makeRationalCircleNurbs(2.0), 0.5});
    cases.push_back({"planar periodic cubic", planarPeriodic(), 0.3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double d = c.distance;
        std::unique_ptr<KvGeImpEntity3d> made(
            c.curve->offset(d, kUp, nullptr, nullptr, 0, kvGeGlobalTol));
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->type(false), KvGeEntityType::kOffsetCurve3d);
        const auto& offset = static_cast<const KvGeImpOffsetCurve3d&>(*made);
        EXPECT_EQ(offset.curve(), c.curve.get());
        const KvGeImpInterval range = intervalOf(*c.curve);
        EXPECT_TRUE(intervalOf(offset) == range);
        for (int i = 0; i <= 100; ++i) {
            const double u =
                range.lowerBound() + (range.upperBound() - range.lowerBound()) * i / 100;
            const KvGePoint3d p = offset.evalPoint(u);
            expectOffsetAt(*c.curve, u, p, d);
            // Nowhere is the base nearer: d stays below every radius.
            EXPECT_NEAR(c.curve->closestPointTo(p, kvGeGlobalTol).distanceTo(p), std::fabs(d),
                        1e-9);
        }
    }
}

struct CornerCase {
    std::string name;
    std::unique_ptr<KvGeImpNurbCurve3d> curve;
    int concaveJoints;  // for positive distances
};

std::vector<CornerCase> cornerCases() {
    std::vector<CornerCase> cases;
    // Comes down to its corner and turns left: the left side is the inside.
    cases.push_back({"quadratic with a corner",
                     std::make_unique<KvGeImpNurbCurve3d>(
                         2, knotsOf({0, 0, 0, 1, 2, 2, 3, 3, 3}),
                         pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {6, 1, 0},
                                   {7, 3, 0}}),
                         false),
                     1});
    // Left, then right.
    cases.push_back(
        {"zigzag of degree 1",
         std::make_unique<KvGeImpNurbCurve3d>(
             1, knotsOf({0, 0, 2, 3, 5, 5}),
             pointsOf({{0, 0, 0}, {2, 0, 0}, {2.5, 1, 0}, {4.5, 1.5, 0}}), false),
         1});
    return cases;
}

// Every joint of a corner curve's offset: a piece offset from the curve's
// own piece at the curve's parameters, then an arc of radius |d| about the
// corner, and so on.
void expectCornerOffset(const KvGeImpNurbCurve3d& curve, const KvGeImpCompositeCurve3d& chain,
                        double d, int corners, int concave) {
    KvGeDoubleArray breaks;
    curve.findG1Breaks(breaks, kvGeGlobalTol);
    ASSERT_EQ(breaks.length(), corners);
    ASSERT_EQ(chain.numCurves(), 2 * corners + 1);
    for (int i = 0; i < chain.numCurves(); ++i) {
        SCOPED_TRACE(testing::Message() << "component " << i);
        const KvGeImpCurve3d& piece = *chain.curveAt(i);
        const KvGeImpInterval range = intervalOf(piece);
        if (i + 1 < chain.numCurves()) {
            KvGePoint3d end, start;
            ASSERT_TRUE(piece.hasEndPoint(end));
            ASSERT_TRUE(chain.curveAt(i + 1)->hasStartPoint(start));
            EXPECT_TRUE(near(end, start, 1e-9));
        }
        if (i % 2 == 0) {
            ASSERT_EQ(piece.type(false), KvGeEntityType::kOffsetCurve3d);
            // The piece's parameters are the curve's: from break to break.
            EXPECT_NEAR(range.lowerBound(), i == 0 ? curve.startParam() : breaks[i / 2 - 1],
                        1e-12);
            EXPECT_NEAR(range.upperBound(),
                        i / 2 == corners ? curve.endParam() : breaks[i / 2], 1e-12);
            for (int k = 1; k < 40; ++k) {
                const double u =
                    range.lowerBound() + (range.upperBound() - range.lowerBound()) * k / 40;
                expectOffsetAt(curve, u, piece.evalPoint(u), d);
            }
        } else {
            ASSERT_TRUE(piece.isKindOf(KvGeEntityType::kEllipArc3d, false));
            const KvGePoint3d corner = curve.evalPoint(breaks[i / 2]);
            for (int k = 0; k <= 20; ++k) {
                const double a =
                    range.lowerBound() + (range.upperBound() - range.lowerBound()) * k / 20;
                EXPECT_NEAR(piece.evalPoint(a).distanceTo(corner), std::fabs(d), 1e-12);
            }
        }
    }
    KvGePointerArray invalid;
    chain.getInvalidArcs(invalid);
    EXPECT_EQ(invalid.length(), concave);
}

TEST(NurbsOffset, CornersAreJoinedByArcsBetweenThePiecesOffsets) {
    for (CornerCase& c : cornerCases()) {
        SCOPED_TRACE(c.name);
        KvGeDoubleArray breaks;
        const int corners = c.curve->findG1Breaks(breaks, kvGeGlobalTol) ? breaks.length() : 0;
        ASSERT_GT(corners, 0);
        for (double d : {0.25, -0.25}) {
            SCOPED_TRACE(testing::Message() << "d = " << d);
            std::unique_ptr<KvGeImpEntity3d> made(
                c.curve->offset(d, kUp, nullptr, nullptr, 0, kvGeGlobalTol));
            ASSERT_NE(made, nullptr);
            ASSERT_EQ(made->type(false), KvGeEntityType::kCompositeCurve3d);
            const auto& chain = static_cast<const KvGeImpCompositeCurve3d&>(*made);
            expectCornerOffset(*c.curve, chain, d, corners,
                               d > 0 ? c.concaveJoints : corners - c.concaveJoints);
        }
    }

    // The offset holds what it is made of: it outlives the curve.
    std::unique_ptr<KvGeImpNurbCurve3d> curve = std::move(cornerCases().front().curve);
    const KvGePoint3d start = curve->evalPoint(curve->startParam());
    const KvGeVector3d side = 0.25 * kUp.crossProduct(unitTangent(*curve, curve->startParam()));
    std::unique_ptr<KvGeImpEntity3d> made(curve->offset(0.25, kUp, nullptr, nullptr, 0,
                                                        kvGeGlobalTol));
    ASSERT_NE(made, nullptr);
    curve.reset();
    const auto& chain = static_cast<const KvGeImpCompositeCurve3d&>(*made);
    EXPECT_TRUE(near(chain.evalPoint(intervalOf(chain).lowerBound()), start + side, 1e-12));
}

TEST(NurbsOffset, AFailedAllocationLeavesAnOffsetOrNothing) {
    const auto curve = std::move(cornerCases().back().curve);
    int failed = 0;
    for (long allowed = 0; allowed < 400; ++allowed) {
        KvGeImpEntity3d* made = nullptr;
        {
            FailAllocations failing(allowed);
            made = curve->offset(0.25, kUp, nullptr, nullptr, 0, kvGeGlobalTol);
        }
        if (!made) ++failed;
        delete made;
    }
    // Leaks, and pieces deleted under the offset, show in the sanitizer run.
    EXPECT_GT(failed, 0);
}

TEST(NurbsOffset, AnOffsetOfA2dCurveIsA2dCurve) {
    KvGePoint2dArray vertices;
    for (const KvGePoint2d& p : {KvGePoint2d(0, 0), KvGePoint2d(2, 0), KvGePoint2d(2, 2)})
        vertices.append(p);
    const KvGeNurbCurve2d ell(1, knotsOf({0, 0, 2, 4, 4}), vertices);
    const auto* imp = static_cast<const KvGeImpCurve3d*>(ell.impEntity());
    ASSERT_NE(imp, nullptr);
    std::unique_ptr<KvGeImpEntity3d> made(imp->offset(-0.5, kUp, nullptr, nullptr, 0,
                                                      kvGeGlobalTol));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->entityType(), -KvGeEntityType::kCompositeCurve2d);
    const auto& chain = static_cast<const KvGeImpCompositeCurve3d&>(*made);
    ASSERT_EQ(chain.numCurves(), 3);
    EXPECT_EQ(chain.curveAt(0)->entityType(), -KvGeEntityType::kOffsetCurve2d);
    EXPECT_EQ(chain.curveAt(1)->entityType(), -KvGeEntityType::kCircArc2d);
}

TEST(NurbsOffset, BackwardRangesEndWhereTheRadiusOfCurvatureIsTheDistance) {
    struct Case {
        std::string name;
        std::unique_ptr<KvGeImpNurbCurve3d> curve;
        double distance;
        int ranges;
    };
    std::vector<Case> cases;
    // Two left bends tighter than 0.5, one of them on a knot.
    cases.push_back({"bendy cubic to the left", bendy(), 0.5, 2});
    cases.push_back({"bendy cubic to the right", bendy(), -0.5, 2});
    // The bend across the seam gives a range at either end.
    cases.push_back({"planar periodic cubic across its seam", planarPeriodic(), -1.8, 2});
    cases.push_back({"planar periodic cubic across a knot", planarPeriodic(), 0.5, 1});
    // Inwards by more than the radius: backwards all round; by less: never.
    cases.push_back({"circle inwards past its centre", makeRationalCircleNurbs(2.0), 3.0, 1});
    cases.push_back({"circle inwards short of its centre", makeRationalCircleNurbs(2.0), 1.0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double d = c.distance;
        KvGeDoubleArray starts, ends;
        std::unique_ptr<KvGeImpEntity3d> made(
            c.curve->offset(d, kUp, &starts, &ends, 0, kvGeGlobalTol));
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(starts.length(), ends.length());
        EXPECT_EQ(starts.length(), c.ranges);
        const KvGeImpInterval range = intervalOf(*c.curve);
        const double lo = range.lowerBound(), hi = range.upperBound();
        for (int i = 0; i < starts.length(); ++i) {
            SCOPED_TRACE(testing::Message() << "range " << i);
            EXPECT_LT(starts[i], ends[i]);
            if (i > 0) {
                EXPECT_LT(ends[i - 1], starts[i]);
            }
            for (double b : {starts[i], ends[i]}) {
                if (b > lo && b < hi) {
                    EXPECT_NEAR(d * curvature(*c.curve, b), 1.0, 1e-7) << b;
                }
            }
        }
        // Between the bounds the offset runs backwards, d bending past the
        // radius; outside them it does not.
        const auto inRange = [&](double u) {
            for (int i = 0; i < starts.length(); ++i)
                if (u >= starts[i] && u <= ends[i]) return true;
            return false;
        };
        const auto nearBound = [&](double u) {
            for (int i = 0; i < starts.length(); ++i)
                if (std::fabs(u - starts[i]) < 1e-6 || std::fabs(u - ends[i]) < 1e-6) return true;
            return false;
        };
        for (int k = 0; k <= 2000; ++k) {
            const double u = lo + (hi - lo) * k / 2000;
            if (nearBound(u)) continue;
            EXPECT_EQ(inRange(u), d * curvature(*c.curve, u) > 1.0) << "u = " << u;
        }
    }
}

}  // namespace
