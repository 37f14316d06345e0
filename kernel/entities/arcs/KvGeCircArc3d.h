#pragma once

#include "kernel/entities/arcs/KvGeConstructionStatus.h"
#include "kernel/entities/curve/KvGeCurve3d.h"

class KvGeImpEllipArc3d;
class KvGeLinearEnt3d;
class KvGePlanarEnt;
class KvGePlane;

// Public handle of a circular arc in space, type 11. The point at angle a is
// center + radius cos(a) refVec + radius sin(a) (normal x refVec).
class KvGeCircArc3d : public KvGeCurve3d {
public:
    // The unit circle in the xy plane.
    KvGeCircArc3d() noexcept;
    KvGeCircArc3d(const KvGeCircArc3d& other) noexcept = default;
    // The arc from p1 through p2 to p3.
    KvGeCircArc3d(const KvGePoint3d& p1, const KvGePoint3d& p2, const KvGePoint3d& p3);
    // The full circle about the normal.
    KvGeCircArc3d(const KvGePoint3d& center, const KvGeVector3d& normal, double radius) noexcept;
    KvGeCircArc3d(const KvGePoint3d& center, const KvGeVector3d& normal, const KvGeVector3d& refVec,
                  double radius, double startAngle, double endAngle) noexcept;
    ~KvGeCircArc3d() override = default;
    KvGeCircArc3d& operator=(const KvGeCircArc3d& other) noexcept;

    KvGePoint3d center() const;
    double radius() const;
    double startAngle() const;
    double endAngle() const;
    KvGePoint3d startPoint() const;
    KvGePoint3d endPoint() const;
    KvGeVector3d refVec() const;
    KvGeVector3d normal() const;
    // The plane becomes the arc's plane.
    void getPlane(KvGePlane& plane) const;
    // The point on the arc; the plane's point goes out.
    KvGePoint3d closestPointToPlane(const KvGePlanarEnt& plane, KvGePoint3d& pointOnPlane,
                                    const KvGeTol& tol = kvGeGlobalTol) const;

    bool intersectWith(const KvGeCircArc3d& arc, int& count, KvGePoint3d& p1, KvGePoint3d& p2,
                       const KvGeTol& tol = kvGeGlobalTol) const;
    bool intersectWith(const KvGeLinearEnt3d& line, int& count, KvGePoint3d& p1, KvGePoint3d& p2,
                       const KvGeTol& tol = kvGeGlobalTol) const;
    bool intersectWith(const KvGePlanarEnt& plane, int& count, KvGePoint3d& p1, KvGePoint3d& p2,
                       const KvGeTol& tol = kvGeGlobalTol) const;
    bool projIntersectWith(const KvGeLinearEnt3d& line, const KvGeVector3d& projDir, int& count,
                           KvGePoint3d& onArc1, KvGePoint3d& onArc2, KvGePoint3d& onLine1,
                           KvGePoint3d& onLine2, const KvGeTol& tol = kvGeGlobalTol) const;
    // Strictly inside the full circle.
    bool isInside(const KvGePoint3d& point, const KvGeTol& tol = kvGeGlobalTol) const;

    KvGeCircArc3d& set(const KvGePoint3d& p1, const KvGePoint3d& p2, const KvGePoint3d& p3);
    // status takes a KvGeArcStatus code; two points that coincide, or points
    // on one line, leave the arc unchanged.
    KvGeCircArc3d& set(const KvGePoint3d& p1, const KvGePoint3d& p2, const KvGePoint3d& p3,
                       int& status);
    KvGeCircArc3d& set(const KvGePoint3d& center, const KvGeVector3d& normal, double radius);
    KvGeCircArc3d& set(const KvGePoint3d& center, const KvGeVector3d& normal,
                       const KvGeVector3d& refVec, double radius, double startAngle,
                       double endAngle);
    // Tangent to three curves, the parameters near the points of contact.
    KvGeCircArc3d& set(const KvGeCurve3d& curve1, const KvGeCurve3d& curve2,
                       const KvGeCurve3d& curve3, double& param1, double& param2, double& param3,
                       bool& success);
    // The fillet of the radius between two curves.
    KvGeCircArc3d& set(const KvGeCurve3d& curve1, const KvGeCurve3d& curve2, double radius,
                       double& param1, double& param2, bool& success);
    KvGeCircArc3d& setAngles(double startAngle, double endAngle);
    KvGeCircArc3d& setAxes(const KvGeVector3d& normal, const KvGeVector3d& refVec);
    KvGeCircArc3d& setCenter(const KvGePoint3d& center);
    KvGeCircArc3d& setRadius(double radius);

    // The tangent line at a point of the arc's plane.
    bool tangent(const KvGePoint3d& point, KvGeLine3d& line,
                 const KvGeTol& tol = kvGeGlobalTol) const;
    // A line through the point that touches the arc: its tangent at a point
    // of the arc, else a tangent of its circle from outside whose point of
    // contact lies on the arc. status takes a KvGeArcStatus code for a point
    // too far out, inside the circle, or on no such line.
    bool tangent(const KvGePoint3d& point, KvGeLine3d& line, const KvGeTol& tol,
                 int& status) const;

protected:
    KvGeImpEllipArc3d* arcImp() const noexcept;
};
