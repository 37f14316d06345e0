/*
 * Checks a polyline that carries first and second derivatives at its vertices, built either by
 * sampling a source curve over an interval or straight from arrays. Expected values for the
 * sampled ones come from a KvGeImpPointOnCurve3d on the same curve, evaluated at knotAt(i), so
 * knots, points and derivatives are held against one another. Derivatives not sampled at
 * construction are read from the source later, so that curve has to be alive then. The other tests
 * follow this state through reversal, splitting, copying, assignment, transforms and the link that
 * ties a sample to its curve.
 */
#include <gtest/gtest.h>

#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/splines/polyline/KvGeImpAugPolyline3d.h"
#include "tests/kernel/splines/SplineTestSupport.h"

using namespace kvtest;

namespace {

// Keeps the order of the list, since entry i is the derivative at vertex i.
KvGeVector3dArray vectorsOf(std::initializer_list<KvGeVector3d> list) {
    KvGeVector3dArray vectors;
    for (const KvGeVector3d& v : list) vectors.append(v);
    return vectors;
}

}  // namespace

TEST(AugPolyline, SampledVerticesAndDerivativesAreTheSourcesAtTheKnots) {
    const SampledHelix helix(2.0, 0.5, KvGeImpInterval(0.0, 6.0));
    for (int numDerivs : {0, 1, 2}) {
        const KvGeImpAugPolyline3d aug(helix, 1.0, 5.0, 1e-3, numDerivs);
        EXPECT_EQ(aug.type(false), 41);
        // The polyline holds the address of the curve and not a copy, so helix has to outlive it.
        EXPECT_EQ(aug.source(), &helix);
        EXPECT_EQ(aug.approxTolerance(), 1e-3);
        EXPECT_EQ(aug.startParam(), 1.0);
        EXPECT_EQ(aug.endParam(), 5.0);
        KvGePoint3dArray points;
        KvGeVector3dArray d1, d2;
        aug.getPoints(points);
        aug.getD1Vectors(d1);
        aug.getD2Vectors(d2);
        ASSERT_EQ(points.length(), 65);
        // The length is 65 even for numDerivs 0, where no derivative was sampled at construction:
        // asking for the array fills it from the source.
        ASSERT_EQ(d1.length(), 65) << numDerivs;
        ASSERT_EQ(d2.length(), 65) << numDerivs;
        KvGeImpPointOnCurve3d onHelix(&helix);
        for (int i = 0; i < 65; ++i) {
            const double u = aug.knotAt(i);
            EXPECT_TRUE(helix.isOn(points[i], KvGeTol(1e-9, 1e-9))) << i;
            // This call also moves onHelix to u. The derivative calls below take no parameter and
            // read at that position, so they must come after it.
            EXPECT_TRUE(near(points[i], onHelix.pointAtParameter(u))) << i;
            EXPECT_TRUE(near(d1[i], onHelix.derivative(1))) << numDerivs << " " << i;
            EXPECT_TRUE(near(d2[i], onHelix.derivative(2))) << numDerivs << " " << i;
            EXPECT_TRUE(near(aug.d1At(i), d1[i]));
        }
    }
}

// Reversed, the derivatives at each vertex are those of the source run the
// other way, whether they were sampled at once or are still to be read.
TEST(AugPolyline, ReversedDerivativesRunTheOtherWay) {
    const SampledHelix helix(2.0, 0.5, KvGeImpInterval(0.0, 6.0));
    for (int numDerivs : {0, 2}) {
        KvGeImpAugPolyline3d aug(helix, 1.0, 5.0, 1e-3, numDerivs);
        aug.reverseParam();
        KvGeImpPointOnCurve3d onHelix(&helix);
        ASSERT_EQ(aug.numControlPoints(), 65);
        for (int i = 0; i < 65; ++i) {
            // Reversal maps t to 1 + 5 - t, so the knots still run from 1 to 5: knot 1 now stands
            // for the helix at 5, and knot 5 for the helix at 1.
            const double u = 6.0 - aug.knotAt(i);
            EXPECT_TRUE(near(aug.pointAt(i), onHelix.pointAtParameter(u))) << i;
            EXPECT_TRUE(near(aug.d1At(i), -onHelix.derivative(1))) << numDerivs << " " << i;
            // The second derivative keeps its sign, because running the other way negates it
            // twice.
            EXPECT_TRUE(near(aug.d2At(i), onHelix.derivative(2))) << numDerivs << " " << i;
        }
    }
}

