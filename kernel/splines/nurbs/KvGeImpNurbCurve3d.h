#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/base/KvGeImpSplineEnt3d.h"

class KvGeEvalDataNurbCrv;
class KvGeImpEllipArc3d;
class KvGeImpFitData3d;
class KvGeImpLinearEnt3d;
class KvGeImpPolyline3d;

// Non-uniform rational B-spline curves, type 42; the public NURBS handles
// (42, 36 in 2-D) and cubic spline handles (44, 38) all stand for it.
//
// Storage:
// - open form: n control points, n + p + 1 non-decreasing knots;
// - periodic form: m distinct control points followed by a copy of the
//   first, and m + 1 knots k0..km; the period is km - k0, and spans reaching
//   past either end take knots shifted by the period and points modulo m;
// - a rational curve stores w·P and w (homogeneous points); every reader of a
//   control point divides by the weight.
//
// Definitions from callers are validated before anything is stored: degree
// 1..kvGeNurbsMaxDegree, finite non-decreasing knots whose count fits one of
// the forms, finite points, weights empty or one per point, finite and
// positive, and a positive knot tolerance. A refused definition leaves the
// curve as it was (a refused constructor leaves it without knots and points).
//
// Evaluation goes through a one-span cache, the evaluator, made on demand and
// dropped by every change of the definition. Mode 0 evaluates points by de
// Boor's recurrence, mode 1 from the span's Taylor form; derivatives always
// come from the Taylor form. A parameter that is not finite evaluates to the
// not-a-number point, with no span search.
class KvGeImpNurbCurve3d : public KvGeImpSplineEnt3d {
public:
    // ----------------------------------------------------------- construction
    // Degree 1 from (0,0,0) to (1,0,0) over [0, 1].
    KvGeImpNurbCurve3d() noexcept;
    // No knots or points yet; the interval as the spline base makes it.
    KvGeImpNurbCurve3d(int degree, bool isRational) noexcept;
    // Spline part, degree, weights and a copy of the fit data; mode 0 and no
    // evaluator.
    KvGeImpNurbCurve3d(const KvGeImpNurbCurve3d& other) noexcept;
    // The Bezier curve of the points: degree n - 1 over [0, 1].
    explicit KvGeImpNurbCurve3d(const KvGePoint3dArray& controlPoints);
    // Knots counted n + p + 1 (clamped when they are not), n + 1 (periodic
    // input: n distinct points, period last - first knot) or n (the stored
    // periodic form, only with isPeriodic).
    KvGeImpNurbCurve3d(int degree, const KvGeKnotVector& knots,
                       const KvGePoint3dArray& controlPoints, bool isPeriodic);
    // The same, rational whatever the weights.
    KvGeImpNurbCurve3d(int degree, const KvGeKnotVector& knots,
                       const KvGePoint3dArray& controlPoints, const KvGeDoubleArray& weights,
                       bool isPeriodic);
    // Cubics through fit points (kept as fit data), without tangents, with
    // one per point, with optional end tangents (then mode 1), or with given
    // parameters and a derivative per point.
    KvGeImpNurbCurve3d(const KvGePoint3dArray& fitPoints, const KvGeTol& fitTolerance);
    KvGeImpNurbCurve3d(const KvGePoint3dArray& fitPoints, const KvGeVector3dArray& fitTangents,
                       const KvGeTol& fitTolerance, bool isPeriodic);
    KvGeImpNurbCurve3d(const KvGePoint3dArray& fitPoints, const KvGeVector3d& startTangent,
                       const KvGeVector3d& endTangent, bool startTangentGiven, bool endTangentGiven,
                       const KvGeTol& fitTolerance);
    KvGeImpNurbCurve3d(const KvGeKnotVector& knots, const KvGePoint3dArray& fitPoints,
                       const KvGeVector3dArray& firstDerivs, const KvGeTol& fitTolerance,
                       bool isPeriodic);
    // Global interpolation of the degree through the points (kept as fit
    // data), or through a polyline's vertices at its parameters (not kept).
    KvGeImpNurbCurve3d(int degree, const KvGePoint3dArray& fitPoints, const KvGeTol& fitTolerance,
                       bool isPeriodic);
    KvGeImpNurbCurve3d(int degree, const KvGeImpPolyline3d& fitPolyline, bool isPeriodic);
    // By the curve's kind: a composite gives an empty curve; polylines,
    // linear entities, arcs and NURBS curves convert exactly; any other curve
    // is a cubic through samples within epsilon.
    KvGeImpNurbCurve3d(const KvGeImpCurve3d& curve, double epsilon);
    // The rational quadratic of the arc.
    explicit KvGeImpNurbCurve3d(const KvGeImpEllipArc3d& arc);
    // Degree 1 over [0, L] between the entity's end points.
    explicit KvGeImpNurbCurve3d(const KvGeImpLinearEnt3d& line);
    // Degree 1 through the vertices at the polyline's parameters.
    explicit KvGeImpNurbCurve3d(const KvGeImpPolyline3d& polyline);
    // The cubic Hermite bridge from (P0, T0) to (P3, T1) over [t0, t1].
    KvGeImpNurbCurve3d(const KvGePoint3d& startPoint, const KvGeVector3d& startTangent,
                       const KvGePoint3d& endPoint, const KvGeVector3d& endTangent,
                       double startParam, double endParam);
    ~KvGeImpNurbCurve3d() override;
    // Spline part, degree and weights (not the fit data); mode 0; notifies
    // modified.
    KvGeImpNurbCurve3d& operator=(const KvGeImpNurbCurve3d& other);

