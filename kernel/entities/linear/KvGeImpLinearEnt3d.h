#pragma once

#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeImpBoundBlock3d;
class KvGeImpPlanarEnt;

// Every straight entity of the kernel: unbounded lines, rays and segments, in
// 3-D and (with z = 0 and a negative code) in 2-D. The point at t is
// origin + t * direction; the direction is never normalised, its length is
// part of the parametrisation. Which kind it is follows from the bounded
// sides of its interval when it is built or set: none a line (19 / 18), one
// a ray (27 / 26), both a segment (23 / 22). Interval setters leave the code
// alone.
class KvGeImpLinearEnt3d : public KvGeImpCurve3d {
public:
    // The x axis, unbounded.
    KvGeImpLinearEnt3d() noexcept;
    // Along the x axis from the origin: both sides [0, 1], one side bounded
    // at 0 on that side only, none unbounded.
    KvGeImpLinearEnt3d(bool lowerBounded, bool upperBounded) noexcept;
    // A bounded lower side sits at 0, a bounded upper side at 1.
    KvGeImpLinearEnt3d(const KvGePoint3d& start, const KvGePoint3d& end, bool lowerBounded,
                       bool upperBounded) noexcept;
    KvGeImpLinearEnt3d(const KvGePoint3d& origin, const KvGeVector3d& direction,
                       bool lowerBounded, bool upperBounded) noexcept;
    // A fresh entity (origin, zero direction, unbounded) on which
    // setTangentToCurves runs.
    KvGeImpLinearEnt3d(const KvGeImpCurve3d& curve1, const KvGeImpCurve3d& curve2,
                       double& param1, double& param2, bool& success);
    // The same, running setTangentFromPoint.
    KvGeImpLinearEnt3d(const KvGeImpCurve3d& curve, const KvGePoint3d& point, double& param,
                       bool& success);
    // Geometry and code; no links, no handle.
    KvGeImpLinearEnt3d(const KvGeImpLinearEnt3d& other) noexcept;
    ~KvGeImpLinearEnt3d() override = default;
    // Code, origin, direction and interval; notifies modified.
    KvGeImpLinearEnt3d& operator=(const KvGeImpLinearEnt3d& other);

    // Origin, direction and an interval with the requested bounded sides. The
    // code changes only when it is not already of the new kind, and stays 2-D
    // when the entity serves a 2-D handle. Notifies modified.
    KvGeImpLinearEnt3d& set(const KvGePoint3d& origin, const KvGeVector3d& direction,
                            bool lowerBounded, bool upperBounded);
    KvGeImpLinearEnt3d& set(const KvGePoint3d& start, const KvGePoint3d& end, bool lowerBounded,
                            bool upperBounded);

    // Segments tangent to curves: each turns this entity into a segment over
    // [0, 1] (a 2-D one when it serves a 2-D handle) and searches by Newton
    // from the given parameters, which come back as those of the points of
    // contact. Tangency is taken in the plane of the curves.

    // From curve1(param1) to curve2(param2), touching both. False when the
    // curves are not coplanar, the search does not settle, or a contact lies
    // beyond the end of its curve.
    void setTangentToCurves(const KvGeImpCurve3d& curve1, const KvGeImpCurve3d& curve2,
                            double& param1, double& param2, bool& success);
    // From the point to curve(param), where it touches the curve; a point on
    // the curve gives the zero direction there. False when the curve is not
    // planar, the point lies off its plane or no tangent is found (a point
    // inside a closed convex curve has none); the entity then runs from the
    // last curve point to the point.
    void setTangentFromPoint(const KvGeImpCurve3d& curve, const KvGePoint3d& point, double& param,
                             bool& success);

    // ------------------------------------------------------ entity interface
    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;
    // Codes, origins and directions; the intervals are not compared.
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;
    KvGeImpEntity3d& translateBy(const KvGeVector3d& v) override;
    bool isOn(const KvGePoint3d& p, const KvGeTol& tol) const override;
    void* createExternalObject() override;

    // ------------------------------------------------------- curve interface
    // z of origin and direction dropped, 2-D code of the same kind.
    void convertTo2d() override;
    void convertTo3d() override;
    // An unbounded end leaves its point unchanged.
    void getIntervalAndEndPoints(KvGeImpInterval& interval, KvGePoint3d& start,
                                 KvGePoint3d& end) const override;
    void getInterval(KvGeImpInterval& interval, bool widenBelow = false,
                     bool widenAbove = false) const override;
    void resetInterval() override;
    void setInterval(const KvGeImpInterval& interval, bool notify) override;
    void reverseParam() override;

