// The trimmed offset of a closed 1,000-segment polyline (a star-shaped
// profile whose inward offset loses its tips) and of a closed 200-piece
// composite of segments and arcs, beside the floor in the same run: each
// segment moved along its normal, untrimmed and unjoined. Times are per
// call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"

namespace {

const KvGeVector3d kUp(0.0, 0.0, 1.0);

// A wavy ring: radius 10 with 7 lobes of depth 1, counter-clockwise.
KvGePoint3d ringPoint(double a) {
    const double r = 10.0 + std::cos(7.0 * a);
    return KvGePoint3d(r * std::cos(a), r * std::sin(a), 0.0);
}

KvGePoint3dArray ringVertices(int segments) {
    KvGePoint3dArray points;
    for (int i = 0; i <= segments; ++i) points.append(ringPoint(2.0 * M_PI * (i % segments) / segments));
    return points;
}

// 100 segments and 100 arcs: a regular 100-gon of circumradius 10 with
// every corner rounded by 0.5.
std::unique_ptr<KvGeImpCompositeCurve3d> roundedPolygon() {
    const int n = 100;
    const double half = M_PI / n, r = 0.5, reach = (10.0 - r / std::cos(half));
    KvGePointerArray pieces;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        const KvGePoint3d c(reach * std::cos(a), reach * std::sin(a), 0.0);
        auto* arc = new KvGeImpEllipArc3d(c, KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), r, r,
                                          a - half, a + half);
        arc->attach(nullptr, KvGeEntityType::kCircArc3d);
        const double b = 2.0 * M_PI * (i + 1) / n;
        const KvGePoint3d c2(reach * std::cos(b), reach * std::sin(b), 0.0);
        const KvGeVector3d out(std::cos(a + half), std::sin(a + half), 0.0);
        auto* side = new KvGeImpLinearEnt3d(c + r * out, c2 + r * out, true, true);
        pieces.append(arc);
        pieces.append(side);
    }
    auto composite = std::make_unique<KvGeImpCompositeCurve3d>(pieces, true);
    for (int i = 0; i < pieces.length(); ++i)
        static_cast<KvGeImpCurve3d*>(pieces[i])->deleteIfUnkept();
    return composite;
}

void deleteAll(KvGePointerArray& curves) {
    for (int i = 0; i < curves.length(); ++i) delete static_cast<KvGeImpCurve3d*>(curves[i]);
    curves.setLogicalLength(0);
}

void trimmedPolyline(benchmark::State& state) {
    const KvGeImpPolyline3d ring(ringVertices(1000));
    const double d = state.range(0) / 10.0;
    KvGePointerArray loops;
    for (auto _ : state) {
        ring.trimmedOffset(d, kUp, loops, 0, kvGeGlobalTol);
        state.counters["loops"] = loops.length();
        deleteAll(loops);
    }
}
BENCHMARK(trimmedPolyline)->Arg(5)->Arg(-5)->Unit(benchmark::kMillisecond);

void trimmedComposite(benchmark::State& state) {
    const auto profile = roundedPolygon();
    const double d = state.range(0) / 10.0;
    KvGePointerArray loops;
    for (auto _ : state) {
        profile->trimmedOffset(d, kUp, loops, 0, kvGeGlobalTol);
        state.counters["loops"] = loops.length();
        deleteAll(loops);
    }
}
BENCHMARK(trimmedComposite)->Arg(3)->Arg(-3)->Unit(benchmark::kMillisecond);

// The floor: every segment of the polyline moved along its own normal.
void floorOffsetSegments(benchmark::State& state) {
    const KvGePoint3dArray p = ringVertices(1000);
    std::vector<KvGePoint3d> moved(2 * (p.length() - 1));
    for (auto _ : state) {
        for (int i = 0; i + 1 < p.length(); ++i) {
            const KvGeVector3d t = (p[i + 1] - p[i]).normal();
            const KvGeVector3d n = kUp.crossProduct(t) * 0.5;
            moved[2 * i] = p[i] + n;
            moved[2 * i + 1] = p[i + 1] + n;
        }
        benchmark::DoNotOptimize(moved.data());
    }
}
BENCHMARK(floorOffsetSegments)->Unit(benchmark::kMillisecond);

}  // namespace
