#pragma once

#include "kernel/splines/base/KvGeSplineEnt2d.h"

class KvGeImpPolyline3d;
class KvGeKnotVector;
class KvGePoint2dArray;

// Public handle of a 2-D polyline, type 34 (stored -34).
class KvGePolyline2d : public KvGeSplineEnt2d {
public:
    KvGePolyline2d() noexcept;
    explicit KvGePolyline2d(const KvGePoint2dArray& points) noexcept;
    KvGePolyline2d(const KvGeKnotVector& knots, const KvGePoint2dArray& points) noexcept;
    KvGePolyline2d(const KvGeCurve2d& curve, double approxEps);
    KvGePolyline2d(const KvGePolyline2d& other) noexcept = default;
    ~KvGePolyline2d() = default;
    KvGePolyline2d& operator=(const KvGePolyline2d& other) noexcept;

    int numPoints() const;
    KvGePoint2d pointAt(int index) const;
    // Moves the vertex; the knots stay.
    KvGePolyline2d& setPointAt(int index, const KvGePoint2d& point);

    // Whether every vertex of the other lies inside this closed polyline.
    bool encloses(const KvGePolyline2d& other, const KvGeTol& tol = kvGeGlobalTol) const;

protected:
    KvGeImpPolyline3d* polylineImp() const noexcept;
};
