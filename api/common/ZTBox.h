#pragma once

#include "api/common/ZTVector3d.h"
#include "platform/engine/ZTBox.h"
#include "platform/host/KestrionBoundingBox.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/String.h"

namespace Velmora::Zentara::Managed {

// An axis-aligned box by its two corners, kept as given, even swapped.
struct ZTBox {
    ZTBox() noexcept = default;
    explicit ZTBox(const Foundation::ZTBox& orvixBox) noexcept
        : minPoint(orvixBox.getMin()), maxPoint(orvixBox.getMax()) {}

    Runtime::Ref<Kestrion::Model::KestrionBoundingBox> ToKestrionObject() const;
    Foundation::ZTBox ToOrVixObject() const noexcept {
        return Foundation::ZTBox(minPoint.ToOrVixObject(), maxPoint.ToOrVixObject());
    }
    // Whether the ray from rayOrigin along rayDirection meets the box; the
    // engine decides, given the ray as the kernel's.
    bool IntersectWithRay(const ZTVector3d& rayOrigin, const ZTVector3d& rayDirection) const;

    // "Min point:  (..).\nMax point:  (..)".
    Runtime::String ToString() const;

    ZTVector3d minPoint;
    ZTVector3d maxPoint;
};

}  // namespace Velmora::Zentara::Managed
