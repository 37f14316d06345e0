#pragma once

#include "kernel/entities/KvGeEntity2d.h"
#include "kernel/entities/KvGeEntity3d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3d.h"

// Public bases of the handles that stand for one point: positions, points on
// curves and points on surfaces. Copies and assignments hold a clone, as for
// every handle; the point is the implementation's (the origin without one).
class KvGePointEnt3d : public KvGeEntity3d {
public:
    KvGePointEnt3d() noexcept = default;
    KvGePointEnt3d(const KvGePointEnt3d& other) noexcept = default;
    KvGePointEnt3d& operator=(const KvGePointEnt3d& other) noexcept = default;
    ~KvGePointEnt3d() override = default;

    KvGePoint3d point() const;
};

// The 2-D base: the point of the implementation without its z.
class KvGePointEnt2d : public KvGeEntity2d {
public:
    KvGePointEnt2d() noexcept = default;
    KvGePointEnt2d(const KvGePointEnt2d& other) noexcept = default;
    KvGePointEnt2d& operator=(const KvGePointEnt2d& other) noexcept = default;
    ~KvGePointEnt2d() = default;

    KvGePoint2d point() const;
};
