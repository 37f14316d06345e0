#pragma once

#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeEllipEvalData;
class KvGeImpLinearEnt3d;
class KvGeImpPlanarEnt;
class KvGeMatrix3d;

// An angle moved by whole turns into [-0.1, 2pi - 0.1), the range every
// evaluation takes its cosine and sine in.
double reduceAngle(double a) noexcept;
// Moves t by whole turns until it is not below lo - tol, then not above
// hi + tol; true when it then is not below lo - tol. t stays moved either way.
bool wrapAngleIntoRange(double lo, double hi, double& t, double tol) noexcept;

// Circular and elliptical arcs, 3-D and (z = 0, negative code) 2-D: circles
// 11 / 10, ellipses 17 / 16, one class for all four. The point at t is
//   center + majorRadius cos(theta) majorAxis + minorRadius sin(theta) minorAxis
// with theta = t + angleOffset, so t runs counter-clockwise about
// majorAxis x minorAxis over [startParam, endParam]. The axes are unit
// vectors; the radii are never negative, a negative radius given to a setter
// turns its axis round instead. "Major" and "minor" only name the axes: the
// major radius may be the smaller.
class KvGeImpEllipArc3d : public KvGeImpCurve3d {
public:
    // The unit circle in the xy plane over [0, 2pi], code 17.
    KvGeImpEllipArc3d() noexcept;
    // Every field and the stored code; no links, no handle.
    KvGeImpEllipArc3d(const KvGeImpEllipArc3d& other) noexcept;
    // The full ellipse.
    KvGeImpEllipArc3d(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                      const KvGeVector3d& minorAxis, double majorRadius, double minorRadius);
    KvGeImpEllipArc3d(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                      const KvGeVector3d& minorAxis, double majorRadius, double minorRadius,
                      double startAngle, double endAngle);
    // The full circle about the normal.
    KvGeImpEllipArc3d(const KvGePoint3d& center, const KvGeVector3d& normal, double radius);
    // The arc from p1 through p2 to p3.
    KvGeImpEllipArc3d(const KvGePoint3d& p1, const KvGePoint3d& p2, const KvGePoint3d& p3);
    // A fresh arc on which setTangentToCurves runs.
    KvGeImpEllipArc3d(const KvGeImpCurve3d& curve1, const KvGeImpCurve3d& curve2,
                      const KvGeImpCurve3d& curve3, double& t1, double& t2, double& t3,
                      bool& success);
    // A fresh arc on which setFillet runs.
    KvGeImpEllipArc3d(const KvGeImpCurve3d& curve1, const KvGeImpCurve3d& curve2, double radius,
                      double& t1, double& t2, bool& success);
    ~KvGeImpEllipArc3d() override = default;
    // Code, centre, axes, radii, interval and offset; notifies modified.
    KvGeImpEllipArc3d& operator=(const KvGeImpEllipArc3d& other);

    // ------------------------------------------------------------- setters
    // Each resets the offset to 0 and notifies modified.
    KvGeImpEllipArc3d& set(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                           const KvGeVector3d& minorAxis, double majorRadius, double minorRadius);
    // The end is raised by whole turns until it is not below the start.
    KvGeImpEllipArc3d& set(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                           const KvGeVector3d& minorAxis, double majorRadius, double minorRadius,
                           double startAngle, double endAngle);
    KvGeImpEllipArc3d& set(const KvGePoint3d& center, const KvGeVector3d& normal, double radius);

    // Constructions from other geometry; each notifies modified when it
    // changes the arc.

    // The circle from p1 through p2 to p3 over [0, angle at p3], about the
    // normal they turn around. Points on one line give the flattened ellipse
    // over the two outermost, run from p1 through p2 to p3; three equal
    // points give both radii 0.
    KvGeImpEllipArc3d& set(const KvGePoint3d& p1, const KvGePoint3d& p2, const KvGePoint3d& p3);
    // The same, with status a KvGeArcStatus code: two points that coincide,
    // or points on one line, leave the arc as it was.
    KvGeImpEllipArc3d& set(const KvGePoint3d& p1, const KvGePoint3d& p2, const KvGePoint3d& p3,
                           int& status);
    // Why three points span no circle (global tolerance), or kOk.
    static int threePointStatus(const KvGePoint3d& p1, const KvGePoint3d& p2,
                                const KvGePoint3d& p3);
    // The full circle touching three coplanar curves, found by Newton from
    // the parameters, which come back as those of the points of contact.
    // Three linear entities are solved in closed form. Only contacts that lie
    // on their curves count as success; a failure leaves the arc as it was.
    KvGeImpEllipArc3d& setTangentToCurves(const KvGeImpCurve3d& curve1,
                                          const KvGeImpCurve3d& curve2,
                                          const KvGeImpCurve3d& curve3, double& t1, double& t2,
                                          double& t3, bool& success);
    KvGeImpEllipArc3d& setTangentToLines(const KvGeImpLinearEnt3d& line1,
                                         const KvGeImpLinearEnt3d& line2,
                                         const KvGeImpLinearEnt3d& line3, double& t1, double& t2,
                                         double& t3, bool& success);
    // The arc of the radius from its contact on curve1 to that on curve2,
    // bulging into the corner of their tangents, the parameters searched
    // from t1 and t2 and coming back as the contacts'. False when the curves
    // are not coplanar, the tangents at the starting points do not meet, no
    // circle of the radius touches both curves where they are, or the arc
    // comes out degenerate or closed.
    KvGeImpEllipArc3d& setFillet(const KvGeImpCurve3d& curve1, const KvGeImpCurve3d& curve2,
                                 double radius, double& t1, double& t2, bool& success);

