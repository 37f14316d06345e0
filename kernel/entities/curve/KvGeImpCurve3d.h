#pragma once

#include "kernel/entities/core/KvGeImpEntity3d.h"
#include "kernel/entities/curve/KvGeCurveStandIns.h"
#include "kernel/entities/curve/KvGePointContainment.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

class CurveEvalRecord;
class KvGeDoubleArray;
class KvGeImpBoundBlock3d;
class KvGeImpInterval;
class KvGeImpLinearEnt3d;
class KvGeImpOffsetCurve3d;
class KvGeImpPlanarEnt;
class KvGeImpPointOnCurve3d;
class KvGeImpPointOnSurface;
class KvGeImpSurface;
class KvGeIntArray;
class KvGeIntersectionRecord;
class KvGePoint2d;
class KvGePoint3dArray;
class KvGePointerArray;
class KvGeSamplePointList;
class KvGeTol;
class KvGeVector3dArray;

// Implementation base of every curve, 3-D and 2-D alike (a 2-D curve lies in
// the plane z = 0 and stores a negative type code). A curve class supplies
// its interval, periodicity, degeneracy and fillEvalRecord; everything else
// has a default built on those and on points on curves, which the analytic
// classes replace with closed forms.
//
// Queries are const. The links a query makes (scratch points on the curve,
// caches hung on it) are bookkeeping, not geometry.
class KvGeImpCurve3d : public KvGeImpEntity3d {
public:
    KvGeImpCurve3d() noexcept = default;
    KvGeImpCurve3d(const KvGeImpCurve3d& other) noexcept = default;
    KvGeImpCurve3d& operator=(const KvGeImpCurve3d& other) noexcept = default;
    ~KvGeImpCurve3d() override = default;

    // Kind 15, or 14 to a public query when serving a 2-D handle.
    bool isKindOf(int code, bool asPublic) const override;
    // True when isOnWithParam succeeds.
    bool isOn(const KvGePoint3d& p, const KvGeTol& tol) const override;

    // ------------------------------------------------------ curve interface
    // Declared in slot order; two of them are protected and reached from
    // other curves through the call... helpers below.

    // Only classes that can serve the other dimension do anything here.
    virtual void convertTo2d();
    virtual void convertTo3d();

    // The interval and the points at its bounded ends; with one bounded end
    // both points are that end's, with none both are left as they were.
    virtual void getIntervalAndEndPoints(KvGeImpInterval& interval, KvGePoint3d& start,
                                         KvGePoint3d& end) const;
    // The widening flags ask for that bound at the curve's natural extent.
    virtual void getInterval(KvGeImpInterval& interval, bool widenBelow = false,
                             bool widenAbove = false) const = 0;
    virtual void resetInterval() = 0;
    virtual void setInterval(const KvGeImpInterval& interval, bool notify) = 0;
    virtual void reverseParam() = 0;

