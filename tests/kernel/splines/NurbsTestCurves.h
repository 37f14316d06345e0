#pragma once

// NURBS fixtures: factories of a cubic and of a rational circle for the
// shared curve suites, and an independent evaluation of any open B-spline by
// the Cox-de Boor recursion of its basis functions, against which the
// kernel's evaluators are checked.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"

namespace kvtest {

// A clamped cubic through six points over non-uniform knots [0, 5].
inline std::unique_ptr<KvGeImpNurbCurve3d> makeCubicNurbs() {
    KvGeKnotVector knots(kvGeKnotTolerance);
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 2.5, 5.0, 5.0, 5.0, 5.0}) knots.append(k);
    KvGePoint3dArray points;
    for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0), KvGePoint3d(3, 3, 1),
                                 KvGePoint3d(5, 1, 2), KvGePoint3d(6, -1, 1), KvGePoint3d(8, 0, 0)})
        points.append(p);
    return std::unique_ptr<KvGeImpNurbCurve3d>(new KvGeImpNurbCurve3d(3, knots, points, false));
}

// The full circle of the radius about the origin in the XY plane: rational
// quadratic in four quarters over [0, 2pi].
inline std::unique_ptr<KvGeImpNurbCurve3d> makeRationalCircleNurbs(double radius = 2.0) {
    const double q = std::acos(-1.0) / 2.0;
    KvGeKnotVector knots(kvGeKnotTolerance);
    for (double k : {0.0, 0.0, 0.0, q, q, 2 * q, 2 * q, 3 * q, 3 * q, 4 * q, 4 * q, 4 * q})
        knots.append(k);
    const double r = radius;
    KvGePoint3dArray points;
    for (const KvGePoint3d& p :
         {KvGePoint3d(r, 0, 0), KvGePoint3d(r, r, 0), KvGePoint3d(0, r, 0), KvGePoint3d(-r, r, 0),
          KvGePoint3d(-r, 0, 0), KvGePoint3d(-r, -r, 0), KvGePoint3d(0, -r, 0),
          KvGePoint3d(r, -r, 0), KvGePoint3d(r, 0, 0)})
        points.append(p);
    const double h = std::sqrt(0.5);
    KvGeDoubleArray weights;
    for (double w : {1.0, h, 1.0, h, 1.0, h, 1.0, h, 1.0}) weights.append(w);
    return std::unique_ptr<KvGeImpNurbCurve3d>(
        new KvGeImpNurbCurve3d(2, knots, points, weights, false));
}

// A periodic cubic from the periodic input form: six distinct points and
// seven knots over the period [0, 6].
inline std::unique_ptr<KvGeImpNurbCurve3d> makePeriodicCubicNurbs() {
    KvGeKnotVector knots(kvGeKnotTolerance);
    for (double k : {0.0, 1.0, 1.5, 3.0, 4.0, 5.5, 6.0}) knots.append(k);
    KvGePoint3dArray points;
    for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 0), KvGePoint3d(2, 1, 0), KvGePoint3d(4, 0, 1),
                                 KvGePoint3d(5, 3, 0), KvGePoint3d(3, 5, 1), KvGePoint3d(0, 4, 0)})
        points.append(p);
    return std::unique_ptr<KvGeImpNurbCurve3d>(new KvGeImpNurbCurve3d(3, knots, points, true));
}

// A curve of a table of cases, with the name its failures are reported by.
struct NamedNurbs {
    std::string name;
    std::unique_ptr<KvGeImpNurbCurve3d> curve;
};

// The open cubic, the rational circle and the periodic cubic, to which each
// suite adds the cases of its own.
inline std::vector<NamedNurbs> basicNurbsTable() {
    std::vector<NamedNurbs> table;
    table.push_back({"cubic", makeCubicNurbs()});
    table.push_back({"rational circle", makeRationalCircleNurbs(2.0)});
    table.push_back({"periodic cubic", makePeriodicCubicNurbs()});
    return table;
}

inline KvGeDoubleArray doublesOf(std::initializer_list<double> list) {
    KvGeDoubleArray values;
    for (double v : list) values.append(v);
    return values;
}

inline KvGeVector3dArray vectorsOf(std::initializer_list<KvGeVector3d> list) {
    KvGeVector3dArray vectors;
    for (const KvGeVector3d& v : list) vectors.append(v);
    return vectors;
}

// An open (not necessarily clamped) rational B-spline in plain numbers,
// evaluated straight from its definition: basis functions by the Cox-de Boor
// recursion, their derivatives by differentiating that recursion, and the
// rational quotient by Leibniz's rule.
struct ReferenceSpline {
    int degree = 1;
    std::vector<double> knots;
    std::vector<KvGePoint3d> points;  // Euclidean
    std::vector<double> weights;      // empty: all 1

    double weight(int i) const { return weights.empty() ? 1.0 : weights[i]; }
    double rangeStart() const { return knots[degree]; }
    double rangeEnd() const { return knots[knots.size() - degree - 1]; }

    // The span [u_s, u_s+1) holding t, the last non-empty one at the end.
    int span(double t) const {
        const int n = static_cast<int>(points.size());
        int s = degree;
        for (int i = degree; i < n; ++i)
            if (knots[i] <= t && knots[i] < knots[i + 1]) s = i;
        return s;
    }

    // d-th derivative of N_i,p at t, the degree-0 functions being the
    // indicator of span s.
    double basis(int i, int p, int d, double t, int s) const {
        if (d > p) return 0.0;
        if (p == 0) return i == s ? 1.0 : 0.0;
        double value = 0.0;
        const double left = knots[i + p] - knots[i];
        const double right = knots[i + p + 1] - knots[i + 1];
        if (d == 0) {
            if (left > 0.0) value += (t - knots[i]) / left * basis(i, p - 1, 0, t, s);
            if (right > 0.0) value += (knots[i + p + 1] - t) / right * basis(i + 1, p - 1, 0, t, s);
        } else {
            if (left > 0.0) value += p / left * basis(i, p - 1, d - 1, t, s);
            if (right > 0.0) value -= p / right * basis(i + 1, p - 1, d - 1, t, s);
        }
        return value;
    }

    // Point (order 0) and derivatives up to `orders` at t.
    std::vector<KvGeVector3d> evaluate(double t, int orders) const {
        const int s = span(std::clamp(t, rangeStart(), rangeEnd()));
        std::vector<KvGeVector3d> a(orders + 1);
        std::vector<double> w(orders + 1, 0.0);
        for (int d = 0; d <= orders; ++d)
            for (int i = s - degree; i <= s; ++i) {
                const double n = basis(i, degree, d, t, s) * weight(i);
                a[d] += n * (points[i] - KvGePoint3d());
                w[d] += n;
            }
        std::vector<KvGeVector3d> c(orders + 1);
        for (int k = 0; k <= orders; ++k) {
            KvGeVector3d v = a[k];
            double binomial = 1.0;
            for (int i = 1; i <= k; ++i) {
                binomial = binomial * (k - i + 1) / i;
                v -= binomial * w[i] * c[k - i];
            }
            c[k] = v / w[0];
        }
        return c;
    }
};

}  // namespace kvtest
