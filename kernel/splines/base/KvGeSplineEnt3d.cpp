/*
 * Passes the spline operations of a 3-D handle straight to its implementation, with no conversion
 * of points. All access goes through splineImp, and an empty handle answers with zero, false, a
 * default point or an empty knot vector, while its edits are ignored. The handle adds no state
 * here, so assignment is left to the curve base.
 */
#include "kernel/splines/base/KvGeSplineEnt3d.h"

#include "kernel/splines/base/KvGeImpSplineEnt3d.h"

namespace {

// Stands in for the missing vector when the handle is empty; being static, it keeps the reference
// returned by knots() valid after the call.
const KvGeKnotVector& noKnots() noexcept {
    static const KvGeKnotVector none(kvGeKnotTolerance);
    return none;
}

}  // namespace

KvGeSplineEnt3d& KvGeSplineEnt3d::operator=(const KvGeSplineEnt3d& other) noexcept {
    KvGeCurve3d::operator=(other);
    return *this;
}

// The type code is read from the implementation itself, so a derived handle need not pass one. The
// null test comes first because that read dereferences imp.
void KvGeSplineEnt3d::bind(KvGeImpSplineEnt3d* imp) noexcept {
    mImp = imp;
    if (imp) imp->attach(this, imp->type(true));
}

// Valid only while mImp points to a spline implementation, because static_cast makes no check at
// run time.
KvGeImpSplineEnt3d* KvGeSplineEnt3d::splineImp() const noexcept {
    return static_cast<KvGeImpSplineEnt3d*>(mImp);
}

int KvGeSplineEnt3d::degree() const { return splineImp() ? splineImp()->degree() : 0; }

int KvGeSplineEnt3d::order() const { return splineImp() ? splineImp()->order() : 0; }

// An empty handle gives 0, whereas a bad index on a bound one gives whatever the implementation
// returns, by default the degree.
int KvGeSplineEnt3d::continuityAtKnot(int index, const KvGeTol& tol) const {
    return splineImp() ? splineImp()->continuityAtKnot(index, tol) : 0;
}

double KvGeSplineEnt3d::startParam() const {
    return splineImp() ? splineImp()->startParam() : 0.0;
}

double KvGeSplineEnt3d::endParam() const { return splineImp() ? splineImp()->endParam() : 0.0; }

KvGePoint3d KvGeSplineEnt3d::startPoint() const {
    return splineImp() ? splineImp()->startPoint() : KvGePoint3d();
}

KvGePoint3d KvGeSplineEnt3d::endPoint() const {
    return splineImp() ? splineImp()->endPoint() : KvGePoint3d();
}

bool KvGeSplineEnt3d::hasFitData() const { return splineImp() && splineImp()->hasFitData(); }

bool KvGeSplineEnt3d::isRational() const { return splineImp() && splineImp()->isRational(); }

int KvGeSplineEnt3d::numKnots() const { return splineImp() ? splineImp()->numKnots() : 0; }

double KvGeSplineEnt3d::knotAt(int index) const {
    return splineImp() ? splineImp()->knotAt(index) : 0.0;
}

KvGeSplineEnt3d& KvGeSplineEnt3d::setKnotAt(int index, double value) {
    if (splineImp()) splineImp()->setKnotAt(index, value);
    return *this;
}

const KvGeKnotVector& KvGeSplineEnt3d::knots() const {
    return splineImp() ? splineImp()->knots() : noKnots();
}

int KvGeSplineEnt3d::numControlPoints() const {
    return splineImp() ? splineImp()->numControlPoints() : 0;
}

KvGePoint3d KvGeSplineEnt3d::controlPointAt(int index) const {
    return splineImp() ? splineImp()->controlPointAt(index) : KvGePoint3d();
}

// An index outside the control points is ignored by the implementation, and the handle is returned
// either way.
KvGeSplineEnt3d& KvGeSplineEnt3d::setControlPointAt(int index, const KvGePoint3d& point) {
    if (splineImp()) splineImp()->setControlPointAt(index, point);
    return *this;
}
