#include <cmath>
#include <numbers>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/arcs/KvGeTangentCircles.h"
#include "kernel/entities/arcs/KvGeTangentLines.h"
#include "kernel/entities/curve/KvGeCurveContact.h"
#include "kernel/entities/curve/KvGeCurveStandIns.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/foundation/NmFunc.h"
#include "kernel/foundation/NmPolynomial.h"
#include "kernel/foundation/NmVector.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The plane a planar construction works in, with 2-D coordinates on it. The
// xy plane keeps its own axes, so that 2-D curves get the arcs the 2-D
// handles expect.
struct PlaneFrame {
    KvGePoint3d origin;
    KvGeVector3d u{1.0, 0.0, 0.0};
    KvGeVector3d v{0.0, 1.0, 0.0};

    PlaneFrame() noexcept = default;
    PlaneFrame(const KvGePoint3d& point, const KvGeVector3d& normal) {
        const KvGeVector3d n = normal.normal();
        const double tolV = kvGeGlobalTol.vectorTolerance();
        if (std::fabs(n.x) <= tolV && std::fabs(n.y) <= tolV) {
            origin.set(0.0, 0.0, point.z);
            return;
        }
        origin = KvGePoint3d::kOrigin + (point - KvGePoint3d::kOrigin).dotProduct(n) * n;
        u = n.perpendicularVector().normal();
        v = n.crossProduct(u);
    }

    KvGeVector3d normal() const noexcept { return u.crossProduct(v); }
    KvGePoint2d local(const KvGePoint3d& p) const noexcept {
        const KvGeVector3d w = p - origin;
        return KvGePoint2d(w.dotProduct(u), w.dotProduct(v));
    }
    KvGeVector2d local(const KvGeVector3d& w) const noexcept {
        return KvGeVector2d(w.dotProduct(u), w.dotProduct(v));
    }
    KvGePoint3d world(const KvGePoint2d& p) const noexcept { return origin + p.x * u + p.y * v; }
};

// Whether the curve lies in the plane: a linear entity by its carrier, any
// other curve by samples, as the curve base decides planarity.
bool liesIn(const KvGeImpCurve3d& curve, const KvGeImpPlanarEnt& plane) {
    if (curve.isKindOf(KvGeEntityType::kLinearEnt3d, false))
        return static_cast<const KvGeImpLinearEnt3d&>(curve).isOn(plane, kvGeGlobalTol);
    KvGePoint3dArray samples;
    curve.evenSamples(17, samples);
    for (int i = 0; i < samples.length(); ++i)
        if (std::fabs(plane.signedDistanceTo(samples[i])) > kvGeGlobalTol.pointTolerance())
            return false;
    return true;
}

bool colinearLines(const KvGeImpCurve3d& a, const KvGeImpCurve3d& b) {
    return a.isKindOf(KvGeEntityType::kLinearEnt3d, false) &&
           b.isKindOf(KvGeEntityType::kLinearEnt3d, false) &&
           static_cast<const KvGeImpLinearEnt3d&>(a).isColinearTo(
               static_cast<const KvGeImpLinearEnt3d&>(b), kvGeGlobalTol);
}

