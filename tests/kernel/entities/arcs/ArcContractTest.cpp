// Circular and elliptical arcs in the curve contract (CurveContract.h): full
// and partial, tilted out of the axes' planes, clockwise in the plane, one
// ellipse whose minor radius is the larger and one sweep beyond a turn.
#include "tests/kernel/entities/curve/CurveContract.h"

#include <cmath>
#include <numbers>

#include "kernel/entities/arcs/KvGeCircArc2d.h"
#include "kernel/entities/arcs/KvGeCircArc3d.h"
#include "kernel/entities/arcs/KvGeEllipArc2d.h"
#include "kernel/entities/arcs/KvGeEllipArc3d.h"

namespace {

using namespace kvtest;
using T = KvGeEntityType;

// Orthonormal axes of a plane tilted against every axis plane.
const KvGeVector3d kMajor = KvGeVector3d(1, 2, 2) / 3.0;
// Each axis has length 1, since (1 + 4 + 4) / 9 = 1, and their dot product is (2 + 2 - 4) / 9 = 0.
// An edit to one vector has to keep both properties, or the ellipse rows below no longer get
// perpendicular unit axes.
const KvGeVector3d kMinor = KvGeVector3d(2, 1, -2) / 3.0;
const KvGePoint3d kCentre(1, -2, 3);
// The x and y axes turned by 0.3 rad, so the 2-D ellipses are not aligned with the coordinate
// axes. The minor axis lies a quarter turn counterclockwise from the major one.
const KvGeVector2d kMajor2d(std::cos(0.3), std::sin(0.3));
const KvGeVector2d kMinor2d(-std::sin(0.3), std::cos(0.3));

// The list runs from the handle's own type up to the root, kObject. Only the value 2 picks the 2-D
// chain; every other dimension gets the 3-D one.
std::vector<int> kindsOf(int own, int dimension) {
    if (dimension == 2) return {own, T::kCurve2d, T::kEntity2d, T::kObject};
    return {own, T::kCurve3d, T::kEntity3d, T::kObject};
}

// One implementation class serves all four handles.
const std::vector<int> kImpKinds = {T::kEllipArc3d, T::kCurve3d, T::kEntity3d, T::kObject};

// The table is built on the first call and then kept. Each make lambda can use kCentre, kMajor and
// the other constants without a capture because they live at namespace scope.
const std::vector<CurveContractRow>& arcRows() {
    static const std::vector<CurveContractRow> rows = {
        {.name = "CircArc3dFull",
         .make =
             [] {
                 // The normal has length sqrt(3), so this row also passes the constructor a
                 // direction that is not a unit vector.
                 return contractCurve3d<KvGeCircArc3d>(KvGePoint3d(1, 2, 3), KvGeVector3d(1, 1, 1),
                                                       2.0);
             },
         .kinds = kindsOf(T::kCircArc3d, 3),
         .impKinds = kImpKinds,
         .splitKeepsParameters = true},
        {.name = "CircArc3dPartial",
         .make =
             [] {
                 // The reference direction is derived from the normal, so the two stay
                 // perpendicular if the normal is changed. The angles 0.4 to 2.9 give a sweep of
                 // 2.5 rad.
                 const KvGeVector3d normal(0.3, -0.5, 1);
                 return contractCurve3d<KvGeCircArc3d>(KvGePoint3d(-1, 0.5, 2), normal,
                                                       normal.perpendicularVector(), 1.5, 0.4, 2.9);
             },
         .kinds = kindsOf(T::kCircArc3d, 3),
         .impKinds = kImpKinds,
         .splitKeepsParameters = true},
        {.name = "EllipArc3dFull",
         .make = [] { return contractCurve3d<KvGeEllipArc3d>(kCentre, kMajor, kMinor, 2.0, 1.0); },
         .kinds = kindsOf(T::kEllipArc3d, 3),
         .impKinds = kImpKinds,
         .splitKeepsParameters = true},
        {.name = "EllipArc3dPartial",
         .make =
             [] {
                 // The interval starts below zero and passes through it: -1.0 to 1.7, a sweep of
                 // 2.7 rad.
                 return contractCurve3d<KvGeEllipArc3d>(kCentre, kMajor, kMinor, 3.0, 1.2, -1.0,
                                                        1.7);
             },
         .kinds = kindsOf(T::kEllipArc3d, 3),
         .impKinds = kImpKinds,
         .splitKeepsParameters = true},
        {.name = "EllipArc3dTall",
         .make =
             [] {
                 // The radius along kMajor is 1.0 and along kMinor 3.0. The sweep of 3.5 rad is
                 // more than half a turn.
                 return contractCurve3d<KvGeEllipArc3d>(kCentre, kMajor, kMinor, 1.0, 3.0, 2.0,
                                                        5.5);
             },
         .kinds = kindsOf(T::kEllipArc3d, 3),
         .impKinds = kImpKinds,
         .splitKeepsParameters = true},
        {.name = "EllipArc3dBeyondATurn",
         .make =
             [] {
                 // From -2.0 to 5.0 is 7 rad, about 0.717 more than a full turn. The parameters
                 // -2.0 and about 4.283 therefore give the same point, which is why this row alone
                 // sets repeatsPoints.
                 return contractCurve3d<KvGeEllipArc3d>(kCentre, kMajor, kMinor, 2.5, 0.8, -2.0,
                                                        5.0);
             },
         .kinds = kindsOf(T::kEllipArc3d, 3),
         .impKinds = kImpKinds,
         .splitKeepsParameters = true,
         .repeatsPoints = true},
        {.name = "CircArc2dFull",
         .make = [] { return contractCurve2d<KvGeCircArc2d>(KvGePoint2d(1, 1), 2.0); },
         .kinds = kindsOf(T::kCircArc2d, 2),
         .impKinds = kImpKinds,
         .splitKeepsParameters = true},
        {.name = "CircArc2dClockwise",
         .make =
             [] {
                 // The reference direction lies at 45 degrees and the last argument selects the
                 // clockwise sense. The radius and angles match those of CircArc3dPartial.
                 return contractCurve2d<KvGeCircArc2d>(KvGePoint2d(1, -1), 1.5, 0.4, 2.9,
                                                       KvGeVector2d(1, 1).normal(), true);
             },
         .kinds = kindsOf(T::kCircArc2d, 2),
         .impKinds = kImpKinds,
         .splitKeepsParameters = true},
        {.name = "EllipArc2dFull",
         .make =
             [] {
                 return contractCurve2d<KvGeEllipArc2d>(KvGePoint2d(0.5, 1), kMajor2d, kMinor2d,
                                                        2.0, 1.0);
             },
         .kinds = kindsOf(T::kEllipArc2d, 2),
         .impKinds = kImpKinds,
         .splitKeepsParameters = true},
        {.name = "EllipArc2dClockwise",
         .make =
             [] {
                 // No flag is passed here: negating the minor axis makes a growing parameter run
                 // clockwise. Radii and angles are those of EllipArc3dPartial.
                 return contractCurve2d<KvGeEllipArc2d>(KvGePoint2d(0.5, 1), kMajor2d, -kMinor2d,
                                                        3.0, 1.2, -1.0, 1.7);
             },
         .kinds = kindsOf(T::kEllipArc2d, 2),
         .impKinds = kImpKinds,
         .splitKeepsParameters = true},
    };
    return rows;
}

// GoogleTest runs the whole CurveContract suite once per row. The names it gets from the name
// function must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Arcs, CurveContract, testing::ValuesIn(arcRows()),
                         kvtest::curveContractRowName);

}  // namespace