TEST(AugPolyline, BuiltFromDataHasNoSource) {
    const KvGeVector3dArray d1 = vectorsOf({{1, 0, 0}, {0, 1, 0}, {0, 1, 0}});
    const KvGeImpAugPolyline3d aug(pointsOf({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}), d1);
    EXPECT_EQ(aug.source(), nullptr);
    // Without given knots they are summed chord lengths: 0, then 3, then 3 + 4 = 7.
    EXPECT_EQ(aug.knotAt(2), 7.0);
    KvGeVector3dArray out;
    aug.getD2Vectors(out);
    // With no source to read from, missing second derivatives stay missing: the array comes back
    // empty, and d2At gives the zero vector instead of failing.
    EXPECT_EQ(out.length(), 0);
    EXPECT_TRUE(near(aug.d2At(0), KvGeVector3d()));
    aug.getD1Vectors(out);
    EXPECT_EQ(out.length(), 3);
    const KvGeImpAugPolyline3d withKnots(knotsOf({0, 1, 2}), pointsOf({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}),
                                        d1);
    EXPECT_EQ(withKnots.endParam(), 2.0);
    // The knots differ, 0, 1, 2 against 0, 3, 7, and the two still compare equal. The first
    // derivatives do count: the next check changes just the last one, from (0, 1, 0) to (0, 2, 0),
    // and equality is lost.
    EXPECT_TRUE(withKnots.isEqualTo(aug, kvGeGlobalTol)) << "knots are not compared";
    EXPECT_FALSE(KvGeImpAugPolyline3d(pointsOf({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}),
                                      vectorsOf({{1, 0, 0}, {0, 1, 0}, {0, 2, 0}}))
                     .isEqualTo(aug, kvGeGlobalTol));
}

