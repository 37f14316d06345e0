/*
 * Checks a transform held as translation, scale and Euler rotation against three other forms: the
 * kernel matrix, the engine transform and the host transform with its three axes and origin. Most
 * tests build a transform, convert or combine it, and compare the result within a small tolerance,
 * since splitting a matrix into scale and angles rounds. The host form takes uniform scale only,
 * so both the accepted and the refused scales are tested. Random cases use fixed seeds, and the
 * loops that pass their index k to the assertion name the failing case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "api/common/ZTTransform.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/ZTManagedValueChecks.h"
#include "tests/support/ZTTestCultures.h"

namespace {

using zttest::expectNear;

using namespace Velmora::Zentara::Managed;
namespace Foundation = Velmora::Zentara::Foundation;
namespace Model = Velmora::Kestrion::Model;
using Runtime::Ref;
using Runtime::String;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Adds host points to the overloads brought in from zttest, so the tests use one name for both
// kinds of value. A tolerance of 0.0 demands equal coordinates.
void expectNear(const Model::KestrionPoint& a, const Model::KestrionPoint& b, double tol) {
    EXPECT_NEAR(a.get_X(), b.get_X(), tol);
    EXPECT_NEAR(a.get_Y(), b.get_Y(), tol);
    EXPECT_NEAR(a.get_Z(), b.get_Z(), tol);
}

// Stores the three parts as given, with no check, so tests can build scales that a conversion must
// later refuse. The argument order is translation, scale, rotation, and r holds Euler angles.
ZTTransform makeTransform(const ZTVector3d& t, const ZTVector3d& s, const ZTVector3d& r) {
    ZTTransform value;
    value.set_translation(t);
    value.set_scale(s);
    value.set_rotation(r);
    return value;
}

// Identity means scale (1, 1, 1), which a default-constructed transform does not have. what names
// the failing product in the output.
void expectIdentity(const ZTTransform& t, double tol, const char* what) {
    expectNear(t.get_translation(), ZTVector3d(0, 0, 0), tol, what);
    expectNear(t.get_scale(), ZTVector3d(1, 1, 1), tol, what);
    expectNear(t.get_rotation(), ZTVector3d(0, 0, 0), tol, what);
}

Ref<Model::KestrionPoint> hostPoint(const KvGeVector3d& v) {
    return Runtime::makeRef<Model::KestrionPoint>(v.x, v.y, v.z);
}

// A host transform whose axes carry a rotation and the factor `scale`.
Ref<Model::KestrionTransform> hostTransform(const KvGeMatrix3d& rotation, double scale,
                                            const KvGeVector3d& origin) {
    // The axes of a pure rotation have length 1, so multiplying each by scale gives a uniformly
    // scaled frame. The point o is only needed to make the call; the origin comes from the
    // parameter.
    KvGePoint3d o;
    KvGeVector3d x, y, z;
    rotation.getCoordSystem(o, x, y, z);
    return Runtime::makeRef<Model::KestrionTransform>(hostPoint(x * scale), hostPoint(y * scale),
                                                      hostPoint(z * scale), hostPoint(origin));
}

TEST(ZTTransform, DefaultIsAllZero) {
    const ZTTransform t;
    expectNear(t.get_translation(), {}, 0.0);
    expectNear(t.get_scale(), {}, 0.0, "scale (0, 0, 0), not (1, 1, 1)");
    expectNear(t.get_rotation(), {}, 0.0);
    // Uniform, so it reaches the host: a zero linear part.
    const auto host = t.ToKestrionTransform();
    expectNear(*host->get_AxisX(), Model::KestrionPoint(0, 0, 0), 0.0);
    expectNear(*host->get_Origin(), Model::KestrionPoint(0, 0, 0), 0.0);
}

TEST(ZTTransform, KernelAndEngineRoundTrips) {
    kvtest::RandomValues rnd(17);
    for (int k = 0; k < 20; ++k) {
        const double s = rnd.uniform(0.2, 5.0);
        // Scaling and rotation each use their own random centre, so the product has a translation
        // as well, while its scale stays s on all axes.
        const KvGeMatrix3d m = KvGeMatrix3d::scaling(s, rnd.point()) *
                               KvGeMatrix3d::rotation(rnd.angle(), rnd.direction(), rnd.point());
        const ZTTransform t(m);
        EXPECT_TRUE(t.ToKvGeMatrix3d().isEqualTo(m, KvGeTol(1e-12, 1e-12))) << k;
        expectNear(t.get_scale(), ZTVector3d(s, s, s), 1e-12);

        // Goes through the engine form and back, then compares the parts and not only the matrix,
        // so the angles must return as the same triple.
        const ZTTransform again(t.ToOrVixTransform());
        expectNear(again.get_translation(), t.get_translation(), 1e-12);
        expectNear(again.get_scale(), t.get_scale(), 1e-12);
        expectNear(again.get_rotation(), t.get_rotation(), 1e-12);

        const KvGePoint3d p = rnd.point();
        const KvGePoint3d q = m * p;
        // The vector is treated as a point: translation applies, just as the kernel matrix applies
        // it to p. The bound is looser than above because errors in the matrix grow with the
        // coordinates.
        expectNear(t.MultiplyBy(ZTVector3d(p)), ZTVector3d(q), 1e-11);
    }
}

TEST(ZTTransform, HostRoundTripAcceptsRotatedUniformScales) {
    kvtest::RandomValues rnd(23);
    // Counts the cases where the scale read back from the axes is not exactly equal on x, y and z.
    // These show that the uniformity check has to allow for rounding; an exact comparison would
    // refuse valid rotated transforms.
    int noisy = 0;
    for (int k = 0; k < 30; ++k) {
        const double s = rnd.uniform(0.5, 4.0);
        const KvGeMatrix3d r = KvGeMatrix3d::rotation(rnd.angle(), rnd.direction(), {0, 0, 0});
        const auto host = hostTransform(r, s, rnd.vector());
        const ZTTransform t(host);
        const ZTVector3d& scale = t.get_scale();
        if (scale.x != scale.y || scale.y != scale.z) ++noisy;

        Ref<Model::KestrionTransform> back;
        ASSERT_NO_THROW(back = t.ToKestrionTransform()) << k;
        expectNear(*back->get_AxisX(), *host->get_AxisX(), 1e-12);
        expectNear(*back->get_AxisY(), *host->get_AxisY(), 1e-12);
        expectNear(*back->get_AxisZ(), *host->get_AxisZ(), 1e-12);
        // The origin takes no part in the decomposition, so it must return exactly, unlike the
        // axes.
        expectNear(*back->get_Origin(), *host->get_Origin(), 0.0);
    }
    // With no noisy case the loop would prove nothing about the allowance for rounding, so at
    // least one is required.
    EXPECT_GT(noisy, 0) << "the decomposition should show rounding noise somewhere";
}

TEST(ZTTransform, HostRefusesNonUniformScales) {
    // Each row blocks a different shortcut. 1.0000001 is off by 1e-7, far above rounding noise;
    // NaN must fail even when all three match; and 1e-300 beside zeros would slip through a fixed
    // absolute tolerance.
    const ZTVector3d scales[] = {
        {1, 1, 1.0000001}, {2, 1, 2}, {kNaN, kNaN, kNaN}, {1, kNaN, 1}, {0, 0, 1e-300}};
    for (const ZTVector3d& s : scales) {
        const ZTTransform t = makeTransform({1, 2, 3}, s, {0.1, 0.2, 0.3});
        try {
            t.ToKestrionTransform();
            // Records the failure without leaving the loop, so the remaining scales are still
            // tried.
            ADD_FAILURE() << "accepted " << s.ToString();
        } catch (const Runtime::NativeException& e) {
            // The text given at the throw and the message seen by the caller are separate: the
            // specific reason is read through thrownText, while get_Message returns the default
            // message.
            EXPECT_STREQ(e.thrownText(),
                         "Kestrion Tranform allows only uniform scaling. You can't use "
                         "ToKestrionTransform on this ZTTransform object.");
            EXPECT_EQ(e.get_Message(), String(Runtime::NativeException::kDefaultMessage));
        }
    }
    // Scale 2 reaches the host on every axis.
    const auto host = makeTransform({1, 2, 3}, {2, 2, 2}, {0, 0, 0}).ToKestrionTransform();
    // With no rotation the axes are 2 times the unit axes, and the translation (1, 2, 3) is not
    // scaled.
    expectNear(*host->get_AxisX(), Model::KestrionPoint(2, 0, 0), 0.0);
    expectNear(*host->get_AxisY(), Model::KestrionPoint(0, 2, 0), 0.0);
    expectNear(*host->get_AxisZ(), Model::KestrionPoint(0, 0, 2), 0.0);
    expectNear(*host->get_Origin(), Model::KestrionPoint(1, 2, 3), 0.0);
}

TEST(ZTTransform, MissingHostTransformIsANullReference) {
    EXPECT_THROW(ZTTransform{Ref<Model::KestrionTransform>()}, Runtime::NullReferenceException);
    const auto partial = Model::KestrionTransform::get_Identity();
    // A single missing axis is enough to fail, even when the transform itself exists.
    partial->set_AxisY(nullptr);
    EXPECT_THROW(ZTTransform{partial}, Runtime::NullReferenceException);
}

TEST(ZTTransform, CompositionPutsThisOnTheLeft) {
    const ZTTransform a = makeTransform({1, 0, 0}, {2, 2, 2}, {0, 0, 1.2});
    const ZTTransform b = makeTransform({0, 3, -1}, {0.5, 0.5, 0.5}, {0.4, -0.3, 0});
    const ZTVector3d p(1, 2, 3);
    // The product applied to p must equal applying the right operand first and the left one
    // second. Testing both orders, and then that they differ, rules out a swapped multiplication.
    expectNear(a.MultiplyBy(b).MultiplyBy(p), a.MultiplyBy(b.MultiplyBy(p)), 1e-12);
    expectNear(b.MultiplyBy(a).MultiplyBy(p), b.MultiplyBy(a.MultiplyBy(p)), 1e-12);
    EXPECT_FALSE(a.MultiplyBy(b).MultiplyBy(p).Equality(b.MultiplyBy(a).MultiplyBy(p)));
    // Neither operand changes.
    expectNear(a.get_translation(), {1, 0, 0}, 0.0);
    expectNear(b.get_rotation(), {0.4, -0.3, 0}, 0.0);
}

TEST(ZTTransform, InverseTimesTransformIsIdentity) {
    kvtest::RandomValues rnd(29);
    for (int k = 0; k < 20; ++k) {
        const double s = rnd.uniform(0.1, 10.0);
        // The middle angle stays below half of pi (about 1.571) in size and the outer two below
        // pi.
        const ZTVector3d angles(rnd.uniform(-3, 3), rnd.uniform(-1.5, 1.5), rnd.uniform(-3, 3));
        const ZTTransform rigid = makeTransform(ZTVector3d(rnd.vector()), {1, 1, 1}, angles);
        const ZTTransform scaled = makeTransform(ZTVector3d(rnd.vector()), {s, s, s}, angles);
        const ZTTransform rigidInverse = rigid.GetInverse(TransformType::Rigid);
        const ZTTransform scaledInverse = scaled.GetInverse(TransformType::RigidWithUniformScale);
        // Each inverse is multiplied from both sides, because a wrong translation could cancel in
        // one order only.
        expectIdentity(rigid.MultiplyBy(rigidInverse), 1e-12, "rigid T·T⁻¹");
        expectIdentity(rigidInverse.MultiplyBy(rigid), 1e-12, "rigid T⁻¹·T");
        expectIdentity(scaled.MultiplyBy(scaledInverse), 1e-12, "scaled T·T⁻¹");
        expectIdentity(scaledInverse.MultiplyBy(scaled), 1e-12, "scaled T⁻¹·T");
        expectNear(scaledInverse.get_scale(), ZTVector3d(1 / s, 1 / s, 1 / s), 1e-12);
    }
    // The type reaches the engine: only the scaled form divides by the scale.
    const ZTTransform twice = makeTransform({2, 0, 0}, {2, 2, 2}, {0, 0, 0});
    // The rigid inverse leaves the factor 2 in place, so it undoes a transform only when the scale
    // is 1. The uniform form turns 2 into 1/2.
    expectNear(twice.GetInverse(TransformType::Rigid).get_scale(), {2, 2, 2}, 1e-15);
    expectNear(twice.GetInverse(TransformType::RigidWithUniformScale).get_scale(), {0.5, 0.5, 0.5},
               1e-15);
}

TEST(ZTTransform, LookAtReplacesEverythingAndMovesTheEyeToTheOrigin) {
    // Starts with no part at its neutral value, so anything LookAt left behind would show in the
    // checks below.
    ZTTransform t = makeTransform({9, 9, 9}, {3, 1, 2}, {1, 2, 3});
    const ZTVector3d eye(4, -2, 6), center(0, 1, 0), up(0, 0, 1);
    t.LookAt(eye, center, up);
    expectNear(t.MultiplyBy(eye), {0, 0, 0}, 1e-12);
    expectNear(t.get_scale(), {1, 1, 1}, 1e-12);
    // center - eye is (-4, 3, -6), with squared length 61, so d is about 7.81. The target must
    // land that far down the negative z axis, as the viewer looks along -z.
    const double d = std::sqrt((center - eye).LengthSq());
    expectNear(t.MultiplyBy(center), {0, 0, -d}, 1e-12);
}

TEST(ZTTransform, TextInBothCultures) {
    EXPECT_EQ(ZTTransform().ToString(),
              String(u"\n"
                     u"Translation:            (0.0000, 0.0000, 0.0000)\n"
                     u"Scale:                  (0.0000, 0.0000, 0.0000)\n"
                     u"Rotation(Euler angles): (0.0000, 0.0000, 0.0000)\n"));
    // 1e-5 falls below four decimals and prints as zero, 0.12345 rounds up to 0.1235, and -3.14159
    // becomes -3.1416.
    const ZTTransform t = makeTransform({1.5, -2, 1e-5}, {2, 2, 2}, {0.12345, 0, -3.14159});
    // The culture changes the decimal mark only; the comma and space between components stay, so a
    // comma has two roles in the expected text.
    Runtime::CultureGuard guard(zttest::commaCulture());
    EXPECT_EQ(t.ToString(), String(u"\n"
                                   u"Translation:            (1,5000, -2,0000, 0,0000)\n"
                                   u"Scale:                  (2,0000, 2,0000, 2,0000)\n"
                                   u"Rotation(Euler angles): (0,1235, 0,0000, -3,1416)\n"));
}

}  // namespace
