/*
 * Tests ZTBox::IntersectWithRay against hand-made rays with known answers and against a
 * face-by-face check on random rays. The table runs through bruteForce as well, so the oracle has
 * to match the known answers too. The random test then compares the two on 5000 boxes and rays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "api/common/ZTBox.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using Velmora::Zentara::Managed::ZTBox;
using Velmora::Zentara::Managed::ZTVector3d;

// Stores the corners unsorted, so tests can pass boxes with min and max swapped.
ZTBox box(const ZTVector3d& a, const ZTVector3d& b) {
    ZTBox result;
    result.minPoint = a;
    result.maxPoint = b;
    return result;
}

double at(const ZTVector3d& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Face by face: the origin inside, or a face plane reached forwards at a
// point within that face's rectangle.
bool bruteForce(const ZTBox& b, const ZTVector3d& o, const ZTVector3d& d) {
    double lo[3], hi[3], p[3], v[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(at(b.minPoint, i), at(b.maxPoint, i));
        hi[i] = std::max(at(b.minPoint, i), at(b.maxPoint, i));
        p[i] = at(o, i);
        v[i] = at(d, i);
    }
    // The axis given by skip is already on its plane and is left out; -1 tests all three. The
    // negated form makes a NaN coordinate count as outside.
    auto within = [&](const double* q, int skip) {
        for (int i = 0; i < 3; ++i) {
            if (i != skip && !(q[i] >= lo[i] && q[i] <= hi[i])) return false;
        }
        return true;
    };
    if (within(p, -1)) return true;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these faces would divide by zero; if it meets the box from outside, it
        // also reaches a face of another axis.
        if (v[axis] == 0.0) continue;
        for (const double plane : {lo[axis], hi[axis]}) {
            // From x = 5 with direction -1, the plane x = 1 gives t = 4; with direction 1 it gives
            // -4, which lies behind the origin.
            const double t = (plane - p[axis]) / v[axis];
            if (t < 0.0) continue;
            double q[3];
            for (int i = 0; i < 3; ++i) q[i] = i == axis ? plane : p[i] + t * v[i];
            if (within(q, axis)) return true;
        }
    }
    return false;
}

struct RayCase {
    const char* what;
    ZTVector3d origin;
    ZTVector3d direction;
    bool meets;
};

TEST(ZTBoxIntersectWithRay, TableOfRays) {
    const ZTBox b = box({1, 1, 1}, {-1, -2, -3});  // corners swapped
    const RayCase cases[] = {
        {"straight at a face", {5, 0, 0}, {-1, 0, 0}, true},
        {"pointing away", {5, 0, 0}, {1, 0, 0}, false},
        {"starting inside", {0, 0, 0}, {0.3, -0.2, 7}, true},
        {"starting inside, no direction", {0.5, 0.5, 0.5}, {0, 0, 0}, true},
        {"outside, no direction", {5, 0, 0}, {0, 0, 0}, false},
        {"parallel to a face, within its slab", {-5, 0.5, 0.5}, {1, 0, 0}, true},
        {"parallel to a face, beyond its slab", {-5, 1.5, 0.5}, {1, 0, 0}, false},
        {"grazing a face", {-5, 1, 0.5}, {1, 0, 0}, true},
        {"through an edge", {3, 3, 0}, {-1, -1, 0}, true},
        {"through a corner", {2, 2, 2}, {-1, -1, -1}, true},
        {"past a corner", {2, 2, 2.001}, {-1, -1, 0}, false},
        {"starting on a face, pointing away", {1, 0, 0}, {1, 0, 0}, true},
        {"missing diagonally", {3, 0, 0}, {-1, 3.5, 0}, false},
        {"from far away", {-1e6, 1e6, 0}, {1, -1, 0}, true},
        {"not a number", {std::nan(""), 0, 0}, {1, 0, 0}, false},
    };
    for (const RayCase& c : cases) {
        EXPECT_EQ(b.IntersectWithRay(c.origin, c.direction), c.meets) << c.what;
        EXPECT_EQ(bruteForce(b, c.origin, c.direction), c.meets) << "oracle: " << c.what;
    }
    // Both z planes coincide here; the first ray reaches z = 0 at t = 5 and lands on (1, 1), the
    // second on (3, 1), outside.
    const ZTBox flat = box({0, 0, 0}, {2, 2, 0});
    EXPECT_TRUE(flat.IntersectWithRay({1, 1, 5}, {0, 0, -1})) << "a flat box is a rectangle";
    EXPECT_FALSE(flat.IntersectWithRay({3, 1, 5}, {0, 0, -1}));
}

TEST(ZTBoxIntersectWithRay, AgreesWithFaceByFaceTestOnRandomRays) {
    kvtest::RandomValues random(41);
    int met = 0;
    for (int i = 0; i < 5000; ++i) {
        const KvGePoint3d a = random.point(3.0), c = random.point(3.0);
        const ZTBox b = box(ZTVector3d(a), ZTVector3d(c));
        const ZTVector3d o(random.point(8.0));
        // Half of them aimed at the boxes' neighbourhood, some along the
        // axes to meet faces edge-on.
        ZTVector3d d(random.direction());
        // Of the 5000 rays 2500 are aimed, 1250 of those lose y and 625 of those also lose z,
        // which leaves them parallel to x.
        if (i % 2 == 0) d = ZTVector3d(random.point(3.0)) - o;
        if (i % 4 == 0) d.y = 0.0;
        if (i % 8 == 0) d.z = 0.0;
        const bool expected = bruteForce(b, o, d);
        ASSERT_EQ(b.IntersectWithRay(o, d), expected) << i;
        met += expected ? 1 : 0;
    }
    // Keeps the comparison meaningful: agreement would say little if nearly all rays hit or nearly
    // all missed.
    EXPECT_GT(met, 200);
    EXPECT_LT(met, 4500);
}

}  // namespace
