#pragma once

#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeBoundBlock3d;
class KvGeCurve2d;
class KvGeDoubleArray;
class KvGeImpCurve3d;
class KvGeIntArray;
class KvGeInterval;
class KvGeLine3d;
class KvGePlane;
class KvGePoint3dArray;
class KvGePointOnCurve3d;
class KvGePointerArray;
class KvGeVector3dArray;

// Public base handle of every 3-D curve. Each operation forwards to the curve
// implementation; handle arguments go in as their implementations. New
// geometry comes back in new owning handles made next to this one, which the
// caller deletes; existing geometry in the handle that stands for it.
class KvGeCurve3d : public KvGeEntity3d {
public:
    KvGeCurve3d() noexcept = default;
    KvGeCurve3d(const KvGeCurve3d& other) noexcept = default;
    // Owns the implementation, attached under its public type code.
    explicit KvGeCurve3d(KvGeImpCurve3d* imp) noexcept;
    // Owns or borrows the implementation, as the ownership says.
    KvGeCurve3d(KvGeImpCurve3d* imp, KvGeHandleOwnership ownership) noexcept;
    ~KvGeCurve3d() override = default;
    KvGeCurve3d& operator=(const KvGeCurve3d& other) noexcept;

    // Area between the piece from start to end and its chord.
    bool area(double start, double end, double& value, const KvGeTol& tol = kvGeGlobalTol) const;

    // Axis-aligned blocks over a range or the curve's own interval; the ortho
    // forms keep the oriented block.
    KvGeBoundBlock3d boundBlock(const KvGeInterval& range) const;
    KvGeBoundBlock3d boundBlock() const;
    KvGeBoundBlock3d orthoBoundBlock(const KvGeInterval& range) const;
    KvGeBoundBlock3d orthoBoundBlock() const;

    // The point on this curve; the other's point goes out.
    KvGePoint3d closestPointToCurve(const KvGeCurve3d& curve, KvGePoint3d& pointOnCurve,
                                    const KvGeTol& tol = kvGeGlobalTol) const;
    // A curve degenerate to a point or a segment answers as that point or
    // segment.
    KvGePoint3d closestPointTo(const KvGePoint3d& point, const KvGeTol& tol = kvGeGlobalTol) const;
    void closestPointsToCurve(const KvGeCurve3d& curve, KvGePointOnCurve3d& pointOnThis,
                              KvGePointOnCurve3d& pointOnOther,
                              const KvGeTol& tol = kvGeGlobalTol) const;
    void closestPointOnCurve(const KvGePoint3d& point, KvGePointOnCurve3d& pointOnCurve,
                             const KvGeTol& tol = kvGeGlobalTol) const;
    // Ranges may be null: the whole interval.
    void closestPointsInRanges(const KvGeCurve3d& curve, KvGePointOnCurve3d& pointOnThis,
                               KvGePointOnCurve3d& pointOnOther, const KvGeInterval* rangeOfThis,
                               const KvGeInterval* rangeOfOther,
                               const KvGeTol& tol = kvGeGlobalTol) const;
    void closestPointInRange(const KvGePoint3d& point, KvGePointOnCurve3d& pointOnCurve,
                             const KvGeInterval* range, const KvGeTol& tol = kvGeGlobalTol) const;
    // The point on a curve holds the start parameter; one bound to no curve
    // is bound to this one first.
    bool footOfPerpendicular(const KvGePoint3d& point, KvGePointOnCurve3d& pointOnCurve,
                             const KvGeTol& tol = kvGeGlobalTol) const;

