#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTVectorT.h"

class KvGeRay3d;

namespace Velmora::Zentara::Foundation {

// Axis-aligned box; nothing keeps min below max.
class ZTBox : public KvGeHeapObject<ZTBox> {
public:
    ZTBox() noexcept = default;
    ZTBox(const ZTVector3T<double>& minPoint, const ZTVector3T<double>& maxPoint) noexcept
        : min(minPoint), max(maxPoint) {}

    const ZTVector3T<double>& getMin() const noexcept { return min; }
    const ZTVector3T<double>& getMax() const noexcept { return max; }
    void setBounds(const ZTVector3T<double>& minPoint, const ZTVector3T<double>& maxPoint) noexcept {
        min = minPoint;
        max = maxPoint;
    }

    // Whether the ray meets the closed box spanned by the two corners, in
    // either order: touching a face, an edge or a corner counts, and so does
    // starting inside. A not-a-number value anywhere meets nothing.
    bool intersectWith(const KvGeRay3d& ray) const noexcept;

    ZTVector3T<double> min;
    ZTVector3T<double> max;
};

// Axis-aligned rectangle; its bounds belong to it.
class ZTBox2D : public KvGeHeapObject<ZTBox2D> {
public:
    ZTBox2D() noexcept = default;
    ZTBox2D(const ZTVector2T<double>& minPoint, const ZTVector2T<double>& maxPoint) noexcept
        : min(minPoint), max(maxPoint) {}

    bool contains(const ZTVector2T<double>& point) const noexcept {
        if (point.x < min.x || point.x > max.x) return false;
        if (point.y < min.y || point.y > max.y) return false;
        return true;
    }

    ZTVector2T<double> min;
    ZTVector2T<double> max;
};

}  // namespace Velmora::Zentara::Foundation
