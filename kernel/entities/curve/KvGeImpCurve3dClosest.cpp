// Closest points and projections of the curve base: what every curve answers
// through its points on curves alone, until a class brings a closed form.

#include <algorithm>
#include <cmath>
#include <memory>

#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/curve/KvGeCurveStandIns.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPointOnSurface.h"
#include "kernel/entities/surface/KvGeImpSurface.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/points/KvGePointOnCurveSample.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/foundation/NmFunc.h"
#include "kernel/foundation/NmMatrix.h"
#include "kernel/foundation/NmVector.h"

namespace {

using KvGeCurveStandIn::kClosestSearchEnd;
constexpr int kGridSteps = 21;
constexpr int kNewtonSteps = 44;

// Moves a point on a curve only when the parameter changes, so that the
// values a search reads twice at one parameter are computed once.
void moveTo(KvGeImpPointOnCurve3d& onCurve, double t) {
    if (onCurve.parameter() != t) onCurve.setParameter(t);
}

// The vector seen along the unit direction: its component along it removed.
// Without a direction the vector itself.
KvGeVector3d seen(const KvGeVector3d& v, const KvGeVector3d* unit) {
    return unit ? v - unit->dotProduct(v) * *unit : v;
}

void searchRange(const KvGeImpCurve3d& curve, double& lo, double& hi) {
    KvGeImpInterval range;
    curve.getInterval(range);
    lo = range.isBoundedBelow() ? range.lowerBound() : -kClosestSearchEnd;
    hi = range.isBoundedAbove() ? range.upperBound() : kClosestSearchEnd;
}

void windowBounds(const KvGeImpCurve3d& curve, const KvGeImpInterval* window, double& lo,
                  double& hi) {
    if (!window) {
        searchRange(curve, lo, hi);
        return;
    }
    lo = window->isBoundedBelow() ? window->lowerBound() : -kClosestSearchEnd;
    hi = window->isBoundedAbove() ? window->upperBound() : kClosestSearchEnd;
}

double boundValueOf(const KvGeImpCurve3d& curve) {
    KvGeImpInterval range;
    curve.getInterval(range);
    return range.boundValue();
}

const KvGeImpLinearEnt3d* asLinear(const KvGeImpCurve3d& curve) {
    return curve.isKindOf(KvGeEntityType::kLinearEnt3d, false)
               ? static_cast<const KvGeImpLinearEnt3d*>(&curve)
               : nullptr;
}

// ------------------------------------------- functions of one parameter

// Half the slope of the squared distance, doubled: 2 (C - P) . C'.
double distanceSlope(void* data, double t) {
    auto* sample = static_cast<KvGePointOnCurveSample*>(data);
    KvGeImpPointOnCurve3d& onCurve = sample->pointOnCurve;
    moveTo(onCurve, t);
    return 2.0 * (onCurve.point() - sample->target).dotProduct(onCurve.derivative(1));
}

double distanceSlopeDerivative(void* data, double t) {
    auto* sample = static_cast<KvGePointOnCurveSample*>(data);
    KvGeImpPointOnCurve3d& onCurve = sample->pointOnCurve;
    moveTo(onCurve, t);
    const KvGeVector3d d1 = onCurve.derivative(1);
    return 2.0 * ((onCurve.point() - sample->target).dotProduct(onCurve.derivative(2)) +
                  d1.dotProduct(d1));
}

double squaredDistance(void* data, double t) {
    auto* sample = static_cast<KvGePointOnCurveSample*>(data);
    KvGeImpPointOnCurve3d& onCurve = sample->pointOnCurve;
    moveTo(onCurve, t);
    return onCurve.point().squaredDistanceTo(sample->target);
}

// ------------------------------------------------ the curve/curve search

// Newton on F = |C1 - C2|^2 / 2 (the difference seen along the direction when
// one is given) from both points' parameters, which end at the last step
// taken. A step that would leave a window lands on its end; after the fifth
// such landing the search stops.
void pairNewton(KvGeImpPointOnCurve3d& on1, KvGeImpPointOnCurve3d& on2, double lo1, double hi1,
                double lo2, double hi2, const KvGeVector3d* unit, double tol) {
    const double tol2 = tol * tol;
    double t1 = on1.parameter();
    double t2 = on2.parameter();
    KvGePoint3d p = on1.point();
    KvGePoint3d q = on2.point();
    int clamps = 0;
    for (int step = 0; step < kNewtonSteps; ++step) {
        const KvGeVector3d d = seen(p - q, unit);
        const KvGeVector3d a1 = seen(on1.derivative(1), unit);
        const KvGeVector3d a2 = seen(on1.derivative(2), unit);
        const KvGeVector3d b1 = seen(on2.derivative(1), unit);
        const KvGeVector3d b2 = seen(on2.derivative(2), unit);
        // A curvature term that would outweigh the speed and turn its
        // diagonal entry negative is dropped. One that adds to it stays: two
        // curves whose tangents run parallel at their nearest pair (a circle
        // and a line beside it) need it, or the matrix is singular there.
        const double s1 = a1.dotProduct(a1);
        const double s2 = b1.dotProduct(b1);
        double e1 = a2.dotProduct(d);
        if (-e1 > s1) e1 = 0.0;
        double e2 = b2.dotProduct(d);
        if (e2 > s2) e2 = 0.0;
        NmMatrix m(2, 2);
        NmVector x(2);
        if (m.rows() != 2 || x.size() != 2) return;
        m.at(0, 0) = s1 + e1;
        m.at(1, 1) = s2 - e2;
        m.at(0, 1) = m.at(1, 0) = -a1.dotProduct(b1);
        x[0] = -a1.dotProduct(d);
        x[1] = b1.dotProduct(d);
        m.solveLeastSquares(x, 1.1102230246251565e-15);
        if (x.size() != 2) return;
        double dt1 = x[0];
        double dt2 = x[1];
        const auto land = [&clamps](double t, double& dt, double lo, double hi) {
            if (t + dt <= lo) {
                dt = lo - t;
                ++clamps;
            } else if (t + dt >= hi) {
                dt = hi - t;
                ++clamps;
            }
        };
        land(t1, dt1, lo1, hi1);
        land(t2, dt2, lo2, hi2);
        if (clamps > 4) return;
        t1 += dt1;
        t2 += dt2;
        moveTo(on1, t1);
        moveTo(on2, t2);
        const KvGePoint3d p1 = on1.point();
        const KvGePoint3d q1 = on2.point();
        if (seen(p1 - q1, unit).squaredLength() < tol2) return;
        if (p1.squaredDistanceTo(p) < tol2 && q1.squaredDistanceTo(q) < tol2) return;
        p = p1;
        q = q1;
    }
}

// Window of one curve around its grid best: [h - 2s, h + s], kept within the
// range unless the curve is periodic, then no longer than a period.
void gridWindow(const KvGeImpCurve3d& curve, double lo, double hi, double step, int best,
                double& from, double& to) {
    const double h = lo + best * step;
    from = h - 2.0 * step;
    to = h + step;
    double period = 0.0;
    if (curve.isPeriodic(period)) {
        if (to - from > period) to = from + period;
        return;
    }
    from = std::max(from, lo);
    to = std::min(to, hi);
}

// The grid search, the windows around its best pair and the Newton within
// them, over the ranges [lo1, hi1] and [lo2, hi2]. With a direction the
// distances are those seen along it.
void searchPair(const KvGeImpCurve3d& curve1, const KvGeImpCurve3d& curve2,
                KvGeImpPointOnCurve3d& on1, KvGeImpPointOnCurve3d& on2, double lo1, double hi1,
                double lo2, double hi2, const KvGeVector3d* unit, const KvGeTol& tol) {
    // A NURBS curve with more than 105 control points takes one step per
    // control point on this curve; the spline classes bring that count.
    const int steps1 = kGridSteps;
    const double s1 = (hi1 - lo1) / steps1;
    const double s2 = (hi2 - lo2) / kGridSteps;

    // The other curve's grid row is the same for every t1.
    KvGePoint3d row[kGridSteps + 1];
    for (int j = 0; j <= kGridSteps; ++j) row[j] = on2.pointAtParameter(std::min(lo2 + j * s2, hi2));
    double best = KvGeCurveStandIn::kGridNoDistance;
    int best1 = 0;
    int best2 = 0;
    for (int i = 0; i <= steps1; ++i) {
        const KvGePoint3d p = on1.pointAtParameter(std::min(lo1 + i * s1, hi1));
        for (int j = 0; j <= kGridSteps; ++j) {
            const double distance = seen(p - row[j], unit).length();
            if (distance < best) {
                best = distance;
                best1 = i;
                best2 = j;
            }
        }
    }
    const double grid1 = std::min(lo1 + best1 * s1, hi1);
    const double grid2 = std::min(lo2 + best2 * s2, hi2);
    moveTo(on1, grid1);
    moveTo(on2, grid2);
    double from1, to1, from2, to2;
    gridWindow(curve1, lo1, hi1, s1, best1, from1, to1);
    gridWindow(curve2, lo2, hi2, s2, best2, from2, to2);

    // A line far faster than the other curve is searched at the other's
    // speed, or its steps would dwarf the other's.
    const double u = seen(on1.derivative(1), unit).length();
    const double w = seen(on2.derivative(1), unit).length();
    const double g = kvGeGlobalTol.pointTolerance();
    const double pointTol = tol.pointTolerance();
    const auto balanced = [&](const KvGeImpCurve3d& line, KvGeImpPointOnCurve3d& onLine,
                              KvGeImpPointOnCurve3d& onSlow, double from, double to,
                              double slowFrom, double slowTo, double ratio, bool lineFirst) {
        const KvGeVector3d speed = onLine.derivative(1);
        const double k = (to - from) / ratio;
        KvGeImpLinearEnt3d segment(line.evalPoint(from), ratio * speed, true, true);
        segment.setInterval(KvGeImpInterval(-0.5 * k, 1.5 * k), false);
        KvGeImpPointOnCurve3d onSegment(&segment, 0.0);
        if (lineFirst)
            pairNewton(onSegment, onSlow, -0.5 * k, 1.5 * k, slowFrom, slowTo, unit, pointTol);
        else
            pairNewton(onSlow, onSegment, slowFrom, slowTo, -0.5 * k, 1.5 * k, unit, pointTol);
        onLine.setParameter(onSegment.parameter() * ratio + from);
    };
    if (w > g && u / w > 1e6 && asLinear(curve1)) {
        balanced(curve1, on1, on2, from1, to1, from2, to2, w / u, true);
    } else if (u > g && w / u > 1e6 && asLinear(curve2)) {
        balanced(curve2, on2, on1, from2, to2, from1, to1, u / w, false);
    } else {
        pairNewton(on1, on2, from1, to1, from2, to2, unit, pointTol);
        if (on1.parameter() <= -kClosestSearchEnd || on1.parameter() >= kClosestSearchEnd)
            on1.setParameter(grid1);
        if (on2.parameter() <= -kClosestSearchEnd || on2.parameter() >= kClosestSearchEnd)
            on2.setParameter(grid2);
    }
    // Newton that ran into a window's end may stop short of a minimum; it
    // never answers worse than the grid did.
    if (seen(on1.point() - on2.point(), unit).length() > best) {
        on1.setParameter(grid1);
        on2.setParameter(grid2);
    }
}

// The parameters of the line's carrier across the curve's bound block.
KvGeImpInterval carrierRangeAcross(const KvGeImpLinearEnt3d& line, const KvGeImpCurve3d& curve) {
    KvGeImpLinearEnt3d carrier(line.pointOnLine(), line.directionVector(), true, true);
    carrier.setInterval(KvGeImpInterval(-kClosestSearchEnd, kClosestSearchEnd), false);
    KvGeImpBoundBlock3d block;
    curve.boundBlockOfCurve(block, 3, true);
    KvGePoint3d base;
    KvGeVector3d d1, d2, d3;
    block.get(base, d1, d2, d3);
    if (block.isBox() || !d1.isZeroLength() || !d2.isZeroLength() || !d3.isZeroLength() ||
        base != KvGePoint3d::kOrigin)
        return carrier.paramRangeOf(block);
    // A curve class without sampled bound blocks leaves the block untouched:
    // the carrier is then taken across even samples of the curve, widened by
    // the widest gap between neighbours so that no piece of the curve between
    // two samples falls outside.
    KvGePoint3dArray samples;
    curve.evenSamples(65, samples);
    KvGePoint3d foot;
    KvGeImpInterval range;
    double previous = 0.0;
    double gap = 0.0;
    for (int i = 0; i < samples.length(); ++i) {
        const double t = carrier.closestParamTo(samples[i], foot);
        if (i == 0)
            range.set(t, t);
        else
            range.extendTo(t);
        if (i > 0) gap = std::max(gap, std::fabs(t - previous));
        previous = t;
    }
    if (samples.length() > 0) range.set(range.lowerBound() - gap, range.upperBound() + gap);
    return range;
}

// Cuts the line's search range down to the part across the curve. When the
// line's interval misses that part, its nearer end and the curve's closest
// point to it are the answer: true then.
bool cutLineRange(const KvGeImpLinearEnt3d& line, const KvGeImpCurve3d& curve,
                  KvGeImpPointOnCurve3d& onLine, KvGeImpPointOnCurve3d& onCurve, double& lo,
                  double& hi, const KvGeTol& tol) {
    const KvGeImpInterval across = carrierRangeAcross(line, curve);
    KvGeImpInterval own;
    line.getInterval(own);
    if (!across.isBounded()) return false;
    if (own.isDisjoint(across)) {
        onLine.setParameter(own < across ? own.upperBound() : own.lowerBound());
        curve.closestPointOnCurve(onLine.point(), onCurve, tol);
        return true;
    }
    lo = std::max(lo, across.lowerBound());
    hi = std::min(hi, across.upperBound());
    return false;
}

// The parameters of the point where the curves meet whose two points lie
// nearest, when they lie nearer than `apart`.
bool meetingNearest(const KvGeImpCurve3d& curve1, const KvGeImpCurve3d& curve2, double& t1,
                    double& t2, double apart, const KvGeTol& tol) {
    KvGeIntersectionRecord record;
    curve1.intersectWith(curve2, KvGeVector3d::kZero, record, tol);
    bool found = false;
    for (int i = 0; i < record.numPoints(); ++i) {
        double u = 0.0, w = 0.0;
        record.parameters(i, u, w);
        const double d = curve1.evalPoint(u).distanceTo(curve2.evalPoint(w));
        if (!(d < apart)) continue;
        apart = d;
        t1 = u;
        t2 = w;
        found = true;
    }
    return found;
}

}  // namespace

