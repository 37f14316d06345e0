/*
 * Exercises KvGeMatrix3d, a 4x4 matrix with its translation in the last column, through products,
 * inversion, point and vector transforms, builders and axis predicates. Inversion has two routes,
 * a direct one for matrices whose last row is 0 0 0 1 within a small margin and an elimination for
 * the others, and many loops alternate between affine and projective input to reach both.
 * Tolerances follow the route: results that pass through elimination are held to a much looser
 * bound. Exact comparison is kept for cases where both sides must do the same arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/kernel/foundation/Matrix3dTestChecks.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeQuaternion.h"
#include "kernel/foundation/KvGeScale3d.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using kvtest::maxDifference;

constexpr double kPi = 3.141592653589793;

// Comparing values and then signs tells 0.0 from -0.0, which != alone does not. A matrix holding a
// NaN is never the same as another, not even as itself.
bool sameBits(const KvGeMatrix3d& a, const KvGeMatrix3d& b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (a(i, j) != b(i, j) || std::signbit(a(i, j)) != std::signbit(b(i, j))) return false;
        }
    }
    return true;
}

bool allFinite(const KvGeMatrix3d& m) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (!std::isfinite(m(i, j))) return false;
        }
    }
    return true;
}

// Compares exactly, with no tolerance, but accepts -0.0 as zero; a test that cares about the sign
// must look at it separately.
bool hasAffineRow(const KvGeMatrix3d& m) {
    return m(3, 0) == 0.0 && m(3, 1) == 0.0 && m(3, 2) == 0.0 && m(3, 3) == 1.0;
}

TEST(Matrix3d, DefaultIsTheIdentityAndAccessIsRowMajor) {
    KvGeMatrix3d m;
    EXPECT_TRUE(sameBits(m, KvGeMatrix3d::kIdentity));
    // Row 1, column 3 is the y component of the translation, which the two checks below confirm by
    // different routes.
    m(1, 3) = 7.0;
    EXPECT_EQ(m.entry[1][3], 7.0);
    EXPECT_EQ(m.translation(), KvGeVector3d(0.0, 7.0, 0.0));
    EXPECT_TRUE(sameBits(m.setToIdentity(), KvGeMatrix3d()));
}

TEST(Matrix3d, InverseTimesMatrixIsTheIdentityOnBothPaths) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 300; ++i) {
        // Odd rounds take a projective matrix and even rounds an affine one, 150 of each.
        const bool projective = i % 2 == 1;
        const KvGeMatrix3d m = projective ? rnd.projective() : rnd.affine();
        const KvGeMatrix3d inv = m.inverse();
        // An affine input must give an exactly affine inverse, while the inverse of a projective
        // one must keep a projective row.
        EXPECT_EQ(hasAffineRow(inv), !projective);
        // Elimination skips updates below 1e-10, so it is only that close.
        const double tol = projective ? 1e-9 : 1e-14;
        EXPECT_LE(maxDifference(m * inv, KvGeMatrix3d::kIdentity), tol);
        EXPECT_LE(maxDifference(inv * m, KvGeMatrix3d::kIdentity), tol);
        // Inverting twice must lead back to the start. The error of the first inversion is carried
        // through the second, hence the wider bound.
        KvGeMatrix3d again = inv;
        again.invert();
        EXPECT_LE(maxDifference(again, m), 1e-8);
    }
}

TEST(Matrix3d, AffinePathDropsTinyProjectiveResidues) {
    KvGeMatrix3d m = KvGeMatrix3d::rotation(0.7, KvGeVector3d(1, 2, 3), KvGePoint3d(4, 5, 6));
    // Residues of 1e-11 in the last row are small enough for the matrix to be treated as affine,
    // so the inverse gets a clean last row in place of inverted noise.
    m(3, 0) = 1e-11;
    m(3, 3) = 1.0 - 1e-11;
    const KvGeMatrix3d inv = m.inverse();
    EXPECT_TRUE(hasAffineRow(inv));
    // hasAffineRow would let a -0.0 through, so the sign is checked here.
    EXPECT_TRUE(std::signbit(inv(3, 0)) == false);
    // The residues are removed before multiplying: left in place they would reach the product at
    // about 1e-11, far above the 1e-14 allowed.
    m(3, 0) = 0.0;
    m(3, 3) = 1.0;
    EXPECT_LE(maxDifference(m * inv, KvGeMatrix3d::kIdentity), 1e-14);
}

TEST(Matrix3d, EliminationPivotsAndHandlesAProjectiveRow) {
    // Projective row (0, 0, 1, 1), and a zero in the first pivot position.
    KvGeMatrix3d m;
    // The first column is (0, 3, 0, 0), so elimination has to bring up the second row before it
    // can divide; without an exchange the first pivot would be 0.
    const double rows[4][4] = {
        {0.0, 2.0, 0.0, 1.0}, {3.0, 0.0, 1.0, 0.0}, {0.0, 1.0, 4.0, -2.0}, {0.0, 0.0, 1.0, 1.0}};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) m(i, j) = rows[i][j];
    }
    const KvGeMatrix3d inv = m.inverse();
    EXPECT_FALSE(hasAffineRow(inv));
    EXPECT_LE(maxDifference(m * inv, KvGeMatrix3d::kIdentity), 1e-15);
    EXPECT_LE(maxDifference(inv * m, KvGeMatrix3d::kIdentity), 1e-15);
}

TEST(Matrix3d, SingularMatricesGiveNonFiniteEntries) {
    KvGeMatrix3d zero;
    // Clearing the corner entry as well means the last row is no longer 0 0 0 1, which sends this
    // matrix to elimination.
    for (auto& row : zero.entry) {
        for (double& e : row) e = 0.0;
    }
    EXPECT_FALSE(allFinite(zero.inverse()));  // elimination
    KvGeMatrix3d flat;
    // Flattens the z axis and leaves the last row alone, so this singular matrix takes the other
    // route.
    flat(2, 2) = 0.0;
    EXPECT_FALSE(allFinite(flat.inverse()));  // affine path
}

TEST(Matrix3d, DeterminantOfTheLinearPartOnly) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 50; ++i) {
        const KvGeMatrix3d a = rnd.affine(), b = rnd.affine();
        // The tolerance is scaled by the expected value, making it a relative error: the product
        // of two determinants can be large or small.
        EXPECT_NEAR((a * b).det(), a.det() * b.det(), 1e-12 * std::fabs(a.det() * b.det()));
        EXPECT_NEAR(a.inverse().det() * a.det(), 1.0, 1e-14);
        KvGeMatrix3d p = a;
        // Neither a translation nor a projective entry may change the determinant, so the result
        // is compared exactly.
        p(0, 3) = 100.0;
        p(3, 0) = 5.0;
        EXPECT_EQ(p.det(), a.det());
    }
    // 2 * 3 * (-4) = -24; the sign must survive.
    EXPECT_EQ(KvGeScale3d(2.0, 3.0, -4.0).getMatrix().det(), -24.0);
}

TEST(Matrix3d, ProductAliasingGivesTheSameBits) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 20; ++i) {
        const KvGeMatrix3d a = rnd.projective(), b = rnd.projective();
        const KvGeMatrix3d ab = a * b, aa = a * a;
        // The destination is first a separate matrix, then the left operand, the right one, and
        // both. Each must match the product taken from untouched operands, which fails if an entry
        // is overwritten before its last use.
        KvGeMatrix3d r;
        EXPECT_TRUE(sameBits(r.setToProduct(a, b), ab));
        KvGeMatrix3d left = a;
        EXPECT_TRUE(sameBits(left.setToProduct(left, b), ab));
        KvGeMatrix3d right = b;
        EXPECT_TRUE(sameBits(right.setToProduct(a, right), ab));
        KvGeMatrix3d both = a;
        EXPECT_TRUE(sameBits(both.setToProduct(both, both), aa));
        // The matrix that gets multiplied from the left starts as b, the other two as a, so all
        // three end at a * b.
        KvGeMatrix3d post = a, pre = b, times = a;
        EXPECT_TRUE(sameBits(post.postMultiplyBy(b), ab));
        EXPECT_TRUE(sameBits(pre.preMultiplyBy(a), ab));
        EXPECT_TRUE(sameBits(times *= b, ab));
    }
}

TEST(Matrix3d, TransformingByAProductEqualsTransformingTwice) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 200; ++i) {
        const bool projective = i % 2 == 1;
        const KvGeMatrix3d a = projective ? rnd.projective() : rnd.affine();
        const KvGeMatrix3d b = projective ? rnd.projective() : rnd.affine();
        const KvGePoint3d p = rnd.point(1.0);
        KvGePoint3d twice = p;
        // The right factor of a * b acts first, so b is applied before a. For projective matrices
        // this divides by w twice where the product divides once; both give the same point, since
        // a common factor in homogeneous coordinates cancels.
        twice.transformBy(b).transformBy(a);
        EXPECT_TRUE(((a * b) * p).isEqualTo(twice, KvGeTol(1e-12, 1e-12)));
        // Looser than the check above because half of these inverses come from elimination.
        EXPECT_TRUE(((a * b).inverse() * twice).isEqualTo(p, KvGeTol(1e-9, 1e-9)));
        // A vector is transformed by the linear part alone, and for projective factors the linear
        // part of a product is not the product of the linear parts.
        if (!projective) {
            const KvGeVector3d v = rnd.vector(1.0);
            KvGeVector3d vt = v;
            vt.transformBy(b).transformBy(a);
            EXPECT_TRUE(((a * b) * v).isEqualTo(vt, KvGeTol(1e-12, 1e-12)));
            // A vector is the difference of two points, whatever the translation.
            EXPECT_TRUE((a * (p + v) - a * p).isEqualTo(a * v, KvGeTol(1e-12, 1e-12)));
        }
    }
}

TEST(Matrix3d, PointTransformDividesOnlyForAProjectiveRow) {
    KvGeMatrix3d m;
    m(0, 0) = 2.0;
    m(0, 3) = 1.0;
    m(3, 2) = 1.0;  // w = z + 1
    KvGePoint3d p(1.0, 2.0, 3.0);
    p.setToProduct(m, p);  // in place: w comes from the input point
    // x = 2 * 1 + 1 = 3 and w = 3 + 1 = 4, which gives (3/4, 2/4, 3/4).
    EXPECT_EQ(p, KvGePoint3d(0.75, 0.5, 0.75));
    // At z = -1, w is 0 while x is 3, and the quotient is infinite: the division is not guarded.
    EXPECT_TRUE(std::isinf((m * KvGePoint3d(1.0, 1.0, -1.0)).x));

    // 1/3 is not exact: an affine matrix must not be touched by a division.
    KvGeMatrix3d third;
    third(0, 0) = 1.0 / 3.0;
    third(3, 3) = 1.0;
    EXPECT_EQ((third * KvGePoint3d(3.0, 0.0, 0.0)).x, (1.0 / 3.0) * 3.0);
    // A NaN corner must not pass for the affine value 1; it has to reach the result.
    third(3, 3) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan((third * KvGePoint3d(3.0, 0.0, 0.0)).x));

    // Vectors ignore translation and the projective row.
    KvGeVector3d v(1.0, 2.0, 3.0);
    v.transformBy(m);
    // x is 2 * 1 = 2; had the translation been added, it would be 3.
    EXPECT_EQ(v, KvGeVector3d(2.0, 2.0, 3.0));
}

TEST(Matrix3d, EqualityComparesColumnsAndIgnoresTheProjectiveRow) {
    KvGeMatrix3d a, b;
    // Entries this far from the identity in the last row still compare equal.
    b(3, 0) = 5.0;
    b(3, 3) = -2.0;
    EXPECT_TRUE(a == b);
    // Moves column 3 by exactly the tolerance, which still counts as equal, and then by the next
    // larger double, which does not.
    const double tol = kvGeGlobalTol.vectorTolerance();
    b(2, 3) = tol;
    EXPECT_TRUE(a.isEqualTo(b));
    b(2, 3) = std::nextafter(tol, 1.0);
    EXPECT_TRUE(a != b);
    b(2, 3) = 0.0;
    // Column 1 now differs by a length of 0.5. The first tolerance, 1.0, is for points and does
    // not help: 0.49 for vectors refuses, 0.5 accepts.
    b(0, 1) = 0.5;
    EXPECT_FALSE(a.isEqualTo(b, KvGeTol(1.0, 0.49)));
    EXPECT_TRUE(a.isEqualTo(b, KvGeTol(1e-10, 0.5)));
}

TEST(Matrix3d, RotationsAreOrthogonalWithDeterminantOne) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 200; ++i) {
        const KvGeVector3d axis = rnd.direction();
        const KvGePoint3d centre = rnd.point();
        const double angle = rnd.angle();
        const KvGeMatrix3d r = KvGeMatrix3d::rotation(angle, axis, centre);
        EXPECT_TRUE(hasAffineRow(r));
        EXPECT_NEAR(r.det(), 1.0, 1e-14);
        EXPECT_TRUE(r.isOrthogonal());
        EXPECT_TRUE(r.isUniScaledOrtho(KvGeTol(1e-10, 1e-14)));
        EXPECT_FALSE(r.hasDegenerateAxes());
        EXPECT_NEAR(r.scale(), 1.0, 1e-15);
        // Without clearing the translation, it would enter the last row and column of the
        // transpose product.
        KvGeMatrix3d linear = r;
        linear.setTranslation(KvGeVector3d::kZero);
        EXPECT_LE(maxDifference(linear.transpose() * linear, KvGeMatrix3d::kIdentity), 4e-15);
        EXPECT_TRUE((r * centre).isEqualTo(centre, KvGeTol(1e-13, 0)));
        // The same turn as the vector rotation, about the same centre.
        const KvGePoint3d p = rnd.point();
        KvGePoint3d q = p;
        q.rotateBy(angle, axis, centre);
        EXPECT_TRUE((r * p).isEqualTo(q, KvGeTol(1e-12, 0)));
        // The inverse of a rotation is the turn by the opposite angle about the same axis and
        // centre.
        EXPECT_LE(maxDifference(r.inverse(), KvGeMatrix3d::rotation(-angle, axis, centre)),
                  1e-13);
    }
    // Right-handed: a quarter turn about z takes x to y.
    const KvGeMatrix3d quarter = KvGeMatrix3d::rotation(kPi / 2.0, KvGeVector3d(0, 0, 3),
                                                       KvGePoint3d::kOrigin);
    // The axis given is (0, 0, 3), so this also shows that its length does not influence the
    // result.
    EXPECT_TRUE(
        (quarter * KvGeVector3d::kXAxis).isEqualTo(KvGeVector3d::kYAxis, KvGeTol(0, 1e-15)));
}

TEST(Matrix3d, PointMirrorTwiceIsTheIdentity) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 100; ++i) {
        const KvGePoint3d c = rnd.point(), p = rnd.point();
        const KvGeMatrix3d m = KvGeMatrix3d::mirroring(c);
        // Three axes are reversed, so the determinant is -1. In the plane, where two are reversed,
        // it is +1.
        EXPECT_EQ(m.det(), -1.0);
        // c + (c - p) puts the image as far beyond the centre as the point lies before it.
        EXPECT_TRUE((m * p).isEqualTo(c + (c - p), KvGeTol(1e-13, 0)));
        EXPECT_LE(maxDifference(m * m, KvGeMatrix3d::kIdentity), 1e-14);
    }
    const KvGeMatrix3d origin = KvGeMatrix3d::mirroring(KvGePoint3d::kOrigin);
    EXPECT_EQ(origin * KvGePoint3d(1, -2, 3), KvGePoint3d(-1, 2, -3));
}

TEST(Matrix3d, ScalingAndTranslationBuilders) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 100; ++i) {
        const KvGePoint3d c = rnd.point(), p = rnd.point();
        // The range includes negative factors, for which the cube in the determinant check is
        // negative too.
        const double f = rnd.uniform(-4.0, 4.0);
        const KvGeMatrix3d s = KvGeMatrix3d::scaling(f, c);
        KvGePoint3d expected = p;
        expected.scaleBy(f, c);
        EXPECT_TRUE((s * p).isEqualTo(expected, KvGeTol(1e-12, 0)));
        EXPECT_NEAR(s.det(), f * f * f, 1e-12);
        const KvGeVector3d t = rnd.vector();
        // Exact, because the matrix does no more than add t to each coordinate: multiplying by one
        // and adding zeros causes no rounding.
        EXPECT_EQ(KvGeMatrix3d::translation(t) * p, p + t);
        EXPECT_TRUE(sameBits(t.translationMatrix(), KvGeMatrix3d::translation(t)));
        EXPECT_TRUE(sameBits(KvGeMatrix3d().setToTranslation(t), KvGeMatrix3d::translation(t)));
    }
}

TEST(Matrix3d, AxisPredicates) {
    struct Case {
        KvGeVector3d x, y, z;
        bool orthogonal, uniScaled, degenerate;
    };
    // The first row has z = x + y, a zero determinant, but no two axes are parallel, so it is not
    // degenerate: that predicate looks at zero axes and parallel pairs, not at the determinant. A
    // zero axis still passes as orthogonal, its dot products being 0. In the fifth row z = -2x, so
    // opposite directions count as parallel.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false, false, false},  // zero determinant
        {{2, 0, 0}, {0, 0, 2}, {0, -2, 0}, true, true, false},
        {{2, 0, 0}, {0, 3, 0}, {0, 0, 2}, true, false, false},
        {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, true, false, true},
        {{1, 2, 3}, {0, 1, 0}, {-2, -4, -6}, false, false, true},
        {{1, 0, 0}, {3, 0, 0}, {0, 0, 1}, false, false, true},
    };
    for (const auto& c : cases) {
        KvGeMatrix3d m;
        m.setCoordSystem(KvGePoint3d(1, 2, 3), c.x, c.y, c.z);
        EXPECT_EQ(m.isOrthogonal(), c.orthogonal);
        EXPECT_EQ(m.isUniScaledOrtho(), c.uniScaled);
        EXPECT_EQ(m.hasDegenerateAxes(), c.degenerate);
    }
    KvGeMatrix3d m;
    m.setCoordSystem(KvGePoint3d(9, 9, 9), {1, -7, 2}, {0, 3, 0}, {0, 0, -4});
    // The column (1, -7, 2) has squared length 1 + 49 + 4 = 54. The largest magnitude is 7, from
    // the -7, so the translation (9, 9, 9) is left out of account.
    EXPECT_EQ(m.scale(), std::sqrt(54.0));
    EXPECT_EQ(m.maxEntryMagnitude(), 7.0);
}

TEST(Matrix3d, CoordSystemRoundTrip) {
    const KvGePoint3d o(1, -2, 3);
    const KvGeVector3d x(1, 2, 3), y(-1, 0, 4), z(0.5, 0.5, -2);
    KvGeMatrix3d m;
    // setCoordSystem must clear this and restore the last row to 0 0 0 1.
    m(3, 1) = 8.0;
    m.setCoordSystem(o, x, y, z);
    EXPECT_TRUE(hasAffineRow(m));
    KvGePoint3d o2;
    KvGeVector3d x2, y2, z2;
    m.getCoordSystem(o2, x2, y2, z2);
    EXPECT_EQ(o2, o);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
    EXPECT_EQ(z2, z);
    // The point (1, 1, 1) picks up the origin and each axis once; the values are exact in binary,
    // so the sum is compared exactly.
    EXPECT_EQ(m * KvGePoint3d(1, 1, 1), o + x + y + z);
    m.setTranslation(KvGeVector3d(7, 8, 9));
    m.getCoordSystem(o2, x2, y2, z2);
    EXPECT_EQ(o2, KvGePoint3d(7, 8, 9));
    EXPECT_EQ(x2, x);

    KvGeMatrix3d t = m.transpose();
    // Transposing moves the translation into the last row, and a second transpose brings it back.
    EXPECT_EQ(t(3, 0), 7.0);
    t.transposeIt();
    EXPECT_TRUE(sameBits(t, m));
}

TEST(Matrix3d, PlaneFramesFromANormal) {
    // A normal of length 5 along z gives the identity to the bit, so its length is not carried
    // into the frame. The inverse mapping on the next line is held only to ==, which ignores the
    // sign of zero and the last row.
    EXPECT_TRUE(sameBits(KvGeMatrix3d::planeToWorld(KvGeVector3d(0, 0, 5)), KvGeMatrix3d()));
    EXPECT_TRUE(KvGeMatrix3d::worldToPlane(KvGeVector3d(0, 0, 5)) == KvGeMatrix3d());
    kvtest::RandomValues rnd;
    for (int i = 0; i < 100; ++i) {
        // The first round is fixed at (0, 0, -1), opposite to z, which random directions would
        // hardly ever hit.
        const KvGeVector3d normal = i == 0 ? KvGeVector3d(0, 0, -1) : rnd.direction();
        const KvGeMatrix3d toWorld = KvGeMatrix3d::planeToWorld(normal);
        const KvGeMatrix3d toPlane = KvGeMatrix3d::worldToPlane(normal);
        EXPECT_NEAR(toWorld.det(), 1.0, 1e-14);
        EXPECT_TRUE(toWorld.isUniScaledOrtho(KvGeTol(1e-10, 1e-14)));
        EXPECT_TRUE((toWorld * KvGeVector3d::kZAxis).isEqualTo(normal.normal(), KvGeTol(0, 1e-15)));
        EXPECT_TRUE((toPlane * normal).isCodirectionalTo(KvGeVector3d::kZAxis));
        // The two mappings must undo each other; for an orthonormal frame this holds almost to the
        // last bit.
        EXPECT_LE(maxDifference(toPlane * toWorld, KvGeMatrix3d::kIdentity), 1e-15);
        EXPECT_TRUE(hasAffineRow(toPlane));
    }
}

TEST(Matrix3d, AlignCoordSysMapsOneFrameOntoTheOther) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 100; ++i) {
        const KvGePoint3d fo = rnd.point(), to = rnd.point();
        // fx and fy are in general not perpendicular, so the source frame is skewed; the cross
        // product supplies a third axis outside their plane. The target axes are arbitrary
        // vectors, since only the source frame has to be inverted.
        const KvGeVector3d fx = rnd.direction(), fy = rnd.direction(), fz = fx.crossProduct(fy);
        const KvGeVector3d tx = rnd.vector(), ty = rnd.vector(), tz = rnd.vector();
        const KvGeMatrix3d m = KvGeMatrix3d::alignCoordSys(fo, fx, fy, fz, to, tx, ty, tz);
        // Wide, because two random directions may lie close together, and inverting such a frame
        // magnifies rounding.
        const KvGeTol tol(1e-9, 1e-9);
        EXPECT_TRUE((m * fo).isEqualTo(to, tol));
        EXPECT_TRUE((m * fx).isEqualTo(tx, tol));
        EXPECT_TRUE((m * fy).isEqualTo(ty, tol));
        EXPECT_TRUE((m * fz).isEqualTo(tz, tol));
        // Combines the origin and two axes, one of them subtracted, in a single point.
        EXPECT_TRUE((m * (fo + fx - fz)).isEqualTo(to + tx - tz, tol));
    }
}

}  // namespace
