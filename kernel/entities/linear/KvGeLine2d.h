#pragma once

#include "kernel/entities/linear/KvGeLinearEnt2d.h"

// Public handle of an unbounded 2-D line, type 18.
class KvGeLine2d : public KvGeLinearEnt2d {
public:
    // Through the origin along the x axis.
    KvGeLine2d() noexcept;
    // Through both points; the direction is end - start.
    KvGeLine2d(const KvGePoint2d& start, const KvGePoint2d& end) noexcept;
    KvGeLine2d(const KvGePoint2d& point, const KvGeVector2d& direction) noexcept;
    KvGeLine2d(const KvGeLine2d& other) noexcept = default;
    ~KvGeLine2d() = default;
    KvGeLine2d& operator=(const KvGeLine2d& other) noexcept;

    // Each notifies the implementation's dependants.
    KvGeLine2d& set(const KvGePoint2d& start, const KvGePoint2d& end);
    KvGeLine2d& set(const KvGePoint2d& point, const KvGeVector2d& direction);

    static const KvGeLine2d kXAxis;
    static const KvGeLine2d kYAxis;
};
