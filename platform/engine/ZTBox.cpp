#include "platform/engine/ZTBox.h"

#include <algorithm>
#include <cmath>

#include "kernel/entities/linear/KvGeRay3d.h"

namespace Velmora::Zentara::Foundation {

// The slab method: the ray's parameters inside each pair of parallel faces
// are intersected, starting from [0, ∞).
bool ZTBox::intersectWith(const KvGeRay3d& ray) const noexcept {
    if (!ray.impEntity()) return false;
    const KvGePoint3d origin = ray.pointOnLine();
    const KvGeVector3d direction = ray.direction();
    const double a[3] = {min.x, min.y, min.z};
    const double b[3] = {max.x, max.y, max.z};
    double enter = 0.0;
    double leave = INFINITY;
    for (unsigned i = 0; i < 3; ++i) {
        const double o = origin[i];
        const double d = direction[i];
        if (std::isnan(o) || std::isnan(d) || std::isnan(a[i]) || std::isnan(b[i])) return false;
        const double lo = std::min(a[i], b[i]);
        const double hi = std::max(a[i], b[i]);
        if (d == 0.0) {
            // Parallel to these faces: inside their slab all along, or never.
            if (o < lo || o > hi) return false;
            continue;
        }
        double t1 = (lo - o) / d;
        double t2 = (hi - o) / d;
        if (std::isnan(t1) || std::isnan(t2)) return false;
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (enter > leave) return false;
    }
    return true;
}

}  // namespace Velmora::Zentara::Foundation
