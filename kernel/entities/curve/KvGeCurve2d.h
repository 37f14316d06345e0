/*
 * Declares the 2-D handle of a curve whose implementation is the same KvGeImpCurve3d type that
 * KvGeCurve3d wraps. Callers work with 2-D points, vectors and handles, while derived handles
 * reach the shared implementation through curveImp(). Queries are const and give their results by
 * return value or through reference arguments; assignment, reverseParameter and setInterval are
 * the non-const operations declared here. convertTo3d and KvGeCurve3d::convertTo2d lead from one
 * kind of handle to the other by way of a copy.
 */
#pragma once

#include "kernel/entities/core/KvGeEntity2d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector2d.h"

// Declarations are enough here because these types appear as pointers, references or return types.
// That holds even for KvGeBoundBlock2d, which is returned by value, but a caller of boundBlock
// must include its full definition. KvGeTol is included instead, since the default arguments call
// pointTolerance().
class KvGeBoundBlock2d;
class KvGeCurve3d;
class KvGeDoubleArray;
class KvGeImpCurve3d;
class KvGeIntArray;
class KvGeInterval;
class KvGeLine2d;
class KvGePoint2dArray;
class KvGePointOnCurve2d;
class KvGePointerArray;
class KvGeVector2dArray;

// Public base handle of every 2-D curve: the operations of KvGeCurve3d on a
// 3-D implementation in the plane z = 0. Points and vectors go in with z = 0
// and come back without z.
class KvGeCurve2d : public KvGeEntity2d {
public:
    KvGeCurve2d() noexcept = default;
    // Copying is left entirely to KvGeEntity2d, as this class adds no fields of its own.
    KvGeCurve2d(const KvGeCurve2d& other) noexcept = default;
    // Owns the implementation, attached under its 2-D code.
    explicit KvGeCurve2d(KvGeImpCurve3d* imp) noexcept;
    ~KvGeCurve2d() = default;
    KvGeCurve2d& operator=(const KvGeCurve2d& other) noexcept;

    bool area(double start, double end, double& value, const KvGeTol& tol = kvGeGlobalTol) const;

    KvGeBoundBlock2d boundBlock(const KvGeInterval& range) const;
    KvGeBoundBlock2d boundBlock() const;
    KvGeBoundBlock2d orthoBoundBlock(const KvGeInterval& range) const;
    KvGeBoundBlock2d orthoBoundBlock() const;

    KvGePoint2d closestPointToCurve(const KvGeCurve2d& curve, KvGePoint2d& pointOnCurve,
                                    const KvGeTol& tol = kvGeGlobalTol) const;
    KvGePoint2d closestPointTo(const KvGePoint2d& point, const KvGeTol& tol = kvGeGlobalTol) const;
    void closestPointsToCurve(const KvGeCurve2d& curve, KvGePointOnCurve2d& pointOnThis,
                              KvGePointOnCurve2d& pointOnOther,
                              const KvGeTol& tol = kvGeGlobalTol) const;
    void closestPointOnCurve(const KvGePoint2d& point, KvGePointOnCurve2d& pointOnCurve,
                             const KvGeTol& tol = kvGeGlobalTol) const;
    // As in the 3-D form, either range pointer may be null and then stands for the whole interval.
    void closestPointsInRanges(const KvGeCurve2d& curve, KvGePointOnCurve2d& pointOnThis,
                               KvGePointOnCurve2d& pointOnOther, const KvGeInterval* rangeOfThis,
                               const KvGeInterval* rangeOfOther,
                               const KvGeTol& tol = kvGeGlobalTol) const;
    void closestPointInRange(const KvGePoint2d& point, KvGePointOnCurve2d& pointOnCurve,
                             const KvGeInterval* range, const KvGeTol& tol = kvGeGlobalTol) const;
    // pointOnCurve is input as well as output: its parameter is where the search starts.
    bool footOfPerpendicular(const KvGePoint2d& point, KvGePointOnCurve2d& pointOnCurve,
                             const KvGeTol& tol = kvGeGlobalTol) const;

    double distanceToCurve(const KvGeCurve2d& curve, const KvGeTol& tol = kvGeGlobalTol) const;
    double distanceTo(const KvGePoint2d& point, const KvGeTol& tol = kvGeGlobalTol) const;

    KvGePoint2d pointAtParameter(double param) const;
    KvGePoint2d evaluate(double param, int n, KvGeVector2dArray& derivatives) const;

    bool explode(KvGePointerArray& curves, KvGeIntArray& isNew) const;

    void getInterval(KvGeInterval& range) const;
    // Each end point is written only when its side is bounded.
    void getInterval(KvGeInterval& range, KvGePoint2d& start, KvGePoint2d& end) const;
    // The point is written only when the answer is true.
    bool hasStartPoint(KvGePoint2d& start) const;
    bool hasEndPoint(KvGePoint2d& end) const;

    bool isClosed(const KvGeTol& tol = kvGeGlobalTol) const;
    // The type of the first argument picks the overload: an entity pointer receives the degenerate
    // form as a handle, an int receives its kind.
    bool isDegenerate(KvGeEntity2d*& entity, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isDegenerate(int& kind, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isLinear(KvGeLine2d& line, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isOn(const KvGePoint2d& point, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isOn(const KvGePoint2d& point, double& param, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isOn(double param, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isPeriodic(double& period) const;

    // The tolerance here is a plain length, not a KvGeTol. The default is evaluated anew at each
    // call that omits it.
    double length(double from, double to, double tol = kvGeGlobalTol.pointTolerance()) const;
    double paramAtLength(double datum, double length, bool forward = true,
                         double tol = kvGeGlobalTol.pointTolerance()) const;
    double paramOf(const KvGePoint2d& point, const KvGeTol& tol = kvGeGlobalTol) const;

    KvGeCurve2d& reverseParameter();
    // Without a range the handle itself is returned, so calls can be chained; the form with a
    // range returns a bool that should be checked.
    KvGeCurve2d& setInterval();
    bool setInterval(const KvGeInterval& range);

    void samplePoints(int count, KvGePoint2dArray& points) const;
    void samplePoints(double from, double to, double approxEps, KvGePoint2dArray& points,
                      KvGeDoubleArray& params) const;

    // Both pointers are overwritten, so a handle already held in either variable must be kept
    // elsewhere first.
    void split(double param, KvGeCurve2d*& piece1, KvGeCurve2d*& piece2) const;

    // In the plane z = 0, about the z axis.
    int trimmedOffset(double distance, KvGePointerArray& curves, int extensionType,
                      const KvGeTol& tol = kvGeGlobalTol) const;

    // A 3-D copy in a new owning handle.
    KvGeCurve3d* convertTo3d() const;

protected:
    KvGeImpCurve3d* curveImp() const noexcept;
};
