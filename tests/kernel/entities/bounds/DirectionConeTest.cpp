#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "kernel/entities/bounds/KvGeDirectionCone.h"
#include "kernel/entities/sampling/KvGeSamplePointList.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using Vec = std::vector<double>;

constexpr double kPi = 3.14159265358979323846;

NmVector nm(const Vec& v) { return NmVector(static_cast<int>(v.size()), v.data()); }

KvGeDirectionCone cone(const Vec& axis, const std::vector<Vec>& edges = {}) {
    std::vector<const double*> rows;
    for (const Vec& e : edges) rows.push_back(e.data());
    return KvGeDirectionCone(static_cast<int>(axis.size()), axis.data(),
                             static_cast<int>(edges.size()), rows.data());
}

double dot(const Vec& a, const Vec& b) {
    double s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

Vec unit(Vec v) {
    const double l = std::sqrt(dot(v, v));
    for (double& x : v) x /= l;
    return v;
}

Vec vec(const NmVector& v) {
    Vec out(v.size());
    for (int i = 0; i < v.size(); ++i) out[i] = v[i];
    return out;
}

// axis + b0 e0 + b1 e1: with |b0| + |b1| <= 1 a direction of the cone, which
// is the set of s (axis + p), s >= 0, p in the hull of plus and minus the edges.
Vec direction(const KvGeDirectionCone& c, double b0, double b1 = 0.0) {
    Vec v = vec(c.axis());
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (c.edgeCount() > 0) v[i] += b0 * c.edge(0)[static_cast<int>(i)];
        if (c.edgeCount() > 1) v[i] += b1 * c.edge(1)[static_cast<int>(i)];
    }
    return v;
}

