/*
 * Checks circles about a point that touch an ellipse, and lines from a point that touch it,
 * against an ellipse written out here by its parametric formula. The local struct supplies points,
 * tangents and normal feet, and its handle passes the same ellipse to the kernel as an arc. Circle
 * radii are compared with distances found by scanning and bisection; lines are checked at their
 * far ends by the ellipse equation and the tangent direction. Both halves also cover a point on
 * the ellipse and an ellipse with a minor radius of 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "kernel/entities/arcs/KvGeEllipArc2d.h"
#include "kernel/entities/arcs/KvGeTangentCircles.h"
#include "kernel/entities/arcs/KvGeTangentLines.h"

namespace {

constexpr double kPi = std::numbers::pi;

// An ellipse of the plane written out, for definitions independent of the
// kernel.
struct Ellipse {
    KvGePoint2d centre;
    // They must be perpendicular as well: the checks read a point's coordinates by taking dot
    // products with u and v.
    KvGeVector2d u, v;  // unit axes
    double a, b;

    KvGePoint2d at(double t) const {
        return centre + (a * std::cos(t)) * u + (b * std::sin(t)) * v;
    }
    // The derivative of at(t), not of unit length, so callers that compare directions normalise it
    // first.
    KvGeVector2d tangentAt(double t) const {
        const double s = -a * std::sin(t), c = b * std::cos(t);
        return KvGeVector2d(s * u.x + c * v.x, s * u.y + c * v.y);
    }
    KvGeEllipArc2d handle(double start = 0.0, double end = 2 * kPi) const {
        return KvGeEllipArc2d(centre, u, v, a, b, start, end);
    }
    // The distances from p to the feet of the normals from p: where
    // (E(t) - p) . E'(t) changes sign, refined by bisection.
    std::vector<double> normalDistances(const KvGePoint2d& p) const {
        // Half the derivative of the squared distance from p to at(t). It vanishes where the
        // vector from p is perpendicular to the tangent, which is at the foot of a normal.
        const auto g = [&](double t) { return (at(t) - p).dotProduct(tangentAt(t)); };
        std::vector<double> found;
        // One step is about 0.0003 radians. Two feet inside the same step would cancel each
        // other's sign change and go unseen, so the test points must keep their feet farther
        // apart.
        constexpr int n = 20000;
        // Started off the axes, where feet often lie.
        const double from = 0.1234;
        for (int i = 0; i < n; ++i) {
            double lo = from + 2 * kPi * i / n, hi = from + 2 * kPi * (i + 1) / n;
            if ((g(lo) < 0.0) == (g(hi) < 0.0) && g(lo) != 0.0) continue;
            // Each pass halves the step and keeps the half with the sign change. A hundred passes
            // go well beyond what a double can resolve.
            for (int k = 0; k < 100; ++k) {
                const double mid = (lo + hi) / 2;
                ((g(lo) < 0.0) == (g(mid) < 0.0) ? lo : hi) = mid;
            }
            // Feet that mirror each other have equal distances and are both kept, so the size of
            // the result counts feet, not distinct radii.
            found.push_back(at(lo).distanceTo(p));
        }
        return found;
    }
};

// The axes are turned by 0.3 radians and the centre is off the origin, so mixing up plane and
// ellipse coordinates shows.
const Ellipse kEllipse{KvGePoint2d(1, -1), KvGeVector2d(std::cos(0.3), std::sin(0.3)),
                       KvGeVector2d(-std::sin(0.3), std::cos(0.3)), 3.0, 1.5};

// Here x and y are lengths along the major and minor axes, not fractions of the radii.
KvGePoint2d inFrame(const Ellipse& e, double x, double y) {
    return e.centre + x * e.u + y * e.v;
}

TEST(TangentEllipse, CirclesAboutAPointTouchTheEllipseAtTheFeetOfItsNormals) {
    struct Case {
        const char* name;
        KvGePoint2d p;
    };
    // Near the centre a point has four normals, farther out two. On the major axis the change
    // comes at (9 - 2.25) / 3 = 2.25, so 1.0 has four and 4.0 has two.
    const Case cases[] = {
        {"inside, near the centre", inFrame(kEllipse, 0.4, 0.2)},
        {"inside, near the end", inFrame(kEllipse, 2.2, 0.3)},
        {"outside", inFrame(kEllipse, 5.0, 3.0)},
        {"on the minor axis", inFrame(kEllipse, 0.0, 0.7)},
        {"on the major axis, near the centre", inFrame(kEllipse, 1.0, 0.0)},
        {"on the major axis, outside", inFrame(kEllipse, 4.0, 0.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KvGeTangentCircles circles(kEllipse.handle(), c.p);
        const std::vector<double> expected = kEllipse.normalDistances(c.p);
        ASSERT_EQ(circles.count, static_cast<int>(expected.size()));
        for (int i = 0; i < circles.count; ++i) {
            EXPECT_TRUE(circles.centres[i] == c.p);
            double nearest = 1e300;
            // The order of the circles is left open, so each radius is held against the closest
            // expected distance.
            for (double d : expected) nearest = std::fmin(nearest, std::abs(d - circles.radii[i]));
            EXPECT_LT(nearest, 1e-9) << "radius " << circles.radii[i];
        }
    }
}

TEST(TangentEllipse, CirclesAboutAPointOnOrAtADegenerateEllipse) {
    // On the whole ellipse, also beyond the arc's span.
    EXPECT_EQ(KvGeTangentCircles(kEllipse.handle(), kEllipse.at(1.0)).status,
              KvGeTangentCircleStatus::kCentreOnEllipse);
    EXPECT_EQ(KvGeTangentCircles(kEllipse.handle(0.0, 0.5), kEllipse.at(1.0)).status,
              KvGeTangentCircleStatus::kCentreOnEllipse);
    Ellipse flat = kEllipse;
    flat.b = 0.0;
    const KvGeTangentCircles atCentre(flat.handle(), flat.centre);
    EXPECT_EQ(atCentre.count, 0);
    EXPECT_EQ(atCentre.status, KvGeTangentCircleStatus::kCentreOnEllipse);
    // A flat ellipse counts here as its centre, which gives one circle. From (4, 3) to (1, -1) its
    // radius is 5.
    const KvGeTangentCircles away(flat.handle(), KvGePoint2d(4, 3));
    ASSERT_EQ(away.count, 1);
    EXPECT_NEAR(away.radii[0], KvGePoint2d(4, 3).distanceTo(flat.centre), 1e-15);
}

TEST(TangentEllipse, LinesFromAPointOutsideTouchTheEllipse) {
    const KvGePoint2d points[] = {inFrame(kEllipse, 5, 0), inFrame(kEllipse, 0, 4),
                                  inFrame(kEllipse, -3, -2.5), KvGePoint2d(30, -40)};
    for (const KvGePoint2d& p : points) {
        SCOPED_TRACE(p.x);
        // The arc covers only 0.2 to 1.0, yet two tangents are expected from every point, so the
        // whole ellipse counts and not just the span.
        const KvGeTangentLines lines(kEllipse.handle(0.2, 1.0), p);
        ASSERT_EQ(lines.count, 2);
        for (int i = 0; i < 2; ++i) {
            KvGePoint2d start, end1, end2;
            KvGeVector2d direction;
            lines.lineAt(i, start, direction, end1, end2);
            EXPECT_TRUE(start == p);
            EXPECT_TRUE(end1 == p);
            EXPECT_NEAR(lines.params2[i], end2.distanceTo(p), 1e-12);
            // The far end lies on the ellipse, where its tangent is the line.
            const KvGeVector2d w = end2 - kEllipse.centre;
            // Dividing by the radii maps the ellipse to the unit circle, where x = cos t and y =
            // sin t. The squares must therefore add up to 1, and atan2 returns the parameter of
            // the touching point.
            const double x = w.dotProduct(kEllipse.u) / kEllipse.a;
            const double y = w.dotProduct(kEllipse.v) / kEllipse.b;
            EXPECT_NEAR(x * x + y * y, 1.0, 1e-12);
            const KvGeVector2d t = kEllipse.tangentAt(std::atan2(y, x)).normal();
            // A cross product of 0 means parallel in either sense, so the sign of the direction is
            // left open.
            EXPECT_NEAR(direction.x * t.y - direction.y * t.x, 0.0, 1e-12);
        }
        EXPECT_FALSE(lines.points[0] + lines.params2[0] * lines.directions[0] ==
                     lines.points[1] + lines.params2[1] * lines.directions[1]);
    }
}

TEST(TangentEllipse, LinesFromAPointOnInsideOrAtADegenerateEllipse) {
    const KvGePoint2d on = kEllipse.at(2.0);
    const KvGeTangentLines atPoint(kEllipse.handle(), on);
    ASSERT_EQ(atPoint.count, 1);
    EXPECT_TRUE(atPoint.points[0] == on);
    const KvGeVector2d t = kEllipse.tangentAt(2.0).normal();
    EXPECT_NEAR(atPoint.directions[0].x * t.y - atPoint.directions[0].y * t.x, 0.0, 1e-12);
    // The point is itself where the line touches, so both ends fall on it and both parameters are
    // 0.
    EXPECT_EQ(atPoint.params1[0], 0.0);
    EXPECT_EQ(atPoint.params2[0], 0.0);

    // Inside, because 1 / 9 + 0.25 / 2.25 is about 0.22, below 1.
    const KvGeTangentLines inside(kEllipse.handle(), inFrame(kEllipse, 1, 0.5));
    EXPECT_EQ(inside.count, 0);
    EXPECT_EQ(inside.status, KvGeTangentLineStatus::kInside);

    Ellipse flat = kEllipse;
    flat.b = 0.0;
    EXPECT_EQ(KvGeTangentLines(flat.handle(), flat.centre).status,
              KvGeTangentLineStatus::kPointAtDegenerateCentre);
    const KvGeTangentLines toCentre(flat.handle(), KvGePoint2d(4, 3));
    ASSERT_EQ(toCentre.count, 1);
    // The first parameter leads from the given point to the centre that the flat ellipse stands
    // for.
    EXPECT_TRUE(toCentre.points[0] + toCentre.params1[0] * toCentre.directions[0] == flat.centre);
}

}  // namespace
