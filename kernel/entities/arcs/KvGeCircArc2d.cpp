/*
 * Keeps a circular arc of the plane as a 3-D elliptical arc with two equal radii. Points and
 * vectors are lifted on the way in and dropped on the way out, and the sense of travel is held as
 * the sign of the normal's z. Without an implementation the accessors give default values and the
 * setters change nothing. The fillet and tangent methods first solve for full circles and straight
 * lines, then choose the solutions that fit the given points or lie on the arc.
 */
#include "kernel/entities/arcs/KvGeCircArc2d.h"

#include <cmath>

#include "kernel/entities/arcs/KvGeArcCrossingForms.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/core/KvGeLift2d.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLinearEnt2d.h"
#include "kernel/entities/points/KvGePointOnCurve2d.h"
#include "kernel/entities/points/KvGePointOnCurve2dArray.h"
#include "kernel/entities/arcs/KvGeTangentCircles.h"
#include "kernel/entities/arcs/KvGeTangentLines.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The normal sets which way angles grow. Crossed with the reference (1, 0, 0), the upward normal
// gives the minor axis (0, 1, 0) and the downward one (0, -1, 0), so a quarter turn ends at the
// bottom when clockwise.
KvGeVector3d normalOf(bool isClockwise) noexcept {
    return KvGeVector3d(0.0, 0.0, isClockwise ? -1.0 : 1.0);
}

}  // namespace

KvGeCircArc2d::KvGeCircArc2d() noexcept {
    auto* imp = new (KvGeImpEllipArc3d::allocTag(), this) KvGeImpEllipArc3d;
    mImp = imp;
    // Attaching ties the implementation to this handle and its 2-D type; without one the handle
    // stays empty and its methods fall back.
    if (imp) imp->attach2d(this, KvGeEntityType::kCircArc2d);
}

// A full circle is the arc from 0 to 2 pi, counterclockwise from the X axis.
KvGeCircArc2d::KvGeCircArc2d(const KvGePoint2d& center, double radius) noexcept
    : KvGeCircArc2d(center, radius, 0.0, kTwoPi, KvGeVector2d::kXAxis, false) {}

KvGeCircArc2d::KvGeCircArc2d(const KvGePoint2d& center, double radius, double startAngle,
                             double endAngle, const KvGeVector2d& refVec,
                             bool isClockwise) noexcept {
    const KvGeVector3d major = kvGeLift(refVec);
    auto* imp = new (KvGeImpEllipArc3d::allocTag(), this)
        KvGeImpEllipArc3d(kvGeLift(center), major, normalOf(isClockwise).crossProduct(major),
                          radius, radius, startAngle, endAngle);
    mImp = imp;
    if (imp) imp->attach2d(this, KvGeEntityType::kCircArc2d);
}

KvGeCircArc2d& KvGeCircArc2d::operator=(const KvGeCircArc2d& other) noexcept {
    KvGeCurve2d::operator=(other);
    return *this;
}

// The cast is unchecked and keeps null as null, so the methods test the result before using it.
KvGeImpEllipArc3d* KvGeCircArc2d::arcImp() const noexcept {
    return static_cast<KvGeImpEllipArc3d*>(mImp);
}

KvGePoint2d KvGeCircArc2d::center() const {
    return arcImp() ? kvGeDrop(arcImp()->center()) : KvGePoint2d();
}

// Either radius would do, since the constructors and setters here that take a radius write it to
// both.
double KvGeCircArc2d::radius() const { return arcImp() ? arcImp()->majorRadius() : 0.0; }

double KvGeCircArc2d::startAngle() const { return arcImp() ? arcImp()->startAng() : 0.0; }

double KvGeCircArc2d::endAngle() const { return arcImp() ? arcImp()->endAng() : 0.0; }

KvGePoint2d KvGeCircArc2d::startPoint() const {
    return arcImp() ? kvGeDrop(arcImp()->startPoint()) : KvGePoint2d();
}

