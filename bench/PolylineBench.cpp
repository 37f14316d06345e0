// A polyline's closest point and bound block through its handle, at 10^3 to
// 10^5 vertices, beside floors that do the same over the vertices the
// plainest way: the nearest foot on each segment, the least and greatest
// coordinates. Both questions are one pass over the vertices, so
// "ns/vertex" stays flat with the size unless something grows faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "bench/BenchRatios.h"
#include "kernel/entities/bounds/KvGeBoundBlock3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/polyline/KvGePolyline3d.h"

namespace {

// A winding path, as a traced outline has it.
KvGePoint3d vertex(int i) {
    // x grows by 0.1 per vertex, so no two neighbours coincide, while y and z stay within 5 of
    // zero.
    const double a = 0.01 * i;
    return KvGePoint3d(0.1 * i, 5.0 * std::sin(a), 5.0 * std::cos(0.7 * a));
}

// Its x is that of vertex 12345: past the end of the paths of 1000 and 10000 vertices, which stop
// at x = 99.9 and 999.9, but within the one of 100000.
const KvGePoint3d kQuery(1234.5, 3.0, -2.0);

struct Path {
    std::vector<KvGePoint3d> points;
    KvGePolyline3d polyline;
};

const Path& pathOf(int n) {
    // Each size is built once and kept until the program ends, so the handle and the floor share
    // one path and the returned reference stays valid as other sizes are added.
    static std::map<int, std::unique_ptr<Path>> made;
    auto& path = made[n];
    if (!path) {
        path = std::make_unique<Path>();
        KvGePoint3dArray vertices;
        for (int i = 0; i < n; ++i) {
            path->points.push_back(vertex(i));
            vertices.append(path->points.back());
        }
        path->polyline = KvGePolyline3d(vertices);
    }
    return *path;
}

void perVertex(benchmark::State& state) {
    state.counters["ns/vertex"] = benchmark::Counter(
        double(state.iterations()) * double(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Needs at least one point, since the first is read before the loop. With just one there is no
// segment and that point is the answer.
KvGePoint3d plainClosest(const std::vector<KvGePoint3d>& points, const KvGePoint3d& q) {
    KvGePoint3d best = points[0];
    double bestDistance = best.distanceTo(q);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const KvGeVector3d chord = points[i + 1] - points[i];
        const double ll = chord.dotProduct(chord);
        // The foot's place along the segment, from 0 at its start to 1 at its end. For a chord of
        // (2, 0, 0) and a query 3 along it, 6 / 4 = 1.5 is clamped to 1, the end point. A segment
        // of no length takes its start, which avoids dividing by zero.
        const double f =
            ll > 0.0 ? std::clamp((q - points[i]).dotProduct(chord) / ll, 0.0, 1.0) : 0.0;
        const KvGePoint3d foot = points[i] + f * chord;
        const double d = foot.distanceTo(q);
        // Strictly less, so of equally near feet the earliest is kept.
        if (d < bestDistance) {
            bestDistance = d;
            best = foot;
        }
    }
    return best;
}

void BM_PolylineClosest_Handle(benchmark::State& state) {
    const Path& path = pathOf(int(state.range(0)));
    // Checked outside the timed loop. After SkipWithError the loop below runs no passes, so no
    // return is needed.
    if (!path.polyline.closestPointTo(kQuery).isEqualTo(plainClosest(path.points, kQuery)))
        state.SkipWithError("the handle and the floor disagree");
    for (auto _ : state) benchmark::DoNotOptimize(path.polyline.closestPointTo(kQuery));
    perVertex(state);
}

void BM_PolylineClosest_Floor(benchmark::State& state) {
    const Path& path = pathOf(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(plainClosest(path.points, kQuery));
    perVertex(state);
}

void plainBounds(const std::vector<KvGePoint3d>& points, KvGePoint3d& lo, KvGePoint3d& hi) {
    // Starting from a real vertex makes the result independent of what the caller's points held.
    lo = hi = points[0];
    for (const KvGePoint3d& p : points)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
}

void BM_PolylineBound_Handle(benchmark::State& state) {
    const Path& path = pathOf(int(state.range(0)));
    {
        KvGePoint3d lo, hi, plainLo, plainHi;
        path.polyline.boundBlock().getMinMaxPoints(lo, hi);
        plainBounds(path.points, plainLo, plainHi);
        // The kernel swells its block by 1e-8.
        const KvGeTol swell(1e-7, 1e-7);
        if (!lo.isEqualTo(plainLo, swell) || !hi.isEqualTo(plainHi, swell))
            state.SkipWithError("the handle and the floor disagree");
    }
    for (auto _ : state) {
        const KvGeBoundBlock3d block = path.polyline.boundBlock();
        // Passing the address makes the compiler treat the block's memory as read, so building it
        // cannot be dropped.
        benchmark::DoNotOptimize(&block);
    }
    perVertex(state);
}

void BM_PolylineBound_Floor(benchmark::State& state) {
    const Path& path = pathOf(int(state.range(0)));
    for (auto _ : state) {
        KvGePoint3d lo, hi;
        plainBounds(path.points, lo, hi);
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
    perVertex(state);
}

void overSizes(benchmark::internal::Benchmark* b) {
    // Gives 1000, 10000 and 100000 vertices. Handle and floor both take their sizes from here, so
    // they stay comparable.
    b->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);
}

VLMZT_PAIRED("PolylineClosest", "handle", BM_PolylineClosest_Handle)->Apply(overSizes);
VLMZT_PAIRED("PolylineClosest", vlmztbench::kFloor, BM_PolylineClosest_Floor)->Apply(overSizes);
VLMZT_PAIRED("PolylineBound", "handle", BM_PolylineBound_Handle)->Apply(overSizes);
VLMZT_PAIRED("PolylineBound", vlmztbench::kFloor, BM_PolylineBound_Floor)->Apply(overSizes);

}  // namespace