double det3(const Vec& a, const Vec& b, const Vec& c) {
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
           a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// How deep v lies inside the cone, solved in closed form: v = s axis + b0 e0
// (+ b1 e1); positive inside, negative outside. Cones with as many edges as
// cross directions only (independent axis and edges).
double depth(const KvGeDirectionCone& c, const Vec& v) {
    const Vec a = vec(c.axis());
    double s, spread;
    if (c.dimension() == 2) {
        const Vec e = vec(c.edge(0));
        const double d = a[0] * e[1] - a[1] * e[0];
        s = (v[0] * e[1] - v[1] * e[0]) / d;
        spread = std::fabs((a[0] * v[1] - a[1] * v[0]) / d);
    } else {
        const Vec e0 = vec(c.edge(0)), e1 = vec(c.edge(1));
        const double d = det3(a, e0, e1);
        s = det3(v, e0, e1) / d;
        spread = std::fabs(det3(a, v, e1) / d) + std::fabs(det3(a, e0, v) / d);
    }
    if (s <= 0.0) return -1.0;
    return (s - spread) / s;
}

// ------------------------------------------------------------ construction

TEST(DirectionCone, DegenerateInputGivesTheWholeSpaceCone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        KvGeDirectionCone c;
        bool whole;
    };
    const Case cases[] = {
        {"default", KvGeDirectionCone(), true},
        {"zero axis", cone({0, 0, 0}), true},
        {"zero axis with edges", cone({0, 0}, {{0, 1}}), true},
        {"NaN counts as non-zero", cone({nan, 0}), false},
        {"ray", cone({0, 0, 2}), false},
        {"axis between the edges", cone({1, 0}, {{2, 0}}), true},
        {"axis in the edges' parallelogram", cone({0.2, 0.1, 0}, {{1, 0, 0}, {0, 1, 0}}), true},
        {"axis at a corner", cone({1, 0, 0}, {{1, 0, 0}, {0, 1, 0}}), true},
        {"proper 2-D", cone({1, 0}, {{0, 3}}), false},
        {"proper 3-D", cone({0, 0, 1}, {{0.5, 0.5, 0}, {0.5, -0.5, 0}}), false},
        {"three edges", cone({0, 0, 1}, {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.c.isWholeSpace(), c.whole) << c.name;
        if (!c.whole) continue;
        EXPECT_EQ(c.c.edgeCount(), 0) << c.name;
        EXPECT_EQ(c.c.aperture(), kPi) << c.name;
        EXPECT_TRUE(c.c.containsDirection(nm({0.3, -5, 1}), 1e-12)) << c.name;
        EXPECT_FALSE(c.c.isSeparatedFrom(cone({1, 0, 0}), 1e-12)) << c.name;
        EXPECT_FALSE(cone({1, 0, 0}).isSeparatedFrom(c.c, 1e-12)) << c.name;
    }
}

TEST(DirectionCone, ApertureIsTheWidestGeneratorAngle) {
    EXPECT_EQ(cone({1, 2, 3}).aperture(), 0.0);
    EXPECT_NEAR(cone({1, 0}, {{0, 0.3}}).aperture(), 2 * std::atan(0.3), 1e-15);
    EXPECT_NEAR(cone({0, 2}, {{1, 0}}).aperture(), 2 * std::atan(0.5), 1e-15);
    // The wider of the two edges counts.
    EXPECT_NEAR(cone({0, 0, 1}, {{0.1, 0, 0}, {0, 0.7, 0}}).aperture(), 2 * std::atan(0.7), 1e-15);
}

// ------------------------------------------------------------ containment

TEST(DirectionCone, ContainsExactlyTheCombinationsOfItsGenerators) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const KvGeDirectionCone cones[] = {
        cone({1, 0.2}, {{-0.1, 0.5}}),
        cone({0.3, 1, -0.2}, {{0.4, 0, 0.2}, {0.1, 0.1, 0.7}}),
        cone({0, 0, -2}, {{1.5, 0, 0}, {0, 0.2, 0}}),
    };
    for (const KvGeDirectionCone& c : cones) {
        const int n = c.dimension();
        int inside = 0, outside = 0;
        for (int k = 0; k < 2000; ++k) {
            // Half of them about the axis, so that both answers come up.
            Vec v(n);
            for (int i = 0; i < n; ++i) v[i] = u(rng) + (k % 2 ? 1.5 * c.axis()[i] : 0.0);
            const double d = depth(c, v);
            if (std::fabs(d) < 1e-6) continue;
            const bool in = d > 0.0;
            (in ? inside : outside)++;
            EXPECT_EQ(c.containsDirection(nm(v), 1e-12), in) << n << " " << k;
            // Scale does not matter; the line holds both senses.
            for (double& x : v) x *= 40.0;
            EXPECT_EQ(c.containsDirection(nm(v), 1e-12), in);
            Vec w = v;
            for (double& x : w) x = -x;
            EXPECT_EQ(c.containsLine(nm(w), 1e-12), in || depth(c, w) > 0.0);
        }
        EXPECT_GT(inside, 100);
        EXPECT_GT(outside, 100);
        // Its generators are on the boundary.
        for (double b : {-1.0, 1.0}) EXPECT_TRUE(c.containsDirection(nm(direction(c, b)), 1e-9));
    }
}

TEST(DirectionCone, RayContainsDirectionsWithinTheCosineTolerance) {
    const KvGeDirectionCone ray = cone({0, 3, 0});
    EXPECT_TRUE(ray.containsDirection(nm({0, 0.5, 0}), 1e-12));
    EXPECT_FALSE(ray.containsDirection(nm({0, -0.5, 0}), 1e-12));
    EXPECT_TRUE(ray.containsLine(nm({0, -0.5, 0}), 1e-12));
    const double angle = 1e-3;  // 1 - cos = 5e-7
    const Vec tilted{std::sin(angle), std::cos(angle), 0};
    EXPECT_FALSE(ray.containsDirection(nm(tilted), 1e-7));
    EXPECT_TRUE(ray.containsDirection(nm(tilted), 1e-6));
    // Shorter than the tolerance: in every cone.
    EXPECT_TRUE(ray.containsDirection(nm({1e-13, 0, 0}), 1e-12));
    EXPECT_TRUE(cone({1, 0}, {{0, 0.1}}).containsDirection(nm({-1e-13, 0}), 1e-12));
}

TEST(DirectionCone, NegationAndTransformationMoveTheDirections) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const KvGeDirectionCone c = cone({0.3, 1, -0.2}, {{0.4, 0, 0.2}, {0.1, 0.1, 0.7}});
    KvGeDirectionCone opposite;
    c.negated(opposite);
    // A shear and a change to two dimensions.
    NmMatrix shear(3, 3);
    const double s[3][3] = {{1, 0.5, 0}, {0, 2, 0.3}, {-0.4, 0, 1}};
    NmMatrix flatten(2, 3);
    const double f[2][3] = {{1, 0, 0.5}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            shear.at(i, j) = s[i][j];
            if (i < 2) flatten.at(i, j) = f[i][j];
        }
    KvGeDirectionCone sheared = c;
    sheared.transformBy(shear);
    KvGeDirectionCone flat = c;
    flat.transformBy(flatten);
    EXPECT_EQ(flat.dimension(), 2);
    EXPECT_EQ(flat.edgeCount(), 2);

    for (int k = 0; k < 500; ++k) {
        const double b0 = u(rng), b1 = u(rng) * (1 - std::fabs(b0));
        // Strictly inside, so that rounding decides nothing.
        const NmVector v = nm(direction(c, 0.98 * b0, 0.98 * b1));
        EXPECT_TRUE(opposite.containsDirection(-v, 1e-12));
        EXPECT_FALSE(opposite.containsDirection(v, 1e-12));
        EXPECT_TRUE(sheared.containsDirection(shear * v, 1e-12));
        EXPECT_TRUE(flat.containsDirection(flatten * v, 1e-12));
    }
    // The whole-space cone stays what it is.
    KvGeDirectionCone whole;
    whole.transformBy(shear);
    EXPECT_TRUE(whole.isWholeSpace());
}

