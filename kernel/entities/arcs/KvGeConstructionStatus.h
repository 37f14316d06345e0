#pragma once

// Status codes of the planar arc constructions: why a tangent circle or
// tangent line block found nothing, and why an arc handle's status-returning
// construction left the arc alone. 0 is success in every group; the groups
// share numbers, not meanings. Write them qualified:
// KvGeTangentCircleStatus::kRadiusTooSmall.

namespace KvGeTangentCircleStatus {

enum : int {
    kOk = 0,
    // The point lies farther from the line than twice the radius.
    kPointTooFarFromLine = 1,
    // The radius is below the point tolerance.
    kRadiusTooSmall = 2,
    // Two parallel lines whose distance does not match the radius.
    kParallelLinesMissRadius = 3,
    // Infinitely many circles or no determinate one: coincident points,
    // coincident lines, parallel lines at twice the radius, a tangent point equal
    // to the point to pass through.
    kIndeterminate = 4,
    // The two points lie farther apart than twice the radius.
    kPointsTooFarApart = 5,
    // The point to pass through lies on the tangent line, away from the tangent
    // point.
    kPointOnTangentLine = 6,
    // The two points lie on opposite sides of the line.
    kPointsOnOppositeSides = 7,
    // Three parallel lines, no two of them coincident.
    kThreeParallelLines = 8,
    // The point lies outside the strip between two parallel lines.
    kPointOutsideStrip = 9,
    // The tangent point lies on the second line.
    kTangentPointOnSecondLine = 10,
    // The three lines pass through one point.
    kLinesThroughOnePoint = 11,
    // The centre point lies on the ellipse, or is the centre of a degenerate
    // ellipse.
    kCentreOnEllipse = 12,
    // The equations have no real solution, or two lines that should cross do
    // not.
    kNoRealSolution = 13,
};

}  // namespace KvGeTangentCircleStatus

// kSameCircle: the two circles are the same circle. kPointAtDegenerateCentre:
// the point coincides with the centre of a circle of zero radius. kInside: the
// point lies inside the circle, or one circle lies inside the other.
// kConcentric: the two circles are concentric.
namespace KvGeTangentLineStatus {

enum : int { kOk = 0, kSameCircle = 1, kPointAtDegenerateCentre = 2, kInside = 3, kConcentric = 4 };

}  // namespace KvGeTangentLineStatus

// The circular arc handles: the three-point set (5 to 8: two of the points
// coincide, or all three lie on one line) and the tangent from a point (9 to
// 11: a coordinate of the point is too large to work with; no tangent of the
// arc passes through it, because it lies on the circle beyond the arc or every
// tangent through it touches the circle beyond the arc; it lies inside the
// circle).
namespace KvGeArcStatus {

enum : int { kOk = 0 };
enum : int {
    kFirstAndSecondPointsCoincide = 5, kFirstAndThirdPointsCoincide = 6,
    kSecondAndThirdPointsCoincide = 7, kPointsOnOneLine = 8
};
enum : int { kPointTooFarOut = 9, kNoTangentThroughPoint = 10, kPointInsideCircle = 11 };

}  // namespace KvGeArcStatus

