/*
 * Tests the evaluation core of a point on a curve: a parameter, an optional transform and values
 * cached per derivative order, bound to a curve by a dependency link. Reads fill what is missing
 * from the curve, while changes of parameter, curve or transform clear values and notify
 * dependents. Notices from the curve travel the same link back and decide whether the cached
 * values survive. The test curves count fills, caches and live objects, which makes this laziness
 * visible, and the last section compares results with closed forms and finite differences.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/EntityTestObjects.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGePointOnCurveSample.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::LocalObject;
using kvtest::TestBezier;
using kvtest::TestCurve;
using kvtest::TestHelix;
using kvtest::near;
using kvtest::placement;

// The point depends on its curve through this link type, and the watchers below use the same type
// to depend on the point. Counting a curve's links of this type as second therefore counts the
// points bound to it.
constexpr const char* kDependsOn = "PointOnCurve3d_Curve3d";
constexpr double kTight = 1e-12;

// ----------------------------------------------------------------- detached

TEST(PointOnCurveDetached, EvaluatesToOriginAndZero) {
    KvGeImpPointOnCurve3d poc;
    EXPECT_EQ(poc.curve(), nullptr);
    EXPECT_EQ(poc.point(), KvGePoint3d());
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(poc.derivative(n), KvGeVector3d());
    // An impossible curvature marks the variable, so the check after the call shows that a failed
    // query leaves its output alone.
    double k = -1.0;
    EXPECT_FALSE(poc.curvature(k));
    EXPECT_EQ(k, -1.0);
    // Without a curve the parameter is not stored.
    EXPECT_EQ(poc.pointAtParameter(5.0), KvGePoint3d());
    EXPECT_EQ(poc.parameter(), 0.0);
    EXPECT_EQ(poc.derivativeAtParameter(1, 5.0), KvGeVector3d());
    EXPECT_EQ(poc.parameter(), 0.0);
}

// ------------------------------------------------------------- lazy filling

TEST(PointOnCurveEvaluation, FillsLazilyOnePerMissingOrder) {
    // The counters belong to the curve: fills rises with each evaluation it is asked for, and
    // cachesMade with each cache it creates.
    TestHelix helix(2.0, 0.5, KvGeImpInterval(-10.0, 10.0));
    KvGeImpPointOnCurve3d poc(&helix, 1.0);
    EXPECT_EQ(helix.fills, 0) << "binding and setting a parameter evaluate nothing";

    poc.point();
    poc.point();
    EXPECT_EQ(helix.fills, 1);
    // The cache is made by the first evaluation and not by the constructor, and then serves every
    // later fill in this test.
    EXPECT_EQ(helix.cachesMade, 1);
    poc.derivative(1);
    poc.derivative(1);
    poc.point();
    // The point was already known, so only the request for order 1 added a fill; the repeated
    // reads are answered from stored values.
    EXPECT_EQ(helix.fills, 2);
    // This curve fills what it is asked for: order 3 brings order 2 with it.
    poc.derivative(3);
    poc.derivative(2);
    poc.derivative(1);
    EXPECT_EQ(helix.fills, 3);
    EXPECT_EQ(helix.lastParameter, 1.0);

    // A new parameter (even the same one) clears the values and keeps the cache.
    poc.setParameter(1.0);
    poc.point();
    EXPECT_EQ(helix.fills, 4);
    poc.setParameter(2.0);
    // After the reset nothing is stored, so asking for order 2 fills the lower orders along with
    // it. The point read next costs no further fill.
    poc.derivative(2);
    poc.point();
    EXPECT_EQ(helix.fills, 5);
    EXPECT_EQ(helix.lastParameter, 2.0);
    EXPECT_EQ(helix.cachesMade, 1);

    // A preset point is not evaluated again; the derivatives are.
    poc.presetPoint(3.0, KvGePoint3d(9, 9, 9));
    EXPECT_EQ(poc.point(), KvGePoint3d(9, 9, 9));
    EXPECT_EQ(helix.fills, 5);
    poc.derivative(1);
    EXPECT_EQ(helix.fills, 6);
    // presetPoint also stored the parameter, so the derivative is taken at 3 even though the point
    // was supplied from outside.
    EXPECT_EQ(helix.lastParameter, 3.0);
}

TEST(PointOnCurveEvaluation, NewParameterNotifiesEvenWhenUnchanged) {
    TestHelix helix(1.0, 0.0, KvGeImpInterval(0.0, 6.0));
    KvGeImpPointOnCurve3d poc(&helix, 1.0);
    LocalObject watcher;
    // Linked after construction, so the binding and the first parameter are not in the count.
    ASSERT_TRUE(watcher.addLink(&poc, kDependsOn));
    poc.setParameter(1.0);
    EXPECT_EQ(watcher.modified, 1);
    // Presetting a point counts as a change as well, even at the parameter already held.
    poc.presetPoint(1.0, KvGePoint3d());
    EXPECT_EQ(watcher.modified, 2);
}

// ------------------------------------------------------------------ notices

TEST(PointOnCurveEvaluation, CurveNoticesDropOrKeepTheCache) {
    struct Case {
        const char* name;
        void (*change)(TestHelix&);
        bool dropsCache;
        KvGePoint3d expected;  // the point at t = 0 afterwards
    };
    // The helix starts at (2, 0, 0). Setting coefficient 0 to 3 changes its radius, the
    // translation adds 5 in y, and a new interval leaves the geometry alone, so only the last case
    // may keep its stored values.
    const Case cases[] = {
        {"modified", [](TestHelix& c) { c.setCoefficient(0, 3.0); }, true, KvGePoint3d(3, 0, 0)},
        {"transformed",
         [](TestHelix& c) { c.transformBy(KvGeMatrix3d::translation(KvGeVector3d(0, 5, 0))); },
         true, KvGePoint3d(2, 5, 0)},
        {"interval changed",
         [](TestHelix& c) { c.setInterval(KvGeImpInterval(-1.0, 1.0), true); }, false,
         KvGePoint3d(2, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHelix helix(2.0, 0.5, KvGeImpInterval(-10.0, 10.0));
        KvGeImpPointOnCurve3d poc(&helix, 0.0);
        // This first read is needed to have a cache and a stored point for the change to drop.
        ASSERT_TRUE(near(poc.point(), KvGePoint3d(2, 0, 0), kTight));
        c.change(helix);
        // Taken after the change, so the difference counts only what the next read evaluates.
        const int fillsBefore = helix.fills;
        EXPECT_TRUE(near(poc.point(), c.expected, kTight));
        EXPECT_EQ(helix.fills - fillsBefore, c.dropsCache ? 1 : 0);
        // A dropped cache is made anew by the read, giving 2 in all; a kept one stays at 1.
        EXPECT_EQ(helix.cachesMade, c.dropsCache ? 2 : 1);
    }
}

TEST(PointOnCurveEvaluation, DeletedCurveLeavesItDetached) {
    auto* helix = new TestHelix(2.0, 0.5, KvGeImpInterval(-10.0, 10.0));
    KvGeImpPointOnCurve3d poc(helix, 1.0);
    poc.derivative(2);
    // The curve's deletion notice must reach the point, which would otherwise keep a dangling
    // pointer and stale values.
    delete helix;
    EXPECT_EQ(poc.curve(), nullptr);
    // The parameter outlives the curve, while the point and derivatives fall back to the origin
    // and zero.
    EXPECT_EQ(poc.parameter(), 1.0);
    EXPECT_EQ(poc.point(), KvGePoint3d());
    EXPECT_EQ(poc.derivative(1), KvGeVector3d());
    EXPECT_EQ(poc.headLink(), nullptr);
}

TEST(PointOnCurveEvaluation, CurveWaitsForItsPointsBeforeDeletion) {
    // The count is global to the test curves, so the checks are relative to its value at the
    // start.
    const int before = TestCurve::live();
    auto* helix = new TestHelix(2.0, 0.5, KvGeImpInterval(-10.0, 10.0));
    auto* heapPoint = new KvGeImpPointOnCurve3d(helix, 1.0);
    {
        KvGeImpPointOnCurve3d stackPoint(helix, 2.0);
        // The curve is refused deletion while points are bound to it, but the request is
        // remembered: the release of the last point deletes it without a second call.
        EXPECT_FALSE(helix->deleteIfUnkept());
        EXPECT_EQ(TestCurve::live(), before + 1);
    }
    EXPECT_EQ(TestCurve::live(), before + 1) << "still kept by the heap point";
    // Re-binding releases the curve too.
    heapPoint->setCurve(nullptr);
    EXPECT_EQ(TestCurve::live(), before);
    delete heapPoint;

    // Deleting the last point from the heap releases it as well.
    helix = new TestHelix(2.0, 0.5, KvGeImpInterval(-10.0, 10.0));
    heapPoint = new KvGeImpPointOnCurve3d(helix, 1.0);
    EXPECT_FALSE(helix->deleteIfUnkept());
    delete heapPoint;
    EXPECT_EQ(TestCurve::live(), before);
}

// ------------------------------------------------------------------ binding

TEST(PointOnCurveBinding, SameCurveDoesNothingOtherCurveDropsTheTransform) {
    TestHelix first(2.0, 0.5, KvGeImpInterval(-10.0, 10.0));
    TestHelix second(1.0, 0.0, KvGeImpInterval(0.0, 6.0));
    KvGeImpPointOnCurve3d poc(&first, 0.0);
    // The transform belongs to the point and not to the curve, which makes it the thing to watch
    // when the binding changes.
    poc.transformBy(KvGeMatrix3d::translation(KvGeVector3d(0, 0, 1)));
    poc.point();
    LocalObject watcher;
    ASSERT_TRUE(watcher.addLink(&poc, kDependsOn));

    // Binding to the current curve returns early: no notice, no second link, and the transform
    // stays.
    poc.setCurve(&first);
    EXPECT_EQ(watcher.modified, 0);
    EXPECT_NE(poc.transform(), nullptr);
    EXPECT_EQ(first.countLinksAsSecond(kDependsOn), 1);

    // The old transform was meant for the first curve's geometry. The point now lies at (1, 0, 0),
    // without the lift of 1 in z.
    poc.setCurve(&second);
    EXPECT_EQ(watcher.modified, 1);
    EXPECT_EQ(poc.transform(), nullptr);
    EXPECT_EQ(first.countLinksAsSecond(kDependsOn), 0);
    EXPECT_EQ(second.countLinksAsSecond(kDependsOn), 1);
    EXPECT_TRUE(near(poc.point(), KvGePoint3d(1, 0, 0), kTight));

    poc.setCurve(nullptr);
    // No link is left on the curve, so it can go away without a notice to this point.
    EXPECT_EQ(second.headLink(), nullptr);
    EXPECT_EQ(poc.point(), KvGePoint3d());

    // pointAt and derivativeAt bind as they go.
    EXPECT_TRUE(near(poc.pointAt(&first, M_PI / 2), KvGePoint3d(0, 2, M_PI / 4), kTight));
    EXPECT_TRUE(near(poc.derivativeAt(1, &second, 0.0), KvGeVector3d(0, 1, 0), kTight));
    EXPECT_EQ(poc.curve(), &second);
}

TEST(PointOnCurveBinding, FailedLinkLeavesItDetached) {
    TestHelix helix(2.0, 0.5, KvGeImpInterval(-10.0, 10.0));
    KvGeImpPointOnCurve3d poc;
    {
        // Binding has to allocate its link, so this makes setCurve fail halfway through.
        kvtest::FailAllocations failing;
        poc.setCurve(&helix);
    }
    EXPECT_EQ(poc.curve(), nullptr);
    // Both ends must agree: a curve pointer without a link would miss the deletion notice and
    // dangle.
    EXPECT_EQ(helix.headLink(), nullptr);
    EXPECT_EQ(poc.pointAtParameter(1.0), KvGePoint3d());
    // Nothing half made: the next attempt works.
    poc.setCurve(&helix);
    EXPECT_EQ(poc.curve(), &helix);
}

// ------------------------------------------------------------- transforms

TEST(PointOnCurveTransform, SeesTheTransformedCurveWhileTheCurveStays) {
    TestHelix helix(2.0, 0.5, KvGeImpInterval(-10.0, 10.0));
    KvGeImpPointOnCurve3d poc(&helix, 2.0);
    // Read before any transform, this is the reference for the lifted point and for the check that
    // the curve itself did not move.
    const KvGePoint3d onCurve = poc.point();
    LocalObject watcher;
    ASSERT_TRUE(watcher.addLink(&poc, kDependsOn));

    const KvGeMatrix3d lift = KvGeMatrix3d::translation(KvGeVector3d(0, 0, 1));
    poc.transformBy(lift);
    EXPECT_EQ(watcher.transformed, 1);
    EXPECT_TRUE(watcher.lastTransform.isEqualTo(lift));
    EXPECT_TRUE(near(poc.point(), onCurve + KvGeVector3d(0, 0, 1), kTight));
    // With a tolerance of zero the curve's own point has to match exactly.
    EXPECT_TRUE(near(helix.evalPoint(2.0), onCurve, 0.0)) << "the curve is unchanged";

    // Accumulated as m2 after m1; the point and the derivatives are those of
    // a copy of the curve moved by both.
    const KvGeMatrix3d turn = KvGeMatrix3d::rotation(1.1, KvGeVector3d(0, 1, 1), KvGePoint3d(1, 0, 0));
    const int caches = helix.cachesMade;
    poc.transformBy(turn);
    ASSERT_NE(poc.transform(), nullptr);
    // Products apply from right to left, so turn * lift lifts first and turns afterwards. The
    // reverse product would be a different motion, since the axis of the turn is not parallel to
    // the lift.
    EXPECT_TRUE(poc.transform()->isEqualTo(turn * lift));
    // Moving a copy of the curve gives an independent answer: the curve is transformed there, and
    // the point here.
    TestHelix moved(helix);
    moved.transformBy(turn * lift);
    KvGeImpPointOnCurve3d reference(&moved, 2.0);
    EXPECT_TRUE(near(poc.point(), reference.point(), kTight));
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(near(poc.derivative(n), reference.derivative(n), kTight)) << n;
    // The point and three derivatives were read after the second transform, and together they
    // needed just one new cache.
    EXPECT_EQ(helix.cachesMade, caches + 1) << "a transform drops the cache";
}

// ------------------------------------------------------- copies and equality

TEST(PointOnCurveCopy, CopiesValuesAndTransformButNotTheCache) {
    // The transform is set before the first read, so the original makes a single cache, which the
    // later count of 2 relies on.
    TestHelix helix(2.0, 0.5, KvGeImpInterval(-10.0, 10.0));
    KvGeImpPointOnCurve3d original(&helix, 1.5);
    original.transformBy(KvGeMatrix3d::translation(KvGeVector3d(1, 0, 0)));
    const KvGePoint3d p = original.point();
    original.derivative(1);
    const int fills = helix.fills;

    KvGeImpPointOnCurve3d copy(original);
    EXPECT_EQ(copy.curve(), &helix);
    EXPECT_EQ(copy.parameter(), 1.5);
    EXPECT_EQ(copy.point(), p);
    copy.derivative(1);
    // Point and first derivative were both evaluated in the original, so the copy can answer them
    // without going to the curve.
    EXPECT_EQ(helix.fills, fills) << "the copied values are current";
    ASSERT_NE(copy.transform(), nullptr);
    // Each point has its own matrix, so transforming one later does not move the other.
    EXPECT_NE(copy.transform(), original.transform());
    EXPECT_TRUE(copy.transform()->isEqualTo(*original.transform()));
    // Order 2 was not among the copied values, which forces the copy to evaluate for itself.
    copy.derivative(2);
    EXPECT_EQ(helix.cachesMade, 2) << "a copy makes its own cache";
    EXPECT_EQ(helix.countLinksAsSecond(kDependsOn), 2);

    KvGeImpPointOnCurve3d assigned;
    LocalObject watcher;
    ASSERT_TRUE(watcher.addLink(&assigned, kDependsOn));
    assigned = original;
    EXPECT_EQ(watcher.modified, 2) << "binding, then the assignment itself";
    EXPECT_EQ(assigned.point(), p);
    EXPECT_TRUE(assigned.isEqualTo(original, kvGeGlobalTol));
    // Going through a reference to the same object reaches the self-assignment case. Rebinding to
    // a different curve drops the transform, so its survival is what has to be checked.
    const KvGeImpPointOnCurve3d& alias = assigned;
    assigned = alias;
    EXPECT_NE(assigned.transform(), nullptr) << "self-assignment loses nothing";

    // The records carrying a private point on a curve are bound the same way.
    {
        KvGePointOnCurveSample sample(KvGePoint3d(1, 1, 1), original);
        EXPECT_EQ(sample.pointOnCurve.point(), p);
        KvGePointOnCurveSampleDir sampleDir(KvGePoint3d(), original, KvGeVector3d(0, 0, 1));
        // Five points are bound here: the original, the copy, the assigned one and one inside each
        // record. Closing the scope releases the two in the records.
        EXPECT_EQ(helix.countLinksAsSecond(kDependsOn), 5);
    }
    EXPECT_EQ(helix.countLinksAsSecond(kDependsOn), 3);

    // Clones made by the entity interface.
    for (KvGeImpObject* clone : {original.copy(), original.copyNear(&original)}) {
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(static_cast<KvGeImpPointOnCurve3d*>(clone)->isEqualTo(original, kvGeGlobalTol));
        delete clone;
    }
}

TEST(PointOnCurveCopy, EqualityComparesCurvesTransformsAndPoints) {
    TestHelix helix(1.0, 0.0, KvGeImpInterval(-10.0, 10.0));
    // The twin is a separate object with the same shape, so equality must compare the curves by
    // geometry and not by address.
    TestHelix twin(helix);
    TestHelix other(1.5, 0.0, KvGeImpInterval(-10.0, 10.0));
    KvGeImpPointOnCurve3d a(&helix, 0.5);

    // A whole period on, the same point: parameters are not compared.
    KvGeImpPointOnCurve3d samePointOnTwin(&twin, 0.5 + 2 * M_PI);
    // Adding 2 * M_PI brings rounding into the evaluated point, hence the tolerance of 1e-9 here.
    EXPECT_TRUE(a.isEqualTo(samePointOnTwin, KvGeTol(1e-9, 1e-12)));
    KvGeImpPointOnCurve3d elsewhere(&helix, 0.6);
    EXPECT_FALSE(a.isEqualTo(elsewhere, kvGeGlobalTol));
    KvGeImpPointOnCurve3d onOther(&other, 0.5);
    EXPECT_FALSE(a.isEqualTo(onOther, kvGeGlobalTol));
    KvGeImpPointOnCurve3d detached;
    // A bound and a detached point are unequal whichever side is asked.
    EXPECT_FALSE(a.isEqualTo(detached, kvGeGlobalTol));
    EXPECT_FALSE(detached.isEqualTo(a, kvGeGlobalTol));

    // A transform on one side only, even the identity, makes them unequal.
    KvGeImpPointOnCurve3d transformed(&helix, 0.5);
    // Having no transform and having the identity are different states, although both evaluate to
    // the same point.
    transformed.transformBy(KvGeMatrix3d::kIdentity);
    EXPECT_FALSE(a.isEqualTo(transformed, kvGeGlobalTol));
    a.transformBy(KvGeMatrix3d::kIdentity);
    EXPECT_TRUE(a.isEqualTo(transformed, kvGeGlobalTol));

    // It carries the identity just as a does by now, so the 2d code is the only difference left to
    // make them unequal.
    KvGeImpPointOnCurve3d twoD(&helix, 0.5);
    twoD.attach2d(nullptr, KvGeEntityType::kPointOnCurve2d);
    twoD.transformBy(KvGeMatrix3d::kIdentity);
    EXPECT_FALSE(a.isEqualTo(twoD, kvGeGlobalTol));
}

// --------------------------------------------- derivatives and curvature

TEST(PointOnCurveMathematics, HelixAgainstClosedForms) {
    const double r = 2.0, c = 0.5;
    TestHelix helix(r, c, KvGeImpInterval(-10.0, 10.0));
    // The curve is moved out of its simple frame, so that errors hidden by axis alignment would
    // show. The inverse brings the results back for comparison with the plain formulas.
    const KvGeMatrix3d frame = placement();
    helix.transformBy(frame);
    const KvGeMatrix3d back = frame.inverse();
    KvGeImpPointOnCurve3d poc(&helix);
    for (double t : {-7.5, -1.0, 0.0, 0.3, 2.0, 9.0}) {
        SCOPED_TRACE(t);
        poc.setParameter(t);
        // On the curve: back in the helix's own frame, x^2 + y^2 = r^2 and z = c t.
        const KvGePoint3d local = back * poc.point();
        EXPECT_NEAR(std::hypot(local.x, local.y), r, 1e-12);
        EXPECT_NEAR(local.z, c * t, 1e-12);

        const double ct = std::cos(t), st = std::sin(t);
        EXPECT_TRUE(near(back * poc.derivative(1), KvGeVector3d(-r * st, r * ct, c), 1e-12));
        EXPECT_TRUE(near(back * poc.derivative(2), KvGeVector3d(-r * ct, -r * st, 0), 1e-12));
        EXPECT_TRUE(near(back * poc.derivative(3), KvGeVector3d(r * st, -r * ct, 0), 1e-12));

        // Each derivative is the central difference of the one below it.
        const double h = 1e-5;
        // A second point does the probing, because evaluating at t + h stores that parameter and
        // would move poc away from t.
        KvGeImpPointOnCurve3d probe(&helix);
        const KvGeVector3d diff = (probe.pointAtParameter(t + h) - probe.pointAtParameter(t - h)) / (2 * h);
        EXPECT_TRUE(near(diff, poc.derivative(1), 1e-8));
        for (int n = 2; n <= 3; ++n) {
            const KvGeVector3d up = probe.derivativeAtParameter(n - 1, t + h);
            const KvGeVector3d down = probe.derivativeAtParameter(n - 1, t - h);
            EXPECT_TRUE(near((up - down) / (2 * h), poc.derivative(n), 1e-8)) << n;
        }

        // Constant curvature r / (r^2 + c^2); d1 . d2 = 0, so v is d2 itself.
        double k = 0.0;
        KvGeVector3d v;
        ASSERT_TRUE(poc.curvatureVector(k, v));
        // For r = 2 and c = 0.5 this is 2 / 4.25, about 0.4706, at every parameter.
        EXPECT_NEAR(k, r / (r * r + c * c), 1e-14);
        EXPECT_TRUE(near(v, poc.derivative(2), 1e-14));
    }
}

TEST(PointOnCurveMathematics, CircleCurvatureVectorPointsToTheCentre) {
    // A helix without rise is a circle about the origin. Its second derivative is minus the
    // position, so adding v to the point leads to the centre.
    const double r = 3.0;
    TestHelix circle(r, 0.0, KvGeImpInterval(0.0, 2 * M_PI));
    KvGeImpPointOnCurve3d poc(&circle);
    for (double t : {0.0, 1.0, 2.5, 5.0}) {
        double k = 0.0;
        KvGeVector3d v;
        ASSERT_TRUE(poc.curvatureVectorAtParameter(t, k, v));
        EXPECT_NEAR(k, 1.0 / r, 1e-15);
        // The vector's length is the radius 3 and not the curvature 1/3: it is the perpendicular
        // part of the second derivative, without scaling.
        EXPECT_NEAR(v.length(), r, 1e-14);
        // point() needs no parameter here, since the call above has stored t.
        EXPECT_TRUE(near(poc.point() + v, KvGePoint3d(), 1e-14)) << t;
        double plain = 0.0;
        ASSERT_TRUE(poc.curvatureAtParameter(t, plain));
        // Compared exactly: the two queries must agree to the last bit.
        EXPECT_EQ(plain, k);
    }
}

TEST(PointOnCurveMathematics, ParabolaCurvatureAndItsPerpendicularPart) {
    // The Bezier form of (t, t^2, 0) on [0, 1].
    TestBezier parabola(KvGePoint3d(0, 0, 0), KvGePoint3d(1.0 / 3, 0, 0),
                        KvGePoint3d(2.0 / 3, 1.0 / 3, 0), KvGePoint3d(1, 1, 0));
    // The x controls 0, 1/3, 2/3, 1 are evenly spaced and give x = t; the y controls 0, 0, 1/3, 1
    // give (1 - t) * t * t + t * t * t = t * t.
    KvGeImpPointOnCurve3d poc(&parabola);
    for (double t : {0.0, 0.25, 0.5, 1.0}) {
        SCOPED_TRACE(t);
        poc.setParameter(t);
        EXPECT_TRUE(near(poc.point(), KvGePoint3d(t, t * t, 0), 1e-14));
        EXPECT_TRUE(near(poc.derivative(1), KvGeVector3d(1, 2 * t, 0), 1e-14));
        EXPECT_TRUE(near(poc.derivative(2), KvGeVector3d(0, 2, 0), 1e-14));
        EXPECT_TRUE(near(poc.derivative(3), KvGeVector3d(), 1e-14));
        // q is the squared speed. At t = 0.5 it is 2, so k = 2 / 2^1.5, about 0.707, and v = (0,
        // 2, 0) - (1, 1, 0) * 1 = (-1, 1, 0), which is perpendicular to the first derivative (1,
        // 1, 0).
        const double q = 1 + 4 * t * t;
        double k = 0.0;
        KvGeVector3d v;
        ASSERT_TRUE(poc.curvatureVector(k, v));
        EXPECT_NEAR(k, 2.0 / std::pow(q, 1.5), 1e-14);
        // Not divided by the squared speed.
        const KvGeVector3d expected = KvGeVector3d(0, 2, 0) - KvGeVector3d(1, 2 * t, 0) * (4 * t / q);
        EXPECT_TRUE(near(v, expected, 1e-14));
        EXPECT_NEAR(v.dotProduct(poc.derivative(1)), 0.0, 1e-14);
    }
}

TEST(PointOnCurveMathematics, NoCurvatureWhereTheFirstDerivativeVanishes) {
    // Repeated first control point: the speed is zero at t = 0.
    TestBezier cusp(KvGePoint3d(0, 0, 0), KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0),
                    KvGePoint3d(2, 0, 0));
    // The derivative at 0 is three times the difference of the first two control points, hence
    // zero, and curvature would divide by its length.
    KvGeImpPointOnCurve3d poc(&cusp, 0.0);
    EXPECT_TRUE(poc.hasZeroFirstDerivative(kvGeGlobalTol));
    // Recognisable values, so the checks below show that neither output is touched on failure.
    double k = 42.0;
    KvGeVector3d v(1, 2, 3);
    EXPECT_FALSE(poc.curvature(k));
    EXPECT_FALSE(poc.curvatureVector(k, v));
    EXPECT_EQ(k, 42.0);
    EXPECT_EQ(v, KvGeVector3d(1, 2, 3));
    EXPECT_TRUE(poc.curvatureAtParameter(0.5, k));
    // Relies on the call above having stored 0.5, where the derivative is (2.25, 0.75, 0). The
    // failure at 0 belongs to that parameter and does not stick to the point.
    EXPECT_FALSE(poc.hasZeroFirstDerivative(kvGeGlobalTol));
}

}  // namespace
