// NURBS evaluation of a cubic and a quintic with 1000 control points,
// rational and not, at a million sorted and a million shuffled parameters,
// in both evaluation modes, beside two floors over the same knots and
// points: a plain de Boor loop and a Horner evaluation of precomputed
// per-span power forms. Also closest points and length, so the report reads
// as ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/nurbs/KvGeEvalDataNurbCrv.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"

namespace {

constexpr int kControlPoints = 1000;
constexpr int kParameters = 1000000;

// One curve in plain arrays (homogeneous points, weight in [3]) and as a
// kernel NURBS, with its parameters sorted and shuffled.
struct Curve {
    int degree = 3;
    bool rational = false;
    std::vector<double> knots;
    std::vector<double> points;  // 4 per control point: w·x, w·y, w·z, w
    // Per span: (p + 1) Taylor coefficients of 4 values about the span start.
    std::vector<double> power;
    // The same values as shuffled, in rising order. A million parameters over the cubic's 997
    // spans make about 1000 in a row for each span, whereas the shuffled order jumps between
    // spans.
    std::vector<double> sorted;
    std::vector<double> shuffled;
    // A const Curve still hands out a mutable NURBS through this pointer, which is how kernel()
    // can switch the evaluation mode of a shared curve.
    std::unique_ptr<KvGeImpNurbCurve3d> nurbs;

    Curve(int p, bool weighted) : degree(p), rational(weighted) {
        // Seeds 20, 22, 120 and 122 for the four curves: each differs from the others but is the
        // same in every run.
        std::mt19937_64 engine(17 + p + (weighted ? 100 : 0));
        std::uniform_real_distribution<double> u(0.0, 1.0);
        const int n = kControlPoints;
        for (int i = 0; i <= p; ++i) knots.push_back(0.0);
        double k = 0.0;
        // Interior knots lie 0.5 to 1.5 apart, so no span is empty. The cubic gets 4 + 996 + 4 =
        // 1004 knots, which is control points + degree + 1.
        for (int i = 1; i < n - p; ++i) knots.push_back(k += 0.5 + u(engine));
        const double end = k + 0.5 + u(engine);
        for (int i = 0; i <= p; ++i) knots.push_back(end);
        KvGeKnotVector kv(kvGeKnotTolerance);
        for (double x : knots) kv.append(x);
        KvGePoint3dArray cps;
        KvGeDoubleArray ws;
        // Control points along a winding path, as a designed curve has them.
        for (int i = 0; i < n; ++i) {
            const KvGePoint3d q(0.1 * i + 0.3 * u(engine),
                                5.0 * std::sin(0.05 * i) + 0.3 * u(engine),
                                5.0 * std::cos(0.037 * i) + 0.3 * u(engine));
            const double w = weighted ? 0.5 + 1.5 * u(engine) : 1.0;
            cps.append(q);
            ws.append(w);
            points.insert(points.end(), {w * q.x, w * q.y, w * q.z, w});
        }
        nurbs = weighted ? std::make_unique<KvGeImpNurbCurve3d>(p, kv, cps, ws, false)
                         : std::make_unique<KvGeImpNurbCurve3d>(p, kv, cps, false);
        // The floor's power forms, taken from the kernel's own conversion once.
        nurbs->setEvaluationMode(1);
        // One round per span, each expanded about its own start knot; horner() measures x from
        // that same knot, so the two must stay in step.
        for (int s = p; s < n; ++s) {
            KvGeEvalDataNurbCrv* ev = nurbs->locateSpan(knots[s]);
            ev->toPowerForm(knots[s], 1e-12);
            // Stored coefficient by coefficient, four values each, the layout horner() indexes as
            // 4 * j + k. Where the kernel holds no weight, the fourth value is 1 for j = 0 and 0
            // otherwise, a constant weight of one.
            for (int j = 0; j <= p; ++j)
                for (int c = 0; c < 4; ++c)
                    power.push_back(c < ev->dimension() ? ev->powerCoefficient(j, c)
                                                        : (c == 3 ? (j == 0) : 0.0));
        }
        for (int i = 0; i < kParameters; ++i) shuffled.push_back(end * u(engine));
        sorted = shuffled;
        std::sort(sorted.begin(), sorted.end());
    }

    // Finds s with knots[s] <= t < knots[s + 1]. The search stops short of the end knot, so t at
    // the very end falls in the last span, and the clamp brings a t before the start to the first.
    // For the cubic the result lies between 3 and 999.
    int span(double t) const {
        const auto it = std::upper_bound(knots.begin() + degree, knots.end() - degree - 1, t);
        return std::clamp(static_cast<int>(it - knots.begin()) - 1, degree,
                          static_cast<int>(knots.size()) - degree - 2);
    }

