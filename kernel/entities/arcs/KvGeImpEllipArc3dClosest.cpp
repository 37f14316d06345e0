/*
 * Answers geometric queries on an elliptical arc: the parameter of a point, whether a point is on
 * or inside it, the nearest points to a point, a line or another curve, and its image on a plane.
 * The code treats an arc point as the centre plus the two axes weighted by the cosine and sine of
 * the parameter plus mAngleOffset, so results found as angles or points go back through paramOf or
 * have the offset taken off. closestPointOnCurve carries the core search: a foot on the whole
 * ellipse first, then other feet and the ends when that foot is off the arc. The line search
 * reuses it for the line's ends, while coplanar circle pairs try crossings before ends. Result
 * objects are bound to their curve before a parameter is set.
 */
#include <cmath>
#include <memory>
#include <numbers>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPosition3d.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/NmFunc.h"
#include "kernel/foundation/NmMatrix.h"
#include "kernel/foundation/NmTrigEquation.h"
#include "kernel/foundation/NmVector.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The foot of a point (x0, y0), both not negative, on the ellipse of
// semi-axes a and b: the root t > -b^2 of
//   x0^2 a^2 / (a^2 + t)^2 + y0^2 b^2 / (b^2 + t)^2 - 1.
struct EllipseFootData {
    double x0;
    double y0;
    // Squares of the semi-axes. The unknown t is added to them, so it is measured in length
    // squared, not in length.
    double a2;
    double b2;
};

// The foot is (x0 a^2 / (a^2 + t), y0 b^2 / (b^2 + t)); putting it into the ellipse equation gives
// this function. It falls steadily for t > -b^2, so a sign change brackets a single root. That
// root is negative for a point inside the ellipse, 0 on it and positive outside. The void pointer
// must refer to an EllipseFootData that outlives the search.
double ellipseFootFunction(void* data, double t) {
    const auto& d = *static_cast<const EllipseFootData*>(data);
    const double u = d.a2 + t;
    const double v = d.b2 + t;
    return d.x0 * d.x0 * d.a2 / (u * u) + d.y0 * d.y0 * d.b2 / (v * v) - 1.0;
}

// The same foot by its angle: the root in (0, pi/2) of
//   (v^2 - w^2) cos sin - v x0 sin + w y0 cos,
// where the residual to (v cos, w sin) is normal. It is positive at 0 and
// negative at pi/2, and it has no other root there.
struct EllipseAngleData {
    double x0;
    double y0;
    // The semi-axes themselves, not their squares as in EllipseFootData, with v the longer one.
    double v;
    double w;
};

// The root is an angle in the frame of the longer axis, not a parameter of the arc. The caller
// turns it into a point and restores the signs of the quadrant there.
double ellipseAngleFunction(void* data, double a) {
    const auto& d = *static_cast<const EllipseAngleData*>(data);
    const double c = std::cos(a);
    const double s = std::sin(a);
    return (d.v * d.v - d.w * d.w) * c * s - d.v * d.x0 * s + d.w * d.y0 * c;
}

// A hundredth of b^2 above -b^2. A point far nearer the long axis than its
// foot (inside the evolute) has the root of f below it, crowded into a
// sliver that t cannot resolve; the foot's angle can, and it tends to the
// answer on the axis.
double crowdedEnd(const EllipseFootData& data) { return 1e-2 * data.b2 - data.b2; }

// The point seen along the direction on the plane; a direction in the plane
// leaves it where it is.
KvGePoint3d projectAlong(const KvGePoint3d& p, const KvGeImpPlanarEnt& plane,
                         const KvGeVector3d& direction) {
    const KvGeVector3d n = plane.normal();
    if (n.isPerpendicularTo(direction, kvGeGlobalTol)) return p;
    // The signed height over the plane divided by the height gained per unit of direction, so
    // direction need not be of unit length. A height of 6 with a direction rising 2 gives t = 3,
    // and stepping back 3 directions lands on the plane.
    const double t = (p - plane.pointOnPlane()).dotProduct(n) / direction.dotProduct(n);
    return p - direction * t;
}

}  // namespace

// ------------------------------------------------------------- parameters

double KvGeImpEllipArc3d::paramOf(const KvGePoint3d& point, const KvGeTol& tol) const {
    const KvGeVector3d w = point - mCenter;
    const KvGeVector3d n = normal();
    // Every angle is as near as any other on the axis.
    if (point.isEqualTo(mCenter + n.dotProduct(w) * n, tol)) return 0.0;
    // Each coordinate is multiplied by the other radius instead of divided by its own. The ratio
    // atan2 sees is the same, and a zero radius causes no division by zero.
    const double x = mMajorAxis.dotProduct(w) * mMinorRadius;
    const double y = mMinorAxis.dotProduct(w) * mMajorRadius;
    // Off the axis both can still vanish, for instance when a radius is 0 and the point lies along
    // the other axis. There is no direction then, so the start stands in.
    if (x == 0.0 && y == 0.0) return mStartParam;
    double t = std::atan2(y, x) - mAngleOffset;
    if (std::isnan(t)) return mStartParam;
    wrapIntoInterval(t);
    return t;
}