    // Replaces the definition under the constructor's knot-count rules;
    // false, and nothing changed, when it does not validate. Null weights
    // make a non-rational curve.
    bool set(int degree, const KvGeKnotVector& knots, const KvGePoint3dArray& controlPoints,
             const KvGeDoubleArray* weights, bool isPeriodic);
    // Rebuilds the curve in place as the Hermite cubic over [t0, t1] with the
    // end derivatives (speed (t1 - t0)/3 per control leg); no fit data.
    void setHermite(const KvGePoint3d& p0, const KvGePoint3d& p3, const KvGeVector3d& t0,
                    const KvGeVector3d& t1, double startParam, double endParam);

    // ---------------------------------------------------------- definition
    bool isPeriodicForm() const noexcept { return (mFlags & kPeriodic) != 0; }
    int numWeights() const noexcept { return mWeights.length(); }
    // Stored weight at the public index (periodic index mapping); 1 when
    // not rational or out of range.
    double weightAt(int i) const;
    // False, nothing changed, for a weight that is not finite and positive.
    bool setWeightAt(int i, double weight);
    const KvGeDoubleArray& weights() const noexcept { return mWeights; }
    // Degree, rational, periodic, knots, Euclidean control points and
    // weights; a periodic curve exports its open equivalent's knots and
    // rotated points, which the constructor turns back into the same curve.
    void getDefinitionData(int& degree, bool& isRational, bool& isPeriodic, KvGeKnotVector& knots,
                           KvGePoint3dArray& controlPoints, KvGeDoubleArray& weights) const;

    // ------------------------------------------------------------ fit data
    KvGeImpFitData3d* fitData() const noexcept { return mFitData; }
    int numFitPoints() const noexcept;
    bool getFitData(KvGePoint3dArray& points, KvGeTol& tolerance, bool& tangentsGiven,
                    KvGeVector3d& startTangent, KvGeVector3d& endTangent) const;
    bool fitPointAt(int i, KvGePoint3d& point) const;
    bool fitTangentAt(int i, KvGeVector3d& vector) const;
    bool getFitTangents(KvGeVector3d& start, KvGeVector3d& end) const;
    bool getFitTangents(KvGeVector3d& start, KvGeVector3d& end, bool& startGiven,
                        bool& endGiven) const;
    bool getFitTolerance(KvGeTol& tol) const;
    // Each edit recomputes the curve; false without fit data or out of range.
    bool insertFitPointAt(int i, const KvGePoint3d& point);
    bool removeFitPointAt(int i);
    bool setFitPointAt(int i, const KvGePoint3d& point);
    bool setFitTangentAt(int i, const KvGeVector3d& vector);
    // These make fit data when there are none.
    bool setFitData(const KvGePoint3dArray& points, const KvGeVector3d& startTangent,
                    const KvGeVector3d& endTangent, const KvGeTol& tolerance);
    bool setFitData(const KvGeKnotVector& knots, const KvGePoint3dArray& points,
                    const KvGeVector3d& startTangent, const KvGeVector3d& endTangent,
                    const KvGeTol& tolerance, bool isPeriodic);
    // Global interpolation of the degree; false for a degree out of range.
    bool setFitData(int degree, const KvGePoint3dArray& points, const KvGeTol& tolerance);
    bool setFitTangents(const KvGeVector3d& start, const KvGeVector3d& end);
    bool setFitTangents(const KvGeVector3d& start, const KvGeVector3d& end, bool startGiven,
                        bool endGiven);
    bool setFitTolerance(const KvGeTol& tol);
    bool removeFitData();
    // Drops coincident fit points without recomputing.
    bool tidyFitData();
    // Fit data with optional end tangents, kept without recomputing the
    // curve: a definition read back comes with the fit data it was computed
    // from. False, nothing changed, when they cannot be had.
    bool attachFitData(const KvGePoint3dArray& points, const KvGeVector3d& startTangent,
                       const KvGeVector3d& endTangent, bool startGiven, bool endGiven,
                       const KvGeTol& tolerance);

