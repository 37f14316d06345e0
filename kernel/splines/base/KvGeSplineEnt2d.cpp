/*
 * Forwards each spline query and edit of a 2-D handle to a 3-D implementation, lifting points on
 * the way in and dropping them to 2-D on the way out. Every forwarding call tests for a missing
 * implementation first: queries then return zero, false, a default point or an empty knot vector,
 * and edits do nothing. Editing calls return the handle itself so that they can be chained.
 */
#include "kernel/splines/base/KvGeSplineEnt2d.h"

#include "kernel/entities/core/KvGeLift2d.h"
#include "kernel/splines/base/KvGeImpSplineEnt3d.h"

namespace {

// knots() returns a reference, so an unbound handle needs an object that outlives the call; this
// static is built on first use and shared.
const KvGeKnotVector& noKnots() noexcept {
    static const KvGeKnotVector none(kvGeKnotTolerance);
    return none;
}

}  // namespace

KvGeSplineEnt2d& KvGeSplineEnt2d::operator=(const KvGeSplineEnt2d& other) noexcept {
    KvGeCurve2d::operator=(other);
    return *this;
}

// The implementation is told which handle it serves and under which 2-D code. A null imp leaves
// the handle empty.
void KvGeSplineEnt2d::bind(KvGeImpSplineEnt3d* imp, int code2d) noexcept {
    mImp = imp;
    if (imp) imp->attach2d(this, code2d);
}

// The cast is unchecked, so mImp must hold a spline implementation; bind accepts no other kind.
KvGeImpSplineEnt3d* KvGeSplineEnt2d::splineImp() const noexcept {
    return static_cast<KvGeImpSplineEnt3d*>(mImp);
}

int KvGeSplineEnt2d::degree() const { return splineImp() ? splineImp()->degree() : 0; }

int KvGeSplineEnt2d::order() const { return splineImp() ? splineImp()->order() : 0; }

int KvGeSplineEnt2d::continuityAtKnot(int index, const KvGeTol& tol) const {
    return splineImp() ? splineImp()->continuityAtKnot(index, tol) : 0;
}

double KvGeSplineEnt2d::startParam() const {
    return splineImp() ? splineImp()->startParam() : 0.0;
}

double KvGeSplineEnt2d::endParam() const { return splineImp() ? splineImp()->endParam() : 0.0; }

KvGePoint2d KvGeSplineEnt2d::startPoint() const {
    return splineImp() ? kvGeDrop(splineImp()->startPoint()) : KvGePoint2d();
}

KvGePoint2d KvGeSplineEnt2d::endPoint() const {
    return splineImp() ? kvGeDrop(splineImp()->endPoint()) : KvGePoint2d();
}

bool KvGeSplineEnt2d::hasFitData() const { return splineImp() && splineImp()->hasFitData(); }

bool KvGeSplineEnt2d::isRational() const { return splineImp() && splineImp()->isRational(); }

int KvGeSplineEnt2d::numKnots() const { return splineImp() ? splineImp()->numKnots() : 0; }

double KvGeSplineEnt2d::knotAt(int index) const {
    return splineImp() ? splineImp()->knotAt(index) : 0.0;
}

KvGeSplineEnt2d& KvGeSplineEnt2d::setKnotAt(int index, double value) {
    if (splineImp()) splineImp()->setKnotAt(index, value);
    return *this;
}

const KvGeKnotVector& KvGeSplineEnt2d::knots() const {
    return splineImp() ? splineImp()->knots() : noKnots();
}

int KvGeSplineEnt2d::numControlPoints() const {
    return splineImp() ? splineImp()->numControlPoints() : 0;
}

KvGePoint2d KvGeSplineEnt2d::controlPointAt(int index) const {
    return splineImp() ? kvGeDrop(splineImp()->controlPointAt(index)) : KvGePoint2d();
}

// Index checking, cache dropping and the modified notice happen in the implementation.
KvGeSplineEnt2d& KvGeSplineEnt2d::setControlPointAt(int index, const KvGePoint2d& point) {
    if (splineImp()) splineImp()->setControlPointAt(index, kvGeLift(point));
    return *this;
}