    virtual double distanceToSurface(const KvGeImpSurface& surface, const KvGeTol& tol) const;
    virtual double distanceToCurve(const KvGeImpCurve3d& curve, const KvGeTol& tol) const;
    virtual double distanceTo(const KvGePoint3d& point, const KvGeTol& tol) const;
    // The point on this curve; the other's point goes out.
    virtual KvGePoint3d closestPointToSurface(const KvGeImpSurface& surface,
                                              KvGePoint3d& pointOnSurface,
                                              const KvGeTol& tol) const;
    virtual KvGePoint3d closestPointToCurve(const KvGeImpCurve3d& curve, KvGePoint3d& pointOnOther,
                                            const KvGeTol& tol) const;
    virtual KvGePoint3d closestPointTo(const KvGePoint3d& point, const KvGeTol& tol) const;
    virtual void closestPointsToSurface(const KvGeImpSurface& surface,
                                        KvGeImpPointOnCurve3d& pointOnCurve,
                                        KvGeImpPointOnSurface& pointOnSurface,
                                        const KvGeTol& tol) const;
    virtual void closestPointsToCurve(const KvGeImpCurve3d& curve, KvGeImpPointOnCurve3d& onThis,
                                      KvGeImpPointOnCurve3d& onOther, const KvGeTol& tol) const;
    virtual void closestPointOnCurve(const KvGePoint3d& point, KvGeImpPointOnCurve3d& pointOnCurve,
                                     const KvGeTol& tol) const;
    virtual KvGePoint3d projClosestPointToCurve(const KvGeImpCurve3d& curve,
                                                const KvGeVector3d& direction,
                                                KvGePoint3d& pointOnOther,
                                                const KvGeTol& tol) const;
    virtual KvGePoint3d projClosestPointTo(const KvGePoint3d& point, const KvGeVector3d& direction,
                                           const KvGeTol& tol) const;
    virtual void projClosestPointsToCurve(const KvGeImpCurve3d& curve,
                                          const KvGeVector3d& direction,
                                          KvGeImpPointOnCurve3d& onThis,
                                          KvGeImpPointOnCurve3d& onOther,
                                          const KvGeTol& tol) const;
    virtual void projClosestPointOnCurve(const KvGePoint3d& point, const KvGeVector3d& direction,
                                         KvGeImpPointOnCurve3d& pointOnCurve,
                                         const KvGeTol& tol) const;
    // The point on a curve holds the start parameter.
    virtual bool footOfPerpendicular(const KvGePoint3d& point, KvGeImpPointOnCurve3d& pointOnCurve,
                                     const KvGeTol& tol) const;
    // A new entity, or null.
    virtual KvGeImpEntity3d* project(const KvGeImpPlanarEnt& plane, const KvGeVector3d& direction,
                                     const KvGeTol& tol) const;
    // A new curve, or null; the option means something to other classes only.
    virtual KvGeImpEntity3d* offset(double distance, const KvGeVector3d& planeNormal,
                                    KvGeDoubleArray* validStarts, KvGeDoubleArray* validEnds,
                                    int option, const KvGeTol& tol) const;
    // The curve this one is the exact offset of, or null.
    virtual KvGeImpCurve3d* exactOffsetBase() const;