    // ------------------------------------------------------- interpolation
    // Recomputes knots and control points from the fit data as a cubic.
    KvGeImpNurbCurve3d& interpolateFitData();
    // Degree p through the points at their parameters by collocation.
    void interpolateGlobal(int degree, const KvGePoint3dArray& points,
                           const KvGeKnotVector& parameters, bool isPeriodic);

    // ---------------------------------------------------------- evaluation
    int evaluationMode() const noexcept { return mEvalMode; }
    void setEvaluationMode(int mode);
    // Periodic curves: t moved by whole periods into the knot range.
    double wrapParam(double t) const;
    // A parameter strictly inside a non-empty end span for t beyond the
    // range, else t.
    double spanParam(double t) const;
    KvGePoint3d evalPointAt(double t, double* weightOut) const;
    // Point and derivatives 1 .. count (at most 3) from the Taylor form.
    KvGePoint3d evalDerivs(double t, int count, KvGeVector3d* derivatives, double* weightOut) const;
    void dropEvaluator() const noexcept;
    // The evaluator with the span of t loaded (made when missing); null when
    // it cannot be had or the curve has no definition.
    KvGeEvalDataNurbCrv* locateSpan(double t) const;
    // Loads t's span into the evaluator: the span above t's knot, or, from
    // below, the span ending at t when t lies on a knot.
    bool loadSpanAt(double t, KvGeEvalDataNurbCrv& evaluator) const;
    bool loadSpanBelow(double t, KvGeEvalDataNurbCrv& evaluator) const;
    bool loadSpanAbove(double t, KvGeEvalDataNurbCrv& evaluator) const;
    // t wrapped into the period, b its span parameter, and the evaluator
    // with b's span loaded; null when it cannot be had.
    KvGeEvalDataNurbCrv* spanEvaluator(double& t, double& b) const;
    // An evaluator shaped for this curve, made next to it; null on failure.
    KvGeEvalDataNurbCrv* createEvaluator() const;

    // ------------------------------------------------------ knot operations
    // Inserts t up to count times (capped at the order); no notice, the
    // shape does not change.
    KvGeImpNurbCurve3d& insertKnot(double t, int count);
    KvGeImpNurbCurve3d& ensureKnot(double t, int multiplicity);
    // Removes excess copies of the knot t, and one more where the two sides
    // meet within tol.
    KvGeImpNurbCurve3d& reduceKnot(double t, const KvGeTol& tol);
    // Raises the degree by `by` (at most to kvGeNurbsMaxDegree) keeping the
    // shape.
    KvGeImpNurbCurve3d& raiseDegree(int by);
    // Keeps the part between the parameters; the fit data go.
    KvGeImpNurbCurve3d& trimToParams(double start, double end);
    KvGeImpNurbCurve3d& trimToKnotRange();
    // The derivative curve of the order into result; false, result
    // unchanged, for a rational curve (its derivative is no NURBS of lower
    // degree) or an order below 0. Orders above the degree give the zero
    // curve over the knot range.
    bool derivativeCurve(int order, KvGeImpNurbCurve3d& result) const;

    // --------------------------------------------------------------- forms
    KvGeImpNurbCurve3d& convertToPeriodic();
    KvGeImpNurbCurve3d& convertToNonPeriodic();
    KvGeImpNurbCurve3d& closeCurve();
    KvGeImpNurbCurve3d& openCurve();
    // False, nothing changed, for a weight that is not finite and positive.
    bool convertToRational(double weight);
    // A copy of the other curve joined at this curve's end.
    KvGeImpNurbCurve3d& appendCurve(const KvGeImpNurbCurve3d& other);

    // ------------------------------------------------------ breaks, pieces
    // Interior knots where the curve is not C1 (not G1) within tol.
    bool findC1Breaks(KvGeDoubleArray& params, const KvGeTol& tol) const;
    bool findG1Breaks(KvGeDoubleArray& params, const KvGeTol& tol) const;
    // New curves cut at the parameters, over the interval when given.
    bool splitAtParams(const KvGeDoubleArray& params, KvGePointerArray& pieces,
                       const KvGeImpInterval* interval) const;
    // The projected curve's extreme point along u near P (in the curve's
    // frame), mapped by the matrix.
    KvGePoint3d extremePointAlong(const KvGePoint3d& point, const KvGeVector3d& lineDirection,
                                  const KvGeVector3d& projectionDirection,
                                  const KvGeMatrix3d& matrix) const;
    bool fitDataMatchesCurve() const;
    bool isSpanLinear(double t, KvGeImpInterval& spanInterval, KvGeImpLinearEnt3d& line,
                      const KvGeTol& tol) const;

