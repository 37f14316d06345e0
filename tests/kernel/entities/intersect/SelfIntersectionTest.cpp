#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/intersect/KvGeSelfIntersection.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/intersect/IntersectTestCurves.h"

namespace {

using kvtest::TestLimacon;

constexpr double kTwoPi = 2.0 * M_PI;
const KvGeTol kTol;
const KvGeVector3d kUp(0.0, 0.0, 1.0);

KvGeImpPolyline3d polyline(const std::vector<KvGePoint3d>& vertices) {
    KvGePoint3dArray points;
    for (const KvGePoint3d& p : vertices) points.append(p);
    return KvGeImpPolyline3d(points);
}

void expectOneCrossing(const KvGeImpCurve3d& curve, const KvGePoint3d& at, double u, double w,
                       double paramTol) {
    KvGeIntersectionRecord record;
    EXPECT_TRUE(curve.selfIntersections(record, kUp, 0.0, kTol));
    ASSERT_EQ(record.numPoints(), 1);
    double pu, pw;
    record.parameters(0, pu, pw);
    EXPECT_TRUE(kvtest::near(record.point(0), at, 1e-9));
    EXPECT_NEAR(pu, u, paramTol);
    EXPECT_NEAR(pw, w, paramTol);
    EXPECT_TRUE(kvtest::near(curve.evalPoint(pw), record.point(0), 1e-9));
}

TEST(SelfIntersection, FigureEightPolylineCrossesOnce) {
    // A bow tie: its first and third edges cross at (1, 1), halfway along
    // both; chord-length knots put that at sqrt 2 and 2 + 3 sqrt 2.
    const KvGeImpPolyline3d bowTie =
        polyline({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}});
    const double r2 = std::sqrt(2.0);
    expectOneCrossing(bowTie, KvGePoint3d(1, 1, 0), r2, 2.0 + 3.0 * r2, 1e-9);

    // The crossing of a finely drawn figure eight lies inside two edges.
    const KvGeImpPolyline3d eight = kvtest::figureEight(101);
    KvGeIntersectionRecord record;
    EXPECT_TRUE(eight.selfIntersections(record, kUp, 0.0, kTol));
    ASSERT_EQ(record.numPoints(), 1);
    EXPECT_TRUE(kvtest::near(record.point(0), KvGePoint3d(0, 0, 0), 1e-9));
    double u, w;
    record.parameters(0, u, w);
    EXPECT_TRUE(kvtest::near(eight.evalPoint(u), eight.evalPoint(w), 1e-9));
    EXPECT_GT(w - u, 1.0);
    // A polyline's speed is 1, so the parameter-space tolerance is the point
    // tolerance.
    EXPECT_NEAR(record.pointTolerance(0), kTol.pointTolerance(), 1e-15);
}

TEST(SelfIntersection, LimaconLoopCrossesOnceWhereverTheRangeStarts) {
    // r = 1 + 2 cos t passes the origin at cos t = -1/2.
    for (const double lo : {0.0, 10.0, -1000.0}) {
        const TestLimacon limacon(2.0, 1.0, KvGeImpInterval(lo, lo + kTwoPi));
        double u = kvtest::wrapInto(2.0 * M_PI / 3.0, lo, lo + kTwoPi);
        double w = kvtest::wrapInto(4.0 * M_PI / 3.0, lo, lo + kTwoPi);
        if (u > w) std::swap(u, w);
        expectOneCrossing(limacon, KvGePoint3d(0, 0, 0), u, w, 1e-8);
    }
}

TEST(SelfIntersection, SimpleClosedCurvesReportNoneNotEvenTheSeam) {
    for (const double lo : {0.0, 10.0, -1000.0}) {
        const KvGeImpInterval turn(lo, lo + kTwoPi);
        const TestLimacon convex(1.0, 3.0, turn);
        const KvGeImpEllipArc3d ellipse(KvGePoint3d(1, -1, 0), KvGeVector3d(0.6, 0.8, 0),
                                        KvGeVector3d(-0.8, 0.6, 0), 3.0, 1.0, lo, lo + kTwoPi);
        for (const KvGeImpCurve3d* curve : {static_cast<const KvGeImpCurve3d*>(&convex),
                                            static_cast<const KvGeImpCurve3d*>(&ellipse)}) {
            KvGeIntersectionRecord record;
            EXPECT_FALSE(curve->selfIntersections(record, kUp, 0.0, kTol)) << lo;
            EXPECT_EQ(record.numPoints(), 0) << lo;
            // The search itself leaves out the seam of a whole period.
            EXPECT_FALSE(selfIntersectCurve(*curve, turn, kUp, record, kTol)) << lo;
            EXPECT_EQ(record.numPoints(), 0) << lo;
        }
    }
    // A closed polyline is not periodic: its seam goes in the curve base.
    const KvGeImpPolyline3d square =
        polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    KvGeIntersectionRecord record;
    EXPECT_FALSE(square.selfIntersections(record, kUp, 0.0, kTol));
    EXPECT_EQ(record.numPoints(), 0);
}

