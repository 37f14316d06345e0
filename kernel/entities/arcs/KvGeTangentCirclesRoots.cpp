#include <cmath>
#include <numbers>

#include "kernel/entities/arcs/KvGeTangentCircles.h"

int KvGeTangentCircles::solveQuadratic(double a, double b, double c, double& x1,
                                       double& x2) noexcept {
    if (std::abs(a) < 1e-13) {
        if (std::abs(b) < 1e-13) return 0;
        x1 = -c / b;
        x2 = x1;
        return 1;
    }
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0) return 0;
    // The root of larger magnitude first, the other from the product of the
    // roots, so that neither suffers cancellation.
    const double sign = b > 0.0 ? 1.0 : -1.0;
    const double q = -(b + sign * std::sqrt(disc)) / 2.0;
    if (q == 0.0) {
        // b and c are both zero: a double root at 0, where c / q is 0 / 0.
        x1 = 0.0;
        x2 = 0.0;
        return 1;
    }
    const double r1 = q / a;
    const double r2 = c / q;
    x1 = r1 < r2 ? r1 : r2;
    x2 = r1 < r2 ? r2 : r1;
    return 1;
}

void KvGeTangentCircles::solveCubic(double a, double b, double c, double roots[3],
                                    int& n) noexcept {
    const double s = a / 3.0;
    const double p3 = b / 3.0 - s * s;
    const double q = 2.0 * s * s * s - s * b + c;
    const double disc = 4.0 * p3 * p3 * p3 + q * q;
    if (disc >= 0.0) {
        const double g = std::pow((std::sqrt(disc) + std::abs(q)) / 2.0, 1.0 / 3.0);
        const double sign = q > 0.0 ? -1.0 : 1.0;
        // g is 0 only for a triple root, where p3 / g would be 0 / 0.
        const double y = g == 0.0 ? 0.0 : (g - p3 / g) * sign;
        roots[0] = y - s;
        n = 1;
        if (disc == 0.0 && g != 0.0) {
            // A double root besides the simple one: the three sum to -3 s.
            roots[1] = -0.5 * y - s;
            roots[2] = roots[1];
            n = 3;
        }
        return;
    }
    const double rho = std::sqrt(-p3);
    double cosine = -q / (2.0 * rho * rho * rho);
    // Rounding may carry the cosine just outside [-1, 1].
    cosine = cosine > 1.0 ? 1.0 : (cosine < -1.0 ? -1.0 : cosine);
    const double phi = std::acos(cosine);
    for (int k = 0; k < 3; ++k)
        roots[k] = 2.0 * rho * std::cos((phi + 2.0 * std::numbers::pi * k) / 3.0) - s;
    n = 3;
}

void KvGeTangentCircles::solveQuartic(double a, double b, double c, double d, double roots[4],
                                      int& n) noexcept {
    n = 0;
    // The depressed quartic z^4 + p z^2 + q z + r in z = t + s.
    const double s = a / 4.0;
    const double p = b - 6.0 * s * s;
    const double q = 8.0 * s * s * s - 2.0 * b * s + c;
    const double r = s * s * b - 3.0 * s * s * s * s - s * c + d;

    double resolvent[3];
    int found = 0;
    solveCubic(-p, -4.0 * r, 4.0 * r * p - q * q, resolvent, found);
    for (int i = 0; i < found; ++i) {
        const double y = resolvent[i];
        if (y - p < 0.0) continue;
        // z^4 + p z^2 + q z + r = (z^2 + y/2)^2 - (l z - m)^2 with l^2 = y - p,
        // 2 l m = q and m^2 = y^2/4 - r. Where l nearly vanishes q / 2l says
        // little (and nothing at l = 0); m then comes from its square, with
        // the sign of q. Each form is taken where its cancellation costs less.
        const double gap = y - p;
        const double l = std::sqrt(gap);
        const double square = y * y / 4.0 - r;
        const double scale = std::abs(y) + std::abs(p) + 2.0 * std::sqrt(std::abs(r));
        const bool fromSquare =
            gap == 0.0 ||
            (square > 0.0 && (y * y / 4.0 + std::abs(r)) * gap < scale * square);
        double m;
        if (fromSquare) {
            if (square < 0.0) continue;
            m = q < 0.0 ? -std::sqrt(square) : std::sqrt(square);
        } else {
            m = q / (2.0 * l);
        }
        const double disc1 = l * l - 4.0 * (y / 2.0 - m);
        const double disc2 = l * l - 4.0 * (y / 2.0 + m);
        if (disc1 < 0.0 && disc2 < 0.0) continue;
        if (disc1 >= 0.0) {
            const double u = -(l + std::sqrt(disc1)) / 2.0;
            // u is 0 only with a double root at 0, where the product is 0 too.
            roots[n++] = u - s;
            roots[n++] = (u == 0.0 ? 0.0 : (y / 2.0 - m) / u) - s;
        }
        if (disc2 >= 0.0) {
            const double u = (l + std::sqrt(disc2)) / 2.0;
            roots[n++] = u - s;
            roots[n++] = (u == 0.0 ? 0.0 : (y / 2.0 + m) / u) - s;
        }
        return;
    }
}
