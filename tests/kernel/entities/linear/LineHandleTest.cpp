/*
 * Exercises the line, ray and segment handles in 2-D and 3-D against one linear implementation
 * that serves both. The tests build or change a handle through its public calls, then compare its
 * answers with what imp() reads behind it: the stored code, the interval and the unnormalized
 * direction vector. A kind follows from which sides of the interval are bounded, and the sign of
 * the stored code tells the dimension. Two tests also lean on allocation hooks, whose effect
 * depends on the scope they are declared in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/kernel/entities/linear/LineTestSupport.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/linear/KvGeRay2d.h"
#include "kernel/entities/linear/KvGeRay3d.h"
#include "kernel/foundation/KvGeFit.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::imp;

// Points and vectors of either dimension from plane coordinates.
template <class T>
T at(double x, double y) {
    // The branch not taken is discarded at instantiation, so a 2-D type without a three-argument
    // constructor still compiles.
    if constexpr (requires { T(x, y, 0.0); })
        return T(x, y, 0.0);
    else
        return T(x, y);
}

// Every way of making or changing a handle of kind H must leave the code of
// its kind in its dimension: positive 3-D codes, negated 2-D codes.
template <class H, class P, class V>
void expectCodeThroughLife(int code, int stored, bool below, bool above) {
    // p2 - p1 equals v, (3, 4), so building from two points and from a point and a vector
    // describes the same entity.
    const P p1 = at<P>(1, 2), p2 = at<P>(4, 6);
    const V v = at<V>(3, 4);
    // The null check must be an ASSERT, since imp() dereferences the implementation. It returns
    // from the lambda alone, so the later steps still run, and the trace names the step that
    // failed.
    auto check = [&](const H& h, const char* step) {
        SCOPED_TRACE(step);
        ASSERT_NE(h.impEntity(), nullptr);
        EXPECT_EQ(h.type(), code);
        EXPECT_EQ(imp(h).entityType(), stored);
        EXPECT_EQ(imp(h).interval().isBoundedBelow(), below);
        EXPECT_EQ(imp(h).interval().isBoundedAbove(), above);
        // The implementation is asked with the positive code in both dimensions, even where the
        // code it stores is negative.
        EXPECT_EQ(h.impEntity()->isKindOf(code, true), true);
        EXPECT_EQ(h.ownership(), 37);
    };
    H byDefault;
    check(byDefault, "default");
    H fromPoints(p1, p2);
    check(fromPoints, "two points");
    H fromVector(p1, v);
    check(fromVector, "point and vector");
    H copied(fromVector);
    check(copied, "copy");
    // A copy owns a separate implementation; sharing the source's pointer would pass the checks
    // above.
    EXPECT_NE(copied.impEntity(), fromVector.impEntity());
    byDefault = fromPoints;
    check(byDefault, "assignment");
    byDefault.set(p2, p1);
    check(byDefault, "set from points");
    byDefault.set(p2, v);
    check(byDefault, "set from a vector");
    // Assigning a handle to itself must leave an implementation that can still be read, with its
    // kind unchanged.
    byDefault = byDefault;
    check(byDefault, "self-assignment");
}

TEST(LineHandles, EveryKindKeepsItsCodeInBothDimensions) {
    // The arguments are the handle's code, the code stored behind it, and whether the interval is
    // bounded below and above. A ray is bounded below alone, a segment on both sides.
    expectCodeThroughLife<KvGeLine3d, KvGePoint3d, KvGeVector3d>(19, 19, false, false);
    expectCodeThroughLife<KvGeRay3d, KvGePoint3d, KvGeVector3d>(27, 27, true, false);
    expectCodeThroughLife<KvGeLineSeg3d, KvGePoint3d, KvGeVector3d>(23, 23, true, true);
    expectCodeThroughLife<KvGeLine2d, KvGePoint2d, KvGeVector2d>(18, -18, false, false);
    expectCodeThroughLife<KvGeRay2d, KvGePoint2d, KvGeVector2d>(26, -26, true, false);
    expectCodeThroughLife<KvGeLineSeg2d, KvGePoint2d, KvGeVector2d>(22, -22, true, true);
}

TEST(LineHandles, AHandleOfOneKindSetAsAnotherStaysInItsDimension) {
    // Reached through the shared implementation, as a plane intersection
    // writing into a 2-D ray's implementation would.
    KvGeRay2d ray;
    // imp() gives a const reference, so the cast is what lets the test change the kind behind the
    // handle's back.
    auto& rayImp = const_cast<KvGeImpLinearEnt3d&>(imp(ray));
    // Both flags true make the ray a segment: 22 outside, -22 inside, because the implementation
    // stays 2-D. The C++ type of the handle does not change, so type() may differ from what the
    // class suggests.
    rayImp.set(KvGePoint3d(), KvGeVector3d(1, 1, 0), true, true);
    EXPECT_EQ(rayImp.entityType(), -22);
    EXPECT_EQ(ray.type(), 22);
    rayImp.set(KvGePoint3d(), KvGeVector3d(1, 1, 0), false, false);
    EXPECT_EQ(ray.type(), 18);
    KvGeLineSeg3d segment;
    auto& segmentImp = const_cast<KvGeImpLinearEnt3d&>(imp(segment));
    segmentImp.set(KvGePoint3d(), KvGeVector3d(1, 1, 0), true, false);
    EXPECT_EQ(segmentImp.entityType(), 27);
}

TEST(LineHandles, RayFromAPointAndADirectionIsBoundedBelowAtZero) {
    // The inner block destroys the ray before the count is read again, so the last comparison
    // covers its release.
    const long before = kvtest::AllocationCounter::live();
    {
        const KvGeRay3d ray(KvGePoint3d(1, 2, 3), KvGeVector3d(0, 0, 2));
        EXPECT_EQ(ray.type(), 27);
        const KvGeImpInterval& range = imp(ray).interval();
        ASSERT_TRUE(range.isBoundedBelow());
        EXPECT_FALSE(range.isBoundedAbove());
        EXPECT_EQ(range.lowerBound(), 0.0);
        EXPECT_EQ(range.tolerance(), 1e-12);
        EXPECT_EQ(ray.pointOnLine(), KvGePoint3d(1, 2, 3));
        // direction() is the unit vector, while directionVector() keeps the length 2 it was given.
        // Parameters count in that vector: z = 2.5 lies at (2.5 - 3) / 2 = -0.25, below the bound
        // at 0, and so is off the ray.
        EXPECT_EQ(ray.direction(), KvGeVector3d(0, 0, 1));
        EXPECT_EQ(imp(ray).directionVector(), KvGeVector3d(0, 0, 2));
        EXPECT_TRUE(ray.isOn(KvGePoint3d(1, 2, 1e6)));
        EXPECT_FALSE(ray.isOn(KvGePoint3d(1, 2, 2.5)));
        // Shows that the counter did see the ray; without this the equal counts at the end would
        // prove nothing.
        EXPECT_GT(kvtest::AllocationCounter::live(), before);
    }
    EXPECT_EQ(kvtest::AllocationCounter::live(), before);
}

TEST(LineHandles, HandlesWithoutImplementationAnswerDefaults) {
    // Declared ahead of the handles, so it is in force for their constructors and for set() alike.
    // The handles then have a null implementation, and their queries must answer a default instead
    // of dereferencing it.
    kvtest::FailAllocations failing;
    KvGeLineSeg3d segment(KvGePoint3d(1, 1, 1), KvGePoint3d(2, 2, 2));
    EXPECT_EQ(segment.impEntity(), nullptr);
    EXPECT_EQ(segment.type(), -1);
    segment.set(KvGePoint3d(), KvGePoint3d(1, 0, 0));
    EXPECT_EQ(segment.length(), 0.0);
    EXPECT_EQ(segment.midPoint(), KvGePoint3d());
    KvGeLine2d line;
    EXPECT_EQ(line.direction(), KvGeVector2d());
    // Without an implementation a line is not even parallel to itself.
    EXPECT_FALSE(line.isParallelTo(line));
}

TEST(LineHandles, DefaultLinesAndTheAxesBuiltAtLoad) {
    const KvGeLine3d line;
    EXPECT_EQ(line.pointOnLine(), KvGePoint3d());
    EXPECT_EQ(line.direction(), KvGeVector3d(1, 0, 0));
    EXPECT_TRUE(line.isEqualTo(KvGeLine3d::kXAxis, kvGeGlobalTol));
    EXPECT_EQ(KvGeLine3d::kYAxis.direction(), KvGeVector3d(0, 1, 0));
    EXPECT_EQ(KvGeLine3d::kZAxis.direction(), KvGeVector3d(0, 0, 1));
    EXPECT_EQ(KvGeLine3d::kZAxis.type(), 19);
    EXPECT_EQ(KvGeLine2d::kXAxis.direction(), KvGeVector2d(1, 0));
    EXPECT_EQ(KvGeLine2d::kYAxis.direction(), KvGeVector2d(0, 1));
    EXPECT_EQ(KvGeLine2d::kYAxis.type(), 18);
    EXPECT_EQ(KvGeLine2d::kYAxis.pointOnLine(), KvGePoint2d());
}

TEST(LineHandles, FitsWriteTheBestLine) {
    KvGePoint3dArray spatial;
    for (double t : {-1.0, 0.5, 2.0, 7.0}) spatial.append(KvGePoint3d(1, 2, 3) + t * KvGeVector3d(2, -1, 2));
    KvGeLine3d line;
    EXPECT_TRUE(spatial.fitLine3d(line, 1e-12));
    // Compared by parallelism, which accepts a fitted direction of either sense.
    EXPECT_TRUE(line.direction().isParallelTo(KvGeVector3d(2, -1, 2), KvGeTol(1e-10, 1e-9)));
    for (int i = 0; i < spatial.length(); ++i) EXPECT_TRUE(line.isOn(spatial[i], KvGeTol(1e-9, 1e-12)));
    // One point off the line: false, and still the best fit.
    spatial.append(KvGePoint3d(1, 2, 3) + KvGeVector3d(0.5, 1, 0));
    // The added point stands off (1, 2, 3) by (0.5, 1, 0), which is perpendicular to (2, -1, 2)
    // and about 1.118 long, so no line fits all five points within 0.1.
    KvGeLine3d fitted;
    EXPECT_FALSE(KvGeFit::fitLine3d(spatial, fitted, 0.1));
    // Differing from a default line shows that the 3-D fit wrote its result although it returned
    // false.
    EXPECT_FALSE(fitted.isEqualTo(KvGeLine3d(), kvGeGlobalTol));

    KvGePoint2dArray flat;
    flat.append(KvGePoint2d(0, 0));
    flat.append(KvGePoint2d(1, 0));
    flat.append(KvGePoint2d(2, 0.1));
    // A recognizable starting line: a refused 2-D fit must leave it at (9, 9), unlike the 3-D fit
    // above. The best line passes about 0.025 from the farthest points, so 0.02 refuses and 0.03
    // accepts.
    KvGeLine2d band(KvGePoint2d(9, 9), KvGeVector2d(0, 1));
    EXPECT_FALSE(KvGeFit::fitLine2d(flat, band, 0.02));
    EXPECT_EQ(band.pointOnLine(), KvGePoint2d(9, 9));
    EXPECT_TRUE(KvGeFit::fitLine2d(flat, band, 0.03));
    // The middle of the band: the outer points are as far on either side.
    const KvGeVector2d d = band.direction();
    // The cross product with a unit direction is the signed distance from the line, and its sign
    // tells the side.
    auto offset = [&](const KvGePoint2d& p) {
        const KvGeVector2d v = p - band.pointOnLine();
        return v.x * d.y - v.y * d.x;
    };
    double lo = 0.0, hi = 0.0;
    for (int i = 0; i < flat.length(); ++i) {
        lo = std::min(lo, offset(flat[i]));
        hi = std::max(hi, offset(flat[i]));
    }
    EXPECT_NEAR(lo + hi, 0.0, 1e-12);
    EXPECT_NEAR(hi - lo, 0.04998, 1e-5);
    EXPECT_EQ(band.type(), 18);
}

// ------------------------------------------------------------- segments

TEST(SegmentHandles, PointsAlongTheSegment) {
    const KvGePoint3d p(1, -1, 2);
    const KvGeVector3d v(4, 8, -2);
    const KvGeLineSeg3d segment(p, v);
    EXPECT_EQ(segment.startPoint(), p);
    EXPECT_EQ(segment.endPoint(), p + v);
    EXPECT_EQ(segment.midPoint(), p + v / 2.0);
    EXPECT_EQ(segment.pointAtFraction(0.25), p + v / 4.0);
    // Fractions are not clamped to the segment: -1 goes one whole vector back from the start, to
    // (-3, -9, 4).
    EXPECT_EQ(segment.pointAtFraction(-1.0), p - v);
    EXPECT_DOUBLE_EQ(segment.length(), v.length());
    EXPECT_DOUBLE_EQ(segment.length(0.5, 1.0), v.length() / 2.0);

    const KvGeLineSeg2d flat(KvGePoint2d(3, 1), KvGePoint2d(3, 5));
    EXPECT_EQ(flat.startPoint(), KvGePoint2d(3, 1));
    EXPECT_EQ(flat.endPoint(), KvGePoint2d(3, 5));
    EXPECT_EQ(flat.midPoint(), KvGePoint2d(3, 3));
    EXPECT_EQ(flat.length(), 4.0);
}

TEST(SegmentHandles, BisectorAndPerpendicularOfA2dSegment) {
    const KvGeLineSeg2d segment(KvGePoint2d(0, 0), KvGePoint2d(2, 0));
    // Starts as an unrelated line, so that a bisector left unwritten would show.
    KvGeLine2d bisector(KvGePoint2d(7, 7), KvGeVector2d(1, 1));
    segment.getBisector(bisector);
    EXPECT_EQ(bisector.pointOnLine(), KvGePoint2d(1, 0));
    // The direction is the segment's turned a quarter to the left and made unit: (2, 0) gives (0,
    // 2), then (0, 1).
    EXPECT_EQ(bisector.direction(), KvGeVector2d(0, 1));
    EXPECT_EQ(bisector.type(), 18);

    KvGeLine2d perpendicular;
    const KvGeRay2d ray(KvGePoint2d(1, 1), KvGeVector2d(0, -3));
    ray.getPerpLine(KvGePoint2d(4, 4), perpendicular);
    EXPECT_EQ(perpendicular.pointOnLine(), KvGePoint2d(4, 4));
    // The same left turn takes (0, -3) to (3, 0), and the stored vector itself has unit length,
    // not 3.
    EXPECT_EQ(imp(perpendicular).directionVector(), KvGeVector3d(1, 0, 0));
    EXPECT_TRUE(perpendicular.isPerpendicularTo(ray));

    KvGeLine2d carrier;
    ray.getLine(carrier);
    EXPECT_EQ(carrier.pointOnLine(), KvGePoint2d(1, 1));
    // The carrier line keeps the ray's origin and unnormalized vector and drops the bound, so
    // parameters mean the same on both.
    EXPECT_EQ(imp(carrier).directionVector(), KvGeVector3d(0, -3, 0));
    EXPECT_FALSE(imp(carrier).interval().isBoundedBelow());
    EXPECT_EQ(carrier.type(), 18);
}

TEST(SegmentHandles, ColinearIsStricterThanParallel) {
    const KvGeLine2d a(KvGePoint2d(0, 0), KvGeVector2d(1, 2));
    // Runs in the opposite sense to a, which still counts as parallel, but passes through (1, 0),
    // off a. Segment c has both ends on a.
    const KvGeLine2d b(KvGePoint2d(1, 0), KvGeVector2d(-2, -4));
    const KvGeLineSeg2d c(KvGePoint2d(2, 4), KvGePoint2d(3, 6));
    EXPECT_TRUE(a.isParallelTo(b));
    EXPECT_FALSE(a.isColinearTo(b));
    EXPECT_TRUE(a.isColinearTo(c));

    const KvGeLine3d d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1));
    const KvGeLineSeg3d e(KvGePoint3d(0, 0, 5), KvGePoint3d(0, 0, 6));
    const KvGeRay3d f(KvGePoint3d(1, 0, 0), KvGeVector3d(0, 0, -1));
    EXPECT_TRUE(d.isColinearTo(e));
    EXPECT_FALSE(d.isColinearTo(f));
    EXPECT_TRUE(d.isParallelTo(f));
    EXPECT_TRUE(d.isPerpendicularTo(KvGeLine3d::kXAxis));

    KvGeLine3d carrier;
    e.getLine(carrier);
    // Far outside the segment from z = 5 to z = 6, so the carrier has lost both bounds.
    EXPECT_TRUE(carrier.isOn(KvGePoint3d(0, 0, -100)));
    double param = 0.0;
    EXPECT_TRUE(e.isOn(KvGePoint3d(0, 0, 5.5), param));
    // The point overload also gives the parameter, here (5.5 - 5) / 1. The overload taking a
    // parameter tests it against the interval, whose end 1.0 is included.
    EXPECT_EQ(param, 0.5);
    EXPECT_TRUE(e.isOn(1.0));
    EXPECT_FALSE(e.isOn(1.5));
}

}  // namespace
