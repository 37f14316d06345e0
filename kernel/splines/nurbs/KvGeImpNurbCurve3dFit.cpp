// Interpolation of the NURBS curve: cubics through fit data (Hermite form
// with a tangent per point, end conditions otherwise) and global
// interpolation of any degree by collocation.
#include <algorithm>
#include <cmath>
#include <memory>

#include "kernel/foundation/NmIntVector.h"
#include "kernel/foundation/NmMatrix.h"
#include "kernel/splines/nurbs/KvGeEvalDataNurbCrv.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/polyline/KvGeImpFitData3d.h"

namespace {

bool fitIsPeriodic(const KvGeImpFitData3d& fit) noexcept {
    return (fit.flags() & KvGeImpSplineEnt3d::kPeriodic) != 0;
}

// Solves the tridiagonal rows a_j x_(j-1) + b_j x_j + c_j x_(j+1) = r_j,
// j = 0 .. n-1, for point-valued x (Thomas algorithm, no pivoting: the
// collocation rows of a cubic are diagonally dominant or close to it).
void solveTridiagonal(int n, double* a, double* b, double* c, KvGePoint3d* r) {
    for (int j = 1; j < n; ++j) {
        const double m = a[j] / b[j - 1];
        b[j] -= m * c[j - 1];
        r[j] = r[j] - (r[j - 1] - KvGePoint3d()) * m;
    }
    r[n - 1] = r[n - 1] / b[n - 1];
    for (int j = n - 2; j >= 0; --j) r[j] = (r[j] - (r[j + 1] - KvGePoint3d()) * c[j]) / b[j];
}

}  // namespace

KvGeImpNurbCurve3d& KvGeImpNurbCurve3d::interpolateFitData() {
    if (!mFitData) return *this;
    KvGeImpFitData3d* fit = mFitData;
    // A fit tolerance lets the points move towards a smoother curve first;
    // the curve's own fit data stay as they were given.
    std::unique_ptr<KvGeImpFitData3d> relaxed;
    if (fit->numControlPoints() > 2 &&
        fit->tolerance().pointTolerance() > kvGeGlobalTol.pointTolerance()) {
        relaxed.reset(static_cast<KvGeImpFitData3d*>(fit->copyNear(this)));
        if (relaxed) {
            relaxed->relax();
            fit = relaxed.get();
        }
    }
    dropEvaluator();
    mDegree = 3;
    mWeights.setLogicalLength(0);
    setFlags(static_cast<std::uint16_t>(kPeriodicKnown | kRationalKnown));
    const bool tangentPerPoint = fit->hasTangentPerPoint();
    if (!tangentPerPoint) fit->removeCoincidentPoints();
    const bool periodic = fitIsPeriodic(*fit);
    const int n = fit->numControlPoints();
    if (n < 2 || fit->knots().length() != n || !allFinite(fit->controlPoints())) {
        store(3, KvGeKnotVector(kvGeKnotTolerance), KvGePoint3dArray(), nullptr, false);
        return *this;
    }
    if (tangentPerPoint && periodic && n >= 3)
        interpolateHermitePeriodic(*fit);
    else if (tangentPerPoint)
        interpolateHermite(*fit);
    else
        interpolateEndConditions(*fit);
    // An open cubic through closed points becomes periodic by conversion:
    // flagging it would misread its knots.
    if (periodic && !isPeriodicForm() && hasDefinition()) convertToPeriodic();
    resetIntervalToKnots();
    return *this;
}

