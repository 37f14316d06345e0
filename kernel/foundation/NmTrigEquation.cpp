/*
 * Finds the angles t at which a quadratic form in cos t and sin t, plus linear terms and a
 * constant, is zero. The angle solver picks one of three routes by comparing coefficients with the
 * tolerance: linear in t, linear in 2t, or a quartic in tan(t/2) whose roots are refined by Newton
 * steps on the original equation. The cosine and sine results are derived from those angles. A
 * return of 0 covers both no isolated solution and a failed solve.
 */
#include "kernel/foundation/NmTrigEquation.h"

#include <cmath>

#include "kernel/foundation/NmFunc.h"
#include "kernel/foundation/NmPolynomial.h"

namespace {

// The equation's own value of pi, not the double nearest to it.
constexpr double kPi = 3.14159265359;

// D cos t + E sin t + F = 0: up to two angles into out.
int solveLinear(double d, double e, double f, double tol, double out[2]) {
    // Dividing by r gives cos(t - phi) = -g. For 2 sin t - 1 = 0, g = -0.5, phi = pi/2 and a =
    // pi/3, so t is 5pi/6 or pi/6.
    const double r = std::sqrt(d * d + e * e);
    const double g = f / r;
    // Also 0 = 0 (g is 0/0): every angle solves it, none is isolated.
    if (!(std::fabs(g) <= tol + 1.0)) return 0;
    const double phi = NmTrigEquation::angleFromCosSin(d / r, e / r);
    // Near |g| = 1 the two angles merge into one; this branch also keeps acos within its domain
    // when g overshoots 1 slightly.
    if (std::fabs(g) > 1.0 - tol) {
        out[0] = g < 0.0 ? phi : phi + kPi;
        return 1;
    }
    const double a = std::acos(-g);
    out[0] = phi + a;
    out[1] = phi - a;
    return 2;
}

}  // namespace

double NmTrigEquation::evaluate(double t) const noexcept {
    const double c = std::cos(t);
    const double s = std::sin(t);
    return mA * c * c + mB * c * s + mC * s * s + mD * c + mE * s + mF;
}

void NmTrigEquation::evaluateWithDerivative(double t, double& value, double& slope) const noexcept {
    const double c = std::cos(t);
    const double s = std::sin(t);
    value = mA * c * c + mB * c * s + mC * s * s + mD * c + mE * s + mF;
    slope = 2.0 * (mC - mA) * c * s + mB * c * c - mB * s * s + mE * c - mD * s;
}

// out must be another object, because members are still read here after out's have been written.
// The tolerance of out is not set.
void NmTrigEquation::derivativeEquation(NmTrigEquation& out) const noexcept {
    out.mA = mB;
    out.mB = 2.0 * (mC - mA);
    out.mC = -mB;
    out.mD = mE;
    out.mE = -mD;
    out.mF = 0.0;
}

// Expects c and s on the unit circle. Inverting the smaller component avoids the ends of acos and
// asin, where rounding errors are magnified.
double NmTrigEquation::angleFromCosSin(double c, double s) noexcept {
    if (std::fabs(s) > std::fabs(c)) return s >= 0.0 ? std::acos(c) : -std::acos(c);
    return c >= 0.0 ? std::asin(s) : kPi - std::asin(s);
}

int NmTrigEquation::solveAngles(NmVector& angles) const noexcept {
    angles.setSize(0);
    double found[5];
    int count = 0;
    const double tol = mTol;
    if (tol >= std::fabs(mA) && tol >= std::fabs(mB) && tol >= std::fabs(mC)) {
        count = solveLinear(mD, mE, mF, tol, found);
    } else if (tol > std::fabs(mD) && tol > std::fabs(mE)) {
        // No linear terms: linear in the double angle.
        double doubled[2];
        // Twice the equation, rewritten in 2t. Each doubled angle yields two solutions pi apart:
        // cos^2 t = 1/2 gives 2t = +-pi/2, hence t = +-pi/4, 3pi/4 and 5pi/4.
        const int k = solveLinear(mA - mC, mB, mA + mC + 2.0 * mF, tol, doubled);
        for (int i = 0; i < k; ++i) found[count++] = doubled[i] / 2.0;
        for (int i = 0; i < k; ++i) found[count++] = doubled[i] / 2.0 + kPi;
    } else {
        // pi is the root at infinity of the quartic in tan(t/2).
        if (tol > std::fabs(mA - mD + mF)) found[count++] = kPi;
        NmPolynomial quartic(4);
        if (quartic.degree() != 4) return 0;
        quartic.coefficient(0) = mA + mD + mF;
        quartic.coefficient(1) = 2.0 * mB + 2.0 * mE;
        quartic.coefficient(2) = 4.0 * mC - 2.0 * mA + 2.0 * mF;
        quartic.coefficient(3) = 2.0 * mE - 2.0 * mB;
        quartic.coefficient(4) = mA - mD + mF;
        // Drops the leading coefficient when the root pi has replaced it. With A = D = 1 and the
        // rest 0, 2 - 2u^2 remains, so u = +-1 adds +-pi/2 to pi.
        quartic.trim(tol);
        NmVector roots;
        const int k = quartic.realRoots(roots);
        for (int i = 0; i < k && count < 5; ++i) found[count++] = 2.0 * std::atan(roots[i]);
        // One failed polish discards all the angles, and the output stays empty.
        for (int i = 0; i < count; ++i)
            if (!polishAngle(found[i])) return 0;
    }
    angles.setSize(count);
    if (angles.size() != count) return 0;
    for (int i = 0; i < count; ++i) angles[i] = found[i];
    return count;
}

int NmTrigEquation::solveCosSin(NmVector& cosines, NmVector& sines) const noexcept {
    NmVector angles;
    const int count = solveAngles(angles);
    cosines.setSize(count);
    sines.setSize(count);
    if (cosines.size() != count || sines.size() != count) {
        cosines.setSize(0);
        sines.setSize(0);
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        cosines[i] = std::cos(angles[i]);
        sines[i] = std::sin(angles[i]);
    }
    return count;
}

bool NmTrigEquation::polishAngle(double& t) const noexcept {
    // These starting values keep the first pass from passing the settling tests below.
    double prevT = t + 1.0;
    double prevF = 0.0;
    double lastStep = 0.0;
    for (int iteration = 0; iteration < kNmMaxIterations; ++iteration) {
        double f = 0.0;
        double slope = 0.0;
        evaluateWithDerivative(t, f, slope);
        if (f == 0.0) {
            if (lastStep == 0.0) return true;
            // Settle in the middle of the run of exact zeros around t.
            const double t0 = t;
            // The last step was subtracted, so adding halves of it walks back towards the previous
            // iterate, where f was not zero.
            const double half = lastStep / 2.0;
            double walk = t0;
            for (int k = 0; k < kNmMaxIterations; ++k) {
                walk = walk + half;
                if (evaluate(walk) != 0.0) break;
            }
            t = ((walk - half) + t0) / 2.0;
            return true;
        }
        if (!std::isfinite(f) || !std::isfinite(slope)) return false;
        // A repeated angle, a repeated value or a sign change means rounding level or a bracketed
        // root, so the current t is accepted.
        if ((iteration > 0 && t == prevT) || f == prevF || f * prevF < 0.0) return true;
        if (slope == 0.0) return false;
        const double step = f / slope;
        prevT = t;
        prevF = f;
        t = t - step;
        lastStep = step;
    }
    return false;
}
