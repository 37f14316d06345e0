// The loop graph where a raw offset runs along itself: against itself the
// two passes are a sliver of no width and neither is walked; in the same
// direction the loop takes one pass, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/offset/OffsetLoopGraph.h"
#include "tests/kernel/splines/DerivedTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"

namespace {

using Composite = KvGeImpCompositeCurve3d;
using kvtest::lengthOf;
using kvtest::newArc;
using kvtest::newSegment;

constexpr double kPi = std::numbers::pi;
const KvGeVector3d kUp(0, 0, 1);

using kvtest::polygon;

struct Loops {
    std::vector<std::unique_ptr<KvGeImpCurve3d>> curves;
    int count() const { return static_cast<int>(curves.size()); }
    const KvGeImpCurve3d& operator[](int i) const { return *curves[i]; }
};

Loops loopsOf(KvGeImpCurve3d& raw, bool sideFlag) {
    OffsetLoopGraph graph(&raw, kUp, sideFlag, KvGeDoubleArray(), KvGeDoubleArray(), nullptr,
                          kvGeGlobalTol);
    KvGePointerArray made, leftovers;
    KvGeIntArray flags;
    graph.collectLoops(made, flags, 0, leftovers);
    Loops loops;
    for (int i = 0; i < made.length(); ++i)
        loops.curves.emplace_back(static_cast<KvGeImpCurve3d*>(made[i]));
    return loops;
}

std::vector<KvGePoint3d> samplesOf(const KvGeImpCurve3d& curve) { return kvtest::samplesOf(curve, 2000); }

double areaOf(const KvGeImpCurve3d& curve) { return kvtest::areaOf(curve, 8000); }

// Closed, on the curve at the distance, and never on the stretch the
// overlap runs along, away from its ends.
void expectLoop(const KvGeImpCurve3d& loop, const KvGeImpCurve3d& base, double distance,
                const KvGePoint3d& overlapFrom, const KvGePoint3d& overlapTo) {
    EXPECT_TRUE(loop.isClosed(kvGeGlobalTol));
    const KvGeVector3d along = overlapTo - overlapFrom;
    for (const KvGePoint3d& p : samplesOf(loop)) {
        const double d = base.closestPointTo(p, kvGeGlobalTol).distanceTo(p);
        ASSERT_NEAR(d, distance, 1e-9) << "at (" << p.x << ", " << p.y << ")";
        const double t = (p - overlapFrom).dotProduct(along) / along.dotProduct(along);
        const KvGePoint3d foot = overlapFrom + along * t;
        ASSERT_FALSE(t > 0.01 && t < 0.99 && foot.distanceTo(p) < 1e-9)
            << "along the overlap at (" << p.x << ", " << p.y << ")";
    }
}

struct OppositeCase {
    const char* name;
    std::vector<KvGePoint3d> corners;
    bool sideFlag;
    KvGePoint3d from, to;
    double length, area;
};

TEST(OffsetLoopGraph, APassBackAlongItselfIsWalkedOnNeitherPass) {
    const OppositeCase cases[] = {
        // A spike out of a square, towards the base on the left.
        {"spike out", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 4, 0}, {2, 6, 0}, {2, 4, 0}, {0, 4, 0}},
         true, {2, 4, 0}, {2, 6, 0}, 16.0, 16.0},
        // A spike into it, the base on the right.
        {"spike in", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 4, 0}, {2, 2, 0}, {2, 4, 0}, {0, 4, 0}},
         false, {2, 4, 0}, {2, 2, 0}, 16.0, 16.0},
    };
    for (const OppositeCase& c : cases) {
        // Wherever the curve starts, on the spike too.
        for (int first = 0; first < static_cast<int>(c.corners.size()); ++first) {
            SCOPED_TRACE(testing::Message() << c.name << " from corner " << first);
            const auto raw = polygon(c.corners, first);
            const Loops loops = loopsOf(*raw, c.sideFlag);
            ASSERT_EQ(loops.count(), 1);
            expectLoop(loops[0], *raw, 0.0, c.from, c.to);
            EXPECT_NEAR(lengthOf(loops[0]), c.length, 1e-9);
            EXPECT_NEAR(areaOf(loops[0]), c.area, 1e-6);
        }
    }
    // Two squares sewn along a side that each runs the other way round: the
    // seam goes, the rectangle around both stays. The seam's turn touches
    // the bottom side; from some starts it is the closing joint.
    const std::vector<KvGePoint3d> sewn = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 2, 0},
                                           {2, 2, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    for (int first = 0; first < static_cast<int>(sewn.size()); ++first) {
        SCOPED_TRACE(testing::Message() << "sewn squares from corner " << first);
        const auto twins = polygon(sewn, first);
        const Loops loops = loopsOf(*twins, false);
        ASSERT_EQ(loops.count(), 1);
        expectLoop(loops[0], *twins, 0.0, {2, 0, 0}, {2, 2, 0});
        EXPECT_NEAR(lengthOf(loops[0]), 12.0, 1e-9);
        // The samples cut a corner that falls between two of them.
        EXPECT_NEAR(areaOf(loops[0]), 8.0, 1e-5);
    }
}