// Tests the point against the whole ellipse first and the arc's range second. t is left alone when
// the point is off the ellipse, but it is written when the point is on the ellipse and outside the
// arc, so a false result does not mean t is unchanged.
bool KvGeImpEllipArc3d::isOnWithParam(const KvGePoint3d& point, double& t,
                                      const KvGeTol& tol) const {
    const KvGeVector3d w = point - mCenter;
    const KvGeVector3d unitNormal = normal().normal(kvGeGlobalTol);
    const double height = unitNormal.dotProduct(w);
    if (height * height > tol.pointTolerance() * tol.pointTolerance()) return false;
    double u = std::atan2(mMinorAxis.dotProduct(w) / mMinorRadius,
                          mMajorAxis.dotProduct(w) / mMajorRadius) -
               mAngleOffset;
    // The angle alone proves nothing, since every point on a ray shares it. Evaluating the ellipse
    // there and comparing points is what shows that the point is on the curve.
    if (!point.isEqualTo(evalPoint(u), tol)) return false;
    const bool inside = wrapAngleIntoRange(mStartParam, mEndParam, u, 0.0);
    t = u;
    if (inside) return true;
    // Rounding can push the parameter of an end point just past the range, so the ends are also
    // compared as points within the tolerance.
    return point.isEqualTo(startPoint(), tol) || point.isEqualTo(endPoint(), tol);
}

// A parameter outside the range still counts when its point coincides with an end of the arc
// within the tolerance.
bool KvGeImpEllipArc3d::isOnParam(double t, const KvGeTol& tol) const {
    if (wrapAngleIntoRange(mStartParam, mEndParam, t, 0.0)) return true;
    const KvGePoint3d p = evalPoint(t);
    return p.isEqualTo(startPoint(), tol) || p.isEqualTo(endPoint(), tol);
}

// Looks at the direction from the centre only, not at the distance from the ellipse. A true result
// places a point on the arc only if the caller already knows it is on the ellipse, as
// closestPointsToCircle does for its crossings.
bool KvGeImpEllipArc3d::isWithinInterval(const KvGePoint3d& point, const KvGeTol& tol) const {
    double t = paramOf(point, kvGeGlobalTol);
    if (wrapAngleIntoRange(mStartParam, mEndParam, t, 0.0)) return true;
    return point.isEqualTo(startPoint(), tol) || point.isEqualTo(endPoint(), tol);
}

// True for points strictly inside the whole ellipse and in its plane within the tolerance,
// whatever part of it the arc covers. Points within the tolerance of the outline count as on it,
// hence not inside.
bool KvGeImpEllipArc3d::isInside(const KvGePoint3d& point, const KvGeTol& tol) const {
    // Coordinates along the axes, which need not be perpendicular.
    const KvGeVector3d w = point - mCenter;
    const double mm = mMajorAxis.dotProduct(mMajorAxis);
    const double mn = mMajorAxis.dotProduct(mMinorAxis);
    const double nn = mMinorAxis.dotProduct(mMinorAxis);
    const double pw = mMajorAxis.dotProduct(w);
    const double qw = mMinorAxis.dotProduct(w);
    const double det = mm * nn - mn * mn;
    double x = pw;
    double y = qw;
    if (det != 0.0) {
        // Dot products are coordinates only for perpendicular unit axes. Otherwise w = x M + y m
        // gives two equations in the dot products of the axes, solved here by Cramer's rule. With
        // perpendicular unit axes mn is 0 and det is 1, so x and y stay pw and qw.
        x = (pw * nn - qw * mn) / det;
        y = (qw * mm - pw * mn) / det;
    }
    // A flat ellipse has no inside: 0 / 0 is not below 1.
    const double q = y * y / (mMinorRadius * mMinorRadius) + x * x / (mMajorRadius * mMajorRadius);
    if (!(q < 1.0)) return false;
    const KvGeVector3d unitNormal = normal().normal(kvGeGlobalTol);
    const double height = unitNormal.dotProduct(w);
    if (height * height > tol.pointTolerance() * tol.pointTolerance()) return false;
    KvGeImpEllipArc3d full(*this);
    // The copy is opened to a full turn so that the outline test also sees the stretch of the
    // ellipse that this arc leaves out.
    full.setAngles(0.0, kTwoPi, false);
    double t = 0.0;
    return !full.isOnWithParam(point, t, tol);
}

// --------------------------------------------------------- closest points

KvGePoint3d KvGeImpEllipArc3d::closestPointTo(const KvGePoint3d& point,
                                              const KvGeTol& tol) const {
    KvGeImpPointOnCurve3d onThis;
    closestPointOnCurve(point, onThis, tol);
    return onThis.point();
}