// ------------------------------------------------------------ separation

TEST(DirectionCone, SeparationOfCaseCones) {
    const double s = std::tan(0.05);  // aperture 0.1
    const KvGeDirectionCone x = cone({1, 0, 0}, {{0, s, 0}, {0, 0, s}});
    const KvGeDirectionCone x2 = cone({2, 0, 0}, {{0, 0.5 * s, 0.5 * s}, {0, 0.5 * s, -0.5 * s}});
    const KvGeDirectionCone minusX = cone({-1, 0, 0}, {{0, s, 0}, {0, 0, s}});
    const KvGeDirectionCone y = cone({0, 1, 0}, {{s, 0, 0}, {0, 0, s}});
    EXPECT_NEAR(x.aperture(), 0.1, 1e-14);
    EXPECT_FALSE(x.isSeparatedFrom(x2, 1e-12));
    EXPECT_FALSE(x.isSeparatedFrom(minusX, 1e-12));
    EXPECT_TRUE(x.isSeparatedFrom(y, 1e-12));
    EXPECT_FALSE(KvGeDirectionCone::isDisjoint(x, x2, 1e-12));
    EXPECT_TRUE(KvGeDirectionCone::isDisjoint(x, minusX, 1e-12));
    // A ray against a cone, both ways round.
    const KvGeDirectionCone ray = cone({1, 0.02, 0.02});
    const KvGeDirectionCone yRay = cone({0, -1, 0});
    for (const KvGeDirectionCone* c : {&x, &minusX}) {
        EXPECT_FALSE(ray.isSeparatedFrom(*c, 1e-12));
        EXPECT_FALSE(c->isSeparatedFrom(ray, 1e-12));
        EXPECT_TRUE(yRay.isSeparatedFrom(*c, 1e-12));
        EXPECT_TRUE(c->isSeparatedFrom(yRay, 1e-12));
    }
    EXPECT_FALSE(yRay.isSeparatedFrom(cone({0, 5, 0}), 1e-12));
    EXPECT_TRUE(yRay.isSeparatedFrom(cone({0, 1, 1}), 1e-12));
    // Of different dimensions nothing can be said.
    EXPECT_FALSE(cone({1, 0}, {{0, 0.1}}).isSeparatedFrom(y, 1e-12));
}

