/*
 * Gives 3-D lines, rays and segments their common queries, against points, parameters, other
 * linear entities and planes. Each query checks that every handle involved has an implementation,
 * then forwards to the linear one, which does the geometry; otherwise it returns false or a
 * default value. Derived constructors must call build first, as it creates and attaches the
 * implementation that linearImp later returns. Mirroring in a line is built here too, as a
 * rotation.
 */
#include "kernel/entities/linear/KvGeLinearEnt3d.h"

#include <numbers>

#include "kernel/entities/core/KvGeHandleCore.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/surface/KvGePlanarEnt.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeMatrix3d.h"

namespace {

KvGeImpLinearEnt3d* impOf(const KvGeLinearEnt3d& line) noexcept {
    // Unchecked downcast; it holds as long as linear handles carry only linear implementations. A
    // null pointer passes through as null, and the callers test for it.
    return static_cast<KvGeImpLinearEnt3d*>(line.impEntity());
}

}  // namespace

KvGeLinearEnt3d::KvGeLinearEnt3d(KvGeImpLinearEnt3d* imp) noexcept : KvGeCurve3d(imp) {}

KvGeLinearEnt3d& KvGeLinearEnt3d::operator=(const KvGeLinearEnt3d& other) noexcept {
    KvGeCurve3d::operator=(other);
    return *this;
}

KvGeImpLinearEnt3d* KvGeLinearEnt3d::linearImp() const noexcept {
    return static_cast<KvGeImpLinearEnt3d*>(mImp);
}

void KvGeLinearEnt3d::build(const KvGePoint3d& origin, const KvGeVector3d& direction,
                            bool lowerBounded, bool upperBounded) noexcept {
    auto* imp = new (KvGeImpLinearEnt3d::allocTag(), this)
        KvGeImpLinearEnt3d(origin, direction, lowerBounded, upperBounded);
    mImp = imp;
    // Attaches with the entity's own type code, where the 2-D build passes one less: a line is 19
    // here and 18 there, a segment 23 and 22. Skipped when the allocation gave null.
    if (imp) imp->attach(this, imp->entityType());
}

KvGeVector3d KvGeLinearEnt3d::direction() const {
    return linearImp() ? linearImp()->direction() : KvGeVector3d();
}

KvGePoint3d KvGeLinearEnt3d::pointOnLine() const {
    return linearImp() ? linearImp()->pointOnLine() : KvGePoint3d();
}

void KvGeLinearEnt3d::getLine(KvGeLine3d& line) const {
    // Writes into the implementation the given line already has, so that line handle is kept and
    // only its geometry changes.
    if (linearImp() && impOf(line)) linearImp()->getLine(*impOf(line));
}

bool KvGeLinearEnt3d::isColinearTo(const KvGeLinearEnt3d& other, const KvGeTol& tol) const {
    return linearImp() && impOf(other) && linearImp()->isColinearTo(*impOf(other), tol);
}

bool KvGeLinearEnt3d::isOn(const KvGePoint3d& point, double& param, const KvGeTol& tol) const {
    // The short circuit means param is not written when there is no implementation.
    return linearImp() && linearImp()->isOnWithParam(point, param, tol);
}

bool KvGeLinearEnt3d::isOn(const KvGePoint3d& point, const KvGeTol& tol) const {
    return linearImp() && linearImp()->isOn(point, tol);
}

bool KvGeLinearEnt3d::isOn(double param, const KvGeTol& tol) const {
    // Takes a position along the entity rather than a point in space, so a bare number selects
    // this overload.
    return linearImp() && linearImp()->isOnParam(param, tol);
}

bool KvGeLinearEnt3d::intersectWith(const KvGeLinearEnt3d& other, KvGePoint3d& point,
                                    const KvGeTol& tol) const {
    // The caller's point goes straight to the implementation, unlike in the 2-D version, which
    // goes through a local.
    return linearImp() && impOf(other) && linearImp()->intersectWith(*impOf(other), point, tol);
}