    // The textbook de Boor triangle in place, homogeneous, then the quotient.
    KvGePoint3d deBoor(double t) const {
        const int p = degree;
        const int s = span(t);
        double d[kvGeNurbsMaxDegree + 1][4];
        // Only the control points s - p to s affect the span, so these p + 1 are copied and the
        // triangle overwrites the copy.
        for (int j = 0; j <= p; ++j)
            for (int c = 0; c < 4; ++c) d[j][c] = points[4 * (s - p + j) + c];
        // j runs downwards so that d[j - 1] still holds the previous level when d[j] is replaced;
        // upwards, the loop would mix two levels.
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const double left = knots[s - p + j];
                // The two knots always enclose the span of t, so the divisor is at least the
                // span's width of 0.5 and a stays between 0 and 1.
                const double a = (t - left) / (knots[s + 1 + j - r] - left);
                for (int c = 0; c < 4; ++c) d[j][c] = (1.0 - a) * d[j - 1][c] + a * d[j][c];
            }
        if (!rational) return KvGePoint3d(d[p][0], d[p][1], d[p][2]);
        return KvGePoint3d(d[p][0] / d[p][3], d[p][1] / d[p][3], d[p][2] / d[p][3]);
    }

    // Horner of the span's power form: the point, and with `derivs` the
    // first and second derivatives by the quotient rule.
    KvGePoint3d horner(double t, KvGeVector3d* derivs) const {
        const int p = degree;
        const int s = span(t);
        // Each span takes (p + 1) * 4 numbers: for the cubic, span 5 is the third and starts at 2
        // * 16 = 32.
        const double* c = &power[static_cast<std::size_t>(s - p) * (p + 1) * 4];
        const double x = t - knots[s];
        double v[3][4] = {};
        for (int j = p; j >= 0; --j) {
            for (int k = 0; k < 4; ++k) {
                if (derivs) {
                    // The highest derivative goes first, because each line needs the lower one's
                    // value from before this step. For x² the steps end with v[2] = 2, v[1] = 2x
                    // and v[0] = x².
                    v[2][k] = v[2][k] * x + 2.0 * v[1][k];
                    v[1][k] = v[1][k] * x + v[0][k];
                }
                v[0][k] = v[0][k] * x + c[4 * j + k];
            }
        }
        if (!rational) {
            if (derivs) {
                derivs[0].set(v[1][0], v[1][1], v[1][2]);
                derivs[1].set(v[2][0], v[2][1], v[2][2]);
            }
            return KvGePoint3d(v[0][0], v[0][1], v[0][2]);
        }
        const double w = v[0][3];
        const KvGeVector3d a(v[0][0], v[0][1], v[0][2]);
        const KvGeVector3d p0 = a / w;
        if (derivs) {
            // Differentiating P·w = A gives P' = (A' - w'P) / w and P'' = (A'' - 2w'P' - w''P) /
            // w, so the point and then the first derivative must be ready before the second.
            const KvGeVector3d p1 = (KvGeVector3d(v[1][0], v[1][1], v[1][2]) - v[1][3] * p0) / w;
            derivs[0] = p1;
            derivs[1] =
                (KvGeVector3d(v[2][0], v[2][1], v[2][2]) - 2.0 * v[1][3] * p1 - v[2][3] * p0) / w;
        }
        return KvGePoint3d() + p0;
    }
};

const Curve& curve(int degree, bool rational) {
    // All four are built on the first call, whichever is asked for, and that happens before the
    // caller's timed loop.
    static const Curve cubic(3, false), cubicR(3, true), quintic(5, false), quinticR(5, true);
    if (degree == 3) return rational ? cubicR : cubic;
    return rational ? quinticR : quintic;
}

// Arguments: degree, rational, shuffled, with two derivatives.
void args(benchmark::internal::Benchmark* b) {
    for (int degree : {3, 5})
        for (int rational : {0, 1})
            for (int shuffled : {0, 1})
                for (int derivs : {0, 1}) b->Args({degree, rational, shuffled, derivs});
    b->Unit(benchmark::kMillisecond);
}

// Reads argument 2; the positions follow the order in which args() lists them.
const std::vector<double>& params(const Curve& c, const benchmark::State& state) {
    return state.range(2) ? c.shuffled : c.sorted;
}