// Works in the plane of the arc: the point's height adds the same amount to the squared distance
// of every arc point, so it cannot change which one is nearest. The foot is computed as a point in
// a frame with the longer axis first, turned into a parameter, and checked against the arc's
// range.
void KvGeImpEllipArc3d::closestPointOnCurve(const KvGePoint3d& point,
                                            KvGeImpPointOnCurve3d& pointOnCurve,
                                            const KvGeTol& tol) const {
    pointOnCurve.setCurve(this);
    const double tolP = tol.pointTolerance();
    const KvGeVector3d w = point - mCenter;
    const double x = mMajorAxis.dotProduct(w);
    const double y = mMinorAxis.dotProduct(w);

    // The nearer end, the start on a tie.
    const auto planeDistance2 = [&](const KvGePoint3d& q) {
        const KvGeVector3d v = q - mCenter;
        const double dx = mMajorAxis.dotProduct(v) - x;
        const double dy = mMinorAxis.dotProduct(v) - y;
        return dx * dx + dy * dy;
    };
    double b = mStartParam;
    if (planeDistance2(startPoint()) > planeDistance2(endPoint())) b = mEndParam;

    // The tolerance is scaled by the radius: at radius 100 and a tolerance of 1e-6, radii that
    // differ by less than 1e-4 make a circle. This case must come first, because the evolute of a
    // circle shrinks to its centre and the ellipse formulas below divide by v^2 - w^2.
    if (mMajorRadius * tolP > std::fabs(mMajorRadius - mMinorRadius)) {
        // A circle: the direction of the point, when it has one.
        if (std::sqrt(x * x + y * y) > tolP) {
            double c = std::atan2(y, x) - mAngleOffset;
            wrapIntoInterval(c);
            // A direction outside the arc leaves b at the nearer end, which is the nearest point
            // of a circular arc in that case. The same holds for a point at the centre, which has
            // no direction.
            if (mStartParam <= c && c <= mEndParam) b = c;
        }
        pointOnCurve.setParameter(b);
        return;
    }

    // The longer axis first.
    double v = mMajorRadius;
    double wr = mMinorRadius;
    KvGeVector3d U = mMajorAxis;
    KvGeVector3d V = mMinorAxis;
    double X = x;
    double Y = y;
    if (mMajorRadius < mMinorRadius) {
        v = mMinorRadius;
        wr = mMajorRadius;
        U = mMinorAxis;
        // The minus sign makes this a quarter turn of the frame rather than a mirror image, so U
        // and V keep the orientation of the original axes. X and Y turn with it. Angles in this
        // frame differ from the arc's own, which is why the result is carried as a target point.
        V = -mMajorAxis;
        X = y;
        Y = -x;
    }

    KvGePoint3d target;
    if (std::fabs(X) < v * tolP) {
        // On the line of the short axis: the co-vertex on the point's side.
        target = Y < -tolP * wr ? mCenter - wr * V : mCenter + wr * V;
    } else if (std::fabs(Y) < wr * tolP) {
        // The centre of curvature at the vertex lies this far from the centre. For radii 5 and 3
        // it is 16 / 5 = 3.2, so a point on the long axis at 4 has the vertex as its foot.
        const double evolute = (v * v - wr * wr) / v;
        if (std::fabs(X) >= evolute) {
            target = X < -tolP * v ? mCenter - v * U : mCenter + v * U;
        } else {
            // Inside the evolute the vertex is farthest, not nearest: the two
            // nearest points lie off the axis, one each side; the point's own
            // side picks one.
            const double c = X * v / (v * v - wr * wr);
            const double s = std::sqrt(std::fmax(0.0, 1.0 - c * c));
            target = mCenter + (v * c) * U + (Y < 0.0 ? -wr * s : wr * s) * V;
        }
    } else if (EllipseFootData crowded{std::fabs(X), std::fabs(Y), v * v, wr * wr};
               ellipseFootFunction(&crowded, crowdedEnd(crowded)) <= 0.0) {
        // The search runs in the first quadrant with absolute coordinates. An ellipse is symmetric
        // about both axes, so the signs of X and Y can be put back on the foot afterwards.
        EllipseAngleData angleData{crowded.x0, crowded.y0, v, wr};
        const NmFunc foot(&angleData, ellipseAngleFunction, 0.0, std::numbers::pi / 2.0);
        double a = 0.0;
        foot.findRootInRange(a, 0.0);
        target = mCenter + ((X < 0.0 ? -v : v) * std::cos(a)) * U +
                 ((Y < 0.0 ? -wr : wr) * std::sin(a)) * V;
    } else {
        EllipseFootData data{std::fabs(X), std::fabs(Y), v * v, wr * wr};
        // Just above the pole at -b^2, where the function is large and positive for most points.
        // Its sign here tells on which side of D the root lies, and so which bracket to build.
        const double D = 1e-4 - data.b2;
        double lo = D;
        double F = D + data.b2;
        if (ellipseFootFunction(&data, D) <= 0.0) {
            // The root lies above the crowded end, where f is positive; the
            // fixed end may lie past the root.
            lo = std::fmin(1e-6 - data.b2, crowdedEnd(data));
            F = D;
        } else {
            const double G = 1e6 * data.a2;
            const double step = std::fmax(data.b2, 1.0);
            if (F < G) {
                // Walks upward until the sign changes, with lo following at the last positive
                // value. For semi-axes 2 and 1 and the point (3, 2), F takes the values 0.0001,
                // 1.0001, 2.0001 and 3.0001; the function is about 0.44 at the third and -0.015 at
                // the last, so the root is bracketed by those two. G bounds the walk for very
                // distant points.
                for (;;) {
                    if (ellipseFootFunction(&data, F) <= 0.0) break;
                    lo = F;
                    F += step;
                    if (!(F < G)) break;
                }
            }
        }
        const NmFunc foot(&data, ellipseFootFunction, lo, F);
        double t = 0.0;
        // Without a root there is no foot to build, so the answer is the parameter on the ray from
        // the centre. This path returns before the range check and the comparison with the ends.
        if (!foot.findRootInRange(t, tolP)) {
            pointOnCurve.setParameter(paramOf(point, kvGeGlobalTol));
            return;
        }
        const double sx = X < 0.0 ? -1.0 : 1.0;
        const double sy = Y < 0.0 ? -1.0 : 1.0;
        // Dividing by t / a^2 + 1 is the same as multiplying by a^2 / (a^2 + t), the foot formula
        // behind ellipseFootFunction.
        target = mCenter + (sx * (data.x0 / (t / data.a2 + 1.0))) * U +
                 (sy * (data.y0 / (t / data.b2 + 1.0))) * V;
    }

    b = paramOf(target, kvGeGlobalTol);
    if (b < mStartParam || b > mEndParam) {
        // The ellipse's nearest point lies off the arc. Another foot of the
        // point may lie on it and be nearer than either end, so every foot
        // is a candidate: the angles where (P - p) . P' vanishes,
        //   (w^2 - v^2) cos sin + v X sin - w Y cos = 0.
        b = std::fabs(b - mEndParam) >= std::fabs(b - mStartParam) ? mStartParam : mEndParam;
        double best = evalPoint(b).squaredDistanceTo(point);
        // The arguments are the factors of cos^2, cos sin, sin^2, cos, sin and the constant, in
        // that order. Up to four angles can satisfy the equation, including farthest points, so
        // the roots are ranked by distance and not trusted by themselves.
        const NmTrigEquation feet(0.0, wr * wr - v * v, 0.0, -wr * Y, v * X, 0.0, 1e-12);
        NmVector angles;
        const int count = feet.solveAngles(angles);
        const double ends[2] = {mStartParam, mEndParam};
        // Indices -2 and -1 stand for the start and the end, and those from 0 up for the feet.
        // Both ends are measured because the one first chosen was nearer in parameter, which need
        // not mean nearer in space.
        for (int i = -2; i < count; ++i) {
            double t = i < 0 ? ends[i + 2] : 0.0;
            if (i >= 0) {
                const double a = angles[i];
                t = paramOf(mCenter + (v * std::cos(a)) * U + (wr * std::sin(a)) * V,
                            kvGeGlobalTol);
                if (!wrapAngleIntoRange(mStartParam, mEndParam, t, 0.0)) continue;
            }
            const double d = evalPoint(t).squaredDistanceTo(point);
            if (d < best) {
                best = d;
                b = t;
            }
        }
    }
    pointOnCurve.setParameter(b);
}

