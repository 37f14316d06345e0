#pragma once

#include "kernel/splines/base/KvGeImpSplineEnt3d.h"

class KvGeImpDiscreteSpline3d;
class KvGeInterval;

// A curve straight between consecutive vertices, one knot per vertex. The
// vertices are the spline base's control points, their parameters its knots:
// chord lengths from 0 unless given. Type 40, or 34 stored negated when
// serving a 2-D handle. Degree 1, and order 1 too, so the knot range runs
// from the first to the last knot.
//
// Parameters before the first or after the last knot extrapolate along the
// end spans. A span between coincident knots has no direction of its own and
// takes that of its nearest span with one.
class KvGeImpPolyline3d : public KvGeImpSplineEnt3d {
public:
    KvGeImpPolyline3d() noexcept;
    KvGeImpPolyline3d(const KvGeImpPolyline3d& other) noexcept;
    // Chord-length knots over [0, last knot]; periodic when asked.
    explicit KvGeImpPolyline3d(const KvGePoint3dArray& points, bool isPeriodic = false) noexcept;
    // The knots as given, one per vertex; the interval is their range.
    KvGeImpPolyline3d(const KvGeKnotVector& knots, const KvGePoint3dArray& points) noexcept;
    // The curve's adaptive samples over its interval or the given one: the
    // sample parameters become the knots, their range the interval.
    KvGeImpPolyline3d(const KvGeImpCurve3d& curve, double approxEps);
    KvGeImpPolyline3d(const KvGeImpCurve3d& curve, const KvGeImpInterval& range,
                      double approxEps);
    // Through a discrete spline's tessellation points, of all its spans or
    // of spans first..last; chord-length knots over [0, last knot].
    explicit KvGeImpPolyline3d(const KvGeImpDiscreteSpline3d& spline);
    KvGeImpPolyline3d(const KvGeImpDiscreteSpline3d& spline, int firstSpan, int lastSpan);
    ~KvGeImpPolyline3d() override = default;
    // Spline part and type code; notifies modified.
    KvGeImpPolyline3d& operator=(const KvGeImpPolyline3d& other);

    // ---------------------------------------------------------- vertex edits
    // Each recomputes the chord-length knots; an interval that covered the
    // whole knot range keeps covering it. Notify modified.
    void insertAt(int index, const KvGePoint3d& point);
    void removeAt(int index);
    void setVertexAt(int index, const KvGePoint3d& point);
    // Moves a vertex and leaves the knots as they are.
    void setPointAt(int index, const KvGePoint3d& point);
    // Drops interior vertices within the point tolerance of the last kept one.
    void removeCloseVertices(const KvGeTol& tol);

    // Whether every vertex of the other polyline lies inside this closed one,
    // in the XY plane; a vertex on an edge decides nothing.
    bool encloses(const KvGeImpPolyline3d& other, const KvGeTol& tol) const;
    void vertices(KvGePoint3dArray& out) const { out = mControlPoints; }

    // ------------------------------------------------------ entity interface
    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;
    // Same public type and vertices within tol; knots are not compared.
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    bool isOn(const KvGePoint3d& p, const KvGeTol& tol) const override;
    void* createExternalObject() override;

