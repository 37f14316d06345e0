#pragma once

#include "kernel/entities/linear/KvGeLinearEnt3d.h"

// Public handle of an unbounded 3-D line, type 19.
class KvGeLine3d : public KvGeLinearEnt3d {
public:
    // Through the origin along the x axis.
    KvGeLine3d() noexcept;
    // Through both points; the direction is end - start.
    KvGeLine3d(const KvGePoint3d& start, const KvGePoint3d& end) noexcept;
    KvGeLine3d(const KvGePoint3d& point, const KvGeVector3d& direction) noexcept;
    KvGeLine3d(const KvGeLine3d& other) noexcept = default;
    ~KvGeLine3d() override = default;
    KvGeLine3d& operator=(const KvGeLine3d& other) noexcept;

    // Each notifies the implementation's dependants.
    KvGeLine3d& set(const KvGePoint3d& start, const KvGePoint3d& end);
    KvGeLine3d& set(const KvGePoint3d& point, const KvGeVector3d& direction);

    static const KvGeLine3d kXAxis;
    static const KvGeLine3d kYAxis;
    static const KvGeLine3d kZAxis;
};
