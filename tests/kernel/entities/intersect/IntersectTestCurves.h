#pragma once

// Curves for the intersection tests and benchmarks: ellipses in the XY plane
// with an answer for where two of them meet that owes nothing to the
// intersection engine (ellipse 2's implicit value along ellipse 1, a
// trigonometric quadratic in ellipse 1's angle, sampled densely, bisected
// where it changes sign and minimised where it touches zero), and a figure
// eight drawn as a polyline.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeVector3d.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"

namespace kvtest {

struct Ellipse {
    double cx, cy, a, b, phi;

    KvGeVector3d major() const { return KvGeVector3d(std::cos(phi), std::sin(phi), 0.0); }
    KvGeVector3d minor() const { return KvGeVector3d(-std::sin(phi), std::cos(phi), 0.0); }
    KvGePoint3d at(double t) const {
        return KvGePoint3d(cx, cy, 0.0) + (a * std::cos(t)) * major() + (b * std::sin(t)) * minor();
    }
    // Coordinates in the ellipse's own axes, scaled to the unit circle.
    void local(const KvGePoint3d& p, double& u, double& v) const {
        const KvGeVector3d d = p - KvGePoint3d(cx, cy, 0.0);
        u = d.dotProduct(major()) / a;
        v = d.dotProduct(minor()) / b;
    }
    double implicit(const KvGePoint3d& p) const {
        double u, v;
        local(p, u, v);
        return u * u + v * v - 1.0;
    }
    double angleOf(const KvGePoint3d& p) const {
        double u, v;
        local(p, u, v);
        return std::atan2(v, u);
    }
    KvGeImpEllipArc3d arc(double start, double end) const {
        return KvGeImpEllipArc3d(KvGePoint3d(cx, cy, 0.0), major(), minor(), a, b, start, end);
    }
    // The coefficients of implicit(at(t)) = A c^2 + B c s + C s^2 + D c + E s + F.
    void trigCoefficients(const Ellipse& along, double (&k)[6]) const {
        const KvGeVector3d q0 = KvGePoint3d(along.cx, along.cy, 0.0) - KvGePoint3d(cx, cy, 0.0);
        const KvGeVector3d qa = along.a * along.major(), qb = along.b * along.minor();
        const KvGeVector3d axes[2] = {major(), minor()};
        const double weights[2] = {1.0 / (a * a), 1.0 / (b * b)};
        for (double& x : k) x = 0.0;
        for (int i = 0; i < 2; ++i) {
            const double o = q0.dotProduct(axes[i]), p = qa.dotProduct(axes[i]),
                         q = qb.dotProduct(axes[i]), w = weights[i];
            k[0] += w * p * p;
            k[1] += 2 * w * p * q;
            k[2] += w * q * q;
            k[3] += 2 * w * o * p;
            k[4] += 2 * w * o * q;
            k[5] += w * o * o;
        }
        k[5] -= 1.0;
    }
};

// t moved by whole turns into [lo, hi] when it can be; lo - 1 when not.
inline double wrapInto(double t, double lo, double hi) {
    const double turn = 2.0 * M_PI;
    t = lo + std::fmod(std::fmod(t - lo, turn) + turn, turn);
    if (t > hi && t - turn >= lo - 1e-12) t -= turn;
    return t <= hi + 1e-12 ? t : lo - 1.0;
}

struct Meeting {
    double t1, t2;
    KvGePoint3d point;
    bool contact;
};

// Where ellipse 1 over [s1, e1] meets ellipse 2 over [s2, e2], each once.
inline std::vector<Meeting> ellipseMeetings(const Ellipse& e1, double s1, double f1,
                                            const Ellipse& e2, double s2, double f2,
                                            int samples = 20000) {
    const auto g = [&](double t) { return e2.implicit(e1.at(t)); };
    std::vector<double> roots;
    const double h = (f1 - s1) / samples;
    std::vector<double> values(static_cast<std::size_t>(samples) + 1);
    for (int i = 0; i <= samples; ++i) values[static_cast<std::size_t>(i)] = g(s1 + i * h);
    for (int i = 0; i < samples; ++i) {
        double lo = s1 + i * h, hi = lo + h;
        const double glo = values[static_cast<std::size_t>(i)];
        const double ghi = values[static_cast<std::size_t>(i) + 1];
        if (glo == 0.0) roots.push_back(lo);
        if ((glo < 0.0) == (ghi < 0.0) || glo == 0.0 || ghi == 0.0) continue;
        for (int k = 0; k < 200 && hi - lo > 1e-15; ++k) {
            const double mid = (lo + hi) / 2;
            if ((g(mid) < 0.0) == (glo < 0.0))
                lo = mid;
            else
                hi = mid;
        }
        roots.push_back((lo + hi) / 2);
    }
    if (values.back() == 0.0) roots.push_back(f1);
    // Touching zero without a change of sign: a local minimum of |g| that
    // golden-section search takes down to zero.
    for (int i = 1; i < samples; ++i) {
        const double m = std::fabs(values[static_cast<std::size_t>(i)]);
        if (!(m <= std::fabs(values[static_cast<std::size_t>(i) - 1]) &&
              m <= std::fabs(values[static_cast<std::size_t>(i) + 1])))
            continue;
        double lo = s1 + (i - 1) * h, hi = s1 + (i + 1) * h;
        const double r = (std::sqrt(5.0) - 1.0) / 2.0;
        for (int k = 0; k < 200 && hi - lo > 1e-14; ++k) {
            const double x1 = hi - r * (hi - lo), x2 = lo + r * (hi - lo);
            if (std::fabs(g(x1)) < std::fabs(g(x2)))
                hi = x2;
            else
                lo = x1;
        }
        const double t = (lo + hi) / 2;
        if (std::fabs(g(t)) < 1e-12) roots.push_back(t);
    }
    std::sort(roots.begin(), roots.end());
    std::vector<Meeting> out;
    for (const double t : roots) {
        const KvGePoint3d p = e1.at(t);
        // One point once, also where a whole turn's two ends meet.
        bool seen = false;
        for (const Meeting& m : out) seen = seen || m.point.distanceTo(p) < 1e-6;
        if (seen) continue;
        const double t2 = wrapInto(e2.angleOf(p), s2, f2);
        if (t2 < s2) continue;
        const bool crossing = (g(t - 1e-5) < 0.0) != (g(t + 1e-5) < 0.0);
        out.push_back({t, t2, p, !crossing});
    }
    return out;
}

// How many points of the record asked with the curves exchanged mirror the
// point p at (u, w) with codes (code1, code2): the same point within `near`,
// the parameters exchanged within `parameterNear`, and the codes exchanged.
inline int mirroredCount(const KvGeIntersectionRecord& swapped, const KvGePoint3d& p, double u,
                         double w, int code1, int code2, double near, double parameterNear) {
    int count = 0;
    for (int j = 0; j < swapped.numPoints(); ++j) {
        double su, sw;
        int s1, s2;
        swapped.parameters(j, su, sw);
        swapped.codes(j, s1, s2);
        if (swapped.point(j).distanceTo(p) < near && std::fabs(sw - u) < parameterNear &&
            std::fabs(su - w) < parameterNear && s1 == code2 && s2 == code1)
            ++count;
    }
    return count;
}

// The lemniscate (sin t, sin t cos t) through n vertices and back to the
// first, crossing itself once at the origin inside two of its edges.
inline KvGeImpPolyline3d figureEight(int n) {
    KvGePoint3dArray vertices;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * (i + 0.5) / n;
        vertices.append(KvGePoint3d(std::sin(t), std::sin(t) * std::cos(t), 0.0));
    }
    vertices.append(vertices.first());
    return KvGeImpPolyline3d(vertices);
}

}  // namespace kvtest
