#pragma once

#include "kernel/entities/curve/KvGeCurve2d.h"
#include "kernel/foundation/KvGeMatrix2d.h"

class KvGeImpOffsetCurve3d;

// Public handle of a 2-D exact offset curve, type 63 (stored -63): the
// normal is the z axis, so a positive distance offsets to the left of the
// direction of travel.
class KvGeOffsetCurve2d : public KvGeCurve2d {
public:
    KvGeOffsetCurve2d(const KvGeCurve2d& curve, double distance) noexcept;
    KvGeOffsetCurve2d(const KvGeOffsetCurve2d& other) noexcept = default;
    ~KvGeOffsetCurve2d() = default;
    KvGeOffsetCurve2d& operator=(const KvGeOffsetCurve2d& other) noexcept;

    // The handle standing for the base; the caller does not own it.
    const KvGeCurve2d* curve() const;
    double offsetDistance() const;
    bool paramDirection() const;
    // The stored transform's part in the plane: rows and columns 0, 1, 3.
    KvGeMatrix2d transformation() const;

    KvGeOffsetCurve2d& setCurve(const KvGeCurve2d& curve);
    KvGeOffsetCurve2d& setOffsetDistance(double distance);

private:
    KvGeImpOffsetCurve3d* offsetImp() const noexcept;
};
