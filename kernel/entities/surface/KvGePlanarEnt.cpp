/*
 * Answers planar queries by downcasting the handle's stored entity to its planar implementation
 * and forwarding the call. Queries that take a second entity fetch that handle's implementation
 * too, and go ahead only when both pointers are present. Otherwise they return the origin or false
 * without touching the output point or line, while the frame and coefficient getters write zeros
 * into their outputs. No geometry is computed or cached here, so orientation, tolerance and
 * envelope handling stay with the implementation.
 */
#include "kernel/entities/surface/KvGePlanarEnt.h"

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/linear/KvGeLinearEnt3d.h"

namespace {

// The cast is unchecked: it relies on a linear handle holding a linear implementation. A null
// pointer stays null through static_cast, so callers test the result before they dereference it.
const KvGeImpLinearEnt3d* linearImpOf(const KvGeLinearEnt3d& line) noexcept {
    return static_cast<const KvGeImpLinearEnt3d*>(line.impEntity());
}

}  // namespace

// The base class stores the entity pointer under a more general type. Both overloads need the full
// KvGeImpPlanarEnt definition for this downcast, which is why they are defined here and not inline
// in the header.
const KvGeImpPlanarEnt* KvGePlanarEnt::planarImp() const noexcept {
    return static_cast<const KvGeImpPlanarEnt*>(mImp);
}

KvGeImpPlanarEnt* KvGePlanarEnt::planarImp() noexcept {
    return static_cast<KvGeImpPlanarEnt*>(mImp);
}

KvGeVector3d KvGePlanarEnt::normal() const {
    const KvGeImpPlanarEnt* imp = planarImp();
    return imp ? imp->normal() : KvGeVector3d::kZero;
}

KvGePoint3d KvGePlanarEnt::pointOnPlane() const {
    const KvGeImpPlanarEnt* imp = planarImp();
    return imp ? imp->pointOnPlane() : KvGePoint3d::kOrigin;
}

// All four outputs are written on either path. Without an implementation they are all zero, which
// describes no plane, so a caller can tell that result from a normalised equation.
void KvGePlanarEnt::getCoefficients(double& a, double& b, double& c, double& d) const {
    if (const KvGeImpPlanarEnt* imp = planarImp()) {
        imp->getCoefficients(a, b, c, d);
        return;
    }
    a = b = c = d = 0.0;
}

void KvGePlanarEnt::getCoordSystem(KvGePoint3d& origin, KvGeVector3d& axis1,
                                   KvGeVector3d& axis2) const {
    if (const KvGeImpPlanarEnt* imp = planarImp()) {
        imp->getCoordSystem(origin, axis1, axis2);
        return;
    }
    origin = KvGePoint3d::kOrigin;
    axis1 = axis2 = KvGeVector3d::kZero;
}

void KvGePlanarEnt::get(KvGePoint3d& origin, KvGeVector3d& uAxis, KvGeVector3d& vAxis) const {
    if (const KvGeImpPlanarEnt* imp = planarImp()) {
        imp->get(origin, uAxis, vAxis);
        return;
    }
    origin = KvGePoint3d::kOrigin;
    uAxis = vAxis = KvGeVector3d::kZero;
}

// The origin is the middle argument, between the two axis points. All three parameters have the
// same type, so a swapped order would still compile.
void KvGePlanarEnt::get(KvGePoint3d& pntU, KvGePoint3d& origin, KvGePoint3d& pntV) const {
    if (const KvGeImpPlanarEnt* imp = planarImp()) {
        imp->get(pntU, origin, pntV);
        return;
    }
    pntU = origin = pntV = KvGePoint3d::kOrigin;
}

// The && chain both guards and answers: a missing implementation on either side gives false before
// *otherImp is formed. The parallel and perpendicular tests below follow the same pattern, so
// false can also mean that there was nothing to compare.
bool KvGePlanarEnt::isCoplanarTo(const KvGePlanarEnt& other, const KvGeTol& tol) const {
    const KvGeImpPlanarEnt* imp = planarImp();
    const KvGeImpPlanarEnt* otherImp = other.planarImp();
    return imp && otherImp && imp->isCoplanarTo(*otherImp, tol);
}

