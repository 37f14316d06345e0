#pragma once

#include "kernel/foundation/KvGeVector2d.h"
#include "platform/engine/ZTVectorT.h"
#include "platform/runtime/String.h"

namespace Velmora::Zentara::Managed {

// A 2-D point or vector, crossing to the engine and the kernel unchanged.
struct ZTVector2d {
    ZTVector2d() noexcept = default;
    ZTVector2d(double dx, double dy) noexcept : x(dx), y(dy) {}
    explicit ZTVector2d(const KvGeVector2d& kvGeVector) noexcept
        : x(kvGeVector.x), y(kvGeVector.y) {}
    explicit ZTVector2d(const Foundation::ZTVector2T<double>& orvixVector) noexcept
        : x(orvixVector.x), y(orvixVector.y) {}

    friend ZTVector2d operator+(const ZTVector2d& v1, const ZTVector2d& v2) noexcept {
        return {v1.x + v2.x, v1.y + v2.y};
    }
    friend ZTVector2d operator-(const ZTVector2d& v1, const ZTVector2d& v2) noexcept {
        return {v1.x - v2.x, v1.y - v2.y};
    }
    // Scalar first only.
    friend ZTVector2d operator*(double s, const ZTVector2d& v2) noexcept {
        return {s * v2.x, s * v2.y};
    }

    Foundation::ZTVector2T<double> ToOrVixObject() const noexcept {
        return Foundation::ZTVector2T<double>(x, y);
    }
    // The kernel's two-component vector, whatever the name says.
    KvGeVector2d ToKvGeVector3D() const noexcept { return KvGeVector2d(x, y); }

    // "(x, y)", each in the default text of a double, in the current culture.
    Runtime::String ToString() const;

    double x = 0.0;
    double y = 0.0;
};

}  // namespace Velmora::Zentara::Managed