    // Each notifies modified.
    KvGeImpEllipArc3d& setCenter(const KvGePoint3d& center);
    KvGeImpEllipArc3d& setAxes(const KvGeVector3d& majorAxis, const KvGeVector3d& minorAxis);
    KvGeImpEllipArc3d& setRadii(double majorRadius, double minorRadius);
    // Angles as the handles see them, offset included.
    KvGeImpEllipArc3d& setAngles(double startAngle, double endAngle, bool notify);

    // ------------------------------------------------------------- queries
    const KvGePoint3d& center() const noexcept { return mCenter; }
    const KvGeVector3d& majorAxis() const noexcept { return mMajorAxis; }
    const KvGeVector3d& minorAxis() const noexcept { return mMinorAxis; }
    double majorRadius() const noexcept { return mMajorRadius; }
    double minorRadius() const noexcept { return mMinorRadius; }
    double startParam() const noexcept { return mStartParam; }
    double endParam() const noexcept { return mEndParam; }
    double angleOffset() const noexcept { return mAngleOffset; }
    KvGeVector3d normal() const noexcept { return mMajorAxis.crossProduct(mMinorAxis); }
    double startAng() const noexcept { return mAngleOffset + mStartParam; }
    double endAng() const noexcept { return mAngleOffset + mEndParam; }
    KvGePoint3d startPoint() const noexcept { return evalPoint(mStartParam); }
    KvGePoint3d endPoint() const noexcept { return evalPoint(mEndParam); }
    // A circular code, or radii that put equal points on the major axis.
    bool isCircular(const KvGeTol& tol) const noexcept;
    // The plane through the centre spanned by the two axes.
    KvGeImpPlanarEnt& getPlane(KvGeImpPlanarEnt& plane) const;
    // In the arc's plane, strictly inside the full ellipse and not on it.
    bool isInside(const KvGePoint3d& point, const KvGeTol& tol) const;
    // The unbounded tangent line at the point of the arc's plane on which
    // the ellipse's level curve through it lies; false on the normal axis or
    // off the plane.
    bool tangentLine(const KvGePoint3d& point, KvGeImpLinearEnt3d& line, const KvGeTol& tol) const;
    // The circular arc's tangent through the point: at a point of the arc its
    // tangent there, from a point outside the circle the first tangent of
    // the circle whose point of contact lies on the arc. status is a
    // KvGeArcStatus code: the point too far out, inside the circle, or on no
    // tangent of the arc (kNoTangentThroughPoint).
    bool tangentThrough(const KvGePoint3d& point, KvGeImpLinearEnt3d& line, const KvGeTol& tol,
                        int& status) const;

    // ----------------------------------------------------------- crossings
    // Each writes up to two points and their count, and sets contact where
    // two crossings merge into one touch; a cut parallel to the arc's plane
    // writes nothing, so callers start count at 0. No state is kept between
    // calls.
    bool intersectPlane(const KvGeImpPlanarEnt& plane, int& count, KvGePoint3d& p1,
                        KvGePoint3d& p2, bool& contact, const KvGeTol& tol) const;
    bool intersectLine(const KvGeImpLinearEnt3d& line, int& count, KvGePoint3d& p1,
                       KvGePoint3d& p2, bool& contact, const KvGeTol& tol) const;
    bool intersectCircle(const KvGeImpEllipArc3d& other, int& count, KvGePoint3d& p1,
                         KvGePoint3d& p2, bool& contact, const KvGeTol& tol) const;
    bool projIntersectWithLine(const KvGeImpLinearEnt3d& line, const KvGeVector3d& direction,
                               int& count, KvGePoint3d& onArc1, KvGePoint3d& onArc2,
                               KvGePoint3d& onLine1, KvGePoint3d& onLine2,
                               const KvGeTol& tol) const;
    // Against lines and circles in closed form, each point coded by the rule
    // of KvGeIntersectionConfiguration.h (kNotCoplanar off a common plane);
    // circles about one centre give their shared pieces first. Any other
    // pair is asked with the roles exchanged, and comes back to the curve
    // base.
    bool intersectWith(const KvGeImpCurve3d& curve, const KvGeVector3d& planeNormal,
                       KvGeIntersectionRecord& record, const KvGeTol& tol) const override;
    // Where the offset of an ellipse at the distance, towards its centre
    // about the normal, crosses itself; circles never do.
    bool selfIntersections(KvGeIntersectionRecord& record, const KvGeVector3d& planeNormal,
                           double offsetDistance, const KvGeTol& tol) const override;
    // Arcs of one circle or ellipse, whichever way their axes point.
    bool hasSameCarrier(const KvGeImpCurve3d& curve, bool& sameDirection,
                        const KvGeTol& tol) const override;

