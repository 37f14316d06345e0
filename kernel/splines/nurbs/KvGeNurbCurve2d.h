/*
 * Declares a planar NURBS curve that is built from control points, fit points or another 2-D
 * entity and then queried or edited in place. Callers see only 2-D types; the 3-D implementation
 * appears as a forward-declared pointer in the private part. Methods returning bool report whether
 * the call succeeded, while those returning a reference to the curve can be chained and report
 * nothing.
 */
#pragma once

#include "kernel/splines/base/KvGeSplineEnt2d.h"

// Forward declarations are enough, as these types appear below only as references or pointers.
// Code that creates or reads such objects must include their own headers.
class KvGeDoubleArray;
class KvGeEllipArc2d;
class KvGeImpNurbCurve3d;
class KvGeKnotVector;
class KvGeLinearEnt2d;
class KvGePoint2dArray;
class KvGePolyline2d;
class KvGeVector2dArray;

// Public handle of a 2-D NURBS curve, type 36 (stored -36): the operations
// of KvGeNurbCurve3d on an implementation in the plane z = 0.
class KvGeNurbCurve2d : public KvGeSplineEnt2d {
public:
    KvGeNurbCurve2d() noexcept;
    KvGeNurbCurve2d(int degree, const KvGeKnotVector& knots, const KvGePoint2dArray& controlPoints,
                    bool isPeriodic = false);
    // Differs from the constructor above by the weights in fourth place, where the other takes the
    // periodic flag.
    KvGeNurbCurve2d(int degree, const KvGeKnotVector& knots, const KvGePoint2dArray& controlPoints,
                    const KvGeDoubleArray& weights, bool isPeriodic = false);
    // Explicit because the tolerance has a default: otherwise a bare point array would convert
    // silently to a curve wherever one is expected.
    explicit KvGeNurbCurve2d(const KvGePoint2dArray& fitPoints,
                             const KvGeTol& fitTolerance = kvGeGlobalTol);
    KvGeNurbCurve2d(const KvGePoint2dArray& fitPoints, const KvGeVector2dArray& fitTangents,
                    const KvGeTol& fitTolerance = kvGeGlobalTol, bool isPeriodic = false);
    // Both flags default to true, so tangents passed without flags count as given. To leave one
    // end free, pass false for it; the vector itself is not examined here.
    KvGeNurbCurve2d(const KvGePoint2dArray& fitPoints, const KvGeVector2d& startTangent,
                    const KvGeVector2d& endTangent, bool startTangentGiven = true,
                    bool endTangentGiven = true, const KvGeTol& fitTolerance = kvGeGlobalTol);
    // The degree is required here, whereas the arc and linear constructors below take nothing but
    // the source entity.
    KvGeNurbCurve2d(int degree, const KvGePolyline2d& fitPolyline, bool isPeriodic = false);
    explicit KvGeNurbCurve2d(const KvGeEllipArc2d& ellipse);
    explicit KvGeNurbCurve2d(const KvGeLinearEnt2d& linear);
    // Copying is left to the base class, since this class adds no data members of its own.
    KvGeNurbCurve2d(const KvGeNurbCurve2d& other) noexcept = default;
    ~KvGeNurbCurve2d() = default;
    KvGeNurbCurve2d& operator=(const KvGeNurbCurve2d& other) noexcept;

    // ------------------------------------------------------------ fit data
    int numFitPoints() const;
    // Returns false and leaves the point alone if it cannot be fetched.
    bool fitPointAt(int index, KvGePoint2d& point) const;
    bool insertFitPointAt(int index, const KvGePoint2d& point);
    bool removeFitPointAt(int index);
    bool setFitPointAt(int index, const KvGePoint2d& point);
    // Use the outputs only when this returns true; the tolerance and the flag may have been
    // written even on failure.
    bool getFitData(KvGePoint2dArray& fitPoints, KvGeTol& fitTolerance, bool& tangentsGiven,
                    KvGeVector2d& startTangent, KvGeVector2d& endTangent) const;
    KvGeNurbCurve2d& setFitData(const KvGePoint2dArray& fitPoints, const KvGeVector2d& startTangent,
                                const KvGeVector2d& endTangent,
                                const KvGeTol& fitTolerance = kvGeGlobalTol);
    // Adds knots for the fit and a periodic flag; the overloads are told apart by their first
    // argument.
    KvGeNurbCurve2d& setFitData(const KvGeKnotVector& fitKnots, const KvGePoint2dArray& fitPoints,
                                const KvGeVector2d& startTangent, const KvGeVector2d& endTangent,
                                const KvGeTol& fitTolerance = kvGeGlobalTol,
                                bool isPeriodic = false);
    KvGeNurbCurve2d& setFitData(int degree, const KvGePoint2dArray& fitPoints,
                                const KvGeTol& fitTolerance = kvGeGlobalTol);
    bool getFitTangents(KvGeVector2d& startTangent, KvGeVector2d& endTangent) const;
    // A zero tangent (global tolerance) is taken as not given.
    bool setFitTangents(const KvGeVector2d& startTangent, const KvGeVector2d& endTangent);
    // Passes the caller's tolerance object straight to the implementation, so rely on it only
    // after true.
    bool getFitTolerance(KvGeTol& fitTolerance) const;
    bool setFitTolerance(const KvGeTol& fitTolerance = kvGeGlobalTol);
    bool removeFitData();

    // ---------------------------------------------------------- definition
    void getDefinitionData(int& degree, bool& isRational, bool& isPeriodic, KvGeKnotVector& knots,
                           KvGePoint2dArray& controlPoints, KvGeDoubleArray& weights) const;
    // Gives 0 when the handle has no implementation.
    int evaluationMode() const;
    KvGeNurbCurve2d& setEvaluationMode(int mode);
    int numWeights() const;
    double weightAt(int index) const;
    // The index and the weight are passed on without a check in this class.
    KvGeNurbCurve2d& setWeightAt(int index, double weight);

    // ------------------------------------------------------- knots, forms
    KvGeNurbCurve2d& ensureKnot(double param);
    KvGeNurbCurve2d& insertKnot(double param);
    KvGeNurbCurve2d& raiseDegree(int increment);
    // The return value is the length of params; the default tolerance is the global one.
    int findC1Breaks(KvGeDoubleArray& params, const KvGeTol& tol = kvGeGlobalTol) const;
    int findG1Breaks(KvGeDoubleArray& params, const KvGeTol& tol = kvGeGlobalTol) const;
    KvGeNurbCurve2d& trimToParams(double newStart, double newEnd);
    // The other curve is taken by const reference, and nothing happens if either curve lacks an
    // implementation.
    KvGeNurbCurve2d& appendCurve(const KvGeNurbCurve2d& other);
    KvGeNurbCurve2d& closeCurve();
    KvGeNurbCurve2d& openCurve();
    KvGeNurbCurve2d& convertToPeriodic();
    KvGeNurbCurve2d& convertToNonPeriodic();
    KvGeNurbCurve2d& convertToRational(double weight);

private:
    // Private because the implementation must already be allocated for this very handle, as the
    // public constructors do by passing "this" to the allocator.
    KvGeNurbCurve2d(KvGeImpNurbCurve3d* imp, int code2d) noexcept;
    KvGeImpNurbCurve3d* nurbsImp() const noexcept;
};