// For other kinds of curve the call is handed to that curve with the roles swapped, so the two
// result arguments swap as well. Passing them in the original order would bind each result to the
// wrong curve.
void KvGeImpEllipArc3d::closestPointsToCurve(const KvGeImpCurve3d& curve,
                                             KvGeImpPointOnCurve3d& onThis,
                                             KvGeImpPointOnCurve3d& onOther,
                                             const KvGeTol& tol) const {
    if (curve.isKindOf(KvGeEntityType::kLinearEnt3d, false)) {
        closestPointsToLine(static_cast<const KvGeImpLinearEnt3d&>(curve), onThis, onOther, tol);
    } else if (curve.isKindOf(KvGeEntityType::kEllipArc3d, false)) {
        closestPointsToCircle(static_cast<const KvGeImpEllipArc3d&>(curve), onThis, onOther, tol);
    } else {
        curve.closestPointsToCurve(*this, onOther, onThis, tol);
    }
}

// Gathers candidates and keeps the nearest in g (distance), h (arc parameter) and f (line
// parameter). A line parallel to the arc's plane is solved in closed form, any other by a numeric
// search; the ends of both curves fill in where the unbounded answer falls outside a range.
void KvGeImpEllipArc3d::closestPointsToLine(const KvGeImpLinearEnt3d& line,
                                            KvGeImpPointOnCurve3d& onThis,
                                            KvGeImpPointOnCurve3d& onLine,
                                            const KvGeTol& tol) const {
    onThis.setCurve(this);
    onLine.setCurve(&line);
    const double tolP = tol.pointTolerance();
    const KvGePoint3d q0 = line.evalPoint(0.0);
    const KvGeVector3d D = line.directionVector();
    const double b = D.dotProduct(D);
    const KvGeImpInterval& range = line.interval();
    const double lo = range.isBoundedBelow() ? range.lowerBound() : -1e22;
    const double hi = range.isBoundedAbove() ? range.upperBound() : 1e22;
    const KvGeVector3d n = normal();
    const double R = mMajorRadius;
    const double r = mMinorRadius;

    double g = 1e21;
    double h = 0.0;
    double f = 0.0;
    const auto within = [&](double u, double v) {
        return mStartParam <= u && u <= mEndParam && lo <= v && v <= hi;
    };

    // A line of no length is its one point.
    if (b == 0.0) {
        closestPointOnCurve(q0, onThis, tol);
        // Every parameter gives the same point, so the one nearest to 0 within the range is taken.
        onLine.setParameter(lo > 0.0 ? lo : (hi < 0.0 ? hi : 0.0));
        return;
    }

    // True selects the piecewise search further down. The parallel case clears it, because it
    // compares the arc's ends itself.
    bool compareEnds = true;
    if (std::fabs(D.dotProduct(n)) < tolP) {
        compareEnds = false;
        const double MD = mMajorAxis.dotProduct(D);
        const double mD = mMinorAxis.dotProduct(D);
        const double omega = std::sqrt((MD / (R * R)) * (MD / (R * R)) / (r * r) +
                                       (mD / (r * r)) * (mD / (r * r)) / (R * R));
        // T runs from the centre to the ellipse point where the tangent is parallel to the line;
        // -T reaches the opposite one. T and D are conjugate directions, which makes the mixed
        // terms vanish when a chord along D is put into the ellipse equation.
        const KvGeVector3d T = (-(mD / (r * r)) * mMajorAxis + (MD / (R * R)) * mMinorAxis) / omega;
        // A flat arc, or a line across the plane's normal only, has no
        // tangent point to decompose by: only the ends can answer.
        const bool decomposable = omega > 0.0 && std::isfinite(T.x) && std::isfinite(T.y) &&
                                  std::isfinite(T.z);
        bool taken = false;
        if (decomposable) {
            const KvGeVector3d w0 = q0 - mCenter;
            NmMatrix system(2, 2);
            NmVector rhs(2);
            if (system.rows() == 2 && rhs.size() == 2) {
                system.at(0, 0) = mMajorAxis.dotProduct(T);
                system.at(0, 1) = MD;
                system.at(1, 0) = mMinorAxis.dotProduct(T);
                system.at(1, 1) = mD;
                rhs[0] = mMajorAxis.dotProduct(w0);
                rhs[1] = mMinorAxis.dotProduct(w0);
                // Writes the line's origin as the centre + sigma T + kappa D, ignoring height.
                // Sigma tells how far out the line runs: between -1 and 1 it crosses the ellipse,
                // and at or beyond these it touches or misses it. For radius 5, D = (1, 0) and
                // origin (0, 3), T = (0, 5), sigma = 0.6 and kappa = 0.
                system.solve(rhs, tolP);
                const double sigma = rhs[0];
                const double kappa = rhs[1];
                const double J = sigma > 1.0 - tolP ? 1.0 : (sigma < tolP - 1.0 ? -1.0 : sigma);
                if (J > -1.0 && J < 1.0) {
                    const double MT = mMajorAxis.dotProduct(T);
                    const double mT = mMinorAxis.dotProduct(T);
                    // Half the chord in units of D, so it adds directly to line parameters. In the
                    // example above it is sqrt(400 / 25) = 4, giving crossings at x = -4 and x =
                    // 4. The middle of the chord is at line parameter -kappa.
                    const double lambda = std::sqrt(
                        (R * R * r * r - (sigma * MT) * (sigma * MT) * r * r -
                         (sigma * mT) * (sigma * mT) * R * R) /
                        (MD * MD * r * r + mD * mD * R * R));
                    const KvGePoint3d foot = mCenter + sigma * T;
                    const KvGePoint3d x1 = foot - lambda * D;
                    const KvGePoint3d x2 = foot + lambda * D;
                    const double u1 = paramOf(x1, kvGeGlobalTol);
                    const double u2 = paramOf(x2, kvGeGlobalTol);
                    // Both crossings are equally far from the line, namely by its height over the
                    // plane, so the first one inside both ranges is as good as the other.
                    if (within(u1, -kappa - lambda)) {
                        taken = true;
                        h = u1;
                        f = -kappa - lambda;
                    } else if (within(u2, lambda - kappa)) {
                        taken = true;
                        h = u2;
                        f = lambda - kappa;
                    }
                } else {
                    const KvGePoint3d touch = mCenter + J * T;
                    const double u = paramOf(touch, kvGeGlobalTol);
                    // The line parameter of the perpendicular foot. Dividing by D . D makes it
                    // right for a direction of any length.
                    const double v = D.dotProduct(touch - q0) / b;
                    if (within(u, v)) {
                        taken = true;
                        h = u;
                        f = v;
                    }
                }
            }
        }
        if (taken) {
            g = std::fabs(n.normal(kvGeGlobalTol).dotProduct(q0 - mCenter));
            if (g <= 1e11) {
                onThis.setParameter(h);
                onLine.setParameter(f);
                return;
            }
        }
        // The arc's ends against the line.
        const double ends[2] = {mStartParam, mEndParam};
        for (const double end : ends) {
            const KvGePoint3d p = evalPoint(end);
            // onLine serves as scratch here. Its parameter is copied to f when the candidate wins,
            // and the final assignment overwrites whatever the last call left.
            line.closestPointOnCurve(p, onLine, tol);
            const double d = onLine.point().distanceTo(p);
            if (d < g) {
                g = d;
                h = end;
                f = onLine.parameter();
            }
        }
    }
    if (compareEnds) {
        // Across the plane: the nearest approach to the carrier, piece by piece.
        const KvGeVector3d unit = D.normal(kvGeGlobalTol);
        const double span = (mEndParam - mStartParam) / 9.0;
        // The distance to the carrier can have several minima along the arc, so each ninth is
        // searched by itself. The last piece ends at mEndParam exactly, so that rounding in the
        // span cannot cut off the end.
        for (int i = 0; i < 9; ++i) {
            const double from = mStartParam + i * span;
            const double to = i == 8 ? mEndParam : from + span;
            const double u = minimizeProjectedDistance(q0, from, to, unit, tolP);
            const KvGePoint3d p = evalPoint(u);
            const double v = D.dotProduct(p - q0) / b;
            // A foot beyond the line's range is dropped and not clamped; the comparison with the
            // line's ends below covers that case.
            if (lo <= v && v <= hi) {
                const double d = (p - q0 - v * D).length();
                if (d < g) {
                    g = d;
                    h = u;
                    f = v;
                }
            }
        }
    }
    // The line's ends against the arc.
    KvGeImpPointOnCurve3d scratch;
    if (lo > -1e21) {
        const KvGePoint3d y = q0 + lo * D;
        closestPointOnCurve(y, scratch, tol);
        const double d = scratch.point().distanceTo(y);
        if (d < g) {
            g = d;
            h = scratch.parameter();
            f = lo;
        }
    }
    if (hi < 1e21) {
        const KvGePoint3d y = q0 + hi * D;
        closestPointOnCurve(y, scratch, tol);
        const double d = scratch.point().distanceTo(y);
        if (d < g) {
            g = d;
            h = scratch.parameter();
            f = hi;
        }
    }
    onThis.setParameter(h);
    onLine.setParameter(f);
}