void kernel(benchmark::State& state, int mode) {
    const Curve& c = curve(static_cast<int>(state.range(0)), state.range(1) != 0);
    const std::vector<double>& ts = params(c, state);
    const bool derivs = state.range(3) != 0;
    // Set on every run because the mode stays with the shared curve, and both the constructor and
    // the other mode's benchmark change it.
    c.nurbs->setEvaluationMode(mode);
    KvGeVector3d d[2];
    for (auto _ : state) {
        double sum = 0.0;
        for (double t : ts) {
            const KvGePoint3d p =
                derivs ? c.nurbs->evalDerivs(t, 2, d, nullptr) : c.nurbs->evalPoint(t);
            // Adding a derivative component keeps that result in use. Without derivatives d[1] is
            // never written, but the addition remains, so the loop has the same shape in both
            // cases.
            sum += p.x + d[1].y;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_NurbsDeBoorMode(benchmark::State& state) { kernel(state, 0); }
void BM_NurbsTaylorMode(benchmark::State& state) { kernel(state, 1); }

void BM_FloorDeBoorLoop(benchmark::State& state) {
    const Curve& c = curve(static_cast<int>(state.range(0)), state.range(1) != 0);
    const std::vector<double>& ts = params(c, state);
    for (auto _ : state) {
        double sum = 0.0;
        for (double t : ts) sum += c.deBoor(t).x;
        benchmark::DoNotOptimize(sum);
    }
}

void BM_FloorHorner(benchmark::State& state) {
    const Curve& c = curve(static_cast<int>(state.range(0)), state.range(1) != 0);
    const std::vector<double>& ts = params(c, state);
    const bool derivs = state.range(3) != 0;
    KvGeVector3d d[2];
    for (auto _ : state) {
        double sum = 0.0;
        for (double t : ts) sum += c.horner(t, derivs ? d : nullptr).x + d[1].y;
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_NurbsDeBoorMode)->Apply(args);
// deBoor() yields no derivatives, so the fourth argument is fixed at 0 and this floor has 8
// combinations where args() has 16.
BENCHMARK(BM_FloorDeBoorLoop)->Apply([](benchmark::internal::Benchmark* b) {
    for (int degree : {3, 5})
        for (int rational : {0, 1})
            for (int shuffled : {0, 1}) b->Args({degree, rational, shuffled, 0});
    b->Unit(benchmark::kMillisecond);
});
BENCHMARK(BM_NurbsTaylorMode)->Apply(args);
BENCHMARK(BM_FloorHorner)->Apply(args);

// Closest points of 10^4 points scattered about the cubic, and its length.
void BM_NurbsClosestPoint(benchmark::State& state) {
    const Curve& c = curve(3, state.range(0) != 0);
    std::mt19937_64 engine(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<KvGePoint3d> queries;
    for (int i = 0; i < 10000; ++i) {
        // u runs from -1 to 1, so this maps it onto the whole parameter range; the query is then
        // moved off the curve by up to 1 along each axis.
        const double t = c.knots.back() * (0.5 + 0.5 * u(engine));
        queries.push_back(c.nurbs->evalPoint(t) + KvGeVector3d(u(engine), u(engine), u(engine)));
    }
    KvGeImpPointOnCurve3d onCurve;
    for (auto _ : state) {
        double sum = 0.0;
        for (const KvGePoint3d& q : queries) {
            c.nurbs->closestPointOnCurve(q, onCurve, kvGeGlobalTol);
            sum += onCurve.parameter();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_NurbsClosestPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Length beside a plain 8-point Gauss-Legendre sum per span on the floor's
// derivatives: the price of the adaptive integration's accuracy.
void BM_NurbsLength(benchmark::State& state) {
    const Curve& c = curve(3, state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            c.nurbs->length(c.nurbs->startParam(), c.nurbs->endParam(), 1e-10));
}
BENCHMARK(BM_NurbsLength)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FloorGaussLength(benchmark::State& state) {
    const Curve& c = curve(3, state.range(0) != 0);
    // The positive half of the eight nodes; the loop uses each one on both sides of the middle.
    // The four weights add up to 1, so the doubled sum is 2, the length of the interval from -1 to
    // 1.
    static const double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                0.9602898564975363};
    static const double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                0.1012285362903763};
    for (auto _ : state) {
        double sum = 0.0;
        KvGeVector3d d[2];
        // Visits the same spans, in the same order, as the loop that built the power forms.
        for (int s = c.degree; s + c.degree + 1 < static_cast<int>(c.knots.size()); ++s) {
            const double a = c.knots[s];
            const double b = c.knots[s + 1];
            const double m = (a + b) / 2.0;
            // Half the span's width scales both nodes and weights. A span from 2 to 3 has m = 2.5
            // and h = 0.5, with its outermost samples near 2.02 and 2.98, inside the span, so
            // horner() finds this span again.
            const double h = (b - a) / 2.0;
            for (int i = 0; i < 4; ++i) {
                c.horner(m + h * x[i], d);
                // The length of the first derivative is the speed along the curve, and its
                // integral is the arc length; the point horner() returns is not needed.
                sum += w[i] * h * d[0].length();
                c.horner(m - h * x[i], d);
                sum += w[i] * h * d[0].length();
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FloorGaussLength)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