KvGePoint2d KvGeCircArc2d::endPoint() const {
    return arcImp() ? kvGeDrop(arcImp()->endPoint()) : KvGePoint2d();
}

KvGeVector2d KvGeCircArc2d::refVec() const {
    return arcImp() ? kvGeDrop(arcImp()->majorAxis()) : KvGeVector2d();
}

bool KvGeCircArc2d::isClockwise() const { return arcImp() && arcImp()->normal().z < 0.0; }

bool KvGeCircArc2d::intersectWith(const KvGeCircArc2d& arc, int& count, KvGePoint2d& p1,
                                  KvGePoint2d& p2, const KvGeTol& tol) const {
    return KvGeArcCrossingForms::withCircle(mImp, arc.impEntity(), count, p1, p2, tol);
}

bool KvGeCircArc2d::intersectWith(const KvGeLinearEnt2d& line, int& count, KvGePoint2d& p1,
                                  KvGePoint2d& p2, const KvGeTol& tol) const {
    return KvGeArcCrossingForms::withLine(mImp, line.impEntity(), count, p1, p2, tol);
}

bool KvGeCircArc2d::isInside(const KvGePoint2d& point, const KvGeTol& tol) const {
    return arcImp() && arcImp()->isInside(kvGeLift(point), tol);
}

KvGeCircArc2d& KvGeCircArc2d::set(const KvGePoint2d& center, double radius) {
    return set(center, radius, 0.0, kTwoPi, KvGeVector2d::kXAxis, false);
}

KvGeCircArc2d& KvGeCircArc2d::set(const KvGePoint2d& center, double radius, double startAngle,
                                  double endAngle, const KvGeVector2d& refVec,
                                  bool isClockwise) {
    const KvGeVector3d major = kvGeLift(refVec);
    if (arcImp())
        arcImp()->set(kvGeLift(center), major, normalOf(isClockwise).crossProduct(major), radius,
                      radius, startAngle, endAngle);
    return *this;
}

KvGeCircArc2d& KvGeCircArc2d::setAngles(double startAngle, double endAngle) {
    if (arcImp()) arcImp()->setAngles(startAngle, endAngle, true);
    return *this;
}

KvGeCircArc2d& KvGeCircArc2d::setCenter(const KvGePoint2d& center) {
    if (arcImp()) arcImp()->setCenter(kvGeLift(center));
    return *this;
}

KvGeCircArc2d& KvGeCircArc2d::setRadius(double radius) {
    // Both radii change together, or the circle would become an ellipse.
    if (arcImp()) arcImp()->setRadii(radius, radius);
    return *this;
}

KvGeCircArc2d& KvGeCircArc2d::setRefVec(const KvGeVector2d& refVec) {
    if (!arcImp()) return *this;
    const KvGeVector3d major = kvGeLift(refVec);
    // The minor axis is rebuilt from the present normal, so the arc keeps its sense of travel.
    arcImp()->setAxes(major, arcImp()->normal().crossProduct(major));
    return *this;
}

KvGeCircArc2d& KvGeCircArc2d::takeComplement() {
    KvGeImpEllipArc3d* imp = arcImp();
    if (!imp) return *this;
    // The axis and angles are read first, because the new ones are worked out from the old.
    const KvGeVector3d u = imp->majorAxis();
    const double start = imp->startAng();
    const double end = imp->endAng();
    // This product is the old minor axis reversed, which also turns the normal over. With u = (1,
    // 0, 0) and normal (0, 0, 1), the minor axis goes from (0, 1, 0) to (0, -1, 0).
    imp->setAxes(u, u.crossProduct(imp->normal()));
    // With the minor axis reversed, the point once at angle t is at 2 pi - t. An arc from 0 to
    // pi/2 gets the angles 2 pi and 3 pi/2, which are the same two end points with the travel
    // turned round.
    imp->setAngles(kTwoPi - start, kTwoPi - end, true);
    return *this;
}