// ------------------------------------------------------------ forwarders

double KvGeImpCurve3d::distanceToSurface(const KvGeImpSurface& surface,
                                         const KvGeTol& tol) const {
    KvGePoint3d onSurface;
    return closestPointToSurface(surface, onSurface, tol).distanceTo(onSurface);
}

double KvGeImpCurve3d::distanceToCurve(const KvGeImpCurve3d& curve, const KvGeTol& tol) const {
    KvGePoint3d onOther;
    return closestPointToCurve(curve, onOther, tol).distanceTo(onOther);
}

double KvGeImpCurve3d::distanceTo(const KvGePoint3d& point, const KvGeTol& tol) const {
    return point.distanceTo(closestPointTo(point, tol));
}

// The surface knows its own parametrisation: it answers for the pair.
KvGePoint3d KvGeImpCurve3d::closestPointToSurface(const KvGeImpSurface& surface,
                                                  KvGePoint3d& pointOnSurface,
                                                  const KvGeTol& tol) const {
    KvGePoint3d onThis;
    pointOnSurface = surface.closestPointToCurve(*this, onThis, tol);
    return onThis;
}

KvGePoint3d KvGeImpCurve3d::closestPointToCurve(const KvGeImpCurve3d& curve,
                                                KvGePoint3d& pointOnOther,
                                                const KvGeTol& tol) const {
    KvGeImpPointOnCurve3d onThis;
    KvGeImpPointOnCurve3d onOther;
    closestPointsToCurve(curve, onThis, onOther, tol);
    pointOnOther = onOther.point();
    return onThis.point();
}

