#include "platform/engine/ZTAngle.h"

#include <cmath>

#include "platform/engine/ZTMath.h"

namespace Velmora::Zentara::Foundation {

namespace {

// Below this magnitude r - floor(r / 2pi) * 2pi lands within a few turns of
// [0, 2pi), so the stepping loops end at once. Above it the product's
// rounding error can exceed 2pi and a loop that subtracts 2pi would never
// get anywhere, so the exact remainder takes over.
constexpr double kFormulaLimit = 4503599627370496.0;  // 2^52

}  // namespace

double ZTAngle::normalize(double r) noexcept {
    if (r > kZTPi || r < -kZTPi) {
        if (std::fabs(r) < kFormulaLimit) {
            r = r - std::floor(r / kZTTwoPi) * kZTTwoPi;
        } else {
            // Exact, and already within [-pi, pi]; an infinity gives not-a-number.
            r = std::remainder(r, kZTTwoPi);
        }
        while (r > kZTPi) r = r - kZTTwoPi;
        while (r < -kZTPi) r = r + kZTTwoPi;
    }
    return r;
}

ZTAngle ZTAngle::createFromDegrees(double degrees) noexcept {
    return ZTAngle(ZTMath::toRadians(degrees));
}

double ZTAngle::getDegrees() const noexcept { return ZTMath::toDegrees(mRadians); }

ZTAngle ZTAngle::multiplyByAndRound(double factor) const noexcept {
    ZTAngle result;
    result.mRadians = std::round(normalize(mRadians) * factor);
    return result;
}

}  // namespace Velmora::Zentara::Foundation
