#pragma once

#include "kernel/foundation/KvGeHeapObject.h"

// The two distances below which points and vectors count as equal.
class KvGeTol : public KvGeHeapObject<KvGeTol> {
public:
    constexpr KvGeTol() noexcept = default;
    constexpr KvGeTol(double pointTol, double vectorTol) noexcept
        : mPointTol(pointTol), mVectorTol(vectorTol) {}

    constexpr double pointTolerance() const noexcept { return mPointTol; }
    constexpr double vectorTolerance() const noexcept { return mVectorTol; }
    constexpr void setPointTolerance(double tol) noexcept { mPointTol = tol; }
    constexpr void setVectorTolerance(double tol) noexcept { mVectorTol = tol; }

private:
    double mPointTol = 1e-10;
    double mVectorTol = 1e-12;
};

// Used wherever an operation is given no tolerance; never modified.
inline constexpr KvGeTol kvGeGlobalTol{};