// The plane holding all the curves: the xy plane when they all serve 2-D
// handles, else the plane two of them share, which must hold the third.
// False when they do not lie in one plane (or are one line).
bool frameOfCurves(const KvGeImpCurve3d* const (&curves)[3], PlaneFrame& frame) {
    bool flat = true;
    for (const KvGeImpCurve3d* c : curves)
        flat = flat && c->isKindOf(KvGeEntityType::kCurve2d, true);
    if (flat) {
        frame = PlaneFrame();
        return true;
    }
    static constexpr int kPairs[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
    for (const auto& pair : kPairs) {
        const KvGeImpCurve3d& a = *curves[pair[0]];
        const KvGeImpCurve3d& b = *curves[pair[1]];
        // One line leaves the plane open.
        if (colinearLines(a, b)) continue;
        KvGeImpPlanarEnt plane;
        if (!a.isCoplanarWith(b, plane, kvGeGlobalTol) || !liesIn(*curves[pair[2]], plane))
            return false;
        // Either sense of the normal would do; the larger coordinate positive
        // makes the choice repeatable.
        KvGeVector3d normal = plane.normal();
        if (normal[normal.largestComponentIndex()] < 0.0) normal.negate();
        frame = PlaneFrame(plane.pointOnPlane(), normal);
        return true;
    }
    return false;
}

// The circles of the block that touch every line where the line is: a circle
// touching a bounded line beyond its end touches only its carrier.
KvGeTangentCircles touchingOnly(const KvGeTangentCircles& all, const PlaneFrame& frame,
                                const KvGeImpLinearEnt3d* const* lines, int count) {
    KvGeTangentCircles touching;
    for (int k = 0; k < all.count; ++k) {
        const KvGePoint3d centre = frame.world(all.centres[k]);
        bool onAll = true;
        for (int i = 0; i < count && onAll; ++i) {
            double t = lines[i]->paramOf(centre, kvGeGlobalTol);
            onAll = kvGeContactOnCurve(*lines[i], t, kvGeGlobalTol);
        }
        if (!onAll) continue;
        touching.centres[touching.count] = all.centres[k];
        touching.radii[touching.count] = all.radii[k];
        ++touching.count;
    }
    return touching;
}

// The fillet's offset of a curve: the point `distance` along the in-plane
// normal n x T, with its derivative in the curve's parameter.
KvGePoint3d offsetPoint(KvGeImpPointOnCurve3d& on, double t, double distance, const KvGeVector3d& n,
                        KvGeVector3d& derivative) {
    const KvGePoint3d p = on.pointAtParameter(t);
    const KvGeVector3d d1 = on.derivative(1);
    const KvGeVector3d d2 = on.derivative(2);
    const KvGeVector3d side = n.crossProduct(d1);
    const double len = side.length();
    derivative = d1;
    if (len == 0.0) return p;
    const KvGeVector3d turn = n.crossProduct(d2);
    derivative +=
        (distance / len) * turn - (distance * side.dotProduct(turn) / (len * len * len)) * side;
    return p + (distance / len) * side;
}

// The two offsets, each seen through its curve's point and its signed
// distance.
struct FilletOffsets {
    KvGeImpPointOnCurve3d* on1;
    KvGeImpPointOnCurve3d* on2;
    double distance1;
    double distance2;
    const PlaneFrame* frame;
};

// Newton on offset1(a) = offset2(b) in the plane from (a, b); true, with the
// common point, when the two meet there.
bool offsetsMeet(const FilletOffsets& o, double& a, double& b, KvGePoint3d& centre) {
    const KvGeVector3d n = o.frame->normal();
    KvGeVector3d da, db;
    for (int i = 0; i < kNmMaxIterations; ++i) {
        const KvGePoint3d p = offsetPoint(*o.on1, a, o.distance1, n, da);
        const KvGePoint3d q = offsetPoint(*o.on2, b, o.distance2, n, db);
        const KvGeVector2d r = o.frame->local(p - q);
        const KvGeVector2d ja = o.frame->local(da);
        const KvGeVector2d jb = o.frame->local(-db);
        const double det = ja.x * jb.y - jb.x * ja.y;
        if (!(det != 0.0)) return false;
        const double stepA = -(r.x * jb.y - jb.x * r.y) / det;
        const double stepB = -(ja.x * r.y - r.x * ja.y) / det;
        if (!std::isfinite(stepA) || !std::isfinite(stepB)) return false;
        a += stepA;
        b += stepB;
        if (std::fabs(stepA) <= 1e-15 * std::fmax(1.0, std::fabs(a)) &&
            std::fabs(stepB) <= 1e-15 * std::fmax(1.0, std::fabs(b)))
            break;
    }
    const KvGePoint3d p = offsetPoint(*o.on1, a, o.distance1, n, da);
    const KvGePoint3d q = offsetPoint(*o.on2, b, o.distance2, n, db);
    if (!p.isEqualTo(q, kvGeGlobalTol)) return false;
    centre = p + 0.5 * (q - p);
    return true;
}

// A finite parameter window over the curve: its interval, an unbounded side
// reaching as far as the curve base's even samples do.
void windowOf(const KvGeImpCurve3d& curve, double& lo, double& hi) {
    KvGeImpInterval range;
    curve.getInterval(range);
    const double reach = KvGeCurveStandIn::kSampleReach;
    lo = range.isBoundedBelow() ? range.lowerBound()
                                : (range.isBoundedAbove() ? range.upperBound() - reach : -reach);
    hi = range.isBoundedAbove() ? range.upperBound()
                                : lo + (range.isBoundedBelow() ? reach : 2 * reach);
}

// Where the offsets cross anywhere: polylines of both offsets are crossed
// and every crossing refined by Newton; among those whose contacts lie on
// the curves the pair nearest (a, b) wins, the first on a tie.
bool offsetsCross(const FilletOffsets& o, const KvGeImpCurve3d& k1, const KvGeImpCurve3d& k2,
                  double& a, double& b, KvGePoint3d& centre) {
    constexpr int kSpans = 64;
    const KvGeVector3d n = o.frame->normal();
    double lo1, hi1, lo2, hi2;
    windowOf(k1, lo1, hi1);
    windowOf(k2, lo2, hi2);
    KvGePoint2d line1[kSpans + 1], line2[kSpans + 1];
    KvGeVector3d unused;
    for (int i = 0; i <= kSpans; ++i) {
        const double s = static_cast<double>(i) / kSpans;
        line1[i] =
            o.frame->local(offsetPoint(*o.on1, lo1 + s * (hi1 - lo1), o.distance1, n, unused));
        line2[i] =
            o.frame->local(offsetPoint(*o.on2, lo2 + s * (hi2 - lo2), o.distance2, n, unused));
    }
    const double seedA = a, seedB = b;
    bool found = false;
    double bestCost = 0.0;
    for (int i = 0; i < kSpans; ++i) {
        const KvGeVector2d e = line1[i + 1] - line1[i];
        for (int j = 0; j < kSpans; ++j) {
            const KvGeVector2d f = line2[j + 1] - line2[j];
            const KvGeVector2d g = line2[j] - line1[i];
            const double det = e.x * f.y - e.y * f.x;
            if (det == 0.0) continue;
            const double alpha = (g.x * f.y - g.y * f.x) / det;
            const double beta = (g.x * e.y - g.y * e.x) / det;
            if (alpha < 0.0 || alpha > 1.0 || beta < 0.0 || beta > 1.0) continue;
            double s = lo1 + (i + alpha) * (hi1 - lo1) / kSpans;
            double t = lo2 + (j + beta) * (hi2 - lo2) / kSpans;
            KvGePoint3d meet;
            if (!offsetsMeet(o, s, t, meet)) continue;
            const double cost = std::fabs(s - seedA) + std::fabs(t - seedB);
            if (!kvGeContactOnCurve(k1, s, kvGeGlobalTol) ||
                !kvGeContactOnCurve(k2, t, kvGeGlobalTol))
                continue;
            if (!found || cost < bestCost) {
                found = true;
                bestCost = cost;
                centre = meet;
                a = s;
                b = t;
            }
        }
    }
    return found;
}

// Where the unbounded tangent lines at two points meet.
bool tangentCorner(const KvGePoint3d& p1, const KvGeVector3d& t1, const KvGePoint3d& p2,
                   const KvGeVector3d& t2, KvGePoint3d& corner) {
    const KvGeImpLinearEnt3d l1(p1, t1, false, false);
    const KvGeImpLinearEnt3d l2(p2, t2, false, false);
    return l1.intersectWith(l2, corner, kvGeGlobalTol);
}

}  // namespace

