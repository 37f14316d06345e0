/*
 * Sets up unbounded 2-D lines by giving a point and a direction, with both bound flags false, to
 * an implementation that works in 3-D. Constructors create that implementation through the base's
 * build. The set methods change the existing one in place after lifting their arguments to 3-D,
 * and do nothing when there is none.
 */
#include "kernel/entities/linear/KvGeLine2d.h"

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/core/KvGeLift2d.h"
#include "kernel/foundation/KvGeFit.h"
#include "kernel/foundation/KvGePoint2dArray.h"

KvGeLine2d::KvGeLine2d() noexcept { build(KvGePoint2d(), KvGeVector2d::kXAxis, false, false); }

KvGeLine2d::KvGeLine2d(const KvGePoint2d& start, const KvGePoint2d& end) noexcept {
    build(start, end - start, false, false);
}

KvGeLine2d::KvGeLine2d(const KvGePoint2d& point, const KvGeVector2d& direction) noexcept {
    build(point, direction, false, false);
}

KvGeLine2d& KvGeLine2d::operator=(const KvGeLine2d& other) noexcept {
    KvGeLinearEnt2d::operator=(other);
    return *this;
}

KvGeLine2d& KvGeLine2d::set(const KvGePoint2d& start, const KvGePoint2d& end) {
    if (linearImp()) linearImp()->set(kvGeLift(start), kvGeLift(end), false, false);
    return *this;
}

KvGeLine2d& KvGeLine2d::set(const KvGePoint2d& point, const KvGeVector2d& direction) {
    if (linearImp()) linearImp()->set(kvGeLift(point), kvGeLift(direction), false, false);
    return *this;
}

// ----------------------------------------------------- fits into lines

bool KvGeFit::fitLine2d(const KvGePoint2dArray& points, KvGeLine2d& line, double tol) noexcept {
    KvGePoint2d point;
    KvGeVector2d direction;
    // Fits into locals first, so a failed fit returns with the caller's line unchanged.
    if (!fitLine2d(points, point, direction, tol)) return false;
    line.set(point, direction);
    return true;
}
