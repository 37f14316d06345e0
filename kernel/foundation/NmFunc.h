#pragma once

#include "kernel/foundation/KvGeHeapObject.h"

// Iteration cap shared by the kernel's Newton loops, the QL eigen iteration,
// the objective simplex, the polynomial and trigonometric solvers and the
// minimisers.
inline constexpr int kNmMaxIterations = 66;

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

protected:
    Callback mDf = nullptr;
};
