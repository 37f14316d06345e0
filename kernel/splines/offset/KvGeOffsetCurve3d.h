#pragma once

#include "kernel/entities/curve/KvGeCurve3d.h"
#include "kernel/foundation/KvGeMatrix3d.h"

class KvGeImpOffsetCurve3d;

// Public handle of a 3-D exact offset curve, type 64. The base curve stays
// shared with the handle it came from; an offset of an offset stays a chain.
class KvGeOffsetCurve3d : public KvGeCurve3d {
public:
    KvGeOffsetCurve3d(const KvGeCurve3d& curve, const KvGeVector3d& planeNormal,
                      double distance) noexcept;
    KvGeOffsetCurve3d(const KvGeOffsetCurve3d& other) noexcept = default;
    ~KvGeOffsetCurve3d() override = default;
    KvGeOffsetCurve3d& operator=(const KvGeOffsetCurve3d& other) noexcept;

    // The handle standing for the base; the caller does not own it.
    const KvGeCurve3d* curve() const;
    KvGeVector3d normal() const;
    double offsetDistance() const;
    // Whether the offset runs with the base's parametrisation.
    bool paramDirection() const;
    // The identity when the offset was never transformed.
    KvGeMatrix3d transformation() const;

    KvGeOffsetCurve3d& setCurve(const KvGeCurve3d& curve);
    KvGeOffsetCurve3d& setNormal(const KvGeVector3d& normal);
    KvGeOffsetCurve3d& setOffsetDistance(double distance);

private:
    KvGeImpOffsetCurve3d* offsetImp() const noexcept;
};