    // Closed forms against points and other linear entities; other curves
    // are asked with the roles exchanged.
    KvGePoint3d closestPointToCurve(const KvGeImpCurve3d& curve, KvGePoint3d& pointOnOther,
                                    const KvGeTol& tol) const override;
    KvGePoint3d closestPointTo(const KvGePoint3d& point, const KvGeTol& tol) const override;
    void closestPointsToCurve(const KvGeImpCurve3d& curve, KvGeImpPointOnCurve3d& onThis,
                              KvGeImpPointOnCurve3d& onOther, const KvGeTol& tol) const override;
    void closestPointOnCurve(const KvGePoint3d& point, KvGeImpPointOnCurve3d& pointOnCurve,
                             const KvGeTol& tol) const override;
    // The point nearest to the line through the point along the direction.
    void projClosestPointOnCurve(const KvGePoint3d& point, const KvGeVector3d& direction,
                                 KvGeImpPointOnCurve3d& pointOnCurve,
                                 const KvGeTol& tol) const override;
    // True only where the clamped closest point is a foot; the point on a
    // curve keeps its binding.
    bool footOfPerpendicular(const KvGePoint3d& point, KvGeImpPointOnCurve3d& pointOnCurve,
                             const KvGeTol& tol) const override;
    // A line seen along its own direction is a position, anything else a
    // linear entity over the same parameter range.
    KvGeImpEntity3d* project(const KvGeImpPlanarEnt& plane, const KvGeVector3d& direction,
                             const KvGeTol& tol) const override;
    // A translated copy, linked to this entity as its exact offset.
    KvGeImpEntity3d* offset(double distance, const KvGeVector3d& planeNormal,
                            KvGeDoubleArray* validStarts, KvGeDoubleArray* validEnds, int option,
                            const KvGeTol& tol) const override;

