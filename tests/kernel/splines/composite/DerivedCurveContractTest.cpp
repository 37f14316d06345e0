// Composite and offset curves in the curve contract (CurveContract.h): a
// segment followed by an arc, a closed profile, a 2-D composite, and
// offsets of a segment, an ellipse and a composite. The handles are made
// from the caller's curve handles, which go before the rows' curves do:
// the derived curves keep what those were.
#include "tests/kernel/entities/curve/CurveContract.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "kernel/entities/arcs/KvGeCircArc2d.h"
#include "kernel/entities/arcs/KvGeCircArc3d.h"
#include "kernel/entities/arcs/KvGeEllipArc3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/splines/composite/KvGeCompositeCurve2d.h"
#include "kernel/splines/composite/KvGeCompositeCurve3d.h"
#include "kernel/splines/offset/KvGeOffsetCurve2d.h"
#include "kernel/splines/offset/KvGeOffsetCurve3d.h"

namespace {

using namespace kvtest;
using T = KvGeEntityType;

constexpr double kPi = std::numbers::pi;

KvGePointerArray listOf(std::initializer_list<const void*> handles) {
    KvGePointerArray list;
    for (const void* h : handles) list.append(const_cast<void*>(h));
    return list;
}

std::vector<int> kindsOf(int own, int dimension) {
    if (dimension == 2) return {own, T::kCurve2d, T::kEntity2d, T::kObject};
    return {own, T::kCurve3d, T::kEntity3d, T::kObject};
}

const std::vector<int> kCompositeImp = {T::kCompositeCurve3d, T::kCurve3d, T::kEntity3d,
                                        T::kObject};
const std::vector<int> kOffsetImp = {T::kOffsetCurve3d, T::kCurve3d, T::kEntity3d, T::kObject};

// The composite's parameter keeps following arc length: a similarity that
// scales by 1.5 scales the breakpoints, and with them the interval, so the
// moved curve is the image at 1.5 times the parameter, not at the same one.
const ContractExcuse kParameterFollowsLength = {
    ContractCheck::Transform,
    "a scaling motion scales the composite's breakpoints and interval with the lengths: the "
    "image of t lies at the scaled parameter"};

// The segment from (0, 0, 0) to (3, 0, 0) and, tangent to it, a quarter
// circle of radius 2 rising out of the XY plane: breakpoints 0, 3, 3 + pi.
KvGeCompositeCurve3d segmentAndArc() {
    const KvGeLineSeg3d segment(KvGePoint3d(0, 0, 0), KvGePoint3d(3, 0, 0));
    const KvGeCircArc3d arc(KvGePoint3d(3, 0, 2), KvGeVector3d(0, -1, 0), KvGeVector3d(0, 0, -1),
                            2.0, 0.0, kPi / 2.0);
    return KvGeCompositeCurve3d(listOf({&segment, &arc}));
}

// A rectangle of 6 by 4 with corners rounded by 1, counter-clockwise.
KvGeCompositeCurve3d roundedRectangle() {
    const KvGeVector3d up(0, 0, 1), x(1, 0, 0);
    const KvGeLineSeg3d s1(KvGePoint3d(1, 0, 0), KvGePoint3d(5, 0, 0));
    const KvGeCircArc3d a1(KvGePoint3d(5, 1, 0), up, x, 1.0, -kPi / 2.0, 0.0);
    const KvGeLineSeg3d s2(KvGePoint3d(6, 1, 0), KvGePoint3d(6, 3, 0));
    const KvGeCircArc3d a2(KvGePoint3d(5, 3, 0), up, x, 1.0, 0.0, kPi / 2.0);
    const KvGeLineSeg3d s3(KvGePoint3d(5, 4, 0), KvGePoint3d(1, 4, 0));
    const KvGeCircArc3d a3(KvGePoint3d(1, 3, 0), up, x, 1.0, kPi / 2.0, kPi);
    const KvGeLineSeg3d s4(KvGePoint3d(0, 3, 0), KvGePoint3d(0, 1, 0));
    const KvGeCircArc3d a4(KvGePoint3d(1, 1, 0), up, x, 1.0, kPi, 1.5 * kPi);
    return KvGeCompositeCurve3d(listOf({&s1, &a1, &s2, &a2, &s3, &a3, &s4, &a4}));
}

std::vector<double> roundedRectangleBreaks() {
    std::vector<double> breaks = {0.0};
    for (double step : {4.0, kPi / 2, 2.0, kPi / 2, 4.0, kPi / 2, 2.0, kPi / 2})
        breaks.push_back(breaks.back() + step);
    return breaks;
}

const std::vector<CurveContractRow>& derivedRows() {
    static const std::vector<CurveContractRow> rows = {
        {.name = "CompositeSegmentAndArc",
         .make = [] { return contractCurve3d<KvGeCompositeCurve3d>(segmentAndArc()); },
         .kinds = kindsOf(T::kCompositeCurve3d, 3),
         .impKinds = kCompositeImp,
         .splitKeepsParameters = true,
         .breaks = {3.0},
         .excuses = {kParameterFollowsLength}},
        {.name = "CompositeClosedProfile",
         .make = [] { return contractCurve3d<KvGeCompositeCurve3d>(roundedRectangle()); },
         .kinds = kindsOf(T::kCompositeCurve3d, 3),
         .impKinds = kCompositeImp,
         .splitKeepsParameters = true,
         .breaks = roundedRectangleBreaks(),
         .excuses = {kParameterFollowsLength}},
        {.name = "Composite2d",
         .make =
             [] {
                 // A corner: the speed stays, the direction turns.
                 const KvGeLineSeg2d segment(KvGePoint2d(-1, 0), KvGePoint2d(1, 1));
                 const KvGeCircArc2d arc(KvGePoint2d(1, 3), 2.0, -kPi / 2.0, kPi / 4.0,
                                         KvGeVector2d(1, 0), false);
                 return contractCurve2d<KvGeCompositeCurve2d>(listOf({&segment, &arc}));
             },
         .kinds = kindsOf(T::kCompositeCurve2d, 2),
         .impKinds = kCompositeImp,
         .splitKeepsParameters = true,
         .breaks = {std::sqrt(5.0)},
         .excuses = {kParameterFollowsLength}},
        {.name = "OffsetOfSegment",
         .make =
             [] {
                 const KvGeLineSeg3d segment(KvGePoint3d(1, 0, 2), KvGePoint3d(4, 2, 1));
                 return contractCurve3d<KvGeOffsetCurve3d>(segment, KvGeVector3d(1, -1, -1),
                                                           0.75);
             },
         .kinds = kindsOf(T::kOffsetCurve3d, 3),
         .impKinds = kOffsetImp,
         .splitKeepsParameters = true},
        {.name = "OffsetOfEllipse",
         .make =
             [] {
                 const KvGeEllipArc3d ellipse(KvGePoint3d(1, -1, 0.5), KvGeVector3d(1, 2, 2) / 3.0,
                                              KvGeVector3d(2, 1, -2) / 3.0, 3.0, 1.0);
                 return contractCurve3d<KvGeOffsetCurve3d>(
                     ellipse, KvGeVector3d(2, -2, 1) / 3.0, 0.5);
             },
         .kinds = kindsOf(T::kOffsetCurve3d, 3),
         .impKinds = kOffsetImp,
         .splitKeepsParameters = true},
        {.name = "OffsetOfComposite",
         .make =
             [] {
                 // Away from the side the arc turns to: no cusps.
                 return contractCurve3d<KvGeOffsetCurve3d>(segmentAndArc(),
                                                           KvGeVector3d(0, 1, 0), 0.5);
             },
         .kinds = kindsOf(T::kOffsetCurve3d, 3),
         .impKinds = kOffsetImp,
         .splitKeepsParameters = true,
         .breaks = {3.0}},
        {.name = "OffsetCurve2d",
         .make =
             [] {
                 const KvGeCircArc2d arc(KvGePoint2d(1, 3), 2.0, -kPi / 2.0, kPi / 4.0,
                                         KvGeVector2d(1, 0), false);
                 return contractCurve2d<KvGeOffsetCurve2d>(arc, 0.5);
             },
         .kinds = kindsOf(T::kOffsetCurve2d, 2),
         .impKinds = kOffsetImp,
         .splitKeepsParameters = true},
    };
    return rows;
}

INSTANTIATE_TEST_SUITE_P(DerivedCurves, CurveContract, testing::ValuesIn(derivedRows()),
                         kvtest::curveContractRowName);

}  // namespace