// A rectangle of 6 by 4 with a slot of the given width from the middle of
// its top down to y = 2, with a round or a flat bottom; counter-clockwise.
std::unique_ptr<Composite> slotted(double width, bool round) {
    const double l = 3.0 - width / 2.0, r = 3.0 + width / 2.0;
    KvGeImpCurve3d* bottom = nullptr;
    if (round) {
        auto* arc = newArc({3, 2, 0}, width / 2.0, kPi, 2.0 * kPi);
        arc->reverseParam();
        bottom = arc;
    } else {
        bottom = newSegment({r, 2, 0}, {l, 2, 0});
    }
    return kvtest::compositeOf({newSegment({0, 0, 0}, {6, 0, 0}), newSegment({6, 0, 0}, {6, 4, 0}),
                                newSegment({6, 4, 0}, {r, 4, 0}), newSegment({r, 4, 0}, {r, 2, 0}),
                                bottom, newSegment({l, 2, 0}, {l, 4, 0}),
                                newSegment({l, 4, 0}, {0, 4, 0}), newSegment({0, 4, 0}, {0, 0, 0})});
}

TEST(OffsetLoopGraph, ASlotTwiceTheDistanceWideIsClosedOverByTheOutwardOffset) {
    // The walls' offsets meet on the slot's middle line and run back along
    // it; with a flat bottom its offset crosses both passes inside.
    for (bool round : {true, false}) {
        SCOPED_TRACE(round ? "round bottom" : "flat bottom");
        const auto profile = slotted(1.0, round);
        KvGePointerArray made;
        profile->trimmedOffset(-0.5, kUp, made, 0, kvGeGlobalTol);
        Loops loops;
        for (int i = 0; i < made.length(); ++i)
            loops.curves.emplace_back(static_cast<KvGeImpCurve3d*>(made[i]));
        ASSERT_EQ(loops.count(), 1);
        expectLoop(loops[0], *profile, 0.5, {3, 4, 0}, {3, 2, 0});
        // The outline of the rectangle, the slot's mouth rounded off by two
        // quarter circles meeting at its middle.
        EXPECT_NEAR(lengthOf(loops[0]), 19.0 + 1.5 * kPi, 1e-9);
        EXPECT_NEAR(areaOf(loops[0]), 7.0 * 5.0 - (4.0 - kPi) * 0.25 - 0.5 + kPi / 8.0, 1e-5);
    }
}

// Around a square of 2 by 1 above the x axis, then along its bottom again
// and around the square below: the bottom is run twice the same way.
TEST(OffsetLoopGraph, ARunTwiceTheSameWayIsWalkedOnce) {
    const auto raw = kvtest::compositeOf(
        {newSegment({0, 0, 0}, {2, 0, 0}), newSegment({2, 0, 0}, {2, 1, 0}),
         newSegment({2, 1, 0}, {0, 1, 0}), newSegment({0, 1, 0}, {0, 0, 0}),
         newSegment({0, 0, 0}, {2, 0, 0}), newSegment({2, 0, 0}, {2, -1, 0}),
         newSegment({2, -1, 0}, {0, -1, 0}), newSegment({0, -1, 0}, {0, 0, 0})});
    // The square that runs the base's side round, bottom and all.
    const Loops loops = loopsOf(*raw, false);
    ASSERT_EQ(loops.count(), 1);
    const KvGeImpCurve3d& loop = loops[0];
    EXPECT_TRUE(loop.isClosed(kvGeGlobalTol));
    for (const KvGePoint3d& p : samplesOf(loop))
        ASSERT_LT(raw->closestPointTo(p, kvGeGlobalTol).distanceTo(p), 1e-9);
    EXPECT_NEAR(lengthOf(loop), 6.0, 1e-9);
    EXPECT_NEAR(areaOf(loop), -2.0, 1e-6);
}

}  // namespace
