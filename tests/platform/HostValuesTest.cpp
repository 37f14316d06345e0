/*
 * Checks two host model classes whose objects are handled through references: that identity
 * transforms are not shared, and which planes count as valid.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/host/KestrionPlane.h"
#include "platform/host/KestrionTransform.h"

namespace {

using namespace Velmora::Kestrion::Model;

TEST(HostValues, IdentityIsANewObjectEachTime) {
    auto a = KestrionTransform::get_Identity();
    auto b = KestrionTransform::get_Identity();
    // Changing one identity must not reach another holder; a shared object would give b the origin
    // 1, 2, 3.
    a->set_Origin(Runtime::makeRef<KestrionPoint>(1, 2, 3));
    EXPECT_EQ(a->get_Origin()->get_Z(), 3.0);
    EXPECT_EQ(b->get_Origin()->get_Z(), 0.0);
    EXPECT_EQ(b->get_AxisY()->get_Y(), 1.0);
}

TEST(HostValues, PlaneValidity) {
    auto p = [](double x, double y, double z) { return Runtime::makeRef<KestrionPoint>(x, y, z); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The normal need not have unit length, but zero, NaN or a missing origin makes the plane
    // invalid, which shows in get_IsValid and not as a failed creation.
    EXPECT_TRUE(KestrionPlane::FromNormalAndOrigin(p(0, 0, 2), p(1, 1, 1))->get_IsValid());
    EXPECT_FALSE(KestrionPlane::FromNormalAndOrigin(p(0, 0, 0), p(1, 1, 1))->get_IsValid());
    EXPECT_FALSE(KestrionPlane::FromNormalAndOrigin(p(nan, 0, 1), p(1, 1, 1))->get_IsValid());
    EXPECT_FALSE(KestrionPlane::FromNormalAndOrigin(p(0, 0, 1), nullptr)->get_IsValid());
    EXPECT_FALSE(KestrionPlane().get_IsValid());
    auto plane = KestrionPlane::FromNormalAndOrigin(p(0, 0, 1), p(4, 5, 6));
    EXPECT_EQ(plane->get_Origin()->get_X(), 4.0);
    EXPECT_EQ(plane->get_Normal()->get_Z(), 1.0);
}

}  // namespace
