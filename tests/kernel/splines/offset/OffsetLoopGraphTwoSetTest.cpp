// The loop graph of two sets of curves: every curve is split where it
// meets the other set, a piece stays open when it lies on the side of the
// other curve that curve's flag keeps, and the walk turns two outlines into
// the outline of their union, intersection or difference.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/offset/OffsetLoopGraph.h"
#include "tests/kernel/splines/DerivedTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::intervalOf;
using kvtest::near;

constexpr double kPi = std::numbers::pi;
const KvGeVector3d kUp(0, 0, 1);
const KvGeVector3d kDown(0, 0, -1);

using Owned = std::vector<std::unique_ptr<KvGeImpCurve3d>>;

// A full circle from angle `from`, counter-clockwise seen from +z.
KvGeImpCurve3d* newCircle(const KvGePoint3d& centre, double radius, double from = 0.0) {
    return kvtest::newArc(centre, radius, from, from + 2.0 * kPi);
}

double distanceToAny(const KvGePoint3d& p, const Owned& curves) {
    double best = INFINITY;
    for (const auto& c : curves)
        best = std::min(best, c->closestPointTo(p, kvGeGlobalTol).distanceTo(p));
    return best;
}

// ----------------------------------------------------------------- nodes

// Set 1: the segment A along +x and the segment B along +y. Set 2: the
// circles C about (0, 0.5) and D about (1.5, 0), which cross A four times
// and B twice.
struct Crossings {
    Owned curves;
    KvGeImpCurve3d* a = nullptr;
    KvGeImpCurve3d* b = nullptr;
    KvGeImpCurve3d* c = nullptr;
    KvGeImpCurve3d* d = nullptr;
    Crossings() {
        a = add(kvtest::newSegment({-2, 0, 0}, {2, 0, 0}));
        b = add(kvtest::newSegment({1.5, -2, 0}, {1.5, 2, 0}));
        c = add(newCircle({0, 0.5, 0}, 1.0));
        d = add(newCircle({1.5, 0, 0}, 0.25, kPi / 4.0));
    }
    KvGeImpCurve3d* add(KvGeImpCurve3d* curve) {
        curves.emplace_back(curve);
        return curve;
    }
    // Left of the curve, seen along +z: inside a circle, or left of a
    // segment's direction.
    bool isLeftOf(const KvGeImpCurve3d* curve, const KvGePoint3d& p) const {
        if (curve == a) return p.y > 0.0;
        if (curve == b) return p.x < 1.5;
        if (curve == c) return p.distanceTo({0, 0.5, 0}) < 1.0;
        return p.distanceTo({1.5, 0, 0}) < 0.25;
    }
};

struct SideCase {
    const char* name;
    bool flagA, flagB, flagC, flagD;
    KvGeVector3d normal1, normal2;
};

// The nodes of one curve in order of parameter.
std::vector<const OffsetLoopNode*> nodesOf(const OffsetLoopGraph& graph,
                                           const KvGeImpCurve3d* curve) {
    std::vector<const OffsetLoopNode*> nodes;
    const OffsetLoopNode* head = graph.firstNode(curve);
    if (!head) return nodes;
    const OffsetLoopNode* n = head;
    do {
        nodes.push_back(n);
        n = n->next;
    } while (n != head);
    return nodes;
}

TEST(OffsetLoopGraphTwoSets, SplitsEachCurveExactlyWhereItCrossesTheOtherSet) {
    const Crossings f;
    OffsetLoopCurveSet set1, set2;
    set1.normal = set2.normal = kUp;
    set1.curves.append(f.a, true, true);
    set1.curves.append(f.b, true, true);
    set2.curves.append(f.c, false, false);
    set2.curves.append(f.d, false, false);
    const OffsetLoopGraph graph(set1, set2, kvGeGlobalTol);

    const double h = std::sqrt(0.75);
    struct Expected {
        const KvGeImpCurve3d* curve;
        std::vector<KvGePoint3d> crossings;  // in order along the curve
    };
    const Expected table[] = {
        {f.a, {{-h, 0, 0}, {h, 0, 0}, {1.25, 0, 0}, {1.75, 0, 0}}},
        {f.b, {{1.5, -0.25, 0}, {1.5, 0.25, 0}}},
        // C from 0 degrees: at 210 and 330; D from 45: at 90, 180, 270, 360.
        {f.c, {{-h, 0, 0}, {h, 0, 0}}},
        {f.d, {{1.5, 0.25, 0}, {1.25, 0, 0}, {1.5, -0.25, 0}, {1.75, 0, 0}}},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(testing::Message() << "curve " << (&e - table));
        const std::vector<const OffsetLoopNode*> nodes = nodesOf(graph, e.curve);
        const KvGeImpInterval range = intervalOf(*e.curve);
        ASSERT_EQ(nodes.size(), e.crossings.size() + 2);
        // The pieces meet and cover the curve.
        EXPECT_EQ(nodes.front()->param, range.lowerBound());
        EXPECT_EQ(nodes.back()->param, range.upperBound());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const OffsetLoopNode* n = nodes[i];
            EXPECT_EQ(n->curve, e.curve);
            EXPECT_TRUE(near(n->point, e.curve->evalPoint(n->param), 1e-9));
            if (i > 0) {
                EXPECT_LT(nodes[i - 1]->param, n->param);
            }
        }
        for (std::size_t k = 0; k < e.crossings.size(); ++k) {
            const OffsetLoopNode* n = nodes[k + 1];
            EXPECT_TRUE(near(n->point, e.crossings[k], 1e-9));
            // Its partner on the other curve is the same point of that curve.
            ASSERT_NE(n->ring, n);
            const OffsetLoopNode* other = n->ring;
            EXPECT_NE(other->curve, n->curve);
            EXPECT_NE(other->side, n->side);
            EXPECT_TRUE(near(other->point, n->point, 1e-9));
            EXPECT_TRUE(near(other->curve->evalPoint(other->param), n->point, 1e-9));
        }
        EXPECT_EQ(nodes.front()->curveFlag, e.curve == f.a || e.curve == f.b ? 1 : 0);
    }
}

