#pragma once

namespace Velmora::Kestrion::Model {

// The host's point: three doubles, kept as given.
class KestrionPoint {
public:
    KestrionPoint(double x, double y, double z) noexcept : mX(x), mY(y), mZ(z) {}

    double get_X() const noexcept { return mX; }
    double get_Y() const noexcept { return mY; }
    double get_Z() const noexcept { return mZ; }

private:
    double mX;
    double mY;
    double mZ;
};

}  // namespace Velmora::Kestrion::Model
