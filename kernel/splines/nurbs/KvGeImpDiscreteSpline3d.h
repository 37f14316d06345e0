#pragma once

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/base/KvGeImpSplineEnt3d.h"

class KvGeImpNurbCurve3d;

// A NURBS curve prepared for tessellation by forward differencing, type 43
// (no public handle). The knots hold the curve's breakpoints (its distinct
// knots) and the control points the curve's points there; each span keeps a
// step count chosen from the chord tolerance and the forward differences of
// its polynomial for that step, of orders 1 to the degree (homogeneous when
// the curve is rational).
//
// It is no curve to be evaluated: evalPoint answers the origin and
// fillEvalRecord does nothing; the tessellation is what it is for.
class KvGeImpDiscreteSpline3d : public KvGeImpSplineEnt3d {
public:
    static constexpr int kMaxSteps = 1000;

    // The tessellation of the curve within the chord tolerance; the curve
    // is left in evaluation mode 1. A tolerance that is not positive and
    // finite, or a curve without definition, gives a spline without spans.
    KvGeImpDiscreteSpline3d(const KvGeImpNurbCurve3d& curve, double tolerance);
    KvGeImpDiscreteSpline3d(int degree, const KvGeKnotVector& knots,
                            const KvGePoint3dArray& controlPoints, const KvGeDoubleArray& weights,
                            bool isPeriodic, double tolerance);
    KvGeImpDiscreteSpline3d(int degree, const KvGeKnotVector& knots,
                            const KvGePoint3dArray& controlPoints, bool isPeriodic,
                            double tolerance);
    KvGeImpDiscreteSpline3d(const KvGeImpDiscreteSpline3d& other) noexcept;
    ~KvGeImpDiscreteSpline3d() override = default;
    // Every member copied; notifies modified.
    KvGeImpDiscreteSpline3d& operator=(const KvGeImpDiscreteSpline3d& other);

    double tolerance() const noexcept { return mTolerance; }
    // Recomputes the step counts when the tolerance shrinks or more than
    // doubles; notifies modified.
    void setTolerance(double tolerance);
    int numSpans() const noexcept { return std::max(mControlPoints.length() - 1, 0); }
    int stepCount(int span) const noexcept { return mSteps[span]; }
    int numTessellationPoints() const noexcept;
    int numTessellationPoints(int first, int last) const noexcept;
    // Writes the points of every span (or of spans first..last), each span's
    // start and one point per further step, then the last breakpoint;
    // returns their number.
    int tessellate(KvGePoint3dArray& out) const;
    int tessellateSpans(int first, int last, KvGePoint3dArray& out) const;

    // ------------------------------------------------------ entity interface
    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;
    // The breakpoints and the differences alike: a tessellation of the
    // transformed curve.
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;
    KvGeImpEntity3d& translateBy(const KvGeVector3d& v) override;

    // ------------------------------------------------------- curve interface
    // A copy transformed by the projection onto the plane along the direction.
    KvGeImpEntity3d* project(const KvGeImpPlanarEnt& plane, const KvGeVector3d& direction,
                             const KvGeTol& tol) const override;
    void split(double t, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const override;
    KvGePoint3d evalPoint(double t) const override;
    void fillEvalRecord(int order, CurveEvalRecord& record, bool flag) const override;

    // ---------------------------------------------------------- spline slots
    int degree() const override { return mDegree; }
    KvGePoint3d startPoint() const override;
    KvGePoint3d endPoint() const override;
    bool hasFitData() const override { return true; }
    bool refreshKnots() override;

private:
    void build(const KvGeImpNurbCurve3d& curve, double tolerance);
    // Step counts and differences of every span from the coefficient tables.
    void computeDifferences();
    int coefficientsPerSpan() const noexcept;

    int mDegree = 1;
    int mBreakpoints = 0;
    int mDimension = 3;
    double mTolerance = 0.0;
    KvGeIntArray mSteps{0, 8};
    KvGeDoubleArray mBreakpointWeights{0, 8};
    KvGeDoubleArray mBounds{0, 8};
    KvGeVector3dArray mDifferences{0, 8};
    KvGeDoubleArray mWeightDifferences{0, 8};
    KvGeDoubleArray mCoefficients{0, 8};
};