    // ---------------------------------------------------------------- dump
    // Appends the definition to the file as one binary little-endian
    // record, built whole in memory and written at once; a
    // KvGeNurbsDumpStatus, kNurbsDumpOk only when the write and the close
    // both succeeded.
    int dumpToFile(const char* path) const;

    // ------------------------------------------------------ entity interface
    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    bool isOn(const KvGePoint3d& p, const KvGeTol& tol) const override;
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;
    KvGeImpEntity3d& translateBy(const KvGeVector3d& v) override;
    void* createExternalObject() override;

    // ------------------------------------------------------- curve interface
    void convertTo2d() override;
    void convertTo3d() override;
    void setInterval(const KvGeImpInterval& interval, bool notify) override;
    void reverseParam() override;
    void closestPointOnCurve(const KvGePoint3d& point, KvGeImpPointOnCurve3d& pointOnCurve,
                             const KvGeTol& tol) const override;
    KvGeImpEntity3d* project(const KvGeImpPlanarEnt& plane, const KvGeVector3d& direction,
                             const KvGeTol& tol) const override;
    // With G1 breaks the offset of the composite of the smooth pieces, with
    // the option as its joint type; else the curve base's.
    KvGeImpEntity3d* offset(double distance, const KvGeVector3d& planeNormal,
                            KvGeDoubleArray* validStarts, KvGeDoubleArray* validEnds, int option,
                            const KvGeTol& tol) const override;
    bool isOnWithParam(const KvGePoint3d& point, double& t, const KvGeTol& tol) const override;
    bool isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol& tol) const override;
    // A rational curve tests its Euclidean control points.
    bool isLinear(KvGeImpLinearEnt3d& line, const KvGeTol& tol) const override;
    double length(double from, double to, double tol) const override;
    double paramAtLength(double datum, double length, bool forward, double tol) const override;
    // Two new curves meeting at t and covering this curve's interval; none
    // when t is not strictly inside it.
    void split(double t, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const override;
    // The smooth pieces between the G1 breaks; false when there is none.
    bool explode(KvGePointerArray& curves, KvGeIntArray& newFlags) const override;
    KvGePoint3d evaluate(double t, int n, KvGeVector3dArray& derivatives) const override;
    KvGePoint3d evalPoint(double t) const override;
    // The box of the Euclidean control points that shape the range.
    KvGeImpBoundBlock3d& boundBlock(KvGeImpBoundBlock3d& result, int dimension,
                                    const KvGeImpInterval& range, bool oriented) const override;
    // With C1 breaks or cusps, the curve base's search on each smooth piece
    // (stopping short of cusps, whose own points are tested apart), each
    // point recorded once; else the curve base's. True when anything was
    // found.
    bool intersectWith(const KvGeImpCurve3d& curve, const KvGeVector3d& planeNormal,
                       KvGeIntersectionRecord& record, const KvGeTol& tol) const override;
    // Mode 1, then span by span: each non-empty span refined until every
    // chord lies within chordTol of the curve at its middle.
    void samplePoints(double from, double to, double chordTol, KvGeImpPointOnCurve3d& pointOnCurve,
                      KvGePoint3dArray& points, KvGeDoubleArray& parameters,
                      KvGeVector3dArray* firstDerivatives,
                      KvGeVector3dArray* secondDerivatives) const override;
    void fillEvalRecord(int order, CurveEvalRecord& record, bool flag) const override;

    // ---------------------------------------------------------- spline slots
    int degree() const override { return mDegree; }
    int order() const override { return mDegree + 1; }
    KvGePoint3d startPoint() const override;
    KvGePoint3d endPoint() const override;
    bool hasFitData() const override { return mFitData != nullptr; }
    // The Euclidean point at the public index (periodic index mapping).
    KvGePoint3d controlPointAt(int i) const override;
    // A point that is not finite is refused.
    void setControlPointAt(int i, const KvGePoint3d& point) override;
    // A value that is not finite or breaks the order of the knots is refused.
    void setKnotAt(int i, double value) override;
    bool refreshKnots() override;

private:
    // Whether the stored counts make a curve that can be evaluated.
    bool hasDefinition() const noexcept;
    // Distinct control points of the periodic form (stored count - 1).
    int distinctPoints() const noexcept;
    // Stored index of a public index (periodic mapping); -1 out of range.
    int storedIndex(int i) const noexcept;
    KvGePoint3d euclideanAt(int stored) const noexcept;
    // Every stored control point divided by its weight.
    void euclideanPoints(KvGePoint3dArray& points) const;
    // Sets degree, knots, points and weights without validation (already
    // done) and resets flags, mode, evaluator and interval to match.
    void store(int degree, const KvGeKnotVector& knots, const KvGePoint3dArray& points,
               const KvGeDoubleArray* weights, bool isPeriodic);
    // The same with points already multiplied by their weights; empty
    // weights make a non-rational curve.
    void storeHomogeneous(int degree, const KvGeKnotVector& knots, const KvGePoint3dArray& points,
                          const KvGeDoubleArray& weights, bool isPeriodic);
    // The unclamped open form clamped onto its range [k_p, k_(K-p-1)].
    void clampOpenForm();
    // The periodic input form (n distinct points, n + 1 knots) stored.
    void storePeriodicInput(int degree, const KvGeKnotVector& knots, const KvGePoint3dArray& points,
                            const KvGeDoubleArray* weights);
    void fitConstructed(KvGeImpFitData3d* fit);
    // Recomputes the curve after a fit-data edit.
    void refit();
    // Hermite and end-condition cubics through the fit data.
    void interpolateHermite(const KvGeImpFitData3d& fit);
    void interpolateHermitePeriodic(const KvGeImpFitData3d& fit);
    void interpolateEndConditions(const KvGeImpFitData3d& fit);
    // The periodic seam rotated onto t (made a knot when it is none); the
    // curve stays the same.
    void moveSeamTo(double t);
    // One knot inserted at t in span s of either form.
    void insertKnotOnce(double t, int span);
    int knotSpan(double t) const;
    // The single cubic Bezier segment over [t0, t1]; false, nothing stored,
    // when it does not validate.
    bool storeCubicSegment(const KvGePoint3d& p0, const KvGePoint3d& p1, const KvGePoint3d& p2,
                           const KvGePoint3d& p3, double t0, double t1);
    // The unit-circle arc of the angles, rational quadratic.
    void setUnitArc(double startAngle, double endAngle);
    void assignLinear(const KvGePoint3d& start, const KvGePoint3d& end);
    void assignPolyline(const KvGeImpPolyline3d& polyline);
    // Raises the degree of an open curve span by span through blossoms.
    void raiseOpenDegree(int by);
    // Makes this curve the piece of `source` between the knot indices.
    void removeFirst(int count);
    void removeLast(int count);
    // Index of a point that is not finite, or -1.
    static bool allFinite(const KvGePoint3dArray& points) noexcept;
    // Adaptive chord sampling of [a, b], which lies in one span, appended
    // without its first point.
    void sampleSpan(double a, double b, double chordTol, int minimum, KvGePoint3dArray& points,
                    KvGeDoubleArray& parameters) const;
    // Spans of [from, to] as parameter pairs: the distinct knots inside.
    void spanBreaks(double from, double to, KvGeDoubleArray& breaks) const;
    double speedAt(double t) const;
    // The samples of the span [u, v] the searches scan, u first; their chord
    // tolerance.
    double spanSamples(double u, double v, KvGePoint3dArray& samples,
                       KvGeDoubleArray& params) const;
    // The box of the Euclidean control points of the spans firstSpan ..
    // lastSpan (knot indices); false without any.
    bool hullBox(int firstSpan, int lastSpan, KvGePoint3d& low, KvGePoint3d& high) const;
    // Loads the span of the knot index into the evaluator.
    void loadSpanIndex(int span, KvGeEvalDataNurbCrv& evaluator) const;
    // Integrates the speed over [a, b] span by span.
    double arcLength(double a, double b, double tol) const;
    void breaks(KvGeDoubleArray& params, const KvGeTol& tol, bool g1) const;
    // Distinct knots inside the interval where the curve stands still on
    // either side within tol.
    void cuspKnots(KvGeDoubleArray& params, const KvGeTol& tol) const;
    // Records each cusp whose point lies on the other curve, unless the
    // record holds it; true when any was added.
    bool recordCuspsOn(const KvGeImpCurve3d& curve, const KvGeDoubleArray& cusps,
                       const KvGeVector3d& planeNormal, KvGeIntersectionRecord& record,
                       const KvGeTol& tol) const;

    int mDegree = 1;
    KvGeDoubleArray mWeights{0, 8};
    KvGeImpFitData3d* mFitData = nullptr;
    std::uint8_t mEvalMode = 0;
    mutable KvGeEvalDataNurbCrv* mEvaluator = nullptr;
};