bool KvGeLinearEnt3d::overlap(const KvGeLinearEnt3d& other, KvGeLinearEnt3d*& overlap,
                              const KvGeTol& tol) const {
    // Cleared first, so the caller gets null on every failing path and never a stale pointer.
    overlap = nullptr;
    KvGeImpLinearEnt3d* common = nullptr;
    if (!linearImp() || !impOf(other) || !linearImp()->overlap(*impOf(other), common, tol))
        return false;
    // Turns the bare common part into a handle owned by the caller. The result is true only if
    // that handle exists, so true guarantees a usable pointer.
    overlap = KvGeHandleCore::adopt<KvGeLinearEnt3d>(common, this);
    return overlap != nullptr;
}

bool KvGeLinearEnt3d::projIntersectWith(const KvGeLinearEnt3d& other, const KvGeVector3d& projDir,
                                        KvGePoint3d& pointOnThis, KvGePoint3d& pointOnOther,
                                        const KvGeTol& tol) const {
    // Both result points are handed on unchanged, so without an implementation on either side they
    // keep their old values.
    return linearImp() && impOf(other) &&
           linearImp()->projIntersectWith(*impOf(other), projDir, pointOnThis, pointOnOther, tol);
}

bool KvGeLinearEnt3d::isParallelTo(const KvGeLinearEnt3d& other, const KvGeTol& tol) const {
    return linearImp() && impOf(other) && linearImp()->isParallelTo(*impOf(other), tol);
}

bool KvGeLinearEnt3d::isPerpendicularTo(const KvGeLinearEnt3d& other, const KvGeTol& tol) const {
    return linearImp() && impOf(other) && linearImp()->isPerpendicularTo(*impOf(other), tol);
}

// -------------------------------------------------- mirroring in a line

KvGeMatrix3d& KvGeMatrix3d::setToMirroring(const KvGeLinearEnt3d& line) {
    // A half-turn about the line.
    return setToRotation(std::numbers::pi, line.direction(), line.pointOnLine());
}

KvGeMatrix3d KvGeMatrix3d::mirroring(const KvGeLinearEnt3d& line) {
    // A half-turn keeps the part of a point along the line and reverses the part across it: about
    // the z axis, (1, 2, 3) goes to (-1, -2, 3). Unlike mirroring in a plane, it preserves
    // handedness.
    KvGeMatrix3d m;
    return m.setToMirroring(line);
}

// ----------------------------------------------------------- with planes

namespace {

KvGeImpPlanarEnt* impOf(const KvGePlanarEnt& plane) noexcept {
    // Overloads the helper for linear handles; the static type of the argument picks the cast, so
    // a plane must be passed as a planar handle.
    return static_cast<KvGeImpPlanarEnt*>(plane.impEntity());
}

}  // namespace

void KvGeLinearEnt3d::getPerpPlane(const KvGePoint3d& point, KvGePlane& plane) const {
    // The plane is rewritten in place and must already hold an implementation; otherwise it is
    // left alone.
    if (linearImp() && impOf(plane)) linearImp()->getPerpPlane(point, *impOf(plane));
}

bool KvGeLinearEnt3d::intersectWith(const KvGePlanarEnt& plane, KvGePoint3d& point,
                                    const KvGeTol& tol) const {
    return linearImp() && impOf(plane) && linearImp()->intersectWith(*impOf(plane), point, tol);
}

bool KvGeLinearEnt3d::isOn(const KvGePlanarEnt& plane, const KvGeTol& tol) const {
    // Asks whether this entity lies in the plane, so the plane is the argument although the call
    // reads from the line's side.
    return linearImp() && impOf(plane) && linearImp()->isOn(*impOf(plane), tol);
}

bool KvGeLinearEnt3d::isParallelTo(const KvGePlanarEnt& plane, const KvGeTol& tol) const {
    return linearImp() && impOf(plane) && linearImp()->isParallelTo(*impOf(plane), tol);
}

bool KvGeLinearEnt3d::isPerpendicularTo(const KvGePlanarEnt& plane, const KvGeTol& tol) const {
    // Compares with the plane itself, not its normal: a line along z is perpendicular to the xy
    // plane and parallel to that plane's normal.
    return linearImp() && impOf(plane) && linearImp()->isPerpendicularTo(*impOf(plane), tol);
}
