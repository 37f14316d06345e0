#pragma once

#include <cmath>

#include "kernel/foundation/KvGeHeapObject.h"

namespace Velmora::Zentara::Foundation {

inline constexpr double kZTPi = 3.141592653589793;
inline constexpr double kZTTwoPi = 6.283185307179586;

// Stateless numeric helpers of the engine.
class ZTMath : public KvGeHeapObject<ZTMath> {
public:
    // Within the tolerance of each other, bound included; never for a not-a-number value.
    static bool equals(double a, double b, double tolerance) noexcept {
        return std::fabs(a - b) <= tolerance;
    }
    static bool equals(float a, float b, float tolerance) noexcept {
        return std::fabs(a - b) <= tolerance;
    }

    // Multiply first, then divide, so that 180 degrees gives pi exactly.
    static double toRadians(double degrees) noexcept { return degrees * kZTPi / 180.0; }
    static double toDegrees(double radians) noexcept { return radians * 180.0 / kZTPi; }

    // A coordinate this close to zero marks a point without a measurement.
    static bool isBadPoint(float value) noexcept { return std::fabs(value) < 1e-05f; }
};

}  // namespace Velmora::Zentara::Foundation