void KvGeImpNurbCurve3d::interpolateHermite(const KvGeImpFitData3d& fit) {
    const int n = fit.numControlPoints();
    const KvGePoint3dArray& q = fit.controlPoints();
    const KvGeKnotVector& t = fit.knots();
    KvGeKnotVector knots(2 * n + 4, 8, kvGeKnotTolerance);
    for (int i = 0; i < 4; ++i) knots.append(t[0]);
    for (int i = 1; i + 1 < n; ++i) {
        knots.append(t[i]);
        knots.append(t[i]);
    }
    for (int i = 0; i < 4; ++i) knots.append(t[n - 1]);
    KvGePoint3dArray points(2 * n);
    points.setLogicalLength(2 * n);
    if (points.length() != 2 * n || knots.length() != 2 * n + 4) return;
    store(3, knots, points, nullptr, false);
    if (!hasDefinition()) return;
    mControlPoints[0] = q[0];
    mControlPoints[1] = q[0] + ((t[1] - t[0]) / 3.0) * fit.tangentAt(0);
    mControlPoints[2 * n - 1] = q[n - 1];
    mControlPoints[2 * n - 2] = q[n - 1] - ((t[n - 1] - t[n - 2]) / 3.0) * fit.tangentAt(n - 1);
    double basis[4];
    for (int i = 1; i + 1 < n; ++i) {
        KvGeEvalDataNurbCrv* evaluator = locateSpan(t[i]);
        if (!evaluator) return;
        evaluator->basisValues(t[i], basis);
        const KvGeVector3d v = ((t[i + 1] - t[i - 1]) / 3.0) * fit.tangentAt(i);
        const KvGePoint3d p = (q[i] - basis[1] * v) / (basis[0] + basis[1]);
        mControlPoints[2 * i] = p;
        mControlPoints[2 * i + 1] = p + v;
    }
    dropEvaluator();
}

void KvGeImpNurbCurve3d::interpolateHermitePeriodic(const KvGeImpFitData3d& fit) {
    // n points with the last equal to the first; open points are closed here.
    KvGePoint3dArray q = fit.controlPoints();
    KvGeKnotVector t = fit.knots();
    if (!q.first().isEqualTo(q.last())) {
        t.append(t.endParam() + q.last().distanceTo(q.first()));
        q.append(q.first());
    }
    const int n = q.length();
    if (n < 3 || t.length() != n) return;
    const double period = t[n - 1] - t[0];
    KvGeKnotVector knots(2 * n, 8, kvGeKnotTolerance);
    for (int i = 0; i + 1 < n; ++i) {
        knots.append(t[i]);
        knots.append(t[i]);
    }
    knots.append(t[n - 1]);
    const int count = 2 * n - 1;
    KvGePoint3dArray points(count);
    points.setLogicalLength(count);
    if (points.length() != count || knots.length() != count || !(period > 0.0)) return;
    store(3, knots, points, nullptr, true);
    if (!hasDefinition()) return;
    double basis[4];
    const auto place = [&](int i, double before, double after, int slot) -> bool {
        KvGeEvalDataNurbCrv* evaluator = locateSpan(t[i]);
        if (!evaluator) return false;
        evaluator->basisValues(t[i], basis);
        const KvGeVector3d v = ((after - before) / 3.0) * fit.tangentAt(i);
        const KvGePoint3d p = (q[i] - basis[1] * v) / (basis[0] + basis[1]);
        mControlPoints[slot] = p;
        mControlPoints[slot + 1] = p + v;
        return true;
    };
    // Around the seam the knot before t_0 is t_(n-2) one period earlier.
    if (!place(0, t[n - 2] - period, t[1], 2 * n - 4)) return;
    for (int i = 1; i + 1 < n; ++i)
        if (!place(i, t[i - 1], t[i + 1], 2 * (i - 1))) return;
    mControlPoints[count - 1] = mControlPoints[0];
    dropEvaluator();
    insertKnot(t[0], 1);
    if (hasDefinition()) mControlPoints.last() = mControlPoints.first();
    dropEvaluator();
}

