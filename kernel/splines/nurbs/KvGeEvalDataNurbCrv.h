#pragma once

#include "kernel/entities/curve/KvGeCurveEvalRecord.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeDoubleArray;
class KvGeKnotVector;
class KvGePoint3dArray;

// Highest degree a NURBS curve may have. The Taylor form scales by factorials
// of the degree, and beyond this they swamp every digit of the coefficients.
inline constexpr int kvGeNurbsMaxDegree = 25;

// One knot span of a NURBS curve, held so that repeated evaluation is cheap:
// the span's control values in a triangular table, its 2p knots, and the
// span as a polynomial (Taylor form) about a centre with the coefficient
// vectors of its first three derivatives.
//
// Table element (block k, row r, column c) is table[k·o² + r·o + c]; block k
// holds coordinate k of the homogeneous control values, the weight for k = 3.
//
// The span's knots are always copied into the evaluator, never pointed at in
// the curve: a record's evaluator outlives edits that move the curve's knot
// storage.
class KvGeEvalDataNurbCrv : public KvGeEvaluatorDataCurve {
public:
    static constexpr double kNoParameter = 1.23456789e51;

    // Dimension 3, or 4 for a rational curve; the arrays come zero-filled.
    // isValid is false when they could not be had.
    KvGeEvalDataNurbCrv(int dimension, int order, bool isPeriodic, bool isRational) noexcept;
    ~KvGeEvalDataNurbCrv() override;
    KvGeEvalDataNurbCrv(const KvGeEvalDataNurbCrv&) = delete;
    KvGeEvalDataNurbCrv& operator=(const KvGeEvalDataNurbCrv&) = delete;

    bool isValid() const noexcept { return mBlock != nullptr; }
    int dimension() const noexcept { return mDimension; }
    int order() const noexcept { return mOrder; }
    bool isPeriodic() const noexcept { return mPeriodic; }
    bool isRational() const noexcept { return mRational; }

    // ------------------------------------------------------------ the span
    int span() const noexcept { return mSpan; }
    double spanLower() const noexcept { return mSpanLower; }
    double spanUpper() const noexcept { return mSpanUpper; }
    // The loaded span serves t: lower <= t < upper.
    bool holds(double t) const noexcept { return mSpan >= 0 && t >= mSpanLower && t < mSpanUpper; }
    void setSpan(int span, double lower, double upper) noexcept {
        mSpan = span;
        mSpanLower = lower;
        mSpanUpper = upper;
    }
    void clearSpan() noexcept {
        mSpan = -1;
        mPowerValid = false;
    }
    // The order control values from firstIndex on (row 0) and the local
    // knots from knot firstIndex on; a periodic curve (lastKnotIndex its
    // distinct point count) wraps both. Invalidates the power form.
    void loadSpan(const KvGeKnotVector& knots, const KvGePoint3dArray& points,
                  const KvGeDoubleArray& weights, int firstIndex, int lastKnotIndex) noexcept;
    // Knot j of a periodic curve's knots k_0 .. k_last, continued both ways
    // by whole periods k_last - k_0.
    static double periodicKnot(const KvGeKnotVector& knots, int last, int j) noexcept;
    // Local knot c of the loaded span, c = 0 .. 2p: knot firstIndex + c.
    double knot(int c) const noexcept { return mKnots[c]; }
    double& tableAt(int block, int row, int column) noexcept {
        return mTable[(block * mOrder + row) * mOrder + column];
    }
    double tableAt(int block, int row, int column) const noexcept {
        return mTable[(block * mOrder + row) * mOrder + column];
    }

    // ---------------------------------------------------------- de Boor
    // Rows fromRow + 1 .. p by the de Boor recurrence at t; invalidates the
    // power form, which shares the table.
    void deBoor(int fromRow, double t) noexcept;
    // The bottom of the triangle, divided by its weight when rational.
    void deBoorPoint(KvGePoint3d& point, double* weightOut) const noexcept;
    // The point at t by de Boor's recurrence in place on a copy of row 0,
    // leaving the table and the power form alone: the evaluation path.
    void deBoorPointAt(double t, KvGePoint3d& point, double* weightOut) const noexcept;

