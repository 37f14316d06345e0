#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"

// Iteration cap shared by the kernel's Newton loops, the QL eigen iteration,
// the objective simplex, the polynomial and trigonometric solvers and the
// minimisers.
inline constexpr int kNmMaxIterations = 66;

class NmVector;

// State shared by every level of one adaptive Gauss-Legendre integration.
struct NmIntegrationState : KvGeHeapObject<NmIntegrationState> {
    int depth = 0;
    int depthLimit = 31;          // subdivision only below this depth
    int evaluations = 0;          // 8 per step
    int evaluationBudget = 2048;  // subdivision only below this count
    // 2 to the power depth; depth reaches 31, beyond a 32-bit int.
    std::int64_t pieces = 1;
    double relTol = 0.0;
    double errorSum = 0.0;  // accepted error estimates
    double lastError = 0.0;
    double failPoint = 0.0;      // lower end of the piece where it gave up
    double width = 0.0;          // of the whole interval
    double correctionSum = 0.0;  // accepted corrections
    double total = 0.0;          // running estimate of the whole integral
    double lastCorrection = 0.0;
    bool failed = false;  // set once, never cleared
};

// A real function of one real parameter, given as a plain callback with an
// opaque user-data pointer, plus a parameter interval. Callers build one on
// their stack around a local record and call a single search on it. The
// object owns nothing and never dereferences `data` itself.
class NmFunc : public KvGeHeapObject<NmFunc> {
public:
    using Callback = double (*)(void* data, double t);

    NmFunc() noexcept = default;
    NmFunc(void* data, Callback f) noexcept : mData(data), mF(f) {}
    // The interval is stored ordered.
    NmFunc(void* data, Callback f, double lo, double hi) noexcept;
    NmFunc(const NmFunc&) noexcept = default;
    NmFunc& operator=(const NmFunc&) noexcept = default;
    virtual ~NmFunc();

    double evaluate(double t) const { return mF(mData, t); }

    void getInterval(double& lo, double& hi) const noexcept {
        lo = mLo;
        hi = mHi;
    }
    // Stored as received, unordered.
    NmFunc& setInterval(double lo, double hi) noexcept {
        mLo = lo;
        mHi = hi;
        return *this;
    }
    NmFunc& setFunction(Callback f) noexcept {
        mF = f;
        return *this;
    }
    NmFunc& setData(void* data) noexcept {
        mData = data;
        return *this;
    }
    Callback function() const noexcept { return mF; }
    void* data() const noexcept { return mData; }

    // A root of f in [a, b]; false (x untouched) when f(a) and f(b) have one sign.
    virtual bool findRoot(double& x, double a, double b, double tol) const;
    // findRoot over the stored interval.
    virtual bool findRootInRange(double& x, double tol) const;
    // Minimum of f in [a, b], m an optional interior guess; fm = f(m).
    virtual bool findMinimum(double& a, double& m, double& b, double& fm, double tol) const;
    // Narrows the bracket a < m < b around a minimum.
    virtual bool refineMinimum(double& a, double& m, double& b, double& fm, double tol) const;
    // findMinimum over a copy of the stored interval.
    bool findMinimumInRange(double& m, double& fm, double tol) const;

    // --- Quadrature ------------------------------------------------------
    // Adaptive 4-point Gauss-Legendre with corrections. false when it gave
    // up (error then unwritten); failPoint is always written.
    bool integrate(double a, double b, double& value, double relTol, double& error,
                   double& failPoint) const;
    // Estimate of [a, b] split at m, given the previous estimate of [a, b].
    double gaussLegendreStep(double a, double m, double b, double previous,
                             NmIntegrationState& state) const;
    // Romberg, at most 20 rows, absolute tolerance (or rows agreeing to the
    // value's rounding); value 0 when it fails, at once on a row that is not
    // finite.
    bool integrateRomberg(double a, double b, double tol, double& value) const;
    // Trapezoid estimate of level n from the one of level n - 1 in s.
    double trapezoidRefine(double a, double b, double& s, int n) const;
    // Level at which the extrapolated trapezoid sums settled, or
    // maxLevels + 1 (value unwritten).
    int trapezoidRichardson(double a, double b, double& value, int maxLevels, double relTol) const;
    bool integrateTrapezoid(double a, double b, double& value, double relTol) const;
    bool integrateTrapezoidInRange(double& value, double relTol) const;
    // Pieces taken from b downwards, each halved until it converges and the
    // next twice as long. value 0 when enabled is 0.
    void integratePiecewise(double a, double b, double step, int enabled, double& value,
                            int maxLevels, double relTol) const;

protected:
    double mLo = 0.0;
    double mHi = 0.0;
    void* mData = nullptr;
    Callback mF = nullptr;
};

// NmFunc with its first derivative: Newton steps and derivative signs.
class NmFuncC1 : public NmFunc {
public:
    NmFuncC1() noexcept = default;
    NmFuncC1(void* data, Callback f, Callback df) noexcept : NmFunc(data, f), mDf(df) {}
    NmFuncC1(void* data, Callback f, Callback df, double lo, double hi) noexcept
        : NmFunc(data, f, lo, hi), mDf(df) {}
    NmFuncC1(const NmFuncC1&) noexcept = default;
    NmFuncC1& operator=(const NmFuncC1&) noexcept = default;
    ~NmFuncC1() override;

    double evaluateDerivative(double t) const { return mDf(mData, t); }
    NmFuncC1& setDerivative(Callback df) noexcept {
        mDf = df;
        return *this;
    }
    Callback derivative() const noexcept { return mDf; }

    bool findRoot(double& x, double a, double b, double tol) const override;
    bool findRootInRange(double& x, double tol) const override;
    bool findMinimum(double& a, double& m, double& b, double& fm, double tol) const override;
    // Bisects on the derivative; the incoming m is not used. Always true.
    bool refineMinimum(double& a, double& m, double& b, double& fm, double tol) const override;
    virtual bool findMinimumInRange(double& m, double& fm, double tol) const;

    // Newton from x, clamped to [a, b]: true once |f(x)| < tol.
    bool newtonRoot(double& x, double a, double b, double tol) const;

    // Every root over the stored interval searched in n subintervals,
    // ascending. Empty when the working storage cannot be had.
    void findAllRoots(int n, NmVector& roots, double tol) const;
    // Roots in [a, b] appended to work at count (work grows by 10 at a
    // time); the flags record roots already taken at the two ends. count
    // becomes -1, and nothing more is appended, when work cannot grow.
    void collectRoots(double a, double b, NmVector& work, int& count, bool& leftDone,
                      bool& rightDone, double ftol, int depth) const;

protected:
    Callback mDf = nullptr;
};
