// Polylines and augmented polylines in the curve contract (CurveContract.h).
#include "tests/kernel/entities/curve/CurveContract.h"

#include <initializer_list>

#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/polyline/KvGeAugPolyline3d.h"
#include "kernel/splines/polyline/KvGePolyline2d.h"
#include "kernel/splines/polyline/KvGePolyline3d.h"

namespace {

using namespace kvtest;
using T = KvGeEntityType;

// A bent, twisted path; in 2-D its shadow on z = 0.
const KvGePoint3d kVertices[] = {{0, 0, 0}, {3, 0, 1}, {3, 4, -1}, {1, 5, 2}, {-1, 3, 2}};
// First derivatives at the vertices, as a sampled curve would give them.
const KvGeVector3d kTangents[] = {
    {1, 0, 0.5}, {0.5, 1, 0}, {-0.5, 1, 0.5}, {-1, 0, 0.5}, {-1, -1, 0}};

KvGePoint3dArray vertices3d() {
    KvGePoint3dArray points;
    for (const KvGePoint3d& p : kVertices) points.append(p);
    return points;
}

KvGePoint2dArray vertices2d() {
    KvGePoint2dArray points;
    for (const KvGePoint3d& p : kVertices) points.append(KvGePoint2d(p.x, p.y));
    return points;
}

KvGeVector3dArray tangents() {
    KvGeVector3dArray vectors;
    for (const KvGeVector3d& v : kTangents) vectors.append(v);
    return vectors;
}

// Parameters not proportional to the chords: the speed changes at every vertex.
const double kUniformKnots[] = {0.0, 1.0, 2.0, 3.0, 4.0};

KvGeKnotVector uniformKnots() {
    KvGeKnotVector knots(kvGeKnotTolerance);
    for (double k : kUniformKnots) knots.append(k);
    return knots;
}

// Chord-length knots of the vertices, as the constructors make them.
std::vector<double> chordKnots(bool flat) {
    std::vector<double> knots = {0.0};
    for (std::size_t i = 1; i < std::size(kVertices); ++i) {
        KvGePoint3d a = kVertices[i - 1], b = kVertices[i];
        if (flat) a.z = b.z = 0.0;
        knots.push_back(knots.back() + a.distanceTo(b));
    }
    return knots;
}

// Known kernel failures, reported and not yet fixed: split cuts the
// vertices, not the interval, so a polyline over part of its knots gives
// pieces at its interval's ends, and pieces that reach to the first and the
// last vertex beyond that interval.
const kvtest::ContractExcuse kSplitIgnoresTheInterval = {
    kvtest::ContractCheck::Split,
    "the split cuts the vertices, not the interval: pieces at the interval's ends, and pieces "
    "over [0, t] and [t, 14.2] instead of [1.5, t] and [t, 9]",
    true};

const std::vector<CurveContractRow>& polylineRows() {
    const std::vector<int> polyline3d = {T::kPolyline3d, T::kSplineEnt3d, T::kCurve3d, T::kEntity3d,
                                         T::kObject};
    static const std::vector<CurveContractRow> rows = {
        {.name = "Polyline3d",
         .make = [] { return contractCurve3d<KvGePolyline3d>(vertices3d()); },
         .kinds = polyline3d,
         .impKinds = polyline3d,
         .splitKeepsParameters = true,
         .breaks = chordKnots(false)},
        {.name = "Polyline3dWithKnots",
         .make = [] { return contractCurve3d<KvGePolyline3d>(uniformKnots(), vertices3d()); },
         .kinds = polyline3d,
         .impKinds = polyline3d,
         .splitKeepsParameters = true,
         .breaks = {std::begin(kUniformKnots), std::end(kUniformKnots)}},
        // Over a part of its knots, from inside one span to inside another.
        {.name = "Polyline3dPart",
         .make =
             [] {
                 auto curve = contractCurve3d<KvGePolyline3d>(vertices3d());
                 curve->setInterval(KvGeInterval(1.5, 9.0));
                 return curve;
             },
         .kinds = polyline3d,
         .impKinds = polyline3d,
         .splitKeepsParameters = true,
         .breaks = chordKnots(false),
         .excuses = {kSplitIgnoresTheInterval}},
        {.name = "Polyline2d",
         .make = [] { return contractCurve2d<KvGePolyline2d>(vertices2d()); },
         .kinds = {T::kPolyline2d, T::kSplineEnt2d, T::kCurve2d, T::kEntity2d, T::kObject},
         .impKinds = polyline3d,
         .splitKeepsParameters = true,
         .breaks = chordKnots(true)},
        {.name = "AugPolyline3d",
         .make = [] { return contractCurve3d<KvGeAugPolyline3d>(vertices3d(), tangents()); },
         .kinds = {T::kAugPolyline3d, T::kPolyline3d, T::kSplineEnt3d, T::kCurve3d, T::kEntity3d,
                   T::kObject},
         .impKinds = {T::kAugPolyline3d, T::kPolyline3d, T::kSplineEnt3d, T::kCurve3d, T::kEntity3d,
                      T::kObject},
         .splitKeepsParameters = true,
         .breaks = chordKnots(false)},
    };
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Polylines, CurveContract, testing::ValuesIn(polylineRows()),
                         kvtest::curveContractRowName);

}  // namespace
