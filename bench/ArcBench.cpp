// Arc lengths and parameters at length through the public arc handles, each
// beside a floor written here: the closed form of a circle from its
// parameters, and for ellipses the speed integrated by composite
// Gauss-Legendre with the panels doubled until two estimates agree within
// the tolerance asked for. Each iteration measures every span of a table.
#include <cmath>
#include <numbers>
#include <vector>

#include "bench/BenchRatios.h"
#include "kernel/entities/arcs/KvGeCircArc3d.h"
#include "kernel/entities/arcs/KvGeEllipArc3d.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Given to the kernel and to the ellipse floor alike, so both are asked for the same accuracy.
constexpr double kTol = 1e-10;

struct Span {
    double from, to;
};

// Forwards and backwards, short and across several turns.
std::vector<Span> spans() {
    std::vector<Span> s;
    for (int i = 0; i < 32; ++i) {
        const double a = -3.0 + 0.37 * i;
        // Lengths grow from 0.05 to 9.04 radians, passing a full turn from i = 22 on.
        s.push_back({a, a + 0.05 + 0.29 * i});
        // For i = 0 both ends are -3, an empty span that tests ends that meet; later ones run
        // backwards by up to 9.3 radians.
        s.push_back({a + 0.3 * i, a});
    }
    return s;
}

// Leans away from the coordinate axes, so the circle lies in no coordinate plane.
const KvGeVector3d kNormal = KvGeVector3d(0.3, -0.4, 0.866).normal();
constexpr double kRadius = 2.5;

KvGeCircArc3d circle() {
    const KvGeVector3d ref = kNormal.perpendicularVector();
    return KvGeCircArc3d(KvGePoint3d(1.0, 2.0, -3.0), kNormal, ref, kRadius, 0.0, kTwoPi);
}

// Counter-clockwise from `from` to `to` in [0, 2pi), a whole turn for ends
// that meet after more than half a turn.
double plainCircleLength(double radius, double from, double to) {
    // fmod keeps the sign of the difference, so a backward span needs a turn added. From -2.33 to
    // -2.63 gives -0.3, then 5.983, and a length of about 14.96 at radius 2.5.
    double turn = std::fmod(to - from, kTwoPi);
    if (turn < 0.0) turn += kTwoPi;
    // The smaller of the two gaps is tested, so ends count as meeting whether the remainder is
    // just above 0 or just below a full turn. The unreduced distance then decides: 0 to 2pi is a
    // whole turn, about 15.71, while equal ends give 0.
    if (radius * std::min(turn, kTwoPi - turn) > 1e-10) return radius * turn;
    return std::fabs(from - to) > std::numbers::pi ? radius * kTwoPi : 0.0;
}

