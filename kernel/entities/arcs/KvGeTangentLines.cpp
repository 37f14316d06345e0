/*
 * Finds the straight lines tangent to a circle from a point, to two circles, or to a whole ellipse
 * from a point, and keeps each as a start point, a unit direction and two parameters along it.
 * Each constructor here hands its arguments to one method, which settles the tolerance cases
 * (shrunk, coincident, inside, touching) before the general trigonometric formula. twoCircles
 * falls back on pointAndCircle when just one radius is below tolerance. Lines are stored through
 * add and failures through fail; lineAt and bestFit then read the result.
 */
#include "kernel/entities/arcs/KvGeTangentLines.h"

#include <cmath>
#include <numbers>

#include "kernel/entities/arcs/KvGeEllipArc2d.h"
#include "kernel/foundation/KvGeVector2dArray.h"

namespace {

namespace Status = KvGeTangentLineStatus;

// A quarter turn counterclockwise.
KvGeVector2d perp(const KvGeVector2d& v) noexcept { return KvGeVector2d(-v.y, v.x); }

KvGeVector2d unit(const KvGeVector2d& v) noexcept { return v.normal(); }

// The point of the circle about c of radius r in the direction of v turned
// by the angle; a negative radius takes the opposite point.
KvGePoint2d onCircle(const KvGePoint2d& c, const KvGeVector2d& v, double angle,
                     double r) noexcept {
    KvGeVector2d w = unit(v);
    w.rotateBy(angle);
    return c + r * w;
}

}  // namespace

// --------------------------------------------------------------- block

void KvGeTangentLines::add(const KvGePoint2d& start, const KvGeVector2d& direction,
                           double param1, double param2) noexcept {
    points[count] = start;
    // Callers pass a unit direction, so params1 and params2 are true distances from the start
    // point.
    directions[count] = direction;
    params1[count] = param1;
    params2[count] = param2;
    ++count;
}

void KvGeTangentLines::addBetween(const KvGePoint2d& t1, const KvGePoint2d& t2) noexcept {
    // The line starts at t2 and runs towards t1, so param1 leads to t1 and param2 = 0 stays at t2.
    // The two points must be distinct, or there is no direction to normalise.
    add(t2, unit(t1 - t2), t1.distanceTo(t2), 0.0);
}

void KvGeTangentLines::fail(int code) noexcept {
    // Dropping the count makes lineAt and bestFit treat the block as empty.
    count = 0;
    status = code;
}

void KvGeTangentLines::lineAt(int i, KvGePoint2d& point, KvGeVector2d& direction) const noexcept {
    if (i < 0 || i >= count) return;
    point = points[i];
    direction = directions[i];
}

void KvGeTangentLines::lineAt(int i, KvGePoint2d& point, KvGeVector2d& direction,
                              KvGePoint2d& end1, KvGePoint2d& end2) const noexcept {
    // For an index out of range the outputs keep the caller's values.
    if (i < 0 || i >= count) return;
    point = points[i];
    direction = directions[i];
    // A tangent stored at its contact point has both parameters 0, so both ends fall on that
    // point.
    end1 = points[i] + params1[i] * directions[i];
    end2 = points[i] + params2[i] * directions[i];
}

int KvGeTangentLines::bestFit(const KvGePoint2d& p1, const KvGePoint2d* p2) const noexcept {
    int best = -1;
    double bestSum = 0.0;
    for (int i = 0; i < count; ++i) {
        const KvGeVector2d normal = perp(directions[i]);
        // The normal has unit length, so the dot product is the distance to the unbounded line,
        // not to the segment between the ends.
        double misfit = std::abs(normal.dotProduct(p1 - points[i]));
        if (p2) misfit += std::abs(normal.dotProduct(*p2 - points[i]));
        // The strict comparison keeps the earlier line on equal sums.
        if (best < 0 || misfit < bestSum) {
            best = i;
            bestSum = misfit;
        }
    }
    return best;
}

// -------------------------------------------------------- constructors

KvGeTangentLines::KvGeTangentLines(const KvGePoint2d& centre, double radius,
                                   const KvGePoint2d& point, const KvGeTol& tol) noexcept {
    pointAndCircle(centre, radius, point, tol);
}

