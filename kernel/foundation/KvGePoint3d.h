#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeTol.h"

// 3-D point: three doubles and nothing else.
class KvGePoint3d : public KvGeHeapObject<KvGePoint3d> {
public:
    constexpr KvGePoint3d() noexcept = default;
    constexpr KvGePoint3d(double xx, double yy, double zz) noexcept : x(xx), y(yy), z(zz) {}

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
