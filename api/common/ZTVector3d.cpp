/*
 * Implements the host conversion, measurement, comparison and text of a 3-D vector, with Normalize
 * and Equality sharing one absolute tolerance.
 */
#include "api/common/ZTVector3d.h"

#include <cmath>

#include "platform/runtime/NumberFormat.h"

namespace Velmora::Zentara::Managed {

namespace {

// Compared with a length in Normalize but with a squared distance in Equality, so changing it
// moves the two limits differently.
constexpr double kTolerance = 1e-07;

}  // namespace

ZTVector3d::ZTVector3d(const Runtime::Ref<Kestrion::Model::KestrionPoint>& kestrionVector)
    : x(kestrionVector->get_X()), y(kestrionVector->get_Y()), z(kestrionVector->get_Z()) {}

Runtime::Ref<Kestrion::Model::KestrionPoint> ZTVector3d::ToKestrionObject() const {
    return Runtime::makeRef<Kestrion::Model::KestrionPoint>(x, y, z);
}

double ZTVector3d::DistanceSqTo(const ZTVector3d& v) const noexcept {
    const double dx = v.x - x;
    const double dy = v.y - y;
    const double dz = v.z - z;
    return dx * dx + dy * dy + dz * dz;
}

// The length is taken once, before the components change. Squares that overflow make it infinite,
// and finite components then become zero.
void ZTVector3d::Normalize() noexcept {
    const double length = Length();
    // Written so that a not-a-number length divides.
    if (std::fabs(length - 0.0) <= kTolerance) return;
    x = x / length;
    y = y / length;
    z = z / length;
}

double ZTVector3d::Length() const noexcept { return std::sqrt(LengthSq()); }

// Points up to about 0.000316 apart count as equal: 0.0003 squares to 9e-08 and passes, 0.0004 to
// 1.6e-07 and fails. It is therefore not transitive.
bool ZTVector3d::Equality(const ZTVector3d& v) const noexcept {
    return std::fabs(DistanceSqTo(v) - 0.0) <= kTolerance;
}

ZTVector3d ZTVector3d::Min(const ZTVector3d& v1, const ZTVector3d& v2) noexcept {
    return {v1.x < v2.x ? v1.x : v2.x, v1.y < v2.y ? v1.y : v2.y, v1.z < v2.z ? v1.z : v2.z};
}

ZTVector3d ZTVector3d::Max(const ZTVector3d& v1, const ZTVector3d& v2) noexcept {
    return {v1.x > v2.x ? v1.x : v2.x, v1.y > v2.y ? v1.y : v2.y, v1.z > v2.z ? v1.z : v2.z};
}

Runtime::String ZTVector3d::ToString() const {
    using Runtime::formatFixed;
    using Runtime::String;
    return String(u"(") + formatFixed(x, 4) + String(u", ") + formatFixed(y, 4) + String(u", ") +
           formatFixed(z, 4) + String(u")");
}

}  // namespace Velmora::Zentara::Managed