    virtual bool isOnParam(double t, const KvGeTol& tol) const;
    virtual bool isOnWithParam(const KvGePoint3d& point, double& t, const KvGeTol& tol) const;
    // A KvGePointContainment answer; when inside, positive tells the sense.
    virtual int pointContainment(const KvGePoint3d& point, bool& positive,
                                 const KvGeTol& tol) const;
    virtual bool orientationTest() const;
    virtual double paramOf(const KvGePoint3d& point, const KvGeTol& tol) const;
    virtual bool isClosed(const KvGeTol& tol) const;
    virtual bool isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol& tol) const;
    virtual bool isLinear(KvGeImpLinearEnt3d& line, const KvGeTol& tol) const;
    virtual bool isPeriodic(double& period) const = 0;
    virtual double length(double from, double to, double tol) const;
    virtual double paramAtLength(double datum, double length, bool forward, double tol) const;
    // A new entity of the degenerate form (position or segment).
    virtual bool isDegenerateEntity(KvGeImpEntity3d*& entity, const KvGeTol& tol) const = 0;
    // Position 5 or segment 23; 4 or 22 in 2-D.
    virtual bool isDegenerateKind(int& kind, const KvGeTol& tol) const = 0;
    virtual void split(double t, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const = 0;
    virtual bool explode(KvGePointerArray& curves, KvGeIntArray& indices) const;

    // The point at t; derivatives of orders 1 to n (at most 3) go into the
    // array in order.
    virtual KvGePoint3d evaluate(double t, int n, KvGeVector3dArray& derivatives) const;
    virtual KvGePoint3d evalPoint(double t) const;
    // One-sided limits at a breakpoint: evaluated just off t, at the smallest
    // step that changes the parameter.
    virtual KvGePoint3d evaluateFromBelow(double t, int n, KvGeVector3dArray& derivatives) const;
    virtual KvGePoint3d evaluateFromAbove(double t, int n, KvGeVector3dArray& derivatives) const;

    // Area between the piece from `from` to `to` and its chord.
    virtual bool area(double from, double to, double& area, const KvGeTol& tol) const;

protected:
    virtual void projectPointAlong(const KvGeImpPointOnCurve3d& source,
                                   const KvGeImpPlanarEnt& plane, const KvGeVector3d& direction,
                                   KvGeImpPointOnCurve3d& pointOnCurve, const KvGeTol& tol) const;

public:
    virtual KvGeImpBoundBlock3d& boundBlock(KvGeImpBoundBlock3d& result, int dimension,
                                            const KvGeImpInterval& range, bool oriented) const;
    virtual bool intersectRanges(const KvGeImpInterval& range1, const KvGeImpInterval& range2,
                                 const KvGeVector3d& planeNormal, KvGeIntersectionRecord& record,
                                 const KvGeTol& tol) const;
    virtual bool intersectWith(const KvGeImpCurve3d& curve, const KvGeVector3d& planeNormal,
                               KvGeIntersectionRecord& record, const KvGeTol& tol) const;
    virtual bool selfIntersections(KvGeIntersectionRecord& record, const KvGeVector3d& planeNormal,
                                   double offsetDistance, const KvGeTol& tol) const;
    // Whether both lie on one carrier; the base knows only equal curves.
    virtual bool hasSameCarrier(const KvGeImpCurve3d& curve, bool& sameDirection,
                                const KvGeTol& tol) const;
    // The derivative arrays are optional.
    virtual void samplePoints(double from, double to, double chordTol,
                              KvGeImpPointOnCurve3d& pointOnCurve, KvGePoint3dArray& points,
                              KvGeDoubleArray& parameters, KvGeVector3dArray* firstDerivatives,
                              KvGeVector3dArray* secondDerivatives) const;
    // Fills the record at its parameter at least up to `order`, creating the
    // record's evaluator cache next to the curve when it has none and
    // applying the record's transform to it. The flag is unused.
    virtual void fillEvalRecord(int order, CurveEvalRecord& record, bool flag) const = 0;

protected:
    virtual bool isWithinInterval(const KvGePoint3d& point, const KvGeTol& tol) const;

public:
    // ------------------------------------------------------- shared helpers

    // Types a curve this one creates: code3d, or -code2d when this curve
    // serves a 2-D handle.
    void setPieceType(KvGeImpCurve3d* piece, int code3d, int code2d) const noexcept;
    // Stores a parameter and an already known point, without evaluating.
    void presetPointOnCurve(KvGeImpPointOnCurve3d& pointOnCurve, double t,
                            const KvGePoint3d& point) const;
    // The start (end) point; true when the interval is bounded below (above).
    bool hasStartPoint(KvGePoint3d& point) const;
    bool hasEndPoint(KvGePoint3d& point) const;
    // The block over the whole interval; a degenerate curve gives the box
    // through the end points it has, and leaves the block as it is with none.
    void boundBlockOfCurve(KvGeImpBoundBlock3d& result, int dimension, bool oriented) const;
    // The bound blocks that boundBlock fitted, one per range, hung on the
    // curve under "Curve_IntervalBoundBlock" until it is modified. find
    // copies the first whose range equals the given one within its tolerance.
    void cacheIntervalBoundBlock(const KvGeImpBoundBlock3d& block,
                                 const KvGeImpInterval& range) const;
    bool findIntervalBoundBlock(const KvGeImpInterval& range, KvGeImpBoundBlock3d& block) const;

    // The subdivision behind samplePoints: splits the span between the
    // neighbouring samples first and last (cells of the list, whose samples
    // are a parameter, a point and the derivatives the list has room for)
    // until its chord is within chordTol at three probes, at most 20 levels
    // below depth and never below the knot tolerance in parameter.
    void refineSamples(KvGeSamplePointList& samples, int first, int last, double chordTol,
                       int& depth, KvGeImpPointOnCurve3d& pointOnCurve) const;
    // The same samples as the virtual form, taken through an augmented
    // polyline of this curve from `from` to `to`; the derivative arrays are
    // optional.
    void samplePoints(double from, double to, double chordTol, KvGePoint3dArray& points,
                      KvGeDoubleArray& parameters, KvGeVector3dArray* firstDerivatives,
                      KvGeVector3dArray* secondDerivatives) const;
    // closestPointTo as the public handles answer it: a curve degenerate to a
    // position or a segment (global tolerance) answers for that position or
    // segment, any other with its own closestPointTo.
    KvGePoint3d publicClosestPointTo(const KvGePoint3d& point, const KvGeTol& tol) const;
    // setInterval as the public handles ask for it, with notice; refused,
    // false, when it would bound an unbounded side or free a bounded one.
    bool publicSetInterval(const KvGeImpInterval& interval);

    // Local minimum of the distance to the point, searched from the point on
    // a curve's current parameter within the window (the interval when null).
    void closestPointCore(const KvGePoint3d& point, KvGeImpPointOnCurve3d& pointOnCurve,
                          const KvGeImpInterval* window, const KvGeTol& tol) const;
    // Newton on the squared distance of the two curves from both points'
    // current parameters, each kept within its window (the interval when null).
    void closestPointsNewton(const KvGeImpCurve3d& other, KvGeImpPointOnCurve3d& onThis,
                             KvGeImpPointOnCurve3d& onOther, const KvGeImpInterval* windowOfThis,
                             const KvGeImpInterval* windowOfOther, const KvGeTol& tol) const;
    // The parameter in [from, to] whose point is nearest to the line through
    // the point along the direction, which is a unit vector or zero (then the
    // plain distance).
    double minimizeProjectedDistance(const KvGePoint3d& point, double from, double to,
                                     const KvGeVector3d& direction, double tol) const;
    // project along the plane's normal: a new entity, or null.
    KvGeImpEntity3d* projectOntoPlane(const KvGeImpPlanarEnt& plane, const KvGeTol& tol) const;

    // The offset assembly: takes over the exact offset of this curve (or of
    // the curve this one offsets) and answers the final offset. With both
    // arrays it fills them with the ranges where the offset runs backwards.
    // A closed curve whose offset does not close gets the gap at its seam
    // filled with an arc; the answer is then a composite of the two, and
    // the arc's range is one to drop when the seam turns toward the offset.
    // Null, with the offset deleted, when it cannot be had.
    KvGeImpEntity3d* makeOffsetCurve(KvGeImpOffsetCurve3d* offsetCurve,
                                     KvGeDoubleArray* validStarts, KvGeDoubleArray* validEnds,
                                     const KvGeTol& tol) const;
    // The offset cut into the loops that keep the distance everywhere: the
    // raw offset's turns and the fillers of its concave joints removed, and
    // its pieces walked between its self-intersections. An open curve is
    // offset to the given side only, trimmed where the offset comes nearer
    // to it than the distance (about its ends as well). New curves, made
    // next to this one; none when the offset cannot be had.
    void trimmedOffset(double distance, const KvGeVector3d& planeNormal, KvGePointerArray& curves,
                       int option, const KvGeTol& tol) const;
    // Trims this curve and the one that follows it, other, to their
    // intersection after parameter `after` on this one and before `before`
    // on the other, nearest to both; this one may grow beyond its end and
    // the other before its start. False, and nothing changed, when there is
    // none (or the two cannot be intersected).
    bool intersectsCurve(KvGeImpCurve3d& other, double after, double before,
                         const KvGeVector3d& planeNormal, const KvGeTol& tol);
    // The last step of a trimmed offset on one of its loop curves (a view or
    // a composite of views): a piece that views a curve at a summed distance
    // of 0, and is the one offset of that curve, becomes the curve itself
    // over the piece's interval, and pieces that run against their base are
    // turned round. The curve viewed is used itself only when it is among
    // `made` (made by the trimmed offset); any other, a caller's curve among
    // them, is copied, never trimmed or handed out. Answers the curve to
    // hand out in the loop's place; a single replaced view is deleted.
    static KvGeImpCurve3d* finishOffsetLoop(KvGeImpCurve3d* loop, const KvGePointerArray& made);

    // count points evenly spaced in parameter over the interval, an unbounded
    // side replaced by a span of KvGeCurveStandIn::kSampleReach; a periodic
    // curve leaves out the last, which repeats the first.
    void evenSamples(int count, KvGePoint3dArray& points) const;
    // Whether both curves lie in one plane, which goes out.
    bool isCoplanarWith(const KvGeImpCurve3d& other, KvGeImpPlanarEnt& plane,
                        const KvGeTol& tol) const;

    // Crossings with the ray from q along +x of the piece from a to b whose
    // 2-D samples are first .. last of the list (refined in place), each
    // counted by the sides of the piece's ends;
    // KvGePointContainment::kCrossingsUndecided when q lies too near the
    // piece to tell.
    int crossingCount(const KvGePoint2d& q, double a, double b, KvGeSamplePointList& samples,
                      int first, int last, double tol) const;

    // The nearest pair in which one point is an end of one of the curves,
    // paired with its closest point on the other; false when neither curve
    // has a bounded side.
    bool closestEndPoints(const KvGeImpCurve3d& other, KvGePoint3d& pointOnThis,
                          KvGePoint3d& pointOnOther, double& paramOnThis, double& paramOnOther,
                          const KvGeTol& tol) const;
    // Two curves on one carrier: the ranges they share as overlaps and the
    // ends where they only touch as points (KvGeIntersectionCode::kEndContact),
    // into the record, which is cleared first. True when anything was recorded.
    bool coincidentOverlaps(const KvGeImpCurve3d& other, KvGeIntersectionRecord& record,
                            const KvGeTol& tol) const;
    // Parameters on this curve of the other's start and end, snapped to this
    // curve's bounds where the points coincide; an unbounded side of the
    // other maps to -/+ KvGeCurveStandIn::kUnboundedSideMark as the
    // directions say.
    void mapEndParams(const KvGeImpCurve3d& other, bool sameDirection, double& paramOfStart,
                      double& paramOfEnd, const KvGeTol& tol) const;
    // Moves t onto this curve's exact bound when its point is that end
    // point; on a closed curve the other's tangent at s picks the bound.
    void snapToEndParam(const KvGeImpCurve3d& other, double& t, double s, bool atStart,
                        const KvGeTol& tol) const;

    // Keeps, in order, the pairs whose point on this curve lies within this
    // curve's interval and whose point on the other within the other's;
    // count drops to their number.
    void keepPairsWithinIntervals(const KvGeImpCurve3d& other, int& count, KvGePoint3d* onThis,
                                  KvGePoint3d* onOther, const KvGeTol& tol) const;
    // The same for points that must lie within both intervals.
    void keepPointsWithinIntervals(const KvGeImpCurve3d& other, int& count, KvGePoint3d* points,
                                   const KvGeTol& tol) const;
    // Newton from (t1, t2) to a common point within both intervals, in the
    // first `dimension` coordinates; a linear other is taken as the segment
    // between its ends (1e10 out on an unbounded side). On success the
    // parameters and the middle of the two points go out; otherwise t1 and t2
    // stay as they were.
    bool refineIntersection(const KvGeImpCurve3d& other, double& t1, double& t2, int dimension,
                            KvGePoint3d& midpoint, const KvGeTol& tol) const;

    // Releases an external curve representation made by the extension
    // library; nothing happens without the library.
    static void deleteExternalCurve(void* representation);

protected:
    // A borrowing handle of a curve is a curve handle.
    KvGeEntity3d* newBorrowingHandle() override;

    // Reach the protected operations of another curve.
    static bool callIsWithinInterval(const KvGeImpCurve3d& other, const KvGePoint3d& point,
                                     const KvGeTol& tol);
    static void callProjectPointAlong(const KvGeImpCurve3d& other,
                                      const KvGeImpPointOnCurve3d& source,
                                      const KvGeImpPlanarEnt& plane, const KvGeVector3d& direction,
                                      KvGeImpPointOnCurve3d& pointOnCurve, const KvGeTol& tol);
};
