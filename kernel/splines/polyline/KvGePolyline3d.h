#pragma once

#include "kernel/splines/base/KvGeSplineEnt3d.h"

class KvGeImpPolyline3d;
class KvGeKnotVector;
class KvGePoint3dArray;

// Public handle of a 3-D polyline, type 40.
class KvGePolyline3d : public KvGeSplineEnt3d {
public:
    // No vertices.
    KvGePolyline3d() noexcept;
    // Through the points with chord-length knots, not periodic.
    explicit KvGePolyline3d(const KvGePoint3dArray& points) noexcept;
    KvGePolyline3d(const KvGeKnotVector& knots, const KvGePoint3dArray& points) noexcept;
    // The curve's adaptive samples within the chordal tolerance.
    KvGePolyline3d(const KvGeCurve3d& curve, double approxEps);
    KvGePolyline3d(const KvGePolyline3d& other) noexcept = default;
    ~KvGePolyline3d() override = default;
    KvGePolyline3d& operator=(const KvGePolyline3d& other) noexcept;

    int numPoints() const;
    KvGePoint3d pointAt(int index) const;
    // Moves the vertex; the knots stay.
    KvGePolyline3d& setPointAt(int index, const KvGePoint3d& point);

protected:
    // Owns the given implementation (the derived handles' own kinds).
    explicit KvGePolyline3d(KvGeImpPolyline3d* imp) noexcept;
    KvGeImpPolyline3d* polylineImp() const noexcept;
};