bool KvGeCircArc2d::tangent(const KvGePoint2d& point, KvGeLine2d& line,
                            const KvGeTol& tol) const {
    auto* lineImp = static_cast<KvGeImpLinearEnt3d*>(line.impEntity());
    // The result is written into the line's own implementation, so that handle must have one.
    return arcImp() && lineImp && arcImp()->tangentLine(kvGeLift(point), *lineImp, tol);
}

bool KvGeCircArc2d::tangent(const KvGePoint2d& point, KvGeLine2d& line, const KvGeTol& tol,
                            int& status) const {
    // Only tangentThrough changes the status after this, so a missing implementation shows in the
    // return value alone.
    status = KvGeArcStatus::kOk;
    auto* lineImp = static_cast<KvGeImpLinearEnt3d*>(line.impEntity());
    return arcImp() && lineImp && arcImp()->tangentThrough(kvGeLift(point), *lineImp, tol, status);
}

// ---------------------------------------------------------- constructions

KvGeCircArc2d::KvGeCircArc2d(const KvGePoint2d& p1, const KvGePoint2d& p2,
                             const KvGePoint2d& p3) {
    auto* imp = new (KvGeImpEllipArc3d::allocTag(), this)
        KvGeImpEllipArc3d(kvGeLift(p1), kvGeLift(p2), kvGeLift(p3));
    mImp = imp;
    if (imp) imp->attach2d(this, KvGeEntityType::kCircArc2d);
}

KvGeCircArc2d::KvGeCircArc2d(const KvGePoint2d& start, const KvGePoint2d& end, double value,
                             bool isSagitta)
    : KvGeCircArc2d() {
    set(start, end, value, isSagitta);
}

KvGeCircArc2d& KvGeCircArc2d::set(const KvGePoint2d& p1, const KvGePoint2d& p2,
                                  const KvGePoint2d& p3) {
    if (arcImp()) arcImp()->set(kvGeLift(p1), kvGeLift(p2), kvGeLift(p3));
    return *this;
}

KvGeCircArc2d& KvGeCircArc2d::set(const KvGePoint2d& p1, const KvGePoint2d& p2,
                                  const KvGePoint2d& p3, int& status) {
    // Stays at kOk when there is no implementation to set.
    status = KvGeArcStatus::kOk;
    if (arcImp()) arcImp()->set(kvGeLift(p1), kvGeLift(p2), kvGeLift(p3), status);
    return *this;
}

KvGeCircArc2d& KvGeCircArc2d::set(const KvGePoint2d& start, const KvGePoint2d& end, double value,
                                  bool isSagitta) {
    const KvGeVector2d chord = end - start;
    // The chord turned a quarter counterclockwise, at length 1. The ends must differ, or there is
    // no direction to turn.
    const KvGeVector2d left = KvGeVector2d(-chord.y, chord.x).normal();
    // If not a sagitta, the value is a bulge, the ratio of the sagitta to half the chord. A chord
    // of length 4 with bulge 1 gives 1 * 4 / 2 = 2, a half circle.
    const double sagitta = isSagitta ? value : value * chord.length() / 2.0;
    // The sagitta is measured to the right of the way from start to end.
    const KvGePoint2d middle((start.x + end.x) / 2.0, (start.y + end.y) / 2.0);
    // From (0, 0) to (4, 0) with sagitta 2 the third point is (2, -2), so the arc runs
    // counterclockwise below the chord. A negative value puts it on the left and makes the arc
    // clockwise.
    return set(start, middle - sagitta * left, end);
}