TEST(OffsetLoopGraphTwoSets, KeepsThePiecesOnTheSideTheOtherCurvesFlagChooses) {
    const SideCase cases[] = {
        {"left of set 1, right of set 2", true, true, false, false, kUp, kUp},
        {"right of set 1, left of set 2", false, false, true, true, kUp, kUp},
        {"mixed flags", true, false, false, true, kUp, kUp},
        {"set 2 seen from below", true, false, true, false, kUp, kDown},
        {"set 1 seen from below", false, true, true, true, kDown, kUp},
        {"both seen from below", true, true, false, true, kDown, kDown},
    };
    const Crossings f;
    for (const SideCase& s : cases) {
        SCOPED_TRACE(s.name);
        OffsetLoopCurveSet set1, set2;
        set1.normal = s.normal1;
        set2.normal = s.normal2;
        set1.curves.append(f.a, s.flagA, true);
        set1.curves.append(f.b, s.flagB, true);
        set2.curves.append(f.c, s.flagC, false);
        set2.curves.append(f.d, s.flagD, false);
        const OffsetLoopGraph graph(set1, set2, kvGeGlobalTol);
        // Seen along its own set's normal, each curve keeps its flag's side.
        const auto keeps = [&](const OffsetLoopNode* at, const KvGePoint3d& p) {
            const KvGeImpCurve3d* curve = at->curve;
            const bool first = curve == f.a || curve == f.b;
            const bool flag = curve == f.a   ? s.flagA
                              : curve == f.b ? s.flagB
                              : curve == f.c ? s.flagC
                                             : s.flagD;
            const bool below = (first ? s.normal1 : s.normal2).z < 0.0;
            return (f.isLeftOf(curve, p) != below) == flag;
        };
        for (const KvGeImpCurve3d* curve : {f.a, f.b, f.c, f.d}) {
            const std::vector<const OffsetLoopNode*> nodes = nodesOf(graph, curve);
            ASSERT_GE(nodes.size(), 2u);
            // A piece stays when every curve that cuts it off keeps it.
            std::vector<bool> kept(nodes.size() - 1, true);
            for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
                const KvGePoint3d mid =
                    curve->evalPoint((nodes[i]->param + nodes[i + 1]->param) / 2.0);
                for (const OffsetLoopNode* end : {nodes[i], nodes[i + 1]})
                    for (const OffsetLoopNode* n = end->ring; n != end; n = n->ring)
                        if (n->curve != curve && !n->curveEnd) kept[i] = kept[i] && keeps(n, mid);
            }
            // Round a closed curve's seam the first and last piece are one.
            if (curve->isClosed(kvGeGlobalTol)) {
                kept.front() = kept.back() = kept.front() && kept.back();
            }
            for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "piece " << i);
                EXPECT_EQ(nodes[i]->forwardOpen != 0, kept[i]);
                EXPECT_EQ(nodes[i + 1]->backwardOpen != 0, kept[i]);
            }
            // No piece runs from an open curve's end back to its start.
            if (!curve->isClosed(kvGeGlobalTol)) {
                EXPECT_EQ(nodes.back()->forwardOpen, 0);
                EXPECT_EQ(nodes.front()->backwardOpen, 0);
                EXPECT_EQ(nodes.front()->ring, nodes.front());
            }
        }
    }
}

