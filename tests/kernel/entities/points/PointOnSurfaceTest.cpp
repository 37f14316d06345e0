/*
 * Tests a point bound to a surface by a parameter pair, and the record that holds its evaluated
 * values. The test surfaces count their evaluations, normals and evaluator caches, so these
 * counters show when a query is answered from stored values and when it goes back to the surface.
 * Values are checked against central differences, closed forms or hand-worked numbers. Later tests
 * follow the link between point and surface: rebinding, deletion, change notices, own transforms,
 * copies and equality. FailAllocations makes allocations fail, to check that a refused operation
 * leaves the point in a consistent state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/EntityTestObjects.h"
#include "tests/kernel/entities/surface/SurfaceTestSurfaces.h"
#include "kernel/entities/points/KvGeImpPointOnSurface.h"
#include "kernel/entities/surface/KvGeSurfaceEvalRecord.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::TestBilinear;
using kvtest::TestObject;
using kvtest::TestSurface;
using kvtest::TestTorus;
using kvtest::near;
using kvtest::placement;

// Name of the link that runs from a point to its surface. The tests also link a watcher to a point
// under it, so that the watcher receives the point's notices.
constexpr const char* kRelation = "PointOnSurface_Surface";
// Bound for results that should differ by rounding alone. Comparisons with finite differences use
// 1e-7 and 1e-5 instead, since those carry a step error of their own.
constexpr double kTight = 1e-12;

// Central differences of the surface's own evaluation.
struct Differences {
    KvGeVector3d su, sv, suu, svv, suv;
};
Differences differences(const KvGeImpSurface& s, double u, double v) {
    // The step is a compromise. The truncation error is of order h * h = 1e-8, while a second
    // difference divides rounding near 1e-16 by the same 1e-8; a much smaller step would drown the
    // second derivatives in rounding.
    const double h = 1e-4;
    auto p = [&](double du, double dv) { return s.evalPoint(u + du, v + dv); };
    Differences d;
    d.su = (p(h, 0) - p(-h, 0)) / (2 * h);
    d.sv = (p(0, h) - p(0, -h)) / (2 * h);
    // This equals (p(h) - 2 p(0) + p(-h)) / h², written as a difference of two steps so that
    // points are only ever subtracted from each other.
    d.suu = ((p(h, 0) - p(0, 0)) - (p(0, 0) - p(-h, 0))) / (h * h);
    d.svv = ((p(0, h) - p(0, 0)) - (p(0, 0) - p(0, -h))) / (h * h);
    // The four corners cancel everything but the mixed term. For f = u * v at the origin the
    // brackets give 2h² and -2h², so the result is 4h² / 4h² = 1.
    d.suv = ((p(h, h) - p(h, -h)) - (p(-h, h) - p(-h, -h))) / (4 * h * h);
    return d;
}

// --------------------------------------------------------------- the record

TEST(SurfaceEvalRecord, SettersMarkTheirBitsAndTheCachesCopy) {
    SurfaceEvalRecord record;
    EXPECT_EQ(record.validMask(), 0);
    EXPECT_EQ(record.parameter(), KvGePoint2d());
    // The record takes this cache over; the test keeps the raw pointer only to read the cache's
    // own mask and must not delete it.
    auto* data = new TestSurface::EvalData;
    record.setEvaluatorData(data);

    struct Case {
        void (*set)(SurfaceEvalRecord&);
        std::uint16_t bit;
    };
    const KvGeVector3d v(1, 2, 3);
    // The lambdas below convert to plain function pointers and so cannot capture. A static can be
    // read without a capture, which is why it exists beside v.
    static const KvGeVector3d sv(1, 2, 3);
    const Case cases[] = {
        {[](SurfaceEvalRecord& r) { r.setUDerivative(1, sv); }, 1u << 0},
        {[](SurfaceEvalRecord& r) { r.setUDerivative(2, sv); }, 1u << 1},
        {[](SurfaceEvalRecord& r) { r.setVDerivative(1, sv); }, 1u << 2},
        {[](SurfaceEvalRecord& r) { r.setVDerivative(2, sv); }, 1u << 3},
        {[](SurfaceEvalRecord& r) { r.setMixedPartial(sv); }, 1u << 4},
        {[](SurfaceEvalRecord& r) { r.setPoint(KvGePoint3d(1, 2, 3)); }, 1u << 5},
        {[](SurfaceEvalRecord& r) { r.setNormal(sv); }, 1u << 6},
    };
    for (const Case& c : cases) {
        // Clearing first means the mask must equal exactly one bit afterwards, so a setter that
        // also marked a neighbour's bit would be caught. The cache's copy of the mask has to be
        // cleared along with the record's.
        record.clearValid();
        EXPECT_EQ(data->validMask, 0);
        c.set(record);
        EXPECT_EQ(record.validMask(), c.bit);
        EXPECT_EQ(data->validMask, c.bit);
    }
    // The first case stored this value and later rounds only cleared its bit. Clearing validity
    // therefore leaves the value in place, and a reader has to ask the valid flag before relying
    // on it.
    EXPECT_EQ(record.uDerivative(1), v);
    EXPECT_TRUE(record.isNormalValid());
    EXPECT_FALSE(record.isUDerivativeValid(1));
    // Orders other than 1 and 2 do not exist.
    record.setUDerivative(3, v);
    // Only the normal's bit from the last case, 64, is still set, so the refused order changed
    // nothing.
    EXPECT_EQ(record.validMask(), 1u << 6);
    EXPECT_EQ(record.vDerivative(0), KvGeVector3d());
    EXPECT_FALSE(record.isVDerivativeValid(3));
    // The record frees what it still holds.
    record.setTransform(new KvGeMatrix3d);
}

// ----------------------------------------------------------------- detached

TEST(PointOnSurfaceDetached, EvaluatesToOriginAndZero) {
    // With no surface to evaluate, each query has to give an answer of its own instead of reaching
    // through a null pointer.
    KvGeImpPointOnSurface pos;
    EXPECT_EQ(pos.surface(), nullptr);
    EXPECT_EQ(pos.point(), KvGePoint3d());
    EXPECT_EQ(pos.normal(), KvGeVector3d());
    EXPECT_EQ(pos.mixedPartial(), KvGeVector3d());
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(pos.uDerivative(n), KvGeVector3d());
        EXPECT_EQ(pos.vDerivative(n), KvGeVector3d());
    }
    EXPECT_EQ(pos.tangentVector(KvGeVector2d(1, 1)), KvGeVector3d());
    EXPECT_EQ(pos.parameterVector(KvGeVector3d(1, 1, 1)), KvGeVector2d());
    // Without a surface the parameter is not stored.
    EXPECT_EQ(pos.pointAtParameter(KvGePoint2d(2, 3)), KvGePoint3d());
    EXPECT_EQ(pos.normalAtParameter(KvGePoint2d(2, 3)), KvGeVector3d());
    EXPECT_EQ(pos.parameter(), KvGePoint2d());
}

// ----------------------------------------------------------------- kinds

TEST(PointOnSurfaceKind, CodeEightInEverySense) {
    const TestTorus torus(3.0, 1.0);
    const KvGeImpPointOnSurface pos(&torus);
    // The answers must not depend on the flag. The accepted kinds run from the point itself up to
    // the general object; the refused ones are sibling points, the surface itself and the
    // two-dimensional point.
    for (bool asPublic : {false, true}) {
        EXPECT_EQ(pos.type(asPublic), KvGeEntityType::kPointOnSurface);
        EXPECT_TRUE(pos.isKindOf(KvGeEntityType::kPointOnSurface, asPublic));
        EXPECT_TRUE(pos.isKindOf(KvGeEntityType::kPointEnt3d, asPublic));
        EXPECT_TRUE(pos.isKindOf(KvGeEntityType::kEntity3d, asPublic));
        EXPECT_TRUE(pos.isKindOf(KvGeEntityType::kObject, asPublic));
        EXPECT_FALSE(pos.isKindOf(KvGeEntityType::kPointOnCurve3d, asPublic));
        EXPECT_FALSE(pos.isKindOf(KvGeEntityType::kPosition3d, asPublic));
        EXPECT_FALSE(pos.isKindOf(KvGeEntityType::kSurface, asPublic));
        EXPECT_FALSE(pos.isKindOf(KvGeEntityType::kPointEnt2d, asPublic));
    }
    EXPECT_EQ(pos.entityType(), KvGeEntityType::kPointOnSurface);
}

// ------------------------------------------------------------- evaluation

TEST(PointOnSurfaceEvaluation, ValuesAreTheSurfacesExactPartials) {
    TestTorus torus(3.0, 1.0);
    // The differences are taken from the same transformed torus, so the partials must include the
    // placement too.
    torus.transformBy(placement());
    KvGeImpPointOnSurface pos(&torus);
    for (double u : {-2.0, 0.3, 1.7}) {
        for (double v : {-1.2, 0.0, 2.5}) {
            const KvGePoint2d uv(u, v);
            const Differences d = differences(torus, u, v);
            // This call comes first because it sets the parameter; the queries after it in this
            // round are answered at that same (u, v).
            EXPECT_TRUE(near(pos.pointAtParameter(uv), torus.evalPoint(u, v), kTight));
            EXPECT_TRUE(near(pos.uDerivative(1), d.su, 1e-7));
            EXPECT_TRUE(near(pos.vDerivative(1), d.sv, 1e-7));
            EXPECT_TRUE(near(pos.uDerivative(2), d.suu, 1e-5));
            EXPECT_TRUE(near(pos.vDerivative(2), d.svv, 1e-5));
            EXPECT_TRUE(near(pos.mixedPartial(), d.suv, 1e-5));
            const KvGeVector3d n = pos.normal();
            // Unit length and a right angle to both first partials fix the normal up to its sign,
            // which is not checked here.
            EXPECT_NEAR(n.length(), 1.0, kTight);
            EXPECT_NEAR(n.dotProduct(pos.uDerivative(1)), 0.0, 1e-12);
            EXPECT_NEAR(n.dotProduct(pos.vDerivative(1)), 0.0, 1e-12);
            // The point lies on the tube of radius 1 about the core circle.
            const KvGePoint3d local = placement().inverse() * pos.point();
            // Back in the torus's own coordinates, ring is the signed distance from the core
            // circle measured in its plane. For the point (4, 0, 0) it is 4 - 3 = 1, and hypot(1,
            // 0) gives the tube radius.
            const double ring = std::hypot(local.x, local.y) - 3.0;
            EXPECT_NEAR(std::hypot(ring, local.z), 1.0, kTight);
        }
    }
}

TEST(PointOnSurfaceEvaluation, FillsLazilyOncePerMissingValue) {
    TestTorus torus(3.0, 1.0);
    KvGeImpPointOnSurface pos(&torus, KvGePoint2d(0.5, 1.0));
    // Binding a surface and giving a parameter evaluates nothing; the work starts with the first
    // query.
    EXPECT_EQ(torus.fills, 0);

    pos.point();
    pos.point();
    // The second call was served from the stored point, and the request went no higher than order
    // 0, so no derivative was computed for it.
    EXPECT_EQ(torus.fills, 1);
    EXPECT_EQ(torus.lastOrder, 0);
    pos.uDerivative(1);
    pos.vDerivative(1);  // came with the u partial
    pos.tangentVector(KvGeVector2d(1, 2));
    // One fill of order 1 covers three calls, because the tangent needs nothing beyond the two
    // first partials.
    EXPECT_EQ(torus.fills, 2);
    EXPECT_EQ(torus.lastOrder, 1);
    pos.mixedPartial();
    pos.uDerivative(2);
    pos.vDerivative(2);
    // The mixed partial brings both pure second partials with it, so the total rises from 2 to 3
    // and not to 5.
    EXPECT_EQ(torus.fills, 3);
    EXPECT_EQ(torus.lastOrder, 2);
    // One evaluator cache for all of them.
    EXPECT_EQ(torus.cachesMade, 1);

    pos.normal();
    pos.normal();
    // Normals are counted apart from fills, and a stored normal is reused just like a stored
    // point.
    EXPECT_EQ(torus.normals, 1);
    // The forms with a parameter always evaluate the normal afresh.
    pos.normalAtParameter(KvGePoint2d(0.5, 1.0));
    pos.normalAtParameter(KvGePoint2d(0.5, 1.0));
    // One stored normal plus two fresh ones make 3, although the parameter passed equals the one
    // already set.
    EXPECT_EQ(torus.normals, 3);
    EXPECT_EQ(torus.cachesMade, 1);
}

TEST(PointOnSurfaceEvaluation, SettingTheParameterClearsEveryValue) {
    TestTorus torus(3.0, 1.0);
    KvGeImpPointOnSurface pos(&torus, KvGePoint2d(0.5, 1.0));
    pos.point();
    pos.mixedPartial();
    pos.uDerivative(1);
    pos.normal();
    // The counters are remembered here so that the checks below measure only what happens after
    // the parameter is set again.
    const int fills = torus.fills;
    const int normals = torus.normals;

    // The same pair is passed on purpose: setting a parameter clears the values without comparing
    // it with the old one.
    pos.setParameter(KvGePoint2d(0.5, 1.0));
    pos.point();
    pos.uDerivative(1);
    pos.mixedPartial();
    pos.normal();
    // Asked for in rising order, the point, the first partial and the mixed partial cost one fill
    // each, of orders 0, 1 and 2.
    EXPECT_EQ(torus.fills, fills + 3);
    EXPECT_EQ(torus.normals, normals + 1);
    // The cache outlives parameter changes.
    EXPECT_EQ(torus.cachesMade, 1);
}

TEST(PointOnSurfaceEvaluation, PresetPointIsTakenAsGivenAndNothingElse) {
    TestTorus torus(3.0, 1.0);
    KvGeImpPointOnSurface pos(&torus, KvGePoint2d(0.5, 1.0));
    // Leaves an evaluated value behind for the old parameter, which must not survive the preset.
    pos.uDerivative(2);
    const int fills = torus.fills;
    // The point (7, 8, 9) is far off this torus, whose z stays within 1. Getting it back shows
    // that the given value is stored and returned without evaluation.
    pos.presetPoint(KvGePoint2d(1, 2), KvGePoint3d(7, 8, 9));
    EXPECT_EQ(pos.parameter(), KvGePoint2d(1, 2));
    EXPECT_EQ(pos.point(), KvGePoint3d(7, 8, 9));
    EXPECT_EQ(torus.fills, fills);
    // Every other value was cleared with the parameter.
    pos.uDerivative(1);
    EXPECT_EQ(torus.fills, fills + 1);
    pos.mixedPartial();
    EXPECT_EQ(torus.fills, fills + 2);
    pos.normal();
    EXPECT_EQ(torus.normals, 1);
}

TEST(PointOnSurfaceEvaluation, OrdersOtherThanOneAndTwoAreZero) {
    TestTorus torus(3.0, 1.0);
    KvGeImpPointOnSurface pos(&torus, KvGePoint2d(0.5, 1.0));
    for (int order : {-1, 0, 3}) {
        EXPECT_EQ(pos.uDerivative(order), KvGeVector3d());
        EXPECT_EQ(pos.vDerivative(order), KvGeVector3d());
    }
    // A refused order is answered before the surface is asked at all.
    EXPECT_EQ(torus.fills, 0);
}

// -------------------------------------------------- tangents and parameters

TEST(PointOnSurfaceTangents, ConstantPartialsGiveAffineAnswers) {
    const KvGePoint3d origin(1, 2, 3);
    const KvGeVector3d a(2, 0, 1), b(1, 1, 0);
    TestBilinear plane(origin, a, b);
    KvGeImpPointOnSurface pos(&plane);
    // Partials that are a and b everywhere make the surface origin + a u + b v, here (1, 2, 3) +
    // (4, 0, 2) + (3, 3, 0) = (8, 5, 5).
    EXPECT_TRUE(near(pos.pointAtParameter(KvGePoint2d(2, 3)), origin + a * 2.0 + b * 3.0, kTight));
    // The vector 4a - b = (7, -1, 4) lies in the plane, so its coefficients (4, -1) are the exact
    // answer and not merely the nearest one.
    const KvGeVector2d back = pos.parameterVector(a * 4.0 - b);
    EXPECT_NEAR(back.x, 4.0, kTight);
    EXPECT_NEAR(back.y, -1.0, kTight);
    EXPECT_EQ(pos.tangentVector(KvGeVector2d(1, 0)), pos.uDerivative(1));
    EXPECT_EQ(pos.tangentVector(KvGeVector2d(0, 1)), b);
}

TEST(PointOnSurfaceTangents, ParameterVectorInvertsTheTangentAndProjectsTheRest) {
    TestTorus torus(3.0, 1.0);
    torus.transformBy(placement());
    KvGeImpPointOnSurface pos(&torus, KvGePoint2d(0.8, -2.0));
    const KvGeVector2d dudv(0.3, -1.7);
    const KvGeVector3d t = pos.tangentVector(dudv);
    EXPECT_TRUE(near(t, pos.uDerivative(1) * 0.3 + pos.vDerivative(1) * -1.7, kTight));
    // On this torus the two first partials are never parallel, as the ring radius 3 exceeds the
    // tube radius 1. The inverse is therefore unique and must return the pair that went in.
    KvGeVector2d back = pos.parameterVector(t);
    EXPECT_NEAR(back.x, dudv.x, kTight);
    EXPECT_NEAR(back.y, dudv.y, kTight);
    // A normal component drops out of the least-squares answer.
    back = pos.parameterVector(t + pos.normal() * 5.0);
    // The bound is ten times wider than kTight because the added normal part, of length 5, brings
    // rounding of its own into the projection.
    EXPECT_NEAR(back.x, dudv.x, 1e-11);
    EXPECT_NEAR(back.y, dudv.y, 1e-11);
}

TEST(PointOnSurfaceTangents, ParallelPartialsGiveTheShortestMatch) {
    // Su = (1, 0, 0), Sv = (2, 0, 0): every (du, dv) with du + 2 dv = 3 maps
    // (3, 0, 0) exactly; the shortest is (0.6, 1.2).
    TestBilinear flat(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(2, 0, 0));
    KvGeImpPointOnSurface pos(&flat);
    // The normal equations are singular here: the dot products 1, 2 and 4 give the determinant 1 *
    // 4 - 2 * 2 = 0. The y part, 5, drops out in the projection, and the shortest solution runs
    // along (1, 2), namely 3 / 5 of it.
    const KvGeVector2d dudv = pos.parameterVector(KvGeVector3d(3, 5, 0));
    EXPECT_NEAR(dudv.x, 0.6, kTight);
    EXPECT_NEAR(dudv.y, 1.2, kTight);
    // Both partials zero: no direction to follow.
    TestBilinear point(KvGePoint3d(1, 1, 1), KvGeVector3d(), KvGeVector3d());
    pos.setSurface(&point);
    EXPECT_EQ(pos.parameterVector(KvGeVector3d(3, 5, 0)), KvGeVector2d());
}

// ---------------------------------------------------------------- binding

TEST(PointOnSurfaceBinding, SetSurfaceRelinksAndNotifiesOnlyOnChange) {
    TestTorus a(3.0, 1.0);
    TestTorus b(5.0, 2.0);
    KvGeImpPointOnSurface pos(&a, KvGePoint2d(0.5, 0.5));
    TestObject watcher(72);
    ASSERT_TRUE(watcher.addLink(&pos, kRelation));  // sees pos's notices

    EXPECT_TRUE(pos.hasLink(&a, kRelation));
    pos.setSurface(&a);
    // Binding the surface already bound is no change and must not raise a notice.
    EXPECT_EQ(watcher.modified, 0);

    pos.setSurface(&b);
    EXPECT_EQ(watcher.modified, 1);
    EXPECT_FALSE(pos.hasLink(&a, kRelation));
    EXPECT_TRUE(pos.hasLink(&b, kRelation));
    // The parameter survives the rebinding, so the point is now the one at (0.5, 0.5) on the new
    // surface.
    EXPECT_TRUE(near(pos.point(), b.evalPoint(0.5, 0.5), kTight));

    pos.setParameter(KvGePoint2d(1, 1));
    EXPECT_EQ(watcher.modified, 2);
    // This form binds a surface and sets a parameter in one call, so the link to the first torus
    // must be back afterwards.
    EXPECT_TRUE(near(pos.pointAt(&a, KvGePoint2d(1, 2)), a.evalPoint(1, 2), kTight));
    EXPECT_TRUE(pos.hasLink(&a, kRelation));

    pos.setSurface(nullptr);
    EXPECT_EQ(pos.countLinksAsFirst(kRelation), 0);
    EXPECT_EQ(pos.point(), KvGePoint3d());
    watcher.removeLink(&pos, kRelation);
}

TEST(PointOnSurfaceBinding, TheSurfaceWaitsForItsPoints) {
    auto* torus = new TestTorus(3.0, 1.0);
    // Counted after the torus was made, so the count includes it.
    const int live = TestSurface::live();
    {
        KvGeImpPointOnSurface pos(torus, KvGePoint2d(1, 1));
        // The link from the point keeps the surface, so the call deletes nothing yet. The request
        // is remembered, though: when the point goes and drops the last link, the torus is
        // deleted, which is why the test never deletes it itself.
        EXPECT_FALSE(torus->deleteIfUnkept());
        EXPECT_EQ(TestSurface::live(), live);
        EXPECT_EQ(pos.surface(), torus);
    }
    EXPECT_EQ(TestSurface::live(), live - 1);
}

TEST(PointOnSurfaceBinding, DeletingTheSurfaceDetaches) {
    auto* torus = new TestTorus(3.0, 1.0);
    KvGeImpPointOnSurface pos(torus, KvGePoint2d(1, 1));
    // Stores a value first, so that the checks below would notice a stale point being returned
    // after the surface is gone.
    pos.point();
    delete torus;
    EXPECT_EQ(pos.surface(), nullptr);
    EXPECT_EQ(pos.point(), KvGePoint3d());
    EXPECT_EQ(pos.normal(), KvGeVector3d());
}

TEST(PointOnSurfaceBinding, FailedLinkLeavesItDetached) {
    TestTorus torus(3.0, 1.0);
    KvGeImpPointOnSurface pos;
    {
        // No allocation succeeds inside this scope, so the link cannot be made. The point must
        // then stay unbound, since without a link it would not learn of the surface's deletion.
        kvtest::FailAllocations fail(0);
        pos.setSurface(&torus);
    }
    EXPECT_EQ(pos.surface(), nullptr);
    EXPECT_EQ(pos.point(), KvGePoint3d());
}

// ----------------------------------------------------------------- notices

TEST(PointOnSurfaceNotices, SurfaceChangesAreSeenAtTheNextQuery) {
    TestTorus torus(3.0, 1.0);
    KvGeImpPointOnSurface pos(&torus, KvGePoint2d(0.0, 0.0));
    // At (0, 0) the point lies on the outer equator, at ring radius plus tube radius: 3 + 1 = 4,
    // and 5 + 1 = 6 after the change below.
    EXPECT_TRUE(near(pos.point(), KvGePoint3d(4, 0, 0), kTight));
    EXPECT_EQ(torus.cachesMade, 1);

    torus.setShapeValue(0, 5.0);
    EXPECT_TRUE(near(pos.point(), KvGePoint3d(6, 0, 0), kTight));
    // A change of the surface's shape discards the evaluator cache along with the values, unlike a
    // change of parameter, which keeps the cache.
    EXPECT_EQ(torus.cachesMade, 2);

    torus.transformBy(KvGeMatrix3d::translation(KvGeVector3d(0, 0, 1)));
    EXPECT_TRUE(near(pos.point(), KvGePoint3d(6, 0, 1), kTight));
    EXPECT_EQ(torus.cachesMade, 3);
}

TEST(PointOnSurfaceNotices, OwnTransformsAccumulateOnTopOfTheSurface) {
    TestTorus torus(3.0, 1.0);
    KvGeImpPointOnSurface pos(&torus, KvGePoint2d(0.4, 1.3));
    TestObject watcher(72);
    ASSERT_TRUE(watcher.addLink(&pos, kRelation));
    const KvGePoint3d plain = pos.point();
    const KvGeVector3d plainSu = pos.uDerivative(1);

    const KvGeMatrix3d first = KvGeMatrix3d::rotation(0.5, KvGeVector3d(0, 0, 1), KvGePoint3d());
    const KvGeMatrix3d second = KvGeMatrix3d::translation(KvGeVector3d(1, 2, 3));
    pos.transformBy(first);
    pos.transformBy(second);
    EXPECT_EQ(watcher.transformed, 2);
    // Watchers are told of each step by itself, not of the accumulated transform.
    EXPECT_TRUE(watcher.lastTransform.isEqualTo(second));

    // The later transform stands on the left, because a matrix is applied to the point on its
    // right: the point is first turned, then moved.
    const KvGeMatrix3d total = second * first;
    EXPECT_TRUE(pos.transform()->isEqualTo(total));
    EXPECT_TRUE(near(pos.point(), total * plain, kTight));
    EXPECT_TRUE(near(pos.uDerivative(1), total * plainSu, kTight));
    // The surface itself is untouched.
    EXPECT_TRUE(near(torus.evalPoint(0.4, 1.3), plain, 0.0));

    // A mirror image of the surface: the normal stays perpendicular.
    pos.transformBy(KvGeMatrix3d::mirroring(KvGePoint3d()));
    EXPECT_NEAR(pos.normal().dotProduct(pos.vDerivative(1)), 0.0, 1e-12);
    // Rebinding drops the transform.
    pos.setSurface(nullptr);
    EXPECT_EQ(pos.transform(), nullptr);
    watcher.removeLink(&pos, kRelation);
}

TEST(PointOnSurfaceNotices, TransformThatCannotBeKeptChangesNothing) {
    TestTorus torus(3.0, 1.0);
    KvGeImpPointOnSurface pos(&torus, KvGePoint2d(0.4, 1.3));
    const KvGePoint3d before = pos.point();
    {
        kvtest::FailAllocations fail(0);
        // A transform has to be stored on the heap. When that fails, the call has no effect, and
        // the point stays where it was.
        pos.transformBy(KvGeMatrix3d::translation(KvGeVector3d(1, 0, 0)));
    }
    EXPECT_EQ(pos.transform(), nullptr);
    EXPECT_EQ(pos.point(), before);
}

// ------------------------------------------------------- copies, equality

TEST(PointOnSurfaceCopies, CopyKeepsValuesAndTransformButNotTheCache) {
    TestTorus torus(3.0, 1.0);
    KvGeImpPointOnSurface pos(&torus, KvGePoint2d(0.4, 1.3));
    pos.transformBy(KvGeMatrix3d::translation(KvGeVector3d(0, 0, 2)));
    // Evaluated before the copy is made, so that the copy receives a known point and can answer
    // without a new fill.
    const KvGePoint3d p = pos.point();
    const int fills = torus.fills;

    KvGeImpPointOnSurface copy(pos);
    EXPECT_EQ(copy.surface(), &torus);
    EXPECT_TRUE(copy.hasLink(&torus, kRelation));
    EXPECT_EQ(copy.parameter(), pos.parameter());
    EXPECT_EQ(copy.point(), p);
    EXPECT_EQ(torus.fills, fills);
    ASSERT_NE(copy.transform(), nullptr);
    // Each point holds a matrix of its own, so transforming or destroying one cannot affect the
    // other.
    EXPECT_NE(copy.transform(), pos.transform());
    // A value not yet known makes a cache of the copy's own.
    copy.uDerivative(1);
    EXPECT_EQ(torus.cachesMade, 2);
    EXPECT_TRUE(copy.isEqualTo(pos, kvGeGlobalTol));

    TestBilinear plane(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0));
    KvGeImpPointOnSurface other(&plane, KvGePoint2d(9, 9));
    TestObject watcher(72);
    ASSERT_TRUE(watcher.addLink(&other, kRelation));
    other = pos;
    // One notice from the relink, one from the assignment itself.
    EXPECT_EQ(watcher.modified, 2);
    EXPECT_EQ(other.surface(), &torus);
    EXPECT_FALSE(other.hasLink(&plane, kRelation));
    EXPECT_EQ(other.point(), p);
    watcher.removeLink(&other, kRelation);

    auto* clone = static_cast<KvGeImpPointOnSurface*>(pos.copyNear(&pos));
    // The copy comes back as a pointer to a base type and belongs to the caller, who has to delete
    // it.
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->isEqualTo(pos, kvGeGlobalTol));
    delete clone;
    {
        kvtest::FailAllocations fail(0);
        EXPECT_EQ(pos.copy(), nullptr);
    }
}

TEST(PointOnSurfaceCopies, EqualityComparesSurfacesTransformsAndPoints) {
    TestTorus a(3.0, 1.0);
    TestTorus sameKind(3.0, 1.0);
    TestBilinear plane(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0));
    KvGeImpPointOnSurface p(&a, KvGePoint2d(0.5, 0.5));

    KvGeImpPointOnSurface q(&a, KvGePoint2d(0.5, 0.5 + 2.0 * M_PI));  // same point
    // The parameters differ by a full turn in v but the points coincide, so equality goes by the
    // point reached and not by the parameter.
    EXPECT_TRUE(p.isEqualTo(q, kvGeGlobalTol));
    q.setParameter(KvGePoint2d(0.6, 0.5));
    EXPECT_FALSE(p.isEqualTo(q, kvGeGlobalTol));

    KvGeImpPointOnSurface onEqual(&sameKind, KvGePoint2d(0.5, 0.5));
    // Two surface objects at different addresses count as the same surface when they are equal in
    // shape.
    EXPECT_TRUE(p.isEqualTo(onEqual, kvGeGlobalTol));
    KvGeImpPointOnSurface onOther(&plane, KvGePoint2d(0.5, 0.5));
    EXPECT_FALSE(p.isEqualTo(onOther, kvGeGlobalTol));
    KvGeImpPointOnSurface detached;
    EXPECT_FALSE(p.isEqualTo(detached, kvGeGlobalTol));

    // The identity transform is a transform all the same.
    KvGeImpPointOnSurface moved(&a, KvGePoint2d(0.5, 0.5));
    moved.transformBy(KvGeMatrix3d());
    EXPECT_FALSE(p.isEqualTo(moved, kvGeGlobalTol));
    // Not a point on a surface.
    const kvtest::TestEntity entity(KvGeEntityType::kPointOnSurface);
    // The entity reports the code of a point on a surface without being one, so a comparison going
    // by that code alone would treat it as the wrong class.
    EXPECT_FALSE(p.isEqualTo(entity, kvGeGlobalTol));
}

}  // namespace
