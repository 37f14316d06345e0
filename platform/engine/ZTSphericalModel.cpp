/*
 * Maps between directions and the pixels of a regular azimuth and elevation grid. The constructor
 * stores only a grid that isValidGrid accepts; otherwise both counts stay 0, and the mappings
 * refuse because they test against those counts. Cartesian input is turned into angles and then
 * takes the same path as polar input, one axis at a time. The way back starts from cell centres,
 * so a round trip returns the centre of the cell, not the original direction.
 */
#include "platform/engine/ZTSphericalModel.h"

#include <cmath>
#include <limits>

#include "platform/engine/ZTMath.h"

namespace Velmora::Zentara::Foundation {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// How far past an edge, in pixels, rounding may carry an angle that lies on it.
constexpr double kEdge = 1e-9;
// Past this many turns an angle keeps no useful fraction of a turn.
constexpr double kMaxTurns = 1e9;
// Relative slack of start + count·step against the recorded end.
constexpr double kEndSlack = 1e-9;

bool validAxis(std::uint64_t count, const ZTSphericalModel::AngularParameters& a) noexcept {
    if (count == 0 || !std::isfinite(a.start) || !std::isfinite(a.end) || !std::isfinite(a.step) ||
        a.step == 0.0) {
        return false;
    }
    // The slack grows with the larger angle but never drops below 1e-9. With start 0, step 0.1 and
    // count 60, an end of 6 may differ from the computed one by 6e-9.
    const double reached = a.start + double(count) * a.step;
    const double scale = std::fmax(1.0, std::fmax(std::fabs(a.start), std::fabs(a.end)));
    return std::fabs(reached - a.end) <= kEndSlack * scale;
}

// The cell of an angle along one axis, or false outside it.
bool cellOf(double angle, std::uint64_t count, const ZTSphericalModel::AngularParameters& a,
            bool wraps, std::uint64_t& cell) noexcept {
    if (!std::isfinite(angle) || count == 0) return false;
    const double n = double(count);
    double t = (angle - a.start) / a.step;
    // The first try needs no wrapping, which keeps an angle equal to the end in the last cell.
    // Elevations stop here, since a turn added to one has no meaning.
    if (!(t >= -kEdge && t <= n + kEdge)) {
        if (!wraps) return false;
        // Along the step's direction, reduced to one turn from the start. So
        // many turns away that a turn is lost in rounding, a direction means nothing.
        double d = (angle - a.start) * (a.step > 0.0 ? 1.0 : -1.0);
        // An infinite difference fails here too, before fmod could make it not-a-number.
        if (!(std::fabs(d) < kMaxTurns * kZTTwoPi)) return false;
        d = std::fmod(d, kZTTwoPi);
        // fmod keeps the sign of its argument. With start 0, step pi/2 and 4 columns, the angle
        // -pi/4 gives d = 7pi/4, t = 3.5 and column 3.
        if (d < 0.0) d += kZTTwoPi;
        t = d / std::fabs(a.step);
        if (!(t >= -kEdge && t <= n + kEdge)) return false;
    }
    // A t just below 0 belongs to the first cell; its floor would be -1, which an unsigned integer
    // cannot hold.
    if (t < 0.0) t = 0.0;
    // t now lies in [0, count + kEdge]: the conversion cannot overflow.
    cell = t >= n ? count - 1 : static_cast<std::uint64_t>(std::floor(t));
    if (cell >= count) cell = count - 1;
    return true;
}

double centreOf(std::uint64_t cell, const ZTSphericalModel::AngularParameters& a) noexcept {
    return a.start + (double(cell) + 0.5) * a.step;
}

}  // namespace

ZTSphericalModel::ZTSphericalModel(std::uint64_t columns, std::uint64_t rows,
                                   const AngularParameters& azimuth,
                                   const AngularParameters& elevation) noexcept {
    if (!isValidGrid(columns, rows, azimuth, elevation)) return;
    mColumns = columns;
    mRows = rows;
    mAzimuth = azimuth;
    mElevation = elevation;
}

ZTSphericalModel::~ZTSphericalModel() = default;

bool ZTSphericalModel::isValidGrid(std::uint64_t columns, std::uint64_t rows,
                                   const AngularParameters& azimuth,
                                   const AngularParameters& elevation) noexcept {
    if (!validAxis(columns, azimuth) || !validAxis(rows, elevation)) return false;
    // Beyond one turn, two columns would cover the same azimuth.
    if (double(columns) * std::fabs(azimuth.step) > kZTTwoPi * (1.0 + kEndSlack)) return false;
    const double halfPi = kZTPi / 2.0 * (1.0 + kEndSlack);
    // Testing both ends is enough, as every row lies between them.
    return std::fabs(elevation.start) <= halfPi && std::fabs(elevation.end) <= halfPi;
}