namespace {

// Where two coplanar circles of distinct centres cross: none, one where they
// touch, or two.
int circleCrossings(const KvGePoint3d& c1, double r1, const KvGePoint3d& c2, double r2,
                    const KvGeVector3d& unitNormal, double tolP, KvGePoint3d crossings[2]) {
    const KvGeVector3d joint = c2 - c1;
    const double d = joint.length();
    if (d == 0.0 || d > r1 + r2 + tolP || d < std::fabs(r1 - r2) - tolP) return 0;
    const KvGeVector3d u = joint / d;
    // The distance from the first centre to the common chord, and h is half that chord. Two radii
    // of 5 with centres 6 apart give a = 3 and h = 4. The fmax handles circles that miss each
    // other by less than the tolerance, which then count as touching.
    const double a = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
    const double h = std::sqrt(std::fmax(0.0, r1 * r1 - a * a));
    const KvGePoint3d foot = c1 + a * u;
    const KvGeVector3d across = unitNormal.crossProduct(u);
    crossings[0] = foot - h * across;
    crossings[1] = foot + h * across;
    return h <= tolP ? 1 : 2;
}

}  // namespace

// Two coplanar circular arcs are solved directly; any other pair goes to the general curve search.
// Crossings on both arcs come first, then the gap between circles that do not meet, and at last
// the arcs' ends. Circles with the same centre go straight to the ends.
void KvGeImpEllipArc3d::closestPointsToCircle(const KvGeImpEllipArc3d& other,
                                              KvGeImpPointOnCurve3d& onThis,
                                              KvGeImpPointOnCurve3d& onOther,
                                              const KvGeTol& tol) const {
    KvGeImpPlanarEnt common;
    if (!isCircular(tol) || !other.isCircular(tol) || !isCoplanarWith(other, common, tol)) {
        KvGeImpCurve3d::closestPointsToCurve(other, onThis, onOther, tol);
        return;
    }
    KvGeImpEllipArc3d fullThis(*this);
    fullThis.setAngles(startAng(), startAng() + kTwoPi, false);
    KvGeImpEllipArc3d fullOther(other);
    fullOther.setAngles(other.startAng(), other.startAng() + kTwoPi, false);

    KvGePoint3d q1;
    KvGePoint3d q2;
    bool found = false;
    if (!mCenter.isEqualTo(other.mCenter, tol)) {
        KvGePoint3d crossings[2];
        const int count = circleCrossings(mCenter, fullThis.mMajorRadius, other.mCenter,
                                          fullOther.mMajorRadius, normal().normal(kvGeGlobalTol),
                                          tol.pointTolerance(), crossings);
        for (int i = 0; i < count && !found; ++i) {
            if (isWithinInterval(crossings[i], tol) &&
                callIsWithinInterval(other, crossings[i], tol)) {
                q1 = q2 = crossings[i];
                found = true;
            }
        }
        if (count == 0) {
            const KvGeVector3d u = (other.mCenter - mCenter).normal(kvGeGlobalTol);
            KvGePoint3d a = mCenter + mMajorRadius * u;
            // Handles one circle lying within the other. With radius 1 at 0 and radius 5 at 2 on
            // the same axis, the first guess 1 is inside the large circle, so it becomes -1; the
            // other point is 2 - 5 = -3, and the gap is 2.
            if (fullOther.isInside(a, tol)) a = mCenter - mMajorRadius * u;
            KvGePoint3d c = other.mCenter - other.mMajorRadius * u;
            if (fullThis.isInside(c, tol)) c = other.mCenter + other.mMajorRadius * u;
            if (isWithinInterval(a, tol) && callIsWithinInterval(other, c, tol)) {
                q1 = a;
                q2 = c;
                found = true;
            }
        }
    }
    if (!found) {
        double t1 = 0.0;
        double t2 = 0.0;
        closestEndPoints(other, q1, q2, t1, t2, tol);
    }
    onThis.setCurve(this);
    onOther.setCurve(&other);
    presetPointOnCurve(onThis, paramOf(q1, tol), q1);
    presetPointOnCurve(onOther, other.paramOf(q2, tol), q2);
}