// ---------------------------------------------------------- constructors

KvGeImpEllipArc3d::KvGeImpEllipArc3d(const KvGePoint3d& p1, const KvGePoint3d& p2,
                                     const KvGePoint3d& p3) {
    setEntityType(KvGeEntityType::kEllipArc3d);
    set(p1, p2, p3);
}

KvGeImpEllipArc3d::KvGeImpEllipArc3d(const KvGeImpCurve3d& curve1, const KvGeImpCurve3d& curve2,
                                     const KvGeImpCurve3d& curve3, double& t1, double& t2,
                                     double& t3, bool& success) {
    setEntityType(KvGeEntityType::kEllipArc3d);
    setTangentToCurves(curve1, curve2, curve3, t1, t2, t3, success);
}

KvGeImpEllipArc3d::KvGeImpEllipArc3d(const KvGeImpCurve3d& curve1, const KvGeImpCurve3d& curve2,
                                     double radius, double& t1, double& t2, bool& success) {
    setEntityType(KvGeEntityType::kEllipArc3d);
    setFillet(curve1, curve2, radius, t1, t2, success);
}

// ------------------------------------------------------------ three points

KvGeImpEllipArc3d& KvGeImpEllipArc3d::set(const KvGePoint3d& p1, const KvGePoint3d& p2,
                                          const KvGePoint3d& p3) {
    const double tolP = kvGeGlobalTol.pointTolerance();
    const double tolV = kvGeGlobalTol.vectorTolerance();
    const KvGeVector3d a = p2 - p1;
    const KvGeVector3d b = p3 - p1;
    const KvGeVector3d v = a.crossProduct(b);
    KvGeVector3d normal;
    bool collinear = true;
    if (v.length() > tolV) {
        normal = v.normal();
        collinear = false;
    } else if (a.length() > tolP && b.length() > tolP) {
        // Short sides make a small cross product of sides that still turn.
        const KvGeVector3d turn = a.normal().crossProduct(b.normal());
        if (turn.length() >= tolV) {
            normal = turn.normal();
            collinear = false;
        }
    }

    if (!collinear) {
        // The circumcentre in the plane's coordinates along p1p2 and across it.
        const KvGeVector3d e1 = a.normal();
        const KvGeVector3d e2 = normal.crossProduct(e1);
        const double ax = a.length();
        const double bx = b.dotProduct(e1);
        const double by = b.dotProduct(e2);
        const double cx = ax / 2.0;
        const double cy = (bx * bx + by * by - ax * bx) / (2.0 * by);
        const KvGePoint3d centre = p1 + cx * e1 + cy * e2;
        const KvGeVector3d toStart = p1 - centre;
        const double radius = toStart.length();
        storeShape(centre, toStart, normal.crossProduct(toStart), radius, radius);
        // The arc tangent of unit vectors keeps small angles of large
        // circles, and the angles of small ones.
        storeInterval(0.0, toStart.normal().angleTo((p3 - centre).normal(), normal, true));
        normaliseAngles();
        notifyModified();
        return *this;
    }

    // On one line: a flattened ellipse over the two outermost points, run
    // from p1 through p2 to p3, turning back at an end where the order asks.
    const KvGePoint3d* points[3] = {&p1, &p2, &p3};
    int far1 = 0, far2 = 1;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (points[i]->distanceTo(*points[j]) > points[far1]->distanceTo(*points[far2])) {
                far1 = i;
                far2 = j;
            }
    const double extent = points[far1]->distanceTo(*points[far2]);
    if (extent <= tolP) {
        storeShape(p1, KvGeVector3d(1.0, 0.0, 0.0), KvGeVector3d(0.0, 1.0, 0.0), 0.0, 0.0);
        storeInterval(0.0, kPi);
        notifyModified();
        return *this;
    }
    const KvGePoint3d centre = *points[far1] + 0.5 * (*points[far2] - *points[far1]);
    const double radius = extent / 2.0;
    // The curve leaves p1 against the major axis, towards p2 (or p3 when p2
    // is p1).
    const KvGePoint3d& first = p1.distanceTo(p2) > tolP ? p2 : p3;
    KvGeVector3d axis = (*points[far2] - *points[far1]).normal();
    if ((first - p1).dotProduct(axis) > 0.0) axis.negate();
    const auto angleOf = [&](const KvGePoint3d& p) {
        const double c = (p - centre).dotProduct(axis) / radius;
        return std::acos(c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c));
    };
    const double start = angleOf(p1);
    double end = angleOf(p3);
    // Past p2 the curve turns back along the lower half.
    if (p3.distanceTo(p2) > tolP && (p3 - p2).dotProduct(axis) > 0.0) end = kTwoPi - end;
    KvGeVector3d across(0.0, 0.0, 1.0);
    if (std::fabs(across.dotProduct(axis)) > tolV) across = axis.perpendicularVector();
    storeShape(centre, axis, axis.crossProduct(across), radius, 0.0);
    storeInterval(start, end);
    notifyModified();
    return *this;
}