KvGeTangentLines::KvGeTangentLines(const KvGePoint2d& centre1, double radius1,
                                   const KvGePoint2d& centre2, double radius2,
                                   const KvGeTol& tol) noexcept {
    twoCircles(centre1, radius1, centre2, radius2, tol);
}

void KvGeTangentLines::pointAndCircle(const KvGePoint2d& centre, double radius,
                                      const KvGePoint2d& point, const KvGeTol& tol) noexcept {
    const double pointTol = tol.pointTolerance();
    const double a = point.distanceTo(centre);
    if (radius < pointTol) {
        // A circle shrunk to its centre: the line from the point to it.
        if (a < pointTol) return fail(Status::kPointAtDegenerateCentre);
        return add(point, unit(centre - point), a, 0.0);
    }
    if (a < radius - pointTol) return fail(Status::kInside);
    // Within tolerance of the circle the two tangents merge into one, square to the radius at the
    // point. Past this test a exceeds radius, which keeps the asin below in range.
    if (a < radius + pointTol) return add(point, perp(unit(point - centre)), 0.0, 0.0);

    // With radius 1 and the centre 2 away, alpha is 30 degrees, so the contacts lie 120 degrees
    // either side of the direction from point to centre, each sqrt(3) from the point.
    const double alpha = std::asin(radius / a);
    const double quarter = std::numbers::pi / 2.0;
    const KvGePoint2d touch[2] = {onCircle(centre, centre - point, alpha + quarter, radius),
                                  onCircle(centre, centre - point, -alpha - quarter, radius)};
    for (const KvGePoint2d& t : touch) add(point, unit(t - point), t.distanceTo(point), 0.0);
}

void KvGeTangentLines::twoCircles(const KvGePoint2d& centre1, double radius1,
                                  const KvGePoint2d& centre2, double radius2,
                                  const KvGeTol& tol) noexcept {
    const double pointTol = tol.pointTolerance();
    const KvGeVector2d v = centre2 - centre1;
    const double a = v.length();
    if (radius1 < pointTol) {
        if (radius2 >= pointTol) return pointAndCircle(centre2, radius2, centre1, tol);
        if (a < pointTol) return fail(Status::kPointAtDegenerateCentre);
        return add(centre2, unit(centre1 - centre2), a, 0.0);
    }
    if (radius2 < pointTol) return pointAndCircle(centre1, radius1, centre2, tol);

    // Tested before the concentric case, which would otherwise also catch two equal circles.
    if (centre1.isEqualTo(centre2, tol) && std::abs(radius1 - radius2) < pointTol)
        return fail(Status::kSameCircle);
    if (a < pointTol) return fail(Status::kConcentric);
    const double d = radius2 - radius1;
    if (a < std::abs(d) - pointTol) return fail(Status::kInside);
    const KvGeVector2d towards = unit(v);
    // The contact lies beyond the smaller circle's centre as seen from the larger's: radii 3 and 1
    // with centres 2 apart touch 3 from centre1, which is 1 past centre2.
    if (a < std::abs(d) + pointTol) {
        // Touching from inside: the one tangent at the contact point.
        const KvGePoint2d contact =
            radius1 >= radius2 ? centre1 + radius1 * towards : centre1 - radius1 * towards;
        return add(contact, perp(towards), 0.0, 0.0);
    }

    const double quarter = std::numbers::pi / 2.0;
    double phi = quarter;
    double psi = quarter;
    if (std::abs(d) >= pointTol) {
        // An outer tangent meets both circles along one normal, whose component along v must be -d
        // / a. Radii 1 and 2 with centres 2 apart give a tilt of 30 degrees and phi = 120 degrees,
        // whose cosine is -1/2.
        const double tilt = std::asin(d / a);
        phi = quarter + tilt;
        psi = quarter - tilt;
    }
    addBetween(onCircle(centre1, v, phi, radius1), onCircle(centre2, v, phi, radius2));
    // The negative radii turn the direction at psi into its opposite, which gives the mirror image
    // of the first tangent across the line of centres.
    addBetween(onCircle(centre1, v, psi, -radius1), onCircle(centre2, v, psi, -radius2));

    const double s = radius1 + radius2;
    // Circles that cross have only the two outer tangents already added.
    if (a < s - pointTol) return;
    // Circles touching from outside add a third line at the contact, where the two inner tangents
    // merge.
    if (a < s + pointTol) return add(centre1 + radius1 * towards, perp(towards), 0.0, 0.0);
    const double beta = std::asin(s / a);
    // Opposite signs of the radii put the contacts on opposite sides, so the line passes between
    // the circles. Two unit circles 4 apart give beta = 30 degrees and contacts at 0.5 and 3.5
    // along v.
    addBetween(onCircle(centre1, v, beta + quarter, -radius1),
               onCircle(centre2, v, beta + quarter, radius2));
    addBetween(onCircle(centre1, v, quarter - beta, radius1),
               onCircle(centre2, v, quarter - beta, -radius2));
}

