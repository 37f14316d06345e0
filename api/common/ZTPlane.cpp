/*
 * Builds planes from a host plane, from coefficients, or from an origin with axes or a normal, and
 * converts them back. The constructors that take input differ only in the kernel plane they make;
 * fill() then reads the fields from it, so the stored origin and axes may not be the ones given.
 */
#include "api/common/ZTPlane.h"

#include "platform/runtime/Exceptions.h"

namespace Velmora::Zentara::Managed {

const char16_t ZTPlane::kInvalidHostPlaneMessage[] = u"Kestrion Plane object is null or invalid.";

ZTPlane::ZTPlane(const Runtime::Ref<Kestrion::Model::KestrionPlane>& kestrionPlane) {
    // The null test must come first, because the validity test needs an object to call.
    if (!kestrionPlane || !kestrionPlane->get_IsValid()) {
        throw Runtime::NullReferenceException(Runtime::String(kInvalidHostPlaneMessage));
    }
    const ZTVector3d origin(kestrionPlane->get_Origin());
    const ZTVector3d normal(kestrionPlane->get_Normal());
    fill(KvGePlane(origin.ToKvGePoint3D(), normal.ToKvGeVector3D()));
}

// For example, (0, 0, 2, -6) is the plane z = 3, since 2z - 6 = 0.
ZTPlane::ZTPlane(double a, double b, double c, double d) { fill(KvGePlane(a, b, c, d)); }

ZTPlane::ZTPlane(const ZTVector3d& origin, const ZTVector3d& uAxis, const ZTVector3d& vAxis) {
    fill(KvGePlane(origin.ToKvGePoint3D(), uAxis.ToKvGeVector3D(), vAxis.ToKvGeVector3D()));
}

ZTPlane::ZTPlane(const ZTVector3d& origin, const ZTVector3d& normal) {
    fill(KvGePlane(origin.ToKvGePoint3D(), normal.ToKvGeVector3D()));
}

ZTPlane::ZTPlane(const KvGePlane& plane) { fill(plane); }

void ZTPlane::FromKvGePlane(KvGePlane plane) { fill(plane); }

// What the kernel reports, nothing recomputed here.
void ZTPlane::fill(const KvGePlane& plane) {
    mNormal = ZTVector3d(plane.normal());
    KvGePoint3d origin;
    KvGeVector3d uAxis, vAxis;
    plane.getCoordSystem(origin, uAxis, vAxis);
    mOrigin = ZTVector3d(origin);
    mUAxis = ZTVector3d(uAxis);
    mVAxis = ZTVector3d(vAxis);
    plane.getCoefficients(mA, mB, mC, mD);
}

KvGePlane ZTPlane::ToOrVixObject() const { return KvGePlane(mA, mB, mC, mD); }

Runtime::Ref<Kestrion::Model::KestrionPlane> ZTPlane::ToKestrionObject() const {
    // The normal goes first here, the reverse of the constructors; both arguments have the same
    // type, so a swap would still compile.
    return Kestrion::Model::KestrionPlane::FromNormalAndOrigin(mNormal.ToKestrionObject(),
                                                               mOrigin.ToKestrionObject());
}

}  // namespace Velmora::Zentara::Managed
