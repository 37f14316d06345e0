#pragma once

#include "kernel/entities/arcs/KvGeConstructionStatus.h"
#include "kernel/entities/curve/KvGeCurve2d.h"

class KvGeImpEllipArc3d;
class KvGeLinearEnt2d;
class KvGePointOnCurve2dArray;

// Public handle of a planar circular arc, type 10: a circular arc of the
// plane z = 0. The point at angle a is
//   center + radius cos(a) refVec + radius sin(a) (n x refVec)
// with n = (0, 0, 1) for a counter-clockwise arc, (0, 0, -1) for a
// clockwise one.
class KvGeCircArc2d : public KvGeCurve2d {
public:
    // The unit circle about the origin.
    KvGeCircArc2d() noexcept;
    KvGeCircArc2d(const KvGeCircArc2d& other) noexcept = default;
    // The arc from p1 through p2 to p3.
    KvGeCircArc2d(const KvGePoint2d& p1, const KvGePoint2d& p2, const KvGePoint2d& p3);
    // The arc from start to end with the sagitta (or, with isSagitta false,
    // the bulge: the sagitta over half the chord) to the right.
    KvGeCircArc2d(const KvGePoint2d& start, const KvGePoint2d& end, double value, bool isSagitta);
    KvGeCircArc2d(const KvGePoint2d& center, double radius) noexcept;
    KvGeCircArc2d(const KvGePoint2d& center, double radius, double startAngle, double endAngle,
                  const KvGeVector2d& refVec, bool isClockwise) noexcept;
    ~KvGeCircArc2d() = default;
    KvGeCircArc2d& operator=(const KvGeCircArc2d& other) noexcept;

    KvGePoint2d center() const;
    double radius() const;
    double startAngle() const;
    double endAngle() const;
    KvGePoint2d startPoint() const;
    KvGePoint2d endPoint() const;
    KvGeVector2d refVec() const;
    bool isClockwise() const;
    // Strictly inside the full circle.
    bool isInside(const KvGePoint2d& point, const KvGeTol& tol = kvGeGlobalTol) const;

    KvGeCircArc2d& set(const KvGePoint2d& center, double radius);
    KvGeCircArc2d& set(const KvGePoint2d& center, double radius, double startAngle,
                       double endAngle, const KvGeVector2d& refVec, bool isClockwise);
    KvGeCircArc2d& set(const KvGePoint2d& p1, const KvGePoint2d& p2, const KvGePoint2d& p3);
    // status takes a KvGeArcStatus code; two points that coincide, or points
    // on one line, leave the arc unchanged.
    KvGeCircArc2d& set(const KvGePoint2d& p1, const KvGePoint2d& p2, const KvGePoint2d& p3,
                       int& status);
    KvGeCircArc2d& set(const KvGePoint2d& start, const KvGePoint2d& end, double value,
                       bool isSagitta);
    KvGeCircArc2d& set(const KvGeCurve2d& curve1, const KvGeCurve2d& curve2,
                       const KvGeCurve2d& curve3, double& param1, double& param2, double& param3,
                       bool& success);
    KvGeCircArc2d& set(const KvGeCurve2d& curve1, const KvGeCurve2d& curve2, double radius,
                       double& param1, double& param2, bool& success);
    // The fillet of the radius between two lines, on the sides of the points.
    bool setFillet(double radius, const KvGeLinearEnt2d& line1, const KvGePoint2d& point1,
                   const KvGeLinearEnt2d& line2, const KvGePoint2d& point2);
    KvGeCircArc2d& setAngles(double startAngle, double endAngle);
    KvGeCircArc2d& setCenter(const KvGePoint2d& center);
    KvGeCircArc2d& setRadius(double radius);
    // The sense of the arc stays.
    KvGeCircArc2d& setRefVec(const KvGeVector2d& refVec);
    // The rest of the circle, run the other way.
    KvGeCircArc2d& takeComplement();

    bool intersectWith(const KvGeCircArc2d& arc, int& count, KvGePoint2d& p1, KvGePoint2d& p2,
                       const KvGeTol& tol = kvGeGlobalTol) const;
    bool intersectWith(const KvGeLinearEnt2d& line, int& count, KvGePoint2d& p1, KvGePoint2d& p2,
                       const KvGeTol& tol = kvGeGlobalTol) const;
    bool tangent(const KvGePoint2d& point, KvGeLine2d& line,
                 const KvGeTol& tol = kvGeGlobalTol) const;
    // A line through the point that touches the arc: its tangent at a point
    // of the arc, else a tangent of its circle from outside whose point of
    // contact lies on the arc. status takes a KvGeArcStatus code for a point
    // too far out, inside the circle, or on no such line.
    bool tangent(const KvGePoint2d& point, KvGeLine2d& line, const KvGeTol& tol,
                 int& status) const;
    // The points of contact of the tangents from the point.
    bool tangent(const KvGePoint2d& point, KvGePointOnCurve2dArray& points,
                 const KvGeTol& tol = kvGeGlobalTol) const;
    // The points of contact of the common tangents.
    bool tangent(const KvGeCircArc2d& arc, KvGePointOnCurve2dArray& pointsOnThis,
                 KvGePointOnCurve2dArray& pointsOnArc, const KvGeTol& tol = kvGeGlobalTol) const;

private:
    KvGeImpEllipArc3d* arcImp() const noexcept;
};
