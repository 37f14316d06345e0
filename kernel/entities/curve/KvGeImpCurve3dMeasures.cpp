// Membership, parameters, fitted shape, length and area of the curve base:
// the answers of a curve class that brings no closed form of its own.

#include <cmath>

#include "kernel/entities/bounds/KvGeBoundBlockN.h"
#include "kernel/entities/sampling/KvGeCurveSampleData.h"
#include "kernel/entities/curve/KvGeCurveStandIns.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/curve/KvGePointContainment.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGePointOnCurveSample.h"
#include "kernel/foundation/KvGeFit.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/NmFunc.h"
#include "kernel/foundation/NmVector.h"

namespace {

void moveTo(KvGeImpPointOnCurve3d& onCurve, double t) {
    if (onCurve.parameter() != t) onCurve.setParameter(t);
}

// |C'(t)|, for the arc-length integrals.
double speed(void* data, double t) {
    auto* onCurve = static_cast<KvGeImpPointOnCurve3d*>(data);
    moveTo(*onCurve, t);
    return onCurve->derivative(1).length();
}

// ((C(t) - M) x C'(t)) . n: twice the rate at which the chord midpoint's
// radius sweeps area about the plane normal.
double sweptArea(void* data, double t) {
    auto* sample = static_cast<KvGePointOnCurveSampleDir*>(data);
    KvGeImpPointOnCurve3d& onCurve = sample->pointOnCurve;
    moveTo(onCurve, t);
    return (onCurve.point() - sample->target)
        .crossProduct(onCurve.derivative(1))
        .dotProduct(sample->direction);
}

// The integral over [from, to] only when two partitions agree on it: the
// whole, and two parts split at the golden section. A jump of f that both
// rules of an adaptive step straddle alike passes that step's test unseen,
// and so would a wrong value; it cannot sit so on both partitions. value is
// the first integral in any case.
bool agreedIntegral(const NmFunc& f, double from, double to, double tol, double& value) {
    double error = 0.0;
    double failPoint = 0.0;
    if (!f.integrate(from, to, value, tol, error, failPoint)) return false;
    const double split = from + 0.6180339887498949 * (to - from);
    double first = 0.0;
    double second = 0.0;
    double firstError = 0.0;
    double secondError = 0.0;
    if (!f.integrate(from, split, first, tol, firstError, failPoint) ||
        !f.integrate(split, to, second, tol, secondError, failPoint))
        return false;
    const double other = first + second;
    return std::fabs(value - other) <=
           tol * (std::fabs(value) + std::fabs(other)) + error + firstError + secondError;
}

// The arc length between two parameters; false when the integration gave up.
bool arcLength(const NmFunc& speedOf, double from, double to, double tol, double& value) {
    double error = 0.0;
    double failPoint = 0.0;
    return speedOf.integrate(from, to, value, tol, error, failPoint);
}

}  // namespace

// ------------------------------------------------------------ membership

bool KvGeImpCurve3d::isOnParam(double t, const KvGeTol& tol) const {
    KvGeImpInterval range;
    KvGePoint3d start, end;
    getIntervalAndEndPoints(range, start, end);
    if ((!range.isBoundedBelow() || t >= range.lowerBound()) &&
        (!range.isBoundedAbove() || t <= range.upperBound()))
        return true;
    // A periodic curve reaches its ends from outside its interval.
    const KvGePoint3d p = evalPoint(t);
    return p.isEqualTo(start, tol) || p.isEqualTo(end, tol);
}

bool KvGeImpCurve3d::isOnWithParam(const KvGePoint3d& point, double& t,
                                   const KvGeTol& tol) const {
    KvGeImpPointOnCurve3d onThis;
    closestPointOnCurve(point, onThis, tol);
    t = onThis.parameter();
    return onThis.point().isEqualTo(point, tol);
}

bool KvGeImpCurve3d::isWithinInterval(const KvGePoint3d& point, const KvGeTol& tol) const {
    return isOn(point, tol);
}

double KvGeImpCurve3d::paramOf(const KvGePoint3d& point, const KvGeTol& tol) const {
    KvGeImpPointOnCurve3d onThis;
    closestPointOnCurve(point, onThis, tol);
    return onThis.parameter();
}

bool KvGeImpCurve3d::isClosed(const KvGeTol& tol) const {
    KvGeImpInterval range;
    getInterval(range);
    if (!range.isBounded()) return false;
    return evalPoint(range.lowerBound()).isEqualTo(evalPoint(range.upperBound()), tol);
}

// --------------------------------------------------------- fitted shape