KvGePoint3d KvGeImpCurve3d::closestPointTo(const KvGePoint3d& point, const KvGeTol& tol) const {
    KvGeImpPointOnCurve3d onThis;
    closestPointOnCurve(point, onThis, tol);
    return onThis.point();
}

void KvGeImpCurve3d::closestPointsToSurface(const KvGeImpSurface& surface,
                                            KvGeImpPointOnCurve3d& pointOnCurve,
                                            KvGeImpPointOnSurface& pointOnSurface,
                                            const KvGeTol& tol) const {
    surface.closestPointsToCurve(*this, pointOnCurve, pointOnSurface, tol);
}

KvGePoint3d KvGeImpCurve3d::projClosestPointToCurve(const KvGeImpCurve3d& curve,
                                                    const KvGeVector3d& direction,
                                                    KvGePoint3d& pointOnOther,
                                                    const KvGeTol& tol) const {
    KvGeImpPointOnCurve3d onThis;
    KvGeImpPointOnCurve3d onOther;
    projClosestPointsToCurve(curve, direction, onThis, onOther, tol);
    pointOnOther = onOther.point();
    return onThis.point();
}

KvGePoint3d KvGeImpCurve3d::projClosestPointTo(const KvGePoint3d& point,
                                               const KvGeVector3d& direction,
                                               const KvGeTol& tol) const {
    KvGeImpPointOnCurve3d onThis;
    projClosestPointOnCurve(point, direction, onThis, tol);
    return onThis.point();
}