KvGeCircArc2d& KvGeCircArc2d::set(const KvGeCurve2d& curve1, const KvGeCurve2d& curve2,
                                  const KvGeCurve2d& curve3, double& param1, double& param2,
                                  double& param3, bool& success) {
    // Cleared first, so it stays false when this arc or a curve has no implementation.
    success = false;
    const auto* c1 = static_cast<const KvGeImpCurve3d*>(curve1.impEntity());
    const auto* c2 = static_cast<const KvGeImpCurve3d*>(curve2.impEntity());
    const auto* c3 = static_cast<const KvGeImpCurve3d*>(curve3.impEntity());
    if (arcImp() && c1 && c2 && c3)
        arcImp()->setTangentToCurves(*c1, *c2, *c3, param1, param2, param3, success);
    return *this;
}

KvGeCircArc2d& KvGeCircArc2d::set(const KvGeCurve2d& curve1, const KvGeCurve2d& curve2,
                                  double radius, double& param1, double& param2, bool& success) {
    // As above, a missing implementation leaves this false and the parameters as they came.
    success = false;
    const auto* c1 = static_cast<const KvGeImpCurve3d*>(curve1.impEntity());
    const auto* c2 = static_cast<const KvGeImpCurve3d*>(curve2.impEntity());
    if (arcImp() && c1 && c2) arcImp()->setFillet(*c1, *c2, radius, param1, param2, success);
    return *this;
}

// ------------------------------------------------------ fillets, tangents

namespace {

// The foot of p on the line through `base` along the unit direction.
KvGePoint2d footOn(const KvGePoint2d& p, const KvGePoint2d& base, const KvGeVector2d& unit) {
    // The dot product is the distance along the line only because the direction has length 1. For
    // p = (3, 4), base (0, 0) and unit (1, 0) it is 3, and the foot is (3, 0).
    return base + ((p - base).dotProduct(unit)) * unit;
}

}  // namespace

bool KvGeCircArc2d::setFillet(double radius, const KvGeLinearEnt2d& line1,
                              const KvGePoint2d& point1, const KvGeLinearEnt2d& line2,
                              const KvGePoint2d& point2) {
    if (!arcImp()) return false;
    KvGePoint2d corner;
    // The sides of the corner decide which circle is taken, so lines without a crossing fail
    // before the arc is touched.
    if (!line1.intersectWith(line2, corner, kvGeGlobalTol)) return false;
    const KvGePoint2d base1 = line1.pointOnLine();
    const KvGeVector2d dir1 = line1.direction();
    const KvGePoint2d base2 = line2.pointOnLine();
    const KvGeVector2d dir2 = line2.direction();
    // Each line goes in as two points, its base and the base moved by its direction.
    const KvGeTangentCircles circles(base1, base1 + dir1, base2, base2 + dir2, radius,
                                     kvGeGlobalTol);
    // The first circle whose points of contact lie on the points' sides of
    // the corner.
    KvGePoint2d centre, t1, t2;
    bool found = false;
    // The loop ends as soon as a circle fits, so centre, t1 and t2 still belong to that circle
    // afterwards.
    for (int i = 0; i < circles.count && !found; ++i) {
        double r = 0.0;
        circles.solution(i, centre, r);
        t1 = footOn(centre, base1, dir1);
        t2 = footOn(centre, base2, dir2);
        // A positive product means the same side of the corner; 0 does not count. For a corner at
        // (0, 0), points (5, 0) and (0, 5) and radius 2, the circle at (2, 2) touches at (2, 0)
        // and (0, 2), giving 10 twice, while a circle at (-2, 2) gives -10 for the first.
        found = (t1 - corner).dotProduct(point1 - corner) > 0.0 &&
                (t2 - corner).dotProduct(point2 - corner) > 0.0;
    }
    if (!found) return false;
    // Compares how far the given points and the contacts are from the corner. At equal distance a
    // point is both beyond and within, so it can go with either kind of neighbour.
    const bool beyond1 = corner.distanceTo(point1) >= corner.distanceTo(t1);
    const bool beyond2 = corner.distanceTo(point2) >= corner.distanceTo(t2);
    const bool within1 = corner.distanceTo(point1) <= corner.distanceTo(t1);
    const bool within2 = corner.distanceTo(point2) <= corner.distanceTo(t2);
    KvGeVector2d a = t1 - centre;
    KvGeVector2d b = t2 - centre;
    // A negative cross product means b lies clockwise of a. In the example a = (0, -2) and b =
    // (-2, 0) give -4, so they swap and the counterclockwise way from a to b becomes the short
    // one.
    if (a.x * b.y - a.y * b.x < 0.0) {
        const KvGeVector2d swap = a;
        a = b;
        b = swap;
    }
    // Measured counterclockwise about +z; after the swap it is at most pi, and pi/2 in the
    // example.
    const double u = kvGeLift(a).angleTo(kvGeLift(b), KvGeVector3d(0.0, 0.0, 1.0));
    // Both points lie past the contacts, so the short arc that faces the corner joins them. This
    // is tested first and so also takes the case where both points are the contacts.
    if (beyond1 && beyond2) {
        set(centre, radius, 0.0, u, a, false);
        return true;
    }
    // Both points lie between the corner and the contacts, so the rest of the circle is taken,
    // starting at b. With u = pi/2 it covers 3 pi/2.
    if (within1 && within2) {
        set(centre, radius, 0.0, kTwoPi - u, b, false);
        return true;
    }
    // One point beyond and the other within fits neither arc; the arc keeps its former shape.
    return false;
}