void KvGeImpCurve3d::evenSamples(int count, KvGePoint3dArray& points) const {
    points.setLogicalLength(0);
    if (count < 1) return;
    KvGeImpInterval range;
    getInterval(range);
    double a = -KvGeCurveStandIn::kSampleReach;
    double b = KvGeCurveStandIn::kSampleReach;
    if (range.isBounded()) {
        a = range.lowerBound();
        b = range.upperBound();
    } else if (range.isBoundedBelow()) {
        a = range.lowerBound();
        b = a + KvGeCurveStandIn::kSampleReach;
    } else if (range.isBoundedAbove()) {
        b = range.upperBound();
        a = b - KvGeCurveStandIn::kSampleReach;
    }
    KvGeImpPointOnCurve3d onThis(this);
    if (count == 1) {
        points.append(onThis.pointAtParameter(a));
        return;
    }
    double period = 0.0;
    // On a periodic curve the last sample would repeat the first.
    const int taken = isPeriodic(period) ? count - 1 : count;
    const double h = (b - a) / (count - 1);
    for (int i = 0; i < taken; ++i)
        points.append(onThis.pointAtParameter(i == count - 1 ? b : a + i * h));
}

bool KvGeImpCurve3d::isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol& tol) const {
    KvGePoint3dArray samples;
    evenSamples(17, samples);
    KvGePoint3d point;
    KvGeVector3d normal;
    const bool flat = KvGeFit::fitPlane(samples, point, normal, tol.pointTolerance());
    // The fitted plane goes out even when a sample lies off it.
    if (!normal.isZeroLength()) plane.set(point, normal);
    return flat;
}

bool KvGeImpCurve3d::isLinear(KvGeImpLinearEnt3d& line, const KvGeTol& tol) const {
    KvGePoint3dArray samples;
    evenSamples(11, samples);
    KvGePoint3d point;
    KvGeVector3d direction;
    const bool straight = KvGeFit::fitLine3d(samples, point, direction, tol.pointTolerance());
    if (!direction.isZeroLength()) line.set(point, direction, false, false);
    return straight;
}

bool KvGeImpCurve3d::isCoplanarWith(const KvGeImpCurve3d& other, KvGeImpPlanarEnt& plane,
                                    const KvGeTol& tol) const {
    if (isKindOf(KvGeEntityType::kCurve2d, true) && other.isKindOf(KvGeEntityType::kCurve2d, true)) {
        plane.set(KvGePoint3d::kOrigin, KvGeVector3d(0.0, 0.0, 1.0));
        return true;
    }
    const double pointTol = tol.pointTolerance();
    KvGeImpLinearEnt3d line;
    KvGeImpLinearEnt3d otherLine;
    const bool linear = isLinear(line, tol);
    const bool otherLinear = other.isLinear(otherLine, tol);
    if (linear && otherLinear) {
        const KvGePoint3d& p1 = line.pointOnLine();
        const KvGeVector3d u1 = line.directionVector().normal();
        const KvGeVector3d u2 = otherLine.directionVector().normal();
        const KvGeVector3d s = u1.crossProduct(u2);
        const KvGeVector3d w = otherLine.pointOnLine() - p1;
        if (s.length() < pointTol) {
            // Parallel: one plane holds both unless they are one line, which
            // any plane through it holds.
            if (w.length() < pointTol || w.isParallelTo(u1))
                plane.set(p1, u1.perpendicularVector());
            else
                plane.set(p1, w.crossProduct(u1));
            return true;
        }
        // The distance between the carriers along their unit common normal.
        // w is first taken across the first line: nearly parallel lines are
        // then close along it, where that normal is least certain.
        const KvGeVector3d across = w - w.dotProduct(u1) * u1;
        if (!(std::fabs(across.dotProduct(s / s.length())) < pointTol)) return false;
        plane.set(p1, s);
        return true;
    }
    if (linear) return other.isPlanar(plane, tol) && line.isOn(plane, tol);
    if (!isPlanar(plane, tol)) return false;
    if (otherLinear) return otherLine.isOn(plane, tol);
    KvGeImpPlanarEnt otherPlane;
    return other.isPlanar(otherPlane, tol) && plane.isCoplanarTo(otherPlane, tol);
}

// ------------------------------------------------------- length and area

double KvGeImpCurve3d::length(double from, double to, double tol) const {
    KvGeImpPointOnCurve3d onThis(this);
    const NmFunc speedOf(&onThis, speed);
    double value = 0.0;
    // A value short of the tolerance is still the best there is.
    arcLength(speedOf, from, to, tol, value);
    return value;
}