// ------------------------------------------------------------- ellipse

KvGeTangentLines::KvGeTangentLines(const KvGeEllipArc2d& ellipse, const KvGePoint2d& point,
                                   const KvGeTol& tol) noexcept {
    pointAndEllipse(ellipse, point, tol);
}

void KvGeTangentLines::pointAndEllipse(const KvGeEllipArc2d& ellipse, const KvGePoint2d& point,
                                       const KvGeTol& tol) noexcept {
    // An ellipse that could not be made has nothing to touch, like one
    // shrunk to its centre.
    if (!ellipse.impEntity()) return fail(Status::kPointAtDegenerateCentre);
    const KvGePoint2d centre = ellipse.center();
    int kind = 0;
    if (ellipse.isDegenerate(kind, tol)) {
        // Nothing but its centre is left to touch.
        if (point.isEqualTo(centre, tol)) return fail(Status::kPointAtDegenerateCentre);
        return add(point, unit(centre - point), centre.distanceTo(point), 0.0);
    }
    // The whole ellipse counts, not only the arc's span.
    const KvGeEllipArc2d whole(centre, ellipse.majorAxis(), ellipse.minorAxis(),
                               ellipse.majorRadius(), ellipse.minorRadius());
    // The full ellipse is a new construction that can fail by itself, so it is checked before use.
    if (!whole.impEntity()) return fail(Status::kPointAtDegenerateCentre);
    if (whole.isInside(point, tol)) return fail(Status::kInside);
    if (whole.isOn(point, tol)) {
        KvGeVector2dArray derivatives;
        const KvGePoint2d at = whole.evaluate(whole.paramOf(point, tol), 1, derivatives);
        if (derivatives.length() < 1) return fail(Status::kPointAtDegenerateCentre);
        // On the curve the first derivative gives the direction of the single tangent.
        return add(at, unit(derivatives[0]), 0.0, 0.0);
    }

    // Scaled to the unit circle, the points of contact lie at the angle
    // acos(1 / distance) either side of the point's direction.
    const double a = ellipse.majorRadius();
    const double b = ellipse.minorRadius();
    const KvGeVector2d u = ellipse.majorAxis();
    const KvGeVector2d w = ellipse.minorAxis();
    const KvGeVector2d d = point - centre;
    // Dividing by the radii maps the ellipse to the unit circle, and tangency survives the
    // mapping. For radii 2 and 1 and a point 4 out on the major axis, x = 2 and y = 0, so delta is
    // 60 degrees and the contacts are (1, 0.866) and (1, -0.866).
    const double x = d.dotProduct(u) / a;
    const double y = d.dotProduct(w) / b;
    const double theta = std::atan2(y, x);
    const double ratio = 1.0 / std::sqrt(x * x + y * y);
    // Rounding for a point barely outside could push the ratio above 1, where acos gives NaN.
    const double delta = std::acos(ratio > 1.0 ? 1.0 : ratio);
    const auto contact = [&](double angle) {
        return centre + (a * std::cos(angle)) * u + (b * std::sin(angle)) * w;
    };
    const KvGePoint2d t1 = contact(theta + delta);
    const KvGePoint2d t2 = contact(theta - delta);
    add(point, unit(t1 - point), 0.0, t1.distanceTo(point));
    // Very close to the ellipse both contacts coincide within tolerance, and the line is kept
    // once.
    if (!t2.isEqualTo(t1, tol)) add(point, unit(t2 - point), 0.0, t2.distanceTo(point));
}
