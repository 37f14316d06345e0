/*
 * Sets up unbounded 3-D lines over the shared linear implementation, where two false bound flags
 * tell a line from a segment. Constructors allocate through build, and set rewrites the
 * implementation already held, or does nothing without one. The fits at the end compute a point
 * and a direction, then pass them to set.
 */
#include "kernel/entities/linear/KvGeLine3d.h"

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGeFit.h"
#include "kernel/foundation/KvGePoint3dArray.h"

KvGeLine3d::KvGeLine3d() noexcept { build(KvGePoint3d(), KvGeVector3d::kXAxis, false, false); }

KvGeLine3d::KvGeLine3d(const KvGePoint3d& start, const KvGePoint3d& end) noexcept {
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

// ----------------------------------------------------- fits into lines

bool KvGeFit::fitLine3d(const KvGePoint3dArray& points, KvGeLine3d& line, double tol) noexcept {
    KvGePoint3d point;
    KvGeVector3d direction;
    // The result and the direction are judged separately: points too scattered for the tolerance
    // give false, yet a direction that was found still moves the line.
    const bool straight = fitLine3d(points, point, direction, tol);
    // Without principal axes the fit writes nothing and the line stays.
    if (!direction.isZeroLength()) line.set(point, direction);
    return straight;
}

bool KvGePoint3dArray::fitLine3d(KvGeLine3d& line, double tol) const noexcept {
    return KvGeFit::fitLine3d(*this, line, tol);
}