KvGeImpEllipArc3d& KvGeImpEllipArc3d::set(const KvGePoint3d& p1, const KvGePoint3d& p2,
                                          const KvGePoint3d& p3, int& status) {
    status = threePointStatus(p1, p2, p3);
    if (status == KvGeArcStatus::kOk) set(p1, p2, p3);
    return *this;
}

int KvGeImpEllipArc3d::threePointStatus(const KvGePoint3d& p1, const KvGePoint3d& p2,
                                        const KvGePoint3d& p3) {
    if (p1.isEqualTo(p2, kvGeGlobalTol)) return KvGeArcStatus::kFirstAndSecondPointsCoincide;
    if (p1.isEqualTo(p3, kvGeGlobalTol)) return KvGeArcStatus::kFirstAndThirdPointsCoincide;
    if (p2.isEqualTo(p3, kvGeGlobalTol)) return KvGeArcStatus::kSecondAndThirdPointsCoincide;
    const KvGeImpLinearEnt3d l12(p1, p2, false, false);
    const KvGeImpLinearEnt3d l13(p1, p3, false, false);
    const KvGeImpLinearEnt3d l23(p2, p3, false, false);
    if (l12.isColinearTo(l13, kvGeGlobalTol) || l12.isColinearTo(l23, kvGeGlobalTol) ||
        l13.isColinearTo(l23, kvGeGlobalTol))
        return KvGeArcStatus::kPointsOnOneLine;
    return KvGeArcStatus::kOk;
}