    KvGePoint3d projClosestPointToCurve(const KvGeCurve3d& curve, const KvGeVector3d& direction,
                                        KvGePoint3d& pointOnCurve,
                                        const KvGeTol& tol = kvGeGlobalTol) const;
    KvGePoint3d projClosestPointTo(const KvGePoint3d& point, const KvGeVector3d& direction,
                                   const KvGeTol& tol = kvGeGlobalTol) const;
    void projClosestPointsToCurve(const KvGeCurve3d& curve, const KvGeVector3d& direction,
                                  KvGePointOnCurve3d& pointOnThis,
                                  KvGePointOnCurve3d& pointOnOther,
                                  const KvGeTol& tol = kvGeGlobalTol) const;
    void projClosestPointOnCurve(const KvGePoint3d& point, const KvGeVector3d& direction,
                                 KvGePointOnCurve3d& pointOnCurve,
                                 const KvGeTol& tol = kvGeGlobalTol) const;

    double distanceToCurve(const KvGeCurve3d& curve, const KvGeTol& tol = kvGeGlobalTol) const;
    double distanceTo(const KvGePoint3d& point, const KvGeTol& tol = kvGeGlobalTol) const;

    KvGePoint3d pointAtParameter(double param) const;
    // Derivatives of orders 1 to n go into the array.
    KvGePoint3d evaluate(double param, int n, KvGeVector3dArray& derivatives) const;

    // Pieces whose flag is set are new and owned by the caller, the others
    // come in the handles standing for them.
    bool explode(KvGePointerArray& curves, KvGeIntArray& isNew) const;

    void getInterval(KvGeInterval& range) const;
    // An unbounded end leaves its point as it was.
    void getInterval(KvGeInterval& range, KvGePoint3d& start, KvGePoint3d& end) const;
    bool hasStartPoint(KvGePoint3d& start) const;
    bool hasEndPoint(KvGePoint3d& end) const;

    bool isClosed(const KvGeTol& tol = kvGeGlobalTol) const;
    bool isCoplanarWith(const KvGeCurve3d& curve, KvGePlane& plane,
                        const KvGeTol& tol = kvGeGlobalTol) const;
    // The degenerate form in a new owning handle, else null.
    bool isDegenerate(KvGeEntity3d*& entity, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isDegenerate(int& kind, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isLinear(KvGeLine3d& line, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isOn(const KvGePoint3d& point, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isOn(const KvGePoint3d& point, double& param, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isOn(double param, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isPeriodic(double& period) const;
    bool isPlanar(KvGePlane& plane, const KvGeTol& tol = kvGeGlobalTol) const;

    double length(double from, double to, double tol = kvGeGlobalTol.pointTolerance()) const;
    double paramAtLength(double datum, double length, bool forward = true,
                         double tol = kvGeGlobalTol.pointTolerance()) const;
    double paramOf(const KvGePoint3d& point, const KvGeTol& tol = kvGeGlobalTol) const;

    // New owning handles, or null.
    KvGeEntity3d* project(const KvGePlane& plane, const KvGeVector3d& direction,
                          const KvGeTol& tol = kvGeGlobalTol) const;
    KvGeEntity3d* orthoProject(const KvGePlane& plane, const KvGeTol& tol = kvGeGlobalTol) const;

    KvGeCurve3d& reverseParameter();
    // Back to the curve's natural interval.
    KvGeCurve3d& setInterval();
    // False, and nothing changed, when the range is bounded on other sides
    // than the curve.
    bool setInterval(const KvGeInterval& range);

    // count points evenly spaced in parameter.
    void samplePoints(int count, KvGePoint3dArray& points) const;
    // Adaptive samples within the chordal tolerance.
    void samplePoints(double from, double to, double approxEps, KvGePoint3dArray& points,
                      KvGeDoubleArray& params) const;

    // Pieces in new owning handles; a side without a piece gives null.
    void split(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const;

    // The offset loops in new owning handles; returns their count.
    int trimmedOffset(double distance, const KvGeVector3d& planeNormal, KvGePointerArray& curves,
                      int extensionType, const KvGeTol& tol = kvGeGlobalTol) const;

    // A 2-D copy in a new owning handle.
    KvGeCurve2d* convertTo2d() const;

protected:
    KvGeImpCurve3d* curveImp() const noexcept;
};