// ------------------------------------------------------------ to a point

void KvGeImpCurve3d::closestPointOnCurve(const KvGePoint3d& point,
                                         KvGeImpPointOnCurve3d& pointOnCurve,
                                         const KvGeTol& tol) const {
    pointOnCurve.setCurve(this);
    KvGeImpInterval range;
    getInterval(range);
    const double lo = range.lowerBound();
    const double hi = range.upperBound();
    // Too short to tell its points apart by their tangents.
    if (tol.vectorTolerance() > (hi - lo) / 5.1) {
        pointOnCurve.setParameter((lo + hi) / 2.0);
        return;
    }
    KvGePointOnCurveSample sample(point, pointOnCurve);
    const NmFuncC1 slope(&sample, distanceSlope, distanceSlopeDerivative, lo, hi);
    NmVector roots;
    slope.findAllRoots(18, roots, tol.pointTolerance());
    // The roots in ascending order, then the ends; ties keep the earlier.
    double best = lo;
    double bestDistance = 0.0;
    bool found = false;
    const auto consider = [&](double t) {
        const double distance = sample.pointOnCurve.pointAtParameter(t).squaredDistanceTo(point);
        if (found && !(distance < bestDistance)) return;
        found = true;
        best = t;
        bestDistance = distance;
    };
    for (int i = 0; i < roots.size(); ++i) consider(roots[i]);
    consider(lo);
    consider(hi);
    pointOnCurve.setParameter(best);
}