// ----------------------------------------------------------------- loops

// The rectangle [x, x + w] by [y, y + h], counter-clockwise (clockwise
// when reversed), as four segments or as one composite.
void addRectangle(Owned& owned, OffsetLoopCurveSet& set, double x, double y, double w, double h,
                  bool chain, bool reversed, bool sideFlag) {
    KvGePoint3d corners[] = {{x, y, 0}, {x + w, y, 0}, {x + w, y + h, 0}, {x, y + h, 0}};
    if (reversed) std::swap(corners[1], corners[3]);
    if (chain) {
        for (int i = 0; i < 4; ++i) {
            owned.emplace_back(kvtest::newSegment(corners[i], corners[(i + 1) % 4]));
            set.curves.append(owned.back().get(), sideFlag, true);
        }
        return;
    }
    owned.emplace_back(kvtest::compositeOf({kvtest::newSegment(corners[0], corners[1]),
                                            kvtest::newSegment(corners[1], corners[2]),
                                            kvtest::newSegment(corners[2], corners[3]),
                                            kvtest::newSegment(corners[3], corners[0])})
                           .release());
    set.curves.append(owned.back().get(), sideFlag, true);
}

void addSquare(Owned& owned, OffsetLoopCurveSet& set, double x, double y, bool chain,
               bool reversed, bool sideFlag) {
    addRectangle(owned, set, x, y, 2.0, 2.0, chain, reversed, sideFlag);
}

// The area a closed curve encloses, positive counter-clockwise, by the
// shoelace formula over samples.
double areaOf(const KvGeImpCurve3d& curve, int n = 20000) {
    const KvGeImpInterval range = intervalOf(curve);
    const auto at = [&](int i) {
        return curve.evalPoint(range.lowerBound() +
                               (range.upperBound() - range.lowerBound()) * i / n);
    };
    double twice = 0.0;
    for (int i = 0; i < n; ++i) {
        const KvGePoint3d p = at(i), q = at(i + 1);
        twice += p.x * q.y - q.x * p.y;
    }
    return twice / 2.0;
}

struct Loops {
    std::vector<std::unique_ptr<KvGeImpCurve3d>> curves;
    KvGeIntArray flags;
    KvGePointerArray leftovers;
    bool any = false;
};

Loops collect(OffsetLoopGraph& graph, int mode = 0) {
    KvGePointerArray made;
    Loops loops;
    loops.any = graph.collectLoops(made, loops.flags, mode, loops.leftovers);
    for (int i = 0; i < made.length(); ++i)
        loops.curves.emplace_back(static_cast<KvGeImpCurve3d*>(made[i]));
    return loops;
}

struct SquareCase {
    const char* name;
    double bx, by, bw, bh;
    bool chainA, chainB, reversedB;
    bool flagA, flagB;
    KvGeVector3d normalB;
    int loops;
    double area;  // of all loops, signed
    int leftovers;
};

