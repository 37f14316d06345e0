// Point tests of the spatial filters through the managed API and through
// the engine filter it holds, each beside a floor: the filter's predicate
// written inline over the same points. "per_point" is the time for one point.
#include "bench/BenchRatios.h"

#include <cmath>
#include <random>
#include <vector>

#include "api/common/ZTBoxSpatialFilter.h"
#include "api/common/ZTCylinderSpatialFilter.h"
#include "api/common/ZTMultiSpatialFilter.h"
#include "api/common/ZTPlanarSlabSpatialFilter.h"
#include "api/common/ZTPlaneSpatialFilter.h"
#include "api/common/ZTPolygonSpatialFilter.h"
#include "platform/engine/ZTTransform.h"

namespace {

using namespace Velmora::Zentara::Managed;
using Result = ZTSpatialFilter::FilterResult;

// The loops, the agreement check and the per_point counter all take their count from here, so the
// reported time stays a time for one point when the number changes.
constexpr int kPoints = 1000000;

// The points column by column, as a scan holds them.
struct Columns {
    std::vector<double> x, y, z;

    // Gathers one point from three separate arrays. The managed and floor runs both go through
    // this, so its cost falls on both sides of their ratio.
    ZTVector3d operator[](std::size_t i) const { return {x[i], y[i], z[i]}; }
};

// Built on the first call and then shared by the benchmarks. The fixed seed gives each run the
// same points, and callers fetch the reference before their timed loop, so the million draws are
// not timed.
const Columns& points() {
    static const Columns p = [] {
        std::mt19937_64 engine(11);
        std::uniform_real_distribution<double> u(-10.0, 10.0);
        Columns c;
        for (int i = 0; i < kPoints; ++i) {
            // Three separate statements fix the order of the draws as x, y, z; as arguments of a
            // single call their order would be up to the compiler.
            c.x.push_back(u(engine));
            c.y.push_back(u(engine));
            c.z.push_back(u(engine));
        }
        return c;
    }();
    return p;
}

// The rate flag multiplies kPoints by the iterations and divides by the elapsed time, and kInvert
// turns that into seconds per point. An iteration of 2 ms gives 5e8 points per second, shown as
// 2e-9 s.
void perPoint(benchmark::State& state) {
    state.counters["per_point"] = benchmark::Counter(
        kPoints, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The filter is timed only once it agrees with its floor on every point.
template <class F, class Predicate>
void runFilter(benchmark::State& state, const F& filter, const Predicate& floor) {
    const Columns& p = points();
    for (int i = 0; i < kPoints; ++i) {
        // Only Inside is compared, so every other result of CheckPoint counts as outside. This
        // pass runs before the timed loop and adds nothing to the measurement.
        if ((filter.CheckPoint(p[i]) == Result::Inside) != floor(p[i])) {
            state.SkipWithError("the filter and its floor disagree");
            return;
        }
    }
    for (auto _ : state) {
        int inside = 0;
        // The comparison is added as 0 or 1, and the total goes to DoNotOptimize; without a use
        // for it the compiler could drop the whole loop.
        for (int i = 0; i < kPoints; ++i) inside += filter.CheckPoint(p[i]) == Result::Inside;
        benchmark::DoNotOptimize(inside);
    }
    perPoint(state);
}

using EngineFilter = Velmora::Zentara::Data::ZTSpatialFilter;
using EngineResult = EngineFilter::FilterResult;

// The engine filter behind the managed one, testing the points a block at a
// time as iterations do.
template <class F>
void runEngine(benchmark::State& state, const F& filter) {
    const Columns& p = points();
    // The conversion is done once, outside the timing. This handle has to stay in scope for the
    // whole run, since f below is only a reference to the object it holds.
    const auto engine = filter.ToOrvixObject();
    const EngineFilter& f = *engine;
    constexpr int kBlock = 256;
    EngineResult results[kBlock];
    for (auto _ : state) {
        int inside = 0;
        for (int first = 0; first < kPoints; first += kBlock) {
            // The last block is short: 1,000,000 is 3906 blocks of 256 and 64 points more. Without
            // the cut the call would read past the end of the columns.
            const int n = kPoints - first < kBlock ? kPoints - first : kBlock;
            // The columns are passed as they lie in memory, so no point objects are built here,
            // unlike in runEnginePoints.
            f.checkPoints(std::uint32_t(n), &p.x[first], &p.y[first], &p.z[first], results);
            for (int k = 0; k < n; ++k) inside += results[k] == EngineResult::Inside;
        }
        benchmark::DoNotOptimize(inside);
    }
    perPoint(state);
}

// The same engine filter one point at a time.
template <class F>
void runEnginePoints(benchmark::State& state, const F& filter) {
    const Columns& p = points();
    const auto engine = filter.ToOrvixObject();
    const EngineFilter& f = *engine;
    for (auto _ : state) {
        int inside = 0;
        for (int i = 0; i < kPoints; ++i) {
            inside += f.checkPoint({p.x[i], p.y[i], p.z[i]}) == EngineResult::Inside;
        }
        benchmark::DoNotOptimize(inside);
    }
    perPoint(state);
}

// Times the predicate alone. It makes no agreement check of its own, because runFilter compares
// the same predicate with the filter.
template <class Predicate>
void runPlain(benchmark::State& state, const Predicate& inside) {
    const Columns& p = points();
    for (auto _ : state) {
        int count = 0;
        for (int i = 0; i < kPoints; ++i) count += inside(p[i]) ? 1 : 0;
        benchmark::DoNotOptimize(count);
    }
    perPoint(state);
}

// ------------------------------------------------------------- the shapes

const ZTVector3d kLo(-3, -2, -1), kHi(4, 3, 5);

// The faces belong to the box. It measures 7 by 5 by 6, which is 210 of the 8000 cubic units the
// points are spread over, so about 26,000 of the million fall inside.
bool inBox(const ZTVector3d& q) {
    // Without branches, as points fall on either side at random.
    return (q.x >= kLo.x) & (q.x <= kHi.x) & (q.y >= kLo.y) & (q.y <= kHi.y) & (q.z >= kLo.z) &
           (q.z <= kHi.z);
}

// The plane 1/3·(x + 2y - 2z) - 1 = 0 and its unit normal.
constexpr double kA = 1.0 / 3.0, kB = 2.0 / 3.0, kC = -2.0 / 3.0, kD = -1.0;

const ZTVector3d kAxisOrigin(1, -1, 2);
// Scales the direction (0, 1, 1), which the cylinder benchmarks hand to the filter, to length one.
// inCylinder relies on that length, as it projects without dividing.
const double kAxis = 1.0 / std::sqrt(2.0);

// The unit axis (0, kAxis, kAxis), held as any axis would be: a filter does
// not know at compile time that one of its components is zero.
struct Axis {
    double x, y, z;
};
const Axis& cylinderAxis() {
    // The compiler may not assume the value of a volatile, so it cannot drop the a.x terms in
    // inCylinder. The read happens once, when the static axis is built.
    static volatile double zero = 0.0;
    static const Axis axis{zero, kAxis, kAxis};
    return axis;
}

bool inCylinder(const ZTVector3d& q) {
    const Axis& a = cylinderAxis();
    const double dx = q.x - kAxisOrigin.x, dy = q.y - kAxisOrigin.y, dz = q.z - kAxisOrigin.z;
    // Removing the part along the axis leaves the perpendicular offset, whose squared length is
    // held against 16, the square of the radius 4. For q = (1, 3, 2) the offset from the origin is
    // (0, 4, 0), the perpendicular part (0, 2, -2) and its square 8, so q is inside. Nothing
    // limits the length along the axis.
    const double along = dx * a.x + dy * a.y + dz * a.z;
    const double rx = dx - a.x * along, ry = dy - a.y * along, rz = dz - a.z * along;
    return rx * rx + ry * ry + rz * rz <= 16.0;
}

// Corners in projected coordinates, where the view spans -1 to 1. The outline closes from the last
// corner to the first and has two reflex corners, (0.1, 0.1) and (-0.2, 0.3), so a test that
// assumes a convex shape would give wrong answers.
const ZTVector2d kPolygon[] = {{-0.8, -0.8}, {0.8, -0.8}, {0.8, 0.1},  {0.1, 0.1},
                               {0.1, 0.8},   {-0.2, 0.3}, {-0.5, 0.8}, {-0.8, 0.8}};
// Must equal the number of corners above: InPolygon loops to this constant, while makePolygon
// walks the array itself.
constexpr int kPolygonSize = 8;

// The filter and InPolygon both take their view from here, so a change of view reaches the two
// together.
ZTTransform polygonView() {
    ZTTransform view;
    view.LookAt({3, 4, 20}, {0, 0, 0}, {0, 1, 0});
    return view;
}

ZTPolygonSpatialFilter makePolygon() {
    auto list = Runtime::makeRef<Runtime::List<ZTVector2d>>();
    for (const ZTVector2d& v : kPolygon) list->Add(v);
    auto projection = Runtime::makeRef<ZTProjection>();
    // InPolygon writes these numbers out again: 25 as the angle in f, 1.25 as the divisor of x, 5
    // and 40 in a and b. Change them in both places, or runFilter will report a disagreement.
    projection->SetPerspective(25, 1.25, 5, 40);
    ZTTransform view = polygonView();
    return ZTPolygonSpatialFilter(list, view, projection);
}

// ----------------------------------------------------------- benchmarks

void BM_BoxFilter(benchmark::State& state) {
    runFilter(state, ZTBoxSpatialFilter(kLo, kHi), inBox);
}
void BM_BoxEngine(benchmark::State& state) { runEngine(state, ZTBoxSpatialFilter(kLo, kHi)); }
void BM_BoxEnginePoints(benchmark::State& state) {
    runEnginePoints(state, ZTBoxSpatialFilter(kLo, kHi));
}
void BM_BoxPlain(benchmark::State& state) { runPlain(state, inBox); }

// The plane itself counts as inside: (3, 0, 0) gives 0 and passes, the origin gives -1 and does
// not.
bool abovePlane(const ZTVector3d& q) { return kA * q.x + kB * q.y + kC * q.z + kD >= 0.0; }

void BM_PlaneFilter(benchmark::State& state) {
    runFilter(state, ZTPlaneSpatialFilter(ZTPlane(kA, kB, kC, kD)), abovePlane);
}
void BM_PlaneEngine(benchmark::State& state) {
    runEngine(state, ZTPlaneSpatialFilter(ZTPlane(kA, kB, kC, kD)));
}
void BM_PlaneEnginePoints(benchmark::State& state) {
    runEnginePoints(state, ZTPlaneSpatialFilter(ZTPlane(kA, kB, kC, kD)));
}
void BM_PlanePlain(benchmark::State& state) { runPlain(state, abovePlane); }

void BM_CylinderFilter(benchmark::State& state) {
    runFilter(state, ZTCylinderSpatialFilter(kAxisOrigin, {0, 1, 1}, 4.0), inCylinder);
}
void BM_CylinderEngine(benchmark::State& state) {
    runEngine(state, ZTCylinderSpatialFilter(kAxisOrigin, {0, 1, 1}, 4.0));
}
void BM_CylinderEnginePoints(benchmark::State& state) {
    runEnginePoints(state, ZTCylinderSpatialFilter(kAxisOrigin, {0, 1, 1}, 4.0));
}
void BM_CylinderPlain(benchmark::State& state) { runPlain(state, inCylinder); }

// The filter is given the full thickness 5.0, and the distance to the middle plane is held against
// half of it. The origin, at distance 1, is inside; (-6, 0, 0), at distance 3, is outside.
bool inSlab(const ZTVector3d& q) { return std::fabs(kA * q.x + kB * q.y + kC * q.z + kD) <= 2.5; }

void BM_SlabFilter(benchmark::State& state) {
    runFilter(state, ZTPlanarSlabSpatialFilter(ZTPlane(kA, kB, kC, kD), 5.0), inSlab);
}
void BM_SlabEngine(benchmark::State& state) {
    runEngine(state, ZTPlanarSlabSpatialFilter(ZTPlane(kA, kB, kC, kD), 5.0));
}
void BM_SlabEnginePoints(benchmark::State& state) {
    runEnginePoints(state, ZTPlanarSlabSpatialFilter(ZTPlane(kA, kB, kC, kD), 5.0));
}
void BM_SlabPlain(benchmark::State& state) { runPlain(state, inSlab); }

// The same view as a matrix, the same perspective written out, the same
// crossing count.
class InPolygon {
public:
    InPolygon() {
        polygonView().ToOrVixTransform().toColumnMajor(m);
        f = 1.0 / std::tan(25.0 * 3.141592653589793 / 180.0);
    }
    bool operator()(const ZTVector3d& q) const {
        const double vx = m[0] * q.x + m[4] * q.y + m[8] * q.z + m[12];
        const double vy = m[1] * q.x + m[5] * q.y + m[9] * q.z + m[13];
        const double vz = m[2] * q.x + m[6] * q.y + m[10] * q.z + m[14];
        const double w = -vz;
        // The near and far planes map to -1 and 1. With a = -45/35 and b = -400/35, vz = -5 gives
        // -5/5 = -1 and vz = -40 gives 40/40 = 1.
        const double depth = (a * vz + b) / w;
        // Points behind the viewer go out here too: for positive vz the quotient is 45/35 +
        // (400/35)/vz, which is above 1. The negated form also rejects a NaN, and w is positive
        // from here on.
        if (!(depth >= -1.0 && depth <= 1.0)) return false;
        const double x = f / 1.25 * vx / w, y = f * vy / w;
        bool inside = false;
        // j trails i by one corner and starts at the last, so the first edge tested is the closing
        // one.
        for (int i = 0, j = kPolygonSize - 1; i < kPolygonSize; j = i++) {
            const ZTVector2d& p = kPolygon[i];
            const ZTVector2d& r = kPolygon[j];
            // The first condition holds only when the edge's ends lie on different sides of y, so
            // r.y - p.y cannot be zero in the division. For (0, 0) just the edge at x = 0.8 lies
            // to the right, one crossing, hence inside.
            if ((p.y > y) != (r.y > y) && x < (r.x - p.x) * (y - p.y) / (r.y - p.y) + p.x) {
                inside = !inside;
            }
        }
        return inside;
    }

private:
    double m[16];
    double f;
    double a = (40.0 + 5.0) / (5.0 - 40.0);
    double b = 2.0 * 40.0 * 5.0 / (5.0 - 40.0);
};

void BM_PolygonFilter(benchmark::State& state) { runFilter(state, makePolygon(), InPolygon()); }
void BM_PolygonEngine(benchmark::State& state) { runEngine(state, makePolygon()); }
void BM_PolygonEnginePoints(benchmark::State& state) {
    runEnginePoints(state, makePolygon());
}
void BM_PolygonPlain(benchmark::State& state) { runPlain(state, InPolygon()); }

// The & evaluates both shapes for each point, so the cylinder's arithmetic is paid even where the
// box has already said no.
bool inBoth(const ZTVector3d& q) { return inBox(q) & inCylinder(q); }

// The box and the cylinder together.
struct Both {
    Both() {
        filter.AddFilter(Runtime::makeRef<ZTBoxSpatialFilter>(kLo, kHi));
        filter.AddFilter(
            Runtime::makeRef<ZTCylinderSpatialFilter>(kAxisOrigin, ZTVector3d(0, 1, 1), 4.0));
    }
    ZTMultiSpatialFilter filter;
};

// The temporary Both lives to the end of the full expression, so its filter stays valid until the
// run returns.
void BM_MultipleFilter(benchmark::State& state) { runFilter(state, Both().filter, inBoth); }
void BM_MultipleEngine(benchmark::State& state) { runEngine(state, Both().filter); }
void BM_MultipleEnginePoints(benchmark::State& state) { runEnginePoints(state, Both().filter); }
void BM_MultiplePlain(benchmark::State& state) { runPlain(state, inBoth); }

// Each shape is registered four times under one name, and the second argument tells the variants
// apart; the run marked kFloor is the bare predicate.
VLMZT_PAIRED("BoxFilter", "managed", BM_BoxFilter)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("BoxFilter", "engine", BM_BoxEngine)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("BoxFilter", "points", BM_BoxEnginePoints)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("BoxFilter", vlmztbench::kFloor, BM_BoxPlain)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("PlaneFilter", "managed", BM_PlaneFilter)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("PlaneFilter", "engine", BM_PlaneEngine)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("PlaneFilter", "points", BM_PlaneEnginePoints)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("PlaneFilter", vlmztbench::kFloor, BM_PlanePlain)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("CylinderFilter", "managed", BM_CylinderFilter)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("CylinderFilter", "engine", BM_CylinderEngine)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("CylinderFilter", "points", BM_CylinderEnginePoints)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("CylinderFilter", vlmztbench::kFloor, BM_CylinderPlain)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("SlabFilter", "managed", BM_SlabFilter)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("SlabFilter", "engine", BM_SlabEngine)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("SlabFilter", "points", BM_SlabEnginePoints)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("SlabFilter", vlmztbench::kFloor, BM_SlabPlain)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("PolygonFilter", "managed", BM_PolygonFilter)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("PolygonFilter", "engine", BM_PolygonEngine)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("PolygonFilter", "points", BM_PolygonEnginePoints)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("PolygonFilter", vlmztbench::kFloor, BM_PolygonPlain)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("MultipleFilter", "managed", BM_MultipleFilter)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("MultipleFilter", "engine", BM_MultipleEngine)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("MultipleFilter", "points", BM_MultipleEnginePoints)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("MultipleFilter", vlmztbench::kFloor, BM_MultiplePlain)->Unit(benchmark::kMillisecond);

}  // namespace
