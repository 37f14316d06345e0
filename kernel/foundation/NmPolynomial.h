#pragma once

#include <array>
#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/NmVector.h"

struct NmSturmNode;

// Real polynomial c0 + c1 x + ... + cn x^n with dense coefficients, constant
// term first. The degree field governs every operation: after trim the
// coefficient vector may hold more entries than n + 1, which are ignored by
// every reading operation but travel with copies.
//
// A negative degree means "no coefficients": the quotient of a division by a
// divisor of higher degree, or a polynomial whose coefficients could not be
// had (degree -1). Such a polynomial evaluates to 0.
//
// The Sturm chain is built on demand by the counting operations and kept
// until the coefficients change; copies never carry it.
class NmPolynomial : public KvGeHeapObject<NmPolynomial> {
public:
    // The constant 1.
    NmPolynomial() noexcept;
    // n + 1 zero coefficients.
    explicit NmPolynomial(int degree) noexcept;
    // The constant c.
    explicit NmPolynomial(double c) noexcept;
    // Degree v.size() - 1, coefficients copied from v.
    explicit NmPolynomial(const NmVector& v) noexcept;
    NmPolynomial(const NmPolynomial& other) noexcept;
    NmPolynomial& operator=(const NmPolynomial& other) noexcept;
    NmPolynomial& operator=(double c) noexcept;
    ~NmPolynomial();

    // Resizes the coefficients with NmVector::resize semantics.
    void setDegree(int n) noexcept;
    int degree() const noexcept { return mDegree; }
    // No range check; writing does not release the chain.
    double& coefficient(int i) noexcept { return mCoef[i]; }
    double coefficient(int i) const noexcept { return mCoef[i]; }
    NmVector coefficients() const noexcept { return mCoef; }

    // --- Arithmetic: results carry no chain --------------------------------
    friend NmPolynomial operator+(const NmPolynomial& a, const NmPolynomial& b) noexcept;
    friend NmPolynomial operator-(const NmPolynomial& a, const NmPolynomial& b) noexcept;
    friend NmPolynomial operator*(const NmPolynomial& a, const NmPolynomial& b) noexcept;
    // Quotient of long division; the remainder is dropped.
    friend NmPolynomial operator/(const NmPolynomial& a, const NmPolynomial& b) noexcept;
    // These three run over the whole coefficient vector.
    NmPolynomial operator-() const noexcept;
    friend NmPolynomial operator*(double s, const NmPolynomial& a) noexcept;
    friend NmPolynomial operator/(const NmPolynomial& a, double s) noexcept;
    NmPolynomial& operator+=(const NmPolynomial& b) noexcept;
    NmPolynomial& operator-=(const NmPolynomial& b) noexcept;
    NmPolynomial& operator*=(const NmPolynomial& b) noexcept;
    NmPolynomial& operator/=(const NmPolynomial& b) noexcept;
    // Scaling keeps every sign-variation count, so the chain stays (except
    // for a zero or non-finite factor, which makes it meaningless).
    NmPolynomial& operator*=(double s) noexcept;
    NmPolynomial& operator/=(double s) noexcept;
    NmPolynomial& negate() noexcept;

    // --- Evaluation and transformation ------------------------------------
    double evaluate(double x) const noexcept;
    double operator()(double x) const noexcept { return evaluate(x); }
    void evaluateWithDerivative(double x, double& value, double& slope) const noexcept;
    // P(x), P'(x), P''(x).
    std::array<double, 3> evaluateDerivatives(double x) const noexcept;
    // Positive and negative terms summed apart, then combined.
    double evaluateSplit(double x) const noexcept;
    // The derivative of a constant is the zero constant.
    NmPolynomial derivative() const noexcept;
    // Long division; returns quotient. A dividend of lower degree than the
    // divisor gives a quotient without coefficients and itself as remainder.
    NmPolynomial& divide(const NmPolynomial& divisor, NmPolynomial& quotient,
                         NmPolynomial& remainder) const noexcept;
    // Synthetic division by (x - r); remainder = P(r).
    NmPolynomial deflate(double r, double& remainder) const noexcept;
    void reverse() noexcept;
    // Lowers the degree to the highest coefficient above tol (0 when none);
    // the coefficient vector is left as it is.
    void trim(double tol) noexcept;
    // Every real root lies in [-(bound + 1), bound + 1].
    double rootBound() const noexcept;
    double maxAbsCoefficient() const noexcept;
    // Decimal digits lost by cancellation in Horner's rule at x.
    int lostDigits(double x) const noexcept;
    // Bounds of P over [a, b] from its Bernstein coefficients. When the
    // working storage cannot be had the bounds are -inf and +inf.
    void bernsteinRange(double a, double b, double& low, double& high) const noexcept;

    // --- Sturm sequences and roots ----------------------------------------
    // Builds and keeps the chain; returns the common factor of P and P'. A
    // chain that cannot be stored is not kept, and the result then has no
    // coefficients (degree -1).
    NmPolynomial buildSturmChain(double tol) noexcept;
    // Sign variations of the chain at x (0 without a chain); members that
    // vanish at x are left out. -1 when precision is lost there.
    int sturmVariations(double x, double zeroTol) const noexcept;
    // side 0: distinct real roots; side < 0: those in (-inf, x]; side > 0:
    // those in (x, +inf). -1 when precision is lost or no chain can be built.
    int countRoots(int side, double x = 0.0) noexcept;
    // Distinct real roots in (a, b], or -1.
    int countRootsIn(double a, double b, double tol) noexcept;
    // Number k of distinct real roots, each isolated in (low[j], high[j]],
    // ascending. -1 with both vectors empty when the roots cannot be
    // separated in double precision or storage cannot be had.
    int isolateRoots(NmVector& low, NmVector& high, double tol) noexcept;
    // Real roots in the order found (left end, right end, inwards; closed
    // form for degrees 1 and 2), each polished on P. Roots that complex ones
    // hide from both end searches are isolated with the Sturm chain and come
    // last. Returns their number; empty when none is found, a polish fails
    // or storage cannot be had.
    int realRoots(NmVector& roots) const noexcept;
    // Newton steps on P from x; true when x settles, P changes sign, or x is
    // a root to working precision.
    bool polishRoot(double& x) const noexcept;

    // Newton from outside the roots, used by realRoots.
    bool newtonFromOutside(double& x) const noexcept;
    // Flags: 1 left root found, 2 right root found.
    int findEndRoots(double& left, double& right) const noexcept;

    static int sign(double v) noexcept;
    // floor(log10(|v|)); -16 for 0.
    static int floorLog10(double v) noexcept;
    static int lostDigitsOfSum(double a, double b) noexcept;

    bool hasSturmChain() const noexcept { return mChain != nullptr; }

private:
    // Sizes the coefficients for degree n (all zero); false, with the
    // polynomial left without coefficients, when they cannot be had.
    bool allocate(int n) noexcept;
    void releaseChain() noexcept;
    // Degree without leading coefficients that are exactly zero.
    int effectiveDegree() const noexcept;
    double evaluateDerivativeHorner(double x) const noexcept;
    double splitMagnitude(double x) const noexcept;
    // Appends the intervals of the k roots in (a, b]; false when they cannot be separated.
    bool isolateStep(double a, double b, int k, double zeroTol, NmVector& low, NmVector& high,
                     int& found) noexcept;

    std::int32_t mDegree = 0;
    NmVector mCoef;
    NmSturmNode* mChain = nullptr;
};
