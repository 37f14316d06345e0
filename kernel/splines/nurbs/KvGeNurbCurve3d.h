/*
 * Declares the handle through which callers build, query and edit a 3-D NURBS curve. It has no
 * data members: the only state is the implementation pointer inherited from the base, which
 * nurbsImp() casts to the NURBS type. Edits either return a bool for success or return the handle
 * itself, so that calls can be chained and act on the same curve from left to right.
 */
#pragma once

#include "kernel/splines/base/KvGeSplineEnt3d.h"

// Forward declarations are enough because these types appear below only as references or pointers.
// Callers must include the headers of those they pass.
class KvGeDoubleArray;
class KvGeEllipArc3d;
class KvGeImpNurbCurve3d;
class KvGeKnotVector;
class KvGeLinearEnt3d;
class KvGePoint3dArray;
class KvGePolyline3d;
class KvGeVector3dArray;

// Public handle of a 3-D NURBS curve, type 42. Each operation forwards to
// the implementation; those without a result return the handle.
class KvGeNurbCurve3d : public KvGeSplineEnt3d {
public:
    // Degree 1 from (0,0,0) to (1,0,0).
    KvGeNurbCurve3d() noexcept;
    KvGeNurbCurve3d(int degree, const KvGeKnotVector& knots, const KvGePoint3dArray& controlPoints,
                    bool isPeriodic = false);
    KvGeNurbCurve3d(int degree, const KvGeKnotVector& knots, const KvGePoint3dArray& controlPoints,
                    const KvGeDoubleArray& weights, bool isPeriodic = false);
    // Cubics through fit points.
    explicit KvGeNurbCurve3d(const KvGePoint3dArray& fitPoints,
                             const KvGeTol& fitTolerance = kvGeGlobalTol);
    KvGeNurbCurve3d(const KvGePoint3dArray& fitPoints, const KvGeVector3dArray& fitTangents,
                    const KvGeTol& fitTolerance = kvGeGlobalTol, bool isPeriodic = false);
    // The flags stand before the tolerance, so a caller with its own tolerance has to write both:
    // (points, a, b, true, true, tol).
    KvGeNurbCurve3d(const KvGePoint3dArray& fitPoints, const KvGeVector3d& startTangent,
                    const KvGeVector3d& endTangent, bool startTangentGiven = true,
                    bool endTangentGiven = true, const KvGeTol& fitTolerance = kvGeGlobalTol);
    // Global interpolation of the degree through the polyline's vertices.
    KvGeNurbCurve3d(int degree, const KvGePolyline3d& fitPolyline, bool isPeriodic = false);
    // Explicit, so that an arc passed to appendCurve(), for example, is not silently turned into a
    // temporary NURBS curve. The conversion has to be written out.
    explicit KvGeNurbCurve3d(const KvGeEllipArc3d& ellipse);
    explicit KvGeNurbCurve3d(const KvGeLinearEnt3d& linear);
    // Declaring the copy constructor suppresses the implicit move operations, so moving a handle
    // copies it.
    KvGeNurbCurve3d(const KvGeNurbCurve3d& other) noexcept = default;
    ~KvGeNurbCurve3d() override = default;
    KvGeNurbCurve3d& operator=(const KvGeNurbCurve3d& other) noexcept;

    // ------------------------------------------------------------ fit data
    int numFitPoints() const;
    bool fitPointAt(int index, KvGePoint3d& point) const;
    bool insertFitPointAt(int index, const KvGePoint3d& point);
    bool removeFitPointAt(int index);
    bool setFitPointAt(int index, const KvGePoint3d& point);
    bool getFitData(KvGePoint3dArray& fitPoints, KvGeTol& fitTolerance, bool& tangentsGiven,
                    KvGeVector3d& startTangent, KvGeVector3d& endTangent) const;
    // The default tolerance is evaluated at each call, so kvGeGlobalTol counts as it stands then,
    // not as it stood when the curve was built.
    KvGeNurbCurve3d& setFitData(const KvGePoint3dArray& fitPoints, const KvGeVector3d& startTangent,
                                const KvGeVector3d& endTangent,
                                const KvGeTol& fitTolerance = kvGeGlobalTol);
    KvGeNurbCurve3d& setFitData(const KvGeKnotVector& fitKnots, const KvGePoint3dArray& fitPoints,
                                const KvGeVector3d& startTangent, const KvGeVector3d& endTangent,
                                const KvGeTol& fitTolerance = kvGeGlobalTol,
                                bool isPeriodic = false);
    KvGeNurbCurve3d& setFitData(int degree, const KvGePoint3dArray& fitPoints,
                                const KvGeTol& fitTolerance = kvGeGlobalTol);
    // This form does not tell which of the two tangents was given; the overload with the flags
    // does.
    bool getFitTangents(KvGeVector3d& startTangent, KvGeVector3d& endTangent) const;
    bool getFitTangents(KvGeVector3d& startTangent, KvGeVector3d& endTangent, bool& startGiven,
                        bool& endGiven) const;
    bool setFitTangents(const KvGeVector3d& startTangent, const KvGeVector3d& endTangent);
    bool setFitTangents(const KvGeVector3d& startTangent, const KvGeVector3d& endTangent,
                        bool startGiven, bool endGiven);
    bool getFitTolerance(KvGeTol& fitTolerance) const;
    // Called without an argument, this sets the tolerance to kvGeGlobalTol; it does not leave the
    // present one in place.
    bool setFitTolerance(const KvGeTol& fitTolerance = kvGeGlobalTol);
    bool removeFitData();

    // ---------------------------------------------------------- definition
    void getDefinitionData(int& degree, bool& isRational, bool& isPeriodic, KvGeKnotVector& knots,
                           KvGePoint3dArray& controlPoints, KvGeDoubleArray& weights) const;
    int evaluationMode() const;
    KvGeNurbCurve3d& setEvaluationMode(int mode);
    int numWeights() const;
    // Answers 1.0 when there is no implementation, so a result of 1.0 does not prove that a weight
    // is stored; numWeights() gives the count.
    double weightAt(int index) const;
    KvGeNurbCurve3d& setWeightAt(int index, double weight);

    // ------------------------------------------------------- knots, forms
    KvGeNurbCurve3d& ensureKnot(double param);
    KvGeNurbCurve3d& insertKnot(double param);
    KvGeNurbCurve3d& raiseDegree(int increment);
    // The parameters of the breaks; their number.
    int findC1Breaks(KvGeDoubleArray& params, const KvGeTol& tol = kvGeGlobalTol) const;
    int findG1Breaks(KvGeDoubleArray& params, const KvGeTol& tol = kvGeGlobalTol) const;
    // Changes this curve in place. To keep the untrimmed curve, make an independent copy first.
    KvGeNurbCurve3d& trimToParams(double newStart, double newEnd);
    KvGeNurbCurve3d& appendCurve(const KvGeNurbCurve3d& other);
    KvGeNurbCurve3d& closeCurve();
    KvGeNurbCurve3d& openCurve();
    KvGeNurbCurve3d& convertToPeriodic();
    KvGeNurbCurve3d& convertToNonPeriodic();
    KvGeNurbCurve3d& convertToRational(double weight);

private:
    // May be null, so test the result before each use. It is private, which keeps the
    // implementation type out of the public interface.
    KvGeImpNurbCurve3d* nurbsImp() const noexcept;
};
