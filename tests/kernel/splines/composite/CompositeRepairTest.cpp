#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "tests/kernel/splines/DerivedTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using Composite = KvGeImpCompositeCurve3d;
using kvtest::compositeOf;
using kvtest::intervalOf;
using kvtest::near;
using kvtest::newSegment;

constexpr double kPi = std::numbers::pi;

bool repair(Composite& composite, double scale = 1.0) {
    return Composite::repairArcTangency(composite, scale, kvGeGlobalTol);
}

// A circle about the centre in a plane parallel to XY, counter-clockwise
// seen from +z unless clockwise, from angle `from` to `to`.
KvGeImpEllipArc3d* newCircle(const KvGePoint3d& center, double radius, double from, double to,
                             bool clockwise = false) {
    auto* arc = new KvGeImpEllipArc3d(center, KvGeVector3d(1, 0, 0),
                                      KvGeVector3d(0, clockwise ? -1 : 1, 0), radius, radius,
                                      from, to);
    arc->attach(nullptr, KvGeEntityType::kCircArc3d);
    return arc;
}

// Along +x to the origin, a quarter turn left about `center` (ideally
// (0, 1)), then up x = 1 from (1, 1). The chain owns its lines, and the arc
// unless the caller keeps it.
std::unique_ptr<Composite> roundedCorner(KvGeImpCurve3d* arc, bool ownArc = true) {
    KvGeImpCurve3d* curves[3] = {newSegment(KvGePoint3d(-2, 0, 0), KvGePoint3d(0, 0, 0)), arc,
                                 newSegment(KvGePoint3d(1, 1, 0), KvGePoint3d(1, 3, 0))};
    KvGePointerArray list;
    for (KvGeImpCurve3d* curve : curves) list.append(curve);
    auto chain = std::make_unique<Composite>(list, true);
    for (KvGeImpCurve3d* curve : curves)
        if (curve != arc || ownArc) curve->deleteIfUnkept();
    return chain;
}

std::unique_ptr<Composite> roundedCorner(const KvGePoint3d& center, double radius, double from,
                                         double to) {
    return roundedCorner(newCircle(center, radius, from, to));
}

struct End {
    KvGePoint3d point;
    KvGeVector3d tangent;
};

End endOf(const KvGeImpCurve3d& curve, bool upper) {
    const KvGeImpInterval range = intervalOf(curve);
    KvGeVector3dArray d;
    End end;
    end.point = curve.evaluate(upper ? range.upperBound() : range.lowerBound(), 1, d);
    end.tangent = d[0].normal();
    return end;
}

// Every joint, the closing one of a closed chain too, meets and runs on
// smoothly.
void expectSmooth(const Composite& chain, bool closed) {
    const int n = chain.numCurves();
    for (int i = 0; i < (closed ? n : n - 1); ++i) {
        const End a = endOf(*chain.curveAt(i), true);
        const End b = endOf(*chain.curveAt((i + 1) % n), false);
        EXPECT_TRUE(near(a.point, b.point, 1e-10)) << "joint " << i;
        EXPECT_TRUE(near(a.tangent, b.tangent, 1e-10)) << "joint " << i;
    }
}

const KvGeImpEllipArc3d& arcAt(const Composite& chain, int i) {
    return static_cast<const KvGeImpEllipArc3d&>(*chain.curveAt(i));
}

// What a composite is made of, to tell whether it changed.
struct Snapshot {
    std::vector<const KvGeImpCurve3d*> curves;
    std::vector<KvGePoint3d> ends;
    explicit Snapshot(const Composite& chain) {
        for (int i = 0; i < chain.numCurves(); ++i) {
            curves.push_back(chain.curveAt(i));
            ends.push_back(endOf(*chain.curveAt(i), false).point);
            ends.push_back(endOf(*chain.curveAt(i), true).point);
        }
    }
    bool operator==(const Snapshot& other) const {
        if (curves != other.curves || ends.size() != other.ends.size()) return false;
        for (size_t k = 0; k < ends.size(); ++k)
            if (!ends[k].isEqualTo(other.ends[k], KvGeTol(0.0, 0.0))) return false;
        return true;
    }
};

// The arc of the rounded corner after its repair: tangent to both lines at
// the lines' new ends, its centre a radius from each line.
void expectCornerRepaired(const Composite& chain) {
    ASSERT_EQ(chain.numCurves(), 3);
    expectSmooth(chain, false);
    const auto& arc = arcAt(chain, 1);
    EXPECT_NEAR(arc.center().y, arc.majorRadius(), 1e-12) << "from y = 0";
    EXPECT_NEAR(1.0 - arc.center().x, arc.majorRadius(), 1e-12) << "from x = 1";
    // The lines keep their far ends.
    EXPECT_TRUE(near(endOf(*chain.curveAt(0), false).point, KvGePoint3d(-2, 0, 0), 1e-12));
    EXPECT_TRUE(near(endOf(*chain.curveAt(2), true).point, KvGePoint3d(1, 3, 0), 1e-12));
}

