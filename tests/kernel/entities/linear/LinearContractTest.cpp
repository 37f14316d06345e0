// Lines, rays and segments in the curve contract (CurveContract.h).
#include "tests/kernel/entities/curve/CurveContract.h"

#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/linear/KvGeRay2d.h"
#include "kernel/entities/linear/KvGeRay3d.h"

namespace {

using namespace kvtest;
using T = KvGeEntityType;

const KvGePoint3d kOrigin(1, -2, 3);
const KvGeVector3d kDirection(2, 1, -1);
const KvGePoint2d kOrigin2d(1, -2);
const KvGeVector2d kDirection2d(2, 1);

// The curve over another interval; an empty handle stays empty.
std::unique_ptr<kvtest::ContractCurve> over(std::unique_ptr<kvtest::ContractCurve> curve,
                                            double lower, double upper) {
    curve->setInterval(KvGeInterval(lower, upper));
    return curve;
}

// A ray run the other way: bounded above only.
std::unique_ptr<kvtest::ContractCurve> reversed(std::unique_ptr<kvtest::ContractCurve> ray) {
    ray->reverse();
    return ray;
}

// Reported, not yet fixed: a line has no bounded end for its oriented block
// (KvGeImpLinearEnt3d::boundBlock) to stand on, so the block's base lies at
// parameter -1e12. The block is then a prism 2e-8 thick whose base corner
// lies some 1e12 away from the entity's own point, and its corners carry
// about 1e-4 of rounding across the line; about one sample in eleven is
// refused. Only a swell beyond the block's 1e-8 would cover that.
const kvtest::ContractExcuse kFarOrientedBlock = {
    kvtest::ContractCheck::OrientedBoundBlock,
    "the oriented block of a line without bounded end has its base corner at parameter -1e12: "
    "samples of the entity tested from there are refused by rounding (~1e-4 against a 2e-8 "
    "thick prism)",
    true};

const std::vector<CurveContractRow>& linearRows() {
    const std::vector<int> kinds3d = {T::kLinearEnt3d, T::kCurve3d, T::kEntity3d, T::kObject};
    const std::vector<int> kinds2d = {T::kLinearEnt2d, T::kCurve2d, T::kEntity2d, T::kObject};
    // Whatever handle they serve, the implementations are linear entities.
    const std::vector<int> impKinds = kinds3d;
    auto with = [](int own, std::vector<int> rest) {
        rest.insert(rest.begin(), own);
        return rest;
    };
    static const std::vector<CurveContractRow> rows = {
        {.name = "Line3d",
         .make = [] { return contractCurve3d<KvGeLine3d>(kOrigin, kDirection); },
         .kinds = with(T::kLine3d, kinds3d),
         .impKinds = impKinds,
         // Either side of the split point a ray.
         .headType = T::kRay3d,
         .tailType = T::kRay3d,
         .windowLower = -3.0,
         .windowUpper = 4.0,
         .excuses = {kFarOrientedBlock}},
        {.name = "Ray3d",
         .make = [] { return contractCurve3d<KvGeRay3d>(kOrigin, kDirection); },
         .kinds = with(T::kRay3d, kinds3d),
         .impKinds = impKinds,
         .headType = T::kLineSeg3d,
         .tailType = T::kRay3d,
         .windowUpper = 4.0},
        {.name = "ReversedRay3d",
         .make = [] { return reversed(contractCurve3d<KvGeRay3d>(kOrigin, kDirection)); },
         .kinds = with(T::kRay3d, kinds3d),
         .impKinds = impKinds,
         .headType = T::kRay3d,
         .tailType = T::kLineSeg3d,
         .windowLower = -4.0},
        {.name = "LineSeg3d",
         .make = [] { return contractCurve3d<KvGeLineSeg3d>(kOrigin, KvGePoint3d(4, 2, 1)); },
         .kinds = with(T::kLineSeg3d, kinds3d),
         .impKinds = impKinds},
        // Its interval away from [0, 1].
        {.name = "LineSeg3dOver2To5",
         .make = [] { return over(contractCurve3d<KvGeLineSeg3d>(kOrigin, kDirection), 2.0, 5.0); },
         .kinds = with(T::kLineSeg3d, kinds3d),
         .impKinds = impKinds},
        {.name = "Line2d",
         .make = [] { return contractCurve2d<KvGeLine2d>(kOrigin2d, kDirection2d); },
         .kinds = with(T::kLine2d, kinds2d),
         .impKinds = impKinds,
         .headType = T::kRay2d,
         .tailType = T::kRay2d,
         .windowLower = -3.0,
         .windowUpper = 4.0,
         .excuses = {kFarOrientedBlock}},
        {.name = "Ray2d",
         .make = [] { return contractCurve2d<KvGeRay2d>(kOrigin2d, kDirection2d); },
         .kinds = with(T::kRay2d, kinds2d),
         .impKinds = impKinds,
         .headType = T::kLineSeg2d,
         .tailType = T::kRay2d,
         .windowUpper = 4.0},
        {.name = "ReversedRay2d",
         .make = [] { return reversed(contractCurve2d<KvGeRay2d>(kOrigin2d, kDirection2d)); },
         .kinds = with(T::kRay2d, kinds2d),
         .impKinds = impKinds,
         .headType = T::kRay2d,
         .tailType = T::kLineSeg2d,
         .windowLower = -4.0},
        {.name = "LineSeg2d",
         .make = [] { return contractCurve2d<KvGeLineSeg2d>(kOrigin2d, KvGePoint2d(-3, 0.5)); },
         .kinds = with(T::kLineSeg2d, kinds2d),
         .impKinds = impKinds},
    };
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Linear, CurveContract, testing::ValuesIn(linearRows()),
                         kvtest::curveContractRowName);

}  // namespace
