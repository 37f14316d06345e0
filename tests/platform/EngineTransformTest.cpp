/*
 * Checks the engine's rotation matrices and affine transforms against results worked out by hand
 * and against the kernel's matrices. Rotations are built from three angles and a scale and taken
 * apart again; transforms are converted, composed and inverted. Points are column vectors, so in a
 * product the right operand acts first. The random tests draw their inputs in sequence from one
 * generator, so an added draw changes the values after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kernel/foundation/KvGeMatrix3d.h"
#include "platform/engine/ZTRotationMatrix.h"
#include "platform/engine/ZTTransform.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using namespace Velmora::Zentara::Foundation;
using V = ZTVector3T<double>;

constexpr double kPi = 3.141592653589793;

void expectNear(const V& a, const V& b, double tol, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

void expectNear(const ZTRotationMatrix& a, const ZTRotationMatrix& b, double tol,
                const char* what = "") {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a(i, j), b(i, j), tol) << what << " " << i << j;
    }
}

void expectIdentity(const ZTTransform& t, double tol, const char* what = "") {
    expectNear(t.getRotation(), ZTRotationMatrix(), tol, what);
    expectNear(t.getTranslation(), V(0, 0, 0), tol, what);
}

V toV(const KvGeVector3d& v) { return {v.x, v.y, v.z}; }

// All three axes get the same scale, so the result suits the uniform-scale inverse, and with scale
// 1.0 the rigid one. C++ leaves open which of the two draws happens first, so a test must hold for
// whatever values come.
ZTTransform randomTransform(kvtest::RandomValues& rnd, double scale) {
    return ZTTransform(ZTRotationMatrix(toV(rnd.vector(4.0)), V(scale, scale, scale)),
                       toV(rnd.vector()));
}

TEST(EngineRotation, EulerAnglesAndScaleRebuildTheMatrix) {
    struct Case {
        const char* what;
        V angles;
        V scale;
        // False where the same matrix has another valid split. For 1, 1, -1 an extra half turn
        // about z with scale -1, -1, -1 gives the same matrix, and at y = ±pi/2 the x and z turns
        // share one axis, so their separate values are lost.
        bool anglesComeBack;
    };
    const Case cases[] = {
        {"identity", {0, 0, 0}, {1, 1, 1}, true},
        {"general", {0.3, -0.4, 1.1}, {1, 1, 1}, true},
        {"uniform scale", {-2.5, 1.2, 3.0}, {2.5, 2.5, 2.5}, true},
        {"non-uniform scale", {0.7, 0.2, -0.9}, {1, 3, 0.5}, true},
        {"mirroring uniform scale", {0.7, 0.2, -0.9}, {-2, -2, -2}, true},
        {"one mirrored axis", {0.7, 0.2, -0.9}, {1, 1, -1}, false},
        {"gimbal lock up", {0.4, kPi / 2, 0.0}, {1, 1, 1}, false},
        {"gimbal lock down", {0.0, -kPi / 2, 0.3}, {2, 2, 2}, false},
        {"out of range", {5.0, 2.0, -4.0}, {1, 1, 1}, false},
        {"zero scale", {0.3, 0.2, 0.1}, {0, 0, 0}, false},
        {"one zero axis", {0.3, 0.2, 0.1}, {1, 0, 2}, false},
        {"two zero axes", {0.3, 0.2, 0.1}, {0, 0, 2}, false},
    };
    for (const Case& c : cases) {
        const ZTRotationMatrix m(c.angles, c.scale);
        const V angles = m.toEulerAngle();
        const V scale = m.getScale();
        expectNear(ZTRotationMatrix(angles, scale), m, 1e-12, c.what);
        if (c.anglesComeBack) {
            expectNear(angles, c.angles, 1e-12, c.what);
            expectNear(scale, c.scale, 1e-12, c.what);
        }
        // The y angle stays within a quarter turn of zero. The input 5.0, 2.0, -4.0 is the same
        // rotation as 5 - pi, pi - 2, pi - 4, about 1.86, 1.14, -0.86.
        EXPECT_LE(std::fabs(angles.y), kPi / 2) << c.what;
    }
    // The angles of a degenerate matrix still describe a rotation.
    const V free = ZTRotationMatrix({0.3, 0.2, 0.1}, {0, 0, 2}).toEulerAngle();
    // A column of length zero has no direction to divide out. Had that led to NaN angles, both
    // checks below would fail; the determinant also rules out a reflection.
    const ZTRotationMatrix r(free, {1, 1, 1});
    expectNear(r * r.transpose(), ZTRotationMatrix(), 1e-12, "orthonormal");
    EXPECT_NEAR(r.determinant(), 1.0, 1e-12);
}

// Together the three checks fix the product Rz * Ry * Rx * scale. With the scale last, for
// example, the final vector would be 0, 1, 0, as the y axis has scale 1.
TEST(EngineRotation, TurnsAboutXThenYThenZ) {
    const double a = 0.5;
    // About x alone: y goes towards z.
    expectNear(ZTRotationMatrix({a, 0, 0}, {1, 1, 1}) * V(0, 1, 0), V(0, std::cos(a), std::sin(a)),
               1e-15);
    // Rx keeps x, Ry(-pi/2) carries it to z, and Rz keeps z.
    expectNear(ZTRotationMatrix({1.0, -kPi / 2, 0.7}, {1, 1, 1}) * V(1, 0, 0), V(0, 0, 1), 1e-15);
    // The scale acts before the rotation.
    expectNear(ZTRotationMatrix({0, 0, kPi / 2}, {3, 1, 1}) * V(1, 0, 0), V(0, 3, 0), 1e-15);
}

TEST(EngineTransform, ColumnMajorAndKernelRoundTripsAreExact) {
    kvtest::RandomValues rnd;
    for (int k = 0; k < 20; ++k) {
        const KvGeMatrix3d m = rnd.affine();
        const ZTTransform t = ZTTransform::fromKvGeMatrix3d(m);
        const KvGeMatrix3d back = t.toKvGeMatrix3d();
        // Comparing bytes is stricter than comparing doubles: a 0.0 that came back as -0.0 would
        // fail. The conversions have to carry the elements over without changing a bit.
        EXPECT_EQ(std::memcmp(&back.entry, &m.entry, sizeof m.entry), 0);

        double values[16];
        t.toColumnMajor(values);
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i) EXPECT_EQ(values[4 * j + i], m(i, j));
        }
        ZTTransform loaded;
        loaded.fromColumnMajor(values);
        const KvGeMatrix3d again = loaded.toKvGeMatrix3d();
        EXPECT_EQ(std::memcmp(&again.entry, &m.entry, sizeof m.entry), 0);

        // The same map as the kernel's matrix.
        const KvGePoint3d p = rnd.point();
        const V q = t * V(p.x, p.y, p.z);
        const KvGePoint3d kq = m * p;
        expectNear(q, V(kq.x, kq.y, kq.z), 1e-12);
    }
}

TEST(EngineTransform, ProjectiveRowIsNeitherReadNorKept) {
    double values[16] = {1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9, 4, 5, 6, 3};
    ZTTransform t;
    t.fromColumnMajor(values);
    double out[16];
    t.toColumnMajor(out);
    EXPECT_EQ(out[3], 0.0);
    EXPECT_EQ(out[7], 0.0);
    EXPECT_EQ(out[11], 0.0);
    EXPECT_EQ(out[15], 1.0);
    // In column-major order the bottom row is 7, 8, 9, 3 and the translation 4, 5, 6. Dividing by
    // that 3 would send the origin to 4/3, 5/3, 2.
    expectNear(t * V(0, 0, 0), V(4, 5, 6), 0.0);

    KvGeMatrix3d m = KvGeMatrix3d::kIdentity;
    m(3, 0) = 2.0;
    m(3, 3) = 5.0;
    EXPECT_EQ(ZTTransform::fromKvGeMatrix3d(m).toKvGeMatrix3d(), KvGeMatrix3d::kIdentity);
    EXPECT_EQ(ZTTransform::fromKvGeMatrix3d(m).toKvGeMatrix3d()(3, 3), 1.0);
}

TEST(EngineTransform, CompositionAppliesTheRightOperandFirst) {
    kvtest::RandomValues rnd(7);
    const ZTTransform a = randomTransform(rnd, 2.0);
    const ZTTransform b = randomTransform(rnd, 0.5);
    const V p = toV(rnd.vector());
    expectNear((a * b) * p, a * (b * p), 1e-12);
    const V ab = (a * b) * p;
    const V ba = (b * a) * p;
    // Makes sure the two transforms do not commute; if they did, the check above would pass for
    // either order of application.
    EXPECT_GT(std::fabs(ab.x - ba.x) + std::fabs(ab.y - ba.y) + std::fabs(ab.z - ba.z), 1e-3);
}

TEST(EngineTransform, InverseTimesTransformIsIdentity) {
    kvtest::RandomValues rnd(11);
    for (int k = 0; k < 20; ++k) {
        const ZTTransform rigid = randomTransform(rnd, 1.0);
        const ZTTransform rigidInverse = rigid.getInverse(TransformType::Rigid);
        expectIdentity(rigid * rigidInverse, 1e-12, "rigid T·T⁻¹");
        expectIdentity(rigidInverse * rigid, 1e-12, "rigid T⁻¹·T");

        const ZTTransform scaled = randomTransform(rnd, rnd.uniform(0.1, 10.0));
        const ZTTransform scaledInverse = scaled.getInverse(TransformType::RigidWithUniformScale);
        expectIdentity(scaled * scaledInverse, 1e-12, "scaled T·T⁻¹");
        expectIdentity(scaledInverse * scaled, 1e-12, "scaled T⁻¹·T");

        const V p = toV(rnd.vector());
        expectNear(scaledInverse * (scaled * p), p, 1e-11);
    }
    // A rigid inverse takes the linear part as orthonormal: it only transposes.
    const ZTTransform twice(ZTRotationMatrix({0, 0, 0}, {2, 2, 2}), {2, 0, 0});
    // The transform maps p to 2p + (2, 0, 0). Transposing keeps the factor 2 and gives the
    // translation -2 * 2 = -4, while the uniform-scale inverse has the factor 1/2 and the
    // translation -1, which truly undoes it.
    expectNear(twice.getInverse(TransformType::Rigid) * V(0, 0, 0), V(-4, 0, 0), 0.0);
    expectNear(twice.getInverse(TransformType::RigidWithUniformScale) * V(0, 0, 0), V(-1, 0, 0),
               1e-15);
}

TEST(EngineTransform, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ) {
    struct Case {
        const char* what;
        V eye, center, up;
    };
    // The last two cases leave a cross product or a direction of length zero. The view must still
    // be a proper rotation, so lookAt has to settle on axes of its own there.
    const Case cases[] = {
        {"general", {1, 2, 3}, {-4, 0.5, 2}, {0, 0, 1}},
        {"up not perpendicular", {10, -3, 7}, {0, 0, 0}, {0.3, 1, 0.2}},
        {"up along the line of sight", {0, 0, 5}, {0, 0, 1}, {0, 0, 2}},
        {"eye on the centre", {1, 1, 1}, {1, 1, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const ZTTransform view = lookAt(c.eye, c.center, c.up);
        expectNear(view * c.eye, V(0, 0, 0), 1e-12, c.what);
        const ZTRotationMatrix& r = view.getRotation();
        expectNear(r * r.transpose(), ZTRotationMatrix(), 1e-12, c.what);
        EXPECT_NEAR(r.determinant(), 1.0, 1e-12) << c.what;
    }
    const Case& c = cases[0];
    const ZTTransform view = lookAt(c.eye, c.center, c.up);
    const double distance = std::sqrt(5.0 * 5.0 + 1.5 * 1.5 + 1.0);
    expectNear(view * c.center, V(0, 0, -distance), 1e-12, "centre on -z");
    // Up need not be perpendicular to the line of sight, so its image may have a z part; the x
    // part must vanish and the y part be positive.
    const V upImage = view.getRotation() * c.up;
    EXPECT_NEAR(upImage.x, 0.0, 1e-12);
    EXPECT_GT(upImage.y, 0.0);
    expectNear(lookAt({1, 1, 1}, {1, 1, 1}, {0, 1, 0}) * V(1, 1, 0), V(0, 0, -1), 1e-12,
               "eye on the centre looks along -z");
}

}  // namespace
