/*
 * Sets up 2-D rays as linear entities whose flags true, false bound them at the start and leave
 * them open beyond it. The constructors go through build, while the setters lift their arguments
 * to 3-D and hand them to the existing implementation.
 */
#include "kernel/entities/linear/KvGeRay2d.h"

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/core/KvGeLift2d.h"

KvGeRay2d::KvGeRay2d() noexcept { build(KvGePoint2d(), KvGeVector2d::kXAxis, true, false); }

KvGeRay2d::KvGeRay2d(const KvGePoint2d& start, const KvGePoint2d& through) noexcept {
    // From (1, 2) through (4, 6) the direction is (3, 4).
    build(start, through - start, true, false);
}

KvGeRay2d::KvGeRay2d(const KvGePoint2d& origin, const KvGeVector2d& direction) noexcept {
    build(origin, direction, true, false);
}

KvGeRay2d& KvGeRay2d::operator=(const KvGeRay2d& other) noexcept {
    KvGeLinearEnt2d::operator=(other);
    return *this;
}

KvGeRay2d& KvGeRay2d::set(const KvGePoint2d& start, const KvGePoint2d& through) {
    if (linearImp()) linearImp()->set(kvGeLift(start), kvGeLift(through), true, false);
    return *this;
}

KvGeRay2d& KvGeRay2d::set(const KvGePoint2d& origin, const KvGeVector2d& direction) {
    if (linearImp()) linearImp()->set(kvGeLift(origin), kvGeLift(direction), true, false);
    return *this;
}