void KvGeImpCurve3d::closestPointCore(const KvGePoint3d& point,
                                      KvGeImpPointOnCurve3d& pointOnCurve,
                                      const KvGeImpInterval* window, const KvGeTol& tol) const {
    pointOnCurve.setCurve(this);
    KvGeImpInterval range;
    if (window)
        range = *window;
    else
        getInterval(range);
    KvGePointOnCurveSample sample(point, pointOnCurve);
    const NmFuncC1 distance(&sample, squaredDistance, distanceSlope, range.lowerBound(),
                            range.upperBound());
    double m = pointOnCurve.parameter();
    double fm = 0.0;
    const double pointTol = tol.pointTolerance();
    distance.findMinimumInRange(m, fm, std::max(1e-16, pointTol * pointTol));
    pointOnCurve.setParameter(m);
}

bool KvGeImpCurve3d::footOfPerpendicular(const KvGePoint3d& point,
                                         KvGeImpPointOnCurve3d& pointOnCurve,
                                         const KvGeTol& tol) const {
    double period = 0.0;
    const bool periodic = isPeriodic(period);
    // A planar curve's feet are those of the point dropped into its plane.
    // The fitted plane of a curve that is not planar says nothing of its
    // feet, so the point is kept as it is then.
    KvGePoint3d p = point;
    KvGeImpPlanarEnt plane;
    if (isPlanar(plane, kvGeGlobalTol)) {
        const double off = plane.signedDistanceTo(p);
        if (std::fabs(off) > kvGeGlobalTol.pointTolerance()) p = p - off * plane.normal();
    }
    KvGeImpInterval range;
    getInterval(range);
    const double lo = range.lowerBound();
    const double hi = range.upperBound();

    // Start from the sign change of the tangential offset nearest in
    // parameter to the given start.
    const double start = pointOnCurve.parameter();
    double t = start;
    KvGeImpBoundBlock3d block;
    boundBlockOfCurve(block, 3, true);
    KvGePoint3d lowest, highest;
    block.getMinMaxPoints(lowest, highest);
    const double diagonal = lowest.distanceTo(highest);
    // A zero chord tolerance would refine every span to the last level.
    if (diagonal > 0.0) {
        KvGeImpPointOnCurve3d scratch;
        KvGePoint3dArray points;
        KvGeDoubleArray params;
        KvGeVector3dArray tangents;
        samplePoints(lo, hi, 0.001 * diagonal, scratch, points, params, &tangents, nullptr);
        const int n = std::min(points.length(), std::min(params.length(), tangents.length()));
        const bool closed = n > 1 && points[0].isEqualTo(points[n - 1]);
        double nearest = hi - lo + 1.0;
        for (int i = 1; i < n; ++i) {
            const double o = tangents[i - 1].dotProduct(p - points[i - 1]);
            const double v = tangents[i].dotProduct(p - points[i]);
            double h;
            if (o == 0.0)
                h = params[i - 1];
            else if (v == 0.0)
                h = params[i];
            else if ((o < 0.0) != (v < 0.0))
                h = (v * params[i - 1] - o * params[i]) / (v - o);
            else
                continue;
            double distance = std::fabs(h - start);
            if (closed) distance = std::min(distance, hi - lo - distance);
            if (distance < nearest) {
                nearest = distance;
                t = h;
            }
        }
    }

    for (int step = 0; step < kNewtonSteps; ++step) {
        moveTo(pointOnCurve, t);
        const KvGePoint3d c = pointOnCurve.point();
        const KvGeVector3d v = c - p;
        const KvGeVector3d d1 = pointOnCurve.derivative(1);
        // Beyond a bounded end the foot is not on the curve.
        if (c.isEqualTo(p, tol) || v.isPerpendicularTo(d1, tol)) return periodic || range.contains(t);
        const double f = v.dotProduct(pointOnCurve.derivative(2)) + d1.dotProduct(d1);
        if (std::fabs(f) < 1e-16) return false;
        t = t - v.dotProduct(d1) / f;
        if (periodic) {
            if (t < lo)
                t += period;
            else if (t > hi)
                t -= period;
        }
    }
    return false;
}