bool KvGeCircArc2d::tangent(const KvGePoint2d& point, KvGePointOnCurve2dArray& points,
                            const KvGeTol& tol) const {
    // Emptied before the checks, so a failed call leaves no old points behind.
    points.setLogicalLength(0);
    if (!arcImp()) return false;
    const KvGePoint2d c = center();
    // These are tangents of the full circle; the arc's range is applied to each contact below.
    const KvGeTangentLines lines(c, radius(), point);
    if (lines.count == 0) return false;
    for (int i = 0; i < lines.count; ++i) {
        // The radius to a contact is perpendicular to the tangent, so the contact is the foot of
        // the centre. For radius 3 about (0, 0) and the point (5, 0), a tangent along (-0.8, 0.6)
        // gives 4 as the distance and (1.8, 2.4) as the contact.
        const KvGePoint2d touch = footOn(c, lines.points[i], lines.directions[i]);
        if (isOn(touch, tol)) points.append(KvGePointOnCurve2d(*this, paramOf(touch)));
    }
    // True means that the full circle has a tangent through the point; the array may still be
    // empty if no contact lies on the arc.
    return true;
}

bool KvGeCircArc2d::tangent(const KvGeCircArc2d& arc, KvGePointOnCurve2dArray& pointsOnThis,
                            KvGePointOnCurve2dArray& pointsOnArc, const KvGeTol& tol) const {
    // Both arrays are emptied before either arc is checked.
    pointsOnThis.setLogicalLength(0);
    pointsOnArc.setLogicalLength(0);
    if (!arcImp() || !arc.arcImp()) return false;
    const KvGePoint2d c1 = center();
    const KvGePoint2d c2 = arc.center();
    const KvGeTangentLines lines(c1, radius(), c2, arc.radius());
    if (lines.count == 0) return false;
    for (int i = 0; i < lines.count; ++i) {
        // One tangent line serves both circles, and the foot of each centre on it is that circle's
        // contact.
        const KvGePoint2d touch1 = footOn(c1, lines.points[i], lines.directions[i]);
        const KvGePoint2d touch2 = footOn(c2, lines.points[i], lines.directions[i]);
        // A line is dropped unless it touches both arcs within their ranges. The two arrays
        // therefore grow together, and entries with the same index belong to the same tangent.
        if (!isOn(touch1, tol) || !arc.isOn(touch2, tol)) continue;
        pointsOnThis.append(KvGePointOnCurve2d(*this, paramOf(touch1)));
        pointsOnArc.append(KvGePointOnCurve2d(arc, arc.paramOf(touch2)));
    }
    // As with a point, true speaks for the full circles, and both arrays may be empty.
    return true;
}
