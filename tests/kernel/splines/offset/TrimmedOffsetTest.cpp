// The trimmed offset: the loops that keep their distance from the curve.
// A convex closed curve offset outward answers Steiner's formulas for the
// parallel curve; open curves and profiles with a neck show the cuts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/curve/KvGeCurve2d.h"
#include "kernel/entities/curve/KvGeCurve3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/sampling/KvGeCurveSampleData.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "tests/kernel/splines/DerivedTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"

namespace {

using Composite = KvGeImpCompositeCurve3d;
using kvtest::compositeOf;
using kvtest::near;
using kvtest::newArc;
using kvtest::lengthOf;
using kvtest::newSegment;
using kvtest::samplesOf;

constexpr double kPi = std::numbers::pi;
const KvGeVector3d kUp(0, 0, 1);

// The loops of a trimmed offset, owned.
struct Loops {
    std::vector<std::unique_ptr<KvGeImpCurve3d>> curves;
    int count() const { return static_cast<int>(curves.size()); }
    const KvGeImpCurve3d& operator[](int i) const { return *curves[i]; }
};

Loops trimmed(const KvGeImpCurve3d& curve, double distance, int joint = 0) {
    KvGePointerArray made;
    curve.trimmedOffset(distance, kUp, made, joint, kvGeGlobalTol);
    Loops loops;
    for (int i = 0; i < made.length(); ++i)
        loops.curves.emplace_back(static_cast<KvGeImpCurve3d*>(made[i]));
    return loops;
}

// The area a closed curve encloses, positive counter-clockwise.
double areaOf(const KvGeImpCurve3d& curve) { return kvtest::areaOf(curve, 40000); }

// Every sample of the loop lies at the distance from the curve.
void expectAtDistance(const KvGeImpCurve3d& loop, const KvGeImpCurve3d& curve, double distance,
                      double tol = 1e-7) {
    for (const KvGePoint3d& p : samplesOf(loop, 400)) {
        const double d = curve.closestPointTo(p, kvGeGlobalTol).distanceTo(p);
        ASSERT_NEAR(d, distance, tol) << "at (" << p.x << ", " << p.y << ")";
    }
}

// A rectangle of 6 by 4 with corners rounded by 1, counter-clockwise.
std::unique_ptr<Composite> roundedRectangle() {
    return compositeOf({newSegment({1, 0, 0}, {5, 0, 0}), newArc({5, 1, 0}, 1, -kPi / 2, 0),
                        newSegment({6, 1, 0}, {6, 3, 0}), newArc({5, 3, 0}, 1, 0, kPi / 2),
                        newSegment({5, 4, 0}, {1, 4, 0}), newArc({1, 3, 0}, 1, kPi / 2, kPi),
                        newSegment({0, 3, 0}, {0, 1, 0}), newArc({1, 1, 0}, 1, kPi, 1.5 * kPi)});
}

std::unique_ptr<KvGeImpCurve3d> ellipse() {
    return std::make_unique<KvGeImpEllipArc3d>(KvGePoint3d(1, -1, 0), KvGeVector3d(1, 0, 0),
                                               KvGeVector3d(0, 1, 0), 3.0, 1.0);
}

// The regular polygon of 50 sides about the origin, circumradius 2.
std::unique_ptr<KvGeImpCurve3d> polygon() {
    KvGePoint3dArray points;
    for (int i = 0; i <= 50; ++i) {
        const double a = 2.0 * kPi * (i % 50) / 50.0;
        points.append(KvGePoint3d(2.0 * std::cos(a), 2.0 * std::sin(a), 0.0));
    }
    return std::make_unique<KvGeImpPolyline3d>(points);
}

struct ConvexCase {
    const char* name;
    std::function<std::unique_ptr<KvGeImpCurve3d>()> make;
    double perimeter, area;
};

TEST(TrimmedOffset, AConvexClosedCurveOffsetOutwardKeepsSteinersMeasures) {
    const double side = 2.0 * 2.0 * std::sin(kPi / 50.0);
    const ConvexCase cases[] = {
        {"rounded rectangle", [] { return std::unique_ptr<KvGeImpCurve3d>(roundedRectangle()); },
         12.0 + 2.0 * kPi, 24.0 - (4.0 - kPi)},
        {"ellipse", ellipse, 0.0, kPi * 3.0},
        {"50-gon", polygon, 50.0 * side, 25.0 * 4.0 * std::sin(2.0 * kPi / 50.0)},
    };
    for (const ConvexCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto curve = c.make();
        const double perimeter = c.perimeter > 0.0 ? c.perimeter : lengthOf(*curve);
        // Counter-clockwise: outward is to the right.
        for (double d : {-0.5, -1.5}) {
            SCOPED_TRACE(d);
            const Loops loops = trimmed(*curve, d);
            ASSERT_EQ(loops.count(), 1);
            EXPECT_TRUE(loops[0].isClosed(kvGeGlobalTol));
            expectAtDistance(loops[0], *curve, -d);
            EXPECT_NEAR(lengthOf(loops[0]), perimeter - 2.0 * kPi * d, 1e-6 * perimeter);
            EXPECT_NEAR(areaOf(loops[0]), c.area - perimeter * d + kPi * d * d,
                        1e-5 * c.area);
        }
    }
}

TEST(TrimmedOffset, ASegmentIsOffsetToOneSideInsideTheStadiumAroundIt) {
    const auto segment = std::unique_ptr<KvGeImpCurve3d>(newSegment({0, 0, 0}, {4, 0, 0}));
    const Loops loops = trimmed(*segment, 0.5);
    ASSERT_EQ(loops.count(), 1);
    KvGePoint3d start, end;
    ASSERT_TRUE(loops[0].hasStartPoint(start) && loops[0].hasEndPoint(end));
    EXPECT_TRUE(near(start, {0, 0.5, 0}));
    EXPECT_TRUE(near(end, {4, 0.5, 0}));
    expectAtDistance(loops[0], *segment, 0.5);

    // Inside a trimmed offset the outline itself comes back: the stadium.
    const KvGeSetKeepSampleData inside(1);
    const Loops outline = trimmed(*segment, 0.5);
    ASSERT_EQ(outline.count(), 1);
    EXPECT_TRUE(outline[0].isClosed(kvGeGlobalTol));
    expectAtDistance(outline[0], *segment, 0.5);
    EXPECT_NEAR(lengthOf(outline[0]), 8.0 + kPi, 1e-9);
    // Round the segment from its left side back on its right: clockwise.
    EXPECT_NEAR(-areaOf(outline[0]), 4.0 + kPi / 4.0, 1e-5);
}

// Two lobes of radius 2 about (-3, 0) and (3, 0) joined by a neck of width
// 1, counter-clockwise.
std::unique_ptr<Composite> dumbbell() {
    const double x = 3.0 - std::sqrt(3.75);
    const double a = std::asin(0.25);
    return compositeOf({newSegment({-x, -0.5, 0}, {x, -0.5, 0}),
                        newArc({3, 0, 0}, 2, -(kPi - a), kPi - a),
                        newSegment({x, 0.5, 0}, {-x, 0.5, 0}),
                        newArc({-3, 0, 0}, 2, a, 2.0 * kPi - a)});
}

TEST(TrimmedOffset, AnInwardOffsetWiderThanTheNeckGivesOneLoopPerLobe) {
    const auto profile = dumbbell();
    {
        SCOPED_TRACE("narrower than the neck");
        const Loops loops = trimmed(*profile, 0.3);
        ASSERT_EQ(loops.count(), 1);
        expectAtDistance(loops[0], *profile, 0.3);
    }
    const Loops loops = trimmed(*profile, 0.7);
    ASSERT_EQ(loops.count(), 2);
    double sides[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(loops[i].isClosed(kvGeGlobalTol));
        expectAtDistance(loops[i], *profile, 0.7);
        // Each keeps to its lobe, and runs the profile's way round.
        const std::vector<KvGePoint3d> p = samplesOf(loops[i], 200);
        for (const KvGePoint3d& q : p) EXPECT_GT(q.x * p[0].x, 0.0);
        EXPECT_GT(areaOf(loops[i]), kPi * 1.3 * 1.3);
        sides[i] = p[0].x;
    }
    EXPECT_LT(sides[0] * sides[1], 0.0);
}

TEST(TrimmedOffset, AnInwardOffsetPastTheCurvatureLosesItsSwallowtails) {
    // Radii 3 and 1: the radius of curvature at the ends of the major axis
    // is 1/3, below the distance; the raw offset turns over twice there.
    const auto curve = ellipse();
    const Loops loops = trimmed(*curve, 0.5);
    ASSERT_EQ(loops.count(), 1);
    EXPECT_TRUE(loops[0].isClosed(kvGeGlobalTol));
    expectAtDistance(loops[0], *curve, 0.5);
    // Inside the ellipse, running its way round.
    EXPECT_GT(areaOf(loops[0]), 0.0);
    EXPECT_LT(areaOf(loops[0]), kPi * 2.5 * 0.5);
}

// An L turning left: along +x to (2, 0), then along +y to (2, 2).
std::unique_ptr<Composite> ell() {
    return compositeOf({newSegment({0, 0, 0}, {2, 0, 0}), newSegment({2, 0, 0}, {2, 2, 0})});
}

struct JointCase {
    const char* name;
    double distance;
    int joint;
    int pieces;
    KvGePoint3d start, corner, end;
    double length;
};

TEST(TrimmedOffset, AnLShapeGivesEachJointCase) {
    const auto corner = ell();
    const JointCase cases[] = {
        {"outside, arc", -1.0, 0, 3, {0, -1, 0}, {3, 0, 0}, {3, 2, 0}, 4.0 + kPi / 2.0},
        {"outside, extended", -1.0, 2, 2, {0, -1, 0}, {3, -1, 0}, {3, 2, 0}, 6.0},
        {"inside", 1.0, 0, 2, {0, 1, 0}, {1, 1, 0}, {1, 2, 0}, 2.0},
    };
    for (const JointCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Loops loops = trimmed(*corner, c.distance, c.joint);
        ASSERT_EQ(loops.count(), 1);
        const KvGeImpCurve3d& chain = loops[0];
        ASSERT_TRUE(chain.isKindOf(KvGeEntityType::kCompositeCurve3d, false));
        const auto& pieces = static_cast<const Composite&>(chain);
        EXPECT_EQ(pieces.numCurves(), c.pieces);
        KvGePoint3d start, end;
        ASSERT_TRUE(chain.hasStartPoint(start) && chain.hasEndPoint(end));
        EXPECT_TRUE(near(start, c.start));
        EXPECT_TRUE(near(end, c.end));
        EXPECT_TRUE(near(chain.closestPointTo(c.corner, kvGeGlobalTol), c.corner));
        EXPECT_NEAR(lengthOf(chain), c.length, 1e-9);
        KvGePointerArray invalid;
        pieces.getInvalidArcs(invalid);
        EXPECT_EQ(invalid.length(), 0);
    }
    // The concave arc the inside offset needs is recorded as invalid there.
    std::unique_ptr<KvGeImpEntity3d> raw(corner->offset(1.0, kUp, nullptr, nullptr, 0,
                                                        kvGeGlobalTol));
    ASSERT_NE(raw, nullptr);
    KvGePointerArray invalid;
    static_cast<const Composite&>(*raw).getInvalidArcs(invalid);
    EXPECT_EQ(invalid.length(), 1);
}

TEST(TrimmedOffset, AViewOfTheCallersCurveComesBackAsACopy) {
    // Offset by 1 and back by 1: a zero-distance view of the segment.
    auto* segment = newSegment({0, 0, 0}, {4, 0, 0});
    const auto there = kvtest::offsetOf(segment, kUp, 1.0);
    const Loops loops = trimmed(*there, -1.0);
    ASSERT_GE(loops.count(), 1);
    for (int i = 0; i < loops.count(); ++i) {
        EXPECT_NE(&loops[i], segment);
        expectAtDistance(loops[i], *segment, 0.0, 1e-9);
    }
    const KvGeImpInterval range = kvtest::intervalOf(*segment);
    EXPECT_EQ(range.lowerBound(), 0.0);
    EXPECT_EQ(range.upperBound(), 1.0);
}

TEST(TrimmedOffset, ADegenerateCurveGivesNothingAndLeavesNothing) {
    const std::unique_ptr<KvGeImpCurve3d> point(newSegment({1, 1, 0}, {1, 1, 0}));
    KvGePointerArray made;
    made.append(point.get());
    point->trimmedOffset(0.5, kUp, made, 0, kvGeGlobalTol);
    EXPECT_EQ(made.length(), 0);
    const KvGeLineSeg3d handle(KvGePoint3d(1, 1, 0), KvGePoint3d(1, 1, 0));
    EXPECT_EQ(handle.trimmedOffset(0.5, kUp, made, 0), 0);
    EXPECT_EQ(made.length(), 0);
}

TEST(TrimmedOffset, TheHandlesGiveTheLoopsInNewOwningHandles) {
    KvGePointerArray made;
    const KvGeLineSeg3d segment(KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0));
    ASSERT_EQ(segment.trimmedOffset(0.5, kUp, made, 0), 1);
    std::unique_ptr<KvGeCurve3d> loop(static_cast<KvGeCurve3d*>(made[0]));
    EXPECT_TRUE(near(loop->pointAtParameter(loop->paramOf(KvGePoint3d(2, 0, 0))),
                     KvGePoint3d(2, 0.5, 0)));
    // In 2-D the normal is +z: a positive distance is to the left.
    const KvGeLineSeg2d flat(KvGePoint2d(0, 0), KvGePoint2d(4, 0));
    ASSERT_EQ(flat.trimmedOffset(0.5, made, 0), 1);
    std::unique_ptr<KvGeCurve2d> flatLoop(static_cast<KvGeCurve2d*>(made[0]));
    const KvGePoint2d q = flatLoop->pointAtParameter(flatLoop->paramOf(KvGePoint2d(2, 0)));
    EXPECT_NEAR(q.y, 0.5, 1e-12);
    EXPECT_EQ(flatLoop->type(), KvGeEntityType::kLineSeg2d);
}

}  // namespace
