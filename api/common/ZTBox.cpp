/*
 * Converts a two-corner box to the host's bounding box and to text, and leaves ray tests to the
 * engine. Corners are passed on as stored, without sorting, so swapped ones reach the host
 * swapped.
 */
#include "api/common/ZTBox.h"

#include "kernel/entities/linear/KvGeRay3d.h"

namespace Velmora::Zentara::Managed {

Runtime::Ref<Kestrion::Model::KestrionBoundingBox> ZTBox::ToKestrionObject() const {
    auto box = Runtime::makeRef<Kestrion::Model::KestrionBoundingBox>();
    box->set_Min(minPoint.ToKestrionObject());
    box->set_Max(maxPoint.ToKestrionObject());
    return box;
}

Runtime::String ZTBox::ToString() const {
    using Runtime::String;
    return String(u"Min point:  ") + minPoint.ToString() + String(u".\n") +
           String(u"Max point:  ") + maxPoint.ToString();
}

// The ray is a temporary of this call, destroyed also when the engine raises.
bool ZTBox::IntersectWithRay(const ZTVector3d& rayOrigin, const ZTVector3d& rayDirection) const {
    // The corners are public fields that may change between calls, so the engine box is rebuilt
    // each time.
    const Foundation::ZTBox box = ToOrVixObject();
    const KvGeRay3d ray(rayOrigin.ToKvGePoint3D(), rayDirection.ToKvGeVector3D());
    return box.intersectWith(ray);
}

}  // namespace Velmora::Zentara::Managed
