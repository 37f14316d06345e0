/*
 * Checks how an elliptical arc is built, evaluated, transformed, reversed, compared and split,
 * together with the angle reductions it relies on. Most tests build an arc, take points from it,
 * and require that another route to the same points, such as a transformed copy or a record on the
 * curve, agrees with them. Expected parameters follow one rule throughout: an end that falls
 * before its start is moved up by a turn. Linked watcher objects count the notices an arc sends,
 * and allocation guards make storage run out at a chosen moment. Pieces and copies returned by the
 * arc are owned by the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/kernel/entities/arcs/ArcTestSupport.h"
#include "tests/kernel/entities/EntityTestObjects.h"
#include "kernel/entities/arcs/KvGeEllipEvalData.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using Arc = KvGeImpEllipArc3d;
using kvtest::kPi;
using kvtest::kTwoPi;
using kvtest::near;

// ---------------------------------------------------------- angle reduction

TEST(ArcAngles, ReductionKeepsTheEvaluationRange) {
    // The reduced range runs from -0.1, included, to 2 pi - 0.1, excluded. A value just below the
    // lower end gains a turn, one at the upper end loses a turn, and -0.1 itself comes back
    // unchanged.
    EXPECT_DOUBLE_EQ(reduceAngle(-0.1 - 1e-9), -0.1 - 1e-9 + kTwoPi);
    EXPECT_DOUBLE_EQ(reduceAngle(kTwoPi - 0.1), kTwoPi - 0.1 - kTwoPi);
    EXPECT_EQ(reduceAngle(-0.1), -0.1);
    // Far values land in range without running turn by turn, and stay on
    // the same angle.
    for (double a : {1e9, -1e9, 123456.789}) {
        // At 1e9 about 159 million turns are removed. The rounding error of 2 pi, near 2.4e-16, is
        // multiplied by that count to about 4e-8, so cosine and sine are compared to 1e-6 only.
        const double r = reduceAngle(a);
        EXPECT_GE(r, -0.1);
        EXPECT_LT(r, kTwoPi - 0.1);
        EXPECT_NEAR(std::cos(r), std::cos(a), 1e-6);
        EXPECT_NEAR(std::sin(r), std::sin(a), 1e-6);
    }
    // Not a number and infinity pass through instead of looping.
    EXPECT_TRUE(std::isnan(reduceAngle(NAN)));
    // An infinite angle has no turn that brings it nearer, so the function must return it without
    // trying to step into range.
    EXPECT_TRUE(std::isinf(reduceAngle(INFINITY)));
}

TEST(ArcAngles, WrapIntoRangeMovesByTurnsAndReportsTheGap) {
    // The start is about -11.566, two turns below the range 0.5 to 2.0, and it must come back as
    // 1.0.
    double t = 1.0 - 2 * kTwoPi;
    EXPECT_TRUE(wrapAngleIntoRange(0.5, 2.0, t, 0.0));
    EXPECT_NEAR(t, 1.0, 1e-12);
    t = 3.0;
    // Neither 3.0 nor -3.283, a turn lower, lies between 0.5 and 2.0. The argument has been
    // changed although the answer is false, so a caller that needs the old value must keep it.
    EXPECT_FALSE(wrapAngleIntoRange(0.5, 2.0, t, 0.0));
    EXPECT_NEAR(t, 3.0 - kTwoPi, 1e-12);  // stays moved
    // The infinite value must end in a plain false, not in an endless walk by turns.
    t = INFINITY;
    EXPECT_FALSE(wrapAngleIntoRange(0.5, 2.0, t, 0.0));
}

// -------------------------------------------------------------- construction

TEST(ArcConstruction, DefaultIsTheUnitCircle) {
    const Arc arc;
    EXPECT_EQ(arc.entityType(), 17);
    EXPECT_EQ(arc.type(false), 17);
    EXPECT_TRUE(arc.isCircular(kvGeGlobalTol));
    EXPECT_TRUE(near(arc.evalPoint(0.0), KvGePoint3d(1, 0, 0)));
    EXPECT_TRUE(near(arc.evalPoint(kPi / 2), KvGePoint3d(0, 1, 0)));
    // The end of the sweep is the start point again, up to rounding, so the default arc is a full
    // circle and not an open one.
    EXPECT_TRUE(near(arc.evalPoint(kTwoPi), KvGePoint3d(1, 0, 0)));
    EXPECT_EQ(arc.startParam(), 0.0);
    EXPECT_EQ(arc.endParam(), kTwoPi);
    EXPECT_EQ(arc.angleOffset(), 0.0);
}

TEST(ArcConstruction, SettersNormaliseAxesAndFoldSignsIntoThem) {
    Arc arc(KvGePoint3d(1, 2, 3), KvGeVector3d(2, 0, 0), KvGeVector3d(0, 0, 5), -2.0, 1.0, 3.0,
            1.0);
    // The axis (2, 0, 0) is first made a unit vector, then takes the sign of the radius -2. The
    // radius is stored as 2, and each point stays where the signed radius would have put it.
    EXPECT_TRUE(near(arc.majorAxis(), KvGeVector3d(-1, 0, 0)));
    EXPECT_TRUE(near(arc.minorAxis(), KvGeVector3d(0, 0, 1)));
    EXPECT_EQ(arc.majorRadius(), 2.0);
    EXPECT_EQ(arc.startParam(), 3.0);
    // The end 1.0 lies before the start 3.0, so it is moved up by a turn to 7.283.
    EXPECT_DOUBLE_EQ(arc.endParam(), 1.0 + kTwoPi);

    // A negative radius moves the point at 0 to the other side.
    arc.set(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.0, 1.0);
    // The point at 0 was (2, 0, 0). Folding the sign into the axis, rather than dropping it, is
    // what moves it to (-2, 0, 0).
    arc.setRadii(-2.0, 1.0);
    EXPECT_EQ(arc.majorRadius(), 2.0);
    EXPECT_TRUE(near(arc.evalPoint(0.0), KvGePoint3d(-2, 0, 0)));

    // The circle about a normal: orthonormal axes around it.
    const Arc circle(KvGePoint3d(1, 1, 1), KvGeVector3d(0, 0, 3), -2.0);
    EXPECT_EQ(circle.majorRadius(), 2.0);
    EXPECT_EQ(circle.minorRadius(), 2.0);
    EXPECT_NEAR(circle.majorAxis().length(), 1.0, 1e-15);
    EXPECT_NEAR(circle.majorAxis().dotProduct(circle.minorAxis()), 0.0, 1e-15);
    // Turning both axes round leaves their cross product as it was, so a negative radius does not
    // flip the circle's normal.
    EXPECT_TRUE(near(circle.normal(), KvGeVector3d(0, 0, 1)));
    EXPECT_EQ(circle.endParam(), kTwoPi);

    // Angles are set relative to the offset; the end follows the start.
    Arc reversed;
    reversed.reverseParam();
    reversed.setAngles(1.0, 0.5, false);
    EXPECT_DOUBLE_EQ(reversed.startAng(), 1.0);
    // The end 0.5 lies before the start 1.0, so it gains a turn and reads 6.783. Both angles read
    // back as they were set, whatever offset the reversal left behind.
    EXPECT_DOUBLE_EQ(reversed.endAng(), 0.5 + kTwoPi);
}

TEST(ArcConstruction, SettersNotifyTheirDependants) {
    Arc arc;
    // The watcher counts each kind of notice separately, so the test can tell a change of shape
    // from a change of range or a transform.
    auto* watcher = new kvtest::TestObject;
    ASSERT_TRUE(watcher->addLink(&arc, "PointOnCurve3d_Curve3d"));
    arc.setCenter(KvGePoint3d(1, 0, 0));
    arc.setAxes(KvGeVector3d(0, 1, 0), KvGeVector3d(-1, 0, 0));
    arc.setRadii(1, 2);
    // Each of the three shape setters sends exactly one notice.
    EXPECT_EQ(watcher->modified, 3);
    arc.setAngles(0, 1, true);
    arc.setAngles(0, 2, false);
    arc.resetInterval();
    // Three calls touch the range but two notices are expected.
    EXPECT_EQ(watcher->intervalChanged, 2);
    arc.translateBy(KvGeVector3d(0, 0, 1));
    arc.transformBy(kvtest::placement());
    // A plain translation counts as a transform, not as a modification, even though it moves the
    // centre as setCenter does.
    EXPECT_EQ(watcher->transformed, 2);
    delete watcher;
}

// Every way the code travels keeps it: constructors, copies, assignment and
// sets, in both signs.
TEST(ArcConstruction, TypeCodesTravelWithCopiesAndAssignment) {
    for (const int code : {11, 10, 17, 16}) {
        SCOPED_TRACE(code);
        Arc arc(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 1.0, 1.0);
        if (code == 10 || code == 16)
            arc.attach2d(nullptr, code);
        else
            arc.attach(nullptr, code);
        // The 2d codes are stored negated, so 10 is held as -10. That sign is what separates the
        // two kinds; type(true) gives the positive code back, and type(false) answers 17 for every
        // kind.
        const int stored = code == 10 || code == 16 ? -code : code;
        EXPECT_EQ(arc.entityType(), stored);
        EXPECT_EQ(arc.type(true), code);
        EXPECT_EQ(arc.type(false), 17);

        const Arc copy(arc);
        EXPECT_EQ(copy.entityType(), stored);
        // This local name hides the comparison function near for the rest of the loop body. The
        // copy belongs to the test and is deleted by hand.
        Arc* near = static_cast<Arc*>(arc.copyNear(&arc));
        ASSERT_NE(near, nullptr);
        EXPECT_EQ(near->entityType(), stored);
        delete near;
        Arc assigned;
        assigned = arc;
        EXPECT_EQ(assigned.entityType(), stored);
        // A set defines a new shape but keeps the kind the handle serves.
        assigned.set(KvGePoint3d(), KvGeVector3d(0, 0, 1), 2.0);
        EXPECT_EQ(assigned.entityType(), stored);
        // The new shape must be in place even though the code is the old one: the set turns the
        // arc into a circle of radius 2.
        EXPECT_EQ(assigned.isCircular(kvGeGlobalTol), true);
    }
}

TEST(ArcConstruction, ConversionsDropZAndSwapTheCodes) {
    // The major axis starts with a part along z, so the conversion has something to drop from the
    // axis as well as from the centre.
    Arc arc(KvGePoint3d(1, 2, 3), KvGeVector3d(1, 0, 1), KvGeVector3d(0, 1, 0), 2.0, 2.0);
    arc.attach(nullptr, 11);
    arc.convertTo2d();
    EXPECT_EQ(arc.entityType(), -10);
    EXPECT_EQ(arc.center().z, 0.0);
    EXPECT_EQ(arc.majorAxis().z, 0.0);
    arc.convertTo3d();
    // Going back restores the 3d code, so 11 and 10 form one pair and 17 and 16 the other.
    EXPECT_EQ(arc.entityType(), 11);
    Arc ellipse;
    ellipse.convertTo2d();
    EXPECT_EQ(ellipse.entityType(), -16);
    ellipse.convertTo3d();
    EXPECT_EQ(ellipse.entityType(), 17);
}

// ---------------------------------------------------------------- evaluation

TEST(ArcEvaluation, PointsLieOnTheEllipseWithinTheSweepAndGiveTheirParameterBack) {
    for (const kvtest::ArcCase& c : kvtest::kArcCases) {
        SCOPED_TRACE(c.name);
        const Arc arc = kvtest::placedArc(c);
        for (int i = 0; i <= 40; ++i) {
            // The 41 parameters include both ends, where coming back to the right parameter is
            // most delicate.
            const double t = c.start + (c.end - c.start) * i / 40.0;
            const KvGePoint3d p = arc.evalPoint(t);
            // The point must satisfy the ellipse's equation and also lie in its plane; either
            // check alone would accept points off the curve.
            EXPECT_NEAR(kvtest::ellipseResidual(arc, p), 0.0, 1e-13);
            EXPECT_NEAR(kvtest::heightAbove(arc, p), 0.0, 1e-13);
            double u = 0.0;
            EXPECT_TRUE(arc.isOnWithParam(p, u, kvGeGlobalTol));
            EXPECT_TRUE(arc.isOnParam(t, kvGeGlobalTol));
            // The parameter comes back on the point; one more than a turn
            // from the start finds the same point a turn earlier.
            const double back = arc.paramOf(p, kvGeGlobalTol);
            EXPECT_TRUE(near(arc.evalPoint(back), p, 1e-10));
            // The answer is held to the arc's range only for sweeps of up to a turn. On a longer
            // sweep the same point has more than one parameter.
            if (c.end - c.start <= kTwoPi) {
                EXPECT_GE(back, c.start - 1e-12);
                EXPECT_LE(back, c.end + 1e-12);
            }
            // Only strictly inside a sweep shorter than a turn must the very same parameter
            // return. On a full turn the start and the end are one point, so either would be
            // right.
            if (c.end - c.start < kTwoPi && i > 0 && i < 40) {
                EXPECT_NEAR(back, t, 1e-11);
            }
        }
    }
}

TEST(ArcEvaluation, DerivativesAreThoseOfTheParametrisation) {
    const Arc arc = kvtest::placedArc(kvtest::kArcCases[3]);
    KvGeVector3dArray d;
    for (double t : {-0.7, 0.0, 1.3}) {
        const KvGePoint3d p = arc.evaluate(t, 3, d);
        ASSERT_EQ(d.length(), 3);
        // The central difference errs by about h^2 / 6 times the third derivative, near 2e-11 per
        // unit, plus rounding of a similar size. The 1e-8 allowance leaves ample room for both.
        const double h = 1e-5;
        const KvGeVector3d numeric = (arc.evalPoint(t + h) - arc.evalPoint(t - h)) / (2 * h);
        EXPECT_TRUE(near(d[0], numeric, 1e-8));
        // Differentiating centre + R cos(a) u + r sin(a) v twice gives the centre less the point,
        // and a third time gives the first derivative negated. Higher orders can therefore be had
        // without new trigonometry.
        EXPECT_TRUE(near(d[1], arc.center() - p));
        EXPECT_TRUE(near(d[2], -d[0]));
    }
    // Beyond the third nothing is written.
    KvGeVector3dArray five;
    // The array is made long enough beforehand and its fourth entry is marked, so a write past the
    // third derivative would show.
    five.setLogicalLength(5);
    five[3] = KvGeVector3d(7, 7, 7);
    arc.evaluate(0.3, 5, five);
    EXPECT_EQ(five.length(), 5);
    EXPECT_EQ(five[3], KvGeVector3d(7, 7, 7));
    arc.evaluate(0.3, 0, five);
    // Order 0 asks for no derivatives and must empty the array, so that old entries are not taken
    // for new ones.
    EXPECT_EQ(five.length(), 0);
}

TEST(ArcEvaluation, RecordsSeeTheArcUnderTheirTransformThroughOneCache) {
    const Arc arc = kvtest::placedArc(kvtest::kArcCases[3]);
    // The record holds the arc's address and a parameter, so the arc must outlive it.
    KvGeImpPointOnCurve3d poc(&arc, 0.4);
    KvGeVector3dArray d;
    const KvGePoint3d p = arc.evaluate(0.4, 3, d);
    EXPECT_TRUE(near(poc.point(), p));
    for (int order = 1; order <= 3; ++order) EXPECT_TRUE(near(poc.derivative(order), d[order - 1]));

    const KvGeMatrix3d m = kvtest::RandomValues(7).affine();
    // The matrix goes to the record, not to the arc, which stays const. The record must apply it
    // to each value it hands out, also after its parameter changes.
    poc.transformBy(m);
    for (double t : {0.4, 1.1, -0.9}) {
        poc.setParameter(t);
        KvGePoint3d expected = arc.evaluate(t, 2, d);
        expected.transformBy(m);
        EXPECT_TRUE(near(poc.point(), expected, 1e-12));
        // A derivative is a direction, so it must take the linear part of the matrix but not its
        // translation.
        KvGeVector3d d1 = d[0];
        d1.transformBy(m);
        EXPECT_TRUE(near(poc.derivative(1), d1, 1e-12));
        // The third derivative is the first negated under the transform too, because the map is
        // linear on vectors. Asking for it right after the first checks that both come from one
        // consistent state.
        EXPECT_TRUE(near(poc.derivative(3), -d1, 1e-12));
    }
}

TEST(ArcEvaluation, ACopiedRecordStillGetsItsOwnDerivatives) {
    const Arc arc = kvtest::placedArc(kvtest::kArcCases[2]);
    KvGeImpPointOnCurve3d first(&arc, 1.0);
    (void)first.point();
    // The copy carries the values, not the cache; its first derivative must
    // not come from an empty cache.
    const KvGeImpPointOnCurve3d second(first);
    KvGeVector3dArray d;
    arc.evaluate(1.0, 1, d);
    EXPECT_TRUE(near(second.derivative(1), d[0]));
}

TEST(ArcEvaluation, AFailedCacheStillEvaluates) {
    const Arc arc = kvtest::placedArc(kvtest::kArcCases[1]);
    KvGeImpPointOnCurve3d poc(&arc, 0.7);
    // The guard starts after the arc and the record have been built, so the failure strikes only
    // the storage wanted during evaluation.
    kvtest::FailAllocations guard(0);
    EXPECT_TRUE(near(poc.point(), arc.evalPoint(0.7)));
    KvGeVector3dArray d;
    EXPECT_TRUE(near(poc.derivative(2), arc.center() - arc.evalPoint(0.7)));
}

// ---------------------------------------------------------------- intervals

TEST(ArcIntervals, WideningGivesAFullTurnFromTheKeptEnd) {
    // The sweep of 1.5 is well short of a turn, so each widened bound differs clearly from the one
    // it replaces.
    Arc arc(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 1, 1, 0.5, 2.0);
    KvGeImpInterval i;
    arc.getInterval(i, true, true);
    // The upper bound 2.0 is kept and the lower one moves a full turn below it, to -4.283.
    EXPECT_DOUBLE_EQ(i.lowerBound(), 2.0 - kTwoPi);
    EXPECT_EQ(i.upperBound(), 2.0);
    arc.getInterval(i, false, true);
    // Now the lower bound 0.5 is kept and the upper one moves to 6.783.
    EXPECT_DOUBLE_EQ(i.upperBound(), 0.5 + kTwoPi);
    KvGePoint3d s, e;
    // Without widening, the arc's own interval comes back together with the points at its two
    // ends.
    arc.getIntervalAndEndPoints(i, s, e);
    EXPECT_EQ(i.lowerBound(), 0.5);
    EXPECT_TRUE(near(s, arc.evalPoint(0.5)));
    EXPECT_TRUE(near(e, arc.evalPoint(2.0)));
    arc.setInterval(KvGeImpInterval(3.0, 1.0), false);
    EXPECT_EQ(arc.startParam(), 3.0);
    // An interval given backwards is taken as a sweep across the turn: 3.0 to 1.0 becomes 3.0 to
    // 7.283.
    EXPECT_DOUBLE_EQ(arc.endParam(), 1.0 + kTwoPi);
}

// --------------------------------------------------------------- transforms

// An affine image of an ellipse is an ellipse: the transformed arc is that
// ellipse, with unit perpendicular axes, and every query agrees with the
// images of its points.
TEST(ArcTransforms, AffineImagesAreTheImageEllipse) {
    KvGeMatrix3d stretch;
    stretch.entry[0][0] = 3.0;
    KvGeMatrix3d shear;
    // A shear sends perpendicular axes to slanted ones, so the image needs new axes, not just the
    // transformed old ones made unit length.
    shear.entry[0][1] = 1.5;
    shear.entry[2][0] = -0.4;
    KvGeMatrix3d mirrorStretch = KvGeMatrix3d::translation(KvGeVector3d(2, 0, -1));
    // The negative entry mirrors y as well as shrinking it, which reverses the sense of the curve,
    // and the translation checks that the centre moves too.
    mirrorStretch.entry[1][1] = -0.25;
    kvtest::RandomValues random(5);
    const KvGeMatrix3d matrices[] = {stretch, shear, mirrorStretch, random.affine(),
                                     random.affine()};
    for (const kvtest::ArcCase& c : kvtest::kArcCases) {
        for (const KvGeMatrix3d& m : matrices) {
            SCOPED_TRACE(c.name);
            const Arc arc = kvtest::placedArc(c);
            Arc image(arc);
            image.transformBy(m);
            EXPECT_NEAR(image.majorAxis().length(), 1.0, 1e-14);
            EXPECT_NEAR(image.minorAxis().length(), 1.0, 1e-14);
            EXPECT_NEAR(image.majorAxis().dotProduct(image.minorAxis()), 0.0, 1e-14);
            // The range is compared exactly: whatever happens to the axes, a transform must leave
            // the parameters alone.
            EXPECT_EQ(image.startParam(), arc.startParam());
            EXPECT_EQ(image.endParam(), arc.endParam());
            for (int i = 0; i <= 8; ++i) {
                const double t = c.start + (c.end - c.start) * i / 8.0;
                KvGePoint3d p = arc.evalPoint(t);
                p.transformBy(m);
                // The image at t must be the transformed point at the same t. An arc with the
                // right shape but a shifted parameter would pass the residual check below and fail
                // here.
                EXPECT_TRUE(near(image.evalPoint(t), p, 1e-12)) << t;
                EXPECT_NEAR(kvtest::ellipseResidual(image, p), 0.0, 1e-12) << t;
                EXPECT_NEAR(kvtest::heightAbove(image, p), 0.0, 1e-12) << t;
                EXPECT_TRUE(image.isOn(p, kvGeGlobalTol)) << t;
                EXPECT_LT(image.distanceTo(p, kvGeGlobalTol), 1e-9) << t;
                // The returned parameter is judged by the point it gives rather than by its value,
                // because sweeps that meet or pass their start have several right answers.
                EXPECT_TRUE(near(image.evalPoint(image.paramOf(p, kvGeGlobalTol)), p, 1e-9)) << t;
            }
        }
    }
    // Radii 2 and 1 along x and y, x stretched by 3: radii 6 and 1.
    Arc arc(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.0, 1.0);
    arc.transformBy(stretch);
    // The factor 3 acts along x only, so the major radius becomes 2 * 3 = 6 and the minor radius
    // stays 1.
    EXPECT_DOUBLE_EQ(arc.majorRadius(), 6.0);
    EXPECT_DOUBLE_EQ(arc.minorRadius(), 1.0);
    EXPECT_TRUE(near(arc.minorAxis(), KvGeVector3d(0, 1, 0)));
    // A matrix that flattens the major axis leaves zero radii, not NaN.
    KvGeMatrix3d flat;
    flat.entry[0][0] = 0.0;
    Arc flattened;
    flattened.transformBy(flat);
    // The image of the major axis has zero length, so making it a unit vector would divide zero by
    // zero. The arc must still work as the segment (0, sin t), with 0.841 at t = 1.
    EXPECT_EQ(flattened.majorRadius(), 0.0);
    EXPECT_FALSE(std::isnan(flattened.evalPoint(1.0).x));
    EXPECT_TRUE(near(flattened.evalPoint(1.0), KvGePoint3d(0, std::sin(1.0), 0)));
}

TEST(ArcTransforms, ScalingKeepsRadiiPositive) {
    const Arc arc = kvtest::placedArc(kvtest::kArcCases[3]);
    for (double factor : {2.5, -0.5}) {
        SCOPED_TRACE(factor);
        Arc scaled(arc);
        const KvGePoint3d about(1, 1, 1);
        // A factor of -0.5 also reflects through the fixed point. The sign has to end up in the
        // axes, so a radius of 3 becomes 1.5 and not -1.5.
        scaled.scaleBy(factor, about);
        EXPECT_GE(scaled.majorRadius(), 0.0);
        EXPECT_GE(scaled.minorRadius(), 0.0);
        for (double t : {-1.0, 0.2, 1.7}) {
            KvGePoint3d p = arc.evalPoint(t);
            p.scaleBy(factor, about);
            EXPECT_TRUE(near(scaled.evalPoint(t), p, 1e-12));
        }
    }
}

TEST(ArcTransforms, ReversingRunsTheOtherWayAndTwiceIsTheIdentity) {
    for (const kvtest::ArcCase& c : kvtest::kArcCases) {
        SCOPED_TRACE(c.name);
        const Arc arc = kvtest::placedArc(c);
        Arc reversed(arc);
        reversed.reverseParam();
        // The bounds stay the same when the direction turns, so the point at t must now be the old
        // one at start + end - t.
        EXPECT_EQ(reversed.startParam(), arc.startParam());
        EXPECT_EQ(reversed.endParam(), arc.endParam());
        // Keeping the offset within half a turn of zero stops it from growing with repeated
        // reversals.
        EXPECT_GE(reversed.angleOffset(), -kPi);
        EXPECT_LE(reversed.angleOffset(), kPi);
        for (double t : {c.start, c.start + 0.3, c.end})
            EXPECT_TRUE(near(reversed.evalPoint(t), arc.evalPoint(c.start + c.end - t), 1e-12));
        reversed.reverseParam();
        // The point checks that follow could also be met by other axes with another offset; this
        // one asks for the original axis itself.
        EXPECT_TRUE(near(reversed.majorAxis(), arc.majorAxis()));
        for (double t : {c.start, c.start + 0.3, c.end})
            EXPECT_TRUE(near(reversed.evalPoint(t), arc.evalPoint(t), 1e-12));
        EXPECT_TRUE(reversed.isEqualTo(arc, kvGeGlobalTol));
    }
}

TEST(ArcEquality, NeedsTheSameKindCentreEndsAndShape) {
    const Arc a = kvtest::placedArc(kvtest::kArcCases[3]);
    Arc b(a);
    EXPECT_TRUE(a.isEqualTo(b, kvGeGlobalTol));
    // Both scaled axes turned round with the same ends and centre: the
    // same point set.
    b.setAxes(-a.majorAxis(), -a.minorAxis());
    // Turning both axes round moves each point half a turn, and adding pi to both angles moves it
    // back, since -cos(t + pi) = cos t.
    b.setAngles(a.startAng() + kPi, a.endAng() + kPi, false);
    EXPECT_TRUE(a.isEqualTo(b, KvGeTol(1e-9, 1e-9)));
    Arc other(a);
    // Nothing but the kind differs here, 11 against 17, so the same point set is not enough for
    // equality.
    other.attach(nullptr, 11);
    EXPECT_FALSE(a.isEqualTo(other, kvGeGlobalTol));
    Arc moved(a);
    // Only the end moves, by 0.1, while centre, axes and radii still agree.
    moved.setAngles(a.startAng(), a.endAng() + 0.1, false);
    EXPECT_FALSE(a.isEqualTo(moved, kvGeGlobalTol));
}

// ------------------------------------------------------------------- pieces

TEST(ArcPieces, ASplitATurnAwayIsTheSameSplit) {
    for (const kvtest::ArcCase& c : kvtest::kArcCases) {
        SCOPED_TRACE(c.name);
        const Arc arc = kvtest::placedArc(c);
        const double t = c.start + 0.37 * (c.end - c.start);
        KvGeImpCurve3d* pieces[4] = {};
        arc.split(t, pieces[0], pieces[1]);
        // The second split names the same place one turn lower, so the parameter has to be brought
        // back into the arc's range before it is used as a bound.
        arc.split(t - kTwoPi, pieces[2], pieces[3]);
        // Each split hands over two new curves. They go into owning pointers before the first
        // assertion, so a failed one does not leak them.
        const std::unique_ptr<KvGeImpCurve3d> head(pieces[0]), tail(pieces[1]),
            turnedHead(pieces[2]), turnedTail(pieces[3]);
        ASSERT_TRUE(head && tail && turnedHead && turnedTail);
        // The cut parameters are compared as well as the shapes, because a piece that is a turn
        // away would have the same points but other bounds.
        EXPECT_NEAR(static_cast<Arc&>(*turnedHead).endParam(), static_cast<Arc&>(*head).endParam(),
                    1e-12);
        EXPECT_NEAR(static_cast<Arc&>(*turnedTail).startParam(),
                    static_cast<Arc&>(*tail).startParam(), 1e-12);
        EXPECT_TRUE(turnedHead->isEqualTo(*head, kvGeGlobalTol));
        EXPECT_TRUE(turnedTail->isEqualTo(*tail, kvGeGlobalTol));
    }
}

TEST(ArcPieces, WithoutStorageForBothThereAreNone) {
    const Arc arc(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 1, 1, 0.5, 2.0);
    KvGeImpCurve3d* first = nullptr;
    KvGeImpCurve3d* second = nullptr;
    {
        // One allocation succeeds and the next fails, so the first piece exists when the second
        // cannot be made. It must be given up again, leaving both outputs null rather than half a
        // split. The guard ends with its block, before the checks run.
        kvtest::FailAllocations guard(1);
        arc.split(1.0, first, second);
    }
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
}

TEST(ArcQueries, PlaneAndPlainAnswers) {
    const Arc arc = kvtest::placedArc(kvtest::kArcCases[3]);
    KvGeImpPlanarEnt plane;
    EXPECT_TRUE(arc.isPlanar(plane, kvGeGlobalTol));
    // The plane is pinned at the arc's centre with the arc's own normal, so its orientation
    // follows the arc's direction.
    EXPECT_TRUE(near(plane.pointOnPlane(), arc.center()));
    EXPECT_TRUE(near(plane.normal(), arc.normal(), 1e-12));
    KvGeImpLinearEnt3d line;
    EXPECT_FALSE(arc.isLinear(line, kvGeGlobalTol));
    double period = 0.0;
    EXPECT_FALSE(arc.isPeriodic(period));
    // The period is filled in even when the answer is false, so a caller must go by the result and
    // not by the value.
    EXPECT_EQ(period, kTwoPi);
    // This case does count as periodic, which shows that the answer depends on the arc's sweep and
    // not on its type.
    EXPECT_TRUE(kvtest::placedArc(kvtest::kArcCases[2]).isPeriodic(period));
    // Without the extension library there is no external representation.
    EXPECT_EQ(const_cast<Arc&>(arc).createExternalObject(), nullptr);
}

}  // namespace
