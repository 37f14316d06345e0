/*
 * Builds an engine projection, by default, from a host camera or as a copy of another, and
 * forwards later calls to it. Each constructor allocates its own engine object, so two wrappers
 * made here do not affect each other. Setters, point transforms and inverses reach that object
 * through engine(), which checks it at every call. Only ToOrVixObject lets the object itself be
 * shared.
 */
#include "api/common/ZTProjection.h"

#include <cmath>
#include <cstdint>

#include "platform/runtime/Exceptions.h"

namespace Velmora::Zentara::Managed {

namespace {

constexpr std::int32_t kPerspective = 1;

}  // namespace

const char16_t ZTProjection::kInvalidCameraMessage[] = u"Kestrion CameraInfo is null or invalid.";

ZTProjection::ZTProjection() { mProjection = new Foundation::ZTProjection(); }

ZTProjection::ZTProjection(const Runtime::Ref<Kestrion::Model::KestrionCamera>& kestrionCamera) {
    if (!kestrionCamera || !kestrionCamera->get_IsValid()) {
        throw Runtime::NullReferenceException(Runtime::String(kInvalidCameraMessage));
    }
    // Must come before the setters below: both go through engine(), which raises the
    // null-reference error while the handle is empty.
    mProjection = new Foundation::ZTProjection();
    const Kestrion::Model::KestrionCamera& camera = *kestrionCamera;
    // The engine takes half the vertical opening: one arctangent of half the
    // view height over the focus distance.
    if (static_cast<std::int32_t>(camera.get_Projection()) == kPerspective) {
        // In degrees: a view height of 2 at focus distance 1 gives atan(2 / 2) = 45, for a full
        // opening of 90.
        const double angle =
            std::atan(camera.get_ViewHeight() / (camera.get_FocusDistance() * 2.0)) * 180.0 /
            3.141592653589793;
        const double ratio = camera.get_ViewWidth() / camera.get_ViewHeight();
        SetPerspective(angle, ratio, camera.get_NearClip(), camera.get_FarClip());
    } else {
        // The volume is centred on the view axis: a 10 by 6 view gives left -5, right 5, bottom
        // -3, top 3.
        const double w = camera.get_ViewWidth() * 0.5;
        const double h = camera.get_ViewHeight() * 0.5;
        SetOrthographic(-w, w, -h, h, camera.get_NearClip(), camera.get_FarClip());
    }
}

ZTProjection::ZTProjection(const Foundation::ZTProjection& orvixProjection) {
    mProjection = new Foundation::ZTProjection(orvixProjection);
}

ZTProjection::ZTProjection(const Runtime::Ref<ZTProjection>& other) {
    // Raises the null-reference error if other was disposed; the local reference keeps the source
    // object alive while it is copied.
    const Foundation::ZTSharedPtr<Foundation::ZTProjection> source = other->ToOrVixObject();
    mProjection = new Foundation::ZTProjection(*source);
}

// Tests the holder and then the object in it, since either can be missing; the handle's own arrow
// operator tests only the holder.
Foundation::ZTProjection& ZTProjection::engine() const {
    const auto* holder = mProjection.Get();
    if (!holder || !holder->get()) throw Runtime::NullReferenceException();
    return *holder->get();
}

void ZTProjection::SetOrthographic(double left, double right, double bottom, double top,
                                   double nearval, double farval) {
    engine().setOrthographic(left, right, bottom, top, nearval, farval);
}

void ZTProjection::SetPerspective(double angle, double ratio, double fNear, double fFar) {
    engine().setPerspective(angle, ratio, fNear, fFar);
}

ZTVector3d ZTProjection::TransformPoint(const ZTVector3d& pt) const {
    return ZTVector3d(engine().transformPoint(pt.ToOrVixObject()));
}

Runtime::Ref<ZTProjection> ZTProjection::GetInverse() const {
    return Runtime::makeRef<ZTProjection>(engine().getInverse());
}

Foundation::ZTSharedPtr<Foundation::ZTProjection> ZTProjection::ToOrVixObject() const {
    (void)engine();  // only the check
    // The result outlives Dispose on this wrapper, and until then a later SetPerspective or
    // SetOrthographic here shows through it too.
    return *mProjection.Get();
}

}  // namespace Velmora::Zentara::Managed