double KvGeImpCurve3d::paramAtLength(double datum, double length, bool forward,
                                     double tol) const {
    KvGeImpPointOnCurve3d onThis(this);
    const NmFunc speedOf(&onThis, speed);
    double s = length;
    double lo, hi;
    double period = 0.0;
    const bool periodic = isPeriodic(period);
    if (periodic) {
        lo = forward ? datum : datum - period;
        hi = forward ? datum + period : datum;
        double full = 0.0;
        if (arcLength(speedOf, lo, hi, tol, full)) {
            while (s < -full) s += full;
            while (s > full) s -= full;
        }
    } else {
        KvGeImpInterval range;
        getInterval(range);
        lo = -KvGeCurveStandIn::kLengthSearchHalfWidth;
        hi = KvGeCurveStandIn::kLengthSearchHalfWidth;
        if (range.isBounded()) {
            lo = range.lowerBound();
            hi = range.upperBound();
        } else if (range.isBoundedBelow()) {
            lo = range.lowerBound();
            hi = lo + KvGeCurveStandIn::kLengthSearchReach;
        } else if (range.isBoundedAbove()) {
            hi = range.upperBound();
            lo = hi - KvGeCurveStandIn::kLengthSearchReach;
        }
    }
    if (hi < lo) return datum;

    // f is minus the length still to go in the walking direction.
    double f = forward ? -s : s;
    double a = datum;
    int clamps = 0;
    int integrations = 0;
    for (;;) {
        // Newton on the arc length, each step integrating only the piece it
        // moved over.
        bool bisect = false;
        while (!bisect) {
            if (std::fabs(f) < tol) return a;
            const double v = speed(&onThis, a);
            if ((hi - lo) * v < tol) {
                if (clamps <= 2) return a;
                bisect = true;
                break;
            }
            double m = a - f / v;
            if (m < lo) {
                m = lo;
                ++clamps;
            } else if (m > hi) {
                m = hi;
                ++clamps;
            }
            if (clamps > 2) {
                bisect = true;
                break;
            }
            double piece = 0.0;
            if (arcLength(speedOf, a, m, tol, piece)) {
                f += piece;
                ++integrations;
                if (integrations < 24) {
                    a = m;
                    continue;
                }
            }
            return m;
        }
        // Bisection of the search range when Newton keeps hitting its ends.
        const double h = (lo + hi) / 2.0;
        double piece = 0.0;
        if (!arcLength(speedOf, a, h, tol, piece)) return a;
        f += piece;
        if (f >= 0.0)
            hi = h;
        else
            lo = h;
        a = h;
        if (!(lo <= hi)) return a;
        clamps = 0;
        integrations = 0;
    }
}

bool KvGeImpCurve3d::area(double from, double to, double& value, const KvGeTol& tol) const {
    KvGeImpPlanarEnt plane;
    if (!isPlanar(plane, tol)) return false;
    KvGeImpInterval range;
    getInterval(range);
    const auto inside = [&range](double t) {
        return (!range.isBoundedBelow() || t >= range.lowerBound()) &&
               (!range.isBoundedAbove() || t <= range.upperBound());
    };
    if (!inside(from) || !inside(to)) return false;
    KvGeImpPointOnCurve3d onThis(this);
    const KvGePoint3d a = onThis.pointAtParameter(from);
    const KvGePoint3d b = onThis.pointAtParameter(to);
    const KvGePoint3d middle = a + (b - a) / 2.0;
    KvGePointOnCurveSampleDir sample(middle, onThis, plane.normal());
    const NmFunc swept(&sample, sweptArea);
    double integral = 0.0;
    if (!agreedIntegral(swept, from, to, tol.pointTolerance(), integral)) {
        value = integral;
        return false;
    }
    // The same area whichever way round the piece is given.
    value = from > to ? -integral / 2.0 : integral / 2.0;
    return true;
}

// --------------------------------------------------------- point in curve

namespace {

using KvGePointContainment::kCrossingsUndecided;
// Past this many samples a span whose volume still cannot be fitted will
// not be fitted by more.
constexpr int kMostSamples = 1025;

// 1 below the height, -1 above it, 0 on it.
int sideOf(double y, double height) { return y < height ? 1 : (y > height ? -1 : 0); }

// Fresh 2-D samples of [a, b]; false when storage cannot be had.
bool sampleSpan(KvGeImpPointOnCurve3d& evaluator, double a, double b, KvGeSamplePointList& list,
                int& first, int& last) {
    int mid = 0;
    return sampleRange(evaluator, a, b, 2, list, first, last, mid);
}

}  // namespace

