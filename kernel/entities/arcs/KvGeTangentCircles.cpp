/*
 * Finds the circles that touch given lines, pass through given points or have a given radius, and
 * also the circles about a point that touch an ellipse. Each constructor hands its input to one
 * construction, which either appends its circles to parallel arrays of centres and radii or fails
 * with a status code and no circles. A line whose two points coincide counts as a point, so
 * constructions pass control down to simpler ones, for instance from three lines to two lines and
 * a point, and so on to three points. Parallel, touching and coincident input is sorted out before
 * the general formulas, whose divisions and roots rely on that order. Afterwards the circles are
 * read by index, or picked by fit to points or by nearness of centre.
 */
#include "kernel/entities/arcs/KvGeTangentCircles.h"

#include <cmath>

#include "kernel/entities/arcs/KvGeEllipArc2d.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeRay2d.h"

namespace {

namespace Status = KvGeTangentCircleStatus;

// A quarter turn counterclockwise.
KvGeVector2d perp(const KvGeVector2d& v) noexcept { return KvGeVector2d(-v.y, v.x); }

KvGeVector2d unit(const KvGeVector2d& v) noexcept { return v.normal(); }

KvGeVector2d sum(const KvGeVector2d& v, const KvGeVector2d& w) noexcept {
    return KvGeVector2d(v.x + w.x, v.y + w.y);
}

// Positive when w lies counterclockwise of v, and twice the signed area of the triangle they span.
double crossProduct(const KvGeVector2d& v, const KvGeVector2d& w) noexcept {
    return v.x * w.y - v.y * w.x;
}

KvGePoint2d midPoint(const KvGePoint2d& p, const KvGePoint2d& q) noexcept {
    return KvGePoint2d((p.x + q.x) / 2.0, (p.y + q.y) / 2.0);
}

// Distances from lines are measured with the default tolerance, whatever
// tolerance the construction was given.
double distance(const KvGeLine2d& line, const KvGePoint2d& p) {
    return line.distanceTo(p, kvGeGlobalTol);
}

// A temporary line whose implementation could not be made.
bool missing(const KvGeLine2d& line) noexcept { return line.impEntity() == nullptr; }

// For each normal, u and w lie on the same side of it or on it.
bool onSameSides(const KvGeVector2d& n1, const KvGeVector2d& n2, const KvGeVector2d& u,
                 const KvGeVector2d& w) noexcept {
    // A zero dot product agrees with either sign, so a vector lying along one of the lines is not
    // turned away by that line.
    auto same = [&](const KvGeVector2d& n) {
        const double a = n.dotProduct(u);
        const double b = n.dotProduct(w);
        return !((a < 0.0 && b > 0.0) || (a > 0.0 && b < 0.0));
    };
    return same(n1) && same(n2);
}

}  // namespace

// --------------------------------------------------------------- block

void KvGeTangentCircles::add(const KvGePoint2d& centre, double radius) noexcept {
    // The index is not checked here, so a construction must keep within the arrays; those below
    // add at most four circles. The status is left as it is, and only fail() writes it.
    centres[count] = centre;
    radii[count] = radius;
    ++count;
}

// Dropping the count also discards circles added earlier in the same construction, so a failure
// never leaves a partial result.
void KvGeTangentCircles::fail(int code) noexcept {
    count = 0;
    status = code;
}

// An index out of range leaves both outputs as the caller had them.
void KvGeTangentCircles::circleAt(int i, KvGePoint2d& centre, double& radius) const noexcept {
    if (i < 0 || i >= count) return;
    centre = centres[i];
    radius = radii[i];
}

// The misfit of a circle is the sum, over the points given, of how far each lies from its
// circumference. Null p2 or p3 are left out of the sum. The comparison is strict, so the first of
// equal circles wins, and -1 comes back when there are no circles.
int KvGeTangentCircles::bestFit(const KvGePoint2d& p1, const KvGePoint2d* p2,
                                const KvGePoint2d* p3) const noexcept {
    int best = -1;
    double bestSum = 0.0;
    for (int i = 0; i < count; ++i) {
        double misfit = std::abs(radii[i] - centres[i].distanceTo(p1));
        if (p2) misfit += std::abs(radii[i] - centres[i].distanceTo(*p2));
        if (p3) misfit += std::abs(radii[i] - centres[i].distanceTo(*p3));
        if (best < 0 || misfit < bestSum) {
            best = i;
            bestSum = misfit;
        }
    }
    return best;
}

