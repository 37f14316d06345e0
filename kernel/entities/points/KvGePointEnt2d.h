#pragma once

#include "kernel/entities/core/KvGeEntity2d.h"
#include "kernel/foundation/KvGePoint2d.h"

class KvGeImpPointEnt3d;

// Public base handle of the 2-D point entities.
class KvGePointEnt2d : public KvGeEntity2d {
public:
    // No implementation.
    KvGePointEnt2d() noexcept = default;
    KvGePointEnt2d(const KvGePointEnt2d& other) noexcept = default;
    ~KvGePointEnt2d() = default;
    KvGePointEnt2d& operator=(const KvGePointEnt2d& other) noexcept;

    // The origin when there is no implementation.
    KvGePoint2d point() const;

protected:
    KvGeImpPointEnt3d* pointImp() const noexcept;
};
