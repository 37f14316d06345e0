/*
 * Checks how a polyline is broken into separate curves, and what kind of curve a piece is. A span
 * taken whole comes back as a new line segment, a span cut by the interval as a view of kind
 * offset curve, and a 2-D polyline gives 2-D segments. The caller owns the pieces, hence the
 * unique_ptr around them. One polyline and one pair of arrays serve the whole test, so the steps
 * depend on their order.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "tests/kernel/splines/SplineTestSupport.h"

namespace {

using kvtest::knotsOf;
using kvtest::near;
using kvtest::pointsOf;

void endsOf(const KvGeImpCurve3d& curve, KvGePoint3d& start, KvGePoint3d& end) {
    KvGeImpInterval range(1e-12);
    curve.getIntervalAndEndPoints(range, start, end);
}

TEST(PolylinePieces, ExplodeGivesNewSegmentsAndViewsOfCutSpans) {
    // Knots that are not chord lengths: the cut falls at the polyline's own
    // parameter, span by span; the repeated vertex gives no piece.
    KvGeImpPolyline3d line(knotsOf({0, 1, 1, 3}),
                           pointsOf({{0, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 4, 0}}));
    KvGePointerArray pieces;
    KvGeIntArray isNew;
    ASSERT_TRUE(line.explode(pieces, isNew));
    ASSERT_EQ(pieces.length(), 2);
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<KvGeImpCurve3d> piece(static_cast<KvGeImpCurve3d*>(pieces[i]));
        EXPECT_EQ(isNew[i], 1);
        EXPECT_EQ(piece->type(true), KvGeEntityType::kLineSeg3d);
        KvGePoint3d start, end;
        endsOf(*piece, start, end);
        EXPECT_TRUE(near(start, i == 0 ? KvGePoint3d(0, 0, 0) : KvGePoint3d(3, 0, 0)));
        EXPECT_TRUE(near(end, i == 0 ? KvGePoint3d(3, 0, 0) : KvGePoint3d(3, 4, 0)));
    }

    // The interval cuts both spans that have length: 0.5 falls at (1.5, 0, 0), and 2.0, halfway
    // from knot 1 to knot 3, at (3, 2, 0).
    line.setInterval(KvGeImpInterval(0.5, 2.0), false);
    ASSERT_TRUE(line.explode(pieces, isNew));
    // The array still held the two pieces deleted above, so a length of 2 shows that explode
    // starts it afresh.
    ASSERT_EQ(pieces.length(), 2);
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<KvGeImpCurve3d> piece(static_cast<KvGeImpCurve3d*>(pieces[i]));
        EXPECT_EQ(piece->type(true), KvGeEntityType::kOffsetCurve3d) << "a view of a cut span";
        KvGePoint3d start, end;
        endsOf(*piece, start, end);
        EXPECT_TRUE(near(start, i == 0 ? line.evalPoint(0.5) : KvGePoint3d(3, 0, 0)));
        EXPECT_TRUE(near(end, i == 0 ? KvGePoint3d(3, 0, 0) : line.evalPoint(2.0)));
    }

    // Pieces of a 2-D polyline are 2-D.
    line.resetIntervalToKnots();
    // The interval was reset first so that the spans are whole again; cut spans would give views
    // and not segments.
    line.attach2d(nullptr, KvGeEntityType::kPolyline2d);
    ASSERT_TRUE(line.explode(pieces, isNew));
    for (int i = 0; i < pieces.length(); ++i) {
        std::unique_ptr<KvGeImpCurve3d> piece(static_cast<KvGeImpCurve3d*>(pieces[i]));
        EXPECT_EQ(piece->entityType(), -KvGeEntityType::kLineSeg2d);
    }
}

}  // namespace
