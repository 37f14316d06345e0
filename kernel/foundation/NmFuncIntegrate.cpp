#include <algorithm>
#include <cmath>

#include "kernel/foundation/NmFunc.h"

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

// The 4-point Gauss-Legendre rule with nodes and weights halved, for full piece widths.
constexpr double kGaussNodes[2] = {0.169990521792428, 0.4305681557970265};
constexpr double kGaussWeights[2] = {0.326072577431273, 0.173927422568727};

constexpr int kRombergRows = 20;
// About 64 units in the last place of the value.
constexpr double kRombergRounding = 64.0 * kEpsilon;

// Failed pieces after which integratePiecewise takes the rest in one go.
constexpr int kPieceFailureLimit = 256;

// The trapezoid level whose new points no longer fit in a 64-bit count.
constexpr int kTrapezoidLevelLimit = 64;

}  // namespace

bool NmFunc::integrate(double a, double b, double& value, double relTol, double& error,
                       double& failPoint) const {
    NmIntegrationState state;
    state.relTol = relTol;
    state.failPoint = a;
    state.width = b - a;
    const double r = gaussLegendreStep(a, (a + b) / 2.0, b, 0.0, state);
    value = r + state.correctionSum;
    failPoint = state.failPoint;
    if (state.failed) return false;
    error = std::max(std::fabs(value) * kEpsilon, state.errorSum);
    return true;
}

double NmFunc::gaussLegendreStep(double a, double m, double b, double previous,
                                 NmIntegrationState& state) const {
    if (state.depth > 30) {
        if (!state.failed) {
            state.failPoint = a;
            state.failed = true;
        }
        return previous;
    }
    state.depth = state.depth + 1;
    state.pieces = 2 * state.pieces;
    const double h = state.width / static_cast<double>(state.pieces);
    const double c1 = (a + m) / 2.0;
    const double c2 = (m + b) / 2.0;
    double left = 0.0;
    double right = 0.0;
    for (int row = 0; row < 2; ++row) {
        const double x = kGaussNodes[row];
        const double w = kGaussWeights[row];
        const double f1 = evaluate(c1 - h * x);
        const double f2 = evaluate(c1 + h * x);
        const double f3 = evaluate(c2 - h * x);
        const double f4 = evaluate(c2 + h * x);
        left += w * (f1 + f2);
        right += w * (f3 + f4);
    }
    state.evaluations += 8;
    const double l = h * left;
    const double r = h * right;
    double estimate = r + l;
    // Not a number (or infinite) in this piece: no refinement makes it one,
    // and every comparison with it would pass it off as converged.
    if (!std::isfinite(estimate)) {
        if (!state.failed) {
            state.failPoint = a;
            state.failed = true;
        }
        return estimate;
    }

    const double d = estimate - previous;
    state.lastCorrection = d / 256.0;
    state.total = state.total + d;
    state.lastError = std::fabs(d / 256.0);

    // Each piece gets the share of the tolerance that its width has.
    if (std::fabs(d / 256.0) >
        std::fabs(state.total) * state.relTol / static_cast<double>(state.pieces)) {
        if (state.depth < state.depthLimit && state.evaluations < state.evaluationBudget) {
            estimate = gaussLegendreStep(m, (m + b) / 2.0, b, r, state) +
                       gaussLegendreStep(a, (a + m) / 2.0, m, l, state);
        } else if (state.depth < state.depthLimit) {
            state.failPoint = a;
            state.evaluationBudget = 2 * state.evaluationBudget;
            state.depthLimit = 7;
        } else if (!state.failed) {
            state.failPoint = a;
            state.failed = true;
        }
    }
    if (state.failed) return estimate;
    state.pieces = state.pieces / 2;
    state.depth = state.depth - 1;
    state.correctionSum += state.lastCorrection;
    state.errorSum += state.lastError;
    return estimate;
}