// Random cones against a brute-force look at sampled directions: a pair that
// shares a direction is never separated, and a pair whose sampled directions
// stay well apart in both senses is.
TEST(DirectionCone, SeparationAgreesWithSampledDirections) {
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_real_distribution<double> spread(0.05, 0.8);
    auto randomUnit = [&](int n) {
        for (;;) {
            Vec v(n);
            for (double& x : v) x = u(rng);
            if (dot(v, v) > 0.05 && dot(v, v) <= 1.0) return unit(v);
        }
    };
    auto randomCone = [&](int n) {
        const Vec a = randomUnit(n);
        std::vector<Vec> edges;
        for (int k = 0; k + 1 < n; ++k) {
            Vec e = randomUnit(n);
            const double along = dot(e, a);
            for (int i = 0; i < n; ++i) e[i] = (e[i] - 0.8 * along * a[i]) * spread(rng);
            edges.push_back(e);
        }
        return cone(a, edges);
    };
    // Unit directions of a cone: its boundary densely, then its inside.
    auto samples = [&](const KvGeDirectionCone& c) {
        std::vector<Vec> out;
        const int m = c.dimension() == 2 ? 2 : 96;
        for (int k = 0; k < m; ++k) {
            const double t = c.dimension() == 2 ? (k == 0 ? -1.0 : 1.0) : 4.0 * k / m;
            // Around the diamond |b0| + |b1| = 1.
            const int side = static_cast<int>(t);
            const double f = t - side;
            const double b0[4] = {1 - f, -f, -(1 - f), f};
            const double b1[4] = {f, 1 - f, -f, -(1 - f)};
            out.push_back(unit(c.dimension() == 2 ? direction(c, t) : direction(c, b0[side], b1[side])));
        }
        for (int k = 0; k < 64; ++k) {
            const double x = u(rng), y = u(rng) * (1 - std::fabs(x));
            out.push_back(unit(direction(c, x, y)));
        }
        return out;
    };

    int separated = 0, shared = 0;
    for (int n : {2, 3}) {
        for (int k = 0; k < 300; ++k) {
            const KvGeDirectionCone a = randomCone(n), b = randomCone(n);
            ASSERT_FALSE(a.isWholeSpace());
            ASSERT_FALSE(b.isWholeSpace());
            const bool answer = a.isSeparatedFrom(b, 1e-12);
            EXPECT_EQ(b.isSeparatedFrom(a, 1e-12), answer) << n << " " << k;

            bool common = false;
            double closest = kPi;
            const std::vector<Vec> sa = samples(a), sb = samples(b);
            for (const Vec& v : sa) {
                Vec w = v;
                for (double& x : w) x = -x;
                common = common || depth(b, v) > 1e-6 || depth(b, w) > 1e-6;
                for (const Vec& q : sb)
                    closest = std::min(closest, std::acos(std::min(1.0, std::fabs(dot(v, q)))));
            }
            for (const Vec& v : sb) {
                Vec w = v;
                for (double& x : w) x = -x;
                common = common || depth(a, v) > 1e-6 || depth(a, w) > 1e-6;
            }
            if (common) {
                ++shared;
                EXPECT_FALSE(answer) << n << " " << k;
            } else if (closest > 0.02) {
                ++separated;
                EXPECT_TRUE(answer) << n << " " << k << " apart by " << closest;
            }
        }
    }
    EXPECT_GT(shared, 100);
    EXPECT_GT(separated, 100);
}

TEST(DirectionCone, UndecidedSearchesPruneOnlyOnAProof) {
    const KvGeDirectionCone x = cone({1, 0, 0}, {{0, 0.1, 0.1}, {0, 0.1, -0.1}});
    const KvGeDirectionCone y = cone({0, 1, 0}, {{0.1, 0, 0.1}, {0.1, 0, -0.1}});
    const KvGeDirectionCone wide = cone({1, 1, 0}, {{-0.9, 0.9, 0}, {0, 0, 0.5}});
    ASSERT_FALSE(x.containsDirection(nm({0, 1, 0}), 1e-12));
    // Without storage for a tableau no search can run: containment is
    // granted, and only a separating plane checked directly proves two cones
    // apart.
    kvtest::FailAllocations none(0);
    EXPECT_TRUE(x.containsDirection(nm({0, 1, 0}), 1e-12));
    EXPECT_TRUE(x.isSeparatedFrom(y, 1e-12));
    EXPECT_TRUE(y.isSeparatedFrom(x, 1e-12));
    EXPECT_FALSE(x.isSeparatedFrom(wide, 1e-12));
    EXPECT_FALSE(wide.isSeparatedFrom(y, 1e-12));
}

// ------------------------------------------------------------ tangent cones

// Samples of zero points and the given derivatives.
void fill(KvGeSamplePointList& list, const std::vector<Vec>& tangents) {
    const int n = static_cast<int>(tangents[0].size());
    list.reset(2 * n);
    for (const Vec& t : tangents) {
        Vec s(n, 0.0);
        s.insert(s.end(), t.begin(), t.end());
        ASSERT_TRUE(list.append(nm(s)));
    }
}