    // ------------------------------------------------------ entity interface
    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;
    // Codes, centres and end points; then the normals for circles, the
    // scaled axes (both turned round or neither) for ellipses.
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    // Only the major axis's change of length scales the radii.
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;
    KvGeImpEntity3d& translateBy(const KvGeVector3d& v) override;
    KvGeImpEntity3d& scaleBy(double factor, const KvGePoint3d& center) override;
    bool isOn(const KvGePoint3d& p, const KvGeTol& tol) const override;
    void* createExternalObject() override;

    // ------------------------------------------------------- curve interface
    // z of centre and axes dropped (not renormalised), 2-D code of the kind.
    void convertTo2d() override;
    void convertTo3d() override;
    void getIntervalAndEndPoints(KvGeImpInterval& interval, KvGePoint3d& start,
                                 KvGePoint3d& end) const override;
    // Widening gives a full turn ending at the end, or else starting at the
    // start.
    void getInterval(KvGeImpInterval& interval, bool widenBelow = false,
                     bool widenAbove = false) const override;
    // [0, 2pi]; the offset stays.
    void resetInterval() override;
    void setInterval(const KvGeImpInterval& interval, bool notify) override;
    // Same interval, run the other way: the point at t becomes the old point
    // at start + end - t.
    void reverseParam() override;

    KvGePoint3d closestPointTo(const KvGePoint3d& point, const KvGeTol& tol) const override;
    // Closed forms against lines and coplanar circles; other curves are asked
    // with the roles exchanged.
    void closestPointsToCurve(const KvGeImpCurve3d& curve, KvGeImpPointOnCurve3d& onThis,
                              KvGeImpPointOnCurve3d& onOther, const KvGeTol& tol) const override;
    void closestPointOnCurve(const KvGePoint3d& point, KvGeImpPointOnCurve3d& pointOnCurve,
                             const KvGeTol& tol) const override;
    // Circles: the nearer qualifying end of the diameter through the point.
    bool footOfPerpendicular(const KvGePoint3d& point, KvGeImpPointOnCurve3d& pointOnCurve,
                             const KvGeTol& tol) const override;
    // An elliptical arc, a segment when seen edge on, or the degenerate
    // form's projection.
    KvGeImpEntity3d* project(const KvGeImpPlanarEnt& plane, const KvGeVector3d& direction,
                             const KvGeTol& tol) const override;
    // Circles: the concentric circle (or its centre) linked as the exact
    // offset.
    KvGeImpEntity3d* offset(double distance, const KvGeVector3d& planeNormal,
                            KvGeDoubleArray* validStarts, KvGeDoubleArray* validEnds, int option,
                            const KvGeTol& tol) const override;