bool KvGePlanarEnt::isParallelTo(const KvGePlanarEnt& other, const KvGeTol& tol) const {
    const KvGeImpPlanarEnt* imp = planarImp();
    const KvGeImpPlanarEnt* otherImp = other.planarImp();
    return imp && otherImp && imp->isParallelTo(*otherImp, tol);
}

bool KvGePlanarEnt::isPerpendicularTo(const KvGePlanarEnt& other, const KvGeTol& tol) const {
    const KvGeImpPlanarEnt* imp = planarImp();
    const KvGeImpPlanarEnt* otherImp = other.planarImp();
    return imp && otherImp && imp->isPerpendicularTo(*otherImp, tol);
}

KvGePoint3d KvGePlanarEnt::closestPointToLinearEnt(const KvGeLinearEnt3d& line,
                                                   KvGePoint3d& pointOnLine,
                                                   const KvGeTol& tol) const {
    const KvGeImpPlanarEnt* imp = planarImp();
    const KvGeImpLinearEnt3d* lineImp = linearImpOf(line);
    if (!imp || !lineImp) return KvGePoint3d::kOrigin;
    // The line goes through the general surface-to-curve query, whose return value is the point on
    // this entity while the line's own point goes out through pointOnLine.
    return imp->closestPointToCurve(*lineImp, pointOnLine, tol);
}

bool KvGePlanarEnt::intersectWith(const KvGeLinearEnt3d& line, KvGePoint3d& point,
                                  const KvGeTol& tol) const {
    const KvGeImpPlanarEnt* imp = planarImp();
    const KvGeImpLinearEnt3d* lineImp = linearImpOf(line);
    return imp && lineImp && imp->intersectWith(*lineImp, point, tol);
}

bool KvGePlanarEnt::isParallelTo(const KvGeLinearEnt3d& line, const KvGeTol& tol) const {
    const KvGeImpPlanarEnt* imp = planarImp();
    const KvGeImpLinearEnt3d* lineImp = linearImpOf(line);
    return imp && lineImp && imp->isParallelTo(*lineImp, tol);
}

bool KvGePlanarEnt::isPerpendicularTo(const KvGeLinearEnt3d& line, const KvGeTol& tol) const {
    const KvGeImpPlanarEnt* imp = planarImp();
    const KvGeImpLinearEnt3d* lineImp = linearImpOf(line);
    return imp && lineImp && imp->isPerpendicularTo(*lineImp, tol);
}

KvGePoint3d KvGePlanarEnt::closestPointToPlanarEnt(const KvGePlanarEnt& other,
                                                   KvGePoint3d& pointOnOther,
                                                   const KvGeTol& tol) const {
    const KvGeImpPlanarEnt* imp = planarImp();
    const KvGeImpPlanarEnt* otherImp = other.planarImp();
    if (!imp || !otherImp) return KvGePoint3d::kOrigin;
    // The implementation hands back both points as outputs, this entity's first and the other's
    // second. The local catches the first so that it can be returned; exchanging the two arguments
    // would compile and silently swap the results.
    KvGePoint3d thisPoint;
    imp->closestPointToPlanarEnt(*otherImp, thisPoint, pointOnOther, tol);
    return thisPoint;
}

bool KvGePlanarEnt::intersectInto(const KvGePlanarEnt& other, KvGeLinearEnt3d& line,
                                  const KvGeTol& tol) const {
    const KvGeImpPlanarEnt* imp = planarImp();
    const KvGeImpPlanarEnt* otherImp = other.planarImp();
    // The result is written into the implementation that the line handle already holds, so the
    // pointer has to be writable and linearImpOf, which returns a const one, does not serve here.
    auto* lineImp = static_cast<KvGeImpLinearEnt3d*>(line.impEntity());
    return imp && otherImp && lineImp && imp->intersectWith(*otherImp, *lineImp, tol);
}
