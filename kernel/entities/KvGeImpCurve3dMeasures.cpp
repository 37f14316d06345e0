// Membership, parameters, fitted shape, length and area of the curve base:
// the answers of a curve class that brings no closed form of its own.

#include <cmath>

#include "kernel/entities/KvGeImpCurve3d.h"
#include "kernel/entities/KvGeImpLinearEnt3d.h"
#include "kernel/entities/KvGeImpPlanarEnt.h"
#include "kernel/entities/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/KvGePointOnCurveSample.h"
#include "kernel/foundation/KvGeFit.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/NmFunc.h"

namespace {

void moveTo(KvGeImpPointOnCurve3d& onCurve, double t) {
    if (onCurve.parameter() != t) onCurve.setParameter(t);
}

// |C'(t)|, for the arc-length integrals.
double speed(void* data, double t) {
    // The data pointer comes back untyped, so the NmFunc must have been built with a
    // KvGeImpPointOnCurve3d, whose parameter this call moves.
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
    // On a full circle over 0 to 2 pi, t = 4 pi lands on the start point and passes, while 3 pi
    // lands opposite and fails.
    return p.isEqualTo(start, tol) || p.isEqualTo(end, tol);
}

bool KvGeImpCurve3d::isOnWithParam(const KvGePoint3d& point, double& t,
                                   const KvGeTol& tol) const {
    KvGeImpPointOnCurve3d onThis;
    closestPointOnCurve(point, onThis, tol);
    // Set even when the answer is false: t is then the parameter of the closest point.
    t = onThis.parameter();
    return onThis.point().isEqualTo(point, tol);
}

bool KvGeImpCurve3d::isWithinInterval(const KvGePoint3d& point, const KvGeTol& tol) const {
    return isOn(point, tol);
}

double KvGeImpCurve3d::paramOf(const KvGePoint3d& point, const KvGeTol& tol) const {
    KvGeImpPointOnCurve3d onThis;
    // No membership test follows, so a point off the curve gets the parameter of its closest
    // point.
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
    // A curve with one open side is cut to a window 1000 long, and one open on both sides to -1000
    // to 1000, so the shape tests see only that part.
    double a = -1000.0;
    double b = 1000.0;
    if (range.isBounded()) {
        a = range.lowerBound();
        b = range.upperBound();
    } else if (range.isBoundedBelow()) {
        a = range.lowerBound();
        b = a + 1000.0;
    } else if (range.isBoundedAbove()) {
        b = range.upperBound();
        a = b - 1000.0;
    }
    KvGeImpPointOnCurve3d onThis(this);
    if (count == 1) {
        points.append(onThis.pointAtParameter(a));
        return;
    }
    double period = 0.0;
    // On a periodic curve the last sample would repeat the first.
    const int taken = isPeriodic(period) ? count - 1 : count;
    // Dividing by count - 1 puts samples on both ends, and count == 1 has already returned. Five
    // samples over 0 to 8 give 0, 2, 4, 6 and exactly b = 8; a periodic curve stops at 6.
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
    // As in isPlanar, the fitted line goes out whatever the verdict; only a fit without a
    // direction leaves it unchanged.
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
        // For unit directions the length of s is the sine of the angle between the lines, here
        // compared with the point tolerance.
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
        // w . s vanishes when the lines meet. The x axis and a line along y through (0, 0, 1) give
        // s = (0, 0, 1) and w . s = 1, so they are skew. The negated comparison also turns away
        // NaN.
        if (!(std::fabs(w.dotProduct(s)) < pointTol)) return false;
        plane.set(p1, s);
        return true;
    }
    // A straight curve fixes no plane by itself, so the plane comes from the other curve. It may
    // have been written even when the result is false.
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
        // Whole turns are taken off first, so the target falls within the one-period window: on a
        // unit circle a length of 15 becomes 15 - 2 * 6.283 = 2.434.
        if (arcLength(speedOf, lo, hi, tol, full)) {
            while (s < -full) s += full;
            while (s > full) s -= full;
        }
    } else {
        KvGeImpInterval range;
        getInterval(range);
        // A side without a bound still needs a finite limit, because the bisection takes the
        // midpoint of lo and hi.
        lo = -1e11;
        hi = 1e11;
        if (range.isBounded()) {
            lo = range.lowerBound();
            hi = range.upperBound();
        } else if (range.isBoundedBelow()) {
            lo = range.lowerBound();
            hi = lo + 1e21;
        } else if (range.isBoundedAbove()) {
            hi = range.upperBound();
            lo = hi - 1e21;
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
            // When the whole range at this speed is shorter than tol, a Newton step has nothing to
            // gain; the test also keeps a zero speed out of the division below.
            if ((hi - lo) * v < tol) {
                if (clamps <= 2) return a;
                bisect = true;
                break;
            }
            // At constant speed one step suffices: datum 0, length 10 forward and speed 2 give f =
            // -10, m = 5 and a piece of 10, so f becomes 0.
            double m = a - f / v;
            if (m < lo) {
                m = lo;
                ++clamps;
            } else if (m > hi) {
                m = hi;
                ++clamps;
            }
            // Two clamped steps are allowed; the third is dropped with a and f still matching, and
            // bisection takes over.
            if (clamps > 2) {
                bisect = true;
                break;
            }
            double piece = 0.0;
            // After 24 integrations, or when one fails, the latest m is returned as the best
            // estimate.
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
        // f now belongs to h: at zero or above, the target lies at or before h, which becomes the
        // upper limit, otherwise the lower one.
        f += piece;
        if (f >= 0.0)
            hi = h;
        else
            lo = h;
        a = h;
        if (!(lo <= hi)) return a;
        // Newton starts afresh from the midpoint, inside the halved range.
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
    // The ends are checked without tolerance, and a periodic curve gets no second chance outside
    // its interval as it does in isOnParam.
    if (!inside(from) || !inside(to)) return false;
    KvGeImpPointOnCurve3d onThis(this);
    const KvGePoint3d a = onThis.pointAtParameter(from);
    const KvGePoint3d b = onThis.pointAtParameter(to);
    const KvGePoint3d middle = a + (b - a) / 2.0;
    KvGePointOnCurveSampleDir sample(middle, onThis, plane.normal());
    const NmFunc swept(&sample, sweptArea);
    // Seen from its own midpoint the chord sweeps nothing, so half the integral is the area
    // between chord and curve. A half circle of radius 1 integrates 1 over a length of pi and
    // gives pi / 2. The sign follows the fitted normal.
    double integral = 0.0;
    double error = 0.0;
    double failPoint = 0.0;
    if (!swept.integrate(from, to, integral, tol.pointTolerance(), error, failPoint)) {
        value = integral;
        return false;
    }
    // The same area whichever way round the piece is given.
    value = from > to ? -integral / 2.0 : integral / 2.0;
    return true;
}

// --------------------------------------------------------- point in curve

int KvGeImpCurve3d::pointContainment(const KvGePoint3d&, bool&, const KvGeTol&) const {
    // The base class decides nothing: the bool argument stays as the caller left it.
    return 2;
}

bool KvGeImpCurve3d::orientationTest() const { return false; }