bool NmFunc::integrateRomberg(double a, double b, double tol, double& value) const {
    value = 0.0;
    double h = b - a;
    double row[kRombergRows + 1];
    double next[kRombergRows + 1];
    row[1] = (evaluate(b) + evaluate(a)) * h / 2.0;
    long points = 1;
    for (int i = 2; i <= kRombergRows; ++i) {
        double s = 0.0;
        for (long j = 1; j <= points; ++j) s += evaluate(a + (static_cast<double>(j) - 0.5) * h);
        next[1] = (h * s + row[1]) / 2.0;
        double power = 1.0;
        for (int k = 2; k <= i; ++k) {
            power = 4.0 * power;
            next[k] = (power * next[k - 1] - row[k - 1]) / (power - 1.0);
        }
        // A tolerance below the rounding of the value itself can never be
        // met: rows that agree to that rounding have converged.
        const double change = std::fabs(next[i] - next[i - 1]);
        if (i > 2 && (change < tol || change <= kRombergRounding * std::fabs(next[i]))) {
            value = next[i];
            return true;
        }
        // A row that is not a number or infinite stays so in every row
        // after it.
        if (!std::isfinite(next[1])) return false;
        h = h / 2.0;
        points = 2 * points;
        std::copy(next + 1, next + i + 1, row + 1);
    }
    return false;
}

double NmFunc::trapezoidRefine(double a, double b, double& s, int n) const {
    if (n <= 1) {
        s = (evaluate(b) + evaluate(a)) * (b - a) / 2.0;
        return s;
    }
    if (n - 2 >= kTrapezoidLevelLimit - 1) return s;
    const long long k = 1LL << (n - 2);
    const double d = (b - a) / static_cast<double>(k);
    if (std::fabs(d) < 1e-12) return s;
    double x = a + d / 2.0;
    double sum = 0.0;
    for (long long j = 0; j < k; ++j) {
        sum += evaluate(x);
        x += d;
    }
    s = (d * sum + s) / 2.0;
    return s;
}

int NmFunc::trapezoidRichardson(double a, double b, double& value, int maxLevels,
                                double relTol) const {
    double s = 0.0;
    double previousExtrapolated = 1e41;
    double previousTrapezoid = 1e21;
    for (int level = 1; level <= maxLevels; ++level) {
        const double t = trapezoidRefine(a, b, s, level);
        const double r = (4.0 * t - previousTrapezoid) / 3.0;
        if (level > 4 &&
            std::fabs(r - previousExtrapolated) <= relTol * std::fabs(previousExtrapolated)) {
            value = r;
            return level;
        }
        previousExtrapolated = r;
        previousTrapezoid = t;
    }
    return maxLevels + 1;
}

bool NmFunc::integrateTrapezoid(double a, double b, double& value, double relTol) const {
    return trapezoidRichardson(a, b, value, 21, relTol) <= 21;
}

bool NmFunc::integrateTrapezoidInRange(double& value, double relTol) const {
    return integrateTrapezoid(mLo, mHi, value, relTol);
}

void NmFunc::integratePiecewise(double a, double b, double step, int enabled, double& value,
                                int maxLevels, double relTol) const {
    value = 0.0;
    if (enabled == 0) return;
    // A step that is not positive would walk away from a.
    if (!(step > 0.0)) step = b - a;
    double sum = 0.0;
    int failures = 0;
    for (;;) {
        double s = std::max(a, b - step);
        double piece = 0.0;
        bool stuck = false;
        while (trapezoidRichardson(s, b, piece, maxLevels, relTol) > maxLevels) {
            // A smooth integrand fails a few times while the pieces find
            // their length; one that keeps failing (not a number or
            // infinite at points scattered through the range) would walk
            // on in pieces too short to end.
            if (++failures > kPieceFailureLimit) {
                s = b;
                piece = 0.0;
                stuck = true;
                break;
            }
            // While the step still reaches past a the piece stays the same.
            double shorter = s;
            while (shorter == s && step > 0.0 && std::isfinite(step)) {
                step = step / 2.0;
                shorter = std::max(a, b - step);
            }
            // A piece that cannot shorten without emptying is taken as it
            // stands: f is not a number, infinite or noise there.
            if (shorter == s || shorter == b) {
                trapezoidRefine(s, b, piece, 1);
                stuck = true;
                break;
            }
            s = shorter;
        }
        sum += piece;
        if (!std::isfinite(sum)) break;  // nothing later can make it a number again
        if (stuck) {
            // No tolerance can be met past such a piece, and pieces a unit
            // of rounding long would take for ever: the rest in one go, to
            // the last level.
            double rest = 0.0;
            if (s > a)
                for (int level = 1; level <= maxLevels; ++level) trapezoidRefine(a, s, rest, level);
            value = sum + rest;
            return;
        }
        b = s;
        if (s < a + 1e-8) break;
        if (step > s - a) {
            double rest = 0.0;
            if (trapezoidRichardson(a, s, rest, maxLevels, relTol) <= maxLevels) {
                sum += rest;
                break;
            }
        }
        step = 2.0 * step;
    }
    value = sum;
}
