/*
 * Checks the samples a curve is turned into and the blocks that bound it. The sampling tests ask
 * for points within a chord tolerance and compare them with direct evaluation, through both forms
 * of samplePoints: with a scratch point and without one. The bound tests ask boundBlock for a
 * block over a range and then try dense samples of the curve against it. baseCurves supplies
 * curves already placed in space to both groups. The caching test reads the helix's fill counter
 * and link count between calls, so the order of its calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/bounds/KvGeIntervalBoundBlock.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/curve/CurveTestCurves.h"

namespace {

using kvtest::TestBezier;
using kvtest::TestHelix;
using kvtest::TestLimacon;
using kvtest::UndefinedHelix;

// One entry per sample, at the same index in each array; d2 stays empty where a test passes null
// for the second derivatives.
struct Sampled {
    KvGePoint3dArray points;
    KvGeDoubleArray params;
    KvGeVector3dArray d1, d2;
};

Sampled sample(const KvGeImpCurve3d& curve, double from, double to, double eps) {
    Sampled s;
    KvGeImpPointOnCurve3d scratch;
    curve.samplePoints(from, to, eps, scratch, s.points, s.params, &s.d1, &s.d2);
    return s;
}

// The curves the base's own sampling and bound blocks serve, placed off
// the axes.
struct CurveCase {
    const char* name;
    std::unique_ptr<KvGeImpCurve3d> curve;
    double from, to;
};

std::vector<CurveCase> baseCurves() {
    std::vector<CurveCase> cases;
    auto helix = std::make_unique<TestHelix>(1.5, 0.4, KvGeImpInterval(-2.0, 9.0));
    auto bezier = std::make_unique<TestBezier>(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 3, -1),
                                               KvGePoint3d(3, -2, 2), KvGePoint3d(4, 1, 0));
    // With a = 2 and b = 1 the curve crosses itself. Its range is one full period, so both ends
    // are the same place although their parameters differ by 2 pi.
    auto limacon = std::make_unique<TestLimacon>(2.0, 1.0, KvGeImpInterval(10.0, 10.0 + 2 * M_PI));
    // The casts give the braced list one element type. The placement has to come before the moves
    // below, which leave the three pointers null.
    for (KvGeImpCurve3d* c :
         {static_cast<KvGeImpCurve3d*>(helix.get()), static_cast<KvGeImpCurve3d*>(bezier.get()),
          static_cast<KvGeImpCurve3d*>(limacon.get())})
        c->transformBy(kvtest::placement());
    cases.push_back({"helix", std::move(helix), -2.0, 9.0});
    cases.push_back({"bezier", std::move(bezier), 0.0, 1.0});
    cases.push_back({"limacon", std::move(limacon), 10.0, 10.0 + 2 * M_PI});
    return cases;
}

TEST(CurveSampling, ChordsMeetTheToleranceAndTheRangeEnds) {
    for (const CurveCase& c : baseCurves()) {
        for (const double eps : {0.1, 1e-3}) {
            const Sampled s = sample(*c.curve, c.from, c.to, eps);
            ASSERT_GE(s.points.length(), 3) << c.name;
            ASSERT_EQ(s.params.length(), s.points.length());
            ASSERT_EQ(s.d1.length(), s.points.length());
            ASSERT_EQ(s.d2.length(), s.points.length());
            // Exact equality: the ends have to be the values passed in, with no rounding from
            // added steps.
            EXPECT_EQ(s.params[0], c.from);
            EXPECT_EQ(s.params.last(), c.to);
            KvGeVector3dArray d;
            for (int i = 0; i < s.points.length(); ++i) {
                // evaluate puts derivatives alone into d, so d[0] is the first and d[1] the
                // second, matching s.d1 and s.d2.
                EXPECT_EQ(s.points[i], c.curve->evaluate(s.params[i], 2, d)) << c.name;
                EXPECT_TRUE(kvtest::near(s.d1[i], d[0], 1e-12));
                EXPECT_TRUE(kvtest::near(s.d2[i], d[1], 1e-12));
                if (i == 0) continue;
                // Strictly rising parameters rule out a repeated sample, so the step halved below
                // is never empty.
                ASSERT_LT(s.params[i - 1], s.params[i]) << c.name;
                // The curve's middle lies within the tolerance of the chord's.
                const KvGePoint3d mid = c.curve->evalPoint((s.params[i - 1] + s.params[i]) / 2);
                const KvGePoint3d chordMid = s.points[i - 1] + (s.points[i] - s.points[i - 1]) / 2;
                EXPECT_LT(mid.distanceTo(chordMid), eps) << c.name << " " << i;
            }
        }
    }
}

TEST(CurveSampling, ThroughAnAugmentedPolylineTheSameSamples) {
    for (const CurveCase& c : baseCurves()) {
        const Sampled direct = sample(*c.curve, c.from, c.to, 1e-2);
        Sampled via;
        // The qualified name switches off virtual dispatch, so the base's own form runs whatever
        // the curve's class. The null asks for no second derivatives.
        c.curve->KvGeImpCurve3d::samplePoints(c.from, c.to, 1e-2, via.points, via.params, &via.d1,
                                              nullptr);
        ASSERT_EQ(via.points.length(), direct.points.length()) << c.name;
        ASSERT_EQ(via.d1.length(), direct.points.length()) << c.name;
        for (int i = 0; i < direct.points.length(); ++i) {
            EXPECT_EQ(via.params[i], direct.params[i]);
            EXPECT_EQ(via.points[i], direct.points[i]);
            EXPECT_TRUE(kvtest::near(via.d1[i], direct.d1[i], 1e-12));
        }
    }
}

// Both forms called by name on the class itself, as its callers write
// them: a class with samples of its own must not hide the base's form.
template <class C>
void expectBothFormsAgree(const C& curve, double from, double to, const char* name) {
    // C has to be the concrete class: through a reference to the base, the calls would compile
    // even if a class's own samplePoints hid the other overload.
    KvGeImpPointOnCurve3d scratch;
    Sampled own, via;
    curve.samplePoints(from, to, 1e-3, scratch, own.points, own.params, &own.d1, nullptr);
    curve.samplePoints(from, to, 1e-3, via.points, via.params, &via.d1, nullptr);
    ASSERT_GE(own.points.length(), 2) << name;
    ASSERT_EQ(via.points.length(), own.points.length()) << name;
    ASSERT_EQ(via.params.length(), own.points.length()) << name;
    for (int i = 0; i < own.points.length(); ++i) {
        EXPECT_EQ(via.params[i], own.params[i]) << name;
        // Compared with the curve itself and not with own.points, so an error shared by both forms
        // shows too.
        EXPECT_TRUE(kvtest::near(via.points[i], curve.evalPoint(via.params[i]), 1e-12)) << name;
        EXPECT_TRUE(kvtest::near(via.d1[i], own.d1[i], 1e-12)) << name;
    }
}

TEST(CurveSampling, ClassesWithSamplesOfTheirOwnKeepTheAugmentedForm) {
    const KvGeImpEllipArc3d arc(KvGePoint3d(1, 2, 0), KvGeVector3d(1, 0, 0),
                                KvGeVector3d(0, 1, 0), 3.0, 1.0, 0.5, 4.0);
    const KvGeImpLinearEnt3d segment(KvGePoint3d(1, 2, 3), KvGePoint3d(4, 0, 1), true, true);
    KvGePoint3dArray vertices;
    for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0), KvGePoint3d(3, 1, 1)})
        vertices.append(p);
    const KvGeImpPolyline3d polyline(vertices);
    expectBothFormsAgree(arc, 0.5, 4.0, "arc");
    expectBothFormsAgree(segment, 0.0, 1.0, "segment");
    expectBothFormsAgree(polyline, 0.3, 1.7, "polyline");
}

TEST(CurveSampling, StraightPiecesGiveTheirTwoEnds) {
    // A straight Bezier with evenly spaced control points runs at one speed.
    const TestBezier straight(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1), KvGePoint3d(2, 2, 2),
                              KvGePoint3d(3, 3, 3));
    // The first derivative is (3, 3, 3) throughout, so the curve's middle and the chord's agree
    // and even 1e-6 asks for no split.
    EXPECT_EQ(sample(straight, 0.0, 1.0, 1e-6).points.length(), 2);

    // Linear entities need no chord test at all, not even a tolerance; ends
    // that are not finite are clipped to the bound, or 1e6 out.
    const double inf = std::numeric_limits<double>::infinity();
    const KvGeImpLinearEnt3d line(KvGePoint3d(1, 2, 3), KvGeVector3d(0, 2, 0), false, false);
    const KvGeImpLinearEnt3d ray(KvGePoint3d(1, 2, 3), KvGeVector3d(0, 2, 0), true, false);
    // Ends may also run downwards, as 0.5 to -3.0 does, and are then kept in the given order. On
    // the ray, -inf becomes its bound 0, while inf meets no bound and becomes 1e6.
    const struct {
        const KvGeImpLinearEnt3d* entity;
        double from, to, first, last;
    } cases[] = {
        {&line, -inf, inf, -1e6, 1e6},
        {&line, 0.5, -3.0, 0.5, -3.0},
        {&ray, -inf, 4.0, 0.0, 4.0},
        {&ray, 2.0, inf, 2.0, 1e6},
    };
    for (const auto& c : cases) {
        const Sampled s = sample(*c.entity, c.from, c.to, 0.0);
        ASSERT_EQ(s.points.length(), 2);
        EXPECT_EQ(s.params[0], c.first);
        EXPECT_EQ(s.params[1], c.last);
        // The direction is not normalised: parameter 4 on the ray is (1, 2 + 4 * 2, 3) = (1, 10,
        // 3), and the first derivative stays (0, 2, 0).
        EXPECT_EQ(s.points[1], c.entity->evalPoint(c.last));
        EXPECT_EQ(s.d1[0], KvGeVector3d(0, 2, 0));
        EXPECT_EQ(s.d2[1], KvGeVector3d::kZero);
    }
}

void expectHoldsTheCurve(const KvGeImpCurve3d& curve, const KvGeImpInterval& range,
                         const KvGeImpBoundBlock3d& block, const char* name) {
    const double lo = range.lowerBound(), hi = range.upperBound();
    // Takes 401 even parameters, both ends included, as the extremes of a curve often lie at its
    // ends.
    for (int i = 0; i <= 400; ++i) {
        const KvGePoint3d p = curve.evalPoint(lo + (hi - lo) * i / 400);
        EXPECT_TRUE(block.contains(p, 1e-12)) << name << " sample " << i;
    }
}

TEST(CurveBoundBlock, EveryKindHoldsADenseSample) {
    std::vector<CurveCase> cases = baseCurves();
    KvGePoint3dArray vertices;
    for (const KvGePoint3d& p :
         {KvGePoint3d(0, 0, 0), KvGePoint3d(2, 1, 0), KvGePoint3d(1, 3, 1), KvGePoint3d(-1, 2, 2)})
        vertices.append(p);
    auto polyline = std::make_unique<KvGeImpPolyline3d>(vertices);
    auto ellipse =
        std::make_unique<KvGeImpEllipArc3d>(KvGePoint3d(1, 1, 1), KvGeVector3d(0.6, 0.8, 0),
                                            KvGeVector3d(0, 0, 1), 3.0, 1.0, -1.0, 2.5);
    auto segment = std::make_unique<KvGeImpLinearEnt3d>(KvGePoint3d(1, 2, 3), KvGePoint3d(-2, 0, 5),
                                                        true, true);
    // The polyline's bounds have to be read before it is moved into the case list, which leaves
    // this pointer null.
    KvGeImpInterval knots(1e-12);
    polyline->getInterval(knots);
    cases.push_back({"polyline", std::move(polyline), knots.lowerBound(), knots.upperBound()});
    cases.push_back({"ellipse arc", std::move(ellipse), -1.0, 2.5});
    cases.push_back({"segment", std::move(segment), 0.0, 1.0});
    for (const CurveCase& c : cases) {
        // The second range leaves out the first third and the last sixth: 0 to 1 becomes 1/3 to
        // 5/6, and the helix's -2 to 9 becomes about 1.67 to 7.17.
        const double third = (c.to - c.from) / 3;
        for (const KvGeImpInterval& range :
             {KvGeImpInterval(c.from, c.to), KvGeImpInterval(c.from + third, c.to - third / 2)}) {
            for (const bool oriented : {true, false}) {
                KvGeImpBoundBlock3d block;
                c.curve->boundBlock(block, 3, range, oriented);
                expectHoldsTheCurve(*c.curve, range, block, c.name);
            }
        }
    }
}

TEST(CurveBoundBlock, OneFitPerRangeUntilTheCurveChanges) {
    TestHelix helix(1.0, 0.3, KvGeImpInterval(0.0, 10.0));
    const KvGeImpInterval range(1.0, 6.0);
    KvGeImpBoundBlock3d oriented, box, again;
    helix.boundBlock(oriented, 3, range, true);
    // Taken once the first block is fitted: an unchanged count afterwards proves that neither
    // later call evaluated the curve again, though one of them asks for the other form.
    const int fills = helix.fills;
    helix.boundBlock(box, 3, range, false);
    helix.boundBlock(again, 3, range, true);
    EXPECT_EQ(helix.fills, fills) << "the cached block serves both forms";
    EXPECT_EQ(helix.countLinksAsFirst(KvGeIntervalBoundBlock::kCurveRelation), 1);
    KvGePoint3d lo, hi, boxLo, boxHi;
    oriented.getMinMaxPoints(lo, hi);
    box.getMinMaxPoints(boxLo, boxHi);
    // Each is the fitted block swelled by 1e-8, before or after boxing.
    EXPECT_TRUE(kvtest::near(lo, boxLo, 1e-7));
    EXPECT_TRUE(kvtest::near(hi, boxHi, 1e-7));

    KvGeImpBoundBlock3d other;
    // Blocks are kept by range, so a different range gets a block and a link of its own beside the
    // first.
    helix.boundBlock(other, 3, KvGeImpInterval(2.0, 3.0), true);
    EXPECT_EQ(helix.countLinksAsFirst(KvGeIntervalBoundBlock::kCurveRelation), 2);

    // A new shape drops the blocks, and the next one holds the new shape.
    helix.setCoefficient(0, 2.0);
    EXPECT_EQ(helix.countLinksAsFirst(KvGeIntervalBoundBlock::kCurveRelation), 0);
    helix.boundBlock(oriented, 3, range, true);
    expectHoldsTheCurve(helix, range, oriented, "widened helix");
}

TEST(CurveBoundBlock, ACurveUndefinedOnlyAtZeroIsStillBounded) {
    const KvGeImpInterval range(1.0, 4.0);
    // The point is not a number at t = 0 alone, which lies in the curve's interval of -1 to 4 but
    // outside the range of 1 to 4 asked for.
    const UndefinedHelix atZero(false, KvGeImpInterval(-1.0, 4.0));
    KvGeImpBoundBlock3d block;
    atZero.boundBlock(block, 3, range, true);
    expectHoldsTheCurve(atZero, range, block, "undefined at 0");
    KvGePoint3d lo, hi;
    block.getMinMaxPoints(lo, hi);
    EXPECT_LT(hi.distanceTo(lo), 10.0);

    // Nowhere a number: the documented stand-in box.
    const UndefinedHelix nowhere(true, KvGeImpInterval(-1.0, 4.0));
    // The block still holds the previous result, which this call has to replace in full.
    nowhere.boundBlock(block, 3, range, true);
    block.getMinMaxPoints(lo, hi);
    EXPECT_EQ(lo, KvGePoint3d(0, 0, 0));
    EXPECT_EQ(hi, KvGePoint3d(1e7, 1e7, 1e7));
}

}  // namespace
