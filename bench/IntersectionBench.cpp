// The curve/curve intersection engine over coplanar ellipse pairs, random
// and tangent, beside the plainest way to the same answer in the same run:
// the quartic of the two conics, solved as a trigonometric equation in the
// first ellipse's angle. Self-intersection of a 1000-vertex figure eight
// beside a plain test of every pair of its edges. Times are per pair (per
// curve for the self-intersection); the engine's missed and duplicate
// points against the reference are counted alongside.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/intersect/KvGeIntersectionEngine.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/NmTrigEquation.h"
#include "tests/kernel/entities/intersect/IntersectTestCurves.h"

namespace {

using kvtest::Ellipse;

constexpr double kTwoPi = 2.0 * M_PI;
const KvGeVector3d kUp(0.0, 0.0, 1.0);

struct PairSet {
    std::vector<Ellipse> first, second;
    // Where each pair meets, as the reference has it.
    std::vector<std::vector<KvGePoint3d>> meetings;
};

// The floor: the points where ellipse 2's implicit equation holds along
// ellipse 1.
int quarticMeetings(const Ellipse& e1, const Ellipse& e2, KvGePoint3d* out) {
    double k[6];
    e2.trigCoefficients(e1, k);
    const NmTrigEquation equation(k[0], k[1], k[2], k[3], k[4], k[5], 1e-12);
    NmVector angles;
    const int n = equation.solveAngles(angles);
    for (int i = 0; i < n; ++i) out[i] = e1.at(angles[i]);
    return n;
}

Ellipse randomEllipse(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> centre(-1.0, 1.0), radius(0.3, 2.0), angle(0.0, M_PI);
    return {centre(rng), centre(rng), radius(rng), radius(rng), angle(rng)};
}

PairSet randomPairs(int count) {
    std::mt19937_64 rng(20240611);
    PairSet set;
    for (int i = 0; i < count; ++i) {
        set.first.push_back(randomEllipse(rng));
        set.second.push_back(randomEllipse(rng));
        KvGePoint3d found[4];
        const int n = quarticMeetings(set.first.back(), set.second.back(), found);
        set.meetings.emplace_back(found, found + n);
    }
    return set;
}

// Ellipse 2 touches ellipse 1 from outside at one point: it is moved so
// that its point whose outward normal faces ellipse 1's there is that point.
PairSet tangentPairs(int count) {
    std::mt19937_64 rng(19700101);
    std::uniform_real_distribution<double> angle(0.0, kTwoPi);
    PairSet set;
    for (int i = 0; i < count; ++i) {
        const Ellipse e1 = randomEllipse(rng);
        Ellipse e2 = randomEllipse(rng);
        const double t = angle(rng);
        const KvGePoint3d p = e1.at(t);
        // Outward normal of e1 at t, in e1's axes: (b cos t, a sin t).
        const KvGeVector3d n =
            ((e1.b * std::cos(t)) * e1.major() + (e1.a * std::sin(t)) * e1.minor()).normal();
        // e2's point with outward normal -n.
        const double nu = -n.dotProduct(e2.major()), nv = -n.dotProduct(e2.minor());
        const double s = std::atan2(e2.b * nv, e2.a * nu);
        const KvGePoint3d q = e2.at(s);
        e2.cx += p.x - q.x;
        e2.cy += p.y - q.y;
        set.first.push_back(e1);
        set.second.push_back(e2);
        set.meetings.push_back({p});
    }
    return set;
}

struct Tally {
    long missed = 0, duplicates = 0, spurious = 0;
};

// Each reference point should be found once, and nothing else.
void tally(const KvGeIntersectionRecord& record, const std::vector<KvGePoint3d>& reference,
           double near, Tally& t) {
    std::vector<int> hits(reference.size(), 0);
    for (int i = 0; i < record.numPoints(); ++i) {
        bool matched = false;
        for (std::size_t k = 0; k < reference.size(); ++k)
            if (record.point(i).distanceTo(reference[k]) < near) {
                ++hits[k];
                matched = true;
            }
        if (!matched) ++t.spurious;
    }
    for (const int h : hits) {
        if (h == 0) ++t.missed;
        if (h > 1) t.duplicates += h - 1;
    }
}

void runEngine(benchmark::State& state, const PairSet& set, double near) {
    std::vector<KvGeImpEllipArc3d> first, second;
    for (std::size_t i = 0; i < set.first.size(); ++i) {
        first.push_back(set.first[i].arc(0.0, kTwoPi));
        second.push_back(set.second[i].arc(0.0, kTwoPi));
    }
    const KvGeImpInterval turn(0.0, kTwoPi);
    const KvGeTol tol;
    Tally t;
    bool counted = false;
    for (auto _ : state) {
        for (std::size_t i = 0; i < first.size(); ++i) {
            KvGeIntersectionRecord record;
            intersectCurvePair(first[i], second[i], turn, turn, kUp, record, tol);
            if (!counted) tally(record, set.meetings[i], near, t);
            benchmark::DoNotOptimize(record.numPoints());
        }
        counted = true;
    }
    const auto pairs = static_cast<double>(first.size());
    state.counters["per_pair"] = benchmark::Counter(
        pairs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["missed"] = static_cast<double>(t.missed);
    state.counters["duplicates"] = static_cast<double>(t.duplicates);
    state.counters["spurious"] = static_cast<double>(t.spurious);
}

void runQuartic(benchmark::State& state, const PairSet& set) {
    for (auto _ : state) {
        for (std::size_t i = 0; i < set.first.size(); ++i) {
            KvGePoint3d found[4];
            benchmark::DoNotOptimize(quarticMeetings(set.first[i], set.second[i], found));
        }
    }
    state.counters["per_pair"] = benchmark::Counter(
        static_cast<double>(set.first.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const PairSet& random10k() {
    static const PairSet set = randomPairs(10000);
    return set;
}
const PairSet& tangent1k() {
    static const PairSet set = tangentPairs(1000);
    return set;
}

void BM_EngineRandomEllipsePairs(benchmark::State& state) { runEngine(state, random10k(), 1e-6); }
void BM_FloorQuarticRandomEllipsePairs(benchmark::State& state) { runQuartic(state, random10k()); }
// A contact is found to about the square root of the tolerance along the
// tangent.
void BM_EngineTangentEllipsePairs(benchmark::State& state) { runEngine(state, tangent1k(), 1e-4); }
void BM_FloorQuarticTangentEllipsePairs(benchmark::State& state) { runQuartic(state, tangent1k()); }

BENCHMARK(BM_EngineRandomEllipsePairs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloorQuarticRandomEllipsePairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineTangentEllipsePairs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FloorQuarticTangentEllipsePairs)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------ self-intersection

void BM_SelfIntersectFigureEight(benchmark::State& state) {
    const KvGeImpPolyline3d eight = kvtest::figureEight(1000);
    const KvGeTol tol;
    int found = 0;
    for (auto _ : state) {
        KvGeIntersectionRecord record;
        eight.selfIntersections(record, kUp, 0.0, tol);
        found = record.numPoints();
    }
    state.counters["crossings"] = found;
}

// Every pair of edges that do not share a vertex, crossed by the plain
// orientation test.
void BM_FloorEdgePairsFigureEight(benchmark::State& state) {
    const KvGeImpPolyline3d eight = kvtest::figureEight(1000);
    KvGePoint3dArray v;
    eight.vertices(v);
    const int n = v.length() - 1;
    const auto side = [](const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (int i = 0; i < n; ++i)
            for (int j = i + 2; j < n; ++j) {
                if (i == 0 && j == n - 1) continue;
                const double d1 = side(v[i], v[i + 1], v[j]), d2 = side(v[i], v[i + 1], v[j + 1]);
                const double d3 = side(v[j], v[j + 1], v[i]), d4 = side(v[j], v[j + 1], v[i + 1]);
                if (d1 * d2 < 0.0 && d3 * d4 < 0.0) ++found;
            }
        benchmark::DoNotOptimize(found);
    }
    state.counters["crossings"] = found;
}

BENCHMARK(BM_SelfIntersectFigureEight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorEdgePairsFigureEight)->Unit(benchmark::kMillisecond);

}  // namespace
