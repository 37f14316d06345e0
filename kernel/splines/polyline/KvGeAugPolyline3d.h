#pragma once

#include "kernel/splines/polyline/KvGePolyline3d.h"

class KvGeImpAugPolyline3d;
class KvGeVector3dArray;

// Public handle of an augmented polyline, type 41: a polyline with the
// first and second derivatives of its source curve at the vertices.
class KvGeAugPolyline3d : public KvGePolyline3d {
public:
    KvGeAugPolyline3d() noexcept;
    // The vectors are the first derivatives at the points.
    KvGeAugPolyline3d(const KvGePoint3dArray& points, const KvGeVector3dArray& vectors) noexcept;
    KvGeAugPolyline3d(const KvGeKnotVector& knots, const KvGePoint3dArray& points,
                      const KvGeVector3dArray& vectors) noexcept;
    // The curve's adaptive samples between the parameters, with both
    // derivative arrays; the curve must outlive later derivative requests.
    KvGeAugPolyline3d(const KvGeCurve3d& curve, double from, double to, double approxEps);
    KvGeAugPolyline3d(const KvGeAugPolyline3d& other) noexcept = default;
    ~KvGeAugPolyline3d() override = default;
    KvGeAugPolyline3d& operator=(const KvGeAugPolyline3d& other) noexcept;

    double approxTolerance() const;
    KvGeAugPolyline3d& setApproxTolerance(double approxEps);

    void getPoints(KvGePoint3dArray& points) const;
    KvGePoint3d pointAt(int index) const;
    KvGeAugPolyline3d& setPointAt(int index, const KvGePoint3d& point);

    // First derivatives.
    void getD1Vectors(KvGeVector3dArray& vectors) const;
    KvGeVector3d vectorAt(int index) const;
    KvGeAugPolyline3d& setVectorAt(int index, const KvGeVector3d& vector);

    void getD2Vectors(KvGeVector3dArray& vectors) const;
    KvGeVector3d d2At(int index) const;
    KvGeAugPolyline3d& setD2At(int index, const KvGeVector3d& vector);

private:
    KvGeImpAugPolyline3d* augImp() const noexcept;
};