// ------------------------------------------------------- tangent circles

KvGeImpEllipArc3d& KvGeImpEllipArc3d::setTangentToLines(const KvGeImpLinearEnt3d& line1,
                                                        const KvGeImpLinearEnt3d& line2,
                                                        const KvGeImpLinearEnt3d& line3, double& t1,
                                                        double& t2, double& t3, bool& success) {
    success = false;
    const KvGeImpLinearEnt3d* lines[3] = {&line1, &line2, &line3};
    const KvGeImpCurve3d* const curves[3] = {&line1, &line2, &line3};
    PlaneFrame frame;
    if (!frameOfCurves(curves, frame)) return *this;
    KvGePoint2d ends[6];
    for (int i = 0; i < 3; ++i) {
        ends[2 * i] = frame.local(lines[i]->pointOnLine());
        ends[2 * i + 1] = frame.local(lines[i]->pointOnLine() + lines[i]->direction());
    }
    KvGeTangentCircles all;
    KvGeTangentCircles::tangentToThreeLines(all, ends[0], ends[1], ends[2], ends[3], ends[4],
                                            ends[5], kvGeGlobalTol);
    const KvGeTangentCircles touching = touchingOnly(all, frame, lines, 3);
    if (touching.count < 1) return *this;

    const KvGePoint2d near1 = frame.local(line1.evalPoint(t1));
    const KvGePoint2d near2 = frame.local(line2.evalPoint(t2));
    const KvGePoint2d near3 = frame.local(line3.evalPoint(t3));
    KvGePoint2d centre;
    double radius = 0.0;
    touching.solution(touching.nearestToPoints(near1, &near2, &near3), centre, radius);
    const KvGePoint3d centre3d = frame.world(centre);
    storeShape(centre3d, frame.u, frame.v, radius, radius);
    // Points on the arc hold values of the old circle until told.
    notifyModified();

    double* params[3] = {&t1, &t2, &t3};
    for (int i = 0; i < 3; ++i) {
        KvGeImpPointOnCurve3d foot;
        lines[i]->closestPointOnCurve(centre3d, foot, kvGeGlobalTol);
        *params[i] = foot.parameter();
    }
    success = true;
    return *this;
}