ZTSphericalModel::PixelIndex ZTSphericalModel::imageFromPolar(
    const PolarIndex& direction) const noexcept {
    PixelIndex pixel;
    // A refused axis leaves its coordinate at 0, and the other may already be set, so failure must
    // return a fresh kOutside pair rather than this pixel.
    if (!cellOf(direction.azimuth().getRadians(), mColumns, mAzimuth, true, pixel.x) ||
        !cellOf(direction.elevation().getRadians(), mRows, mElevation, false, pixel.y)) {
        return PixelIndex(kOutside, kOutside);
    }
    return pixel;
}

bool ZTSphericalModel::valid(const PolarIndex& direction) const noexcept {
    // kOutside is the largest 64-bit value, so no column count exceeds it and contains rejects it.
    return contains(imageFromPolar(direction));
}

ZTSphericalModel::PolarIndex ZTSphericalModel::polarFromImage(
    const PixelIndex& pixel) const noexcept {
    if (!contains(pixel)) return PolarIndex(rawAngle(kNaN), rawAngle(kNaN));
    return PolarIndex(rawAngle(centreOf(pixel.x, mAzimuth)),
                      rawAngle(centreOf(pixel.y, mElevation)));
}

ZTSphericalModel::PixelIndex ZTSphericalModel::imageFromCartesian(
    const ZTVector3T<double>& position) const noexcept {
    const double planar = std::hypot(position.x, position.y);
    // Coordinates so large that hypot overflows are refused like infinite ones.
    if (!std::isfinite(planar) || !std::isfinite(position.z) ||
        (planar == 0.0 && position.z == 0.0)) {
        return PixelIndex(kOutside, kOutside);
    }
    // Straight up or down every azimuth fits; 0 is fixed so the signs of zero coordinates cannot
    // change the column. A grid that does not cover azimuth 0 refuses these directions.
    const double azimuth = planar == 0.0 ? 0.0 : std::atan2(position.y, position.x);
    const double elevation = std::atan2(position.z, planar);
    return imageFromPolar(PolarIndex(rawAngle(azimuth), rawAngle(elevation)));
}

ZTVector3T<double> ZTSphericalModel::cartesianFromImage(const PixelIndex& pixel) const noexcept {
    if (!contains(pixel)) return {};
    const double azimuth = centreOf(pixel.x, mAzimuth);
    const double elevation = centreOf(pixel.y, mElevation);
    // The cosine is the length of the unit vector's shadow on the xy plane, which the azimuth then
    // splits into x and y.
    const double planar = std::cos(elevation);
    return {planar * std::cos(azimuth), planar * std::sin(azimuth), std::sin(elevation)};
}

double ZTSphericalModel::computeTargetPrecision(unsigned int bits) const noexcept {
    if (!hasGrid()) return 0.0;
    const double side = std::fmin(std::fabs(mAzimuth.step), std::fabs(mElevation.step));
    // Past 2100 bits every double underflows to 0 anyway.
    const int exponent = bits > 2100u ? 2100 : int(bits);
    // Steps of 0.01 and -0.008 with 3 bits give 0.008 / 8 = 0.001.
    return std::ldexp(side, -exponent);
}

ZTSphericalModel::PolarIndex ZTSphericalModel::getAngularDeviation(
    const PixelIndex& pixel, const PolarIndex& actual) const noexcept {
    if (!contains(pixel)) return PolarIndex(rawAngle(kNaN), rawAngle(kNaN));
    // remainder brings the difference into [-pi, pi]: 3.1 against a centre of -3.1 gives about
    // -0.083, not 6.2.
    const double azimuth =
        std::remainder(actual.azimuth().getRadians() - centreOf(pixel.x, mAzimuth), kZTTwoPi);
    const double elevation = actual.elevation().getRadians() - centreOf(pixel.y, mElevation);
    return PolarIndex(rawAngle(azimuth), rawAngle(elevation));
}

ZTSphericalModel::PolarIndex ZTSphericalModel::getPixelSize() const noexcept {
    return PolarIndex(rawAngle(std::fabs(mAzimuth.step)), rawAngle(std::fabs(mElevation.step)));
}

void ZTSphericalModel::getAngleInformation(double& azimuthStart, double& azimuthStride,
                                           double& elevationStart,
                                           double& elevationStride) const noexcept {
    azimuthStart = mAzimuth.start;
    // Strides keep their sign, unlike getPixelSize, so callers can tell which way the columns and
    // rows run.
    azimuthStride = mAzimuth.step;
    elevationStart = mElevation.start;
    elevationStride = mElevation.step;
}

}  // namespace Velmora::Zentara::Foundation
