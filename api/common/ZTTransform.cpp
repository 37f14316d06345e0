/*
 * Converts between the three stored parts (translation, scale, Euler angles) and the matrix forms
 * of the engine, the kernel and the host. Matrix input passes through decompose, and output starts
 * from ToOrVixTransform, which puts the parts together again. Products, inverses and viewing
 * transforms are computed by the engine on such temporaries and then decomposed. Only the
 * conversion to the host restricts the scale.
 */
#include "api/common/ZTTransform.h"

#include <algorithm>
#include <cmath>

namespace Velmora::Zentara::Managed {

namespace {

using Kestrion::Model::KestrionPoint;
using Kestrion::Model::KestrionTransform;

// Scale factors this close count as one: the engine's decomposition of a
// rotated uniform scale differs from it in the last bits.
constexpr double kUniformScaleTolerance = 1e-12;

// The bound grows with the largest factor: (2, 2, 2 + 1e-13) passes under a bound of 2e-12, while
// (1, 1, 1.001) fails. Signs count, so (1, -1, 1) fails, and an all-zero scale passes because 0 <=
// 0.
bool isUniform(const ZTVector3d& s) noexcept {
    const double bound =
        kUniformScaleTolerance * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    // Written so that a not-a-number factor fails.
    return std::fabs(s.x - s.y) <= bound && std::fabs(s.y - s.z) <= bound;
}

}  // namespace

const char ZTTransform::kNonUniformScaleText[] =
    "Kestrion Tranform allows only uniform scaling. You can't use ToKestrionTransform on this "
    "ZTTransform object.";

ZTTransform::ZTTransform(const Runtime::Ref<KestrionTransform>& kestrionTransform) {
    const Runtime::Ref<KestrionPoint> axisX = kestrionTransform->get_AxisX();
    const Runtime::Ref<KestrionPoint> axisY = kestrionTransform->get_AxisY();
    const Runtime::Ref<KestrionPoint> axisZ = kestrionTransform->get_AxisZ();
    const Runtime::Ref<KestrionPoint> origin = kestrionTransform->get_Origin();
    // Column-major order: each source line is one matrix column, so the origin lands in entries 12
    // to 14. The lengths of the axes carry the scale.
    const double values[16] = {
        axisX->get_X(),  axisX->get_Y(),  axisX->get_Z(),  0.0,
        axisY->get_X(),  axisY->get_Y(),  axisY->get_Z(),  0.0,
        axisZ->get_X(),  axisZ->get_Y(),  axisZ->get_Z(),  0.0,
        origin->get_X(), origin->get_Y(), origin->get_Z(), 1.0,
    };
    Foundation::ZTTransform t;
    t.fromColumnMajor(values);
    decompose(t);
}

ZTTransform::ZTTransform(const KvGeMatrix3d& kvGeMatrix) noexcept {
    decompose(Foundation::ZTTransform::fromKvGeMatrix3d(kvGeMatrix));
}

ZTTransform::ZTTransform(const Foundation::ZTTransform& orvixTransform) noexcept {
    decompose(orvixTransform);
}

// Scale and angles come from the same 3x3 block. The nine stored numbers cannot hold shear, so a
// matrix containing it does not survive the round trip.
void ZTTransform::decompose(const Foundation::ZTTransform& t) noexcept {
    mTranslation = ZTVector3d(t.getTranslation());
    mScale = ZTVector3d(t.getRotation().getScale());
    mRotation = ZTVector3d(t.getRotation().toEulerAngle());
}

Foundation::ZTTransform ZTTransform::ToOrVixTransform() const noexcept {
    const Foundation::ZTRotationMatrix r(mRotation.ToOrVixObject(), mScale.ToOrVixObject());
    return Foundation::ZTTransform(r, mTranslation.ToOrVixObject());
}

KvGeMatrix3d ZTTransform::ToKvGeMatrix3d() const noexcept {
    return ToOrVixTransform().toKvGeMatrix3d();
}

Runtime::Ref<KestrionTransform> ZTTransform::ToKestrionTransform() const {
    // Checked first, so a rejected transform creates no host objects.
    if (!isUniform(mScale)) throw Runtime::NativeException(kNonUniformScaleText);
    double m[16];
    ToOrVixTransform().toColumnMajor(m);
    Runtime::Ref<KestrionTransform> host = KestrionTransform::get_Identity();
    // The axes keep their scaled lengths: a scale of 2 without rotation gives (2, 0, 0), (0, 2, 0)
    // and (0, 0, 2). Entries 3, 7, 11 and 15, the bottom row, are not passed on.
    host->set_AxisX(Runtime::makeRef<KestrionPoint>(m[0], m[1], m[2]));
    host->set_AxisY(Runtime::makeRef<KestrionPoint>(m[4], m[5], m[6]));
    host->set_AxisZ(Runtime::makeRef<KestrionPoint>(m[8], m[9], m[10]));
    host->set_Origin(Runtime::makeRef<KestrionPoint>(m[12], m[13], m[14]));
    return host;
}

void ZTTransform::LookAt(const ZTVector3d& eye, const ZTVector3d& center,
                         const ZTVector3d& up) noexcept {
    decompose(Foundation::lookAt(eye.ToOrVixObject(), center.ToOrVixObject(), up.ToOrVixObject()));
}

// Rebuilds the matrix on each call; for many points, take ToOrVixTransform once and multiply with
// that.
ZTVector3d ZTTransform::MultiplyBy(const ZTVector3d& pt) const noexcept {
    return ZTVector3d(ToOrVixTransform() * pt.ToOrVixObject());
}

// Combining rotation with non-uniform scale can produce shear, which is lost when the product is
// decomposed.
ZTTransform ZTTransform::MultiplyBy(const ZTTransform& other) const noexcept {
    return ZTTransform(ToOrVixTransform() * other.ToOrVixTransform());
}

ZTTransform ZTTransform::GetInverse(TransformType type) const noexcept {
    return ZTTransform(ToOrVixTransform().getInverse(static_cast<Foundation::TransformType>(type)));
}

Runtime::String ZTTransform::ToString() const {
    using Runtime::String;
    return String(u"\n") +
           String(u"Translation:            ") + mTranslation.ToString() + String(u"\n") +
           String(u"Scale:                  ") + mScale.ToString() + String(u"\n") +
           String(u"Rotation(Euler angles): ") + mRotation.ToString() + String(u"\n");
}

}  // namespace Velmora::Zentara::Managed
