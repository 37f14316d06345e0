/*
 * Owns one engine cylinder on the heap and forwards properties, transforms and queries to it,
 * converting vectors on the way in and out. Nothing is cached here: engine() looks up the live
 * object on each call and throws when there is none. ToString and ToOrVixObject are built from the
 * getters, so they fail in the same way.
 */
#include "api/common/ZTCylinder.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/NumberFormat.h"

namespace Velmora::Zentara::Managed {

ZTCylinder::ZTCylinder() { mCylinder = new Foundation::ZTCylinder(); }

ZTCylinder::ZTCylinder(double radius, const ZTVector3d& origin, const ZTVector3d& axisOfSymmetry) {
    mCylinder =
        new Foundation::ZTCylinder(radius, origin.ToKvGePoint3D(), axisOfSymmetry.ToKvGeVector3D());
}

ZTCylinder::ZTCylinder(const Foundation::ZTCylinder& other) {
    // The wrapper owns this new object and takes no ownership of the caller's.
    mCylinder = new Foundation::ZTCylinder(other);
}

// Without a holder, or with one whose object could not be allocated, there
// is no cylinder to forward to.
Foundation::ZTCylinder& ZTCylinder::engine() const {
    const auto* holder = mCylinder.Get();
    if (!holder || !holder->get()) throw Runtime::NullReferenceException();
    return *holder->get();
}

ZTVector3d ZTCylinder::get_Origin() const { return ZTVector3d(engine().getOrigin()); }

void ZTCylinder::set_Origin(const ZTVector3d& value) { engine().setOrigin(value.ToKvGePoint3D()); }

ZTVector3d ZTCylinder::get_AxisOfSymmetry() const {
    return ZTVector3d(engine().getAxisOfSymmetry());
}

void ZTCylinder::set_AxisOfSymmetry(const ZTVector3d& value) {
    engine().setAxisOfSymmetry(value.ToKvGeVector3D());
}

double ZTCylinder::get_Radius() const { return engine().getRadius(); }

void ZTCylinder::set_Radius(double value) { engine().setRadius(value); }

double ZTCylinder::get_Height() const { return engine().getHeight(); }

void ZTCylinder::set_Height(double value) { engine().setHeight(value); }

bool ZTCylinder::IsBounded() const { return engine().isBounded(); }

ZTCylinder& ZTCylinder::TransformBy(ZTTransform& transform) {
    // Fetched before the matrix is read, so a disposed cylinder throws without the transform being
    // touched.
    Foundation::ZTCylinder& cylinder = engine();
    cylinder.transformBy(transform.ToKvGeMatrix3d());
    // The same object comes back, so calls can be chained, and other references to this wrapper
    // see the moved cylinder.
    return *this;
}

ZTVector3d ZTCylinder::GetClosestPointTo(const ZTVector3d& point) const {
    return ZTVector3d(engine().getClosestPointTo(point.ToKvGePoint3D()));
}

Foundation::ZTCylinder ZTCylinder::ToOrVixObject() const {
    const ZTVector3d axis = get_AxisOfSymmetry();
    const ZTVector3d origin = get_Origin();
    const double radius = get_Radius();
    Foundation::ZTCylinder copy(radius, origin.ToKvGePoint3D(), axis.ToKvGeVector3D());
    // The constructor used above takes no height, so it must be set afterwards; without this step
    // the copy would keep whatever height the constructor gave it.
    copy.setHeight(get_Height());
    return copy;
}

Runtime::String ZTCylinder::ToString() const {
    using Runtime::formatGeneral;
    using Runtime::String;
    // One line per property, each ended by a full stop and a newline except the last, so the text
    // has no trailing newline.
    return String(u"Origin:  ") + get_Origin().ToString() + String(u".\n") +
           String(u"Radius:  ") + formatGeneral(get_Radius()) + String(u".\n") +
           String(u"Axis of Symmetry:  ") + get_AxisOfSymmetry().ToString() + String(u".\n") +
           String(u"Height:  ") + formatGeneral(get_Height());
}

}  // namespace Velmora::Zentara::Managed