TEST(AugPolyline, SplitAtAMidpointAveragesTheDerivatives) {
    const KvGeImpAugPolyline3d aug(pointsOf({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}),
                                   vectorsOf({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    KvGeImpCurve3d* first = nullptr;
    KvGeImpCurve3d* second = nullptr;
    // The chord knots are 0, 2, 4, so 3.0 falls halfway along the second span. Both pieces get the
    // new vertex (2, 1, 0), which makes 3 vertices in the first and 2 in the second, with the
    // derivative ((1, 1, 0) + (0, 1, 0)) / 2 = (0.5, 1, 0).
    aug.split(3.0, first, second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* a = static_cast<KvGeImpAugPolyline3d*>(first);
    auto* b = static_cast<KvGeImpAugPolyline3d*>(second);
    EXPECT_EQ(a->entityType(), 41);
    ASSERT_EQ(a->numControlPoints(), 3);
    ASSERT_EQ(b->numControlPoints(), 2);
    EXPECT_TRUE(near(a->pointAt(2), KvGePoint3d(2, 1, 0)));
    EXPECT_TRUE(near(b->pointAt(0), KvGePoint3d(2, 1, 0)));
    EXPECT_TRUE(near(a->d1At(2), KvGeVector3d(0.5, 1, 0)));
    EXPECT_TRUE(near(b->d1At(0), KvGeVector3d(0.5, 1, 0)));
    EXPECT_TRUE(near(b->d1At(1), KvGeVector3d(0, 1, 0)));
    // The pieces keep the parameters of the whole: the second starts at 3.0, not at 0.
    EXPECT_EQ(a->endParam(), 3.0);
    EXPECT_EQ(b->startParam(), 3.0);
    // The pieces belong to the caller. They are freed here because the same two pointers take the
    // next split's results.
    delete first;
    delete second;

    KvGeImpAugPolyline3d flat(aug);
    // The code given here passes on to the pieces of a split: entityType returns it negated and
    // type(true) as it is, where the pieces above answered 41.
    flat.attach2d(nullptr, 35);
    flat.split(1.0, first, second);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->entityType(), -35);
    EXPECT_EQ(first->type(true), 35);
    delete first;
    delete second;
}

TEST(AugPolyline, SettersTransformsAndCopies) {
    const SampledHelix helix(1.0, 0.2, KvGeImpInterval(0.0, 3.0));
    KvGeImpAugPolyline3d aug(helix, 0.0, 3.0, 1e-3, 0);
    // The polyline was built with numDerivs 0, so the other entries must be read from the source
    // before one is overwritten. Entry 4 below shows that they still hold the helix's derivatives.
    aug.setD1At(3, KvGeVector3d(7, 7, 7));  // completes the array first
    EXPECT_TRUE(near(aug.d1At(3), KvGeVector3d(7, 7, 7)));
    KvGeImpPointOnCurve3d onHelix(&helix);
    EXPECT_TRUE(near(aug.d1At(4), onHelix.derivativeAtParameter(1, aug.knotAt(4))));
    aug.setPointAt(0, KvGePoint3d(5, 5, 5));
    EXPECT_TRUE(near(aug.pointAt(0), KvGePoint3d(5, 5, 5)));
    // Moving a vertex leaves the knots alone: they stay at the sampling step, 3 / 64, and are not
    // recomputed from the new chord. The value is exact in binary, so plain equality will do.
    EXPECT_EQ(aug.knotAt(1), 3.0 / 64.0);
    aug.setApproxTolerance(0.5);
    EXPECT_EQ(aug.approxTolerance(), 0.5);
    aug.setD2At(2, KvGeVector3d(1, 2, 3));
    EXPECT_TRUE(near(aug.d2At(2), KvGeVector3d(1, 2, 3)));

    KvGeImpAugPolyline3d copy(aug);
    EXPECT_EQ(copy.source(), &helix);
    EXPECT_TRUE(copy.isEqualTo(aug, kvGeGlobalTol));
    // The axis misses the origin, so points and vectors are mapped differently: points also take
    // the translation, while derivatives just turn.
    const KvGeMatrix3d m = KvGeMatrix3d::rotation(0.7, KvGeVector3d(1, 1, 0), KvGePoint3d(1, 0, 2));
    copy.transformBy(m);
    KvGeVector3d turned = aug.d1At(5);
    turned.transformBy(m);
    EXPECT_TRUE(near(copy.d1At(5), turned));
    EXPECT_TRUE(near(copy.pointAt(5), m * aug.pointAt(5)));
    copy.transformBy(m.inverse());
    // The looser tolerance absorbs the rounding of a rotation followed by its inverse.
    EXPECT_TRUE(copy.isEqualTo(aug, KvGeTol(1e-9, 1e-9)));

    KvGeImpAugPolyline3d assigned;
    assigned = aug;
    // Copy construction above kept the source, assignment does not take it over. Equality ignores
    // the source, so the next check still holds.
    EXPECT_EQ(assigned.source(), nullptr) << "assignment leaves the source";
    EXPECT_TRUE(assigned.isEqualTo(aug, kvGeGlobalTol));
    EXPECT_EQ(assigned.approxTolerance(), 0.5);
}

TEST(AugPolyline, FollowsItsCurveUnderTheSampleLink) {
    SampledHelix helix(1.0, 0.2, KvGeImpInterval(0.0, 3.0));
    // Allocated next to the helix and never deleted in this test: once linked, its lifetime is
    // governed by the link.
    auto* aug = new (KvGeImpAugPolyline3d::allocTag(), &helix)
        KvGeImpAugPolyline3d(helix, 0.0, 3.0, 1e-3, 2);
    ASSERT_NE(aug, nullptr);
    ASSERT_TRUE(helix.addLink(aug, KvGeImpAugPolyline3d::kCurveRelation));
    // Called only after addLink, since the link is what makes the answer false.
    EXPECT_FALSE(aug->deleteIfUnkept()) << "the link keeps it";

    // A rotation carries the samples along.
    const KvGeMatrix3d turn = KvGeMatrix3d::rotation(1.0, KvGeVector3d::kZAxis, KvGePoint3d());
    // Taken by value before the helix turns, because the linked polyline is changed in place by
    // the transform.
    const KvGePoint3d before = aug->pointAt(10);
    helix.transformBy(turn);
    ASSERT_EQ(helix.countLinksAsFirst(KvGeImpAugPolyline3d::kCurveRelation), 1);
    EXPECT_TRUE(near(aug->pointAt(10), turn * before));
    // The knots are untouched by the rotation, so vertex 10 is still the turned helix at the same
    // parameter.
    EXPECT_TRUE(near(aug->pointAt(10), helix.evalPoint(aug->knotAt(10))));

    // Scaling by 2 spreads them too far: the polyline goes.
    helix.transformBy(KvGeMatrix3d::scaling(2.0, KvGePoint3d()));
    // With the link gone the polyline is gone too, so aug must not be used from here on.
    EXPECT_EQ(helix.countLinksAsFirst(KvGeImpAugPolyline3d::kCurveRelation), 0);

    // So does any modification of the curve.
    auto* again = new (KvGeImpAugPolyline3d::allocTag(), &helix)
        KvGeImpAugPolyline3d(helix, 0.0, 3.0, 1e-3, 0);
    ASSERT_TRUE(helix.addLink(again, KvGeImpAugPolyline3d::kCurveRelation));
    EXPECT_FALSE(again->deleteIfUnkept());
    // Changing the curve's shape leaves no transform that could carry the samples along, so the
    // link is dropped.
    helix.setCoefficient(0, 3.0);
    EXPECT_EQ(helix.countLinksAsFirst(KvGeImpAugPolyline3d::kCurveRelation), 0);

    // One still linked when the curve goes is released with it.
    auto* last = new (KvGeImpAugPolyline3d::allocTag(), &helix) KvGeImpAugPolyline3d();
    // Even a default-built polyline, with no samples, can be linked. The helix releases it at the
    // end of the scope, so a delete here would free it twice.
    ASSERT_TRUE(helix.addLink(last, KvGeImpAugPolyline3d::kCurveRelation));
    EXPECT_FALSE(last->deleteIfUnkept());
}

TEST(AugPolyline, SampledFromAPolyline) {
    // A degree-1 source yields its own vertices between the two ends.
    const KvGeImpPolyline3d source(pointsOf({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}));
    // The source has knots 0, 3, 7. Cutting it to [1, 6] keeps the inner knot 3 and adds the ends:
    // 1 lies at (1, 0, 0), and 6 lies 3 along the second leg, at (3, 3, 0).
    const KvGeImpAugPolyline3d aug(source, 1.0, 6.0, 1e-3, 2);
    ASSERT_EQ(aug.numControlPoints(), 3);
    const double knots[] = {1.0, 3.0, 6.0};
    const KvGePoint3d points[] = {{1, 0, 0}, {3, 0, 0}, {3, 3, 0}};
    // At the corner, knot 3, the derivative is that of the leg that starts there, (0, 1, 0), not
    // of the one that ends there.
    const KvGeVector3d d1[] = {{1, 0, 0}, {0, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(aug.knotAt(i), knots[i]) << i;
        EXPECT_TRUE(near(aug.pointAt(i), points[i])) << i;
        EXPECT_TRUE(near(aug.d1At(i), d1[i])) << i;
        EXPECT_TRUE(near(aug.d2At(i), KvGeVector3d())) << i;
    }
}