TEST(CompositeRepair, AnArcAHairOffAtBothEndsIsMovedOntoItsNeighboursWhichAreCut) {
    struct Case {
        const char* name;
        KvGePoint3d center;
        double radius;
        double turn;
    };
    const Case cases[] = {
        {"radius a hair too large", {0, 1, 0}, 1 + 1e-8, 0.0},
        {"centre a hair off", {2e-8, 1 - 1e-8, 0}, 1.0, 0.0},
        {"turned a hair about its centre", {0, 1, 0}, 1.0, 3e-8},
        {"smaller radius, turned back", {0, 1, 0}, 1 - 5e-9, -2e-8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<KvGeImpEllipArc3d> arc(
            newCircle(c.center, c.radius, -kPi / 2 + c.turn, c.turn));
        const auto chain = roundedCorner(arc.get(), false);
        const KvGeImpCurve3d* first = chain->curveAt(0);
        const KvGeImpCurve3d* last = chain->curveAt(2);
        ASSERT_TRUE(repair(*chain));
        expectCornerRepaired(*chain);
        // The lines are cut in place; the arc is a moved copy, the original
        // as it was.
        EXPECT_EQ(chain->curveAt(0), first);
        EXPECT_EQ(chain->curveAt(2), last);
        EXPECT_NE(chain->curveAt(1), arc.get());
        EXPECT_TRUE(arc->center().isEqualTo(c.center, KvGeTol(0.0, 0.0)));
        EXPECT_EQ(arc->majorRadius(), c.radius);
        // The breakpoints follow the new lengths.
        KvGeImpInterval range = intervalOf(*chain);
        EXPECT_NEAR(range.upperBound(), chain->length(range.lowerBound(), range.upperBound(), 1e-9),
                    1e-9);
        EXPECT_FALSE(repair(*chain)) << "a repaired chain needs no more";
    }
}

TEST(CompositeRepair, AnArcNeighbourIsTouchedFromOutsideAndCutOnItsOwnTurn) {
    // Line, the quarter turn left, then a quarter turn right about (2, 1):
    // the second circle is offset away from its centre, and cut a hair
    // after its start.
    const auto chain =
        compositeOf({newSegment(KvGePoint3d(-2, 0, 0), KvGePoint3d(0, 0, 0)),
                     newCircle(KvGePoint3d(0, 1, 0), 1 + 1e-8, -kPi / 2, 0.0),
                     newCircle(KvGePoint3d(2, 1, 0), 1.0, kPi, 3 * kPi / 2, true)});
    ASSERT_TRUE(repair(*chain));
    ASSERT_EQ(chain->numCurves(), 3);
    expectSmooth(*chain, false);
    const auto& moved = arcAt(*chain, 1);
    const auto& right = arcAt(*chain, 2);
    EXPECT_NEAR(moved.center().y, moved.majorRadius(), 1e-12);
    EXPECT_NEAR(moved.center().distanceTo(right.center()), moved.majorRadius() + 1.0, 1e-12);
    // Still a quarter turn, not a turn and a quarter.
    EXPECT_NEAR(right.endParam() - right.startParam(), kPi / 2, 1e-6);
    EXPECT_TRUE(near(endOf(right, true).point, KvGePoint3d(2, 2, 0), 1e-12));
}

TEST(CompositeRepair, AnArcAHairOffAtOneEndKeepsItsOtherEnd) {
    struct Case {
        const char* name;
        bool leadingLine;
    };
    for (const Case& c : {Case{"between lines", true}, Case{"first of an open chain", false}}) {
        SCOPED_TRACE(c.name);
        // Smooth at (0, 0), a hair past (1, 1) at the far end.
        KvGeImpCurve3d* arc = newCircle(KvGePoint3d(0, 1, 0), 1.0, -kPi / 2, 2e-8);
        KvGeImpCurve3d* up = newSegment(KvGePoint3d(1, 1, 0), KvGePoint3d(1, 3, 0));
        const auto chain =
            c.leadingLine
                ? compositeOf({newSegment(KvGePoint3d(-2, 0, 0), KvGePoint3d(0, 0, 0)), arc, up})
                : compositeOf({arc, up});
        const int a = c.leadingLine ? 1 : 0;
        const KvGeImpInterval upRange = intervalOf(*up);
        ASSERT_TRUE(repair(*chain));
        expectSmooth(*chain, false);
        const auto& moved = arcAt(*chain, a);
        EXPECT_TRUE(near(endOf(moved, false).point, KvGePoint3d(0, 0, 0), 1e-12));
        EXPECT_TRUE(near(endOf(moved, true).point, KvGePoint3d(1, 1, 0), 1e-12));
        EXPECT_TRUE(near(moved.center(), KvGePoint3d(0, 1, 0), 1e-12));
        EXPECT_NEAR(moved.majorRadius(), 1.0, 1e-12);
        // The neighbour is not cut.
        EXPECT_EQ(intervalOf(*up).lowerBound(), upRange.lowerBound());
        EXPECT_EQ(intervalOf(*up).upperBound(), upRange.upperBound());
    }
}

TEST(CompositeRepair, AClosedChainJoinsItsLastComponentToItsFirst) {
    // A stadium starting on its right half circle, turned a hair about its
    // start, which still closes the chain: the lines either side are
    // parallel, so their offsets toward the centre overlap instead of
    // meeting, and the start joins the closing line.
    const double turn = 1e-8;
    const KvGePoint3d center(-std::sin(turn), -1 + std::cos(turn), 0);
    const auto chain = compositeOf({newCircle(center, 1.0, -kPi / 2 + turn, kPi / 2 + turn),
                                    newSegment(KvGePoint3d(0, 1, 0), KvGePoint3d(-4, 1, 0)),
                                    newCircle(KvGePoint3d(-4, 0, 0), 1.0, kPi / 2, 3 * kPi / 2),
                                    newSegment(KvGePoint3d(-4, -1, 0), KvGePoint3d(0, -1, 0))});
    ASSERT_TRUE(chain->isClosed(kvGeGlobalTol));
    ASSERT_TRUE(repair(*chain));
    ASSERT_EQ(chain->numCurves(), 4);
    EXPECT_TRUE(chain->isClosed(kvGeGlobalTol));
    expectSmooth(*chain, true);
    const auto& moved = arcAt(*chain, 0);
    EXPECT_NEAR(moved.majorRadius(), 1.0, 1e-12);
    EXPECT_NEAR(moved.center().y, 0.0, 1e-12) << "a radius from both lines";
    EXPECT_TRUE(near(endOf(moved, false).point, endOf(*chain->curveAt(3), true).point, 1e-12));
}

TEST(CompositeRepair, ChainsThatNeedNoRepairAreLeftAsTheyAre) {
    struct Case {
        const char* name;
        double turn;
        double scale;
    };
    const Case cases[] = {
        {"tangent", 0.0, 1.0},
        {"within tolerance", 1e-11, 1.0},
        {"a corner turning left", 1e-3, 1.0},
        {"a corner turning right", -1e-3, 1.0},
        {"a corner at a large scale", 1e-5, 1e4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chain = roundedCorner(KvGePoint3d(0, 1, 0), 1.0, -kPi / 2 + c.turn, c.turn);
        const Snapshot before(*chain);
        EXPECT_FALSE(repair(*chain, c.scale));
        EXPECT_TRUE(Snapshot(*chain) == before);
    }
    const auto alone = compositeOf({newCircle(KvGePoint3d(0, 1, 0), 1.0, -kPi / 2, 1e-8)});
    EXPECT_FALSE(repair(*alone));
}

TEST(CompositeRepair, TheScaleDecidesWhatIsWithinTolerance) {
    // Normals 1e-11 apart meet within the point tolerance at unit reach, not
    // a thousand units out; the sign of the scale does not matter.
    for (double scale : {1e3, -1e3}) {
        const auto chain = roundedCorner(KvGePoint3d(0, 1, 0), 1.0, -kPi / 2 + 1e-11, 1e-11);
        ASSERT_TRUE(repair(*chain, scale));
        expectCornerRepaired(*chain);
    }
}

TEST(CompositeRepair, FailingStorageLeavesTheChainRepairedOrAsItWas) {
    int repaired = 0, unchanged = 0;
    for (long allowed = 0; allowed < 400 && repaired == 0; ++allowed) {
        SCOPED_TRACE(allowed);
        const auto chain = roundedCorner(KvGePoint3d(0, 1, 0), 1 + 1e-8, -kPi / 2, 0.0);
        const Snapshot before(*chain);
        bool done = false;
        {
            kvtest::FailAllocations failing(allowed);
            done = repair(*chain);
        }
        if (done) {
            ++repaired;
            expectCornerRepaired(*chain);
        } else {
            ++unchanged;
            EXPECT_TRUE(Snapshot(*chain) == before);
            // Still a working chain, which can be repaired once storage is there.
            EXPECT_TRUE(repair(*chain));
            expectCornerRepaired(*chain);
        }
    }
    EXPECT_EQ(repaired, 1);
    EXPECT_GT(unchanged, 0);
}

}  // namespace
