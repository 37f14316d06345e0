#pragma once

#include "api/common/ZTScopedPointer.h"
#include "api/common/ZTVector3d.h"
#include "platform/engine/ZTProjection.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/host/KestrionCamera.h"
#include "platform/runtime/Ref.h"

namespace Velmora::Zentara::Managed {

// Owns one engine projection. Once disposed, or when the engine projection
// could not be made, every member raises the runtime's null-reference error.
class ZTProjection {
public:
    ZTProjection();
    // Perspective or orthographic after the camera. A missing or invalid
    // camera raises the null-reference error kInvalidCameraMessage.
    explicit ZTProjection(const Runtime::Ref<Kestrion::Model::KestrionCamera>& kestrionCamera);
    explicit ZTProjection(const Foundation::ZTProjection& orvixProjection);
    // An independent copy of other's engine projection; a null other is the
    // null-reference error.
    explicit ZTProjection(const Runtime::Ref<ZTProjection>& other);
    ZTProjection(const ZTProjection&) = delete;
    ZTProjection& operator=(const ZTProjection&) = delete;
    ZTProjection(ZTProjection&&) noexcept = default;
    ZTProjection& operator=(ZTProjection&&) noexcept = default;
    ~ZTProjection() = default;

    void SetOrthographic(double left, double right, double bottom, double top, double nearval,
                         double farval);
    void SetPerspective(double angle, double ratio, double fNear, double fFar);
    ZTVector3d TransformPoint(const ZTVector3d& pt) const;
    // A new projection owning the inverse; this one is unchanged.
    Runtime::Ref<ZTProjection> GetInverse() const;
    // One more reference to the same engine projection.
    Foundation::ZTSharedPtr<Foundation::ZTProjection> ToOrVixObject() const;

    void Dispose() noexcept { mProjection.Dispose(); }

    static const char16_t kInvalidCameraMessage[];

private:
    Foundation::ZTProjection& engine() const;

    ZTScopedPointer<Foundation::ZTProjection> mProjection;
};

}  // namespace Velmora::Zentara::Managed
