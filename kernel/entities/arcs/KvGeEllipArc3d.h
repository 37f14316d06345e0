#pragma once

#include "kernel/entities/curve/KvGeCurve3d.h"

class KvGeCircArc3d;
class KvGeImpEllipArc3d;
class KvGeLinearEnt3d;
class KvGePlanarEnt;
class KvGePlane;

// Public handle of an elliptical arc in space, type 17. The point at angle a
// is center + majorRadius cos(a) majorAxis + minorRadius sin(a) minorAxis.
class KvGeEllipArc3d : public KvGeCurve3d {
public:
    // The unit circle in the xy plane.
    KvGeEllipArc3d() noexcept;
    KvGeEllipArc3d(const KvGeEllipArc3d& other) noexcept = default;
    // The circular arc's geometry and angles, as an elliptical arc.
    explicit KvGeEllipArc3d(const KvGeCircArc3d& arc) noexcept;
    // The full ellipse.
    KvGeEllipArc3d(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                   const KvGeVector3d& minorAxis, double majorRadius, double minorRadius) noexcept;
    KvGeEllipArc3d(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                   const KvGeVector3d& minorAxis, double majorRadius, double minorRadius,
                   double startAngle, double endAngle) noexcept;
    ~KvGeEllipArc3d() override = default;
    KvGeEllipArc3d& operator=(const KvGeEllipArc3d& other) noexcept;

    KvGePoint3d center() const;
    KvGeVector3d majorAxis() const;
    KvGeVector3d minorAxis() const;
    double majorRadius() const;
    double minorRadius() const;
    double startAng() const;
    double endAng() const;
    KvGePoint3d startPoint() const;
    KvGePoint3d endPoint() const;
    KvGeVector3d normal() const;
    bool isCircular(const KvGeTol& tol = kvGeGlobalTol) const;
    // Strictly inside the full ellipse.
    bool isInside(const KvGePoint3d& point, const KvGeTol& tol = kvGeGlobalTol) const;
    // The plane becomes the arc's plane.
    void getPlane(KvGePlane& plane) const;
    // The point on the arc; the plane's point goes out.
    KvGePoint3d closestPointToPlane(const KvGePlanarEnt& plane, KvGePoint3d& pointOnPlane,
                                    const KvGeTol& tol = kvGeGlobalTol) const;

    bool intersectWith(const KvGeLinearEnt3d& line, int& count, KvGePoint3d& p1, KvGePoint3d& p2,
                       const KvGeTol& tol = kvGeGlobalTol) const;
    bool intersectWith(const KvGePlanarEnt& plane, int& count, KvGePoint3d& p1, KvGePoint3d& p2,
                       const KvGeTol& tol = kvGeGlobalTol) const;
    bool projIntersectWith(const KvGeLinearEnt3d& line, const KvGeVector3d& projDir, int& count,
                           KvGePoint3d& onArc1, KvGePoint3d& onArc2, KvGePoint3d& onLine1,
                           KvGePoint3d& onLine2, const KvGeTol& tol = kvGeGlobalTol) const;

    KvGeEllipArc3d& set(const KvGeCircArc3d& arc);
    KvGeEllipArc3d& set(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                        const KvGeVector3d& minorAxis, double majorRadius, double minorRadius);
    KvGeEllipArc3d& set(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                        const KvGeVector3d& minorAxis, double majorRadius, double minorRadius,
                        double startAngle, double endAngle);
    KvGeEllipArc3d& setAngles(double startAngle, double endAngle);
    KvGeEllipArc3d& setAxes(const KvGeVector3d& majorAxis, const KvGeVector3d& minorAxis);
    KvGeEllipArc3d& setCenter(const KvGePoint3d& center);
    KvGeEllipArc3d& setMajorRadius(double radius);
    KvGeEllipArc3d& setMinorRadius(double radius);

protected:
    KvGeImpEllipArc3d* arcImp() const noexcept;
};
