#pragma once

// Status codes of the planar arc constructions: why a tangent circle or
// tangent line block found nothing, and why an arc handle's status-returning
// construction left the arc alone. 0 is success in every group; the groups
// share numbers, not meanings. Write them qualified:
// KvGeTangentCircleStatus::kRadiusTooSmall.

namespace KvGeTangentCircleStatus {

inline constexpr int kOk = 0;
// The point lies farther from the line than twice the radius.
inline constexpr int kPointTooFarFromLine = 1;
// The radius is below the point tolerance.
inline constexpr int kRadiusTooSmall = 2;
// Two parallel lines whose distance does not match the radius.
inline constexpr int kParallelLinesMissRadius = 3;
// Infinitely many circles or no determinate one: coincident points,
// coincident lines, parallel lines at twice the radius, a tangent point equal
// to the point to pass through.
inline constexpr int kIndeterminate = 4;
// The two points lie farther apart than twice the radius.
inline constexpr int kPointsTooFarApart = 5;
// The point to pass through lies on the tangent line, away from the tangent
// point.
inline constexpr int kPointOnTangentLine = 6;
// The two points lie on opposite sides of the line.
inline constexpr int kPointsOnOppositeSides = 7;
// Three parallel lines, no two of them coincident.
inline constexpr int kThreeParallelLines = 8;
// The point lies outside the strip between two parallel lines.
inline constexpr int kPointOutsideStrip = 9;
// The tangent point lies on the second line.
inline constexpr int kTangentPointOnSecondLine = 10;
// The three lines pass through one point.
inline constexpr int kLinesThroughOnePoint = 11;
// The centre point lies on the ellipse, or is the centre of a degenerate
// ellipse.
inline constexpr int kCentreOnEllipse = 12;
// The equations have no real solution, or two lines that should cross do
// not.
inline constexpr int kNoRealSolution = 13;

}  // namespace KvGeTangentCircleStatus

namespace KvGeTangentLineStatus {

inline constexpr int kOk = 0;
// The two circles are the same circle.
inline constexpr int kSameCircle = 1;
// The point coincides with the centre of a circle of zero radius.
inline constexpr int kPointAtDegenerateCentre = 2;
// The point lies inside the circle, or one circle lies inside the other.
inline constexpr int kInside = 3;
// The two circles are concentric.
inline constexpr int kConcentric = 4;

}  // namespace KvGeTangentLineStatus

// The circular arc handles: the three-point set (5 to 8) and the tangent
// from a point (9 to 11).
namespace KvGeArcStatus {

inline constexpr int kOk = 0;
inline constexpr int kFirstAndSecondPointsCoincide = 5;
inline constexpr int kFirstAndThirdPointsCoincide = 6;
inline constexpr int kSecondAndThirdPointsCoincide = 7;
inline constexpr int kPointsOnOneLine = 8;
// A coordinate of the point is too large to work with.
inline constexpr int kPointTooFarOut = 9;
// No tangent of the arc passes through the point: it lies on the circle
// beyond the arc, or every tangent through it touches the circle beyond the
// arc.
inline constexpr int kNoTangentThroughPoint = 10;
inline constexpr int kPointInsideCircle = 11;

}  // namespace KvGeArcStatus