    bool isOnParam(double t, const KvGeTol& tol) const override;
    bool isOnWithParam(const KvGePoint3d& point, double& t, const KvGeTol& tol) const override;
    // Not clamped to the interval; 0 for a degenerate entity.
    double paramOf(const KvGePoint3d& point, const KvGeTol& tol) const override;
    bool isClosed(const KvGeTol& tol) const override;
    // A plane through the origin that holds the whole entity.
    bool isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol& tol) const override;
    bool isLinear(KvGeImpLinearEnt3d& line, const KvGeTol& tol) const override;
    bool isPeriodic(double& period) const override;
    double length(double from, double to, double tol) const override;
    double paramAtLength(double datum, double length, bool forward, double tol) const override;
    bool isDegenerateEntity(KvGeImpEntity3d*& entity, const KvGeTol& tol) const override;
    bool isDegenerateKind(int& kind, const KvGeTol& tol) const override;
    void split(double t, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const override;

    KvGePoint3d evaluate(double t, int n, KvGeVector3dArray& derivatives) const override;
    KvGePoint3d evalPoint(double t) const override {
        return mOrigin + t * mDirection;
    }
    bool area(double from, double to, double& area, const KvGeTol& tol) const override;

protected:
    void projectPointAlong(const KvGeImpPointOnCurve3d& source, const KvGeImpPlanarEnt& plane,
                           const KvGeVector3d& direction, KvGeImpPointOnCurve3d& pointOnCurve,
                           const KvGeTol& tol) const override;

public:
    // Over the given range, an unbounded side taken at 1e12; swelled by 1e-8
    // so that the flat block has a thickness.
    KvGeImpBoundBlock3d& boundBlock(KvGeImpBoundBlock3d& result, int dimension,
                                    const KvGeImpInterval& range, bool oriented) const override;
    // A straight entity meets itself nowhere: the record is cleared.
    bool intersectRanges(const KvGeImpInterval& range1, const KvGeImpInterval& range2,
                         const KvGeVector3d& planeNormal, KvGeIntersectionRecord& record,
                         const KvGeTol& tol) const override;
    // Against a linear entity the crossing (codes 4 and 8 by the side the
    // normal sees) or the coincident pieces; any other curve is asked with
    // the roles exchanged.
    bool intersectWith(const KvGeImpCurve3d& curve, const KvGeVector3d& planeNormal,
                       KvGeIntersectionRecord& record, const KvGeTol& tol) const override;
    bool selfIntersections(KvGeIntersectionRecord& record, const KvGeVector3d& planeNormal,
                           double offsetDistance, const KvGeTol& tol) const override;
    bool hasSameCarrier(const KvGeImpCurve3d& curve, bool& sameDirection,
                        const KvGeTol& tol) const override;
    // A straight piece needs no more than its two ends, from and to; an end
    // that is not finite is clipped to the entity's bound on that side, or
    // 1e6 out where it has none.
    void samplePoints(double from, double to, double chordTol,
                      KvGeImpPointOnCurve3d& pointOnCurve, KvGePoint3dArray& points,
                      KvGeDoubleArray& parameters, KvGeVector3dArray* firstDerivatives,
                      KvGeVector3dArray* secondDerivatives) const override;
    using KvGeImpCurve3d::samplePoints;
    // Point, first derivative and the zero higher derivatives in one go.
    void fillEvalRecord(int order, CurveEvalRecord& record, bool flag) const override;

protected:
    bool isWithinInterval(const KvGePoint3d& point, const KvGeTol& tol) const override;

public:
    // ---------------------------------------------------------- own queries
    const KvGePoint3d& pointOnLine() const noexcept { return mOrigin; }
    // The stored direction, not normalised.
    const KvGeVector3d& directionVector() const noexcept { return mDirection; }
    const KvGeImpInterval& interval() const noexcept { return mInterval; }
    // Unit direction.
    KvGeVector3d direction() const noexcept;
    KvGePoint3d startPoint() const noexcept { return evalPoint(mInterval.lowerBound()); }
    KvGePoint3d endPoint() const noexcept { return evalPoint(mInterval.upperBound()); }
    KvGePoint3d midPoint() const noexcept {
        return evalPoint((mInterval.lowerBound() + mInterval.upperBound()) / 2.0);
    }
    // f = 0 the start point, f = 1 the end point.
    KvGePoint3d pointAtFraction(double f) const noexcept {
        return evalPoint(mInterval.upperBound() * f + mInterval.lowerBound() * (1.0 - f));
    }

    // Parameter of the closest point to p, clamped to the interval; the point
    // goes out.
    double closestParamTo(const KvGePoint3d& p, KvGePoint3d& closest) const noexcept;

    // The unbounded carrier.
    void getLine(KvGeImpLinearEnt3d& line) const;
    void getPerpPlane(const KvGePoint3d& point, KvGeImpPlanarEnt& plane) const;
    void getBisector(KvGeImpPlanarEnt& plane) const;

    bool isParallelTo(const KvGeImpLinearEnt3d& other, const KvGeTol& tol) const noexcept;
    bool isPerpendicularTo(const KvGeImpLinearEnt3d& other, const KvGeTol& tol) const noexcept;
    bool isParallelTo(const KvGeImpPlanarEnt& plane, const KvGeTol& tol) const;
    bool isPerpendicularTo(const KvGeImpPlanarEnt& plane, const KvGeTol& tol) const;
    // The other's origin on this carrier and parallel directions.
    bool isColinearTo(const KvGeImpLinearEnt3d& other, const KvGeTol& tol) const;
    // Lies in the plane.
    bool isOn(const KvGeImpPlanarEnt& plane, const KvGeTol& tol) const;
    // Parameters of this entity spanned by the block's corners.
    KvGeImpInterval paramRangeOf(const KvGeImpBoundBlock3d& block) const;

    // Closest points, crossings and overlaps of linear entities.

    // The closest pair within both intervals; returns the point on this
    // entity. Below algorithm version 3.5 the carriers' common perpendicular
    // comes from two plane cuts, from 3.5 on from the normal equations.
    KvGePoint3d closestPointsToLinear(KvGePoint3d& pointOnThis, const KvGeImpLinearEnt3d& other,
                                      KvGePoint3d& pointOnOther, const KvGeTol& tol) const;
    // Where two entities that are not parallel cross, within both.
    bool crossingPoint(const KvGeImpLinearEnt3d& other, KvGePoint3d& point,
                       const KvGeTol& tol) const;
    // The crossing, or for colinear entities the one point where they touch.
    bool intersectWith(const KvGeImpLinearEnt3d& other, KvGePoint3d& point,
                       const KvGeTol& tol) const;
    bool intersectWith(const KvGeImpPlanarEnt& plane, KvGePoint3d& point,
                       const KvGeTol& tol) const;
    // A copy of this entity, made next to it, over the first range the two
    // share; null and false when they share none.
    bool overlap(const KvGeImpLinearEnt3d& other, KvGeImpLinearEnt3d*& overlap,
                 const KvGeTol& tol) const;
    // Where the two meet as seen along the direction: the point on each.
    bool projIntersectWith(const KvGeImpLinearEnt3d& other, const KvGeVector3d& direction,
                           KvGePoint3d& pointOnThis, KvGePoint3d& pointOnOther,
                           const KvGeTol& tol) const;

private:
    // The two closest-pair algorithms; each fails for parallel carriers and
    // for a pair outside either interval.
    bool closestPointsByPlanes(KvGePoint3d& pointOnThis, const KvGeImpLinearEnt3d& other,
                               KvGePoint3d& pointOnOther) const;
    bool closestPointsBySolve(KvGePoint3d& pointOnThis, const KvGeImpLinearEnt3d& other,
                              KvGePoint3d& pointOnOther) const;

    // Interval [0, 1] and the segment code of this entity's dimension;
    // notifies modified.
    void becomeSegment();

    // The code of a kind: lines, rays and segments by their bounded sides.
    static int codeFor(bool lowerBounded, bool upperBounded, bool twoD) noexcept;
    static KvGeImpInterval intervalFor(bool lowerBounded, bool upperBounded) noexcept;

    KvGePoint3d mOrigin;
    KvGeVector3d mDirection{1.0, 0.0, 0.0};
    KvGeImpInterval mInterval{1e-12};
};