void KvGeImpNurbCurve3d::interpolateEndConditions(const KvGeImpFitData3d& fit) {
    const int n = fit.numControlPoints();
    const KvGePoint3dArray& q = fit.controlPoints();
    const KvGeKnotVector& t = fit.knots();
    KvGeVector3d startTangent;
    KvGeVector3d endTangent;
    const bool s = fit.startTangent(startTangent);
    const bool e = fit.endTangent(endTangent);

    KvGeKnotVector knots(n + 6, 8, kvGeKnotTolerance);
    for (int i = 0; i < 4; ++i) knots.append(t[0]);
    for (int i = 1; i + 1 < n; ++i) knots.append(t[i]);
    for (int i = 0; i < 4; ++i) knots.append(t[n - 1]);
    KvGePoint3dArray points(n + 2);
    points.setLogicalLength(n + 2);
    if (points.length() != n + 2 || knots.length() != n + 6) return;
    store(3, knots, points, nullptr, false);
    if (!hasDefinition()) return;
    KvGePoint3dArray& p = mControlPoints;
    const KvGeKnotVector& k = mKnots;
    p[0] = q[0];
    p[n + 1] = q[n - 1];
    if (s) p[1] = q[0] + ((t[1] - t[0]) / 3.0) * startTangent;
    if (e) p[n] = q[n - 1] - ((t[n - 1] - k[n + 1]) / 3.0) * endTangent;

    // One row per unknown control point first .. last: the start condition
    // (zero second derivative) for P_1, the fit point Q_(j-1) for P_j, the
    // end condition for P_n. Known neighbours go to the right-hand side.
    const int first = s ? 2 : 1;
    const int last = e ? n - 1 : n;
    const int rows = last - first + 1;
    if (rows <= 0) {
        dropEvaluator();
        return;
    }
    KvGeDoubleArray a(rows), b(rows), c(rows);
    KvGePoint3dArray r(rows);
    a.setLogicalLength(rows);
    b.setLogicalLength(rows);
    c.setLogicalLength(rows);
    r.setLogicalLength(rows);
    if (a.length() != rows || b.length() != rows || c.length() != rows || r.length() != rows)
        return;
    const auto row = [&](int j, double below, double diagonal, double above, KvGePoint3d rhs) {
        if (j - 1 < first) {
            rhs = rhs - (p[j - 1] - KvGePoint3d()) * below;
            below = 0.0;
        }
        if (j + 1 > last) {
            rhs = rhs - (p[j + 1] - KvGePoint3d()) * above;
            above = 0.0;
        }
        const int i = j - first;
        a[i] = below;
        b[i] = diagonal;
        c[i] = above;
        r[i] = rhs;
    };
    if (!s) {
        const double h1 = k[4] - k[1];
        const double h2 = k[5] - k[2];
        row(1, 0.0, -(h1 + h2), h1, KvGePoint3d() + (p[0] - KvGePoint3d()) * -h2);
    }
    double basis[4];
    for (int i = 1; i + 1 < n; ++i) {
        const int j = i + 1;
        if (j < first || j > last) continue;
        KvGeEvalDataNurbCrv* evaluator = locateSpan(t[i]);
        if (!evaluator) return;
        evaluator->basisValues(t[i], basis);
        row(j, basis[0], basis[1], basis[2], q[i]);
    }
    if (!e) {
        const double e1 = k[n + 3] - k[n + 1];
        const double e2 = k[n + 2] - k[n];
        row(n, e1, -(e1 + e2), 0.0, KvGePoint3d() + (p[n + 1] - KvGePoint3d()) * -e2);
    }
    solveTridiagonal(rows, a.asArrayPtr(), b.asArrayPtr(), c.asArrayPtr(), r.asArrayPtr());
    for (int i = 0; i < rows; ++i) p[first + i] = r[i];
    dropEvaluator();
}