void BM_CircleLength(benchmark::State& state) {
    const KvGeCircArc3d arc = circle();
    const std::vector<Span> s = spans();
    for (const Span& span : s) {
        // Checked once, outside the timed loop. The negated <= also catches a NaN, which a plain >
        // would let through.
        if (!(std::fabs(arc.length(span.from, span.to, kTol) -
                        plainCircleLength(kRadius, span.from, span.to)) <= 1e-9)) {
            state.SkipWithError("the arc and the floor disagree");
        }
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (const Span& span : s) sum += arc.length(span.from, span.to, kTol);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_CircleLengthFloor(benchmark::State& state) {
    const std::vector<Span> s = spans();
    for (auto _ : state) {
        double sum = 0.0;
        for (const Span& span : s) {
            // Makes the compiler treat the span as unknown on each pass; otherwise the inlined
            // closed form could be computed once and reused across iterations.
            benchmark::DoNotOptimize(span);
            sum += plainCircleLength(kRadius, span.from, span.to);
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The parameter a length away, moved by whole turns into [0, 2pi].
double plainParamAtLength(double radius, double datum, double length, bool forward) {
    // A negative length backwards moves the parameter up: datum -3 and length -2.95 at radius 2.5
    // give -1.82, then about 4.463 after one turn is added. A result of exactly 2pi stays as it
    // is.
    double t = forward ? datum + length / radius : datum - length / radius;
    while (t < 0.0) t += kTwoPi;
    while (t > kTwoPi) t -= kTwoPi;
    return t;
}

void BM_CircleParamAtLength(benchmark::State& state) {
    const KvGeCircArc3d arc = circle();
    const std::vector<Span> s = spans();
    for (const Span& span : s) {
        // The table is reused with another meaning: from is the datum, to is the signed length,
        // and its sign picks the direction.
        const double mine = arc.paramAtLength(span.from, span.to, span.to > 0.0, kTol);
        const double plain = plainParamAtLength(kRadius, span.from, span.to, span.to > 0.0);
        if (!(std::fabs(mine - plain) <= 1e-9)) {
            state.SkipWithError("the arc and the floor disagree");
        }
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (const Span& span : s) {
            sum += arc.paramAtLength(span.from, span.to, span.to > 0.0, kTol);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_CircleParamAtLengthFloor(benchmark::State& state) {
    const std::vector<Span> s = spans();
    for (auto _ : state) {
        double sum = 0.0;
        for (const Span& span : s) {
            benchmark::DoNotOptimize(span);
            sum += plainParamAtLength(kRadius, span.from, span.to, span.to > 0.0);
        }
        benchmark::DoNotOptimize(sum);
    }
}

struct Ellipse {
    // major is the radius along the first axis, not necessarily the longer one: the third entry
    // has 1.0 and 3.0. The last entry covers 7 radians, more than a turn.
    double major, minor, start, end;
};
const Ellipse kEllipses[] = {
    {2.0, 1.0, 0.0, kTwoPi}, {3.0, 1.2, -1.0, 1.7}, {1.0, 3.0, 2.0, 5.5}, {2.5, 0.8, -2.0, 5.0}};

KvGeEllipArc3d ellipse(const Ellipse& e) {
    return KvGeEllipArc3d(KvGePoint3d(1.0, 2.0, -3.0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0),
                          e.major, e.minor, e.start, e.end);
}

// Composite 4-point Gauss-Legendre over n panels of the speed.
double gaussLegendre(const Ellipse& e, int n) {
    // Nodes and weights for [-1, 1], with only the positive half stored because the rule is
    // symmetric. The weights of all four nodes add up to 2, so the factor h / 2 below makes them
    // add up to the panel width.
    static const double x[2] = {0.3399810435848563, 0.8611363115940526};
    static const double w[2] = {0.6521451548625461, 0.3478548451374538};
    const double h = (e.end - e.start) / n;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double m = e.start + (i + 0.5) * h;
        for (int k = 0; k < 2; ++k) {
            for (const double t : {m - x[k] * h / 2, m + x[k] * h / 2}) {
                // Derivative of (major cos t, minor sin t); its length is the speed being
                // integrated.
                const double dx = -e.major * std::sin(t), dy = e.minor * std::cos(t);
                sum += w[k] * std::sqrt(dx * dx + dy * dy) * h / 2;
            }
        }
    }
    return sum;
}

double plainEllipseLength(const Ellipse& e, double tol) {
    double last = gaussLegendre(e, 1);
    // Each estimate is computed afresh with twice the panels, up to 65536. The finer of two
    // agreeing estimates is returned; without agreement the last one is.
    for (int n = 2; n <= (1 << 16); n *= 2) {
        const double next = gaussLegendre(e, n);
        if (std::fabs(next - last) <= tol) return next;
        last = next;
    }
    return last;
}

void BM_EllipseLength(benchmark::State& state) {
    // Built before the timed loop, so construction is not measured.
    std::vector<KvGeEllipArc3d> arcs;
    for (const Ellipse& e : kEllipses) arcs.push_back(ellipse(e));
    for (std::size_t k = 0; k < arcs.size(); ++k) {
        const Ellipse& e = kEllipses[k];
        // Kernel and floor each carry an error of their own, so the check allows a multiple of the
        // tolerance, 4e-10 in all.
        if (!(std::fabs(arcs[k].length(e.start, e.end, kTol) - plainEllipseLength(e, kTol)) <=
              4 * kTol)) {
            state.SkipWithError("the arc and the floor disagree");
        }
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t k = 0; k < arcs.size(); ++k) {
            sum += arcs[k].length(kEllipses[k].start, kEllipses[k].end, kTol);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_EllipseLengthFloor(benchmark::State& state) {
    for (auto _ : state) {
        double sum = 0.0;
        for (const Ellipse& e : kEllipses) {
            benchmark::DoNotOptimize(e);
            sum += plainEllipseLength(e, kTol);
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

// Both entries of a pair must spell the group alike, since the ratios are formed between roles
// found under one group.
VLMZT_PAIRED("CircleLength", "kernel", BM_CircleLength);
VLMZT_PAIRED("CircleLength", vlmztbench::kFloor, BM_CircleLengthFloor);
VLMZT_PAIRED("CircleParamAtLength", "kernel", BM_CircleParamAtLength);
VLMZT_PAIRED("CircleParamAtLength", vlmztbench::kFloor, BM_CircleParamAtLengthFloor);
// The unit changes only how times are displayed; the ratios are taken from seconds.
VLMZT_PAIRED("EllipseLength", "kernel", BM_EllipseLength)->Unit(benchmark::kMicrosecond);
VLMZT_PAIRED("EllipseLength", vlmztbench::kFloor, BM_EllipseLengthFloor)
    ->Unit(benchmark::kMicrosecond);