KvGeImpEllipArc3d& KvGeImpEllipArc3d::setTangentToCurves(const KvGeImpCurve3d& curve1,
                                                         const KvGeImpCurve3d& curve2,
                                                         const KvGeImpCurve3d& curve3, double& t1,
                                                         double& t2, double& t3, bool& success) {
    success = false;
    const KvGeImpCurve3d* const curves[3] = {&curve1, &curve2, &curve3};
    PlaneFrame frame;
    if (!frameOfCurves(curves, frame)) return *this;
    bool allLinear = true;
    for (const KvGeImpCurve3d* c : curves)
        allLinear = allLinear && c->isKindOf(KvGeEntityType::kLinearEnt3d, false);
    if (allLinear)
        return setTangentToLines(static_cast<const KvGeImpLinearEnt3d&>(curve1),
                                 static_cast<const KvGeImpLinearEnt3d&>(curve2),
                                 static_cast<const KvGeImpLinearEnt3d&>(curve3), t1, t2, t3,
                                 success);

    KvGeImpPointOnCurve3d on[3] = {KvGeImpPointOnCurve3d(&curve1), KvGeImpPointOnCurve3d(&curve2),
                                   KvGeImpPointOnCurve3d(&curve3)};
    double* params[3] = {&t1, &t2, &t3};
    for (int iteration = 0; iteration < kNmMaxIterations; ++iteration) {
        KvGePoint2d p[3];
        KvGeVector2d d1[3], d2[3], n[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = frame.local(on[i].pointAtParameter(*params[i]));
            d1[i] = frame.local(on[i].derivative(1));
            d2[i] = frame.local(on[i].derivative(2));
            n[i] = KvGeVector2d(-d1[i].y, d1[i].x).normal();
        }
        // Each normal turned towards the other two points.
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            if (n[i].dotProduct(p[j] - p[i]) < 0.0 || n[i].dotProduct(p[k] - p[i]) < 0.0)
                n[i].negate();
        }
        const auto along = [](const KvGeVector2d& nn, const KvGePoint2d& pp) {
            return nn.x * pp.x + nn.y * pp.y;
        };
        // The centre equally far along each normal.
        const double jac =
            (n[1].y - n[2].y) * (n[0].x - n[1].x) - (n[1].x - n[2].x) * (n[0].y - n[1].y);
        const double delta1 = along(n[0], p[0]) - along(n[1], p[1]);
        const double delta2 = along(n[1], p[1]) - along(n[2], p[2]);
        const KvGePoint2d centre((delta1 * (n[1].y - n[2].y) - delta2 * (n[0].y - n[1].y)) / jac,
                                 (delta2 * (n[0].x - n[1].x) - delta1 * (n[1].x - n[2].x)) / jac);
        // Parallel normals put the centre nowhere.
        if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return *this;

        // Each parameter moved towards the foot of the centre on its curve.
        double step[3];
        bool settled = true;
        for (int i = 0; i < 3; ++i) {
            const KvGeVector2d d = centre - p[i];
            NmPolynomial foot(2);
            foot.coefficient(0) = -d.dotProduct(d1[i]);
            foot.coefficient(1) = d1[i].dotProduct(d1[i]) - d.dotProduct(d2[i]);
            foot.coefficient(2) = d1[i].dotProduct(d2[i]);
            NmVector roots;
            const int found = foot.realRoots(roots);
            step[i] = 0.0;
            if (found == 1) step[i] = roots[0];
            if (found >= 2)
                step[i] = std::fabs(roots[1]) < std::fabs(roots[0]) ? roots[1] : roots[0];
            // A step that moves the foot by less than rounding of the radius
            // has settled too, whatever the parameter's scale.
            settled = settled &&
                      (std::fabs(step[i]) < 1e-15 ||
                       std::fabs(step[i]) * d1[i].length() <= 1e-14 * std::fmax(1.0, d.length()));
        }
        if (settled) {
            double dist[3];
            bool touches = true;
            for (int i = 0; i < 3; ++i) {
                dist[i] = centre.distanceTo(p[i]);
                touches = touches && std::fabs(d1[i].dotProduct(centre - p[i])) < 1e-10;
            }
            touches = touches && std::fabs(dist[0] - dist[1]) <= 1e-12 &&
                      std::fabs(dist[1] - dist[2]) <= 1e-12 &&
                      std::fabs(dist[0] - dist[2]) <= 1e-12;
            for (int i = 0; i < 3; ++i)
                touches = touches && kvGeContactOnCurve(*curves[i], *params[i], kvGeGlobalTol);
            if (!touches) return *this;
            const double radius = (dist[0] + dist[1] + dist[2]) / 3.0;
            storeShape(frame.world(centre), frame.u, frame.v, radius, radius);
            notifyModified();
            success = true;
            return *this;
        }
        for (int i = 0; i < 3; ++i) *params[i] += step[i];
    }
    return *this;
}

