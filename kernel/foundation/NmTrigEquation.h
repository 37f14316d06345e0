#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/NmVector.h"

// A cos^2 t + B cos t sin t + C sin^2 t + D cos t + E sin t + F = 0 for the
// angle t, solved in closed form when the quadratic or the linear terms
// vanish, otherwise through the quartic in tan(t/2). Angles are not reduced
// to a fixed range.
class NmTrigEquation : public KvGeHeapObject<NmTrigEquation> {
public:
    // All coefficients 0, tol 1e-12.
    NmTrigEquation() noexcept = default;
    NmTrigEquation(double a, double b, double c, double d, double e, double f, double tol) noexcept
        : mA(a), mB(b), mC(c), mD(d), mE(e), mF(f), mTol(tol) {}
    // D cos t + E sin t + F = 0.
    NmTrigEquation(double d, double e, double f, double tol) noexcept
        : mD(d), mE(e), mF(f), mTol(tol) {}

    double evaluate(double t) const noexcept;
    double operator()(double t) const noexcept { return evaluate(t); }
    void evaluateWithDerivative(double t, double& value, double& slope) const noexcept;
    // The coefficients of f'; out keeps its tolerance.
    void derivativeEquation(NmTrigEquation& out) const noexcept;

    // Every solution, in the order the cases produce them; returns their
    // number. Empty when there is none, when a refinement fails, when every
    // angle solves the equation (0 = 0: no isolated solutions), or when
    // storage cannot be had.
    int solveAngles(NmVector& angles) const noexcept;
    // solveAngles, then the cosine and sine of every angle, in order.
    int solveCosSin(NmVector& cosines, NmVector& sines) const noexcept;
    // Newton steps on f; true on success.
    bool polishAngle(double& t) const noexcept;
    // The angle of the direction (c, s).
    static double angleFromCosSin(double c, double s) noexcept;

private:
    double mA = 0.0;
    double mB = 0.0;
    double mC = 0.0;
    double mD = 0.0;
    double mE = 0.0;
    double mF = 0.0;
    double mTol = 1e-12;
};
