/*
 * Checks KvGeBoundBlockN, a bounding volume in any dimension that is a point without edges, an
 * axis-parallel box, or a parallelotope given by an origin and edges. Small helpers build volumes
 * from plain vectors and read them back, and separation gives an independent verdict for comparing
 * isDisjoint on random pairs. Further tests grow volumes by points, map them through matrices that
 * may change the dimension, and fit them to curve samples made of point values followed by
 * derivatives. The rest covers deep copies and failing allocations, where a query must not claim a
 * separation and an edge list must not stay half filled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/entities/bounds/KvGeBoundBlockN.h"
#include "kernel/entities/sampling/KvGeSamplePointList.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using Vec = std::vector<double>;

// Far below the 1e-6 band around touching that the random comparisons skip, so neither it nor
// rounding decides those verdicts.
constexpr double kTol = 1e-10;

KvGeBoundBlockN parallelotope(const Vec& origin, const std::vector<Vec>& edges) {
    // The rows merely point into the caller's vectors, often temporaries that end with the calling
    // statement, so the volume has to keep its own copy of the numbers.
    std::vector<const double*> rows;
    for (const Vec& e : edges) rows.push_back(e.data());
    return KvGeBoundBlockN(static_cast<int>(origin.size()), origin.data(),
                           static_cast<int>(edges.size()), rows.data());
}

// The corners may come in any order per axis; the dimension is taken from a.
KvGeBoundBlockN box(const Vec& a, const Vec& b) {
    KvGeBoundBlockN v;
    v.setBox(static_cast<int>(a.size()), a.data(), b.data());
    return v;
}

Vec vec(const NmVector& v) {
    Vec out(v.size());
    for (int i = 0; i < v.size(); ++i) out[i] = v[i];
    return out;
}

// origin + sum t_j edges[j]
Vec combine(const KvGeBoundBlockN& v, const Vec& t) {
    // Needs one factor per edge: the origin (0, -1) with edges (1, 1) and (-1, 1) and factors 0.5,
    // 0.5 gives (0, 0). For a box, which has no edges, it returns the origin.
    Vec p = vec(v.origin());
    for (int j = 0; j < v.edgeCount(); ++j)
        for (int i = 0; i < v.dimension(); ++i) p[i] += t[j] * v.edge(j)[i];
    return p;
}

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vec& a, const Vec& b) {
    double s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

// How far the two parallelotopes are apart along the best of the candidate
// axes; negative when they overlap. Their common points are the differences
// of the origins inside the zonotope of all edges (the second's negated), so
// the face normals of that zonotope decide: perpendiculars of single edges in
// 2-D, cross products of edge pairs in 3-D.
double separation(const KvGeBoundBlockN& a, const KvGeBoundBlockN& b) {
    const int n = a.dimension();
    std::vector<Vec> gens;
    for (int j = 0; j < a.edgeCount(); ++j) gens.push_back(vec(a.edge(j)));
    for (int k = 0; k < b.edgeCount(); ++k) {
        Vec g = vec(b.edge(k));
        // A common point means origin a + sum s_i a_i = origin b + sum t_j b_j, so the difference
        // of the origins equals sum s_i a_i - sum t_j b_j; hence the sign.
        for (double& x : g) x = -x;
        gens.push_back(g);
    }
    Vec delta = vec(b.origin());
    for (int i = 0; i < n; ++i) delta[i] -= a.origin()[i];
    std::vector<Vec> axes;
    for (std::size_t i = 0; i < gens.size(); ++i) {
        if (n == 2) axes.push_back({-gens[i][1], gens[i][0]});
        // The n == 3 test sits in the loop condition, so in 2-D the pairs are skipped and the
        // perpendicular above is the one axis per edge.
        for (std::size_t j = i + 1; n == 3 && j < gens.size(); ++j)
            axes.push_back(cross(gens[i], gens[j]));
    }
    // Stays hugely negative if no axis is usable, which callers then read as overlapping.
    double best = -1e300;
    for (Vec u : axes) {
        const double len = std::sqrt(dot(u, u));
        // Parallel edges have a cross product near zero, which gives no direction to normalise.
        if (len < 1e-6) continue;
        for (double& x : u) x /= len;
        // The zonotope has a face on either side of each axis, and the origins may differ towards
        // either.
        for (int sign = -1; sign <= 1; sign += 2) {
            // Furthest reach of the zonotope along the axis: factors run from 0 to 1, so a
            // generator counts just when it points that way. For unit squares at (0, 0) and (3, 0)
            // along +x, (1, 0) alone counts, the support is 1 and the gap is 3 - 1 = 2.
            double support = 0.0;
            for (const Vec& g : gens) support += std::max(0.0, sign * dot(u, g));
            best = std::max(best, sign * dot(u, delta) - support);
        }
    }
    return best;
}

class Random {
public:
    explicit Random(unsigned seed) : mEngine(seed) {}
    double uniform(double lo, double hi) {
        // The distribution is made anew for each number, so the engine is the one state carried
        // between draws.
        return std::uniform_real_distribution<double>(lo, hi)(mEngine);
    }
    Vec vector(int n, double range) {
        Vec v(n);
        for (double& x : v) x = uniform(-range, range);
        return v;
    }
    KvGeBoundBlockN parallelotope(int n, int edges, double spread) {
        std::vector<Vec> e;
        for (int j = 0; j < edges; ++j) e.push_back(vector(n, 1.0));
        // The leading :: reaches the free helper; the bare name would find this member function
        // instead.
        return ::parallelotope(vector(n, spread), e);
    }

private:
    std::mt19937_64 mEngine;
};

TEST(BoundBlockNBox, ContainsItsBoundaryExactly) {
    const KvGeBoundBlockN b = box({1, 2, 3}, {0, 0, 0});
    EXPECT_TRUE(b.isBox());
    // The corners were passed high first, yet the origin has to be the low one.
    EXPECT_EQ(vec(b.origin()), (Vec{0, 0, 0}));
    EXPECT_EQ(vec(b.maxCorner()), (Vec{1, 2, 3}));
    const std::vector<std::pair<Vec, bool>> cases = {
        {{0, 0, 0}, true},         {{1, 2, 3}, true},       {{0.5, 2, 1}, true},
        {{1 + 1e-15, 1, 1}, false}, {{0.5, -1e-300, 1}, false}, {{0.5, 1, std::nan("")}, false},
    };
    // With tolerance 0 the faces belong to the box and the smallest step beyond them does not. NaN
    // has to count as outside, so a coordinate must pass its comparisons to be accepted, not
    // merely escape being rejected.
    for (const auto& [p, inside] : cases) EXPECT_EQ(b.containsPoint(p.data(), 0.0), inside);
    // The longest of the sides 1, 2 and 3.
    EXPECT_EQ(b.maxExtent(), 3.0);
}

TEST(BoundBlockNBox, TouchingBoxesMeet) {
    const KvGeBoundBlockN a = box({0, 0}, {1, 1});
    const std::vector<std::pair<KvGeBoundBlockN, bool>> cases = {
        {box({1, 0}, {2, 1}), false},            // shares an edge
        {box({1, 1}, {2, 2}), false},            // shares a corner
        {box({1 + 1e-12, 0}, {2, 1}), true},     // just apart, no tolerance
        {box({0.2, -3}, {0.4, -1e-300}), true},  // below
        {box({-1, -1}, {3, 3}), false},          // encloses
    };
    for (const auto& [b, disjoint] : cases) {
        EXPECT_EQ(a.isDisjoint(b, kTol), disjoint);
        // Asked both ways round, since neither box may be favoured.
        EXPECT_EQ(b.isDisjoint(a, kTol), disjoint);
    }
}

TEST(BoundBlockNPoint, HoldsWhatIsWithinTheTolerance) {
    const Vec o{1, 2, 3};
    KvGeBoundBlockN p(3, o.data());
    EXPECT_FALSE(p.isBox());
    EXPECT_EQ(p.edgeCount(), 0);
    EXPECT_EQ(p.maxExtent(), 0.0);
    // The offset is 0.9e-3 in two coordinates, about 1.27e-3 in length, and is still accepted: the
    // tolerance applies per coordinate, not to the distance.
    EXPECT_TRUE(p.containsPoint(Vec{1 + 0.9e-3, 2 - 0.9e-3, 3}.data(), 1e-3));
    EXPECT_FALSE(p.containsPoint(Vec{1, 2, 3 + 1.1e-3}.data(), 1e-3));
    EXPECT_FALSE(p.containsPoint(o.data(), 0.0)) << "strict at the tolerance";

    // One point is half the tolerance away, the other twice the tolerance.
    const KvGeBoundBlockN near(3, Vec{1, 2 + 0.5e-3, 3}.data());
    const KvGeBoundBlockN far(3, Vec{1, 2, 3 + 2e-3}.data());
    EXPECT_FALSE(p.isDisjoint(near, 1e-3));
    EXPECT_TRUE(p.isDisjoint(far, 1e-3));
    EXPECT_TRUE(far.isDisjoint(p, 1e-3));
    EXPECT_TRUE(p.containsOriginOf(near, 1e-3));
    EXPECT_FALSE(p.containsOriginOf(far, 1e-3));

    // A point set on a box is the point, not a box from it.
    KvGeBoundBlockN b = box({0, 0, 0}, {5, 5, 5});
    // The box has to give up both its flag and its extent: (2, 2, 3) was inside it but is 1 away
    // from the point.
    b.setPoint(3, o.data());
    EXPECT_FALSE(b.isBox());
    EXPECT_FALSE(b.containsPoint(Vec{2, 2, 3}.data(), kTol));
}

TEST(BoundBlockNParallelotope, HoldsConvexCombinationsOfItsEdges) {
    Random rnd(11);
    for (int n = 2; n <= 3; ++n) {
        for (int m = 1; m <= n; ++m) {
            for (int trial = 0; trial < 10; ++trial) {
                const KvGeBoundBlockN v = rnd.parallelotope(n, m, 3.0);
                Vec t(m);
                for (int k = 0; k < 20; ++k) {
                    for (double& x : t) x = rnd.uniform(0, 1);
                    // The first round takes the corner opposite the origin, the extreme case of
                    // the factors.
                    if (k == 0) std::fill(t.begin(), t.end(), 1.0);
                    EXPECT_TRUE(v.containsPoint(combine(v, t).data(), 1e-9)) << n << m;
                    // k % m picks the edge and the parity of k the side: even k sets the factor to
                    // -0.05, before the origin's face, odd k to 1.05, past the opposite one.
                    if (m == n) {
                        // Past one face.
                        t[k % m] = k % 2 ? 1.05 : -0.05;
                        EXPECT_FALSE(v.containsPoint(combine(v, t).data(), 1e-9)) << n << m;
                    }
                }
                if (m < n) {
                    // Off the flat piece: along a direction across its span.
                    Vec off = n == 2 ? Vec{-v.edge(0)[1], v.edge(0)[0]}
                                     : (m == 2 ? cross(vec(v.edge(0)), vec(v.edge(1)))
                                               : cross(vec(v.edge(0)), Vec{0.3, -0.7, 0.2}));
                    Vec p = combine(v, Vec(m, 0.5));
                    const double len = std::sqrt(dot(off, off));
                    // Dividing by the length makes the offset 1e-4 whatever the edges are, between
                    // the two tolerances tried next: 1e-9 must reject the point and 1e-3 accept
                    // it.
                    for (int i = 0; i < n; ++i) p[i] += 1e-4 * off[i] / len;
                    EXPECT_FALSE(v.containsPoint(p.data(), 1e-9)) << n << m;
                    EXPECT_TRUE(v.containsPoint(p.data(), 1e-3)) << n << m;
                }
            }
        }
    }
}

TEST(BoundBlockNParallelotope, DisjointnessAgreesWithSeparatingAxes) {
    Random rnd(2024);
    int disjoint = 0, meeting = 0;
    for (int n = 2; n <= 3; ++n) {
        for (int trial = 0; trial < 400; ++trial) {
            // d cycles with each trial and c after every n trials, so all pairs of edge counts
            // from 1 to n come up.
            const int d = 1 + trial % n;
            const int c = 1 + (trial / n) % n;
            // Two segments in 3-D span just a flat zonotope. The cross product of the pair checks
            // the distance from its plane but not the limits within it, so separation is no full
            // reference there.
            if (n == 3 && c + d < 3) continue;
            const KvGeBoundBlockN a = rnd.parallelotope(n, d, 1.0);
            const KvGeBoundBlockN b = rnd.parallelotope(n, c, 1.0);
            const double gap = separation(a, b);
            const bool ab = a.isDisjoint(b, kTol);
            const bool ba = b.isDisjoint(a, kTol);
            // Symmetry is required of all pairs, including those too close to touching for the
            // verdict to be checked.
            EXPECT_EQ(ab, ba) << "n " << n << " trial " << trial << " gap " << gap;
            if (gap > 1e-6) {
                EXPECT_TRUE(ab) << "n " << n << " trial " << trial << " gap " << gap;
                ++disjoint;
            } else if (gap < -1e-6) {
                EXPECT_FALSE(ab) << "n " << n << " trial " << trial << " gap " << gap;
                ++meeting;
            }
        }
    }
    // Guards against a random set that leans so far to one answer that the other goes untested.
    EXPECT_GT(disjoint, 100);
    EXPECT_GT(meeting, 100);
}

TEST(BoundBlockNParallelotope, DegeneratePieces) {
    // Two segments in 3-D: crossing, then one lifted off the other.
    const KvGeBoundBlockN s1 = parallelotope({0, 0, 0}, {{2, 0, 0}});
    // Runs from y = -1 to 1 at x = 1 and so meets s1 at (1, 0, 0); s3 is the same segment raised
    // by 1e-3, far more than kTol.
    const KvGeBoundBlockN s2 = parallelotope({1, -1, 0}, {{0, 2, 0}});
    const KvGeBoundBlockN s3 = parallelotope({1, -1, 1e-3}, {{0, 2, 0}});
    EXPECT_FALSE(s1.isDisjoint(s2, kTol));
    EXPECT_TRUE(s1.isDisjoint(s3, kTol));
    EXPECT_TRUE(s3.isDisjoint(s1, kTol));
    // A point on and off a flat piece.
    const KvGeBoundBlockN square = parallelotope({0, 0, 0}, {{1, 0, 0}, {0, 1, 0}});
    // Lies on the border of the square, which still counts as meeting it; the next point floats
    // 1e-6 over the middle, well beyond kTol.
    const KvGeBoundBlockN on(3, Vec{0.5, 1.0, 0.0}.data());
    const KvGeBoundBlockN above(3, Vec{0.5, 0.5, 1e-6}.data());
    EXPECT_FALSE(square.isDisjoint(on, kTol));
    EXPECT_FALSE(on.isDisjoint(square, kTol));
    EXPECT_TRUE(square.isDisjoint(above, kTol));
    EXPECT_TRUE(above.isDisjoint(square, kTol));
    EXPECT_TRUE(square.containsOriginOf(on, kTol));
    EXPECT_FALSE(square.containsOriginOf(above, kTol));
    // The segment through the square's middle, standing upright.
    const KvGeBoundBlockN pole = parallelotope({0.5, 0.5, -1}, {{0, 0, 2}});
    // The pole runs from z = -1 to 1 and pierces the square, although both of its ends are far
    // from it.
    EXPECT_FALSE(square.isDisjoint(pole, kTol));
    EXPECT_FALSE(pole.isDisjoint(square, kTol));
    // Volumes of different dimensions make no claim.
    const KvGeBoundBlockN plane2 = parallelotope({0, 0}, {{1, 0}, {0, 1}});
    EXPECT_FALSE(square.isDisjoint(plane2, kTol));
    EXPECT_FALSE(square.containsOriginOf(plane2, kTol));
}

TEST(BoundBlockNForms, BoxAndItsParallelotopeAgree) {
    Random rnd(5);
    const Vec lo{-1, 0, 2}, hi{1, 0.5, 4};
    const KvGeBoundBlockN b = box(lo, hi);
    const KvGeBoundBlockN p = parallelotope(lo, {{2, 0, 0}, {0, 0.5, 0}, {0, 0, 2}});
    for (int k = 0; k < 300; ++k) {
        // The range goes beyond the box on all sides, so points inside and outside both occur.
        const Vec q{rnd.uniform(-2, 2), rnd.uniform(-1, 1.5), rnd.uniform(1, 5)};
        EXPECT_EQ(b.containsPoint(q.data(), kTol), p.containsPoint(q.data(), kTol));
        EXPECT_EQ(b.isHitByAxisRay(q.data(), kTol), p.isHitByAxisRay(q.data(), kTol));
        const KvGeBoundBlockN other = rnd.parallelotope(3, 1 + k % 3, 2.5);
        const KvGeBoundBlockN shifted = [&] {
            KvGeBoundBlockN o = other;
            // The other volume starts around z = 0, while the box spans z from 2 to 4. Raising it
            // by 3 centres it on the box and makes overlaps likely.
            o.translateBy(NmVector(3, Vec{0, 0, 3}.data()));
            return o;
        }();
        for (const KvGeBoundBlockN* o : {&other, &shifted}) {
            // Measured against p, since separation works on edges and a box has none; the verdict
            // holds for b too, which covers the same region.
            const double gap = separation(p, *o);
            if (std::fabs(gap) < 1e-6) continue;
            EXPECT_EQ(b.isDisjoint(*o, kTol), gap > 0) << k;
            EXPECT_EQ(o->isDisjoint(b, kTol), gap > 0) << k;
        }
    }
    // A box and a zero-width box against each other.
    const KvGeBoundBlockN sliver = box({0, 0.5, 3}, {0, 0.5, 5});
    // The sliver has no width in x or y and lies on the face y = 0.5, so it touches the box from z
    // = 3 to 4. At y = 0.6 it is clear by 0.1.
    EXPECT_FALSE(b.isDisjoint(sliver, kTol));
    EXPECT_FALSE(p.isDisjoint(sliver, kTol));
    EXPECT_TRUE(b.isDisjoint(box({0, 0.6, 3}, {0, 0.6, 5}), kTol));
}

TEST(BoundBlockNForms, AxisRay) {
    // The diamond |x| + |y| <= 1 and the box around it.
    const KvGeBoundBlockN diamond = parallelotope({0, -1}, {{1, 1}, {-1, 1}});
    const KvGeBoundBlockN square = box({-1, -1}, {1, 1});
    struct Case {
        Vec p;
        bool diamond, square;
    };
    const std::vector<Case> cases = {
        {{-5, 0}, true, true},     {{0, 0}, true, true},     {{0.9, 0}, true, true},
        {{1.5, 0}, false, false},  {{-5, 1.5}, false, false}, {{-5, 1}, true, true},
        {{-5, -0.5}, true, true},  {{0.8, 0.8}, false, true}, {{1, 0}, true, true},
    };
    // The ray starts at p and runs towards +x, so a start inside or left of the shape hits and one
    // to its right misses. At (0.8, 0.8) the diamond ends at x = 1 - 0.8 = 0.2, behind the start,
    // while the square reaches 1. Grazing the tip at y = 1 counts as a hit.
    for (const Case& c : cases) {
        EXPECT_EQ(diamond.isHitByAxisRay(c.p.data(), kTol), c.diamond) << c.p[0] << "," << c.p[1];
        EXPECT_EQ(square.isHitByAxisRay(c.p.data(), kTol), c.square) << c.p[0] << "," << c.p[1];
    }
    // A point is hit when the ray runs through it: from x = -3 it lies ahead, from x = 3 behind.
    const KvGeBoundBlockN dot(2, Vec{1, 1}.data());
    EXPECT_TRUE(dot.isHitByAxisRay(Vec{-3, 1}.data(), kTol));
    EXPECT_FALSE(dot.isHitByAxisRay(Vec{3, 1}.data(), kTol));
}

TEST(BoundBlockNExtend, GrowsToHoldEveryPoint) {
    KvGeBoundBlockN b = box({0, 0}, {1, 1});
    // A box grows per axis: x stretches up to 3 and y down to -1, leaving the other two limits
    // alone.
    EXPECT_TRUE(b.extend(Vec{3, -1}.data()));
    EXPECT_EQ(vec(b.origin()), (Vec{0, -1}));
    EXPECT_EQ(vec(b.maxCorner()), (Vec{3, 1}));

    // Off the span: the edge to the point is added.
    KvGeBoundBlockN s = parallelotope({1, 1, 1}, {{2, 0, 0}});
    EXPECT_TRUE(s.extend(Vec{1, 4, 1}.data()));
    ASSERT_EQ(s.edgeCount(), 2);
    // The new edge is the point minus the origin: (1, 4, 1) - (1, 1, 1).
    EXPECT_EQ(vec(s.edge(1)), (Vec{0, 3, 0}));
    // Inside the span, beyond both ends of the first edge and the far end of
    // the second: the origin moves back along the first.
    EXPECT_TRUE(s.extend(Vec{-3, 7, 1}.data()));
    ASSERT_EQ(s.edgeCount(), 2);
    // From the origin (1, 1, 1) the point is (-4, 6, 0), that is -2 times the first edge and 2
    // times the second. The origin moves back by 4, so the first edge grows from 2 to 6 to keep
    // its old far end, and the second doubles to 6.
    EXPECT_NEAR(s.origin()[0], -3.0, 1e-12);
    EXPECT_NEAR(s.edge(0)[0], 6.0, 1e-12);
    EXPECT_NEAR(s.edge(1)[1], 6.0, 1e-12);

    Random rnd(8);
    for (int trial = 0; trial < 10; ++trial) {
        std::vector<Vec> pts{rnd.vector(3, 5)};
        KvGeBoundBlockN v(3, pts[0].data());
        for (int k = 0; k < 12; ++k) {
            pts.push_back(rnd.vector(3, 5));
            ASSERT_TRUE(v.extend(pts.back().data()));
            // All earlier points are tried again after each step, because a later extension moves
            // the origin and rescales the edges.
            for (const Vec& p : pts) EXPECT_TRUE(v.containsPoint(p.data(), 1e-9)) << trial << k;
        }
        // Starting from a bare point, the first three points off the span add an edge each; later
        // ones find the space filled and stretch what is there.
        EXPECT_EQ(v.edgeCount(), 3);
    }
}

TEST(BoundBlockNTransform, ParallelotopeMapsExactly) {
    const KvGeBoundBlockN v = parallelotope({1, 2, 3}, {{1, 0, 1}, {0, 2, -1}});
    // A matrix of 2 rows and 3 columns takes the volume from three dimensions to two, so its
    // storage has to follow the new size.
    NmMatrix down(2, 3);
    const double d[6] = {1, 2, 0, 0, -1, 3};
    for (int i = 0; i < 6; ++i) down.at(i / 3, i % 3) = d[i];
    KvGeBoundBlockN w = v;
    w.transformBy(down);
    EXPECT_EQ(w.dimension(), 2);
    // The origin (1, 2, 3) maps to (1 + 4, -2 + 9) = (5, 7). Edges are differences and map the
    // same way: (1, 0, 1) becomes (1, 3).
    EXPECT_EQ(vec(w.origin()), (Vec{5, 7}));
    EXPECT_EQ(vec(w.edge(0)), (Vec{1, 3}));
    EXPECT_EQ(vec(w.edge(1)), (Vec{4, -5}));
    NmMatrix up(3, 2);
    const double u[6] = {1, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i) up.at(i / 2, i % 2) = u[i];
    w.transformBy(up);
    // Going back up, the third coordinate is the sum of the first two: 5 + 7 = 12 for the origin.
    EXPECT_EQ(w.dimension(), 3);
    EXPECT_EQ(vec(w.origin()), (Vec{5, 7, 12}));
    EXPECT_EQ(vec(w.edge(1)), (Vec{4, -5, -1}));
}

TEST(BoundBlockNTransform, BoxBoundsItsImage) {
    const Vec lo{1, 2}, hi{3, 5};
    // Reflection and scale: the corners map to corners.
    KvGeBoundBlockN b = box(lo, hi);
    NmMatrix flip(2, 2);
    flip.at(0, 0) = -2;
    flip.at(1, 1) = 0.5;
    b.transformBy(flip);
    // The corner (1, 2) maps to (-2, 1) and (3, 5) to (-6, 2.5). The negative factor swaps the x
    // limits, so the low corner has to be picked afresh.
    EXPECT_EQ(vec(b.origin()), (Vec{-6, 1}));
    EXPECT_EQ(vec(b.maxCorner()), (Vec{-2, 2.5}));
    // A rotation: every image of a corner stays inside.
    KvGeBoundBlockN r = box(lo, hi);
    NmMatrix rot(2, 2);
    rot.setRotation(0, 1, std::cos(0.7), std::sin(0.7));
    r.transformBy(rot);
    ASSERT_TRUE(r.isBox());
    Vec least{1e300, 1e300}, most{-1e300, -1e300};
    for (const Vec& corner : {lo, hi, Vec{lo[0], hi[1]}, Vec{hi[0], lo[1]}}) {
        const Vec q = vec(rot * NmVector(2, corner.data()));
        // Tolerance 0 means the limits may not fall short of a corner's image even by rounding.
        EXPECT_TRUE(r.containsPoint(q.data(), 0.0)) << q[0] << "," << q[1];
        for (int i = 0; i < 2; ++i) {
            least[i] = std::min(least[i], q[i]);
            most[i] = std::max(most[i], q[i]);
        }
    }
    // and no more than that
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(r.origin()[i], least[i], 1e-14);
        EXPECT_NEAR(r.maxCorner()[i], most[i], 1e-14);
    }
    // Moves both corners of the flipped box and keeps its size: -6 and -2 become -5 and -1 in x.
    b.translateBy(NmVector(2, Vec{1, 1}.data()));
    EXPECT_EQ(vec(b.origin()), (Vec{-5, 2}));
    EXPECT_EQ(vec(b.maxCorner()), (Vec{-1, 3.5}));
}

// Samples of a curve: n point values, then n derivative values.
template <class Curve>
Vec sampleCurve(int n, double a, double b, int count, Curve curve) {
    Vec s;
    for (int k = 0; k < count; ++k) {
        // There are count - 1 steps so that both ends are sampled; count has to be at least 2.
        const double t = a + (b - a) * k / (count - 1);
        const Vec pd = curve(t);
        // The rows are laid end to end, so sample k starts at index 2 * n * k.
        s.insert(s.end(), pd.begin(), pd.begin() + 2 * n);
    }
    return s;
}

TEST(BoundBlockNFit, CoversTheCurveBetweenSamples) {
    auto arc = [](double t) { return Vec{std::cos(t), std::sin(t), -std::sin(t), std::cos(t)}; };
    auto helix = [](double t) {
        return Vec{std::cos(t), std::sin(t), 0.2 * t, -std::sin(t), std::cos(t), 0.2};
    };
    struct Case {
        int n;
        double a, b;
        int count;
        bool helix;
    };
    for (const Case& c : {Case{2, 0.0, 1.5, 16, false}, Case{2, -3.0, -2.2, 9, false},
                          Case{3, 0.0, 2.0, 21, true}, Case{3, 1.0, 3.0, 41, true}}) {
        // Parameter distance between neighbouring samples; the fit needs it to turn derivatives
        // into distances.
        const double step = (c.b - c.a) / (c.count - 1);
        const Vec s = c.helix ? sampleCurve(3, c.a, c.b, c.count, helix)
                              : sampleCurve(2, c.a, c.b, c.count, arc);
        KvGeBoundBlockN v;
        ASSERT_TRUE(v.fitSamples(c.n, c.count, s.data(), step, 1e-7)) << c.a;
        EXPECT_FALSE(v.isBox());
        EXPECT_EQ(v.edgeCount(), c.n);
        // The dense points fall mostly between the samples, which is where a volume around the
        // samples alone would cut the curve off.
        for (int k = 0; k <= 500; ++k) {
            const Vec pd = c.helix ? helix(c.a + (c.b - c.a) * k / 500.0)
                                   : arc(c.a + (c.b - c.a) * k / 500.0);
            EXPECT_TRUE(v.containsPoint(pd.data(), 1e-12)) << c.a << " " << k;
        }
    }
}

TEST(BoundBlockNFit, DegenerateSamples) {
    // All at one place: the point.
    const Vec same{2, 3, 1, 0, 2, 3, 0, 1, 2, 3, 1, 1};
    KvGeBoundBlockN v;
    // The derivatives differ but the positions agree, and the positions decide: the result has no
    // edges.
    ASSERT_TRUE(v.fitSamples(2, 3, same.data(), 0.1, 1e-7));
    EXPECT_EQ(v.edgeCount(), 0);
    EXPECT_EQ(vec(v.origin()), (Vec{2, 3}));
    // On a line: one edge along it, covering the samples.
    const Vec line{0, 5, 0, 1, 0, 0, 1, 5, 0, 1, 0, 0, 4, 5, 0, 1, 0, 0};
    ASSERT_TRUE(v.fitSamples(3, 3, line.data(), 1.0, 1e-7));
    // v held a 2-D point before this call, so a fit has to replace the old dimension and edge
    // count.
    ASSERT_EQ(v.edgeCount(), 1);
    EXPECT_EQ(v.edge(0)[1], 0.0);
    EXPECT_EQ(v.edge(0)[2], 0.0);
    // 1 % widening on both ends and the swell.
    EXPECT_NEAR(std::fabs(v.edge(0)[0]), 4.08 * (1 + 2e-7), 1e-12);
    // Six values per sample, point and derivative, so the pointer lands on the point's three
    // coordinates.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(v.containsPoint(&line[6 * k], 1e-12));
    // Widening works along the edge; 1e-3 to the side of the line is still outside.
    EXPECT_FALSE(v.containsPoint(Vec{2, 5, 1e-3}.data(), 1e-9));
}

TEST(BoundBlockNFit, SparseSamplesAreRefused) {
    // Four samples along three radians of a circle: the tangent at the
    // outermost inner sample reaches far beyond it.
    const double q = std::acos(0.0);
    auto circle = [](double t) { return Vec{std::cos(t), std::sin(t), -std::sin(t), std::cos(t)}; };
    // Samples at 0, 1, 2 and 3, so neighbours are a whole radian apart.
    const Vec s = sampleCurve(2, 0.0, 3.0, 4, circle);
    KvGeBoundBlockN v;
    EXPECT_FALSE(v.fitSamples(2, 4, s.data(), 1.0, 1e-7));

    // The same check on a half circle whose made-up tangents reach far off;
    // past 1000 samples it is not made.
    auto upward = [](double t) { return Vec{std::cos(t), std::sin(t), 0.0, 1.0}; };
    const Vec s1000 = sampleCurve(2, 0.0, 2 * q, 1000, upward);
    const Vec s1001 = sampleCurve(2, 0.0, 2 * q, 1001, upward);
    // The step passed is 10, while neighbours are really about pi / 999 apart. Together with the
    // upward tangents this makes the supposed reach between samples huge, so the fit must refuse.
    // One more sample lifts it over the limit where the check is made.
    EXPECT_FALSE(v.fitSamples(2, 1000, s1000.data(), 10.0, 1e-7));
    ASSERT_TRUE(v.fitSamples(2, 1001, s1001.data(), 10.0, 1e-7));
    // Four values per sample; every fiftieth sample has to lie in the volume that was accepted
    // unchecked.
    for (int k = 0; k < 1001; k += 50) EXPECT_TRUE(v.containsPoint(&s1001[4 * k], 1e-12));
}

TEST(BoundBlockNLifecycle, CopiesAreDeep) {
    KvGeBoundBlockN a = parallelotope({0, 0, 0}, {{1, 0, 0}, {0, 3, 0}});
    EXPECT_EQ(a.maxExtent(), 3.0);
    KvGeBoundBlockN b = a;
    KvGeBoundBlockN c;
    c = a;
    // Assigning to itself must not release the edges before they are copied.
    c = c;
    // The third edge goes to a alone; b and c would show it if they shared storage.
    a.extend(Vec{0, 0, 7}.data());
    EXPECT_EQ(a.edgeCount(), 3);
    EXPECT_EQ(b.edgeCount(), 2);
    EXPECT_EQ(c.edgeCount(), 2);
    EXPECT_EQ(vec(c.edge(1)), (Vec{0, 3, 0}));
    // Assigning a box over a parallelotope has to change the dimension, drop the old edges and set
    // the flag.
    c = box({0, 0}, {1, 1});
    EXPECT_EQ(c.edgeCount(), 0);
    EXPECT_TRUE(c.isBox());
    b = c;
    EXPECT_TRUE(b.isBox());
    EXPECT_EQ(b.dimension(), 2);
    const KvGeBoundBlockN empty;
    EXPECT_EQ(empty.dimension(), 0);
    EXPECT_EQ(KvGeBoundBlockN(4).dimension(), 4);
}

TEST(BoundBlockNLifecycle, WithoutStorageNothingIsPruned) {
    // Both volumes are built before the guard, so they are complete and just the working memory of
    // the queries is refused.
    const KvGeBoundBlockN a = parallelotope({0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    const KvGeBoundBlockN far = parallelotope({5, 5, 5}, {{1, 0, 0}});
    const Vec outside{3, 3, 3};
    kvtest::FailAllocations guard(0);
    // The searches cannot run: they must not claim a separation.
    EXPECT_FALSE(a.isDisjoint(far, kTol));
    // The point is plainly outside. Without memory to decide, the answer leans to the side that
    // discards nothing, just as isDisjoint above denies a gap that is there.
    EXPECT_TRUE(a.containsPoint(outside.data(), kTol));
    KvGeBoundBlockN b;
    const Vec o{0, 0, 0}, e{1, 1, 1};
    const double* edges[] = {e.data()};
    // set has to report the failure and leave no edges, not a count for edges that were not
    // stored.
    EXPECT_FALSE(b.set(3, o.data(), 1, edges));
    EXPECT_EQ(b.edgeCount(), 0);
    KvGeBoundBlockN c(3, o.data());
    // The failed extension leaves the point as it was.
    EXPECT_FALSE(c.extend(e.data()));
    EXPECT_EQ(c.edgeCount(), 0);
}

TEST(BoundBlockNLifecycle, AnEdgeArrayThatCannotBeFilledIsNotKept) {
    // Five dimensions: each edge needs a block of its own besides the array.
    const Vec o{0, 0, 0, 0, 0}, e1{1, 0, 0, 0, 0}, e2{0, 2, 0, 0, 0}, p{0, 0, 3, 0, 1};
    const double* edges[] = {e1.data(), e2.data()};
    bool whole = false;
    // Allows one more allocation each round, so the failure moves through each allocation of set
    // in turn. The loop ends with the first round in which nothing failed.
    for (long allowed = 0; !whole && allowed < 100; ++allowed) {
        // Built outside the guard, so the failure falls within set.
        KvGeBoundBlockN b(5, o.data());
        bool done = false;
        {
            kvtest::FailAllocations guard(allowed);
            done = b.set(5, o.data(), 2, edges);
            // Read while the guard is still in force; the braces then end it before the checks
            // allocate vectors of their own.
            whole = kvtest::FailAllocations::failures() == 0;
        }
        // There are just two outcomes, both edges or none; a count of 1 would mean a half-filled
        // array was kept.
        ASSERT_EQ(b.edgeCount(), done ? 2 : 0) << allowed;
        if (done) {
            EXPECT_EQ(vec(b.edge(1)), e2) << allowed;
        }
    }
    // Shows that the loop ended with a complete run and not at the limit of 100.
    EXPECT_TRUE(whole);
    // Growing by an edge out of the span either takes it or keeps the old edges.
    whole = false;
    for (long allowed = 0; !whole && allowed < 100; ++allowed) {
        KvGeBoundBlockN c = parallelotope(o, {e1});
        bool done = false;
        {
            kvtest::FailAllocations guard(allowed);
            done = c.extend(p.data());
            whole = kvtest::FailAllocations::failures() == 0;
        }
        // Here the fallback is the old single edge and not an empty list, as the volume must still
        // cover what it held.
        ASSERT_EQ(c.edgeCount(), done ? 2 : 1) << allowed;
        EXPECT_EQ(vec(c.edge(0)), e1) << allowed;
        if (done) {
            // The origin is zero, so the added edge equals the point itself.
            EXPECT_EQ(vec(c.edge(1)), p) << allowed;
        }
    }
    EXPECT_TRUE(whole);
}

}  // namespace

namespace {

// Curves whose samples, fitted as the sampling cache fits them, once left
// part of the curve outside while the fit reported success: the curve rose
// beyond the extreme samples between two of them, next to an end sample or
// where no sample stands at the extreme. Now the fit either holds the curve
// or asks for more samples.
TEST(BoundBlockNFit, CoversTheCurveBetweenSamplesNearNoExtremeSample) {
    struct Case {
        int n, count;
        double f[3];  // (cos f0 t, sin f1 t, f2 t) for the helix, else (cos f0 t, sin f1 t, cos f2 t)
        bool helix;
        double a, length;
        bool fits;  // else too sparse: more samples are asked for
    };
    const Case cases[] = {
        {3, 9, {1.0, 1.0, 1.656}, true, 2.3918, 6.0133, true},
        {2, 17, {4.9645, 4.1204, 0.0}, false, 3.1956, 2.4742, true},
        {2, 9, {3.7909, 1.5869, 0.0}, false, 3.1216, 2.9514, false},
        {3, 9, {2.1522, 4.985, 2.6181}, false, 5.2328, 2.0103, false},
    };
    for (const Case& c : cases) {
        // Gives six values, three coordinates and then their derivatives, also for the plane
        // curves.
        auto curve = [&c](double t) {
            const double third = c.helix ? c.f[2] * t : std::cos(c.f[2] * t);
            const double dThird = c.helix ? c.f[2] : -c.f[2] * std::sin(c.f[2] * t);
            return Vec{std::cos(c.f[0] * t), std::sin(c.f[1] * t), third,
                       -c.f[0] * std::sin(c.f[0] * t), c.f[1] * std::cos(c.f[1] * t), dThird};
        };
        // For plane curves the third coordinate and its derivative go, so indices 0, 1, 3, 4
        // remain and the layout is again n values and n derivatives.
        auto cut = [&c](Vec v) {
            if (c.n == 2) v = {v[0], v[1], v[3], v[4]};
            return v;
        };
        const Vec s = sampleCurve(c.n, c.a, c.a + c.length, c.count,
                                  [&](double t) { return cut(curve(t)); });
        KvGeBoundBlockN v;
        const bool fitted = v.fitSamples(c.n, c.count, s.data(), c.length / (c.count - 1), 1e-7);
        // A refusal is checked as strictly as a success: a fit that accepts too sparse samples
        // fails here.
        EXPECT_EQ(fitted, c.fits) << c.n << " " << c.count << " " << c.a;
        if (!fitted) continue;
        // Counting gives one message per curve with the extent of the damage, in place of up to
        // 1001 separate ones.
        int outside = 0;
        for (int k = 0; k <= 1000; ++k)
            if (!v.containsPoint(cut(curve(c.a + c.length * k / 1000.0)).data(), 1e-12)) ++outside;
        EXPECT_EQ(outside, 0) << c.n << " " << c.count << " " << c.a;
    }
}

}  // namespace

namespace {

TEST(BoundBlockNFit, OverAStretchOfASampleList) {
    // A quarter circle's samples, linked in out of cell order: the stretch is
    // read along the list.
    auto arc = [](double t) { return Vec{std::cos(t), std::sin(t), -std::sin(t), std::cos(t)}; };
    const double step = 0.25;
    const Vec s = sampleCurve(2, 0.0, 8 * step, 9, arc);
    // Four values per sample: two coordinates and two derivatives.
    KvGeSamplePointList list(4);
    list.append(NmVector(4, &s[0]));
    list.append(NmVector(4, &s[32]));
    list.setCursor(0);
    // The first and last samples went in first, as cells 0 and 1, so sample k lands in cell k + 1
    // for k from 1 to 7. Following the links from cell 0 gives samples 0 to 8 in order, ending in
    // cell 1.
    for (int k = 1; k < 8; ++k) list.insertAfterCursor(NmVector(4, &s[4 * k]));
    KvGeBoundBlockN fromList, fromArray;
    // The stretch runs from cell 0 to cell 1, which are neighbours in storage but have the seven
    // other samples linked between them.
    ASSERT_TRUE(fromList.fit(list, 2, 0, 1, step, 1e-7));
    ASSERT_TRUE(fromArray.fitSamples(2, 9, s.data(), step, 1e-7));
    // Equality is exact, since both ways are to feed the same numbers to the same calculation.
    EXPECT_EQ(vec(fromList.origin()), vec(fromArray.origin()));
    ASSERT_EQ(fromList.edgeCount(), 2);
    for (int j = 0; j < 2; ++j) EXPECT_EQ(vec(fromList.edge(j)), vec(fromArray.edge(j)));

    // Part of it: the samples from the third to the seventh.
    ASSERT_TRUE(fromList.fit(list, 2, 3, 7, step, 1e-7));
    // Cells 3 to 7 hold samples 2 to 6, five in all, and sample 2 starts at 2 * 4 = 8 in the
    // array.
    ASSERT_TRUE(fromArray.fitSamples(2, 5, &s[8], step, 1e-7));
    EXPECT_EQ(vec(fromList.origin()), vec(fromArray.origin()));

    // A stretch that is not on the list, or samples of another size.
    EXPECT_FALSE(fromList.fit(list, 2, 1, 0, step, 1e-7));
    // Three dimensions would need six values per sample, but the list holds four.
    EXPECT_FALSE(fromList.fit(list, 3, 0, 1, step, 1e-7));
}

}  // namespace