// For a circle, the line through the point and the centre meets it in two feet on opposite sides.
// The point already held by pointOnCurve is an input: it decides between them when both lie on the
// arc. False is returned for a point off the plane, for one at the centre, where every radius
// would do, and when neither foot is on the arc.
bool KvGeImpEllipArc3d::footOfPerpendicular(const KvGePoint3d& point,
                                            KvGeImpPointOnCurve3d& pointOnCurve,
                                            const KvGeTol& tol) const {
    if (!isCircular(tol)) return KvGeImpCurve3d::footOfPerpendicular(point, pointOnCurve, tol);
    const KvGeVector3d w = point - mCenter;
    const double height = normal().normal(kvGeGlobalTol).dotProduct(w);
    if (height * height > tol.pointTolerance() * tol.pointTolerance()) return false;
    if (point.isEqualTo(mCenter, tol)) return false;
    const KvGeVector3d u = mMajorRadius * w.normal(kvGeGlobalTol);
    const KvGePoint3d s1 = mCenter + u;
    const KvGePoint3d s2 = mCenter - u;
    // Must be read before setCurve, which changes the curve that the held point refers to.
    const KvGePoint3d reference = pointOnCurve.point();
    const double a1 = reference.distanceTo(s1);
    const double a2 = reference.distanceTo(s2);
    const auto qualifies = [&](const KvGePoint3d& s, double& t) {
        t = paramOf(s, tol);
        // The range test works on a copy, so that t keeps the value from paramOf.
        double moved = t;
        return wrapAngleIntoRange(mStartParam, mEndParam, moved, 0.0) ||
               s.isEqualTo(startPoint(), tol) || s.isEqualTo(endPoint(), tol);
    };
    double t1 = 0.0;
    double t2 = 0.0;
    const bool q1 = qualifies(s1, t1);
    const bool q2 = qualifies(s2, t2);
    if (!q1 && !q2) return false;
    // A point on a curve bound elsewhere is brought to this arc.
    if (pointOnCurve.curve() != this) pointOnCurve.setCurve(this);
    if (q1 && (!q2 || a1 < a2))
        presetPointOnCurve(pointOnCurve, t1, s1);
    else
        presetPointOnCurve(pointOnCurve, t2, s2);
    return true;
}

