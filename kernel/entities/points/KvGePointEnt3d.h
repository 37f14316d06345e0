#pragma once

#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/foundation/KvGePoint3d.h"

class KvGeImpPointEnt3d;

// Public base handle of the entities that stand for one point: positions,
// points on curves and points on surfaces.
class KvGePointEnt3d : public KvGeEntity3d {
public:
    // No implementation.
    KvGePointEnt3d() noexcept = default;
    KvGePointEnt3d(const KvGePointEnt3d& other) noexcept = default;
    ~KvGePointEnt3d() override = default;
    KvGePointEnt3d& operator=(const KvGePointEnt3d& other) noexcept;

    // The origin when there is no implementation.
    KvGePoint3d point() const;

protected:
    KvGeImpPointEnt3d* pointImp() const noexcept;
};