int KvGeImpCurve3d::crossingCount(const KvGePoint2d& q, double a, double b,
                                  KvGeSamplePointList& samples, int first, int last,
                                  double tol) const {
    KvGeImpPointOnCurve3d evaluator(this);
    int count = samples.countBetween(first, last);
    if (count < 2) return kCrossingsUndecided;
    double step = (b - a) / (count - 1);
    // Each refinement puts a sample between every two; one that adds none
    // (the span is too short) or runs past any use ends the search undecided.
    const auto refine = [&]() {
        int mid = 0;
        if (!sampleRange(evaluator, a, b, 2, samples, first, last, mid)) return false;
        const int refined = samples.countBetween(first, last);
        if (refined <= count || refined > kMostSamples) return false;
        count = refined;
        step /= 2.0;
        return true;
    };
    while (count < 5)
        if (!refine()) return kCrossingsUndecided;
    KvGeBoundBlockN volume;
    while (!volume.fit(samples, 2, first, last, step, tol))
        if (!refine()) return kCrossingsUndecided;

    const double point[2] = {q.x, q.y};
    if (volume.containsPoint(point, tol)) {
        // Too near the piece to tell a side: split it until it is told, or
        // the pieces are no longer than the tolerance.
        if (volume.isBox() || volume.edgeCount() < 2) return kCrossingsUndecided;
        for (int j = 0; j < volume.edgeCount(); ++j) {
            const NmVector& e = volume.edge(j);
            if (std::sqrt(e.dotProduct(e)) < tol) return kCrossingsUndecided;
        }
        const int mid = samples.middle(first, last);
        const double h = (a + b) / 2.0;
        const int lower = crossingCount(q, a, h, samples, first, mid, tol);
        if (lower == kCrossingsUndecided) return kCrossingsUndecided;
        const int upper = crossingCount(q, h, b, samples, mid, last, tol);
        if (upper == kCrossingsUndecided) return kCrossingsUndecided;
        return lower + upper;
    }
    if (!volume.isHitByAxisRay(point, tol)) return 0;
    // A curve's own end on the ray's line counts on neither side, so that the
    // pieces meeting there count the crossing once.
    KvGeImpInterval range;
    getInterval(range);
    const double yFirst = samples.valuesAt(first)[1];
    const double yLast = samples.valuesAt(last)[1];
    int e = sideOf(yFirst, q.y);
    int d = sideOf(yLast, q.y);
    if (std::fabs(yFirst - q.y) <= 1e-7 && range.isBoundedBelow() && a == range.lowerBound())
        e = 0;
    if (std::fabs(yLast - q.y) <= 1e-7 && range.isBoundedAbove() && b == range.upperBound())
        d = 0;
    return e - d;
}

int KvGeImpCurve3d::pointContainment(const KvGePoint3d& point, bool& positive,
                                     const KvGeTol& tol) const {
    KvGeImpInterval range;
    getInterval(range);
    const double lo = range.lowerBound();
    const double hi = range.upperBound();
    KvGeImpPointOnCurve3d evaluator(this);
    KvGeSamplePointList samples;
    int first = 0, last = 0;
    if (!sampleSpan(evaluator, lo, hi, samples, first, last))
        return KvGePointContainment::kUndecided;
    const int sum = crossingCount(KvGePoint2d(point.x, point.y), lo, hi, samples, first, last,
                                  tol.pointTolerance());
    if (sum == kCrossingsUndecided) return KvGePointContainment::kUndecided;
    if (sum % 4 != 0) {
        positive = sum > 0;
        return KvGePointContainment::kInside;
    }
    return KvGePointContainment::kOutside;
}

bool KvGeImpCurve3d::orientationTest() const {
    KvGeImpInterval range;
    getInterval(range);
    const double lo = range.lowerBound();
    const double hi = range.upperBound();
    const double d = (hi - lo) / 17.0;
    KvGeImpPointOnCurve3d onThis(this);
    const auto slope = [&onThis](double t) { return onThis.derivativeAtParameter(1, t).y; };
    // A probe where the curve crosses its own horizontal: away from the
    // middle downwards first, then upwards.
    const double middle = (lo + hi) / 2.0;
    double c = middle;
    while (std::fabs(slope(c)) <= 1e-7 && c > lo + d) c -= d;
    if (std::fabs(slope(c)) <= 1e-7) {
        c = middle;
        while (std::fabs(slope(c)) <= 1e-7 && c < hi - d) c += d;
    }
    const double e = slope(c);
    const double f = onThis.derivativeAtParameter(2, c).y;
    const double gap = f == 0.0 ? d / 2.0 : std::fmin(std::fabs(e / f), d / 2.0);
    const KvGePoint3d p = onThis.pointAtParameter(c);
    const KvGePoint2d q(p.x, p.y);

    KvGeImpPointOnCurve3d evaluator(this);
    int total = 0;
    for (int side = 0; side < 2; ++side) {
        const double a = side == 0 ? lo : c + gap;
        const double b = side == 0 ? c - gap : hi;
        KvGeSamplePointList samples;
        int first = 0, last = 0;
        if (!sampleSpan(evaluator, a, b, samples, first, last)) return false;
        const int sum = crossingCount(q, a, b, samples, first, last, 1e-12);
        // Nothing can be told of a curve that runs too near its own probe.
        if (sum == kCrossingsUndecided) return false;
        total += sum;
    }
    // The curve crosses the probe's horizontal at the probe itself: a whole
    // crossing, as each piece's ends count it, upwards when e > 0.
    if (e > 0.0) total += 2;
    return total % 4 != 0;
}
