/*
 * Sets up 3-D rays as linear entities whose flags true, false bound them at the start and leave
 * them open beyond it. The constructors go through build; the setters rework the existing
 * implementation.
 */
#include "kernel/entities/linear/KvGeRay3d.h"

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"

KvGeRay3d::KvGeRay3d() noexcept { build(KvGePoint3d(), KvGeVector3d::kXAxis, true, false); }

KvGeRay3d::KvGeRay3d(const KvGePoint3d& start, const KvGePoint3d& through) noexcept {
    build(start, through - start, true, false);
}

KvGeRay3d::KvGeRay3d(const KvGePoint3d& origin, const KvGeVector3d& direction) noexcept {
    build(origin, direction, true, false);
}

KvGeRay3d& KvGeRay3d::operator=(const KvGeRay3d& other) noexcept {
    KvGeLinearEnt3d::operator=(other);
    return *this;
}

KvGeRay3d& KvGeRay3d::set(const KvGePoint3d& start, const KvGePoint3d& through) {
    // Without an implementation the call changes nothing and still returns the handle.
    if (linearImp()) linearImp()->set(start, through, true, false);
    return *this;
}

KvGeRay3d& KvGeRay3d::set(const KvGePoint3d& origin, const KvGeVector3d& direction) {
    if (linearImp()) linearImp()->set(origin, direction, true, false);
    return *this;
}
