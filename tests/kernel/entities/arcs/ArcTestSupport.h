#pragma once

// Arcs placed away from the origin and their fine samples, shared by the arc
// tests.
#include <cmath>
#include <numbers>
#include <vector>

#include "tests/kernel/entities/EntityTestGeometry.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"

namespace kvtest {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct ArcCase {
    const char* name;
    double majorRadius, minorRadius, start, end;
};

// Circles and ellipses, both ways round in length, full and partial, one
// spanning more than a turn from a negative start.
inline const ArcCase kArcCases[] = {
    {"full circle", 2.0, 2.0, 0.0, kTwoPi},
    {"circle arc", 1.5, 1.5, 0.4, 2.9},
    {"full ellipse", 2.0, 1.0, 0.0, kTwoPi},
    {"ellipse arc", 3.0, 1.2, -1.0, 1.7},
    {"tall ellipse arc", 1.0, 3.0, 2.0, 5.5},
    {"long sweep", 2.5, 0.8, -2.0, 5.0},
};

// The case's arc, tilted and moved by the shared placement.
inline KvGeImpEllipArc3d placedArc(const ArcCase& c) {
    KvGeImpEllipArc3d arc(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0),
                          c.majorRadius, c.minorRadius, c.start, c.end);
    arc.transformBy(placement());
    return arc;
}

// The ellipse equation of p in the arc's frame: 0 on the ellipse; and the
// height above its plane.
inline double ellipseResidual(const KvGeImpEllipArc3d& arc, const KvGePoint3d& p) {
    const KvGeVector3d w = p - arc.center();
    const double x = arc.majorAxis().dotProduct(w) / arc.majorRadius();
    const double y = arc.minorAxis().dotProduct(w) / arc.minorRadius();
    return x * x + y * y - 1.0;
}
inline double heightAbove(const KvGeImpEllipArc3d& arc, const KvGePoint3d& p) {
    return arc.normal().normal().dotProduct(p - arc.center());
}

// n + 1 points evenly spaced in parameter over the arc.
inline std::vector<KvGePoint3d> fineSamples(const KvGeImpEllipArc3d& arc, int n = 4000) {
    std::vector<KvGePoint3d> points;
    for (int i = 0; i <= n; ++i)
        points.push_back(
            arc.evalPoint(arc.startParam() + (arc.endParam() - arc.startParam()) * i / n));
    return points;
}

}  // namespace kvtest
