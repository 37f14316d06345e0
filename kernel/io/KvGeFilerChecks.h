#pragma once

#include "kernel/extension/KvexErrorStatus.h"
#include "kernel/splines/nurbs/KvGeEvalDataNurbCrv.h"

class KvGeDoubleArray;
class KvGeInterval;
class KvGeKnotVector;
class KvGeMatrix2d;
class KvGeMatrix3d;
class KvGePoint2d;
class KvGePoint2dArray;
class KvGePoint3d;
class KvGePoint3dArray;
class KvGeTol;
class KvGeVector2d;
class KvGeVector2dArray;
class KvGeVector3d;
class KvGeVector3dArray;

// What the filer's readers demand of the values of a stream before they hand
// them to an entity, and its writers of an entity before they write it. The
// line is drawn where an entity's setters or later algorithms would go wrong
// (a number that is not finite, an arc without a plane, knots out of order,
// an angle so large that whole turns no longer change it), not at odd but
// sound geometry.
class KvGeFilerChecks {
public:
    KvGeFilerChecks() = delete;

    // Beyond this an angle plus a turn rounds back to itself.
    static constexpr double kMaxAngle = 1.0e9;
    // Cosine below which two axes count as perpendicular.
    static constexpr double kAxisTolerance = 1.0e-9;
    // Highest NURBS degree a stream may carry: the curve's own.
    static constexpr int kMaxNurbsDegree = kvGeNurbsMaxDegree;
    // Bound on the first derivative of a curve read: lengths integrate its
    // norm, whose square must stay finite.
    static constexpr double kMaxSpeed = 1e150;

    static bool isFinite(double value) noexcept;
    static bool isFinite(const KvGePoint2d& value) noexcept;
    static bool isFinite(const KvGePoint3d& value) noexcept;
    static bool isFinite(const KvGeVector2d& value) noexcept;
    static bool isFinite(const KvGeVector3d& value) noexcept;
    static bool isFinite(const KvGeMatrix2d& value) noexcept;
    static bool isFinite(const KvGeMatrix3d& value) noexcept;
    static bool isFinite(const KvGeDoubleArray& values) noexcept;
    static bool isFinite(const KvGePoint2dArray& values) noexcept;
    static bool isFinite(const KvGePoint3dArray& values) noexcept;
    static bool isFinite(const KvGeVector2dArray& values) noexcept;
    static bool isFinite(const KvGeVector3dArray& values) noexcept;
    static constexpr bool allFinite() noexcept { return true; }
    template <class First, class... Rest>
    static bool allFinite(const First& first, const Rest&... rest) noexcept {
        return isFinite(first) && (isFinite(rest) && ...);
    }

    // Finite and longer than the global vector tolerance: it has a direction.
    static bool isDirection(const KvGeVector2d& value) noexcept;
    static bool isDirection(const KvGeVector3d& value) noexcept;
    // Two directions that span a plane, as they are: not near parallel, and
    // with a cross product whose length is finite and above the tolerance.
    static bool spanPlane(const KvGeVector3d& u, const KvGeVector3d& v) noexcept;
    // Two directions at right angles, within kAxisTolerance of the cosine: the
    // axes of an arc, which its setters take as they come.
    static bool arePerpendicular(const KvGeVector2d& u, const KvGeVector2d& v) noexcept;
    static bool arePerpendicular(const KvGeVector3d& u, const KvGeVector3d& v) noexcept;
    static bool isAngle(double value) noexcept;
    // The angles of an arc: its end may lie a turn beyond kMaxAngle, where
    // an end below the start is raised to.
    static bool areArcAngles(double start, double end) noexcept;
    // Finite and not negative.
    static bool isTolerance(double value) noexcept;
    static bool isTolerance(const KvGeTol& value) noexcept;
    // A tolerance that is one, each bounded side finite, and lower <= upper
    // when both sides are bounded.
    static bool isRange(const KvGeInterval& value) noexcept;
    // A tolerance that is one and finite knots that never decrease.
    static bool isKnotSequence(const KvGeKnotVector& knots) noexcept;
    // The parameters of fit points: a knot sequence that rises at every
    // step by a normal number, so that no span of the fit is empty or too
    // narrow to divide by.
    static bool areFitParameters(const KvGeKnotVector& params) noexcept;

    // The definition of a NURBS curve as its constructors take it: degree
    // from 1 to kMaxNurbsDegree; at least degree + 1 control points, all
    // finite; a positive knot tolerance; a knot count of one of the accepted
    // forms (points + degree + 1, or, periodic, points or points + 1) whose
    // parameter range is not empty; finite knots that never decrease and
    // repeat no more than degree + 1 times; no weights or one positive weight
    // per point. Knots, their steps and weights must be normal numbers or
    // zero: spans and weights are divided by. The first derivative that the
    // points, the narrowest span and the weights allow stays within
    // kMaxSpeed. Kvex::kInvalidData otherwise.
    static Kvex::ErrorStatus checkNurbsDefinition(int degree, bool periodic, const KvGeKnotVector& knots,
                                                  const KvGePoint2dArray& controlPoints,
                                                  const KvGeDoubleArray& weights) noexcept;
    static Kvex::ErrorStatus checkNurbsDefinition(int degree, bool periodic, const KvGeKnotVector& knots,
                                                  const KvGePoint3dArray& controlPoints,
                                                  const KvGeDoubleArray& weights) noexcept;
};