// ------------------------------------------------------------ to a curve

void KvGeImpCurve3d::closestPointsToCurve(const KvGeImpCurve3d& curve,
                                          KvGeImpPointOnCurve3d& onThis,
                                          KvGeImpPointOnCurve3d& onOther,
                                          const KvGeTol& tol) const {
    // A composite curve answers piece by piece, and so does a polyline.
    if (curve.isKindOf(KvGeEntityType::kCompositeCurve3d, false) ||
        curve.isKindOf(KvGeEntityType::kPolyline3d, false)) {
        curve.closestPointsToCurve(*this, onOther, onThis, tol);
        return;
    }
    onThis.setCurve(this);
    onOther.setCurve(&curve);
    double lo1, hi1, lo2, hi2;
    searchRange(*this, lo1, hi1);
    searchRange(curve, lo2, hi2);
    // A line is searched only across the other curve.
    if (const KvGeImpLinearEnt3d* line = asLinear(*this))
        if (cutLineRange(*line, curve, onThis, onOther, lo1, hi1, tol)) return;
    if (const KvGeImpLinearEnt3d* line = asLinear(curve)) {
        if (cutLineRange(*line, *this, onOther, onThis, lo2, hi2, tol)) return;
        // A polyline's vertices may lie just off so short a piece.
        if (hi2 - lo2 < 1.0 && isKindOf(KvGeEntityType::kPolyline3d, false)) {
            lo2 -= 0.1;
            hi2 += 0.1;
        }
    }
    searchPair(*this, curve, onThis, onOther, lo1, hi1, lo2, hi2, nullptr, tol);
    // Where the nearest pair has an end point in it, Newton meets the end as
    // a wall and may settle short of it: the end pairs are tried as well.
    KvGePoint3d atThis, atOther;
    double tThis = 0.0, tOther = 0.0;
    if (closestEndPoints(curve, atThis, atOther, tThis, tOther, tol) &&
        atThis.distanceTo(atOther) < onThis.point().distanceTo(onOther.point())) {
        presetPointOnCurve(onThis, tThis, atThis);
        curve.presetPointOnCurve(onOther, tOther, atOther);
    }
    // The grid may put Newton beside a crossing, where it settles on a
    // local minimum: curves that meet have their closest pair where they
    // meet, which the intersection search finds.
    const double apart = onThis.point().distanceTo(onOther.point());
    if (apart > tol.pointTolerance() && meetingNearest(*this, curve, tThis, tOther, apart, tol)) {
        presetPointOnCurve(onThis, tThis, evalPoint(tThis));
        curve.presetPointOnCurve(onOther, tOther, curve.evalPoint(tOther));
    }
}

