#pragma once

#include "kernel/foundation/KvGeHeapObject.h"

namespace Velmora::Zentara::Foundation {

// An angle in radians, kept in [-pi, pi] by every operation except
// setRadians and multiplyByAndRound.
class ZTAngle : public KvGeHeapObject<ZTAngle> {
public:
    ZTAngle() noexcept = default;
    explicit ZTAngle(double radians) noexcept : mRadians(normalize(radians)) {}
    ~ZTAngle() = default;

    static ZTAngle createFromRadians(double radians) noexcept { return ZTAngle(radians); }
    static ZTAngle createFromDegrees(double degrees) noexcept;

    double getRadians() const noexcept { return mRadians; }
    double getDegrees() const noexcept;
    void setRadians(double radians) noexcept { mRadians = radians; }

    ZTAngle operator+(const ZTAngle& other) const noexcept {
        return ZTAngle(mRadians + other.mRadians);
    }
    ZTAngle operator-(const ZTAngle& other) const noexcept {
        return ZTAngle(mRadians - other.mRadians);
    }
    ZTAngle& operator+=(const ZTAngle& other) noexcept {
        mRadians = normalize(mRadians + other.mRadians);
        return *this;
    }
    ZTAngle& operator-=(const ZTAngle& other) noexcept {
        mRadians = normalize(mRadians - other.mRadians);
        return *this;
    }

    ZTAngle multiplyBy(double factor) const noexcept { return ZTAngle(mRadians * factor); }
    // The normalised value times the factor, rounded half away from zero and
    // left outside [-pi, pi] when it lands there.
    ZTAngle multiplyByAndRound(double factor) const noexcept;

    // Brings a value into [-pi, pi]; pi, -pi and not-a-number stay as they are.
    static double normalize(double radians) noexcept;

private:
    double mRadians = 0.0;
};

}  // namespace Velmora::Zentara::Foundation
