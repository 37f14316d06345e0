#pragma once

#include "kernel/entities/linear/KvGeLinearEnt2d.h"

// Public handle of a 2-D ray bounded below at 0, type 26.
class KvGeRay2d : public KvGeLinearEnt2d {
public:
    // From the origin along the x axis.
    KvGeRay2d() noexcept;
    // From the start through the second point.
    KvGeRay2d(const KvGePoint2d& start, const KvGePoint2d& through) noexcept;
    KvGeRay2d(const KvGePoint2d& origin, const KvGeVector2d& direction) noexcept;
    KvGeRay2d(const KvGeRay2d& other) noexcept = default;
    ~KvGeRay2d() = default;
    KvGeRay2d& operator=(const KvGeRay2d& other) noexcept;

    // Each notifies the implementation's dependants.
    KvGeRay2d& set(const KvGePoint2d& start, const KvGePoint2d& through);
    KvGeRay2d& set(const KvGePoint2d& origin, const KvGeVector2d& direction);
};
