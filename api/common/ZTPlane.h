#pragma once

#include "api/common/ZTVector3d.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "platform/host/KestrionPlane.h"
#include "platform/runtime/Ref.h"

namespace Velmora::Zentara::Managed {

// A plane described twice: by an origin, a unit normal and two in-plane axes,
// and by the coefficients of a·x + b·y + c·z + d = 0. Every constructor fills
// both from one kernel plane, so they agree; each setter changes its own
// field only. The kernel conversion reads the coefficients alone, the host
// conversion the origin and the normal alone. The default value is all zero.
class ZTPlane {
public:
    ZTPlane() noexcept = default;
    // A missing host plane, or one that is not valid, is the runtime's
    // null-reference error kInvalidHostPlaneMessage.
    explicit ZTPlane(const Runtime::Ref<Kestrion::Model::KestrionPlane>& kestrionPlane);
    ZTPlane(double a, double b, double c, double d);
    ZTPlane(const ZTVector3d& origin, const ZTVector3d& uAxis, const ZTVector3d& vAxis);
    ZTPlane(const ZTVector3d& origin, const ZTVector3d& normal);
    explicit ZTPlane(const KvGePlane& plane);

    // All eight fields as the kernel reports them.
    void FromKvGePlane(KvGePlane plane);
    // The kernel plane of A, B, C and D; the engine filters take planes in this form.
    KvGePlane ToOrVixObject() const;
    // The host plane through Origin with Normal.
    Runtime::Ref<Kestrion::Model::KestrionPlane> ToKestrionObject() const;

    const ZTVector3d& get_Origin() const noexcept { return mOrigin; }
    void set_Origin(const ZTVector3d& value) noexcept { mOrigin = value; }
    const ZTVector3d& get_Normal() const noexcept { return mNormal; }
    void set_Normal(const ZTVector3d& value) noexcept { mNormal = value; }
    const ZTVector3d& get_UAxis() const noexcept { return mUAxis; }
    void set_UAxis(const ZTVector3d& value) noexcept { mUAxis = value; }
    const ZTVector3d& get_VAxis() const noexcept { return mVAxis; }
    void set_VAxis(const ZTVector3d& value) noexcept { mVAxis = value; }
    double get_A() const noexcept { return mA; }
    void set_A(double value) noexcept { mA = value; }
    double get_B() const noexcept { return mB; }
    void set_B(double value) noexcept { mB = value; }
    double get_C() const noexcept { return mC; }
    void set_C(double value) noexcept { mC = value; }
    double get_D() const noexcept { return mD; }
    void set_D(double value) noexcept { mD = value; }

    static const char16_t kInvalidHostPlaneMessage[];

private:
    void fill(const KvGePlane& plane);

    ZTVector3d mOrigin;
    ZTVector3d mNormal;
    ZTVector3d mUAxis;
    ZTVector3d mVAxis;
    double mA = 0.0;
    double mB = 0.0;
    double mC = 0.0;
    double mD = 0.0;
};

}  // namespace Velmora::Zentara::Managed