TEST(OffsetLoopGraphTwoSets, WalksTwoOverlappingSquaresIntoTheirUnionIntersectionOrDifference) {
    // The square A is [0, 2] by [0, 2]; B is [bx, bx + bw] by [by, by + bh].
    // Curves no loop uses are left over: as chains, the sides of A and B
    // that lie wholly outside the answer.
    const SquareCase cases[] = {
        {"union", 1, 1, 2, 2, true, true, false, false, false, kUp, 1, 7.0, 0},
        {"intersection", 1, 1, 2, 2, true, true, false, true, true, kUp, 1, 1.0, 4},
        {"intersection, B seen from below", 1, 1, 2, 2, true, true, false, true, false, kDown, 1,
         1.0, 4},
        {"union of a composite and a chain", 1, 1, 2, 2, false, true, false, false, false, kUp, 1,
         7.0, 0},
        {"intersection of composites", 1, 1, 2, 2, false, false, false, true, true, kUp, 1, 1.0,
         0},
        // B clockwise: what of A lies outside B and what of B inside A.
        {"A without B", 1, 1, 2, 2, true, true, true, true, true, kUp, 1, 3.0, 2},
        {"B lower: union", 1, 0.5, 2, 2, true, false, false, false, false, kUp, 1, 6.5, 0},
        // B covers A's right side whole: no crossing on it.
        {"B over a side: union", 1, -1, 2, 4, true, true, false, false, false, kUp, 1, 10.0, 1},
        {"B over a side: intersection", 1, -1, 2, 4, true, true, false, true, true, kUp, 1, 2.0,
         4},
        {"disjoint", 5, 0, 2, 2, true, true, false, false, false, kUp, 2, 8.0, 0},
        // Side by side: the shared side runs both ways and goes; the
        // rectangle around both stays.
        {"side by side: union", 2, 0, 2, 2, true, true, false, false, false, kUp, 1, 8.0, 2},
        {"side by side, composites: union", 2, 0, 2, 2, false, false, false, false, false, kUp, 1, 8.0, 0},
    };
    for (const SquareCase& s : cases) {
        SCOPED_TRACE(s.name);
        Owned owned;
        OffsetLoopCurveSet set1, set2;
        set1.normal = kUp;
        set2.normal = s.normalB;
        addSquare(owned, set1, 0, 0, s.chainA, false, s.flagA);
        addRectangle(owned, set2, s.bx, s.by, s.bw, s.bh, s.chainB, s.reversedB, s.flagB);
        OffsetLoopGraph graph(set1, set2, kvGeGlobalTol);
        const Loops loops = collect(graph);
        EXPECT_TRUE(loops.any);
        ASSERT_EQ(static_cast<int>(loops.curves.size()), s.loops);
        double area = 0.0;
        for (std::size_t i = 0; i < loops.curves.size(); ++i) {
            const KvGeImpCurve3d& loop = *loops.curves[i];
            EXPECT_TRUE(loop.isClosed(kvGeGlobalTol));
            const KvGeImpInterval range = intervalOf(loop);
            for (int k = 0; k <= 200; ++k) {
                const KvGePoint3d p = loop.evalPoint(
                    range.lowerBound() + (range.upperBound() - range.lowerBound()) * k / 200);
                ASSERT_LT(distanceToAny(p, owned), 1e-9) << "at (" << p.x << ", " << p.y << ")";
            }
            area += areaOf(loop);
            // Both curves' flags are set wherever the loop is told.
            EXPECT_EQ(loops.flags[static_cast<int>(i)], 1);
        }
        EXPECT_NEAR(area, s.area, 1e-6);
        EXPECT_EQ(loops.leftovers.length(), s.leftovers);
        // The walk used the pieces up.
        const Loops again = collect(graph);
        EXPECT_TRUE(again.curves.empty());
    }
}

TEST(OffsetLoopGraphTwoSets, EmptySetsAndCurvesThatCannotBeSplitGiveWhatTheyHold) {
    Owned owned;
    OffsetLoopCurveSet empty, square, unusable;
    empty.normal = square.normal = unusable.normal = kUp;
    {
        OffsetLoopGraph graph(empty, empty, kvGeGlobalTol);
        const Loops loops = collect(graph);
        EXPECT_FALSE(loops.any);
        EXPECT_TRUE(loops.curves.empty());
        EXPECT_EQ(loops.leftovers.length(), 0);
    }
    addSquare(owned, square, 0, 0, true, false, false);
    // A null curve and an unbounded line take no part.
    owned.emplace_back(new KvGeImpLinearEnt3d(KvGePoint3d(1, -5, 0), KvGeVector3d(0, 1, 0),
                                              false, false));
    unusable.curves.append(nullptr, true, true);
    unusable.curves.append(owned.back().get(), true, true);
    for (const bool squareFirst : {true, false}) {
        SCOPED_TRACE(squareFirst ? "square first" : "square second");
        OffsetLoopGraph graph(squareFirst ? square : unusable, squareFirst ? unusable : square,
                              kvGeGlobalTol);
        EXPECT_EQ(graph.firstNode(owned.back().get()), nullptr);
        const Loops loops = collect(graph);
        ASSERT_EQ(loops.curves.size(), 1u);
        EXPECT_NEAR(areaOf(*loops.curves[0]), 4.0, 1e-6);
    }
}

TEST(OffsetLoopGraphTwoSets, AFailedAllocationLeavesAGraphThatCleansUp) {
    Owned owned;
    OffsetLoopCurveSet set1, set2;
    set1.normal = set2.normal = kUp;
    addSquare(owned, set1, 0, 0, true, false, false);
    addSquare(owned, set2, 1, 1, false, false, false);
    long allowed = 0;
    for (;; ++allowed) {
        SCOPED_TRACE(allowed);
        Loops loops;
        {
            kvtest::FailAllocations failing(allowed);
            OffsetLoopGraph graph(set1, set2, kvGeGlobalTol);
            loops = collect(graph);
            if (kvtest::FailAllocations::failures() == 0) break;
        }
        // What did come out lies on the squares.
        for (const auto& loop : loops.curves) {
            const KvGeImpInterval range = intervalOf(*loop);
            for (int k = 0; k <= 20; ++k) {
                const KvGePoint3d p = loop->evalPoint(
                    range.lowerBound() + (range.upperBound() - range.lowerBound()) * k / 20);
                ASSERT_LT(distanceToAny(p, owned), 1e-9);
            }
        }
    }
    EXPECT_GT(allowed, 0);
}

}  // namespace