void KvGeImpCurve3d::closestPointsNewton(const KvGeImpCurve3d& other,
                                         KvGeImpPointOnCurve3d& onThis,
                                         KvGeImpPointOnCurve3d& onOther,
                                         const KvGeImpInterval* windowOfThis,
                                         const KvGeImpInterval* windowOfOther,
                                         const KvGeTol& tol) const {
    onThis.setCurve(this);
    onOther.setCurve(&other);
    double lo1, hi1, lo2, hi2;
    windowBounds(*this, windowOfThis, lo1, hi1);
    windowBounds(other, windowOfOther, lo2, hi2);
    pairNewton(onThis, onOther, lo1, hi1, lo2, hi2, nullptr, tol.pointTolerance());
}

// --------------------------------------------------------- seen along a direction

void KvGeImpCurve3d::projClosestPointOnCurve(const KvGePoint3d& point,
                                             const KvGeVector3d& direction,
                                             KvGeImpPointOnCurve3d& pointOnCurve,
                                             const KvGeTol& tol) const {
    pointOnCurve.setCurve(this);
    KvGeVector3d unit = direction;
    if (!direction.isZeroLength()) unit.normalize();
    const KvGeVector3d* along = direction.isZeroLength() ? nullptr : &unit;
    KvGeImpInterval range;
    getInterval(range);
    const double lo = range.lowerBound();
    const double hi = range.upperBound();

    KvGeImpPointOnCurve3d probe(pointOnCurve);
    const auto distanceAt = [&](double t) {
        return seen(probe.pointAtParameter(t) - point, along).length();
    };
    double best = lo - 1.0;
    double bestDistance = KvGeCurveStandIn::kProjectedNoDistance;
    const auto consider = [&](double t) {
        const double distance = distanceAt(t);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = t;
        }
    };
    // A range of no length has only its ends to offer.
    const double width = (hi - lo) / kGridSteps;
    if (width > 0.0) {
        for (int k = 0; k < kGridSteps; ++k) {
            const double from = lo + k * width;
            const double to = lo + (k + 1) * width;
            if (!(to < hi + 1e-7)) break;
            consider(minimizeProjectedDistance(point, from, to, unit, tol.pointTolerance()));
        }
    }
    consider(lo);
    consider(hi);
    pointOnCurve.setParameter(best);
}

double KvGeImpCurve3d::minimizeProjectedDistance(const KvGePoint3d& point, double from, double to,
                                                 const KvGeVector3d& direction, double x) const {
    const KvGeVector3d* along = direction.isZeroLength() ? nullptr : &direction;
    KvGeImpPointOnCurve3d onCurve(this);
    double a = from;
    double b = to;
    const auto residual = [&](double t) { return seen(onCurve.pointAtParameter(t) - point, along); };
    const auto slope = [&](double t) {
        const KvGeVector3d v = residual(t);
        return v.dotProduct(seen(onCurve.derivative(1), along));
    };

    // The same side at both ends and the distance running one way: an end.
    const KvGeVector3d va = residual(a);
    const KvGeVector3d ta = seen(onCurve.derivative(1), along);
    const KvGeVector3d vb = residual(b);
    const KvGeVector3d tb = seen(onCurve.derivative(1), along);
    if (va.dotProduct(vb) > x && va.dotProduct(ta) * vb.dotProduct(tb) > -x)
        return va.length() <= vb.length() ? a : b;

    double t = (a + b) / 2.0;
    int clamps = 0;
    for (int step = 1; step <= kGridSteps; ++step) {
        const KvGeVector3d v = residual(t);
        const KvGeVector3d d1 = seen(onCurve.derivative(1), along);
        const double curvature = v.dotProduct(seen(onCurve.derivative(2), along)) + d1.dotProduct(d1);
        if (std::fabs(curvature) < x) break;
        const double g = v.dotProduct(d1);
        t = t - g / curvature;
        if (t < a) {
            t = a;
            ++clamps;
        } else if (t > b) {
            t = b;
            ++clamps;
        }
        if (std::fabs(g) < x) return t;
        if (clamps > 2) break;
    }

    // Bracketing on the slope, the next trial nearer the flatter end.
    double d = slope(a);
    double e = slope(b);
    const double flat = std::pow(x, 1.5);
    for (int step = 0; step < kNmMaxIterations; ++step) {
        if (residual(t).length() < x) break;
        if (flat > -d && e < flat) break;
        const double j = slope(t);
        if (j < 0.0) {
            a = t;
            d = j;
        } else {
            b = t;
            e = j;
        }
        t = e > -d ? 0.381966 * b + 0.618034 * a : 0.381966 * a + 0.618034 * b;
    }
    return t;
}