void KvGeImpNurbCurve3d::interpolateGlobal(int degree, const KvGePoint3dArray& points,
                                           const KvGeKnotVector& parameters, bool isPeriodic) {
    dropEvaluator();
    mEvalMode = 0;
    store(std::clamp(degree, 1, kvGeNurbsMaxDegree), KvGeKnotVector(kvGeKnotTolerance),
          KvGePoint3dArray(), nullptr, false);
    if (degree < 1 || degree > kvGeNurbsMaxDegree || !allFinite(points) ||
        parameters.length() != points.length())
        return;
    KvGePoint3dArray q = points;
    KvGeKnotVector t = parameters;
    if (isPeriodic && q.length() >= 2 && !q.first().isEqualTo(q.last())) {
        t.append(t.endParam() + q.last().distanceTo(q.first()));
        q.append(q.first());
    }
    const int n = q.length();
    for (int i = 1; i < t.length(); ++i)
        if (!(t[i] > t[i - 1]) || !std::isfinite(t[i])) return;
    // Too few points for the degree: the highest degree they support.
    const int p = isPeriodic ? std::min(degree, n - 2) : std::min(degree, n - 1);
    if (p < 1 || t.length() != n) return;

    KvGeKnotVector knots(kvGeKnotTolerance);
    const int unknowns = isPeriodic ? n - 1 : n;
    if (!isPeriodic) {
        for (int i = 0; i <= p; ++i) knots.append(t[0]);
        for (int j = 1; j <= n - p - 1; ++j) {
            double sum = 0.0;
            for (int i = j; i <= j + p - 1; ++i) sum += t[i];
            knots.append(sum / p);
        }
        for (int i = 0; i <= p; ++i) knots.append(t[n - 1]);
    } else {
        const double period = t[n - 1] - t[0];
        const auto extended = [&](int j) { return j >= 0 ? t[j] : t[j + n - 1] - period; };
        // The averages as they fall, one parameter per span: shifting them
        // onto t_0 would put two parameters into some spans of an even
        // degree and leave the collocation singular. The seam moves onto t_0
        // once the curve is solved.
        for (int i = 0; i < n; ++i) {
            double sum = 0.0;
            for (int j = i - p; j <= i - 1; ++j) sum += extended(j);
            knots.append(sum / p);
        }
    }
    KvGePoint3dArray placeholder(n);
    placeholder.setLogicalLength(n);
    if (placeholder.length() != n) return;
    store(p, knots, placeholder, nullptr, isPeriodic);
    if (!hasDefinition()) return;

    NmMatrix matrix(unknowns, unknowns);
    if (matrix.rows() != unknowns) return;
    double basis[kvGeNurbsMaxDegree + 1];
    for (int i = 0; i < unknowns; ++i) {
        if (!isPeriodic && (i == 0 || i == n - 1)) {
            matrix.at(i, i) = 1.0;
            continue;
        }
        // Parameters past the averaged knots fall into the period's start.
        const double ti = wrapParam(t[i]);
        KvGeEvalDataNurbCrv* evaluator = locateSpan(ti);
        if (!evaluator) return;
        evaluator->basisValues(ti, basis);
        const int first = evaluator->span() - p;
        for (int c = 0; c <= p; ++c) {
            int column = first + c;
            if (isPeriodic) column = ((column % unknowns) + unknowns) % unknowns;
            if (column >= 0 && column < unknowns) matrix.at(i, column) += basis[c];
        }
    }
    dropEvaluator();
    NmIntVector pivots;
    const bool factored = matrix.luDecompose(pivots);
    // A singular system has no interpolant: the curve stays empty.
    if (!factored) {
        store(p, KvGeKnotVector(kvGeKnotTolerance), KvGePoint3dArray(), nullptr, false);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        NmVector rhs(unknowns);
        if (rhs.size() != unknowns) return;
        for (int i = 0; i < unknowns; ++i) rhs[i] = q[i][k];
        matrix.luBackSubstitute(rhs, pivots);
        for (int i = 0; i < unknowns; ++i) mControlPoints[i][k] = rhs[i];
    }
    if (isPeriodic) {
        mControlPoints[n - 1] = mControlPoints[0];
        moveSeamTo(t[0]);
    }
    dropEvaluator();
    resetIntervalToKnots();
}

void KvGeImpNurbCurve3d::moveSeamTo(double t) {
    if (!isPeriodicForm() || !hasDefinition()) return;
    const double tol = mKnots.tolerance();
    t = wrapParam(t);
    if (std::fabs(t - mKnots.startParam()) < tol) return;
    ensureKnot(t, 1);
    if (!hasDefinition()) return;
    int s = -1;
    for (int i = 0; i < mKnots.length() && s < 0; ++i)
        if (std::fabs(mKnots[i] - t) < tol) s = i;
    if (s <= 0) return;
    // The same periodic sequences read from index s on: span j is old span
    // s + j, and with it point i the old point i + s.
    const int m = mKnots.length() - 1;
    const double period = mKnots[m] - mKnots[0];
    KvGeKnotVector knots(m + 1, 8, mKnots.tolerance());
    KvGePoint3dArray points(m + 1);
    KvGeDoubleArray weights(m + 1);
    for (int j = 0; j <= m; ++j) {
        const int i = s + j;
        knots.append(i <= m ? mKnots[i] : mKnots[i - m] + period);
    }
    for (int i = 0; i <= m; ++i) {
        const int old = (i % m + s) % m;
        points.append(mControlPoints[old]);
        if (isRational()) weights.append(mWeights[old]);
    }
    storeHomogeneous(mDegree, knots, points, isRational() ? weights : KvGeDoubleArray(), true);
}
