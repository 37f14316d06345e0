/*
 * Checks centroids, second moments and the least-squares line and plane fits. Small inputs have
 * answers worked out by hand; random ones are built from a known line or plane, or compared with a
 * power iteration that shares no code with the library's solver. Directions are compared
 * regardless of sign, since a fitted axis may point either way. Much of the file fixes what a
 * refused fit leaves in its outputs: a 3-d fit that misses the tolerance still reports its result,
 * while input that allows no fit leaves them untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeFit.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

KvGePoint2dArray points2d(std::initializer_list<KvGePoint2d> list) {
    KvGePoint2dArray a;
    for (const KvGePoint2d& p : list) a.append(p);
    return a;
}

KvGePoint3dArray points3d(std::initializer_list<KvGePoint3d> list) {
    KvGePoint3dArray a;
    for (const KvGePoint3d& p : list) a.append(p);
    return a;
}

// Removes from the offset its part along the line and measures the rest. dir need not have unit
// length but must not be zero.
double distanceToLine(const KvGePoint3d& p, const KvGePoint3d& on, const KvGeVector3d& dir) {
    const KvGeVector3d u = dir / dir.length();
    const KvGeVector3d v = p - on;
    return (v - v.dotProduct(u) * u).length();
}

// Is 0 for parallel and for opposite vectors alike and ignores their lengths, so a fit may return
// either sign of an axis.
double sine(const KvGeVector3d& a, const KvGeVector3d& b) {
    return a.crossProduct(b).length() / (a.length() * b.length());
}

// Dominant eigenvector of a symmetric 3x3 matrix by power iteration: an
// answer reached without the library's eigen solver.
KvGeVector3d dominant(const double s[9]) {
    // The start must have some part along the wanted axis, or the iteration could not reach it;
    // unequal non-zero components avoid the obvious perpendicular cases.
    KvGeVector3d v(0.3, 0.5, 0.7);
    for (int k = 0; k < 2000; ++k) {
        const KvGeVector3d w(s[0] * v.x + s[1] * v.y + s[2] * v.z,
                             s[3] * v.x + s[4] * v.y + s[5] * v.z,
                             s[6] * v.x + s[7] * v.y + s[8] * v.z);
        // Scaling back each time keeps the length at 1, while the other axes shrink by the ratio
        // of their eigenvalue to the largest. The matrix must not be zero.
        v = w / w.length();
    }
    return v;
}

TEST(FitCentroidMoments, SumsAboutTheCentroid) {
    const KvGePoint3dArray pts = points3d({{1, 2, 3}, {3, 2, 1}, {2, 5, 2}, {2, -1, 2}});
    const KvGePoint3d c = KvGeFit::centroid3d(pts);
    EXPECT_EQ(c, KvGePoint3d(2, 2, 2));
    double s[9];
    KvGeFit::secondMoments3d(pts, s);
    // The offsets from the centroid are (-1, 0, 1), (1, 0, -1), (0, 3, 0) and (0, -3, 0). So xx is
    // 1 + 1 = 2, yy is 9 + 9 = 18 and xz is -1 - 1 = -2: plain sums, not divided by the number of
    // points.
    const double expected[9] = {2, 0, -2, 0, 18, 0, -2, 0, 2};
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(s[i], expected[i]) << i;
    const NmMatrix m = KvGeFit::secondMomentMatrix(pts);
    ASSERT_EQ(m.rows(), 3);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m.get(i / 3, i % 3), expected[i]) << i;

    const KvGePoint2dArray flat = points2d({{0, 0}, {2, 0}, {2, 4}, {0, 4}});
    EXPECT_EQ(KvGeFit::centroid2d(flat).x, 1.0);
    EXPECT_EQ(KvGeFit::centroid2d(flat).y, 2.0);
    double s2[4];
    KvGeFit::secondMoments2d(flat, s2);
    EXPECT_EQ(s2[0], 4.0);
    EXPECT_EQ(s2[1], 0.0);
    EXPECT_EQ(s2[2], 0.0);
    EXPECT_EQ(s2[3], 16.0);
}

TEST(FitCentroidMoments, EmptyArrays) {
    const KvGePoint2dArray none2;
    const KvGePoint3dArray none3;
    // An empty array has no centroid and says so with NaN, while its moments are sums over nothing
    // and come out as 0.
    EXPECT_TRUE(std::isnan(KvGeFit::centroid2d(none2).x));
    EXPECT_TRUE(std::isnan(KvGeFit::centroid3d(none3).z));
    // Filled with 9 first, so the zeros checked below must have been written by the call.
    double s2[4] = {9, 9, 9, 9};
    KvGeFit::secondMoments2d(none2, s2);
    for (double v : s2) EXPECT_EQ(v, 0.0);
    double s3[9];
    KvGeFit::secondMoments3d(none3, s3);
    for (double v : s3) EXPECT_EQ(v, 0.0);

    // No point gives no fit; the outputs stay as they were.
    KvGePoint2d p2(7, 7);
    KvGeVector2d d2(7, 7);
    EXPECT_FALSE(KvGeFit::fitLine2d(none2, p2, d2, 1.0));
    EXPECT_EQ(p2.x, 7.0);
    KvGePoint3d p3(7, 7, 7);
    KvGeVector3d d3(7, 7, 7);
    EXPECT_FALSE(KvGeFit::fitLine3d(none3, p3, d3, 1.0));
    EXPECT_FALSE(KvGeFit::fitPlane(none3, p3, d3, 1.0));
    EXPECT_EQ(p3, KvGePoint3d(7, 7, 7));
    EXPECT_EQ(d3, KvGeVector3d(7, 7, 7));
}

TEST(FitLine2d, BandWidthDecides) {
    // The band across the fitted line is about 0.04998 wide.
    const KvGePoint2dArray pts = points2d({{0, 0}, {1, 0}, {2, 0.1}});
    KvGePoint2d p(-5, -5);
    KvGeVector2d d(-5, -5);
    // The tolerance is compared with half the band, about 0.025: 0.02 is refused and 0.03
    // accepted. A refused 2-d fit leaves point and direction alone, unlike the 3-d fits.
    EXPECT_FALSE(KvGeFit::fitLine2d(pts, p, d, 0.02));
    EXPECT_EQ(p.x, -5.0);
    EXPECT_EQ(d.y, -5.0);
    ASSERT_TRUE(KvGeFit::fitLine2d(pts, p, d, 0.03));
    EXPECT_NEAR(d.length(), 1.0, 1e-14);
    // The line runs through the middle of the band.
    const KvGeVector2d n(-d.y, d.x);
    double lo = 1e300, hi = -1e300;
    for (int i = 0; i < pts.length(); ++i) {
        const double e = n.dotProduct(pts[i] - p);
        lo = std::min(lo, e);
        hi = std::max(hi, e);
    }
    EXPECT_NEAR(lo, -hi, 1e-15);
    EXPECT_NEAR(hi - lo, 0.04998, 1e-5);
    // Direction of the principal axis in closed form.
    double s[4];
    KvGeFit::secondMoments2d(pts, s);
    const double angle = 0.5 * std::atan2(2.0 * s[1], s[0] - s[3]);
    // The cross product of the fitted and the expected unit direction, taken without its sign.
    EXPECT_NEAR(std::fabs(d.x * std::sin(angle) - d.y * std::cos(angle)), 0.0, 1e-14);
}

TEST(FitLine2d, InclusiveAtTheTolerance) {
    // Deviations of exactly +-0.25 across the x axis: band width 0.5.
    const KvGePoint2dArray pts = points2d({{0, 0.25}, {1, -0.25}, {2, -0.25}, {3, 0.25}});
    KvGePoint2d p;
    KvGeVector2d d;
    // The values are exact in binary and the mixed moment is 0, so the fitted line is the x axis
    // itself and half the band is exactly 0.25. This can therefore test equality with the
    // tolerance, not just closeness to it.
    EXPECT_TRUE(KvGeFit::fitLine2d(pts, p, d, 0.25));
    EXPECT_EQ(std::fabs(d.x), 1.0);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_FALSE(KvGeFit::fitLine2d(pts, p, d, 0.25 - 1e-12));
}

TEST(FitLine3d, ExactPointsRecoverTheLine) {
    kvtest::RandomValues rnd(41);
    for (int trial = 0; trial < 20; ++trial) {
        const KvGePoint3d base = rnd.point();
        const KvGeVector3d dir = rnd.direction();
        KvGePoint3dArray pts;
        // Starts with two points, the fewest that determine a line.
        const int count = 2 + trial;
        for (int i = 0; i < count; ++i) pts.append(base + rnd.uniform(-5, 5) * dir);
        KvGePoint3d p;
        KvGeVector3d d;
        ASSERT_TRUE(KvGeFit::fitLine3d(pts, p, d, 1e-9)) << trial;
        EXPECT_LT(distanceToLine(p, base, dir), 1e-12);
        EXPECT_LT(sine(d, dir), 1e-12);
        EXPECT_NEAR(d.length(), 1.0, 1e-14);
    }
}

TEST(FitLine3d, OutlierFailsButTheBestFitStays) {
    KvGePoint3dArray pts = points3d({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    pts[2].y = 0.5;
    KvGePoint3d p;
    KvGeVector3d d;
    // The centroid is (2, 0.1, 0) and the axis runs along x, so the raised point lies 0.4 away:
    // too far for 0.1, within the 0.5 used below.
    EXPECT_FALSE(KvGeFit::fitLine3d(pts, p, d, 0.1));
    EXPECT_EQ(p, KvGeFit::centroid3d(pts));
    double s[9];
    KvGeFit::secondMoments3d(pts, s);
    EXPECT_LT(sine(d, dominant(s)), 1e-12);
    EXPECT_TRUE(KvGeFit::fitLine3d(pts, p, d, 0.5));
}

TEST(FitLine3d, NoisyPointsGiveThePrincipalAxis) {
    kvtest::RandomValues rnd(7);
    const KvGePoint3d base(1, -2, 3);
    const KvGeVector3d dir(2, 1, -1);
    KvGePoint3dArray pts;
    for (int i = 0; i < 50; ++i) pts.append(base + rnd.uniform(-3, 3) * dir + rnd.vector(0.05));
    KvGePoint3d p;
    KvGeVector3d d;
    KvGeFit::fitLine3d(pts, p, d, 1.0);
    double s[9];
    KvGeFit::secondMoments3d(pts, s);
    EXPECT_LT(sine(d, dominant(s)), 1e-10);
    // No other line through the centroid has a smaller sum of squares.
    auto residual = [&](const KvGeVector3d& u) {
        double sum = 0.0;
        for (int i = 0; i < pts.length(); ++i) sum += std::pow(distanceToLine(pts[i], p, u), 2);
        return sum;
    };
    const double best = residual(d);
    // Tilts the axis slightly fifty ways; residual() allows for the changed length. The small
    // allowance covers rounding only.
    for (int k = 0; k < 50; ++k) EXPECT_LE(best, residual(d + rnd.vector(0.01)) + 1e-12);
}

TEST(FitPlane, ExactPointsRecoverThePlane) {
    kvtest::RandomValues rnd(99);
    for (int trial = 0; trial < 20; ++trial) {
        const KvGePoint3d base = rnd.point();
        const KvGeVector3d u = rnd.direction();
        const KvGeVector3d v = u.crossProduct(rnd.direction());
        // v is perpendicular to u, and its length is the sine between u and the random direction.
        // When the two are nearly parallel, v is too short to spread the points over a plane, so
        // the trial is skipped.
        if (v.length() < 0.05) continue;
        const KvGeVector3d normal = u.crossProduct(v);
        KvGePoint3dArray pts;
        for (int i = 0; i < 3 + trial; ++i)
            pts.append(base + rnd.uniform(-4, 4) * u + rnd.uniform(-4, 4) * v);
        KvGePoint3d p;
        KvGeVector3d n;
        ASSERT_TRUE(KvGeFit::fitPlane(pts, p, n, 1e-9)) << trial;
        EXPECT_LT(std::fabs((p - base).dotProduct(normal)) / normal.length(), 1e-11);
        EXPECT_LT(sine(n, normal), 1e-11);
        EXPECT_NEAR(n.length(), 1.0, 1e-14);
    }
}

TEST(FitPlane, UnitSquareAtHeightOne) {
    const KvGePoint3dArray pts = points3d({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
    KvGePoint3d p;
    KvGeVector3d n;
    // Even a tolerance of 0 must pass, because these coordinates and their centroid are exact in
    // binary.
    ASSERT_TRUE(KvGeFit::fitPlane(pts, p, n, 0.0));
    EXPECT_EQ(p.z, 1.0);
    EXPECT_EQ(std::fabs(n.z), 1.0);
}

TEST(FitPlane, TiltedCornersDecideOnTheDistance) {
    // Corners alternately 0.125 above and below z = 0.
    const KvGePoint3dArray pts =
        points3d({{0, 0, 0.125}, {1, 0, -0.125}, {1, 1, 0.125}, {0, 1, -0.125}});
    KvGePoint3d p(9, 9, 9);
    KvGeVector3d n;
    // All four corners are exactly 0.125 from the fitted plane, so this passes only if the
    // comparison includes equality.
    EXPECT_TRUE(KvGeFit::fitPlane(pts, p, n, 0.125));
    EXPECT_EQ(std::fabs(n.z), 1.0);
    p.set(9, 9, 9);
    EXPECT_FALSE(KvGeFit::fitPlane(pts, p, n, 0.124));
    EXPECT_EQ(p, KvGePoint3d(0.5, 0.5, 0.0)) << "the failed fit still reports the plane";
}

TEST(FitPlane, NoisyPointsGiveTheLeastSpreadAxis) {
    kvtest::RandomValues rnd(3);
    KvGePoint3dArray pts;
    for (int i = 0; i < 60; ++i) {
        const double x = rnd.uniform(-5, 5), y = rnd.uniform(-5, 5);
        pts.append(KvGePoint3d(x, y, 0.3 * x - 0.2 * y + 1.0 + rnd.uniform(-0.02, 0.02)));
    }
    KvGePoint3d p;
    KvGeVector3d n;
    KvGeFit::fitPlane(pts, p, n, 1.0);
    double s[9];
    KvGeFit::secondMoments3d(pts, s);
    // The least-spread axis is the dominant one of trace * I - S.
    const double t = s[0] + s[4] + s[8];
    double shifted[9];
    for (int i = 0; i < 9; ++i) shifted[i] = (i % 4 == 0 ? t : 0.0) - s[i];
    EXPECT_LT(sine(n, dominant(shifted)), 1e-10);
    // The plane z = 0.3x - 0.2y + 1 has the normal (0.3, -0.2, -1); the noise tilts the fit a
    // little, hence the loose bound.
    EXPECT_LT(sine(n, KvGeVector3d(0.3, -0.2, -1.0)), 0.01);
}

TEST(FitPlane, WeightedPointsAreHomogeneous) {
    kvtest::RandomValues rnd(5);
    KvGePoint3dArray cartesian, homogeneous;
    KvGeDoubleArray ones, weights;
    for (int i = 0; i < 12; ++i) {
        const KvGePoint3d q(rnd.uniform(-1, 1), rnd.uniform(-1, 1), rnd.uniform(-0.1, 0.1));
        const double w = rnd.uniform(0.5, 2.0);
        cartesian.append(q);
        ones.append(1.0);
        // Homogeneous points are stored already multiplied by their weight, so the fit has to
        // divide by it to get q back.
        homogeneous.append(q * w);
        weights.append(w);
    }
    KvGePoint3d p1, p2, p3;
    KvGeVector3d n1, n2, n3;
    const bool plain = KvGeFit::fitPlane(cartesian, p1, n1, 0.05);
    // Weights of 1 must change nothing at all, so these results are compared exactly; the weighted
    // ones below only up to rounding.
    EXPECT_EQ(KvGeFit::fitPlaneWeighted(cartesian, ones, p2, n2, 0.05), plain);
    EXPECT_EQ(p1.x, p2.x);
    EXPECT_EQ(p1.z, p2.z);
    EXPECT_EQ(n1.z, n2.z);
    EXPECT_EQ(KvGeFit::fitPlaneWeighted(homogeneous, weights, p3, n3, 0.05), plain);
    EXPECT_LT(p1.distanceTo(p3), 1e-14);
    EXPECT_LT(sine(n1, n3), 1e-12);

    // Points at infinity and missing weights have no Cartesian place.
    KvGePoint3d untouched(4, 4, 4);
    weights[3] = 0.0;
    EXPECT_FALSE(KvGeFit::fitPlaneWeighted(homogeneous, weights, untouched, n3, 1.0));
    // Takes out the zero weight, so the refusal now comes from having 11 weights for 12 points.
    weights.removeAt(3);
    EXPECT_FALSE(KvGeFit::fitPlaneWeighted(homogeneous, weights, untouched, n3, 1.0));
    EXPECT_EQ(untouched, KvGePoint3d(4, 4, 4));
}

TEST(FitPlane, NotANumberFailsTheTest) {
    KvGePoint3dArray pts = points3d({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    pts[1].z = std::nan("");
    KvGePoint3d p;
    KvGeVector3d n;
    // Comparisons with NaN are false, so a distance that is not a number must count as out of
    // tolerance rather than slip through.
    EXPECT_FALSE(KvGeFit::fitPlane(pts, p, n, 1.0));
    EXPECT_FALSE(KvGeFit::fitLine3d(pts, p, n, 1.0));
}

TEST(FitPlane, NoStorageNoFit) {
    const KvGePoint3dArray pts = points3d({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    KvGePoint3d p(2, 2, 2);
    KvGeVector3d n;
    // Set up after the points are stored, so the refused allocation is one that the fit itself
    // makes. The fit then stops before it writes p.
    kvtest::FailAllocations guard(0);
    EXPECT_FALSE(KvGeFit::fitPlane(pts, p, n, 1.0));
    EXPECT_EQ(p, KvGePoint3d(2, 2, 2));
}

TEST(InterruptCheck, DefaultNeverInterrupts) {
    EXPECT_EQ(kvGeInterruptCheck, &kvGeDefaultInterruptCheck);
    EXPECT_FALSE(kvGeInterruptCheck());
}

}  // namespace
