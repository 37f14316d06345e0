// NURBS and cubic spline curves in the curve contract (CurveContract.h).
#include "tests/kernel/entities/curve/CurveContract.h"

#include <cmath>
#include <vector>

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/splines/nurbs/KvGeCubicSplineCurve3d.h"
#include "kernel/splines/nurbs/KvGeNurbCurve2d.h"
#include "kernel/splines/nurbs/KvGeNurbCurve3d.h"
#include "tests/kernel/splines/NurbsTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"

namespace {

using namespace kvtest;
using T = KvGeEntityType;

// The plane's points of the list, z dropped.
KvGePoint2dArray flat(const KvGePoint3dArray& points) {
    KvGePoint2dArray plane;
    for (int i = 0; i < points.length(); ++i) plane.append(KvGePoint2d(points[i].x, points[i].y));
    return plane;
}

// The clamped cubic of the NURBS fixtures: non-uniform knots over [0, 5].
std::unique_ptr<ContractCurve> clampedCubic() {
    return contractCurve3d<KvGeNurbCurve3d>(
        3, knotsOf({0, 0, 0, 0, 1, 2.5, 5, 5, 5, 5}),
        pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {5, 1, 2}, {6, -1, 1}, {8, 0, 0}}));
}

// A full circle of radius 2 in four rational quarters over [0, 2 pi]: closed,
// with double knots where the quarters meet.
std::unique_ptr<ContractCurve> rationalCircle() {
    const double q = std::acos(-1.0) / 2.0;
    const double h = std::sqrt(0.5);
    return contractCurve3d<KvGeNurbCurve3d>(
        2, knotsOf({0, 0, 0, q, q, 2 * q, 2 * q, 3 * q, 3 * q, 4 * q, 4 * q, 4 * q}),
        pointsOf({{2, 0, 0},
                  {2, 2, 0},
                  {0, 2, 0},
                  {-2, 2, 0},
                  {-2, 0, 0},
                  {-2, -2, 0},
                  {0, -2, 0},
                  {2, -2, 0},
                  {2, 0, 0}}),
        doublesOf({1, h, 1, h, 1, h, 1, h, 1}));
}

// Six distinct points and seven knots: one period over [0, 6].
std::unique_ptr<ContractCurve> periodicCubic() {
    return contractCurve3d<KvGeNurbCurve3d>(
        3, knotsOf({0, 1, 1.5, 3, 4, 5.5, 6}),
        pointsOf({{0, 0, 0}, {2, 1, 0}, {4, 0, 1}, {5, 3, 0}, {3, 5, 1}, {0, 4, 0}}), true);
}

// A rational quartic over uniform knots that are not clamped: it runs over
// [k_4, k_(K-5)] = [4, 7], clear of its control polygon's ends.
std::unique_ptr<ContractCurve> unclampedQuartic() {
    return contractCurve3d<KvGeNurbCurve3d>(
        4, knotsOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
        pointsOf({{0, 0, 0}, {1, 3, 1}, {3, 4, -1}, {5, 2, 0}, {6, -1, 2}, {8, 0, 1}, {9, 3, 0}}),
        doublesOf({1, 2, 0.5, 1.5, 1, 0.75, 1}));
}

// A quadratic whose double interior knot at 2 is a corner.
std::unique_ptr<ContractCurve> quadraticWithCorner() {
    return contractCurve3d<KvGeNurbCurve3d>(
        2, knotsOf({0, 0, 0, 1, 2, 2, 3, 3, 3}),
        pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}, {6, 1, -1}, {7, 3, 0}}));
}

// A rational cubic in the plane.
std::unique_ptr<ContractCurve> nurbs2d() {
    return contractCurve2d<KvGeNurbCurve2d>(
        3, knotsOf({0, 0, 0, 0, 0.5, 2, 3, 3, 3, 3}),
        flat(pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 3, 0}, {5, 1, 0}, {6, -1, 0}, {8, 0, 0}})),
        doublesOf({1, 0.8, 1.6, 1, 0.7, 1}));
}

// Through fit points with chord-length parameters.
std::unique_ptr<ContractCurve> cubicSpline() {
    return contractCurve3d<KvGeCubicSplineCurve3d>(
        pointsOf({{0, 0, 0}, {2, 1, 1}, {3, 3, 0}, {5, 4, -1}, {7, 3, 1}}));
}

// A periodic curve is reversed through its open form and comes back with
// the seam's extra knots: the same shape (the NURBS forms tests check it),
// not the same definition, which is what equality compares.
const ContractExcuse kReversedPeriodicKeepsSeamKnots = {
    ContractCheck::Reverse,
    "reversed twice, a periodic curve keeps the knots its open form gave the seam, so it is "
    "not equal to the curve it was"};

const std::vector<CurveContractRow>& nurbsRows() {
    const std::vector<int> nurbs3d = {T::kNurbCurve3d, T::kSplineEnt3d, T::kCurve3d, T::kEntity3d,
                                      T::kObject};
    static const std::vector<CurveContractRow> rows = {
        {.name = "ClampedCubic",
         .make = clampedCubic,
         .kinds = nurbs3d,
         .impKinds = nurbs3d,
         .splitKeepsParameters = true},
        {.name = "RationalCircle",
         .make = rationalCircle,
         .kinds = nurbs3d,
         .impKinds = nurbs3d,
         .splitKeepsParameters = true},
        {.name = "PeriodicCubic",
         .make = periodicCubic,
         .kinds = nurbs3d,
         .impKinds = nurbs3d,
         .splitKeepsParameters = true,
         .excuses = {kReversedPeriodicKeepsSeamKnots}},
        {.name = "UnclampedRationalQuartic",
         .make = unclampedQuartic,
         .kinds = nurbs3d,
         .impKinds = nurbs3d,
         .splitKeepsParameters = true},
        {.name = "QuadraticWithCorner",
         .make = quadraticWithCorner,
         .kinds = nurbs3d,
         .impKinds = nurbs3d,
         .splitKeepsParameters = true,
         .breaks = {2.0}},
        {.name = "Nurbs2d",
         .make = nurbs2d,
         .kinds = {T::kNurbCurve2d, T::kSplineEnt2d, T::kCurve2d, T::kEntity2d, T::kObject},
         .impKinds = nurbs3d,
         .splitKeepsParameters = true},
        {.name = "CubicSpline3d",
         .make = cubicSpline,
         .kinds = {T::kCubicSplineCurve3d, T::kSplineEnt3d, T::kCurve3d, T::kEntity3d,
                   T::kObject},
         .impKinds = nurbs3d,
         // Split pieces carry no fit data: they are plain NURBS curves.
         .headType = T::kNurbCurve3d,
         .tailType = T::kNurbCurve3d,
         .splitKeepsParameters = true},
    };
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Nurbs, CurveContract, testing::ValuesIn(nurbsRows()),
                         kvtest::curveContractRowName);

}  // namespace