    // -------------------------------------------------------- Taylor form
    bool isPowerFormValid() const noexcept { return mPowerValid; }
    double centre() const noexcept { return mCentre; }
    // Taylor coefficients c_j = C^(j)(centre)/j! of the homogeneous span; a
    // divided difference over knots closer than zeroTol counts as 0.
    void toPowerForm(double centre, double zeroTolerance) noexcept;
    // The point at t from the Taylor form (valid power form only).
    void powerPoint(double t, KvGePoint3d& point, double* weightOut) const noexcept;
    // Derivative n of the homogeneous coordinates at t (zeros when n >= order).
    void powerDerivative(double t, int n, double* values) const noexcept;
    // Point and derivatives 1 .. count (count at most 3), with the quotient
    // rule when rational; weightOut receives the weight (1 when not rational).
    void evalPowerDerivs(double t, int count, KvGePoint3d& point, KvGeVector3d* derivatives,
                         double* weightOut) const noexcept;
    // The point (n = 0) or derivative n <= 3 of the curve at t, the
    // homogeneous values kept per parameter for the quotient rule.
    KvGeVector3d recordDerivative(int n, double t) noexcept;
    // A bound of the second derivative of the Taylor form over [centre,
    // centre + h], for orders 3 to 5; 0 otherwise.
    double secondDerivBound(double h) const noexcept;
    // The Taylor form about t (zero tolerance 1e-8), then per block, for each
    // difference order j = 1..p and power m = j..p, the coefficient of h^m in
    // the j-th forward difference of step h. out holds
    // dimension · p(p + 1)/2 values.
    void taylorCoefficients(double t, double* out) noexcept;
    static int differenceTableSize(int degree) noexcept { return degree * (degree + 1) / 2; }
    // Taylor coefficient c_j of block k (valid power form only).
    double powerCoefficient(int j, int k) const noexcept {
        return mCoefficients[0][j * mDimension + k];
    }

    // ----------------------------------------------------- basis functions
    // The order B-spline basis values at t non-zero on the span (Cox-de Boor).
    void basisValues(double t, double* values) const noexcept;
    double basisValue(int i, double t) const noexcept;

private:
    template <bool Rational>
    void deBoorPointIn(double t, KvGePoint3d& point, double* weightOut) const noexcept;
    template <int D>
    void powerPointIn(double t, KvGePoint3d& point, double* weightOut) const noexcept;
    // Values of derivative orders 0..count of the homogeneous coordinates.
    template <int D>
    void hornerWithDerivatives(double t, int count, double (*values)[4]) const noexcept;
    // Row 0 of the table from the control values, when not yet there.
    void fillRow0() noexcept;
    // Horner in (t - centre) over the coefficient vector of order j.
    void horner(int j, double t, double* values) const noexcept;

    int mDimension;
    int mOrder;
    int mSpan = -1;
    double mSpanLower = -1.0;
    double mSpanUpper = -1.0;
    bool mPowerValid = false;
    bool mPeriodic;
    bool mRational;
    double mCentre = 0.0;
    // One zero-filled block holds every array below.
    double* mBlock = nullptr;
    double* mTable = nullptr;
    // Coefficient vectors of derivative orders 0..3: order - j vectors of
    // dimension values each; null for j >= order.
    double* mCoefficients[4] = {nullptr, nullptr, nullptr, nullptr};
    double* mDerivativeValues[4] = {nullptr, nullptr, nullptr, nullptr};
    double mCachedParameter = kNoParameter;
    int mCachedCount = -1;
    double* mKnots = nullptr;
    // The span's control values, the coordinates of each side by side, four
    // wide (a weight of 1 when not rational); row 0 of the table is copied
    // from them on demand.
    double* mControls = nullptr;
    bool mRowLoaded = false;
};