// -------------------------------------------------------------- projection

KvGeImpEntity3d* KvGeImpEllipArc3d::project(const KvGeImpPlanarEnt& plane,
                                            const KvGeVector3d& direction,
                                            const KvGeTol& tol) const {
    int kind = 0;
    if (isDegenerateKind(kind, tol)) {
        if (kind == KvGeEntityType::kPosition3d || kind == KvGeEntityType::kPosition2d) {
            // The point the arc shrank to: its start, which is the centre
            // when both radii vanish.
            return new (KvGeImpPosition3d::allocTag(), this)
                KvGeImpPosition3d(projectAlong(startPoint(), plane, direction));
        }
        KvGeImpEntity3d* made = nullptr;
        const bool found = isDegenerateEntity(made, tol);
        // Owns the intermediate entity so that it is released on every return; only its image
        // leaves the method.
        const std::unique_ptr<KvGeImpEntity3d> degenerate(made);
        if (!found || !degenerate) return nullptr;
        KvGeImpEntity3d* image = nullptr;
        if (degenerate->isKindOf(KvGeEntityType::kCurve3d, false))
            image = static_cast<KvGeImpCurve3d*>(degenerate.get())->project(plane, direction, tol);
        return image;
    }

    const KvGeVector3d n = normal();
    const KvGeVector3d A = mMajorRadius * mMajorAxis;
    const KvGeVector3d B = mMinorRadius * mMinorAxis;
    if (direction.isPerpendicularTo(n, tol)) {
        // Seen edge on: the segment between the extremes across the view.
        const KvGeVector3d k = direction.crossProduct(n);
        const double kA = k.dotProduct(A);
        const double kB = k.dotProduct(B);
        const double lambda = std::sqrt(kA * kA + kB * kB);
        // The offset along k at angle s is kA cos s + kB sin s, extreme where (cos s, sin s) is
        // (kA, kB) / lambda or its opposite. For a circle of radius 5 seen along its minor axis, V
        // is minus A, and the segment runs between the two ends of the major axis.
        const KvGeVector3d V = (-kA * A - kB * B) / lambda;
        const KvGePoint3d e1 = mCenter + V;
        const KvGePoint3d e2 = mCenter - V;
        KvGePoint3d q1 = projectAlong(e1, plane, direction);
        KvGePoint3d q2 = projectAlong(e2, plane, direction);
        const KvGePoint3d qs = projectAlong(startPoint(), plane, direction);
        const KvGePoint3d qe = projectAlong(endPoint(), plane, direction);
        const auto nearerEnd = [&](const KvGePoint3d& q) {
            return qs.distanceTo(q) < qe.distanceTo(q) ? qs : qe;
        };
        // An extreme off the arc is not part of the image, so that side of the segment is drawn in
        // to the nearer projected end of the arc.
        if (!isWithinInterval(e1, tol)) q1 = nearerEnd(q1);
        if (!isWithinInterval(e2, tol)) q2 = nearerEnd(q2);
        auto* segment = new (KvGeImpLinearEnt3d::allocTag(), this)
            KvGeImpLinearEnt3d(q1, q2, true, true);
        setPieceType(segment, KvGeEntityType::kLineSeg3d, KvGeEntityType::kLineSeg2d);
        return segment;
    }

    const KvGeVector3d planeNormal = plane.normal();
    KvGeVector3d a = A.project(planeNormal, direction);
    KvGeVector3d bp = B.project(planeNormal, direction);
    const KvGeVector3d imageNormal = a.crossProduct(bp);
    // The image is a circle within the tolerances though its axes fail the stricter angle test. bp
    // is turned square to a with its length kept, which avoids solving for the axes of a near
    // circle, where they are poorly defined.
    if (!a.isPerpendicularTo(bp, tol) && std::fabs(a.dotProduct(bp)) < tol.vectorTolerance() &&
        std::fabs(bp.squaredLength() - a.squaredLength()) < tol.vectorTolerance())
        bp = a.crossProduct(bp).crossProduct(a).normal(kvGeGlobalTol) * bp.length();

    KvGeVector3d U;
    KvGeVector3d V;
    if (a.isPerpendicularTo(bp, tol)) {
        U = a.length() >= bp.length() ? a : bp;
        V = a.length() >= bp.length() ? bp : a;
    } else {
        // The angle of the image's principal axes.
        const double ab = a.dotProduct(bp);
        // Sets U . V to zero for the rotated pair below. For a = (1, 0) and bp = (1, 1) this means
        // tan 2 psi = -2; psi of about 58.3 degrees gives axes of length 1.618 and 0.618. The root
        // a quarter turn away gives the same axes in the other order, so the first will do and the
        // swap sorts them.
        const NmTrigEquation axes(ab, bp.squaredLength() - a.squaredLength(), -ab, 0.0, 0.0, 0.0,
                                  tol.vectorTolerance());
        NmVector angles;
        double psi = 0.0;
        if (axes.solveAngles(angles) > 0) psi = angles[0];
        U = std::cos(psi) * a + std::sin(psi) * bp;
        V = std::cos(psi) * bp - std::sin(psi) * a;
        if (U.length() < V.length()) {
            const KvGeVector3d swap = U;
            U = V;
            V = swap;
        }
    }
    // The image runs the way the projected axes do, so that the offset below
    // maps each parameter to the image of its point.
    const KvGeVector3d sense = imageNormal.isZeroLength(tol) ? n : imageNormal;
    if (U.crossProduct(V).dotProduct(sense) < 0.0) V = -V;
    // Removes what rounding left of a slant between the axes, keeping the length of V.
    if (!U.isPerpendicularTo(V, tol))
        V = U.crossProduct(V).crossProduct(U).normal(kvGeGlobalTol) * V.length();

    auto* image = new (KvGeImpEllipArc3d::allocTag(), this) KvGeImpEllipArc3d;
    if (!image) return nullptr;
    image->set(projectAlong(mCenter, plane, direction), U, V, U.length(), V.length());
    image->setAngles(mStartParam, mEndParam, true);
    // The parameter -mAngleOffset is angle 0 on this arc, the tip of the major axis. The angle of
    // its image on the new ellipse is the shift between the two, and adding this arc's offset
    // makes equal parameters correspond. The image's axes and range must be set first, since
    // paramOf reads them.
    const KvGePoint3d zero = projectAlong(evalPoint(-mAngleOffset), plane, direction);
    image->mAngleOffset = image->paramOf(zero, kvGeGlobalTol) + mAngleOffset;
    while (image->mAngleOffset > std::numbers::pi) image->mAngleOffset -= kTwoPi;
    while (image->mAngleOffset < -std::numbers::pi) image->mAngleOffset += kTwoPi;
    auto* self = const_cast<KvGeImpEllipArc3d*>(this);
    // Equal axis lengths make the image a circle, and it is then given the circular type if this
    // arc has a 3d or 2d entity.
    if (V.isEqualTo(V.normal(kvGeGlobalTol) * U.length(), tol) &&
        (self->entity3d(false) || self->entity2d(false)))
        image->setEntityType(KvGeEntityType::kCircArc3d);
    return image;
}