    bool isOnParam(double t, const KvGeTol& tol) const override;
    bool isOnWithParam(const KvGePoint3d& point, double& t, const KvGeTol& tol) const override;
    // A point in the gap beyond the arc gets a value just outside the
    // nearer end, not one inside the interval.
    double paramOf(const KvGePoint3d& point, const KvGeTol& tol) const override;
    bool isClosed(const KvGeTol& tol) const override;
    bool isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol& tol) const override;
    bool isLinear(KvGeImpLinearEnt3d& line, const KvGeTol& tol) const override;
    // Period 2pi; periodic when closed.
    bool isPeriodic(double& period) const override;
    // Circles in closed form, measured counter-clockwise from `from` to `to`;
    // ellipses within tol of their length.
    double length(double from, double to, double tol) const override;
    double paramAtLength(double datum, double length, bool forward, double tol) const override;
    bool isDegenerateEntity(KvGeImpEntity3d*& entity, const KvGeTol& tol) const override;
    bool isDegenerateKind(int& kind, const KvGeTol& tol) const override;
    // Copies over [start, t] and [t, end]; none at an end or outside.
    void split(double t, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const override;

    // Up to three derivatives; entries beyond the third are not written.
    KvGePoint3d evaluate(double t, int n, KvGeVector3dArray& derivatives) const override;
    KvGePoint3d evalPoint(double t) const override;
    // Between the piece and its chord, signed with the span.
    bool area(double from, double to, double& area, const KvGeTol& tol) const override;

protected:
    void projectPointAlong(const KvGeImpPointOnCurve3d& source, const KvGeImpPlanarEnt& plane,
                           const KvGeVector3d& direction, KvGeImpPointOnCurve3d& pointOnCurve,
                           const KvGeTol& tol) const override;

public:
    KvGeImpBoundBlock3d& boundBlock(KvGeImpBoundBlock3d& result, int dimension,
                                    const KvGeImpInterval& range, bool oriented) const override;
    // Two ranges of the arc share pieces and ends only: those as overlaps
    // and end contacts (the arcs on one carrier of coincidentOverlaps).
    bool intersectRanges(const KvGeImpInterval& range1, const KvGeImpInterval& range2,
                         const KvGeVector3d& planeNormal, KvGeIntersectionRecord& record,
                         const KvGeTol& tol) const override;
    // Chordal samples by rotation, at most 1501.
    void samplePoints(double from, double to, double chordTol,
                      KvGeImpPointOnCurve3d& pointOnCurve, KvGePoint3dArray& points,
                      KvGeDoubleArray& parameters, KvGeVector3dArray* firstDerivatives,
                      KvGeVector3dArray* secondDerivatives) const override;
    // The override would hide the base's form through an augmented polyline.
    using KvGeImpCurve3d::samplePoints;
    void fillEvalRecord(int order, CurveEvalRecord& record, bool flag) const override;

protected:
    bool isWithinInterval(const KvGePoint3d& point, const KvGeTol& tol) const override;

public:
    // ------------------------------------------------------- closest pairs
    void closestPointsToLine(const KvGeImpLinearEnt3d& line, KvGeImpPointOnCurve3d& onThis,
                             KvGeImpPointOnCurve3d& onLine, const KvGeTol& tol) const;
    void closestPointsToCircle(const KvGeImpEllipArc3d& other, KvGeImpPointOnCurve3d& onThis,
                               KvGeImpPointOnCurve3d& onOther, const KvGeTol& tol) const;
    // Attaches the point on a curve at the parameter whose point maps to p
    // under the projection; true when it does.
    bool paramAlongProjection(const KvGePoint3d& p, const KvGeMatrix3d& projection,
                              KvGeImpPointOnCurve3d& pointOnCurve, const KvGeTol& tol) const;

private:
    double ellipseLength(double from, double to, double tol) const;
    // t moved by whole turns into the interval; in the gap beyond the arc it
    // lands just outside the nearer end.
    void wrapIntoInterval(double& t) const noexcept;
    // Start in [0, 2pi], the end after it; a closed arc spans one turn.
    void normaliseAngles();
    // The full ellipse of the axes and radii, possibly reversed by signs.
    void storeShape(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                    const KvGeVector3d& minorAxis, double majorRadius, double minorRadius);
    // The end raised by whole turns until it is not below the start.
    void storeInterval(double start, double end) noexcept;
    // The type code a piece of this arc takes: position, segment.
    int pieceCode(int code3d, int code2d) const noexcept {
        return entityType() < 0 ? -code2d : code3d;
    }
    // The record's missing values from the shape a record sees (axes
    // carrying their radii) and, when there is one, the cache holding it.
    void fillFromShape(int order, CurveEvalRecord& record, const KvGeImpEllipArc3d& shape,
                       KvGeEllipEvalData* data) const;
    // The degenerate arc's segment along its surviving axis, or null.
    KvGeImpEntity3d* degenerateSegment(const KvGeTol& tol) const;
    // Records the points where this arc meets the other curve, with their
    // parameters and codes.
    void recordMeetings(const KvGeImpCurve3d& other, const KvGePoint3d* points, int count,
                        const KvGeVector3d& planeNormal, KvGeIntersectionRecord& record,
                        const KvGeTol& tol) const;

    KvGePoint3d mCenter;
    KvGeVector3d mMajorAxis{1.0, 0.0, 0.0};
    KvGeVector3d mMinorAxis{0.0, 1.0, 0.0};
    double mMinorRadius = 1.0;
    double mMajorRadius = 1.0;
    double mStartParam = 0.0;
    double mEndParam = 6.283185307179586;
    double mAngleOffset = 0.0;

};
