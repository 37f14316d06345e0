/*
 * Checks mirroring in a line for points and for matrices, first on reflections worked out by hand
 * and then on random lines. The random tests need no expected coordinates: they check what defines
 * a mirror image, that the line halves the connecting segment at right angles, that mirroring
 * twice changes nothing and that points on the line stay. In the plane this is a reflection with
 * determinant -1, in space a half turn with determinant 1.
 */
#include <gtest/gtest.h>

#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

::testing::AssertionResult near(const KvGePoint2d& a, const KvGePoint2d& b, double tol = 1e-12) {
    if (a.distanceTo(b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", "
                                         << b.y << ")";
}

KvGePoint2d point2d(kvtest::RandomValues& random) {
    // C++ leaves the order of the two draws open, so the same seed may give swapped coordinates
    // elsewhere. The tests rely only on properties that hold for any point.
    return KvGePoint2d(random.uniform(-10, 10), random.uniform(-10, 10));
}

TEST(MirrorInLine, KnownReflections) {
    KvGePoint2d p(2, 3);
    p.mirror(KvGeLine2d(KvGePoint2d(0, 1), KvGeVector2d(1, 0)));
    // The line is y = 1, so x stays and y becomes 2 * 1 - 3 = -1.
    EXPECT_TRUE(near(p, KvGePoint2d(2, -1)));

    const KvGeMatrix2d m = KvGeMatrix2d::mirroring(KvGeLine2d::kXAxis);
    EXPECT_TRUE(m.isEqualTo(KvGeMatrix2d().setToIdentity()) == false);
    EXPECT_EQ(m.entry[0][0], 1.0);
    EXPECT_EQ(m.entry[1][1], -1.0);
    EXPECT_EQ(m.entry[0][1], 0.0);
    // The axis passes through the origin, so the matrix has no translation.
    EXPECT_EQ(m.entry[0][2], 0.0);
    EXPECT_EQ(m.entry[1][2], 0.0);
    double scale = 0.0, angle = 1.0;
    // Starts as the opposite of the expected result, so the check passes only if the call writes
    // it.
    bool isMirror = false;
    KvGeVector2d reflex;
    EXPECT_TRUE(m.isConformal(scale, angle, isMirror, reflex));
    EXPECT_TRUE(isMirror);
    EXPECT_EQ(reflex, KvGeVector2d(1, 0));

    // The direction's length does not matter.
    const KvGeMatrix2d diagonal = KvGeMatrix2d::mirroring(KvGeLine2d(KvGePoint2d(), KvGeVector2d(5, 5)));
    // The line is y = x, which swaps the coordinates.
    EXPECT_TRUE(near(diagonal * KvGePoint2d(3, 1), KvGePoint2d(1, 3)));
}

TEST(MirrorInLine, TwiceIsTheIdentityAndPointsOnTheLineStay) {
    kvtest::RandomValues random;
    for (int round = 0; round < 40; ++round) {
        const KvGePoint2d origin = point2d(random);
        const KvGeVector2d direction(random.uniform(-3, 3), random.uniform(-3, 3));
        // A direction close to zero hardly determines a line, so such rounds are skipped and fewer
        // than 40 may run.
        if (direction.length() < 0.1) continue;
        const KvGeLineSeg2d line(origin, direction);

        const KvGePoint2d p = point2d(random);
        KvGePoint2d q = p;
        q.mirror(line);
        // The segment between a point and its image is halved by the line, at
        // right angles.
        const KvGePoint2d middle((p.x + q.x) / 2, (p.y + q.y) / 2);
        const KvGeVector2d fromOrigin = middle - origin;
        // This cross product is zero exactly when the midpoint is on the line through `origin`;
        // with the zero dot product below it fixes q completely.
        EXPECT_NEAR(fromOrigin.x * direction.y - fromOrigin.y * direction.x, 0.0, 1e-10);
        EXPECT_NEAR((q - p).dotProduct(direction), 0.0, 1e-11);
        q.mirror(line);
        EXPECT_TRUE(near(q, p, 1e-11));

        const KvGeMatrix2d m = KvGeMatrix2d::mirroring(line);
        KvGePoint2d r = p;
        r.mirror(line);
        // The point's own mirroring and the matrix must agree, on top of each being right by
        // itself.
        EXPECT_TRUE(near(m * p, r, 1e-11));
        EXPECT_TRUE((m * m).isEqualTo(KvGeMatrix2d::kIdentity, KvGeTol(1e-10, 1e-12)));
        EXPECT_NEAR(m.det(), -1.0, 1e-12);

        // Multiples from -5 to 5 reach well past the segment, because the mirror is the whole line
        // carrying it.
        const KvGePoint2d onLine = origin + random.uniform(-5, 5) * direction;
        KvGePoint2d fixed = onLine;
        fixed.mirror(line);
        EXPECT_TRUE(near(fixed, onLine, 1e-11));
        EXPECT_TRUE(near(m * onLine, onLine, 1e-11));
    }
}

TEST(MirrorInLine, SpatialMirroringIsAHalfTurnAboutTheLine) {
    kvtest::RandomValues random;
    for (int round = 0; round < 20; ++round) {
        const KvGeLine3d line(random.point(), random.direction());
        const KvGeMatrix3d m = KvGeMatrix3d::mirroring(line);
        const KvGePoint3d onLine = line.pointOnLine() + random.uniform(-5, 5) * line.direction();
        EXPECT_LE((m * onLine).distanceTo(onLine), 1e-11);
        const KvGePoint3d p = random.point();
        const KvGePoint3d q = m * p;
        // The line halves the segment between a point and its image.
        const KvGePoint3d middle = p + (q - p) / 2.0;
        // A point is on the line when it is its own closest point.
        EXPECT_LE(line.closestPointTo(middle).distanceTo(middle), 1e-10);
        EXPECT_NEAR((q - p).dotProduct(line.direction()), 0.0, 1e-10);
        EXPECT_TRUE((m * m).isEqualTo(KvGeMatrix3d::kIdentity, KvGeTol(1e-10, 1e-12)));
        // About the z axis, for instance, the half turn takes (x, y, z) to (-x, -y, z), with
        // determinant (-1) * (-1) * 1 = 1. Orientation is kept, unlike in the plane.
        EXPECT_NEAR(m.det(), 1.0, 1e-12);
        KvGeMatrix3d set;
        // The setter returns the matrix, so its result can be compared with the static function's
        // directly.
        EXPECT_TRUE(set.setToMirroring(line).isEqualTo(m));
    }
}

}  // namespace
