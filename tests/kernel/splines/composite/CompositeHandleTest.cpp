/*
 * Checks how the public composite curve handles share, own and copy the curves they are built
 * from. The tests pass a pointer list of caller-held curve handles to a composite, read the list
 * back and evaluate points along the joined curve. Several tests then destroy either the composite
 * or the handles first, so the order of the reset calls is what they are about. The optional
 * integer list beside the curves decides for each position whether the composite takes the
 * component over or shares it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "kernel/entities/arcs/KvGeCircArc2d.h"
#include "kernel/entities/arcs/KvGeCircArc3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/composite/KvGeCompositeCurve2d.h"
#include "kernel/splines/composite/KvGeCompositeCurve3d.h"
#include "tests/kernel/splines/SplineTestSupport.h"

namespace {

using kvtest::near;

constexpr double kPi = std::numbers::pi;

// The list stores bare addresses and takes no ownership, so the caller's unique_ptrs must outlive
// any use of the returned pointers. The type is lost too: a reader has to cast back to the curve
// class of the right dimension.
KvGePointerArray listOf(std::initializer_list<void*> handles) {
    KvGePointerArray list;
    for (void* h : handles) list.append(h);
    return list;
}

// A segment to (3, 0, 0) and the half circle on from there about (4, 0, 0).
struct Parts {
    // With normal -z and reference -x the arc starts at (3, 0, 0), where the segment ends. Normal
    // cross reference is +y, so parameter pi/2 gives (4, 1, 0) and pi gives (5, 0, 0).
    Parts()
        : segment(std::make_unique<KvGeLineSeg3d>(KvGePoint3d(0, 0, 0), KvGePoint3d(3, 0, 0))),
          arc(std::make_unique<KvGeCircArc3d>(KvGePoint3d(4, 0, 0), KvGeVector3d(0, 0, -1),
                                              KvGeVector3d(-1, 0, 0), 1.0, 0.0, kPi)) {}
    // Held by pointer so that a test can destroy either handle at a chosen moment.
    std::unique_ptr<KvGeLineSeg3d> segment;
    std::unique_ptr<KvGeCircArc3d> arc;
};

TEST(CompositeHandle, TheDefaultIsAUnitSegment) {
    const KvGeCompositeCurve3d composite;
    EXPECT_EQ(composite.type(), KvGeEntityType::kCompositeCurve3d);
    KvGePointerArray curves;
    composite.getCurveList(curves);
    ASSERT_EQ(curves.length(), 1);
    const auto* segment = static_cast<const KvGeCurve3d*>(curves[0]);
    EXPECT_TRUE(segment->isKindOf(KvGeEntityType::kLineSeg3d));
    EXPECT_TRUE(near(segment->pointAtParameter(0.0), KvGePoint3d(0, 0, 0)));
    EXPECT_TRUE(near(segment->pointAtParameter(1.0), KvGePoint3d(1, 0, 0)));

    const KvGeCompositeCurve2d flat;
    EXPECT_EQ(flat.type(), KvGeEntityType::kCompositeCurve2d);
    // The array still holds the entry from the 3d composite; a length of 1 afterwards shows that
    // the call replaces the contents and does not append.
    flat.getCurveList(curves);
    ASSERT_EQ(curves.length(), 1);
    EXPECT_TRUE(static_cast<const KvGeCurve2d*>(curves[0])->isKindOf(KvGeEntityType::kLineSeg2d));
}

TEST(CompositeHandle, ItForwardsAndHandsOutTheCallersHandles) {
    Parts parts;
    const KvGeCompositeCurve3d composite(listOf({parts.segment.get(), parts.arc.get()}));
    KvGePointerArray curves, again;
    composite.getCurveList(curves);
    composite.getCurveList(again);
    ASSERT_EQ(curves.length(), 2);
    EXPECT_EQ(curves[0], parts.segment.get());
    EXPECT_EQ(curves[1], parts.arc.get());
    // A second call gives the same handle again, not a new one for the same component.
    EXPECT_EQ(again[1], curves[1]);
    KvGeDoubleArray breakpoints;
    composite.getBreakpoints(breakpoints);
    ASSERT_EQ(breakpoints.length(), 3);
    // Composite parameters run by length here: the segment covers 0 to 3 and the unit half circle
    // adds pi.
    EXPECT_NEAR(breakpoints[2], 3.0 + kPi, 1e-12);
    // Starts at an invalid index, so the check below passes only if the call writes the result.
    int index = -1;
    const double local = composite.globalToLocalParam(3.0 + kPi / 2.0, index);
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(composite.localToGlobalParam(local, index), 3.0 + kPi / 2.0, 1e-12);
    EXPECT_TRUE(near(composite.pointAtParameter(3.0 + kPi / 2.0), KvGePoint3d(4, 1, 0)));
}

TEST(CompositeHandle, SharedComponentsOutliveEitherSide) {
    // The composite goes first: the caller's handles stay usable.
    {
        Parts parts;
        auto composite = std::make_unique<KvGeCompositeCurve3d>(
            listOf({parts.segment.get(), parts.arc.get()}));
        composite.reset();
        // The segment's own parameter runs from 0 to 1, so 0.5 is its midpoint, whereas the
        // composite reaches that same point at 1.5.
        EXPECT_TRUE(near(parts.segment->pointAtParameter(0.5), KvGePoint3d(1.5, 0, 0)));
        EXPECT_TRUE(near(parts.arc->pointAtParameter(kPi / 2.0), KvGePoint3d(4, 1, 0)));
    }
    // The caller's handles go first: the composite keeps what they were.
    Parts parts;
    const KvGeCompositeCurve3d composite(listOf({parts.segment.get(), parts.arc.get()}));
    // Taken while the handles still exist, as the reference for the evaluation after they are
    // gone. Parameter 4 lies one radian into the arc.
    const KvGePoint3d before = composite.pointAtParameter(4.0);
    parts.segment.reset();
    parts.arc.reset();
    EXPECT_TRUE(near(composite.pointAtParameter(4.0), before));
    EXPECT_TRUE(near(composite.pointAtParameter(1.0), KvGePoint3d(1, 0, 0)));
    KvGePointerArray curves;
    composite.getCurveList(curves);
    ASSERT_EQ(curves.length(), 2);
    EXPECT_TRUE(static_cast<const KvGeCurve3d*>(curves[1])->isKindOf(KvGeEntityType::kCircArc3d));
}

TEST(CompositeHandle, OwnedComponentsGoWithTheCompositeAndAreDeletedOnce) {
    // One flag for each curve in list order; 1 hands that component to the composite.
    KvGeIntArray owned;
    owned.append(1);
    owned.append(1);
    // The composite goes first, taking its components; the handles let go.
    {
        Parts parts;
        auto composite = std::make_unique<KvGeCompositeCurve3d>(
            listOf({parts.segment.get(), parts.arc.get()}), owned);
        // Building the composite moves ownership: the caller's handle still refers to the
        // component but no longer deletes it.
        EXPECT_EQ(parts.segment->ownership(), KvGeHandleOwnership::kBorrowsImp);
        composite.reset();
        // The handles must not keep pointing at deleted components, because they are destroyed
        // themselves at the end of this scope.
        EXPECT_EQ(parts.segment->impEntity(), nullptr);
        EXPECT_EQ(parts.arc->impEntity(), nullptr);
    }
    // The handles go first: the composite still holds the components.
    Parts parts;
    KvGeCompositeCurve3d composite;
    // Same transfer as through the constructor, this time replacing the default unit segment.
    composite.setCurveList(listOf({parts.segment.get(), parts.arc.get()}), owned);
    KvGePointerArray curves;
    composite.getCurveList(curves);
    EXPECT_EQ(curves[0], parts.segment.get());
    parts.segment.reset();
    parts.arc.reset();
    EXPECT_TRUE(near(composite.pointAtParameter(3.0 + kPi), KvGePoint3d(5, 0, 0)));
    // The caller's segment handle is destroyed by now, so its old address would dangle. The list
    // must supply a usable handle for the component, which the evaluation at the segment's own end
    // parameter 1 confirms.
    composite.getCurveList(curves);
    ASSERT_EQ(curves.length(), 2);
    ASSERT_NE(curves[0], nullptr);
    EXPECT_TRUE(near(static_cast<const KvGeCurve3d*>(curves[0])->pointAtParameter(1.0),
                     KvGePoint3d(3, 0, 0)));
}

TEST(CompositeHandle, ACopyHasComponentsOfItsOwn) {
    Parts parts;
    const KvGeCompositeCurve3d composite(listOf({parts.segment.get(), parts.arc.get()}));
    const KvGeCompositeCurve3d copy(composite);
    KvGePointerArray curves;
    copy.getCurveList(curves);
    ASSERT_EQ(curves.length(), 2);
    EXPECT_NE(curves[0], parts.segment.get());
    // The move tells sharing from copying: the composite follows the caller's segment to z = 1,
    // while the copy stays at z = 0.
    parts.segment->translateBy(KvGeVector3d(0, 0, 1));
    EXPECT_TRUE(near(copy.pointAtParameter(1.0), KvGePoint3d(1, 0, 0)));
    EXPECT_TRUE(near(composite.pointAtParameter(1.0), KvGePoint3d(1, 0, 1)));
}

TEST(CompositeHandle, TheFlatHandleWorksInThePlane) {
    auto segment = std::make_unique<KvGeLineSeg2d>(KvGePoint2d(0, 0), KvGePoint2d(2, 0));
    // A quarter circle about (2, 1) from (2, 0), the segment's end, to (3, 1). Its length is pi/2,
    // so the composite ends at 2 + pi/2.
    auto arc = std::make_unique<KvGeCircArc2d>(KvGePoint2d(2, 1), 1.0, -kPi / 2.0, 0.0,
                                               KvGeVector2d(1, 0), false);
    KvGeIntArray owned;
    // Mixed flags: the segment stays shared and the arc is taken over, which the two ownership
    // checks below tell apart.
    owned.append(0);
    owned.append(1);
    const KvGeCompositeCurve2d composite(listOf({segment.get(), arc.get()}), owned);
    KvGePointerArray curves;
    composite.getCurveList(curves);
    ASSERT_EQ(curves.length(), 2);
    EXPECT_EQ(curves[0], segment.get());
    EXPECT_EQ(curves[1], arc.get());
    EXPECT_EQ(arc->ownership(), KvGeHandleOwnership::kBorrowsImp);
    EXPECT_EQ(segment->ownership(), KvGeHandleOwnership::kOwnsImp);
    const KvGePoint2d end = composite.pointAtParameter(2.0 + kPi / 2.0);
    EXPECT_NEAR(end.x, 3.0, 1e-12);
    EXPECT_NEAR(end.y, 1.0, 1e-12);
    int index = -1;
    composite.globalToLocalParam(1.0, index);
    EXPECT_EQ(index, 0);
    segment.reset();
    arc.reset();
    // Parameter 1 lies on the shared segment, which has to survive the loss of the caller's handle
    // just as an owned component does.
    EXPECT_NEAR(composite.pointAtParameter(1.0).x, 1.0, 1e-12);
}

}  // namespace
