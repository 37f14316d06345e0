// The curve contract's checks for the entities executable, and the rows of the
// test fixture curves, which run the curve base's default algorithms. The
// lines and the arcs add their rows in their own folders.
#include "tests/kernel/entities/curve/CurveContractSuite.h"

#include <cmath>

#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/curve/CurveTestCurves.h"

namespace {

using kvtest::ContractCheck;
using kvtest::CurveContract;
using kvtest::CurveContractRow;
using T = KvGeEntityType;

// A fixture curve placed off the axes, in a base handle; null passes through.
template <class Curve>
KvGeImpCurve3d* placed(Curve* curve) {
    if (curve) curve->transformBy(kvtest::placement());
    return curve;
}

// The chain of a fixture curve, 3-D handle and implementation alike.
const std::vector<int> kFixtureKinds3d = {T::kCurve3d, T::kEntity3d, T::kObject};

// What the fixture curves do not have. The curve base has no default for
// split and reverseParam, and the fixtures answer no pieces and keep their
// direction.
const std::vector<kvtest::ContractExcuse> kFixtureExcuses = {
    {ContractCheck::Split, "the fixture curves answer no pieces (the base has no split)"},
    {ContractCheck::Reverse, "the fixture curves do not reverse (the base has no reverseParam)"},
};

const std::vector<CurveContractRow>& fixtureRows() {
    static const std::vector<CurveContractRow> rows = {
        {.name = "Helix3d",
         .make =
             [] {
                 return kvtest::contractCurve3d<KvGeCurve3d>(
                     placed(new kvtest::TestHelix(2.0, 0.5, KvGeImpInterval(-3.0, 4.0))));
             },
         .kinds = kFixtureKinds3d,
         .impKinds = kFixtureKinds3d,
         .excuses = kFixtureExcuses},
        // Periodic and closed.
        {.name = "Circle3d",
         .make =
             [] {
                 return kvtest::contractCurve3d<KvGeCurve3d>(
                     placed(new kvtest::TestHelix(1.5, 0.0, KvGeImpInterval(0.0, 2.0 * M_PI))));
             },
         .kinds = kFixtureKinds3d,
         .impKinds = kFixtureKinds3d,
         .excuses = kFixtureExcuses},
        {.name = "Bezier3d",
         .make =
             [] {
                 return kvtest::contractCurve3d<KvGeCurve3d>(
                     placed(new kvtest::TestBezier({0, 0, 0}, {1, 2, 0.5}, {3, -1, 1}, {4, 1, 0})));
             },
         .kinds = kFixtureKinds3d,
         .impKinds = kFixtureKinds3d,
         .excuses = kFixtureExcuses},
        {.name = "Bezier2d",
         .make =
             [] {
                 auto* bezier =
                     new kvtest::TestBezier({-1, 0.5, 0}, {1, 2, 0}, {3, -1, 0}, {4, 1, 0});
                 // As a 2-D curve's own pieces come: already under the 2-D code.
                 if (bezier) bezier->attach2d(nullptr, T::kCurve2d);
                 return kvtest::contractCurve2d<KvGeCurve2d>(bezier);
             },
         .kinds = {T::kCurve2d, T::kEntity2d, T::kObject},
         .impKinds = kFixtureKinds3d,
         .excuses = kFixtureExcuses},
    };
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Fixture, CurveContract, testing::ValuesIn(fixtureRows()),
                         kvtest::curveContractRowName);

}  // namespace
