/*
 * Answers kind queries and the point test for entities that stand for one point.
 */
#include "kernel/entities/points/KvGeImpPointEnt3d.h"

#include "kernel/foundation/KvGeTol.h"

bool KvGeImpPointEnt3d::isKindOf(int code, bool asPublic) const {
    // A negative stored type marks an entity serving a 2-D handle.
    const int own = asPublic && entityType() < 0 ? KvGeEntityType::kPointEnt2d
                                                 : KvGeEntityType::kPointEnt3d;
    return code == own || KvGeImpEntity3d::isKindOf(code, asPublic);
}

bool KvGeImpPointEnt3d::isOn(const KvGePoint3d& p, const KvGeTol& tol) const {
    return point().isEqualTo(p, tol);
}
