/*
 * Presents a circle or circular arc in the plane on top of the 3d ellipse implementation. Points
 * and vectors are lifted into 3d on the way in and dropped back to 2d on the way out, and the
 * sense of rotation lives in the z sign of the normal. The constructors build the implementation
 * and attach it to the object; where there is none, getters give zero or default values and
 * setters do nothing.
 */
#include "kernel/entities/KvGeCircArc2d.h"

#include <cmath>

#include "kernel/entities/KvGeImpEllipArc3d.h"
#include "kernel/entities/KvGeImpLinearEnt3d.h"
#include "kernel/entities/KvGeLift2d.h"
#include "kernel/entities/KvGeLine2d.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// With the reference vector (1, 0), crossing this normal with it gives the minor axis (0, 1) for a
// counter-clockwise arc and (0, -1) for a clockwise one, so the angles need no change of sign.
KvGeVector3d normalOf(bool isClockwise) noexcept {
    return KvGeVector3d(0.0, 0.0, isClockwise ? -1.0 : 1.0);
}

}  // namespace

KvGeCircArc2d::KvGeCircArc2d() noexcept {
    auto* imp = new (KvGeImpEllipArc3d::allocTag(), this) KvGeImpEllipArc3d;
    mImp = imp;
    if (imp) imp->attach2d(this, KvGeEntityType::kCircArc2d);
}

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

// The unchecked cast holds because the constructors here put a KvGeImpEllipArc3d into mImp. The
// result may be null, so callers test it first.
KvGeImpEllipArc3d* KvGeCircArc2d::arcImp() const noexcept {
    return static_cast<KvGeImpEllipArc3d*>(mImp);
}

KvGePoint2d KvGeCircArc2d::center() const {
    return arcImp() ? kvGeDrop(arcImp()->center()) : KvGePoint2d();
}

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
    if (arcImp()) arcImp()->setRadii(radius, radius);
    return *this;
}

KvGeCircArc2d& KvGeCircArc2d::setRefVec(const KvGeVector2d& refVec) {
    if (!arcImp()) return *this;
    const KvGeVector3d major = kvGeLift(refVec);
    // The normal is read from the arc, so the sense of rotation survives the new reference vector.
    arcImp()->setAxes(major, arcImp()->normal().crossProduct(major));
    return *this;
}

KvGeCircArc2d& KvGeCircArc2d::takeComplement() {
    KvGeImpEllipArc3d* imp = arcImp();
    if (!imp) return *this;
    const KvGeVector3d u = imp->majorAxis();
    const double start = imp->startAng();
    const double end = imp->endAng();
    // u x n is the old minor axis reversed, so a point once at angle t is now found at 2 pi - t.
    // Both ends stay in place while the arc runs the other way round: a counter-clockwise quarter
    // from 0 to pi/2 gets the angles 2 pi and 3 pi/2 and covers the remaining three quarters
    // clockwise.
    imp->setAxes(u, u.crossProduct(imp->normal()));
    imp->setAngles(kTwoPi - start, kTwoPi - end, true);
    return *this;
}

bool KvGeCircArc2d::tangent(const KvGePoint2d& point, KvGeLine2d& line,
                            const KvGeTol& tol) const {
    auto* lineImp = static_cast<KvGeImpLinearEnt3d*>(line.impEntity());
    return arcImp() && lineImp && arcImp()->tangentLine(kvGeLift(point), *lineImp, tol);
}

bool KvGeCircArc2d::tangent(const KvGePoint2d& point, KvGeLine2d& line, const KvGeTol& tol,
                            int& status) const {
    // The first test that applies sets the status: 9 for a coordinate beyond 1e66 in size, 11 for
    // a point inside the circle by more than the tolerance, 10 for one on the curve. A false
    // result can also come with status 0, when there is no arc or the last call finds no tangent.
    status = 0;
    if (!arcImp()) return false;
    if (std::fabs(point.x) > 1e66 || std::fabs(point.y) > 1e66) {
        status = 9;
        return false;
    }
    if (radius() > center().distanceTo(point) + tol.pointTolerance()) {
        status = 11;
        return false;
    }
    if (arcImp()->isOn(kvGeLift(point), kvGeGlobalTol)) {
        status = 10;
        return false;
    }
    return tangent(point, line, tol);
}