// Squared distances order the centres just as distances do. Ties go to the lower index, and an
// empty block gives -1.
int KvGeTangentCircles::nearestCentre(const KvGePoint2d& p) const noexcept {
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < count; ++i) {
        const double d = centres[i].distanceSquaredTo(p);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// -------------------------------------------------------- constructors

KvGeTangentCircles::KvGeTangentCircles(const KvGePoint2d& a, const KvGePoint2d& b,
                                       const KvGePoint2d& c, const KvGePoint2d& d,
                                       const KvGePoint2d& e, const KvGePoint2d& f,
                                       const KvGeTol& tol) noexcept {
    threeLines(a, b, c, d, e, f, tol);
}

KvGeTangentCircles::KvGeTangentCircles(const KvGePoint2d& a, const KvGePoint2d& b,
                                       const KvGePoint2d& c, const KvGePoint2d& d,
                                       const KvGePoint2d& p, const KvGeTol& tol) noexcept {
    twoLinesAndPoint(a, b, c, d, p, tol);
}

KvGeTangentCircles::KvGeTangentCircles(const KvGePoint2d& a, const KvGePoint2d& b,
                                       const KvGePoint2d& r, const KvGePoint2d& s,
                                       const KvGeTol& tol) noexcept {
    lineAndTwoPoints(a, b, r, s, tol);
}

KvGeTangentCircles::KvGeTangentCircles(const KvGePoint2d& a, const KvGePoint2d& b,
                                       const KvGePoint2d& c, const KvGePoint2d& d, double radius,
                                       const KvGeTol& tol) noexcept {
    radiusAndTwoLines(a, b, c, d, radius, tol);
}

KvGeTangentCircles::KvGeTangentCircles(const KvGePoint2d& a, const KvGePoint2d& b,
                                       const KvGePoint2d& r, double radius,
                                       const KvGeTol& tol) noexcept {
    radiusLineAndPoint(a, b, r, radius, tol);
}

KvGeTangentCircles::KvGeTangentCircles(const KvGePoint2d& p, const KvGePoint2d& q, double radius,
                                       const KvGeTol& tol) noexcept {
    radiusAndTwoPoints(p, q, radius, tol);
}

// ------------------------------------------------------- constructions
//
// A temporary line that cannot be made meets nothing: the construction gives
// up as for lines that should cross and do not (13).

void KvGeTangentCircles::threeLines(const KvGePoint2d& a, const KvGePoint2d& b,
                                    const KvGePoint2d& c, const KvGePoint2d& d,
                                    const KvGePoint2d& e, const KvGePoint2d& f,
                                    const KvGeTol& tol) {
    // A line shrunk to a point leaves two lines through it.
    if (a.isEqualTo(b, tol)) return twoLinesAndPoint(c, d, e, f, a, tol);
    // The surviving lines keep their order and the collapsed one is passed on as the point.
    if (c.isEqualTo(d, tol)) return twoLinesAndPoint(a, b, e, f, c, tol);
    if (e.isEqualTo(f, tol)) return twoLinesAndPoint(a, b, c, d, e, tol);

    const KvGeLine2d l1(a, b), l2(c, d), l3(e, f);
    if (missing(l1) || missing(l2) || missing(l3)) return fail(Status::kNoRealSolution);
    if (l1.isParallelTo(l2, tol)) {
        if (l2.isParallelTo(l3, tol)) {
            // With all three parallel there is no crossing to work from. If two of them coincide,
            // infinitely many circles touch the set; if none do, no circle touches all three.
            const bool coincident = l1.isColinearTo(l2, tol) || l2.isColinearTo(l3, tol) ||
                                    l1.isColinearTo(l3, tol);
            return fail(coincident ? Status::kIndeterminate : Status::kThreeParallelLines);
        }
        // The parallel pair goes first and the crossing line last; the callee divides by the sine
        // of the angle between them and needs it nonzero.
        return parallelPairAndLine(l1, l2, l3, tol);
    }
    if (l2.isParallelTo(l3, tol)) return parallelPairAndLine(l2, l3, l1, tol);
    if (l1.isParallelTo(l3, tol)) return parallelPairAndLine(l1, l3, l2, tol);

    KvGePoint2d v1, v2, v3;
    if (!l1.intersectWith(l2, v1, tol) || !l2.intersectWith(l3, v2, tol) ||
        !l3.intersectWith(l1, v3, tol))
        return fail(Status::kNoRealSolution);
    // Two equal vertices mean that the three lines meet in one point, and the triangle used below
    // has no sides to take directions from.
    if (v1.isEqualTo(v2, tol) || v2.isEqualTo(v3, tol) || v3.isEqualTo(v1, tol))
        return fail(Status::kLinesThroughOnePoint);

    // Internal bisectors: at each vertex the sum of the unit vectors towards
    // the other two.
    const KvGeVector2d e12 = unit(v2 - v1);
    // The unit edges run v1 to v2 to v3 and back to v1. The edge arriving at a vertex points into
    // it, which is why it is subtracted below to get the direction away from that vertex.
    const KvGeVector2d e23 = unit(v3 - v2);
    const KvGeVector2d e31 = unit(v1 - v3);
    const KvGeVector2d in1 = unit(e12 - e31);
    const KvGeVector2d in2 = unit(e23 - e12);
    const KvGeVector2d in3 = unit(e31 - e23);
    // The external bisectors turn towards the outside, which depends on the
    // triangle's orientation.
    const bool counterclockwise = crossProduct(e31, e12) > 0.0;
    auto outward = [&](const KvGeVector2d& v) { return counterclockwise ? perp(v) : -perp(v); };

    // These are rays rather than full lines, so a crossing counts only on the side where the
    // centre must lie.
    const KvGeRay2d inner1(v1, in1), inner2(v2, in2), inner3(v3, in3);
    const KvGeRay2d outer1(v1, outward(in1)), outer2(v2, outward(in2)), outer3(v3, outward(in3));
    // The first pair meets at the incentre, the others at the three excentres, each where one
    // vertex's external bisector meets the next vertex's internal one. For v1 = (0,0), v2 = (4,0),
    // v3 = (0,3) the centres are (1,1), (-2,2), (3,-3) and (6,6), with radii 1, 2, 3 and 6.
    const KvGeRay2d* pairs[4][2] = {
        {&inner1, &inner2}, {&outer1, &inner2}, {&outer2, &inner3}, {&outer3, &inner1}};
    KvGePoint2d found[4];
    for (int i = 0; i < 4; ++i)
        if (!pairs[i][0]->intersectWith(*pairs[i][1], found[i], tol))
            return fail(Status::kNoRealSolution);
    // A centre is equally far from all three lines, so the distance from the first serves as the
    // radius.
    for (const KvGePoint2d& centre : found) add(centre, distance(l1, centre));
}

void KvGeTangentCircles::parallelPairAndLine(const KvGeLine2d& p1, const KvGeLine2d& p2,
                                             const KvGeLine2d& l, const KvGeTol& tol) {
    // Half the gap between the parallels is the radius of both circles, as each must fit exactly
    // between them.
    const double h = distance(p1, p2.pointOnLine()) / 2.0;
    // Coincident parallels: every circle tangent to the two lines qualifies.
    if (h < 2.0 * tol.pointTolerance()) return fail(Status::kIndeterminate);
    const KvGeVector2d along = p1.direction();
    const double s = std::sin(along.angleTo(l.direction()));
    KvGePoint2d m1, m2;
    if (!l.intersectWith(p1, m1, tol) || !l.intersectWith(p2, m2, tol))
        return fail(Status::kNoRealSolution);
    // The centres lie on the line midway between the parallels, and l crosses that line at m. A
    // step of h / s along it brings the distance from l to h: with a gap of 2 and l at 30 degrees,
    // h is 1, s is 0.5 and the centres are 2 to either side of m. The sign of s only swaps the
    // two.
    const KvGePoint2d m = midPoint(m1, m2);
    const KvGeVector2d offset = (h / s) * along;
    add(m + offset, h);
    add(m - offset, h);
}

void KvGeTangentCircles::twoLinesAndPoint(const KvGePoint2d& a, const KvGePoint2d& b,
                                          const KvGePoint2d& c, const KvGePoint2d& d,
                                          const KvGePoint2d& p, const KvGeTol& tol) {
    if (a.isEqualTo(b, kvGeGlobalTol)) return lineAndTwoPoints(c, d, p, a, tol);
    if (c.isEqualTo(d, kvGeGlobalTol)) return lineAndTwoPoints(a, b, c, p, tol);

    const KvGeLine2d l1(a, b), l2(c, d);
    if (missing(l1) || missing(l2)) return fail(Status::kNoRealSolution);
    const double pointTol = tol.pointTolerance();
    const double e1 = distance(l1, p);
    const double e2 = distance(l2, p);
    // The line touched at p, given by p and a point a unit further along it.
    if (e1 < pointTol) return atPointAndLine(p, p + l1.direction(), c, d, tol);
    // The roles are swapped: the second line is now the one touched at p, and the first becomes
    // the other line.
    if (e2 < pointTol) return atPointAndLine(p, p + l2.direction(), a, b, tol);

    if (l1.isParallelTo(l2, tol)) {
        const double gap = distance(l1, c);
        // Inside the strip the two distances add up to the gap, so one that exceeds it puts the
        // point outside, where no circle fitting between the lines can reach.
        if (e1 > gap + pointTol || e2 > gap + pointTol) return fail(Status::kPointOutsideStrip);
        const double h = gap / 2.0;
        const bool nearFirst = e1 <= e2;
        const double nearer = nearFirst ? e1 : e2;
        const KvGePoint2d& nearBase = nearFirst ? a : c;
        const KvGeVector2d along = l2.direction();
        KvGeVector2d n = perp(along);
        // n now points from the nearer line into the strip. The product cannot vanish, because
        // points on either line were dealt with above.
        if (n.dotProduct(p - nearBase) < 0.0) n.negate();
        // The centre is on the middle line and h away from p, which leaves g as the other leg of a
        // right triangle. With a gap of 10 and p 2 from the nearer line, h is 5, p is 3 from the
        // middle line and g is 4. The clamp below keeps rounding from passing a negative number to
        // the root.
        const double squared = h * h - (h - nearer) * (h - nearer);
        const double g = squared > 0.0 ? std::sqrt(squared) : 0.0;
        const KvGePoint2d onMiddle = p + (h - nearer) * n;
        add(onMiddle + g * along, h);
        add(onMiddle - g * along, h);
        return;
    }

    KvGePoint2d v;
    if (!l1.intersectWith(l2, v, tol)) return fail(Status::kNoRealSolution);
    const KvGeVector2d d1 = l1.direction();
    const KvGeVector2d d2 = l2.direction();
    const KvGeVector2d n1 = perp(d1);
    const KvGeVector2d n2 = perp(d2);
    const KvGeVector2d w = p - v;
    // The bisector of the angle that holds the point.
    const KvGeVector2d inner = unit(sum(d1, d2));
    // Together with their negatives, the two bisectors cover the four angles formed at the
    // crossing. A circle through p that touches both lines must lie in the same angle as p.
    const KvGeVector2d outer = unit(d1 - d2);
    const KvGeVector2d tries[4] = {inner, -inner, outer, -outer};
    int chosen = -1;
    for (int i = 0; i < 4 && chosen < 0; ++i)
        if (onSameSides(n1, n2, tries[i], w)) chosen = i;
    if (chosen < 0) return fail(Status::kNoRealSolution);
    const KvGeVector2d& u = tries[chosen];
    const double along1 = u.dotProduct(d1);
    const double along2 = u.dotProduct(d2);
    // In exact arithmetic the bisector makes the same angle with both lines. The larger cosine is
    // taken and capped at 1, since rounding above 1 would make acos return NaN.
    double cosine = std::abs(along1) > std::abs(along2) ? std::abs(along1) : std::abs(along2);
    if (cosine > 1.0) cosine = 1.0;
    // Sine of the half angle: a centre x along the bisector is x m from both lines.
    const double m = std::sin(std::acos(cosine));
    // A centre v + x u has radius m x and must be that far from p, so |x u - w|^2 = (m x)^2, which
    // gives the quadratic below. For lines along the coordinate axes and p = (1,2), m^2 is 0.5 and
    // the roots are sqrt(2) and 5 sqrt(2), giving centres (1,1) and (5,5) with radii 1 and 5. As u
    // points into the angle holding p, u.w is positive and so are the roots.
    double x1 = 0.0, x2 = 0.0;
    if (!solveQuadratic(1.0 - m * m, -2.0 * u.dotProduct(w), w.dotProduct(w), x1, x2))
        return fail(Status::kNoRealSolution);
    const KvGePoint2d c1 = v + x1 * u;
    const KvGePoint2d c2 = v + x2 * u;
    add(c1, m * x1);
    // A double root describes one circle, so it is stored once.
    if (!c2.isEqualTo(c1, tol)) add(c2, m * x2);
}

// The circles touch the line pq at p, so every centre lies on the normal to that line at p. What
// remains is to find how far along it the line cd is touched as well.
void KvGeTangentCircles::atPointAndLine(const KvGePoint2d& p, const KvGePoint2d& q,
                                        const KvGePoint2d& c, const KvGePoint2d& d,
                                        const KvGeTol& tol) {
    if (p.isEqualTo(q, tol)) return fail(Status::kIndeterminate);
    if (c.isEqualTo(d, tol)) return atPointThroughPoint(p, q, c, tol);

    const KvGeLine2d l1(p, q), l2(c, d);
    if (missing(l1) || missing(l2)) return fail(Status::kNoRealSolution);
    const KvGeVector2d d1 = l1.direction();
    if (l1.isParallelTo(l2, tol)) {
        // On one and the same line, any circle touching at p will do. Distinct parallels leave a
        // single circle, whose diameter spans the gap from p.
        if (l1.isColinearTo(l2, tol)) return fail(Status::kIndeterminate);
        const double gap = distance(l1, c);
        KvGeVector2d n = perp(d1);
        if (n.dotProduct(c - p) < 0.0) n.negate();
        add(p + (gap / 2.0) * n, gap / 2.0);
        return;
    }

    const double e = distance(l2, p);
    // A circle touching the first line at p cannot also touch a different line through p.
    if (e < tol.pointTolerance()) return fail(Status::kTangentPointOnSecondLine);
    const KvGeVector2d d2 = l2.direction();
    const double dot = d1.dotProduct(d2);
    // With perpendicular lines the normal at p runs parallel to the second line, so neither
    // direction along it comes nearer. The side test further down would then depend on rounding
    // alone.
    if (std::abs(dot) < 1e-13) {
        // Along the second line the distance from it does not change.
        add(p + e * d2, e);
        add(p - e * d2, e);
        return;
    }
    // Moving r along the normal changes the distance from the second line by r k. Towards it, e -
    // r k = r gives r = e / (1 + k); away from it, e + r k = r gives r = e / (1 - k). With e = 3
    // and lines at 60 degrees, k is 0.5 and the radii are 2 and 6. Since parallel lines have
    // already returned, k stays below 1.
    const double k = std::abs(dot);
    // The normal of the first line along which the second comes nearer.
    KvGeVector2d n = perp(d1);
    const KvGeVector2d n2 = perp(d2);
    // A positive product means n leads further to the side of the second line on which p already
    // lies, so it is turned round.
    if (n2.dotProduct(p - c) * n2.dotProduct(n) > 0.0) n.negate();
    add(p + (e / (1.0 + k)) * n, e / (1.0 + k));
    add(p - (e / (1.0 - k)) * n, e / (1.0 - k));
}

void KvGeTangentCircles::atPointThroughPoint(const KvGePoint2d& p, const KvGePoint2d& q,
                                             const KvGePoint2d& r, const KvGeTol& tol) {
    if (p.isEqualTo(q, tol) || r.isEqualTo(p, tol)) return fail(Status::kIndeterminate);
    const KvGeLine2d line(p, q);
    if (missing(line)) return fail(Status::kNoRealSolution);
    if (distance(line, r) < tol.pointTolerance()) return fail(Status::kPointOnTangentLine);
    // The centre is on the normal at p, for the tangency, and on the perpendicular bisector of p
    // and r, for equal distances. The two would be parallel only with r on the tangent line, which
    // has just been ruled out.
    KvGeLine2d normal;
    line.getPerpLine(p, normal);
    const KvGeLine2d bisector(midPoint(p, r), perp(r - p));
    KvGePoint2d centre;
    if (!normal.intersectWith(bisector, centre, tol)) return fail(Status::kNoRealSolution);
    add(centre, centre.distanceTo(p));
}

void KvGeTangentCircles::throughThreePoints(const KvGePoint2d& p, const KvGePoint2d& q,
                                            const KvGePoint2d& r, const KvGeTol& tol) {
    if (p.isEqualTo(q, tol) || q.isEqualTo(r, tol) || r.isEqualTo(p, tol))
        return fail(Status::kIndeterminate);
    const KvGeVector2d u = q - p;
    const KvGeVector2d v = r - p;
    // Divided by the length of u, this is the distance of r from the line pq, so the test below
    // compares a length with the point tolerance.
    const double twiceArea = crossProduct(u, v);
    // Three points on a line lie on no circle.
    if (std::abs(twiceArea) / u.length() < tol.pointTolerance())
        return fail(Status::kNoRealSolution);
    const double uu = u.dotProduct(u);
    const double vv = v.dotProduct(v);
    const double denominator = 2.0 * twiceArea;
    // The centre c relative to p satisfies c.u = uu / 2 and c.v = vv / 2, solved here by Cramer's
    // rule. For (0,0), (6,0) and (0,8) the denominator is 96 and the result is (3,4), with radius
    // 5.
    const KvGeVector2d toCentre((v.y * uu - u.y * vv) / denominator,
                                (u.x * vv - v.x * uu) / denominator);
    add(p + toCentre, toCentre.length());
}

void KvGeTangentCircles::lineAndTwoPoints(const KvGePoint2d& a, const KvGePoint2d& b,
                                          const KvGePoint2d& r, const KvGePoint2d& s,
                                          const KvGeTol& tol) {
    if (a.isEqualTo(b, tol)) return throughThreePoints(a, r, s, tol);
    const double pointTol = tol.pointTolerance();
    if (r.distanceTo(s) < pointTol) return fail(Status::kIndeterminate);

    const KvGeLine2d line(a, b);
    if (missing(line)) return fail(Status::kNoRealSolution);
    const KvGeVector2d along = line.direction();
    // A tangent circle through a point of the line can touch it only there, so that point becomes
    // the point of tangency and the other one the point passed through.
    if (distance(line, r) < pointTol) return atPointThroughPoint(r, r + along, s, tol);
    if (distance(line, s) < pointTol) return atPointThroughPoint(s, s + along, r, tol);

    const KvGeVector2d normal = perp(along);
    const double sideR = normal.dotProduct(r - a);
    const double sideS = normal.dotProduct(s - a);
    // A circle touching the line stays on one side of it. Neither value is near zero here, since
    // points on the line have already returned.
    if ((sideR > 0.0) != (sideS > 0.0)) return fail(Status::kPointsOnOppositeSides);

    // Centres on the bisector of r and s, as far from the line as from r.
    const KvGeVector2d n = sideR < 0.0 ? -normal : normal;
    const KvGePoint2d middle = midPoint(r, s);
    KvGeVector2d u = unit(perp(s - r));
    if (u.dotProduct(n) < 0.0) u.negate();
    const double f = u.dotProduct(n);
    // A centre middle + x u is g + x f from the line and sqrt(x^2 + (h/2)^2) from r; squaring both
    // gives the quadratic below. For the x axis with points (0,2) and (0,8), f is 0, g is 5 and x
    // is 4 or -4, so both radii are 5. When the points are level with the line, f is 1, the
    // squared term vanishes and only one circle exists.
    const double g = (middle - a).dotProduct(n);
    const double h = r.distanceTo(s);
    double x1 = 0.0, x2 = 0.0;
    if (!solveQuadratic(f * f - 1.0, 2.0 * g * f, g * g - (h / 2.0) * (h / 2.0), x1, x2))
        return fail(Status::kNoRealSolution);
    // Roots closer than the tolerance stand for one circle, placed at their mean.
    if (std::abs(x2 - x1) < pointTol) {
        const KvGePoint2d centre = middle + ((x1 + x2) / 2.0) * u;
        add(centre, centre.distanceTo(r));
        return;
    }
    const KvGePoint2d c1 = middle + x1 * u;
    const KvGePoint2d c2 = middle + x2 * u;
    add(c1, c1.distanceTo(r));
    add(c2, c2.distanceTo(r));
}

void KvGeTangentCircles::radiusAndTwoLines(const KvGePoint2d& a, const KvGePoint2d& b,
                                           const KvGePoint2d& c, const KvGePoint2d& d,
                                           double radius, const KvGeTol& tol) {
    if (a.isEqualTo(b, tol)) return radiusLineAndPoint(c, d, a, radius, tol);
    if (c.isEqualTo(d, tol)) return radiusLineAndPoint(a, b, c, radius, tol);
    const double pointTol = tol.pointTolerance();
    // This also turns away zero and negative radii.
    if (radius < pointTol) return fail(Status::kRadiusTooSmall);

    const KvGeLine2d l1(a, b), l2(c, d);
    if (missing(l1) || missing(l2)) return fail(Status::kNoRealSolution);
    if (l1.isParallelTo(l2, tol))
        return fail(std::abs(distance(l1, c) - 2.0 * radius) < pointTol
                        ? Status::kIndeterminate
                        : Status::kParallelLinesMissRadius);
    KvGePoint2d crossing;
    if (!l1.intersectWith(l2, crossing, tol)) return fail(Status::kNoRealSolution);

    // The centres are where the lines moved by the radius to either side meet.
    const KvGeVector2d d1 = l1.direction();
    const KvGeVector2d d2 = l2.direction();
    const KvGeVector2d s1 = radius * perp(d1);
    const KvGeVector2d s2 = radius * perp(d2);
    const KvGeLine2d plus1(a + s1, d1), minus1(a - s1, d1);
    const KvGeLine2d plus2(c + s2, d2), minus2(c - s2, d2);
    // The four combinations of sides give one circle in each of the angles between the crossing
    // lines.
    const KvGeLine2d* pairs[4][2] = {
        {&plus1, &plus2}, {&plus1, &minus2}, {&minus1, &plus2}, {&minus1, &minus2}};
    KvGePoint2d found[4];
    for (int i = 0; i < 4; ++i)
        if (!pairs[i][0]->intersectWith(*pairs[i][1], found[i], tol))
            return fail(Status::kNoRealSolution);
    for (const KvGePoint2d& centre : found) add(centre, radius);
}

void KvGeTangentCircles::radiusLineAndPoint(const KvGePoint2d& a, const KvGePoint2d& b,
                                            const KvGePoint2d& r, double radius,
                                            const KvGeTol& tol) {
    if (a.isEqualTo(b, tol)) return radiusAndTwoPoints(a, r, radius, tol);
    const double pointTol = tol.pointTolerance();
    if (radius < pointTol) return fail(Status::kRadiusTooSmall);

    const KvGeLine2d line(a, b);
    if (missing(line)) return fail(Status::kNoRealSolution);
    const double c = distance(line, r);
    // No point of a circle touching the line is further from it than the diameter.
    if (c > 2.0 * radius + pointTol) return fail(Status::kPointTooFarFromLine);
    const KvGePoint2d foot = line.closestPointTo(r, kvGeGlobalTol);
    const KvGeVector2d along = line.direction();
    // For a point on the line, r - foot has no dependable direction, so the line's own normal is
    // used and one circle is placed on each side.
    if (c < pointTol) {
        add(foot + radius * perp(along), radius);
        add(foot - radius * perp(along), radius);
        return;
    }
    const KvGeVector2d n = unit(r - foot);
    const KvGePoint2d above = foot + radius * n;
    // At a distance of one diameter, r is the point opposite the tangency and the two circles
    // merge into one.
    if (c > 2.0 * radius - pointTol) {
        add(above, radius);
        return;
    }
    // The centres are at height radius on the side of r, so f is their height difference from r
    // and t the distance along the line. Radius 5 with r at height 2 gives f = 3 and t = 4. The
    // checks above keep f below the radius, so the root is real.
    const double f = std::abs(c - radius);
    const double t = f < pointTol ? radius : std::sqrt(radius * radius - f * f);
    add(above + t * along, radius);
    add(above - t * along, radius);
}

void KvGeTangentCircles::radiusAndTwoPoints(const KvGePoint2d& p, const KvGePoint2d& q,
                                            double radius, const KvGeTol& tol) {
    const double pointTol = tol.pointTolerance();
    if (radius < pointTol) return fail(Status::kRadiusTooSmall);
    const double apart = p.distanceTo(q);
    if (apart < pointTol) return fail(Status::kIndeterminate);
    if (apart > 2.0 * radius + pointTol) return fail(Status::kPointsTooFarApart);
    const KvGePoint2d middle = midPoint(p, q);
    // Points a diameter apart leave one circle, centred midway. Taking this case first also keeps
    // the root below from going negative when the points are slightly too far apart.
    if (std::abs(apart - 2.0 * radius) < pointTol) {
        add(middle, radius);
        return;
    }
    const double half = apart / 2.0;
    // Half the chord and the step to the centre are the legs of a right triangle with the radius
    // as hypotenuse: radius 5 and points 6 apart give a step of 4.
    const KvGeVector2d offset = std::sqrt(radius * radius - half * half) * unit(perp(p - q));
    add(middle + offset, radius);
    add(middle - offset, radius);
}

// ------------------------------------------------------------- ellipse

KvGeTangentCircles::KvGeTangentCircles(const KvGeEllipArc2d& ellipse, const KvGePoint2d& point,
                                       const KvGeTol& tol) noexcept {
    centredOnEllipse(ellipse, point, tol);
}

// All the circles share the centre p and differ only in radius. A circle about p touches the
// ellipse where the ellipse's normal passes through p, so the work is to find the feet of those
// normals, of which there are at most four.
void KvGeTangentCircles::centredOnEllipse(const KvGeEllipArc2d& ellipse, const KvGePoint2d& p,
                                          const KvGeTol& tol) {
    if (!ellipse.impEntity()) return fail(Status::kNoRealSolution);
    const KvGePoint2d centre = ellipse.center();
    int kind = 0;
    if (ellipse.isDegenerate(kind, tol)) {
        // Nothing but its centre is left to touch.
        if (p.isEqualTo(centre, tol)) return fail(Status::kCentreOnEllipse);
        return add(p, p.distanceTo(centre));
    }
    // The whole ellipse counts, not only the arc's span.
    const KvGeEllipArc2d whole(centre, ellipse.majorAxis(), ellipse.minorAxis(),
                               ellipse.majorRadius(), ellipse.minorRadius());
    if (whole.isOn(p, tol)) return fail(Status::kCentreOnEllipse);

    // The feet of the normals from p, in the ellipse's frame.
    const double a = ellipse.majorRadius();
    const double b = ellipse.minorRadius();
    const KvGeVector2d w = p - centre;
    const double x = w.dotProduct(ellipse.majorAxis());
    const double y = w.dotProduct(ellipse.minorAxis());
    KvGePoint2d feet[4];
    int found = 0;
    const double f = 1.0 - (b / a) * (b / a);
    const double g = x / a;
    // On the major axis the two vertices are feet for any x. This case must be kept apart, because
    // the quartic below divides by h, which is proportional to y, and its t cannot express the
    // vertex at (-a, 0), where the half angle is a quarter turn.
    if (std::abs(y) < tol.pointTolerance()) {
        feet[found++] = KvGePoint2d(a, 0.0);
        feet[found++] = KvGePoint2d(-a, 0.0);
        // Near the centre the normals from a point of the axis also reach the
        // two points where the cosine is g / f, the nearest among them.
        const double c = g / f;
        // With a = 2, b = 1 and x = 0.75, f is 0.75, g is 0.375 and c is 0.5, so the extra feet
        // are (1, 0.866) and (1, -0.866), about 0.90 away against 1.25 for the nearer vertex. For
        // a circle f is zero, the quotient is not finite and the test fails.
        if (std::abs(c) < 1.0) {
            const double s = std::sqrt(1.0 - c * c);
            feet[found++] = KvGePoint2d(a * c, b * s);
            feet[found++] = KvGePoint2d(a * c, -b * s);
        }
    } else {
        // The feet at t = tan(angle / 2).
        const double h = (y / a) * (b / a);
        double roots[4] = {};
        solveQuartic(2.0 * (f + g) / h, 0.0, 2.0 * (g - f) / h, -1.0, roots, found);
        if (found == 0) return fail(Status::kNoRealSolution);
        for (int i = 0; i < found; ++i) {
            const double t = roots[i];
            // The half-angle formulas turn t back into cosine and sine without calling
            // trigonometric functions.
            feet[i] = KvGePoint2d(a * (1.0 - t * t) / (1.0 + t * t), b * 2.0 * t / (1.0 + t * t));
        }
    }
    const KvGePoint2d local(x, y);
    // Distances are the same in the ellipse's frame as in the plane, so the radii need no
    // conversion while the centre is given as the original p.
    for (int i = 0; i < found; ++i) add(p, local.distanceTo(feet[i]));
}