    // ------------------------------------------------------- curve interface
    KvGePoint3d projClosestPointTo(const KvGePoint3d& point, const KvGeVector3d& direction,
                                   const KvGeTol& tol) const override;
    // The vertex or span point nearest to the line through the point along
    // the direction.
    void projClosestPointOnCurve(const KvGePoint3d& point, const KvGeVector3d& direction,
                                 KvGeImpPointOnCurve3d& pointOnCurve,
                                 const KvGeTol& tol) const override;
    // A new polyline: this one projected along the direction onto the plane,
    // with chord-length knots over [0, last knot].
    KvGeImpEntity3d* project(const KvGeImpPlanarEnt& plane, const KvGeVector3d& direction,
                             const KvGeTol& tol) const override;
    bool isOnParam(double t, const KvGeTol& tol) const override;
    bool isOnWithParam(const KvGePoint3d& point, double& t, const KvGeTol& tol) const override;
    // -1 for a point off the polyline.
    double paramOf(const KvGePoint3d& point, const KvGeTol& tol) const override;
    // Two new polylines meeting at the point at t, keeping this one's
    // parameters; none when t lies outside the knots.
    void split(double t, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const override;
    // New segments, one per span, the spans cut by the interval as views of
    // their part within it; every piece is flagged new.
    bool explode(KvGePointerArray& curves, KvGeIntArray& isNew) const override;
    // The offset of the chain of its spans, joined as a composite curve's
    // offset joins its components; null for a polyline without length.
    KvGeImpEntity3d* offset(double distance, const KvGeVector3d& planeNormal,
                            KvGeDoubleArray* validStarts, KvGeDoubleArray* validEnds,
                            int jointType, const KvGeTol& tol) const override;
    // Those of the chain of its spans, in the polyline's parameters; the
    // vertices are no hits of the polyline with itself.
    bool intersectWith(const KvGeImpCurve3d& curve, const KvGeVector3d& planeNormal,
                       KvGeIntersectionRecord& record, const KvGeTol& tol) const override;
    bool selfIntersections(KvGeIntersectionRecord& record, const KvGeVector3d& planeNormal,
                           double offsetDistance, const KvGeTol& tol) const override;
    KvGePoint3d evaluate(double t, int n, KvGeVector3dArray& derivatives) const override;
    // The block of every vertex, whatever the range, swelled by 1e-8.
    KvGeImpBoundBlock3d& boundBlock(KvGeImpBoundBlock3d& result, int dimension,
                                    const KvGeImpInterval& range, bool oriented) const override;
    void fillEvalRecord(int order, CurveEvalRecord& record, bool flag) const override;

    // Exact, piece by piece: a polyline is straight between its knots.
    // The nearest pair of the other curve and each piece (its closed form)
    // or each vertex, over the interval.
    void closestPointsToCurve(const KvGeImpCurve3d& curve, KvGeImpPointOnCurve3d& onThis,
                              KvGeImpPointOnCurve3d& onOther, const KvGeTol& tol) const override;
    // The nearest foot on the covered part of any piece, over the interval.
    void closestPointOnCurve(const KvGePoint3d& point, KvGeImpPointOnCurve3d& pointOnCurve,
                             const KvGeTol& tol) const override;
    // The covered parts of the pieces; negative when from > to.
    double length(double from, double to, double tol) const override;
    // Walks the pieces from the datum within the interval (a period from the
    // datum when periodic); a length beyond its end gives that end.
    double paramAtLength(double datum, double length, bool forward, double tol) const override;
    // The area between the pieces and the chord, in the plane the vertices
    // lie in, signed by its normal.
    bool area(double from, double to, double& area, const KvGeTol& tol) const override;

    // ---------------------------------------------------------- spline slots
    int degree() const override { return 1; }
    int order() const override { return 1; }
    // The first and last vertex, whatever the interval.
    KvGePoint3d startPoint() const override;
    KvGePoint3d endPoint() const override;
    bool hasFitData() const override { return true; }
    // Chord-length knots, one per vertex; the interval is left alone.
    bool refreshKnots() override;

protected:
    // From the spans' chords when the knots ascend one per vertex, as
    // evaluation at a knot takes the span it starts (the last one's for the
    // last knot), or the nearest span with length.
    bool vanishesAtAKnot(const KvGeTol& tol) const override;
    // Chord lengths from 0, one knot per vertex.
    static void writeChordKnots(const KvGePoint3dArray& points, KvGeKnotVector& knots) noexcept;
    // The vertices changed in number or place: new chord-length knots, the
    // shape caches and flags reset (periodicity kept when `keepPeriodic`),
    // and an interval that covered the knot range follows it.
    void rebuildKnots(bool keepPeriodic);
    // The interval set to the knot range without notice.
    void fitIntervalToKnots() noexcept;
    // The point at t of the polyline of these vertices and knots.
    static void evaluateOn(const KvGePoint3dArray& points, const KvGeKnotVector& knots, double t,
                           KvGeInterval& lastSpan, KvGePoint3d& point, KvGeVector3d& derivative);
    // Locates a point on the polyline within p: its parameter on success.
    bool locate(const KvGePoint3d& q, double p, double& t) const;
    // Spans between consecutive vertices.
    int spanCount() const noexcept;
    // The part [a, b] of span i that [lo, hi] covers, the end spans reaching
    // on past the end knots as evaluation does; false when it covers none.
    bool coveredPart(int i, double lo, double hi, double& a, double& b) const noexcept;
    // The point at t of the line of span i, whose knots differ.
    KvGePoint3d pointOnSpan(int i, double t) const noexcept;
};
