/*
 * Makes bounded 2-D segments and answers questions about their points and length by forwarding to
 * a 3-D implementation with both bound flags true. Points are lifted to 3-D on the way in and
 * dropped back to 2-D on the way out. Every forwarding method tests for an implementation first;
 * without one, setters leave the segment alone and queries return a default point or zero.
 */
#include "kernel/entities/linear/KvGeLineSeg2d.h"

#include "kernel/entities/curve/KvGeCurve2d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/core/KvGeLift2d.h"
#include "kernel/entities/linear/KvGeLine2d.h"

KvGeLineSeg2d::KvGeLineSeg2d() noexcept { build(KvGePoint2d(), KvGeVector2d::kXAxis, true, true); }

KvGeLineSeg2d::KvGeLineSeg2d(const KvGePoint2d& start, const KvGePoint2d& end) noexcept {
    // The vector keeps its full length, so that parameter 1 lands on the end: from (1, 1) to (4,
    // 5) it is (3, 4).
    build(start, end - start, true, true);
}

KvGeLineSeg2d::KvGeLineSeg2d(const KvGePoint2d& point, const KvGeVector2d& vector) noexcept {
    build(point, vector, true, true);
}

KvGeLineSeg2d& KvGeLineSeg2d::operator=(const KvGeLineSeg2d& other) noexcept {
    KvGeLinearEnt2d::operator=(other);
    return *this;
}

KvGeLineSeg2d& KvGeLineSeg2d::set(const KvGePoint2d& start, const KvGePoint2d& end) {
    if (linearImp()) linearImp()->set(kvGeLift(start), kvGeLift(end), true, true);
    return *this;
}

KvGeLineSeg2d& KvGeLineSeg2d::set(const KvGePoint2d& point, const KvGeVector2d& vector) {
    if (linearImp()) linearImp()->set(kvGeLift(point), kvGeLift(vector), true, true);
    return *this;
}

KvGeLineSeg2d& KvGeLineSeg2d::set(const KvGeCurve2d& curve1, const KvGeCurve2d& curve2,
                                  double& param1, double& param2, bool& success) {
    // Cleared before the checks, so a curve without an implementation reports failure and leaves
    // both parameters as passed in.
    success = false;
    const auto* c1 = static_cast<const KvGeImpCurve3d*>(curve1.impEntity());
    const auto* c2 = static_cast<const KvGeImpCurve3d*>(curve2.impEntity());
    if (linearImp() && c1 && c2)
        linearImp()->setTangentToCurves(*c1, *c2, param1, param2, success);
    return *this;
}

KvGeLineSeg2d& KvGeLineSeg2d::set(const KvGeCurve2d& curve, const KvGePoint2d& point, double& param,
                                  bool& success) {
    success = false;
    const auto* c = static_cast<const KvGeImpCurve3d*>(curve.impEntity());
    if (linearImp() && c) linearImp()->setTangentFromPoint(*c, kvGeLift(point), param, success);
    return *this;
}

KvGePoint2d KvGeLineSeg2d::startPoint() const {
    return linearImp() ? kvGeDrop(linearImp()->startPoint()) : KvGePoint2d();
}

KvGePoint2d KvGeLineSeg2d::endPoint() const {
    return linearImp() ? kvGeDrop(linearImp()->endPoint()) : KvGePoint2d();
}

KvGePoint2d KvGeLineSeg2d::midPoint() const {
    return linearImp() ? kvGeDrop(linearImp()->midPoint()) : KvGePoint2d();
}

KvGePoint2d KvGeLineSeg2d::pointAtFraction(double f) const {
    return linearImp() ? kvGeDrop(linearImp()->pointAtFraction(f)) : KvGePoint2d();
}

double KvGeLineSeg2d::length() const {
    // The bounds are read from the current interval instead of being taken as 0 and 1.
    const KvGeImpLinearEnt3d* imp = linearImp();
    if (!imp) return 0.0;
    return imp->length(imp->interval().lowerBound(), imp->interval().upperBound(),
                       kvGeGlobalTol.pointTolerance());
}

double KvGeLineSeg2d::length(double from, double to, double tol) const {
    // Both limits are curve parameters, not distances: on a segment of length 10 over [0, 1], 0.25
    // to 0.75 measures 5.
    return linearImp() ? linearImp()->length(from, to, tol) : 0.0;
}

void KvGeLineSeg2d::getBisector(KvGeLine2d& line) const {
    // A quarter turn maps (x, y) to (-y, x). For the segment from (0, 0) to (4, 0) the direction
    // is (1, 0), so the bisector runs through (2, 0) along (0, 1).
    const KvGeVector2d d = direction();
    line.set(midPoint(), KvGeVector2d(-d.y, d.x));
}
