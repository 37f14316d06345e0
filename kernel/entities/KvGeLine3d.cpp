/*
 * Builds a line from a point and a direction and resets it in place through its linear
 * implementation. Constructors and setters pass the same two false flags, so a reset line is of
 * the same kind as a new one.
 */
#include "kernel/entities/KvGeLine3d.h"

#include "kernel/entities/KvGeImpLinearEnt3d.h"

KvGeLine3d::KvGeLine3d() noexcept { build(KvGePoint3d(), KvGeVector3d::kXAxis, false, false); }

KvGeLine3d::KvGeLine3d(const KvGePoint3d& start, const KvGePoint3d& end) noexcept {
    // The direction is the plain difference of the points, so they must differ to give one.
    build(start, end - start, false, false);
}

KvGeLine3d::KvGeLine3d(const KvGePoint3d& point, const KvGeVector3d& direction) noexcept {
    build(point, direction, false, false);
}

KvGeLine3d& KvGeLine3d::operator=(const KvGeLine3d& other) noexcept {
    KvGeLinearEnt3d::operator=(other);
    return *this;
}

KvGeLine3d& KvGeLine3d::set(const KvGePoint3d& start, const KvGePoint3d& end) {
    if (linearImp()) linearImp()->set(start, end, false, false);
    return *this;
}

KvGeLine3d& KvGeLine3d::set(const KvGePoint3d& point, const KvGeVector3d& direction) {
    if (linearImp()) linearImp()->set(point, direction, false, false);
    return *this;
}
