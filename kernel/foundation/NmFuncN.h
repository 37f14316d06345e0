#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/NmVector.h"

// Results of the line searches; x moves only for kNmLineMoved and
// kNmLineAtBound.
//   kNmLineFailed: x, the direction or the bounds are shorter than the
//     dimension, or the line's vectors or a gradient could not be had.
//   kNmLineNotConverged: the one-variable refinement did not converge.
//   kNmLineMoved: moved to the refined minimum along the line.
//   kNmLineNoStep: the step shrank below its limit, or no descent.
//   kNmLineNegligible: no direction component above 2 tol.
//   kNmLineAtBound: still decreasing at the largest step the box allows.
inline constexpr int kNmLineFailed = 0;
inline constexpr int kNmLineNotConverged = 4;
inline constexpr int kNmLineMoved = 5;
inline constexpr int kNmLineNoStep = 6;
inline constexpr int kNmLineNegligible = 7;
inline constexpr int kNmLineAtBound = 8;

// A real function of n real variables with a box of bounds, given as a
// callback with an opaque user-data pointer. The object owns its two bound
// vectors and nothing else.
class NmFuncN : public KvGeHeapObject<NmFuncN> {
public:
    using Function = double (*)(void* data, const NmVector& x);

    NmFuncN() noexcept = default;
    NmFuncN(void* data, int n, Function f, const NmVector& lower, const NmVector& upper) noexcept
        : mDimension(n), mData(data), mF(f), mLower(lower), mUpper(upper) {}
    NmFuncN(const NmFuncN&) noexcept = default;
    NmFuncN& operator=(const NmFuncN&) noexcept = default;
    virtual ~NmFuncN();

    double evaluate(const NmVector& x) const { return mF(mData, x); }
    void getBounds(NmVector& lower, NmVector& upper) const noexcept {
        lower = mLower;
        upper = mUpper;
    }
    void setBounds(const NmVector& lower, const NmVector& upper) noexcept {
        mLower = lower;
        mUpper = upper;
    }
    int dimension() const noexcept { return mDimension; }
    void* data() const noexcept { return mData; }
    Function function() const noexcept { return mF; }

    // Moves x along direction inside the box (widened by 10 tol) to a lower
    // value of f; direction components blocked by the box become 0. f is
    // always written.
    virtual int lineSearch(NmVector& x, NmVector& direction, double& f, double tol) const;

protected:
    // x, direction and both bounds hold at least n elements.
    bool usable(const NmVector& x, const NmVector& direction) const noexcept;

    int mDimension = 0;
    void* mData = nullptr;
    Function mF = nullptr;
    NmVector mLower;
    NmVector mUpper;
};

// NmFuncN with its gradient: a box-bounded conjugate-gradient minimiser.
class NmFuncNC1 : public NmFuncN {
public:
    // Returns a new vector of n elements.
    using Gradient = NmVector (*)(void* data, const NmVector& x);

    NmFuncNC1() noexcept = default;
    NmFuncNC1(void* data, int n, Function f, Gradient gradient, const NmVector& lower,
              const NmVector& upper) noexcept
        : NmFuncN(data, n, f, lower, upper), mGradient(gradient) {}
    NmFuncNC1(const NmFuncNC1&) noexcept = default;
    NmFuncNC1& operator=(const NmFuncNC1&) noexcept = default;
    ~NmFuncNC1() override;

    NmVector evaluateGradient(const NmVector& x) const { return mGradient(mData, x); }
    Gradient gradientFunction() const noexcept { return mGradient; }

    // As NmFuncN::lineSearch, but x is clamped into the box (not widened)
    // and an ascent direction gives kNmLineNoStep.
    int lineSearch(NmVector& x, NmVector& direction, double& f, double tol) const override;
    // Polak-Ribiere conjugate gradients inside the box; x is kept in the box.
    // true when converged; false after kNmMaxIterations line searches or
    // when a vector cannot be had.
    bool minimize(NmVector& x, double& f, double tol) const;

protected:
    void clampIntoBox(NmVector& x) const noexcept;

    Gradient mGradient = nullptr;
};

// The restriction of an NmFuncN to the line point + t direction: its record
// is the user data of a one-variable solver object. `trial` holds the point
// evaluated, so that evaluation allocates nothing.
struct NmFuncNLineFunc : KvGeHeapObject<NmFuncNLineFunc> {
    NmVector point;
    NmVector direction;
    NmVector trial;
    int dimension = 0;
    void* data = nullptr;
    NmFuncN::Function f = nullptr;

    // Copies the line and sizes trial; false when a vector cannot be had.
    bool setLine(const NmVector& x, const NmVector& d) noexcept;
    static double lineValue(void* record, double t);
};

struct NmFuncNC1LineFunc : NmFuncNLineFunc {
    NmFuncNC1::Gradient gradient = nullptr;
    // Set when the gradient came back shorter than the dimension.
    bool failed = false;

    static double lineDerivative(void* record, double t);
};