TEST(DirectionCone, TangentConeHoldsEveryTangent) {
    // Around a circle of the unit sphere, along a spiral, and a few tangents
    // spread across both cross directions at once.
    std::vector<std::vector<Vec>> sets;
    std::vector<Vec> ring, spiral, corners, planar;
    for (int k = 0; k < 12; ++k) {
        const double t = 0.2 * k;
        ring.push_back({-std::sin(t), std::cos(t), 0.6});
        spiral.push_back({std::cos(t), 0.3 * t * std::sin(t), 1.0 + 0.1 * t});
        planar.push_back({std::cos(0.1 * t), std::sin(0.1 * t) * 3});
    }
    // The diagonal tangents reach furthest across both cross directions at
    // once; bounding each cross direction by its own largest component alone
    // would leave them outside.
    corners = {{0, 0, 1}, {0.5, 0.5, 1}, {0.5, -0.5, 1}, {-0.5, 0.5, 1}, {-0.5, -0.5, 1}, {0.7, 0, 1}};
    sets = {ring, spiral, corners, planar};
    for (const std::vector<Vec>& tangents : sets) {
        KvGeSamplePointList list;
        fill(list, tangents);
        KvGeDirectionCone c;
        EXPECT_TRUE(KvGeDirectionCone::buildTangentCone(list, static_cast<int>(tangents[0].size()),
                                                        0, list.tail(), c));
        ASSERT_FALSE(c.isWholeSpace());
        EXPECT_EQ(c.edgeCount(), c.dimension() - 1);
        // The axis points along the first tangent.
        EXPECT_GT(dot(vec(c.axis()), tangents[0]), 0.0);
        for (const Vec& t : tangents) EXPECT_TRUE(c.containsDirection(nm(t), 1e-9));
    }
}

TEST(DirectionCone, TangentConeOfTurningOrWideSpans) {
    // Turning back: false, and the cone holds the tangent lines.
    KvGeSamplePointList list;
    fill(list, {{1, 0.1, 0}, {1, 0, 0.05}, {-1, 0.05, 0}});
    KvGeDirectionCone c;
    EXPECT_FALSE(KvGeDirectionCone::buildTangentCone(list, 3, 0, list.tail(), c));
    ASSERT_FALSE(c.isWholeSpace());
    EXPECT_TRUE(c.containsLine(nm({-1, 0.05, 0}), 1e-9));
    EXPECT_FALSE(c.containsDirection(nm({-1, 0.05, 0}), 1e-9));

    // A tangent almost perpendicular to the axis: no proper cone.
    fill(list, {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1e-9, 1}});
    c = cone({1, 1});
    EXPECT_FALSE(KvGeDirectionCone::buildTangentCone(list, 2, 0, list.tail(), c));
    EXPECT_TRUE(c.isWholeSpace());

    // The stretch is walked along the list, not over the cells: a stretch of
    // the first two samples leaves the wide third one out.
    fill(list, {{1, 0}, {1, 0.1}, {0, 1}});
    EXPECT_TRUE(KvGeDirectionCone::buildTangentCone(list, 2, 0, 1, c));
    EXPECT_FALSE(c.containsDirection(nm({0, 1}), 1e-9));
    // A last cell that does not follow the first claims nothing.
    c = cone({1, 1});
    EXPECT_FALSE(KvGeDirectionCone::buildTangentCone(list, 2, 1, 0, c));
    EXPECT_TRUE(c.isWholeSpace());
}

TEST(DirectionCone, DualConeOfTheEdges) {
    KvGeDirectionCone d;
    cone({1, 0}, {{0, 0.5}}).dualCone(d);
    EXPECT_EQ(vec(d.axis()), (Vec{0.5, 0}));
    ASSERT_EQ(d.edgeCount(), 1);
    EXPECT_EQ(vec(d.edge(0)), (Vec{0, 1}));

    cone({0, 0, 1}, {{1, 0, 0}, {0, 1, 0}}).dualCone(d);
    EXPECT_EQ(vec(d.axis()), (Vec{0, 0, 1}));
    ASSERT_EQ(d.edgeCount(), 2);
    EXPECT_EQ(vec(d.edge(0)), (Vec{1, 1, 0}));   // z x (1, -1, 0)
    EXPECT_EQ(vec(d.edge(1)), (Vec{-1, 1, 0}));  // z x (1, 1, 0)
    // The new axis is turned to the old one's side.
    cone({0, 0, -1}, {{1, 0, 0}, {0, 1, 0}}).dualCone(d);
    EXPECT_EQ(vec(d.axis()), (Vec{0, 0, -1}));

    cone({0, 0, 1}, {{1, 0, 0}}).dualCone(d);
    EXPECT_TRUE(d.isWholeSpace());
}

}  // namespace
