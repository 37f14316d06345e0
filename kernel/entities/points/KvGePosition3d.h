#pragma once

#include "kernel/entities/points/KvGePointEnt2d.h"
#include "kernel/entities/points/KvGePointEnt3d.h"

// A free point of space (type 5) over a position implementation; the point
// is read through KvGePointEnt3d::point.
class KvGePosition3d : public KvGePointEnt3d {
public:
    KvGePosition3d();
    explicit KvGePosition3d(const KvGePoint3d& point);
    KvGePosition3d(double x, double y, double z);
    KvGePosition3d(const KvGePosition3d& other) noexcept = default;
    KvGePosition3d& operator=(const KvGePosition3d& other) noexcept = default;
    ~KvGePosition3d() override = default;

    // Each notifies modified.
    KvGePosition3d& set(const KvGePoint3d& point);
    KvGePosition3d& set(double x, double y, double z);
};

// A free point of the plane (type 4) over a position implementation at z = 0.
class KvGePosition2d : public KvGePointEnt2d {
public:
    KvGePosition2d();
    explicit KvGePosition2d(const KvGePoint2d& point);
    KvGePosition2d(double x, double y);
    KvGePosition2d(const KvGePosition2d& other) noexcept = default;
    KvGePosition2d& operator=(const KvGePosition2d& other) noexcept = default;
    ~KvGePosition2d() = default;

    // Each notifies modified.
    KvGePosition2d& set(const KvGePoint2d& point);
    KvGePosition2d& set(double x, double y);
};