// ---------------------------------------------------------------- fillets

KvGeImpEllipArc3d& KvGeImpEllipArc3d::setFillet(const KvGeImpCurve3d& curve1,
                                                const KvGeImpCurve3d& curve2, double radius,
                                                double& t1, double& t2, bool& success) {
    success = false;
    KvGeImpPlanarEnt plane;
    if (!curve1.isCoplanarWith(curve2, plane, kvGeGlobalTol)) return *this;
    KvGeImpPointOnCurve3d on1(&curve1), on2(&curve2);
    const KvGePoint3d p1 = on1.pointAtParameter(t1);
    const KvGeVector3d d1 = on1.derivative(1);
    const KvGePoint3d p2 = on2.pointAtParameter(t2);
    const KvGeVector3d d2 = on2.derivative(1);
    if (d1.isZeroLength() || d2.isZeroLength()) return *this;
    KvGePoint3d corner;
    if (!tangentCorner(p1, d1, p2, d2, corner)) return *this;

    const KvGeVector3d n = plane.normal().normal();
    const KvGeVector3d side1 = n.crossProduct(d1);
    const KvGeVector3d side2 = n.crossProduct(d2);
    KvGeVector3d w = p2 - p1;
    if (corner.isEqualTo(p1, kvGeGlobalTol)) w -= d1;
    if (corner.isEqualTo(p2, kvGeGlobalTol)) w += d2;
    const double rho = std::fabs(radius);
    // Each curve offset towards the other.
    const double distance1 = w.dotProduct(side1) >= 0.0 ? rho : -rho;
    const double distance2 = w.dotProduct(side2) >= 0.0 ? -rho : rho;
    const PlaneFrame frame(plane.pointOnPlane(), n);
    const FilletOffsets offsets{&on1, &on2, distance1, distance2, &frame};

    double a = t1, b = t2;
    KvGePoint3d centre;
    bool found = false;
    const bool lines = curve1.isKindOf(KvGeEntityType::kLinearEnt3d, false) &&
                       curve2.isKindOf(KvGeEntityType::kLinearEnt3d, false);
    if (lines) {
        const KvGeImpLinearEnt3d* pair[2] = {static_cast<const KvGeImpLinearEnt3d*>(&curve1),
                                             static_cast<const KvGeImpLinearEnt3d*>(&curve2)};
        KvGeTangentCircles all;
        KvGeTangentCircles::tangentToTwoLines(
            all, frame.local(pair[0]->pointOnLine()),
            frame.local(pair[0]->pointOnLine() + pair[0]->direction()),
            frame.local(pair[1]->pointOnLine()),
            frame.local(pair[1]->pointOnLine() + pair[1]->direction()), rho, kvGeGlobalTol);
        const KvGeTangentCircles circles = touchingOnly(all, frame, pair, 2);
        if (circles.count > 0) {
            // The circle nearest the middle of the offset starting points.
            const KvGePoint3d o1 = p1 + (distance1 / side1.length()) * side1;
            const KvGePoint3d o2 = p2 + (distance2 / side2.length()) * side2;
            KvGePoint2d c;
            double r = 0.0;
            circles.solution(circles.nearestToPoint(frame.local(o1 + 0.5 * (o2 - o1))), c, r);
            centre = frame.world(c);
            a = pair[0]->paramOf(centre, kvGeGlobalTol);
            b = pair[1]->paramOf(centre, kvGeGlobalTol);
            found = true;
        }
    } else {
        // Newton may settle where a carrier runs on beyond its curve.
        found = offsetsMeet(offsets, a, b, centre) &&
                kvGeContactOnCurve(curve1, a, kvGeGlobalTol) &&
                kvGeContactOnCurve(curve2, b, kvGeGlobalTol);
    }
    if (!found) {
        a = t1;
        b = t2;
        found = offsetsCross(offsets, curve1, curve2, a, b, centre);
    }
    if (!found) return *this;

    const KvGePoint3d q1 = on1.pointAtParameter(a);
    const KvGeVector3d e1 = q1 - centre;
    const KvGePoint3d q2 = on2.pointAtParameter(b);
    const KvGeVector3d e2 = q2 - centre;
    // The arc bulges into the corner of the tangents at the contacts; the
    // corner of the starting tangents serves when those are parallel.
    tangentCorner(q1, on1.derivative(1), q2, on2.derivative(1), corner);
    const KvGeVector3d towardsCorner = rho * (corner - centre).normal() - e1;
    const KvGeVector3d u1 = e1.normal(), u2 = e2.normal();
    if (towardsCorner.crossProduct(e2 - e1).dotProduct(n) > 0.0)
        set(centre, e1, n.crossProduct(e1), rho, rho, 0.0, u1.angleTo(u2, n, true));
    else
        set(centre, e1, e1.crossProduct(n), rho, rho, 0.0, u2.angleTo(u1, n, true));
    t1 = a;
    t2 = b;
    int kind = 0;
    success = !isDegenerateKind(kind, kvGeGlobalTol) && !isClosed(kvGeGlobalTol);
    return *this;
}

