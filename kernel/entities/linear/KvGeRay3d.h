#pragma once

#include "kernel/entities/linear/KvGeLinearEnt3d.h"

// Public handle of a 3-D ray bounded below at 0, type 27.
class KvGeRay3d : public KvGeLinearEnt3d {
public:
    // From the origin along the x axis.
    KvGeRay3d() noexcept;
    // From the start through the second point.
    KvGeRay3d(const KvGePoint3d& start, const KvGePoint3d& through) noexcept;
    KvGeRay3d(const KvGePoint3d& origin, const KvGeVector3d& direction) noexcept;
    KvGeRay3d(const KvGeRay3d& other) noexcept = default;
    ~KvGeRay3d() override = default;
    KvGeRay3d& operator=(const KvGeRay3d& other) noexcept;

    // Each notifies the implementation's dependants.
    KvGeRay3d& set(const KvGePoint3d& start, const KvGePoint3d& through);
    KvGeRay3d& set(const KvGePoint3d& origin, const KvGeVector3d& direction);
};
