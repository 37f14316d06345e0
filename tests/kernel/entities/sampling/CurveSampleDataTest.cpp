/*
 * Tests the sample cache of a curve: nine evenly spaced points with derivatives, kept as cells of
 * a linked list, and a tree of spans whose volumes and direction cones bound pieces of the curve.
 * findOrCreateSampleData makes or finds the cache, sampleRange adds midpoints to a stretch, and
 * the helpers here prepare spans and halve them before the bounds are checked against the curve.
 * While the keep switch is on, the data is linked to the curve and later calls find it again;
 * otherwise the caller ends it with deleteIfUnkept. Kept data must follow a transformed curve and
 * a change of frame or dimension, and must go when the curve is modified in a way it cannot
 * follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "kernel/entities/sampling/KvGeCurveSampleData.h"
#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::TestBezier;
using kvtest::TestCurve;
using kvtest::TestHelix;
using kvtest::near;

// Name of the link that runs from a curve to its sample data, so a count of 0 with the curve as
// first end means that nothing is cached for it.
constexpr const char* kRelation = "Curve_SampleData";

// The cells of a stretch in list order.
std::vector<int> stretch(const KvGeSamplePointList& list, int first, int last) {
    // A cell number is a place in storage, not a position along the curve: samples inserted later
    // get higher numbers but stand between older cells. Order therefore comes from next() alone. A
    // negative number ends the list, so the walk also stops when last is never met.
    std::vector<int> cells;
    for (int cell = first; cell >= 0; cell = list.next(cell)) {
        cells.push_back(cell);
        if (cell == last) break;
    }
    return cells;
}

// A cell holds d coordinates followed by d derivative components. In two dimensions there is no z
// to read, so 0 stands in for it; tangentOf reads the second half in the same way.
KvGePoint3d pointOf(const KvGeSamplePointList& list, int cell, int d) {
    const double* v = list.valuesAt(cell);
    return KvGePoint3d(v[0], v[1], d == 3 ? v[2] : 0.0);
}
KvGeVector3d tangentOf(const KvGeSamplePointList& list, int cell, int d) {
    const double* v = list.valuesAt(cell) + d;
    return KvGeVector3d(v[0], v[1], d == 3 ? v[2] : 0.0);
}

// Each sample of the stretch is the curve's point and first derivative at
// the evenly spaced parameters from a to b.
void expectOnCurve(const KvGeImpCurve3d& curve, const KvGeSamplePointList& list, int first,
                   int last, double a, double b, double tol = 1e-12) {
    const std::vector<int> cells = stretch(list, first, last);
    // With fewer than two cells the division by n below would be by zero.
    ASSERT_GE(cells.size(), 2u);
    // The spacing follows from the number of cells found: nine cells from 0 to 0.5 must lie 0.0625
    // apart.
    const double n = static_cast<double>(cells.size() - 1);
    KvGeImpPointOnCurve3d probe(&curve);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const double t = a + (b - a) * static_cast<double>(k) / n;
        // This call also sets the probe's parameter, so the derivative compared on the next line
        // is taken at the same t.
        EXPECT_TRUE(near(pointOf(list, cells[k], 3), probe.pointAtParameter(t), tol)) << t;
        EXPECT_TRUE(near(tangentOf(list, cells[k], 3), probe.derivative(1), tol)) << t;
    }
}

// Cells 0 to 8 hold the nine samples the cache began with, from a to b.
void expectFirstNineOnCurve(const KvGeImpCurve3d& curve, const KvGeCurveSampleData& data, double a,
                            double b, const KvGeMatrix3d& frame, double tol) {
    KvGeImpPointOnCurve3d probe(&curve);
    // The cache stores coordinates in its own frame, so the probe is moved by that frame before
    // the two are compared.
    probe.transformBy(frame);
    const int d = data.dimension();
    for (int k = 0; k < 9; ++k) {
        probe.setParameter(a + (b - a) * k / 8.0);
        const KvGePoint3d p = probe.point();
        const KvGeVector3d t = probe.derivative(1);
        for (int i = 0; i < d; ++i) {
            const auto u = static_cast<unsigned>(i);
            EXPECT_NEAR(data.sampleList().valuesAt(k)[i], p[u], tol) << k << " " << i;
            EXPECT_NEAR(data.sampleList().valuesAt(k)[d + i], t[u], tol) << k << " " << i;
        }
    }
}

// The preparation the intersection engine gives a span: at least five
// samples, more until the volume fit holds, then the tangent cone.
void prepare(KvGeCurveSampleData& data, KvGeImpPointOnCurve3d& e, KvGeSampleSpan& s) {
    // The list is shared by the whole tree: samples added for one span also become part of the
    // stretches of the spans above it.
    KvGeSamplePointList& list = data.sampleList();
    const int d = data.dimension();
    const double lo = s.interval.lowerBound(), hi = s.interval.upperBound();
    if (list.countBetween(s.first, s.last) < 5) {
        ASSERT_TRUE(sampleRange(e, lo, hi, d, list, s.first, s.last, s.mid));
    }
    // Each failed fit roughly doubles the density, n samples becoming 2n - 1. Starting from 5, the
    // fits use 5, 9, 17 and so on, and the eighth and last one 513; the bound keeps a fit that
    // never holds from looping for ever.
    for (int tries = 0;; ++tries) {
        ASSERT_LT(tries, 8);
        // Both ends are counted, so five samples make four steps. The step is worked out anew in
        // each round because the count has changed.
        const double step = (hi - lo) / (list.countBetween(s.first, s.last) - 1);
        if (s.volume.fit(list, d, s.first, s.last, step, 1e-7)) break;
        ASSERT_TRUE(sampleRange(e, lo, hi, d, list, s.first, s.last, s.mid));
    }
    s.volumeValid = true;
    // Built after the loop, so that the cone covers the samples the last fit added as well.
    s.coneValid = KvGeDirectionCone::buildTangentCone(list, d, s.first, s.last, s.cone);
    // A span that had enough samples from the start never went through sampleRange, which is what
    // sets mid. It still needs one, since refine() splits the span at that cell.
    if (s.mid == -1) s.mid = list.middle(s.first, s.last);
    // The cone holds the tangents of the samples it was built from (samples
    // that later refinements insert into the stretch need not be in it).
    for (int cell : stretch(list, s.first, s.last)) {
        const KvGeVector3d t = tangentOf(list, cell, d);
        NmVector direction(d);
        for (int i = 0; i < d; ++i) direction[i] = t[static_cast<unsigned>(i)];
        if (s.coneValid) {
            EXPECT_TRUE(s.cone.containsDirection(direction, 1e-9));
        }
        // The weaker test, which must hold even when no valid cone could be built: the tangent's
        // line lies in the cone whichever way the tangent points.
        EXPECT_TRUE(s.cone.containsLine(direction, 1e-9));
    }
}

// Prepares the current span, then splits it into halves down to the depth.
void refine(KvGeCurveSampleData& data, KvGeImpPointOnCurve3d& e, int depth) {
    // The tree's current node is the implicit argument. Adding a child makes that child current,
    // so the recursive call starts from it, and the node has to be made current again before the
    // other child is added.
    KvGeSampleSpanTree& tree = data.spanTree();
    KvGeSampleSpanNode* node = tree.current();
    prepare(data, e, node->span);
    if (depth == 0) return;
    const KvGeSampleSpan& s = node->span;
    const double lo = s.interval.lowerBound(), hi = s.interval.upperBound();
    KvGeSampleSpan half;
    half.interval.set(lo, (lo + hi) / 2);
    half.first = s.first;
    // Both halves share the middle cell, as the last of the left and the first of the right. It
    // lies at the middle parameter because the samples of a span are evenly spaced when it is
    // prepared.
    half.last = s.mid;
    ASSERT_TRUE(tree.addLeft(half));
    // Refining the left half inserts cells only before the shared middle one, so the right half
    // still finds its own stretch evenly spaced.
    refine(data, e, depth - 1);
    tree.setCurrent(node);
    half.interval.set((lo + hi) / 2, hi);
    half.first = node->span.mid;
    half.last = node->span.last;
    ASSERT_TRUE(tree.addRight(half));
    refine(data, e, depth - 1);
    // Leaves the tree at the node it started from, which the caller one level up relies on.
    tree.setCurrent(node);
}

// Every prepared span below the node bounds its samples and the curve over
// its interval, and its cone the tangents it was built from.
void expectSpansBound(const KvGeCurveSampleData& data, const KvGeImpCurve3d& curve,
                      const KvGeSampleSpanNode* node, int& spans) {
    if (!node) return;
    const KvGeSampleSpan& s = node->span;
    const KvGeSamplePointList& list = data.sampleList();
    const int d = data.dimension();
    ASSERT_TRUE(s.volumeValid);
    ++spans;
    // The stretch may by now hold samples added for deeper spans. They lie on the curve too, so
    // the volume must contain them although it was fitted without them.
    for (int cell : stretch(list, s.first, s.last)) {
        EXPECT_TRUE(s.volume.containsPoint(list.valuesAt(cell), 1e-12));
    }
    // The samples at both ends and in the middle were there when the cone was
    // built, whatever frame it has been re-expressed in since.
    for (int cell : {s.first, s.mid, s.last}) {
        const NmVector direction(d, list.valuesAt(cell) + d);
        EXPECT_TRUE(s.cone.containsLine(direction, 1e-9)) << cell;
    }
    KvGeImpPointOnCurve3d probe(&curve);
    KvGeMatrix3d frame = data.frame();
    // Brings the curve into the frame in which the volumes are expressed.
    probe.transformBy(frame);
    const double lo = s.interval.lowerBound(), hi = s.interval.upperBound();
    // These 201 parameters mostly fall between the samples, where a volume that merely enclosed
    // the samples could miss the curve.
    for (int k = 0; k <= 200; ++k) {
        const KvGePoint3d p = probe.pointAtParameter(lo + (hi - lo) * k / 200.0);
        const double values[3] = {p.x, p.y, p.z};
        EXPECT_TRUE(s.volume.containsPoint(values, 1e-12)) << lo << " " << hi << " " << k;
    }
    expectSpansBound(data, curve, node->left, spans);
    expectSpansBound(data, curve, node->right, spans);
}

// ----------------------------------------------------------------- sampling

TEST(CurveSampleData, NineSamplesOnTheCurve) {
    TestHelix helix(1.5, 0.4, KvGeImpInterval(-1.0, 4.0));
    helix.transformBy(kvtest::placement());
    TestBezier bezier(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0), KvGePoint3d(3, -1, 1),
                      KvGePoint3d(4, 0, 2));
    for (TestCurve* curve : {static_cast<TestCurve*>(&helix), static_cast<TestCurve*>(&bezier)}) {
        KvGeImpInterval range;
        curve->getInterval(range, false, false);
        KvGeImpPointOnCurve3d e(curve);
        KvGeCurveSampleData* data = findOrCreateSampleData(e, range, 3, KvGeMatrix3d(), 0.0);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(curve->countLinksAsFirst(kRelation), 0) << "caching is off";
        const KvGeSamplePointList& list = data->sampleList();
        EXPECT_EQ(list.count(), 9);
        EXPECT_EQ(list.dimension(), 6);
        EXPECT_EQ(stretch(list, 0, 8), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        const KvGeSampleSpan& root = data->spanTree().root()->span;
        EXPECT_EQ(root.first, 0);
        EXPECT_EQ(root.last, 8);
        // Cell numbers and curve order still agree in a fresh cache, so the middle of cells 0 to 8
        // is cell 4.
        EXPECT_EQ(root.mid, 4);
        EXPECT_TRUE(root.interval == range);
        // Creating the data only samples the curve; volumes and cones are worked out when a span
        // is prepared.
        EXPECT_FALSE(root.volumeValid);
        expectOnCurve(*curve, list, 0, 8, range.lowerBound(), range.upperBound());
        // No link keeps the data, so this call deletes it, and the pointer must not be used
        // afterwards.
        EXPECT_TRUE(data->deleteIfUnkept());
    }
}

TEST(CurveSampleData, RefiningAStretchDoublesItsDensity) {
    TestBezier bezier(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0), KvGePoint3d(3, -1, 1),
                      KvGePoint3d(4, 0, 2));
    KvGeImpPointOnCurve3d e(&bezier);
    KvGeCurveSampleData* data = findOrCreateSampleData(e, KvGeImpInterval(0.0, 1.0), 3, KvGeMatrix3d(), 0);
    ASSERT_NE(data, nullptr);
    KvGeSamplePointList& list = data->sampleList();

    // The lower half, five samples, becomes nine in parameter order; mid is
    // the fifth, the old middle sample.
    int first = 0, last = 4, mid = -1;
    ASSERT_TRUE(sampleRange(e, 0.0, 0.5, 3, list, first, last, mid));
    // Five samples have four gaps, and each gets one midpoint: 9 + 4 = 13.
    EXPECT_EQ(list.count(), 13);
    // The ends keep their cells. Cell 2 lies at parameter 0.25, which is the fifth of the nine
    // samples from 0 to 0.5.
    EXPECT_EQ((std::vector<int>{first, last, mid}), (std::vector<int>{0, 4, 2}));
    EXPECT_EQ(stretch(list, 0, 4).size(), 9u);
    expectOnCurve(bezier, list, 0, 4, 0.0, 0.5);
    // The upper half must still have its five samples at the old spacing.
    expectOnCurve(bezier, list, 4, 8, 0.5, 1.0);

    // Two samples get one midpoint and keep their mid.
    first = 7, last = 8, mid = 7;
    // The new sample goes to 0.9375. A stretch of three has no old sample in its middle, so the
    // value passed in for mid stays.
    ASSERT_TRUE(sampleRange(e, 0.875, 1.0, 3, list, first, last, mid));
    EXPECT_EQ(mid, 7);
    expectOnCurve(bezier, list, 7, 8, 0.875, 1.0);
    EXPECT_EQ(list.count(), 14);
    // A step below 1e-16 adds nothing, and neither does a stretch that is
    // not on the list.
    first = 5, last = 6;
    // In double precision the sum rounds back to 0.625, so the step is zero. Adding nothing counts
    // as success, unlike the next call, where the ends are swapped and the walk from cell 6 never
    // meets cell 5.
    ASSERT_TRUE(sampleRange(e, 0.625, 0.625 + 5e-17, 3, list, first, last, mid));
    EXPECT_FALSE(sampleRange(e, 0.0, 1.0, 3, list, last, first, mid));
    EXPECT_EQ(list.count(), 14);
    data->deleteIfUnkept();
}

TEST(CurveSampleData, VanishingDerivativesFallBack) {
    // P0 = P1: no first derivative at 0, the second stands in; with P2 too,
    // neither, and the x axis stands in.
    TestBezier cusp(KvGePoint3d(1, 1, 1), KvGePoint3d(1, 1, 1), KvGePoint3d(3, 1, 2),
                    KvGePoint3d(4, 0, 2));
    TestBezier flat(KvGePoint3d(1, 1, 1), KvGePoint3d(1, 1, 1), KvGePoint3d(1, 1, 1),
                    KvGePoint3d(1, 4, 1));
    // The second derivative of a cubic Bezier at 0 is 6 (P0 - 2 P1 + P2). For the first curve,
    // with P0 = P1, that is 6 * (2, 0, 1) = (12, 0, 6). The entries stand in the order of the
    // curves in the loop.
    const KvGeVector3d expected[] = {KvGeVector3d(12, 0, 6), KvGeVector3d::kXAxis};
    int k = 0;
    for (TestBezier* curve : {&cusp, &flat}) {
        KvGeImpPointOnCurve3d e(curve);
        KvGeCurveSampleData* data = findOrCreateSampleData(e, KvGeImpInterval(0.0, 1.0), 3, KvGeMatrix3d(), 0);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(near(tangentOf(data->sampleList(), 0, 3), expected[k++]));
        EXPECT_TRUE(near(pointOf(data->sampleList(), 0, 3), KvGePoint3d(1, 1, 1)));
        data->deleteIfUnkept();
    }
}

TEST(CurveSampleData, UnboundedSidesAreSampledOutToAMillion) {
    KvGeImpLinearEnt3d line;  // the x axis, unbounded
    KvGeImpPointOnCurve3d e(&line);
    // Must be alive before the first call, or the data would not be linked and the repeated calls
    // below could not find it.
    KvGeSetKeepSampleData keep;
    KvGeCurveSampleData* data = findOrCreateSampleData(e, KvGeImpInterval(), 3, KvGeMatrix3d(), 0);
    ASSERT_NE(data, nullptr);
    const KvGeSampleSpan& root = data->spanTree().root()->span;
    // Open sides are cut off at a million so that evenly spaced finite samples exist; the nine lie
    // 2e6 / 8 = 250000 apart.
    EXPECT_EQ(root.interval.lowerBound(), -1e6);
    EXPECT_EQ(root.interval.upperBound(), 1e6);
    EXPECT_TRUE(near(pointOf(data->sampleList(), 0, 3), KvGePoint3d(-1e6, 0, 0)));
    EXPECT_TRUE(near(pointOf(data->sampleList(), 8, 3), KvGePoint3d(1e6, 0, 0)));
    // Asked again over the unbounded range, it is found again.
    EXPECT_EQ(findOrCreateSampleData(e, KvGeImpInterval(), 3, KvGeMatrix3d(), 0), data);
    // A range bounded on one side only, at -1e6, comes to the same cut-off interval and must find
    // the same object.
    EXPECT_EQ(findOrCreateSampleData(e, KvGeImpInterval(true, -1e6), 3, KvGeMatrix3d(), 0), data);
    EXPECT_EQ(line.countLinksAsFirst(kRelation), 1);
}

// ------------------------------------------------------------------- spans

TEST(CurveSampleData, SpanVolumesAndConesBoundTheirPieces) {
    TestHelix helix(2.0, 0.3, KvGeImpInterval(0.0, 9.0));
    helix.transformBy(kvtest::placement());
    TestBezier bezier(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 3, 0), KvGePoint3d(3, -2, 1),
                      KvGePoint3d(4, 1, -1));
    TestBezier planar(KvGePoint3d(0, 0, 2), KvGePoint3d(1, 3, 2), KvGePoint3d(3, -2, 2),
                      KvGePoint3d(4, 1, 2));
    struct Case {
        TestCurve* curve;
        int d;
    };
    for (const Case& c : {Case{&helix, 3}, Case{&bezier, 3}, Case{&planar, 2}}) {
        KvGeImpInterval range;
        c.curve->getInterval(range, false, false);
        KvGeImpPointOnCurve3d e(c.curve);
        KvGeCurveSampleData* data = findOrCreateSampleData(e, range, c.d, KvGeMatrix3d(), 2.0);
        ASSERT_NE(data, nullptr);
        refine(*data, e, 3);
        int spans = 0;
        expectSpansBound(*data, *c.curve, data->spanTree().root(), spans);
        // Three levels of halving below the root give 1 + 2 + 4 + 8 = 15 spans, so none was left
        // out of the check.
        EXPECT_EQ(spans, 15);
        data->deleteIfUnkept();
    }
}

// ----------------------------------------------------------------- caching

TEST(CurveSampleData, CachingKeepsOneObjectPerCurveAndRange) {
    EXPECT_EQ(kvGeKeepSampleData.load(), 0);
    TestHelix helix(1.0, 0.5, KvGeImpInterval(0.0, 6.0));
    KvGeImpPointOnCurve3d e(&helix);
    {
        // The switch works by scope: the object sets the value and its destructor restores the
        // previous one, so the nested one below returns it to 1 and not to 0.
        KvGeSetKeepSampleData keep;
        EXPECT_EQ(kvGeKeepSampleData.load(), 1);
        {
            KvGeSetKeepSampleData off(0);
            EXPECT_EQ(kvGeKeepSampleData.load(), 0);
        }
        EXPECT_EQ(kvGeKeepSampleData.load(), 1);

        KvGeCurveSampleData* whole = findOrCreateSampleData(e, KvGeImpInterval(0.0, 6.0), 3, KvGeMatrix3d(), 0);
        ASSERT_NE(whole, nullptr);
        EXPECT_FALSE(whole->deleteIfUnkept()) << "the link keeps it";
        refine(*whole, e, 1);
        // Taken after the refinement, so the check below sees only what the second lookup costs.
        const int fills = helix.fills;
        EXPECT_EQ(findOrCreateSampleData(e, KvGeImpInterval(0.0, 6.0), 3, KvGeMatrix3d(), 0), whole);
        EXPECT_EQ(helix.fills, fills) << "nothing is sampled again";
        // A lookup hands the tree over at its root, so that each user can start with the whole
        // range.
        EXPECT_EQ(whole->spanTree().current(), whole->spanTree().root());
        KvGeCurveSampleData* part = findOrCreateSampleData(e, KvGeImpInterval(1.0, 2.0), 3, KvGeMatrix3d(), 0);
        ASSERT_NE(part, nullptr);
        // The smaller range lies within the first one but still gets its own object: a lookup
        // matches equal ranges and not contained ones.
        EXPECT_NE(part, whole);
        EXPECT_EQ(helix.countLinksAsFirst(kRelation), 2);
        EXPECT_FALSE(part->deleteIfUnkept());
        // An interval change leaves the samples as they are.
        helix.setInterval(KvGeImpInterval(0.0, 7.0), true);
        EXPECT_EQ(helix.countLinksAsFirst(kRelation), 2);
    }
    EXPECT_EQ(kvGeKeepSampleData.load(), 0);
    // Any modification of the curve deletes them.
    helix.setCoefficient(0, 1.25);
    // With the links the data is gone too, so whole and part must not be used from here on.
    EXPECT_EQ(helix.countLinksAsFirst(kRelation), 0);

    // Without the switch nothing is linked and the caller ends it.
    KvGeCurveSampleData* once = findOrCreateSampleData(e, KvGeImpInterval(0.0, 6.0), 3, KvGeMatrix3d(), 0);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(helix.countLinksAsFirst(kRelation), 0);
    EXPECT_TRUE(once->deleteIfUnkept());
}

TEST(CurveSampleData, KeptSamplesFollowATransformedCurve) {
    TestHelix helix(1.0, 0.5, KvGeImpInterval(0.0, 6.0));
    KvGeImpPointOnCurve3d e(&helix);
    KvGeSetKeepSampleData keep;
    KvGeCurveSampleData* data = findOrCreateSampleData(e, KvGeImpInterval(0.0, 6.0), 3, KvGeMatrix3d(), 0);
    ASSERT_NE(data, nullptr);
    refine(*data, e, 2);
    helix.transformBy(kvtest::placement());
    ASSERT_EQ(helix.countLinksAsFirst(kRelation), 1);
    // Getting the same object back shows that the samples were carried along with the curve and
    // not taken again.
    EXPECT_EQ(findOrCreateSampleData(e, KvGeImpInterval(0.0, 6.0), 3, KvGeMatrix3d(), 0), data);
    // Equal only up to rounding, since the frame may be the product of a placement and its
    // inverse.
    EXPECT_TRUE(data->frame().isEqualTo(KvGeMatrix3d(), KvGeTol(1e-12, 1e-12)));
    expectFirstNineOnCurve(helix, *data, 0.0, 6.0, KvGeMatrix3d(), 1e-12);
    int spans = 0;
    expectSpansBound(*data, helix, data->spanTree().root(), spans);
    // Two levels of halving: 1 + 2 + 4 = 7.
    EXPECT_EQ(spans, 7);

    // A projection cannot be followed: the samples go.
    KvGeMatrix3d flatten;
    // An identity matrix with a zero z scale is singular: it flattens everything into the plane z
    // = 0 and has no inverse.
    flatten(2, 2) = 0.0;
    helix.transformBy(flatten);
    EXPECT_EQ(helix.countLinksAsFirst(kRelation), 0);
}

TEST(CurveSampleData, PlanarSamplesInAnotherFrame) {
    // A Bezier in the plane z = 2, sampled in x and y.
    TestBezier planar(KvGePoint3d(0, 0, 2), KvGePoint3d(1, 3, 2), KvGePoint3d(3, -2, 2),
                      KvGePoint3d(4, 1, 2));
    KvGeImpPointOnCurve3d e(&planar);
    KvGeSetKeepSampleData keep;
    KvGeCurveSampleData* data = findOrCreateSampleData(e, KvGeImpInterval(0.0, 1.0), 2, KvGeMatrix3d(), 2.0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->sampleList().dimension(), 4);
    refine(*data, e, 1);

    // Asked for in a frame turned about a tilted axis: every sample, volume
    // and cone is re-expressed, and matches sampling afresh in that frame.
    const KvGeMatrix3d frame = KvGeMatrix3d::rotation(0.6, KvGeVector3d(0, 0, 1), KvGePoint3d(1, 1, 0)) *
                               KvGeMatrix3d::translation(KvGeVector3d(0.5, -1, 3));
    // The frame turns about an axis parallel to z and shifts, so the new x and y depend on the old
    // x and y alone, and the two-dimensional samples suffice to re-express them. A different frame
    // or offset must lead to the same object and not to a second one.
    EXPECT_EQ(findOrCreateSampleData(e, KvGeImpInterval(0.0, 1.0), 2, frame, 5.0), data);
    EXPECT_TRUE(data->frame().isEqualTo(frame, KvGeTol(0, 0)));
    EXPECT_EQ(data->offsetValue(), 5.0);
    expectFirstNineOnCurve(planar, *data, 0.0, 1.0, frame, 1e-12);
    int spans = 0;
    expectSpansBound(*data, planar, data->spanTree().root(), spans);
    EXPECT_EQ(spans, 3);

    // And in three dimensions again.
    EXPECT_EQ(findOrCreateSampleData(e, KvGeImpInterval(0.0, 1.0), 3, KvGeMatrix3d(), 0.0), data);
    // Three coordinates and three derivative components again. The planar samples held no z, yet
    // the check below expects z = 2 in each of the nine.
    EXPECT_EQ(data->sampleList().dimension(), 6);
    expectFirstNineOnCurve(planar, *data, 0.0, 1.0, KvGeMatrix3d(), 1e-12);
    // The helper only adds to the count, so it starts again from zero. It also insists on a valid
    // volume at the root, so the tree must have survived the change of dimension.
    spans = 0;
    expectSpansBound(*data, planar, data->spanTree().root(), spans);
}

TEST(CurveSampleData, ObjectInterfaceAndRefusals) {
    TestHelix helix(1.0, 0.5, KvGeImpInterval(0.0, 6.0));
    KvGeImpPointOnCurve3d e(&helix);
    KvGeCurveSampleData* data = findOrCreateSampleData(e, KvGeImpInterval(0.0, 6.0), 3, KvGeMatrix3d(), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->type(false), KvGeEntityType::kCurveSampleData);
    EXPECT_EQ(data->type(true), 72);
    for (bool asPublic : {false, true}) {
        EXPECT_TRUE(data->isKindOf(72, asPublic));
        EXPECT_TRUE(data->isKindOf(67, asPublic));
        EXPECT_FALSE(data->isKindOf(75, asPublic));
    }
    // Sample data cannot be duplicated, and both ways of copying say so with a null result.
    EXPECT_EQ(data->copy(), nullptr);
    EXPECT_EQ(data->copyNear(&helix), nullptr);
    data->deleteIfUnkept();

    KvGeImpPointOnCurve3d unbound;
    // A point without a curve has nothing to sample.
    EXPECT_EQ(findOrCreateSampleData(unbound, KvGeImpInterval(0.0, 1.0), 3, KvGeMatrix3d(), 0), nullptr);
    // The curve and range are the ones used before, so the dimension alone causes the refusal; 2
    // and 3 are the accepted values.
    for (int d : {0, 1, 4}) EXPECT_EQ(findOrCreateSampleData(e, KvGeImpInterval(0.0, 1.0), d, KvGeMatrix3d(), 0), nullptr);
}

TEST(CurveSampleData, StorageThatCannotBeHadGivesNoHalfMadeCache) {
    TestHelix helix(1.0, 0.5, KvGeImpInterval(0.0, 6.0));
    KvGeImpPointOnCurve3d e(&helix);
    KvGeSetKeepSampleData keep;
    // Each round lets one more allocation succeed, so every allocation on the way gets its turn as
    // the first to fail. The loop ends with the first round in which both data and link are made.
    for (long allowed = 0;; ++allowed) {
        KvGeCurveSampleData* data = nullptr;
        {
            // The guard covers the call alone; the checks below run with allocation working again.
            kvtest::FailAllocations guard(allowed);
            data = findOrCreateSampleData(e, KvGeImpInterval(0.0, 6.0), 3, KvGeMatrix3d(), 0);
        }
        if (!data) {
            // A failed attempt must not leave a link behind, or the next round would find an
            // incomplete cache.
            EXPECT_EQ(helix.countLinksAsFirst(kRelation), 0) << allowed;
            continue;
        }
        EXPECT_EQ(data->sampleList().count(), 9) << allowed;
        // Data may come back without a link when only the linking failed. It must still be
        // complete, with its nine samples, and it is deleted here so that the next round starts
        // from nothing.
        const bool linked = helix.countLinksAsFirst(kRelation) == 1;
        // Unlinked for want of a link, it is still the caller's to end.
        EXPECT_EQ(data->deleteIfUnkept(), !linked);
        if (linked) break;
    }
    // Modifying the curve deletes the linked data, which no caller is left to end.
    helix.setCoefficient(1, 0.7);
    EXPECT_EQ(helix.countLinksAsFirst(kRelation), 0);
}

}  // namespace