// Expresses the oblique projection as a matrix and leaves the search to paramAlongProjection. The
// source point is compared with the projected arc, so it is expected to lie on the plane.
void KvGeImpEllipArc3d::projectPointAlong(const KvGeImpPointOnCurve3d& source,
                                          const KvGeImpPlanarEnt& plane,
                                          const KvGeVector3d& direction,
                                          KvGeImpPointOnCurve3d& pointOnCurve,
                                          const KvGeTol& tol) const {
    const KvGePlane carrier(plane.pointOnPlane(), plane.normal());
    const KvGeMatrix3d projection = KvGeMatrix3d::projection(carrier, direction);
    paramAlongProjection(source.point(), projection, pointOnCurve, tol);
}

// Finds the arc point whose image under the projection is p. False comes back with pointOnCurve
// untouched when a projected axis shrinks to nothing, and with it already set when p is not the
// image of the point found. The parameter is not brought into the arc's range.
bool KvGeImpEllipArc3d::paramAlongProjection(const KvGePoint3d& p,
                                             const KvGeMatrix3d& projection,
                                             KvGeImpPointOnCurve3d& pointOnCurve,
                                             const KvGeTol& tol) const {
    const KvGePoint3d c = projection * mCenter;
    const KvGeVector3d A = projection * (mMajorRadius * mMajorAxis);
    const KvGeVector3d B = projection * (mMinorRadius * mMinorAxis);
    if (c.isEqualTo(c + A, tol) || c.isEqualTo(c + B, tol)) return false;
    const KvGeVector3d w = p - c;
    const double a = A.dotProduct(A);
    const double b = A.dotProduct(B);
    const double cc = B.dotProduct(B);
    const double d1 = A.dotProduct(w);
    const double d2 = B.dotProduct(w);
    // w = cos A + sin B is solved through the dot products of the projected axes, which need not
    // be perpendicular. g is the negative of the determinant, and both numerators carry the same
    // sign change. With A = (2, 0), B = (0, 1) and w = (0, 1), g = -4, the sine is -4 / -4 = 1,
    // the cosine is 0 and theta is pi/2.
    const double g = b * b - cc * a;
    // The angle from its cosine and sine together: near the ends of the
    // range a cosine rounded past 1 would give no angle at all.
    const double theta = std::atan2((d1 * b - d2 * a) / g, (d2 * b - d1 * cc) / g);
    pointOnCurve.setCurve(this);
    pointOnCurve.setParameter(theta - mAngleOffset);
    return p.isEqualTo(projection * pointOnCurve.point(), tol);
}