void KvGeImpCurve3d::projClosestPointsToCurve(const KvGeImpCurve3d& curve,
                                              const KvGeVector3d& direction,
                                              KvGeImpPointOnCurve3d& onThis,
                                              KvGeImpPointOnCurve3d& onOther,
                                              const KvGeTol& tol) const {
    // Seen along no direction at all the distance is the plain one.
    if (direction.isZeroLength()) {
        closestPointsToCurve(curve, onThis, onOther, tol);
        return;
    }
    const KvGeImpPlanarEnt plane(KvGePoint3d::kOrigin, direction);
    const std::unique_ptr<KvGeImpEntity3d> image(projectOntoPlane(plane, tol));
    const std::unique_ptr<KvGeImpEntity3d> otherImage(curve.projectOntoPlane(plane, tol));
    onThis.setCurve(this);
    onOther.setCurve(&curve);
    const auto isPoint = [](const std::unique_ptr<KvGeImpEntity3d>& e) {
        return e && e->isKindOf(KvGeEntityType::kPointEnt3d, false);
    };
    const auto isCurve = [](const std::unique_ptr<KvGeImpEntity3d>& e) {
        return e && e->isKindOf(KvGeEntityType::kCurve3d, false);
    };
    KvGeImpPointOnCurve3d scratch;
    if (isPoint(image)) {
        onThis.setParameter(boundValueOf(*this));
        if (isPoint(otherImage)) {
            onOther.setParameter(boundValueOf(curve));
        } else {
            const KvGeImpLinearEnt3d sight(onThis.point(), direction, false, false);
            curve.closestPointsToCurve(sight, onOther, scratch, tol);
        }
    } else if (isPoint(otherImage)) {
        onOther.setParameter(boundValueOf(curve));
        const KvGeImpLinearEnt3d sight(onOther.point(), direction, false, false);
        closestPointsToCurve(sight, onThis, scratch, tol);
    } else if (isCurve(image) && isCurve(otherImage)) {
        KvGeImpPointOnCurve3d a, b;
        static_cast<const KvGeImpCurve3d*>(image.get())->closestPointsToCurve(
            *static_cast<const KvGeImpCurve3d*>(otherImage.get()), a, b, kvGeGlobalTol);
        projectPointAlong(a, plane, direction, onThis, tol);
        callProjectPointAlong(curve, b, plane, direction, onOther, tol);
    } else {
        // A curve with no projection of its own is searched as the
        // direction sees it, over both whole intervals.
        KvGeVector3d unit = direction;
        unit.normalize();
        double lo1, hi1, lo2, hi2;
        searchRange(*this, lo1, hi1);
        searchRange(curve, lo2, hi2);
        searchPair(*this, curve, onThis, onOther, lo1, hi1, lo2, hi2, &unit, tol);
    }
}

KvGeImpEntity3d* KvGeImpCurve3d::projectOntoPlane(const KvGeImpPlanarEnt& plane,
                                                  const KvGeTol& tol) const {
    return project(plane, plane.normal(), tol);
}

void KvGeImpCurve3d::projectPointAlong(const KvGeImpPointOnCurve3d& source,
                                       const KvGeImpPlanarEnt&, const KvGeVector3d& direction,
                                       KvGeImpPointOnCurve3d& pointOnCurve,
                                       const KvGeTol& tol) const {
    const KvGeImpLinearEnt3d sight(source.point(), direction, false, false);
    pointOnCurve.setCurve(this);
    KvGeIntersectionRecord record;
    if (intersectWith(sight, KvGeVector3d::kZero, record, tol)) {
        if (record.numPoints() > 0) {
            double onThis = 0.0, onSight = 0.0;
            record.parameters(0, onThis, onSight);
            presetPointOnCurve(pointOnCurve, onThis, record.point(0));
            return;
        }
        // Only a shared piece: its start stands for it.
        if (record.numOverlaps() > 0) {
            KvGeImpInterval onThis, onSight;
            KvGePoint3d start, end;
            bool same = true;
            record.overlap(0, onThis, onSight, start, end, same);
            if (onThis.isBoundedBelow()) {
                presetPointOnCurve(pointOnCurve, onThis.lowerBound(), start);
                return;
            }
            pointOnCurve.setParameter(onThis.boundValue());
            return;
        }
    }
    pointOnCurve.setParameter(boundValueOf(*this));
}
