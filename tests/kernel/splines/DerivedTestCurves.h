#pragma once

// Derived curves for the tests: composites and offsets built on analytic
// curves, each owning what it is made of (its links keep the parts, which
// go with it), and finite differences to check their derivatives by.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"

namespace kvtest {

inline KvGeImpInterval intervalOf(const KvGeImpCurve3d& curve) {
    KvGeImpInterval range(1e-12);
    curve.getInterval(range);
    return range;
}

// n + 1 samples evenly over the interval, both ends included.
inline std::vector<KvGePoint3d> samplesOf(const KvGeImpCurve3d& curve, int n) {
    const KvGeImpInterval range = intervalOf(curve);
    std::vector<KvGePoint3d> points;
    for (int i = 0; i <= n; ++i)
        points.push_back(curve.evalPoint(range.lowerBound() +
                                         (range.upperBound() - range.lowerBound()) * i / n));
    return points;
}

inline double lengthOf(const KvGeImpCurve3d& curve) {
    const KvGeImpInterval range = intervalOf(curve);
    return curve.length(range.lowerBound(), range.upperBound(), 1e-12);
}

// The area a closed curve in the XY plane encloses, by the shoelace formula
// over n samples; positive counter-clockwise.
inline double areaOf(const KvGeImpCurve3d& curve, int n) {
    const std::vector<KvGePoint3d> p = samplesOf(curve, n);
    double twice = 0.0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) twice += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
    return twice / 2.0;
}

inline KvGeImpLinearEnt3d* newSegment(const KvGePoint3d& start, const KvGePoint3d& end) {
    return new KvGeImpLinearEnt3d(start, end, true, true);
}

// The circular arc about the centre in a plane parallel to XY, counter-
// clockwise from angle `from` to `to`.
inline KvGeImpEllipArc3d* newArc(const KvGePoint3d& center, double radius, double from,
                                 double to) {
    auto* arc = new KvGeImpEllipArc3d(center, KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0),
                                      radius, radius, from, to);
    arc->attach(nullptr, KvGeEntityType::kCircArc3d);
    return arc;
}

// The closed polygon of segments through the corners, started at corner
// `first`; it owns its sides.
inline std::unique_ptr<KvGeImpCompositeCurve3d> polygon(std::vector<KvGePoint3d> corners, int first) {
    std::rotate(corners.begin(), corners.begin() + first, corners.end());
    KvGePointerArray sides;
    for (std::size_t i = 0; i < corners.size(); ++i)
        sides.append(newSegment(corners[i], corners[(i + 1) % corners.size()]));
    auto chain = std::make_unique<KvGeImpCompositeCurve3d>(sides, true);
    for (int i = 0; i < sides.length(); ++i) static_cast<KvGeImpCurve3d*>(sides[i])->deleteIfUnkept();
    return chain;
}

// A composite that owns its components, made from new curves in order.
inline std::unique_ptr<KvGeImpCompositeCurve3d> compositeOf(
    std::initializer_list<KvGeImpCurve3d*> curves) {
    KvGePointerArray list;
    for (KvGeImpCurve3d* curve : curves) list.append(curve);
    auto composite = std::make_unique<KvGeImpCompositeCurve3d>(list, true);
    for (KvGeImpCurve3d* curve : curves) curve->deleteIfUnkept();
    return composite;
}

// The segment from (0, 0, 0) to (3, 0, 0) and, tangent to it, the quarter
// circle of radius 2 on to (5, 2, 0): breakpoints 0, 3 and 3 + pi.
inline std::unique_ptr<KvGeImpCompositeCurve3d> segmentAndArc() {
    return compositeOf({newSegment(KvGePoint3d(0, 0, 0), KvGePoint3d(3, 0, 0)),
                        newArc(KvGePoint3d(3, 2, 0), 2.0, -std::numbers::pi / 2.0, 0.0)});
}

// An offset that owns its base.
inline std::unique_ptr<KvGeImpOffsetCurve3d> offsetOf(KvGeImpCurve3d* base,
                                                      const KvGeVector3d& normal,
                                                      double distance) {
    auto offset = std::make_unique<KvGeImpOffsetCurve3d>(base, normal, distance, true);
    base->deleteIfUnkept();
    return offset;
}

// The ellipse with radii 3 and 1 in the XY plane offset outward by 0.5: no
// cusps, the smallest radius of curvature being 1/3 on the inside.
inline std::unique_ptr<KvGeImpOffsetCurve3d> ellipseOffset() {
    auto* ellipse = new KvGeImpEllipArc3d(KvGePoint3d(1, -1, 0), KvGeVector3d(1, 0, 0),
                                          KvGeVector3d(0, 1, 0), 3.0, 1.0);
    return offsetOf(ellipse, KvGeVector3d(0, 0, 1), -0.5);
}

// Central differences of the point and of the first derivative at t.
struct Differences {
    KvGeVector3d first;
    KvGeVector3d second;
};

inline Differences differencesAt(const KvGeImpCurve3d& curve, double t, double h = 1e-5) {
    KvGeVector3dArray below, above;
    const KvGePoint3d p0 = curve.evaluate(t - h, 1, below);
    const KvGePoint3d p1 = curve.evaluate(t + h, 1, above);
    return {(p1 - p0) / (2.0 * h), (above[0] - below[0]) / (2.0 * h)};
}

}  // namespace kvtest
