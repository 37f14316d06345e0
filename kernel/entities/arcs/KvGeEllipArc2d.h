#pragma once

#include "kernel/entities/curve/KvGeCurve2d.h"

class KvGeCircArc2d;
class KvGeImpEllipArc3d;
class KvGeLinearEnt2d;

// Public handle of a planar elliptical arc, type 16: an elliptical arc of
// the plane z = 0.
class KvGeEllipArc2d : public KvGeCurve2d {
public:
    // The unit circle about the origin.
    KvGeEllipArc2d() noexcept;
    KvGeEllipArc2d(const KvGeEllipArc2d& other) noexcept = default;
    // The circular arc's geometry and angles, as an elliptical arc.
    explicit KvGeEllipArc2d(const KvGeCircArc2d& arc) noexcept;
    // The full ellipse.
    KvGeEllipArc2d(const KvGePoint2d& center, const KvGeVector2d& majorAxis,
                   const KvGeVector2d& minorAxis, double majorRadius, double minorRadius) noexcept;
    KvGeEllipArc2d(const KvGePoint2d& center, const KvGeVector2d& majorAxis,
                   const KvGeVector2d& minorAxis, double majorRadius, double minorRadius,
                   double startAngle, double endAngle) noexcept;
    ~KvGeEllipArc2d() = default;
    KvGeEllipArc2d& operator=(const KvGeEllipArc2d& other) noexcept;

    KvGePoint2d center() const;
    KvGeVector2d majorAxis() const;
    KvGeVector2d minorAxis() const;
    double majorRadius() const;
    double minorRadius() const;
    double startAng() const;
    double endAng() const;
    KvGePoint2d startPoint() const;
    KvGePoint2d endPoint() const;
    bool isCircular(const KvGeTol& tol = kvGeGlobalTol) const;
    // The minor axis lies clockwise of the major.
    bool isClockWise() const;
    // Strictly inside the full ellipse.
    bool isInside(const KvGePoint2d& point, const KvGeTol& tol = kvGeGlobalTol) const;

    bool intersectWith(const KvGeLinearEnt2d& line, int& count, KvGePoint2d& p1, KvGePoint2d& p2,
                       const KvGeTol& tol = kvGeGlobalTol) const;

    KvGeEllipArc2d& set(const KvGeCircArc2d& arc);
    KvGeEllipArc2d& set(const KvGePoint2d& center, const KvGeVector2d& majorAxis,
                        const KvGeVector2d& minorAxis, double majorRadius, double minorRadius);
    KvGeEllipArc2d& set(const KvGePoint2d& center, const KvGeVector2d& majorAxis,
                        const KvGeVector2d& minorAxis, double majorRadius, double minorRadius,
                        double startAngle, double endAngle);
    KvGeEllipArc2d& setAngles(double startAngle, double endAngle);
    KvGeEllipArc2d& setAxes(const KvGeVector2d& majorAxis, const KvGeVector2d& minorAxis);
    KvGeEllipArc2d& setCenter(const KvGePoint2d& center);
    KvGeEllipArc2d& setMajorRadius(double radius);
    KvGeEllipArc2d& setMinorRadius(double radius);

private:
    KvGeImpEllipArc3d* arcImp() const noexcept;
};