// r = b + a sin((t - lo) / 2) about the origin over [lo, lo + 2 pi]: a simple
// closed curve, periodic with a corner at its seam, so that the two pieces
// meeting there cross and the search finds their meeting.
class KinkedLoop : public TestLimacon {
public:
    explicit KinkedLoop(double lo)
        : TestLimacon(0.5, 1.0, KvGeImpInterval(lo, lo + kTwoPi)), mLo(lo) {}

protected:
    void evalLocal(const double* c, double t, KvGePoint3d& p, KvGeVector3d (&d)[4]) const override {
        const double a = c[0], b = c[1], s = (t - mLo) / 2, ct = std::cos(t), st = std::sin(t);
        const double r = b + a * std::sin(s), r1 = a / 2 * std::cos(s), r2 = -a / 4 * std::sin(s),
                     r3 = -a / 8 * std::cos(s);
        p.set(r * ct, r * st, 0.0);
        d[1].set(r1 * ct - r * st, r1 * st + r * ct, 0.0);
        d[2].set(r2 * ct - 2 * r1 * st - r * ct, r2 * st + 2 * r1 * ct - r * st, 0.0);
        d[3].set(r3 * ct - 3 * r2 * st - 3 * r1 * ct + r * st,
                 r3 * st + 3 * r2 * ct - 3 * r1 * st - r * ct, 0.0);
    }

private:
    double mLo;
};

TEST(SelfIntersection, WholePeriodLeavesOutTheSeamWhereverItStarts) {
    for (const double lo : {0.0, 10.0, -1000.0}) {
        const KinkedLoop loop(lo);
        KvGeIntersectionRecord record;
        // One period, however the bounds round: the seam is no crossing.
        EXPECT_FALSE(selfIntersectCurve(loop, KvGeImpInterval(lo, lo + kTwoPi), kUp, record, kTol))
            << lo;
        EXPECT_EQ(record.numPoints(), 0) << lo;
        // Short of a period by less than the tolerance allows between its
        // ends, the range's two ends still meet, and that is reported.
        const double hi = lo + kTwoPi - 1e-12;
        ASSERT_TRUE(selfIntersectCurve(loop, KvGeImpInterval(lo, hi), kUp, record, kTol)) << lo;
        ASSERT_EQ(record.numPoints(), 1) << lo;
        double u, w;
        record.parameters(0, u, w);
        EXPECT_NEAR(u, lo, 1e-7);
        EXPECT_NEAR(w, hi, 1e-7);
    }
}

TEST(SelfIntersection, CurvesOutOfTheXYPlane) {
    // A helix of three turns never meets itself; a tilted limacon crosses
    // itself in its own plane, one code of each side.
    const kvtest::TestHelix helix(1.0, 0.2, KvGeImpInterval(0.0, 3.0 * kTwoPi));
    KvGeIntersectionRecord record;
    EXPECT_FALSE(helix.selfIntersections(record, kUp, 0.0, kTol));
    TestLimacon tilted(2.0, 1.0, KvGeImpInterval(0.0, kTwoPi));
    tilted.transformBy(kvtest::placement());
    ASSERT_TRUE(tilted.selfIntersections(record, kvtest::placement() * kUp, 0.0, kTol));
    ASSERT_EQ(record.numPoints(), 1);
    EXPECT_TRUE(kvtest::near(record.point(0), kvtest::placement() * KvGePoint3d(0, 0, 0), 1e-9));
    int c1, c2;
    record.codes(0, c1, c2);
    EXPECT_EQ(c1 + c2,
              KvGeIntersectionCode::kCrossingFromRight + KvGeIntersectionCode::kCrossingFromLeft);
}

}  // namespace
