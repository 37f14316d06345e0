/*
 * Checks curves made by joining component curves end to end under one parameter. With several
 * components that parameter is arc length counted from 0, so the breakpoints are running sums of
 * lengths; globalToLocalParam picks the component and its own parameter, the component is
 * evaluated there, and localToGlobalParam leads back. Components are shared rather than copied
 * when a composite is built or assigned, so several tests follow what happens when one is moved,
 * released or destroyed. Expected values come from lengths worked out by hand, from a second
 * untouched curve, or from dense sampling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "tests/kernel/splines/DerivedTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::intervalOf;
using Composite = KvGeImpCompositeCurve3d;
using kvtest::compositeOf;
using kvtest::near;
using kvtest::newArc;
using kvtest::newSegment;

constexpr double kPi = std::numbers::pi;

// The lengths 3 and 4 differ on purpose: the joint sits at parameter 3 and the end at 7, and after
// a reversal the joint moves to 4, so a mix-up of the components shows in the numbers.
std::unique_ptr<Composite> twoLines() {
    return compositeOf({newSegment(KvGePoint3d(0, 0, 0), KvGePoint3d(3, 0, 0)),
                        newSegment(KvGePoint3d(3, 0, 0), KvGePoint3d(3, 4, 0))});
}

// The unit square from the origin, counter-clockwise seen from +z unless
// reversed.
std::unique_ptr<Composite> unitSquare(bool clockwise = false) {
    // The first corner is repeated as the fifth so that the last segment closes the loop. Swapping
    // corners 1 and 3 turns the direction round while the start stays at the origin.
    KvGePoint3d v[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    if (clockwise) std::swap(v[1], v[3]);
    return compositeOf({newSegment(v[0], v[1]), newSegment(v[1], v[2]), newSegment(v[2], v[3]),
                        newSegment(v[3], v[4])});
}

// ------------------------------------------------------------- parameters

TEST(CompositeParameters, BreakpointsFollowArcLengthAndTheMapsAreInverse) {
    const auto lines = twoLines();
    KvGeDoubleArray breakpoints;
    lines->getBreakpoints(breakpoints);
    ASSERT_EQ(breakpoints.length(), 3);
    EXPECT_DOUBLE_EQ(breakpoints[0], 0.0);
    EXPECT_DOUBLE_EQ(breakpoints[1], 3.0);
    EXPECT_DOUBLE_EQ(breakpoints[2], 7.0);
    EXPECT_TRUE(intervalOf(*lines) == KvGeImpInterval(0.0, 7.0));

    int index = -1;
    // Parameter 5 lies 5 - 3 = 2 into the second segment of length 4. A segment's own parameter
    // runs from 0 to 1, so the local value is 2 / 4 = 0.5.
    EXPECT_DOUBLE_EQ(lines->globalToLocalParam(5.0, index), 0.5);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(near(lines->evalPoint(5.0), KvGePoint3d(3, 2, 0)));

    const auto mixed = kvtest::segmentAndArc();
    for (const auto* composite : {lines.get(), mixed.get()}) {
        const KvGeImpInterval range = intervalOf(*composite);
        // The 21 values include both ends of the range, where the map must still find a component.
        // The index it writes is needed for the way back, since a local value alone does not name
        // its component.
        for (int k = 0; k <= 20; ++k) {
            const double t = range.lowerBound() + k * (range.upperBound() - range.lowerBound()) / 20;
            int i = -1;
            const double u = composite->globalToLocalParam(t, i);
            EXPECT_NEAR(composite->localToGlobalParam(u, i), t, 1e-12);
            EXPECT_TRUE(near(composite->evalPoint(t), composite->curveAt(i)->evalPoint(u)));
        }
    }

    // One component keeps its own parameters.
    const auto single = compositeOf({newArc(KvGePoint3d(), 1.0, 0.5, 2.0)});
    // The arc's range starts at 0.5, so the breakpoints are 0.5 and 2 and not 0 and 1.5: nothing
    // is shifted to start at 0 when there is only one component.
    single->getBreakpoints(breakpoints);
    ASSERT_EQ(breakpoints.length(), 2);
    EXPECT_EQ(breakpoints[0], 0.5);
    EXPECT_EQ(breakpoints[1], 2.0);
    EXPECT_TRUE(near(single->evalPoint(1.25), single->curveAt(0)->evalPoint(1.25)));
}

TEST(CompositeParameters, ALengthWalkCrossesJointsBothWays) {
    const auto lines = twoLines();
    // The walk from 1 to 6 takes 2 units of the first segment and 3 of the second.
    EXPECT_NEAR(lines->length(1.0, 6.0, 1e-10), 5.0, 1e-12);
    EXPECT_NEAR(lines->paramAtLength(1.0, 4.0, true, 1e-10), 5.0, 1e-9);
    EXPECT_NEAR(lines->paramAtLength(6.0, 4.0, false, 1e-10), 2.0, 1e-9);
    // A negative length turns the direction round, so -4 with true ends where 4 with false does,
    // at 6 - 4 = 2.
    EXPECT_NEAR(lines->paramAtLength(6.0, -4.0, true, 1e-10), 2.0, 1e-9);
    EXPECT_NEAR(lines->paramAtLength(1.0, 2.0, true, 1e-10), 3.0, 1e-9) << "ends on the joint";
    // A walk longer than the curve stops at the end of the interval it runs into, 0 or 7, and
    // returns that bound exactly, hence the comparison without a tolerance.
    EXPECT_EQ(lines->paramAtLength(6.0, -10.0, true, 1e-10), 0.0) << "past the first component";
    EXPECT_EQ(lines->paramAtLength(1.0, 10.0, true, 1e-10), 7.0);
}

// ------------------------------------------------------------- evaluation

TEST(CompositeEvaluation, DerivativesMatchThePiecesAndFiniteDifferences) {
    const auto mixed = kvtest::segmentAndArc();
    KvGeDoubleArray breakpoints;
    mixed->getBreakpoints(breakpoints);
    // The segment gives 3 and the arc pi, the length of a quarter circle of radius 2.
    EXPECT_NEAR(breakpoints[2], 3.0 + kPi, 1e-12);
    KvGeImpPointOnCurve3d onComposite(mixed.get());
    const KvGeMatrix3d move = KvGeMatrix3d::rotation(0.3, KvGeVector3d(1, 1, 0), KvGePoint3d(1, 2, 3));
    // The move is given to the point on the curve, not to the composite, so the same composite
    // serves both the plain and the moved readings.
    KvGeImpPointOnCurve3d moved(mixed.get());
    moved.transformBy(move);
    // The values keep clear of the joint at 3, where the second derivative jumps from zero on the
    // segment to that of the arc. Differences taken across it would match neither side.
    for (double t : {0.4, 1.5, 2.9, 3.2, 4.0, 5.5, 6.1}) {
        KvGeVector3dArray d;
        const KvGePoint3d p = mixed->evaluate(t, 2, d);
        ASSERT_EQ(d.length(), 2);
        const kvtest::Differences fd = kvtest::differencesAt(*mixed, t);
        EXPECT_TRUE(near(d[0], fd.first, 1e-8)) << t;
        // The tolerance is wider than for the first derivative because a second difference divides
        // rounding errors by the square of the step.
        EXPECT_TRUE(near(d[1], fd.second, 1e-5)) << t;
        // Unit speed on both: the parameter is arc length.
        EXPECT_NEAR(d[0].length(), 1.0, 1e-12) << t;
        // Through a point on the curve, and one that sees it moved.
        EXPECT_TRUE(near(onComposite.pointAtParameter(t), p));
        EXPECT_TRUE(near(onComposite.derivative(1), d[0]));
        EXPECT_TRUE(near(onComposite.derivative(2), d[1]));
        KvGePoint3d q = p;
        KvGeVector3d v = d[0];
        q.transformBy(move);
        v.transformBy(move);
        EXPECT_TRUE(near(moved.pointAtParameter(t), q));
        EXPECT_TRUE(near(moved.derivative(1), v));
    }
}

TEST(CompositeEvaluation, ReversedItRunsBackOverTheSamePoints) {
    const auto lines = twoLines();
    const auto before = twoLines();
    lines->reverseParam();
    KvGeDoubleArray breakpoints;
    lines->getBreakpoints(breakpoints);
    ASSERT_EQ(breakpoints.length(), 3);
    EXPECT_DOUBLE_EQ(breakpoints[1], 4.0);
    // Running back turns t into 7 - t. For example t = 1 is compared with the old parameter 6, the
    // point (3, 3, 0).
    for (double t : {0.0, 1.0, 3.5, 4.5, 7.0})
        EXPECT_TRUE(near(lines->evalPoint(t), before->evalPoint(7.0 - t))) << t;
}

TEST(CompositeEvaluation, ATransformMovesTheComponentsAndKeepsTheMapping) {
    const auto mixed = kvtest::segmentAndArc();
    // The transform acts on the components themselves, so the comparison needs a second composite
    // with components of its own.
    const auto before = kvtest::segmentAndArc();
    const KvGeMatrix3d scale = KvGeMatrix3d::scaling(2.0, KvGePoint3d(1, 1, 0));
    mixed->transformBy(scale);
    const KvGeImpInterval range = intervalOf(*mixed);
    // Doubling the size doubles every length and with it the parameter range. Points therefore
    // correspond at equal fractions of the two ranges, not at equal parameters.
    EXPECT_NEAR(range.upperBound(), 2.0 * (3.0 + kPi), 1e-9);
    for (int k = 0; k <= 10; ++k) {
        KvGePoint3d p = before->evalPoint(k * (3.0 + kPi) / 10);
        p.transformBy(scale);
        EXPECT_TRUE(near(mixed->evalPoint(range.upperBound() * k / 10), p, 1e-9)) << k;
    }
}

// ---------------------------------------------------------- building it

TEST(CompositeComponents, DegenerateAndCompositeInputs) {
    // Curves that are points give one unit segment from where they are.
    KvGePointerArray points;
    points.append(newSegment(KvGePoint3d(2, 2, 2), KvGePoint3d(2, 2, 2)));
    const Composite fallback(points, true);
    // The array holds untyped pointers, hence the cast. The test gives up its segment only once
    // the composite is built, so that a composite which keeps a component has already taken hold
    // of it.
    static_cast<KvGeImpCurve3d*>(points[0])->deleteIfUnkept();
    ASSERT_EQ(fallback.numCurves(), 1);
    EXPECT_TRUE(near(fallback.evalPoint(0.0), KvGePoint3d(2, 2, 2)));
    EXPECT_TRUE(near(fallback.evalPoint(1.0), KvGePoint3d(3, 2, 2)));
    EXPECT_TRUE(intervalOf(fallback) == KvGeImpInterval(0.0, 1.0));

    // A composite in the list gives its components, shared; a point is
    // left out.
    const auto lines = twoLines();
    KvGePointerArray list;
    list.append(lines.get());
    list.append(newSegment(KvGePoint3d(3, 4, 0), KvGePoint3d(3, 4, 0)));
    list.append(newSegment(KvGePoint3d(3, 4, 0), KvGePoint3d(0, 4, 0)));
    const Composite joined(list, true);
    // The first of these was left out as a point, the second is component 2 of the joined curve
    // and lives on through it. The list's first entry belongs to its unique_ptr and must not be
    // released here.
    static_cast<KvGeImpCurve3d*>(list[1])->deleteIfUnkept();
    static_cast<KvGeImpCurve3d*>(list[2])->deleteIfUnkept();
    ASSERT_EQ(joined.numCurves(), 3);
    EXPECT_EQ(joined.curveAt(0), lines->curveAt(0));
    EXPECT_EQ(joined.curveAt(1), lines->curveAt(1));
    KvGeDoubleArray breakpoints;
    joined.getBreakpoints(breakpoints);
    // The two lines add 3 and 4, the last segment 3, and the point nothing: 3 + 4 + 3 = 10.
    EXPECT_DOUBLE_EQ(breakpoints[3], 10.0);

    // An empty list: no components, the interval [0, 0].
    const Composite empty(KvGePointerArray(), true);
    EXPECT_EQ(empty.numCurves(), 0);
    EXPECT_TRUE(intervalOf(empty) == KvGeImpInterval(0.0, 0.0));
}

TEST(CompositeComponents, ACopyOwnsCopiesAndAnAssignmentShares) {
    const auto mixed = kvtest::segmentAndArc();
    mixed->setInterval(KvGeImpInterval(1.0, 4.0), false);
    std::unique_ptr<Composite> copy(static_cast<Composite*>(mixed->copy()));
    ASSERT_NE(copy, nullptr);
    // Different addresses with equal geometry show a deep copy. The assignment further down gives
    // the same addresses instead, and carries the narrowed interval over as well.
    EXPECT_NE(copy->curveAt(0), mixed->curveAt(0));
    EXPECT_TRUE(copy->isEqualTo(*mixed, kvGeGlobalTol));
    Composite shared;
    shared = *mixed;
    EXPECT_EQ(shared.curveAt(1), mixed->curveAt(1));
    EXPECT_TRUE(intervalOf(shared) == KvGeImpInterval(1.0, 4.0));
}

TEST(CompositeComponents, AComponentDeletedFromUnderItIsReplacedByACopy) {
    auto* segment = newSegment(KvGePoint3d(0, 0, 0), KvGePoint3d(3, 0, 0));
    auto* arc = newArc(KvGePoint3d(3, 2, 0), 2.0, -kPi / 2.0, 0.0);
    KvGePointerArray list;
    list.append(segment);
    list.append(arc);
    const Composite shared(list, true);
    // Read while the original components exist, this is the reference for the arc one unit past
    // the joint. The read after the deletions must give the same point.
    const KvGePoint3d before = shared.evalPoint(4.0);
    // As an owning handle does: at once, whatever keeps it.
    delete segment;
    delete arc;
    ASSERT_EQ(shared.numCurves(), 2);
    EXPECT_NE(shared.curveAt(1), arc);
    EXPECT_TRUE(near(shared.evalPoint(4.0), before));
    EXPECT_TRUE(near(shared.evalPoint(1.0), KvGePoint3d(1, 0, 0)));
}

TEST(CompositeComponents, PointsOnItSeeAComponentChange) {
    const auto lines = twoLines();
    KvGeImpPointOnCurve3d onCurve(lines.get(), 5.0);
    // This read comes before the component moves, so the point has already been worked out once.
    // The second read shows that an earlier result is not handed out after the change.
    EXPECT_TRUE(near(onCurve.point(), KvGePoint3d(3, 2, 0)));
    lines->curveAt(1)->translateBy(KvGeVector3d(0, 0, 1));
    EXPECT_TRUE(near(onCurve.point(), KvGePoint3d(3, 2, 1)));
}

TEST(CompositeComponents, ALocalComponentThatDiesLeavesTheRestUsable) {
    // Declared outside the block so that it outlives the local segment, whose destruction at the
    // closing brace is what the test is about.
    auto composite = std::make_unique<Composite>();
    {
        KvGeImpLinearEnt3d first(KvGePoint3d(0, 0, 0), KvGePoint3d(3, 0, 0), true, true);
        auto* second = newSegment(KvGePoint3d(3, 0, 0), KvGePoint3d(3, 4, 0));
        KvGePointerArray list;
        list.append(&first);
        list.append(second);
        composite->setCurveList(list, true);
        second->deleteIfUnkept();
    }
    // The local could not be copied while being destroyed: it is gone.
    ASSERT_EQ(composite->numCurves(), 1);
    // The surviving segment now has index 0. Going through localToGlobalParam finds its end
    // without assuming which global range is left after the loss.
    EXPECT_TRUE(near(composite->evalPoint(composite->localToGlobalParam(1.0, 0)),
                     KvGePoint3d(3, 4, 0)));
}

// ------------------------------------------------------------------ shape

TEST(CompositeShape, ClosedLinearPlanarAndDegenerate) {
    const auto square = unitSquare();
    EXPECT_TRUE(square->isClosed(kvGeGlobalTol));
    EXPECT_FALSE(twoLines()->isClosed(kvGeGlobalTol));
    KvGeImpPlanarEnt plane;
    ASSERT_TRUE(square->isPlanar(plane, kvGeGlobalTol));
    EXPECT_TRUE(plane.normal().isParallelTo(KvGeVector3d(0, 0, 1)));
    const auto mixed = kvtest::segmentAndArc();
    ASSERT_TRUE(mixed->isPlanar(plane, kvGeGlobalTol));
    EXPECT_TRUE(plane.normal().isParallelTo(KvGeVector3d(0, 0, 1)));
    // Skew lines lie in no plane.
    const auto skew = compositeOf({newSegment(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)),
                                   newSegment(KvGePoint3d(1, 0, 0), KvGePoint3d(1, 1, 0)),
                                   newSegment(KvGePoint3d(1, 1, 0), KvGePoint3d(1, 1, 1))});
    // Any two neighbouring segments share a plane, but the three run along x, y and z, so only a
    // test over all of them together can answer no.
    EXPECT_FALSE(skew->isPlanar(plane, kvGeGlobalTol));

    KvGeImpLinearEnt3d line;
    EXPECT_FALSE(square->isLinear(line, kvGeGlobalTol));
    const auto straight = compositeOf({newSegment(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0)),
                                       newSegment(KvGePoint3d(1, 1, 0), KvGePoint3d(3, 3, 0))});
    ASSERT_TRUE(straight->isLinear(line, kvGeGlobalTol));
    // The point (5, 5, 0) lies past the last end at (3, 3, 0), so the line handed back is the
    // unbounded one, not the stretch the curve covers.
    EXPECT_TRUE(line.isOn(KvGePoint3d(5, 5, 0), kvGeGlobalTol));
    int kind = 0;
    EXPECT_FALSE(square->isDegenerateKind(kind, kvGeGlobalTol));
    double period = 0.0;
    // Being closed does not make a composite periodic: the square's ends meet, yet it reports no
    // period.
    EXPECT_FALSE(square->isPeriodic(period));
}

// ------------------------------------------------------------------- area

TEST(CompositeArea, MeasuredAgainstTheNormalDownFromXY) {
    const KvGeMatrix3d placements[] = {
        KvGeMatrix3d::kIdentity,
        KvGeMatrix3d::translation(KvGeVector3d(2, -3, 5)),
        KvGeMatrix3d::rotation(1.1, KvGeVector3d(0, 0, 1), KvGePoint3d(4, 4, -2)),
    };
    // The placements move the square or turn it about a z axis, which leaves it horizontal with
    // its sense unchanged, so the signed area must be the same for each.
    for (const KvGeMatrix3d& placement : placements) {
        for (bool clockwise : {false, true}) {
            const auto square = unitSquare(clockwise);
            square->transformBy(placement);
            double area = 0.0;
            ASSERT_TRUE(square->area(0.0, 4.0, area, kvGeGlobalTol));
            // Seen against the normal (0, 0, -1), a loop that is counter-clockwise from +z counts
            // as negative. The range 0 to 4 is the whole perimeter.
            EXPECT_NEAR(area, clockwise ? 1.0 : -1.0, 1e-12);
        }
    }
    // Over split ranges the pieces add up with the triangle of their chords.
    const auto mixed = kvtest::segmentAndArc();
    const double a = 1.0, b = 4.0, c = 6.0;
    double whole = 0.0, first = 0.0, second = 0.0;
    ASSERT_TRUE(mixed->area(a, c, whole, kvGeGlobalTol));
    ASSERT_TRUE(mixed->area(a, b, first, kvGeGlobalTol));
    ASSERT_TRUE(mixed->area(b, c, second, kvGeGlobalTol));
    const KvGePoint3d pa = mixed->evalPoint(a), pb = mixed->evalPoint(b), pc = mixed->evalPoint(c);
    // Each area is closed by the chord between its ends. Cutting at b replaces the chord from a to
    // c by two others, and the triangle between the three makes up the difference. It is signed
    // against the same downward normal as area itself.
    const double triangle = (pb - pa).crossProduct(pc - pa).dotProduct(KvGeVector3d(0, 0, -1)) / 2;
    EXPECT_NEAR(whole, first + second + triangle, 1e-9);
    EXPECT_FALSE(mixed->area(-1.0, 2.0, whole, kvGeGlobalTol)) << "outside the interval";
}

// --------------------------------------------------------------- pieces

TEST(CompositePieces, ExplodeGivesThePiecesBackAndViewsOfCutOnes) {
    const auto mixed = kvtest::segmentAndArc();
    KvGePointerArray pieces;
    KvGeIntArray isNew;
    ASSERT_TRUE(mixed->explode(pieces, isNew));
    ASSERT_EQ(pieces.length(), 2);
    EXPECT_EQ(pieces[0], mixed->curveAt(0));
    EXPECT_EQ(pieces[1], mixed->curveAt(1));
    // Zero marks a piece as the composite's own component, which the caller must not delete.
    // Pieces marked 1 below are new, and the test puts them into a unique_ptr.
    EXPECT_EQ(isNew[0], 0);
    EXPECT_EQ(isNew[1], 0);

    // Inside one component: one view of the part within the range.
    ASSERT_TRUE(mixed->explodeRange(KvGeImpInterval(1.0, 2.0), pieces, isNew));
    ASSERT_EQ(pieces.length(), 1);
    EXPECT_EQ(isNew[0], 1);
    std::unique_ptr<KvGeImpCurve3d> view(static_cast<KvGeImpCurve3d*>(pieces[0]));
    EXPECT_EQ(view->type(false), KvGeEntityType::kOffsetCurve3d);
    // The view keeps the segment's own parameters: 1 and 2 along a length of 3 become 1/3 and 2/3,
    // and its middle 0.5 is x = 1.5.
    EXPECT_TRUE(intervalOf(*view) == KvGeImpInterval(1.0 / 3.0, 2.0 / 3.0));
    EXPECT_TRUE(near(view->evalPoint(0.5), KvGePoint3d(1.5, 0, 0)));
    view.reset();

    // Across the joint: the cut part of each.
    ASSERT_TRUE(mixed->explodeRange(KvGeImpInterval(2.0, 3.0 + kPi / 2.0), pieces, isNew));
    ASSERT_EQ(pieces.length(), 2);
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<KvGeImpCurve3d> part(static_cast<KvGeImpCurve3d*>(pieces[i]));
        EXPECT_EQ(isNew[i], 1);
        KvGeImpInterval ends(1e-12);
        KvGePoint3d start, end;
        part->getIntervalAndEndPoints(ends, start, end);
        // The first piece runs from 2 to the joint at 3, the second from the joint to halfway
        // along the arc, whose length is pi.
        EXPECT_TRUE(near(start, mixed->evalPoint(i == 0 ? 2.0 : 3.0)));
        EXPECT_TRUE(near(end, mixed->evalPoint(i == 0 ? 3.0 : 3.0 + kPi / 2.0)));
    }
}

TEST(CompositePieces, SplitNarrowsCopiesWithinTheInterval) {
    const auto mixed = kvtest::segmentAndArc();
    KvGeImpCurve3d *first = nullptr, *second = nullptr;
    // The curve ends at 3 + pi, about 6.14, so 9 lies outside and both outputs stay null.
    mixed->split(9.0, first, second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    mixed->split(4.0, first, second);
    std::unique_ptr<KvGeImpCurve3d> head(first), tail(second);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(tail, nullptr);
    // The halves keep the parameters of the whole instead of starting again at 0, so the same
    // value 4 names the cut in both.
    EXPECT_TRUE(intervalOf(*head) == KvGeImpInterval(0.0, 4.0));
    EXPECT_TRUE(intervalOf(*tail) == KvGeImpInterval(4.0, 3.0 + kPi));
    EXPECT_TRUE(near(head->evalPoint(4.0), tail->evalPoint(4.0)));
    // The closest point of a piece stays within the piece.
    KvGeImpPointOnCurve3d onTail;
    // On the whole curve the nearest point would be its start at parameter 0. The tail begins at
    // 4, so the search has to stop at that bound.
    tail->closestPointOnCurve(KvGePoint3d(0, -1, 0), onTail, kvGeGlobalTol);
    EXPECT_NEAR(onTail.parameter(), 4.0, 1e-9);
    EXPECT_TRUE(near(onTail.point(), mixed->evalPoint(4.0), 1e-9));
}

TEST(CompositePieces, ClosestPointsAreNoFartherThanDenseSamples) {
    const auto mixed = kvtest::segmentAndArc();
    const KvGePoint3d targets[] = {{1, 1, 0}, {4, 1, 1}, {6, 3, 0}, {-1, 0, 0}};
    for (const KvGePoint3d& q : targets) {
        KvGeImpPointOnCurve3d onCurve;
        mixed->closestPointOnCurve(q, onCurve, kvGeGlobalTol);
        // The result names the composite and not the component that was hit, so its parameter is a
        // global one and can be given to evalPoint as it stands.
        EXPECT_EQ(onCurve.curve(), mixed.get());
        EXPECT_TRUE(near(onCurve.point(), mixed->evalPoint(onCurve.parameter())));
        // The distance at any sample is an upper bound for the true minimum, so a correct closest
        // point can be nearer than all 2001 samples but not farther, apart from rounding.
        double nearest = 1e300;
        for (int k = 0; k <= 2000; ++k)
            nearest = std::fmin(nearest, mixed->evalPoint(k * (3.0 + kPi) / 2000).distanceTo(q));
        EXPECT_LE(onCurve.point().distanceTo(q), nearest + 1e-9);
    }
    // Against another curve: the pair's residual is perpendicular to both.
    const auto line = std::make_unique<KvGeImpLinearEnt3d>(KvGePoint3d(6, -1, 0),
                                                           KvGePoint3d(6, 5, 0), true, true);
    KvGeImpPointOnCurve3d onThis, onOther;
    mixed->closestPointsToCurve(*line, onThis, onOther, kvGeGlobalTol);
    // The arc ends at (5, 2, 0) with its tangent along y, parallel to the line x = 6. The gap of 1
    // along x is therefore perpendicular to both curves.
    EXPECT_TRUE(near(onThis.point(), KvGePoint3d(5, 2, 0), 1e-7));
    EXPECT_TRUE(near(onOther.point(), KvGePoint3d(6, 2, 0), 1e-7));
}

TEST(CompositePieces, BoundBlocksHoldTheRangeAndSamplesFollowTheComponents) {
    const auto mixed = kvtest::segmentAndArc();
    const KvGeImpInterval range(2.0, 5.0, 1e-12);
    for (bool oriented : {false, true}) {
        KvGeImpBoundBlock3d block;
        mixed->boundBlock(block, 3, range, oriented);
        for (int k = 0; k <= 50; ++k)
            EXPECT_TRUE(block.contains(mixed->evalPoint(2.0 + 3.0 * k / 50), 1e-9)) << k;
        if (!oriented) {
            KvGePoint3d lo, hi;
            block.getMinMaxPoints(lo, hi);
            // The range starts at x = 2 on the segment; a block around the whole component would
            // reach back to 0. The corners are compared for the axis-aligned block only.
            EXPECT_NEAR(lo.x, 2.0, 1e-7) << "only the range, not the whole segment";
        }
    }

    // Two half circles: the samples lie on the curve at their parameters,
    // the joint once, the derivatives those of evaluate.
    const auto arcs = compositeOf({newArc(KvGePoint3d(0, 0, 0), 1.0, 0.0, kPi),
                                   newArc(KvGePoint3d(0, 0, 0), 1.0, kPi, 2 * kPi)});
    // Both halves have length pi, so after the reversal the joint is still at pi, inside the
    // sampled range from 0.5 to 2 pi.
    arcs->reverseParam();
    KvGeImpPointOnCurve3d onCurve;
    KvGePoint3dArray points;
    KvGeDoubleArray params;
    KvGeVector3dArray d1, d2;
    arcs->samplePoints(0.5, 2 * kPi, 1e-3, onCurve, points, params, &d1, &d2);
    ASSERT_GT(points.length(), 10);
    ASSERT_EQ(params.length(), points.length());
    ASSERT_EQ(d1.length(), points.length());
    EXPECT_NEAR(params.first(), 0.5, 1e-12);
    EXPECT_NEAR(params.last(), 2 * kPi, 1e-12);
    for (int i = 0; i < points.length(); ++i) {
        KvGeVector3dArray d;
        EXPECT_TRUE(near(points[i], arcs->evaluate(params[i], 2, d))) << i;
        EXPECT_TRUE(near(d1[i], d[0])) << i;
        EXPECT_TRUE(near(d2[i], d[1])) << i;
        if (i > 0) {
            // Strict growth rules out a joint sampled twice, once as the end of one component and
            // again as the start of the next.
            EXPECT_LT(params[i - 1], params[i]) << i;
        }
    }
}

}  // namespace
