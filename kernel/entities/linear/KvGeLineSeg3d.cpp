/*
 * Makes bounded 3-D segments and forwards their queries to the linear implementation, which takes
 * 3-D points and vectors as they are. The bound flags are true in each constructor and in the two
 * plain setters, while the tangent setters leave the whole result to the implementation. A null
 * implementation is tolerated throughout: setters skip the work and queries return a default
 * value.
 */
#include "kernel/entities/linear/KvGeLineSeg3d.h"

#include "kernel/entities/curve/KvGeCurve3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/surface/KvGePlane.h"

KvGeLineSeg3d::KvGeLineSeg3d() noexcept { build(KvGePoint3d(), KvGeVector3d::kXAxis, true, true); }

KvGeLineSeg3d::KvGeLineSeg3d(const KvGePoint3d& start, const KvGePoint3d& end) noexcept {
    // Passing end - start unscaled puts the end at parameter 1; a unit vector would put it one
    // unit from the start.
    build(start, end - start, true, true);
}

KvGeLineSeg3d::KvGeLineSeg3d(const KvGePoint3d& point, const KvGeVector3d& vector) noexcept {
    build(point, vector, true, true);
}

KvGeLineSeg3d& KvGeLineSeg3d::operator=(const KvGeLineSeg3d& other) noexcept {
    KvGeLinearEnt3d::operator=(other);
    return *this;
}

KvGeLineSeg3d& KvGeLineSeg3d::set(const KvGePoint3d& start, const KvGePoint3d& end) {
    if (linearImp()) linearImp()->set(start, end, true, true);
    return *this;
}

KvGeLineSeg3d& KvGeLineSeg3d::set(const KvGePoint3d& point, const KvGeVector3d& vector) {
    if (linearImp()) linearImp()->set(point, vector, true, true);
    return *this;
}

KvGeLineSeg3d& KvGeLineSeg3d::set(const KvGeCurve3d& curve1, const KvGeCurve3d& curve2,
                                  double& param1, double& param2, bool& success) {
    // The caller must test this flag, since the returned handle looks the same whether or not a
    // tangent was found.
    success = false;
    const auto* c1 = static_cast<const KvGeImpCurve3d*>(curve1.impEntity());
    const auto* c2 = static_cast<const KvGeImpCurve3d*>(curve2.impEntity());
    if (linearImp() && c1 && c2)
        linearImp()->setTangentToCurves(*c1, *c2, param1, param2, success);
    return *this;
}

KvGeLineSeg3d& KvGeLineSeg3d::set(const KvGeCurve3d& curve, const KvGePoint3d& point, double& param,
                                  bool& success) {
    // Stays false when either this segment or the curve has no implementation; param is then not
    // written.
    success = false;
    const auto* c = static_cast<const KvGeImpCurve3d*>(curve.impEntity());
    if (linearImp() && c) linearImp()->setTangentFromPoint(*c, point, param, success);
    return *this;
}

KvGePoint3d KvGeLineSeg3d::startPoint() const {
    return linearImp() ? linearImp()->startPoint() : KvGePoint3d();
}

KvGePoint3d KvGeLineSeg3d::endPoint() const {
    return linearImp() ? linearImp()->endPoint() : KvGePoint3d();
}

KvGePoint3d KvGeLineSeg3d::midPoint() const {
    return linearImp() ? linearImp()->midPoint() : KvGePoint3d();
}

KvGePoint3d KvGeLineSeg3d::pointAtFraction(double f) const {
    // On the segment from (0, 0, 0) to (4, 0, 0), f = 0.25 gives (1, 0, 0) and f = 1.5 gives (6,
    // 0, 0).
    return linearImp() ? linearImp()->pointAtFraction(f) : KvGePoint3d();
}

double KvGeLineSeg3d::length() const {
    // Measures between the bounds held now, so the result follows the interval if it no longer is
    // [0, 1].
    const KvGeImpLinearEnt3d* imp = linearImp();
    if (!imp) return 0.0;
    return imp->length(imp->interval().lowerBound(), imp->interval().upperBound(),
                       kvGeGlobalTol.pointTolerance());
}

double KvGeLineSeg3d::length(double from, double to, double tol) const {
    return linearImp() ? linearImp()->length(from, to, tol) : 0.0;
}

void KvGeLineSeg3d::getBisector(KvGePlane& plane) const {
    // In 3-D the points equally far from both ends form a plane, so the result goes into a plane
    // handle. That handle must already have an implementation to write into, or it stays as it
    // was.
    auto* planeImp = static_cast<KvGeImpPlanarEnt*>(plane.impEntity());
    if (linearImp() && planeImp) linearImp()->getBisector(*planeImp);
}
