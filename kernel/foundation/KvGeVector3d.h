#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeTol.h"

// 3-D vector: three doubles and nothing else.
class KvGeVector3d : public KvGeHeapObject<KvGeVector3d> {
public:
    constexpr KvGeVector3d() noexcept = default;
    constexpr KvGeVector3d(double xx, double yy, double zz) noexcept : x(xx), y(yy), z(zz) {}

    constexpr double squaredLength() const noexcept { return x * x + y * y + z * z; }
    constexpr bool isZeroLength(const KvGeTol& tol = kvGeGlobalTol) const noexcept {
        return squaredLength() <= tol.vectorTolerance() * tol.vectorTolerance();
    }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