// ---------------------------------------------------------------- tangents

bool KvGeImpEllipArc3d::tangentThrough(const KvGePoint3d& point, KvGeImpLinearEnt3d& line,
                                       const KvGeTol& tol, int& status) const {
    status = KvGeArcStatus::kOk;
    const double largest =
        std::fmax(std::fabs(point.x), std::fmax(std::fabs(point.y), std::fabs(point.z)));
    if (largest > 1e66) {
        status = KvGeArcStatus::kPointTooFarOut;
        return false;
    }
    if (mMajorRadius > mCenter.distanceTo(point) + tol.pointTolerance()) {
        status = KvGeArcStatus::kPointInsideCircle;
        return false;
    }
    // The unit tangent at t; zero when no storage could be had for it.
    const auto unitTangent = [this](double at) {
        KvGeVector3dArray derivatives;
        evaluate(at, 1, derivatives);
        return derivatives.length() > 0 ? derivatives[0].normal() : KvGeVector3d();
    };
    double t = 0.0;
    if (isOnWithParam(point, t, kvGeGlobalTol)) {
        line.set(point, unitTangent(t), false, false);
        return true;
    }
    // From a point off the plane the lines run to the same points of contact
    // as from its foot in the plane.
    const PlaneFrame frame(mCenter, normal());
    const KvGeTangentLines tangents(frame.local(mCenter), mMajorRadius, frame.local(point), tol);
    for (int i = 0; i < tangents.count; ++i) {
        KvGePoint2d start, contact, unused;
        KvGeVector2d direction;
        tangents.lineAt(i, start, direction, contact, unused);
        const KvGePoint3d touch = frame.world(contact);
        if (!isOn(touch, tol)) continue;
        KvGeVector3d along = (touch - point).normal();
        // A point on the circle is its own point of contact.
        if (along.isZeroLength()) along = unitTangent(paramOf(touch, tol));
        line.set(point, along, false, false);
        return true;
    }
    status = KvGeArcStatus::kNoTangentThroughPoint;
    return false;
}
