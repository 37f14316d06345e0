#pragma once

#include <cstdint>

#include "kernel/entities/arcs/KvGeConstructionStatus.h"
#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeTol.h"

class KvGeEllipArc2d;
class KvGeLine2d;

// The planar circle problems of the arc constructions. Each constructor
// solves one problem and keeps up to four circles; a line is given by two of
// its points. When nothing is found, count is 0 and status says why, a
// KvGeTangentCircleStatus code.
class KvGeTangentCircles : public KvGeHeapObject<KvGeTangentCircles> {
public:
    // No circle, status 0: a block for the static forms below to fill.
    KvGeTangentCircles() noexcept = default;
    // Centred at the point, tangent to the full ellipse of the arc: one
    // circle for each foot of a normal from the point, up to 4.
    KvGeTangentCircles(const KvGeEllipArc2d& ellipse, const KvGePoint2d& point,
                       const KvGeTol& tol = kvGeGlobalTol) noexcept;
    // Tangent to three lines: a triangle gives its incircle first, then the
    // three excircles.
    KvGeTangentCircles(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& c,
                       const KvGePoint2d& d, const KvGePoint2d& e, const KvGePoint2d& f,
                       const KvGeTol& tol = kvGeGlobalTol) noexcept;
    // Tangent to the lines (a, b) and (c, d), through p.
    KvGeTangentCircles(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& c,
                       const KvGePoint2d& d, const KvGePoint2d& p,
                       const KvGeTol& tol = kvGeGlobalTol) noexcept;
    // Tangent to the line (a, b), through r and s.
    KvGeTangentCircles(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& r,
                       const KvGePoint2d& s, const KvGeTol& tol = kvGeGlobalTol) noexcept;
    // Of the radius, tangent to the lines (a, b) and (c, d).
    KvGeTangentCircles(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& c,
                       const KvGePoint2d& d, double radius,
                       const KvGeTol& tol = kvGeGlobalTol) noexcept;
    // Of the radius, tangent to the line (a, b), through r.
    KvGeTangentCircles(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& r,
                       double radius, const KvGeTol& tol = kvGeGlobalTol) noexcept;
    // Of the radius, through p and q.
    KvGeTangentCircles(const KvGePoint2d& p, const KvGePoint2d& q, double radius,
                       const KvGeTol& tol = kvGeGlobalTol) noexcept;

    // Copies circle i out; nothing for an index outside the circles found.
    void circleAt(int i, KvGePoint2d& centre, double& radius) const noexcept;
    // The circle that best fits the points: the smallest sum over them of
    // |radius - distance from the centre|; p2 and p3 may be null. The earlier
    // index wins on equal sums; -1 when there is no circle.
    int bestFit(const KvGePoint2d& p1, const KvGePoint2d* p2 = nullptr,
                const KvGePoint2d* p3 = nullptr) const noexcept;
    // The circle whose centre is nearest p, the earlier on equal distances;
    // -1 when there is no circle.
    int nearestCentre(const KvGePoint2d& p) const noexcept;

    // The forms the arc constructions call.
    static void tangentToThreeLines(KvGeTangentCircles& block, const KvGePoint2d& a,
                                    const KvGePoint2d& b, const KvGePoint2d& c,
                                    const KvGePoint2d& d, const KvGePoint2d& e,
                                    const KvGePoint2d& f,
                                    const KvGeTol& tol = kvGeGlobalTol) noexcept {
        block = KvGeTangentCircles(a, b, c, d, e, f, tol);
    }
    static void tangentToTwoLines(KvGeTangentCircles& block, const KvGePoint2d& a,
                                  const KvGePoint2d& b, const KvGePoint2d& c,
                                  const KvGePoint2d& d, double radius,
                                  const KvGeTol& tol = kvGeGlobalTol) noexcept {
        block = KvGeTangentCircles(a, b, c, d, radius, tol);
    }
    void solution(int i, KvGePoint2d& centre, double& radius) const noexcept {
        circleAt(i, centre, radius);
    }
    int nearestToPoints(const KvGePoint2d& p, const KvGePoint2d* q = nullptr,
                        const KvGePoint2d* r = nullptr) const noexcept {
        return bestFit(p, q, r);
    }
    int nearestToPoint(const KvGePoint2d& p) const noexcept { return nearestCentre(p); }

    // Real roots of a x^2 + b x + c: 0 when there is none, else 1 with
    // x1 <= x2 (a linear equation gives its root twice).
    static int solveQuadratic(double a, double b, double c, double& x1, double& x2) noexcept;
    // Real roots of y^3 + a y^2 + b y + c: n is 1 or 3 (a double root counts
    // twice).
    static void solveCubic(double a, double b, double c, double roots[3], int& n) noexcept;
    // Real roots of t^4 + a t^3 + b t^2 + c t + d: n is 0, 2 or 4.
    static void solveQuartic(double a, double b, double c, double d, double roots[4],
                             int& n) noexcept;

    KvGePoint2d centres[4];
    double radii[4] = {0.0, 0.0, 0.0, 0.0};
    std::int32_t count = 0;
    std::int32_t status = 0;

private:
    // The constructions, each filling this block.
    void threeLines(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& c,
                    const KvGePoint2d& d, const KvGePoint2d& e, const KvGePoint2d& f,
                    const KvGeTol& tol);
    void twoLinesAndPoint(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& c,
                          const KvGePoint2d& d, const KvGePoint2d& p, const KvGeTol& tol);
    void lineAndTwoPoints(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& r,
                          const KvGePoint2d& s, const KvGeTol& tol);
    void radiusAndTwoLines(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& c,
                           const KvGePoint2d& d, double radius, const KvGeTol& tol);
    void radiusLineAndPoint(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& r,
                            double radius, const KvGeTol& tol);
    void radiusAndTwoPoints(const KvGePoint2d& p, const KvGePoint2d& q, double radius,
                            const KvGeTol& tol);
    // Tangent to the line (p, q) at p and to the line (c, d).
    void atPointAndLine(const KvGePoint2d& p, const KvGePoint2d& q, const KvGePoint2d& c,
                        const KvGePoint2d& d, const KvGeTol& tol);
    // Tangent to the line (p, q) at p, through r.
    void atPointThroughPoint(const KvGePoint2d& p, const KvGePoint2d& q, const KvGePoint2d& r,
                             const KvGeTol& tol);
    // The parallel lines p1 and p2 with the line l that crosses them.
    void parallelPairAndLine(const KvGeLine2d& p1, const KvGeLine2d& p2, const KvGeLine2d& l,
                             const KvGeTol& tol);
    void centredOnEllipse(const KvGeEllipArc2d& ellipse, const KvGePoint2d& point,
                          const KvGeTol& tol);
    void throughThreePoints(const KvGePoint2d& p, const KvGePoint2d& q, const KvGePoint2d& r,
                            const KvGeTol& tol);

    void add(const KvGePoint2d& centre, double radius) noexcept;
    void fail(int code) noexcept;
};
