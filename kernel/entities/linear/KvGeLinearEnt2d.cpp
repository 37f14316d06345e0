/*
 * Gives 2-D lines, rays and segments their common queries by running them on a 3-D linear
 * implementation lying in the plane z = 0. Derived constructors call build once to create and
 * attach that implementation; later calls reach it through linearImp, or impOf for another handle.
 * Results lose their z on return, and a missing implementation gives false or a default value. The
 * closing functions use the direction and a point of a line to mirror points and to make mirroring
 * matrices.
 */
#include "kernel/entities/linear/KvGeLinearEnt2d.h"

#include "kernel/entities/core/KvGeHandleCore.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/core/KvGeLift2d.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/foundation/KvGeMatrix2d.h"

namespace {

KvGeImpLinearEnt3d* impOf(const KvGeLinearEnt2d& line) noexcept {
    // The cast is unchecked and relies on a linear handle holding only a linear implementation.
    return static_cast<KvGeImpLinearEnt3d*>(line.impEntity());
}

}  // namespace

KvGeLinearEnt2d::KvGeLinearEnt2d(KvGeImpLinearEnt3d* imp) noexcept : KvGeCurve2d(imp) {}

KvGeLinearEnt2d& KvGeLinearEnt2d::operator=(const KvGeLinearEnt2d& other) noexcept {
    KvGeCurve2d::operator=(other);
    return *this;
}

KvGeImpLinearEnt3d* KvGeLinearEnt2d::linearImp() const noexcept {
    return static_cast<KvGeImpLinearEnt3d*>(mImp);
}

void KvGeLinearEnt2d::build(const KvGePoint2d& origin, const KvGeVector2d& direction,
                            bool lowerBounded, bool upperBounded) noexcept {
    auto* imp = new (KvGeImpLinearEnt3d::allocTag(), this)
        KvGeImpLinearEnt3d(KvGePoint3d(origin.x, origin.y, 0.0),
                           KvGeVector3d(direction.x, direction.y, 0.0), lowerBounded, upperBounded);
    // Stored even when the allocation gave null, which is why later methods test linearImp before
    // using it.
    mImp = imp;
    // A linear kind's 2-D code is one below its 3-D code; stored negated.
    if (imp) imp->attach2d(this, imp->entityType() - 1);
}

KvGeVector2d KvGeLinearEnt2d::direction() const noexcept {
    if (!linearImp()) return KvGeVector2d();
    const KvGeVector3d d = linearImp()->direction();
    return KvGeVector2d(d.x, d.y);
}

KvGePoint2d KvGeLinearEnt2d::pointOnLine() const noexcept {
    if (!linearImp()) return KvGePoint2d();
    const KvGePoint3d& p = linearImp()->pointOnLine();
    return KvGePoint2d(p.x, p.y);
}

void KvGeLinearEnt2d::getLine(KvGeLine2d& line) const {
    if (linearImp() && impOf(line)) linearImp()->getLine(*impOf(line));
}

void KvGeLinearEnt2d::getPerpLine(const KvGePoint2d& point, KvGeLine2d& line) const {
    // Copied before line is changed, so passing this same entity as the result still works. A
    // direction of (0.6, 0.8) gives (-0.8, 0.6).
    const KvGeVector2d d = direction();
    line.set(point, KvGeVector2d(-d.y, d.x));
}

bool KvGeLinearEnt2d::intersectWith(const KvGeLinearEnt2d& other, KvGePoint2d& point,
                                    const KvGeTol& tol) const {
    // Receives the 3-D result, so the caller's point is written only when the lines meet.
    KvGePoint3d meet;
    if (!linearImp() || !impOf(other) || !linearImp()->intersectWith(*impOf(other), meet, tol))
        return false;
    point = kvGeDrop(meet);
    return true;
}

bool KvGeLinearEnt2d::overlap(const KvGeLinearEnt2d& other, KvGeLinearEnt2d*& overlap,
                              const KvGeTol& tol) const {
    overlap = nullptr;
    KvGeImpLinearEnt3d* common = nullptr;
    if (!linearImp() || !impOf(other) || !linearImp()->overlap(*impOf(other), common, tol))
        return false;
    // The implementation returns a bare entity; adopt wraps it in a handle that the caller must
    // release. A null handle counts as no overlap.
    overlap = KvGeHandleCore::adopt<KvGeLinearEnt2d>(common, this);
    return overlap != nullptr;
}

bool KvGeLinearEnt2d::isColinearTo(const KvGeLinearEnt2d& other, const KvGeTol& tol) const {
    return linearImp() && impOf(other) && linearImp()->isColinearTo(*impOf(other), tol);
}

bool KvGeLinearEnt2d::isParallelTo(const KvGeLinearEnt2d& other, const KvGeTol& tol) const {
    return linearImp() && impOf(other) && linearImp()->isParallelTo(*impOf(other), tol);
}

bool KvGeLinearEnt2d::isPerpendicularTo(const KvGeLinearEnt2d& other, const KvGeTol& tol) const {
    return linearImp() && impOf(other) && linearImp()->isPerpendicularTo(*impOf(other), tol);
}

// ------------------------------------------------ mirroring in a line

KvGePoint2d& KvGePoint2d::mirror(const KvGeLinearEnt2d& line) noexcept {
    // Mirrors the offset from a point of the line, since a vector can only be mirrored about a
    // direction through the origin. With the line y = 1 and q = (0, 1), the point (3, 4) has
    // offset (3, 3), which becomes (3, -3), giving (3, -2).
    const KvGePoint2d q = line.pointOnLine();
    KvGeVector2d offset = *this - q;
    offset.mirror(line.direction());
    return setToSum(q, offset);
}

KvGeMatrix2d& KvGeMatrix2d::setToMirroring(const KvGeLinearEnt2d& line) noexcept {
    const KvGeVector2d d = line.direction();
    const KvGePoint2d p = line.pointOnLine();
    const double a = d.x;
    const double b = d.y;
    // The linear part is twice the outer product of d with itself, minus the identity, and needs d
    // to be of unit length. For the line y = x, a * a and a * b are 0.5, so the diagonal is 0, the
    // rest is 1, and x and y swap.
    entry[0][0] = 2.0 * a * a - 1.0;
    entry[0][1] = 2.0 * a * b;
    entry[1][0] = 2.0 * a * b;
    entry[1][1] = 2.0 * b * b - 1.0;
    // The point of the line stays where it is.
    entry[0][2] = p.x - (entry[0][0] * p.x + entry[0][1] * p.y);
    // Uses the linear part filled in above, so it must come after it. For the line y = 1,
    // entry[1][1] is -1 and the shift is 1 + 1 = 2, taking y = 4 to -2.
    entry[1][2] = p.y - (entry[1][0] * p.x + entry[1][1] * p.y);
    entry[2][0] = 0.0;
    entry[2][1] = 0.0;
    entry[2][2] = 1.0;
    return *this;
}

KvGeMatrix2d KvGeMatrix2d::mirroring(const KvGeLinearEnt2d& line) noexcept {
    // The reference returned here is to a temporary, so the result has to leave by value.
    return KvGeMatrix2d().setToMirroring(line);
}
